/*
 * Builds an element's full number from the numbers of the chapters and document above it.
 * prefixFront gathers, outermost first, the numbers of number-forming chapters and of the document
 * after a lead text. NumberJoiner writes these parts into one string, dropping a leading '-' or
 * '.' and collapsing repeated delimiters. The resulting NumberFront records where the joined part
 * starts, the delimiter and whether its first character was seen, so joinNumber can append each
 * sibling's short number under the same rules without rebuilding the prefix. makeElementNumber
 * picks between a code, the bare number and the joined full number.
 */
#include "NumberFront.h"

#include "CommonUtils.h"
#include "PriceBaseLayouts.h"
#include "TQv_Chapter.h"
#include "TQv_Document.h"
#include "TQv_Element.h"

#include <QVarLengthArray>

namespace {

// Joins the parts of a full number at the end of a text: the first character of the joined parts
// goes when it is '-' or '.', and every run of delimiters becomes one delimiter.
class NumberJoiner
{
public:
    // A delimiter written exactly at joinFrom is kept even when the lead ends in the same
    // delimiter, since collapsing never looks back before joinFrom; started carries over from a
    // front built earlier.
    NumberJoiner(QString &out, qsizetype joinFrom, QChar delimiter, bool started)
        : m_out(out), m_joinFrom(joinFrom), m_delimiter(delimiter), m_started(started)
    {
    }

    void add(QStringView part)
    {
        const qsizetype at = m_out.size();
        // The string grows first so characters are written straight into its buffer; skipped
        // characters leave unused room that the final truncate cuts off.
        m_out.resize(at + part.size());
        QChar *const joinStart = m_out.data() + m_joinFrom;
        QChar *to = m_out.data() + at;
        const QChar D = m_delimiter;
        for (const QChar c : part) {
            if (!m_started) {
                m_started = true;
                // Example with delimiter '.' and nothing started: adding "-5..2" drops the leading
                // '-', keeps '5', writes one '.', skips the second and gives "5.2".
                if (c == QLatin1Char('-') || c == QLatin1Char('.'))
                    continue;
            }
            if (!D.isNull() && c == D && to != joinStart && to[-1] == D)
                continue;
            *to++ = c;
        }
        m_out.truncate(to - m_out.data());
    }
    void addDelimiter()
    {
        // With a null delimiter nothing is added, so the parts run together.
        if (!m_delimiter.isNull())
            add(QStringView(&m_delimiter, 1));
    }
    bool started() const { return m_started; }

private:
    QString &m_out;
    qsizetype m_joinFrom;
    QChar m_delimiter;
    bool m_started;
};

} // namespace

NumberFront prefixFront(const TQV_Item &item, QStringView lead, QChar delimiter)
{
    NumberFront front;
    front.Text = lead.toString();
    front.JoinFrom = lead.size();
    front.Delimiter = delimiter;
    const TQv_Document *document = item.Document();
    // Outside base-data documents the front is only the lead, with no prefixes joined.
    if (!document || document->GetDocumentType() != xdtBaseData)
        return front;
    // The prefixes, innermost first.
    QVarLengthArray<QString, 8> prefixes;
    // Walks up while parents are containers; only chapters whose NumberFormative text is exactly
    // "Yes" contribute a prefix.
    for (const TQV_Item *p = item.Parent(); p && p->asContainer(); p = p->Parent()) {
        const TQv_Chapter *chapter = p->asChapter();
        if (chapter && chapter->AttributeText(ChapterAttr::NumberFormative) == QLatin1String("Yes"))
            prefixes.append(chapter->AttributeText(ChapterAttr::Number));
    }
    // The document's own number becomes the outermost prefix, except for the document itself and
    // for elements with a non-empty Kind.
    if (!item.isDocument()) {
        const TQv_Element *element = item.asElement();
        if (!(element && !element->AttributeText(BaseElementAttr::Kind).isEmpty()))
            prefixes.append(document->AttributeText(BaseDocumentAttr::Number));
    }
    NumberJoiner joiner(front.Text, front.JoinFrom, front.Delimiter, false);
    // Runs backwards so the outermost prefix comes first; a delimiter follows each part, and the
    // joiner collapses it when the prefix already ends in one.
    for (qsizetype i = prefixes.size() - 1; i >= 0; --i) {
        joiner.add(prefixes[i]);
        joiner.addDelimiter();
    }
    front.Started = joiner.started();
    return front;
}

void joinNumber(QString &out, const NumberFront &front, QStringView shortNumber)
{
    // resize(0) keeps the allocated room, so repeated calls for sibling elements can reuse it.
    out.resize(0);
    out.append(front.Text);
    // The joiner starts from front.Started, so a leading '-' or '.' of shortNumber is dropped only
    // when no prefix character came before it.
    NumberJoiner(out, front.JoinFrom, front.Delimiter, front.Started).add(shortNumber);
}

void makeElementNumber(const TQv_Element &element, QString &out, bool shortValue, bool includeDocName,
                       std::optional<NumberFront> &front)
{
    const TQv_XMLDocumentType type = element.DocumentType();
    if (type == xdtQvPrice) {
        out = element.AttributeText(PriceElementAttr::Code);
        return;
    }
    if (type == xdtIndex) {
        out = element.AttributeText(IndexElementAttr::Code);
        return;
    }
    const QString number = element.AttributeText(BaseElementAttr::Number);
    const TQv_Document *document = element.Document();
    // The full number is built only for a long value of an element without a Kind value that has a
    // document; otherwise the bare Number text is used.
    if (!shortValue && element.GetAttribute(BaseElementAttr::Kind).isUnassigned() && document) {
        // The front is computed once per optional and then reused, so the same optional must only
        // be passed for elements sharing one container and includeDocName.
        if (!front) {
            QChar delimiter = document->NameDelimiter();
            const QString typeName = document->AttributeText(BaseDocumentAttr::TypeName);
            const TQv_XMLBaseDocumentType base = document->BaseDataType();
            if (base == bdtMachine && !typeName.contains(QLatin1Char('.')))
                delimiter = QChar(0);
            QString lead;
            if (includeDocName) {
                bool direct = false;
                // direct joins the type name as it stands, otherwise a '-' follows it: "A." ends
                // in its only '.', so it is direct, while "A" gives "A-".
                if (base == bdtMachine || base == bdtMaterial || delimiter.isNull())
                    direct = true;
                else if (base == bdtERs || base == bdtRows || base == bdtESNs)
                    direct = !document->AttributeText(BaseDocumentAttr::Number).isEmpty();
                else
                    direct = typeName.indexOf(QLatin1Char('.')) == typeName.size() - 1 || typeName.isEmpty();
                lead = direct ? typeName : typeName + QLatin1Char('-');
            }
            front = prefixFront(element, lead, delimiter);
        }
        joinNumber(out, *front, number);
    } else {
        out = number;
    }
    // Trims character codes 0 to 32 and '-' as TrimCharsInPlace does, for example a dash left over
    // at an edge when a part was empty.
    static const TCharSet blanksAndDash = TCharSet().addRange(0, 32).add(u'-');
    TrimCharsInPlace(out, blanksAndDash);
}
