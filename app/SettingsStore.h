#pragma once

#include "ColumnSets.h"
#include "ExportSettings.h"
#include "WindowSettings.h"

#include <QString>

// The window's Setting.ini: the export choices and the window's own sections (size, last and recent
// workbooks, the column sets of sheets and the named ones), read when the window opens and written when it closes; nothing is written in between.
class SettingsStore
{
public:
    explicit SettingsStore(QString fileName);

    // Reads the file: returns the export choices and keeps the window's sections (defaults for
    // whatever is missing or damaged).
    ExportSettings load();
    // The window's sections as read, changed as the window goes.
    WindowSettings &window() { return m_window; }
    const WindowSettings &window() const { return m_window; }
    // The column sets remembered for sheets and saved under names, as read, changed as the window goes.
    ColumnSetMemory &columnSets() { return m_columnSets; }
    const ColumnSetMemory &columnSets() const { return m_columnSets; }
    // Writes choices and the window's sections, keeping the other entries of the file. Throws Exception
    // naming the file when it cannot be written.
    void save(const ExportSettings &choices) const;

private:
    QString m_fileName;
    WindowSettings m_window;
    ColumnSetMemory m_columnSets;
};
