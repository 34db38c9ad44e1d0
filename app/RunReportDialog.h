#pragma once

#include "ExportRun.h"

#include <QDialog>
#include <QStringList>

class QPushButton;

// What a finished run wrote: the file (with a button that opens its folder), the numbers of chapters,
// headers, positions and resource lines, the rows skipped, whether "Стоп" cut the file short, and the
// cells that could not be read.
class RunReportDialog : public QDialog
{
    Q_OBJECT
public:
    RunReportDialog(const QString &fileName, const ExportSummary &summary, const QStringList &cellMessages,
                     QWidget *parent = nullptr);

    // The one-line account of the run for the status bar.
    static QString summaryText(const QString &fileName, const ExportSummary &summary);

private:
    QString m_fileName;
};
