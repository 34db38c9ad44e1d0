/*
 * Builds an immutable table of names and the handles that share it. For each name the constructor
 * keeps its UTF-8 text, whether it is exactly "Options", and an entry in two open-addressing
 * indexes that map a name, given as text or as UTF-8, to its first position. makeNames trims the
 * list and wraps it in a shared handle. makeLastingNames keeps its tables in a static list and
 * hands out handles that do not own them. isValidXmlName checks a name code point by code point,
 * decoding surrogate pairs.
 */
#include "NameTable.h"

#include <mutex>

NameTable::NameTable(TStringArray names) : m_names(std::move(names))
{
    m_utf8.reserve(std::size_t(m_names.size()));
    m_isOptions.reserve(std::size_t(m_names.size()));
    for (int i = 0; i < count(); ++i) {
        const QString &n = m_names[i];
        m_utf8.push_back(n.toUtf8());
        m_isOptions.push_back(n == QLatin1String("Options"));
        if (m_isOptions.back())
            m_optionsIndexes.push_back(i);
        // The find before add only sets the flag: NameIndex::add would skip a repeated name
        // anyway, so a duplicate keeps the index of its first occurrence.
        if (m_index.find(n) >= 0)
            m_hasDuplicates = true;
        else
            m_index.add(n, i);
        // Only the first invalid name is recorded; later ones leave m_firstInvalid as it is.
        if (m_firstInvalid < 0 && !isValidXmlName(n))
            m_firstInvalid = i;
    }
    // Built once m_utf8 is complete: its texts no longer move.
    for (int i = 0; i < count(); ++i)
        m_utf8Index.add(std::string_view(m_utf8[std::size_t(i)].constData(), std::size_t(m_utf8[std::size_t(i)].size())), i);
}

int NameTable::indexOf(const QString &name) const
{
    return m_index.find(name);
}

int NameTable::indexOf(std::string_view utf8) const
{
    return m_utf8Index.find(utf8);
}

TNames makeNames(const TStringArray &names, int highIndex)
{
    // An empty list gives a null handle, which stands for no names.
    if (names.isEmpty())
        return nullptr;
    // Any negative highIndex takes every name. With 5 names, highIndex 2 gives 3 names, while
    // highIndex 10 is capped at 5.
    const qsizetype count = highIndex < 0 ? names.size() : std::min<qsizetype>(names.size(), qsizetype(highIndex) + 1);
    return std::make_shared<const NameTable>(names.mid(0, count));
}

TNames makeNames(std::initializer_list<const char16_t *> names)
{
    TStringArray list;
    for (const char16_t *n : names)
        list.append(QString::fromUtf16(n));
    return makeNames(list);
}

TNames makeLastingNames(std::initializer_list<const char16_t *> names)
{
    // The tables themselves, kept here to the end; made before the first table is handed out, this
    // list is freed after every static that holds one of the handles.
    static std::mutex guard;
    static std::vector<TNames> lasting;
    // The table is made outside the lock; only the push onto the shared list needs it.
    TNames table = makeNames(names);
    const std::lock_guard lock(guard);
    // This owning copy is what keeps the table alive, since the returned handle holds only a raw
    // pointer to it.
    lasting.push_back(table);
    // A handle that owns nothing: the aliasing constructor with an empty owner.
    return TNames(TNames(), table.get());
}

namespace {

bool isNameStartChar(char32_t c)
{
    return c == U':' || (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z')
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool isValidXmlName(QStringView text)
{
    if (text.isEmpty())
        return false;
    bool first = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A high surrogate must be followed by a low one; the pair becomes one code point and i
        // skips both. For example, D800 DC00 becomes U+10000, which lies in the start range. A
        // lone low surrogate fails.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
        // The first code point is checked against the start set and the rest against the wider
        // name set, so "a1" passes and "1a" fails.
        if (first ? !isNameStartChar(c) : !isNameChar(c))
            return false;
        first = false;
    }
    return true;
}
