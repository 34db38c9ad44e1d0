/*
 * Lets the tests start the built program with given arguments, collect its exit code and both
 * output streams as text, and read a whole file as bytes.
 */
#pragma once

// Runs specexport-cli as a child process, as a user would, in a UTF-8 C locale.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline Result run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SPECEXPORT_CLI), arguments);
    // A run still going after 60 seconds gives the default Result: exit code -1 and empty streams.
    if (!process.waitForFinished(60000))
        return {};
    // A crash also reports -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

inline QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
