/*
 * Reads and writes the window's export choices in Setting.ini, and picks the folder that file
 * lives in. loadExportSettings reads each value with a default and forces it into its range, so a
 * missing key or a hand-edited file still gives usable settings. storeExportSettings writes the
 * same sections and keys back. saveExportSettings loads the existing file first and sets only
 * these keys before saving it. The file goes in the program's folder when folderTakesFiles accepts
 * it, otherwise in a per-user config folder.
 */
#include "ExportSettings.h"

#include "FileNames.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString secFirstRow = QStringLiteral("FirstRow");
const QString secIncludeResource = QStringLiteral("IncludeResource");
const QString secDataType = QStringLiteral("DataType");
const QString secPriceLevel = QStringLiteral("PriceLevel");
const QString secColumns = QStringLiteral("CommentText");
const QString secChecked = QStringLiteral("CheckBoxChecked");
const QString keyValue = QStringLiteral("Value");
const QString keyDataType = QStringLiteral("DataTypeItemIndex");
const QString keyPriceLevel = QStringLiteral("PriceLevelIndex");
// Our own section, kept apart from the long-standing ones: readers of those leave it alone.
const QString secOwn = QStringLiteral("SpecExport");
const QString keyLastRow = QStringLiteral("LastRow");
const QString keySkipTotals = QStringLiteral("SkipTotals");
// The last row of a worksheet.
constexpr int maxLastRow = 1048576;

// Clamps in 64 bits before narrowing, so a huge stored number cannot wrap; for example, a first
// row of 40000 becomes 32767.
int clampInt(long long value, int low, int high)
{
    return int(std::clamp<long long>(value, low, high));
}

// Anything outside 0 to 2 falls back to the first choice; for example, 5 or -1 both give 0.
int radioIndex(long long value)
{
    return value >= 0 && value <= 2 ? int(value) : 0;
}

} // namespace

TColumnNumbers ExportSettings::defaultColumns()
{
    TColumnNumbers columns{};
    // Kind i goes on column i + 1, so the first kind is on A, the second on B, and so on.
    for (int i = 0; i < SpecColumnCount; ++i)
        columns[i] = i + 1;
    return columns;
}

ColumnFlags ExportSettings::allChecked()
{
    ColumnFlags flags{};
    flags.fill(true);
    return flags;
}

ExportSettings loadExportSettings(const QString &fileName)
{
    IniFile ini;
    ini.load(fileName);
    ExportSettings s;
    // A missing key gives row 1, and a stored 0 or a negative value is raised to 1.
    s.firstRow = clampInt(ini.integer(secFirstRow, keyValue, 1), 1, 32767);
    s.includeResource = ini.integer(secIncludeResource, keyValue, 0) != 0;
    s.dataTypeIndex = radioIndex(ini.integer(secDataType, keyDataType, 0));
    s.priceLevelIndex = radioIndex(ini.integer(secPriceLevel, keyPriceLevel, 0));
    for (int i = 0; i < SpecColumnCount; ++i) {
        const QString key = QString::number(i);
        s.columns[i] = clampInt(ini.integer(secColumns, key, i + 1), 1, 26); // 0 reads as 1, as the up-down shows it
        // A missing key counts as checked, and any non-zero value reads as checked.
        s.checked[i] = ini.integer(secChecked, key, 1) != 0;
    }
    // Defaults to 0, which reads to the end of the sheet; a negative value becomes 0, and anything
    // past the worksheet's last row is cut to it.
    s.lastRow = clampInt(ini.integer(secOwn, keyLastRow, 0), 0, maxLastRow);
    s.skipTotals = ini.integer(secOwn, keySkipTotals, 0) != 0;
    return s;
}

void saveExportSettings(const QString &fileName, const ExportSettings &settings)
{
    IniFile ini;
    ini.load(fileName);
    storeExportSettings(ini, settings);
    // Writes every key of these sections, whether or not it changed.
    ini.save(fileName);
}

void storeExportSettings(IniFile &ini, const ExportSettings &settings)
{
    ini.setValue(secFirstRow, keyValue, QString::number(settings.firstRow));
    ini.setValue(secIncludeResource, keyValue, settings.includeResource ? QStringLiteral("1") : QStringLiteral("0"));
    ini.setValue(secDataType, keyDataType, QString::number(settings.dataTypeIndex));
    ini.setValue(secPriceLevel, keyPriceLevel, QString::number(settings.priceLevelIndex));
    for (int i = 0; i < SpecColumnCount; ++i)
        ini.setValue(secColumns, QString::number(i), QString::number(settings.columns[i]));
    for (int i = 0; i < SpecColumnCount; ++i)
        ini.setValue(secChecked, QString::number(i), settings.checked[i] ? QStringLiteral("1") : QStringLiteral("0"));
    ini.setValue(secOwn, keyLastRow, QString::number(settings.lastRow));
    ini.setValue(secOwn, keySkipTotals, settings.skipTotals ? QStringLiteral("1") : QStringLiteral("0"));
}

QString settingsFileNameIn(const QString &programFolder, const QString &configFolder)
{
    const QString folder = folderTakesFiles(programFolder) ? programFolder : configFolder;
    return QDir(folder).filePath(QStringLiteral("Setting.ini"));
}

QString userSettingsFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Falls back to ~/.config when Qt reports no config location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(QStringLiteral("specexport"));
}

QString defaultSettingsFileName()
{
    return settingsFileNameIn(QCoreApplication::applicationDirPath(), userSettingsFolder());
}
