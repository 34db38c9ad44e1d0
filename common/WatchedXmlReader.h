#pragma once

#include "XmlReader.h"

// Passes a reader through and notes whether the reader itself refused its input, which tells its
// refusals apart from the errors of what reads from it (both are Exceptions).
class WatchedXmlReader final : public XmlReader
{
public:
    explicit WatchedXmlReader(XmlReader &reader) : m_reader(reader) {}

    // Whether next() threw.
    bool refused() const { return m_refused; }

    Node next() override;
    std::string_view name() const override { return m_reader.name(); }
    int attributeCount() const override { return m_reader.attributeCount(); }
    std::string_view attributeName(int index) const override { return m_reader.attributeName(index); }
    QString attributeValue(int index) const override { return m_reader.attributeValue(index); }
    QString attributeValue(int index, SharedTexts &texts) const override { return m_reader.attributeValue(index, texts); }
    QString text() const override { return m_reader.text(); }
    int depth() const override { return m_reader.depth(); }
    const QString &sourceName() const override { return m_reader.sourceName(); }

private:
    XmlReader &m_reader;
    bool m_refused = false;
};
