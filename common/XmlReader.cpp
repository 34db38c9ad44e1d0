/*
 * Builds shared helpers on the virtual interface alone, so every reader gets them. Name look-ups
 * scan the attributes in order and take the first match. The movement helpers drive next() and
 * count nodes; skipElement expects a StartElement to be current.
 */
#include "XmlReader.h"

int XmlReader::attributeIndex(std::string_view name) const
{
    const int count = attributeCount();
    for (int i = 0; i < count; ++i)
        if (attributeName(i) == name)
            return i;
    return -1;
}

QString XmlReader::attribute(std::string_view name, const QString &defaultValue) const
{
    const int index = attributeIndex(name);
    return index < 0 ? defaultValue : attributeValue(index);
}

void XmlReader::skipElement()
{
    // Counted, not recursive: the content may nest deeper than a stack allows.
    for (int open = 1; open > 0;) {
        switch (next()) {
        case Node::StartElement: ++open; break;
        case Node::EndElement: --open; break;
        case Node::Text: break;
        case Node::End: return;
        }
    }
}

qint64 XmlReader::readToEnd()
{
    qint64 count = 0;
    // EndElement is not counted: called at the start of <a><b/></a>, it returns 2.
    for (Node node; (node = next()) != Node::End;)
        if (node != Node::EndElement)
            ++count;
    return count;
}

bool XmlReader::nextChildElement()
{
    for (;;) {
        switch (next()) {
        case Node::StartElement: return true;
        case Node::Text: break;
        case Node::EndElement:
        case Node::End: return false;
        }
    }
}
