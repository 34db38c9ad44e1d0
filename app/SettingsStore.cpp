/*
 * Loads the window's sections and column sets into the store along with the export choices; save
 * writes all three back to the same file.
 */
#include "SettingsStore.h"

#include "IniFile.h"

SettingsStore::SettingsStore(QString fileName) : m_fileName(std::move(fileName))
{
}

ExportSettings SettingsStore::load()
{
    IniFile ini;
    ini.load(m_fileName);
    m_window = loadWindowSettings(ini);
    m_columnSets = loadColumnSetMemory(ini);
    return loadExportSettings(m_fileName);
}

void SettingsStore::save(const ExportSettings &choices) const
{
    IniFile ini;
    // Reading the file first keeps its other entries when it is rewritten.
    ini.load(m_fileName);
    storeExportSettings(ini, choices);
    storeWindowSettings(ini, m_window);
    storeColumnSetMemory(ini, m_columnSets);
    ini.save(m_fileName);
}
