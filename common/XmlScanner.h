#pragma once

#include <QString>
#include <optional>
#include <string>
#include <unordered_set>
#include <string_view>
#include <vector>

// A forward-only scanner over one XML part, for the large parts of a workbook (worksheets, shared
// strings) where building a tree would cost several times the part's size. The part may be held whole
// or fed piece by piece: a piece that ends inside a token makes next() answer NeedMore.
// Names of a part are reported without their namespace prefix. Document type declarations are refused in a part.
// Malformed input ends in Exception (with the context given at construction), never in a crash:
// beside broken markup, names XML does not allow, invalid UTF-8, characters XML forbids (refused where
// they stand, before a long text or comment has ended), references to undefined entities, a raw '<'
// in an attribute value, attributes without white space between them, an attribute given twice,
// "--" in a comment, "]]>" in text, a processing instruction without target and an XML declaration
// anywhere but at the very start. A comment is passed over as it comes, never held whole.
class XmlScanner
{
public:
    enum class Token { StartElement, EndElement, Text, End, NeedMore };

    // Scans the whole part [begin, end); context names the part in messages.
    XmlScanner(const char *begin, const char *end, QString context);
    // A scanner to be fed with feed().
    explicit XmlScanner(QString context);
    // A scanner of a whole document, to be fed with feed(): names keep their prefixes, a document type
    // declaration before the root is passed over (refused when it declares entities), and failures give
    // the notWellFormed() message with the line. The document's structure is checked too: one root
    // element, end tags that match, no text outside the root (white space there is passed over, never
    // handed out or held); End comes only for a whole document, else "<sourceName> не содержит
    // корневого элемента".
    // With singleByte, the bytes are an 8-bit code page where every byte is a character: only the
    // control characters XML forbids are refused, and names and values are handed over in that code page.
    static XmlScanner forDocument(QString sourceName, bool singleByte = false);

    // Scans the whole part only to refuse what is not well-formed, as the constructor above would.
    static void check(const char *begin, const char *end, const QString &context);
    // The same for a document that a tree is built from: a document type declaration is passed over,
    // and the message is "<sourceName> не является правильным XML-документом: <what> (строка <n>)".
    static void checkDocument(const char *begin, const char *end, const QString &sourceName);
    // That message, shared with the tree parser's own refusals.
    static QString notWellFormed(const QString &sourceName, const QString &what, int line);

    // Continues in [begin, end), which must start with the bytes not yet consumed (see consumed());
    // last tells that the part ends there.
    void feed(const char *begin, const char *end, bool last);
    // How many bytes of the current piece are done with; the rest must begin the next piece.
    size_t consumed() const { return size_t(m_pos - m_begin); }

    // The next token. An empty element gives StartElement followed by EndElement. NeedMore only when
    // fed piece by piece and the piece ends inside a token. The names, attributes and text of a token
    // stay valid until the next call.
    Token next();

    // The local name of the current start or end element.
    std::string_view name() const { return m_name; }
    // Whether that name is all ASCII, which a reader of an 8-bit code page need not convert.
    bool nameIsAscii() const { return m_nameAscii; }
    // The raw (undecoded) value of the current start element's attribute with this local name.
    // Returns false when the element has no such attribute.
    bool attribute(std::string_view localName, std::string_view &value) const;
    // The current start element's attributes in document order, values raw (undecoded).
    int attributeCount() const { return int(m_attributeCount); }
    std::string_view attributeName(int index) const { return m_attributes[size_t(index)].name; }
    bool attributeNameIsAscii(int index) const { return m_attributes[size_t(index)].asciiName; }
    std::string_view attributeValue(int index) const { return m_attributes[size_t(index)].value; }
    // True when the raw value is known to read as it stands: no reference, and no tab or line end in
    // the whole tag (false tells nothing).
    bool attributeReadsAsWritten(int index) const
    {
        return !m_controlsSeen && !m_attributes[size_t(index)].references;
    }

    // The line (from 1) where scanning stands, for messages.
    int line() const;
    // Fails at the current position with the context's message.
    [[noreturn]] void failHere(const QString &what) const { failAt(m_pos, what); }
    // The raw text of the current Text token; decode it with appendDecoded unless isCData().
    std::string_view text() const { return m_text; }
    bool isCData() const { return m_cdata; }

    // Appends raw XML character data to out with references resolved and line ends normalised.
    static void appendDecoded(std::string_view raw, std::string &out);
    // Whether raw character data needs no decoding at all.
    static bool isPlain(std::string_view raw);
    // The reference ("&amp;", "&#1234;") at raw[at]: its length, with the character in code; 0 when
    // there is none that can be resolved there.
    static size_t referenceAt(std::string_view raw, size_t at, char32_t &code);

private:
    enum class Mode { Part, Document };
    XmlScanner(const char *begin, const char *end, QString context, Mode mode);

    // Where a failure stands: the offset in the part and, for documents, the line.
    struct Mark
    {
        qint64 offset;
        int line;
    };
    Mark markAt(const char *at) const;
    [[noreturn]] void fail(const char *what) const;
    [[noreturn]] void failAt(const char *at, const QString &what) const;
    [[noreturn]] void failAt(const Mark &mark, const QString &what) const;
    Token nextToken();
    // Passes over the current comment as far as the piece goes; false when it needs more.
    bool continueComment();
    // Refuses the processing instruction at start (whole in the piece) for a target XML does not allow.
    void checkInstruction(const char *start);
    // Refuses a name [from, to) XML does not allow; its bytes are known to be name bytes.
    void checkName(const char *from, const char *to, bool ascii) const;
    // Whether name is among the count attribute names before it in the tag (nameAt(i)).
    template <typename NameAt>
    bool givenBefore(std::string_view name, std::size_t count, NameAt nameAt);
    // The structure of a document: the current start tag opens an element, an end tag closes one.
    Token startElement();
    void closeElement(std::string_view name);
    // At the end of a document: every element closed, a root seen.
    void finishDocument() const;
    // Refuses invalid UTF-8 and characters XML forbids in [from, to).
    void checkCharacters(const char *from, const char *to);
    // Refuses a reference that is not a predefined entity or a character reference to an allowed
    // character, and a raw '<' when inAttribute. Returns whether there was a reference.
    bool checkCharacterData(const char *from, const char *to, bool inAttribute);
    // At the end of the piece inside a token that began at start: NeedMore, or a failure at the last piece.
    Token incomplete(const char *start, const char *what);
    bool skipPast(std::string_view terminator);
    Token parseTag();
    void addAttribute(std::string_view name, bool asciiName, std::string_view value, bool references);
    // Passes over a name from m_pos; whether it was all ASCII.
    bool skipName();
    void skipSpaces();

    const char *m_begin = nullptr, *m_pos = nullptr, *m_end = nullptr;
    bool m_last = true;
    bool m_started = false;
    qint64 m_offset = 0; // of m_begin in the part, for messages
    int m_linesBefore = 0; // line breaks before m_begin, counted only for documents
    int m_linesConsumed = 0; // line breaks in what the last piece consumed, counted before it goes
    qint64 m_declarationAt = 0; // the only offset where an XML declaration may stand
    QString m_context;
    std::string_view m_name, m_text;
    bool m_nameAscii = true;
    bool m_cdata = false;
    bool m_pendingEnd = false;
    Mode m_mode = Mode::Part;
    bool m_singleByte = false;
    // The names of the current tag's attributes as written, for the duplicate check of a part.
    std::vector<std::string_view> m_rawNames;
    // The same names of a tag with many attributes.
    std::unordered_set<std::string_view> m_givenNames;
    // A comment being passed over: where it began, and that place once the piece holding it has gone.
    bool m_inComment = false;
    const char *m_commentStart = nullptr;
    std::optional<Mark> m_commentMark;
    // A document's open elements: their names one after another, and where each begins.
    std::string m_openNames;
    std::vector<size_t> m_openStarts;
    bool m_rootSeen = false;
    bool m_doctypeSeen = false;
    struct Attribute
    {
        std::string_view name, value;
        bool asciiName;
        bool references;
    };
    // The current tag's attributes are the first m_attributeCount: the vector only grows.
    std::vector<Attribute> m_attributes;
    std::size_t m_attributeCount = 0;
    bool m_controlsSeen = false; // a control character (tab, line end) in the current tag
};
