/*
 * Fills a list widget from a sheet check and turns clicks on its entries into signals. Offers come
 * first (the remembered set, then the header proposal), then the error, then each problem, which
 * carries its row and column as item data. Each offer's set and caption live in m_offers at the
 * index stored on its item under OfferRole, so the list and m_offers must always be cleared
 * together. A click or activation emits columnSetChosen for an offer and cellChosen for a problem
 * with a cell.
 */
#include "ProblemsPanel.h"

#include "ProblemsWatcher.h"

#include <QFont>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// The roles start at Qt::UserRole so they never collide with Qt's own item roles; an item that
// lacks OfferRole data reads as "not an offer".
enum Role { RowRole = Qt::UserRole, ColumnRole, OfferRole };

} // namespace

// Lists each kind with a positive column, in kind order, as "caption — letter" joined by commas,
// and puts a positive first row in front; kinds with column 0 are left out, and a set with neither
// gives an empty text.
QString columnSetSummary(const ColumnSet &set)
{
    QStringList kinds;
    for (int k = 0; k < SpecColumnCount; ++k) {
        if (set.columns[k] > 0)
            kinds << QStringLiteral("%1 — %2").arg(specColumnCaption(TSpecColumn(k)), columnLetter(set.columns[k]));
    }
    QString text = kinds.join(QStringLiteral(", "));
    if (set.firstRow > 0)
        text = QStringLiteral("первая строка %1; %2").arg(set.firstRow).arg(text);
    return text;
}

ProblemsPanel::ProblemsPanel(QWidget *parent) : QGroupBox(QStringLiteral("Замечания"), parent)
{
    setObjectName(QStringLiteral("grbProblems"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstProblems"));
    m_list->setWordWrap(true);
    m_list->setUniformItemSizes(false);
    m_list->setTextElideMode(Qt::ElideNone);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, &ProblemsPanel::entryClicked);
    connect(m_list, &QListWidget::itemActivated, this, &ProblemsPanel::entryClicked);
}

void ProblemsPanel::clear()
{
    m_list->clear();
    m_offers.clear();
}

void ProblemsPanel::addOffer(const QString &intro, const ColumnSet &set, const QString &caption)
{
    auto *item = new QListWidgetItem(QStringLiteral("%1: %2 — щёлкните, чтобы применить").arg(intro, columnSetSummary(set)), m_list);
    item->setToolTip(QStringLiteral("Столбцы и первая строка данных будут заменены; Ctrl+Z вернёт прежние"));
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setForeground(palette().link());
    // The index is taken before emplace_back, so it is exactly the position the pair is about to
    // take in m_offers.
    item->setData(OfferRole, int(m_offers.size()));
    m_offers.emplace_back(set, caption);
}

void ProblemsPanel::showCheck(const SheetCheck &check)
{
    // Clearing first keeps old offer indices from pointing at the new entries.
    clear();
    if (check.remembered)
        addOffer(QStringLiteral("Столбцы прошлой выгрузки этого листа"), *check.remembered,
                 QStringLiteral("столбцы прошлой выгрузки"));
    if (check.proposal)
        addOffer(QStringLiteral("По заголовкам листа"), *check.proposal, QStringLiteral("определение по заголовкам"));
    if (!check.error.isEmpty())
        new QListWidgetItem(check.error, m_list);
    for (const SheetProblem &problem : check.problems) {
        auto *item = new QListWidgetItem(problem.text, m_list);
        item->setData(RowRole, problem.row);
        item->setData(ColumnRole, problem.column);
    }
    // The placeholder has no flags and no row, column or offer data, so entryClicked has nothing
    // to emit for it.
    if (m_list->count() == 0) {
        auto *item = new QListWidgetItem(QStringLiteral("Замечаний нет"), m_list);
        item->setForeground(palette().placeholderText());
        item->setFlags(Qt::NoItemFlags);
    }
}

void ProblemsPanel::entryClicked(QListWidgetItem *item)
{
    bool isOffer = false;
    // Problem items hold no OfferRole value, so toInt reports failure and isOffer stays false; the
    // range check guards against an index left from an older list.
    const int offer = item->data(OfferRole).toInt(&isOffer);
    if (isOffer && offer >= 0 && offer < int(m_offers.size())) {
        // Copied: applying the set checks the sheet again, which lists anew.
        const auto chosen = m_offers[size_t(offer)];
        Q_EMIT columnSetChosen(chosen.first, chosen.second);
        return;
    }
    const int row = item->data(RowRole).toInt();
    const int column = item->data(ColumnRole).toInt();
    // The error entry has row and column 0, so a click on it emits nothing.
    if (row > 0 || column > 0)
        Q_EMIT cellChosen(row, column);
}
