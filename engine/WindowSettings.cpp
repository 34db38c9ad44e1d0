/*
 * Reads and writes the window's geometry, last workbook and recent-file list in an IniFile, and
 * keeps the recent list in order. Geometry goes through Base64 so its bytes survive a text file;
 * recent files sit under keys "0" to "9".
 */
#include "WindowSettings.h"

#include "IniFile.h"

namespace {

const QString secWindow = QStringLiteral("Window");
const QString secRecent = QStringLiteral("RecentFiles");
const QString keyGeometry = QStringLiteral("Geometry");
const QString keyLastWorkbook = QStringLiteral("LastWorkbook");

// A line break in a name would end its line in the file and start an entry of its own.
bool storable(const QString &fileName)
{
    return !fileName.contains(QLatin1Char('\n')) && !fileName.contains(QLatin1Char('\r'));
}

} // namespace

void WindowSettings::addRecentFile(const QString &fileName)
{
    if (fileName.isEmpty() || !storable(fileName))
        return;
    // Removing before prepending keeps one copy: a name already third moves to the front; the list
    // is then cut to maxRecentFiles.
    recentFiles.removeAll(fileName);
    recentFiles.prepend(fileName);
    while (recentFiles.size() > maxRecentFiles)
        recentFiles.removeLast();
}

WindowSettings loadWindowSettings(const IniFile &ini)
{
    WindowSettings s;
    s.geometry = QByteArray::fromBase64(ini.value(secWindow, keyGeometry).toLatin1());
    s.lastWorkbook = ini.value(secWindow, keyLastWorkbook);
    // Empty keys and repeats are skipped, so gaps close up: keys "0" and "3" filled give a
    // two-entry list.
    for (int i = 0; i < WindowSettings::maxRecentFiles; ++i) {
        const QString name = ini.value(secRecent, QString::number(i));
        if (!name.isEmpty() && !s.recentFiles.contains(name))
            s.recentFiles << name;
    }
    return s;
}

void storeWindowSettings(IniFile &ini, const WindowSettings &settings)
{
    ini.setValue(secWindow, keyGeometry, QString::fromLatin1(settings.geometry.toBase64()));
    ini.setValue(secWindow, keyLastWorkbook, storable(settings.lastWorkbook) ? settings.lastWorkbook : QString());
    // value(i) gives an empty text past the list's end, so keys left from a longer earlier list
    // are emptied.
    for (int i = 0; i < WindowSettings::maxRecentFiles; ++i)
        ini.setValue(secRecent, QString::number(i), settings.recentFiles.value(i));
}
