#pragma once

#include "XmlInputDecoder.h"
#include "XmlReader.h"
#include "XmlScanner.h"

#include <QByteArray>
#include <QFile>
#include <deque>
#include <memory>
#include <string>

// Reads an XML file forward in pieces, never holding it whole: the memory used stays that of the
// largest single tag or text. Refuses what is not well-formed as XmlDocument::loadFromFile does, with
// the same messages: broken markup, mismatched or unclosed elements, content outside the root
// element, entity declarations.
class XmlFileReader final : public XmlReader
{
public:
    // Opens fileName and reads its start. Throws Exception naming the file when it is missing,
    // unreadable or in an encoding that cannot be decoded.
    explicit XmlFileReader(const QString &fileName);
    ~XmlFileReader() override;

    Node next() override;
    std::string_view name() const override;
    int attributeCount() const override { return m_scanner.attributeCount(); }
    std::string_view attributeName(int index) const override;
    QString attributeValue(int index) const override;
    bool attributeBytes(int index, std::string_view &bytes, XmlEncoding &encoding) const override;
    QString text() const override;
    int depth() const override { return m_depth; }
    const QString &sourceName() const override { return m_fileName; }
    int line() const override { return m_scanner.line(); }

    // The encoding the file was read in: windows-1251 or, for every other, UTF-8.
    XmlEncoding encoding() const { return m_decoder->encoding(); }

    // Whether next() threw: the reader refused its input (also for want of memory, said as
    // outOfMemoryMessage), which tells its refusals apart from the
    // errors of what reads from it (both are Exceptions).
    bool refused() const { return m_refused; }
    // The start elements and texts passed so far, as readToEnd counts them.
    qint64 nodesRead() const { return m_nodesRead; }

private:
    Node nextNode();
    // Reads the next piece of the file behind what the scanner has not consumed yet.
    void refill();
    // A name as UTF-8: converted when the file is scanned in windows-1251 and the name is not ASCII.
    std::string_view inUtf8(std::string_view name, bool ascii) const
    {
        return !m_singleByte || ascii ? name : converted(name);
    }
    std::string_view converted(std::string_view name) const;

    QString m_fileName;
    QFile m_file;
    std::unique_ptr<XmlInputDecoder> m_decoder;
    XmlScanner m_scanner;
    QByteArray m_buffer;  // UTF-8 text handed to the scanner
    QByteArray m_raw;     // the last bytes read from the file, before decoding
    qint64 m_pieceSize;
    int m_depth = 0;
    bool m_closed = false;
    bool m_refused = false;
    qint64 m_nodesRead = 0;
    bool m_singleByte = false;
    mutable std::deque<std::string> m_converted; // names converted for the current node
};
