#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace pugi { class xml_document; class xml_node; struct xml_node_struct; }

// The encodings that documents are written in.
enum class XmlEncoding { Utf8, Windows1251 };

class XmlDocument;

// The XML declaration that written documents begin with, naming encoding, line break included.
QByteArray xmlDeclaration(XmlEncoding encoding);

// A handle to an element (or another node) of an XmlDocument. A null handle is what look-ups return
// when nothing is found; every call on a null handle is harmless and returns null or empty.
class XmlNode
{
public:
    XmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const XmlNode &other) const { return m_node == other.m_node; }

    // True for elements; text, comments and the like are not.
    bool isElement() const;
    // The tag name of an element; an empty text for other nodes.
    QString name() const;
    // Whether the element's tag name equals name (UTF-8/ASCII), without converting it.
    bool nameIs(const char *name) const;

    // The element's tag name as stored (UTF-8); "" for other nodes. Valid while the document lives.
    const char *nameUtf8() const;
    // Calls visit(name, value) with the stored UTF-8 texts of every attribute, in document order.
    void forEachAttribute(const std::function<void(const char *name, const char *value)> &visit) const;

    // Attributes, in document order (the order they were added in).
    int attributeCount() const;
    QString attributeName(int index) const;
    QString attributeValue(int index) const;
    bool hasAttribute(const QString &name) const;
    // The attribute's value, or defaultValue when absent.
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    // Sets the value; an attribute that is not there yet is added after the existing ones.
    void setAttribute(const QString &name, const QString &value);
    void setAttribute(const char *name, const QString &value);
    bool removeAttribute(const QString &name);

    // The text content of an element (its text children joined); empty when none.
    QString text() const;
    void setText(const QString &text);

    // Children, in document order.
    bool hasChildNodes() const;
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode nextSibling() const;
    XmlNode parent() const;
    int childCount() const;
    // The child at index (0-based), null outside the list.
    XmlNode child(int index) const;
    // Child elements named name, in document order.
    std::vector<XmlNode> selectNodes(const QString &name) const;
    // The first child element named name, or null.
    XmlNode selectSingleNode(const QString &name) const;

    // Appends a new element as the last child and returns it.
    XmlNode appendElement(const QString &name);
    XmlNode appendElement(const char *name);
    // Moves node (of the same document) to be the last child; returns it.
    XmlNode appendChild(XmlNode node);
    // Removes the child with its subtree.
    bool removeChild(XmlNode child);

private:
    friend class XmlDocument;
    friend class XmlNodeReader;
    explicit XmlNode(pugi::xml_node_struct *node) : m_node(node) {}
    pugi::xml_node node() const;
    pugi::xml_node_struct *m_node = nullptr;
};

// An XML DOM document: loaded from text or a file, written to a file in its declared encoding.
// Loading never reads another file or the network: documents with entity declarations are refused.
class XmlDocument
{
public:
    // An empty document with no declaration; encoding() is UTF-8.
    XmlDocument();
    // An empty document whose declaration names encoding, with a root element named rootName.
    XmlDocument(XmlEncoding encoding, const QString &rootName);
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Replaces the content by the parsed text (for example a declaration and an empty root);
    // the declaration's encoding becomes the save encoding. Throws Exception when not well-formed.
    void loadFromText(const QString &xml);
    // Replaces the content by the parsed file, decoded by its BOM or declaration (UTF-8, UTF-16,
    // windows-1251, ISO-8859-1). Throws Exception naming the file when missing, unreadable, in an
    // unsupported encoding, not well-formed or too large for the memory there is (outOfMemoryMessage).
    void loadFromFile(const QString &fileName);
    // Replaces the content by the parsed bytes; sourceName names them in error messages.
    void loadFromBytes(const QByteArray &bytes, const QString &sourceName);

    // Writes declaration and tree, encoded as encoding() says (a character windows-1251 lacks becomes a
    // character reference). The file is replaced whole or not at all; throws Exception naming the file.
    void saveToFile(const QString &fileName) const;
    // The serialised bytes that saveToFile writes.
    QByteArray saveToBytes() const;

    XmlEncoding encoding() const { return m_encoding; }
    // Sets the encoding and rewrites the declaration to name it.
    void setEncoding(XmlEncoding encoding);

    // The root element, or null when nothing was loaded.
    XmlNode documentElement() const;
    // Makes a root element named name (replacing any root) and returns it.
    XmlNode createDocumentElement(const QString &name);

private:
    void load(QByteArray bytes, const QString &sourceName);
    void parse(QByteArray utf8, const QString &sourceName);
    // Passes the encoded declaration and tree to sink piece by piece.
    void serialise(const std::function<void(QByteArrayView)> &sink) const;
    // The parsed text, which the tree's names and values point into; it outlives the tree.
    QByteArray m_text;
    std::unique_ptr<pugi::xml_document> m_doc;
    XmlEncoding m_encoding = XmlEncoding::Utf8;
};
