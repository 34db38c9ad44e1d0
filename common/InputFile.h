#pragma once

#include "Exception.h"
#include "SystemMessages.h"

#include <QFile>
#include <QString>

// Opening and reading an input file, with the messages that every reader of files gives.

// "Файл %1 не найден"
inline QString fileNotFoundMessage(const QString &fileName)
{
    return QStringLiteral("Файл %1 не найден").arg(fileName);
}

// "Не удалось открыть файл «%1»: %2" (the system's reason)
inline QString cannotOpenFileMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Не удалось открыть файл «%1»: %2").arg(fileName, reason);
}

// Opens file, named fileName, for reading; throws an Exception naming the file when it is missing or
// cannot be opened.
inline void openInputFile(QFile &file, const QString &fileName, QIODevice::OpenMode mode = QIODevice::ReadOnly)
{
    if (!file.exists())
        throw Exception(fileNotFoundMessage(fileName));
    if (!file.open(mode))
        throw Exception(cannotOpenFileMessage(fileName, fileErrorText(file)));
}

// The failure of a read from file, named fileName.
inline Exception inputReadFailure(const QFile &file, const QString &fileName)
{
    return Exception(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(fileName, fileErrorText(file)));
}
