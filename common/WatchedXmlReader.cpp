/*
 * Forwards next() to the wrapped reader and marks it refused whenever next() throws.
 */
#include "WatchedXmlReader.h"

XmlReader::Node WatchedXmlReader::next()
{
    try {
        return m_reader.next();
    } catch (...) {
        m_refused = true;
        throw;
    }
}
