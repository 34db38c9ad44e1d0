// Renders the window with the preview of a workbook's sheet into a PNG, without a display:
//   QT_QPA_PLATFORM=offscreen specexport-screenshot WORKBOOK SHEET OUT.png [--include-resource KIND=LETTER...]
// README's picture is made with it, so that it shows the window as it is built.
#include "Main.h"
#include "SpecColumn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: specexport-screenshot WORKBOOK SHEET OUT.png [--include-resource] [KIND=LETTER...]\n");
        return 2;
    }
    QTemporaryDir settings; // the window's own Setting.ini is left alone
    TForm1 window(settings.filePath(QStringLiteral("Setting.ini")));
    window.resize(1180, 620);
    window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(args[1]);
    window.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(args[2]);
    for (const QString &option : args.mid(4)) {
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
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    if (!window.grab().save(args[3])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
