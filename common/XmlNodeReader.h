#pragma once

#include "XmlDocument.h"
#include "XmlReader.h"

#include <string>
#include <vector>

namespace pugi { struct xml_attribute_struct; }

// Reads an element of a built tree, its subtree included, as XmlFileReader reads a file: the element
// itself is the first node, its end the last before End.
class XmlNodeReader final : public XmlReader
{
public:
    // sourceName names the tree in messages.
    XmlNodeReader(XmlNode element, QString sourceName);

    Node next() override;
    std::string_view name() const override;
    int attributeCount() const override;
    std::string_view attributeName(int index) const override;
    QString attributeValue(int index) const override;
    // A tree holds every value decoded, in UTF-8.
    bool attributeBytes(int index, std::string_view &bytes, XmlEncoding &encoding) const override;
    QString text() const override;
    int depth() const override { return m_depth; }
    const QString &sourceName() const override { return m_sourceName; }

private:
    enum class At { Before, Entered, Left };
    // Makes node current, entered; returns its kind, or End for a node that is neither element nor text.
    bool enter(XmlNode node, Node &kind);

    XmlNode m_root;
    XmlNode m_current;
    At m_at = At::Before;
    int m_depth = 0;
    QString m_sourceName;
    std::vector<pugi::xml_attribute_struct *> m_attributes; // of the current start element
};
