#pragma once

#include "SpecColumn.h"

#include <QString>

class IniFile;

// What Setting.ini keeps between sessions: the choices of the main window.
struct ExportSettings
{
    // Worksheet row number of the first data row, 1 to 32767.
    int firstRow = 1;
    // "ресурсная часть в расценках".
    bool includeResource = false;
    // Item of "Тип данных документа" (ExportDataType).
    int dataTypeIndex = 0;
    // Item of "Уровень цен позиций" (ExportPriceLevel).
    int priceLevelIndex = 0;
    // Column of each kind of data, 1 to 26; the defaults are A to Q in enumeration order.
    TColumnNumbers columns = defaultColumns();
    // Check box of each kind of data; all checked by default.
    ColumnFlags checked = allChecked();
    // "Номер последней строки данных": 0 (the default) exports to the end of the sheet.
    int lastRow = 0;
    // Subtotal and signature rows are skipped; off by default.
    bool skipTotals = false;

    static TColumnNumbers defaultColumns();
    static ColumnFlags allChecked();
};

// Reads Setting.ini. A missing file, section or key, or a value that is not a whole number, gives the
// default; a stored column 0 reads as 1, and numbers outside the controls' ranges come to the nearer
// end (columns 1 to 26, first row 1 to 32767, last row 0 to 1048576); an item index outside its radio
// group reads as 0. The last row and the subtotal option live in a section of our own,
// "SpecExport", beside the settings sections every version has kept.
ExportSettings loadExportSettings(const QString &fileName);
// Writes every section and key of Setting.ini (Booleans as 1 and 0), keeping other entries of an
// existing file. The file is replaced whole or not at all; throws Exception naming the file.
void saveExportSettings(const QString &fileName, const ExportSettings &settings);
// Sets every section and key of the settings in ini, as saveExportSettings writes them.
void storeExportSettings(IniFile &ini, const ExportSettings &settings);
// Where the program keeps Setting.ini: in programFolder when a file can be made there, otherwise in
// configFolder (an installed program's folder, /usr/bin, is not the user's to write).
QString settingsFileNameIn(const QString &programFolder, const QString &configFolder);
// The user's folder for the settings: "specexport" in the XDG configuration folder (~/.config).
QString userSettingsFolder();
// settingsFileNameIn for the running program's folder and userSettingsFolder.
QString defaultSettingsFileName();
