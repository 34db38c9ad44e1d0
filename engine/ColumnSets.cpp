/*
 * Converts between export settings and a ColumnSet (a first row plus a column number per kind, 0
 * for an unused kind). It remembers sets per workbook sheet, most recent first and at most
 * maxSheets, and keeps named templates matched without regard to case. Both lists go to two INI
 * sections as numbered keys, with columns written as text of short names and letters.
 * loadColumnSetMemory and storeColumnSetMemory mirror each other's keys.
 */
#include "ColumnSets.h"

#include "ColumnRules.h"
#include "ExportSettings.h"
#include "IniFile.h"

#include <QStringList>
#include <algorithm>

namespace {

const QString secSheets = QStringLiteral("SheetMappings");
const QString secTemplates = QStringLiteral("ColumnTemplates");
const QString keyFile = QStringLiteral("File");
const QString keySheet = QStringLiteral("Sheet");
const QString keyFirstRow = QStringLiteral("FirstRow");
const QString keyColumns = QStringLiteral("Columns");
const QString keyName = QStringLiteral("Name");

// The file holds one entry a line, and its reader trims values.
bool storable(const QString &text)
{
    // Refuses a value that would not read back the same: empty, broken over lines, or with white
    // space at either end.
    return !text.isEmpty() && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
           && text == text.trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ColumnSet columnSetOf(const ExportSettings &settings)
{
    ColumnSet set;
    set.firstRow = settings.firstRow;
    for (int k = 0; k < SpecColumnCount; ++k)
        set.columns[k] = settings.checked[k] ? settings.columns[k] : 0;
    return set;
}

void applyColumnSet(const ColumnSet &set, ExportSettings &settings)
{
    // A first row of 0 means the set gives none (templates always do), so the settings keep their
    // own row.
    if (set.firstRow > 0)
        settings.firstRow = set.firstRow;
    for (int k = 0; k < SpecColumnCount; ++k) {
        // A kind at 0 is unchecked, but its old column number stays, so checking it again restores
        // that column.
        settings.checked[k] = set.columns[k] > 0;
        if (set.columns[k] > 0)
            settings.columns[k] = set.columns[k];
    }
}

bool columnSetChanges(const ColumnSet &set, const ExportSettings &settings)
{
    // Compares run tables, not raw arrays: a difference only in unchecked or unavailable kinds
    // does not count. For example, a set giving scPrice a column changes nothing while the data
    // type is dtRates.
    ExportSettings changed = settings;
    applyColumnSet(set, changed);
    return changed.firstRow != settings.firstRow
           || runColumnTable(changed.columns, changed.checked, changed.dataTypeIndex, changed.includeResource)
                  != runColumnTable(settings.columns, settings.checked, settings.dataTypeIndex, settings.includeResource);
}

QString columnSetText(const TColumnNumbers &columns)
{
    QStringList parts;
    for (int k = 0; k < SpecColumnCount; ++k) {
        // Each used kind becomes its short name, '=' and its column letter; the parts are joined
        // by commas.
        if (columns[k] > 0)
            parts << specColumnShortName(TSpecColumn(k)) + QLatin1Char('=') + columnLetter(columns[k]);
    }
    return parts.join(QLatin1Char(','));
}

TColumnNumbers columnsFromText(const QString &text)
{
    TColumnNumbers columns{};
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto kind = specColumnFromShortName(part.section(QLatin1Char('='), 0, 0).trimmed());
        const QString letter = part.section(QLatin1Char('='), 1).trimmed();
        // A part with an unknown short name or a letter that is not exactly one character is
        // passed over; a later part for the same kind overrides an earlier one.
        if (kind && letter.size() == 1)
            columns[*kind] = columnNumberOfLetter(letter);
    }
    return columns;
}

const ColumnSet *ColumnSetMemory::rememberedFor(const QString &workbookFileName, const QString &sheetName) const
{
    for (const SheetEntry &entry : sheets) {
        // Both names must match exactly, case included, unlike template names.
        if (entry.workbookFileName == workbookFileName && entry.sheetName == sheetName)
            return &entry.set;
    }
    return nullptr;
}

void ColumnSetMemory::remember(const QString &workbookFileName, const QString &sheetName, const ColumnSet &set)
{
    // A sheet whose file or sheet name is not storable is not remembered at all.
    if (!storable(workbookFileName) || !storable(sheetName))
        return;
    // Dropping the old entry before inserting at the front keeps one entry per sheet, most recent
    // first; the oldest beyond maxSheets are cut.
    std::erase_if(sheets, [&](const SheetEntry &entry) {
        return entry.workbookFileName == workbookFileName && entry.sheetName == sheetName;
    });
    sheets.insert(sheets.begin(), SheetEntry{workbookFileName, sheetName, set});
    if (sheets.size() > size_t(maxSheets))
        sheets.resize(size_t(maxSheets));
}

const ColumnSetMemory::Template *ColumnSetMemory::findTemplate(const QString &name) const
{
    const QString trimmed = name.trimmed();
    for (const Template &t : templates) {
        if (sameName(t.name, trimmed))
            return &t;
    }
    return nullptr;
}

bool ColumnSetMemory::saveTemplate(const QString &name, const ColumnSet &set)
{
    const QString trimmed = name.trimmed();
    if (!storable(trimmed))
        return false;
    for (Template &t : templates) {
        if (sameName(t.name, trimmed)) {
            // Replacing keeps the template's place in the list but takes the new spelling of its
            // name.
            t = Template{trimmed, set};
            return true;
        }
    }
    templates.push_back(Template{trimmed, set});
    return true;
}

bool ColumnSetMemory::removeTemplate(const QString &name)
{
    const QString trimmed = name.trimmed();
    // erase_if returns how many were removed, so true means at least one template matched.
    return std::erase_if(templates, [&](const Template &t) { return sameName(t.name, trimmed); }) > 0;
}

ColumnSetMemory loadColumnSetMemory(const IniFile &ini)
{
    ColumnSetMemory memory;
    // Only indices below maxSheets are read; an entry missing its file or sheet, or repeating an
    // earlier sheet, is skipped.
    for (int i = 0; i < ColumnSetMemory::maxSheets; ++i) {
        const QString n = QString::number(i);
        const QString file = ini.value(secSheets, keyFile + n);
        const QString sheet = ini.value(secSheets, keySheet + n);
        if (file.isEmpty() || sheet.isEmpty() || memory.rememberedFor(file, sheet))
            continue;
        // A first row outside 0 to 32767 is clamped into that range.
        const ColumnSet set{int(std::clamp<long long>(ini.integer(secSheets, keyFirstRow + n, 0), 0, 32767)),
                            columnsFromText(ini.value(secSheets, keyColumns + n))};
        memory.sheets.push_back({file, sheet, set});
    }
    // Templates are numbered without gaps; the first missing name ends the list.
    for (int i = 0;; ++i) {
        const QString n = QString::number(i);
        const QString name = ini.value(secTemplates, keyName + n);
        if (name.isEmpty())
            break;
        // A repeated name, compared without case, keeps the first template; templates load with
        // first row 0.
        if (!memory.findTemplate(name))
            memory.templates.push_back({name, ColumnSet{0, columnsFromText(ini.value(secTemplates, keyColumns + n))}});
    }
    return memory;
}

void storeColumnSetMemory(IniFile &ini, const ColumnSetMemory &memory)
{
    // Clearing both sections first drops entries numbered past the current counts.
    ini.removeSection(secSheets);
    ini.removeSection(secTemplates);
    // Sheets are written in list order, so index 0 is the most recent and loading keeps that
    // order.
    for (size_t i = 0; i < memory.sheets.size(); ++i) {
        const ColumnSetMemory::SheetEntry &entry = memory.sheets[i];
        const QString n = QString::number(i);
        ini.setValue(secSheets, keyFile + n, entry.workbookFileName);
        ini.setValue(secSheets, keySheet + n, entry.sheetName);
        ini.setValue(secSheets, keyFirstRow + n, QString::number(entry.set.firstRow));
        ini.setValue(secSheets, keyColumns + n, columnSetText(entry.set.columns));
    }
    for (size_t i = 0; i < memory.templates.size(); ++i) {
        const QString n = QString::number(i);
        ini.setValue(secTemplates, keyName + n, memory.templates[i].name);
        ini.setValue(secTemplates, keyColumns + n, columnSetText(memory.templates[i].set.columns));
    }
}
