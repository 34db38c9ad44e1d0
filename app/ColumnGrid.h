#pragma once

#include "ExportSettings.h"
#include "SpecColumn.h"
#include "TUpDown.h"

#include <QGroupBox>
#include <QList>
#include <array>

class QCheckBox;
class QKeyEvent;
class QLineEdit;

// The group "Столбцы данных": for each kind of data a check box "ch…", an edit "ed…" with the letter of
// its column and an up-down "ud…", the three tagged with the kind's ordinal and laid out in three grid
// columns as designed. The edits take Latin letters only, shown in capitals; Up and Down step them as
// the arrows do. The grid reports what the user does to a triple and keeps the triples in step when the
// window applies a rule; the window decides when each rule runs.
class ColumnGrid : public QGroupBox
{
    Q_OBJECT
public:
    // columnNumbers: the window's column of each kind, kept as the edits last gave it (0 for an empty edit).
    explicit ColumnGrid(TColumnNumbers &columnNumbers, QWidget *parent = nullptr);

    // The three controls of a kind of data.
    QCheckBox *checkBox(TSpecColumn column) const { return m_triples[column].check; }
    QLineEdit *edit(TSpecColumn column) const { return m_triples[column].edit; }
    TUpDown *upDown(TSpecColumn column) const { return m_triples[column].upDown; }
    // The column of the kind as its edit last gave it; 0 when the edit is empty.
    int columnNumber(TSpecColumn column) const { return m_columnNumbers[column]; }
    // Check boxes and edits down each of the three grid columns in turn, as Tab visits them.
    QList<QWidget *> tabChain() const;

    // Stores the number of the edit's first letter in the column numbers and moves the up-down to it
    // (an empty edit stores 0 and leaves the up-down within its range). A lower-case text is first
    // shown in capitals.
    void takeEditedLetter(TSpecColumn column);
    // Shows the letter one step up or down from the up-down's position, wrapping from Z to A and back.
    void stepLetter(TSpecColumn column, TUpDown::Button button);
    // Enables the edit and the up-down of the kind exactly when its check box is checked.
    void followCheckBox(TSpecColumn column);
    // Enables the triples of the kinds that depend on the data type as it allows; their check boxes
    // keep their state.
    void applyDataType(int dataType, bool includeResource);
    // Enables "Расход ресурса" as the resource option allows, and unchecks it when it is not allowed.
    void applyIncludeResource(int dataType, bool includeResource);
    // Checks the kind's box and shows the letter of column number in its edit.
    void assignColumn(TSpecColumn column, int number);

    // Sets the check boxes and the columns from stored settings, as loading them does: the up-downs
    // take the numbers, then each edit shows the letter of its up-down.
    void loadSettings(const ExportSettings &settings);
    // Shows the columns and check boxes of settings as a fill of the grid: as loadSettings, then each
    // edit and up-down enabled exactly when its box is checked and enabled.
    void showColumns(const ExportSettings &settings);
    // Puts the up-downs' positions and the check boxes into settings.
    void storeSettings(ExportSettings &settings) const;

Q_SIGNALS:
    // The user (or the program) changed a check box, the text of an edit, or clicked an up-down's arrow.
    void checkBoxToggled(TSpecColumn column);
    void editChanged(TSpecColumn column);
    void upDownClicked(TSpecColumn column, TUpDown::Button button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Triple
    {
        QCheckBox *check = nullptr;
        QLineEdit *edit = nullptr;
        TUpDown *upDown = nullptr;
    };

    // Shows value as a letter in the edit named after the up-down ("ud…" → "ed…").
    void ShowColumnLetter(TUpDown *upDown, int value);
    // Filters a key typed into a column edit: true when the key is swallowed.
    bool edNumberKeyPress(QLineEdit *edit, TSpecColumn column, QKeyEvent *event);

    TColumnNumbers &m_columnNumbers;
    std::array<Triple, SpecColumnCount> m_triples;
};
