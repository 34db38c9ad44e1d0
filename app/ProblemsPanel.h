#pragma once

#include "ColumnSets.h"

#include <QGroupBox>

class QListWidget;
class QListWidgetItem;
struct SheetCheck;

// The group "Замечания" above the preview: what looks wrong on the chosen sheet under the settings, and
// the column sets worth applying (the one last used for the sheet, or the proposal of its headers) as
// entries that apply them when clicked. A click on a problem shows its row and column in the preview.
class ProblemsPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit ProblemsPanel(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // Lists what the check found.
    void showCheck(const SheetCheck &check);
    // Lists nothing (no sheet chosen).
    void clear();

Q_SIGNALS:
    // A problem entry clicked: its worksheet row and column (1-based; 0 for none).
    void cellChosen(int row, int column);
    // An offer clicked: the set to apply and the caption of that step.
    void columnSetChosen(const ColumnSet &set, const QString &caption);

private:
    void addOffer(const QString &intro, const ColumnSet &set, const QString &caption);
    void entryClicked(QListWidgetItem *item);

    QListWidget *m_list;
    // The sets of the offers listed, by their place in the list.
    std::vector<std::pair<ColumnSet, QString>> m_offers;
};

// "первая строка 12; № позиции — A, Шифр — B, …": the set as the offers show it.
QString columnSetSummary(const ColumnSet &set);
