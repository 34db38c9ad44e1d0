/*
 * Walks a pugixml subtree depth first, without recursion, and presents it through the XmlReader
 * interface. m_current is the node reached, and m_at says whether that node was just entered, so
 * its children come next, or left, so its next sibling or its parent's end comes next. Elements
 * raise m_depth when entered and lower it when left, so an EndElement reached by climbing to the
 * parent carries the parent's level. The current start element's attribute handles are copied into
 * m_attributes on entering and cleared at each end. Nodes that are neither elements nor text are
 * passed over.
 */
#include "XmlNodeReader.h"

#include <pugixml.hpp>

XmlNodeReader::XmlNodeReader(XmlNode element, QString sourceName)
    : m_root(element), m_sourceName(std::move(sourceName))
{
}

bool XmlNodeReader::enter(XmlNode node, Node &kind)
{
    m_current = node;
    switch (node.node().type()) {
    case pugi::node_element:
        m_at = At::Entered;
        ++m_depth;
        m_attributes.clear();
        for (pugi::xml_attribute a = node.node().first_attribute(); a; a = a.next_attribute())
            m_attributes.push_back(a.internal_object());
        kind = Node::StartElement;
        return true;
    case pugi::node_pcdata:
    case pugi::node_cdata:
        m_at = At::Left;
        kind = Node::Text;
        return true;
    default:
        m_at = At::Left;
        return false;
    }
}

XmlReader::Node XmlNodeReader::next()
{
    Node kind = Node::End;
    if (m_at == At::Before) {
        if (m_root.isNull() || !enter(m_root, kind)) {
            m_at = At::Left;
            m_current = m_root;
            return Node::End;
        }
        return kind;
    }
    for (;;) {
        if (m_current.isNull())
            return Node::End;
        if (m_at == At::Entered) {
            const XmlNode child(m_current.node().first_child().internal_object());
            if (!child.isNull()) {
                if (enter(child, kind))
                    return kind;
                continue;
            }
            // A childless element ends at once; m_current stays on it, so name() still gives its
            // name and the depth is still its own.
            m_at = At::Left;
            m_attributes.clear();
            return Node::EndElement;
        }
        // Left the current node: on to its next sibling, or up to end its parent.
        if (m_current == m_root) {
            m_current = XmlNode();
            m_depth = 0;
            return Node::End;
        }
        if (m_current.isElement())
            --m_depth;
        const XmlNode sibling(m_current.node().next_sibling().internal_object());
        if (!sibling.isNull()) {
            if (enter(sibling, kind))
                return kind;
            continue;
        }
        // No sibling is left, so the parent ends. m_at stays Left, so the next call moves on from
        // the parent and lowers the depth for it.
        m_current = XmlNode(m_current.node().parent().internal_object());
        m_attributes.clear();
        return Node::EndElement;
    }
}

std::string_view XmlNodeReader::name() const
{
    return m_current.nameUtf8();
}

int XmlNodeReader::attributeCount() const
{
    return int(m_attributes.size());
}

std::string_view XmlNodeReader::attributeName(int index) const
{
    return pugi::xml_attribute(m_attributes[size_t(index)]).name();
}

QString XmlNodeReader::attributeValue(int index) const
{
    return QString::fromUtf8(pugi::xml_attribute(m_attributes[size_t(index)]).value());
}

bool XmlNodeReader::attributeBytes(int index, std::string_view &bytes, XmlEncoding &encoding) const
{
    bytes = pugi::xml_attribute(m_attributes[size_t(index)]).value();
    encoding = XmlEncoding::Utf8;
    return true;
}

QString XmlNodeReader::text() const
{
    return QString::fromUtf8(m_current.node().value());
}
