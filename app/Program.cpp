#include "ExportSettings.h"
#include "Main.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("specexport"));
    QApplication::setOrganizationName(QStringLiteral("specexport"));
    QApplication::setDesktopFileName(QStringLiteral("specexport"));
    TForm1 window(defaultSettingsFileName());
    window.show();
    // A workbook opened with the program from the desktop arrives as an argument; it is taken as a drop is.
    QStringList files;
    for (const QString &argument : QApplication::arguments().mid(1))
        files << QFileInfo(argument).absoluteFilePath();
    window.dropFiles(files);
    return app.exec();
}
