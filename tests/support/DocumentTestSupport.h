#pragma once

#include "Exception.h"
#include "TestPrinters.h"
#include "TestSupport.h"
#include "Variant.h"
#include "XmlDocument.h"

#include <QString>
#include <ostream>

// What the tests of both document families share.

// A DOM parsed from text; its root element is the node to read.
struct ParsedXml
{
    explicit ParsedXml(const QString &text) { dom.loadFromText(text); }
    XmlNode root() const { return dom.documentElement(); }
    XmlDocument dom;
};
