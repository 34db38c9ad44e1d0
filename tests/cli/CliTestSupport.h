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
};

// Runs specexport-cli in the C.UTF-8 locale; exit code -1 when it crashed or hung.
inline Result run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SPECEXPORT_CLI), arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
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
