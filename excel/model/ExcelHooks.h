#pragma once

#include <QString>
#include <functional>

// The two hooks through which the workbook reader reaches the user: messages about unreadable cells, and
// showing a workbook in the desktop's own application.

// Receives the message about one cell that could not be read by the book API (TExcelBook), with the
// cell's address ("B14"); reading goes on after it returns. SheetSnapshot keeps its own instead.
using CellMessageHandler = std::function<void(const QString &message, const QString &cell)>;
// Installs the handler; an empty handler restores the default, which writes the message to stderr.
void setCellMessageHandler(CellMessageHandler handler);
// Passes a message about the cell (1-based column and row) to the installed handler.
void reportCellMessage(const QString &message, int column, int row);

// Opens a workbook file in the desktop's default application for it; returns false when that cannot
// be done (no such application, no desktop).
using DocumentOpener = std::function<bool(const QString &fileName)>;
// Installs the opener; an empty one restores the default, which runs xdg-open with the path as its
// only argument (no shell).
void setDocumentOpener(DocumentOpener opener);
// Opens fileName with the installed opener; throws Exception naming the file when it fails.
void openDocumentInDesktop(const QString &fileName);
