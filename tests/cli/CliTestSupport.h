#pragma once

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdint>

// What one run of specexport-cli gave.
struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
    // The standard output as bytes, for files written to it.
    QByteArray outBytes;
};

// Runs specexport-cli in the C.UTF-8 locale with input on its standard input (closed at once when
// empty); exit code -1 when it crashed or hung.
inline Result run(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SPECEXPORT_CLI), arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    const QByteArray out = process.readAllStandardOutput();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), out};
}

// The last line of what a run said on stderr: its summary.
inline QString lastLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

inline QString priceBaseFile(const char *name)
{
    return QStringLiteral(SPECEXPORT_TEST_DATA "/pricebase/") + QLatin1String(name);
}

// windows-1251 bytes with every non-ASCII byte shown as U+FFFD, for messages.
inline QString fromCp1251(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes)
        text += QChar(std::uint8_t(c) < 0x80 ? char16_t(c) : char16_t(0xFFFD));
    return text;
}
