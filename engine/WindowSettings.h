#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class IniFile;

// What the window keeps in Setting.ini besides the export choices, in sections of its own ("Window",
// "RecentFiles") so that the export sections stay as they are.
struct WindowSettings
{
    // At most this many recent workbooks are kept.
    static constexpr int maxRecentFiles = 10;

    // QWidget::saveGeometry of the window; empty for the default size.
    QByteArray geometry;
    // The workbook of the last session.
    QString lastWorkbook;
    // Workbooks opened lately, the latest first, without repeats.
    QStringList recentFiles;

    // Puts fileName first in recentFiles, dropping an earlier entry of it and entries beyond the limit.
    // A name with a line break is not kept (the file holds one entry a line).
    void addRecentFile(const QString &fileName);
};

// Reads the window's sections of ini; missing or damaged entries give empty values.
WindowSettings loadWindowSettings(const IniFile &ini);
// Sets the window's sections in ini (the recent files as keys "0" to "9", unused keys emptied).
void storeWindowSettings(IniFile &ini, const WindowSettings &settings);
