/*
 * Presents a sheet snapshot as a read-only table model. Column 0 holds the export's classification
 * of each row, and model column n holds sheet column n, so sheet columns stay 1-based. A
 * SheetClassification built from the snapshot and the current ExportRequest gives each row's kind.
 * setSheet replaces everything with a model reset, while setRequest only rebuilds the
 * classification and signals that all cells and headers changed. Mapped cells of positions and
 * resource lines show what writtenValueText gives instead of their raw text.
 */
#include "PreviewModel.h"

#include "ExcelBook.h"
#include "SheetSnapshot.h"
#include "SpecColumn.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

// Background of cells in mapped columns. Hidden rows and columns take the hatched hiddenTint
// instead, which wins over this one.
const QColor mappedTint(222, 235, 255);
const QColor hiddenTint(232, 232, 232);

// Background per row kind for the class column. Skipped gets an invalid colour, which data() turns
// into no background.
QColor kindColor(RowKind kind)
{
    switch (kind) {
    case RowKind::Chapter:
        return QColor(255, 224, 178);
    case RowKind::Header:
        return QColor(255, 245, 190);
    case RowKind::Position:
        return QColor(220, 240, 220);
    case RowKind::ResourceLine:
        return QColor(235, 248, 235);
    case RowKind::Skipped:
        break;
    }
    return QColor();
}

} // namespace

PreviewModel::PreviewModel(QObject *parent) : QAbstractTableModel(parent)
{
}

PreviewModel::~PreviewModel() = default;

void PreviewModel::setSheet(std::shared_ptr<const SheetSnapshot> sheet, const ExportRequest &request)
{
    beginResetModel();
    // The old classification goes before the sheet it was built from is replaced. A null sheet
    // leaves both empty, so both counts are 0.
    m_classes.reset();
    m_sheet = std::move(sheet);
    m_request = request;
    if (m_sheet)
        m_classes = std::make_unique<SheetClassification>(m_sheet->sheet(), m_request, m_sheet->mergeCount());
    endResetModel();
}

void PreviewModel::setRequest(const ExportRequest &request)
{
    m_request = request;
    if (!m_sheet)
        return;
    // A first row below 1 cannot come from the window; an empty classification is shown then.
    m_classes.reset();
    if (request.firstRow >= 1)
        m_classes = std::make_unique<SheetClassification>(m_sheet->sheet(), m_request, m_sheet->mergeCount());
    // The row and column counts are unchanged, so one dataChanged over the whole table plus a
    // header change replaces a reset and keeps the view's scroll and selection. The header needs
    // the change because it lists the mapped kinds.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

const RowClass &PreviewModel::rowClass(int row) const
{
    // Rows without a classification (no sheet, or a first row below 1) all share this
    // default-constructed class.
    static const RowClass none;
    return m_classes ? m_classes->at(row) : none;
}

int PreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->rowCount();
}

int PreviewModel::columnCount(const QModelIndex &parent) const
{
    // One extra column holds the class. A sheet with 5 columns gives model columns 0 to 5, with A
    // to E at 1 to 5.
    return parent.isValid() || !m_sheet ? 0 : m_sheet->columnCount() + 1;
}

bool PreviewModel::columnMapped(int column) const
{
    // True when any kind's column number in the request equals column.
    return std::find(m_request.columns.begin(), m_request.columns.end(), column) != m_request.columns.end();
}

QString PreviewModel::kindsOfColumn(int column) const
{
    QStringList kinds;
    // Kinds are listed in enum order. If two kinds map to column 3, the header reads "C" with both
    // captions on the next line.
    for (int k = 0; k < SpecColumnCount; ++k) {
        if (m_request.columns[k] == column)
            kinds << specColumnCaption(TSpecColumn(k));
    }
    return kinds.join(QStringLiteral(", "));
}

QString PreviewModel::cellText(const TExcelRow &row, int column)
{
    // CellText takes a 0-based index, hence column - 1: model column 1 (A) reads cell 0.
    QString text = row.CellText(column - 1).asText();
    return text.replace(QLatin1Char('\n'), QStringLiteral(" ¶ "));
}

std::optional<QString> PreviewModel::writtenValue(int row, int column) const
{
    const RowClass &c = rowClass(row);
    if (c.kind != RowKind::Position && c.kind != RowKind::ResourceLine)
        return std::nullopt;
    // The first kind on the column that the row writes: two kinds on one column are a problem listed
    // above the preview.
    for (int k = 0; k < SpecColumnCount; ++k) {
        if (m_request.columns[k] != column)
            continue;
        // Kinds are tried in enum order, and the first one that yields text wins. A kind for which
        // writtenValueText gives nothing falls through to the next.
        if (std::optional<QString> written = writtenValueText(m_request, m_sheet->row(row), c, TSpecColumn(k)))
            return written;
    }
    return std::nullopt;
}

QVariant PreviewModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !index.isValid())
        return QVariant();
    const int row = index.row();
    const int column = index.column(); // 0: the class, then the sheet's columns from 1
    if (column == 0) {
        const RowClass &c = rowClass(row);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return rowClassText(c); // a skipped row says why
        case Qt::BackgroundRole:
            // An invalid colour yields an empty variant, so the view keeps its default background.
            return kindColor(c.kind).isValid() ? QVariant(QBrush(kindColor(c.kind))) : QVariant();
        case Qt::ForegroundRole:
            return c.kind == RowKind::Skipped ? QVariant(QBrush(Qt::gray)) : QVariant();
        case Qt::FontRole:
            if (c.kind == RowKind::Chapter || c.kind == RowKind::Header) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return QVariant();
        default:
            return QVariant();
        }
    }
    // The list index picks the snapshot's row. The worksheet row number, which headerData shows,
    // comes from RowIndex instead.
    const TExcelRow &excelRow = *m_sheet->sheet().Rows().Items(row);
    switch (role) {
    case Qt::DisplayRole: {
        // A mapped cell of a position or resource line shows what the file gets from it.
        if (const std::optional<QString> written = writtenValue(row, column))
            return *written;
        return cellText(excelRow, column);
    }
    case Qt::ToolTipRole: {
        QStringList tips;
        // Written and raw values are listed only when writtenValue applies. Otherwise the tooltip
        // holds just the merge range, if there is one.
        if (const std::optional<QString> written = writtenValue(row, column))
            tips << QStringLiteral("В файл: %1").arg(*written) << QStringLiteral("В ячейке: %1").arg(cellText(excelRow, column));
        // mergeAt takes the worksheet row number from RowIndex and the 1-based column. The range
        // is shown as its first and last cell addresses.
        if (const CellRange *merge = m_sheet->mergeAt(excelRow.RowIndex(), column)) {
            tips << QStringLiteral("Объединено: %1:%2")
                        .arg(CellAddress(merge->firstRow, merge->firstColumn), CellAddress(merge->lastRow, merge->lastColumn));
        }
        return tips.isEmpty() ? QVariant() : QVariant(tips.join(QLatin1Char('\n')));
    }
    case Qt::BackgroundRole:
        // Hidden rows and columns take the hatched tint even when the column is mapped.
        if (m_sheet->rowHidden(row) || m_sheet->columnHidden(column))
            return QBrush(hiddenTint, Qt::Dense4Pattern);
        if (columnMapped(column))
            return QBrush(mappedTint);
        return QVariant();
    case Qt::ForegroundRole:
        return rowClass(row).kind == RowKind::Skipped ? QVariant(QBrush(Qt::darkGray)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_sheet)
        return QVariant();
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) {
            // Vertical headers show the worksheet row number taken from the row itself, marked
            // when the row is hidden.
            const int rowNumber = m_sheet->sheet().Rows().Items(section)->RowIndex();
            return m_sheet->rowHidden(section) ? QStringLiteral("%1 (скрыта)").arg(rowNumber) : QString::number(rowNumber);
        }
        return QVariant();
    }
    if (section == 0)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Результат")) : QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        QString text = ColumnLetters(section); // beyond Z too, though only A to Z can be mapped
        if (m_sheet->columnHidden(section))
            text += QStringLiteral(" (скрыт)");
        const QString kinds = kindsOfColumn(section);
        return kinds.isEmpty() ? text : text + QLatin1Char('\n') + kinds;
    }
    case Qt::BackgroundRole:
        return columnMapped(section) ? QVariant(QBrush(mappedTint)) : QVariant();
    case Qt::ToolTipRole:
        // The hint appears only for columns 1 to 26, the range that PreviewPane's column menu
        // accepts.
        return section <= 26 ? QVariant(QStringLiteral("Щёлкните, чтобы назначить столбец виду данных")) : QVariant();
    default:
        return QVariant();
    }
}
