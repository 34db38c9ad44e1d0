#pragma once

#include "SpecColumn.h"

#include <QString>
#include <optional>
#include <vector>

class IniFile;
struct ExportSettings;

// The kinds of data mapped to columns, with the first data row: what the window offers again for a
// workbook's sheet and keeps under a name ("Шаблоны столбцов").
struct ColumnSet
{
    // Worksheet row number of the first data row; 0 leaves the settings' first row as it is.
    int firstRow = 0;
    // The column of each kind, 1 to 26; 0 for a kind that is not used (its box unchecked).
    TColumnNumbers columns{};

    bool operator==(const ColumnSet &) const = default;
};

// The checked kinds of the settings on their columns, and their first row.
ColumnSet columnSetOf(const ExportSettings &settings);
// Takes the set into the settings: the first row (unless 0), each kind of the set checked on its column,
// the other kinds unchecked with their columns left as they were.
void applyColumnSet(const ColumnSet &set, ExportSettings &settings);
// Whether applying the set changes what an export with the settings reads: its first row or the column
// of a kind the run uses.
bool columnSetChanges(const ColumnSet &set, const ExportSettings &settings);
// "Number=A,Code=B,Caption=C": the kinds used, by short name, in kind order.
QString columnSetText(const TColumnNumbers &columns);
// The columns of a text columnSetText wrote; unknown kinds and letters outside A to Z are left out.
TColumnNumbers columnsFromText(const QString &text);

// The column sets the window remembers for the sheets it exported and the ones the user named, kept in
// sections of Setting.ini of the program's own ("SheetMappings", "ColumnTemplates").
struct ColumnSetMemory
{
    // At most this many sheets are remembered; the one used longest ago goes first.
    static constexpr int maxSheets = 50;

    struct SheetEntry
    {
        QString workbookFileName; // full path
        QString sheetName;
        ColumnSet set;
    };
    struct Template
    {
        QString name;
        ColumnSet set;
    };

    // Latest first, one entry per workbook and sheet.
    std::vector<SheetEntry> sheets;
    // In the order they were first saved; names are unique without regard to case.
    std::vector<Template> templates;

    // The set last used for the sheet of the workbook (by its full path); null when there is none.
    const ColumnSet *rememberedFor(const QString &workbookFileName, const QString &sheetName) const;
    // Puts the set first as the one used for the sheet. Names with a line break are not kept.
    void remember(const QString &workbookFileName, const QString &sheetName, const ColumnSet &set);
    // The template of that name (without regard to case, spaces around it ignored), or null.
    const Template *findTemplate(const QString &name) const;
    // Saves the set under the name (spaces around it dropped), replacing a template of that name; false
    // for an empty name or one with a line break.
    bool saveTemplate(const QString &name, const ColumnSet &set);
    // Deletes the template of that name; false when there is none.
    bool removeTemplate(const QString &name);
};

// Reads the two sections; incomplete entries are left out.
ColumnSetMemory loadColumnSetMemory(const IniFile &ini);
// Writes the two sections whole, replacing what they held.
void storeColumnSetMemory(IniFile &ini, const ColumnSetMemory &memory);
