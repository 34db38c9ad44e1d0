#pragma once

#include "XmlDocument.h"

#include <QString>
#include <string_view>

// Forward-only reading of an XML element tree, one node at a time: from a file too large to hold as a
// tree (XmlFileReader) or from a tree already built (XmlNodeReader). Readers of documents are written
// once against this and serve both.
class XmlReader
{
public:
    enum class Node { StartElement, EndElement, Text, End };

    virtual ~XmlReader() = default;

    // The next node. An empty element gives StartElement followed by EndElement; text that is only
    // white space, comments and processing instructions are passed over, as the tree leaves them out.
    virtual Node next() = 0;

    // The name of the current start or end element as written (UTF-8, prefix included).
    virtual std::string_view name() const = 0;
    QString nameText() const { return QString::fromUtf8(name().data(), qsizetype(name().size())); }

    // The current start element's attributes, in document order. Values have their references
    // resolved and white space normalised, as a tree holds them.
    virtual int attributeCount() const = 0;
    virtual std::string_view attributeName(int index) const = 0;
    virtual QString attributeValue(int index) const = 0;
    // The bytes the value is made from alone, in encoding: equal bytes in one encoding are equal
    // values, which lets a caller keep what it made of a value met before without decoding it again.
    // False when the value needs more than its bytes (references, white space to normalise).
    virtual bool attributeBytes(int index, std::string_view &bytes, XmlEncoding &encoding) const = 0;
    // The value of the attribute named name, or defaultValue when there is none.
    QString attribute(std::string_view name, const QString &defaultValue = QString()) const;
    bool hasAttribute(std::string_view name) const { return attributeIndex(name) >= 0; }
    int attributeIndex(std::string_view name) const;

    // The content of the current text node, references resolved.
    virtual QString text() const = 0;

    // The nesting level of the current element (the root is 1); of a text node, its element's level.
    virtual int depth() const = 0;

    // Passes over the content of the current start element: afterwards its EndElement is current.
    void skipElement();
    // Moves to the next child element of the element being read, passing over text; false at that
    // element's end (or the end of the input), where the reader then stands. At the start, the root.
    bool nextChildElement();
    // Reads on to the end of the input, which checks that the rest is well-formed; returns how many
    // start elements and texts it passed.
    qint64 readToEnd();

    // Names the source in messages (the file name).
    virtual const QString &sourceName() const = 0;
    // The line where reading stands, for messages; 0 when the source has no lines (a built tree).
    virtual int line() const { return 0; }
};
