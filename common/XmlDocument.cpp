/*
 * Holds an XML document as a pugixml tree: its input is checked, converted to UTF-8 and parsed in
 * place, and the tree is written back in the declared encoding. Files and bytes go through load,
 * which decodes them, and then parse, which runs the scanner's well-formedness check before the
 * tree parser. The parsed text is kept in m_text because the tree points into it. XmlNode handles
 * are raw node pointers into that tree. Saving goes through serialise, which writes the
 * declaration, then the root element through EncodingWriter, then a final line break.
 */
#include "XmlDocument.h"

#include "AnsiCodec.h"
#include "Exception.h"
#include "InputFile.h"
#include "SaveFile.h"
#include "XmlInputDecoder.h"
#include "XmlScanner.h"

#include <QFile>
#include <pugixml.hpp>

#include <cstring>
#include <functional>

namespace {

// The declaration is kept as the first node, which is where loadFromText reads the encoding from.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;

const char *encodingName(XmlEncoding encoding)
{
    // Any encoding other than windows-1251 is named UTF-8.
    return encoding == XmlEncoding::Windows1251 ? "windows-1251" : "UTF-8";
}

int lineOfOffset(const char *data, std::ptrdiff_t offset)
{
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset; ++i)
        if (data[i] == '\n')
            ++line;
    return line;
}

QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Receives the UTF-8 serialisation piece by piece and passes it on in the document's encoding.
class EncodingWriter : public pugi::xml_writer
{
public:
    EncodingWriter(XmlEncoding encoding, std::function<void(QByteArrayView)> sink)
        : m_cp1251(encoding == XmlEncoding::Windows1251), m_sink(std::move(sink)) {}

    void write(const void *data, size_t size) override
    {
        const QByteArrayView piece(static_cast<const char *>(data), qsizetype(size));
        if (!m_cp1251) {
            m_sink(piece);
            return;
        }
        // A piece may end inside a multi-byte character: keep that tail for the next piece.
        m_pending.append(piece);
        // complete starts as the whole held text and shrinks only when the last lead byte starts a
        // character longer than the bytes that follow it.
        qsizetype complete = m_pending.size();
        // Looks back at most three bytes, because a UTF-8 character has at most four.
        for (qsizetype back = 1; back <= 3 && back <= m_pending.size(); ++back) {
            const auto byte = std::uint8_t(m_pending[m_pending.size() - back]);
            if ((byte & 0xC0) == 0x80)
                continue; // continuation byte: look further back for the lead byte
            // For example, if the held text ends in a lone 0xD0, then back is 1 and length is 2,
            // so that byte stays held until its continuation arrives.
            const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > back)
                complete = m_pending.size() - back;
            break;
        }
        // Only whole characters are converted; the bytes still held remain at the front for the
        // next piece.
        m_sink(Cp1251::fromUtf8XmlMarkup(QByteArrayView(m_pending).first(complete)));
        m_pending.remove(0, complete);
    }

    // Passes on whatever is still held after the last piece; serialise calls it once the tree has
    // been printed.
    void finish()
    {
        if (!m_pending.isEmpty())
            m_sink(Cp1251::fromUtf8XmlMarkup(m_pending));
        m_pending.clear();
    }

private:
    bool m_cp1251;
    std::function<void(QByteArrayView)> m_sink;
    QByteArray m_pending;
};

} // namespace

QByteArray xmlDeclaration(XmlEncoding encoding)
{
    // For UTF-8 this gives the version 1.0 declaration naming "UTF-8", followed by a carriage
    // return and a line feed.
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encodingName(encoding) + "\"?>\r\n";
}

// ---- XmlNode ----

pugi::xml_node XmlNode::node() const
{
    // m_node may be null; a pugixml xml_node built from null is an empty node whose calls return
    // empty values, which is what keeps calls on a null XmlNode harmless.
    return pugi::xml_node(m_node);
}

bool XmlNode::isElement() const
{
    return node().type() == pugi::node_element;
}

QString XmlNode::name() const
{
    return isElement() ? fromUtf8(node().name()) : QString();
}

bool XmlNode::nameIs(const char *name) const
{
    // Compares the stored UTF-8 bytes directly, without building a QString.
    return isElement() && std::strcmp(node().name(), name) == 0;
}

const char *XmlNode::nameUtf8() const
{
    return isElement() ? node().name() : "";
}

void XmlNode::forEachAttribute(const std::function<void(const char *, const char *)> &visit) const
{
    for (pugi::xml_attribute a = node().first_attribute(); a; a = a.next_attribute())
        visit(a.name(), a.value());
}

int XmlNode::attributeCount() const
{
    int n = 0;
    for (pugi::xml_attribute a = node().first_attribute(); a; a = a.next_attribute())
        ++n;
    return n;
}

// A negative index never reaches 0 and an index past the end runs out of attributes; both give an
// empty attribute whose name and value are empty.
static pugi::xml_attribute attributeAt(pugi::xml_node node, int index)
{
    pugi::xml_attribute a = node.first_attribute();
    for (; a && index > 0; --index)
        a = a.next_attribute();
    return index == 0 ? a : pugi::xml_attribute();
}

QString XmlNode::attributeName(int index) const
{
    return fromUtf8(attributeAt(node(), index).name());
}

QString XmlNode::attributeValue(int index) const
{
    return fromUtf8(attributeAt(node(), index).value());
}

bool XmlNode::hasAttribute(const QString &name) const
{
    // The name is looked up by its UTF-8 bytes; the first attribute with that name matches.
    return bool(node().attribute(name.toUtf8().constData()));
}

QString XmlNode::attribute(const QString &name, const QString &defaultValue) const
{
    const pugi::xml_attribute a = node().attribute(name.toUtf8().constData());
    return a ? fromUtf8(a.value()) : defaultValue;
}

void XmlNode::setAttribute(const QString &name, const QString &value)
{
    setAttribute(name.toUtf8().constData(), value);
}

void XmlNode::setAttribute(const char *name, const QString &value)
{
    if (!m_node)
        return;
    // An existing attribute is reused, so a name is never written twice.
    pugi::xml_attribute a = node().attribute(name);
    if (!a)
        a = node().append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

bool XmlNode::removeAttribute(const QString &name)
{
    return m_node && node().remove_attribute(name.toUtf8().constData());
}

QString XmlNode::text() const
{
    // Joins only the direct text and CDATA children, so text inside child elements is left out;
    // for example, <a>x<b>y</b>z</a> gives "xz".
    QByteArray joined;
    for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            joined += c.value();
    return QString::fromUtf8(joined);
}

void XmlNode::setText(const QString &text)
{
    if (!m_node)
        return;
    pugi::xml_node n = node();
    for (pugi::xml_node c = n.first_child(); c;) {
        // The next sibling is read before c is removed, because a removed node cannot be followed.
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            n.remove_child(c);
        c = next;
    }
    // The new text is appended after any child elements that remain.
    n.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

bool XmlNode::hasChildNodes() const
{
    return bool(node().first_child());
}

XmlNode XmlNode::firstChild() const
{
    return XmlNode(node().first_child().internal_object());
}

XmlNode XmlNode::lastChild() const
{
    return XmlNode(node().last_child().internal_object());
}

XmlNode XmlNode::nextSibling() const
{
    return XmlNode(node().next_sibling().internal_object());
}

XmlNode XmlNode::parent() const
{
    const pugi::xml_node p = node().parent();
    // The document node itself is never exposed, so the root element's parent is a null handle.
    return p.type() == pugi::node_document ? XmlNode() : XmlNode(p.internal_object());
}

int XmlNode::childCount() const
{
    int n = 0;
    for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling())
        ++n;
    return n;
}

XmlNode XmlNode::child(int index) const
{
    if (index < 0)
        return {};
    // An index past the end runs off the list, so c becomes null and a null handle is returned.
    pugi::xml_node c = node().first_child();
    for (; c && index > 0; --index)
        c = c.next_sibling();
    return XmlNode(c.internal_object());
}

std::vector<XmlNode> XmlNode::selectNodes(const QString &name) const
{
    std::vector<XmlNode> result;
    const QByteArray utf8 = name.toUtf8();
    // Only children with exactly this tag name are visited; the named next_sibling skips all
    // others.
    for (pugi::xml_node c = node().child(utf8.constData()); c; c = c.next_sibling(utf8.constData()))
        result.push_back(XmlNode(c.internal_object()));
    return result;
}

XmlNode XmlNode::selectSingleNode(const QString &name) const
{
    return XmlNode(node().child(name.toUtf8().constData()).internal_object());
}

XmlNode XmlNode::appendElement(const QString &name)
{
    return appendElement(name.toUtf8().constData());
}

XmlNode XmlNode::appendElement(const char *name)
{
    if (!m_node)
        return {};
    return XmlNode(node().append_child(name).internal_object());
}

XmlNode XmlNode::appendChild(XmlNode child)
{
    if (!m_node || !child.m_node)
        return {};
    // append_move takes the node, with its subtree, out of its current place and relinks it as the
    // last child.
    return XmlNode(node().append_move(child.node()).internal_object());
}

bool XmlNode::removeChild(XmlNode child)
{
    // remove_child frees the child and its subtree, so any other handle to them must no longer be
    // used.
    return m_node && child.m_node && node().remove_child(child.node());
}

// ---- XmlDocument ----

XmlDocument::XmlDocument() : m_doc(std::make_unique<pugi::xml_document>()) {}

XmlDocument::XmlDocument(XmlEncoding encoding, const QString &rootName) : XmlDocument()
{
    // The declaration is made first, so that the root element created next follows it.
    setEncoding(encoding);
    createDocumentElement(rootName);
}

XmlDocument::~XmlDocument() = default;

void XmlDocument::setEncoding(XmlEncoding encoding)
{
    m_encoding = encoding;
    pugi::xml_node decl = m_doc->first_child();
    // Only the first child is checked; without a declaration there, a version 1.0 declaration is
    // prepended.
    if (decl.type() != pugi::node_declaration) {
        decl = m_doc->prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
    }
    pugi::xml_attribute enc = decl.attribute("encoding");
    if (!enc)
        enc = decl.append_attribute("encoding");
    // Overwrites any existing value, so repeated calls leave a single encoding attribute.
    enc = encodingName(encoding);
}

XmlNode XmlDocument::documentElement() const
{
    return XmlNode(m_doc->document_element().internal_object());
}

XmlNode XmlDocument::createDocumentElement(const QString &name)
{
    // The old root is removed before the new one is appended, so the document never has two root
    // elements.
    if (pugi::xml_node old = m_doc->document_element())
        m_doc->remove_child(old);
    return XmlNode(m_doc->append_child(name.toUtf8().constData()).internal_object());
}

void XmlDocument::loadFromText(const QString &xml)
{
    // The text is parsed as UTF-8 without the byte decoder; the declared encoding only decides how
    // the document is saved.
    parse(xml.toUtf8(), QStringLiteral("XML text"));
    const pugi::xml_node decl = m_doc->first_child();
    // Without a declaration the save encoding is UTF-8.
    m_encoding = decl.type() == pugi::node_declaration ? xmlEncodingFromName(decl.attribute("encoding").value())
                                                       : XmlEncoding::Utf8;
}

void XmlDocument::loadFromFile(const QString &fileName)
{
    QFile file(fileName);
    openInputFile(file, fileName);
    try {
        QByteArray bytes = file.readAll();
        // A read failure shows in file.error() rather than in what readAll returns, so it is
        // checked here.
        if (file.error() != QFileDevice::NoError)
            throw inputReadFailure(file, fileName);
        load(std::move(bytes), fileName);
    } catch (const std::bad_alloc &) {
        throw Exception(outOfMemoryMessage(fileName));
    }
}

void XmlDocument::loadFromBytes(const QByteArray &bytes, const QString &sourceName)
{
    load(bytes, sourceName);
}

void XmlDocument::load(QByteArray bytes, const QString &sourceName)
{
    // Everything is handed to the parser as UTF-8; the declared encoding is kept for saving.
    XmlInputDecoder decoder(bytes, sourceName);
    QByteArray utf8 = decoder.decodeWhole(bytes);
    // UTF-8 is the bytes themselves: let go of them here, so that the text is held once.
    bytes = QByteArray();
    parse(std::move(utf8), sourceName);
    // The encoding is set only after parse succeeds, so a failed load keeps the previous save
    // encoding.
    m_encoding = decoder.encoding();
}

void XmlDocument::parse(QByteArray utf8, const QString &sourceName)
{
    // The tree parser lets through what is not well-formed (attributes given twice, undefined
    // entities, forbidden characters, invalid UTF-8); the scanner refuses it first.
    XmlScanner::checkDocument(utf8.constData(), utf8.constData() + utf8.size(), sourceName);
    // The new tree is built aside, so a failed parse leaves the current document untouched.
    auto doc = std::make_unique<pugi::xml_document>();
    // The parser works in place and keeps pointers into the text, which the document keeps: the text
    // is never copied.
    char *raw = utf8.data();
    const std::size_t size = std::size_t(utf8.size());
    const pugi::xml_parse_result result = doc->load_buffer_inplace(raw, size, kParseFlags, pugi::encoding_utf8);
    if (!result) {
        // The offset is clamped to the text size, so counting lines never reads past the buffer.
        const int line = lineOfOffset(raw, std::min<std::ptrdiff_t>(result.offset, std::ptrdiff_t(size)));
        throw Exception(XmlScanner::notWellFormed(sourceName, QString::fromLatin1(result.description()), line));
    }
    // Text holding only a declaration, comments or the like is refused.
    if (!doc->document_element())
        throw Exception(QStringLiteral("«%1» не содержит корневого элемента").arg(sourceName));
    // The tree is replaced before the text because the old tree points into the old text; this
    // order frees the old text only after the old tree is gone.
    m_doc = std::move(doc);
    m_text = std::move(utf8);
}

void XmlDocument::serialise(const std::function<void(QByteArrayView)> &sink) const
{
    // The declaration is written here, with a CR LF line break; printing only the root element
    // keeps the tree's own declaration from being written twice.
    sink(xmlDeclaration(m_encoding));
    EncodingWriter writer(m_encoding, sink);
    if (pugi::xml_node root = m_doc->document_element())
        root.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    // Flushes any partial character the writer still holds.
    writer.finish();
    sink("\r\n");
}

QByteArray XmlDocument::saveToBytes() const
{
    QByteArray out;
    // The pieces are appended in order, so the result matches what saveToFile writes.
    serialise([&out](QByteArrayView piece) { out.append(piece); });
    return out;
}

void XmlDocument::saveToFile(const QString &fileName) const
{
    saveFileWhole(fileName, [this](QIODevice &file) {
        // Each piece goes straight to the file device, without first collecting the whole text.
        serialise([&file](QByteArrayView piece) { file.write(piece.data(), piece.size()); });
    });
}
