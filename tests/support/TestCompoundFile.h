#pragma once

#include <QByteArray>
#include <QString>

// Little-endian pieces and a one-stream compound file, for building .xls containers by hand in tests.

QByteArray le16(int v);
QByteArray le32(quint32 v);
// The UTF-16LE bytes of s, without a terminator.
QByteArray utf16(const QString &s);
// A version 3 compound file holding one stream named streamName (padded to the mini-stream cutoff).
QByteArray compoundFile(const QString &streamName, QByteArray stream);
