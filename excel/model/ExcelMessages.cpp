/*
 * Builds the reader's fixed message texts with QString::arg and also defines the cell-message and
 * document-opener hooks. The hooks keep their handler and opener in function-local statics, which
 * are created on first use and replaced by the set functions. Reporting falls back to writing the
 * message to stderr, and opening falls back to xdg-open. When opening fails, this file's
 * openDocumentInDesktop builds its failure text inline instead of taking it from a message
 * function.
 */
#include "ExcelMessages.h"

#include "CellReference.h"
#include "Exception.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace ExcelMessages {

QString fileNotFound(const QString &fileName)
{
    return QStringLiteral("Файл %1 не найден").arg(fileName);
}

QString documentNotDefined()
{
    return QStringLiteral("Документ не определен");
}

QString cellReadError(int column, int row)
{
    // Column comes first, then row. For example, cellReadError(3, 14) gives "колонка i 3 строка j
    // 14" after the prefix.
    return QStringLiteral("Ошибка чтения данных: колонка i %1 строка j %2").arg(column).arg(row);
}

QString cellReadErrorShort(int column, int row)
{
    // This takes the same argument order, so (3, 14) gives "i 3 j 14".
    return QStringLiteral("i %1 j %2").arg(column).arg(row);
}

}

namespace {

CellMessageHandler &cellHandler()
{
    static CellMessageHandler handler;
    return handler;
}

DocumentOpener &documentOpener()
{
    static DocumentOpener opener;
    return opener;
}

bool openWithDesktop(const QString &fileName)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    // true only means that the xdg-open process was started.
    return QProcess::startDetached(program, {fileName});
}

} // namespace

void setCellMessageHandler(CellMessageHandler handler)
{
    cellHandler() = std::move(handler);
}

void reportCellMessage(const QString &message, int column, int row)
{
    if (cellHandler()) {
        cellHandler()(message, cellAddress(row, column));
        return;
    }
    // Without a handler, the message alone is written to stderr as one UTF-8 line, without the
    // cell address.
    QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

void setDocumentOpener(DocumentOpener opener)
{
    documentOpener() = std::move(opener);
}

void openDocumentInDesktop(const QString &fileName)
{
    const bool opened = documentOpener() ? documentOpener()(fileName) : openWithDesktop(fileName);
    if (!opened)
        throw Exception(QStringLiteral("Не удалось показать книгу %1: нет приложения, которое открыло бы её").arg(fileName));
}
