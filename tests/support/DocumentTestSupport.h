#pragma once

#include "Exception.h"
#include "TestSupport.h"
#include "Variant.h"
#include "XmlDocument.h"

#include <QString>
#include <ostream>

// What the tests of both document families share.

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const Variant &value, std::ostream *os) { *os << describe(value).toStdString(); }

// A DOM parsed from text; its root element is the node to read.
struct ParsedXml
{
    explicit ParsedXml(const QString &text) { dom.loadFromText(text); }
    XmlNode root() const { return dom.documentElement(); }
    XmlDocument dom;
};
