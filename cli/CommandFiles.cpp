/*
 * Maps the "-" file names of a command onto names that the readers and writers can open. The
 * standard input is copied once into an in-memory file named through /proc/self/fd, and the
 * standard output is named by its descriptor. Messages map both names back to "-". The copy's name
 * is kept in one static, so later calls and the message rewriting all see the same file.
 */
#include "CommandFiles.h"

#include "Exception.h"
#include "FileNames.h"
#include "SaveFile.h"
#include "SystemMessages.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const QString standardOutput = QStringLiteral("/proc/self/fd/1");

// The name of the standard input's copy in memory; empty until it is read.
QString &standardInputCopy()
{
    static QString name;
    return name;
}

QString readStandardInput()
{
    // An anonymous in-memory file; MFD_CLOEXEC keeps it from child processes.
    const int copy = ::memfd_create("stdin", MFD_CLOEXEC);
    if (copy < 0)
        throw Exception(QStringLiteral("Не удалось прочитать стандартный ввод: %1").arg(systemErrorText(errno)));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Exception(QStringLiteral("Не удалось прочитать стандартный ввод: %1").arg(systemErrorText(errno)));
        // write may take fewer bytes than asked, so this loop writes the rest until the whole
        // chunk is in the copy.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(copy, buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                throw Exception(QStringLiteral("Не удалось прочитать стандартный ввод: %1").arg(systemErrorText(errno)));
            done += put;
        }
    }
    // The descriptor stays open until the process ends: the readers open the copy by its name.
    return QStringLiteral("/proc/self/fd/%1").arg(copy);
}

} // namespace

QString inputFileName(const QString &given)
{
    if (given != QLatin1String("-"))
        return given;
    QString &copy = standardInputCopy();
    // The standard input is read only on the first "-"; each later "-" gets the same copy.
    if (copy.isEmpty())
        copy = readStandardInput();
    return copy;
}

QString outputFileName(const QString &given)
{
    return given == QLatin1String("-") ? standardOutput : given;
}

bool isStandardOutput(const QString &given)
{
    return given == QLatin1String("-");
}

QString withStreamNamesShown(QString text)
{
    const QString &copy = standardInputCopy();
    if (!copy.isEmpty())
        text.replace(copy, QStringLiteral("-"));
    return text.replace(standardOutput, QStringLiteral("-"));
}

void checkOutputIsNoInput(const QString &option, const QString &output, const QStringList &inputs)
{
    const QString name = outputFileName(output);
    if (outputTarget(name).inPlace)
        return;
    const QString path = comparablePath(name);
    for (const QString &input : inputs)
        if (!input.isEmpty() && comparablePath(inputFileName(input)) == path)
            throw Exception(QStringLiteral("%1: файл «%2» читается этой же командой и не может быть перезаписан").arg(option, output));
}
