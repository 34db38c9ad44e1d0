#pragma once

#include "ExportRun.h"
#include "RowClassifier.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QLabel;
class QVBoxLayout;

// A row that held data and was skipped by the run, with the reason.
struct SkippedRow
{
    int rowNumber = 0; // the worksheet's row number
    SkipReason reason = SkipReason::None;
};

// What a finished run wrote: the file (with a button that opens its folder), the numbers of chapters,
// headers, positions and resource lines, the rows skipped and why, whether "Стоп" cut the file short
// and at which row, and the cells that could not be read. It is as wide as its texts need, up to most
// of the screen; longer texts wrap.
class RunReportDialog : public QDialog
{
    Q_OBJECT
public:
    RunReportDialog(const QString &fileName, const ExportSummary &summary, const QStringList &cellMessages,
                    const std::vector<SkippedRow> &skippedRows, QWidget *parent = nullptr);

    // The one-line account of the run for the status bar.
    static QString summaryText(const QString &fileName, const ExportSummary &summary);
    // A count grouped by thousands as Russian texts write it ("12 345", with a no-break space).
    static QString countText(long long count);

Q_SIGNALS:
    // A skipped row was picked in the list: its worksheet row number.
    void rowChosen(int rowNumber);

private:
    // The list of skipped rows and the box of cell messages; each returns the width its texts need.
    int addSkippedRows(QVBoxLayout &layout, const std::vector<SkippedRow> &skippedRows);
    int addCellMessages(QVBoxLayout &layout, const QStringList &cellMessages);
    // Makes the dialog wanted wide, within the screen, and as high as its texts then need.
    void fitToWidth(int wanted);
    void openFolder();
    // Resizes the dialog to width and the height its layout needs at that width, within the screen.
    void fitHeight(int width);

    QString m_fileName;
    QLabel *m_file = nullptr;
    QLabel *m_openFolderFailed = nullptr;
};
