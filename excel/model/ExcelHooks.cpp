/*
 * Keeps the two user-facing hooks in function-local statics, which are created on first use and
 * replaced by the set functions. reportCellMessage passes a message to the installed cell handler,
 * or else writes it to stderr. openDocumentInDesktop uses the installed opener, or else xdg-open,
 * and turns a false result into an Exception.
 */
#include "ExcelHooks.h"

#include "CellReference.h"
#include "ExcelMessages.h"
#include "Exception.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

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
    // startDetached does not wait, so true means that xdg-open was started, not that the file was
    // shown.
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
        // The handler gets the A1 address, built in row-then-column order, and not the raw
        // numbers.
        cellHandler()(message, cellAddress(row, column));
        return;
    }
    // Without a handler, only the message is written as one UTF-8 line, and the cell address is
    // dropped.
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
        throw Exception(ExcelMessages::cannotShowWorkbook(fileName));
}
