#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// A forward-only scanner over one XML part held in memory, for the large parts of a workbook
// (worksheets, shared strings) where building a tree would cost several times the part's size.
// Names are reported without their namespace prefix. Document type declarations are refused.
// Malformed input ends in Exception (with the context given at construction), never in a crash.
class XmlScanner
{
public:
    enum class Token { StartElement, EndElement, Text, End };

    // Scans [begin, end); context names the part in messages.
    XmlScanner(const char *begin, const char *end, QString context);

    // The next token. An empty element gives StartElement followed by EndElement.
    Token next();

    // The local name of the current start or end element.
    std::string_view name() const { return m_name; }
    // The raw (undecoded) value of the current start element's attribute with this local name.
    // Returns false when the element has no such attribute.
    bool attribute(std::string_view localName, std::string_view &value) const;
    // The raw text of the current Text token; decode it with appendDecoded unless isCData().
    std::string_view text() const { return m_text; }
    bool isCData() const { return m_cdata; }

    // Appends raw XML character data to out with references resolved and line ends normalised.
    static void appendDecoded(std::string_view raw, std::string &out);
    // Whether raw character data needs no decoding at all.
    static bool isPlain(std::string_view raw);

private:
    [[noreturn]] void fail(const char *what) const;
    void skipPast(std::string_view terminator, const char *what);
    Token parseTag();

    const char *m_begin, *m_pos, *m_end;
    QString m_context;
    std::string_view m_name, m_text;
    bool m_cdata = false;
    bool m_pendingEnd = false;
    struct Attribute { std::string_view name, value; };
    std::vector<Attribute> m_attributes;
};
