/*
 * Entry point of the window program. It answers --version and --help (or -h) on standard output
 * and exits before any Qt object exists; otherwise it creates the application, names it, installs
 * Qt's translations for the system locale and shows the main window with its default settings
 * file. Every command-line argument is then made an absolute path and handed to the window the way
 * a drop is.
 */
#include "ExportSettings.h"
#include "Main.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <cstring>

namespace {

// Printed unchanged by --help; it describes the command line this main accepts.
const char helpText[] =
    "Использование: specexport [КНИГА]\n"
    "\n"
    "Окно экспорта спецификации из книги Excel (.xls, .xlsx) в файл сметы XML: выбор книги и листа,\n"
    "сопоставление столбцов, просмотр того, чем станет каждая строка листа, и выгрузка.\n"
    "КНИГА, если задана, открывается в окне так же, как перетащенный на окно файл.\n"
    "\n"
    "Параметры:\n"
    "  --help                     эта справка\n"
    "  --version                  версия программы\n"
    "\n"
    "Настройки окна хранятся в файле Setting.ini рядом с программой, если в её папку можно\n"
    "записывать, иначе в ~/.config/specexport/Setting.ini.\n"
    "Та же выгрузка из командной строки: specexport-cli --help\n";

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        // The first of these options found in argument order decides, and the other arguments are
        // ignored.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("specexport %s\n", SPECEXPORT_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(helpText, stdout);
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
    // The main window's icon becomes the application's, so other windows share it.
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    // A workbook opened with the program from the desktop arrives as an argument; it is taken as a drop is.
    QStringList files;
    // mid(1) skips the program's own name; relative paths are resolved against the working
    // directory, and an empty list is still passed on.
    for (const QString &argument : QApplication::arguments().mid(1))
        files << QFileInfo(argument).absoluteFilePath();
    window.dropFiles(files);
    return app.exec();
}
