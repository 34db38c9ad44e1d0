/*
 * Starts the desktop window with the default settings file and runs the event loop until the
 * application quits.
 */
#include "ExportSettings.h"
#include "Main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("specexport"));
    QApplication::setOrganizationName(QStringLiteral("specexport"));
    QApplication::setDesktopFileName(QStringLiteral("specexport"));
    TForm1 window(defaultSettingsFileName());
    window.show();
    return app.exec();
}
