#pragma once

#include <QString>
#include <functional>

// The fixed texts of the workbook reader and the two hooks through which it reaches the user.
namespace ExcelMessages {

// "Файл %1 не найден"
QString fileNotFound(const QString &fileName);
// "Документ не определен"
QString documentNotDefined();
// "Ошибка чтения данных: колонка i %1 строка j %2" (column, then row), for sheets read keeping hidden columns.
QString cellReadError(int column, int row);
// "i %1 j %2" (column, then row), for sheets read without hidden columns.
QString cellReadErrorShort(int column, int row);

}

// Receives the message about one cell that could not be read, with the cell's address ("B14");
// reading goes on after it returns. The window collects them, the command line prints them.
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
