#pragma once

#include "XmlDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class WholeFileSave;

// Writes XML element by element without building a tree, in the form XmlDocument saves: the
// declaration and a line break, the elements without indentation (an element without children as
// <Name/>), a closing line break. For documents too large to hold twice in memory.
class XmlStreamWriter
{
public:
    // Output goes to sink in pieces, encoded as encoding says.
    XmlStreamWriter(XmlEncoding encoding, std::function<void(QByteArrayView)> sink);
    ~XmlStreamWriter();
    XmlStreamWriter(const XmlStreamWriter &) = delete;
    XmlStreamWriter &operator=(const XmlStreamWriter &) = delete;

    // Opens an element (UTF-8 name) inside the current one.
    void startElement(const QByteArray &name);
    void startElement(QStringView name);
    // Adds an attribute (UTF-8 name) to the element just opened (before any child).
    void attribute(const QByteArray &name, QStringView value);
    // Closes the current element.
    void endElement();
    // How many elements have been started so far.
    long long elementCount() const { return m_elementCount; }
    // Closes what is open, ends the document and passes on what is buffered.
    void finish();

    // Writes the document that write produces to fileName, replacing the file whole or not at all
    // (XmlStreamFile). Throws Exception naming the file when it cannot be written; an exception from
    // write leaves any existing file untouched.
    static void writeFile(const QString &fileName, XmlEncoding encoding,
                          const std::function<void(XmlStreamWriter &)> &write);

private:
    // Where size more bytes can be written; what is buffered goes to the sink first when they would not fit.
    char *room(qsizetype size);
    void write(QByteArrayView bytes);
    void closeStartTag();
    void openElement(QByteArrayView writtenName);
    void writeAttribute(QByteArrayView writtenName, QStringView value);
    void flush();

    XmlEncoding m_encoding;
    std::function<void(QByteArrayView)> m_sink;
    std::vector<char> m_buffer;
    qsizetype m_used = 0;
    // The names of the open elements as written, one after another, and where each begins.
    std::string m_openNames;
    std::vector<std::size_t> m_openNameStarts;
    bool m_startTagOpen = false;
    long long m_elementCount = 0;
    bool m_finished = false;
};

// An XML file written element by element through writer(), by the rules of WholeFileSave: it replaces
// fileName whole when commit() ends it; without commit() no file is written and an existing one stays
// as it was (a device, FIFO or descriptor gets the bytes as they are written). A large file is handed
// to the disk in steps while it is written.
class XmlStreamFile
{
public:
    // Starts the file; throws Exception naming the file when it cannot be written.
    XmlStreamFile(const QString &fileName, XmlEncoding encoding);
    ~XmlStreamFile();
    XmlStreamFile(const XmlStreamFile &) = delete;
    XmlStreamFile &operator=(const XmlStreamFile &) = delete;

    XmlStreamWriter &writer() { return m_writer; }
    // Closes what is open, ends the document and puts the file in place; throws Exception naming the
    // file when it cannot be written.
    void commit();

private:
    std::unique_ptr<WholeFileSave> m_file;
    qint64 m_notWrittenBack = 0;
    XmlStreamWriter m_writer;
};
