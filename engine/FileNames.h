#pragma once

#include <QString>

// File names the window and the command line derive from what the user gives.

// The file named by the text of the file field: surrounding spaces and one pair of surrounding quotes
// (as a file manager copies a path) are dropped, and a "file:" URL becomes its local path.
QString fileNameFromField(const QString &text);
// The name the save dialog proposes: beside the workbook, its base name and the sheet name joined by
// "_", with ".xml"; characters that file systems refuse in a name become "_".
QString proposedOutputFileName(const QString &workbookFileName, const QString &sheetName);
// Throws Exception naming the file (and its folder) when the file cannot be written: the folder is
// missing or refuses writing, or the name is a folder or a read-only file (outputTarget). A device or
// FIFO passes. Called before a long run, so that the user learns it before the work rather than after it.
void checkOutputFolderWritable(const QString &fileName);
// Whether a file can be created in folder; found by creating and removing one, since the permission
// bits do not tell (read-only mounts, ACLs, root).
bool folderTakesFiles(const QString &folder);
// The name to compare two file names by: links resolved where the file exists, else the absolute name.
QString comparablePath(const QString &fileName);
// Creates folder and the folders above it that are missing, as "mkdir -p" does; throws Exception naming
// the folder and the reason when it is not a folder afterwards.
void makeFolder(const QString &folder);
