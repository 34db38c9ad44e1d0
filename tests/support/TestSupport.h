#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// A QString from UTF-8 source text.
inline QString q(const char *utf8) { return QString::fromUtf8(utf8); }

// The message of the Exception that action throws; empty when it throws none.
template <typename F>
QString errorOf(F &&action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes as the whole file; whether that worked.
inline bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
