#include "ExportSettings.h"
#include "Main.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so that it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("specexport %s\n", SPECEXPORT_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("specexport"));
    QApplication::setApplicationVersion(QStringLiteral(SPECEXPORT_VERSION));
    QApplication::setOrganizationName(QStringLiteral("specexport"));
    QApplication::setDesktopFileName(QStringLiteral("specexport"));
    installQtTranslations(app, QLocale());
    TForm1 window(defaultSettingsFileName());
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    // A workbook opened with the program from the desktop arrives as an argument; it is taken as a drop is.
    QStringList files;
    for (const QString &argument : QApplication::arguments().mid(1))
        files << QFileInfo(argument).absoluteFilePath();
    window.dropFiles(files);
    return app.exec();
}
