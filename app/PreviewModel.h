#pragma once

#include "ExportRun.h"
#include "RowClassifier.h"

#include <QAbstractTableModel>
#include <memory>
#include <optional>

class SheetSnapshot;
class TExcelRow;

// The chosen sheet as a table for the preview: first what the export makes of each row under the
// current settings, then the sheet's cells under their column letters, with the worksheet's row
// numbers. A skipped row says why; the mapped cells of positions and resource lines show what the
// export writes from them. Hidden rows and columns are marked and the mapped columns tinted. The
// classification is computed only as far as rows are shown, and anew after each change of the settings.
class PreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PreviewModel(QObject *parent = nullptr);
    ~PreviewModel() override;

    // Shows sheet (null: an empty table) classified under request.
    void setSheet(std::shared_ptr<const SheetSnapshot> sheet, const ExportRequest &request);
    // Classifies the rows again under request; the rows and cells stay.
    void setRequest(const ExportRequest &request);
    const SheetSnapshot *sheet() const { return m_sheet.get(); }
    const std::shared_ptr<const SheetSnapshot> &sharedSheet() const { return m_sheet; }
    // The class of the row at list index.
    const RowClass &rowClass(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The cell's text on one line (line feeds shown as " ¶ ").
    static QString cellText(const TExcelRow &row, int column);
    // What the export writes from the cell (row at list index, column 1-based) for a kind mapped to it.
    std::optional<QString> writtenValue(int row, int column) const;
    // The kinds of data mapped to a sheet column (1-based), joined for the header.
    QString kindsOfColumn(int column) const;
    bool columnMapped(int column) const;

    std::shared_ptr<const SheetSnapshot> m_sheet;
    ExportRequest m_request;
    std::unique_ptr<SheetClassification> m_classes;
};
