// Renders the window with the preview of a workbook's sheet into a PNG, without a display:
//   QT_QPA_PLATFORM=offscreen specexport-screenshot WORKBOOK SHEET OUT.png [--include-resource] [KIND=LETTER...]
//       [--report REPORT.png [--output FILE.xml]]
// README's picture is made with it, so that it shows the window as it is built. With --report the export
// is run (into FILE.xml, or a temporary file) and its report is rendered too.
#include "Main.h"
#include "SpecColumn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: specexport-screenshot WORKBOOK SHEET OUT.png [--include-resource] [KIND=LETTER...] "
                             "[--report REPORT.png [--output FILE.xml]]\n");
        return 2;
    }
    QTemporaryDir settings; // the window's own Setting.ini is left alone
    TForm1 window(settings.filePath(QStringLiteral("Setting.ini")));
    window.resize(1180, 620);
    window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(args[1]);
    window.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(args[2]);
    QString reportImage;
    QString output = settings.filePath(QFileInfo(window.proposedOutputFileName()).fileName());
    const QStringList options = args.mid(4);
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString &option = options[i];
        if ((option == QLatin1String("--report") || option == QLatin1String("--output")) && i + 1 < options.size()) {
            (option == QLatin1String("--report") ? reportImage : output) = options[++i];
            continue;
        }
        if (option == QLatin1String("--include-resource")) {
            window.findChild<QCheckBox *>(QStringLiteral("chbIncludeResource"))->setChecked(true);
            continue;
        }
        const auto kind = specColumnFromShortName(option.section(QLatin1Char('='), 0, 0));
        if (kind)
            window.assignColumn(*kind, columnNumberOfLetter(option.section(QLatin1Char('='), 1)));
    }
    window.show();
    // Let the preview follow the settings and lay itself out.
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    };
    while (window.isPreviewLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    if (!window.grab().save(args[3])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    if (reportImage.isEmpty())
        return 0;
    window.setMessageHandler([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    window.executeTo(output);
    auto *report = window.findChild<QDialog *>(QStringLiteral("dlgRunReport"));
    if (!report)
        return 1;
    settle();
    if (!report->grab().save(reportImage)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(reportImage));
        return 1;
    }
    return 0;
}
