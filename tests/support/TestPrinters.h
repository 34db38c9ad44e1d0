#pragma once

#include "Variant.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure output for the Qt and model types the tests compare.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os) { *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']'; }
inline void PrintTo(const Variant &value, std::ostream *os) { *os << describe(value).toStdString(); }
