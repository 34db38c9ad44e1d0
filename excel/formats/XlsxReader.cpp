/*
 * Reads .xlsx workbooks from their zip package. Each constructor opens the archive and calls
 * readPackage, which follows the package relationships to the workbook part, reads its date
 * system, finds the shared-strings and styles parts, and lists the worksheet parts in workbook
 * order. The first readSheet call loads the shared parts into m_sharedStrings and m_dateStyles.
 * Each readSheet call then streams its sheet part through parseSheet, a state machine over scanner
 * tokens that builds rows, cells, hidden columns and merges. Small parts are parsed into pugixml
 * trees once XmlScanner has checked them; the shared strings and sheets are scanned token by
 * token.
 */
#include "XlsxReader.h"

#include "CellReference.h"
#include "ExcelMessages.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "PartScanner.h"
#include "XmlScanner.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>

namespace {

// Bounds of the worksheet grid. A row number past maxRows is rejected, and so is an unreferenced
// cell that would fall past maxColumns; hidden column ranges are clamped to maxColumns.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;
// Parts read into a tree (workbook, relationships, styles) are small in any real workbook; the tree
// costs several times the text.
constexpr qint64 maxTreePartSize = qint64(64) << 20;
// The most cells one sheet, and the most texts the shared strings, may record: a part of tiny
// elements would otherwise cost many times its size in memory.
constexpr qint64 maxRecordedCells = qint64(1) << 24;
constexpr qint64 maxSharedStrings = qint64(1) << 24;

// One entry of a .rels part. readRelationships drops external targets, so target is always a path
// inside the package, relative to the folder of the part that owns the .rels.
struct Relationship
{
    QString id, type, target;
};

// Strips a namespace prefix at its last colon, so "x:sheet" gives "sheet"; a name without a colon
// is returned whole.
std::string_view localName(const char *name)
{
    std::string_view n(name);
    auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Whether a scanned name is the literal: the length decides most comparisons, and the rest is compared
// inline, which matters for the few names met for every cell.
template <size_t N>
bool isName(std::string_view name, const char (&literal)[N])
{
    // N counts the literal's terminating zero, so N - 1 is its length: isName(name, "c") checks
    // for size 1 before comparing one byte.
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Null node when nothing matches. pugixml's null nodes have no children, so nested calls such as
// childNamed(childNamed(root, "sheets"), "sheet") give null instead of failing.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && localName(n.name()) == local)
            return n;
    }
    return pugi::xml_node();
}

// The value of the attribute with this local name (namespace prefix ignored); null when absent.
const char *attributeNamed(pugi::xml_node node, std::string_view local)
{
    // Declarations are skipped because their local name would also match: "xmlns:r" has the local
    // name "r", the same as the cell reference attribute.
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name(a.name());
        if (!name.starts_with("xmlns") && localName(a.name()) == local)
            return a.value();
    }
    return nullptr;
}

// A null QString when the attribute is absent; an empty attribute gives an empty QString.
QString attributeText(pugi::xml_node node, std::string_view local)
{
    const char *value = attributeNamed(node, local);
    return value ? QString::fromUtf8(value) : QString();
}

bool isTrue(std::string_view value)
{
    // The XML boolean spellings plus "on". The match is case-sensitive, so "TRUE" or any other
    // text counts as false.
    return value == "1" || value == "true" || value == "on";
}

// Trims ASCII whitespace and a single leading '+', since std::from_chars accepts neither, then
// requires the whole text to be consumed: " 12\n" gives 12, "12a" gives false. For doubles this
// also accepts "inf" and "nan".
template <typename T>
bool parseNumber(std::string_view text, T &out)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// On failure, the exception carries pugixml's byte offset and description together with the part
// context.
void loadXml(pugi::xml_document &doc, const QByteArray &xml, const QString &context)
{
    // The tree parser lets through what is not well-formed; the scanner refuses it first.
    XmlScanner::check(xml.constData(), xml.constData() + xml.size(), context);
    pugi::xml_parse_result result = doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default);
    if (!result)
        throw Exception(ExcelMessages::badXml(context, qint64(result.offset), QString::fromUtf8(result.description())));
}

// Scans a part piece by piece, handing every token to handle(token, kind): the part is never held
// whole (UTF-16 parts, which are rare, excepted).
template <typename Handle>
void scanPart(const ZipArchive &zip, const QString &part, const QString &context, Handle &&handle)
{
    // The handler's return value is passed through to the scanner; parseSheet returns false from
    // it to end the scan early.
    ZipArchive::Stream stream(zip, part);
    PartScanner(stream, context).scan(handle);
}

// A part without relationships is not an error: a missing .rels gives an empty list. The part is
// read whole, capped at maxTreePartSize, and only the root's direct Relationship children count.
std::vector<Relationship> readRelationships(const ZipArchive &zip, const QString &part)
{
    std::vector<Relationship> result;
    if (!zip.contains(part))
        return result;
    QByteArray xml = toUtf8Part(zip.read(part, maxTreePartSize));
    pugi::xml_document doc;
    loadXml(doc, xml, ExcelMessages::partContext(zip.sourceName(), part));
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || localName(n.name()) != "Relationship")
            continue;
        // Only the exact value "External" excludes an entry; an absent TargetMode counts as
        // internal.
        if (QString::fromUtf8(attributeNamed(n, "TargetMode") ? attributeNamed(n, "TargetMode") : "") == QLatin1String("External"))
            continue;
        result.push_back({attributeText(n, "Id"), attributeText(n, "Type"), attributeText(n, "Target")});
    }
    return result;
}

// The folder with its trailing slash: "xl/workbook.xml" gives "xl/". A part at the package root
// gives an empty string.
QString folderOf(const QString &part)
{
    qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The package part that target names, seen from a part in folder base.
QString resolveTarget(const QString &base, QString target)
{
    // Backslashes and percent escapes are normalised before the path is resolved, so
    // "xl%2Fstyles.xml" still names a stored part.
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (target.contains(QLatin1Char('%')))
        target = QUrl::fromPercentEncoding(target.toUtf8());
    // A leading slash means the package root; otherwise the target is relative to base.
    QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : base + target;
    QStringList parts;
    // Empty pieces and "." are dropped and ".." removes the previous piece; at the root it is
    // ignored, so the path never climbs out. For example, base "xl/" with target
    // "../docProps/app.xml" resolves to "docProps/app.xml".
    for (const QString &piece : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

// Relationship types are URIs. Matching only their ending, case-insensitively, accepts any
// namespace URI that ends in the type name.
bool typeIs(const QString &type, const char *suffix)
{
    return type.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Resolves the escapes _xHHHH_ that the package format uses for characters XML cannot carry.
QString unescapeXString(QString text)
{
    // Without any "_x" the text is returned unchanged, so the common case costs no copy.
    qsizetype at = text.indexOf(QLatin1String("_x"));
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (at >= 0) {
        out.append(QStringView(text).mid(i, at - i));
        // An escape needs seven characters: "_x", four hex digits and "_". For example,
        // "A_x0009_B" becomes A, tab, B. A malformed one such as "_xZZ" is copied literally, and
        // the search resumes just after its "_x".
        bool ok = at + 7 <= text.size() - 0 && at + 6 < text.size() && text[at + 6] == QLatin1Char('_');
        ushort code = 0;
        if (ok)
            code = QStringView(text).mid(at + 2, 4).toUShort(&ok, 16);
        if (ok) {
            out.append(QChar(code));
            i = at + 7;
        } else {
            out.append(QLatin1String("_x"));
            i = at + 2;
        }
        at = text.indexOf(QLatin1String("_x"), i);
    }
    out.append(QStringView(text).mid(i));
    return out;
}

// Shared and inline texts are collected as UTF-8 bytes; they are converted to UTF-16 before the
// _xHHHH_ escapes are resolved.
QString decodeText(const std::string &utf8)
{
    return unescapeXString(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// An ISO 8601 date, date and time, or time as an automation date; false when it is none.
bool parseIsoDate(const QString &text, double &out)
{
    // 1899-12-30 is day 0 of OLE automation dates. A date and time gives whole days since then
    // plus the fraction of the day; a time alone gives only the fraction, so "06:00" becomes 0.25.
    static const QDate epoch(1899, 12, 30);
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dt.isValid()) {
        out = double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid()) {
        out = double(epoch.daysTo(d));
        return true;
    }
    QTime t = QTime::fromString(text, Qt::ISODateWithMs);
    if (t.isValid()) {
        out = t.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    return false;
}


} // namespace

// Any failure to open the archive or read the package is thrown from the constructor, so a
// constructed reader always has its sheet list.
XlsxReader::XlsxReader(const QString &fileName)
    : m_zip(std::make_unique<ZipArchive>(fileName)), m_sourceName(fileName)
{
    readPackage();
}

XlsxReader::XlsxReader(QFile &file, const QString &sourceName)
    : m_zip(std::make_unique<ZipArchive>(file, sourceName)), m_sourceName(sourceName)
{
    readPackage();
}

XlsxReader::XlsxReader(QByteArray content, const QString &sourceName, qint64 partSizeLimit)
    : m_zip(std::make_unique<ZipArchive>(std::move(content), sourceName)), m_sourceName(sourceName)
{
    // The limit is set before readPackage so that the workbook and relationship reads obey it too.
    m_zip->setEntrySizeLimit(partSizeLimit);
    readPackage();
}

XlsxReader::~XlsxReader() = default;

// Only worksheets are listed, in workbook order, so position i here is the index readSheet(i)
// expects.
QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    for (const SheetEntry &s : m_sheets)
        names.append(s.name);
    return names;
}

// The target of the root officeDocument relationship is resolved from the package root (empty
// base).
void XlsxReader::readPackage()
{
    QString workbookPart;
    for (const Relationship &r : readRelationships(*m_zip, QStringLiteral("_rels/.rels"))) {
        if (typeIs(r.type, "/officeDocument")) {
            workbookPart = resolveTarget(QString(), r.target);
            break;
        }
    }
    // When the root relationships name no workbook, the conventional path is tried.
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    // Later reads use the entry name as findEntry returns it from the archive.
    QString stored = m_zip->findEntry(workbookPart);
    if (stored.isEmpty())
        throw Exception(ExcelMessages::noWorkbookPart(m_sourceName, workbookPart));
    workbookPart = stored;

    pugi::xml_document doc;
    loadXml(doc, toUtf8Part(m_zip->read(workbookPart, maxTreePartSize)), ExcelMessages::partContext(m_sourceName, workbookPart));
    pugi::xml_node workbook = doc.document_element();
    if (localName(workbook.name()) != "workbook")
        throw Exception(ExcelMessages::partNotWorkbook(m_sourceName, workbookPart));
    // Without a date1904 attribute, m_date1904 keeps the value it was initialised with.
    if (const char *date1904 = attributeNamed(childNamed(workbook, "workbookPr"), "date1904"))
        m_date1904 = isTrue(date1904);

    const QString base = folderOf(workbookPart);
    // The relationships of "xl/workbook.xml" live in "xl/_rels/workbook.xml.rels".
    const QString relsPart = base + QStringLiteral("_rels/") + workbookPart.mid(base.size()) + QStringLiteral(".rels");
    std::vector<Relationship> rels = readRelationships(*m_zip, relsPart);
    // The first relationship of each type wins. When none is given, the conventional file names in
    // the workbook's folder are tried below.
    for (const Relationship &r : rels) {
        if (typeIs(r.type, "/sharedStrings") && m_sharedStringsPart.isEmpty())
            m_sharedStringsPart = resolveTarget(base, r.target);
        else if (typeIs(r.type, "/styles") && m_stylesPart.isEmpty())
            m_stylesPart = resolveTarget(base, r.target);
    }
    if (m_sharedStringsPart.isEmpty() && m_zip->contains(base + QStringLiteral("sharedStrings.xml")))
        m_sharedStringsPart = base + QStringLiteral("sharedStrings.xml");
    if (m_stylesPart.isEmpty() && m_zip->contains(base + QStringLiteral("styles.xml")))
        m_stylesPart = base + QStringLiteral("styles.xml");

    // Every sibling is visited and non-sheet elements are skipped. The "id" looked up is the
    // relationship id (r:id once its prefix is ignored), and it must match an entry of the
    // workbook's .rels.
    for (pugi::xml_node sheet = childNamed(childNamed(workbook, "sheets"), "sheet"); sheet; sheet = sheet.next_sibling()) {
        if (sheet.type() != pugi::node_element || localName(sheet.name()) != "sheet")
            continue;
        const QString name = attributeText(sheet, "name");
        const QString id = attributeText(sheet, "id");
        auto rel = std::find_if(rels.begin(), rels.end(), [&](const Relationship &r) { return r.id == id; });
        if (rel == rels.end())
            throw Exception(ExcelMessages::sheetPartMissing(m_sourceName, name));
        // Chart, dialog and macro sheets are not worksheets.
        if (!typeIs(rel->type, "/worksheet"))
            continue;
        m_sheets.push_back({name, resolveTarget(base, rel->target)});
    }
}

// readSheet calls this before every sheet. The flag is set only after both parts are read, so
// later calls return at once.
void XlsxReader::readSharedParts()
{
    if (m_sharedPartsRead)
        return;
    if (!m_sharedStringsPart.isEmpty() && m_zip->contains(m_sharedStringsPart))
        readSharedStrings();
    if (!m_stylesPart.isEmpty() && m_zip->contains(m_stylesPart))
        readStyles(toUtf8Part(m_zip->read(m_stylesPart, maxTreePartSize)));
    m_sharedPartsRead = true;
}

// Builds m_sharedStrings, whose positions are the indices that cells of type "s" hold. Each si
// becomes one string joining the text of all its t elements (plain or rich-text runs) and leaving
// out phonetic rPh runs. The bytes are decoded only when the si closes.
void XlsxReader::readSharedStrings()
{
    bool inItem = false, inText = false;
    int phoneticDepth = 0;
    std::string text;
    auto handle = [&](const PartScanner::Token &scanner, XmlScanner::Token token) {
        if (token == XmlScanner::Token::StartElement) {
            std::string_view name = scanner.name();
            if (isName(name, "sst")) {
                std::string_view count;
                qint64 n = 0;
                // The declared count is a hint, bounded so that a forged one costs little.
                if (scanner.attribute("uniqueCount", count) && parseNumber(count, n) && n > 0)
                    m_sharedStrings.reserve(size_t(std::min<qint64>(n, 1 << 20)));
            } else if (isName(name, "si")) {
                inItem = true;
                text.clear();
            } else if (isName(name, "rPh")) {
                ++phoneticDepth;
            } else if (isName(name, "t") && inItem) {
                inText = true;
            }
        } else if (token == XmlScanner::Token::EndElement) {
            std::string_view name = scanner.name();
            if (isName(name, "si") && inItem) {
                // The check comes before push_back, so the part may hold exactly maxSharedStrings
                // items and the next one throws.
                if (qint64(m_sharedStrings.size()) >= maxSharedStrings)
                    throw Exception(ExcelMessages::tooManySharedStrings(m_sourceName, m_sharedStringsPart, maxSharedStrings));
                m_sharedStrings.push_back(decodeText(text));
                inItem = false;
                // Resetting the depth here keeps an unclosed rPh from hiding the text of later
                // items.
                phoneticDepth = 0;
            } else if (isName(name, "rPh")) {
                if (phoneticDepth > 0)
                    --phoneticDepth;
            } else if (isName(name, "t")) {
                inText = false;
            }
        } else if (token == XmlScanner::Token::Text && inItem && inText && phoneticDepth == 0) {
            // CDATA text is appended verbatim; other text has its character and entity references
            // decoded.
            if (scanner.isCData())
                text.append(scanner.text());
            else
                XmlScanner::appendDecoded(scanner.text(), text);
        }
    };
    scanPart(*m_zip, m_sharedStringsPart, ExcelMessages::partContext(m_sourceName, m_sharedStringsPart), handle);
}

// Fills m_dateStyles with one flag per cellXfs xf, in document order, so a cell's s attribute
// indexes it directly. A custom numFmt with the same id takes precedence over the built-in list.
// Every xf pushes a flag, even one without numFmtId (counted as 0), which keeps later indices
// aligned.
void XlsxReader::readStyles(const QByteArray &xml)
{
    pugi::xml_document doc;
    loadXml(doc, xml, ExcelMessages::partContext(m_sourceName, m_stylesPart));
    pugi::xml_node styleSheet = doc.document_element();
    std::vector<std::pair<int, QString>> customFormats;
    for (pugi::xml_node f = childNamed(childNamed(styleSheet, "numFmts"), "numFmt"); f; f = f.next_sibling()) {
        if (f.type() != pugi::node_element || localName(f.name()) != "numFmt")
            continue;
        int id = 0;
        const char *idText = attributeNamed(f, "numFmtId");
        if (idText && parseNumber(std::string_view(idText), id))
            customFormats.emplace_back(id, attributeText(f, "formatCode"));
    }
    for (pugi::xml_node xf = childNamed(childNamed(styleSheet, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element || localName(xf.name()) != "xf")
            continue;
        int id = 0;
        const char *idText = attributeNamed(xf, "numFmtId");
        if (idText)
            parseNumber(std::string_view(idText), id);
        auto custom = std::find_if(customFormats.begin(), customFormats.end(), [&](const auto &f) { return f.first == id; });
        m_dateStyles.push_back(custom != customFormats.end() ? isDateFormatCode(custom->second) : isBuiltInDateFormat(id));
    }
}

// The message uses the 1-based sheet number. Memory exhaustion while reading is turned into an
// Exception naming the sheet; other exceptions pass through unchanged.
std::unique_ptr<SheetData> XlsxReader::readSheet(int index)
{
    if (index < 0 || index >= int(m_sheets.size()))
        throw Exception(ExcelMessages::noSheetNumber(m_sourceName, index + 1));
    const SheetEntry &entry = m_sheets[size_t(index)];
    const QString context = ExcelMessages::sheetContext(m_sourceName, entry.name);
    auto sheet = std::make_unique<SheetData>();
    sheet->name = entry.name;
    try {
        readSharedParts();
        parseSheet(entry.part, *sheet, context);
    } catch (const std::bad_alloc &) {
        throw Exception(ExcelMessages::outOfMemory(context));
    }
    return sheet;
}

namespace {

// Cell-level state of the worksheet scan, reused for every cell so that cells cost no allocation.
enum class CellType { Number, Shared, Inline, Text, Boolean, Error, Date, Unknown };

// Maps the t attribute of a cell. An absent or empty attribute means a number, and any
// unrecognised value gives Unknown, which finishCell leaves Unassigned.
CellType cellType(std::string_view t)
{
    if (t.empty() || t == "n") return CellType::Number;
    if (t == "s") return CellType::Shared;
    if (t == "inlineStr") return CellType::Inline;
    if (t == "str") return CellType::Text;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    if (t == "d") return CellType::Date;
    return CellType::Unknown;
}

// column is 1-based. A style of -1 marks an unreadable s attribute and never selects a date style.
// The has* flags tell a missing value element apart from an empty one.
struct CellState
{
    int column = 0;
    int style = 0;
    CellType type = CellType::Number;
    bool hasValue = false;
    bool hasInline = false;
    std::string value;
    std::string inlineText;
};

// The stable sort keeps rows with the same number in document order, so a later element's cells
// are appended after the earlier one's. The row counts as hidden if either element hides it.
void sortRows(SheetData &sheet)
{
    std::stable_sort(sheet.rows.begin(), sheet.rows.end(), [](const RowData &a, const RowData &b) { return a.row < b.row; });
    // Two elements for one row: the later one's cells win, as they would overwrite the earlier.
    std::vector<RowData> merged;
    merged.reserve(sheet.rows.size());
    for (RowData &r : sheet.rows) {
        if (!merged.empty() && merged.back().row == r.row) {
            RowData &into = merged.back();
            into.hidden = into.hidden || r.hidden;
            for (CellData &c : r.cells)
                into.cells.push_back(std::move(c));
        } else {
            merged.push_back(std::move(r));
        }
    }
    sheet.rows = std::move(merged);
}

// For equal columns the later cell replaces the earlier: columns 3, 1, 3' become 1, 3'.
void sortCells(std::vector<CellData> &cells)
{
    std::stable_sort(cells.begin(), cells.end(), [](const CellData &a, const CellData &b) { return a.column < b.column; });
    std::vector<CellData> unique;
    unique.reserve(cells.size());
    for (CellData &c : cells) {
        if (!unique.empty() && unique.back().column == c.column)
            unique.back() = std::move(c);
        else
            unique.push_back(std::move(c));
    }
    cells = std::move(unique);
}

} // namespace

// Per-part state: lastRow numbers rows that carry no r attribute, cellsPerRow sizes the next row's
// reservation, and recordedCells counts cells across the whole sheet for maxRecordedCells.
// hiddenColumnRanges collects col ranges, which are expanded once the scan ends.
void XlsxReader::parseSheet(const QString &part, SheetData &sheet, const QString &context) const
{
    bool inSheetData = false, inRow = false, inCell = false, inValue = false, inInline = false, inText = false;
    bool inCols = false, inMerges = false;
    // The row limit was reached: the scan ends there.
    bool stopped = false;
    int phoneticDepth = 0;
    int lastRow = 0;
    bool rowCellsSorted = true;
    bool rowNumbered = false;
    size_t cellsPerRow = 0;
    qint64 recordedCells = 0;
    CellState cell;
    std::vector<std::pair<int, int>> hiddenColumnRanges;

    // Throws the given message with the offending reference text, so the error shows what the file
    // held.
    auto badReference = [&](QString (*message)(const QString &, const QString &), std::string_view text) {
        throw Exception(message(context, QString::fromUtf8(text.data(), qsizetype(text.size()))));
    };

    // Cancellation is checked once per row. A row left without cells is dropped unless it is
    // hidden, so that empty hidden rows are still reported.
    auto finishRow = [&]() {
        throwIfCancelled();
        inRow = false;
        RowData &row = sheet.rows.back();
        if (!rowCellsSorted)
            sortCells(row.cells);
        if (row.cells.empty() && !row.hidden)
            sheet.rows.pop_back();
        else
            cellsPerRow = row.cells.size();
    };

    // Converts the collected text according to the cell type. A missing or empty value gives null,
    // while text that cannot be read leaves the Variant Unassigned. For shared strings, an index
    // outside m_sharedStrings is one such case.
    auto finishCell = [&]() {
        RowData &row = sheet.rows.back();
        Variant value;
        const CellType type = cell.type;
        if (type == CellType::Unknown) {
            // Left Unassigned: a type no writer uses.
        } else if (type == CellType::Shared) {
            int index = -1;
            if (!cell.hasValue || cell.value.empty())
                value = Variant::null();
            else if (parseNumber(std::string_view(cell.value), index) && index >= 0
                     && size_t(index) < m_sharedStrings.size())
                value = Variant::oleText(m_sharedStrings[size_t(index)]);
        } else if (type == CellType::Inline) {
            if (cell.hasInline)
                value = Variant::oleText(decodeText(cell.inlineText));
            else if (cell.hasValue)
                value = Variant::oleText(decodeText(cell.value));
            else
                value = Variant::null();
        } else if (type == CellType::Text) {
            value = cell.hasValue ? Variant::oleText(decodeText(cell.value)) : Variant::null();
        } else if (type == CellType::Boolean) {
            std::string_view v(cell.value);
            if (!cell.hasValue)
                value = Variant::null();
            else if (v == "1" || v == "true")
                value = Variant(true);
            else if (v == "0" || v == "false")
                value = Variant(false);
        } else if (type == CellType::Error) {
            // Every error value, known or newer than this reader (#SPILL!, #CALC!, ...), is one.
            value = cell.hasValue ? Variant::error(errorValueCode(std::string_view(cell.value))) : Variant::null();
        } else if (type == CellType::Date) {
            double date = 0;
            if (!cell.hasValue || cell.value.empty())
                value = Variant::null();
            else if (parseIsoDate(QString::fromUtf8(cell.value.data(), qsizetype(cell.value.size())).trimmed(), date))
                value = Variant::date(date);
        } else {
            double number = 0;
            if (!cell.hasValue || cell.value.empty()) {
                value = Variant::null();
            } else if (parseNumber(std::string_view(cell.value), number) && std::isfinite(number)) {
                // The style picks the date conversion: a number in a date style becomes a date in
                // the workbook's 1900 or 1904 system.
                const bool dateStyle = cell.style >= 0 && size_t(cell.style) < m_dateStyles.size() && m_dateStyles[size_t(cell.style)];
                value = dateStyle ? dateCellValue(number, m_date1904) : Variant(number);
            }
        }
        // Every cell counts, including unreadable ones, and the limit is checked before the cell
        // is stored.
        if (++recordedCells > maxRecordedCells)
            throw Exception(ExcelMessages::tooManyCells(context, maxRecordedCells));
        // A value that cannot be read stays Unassigned; the row model reports such cells.
        if (!row.cells.empty() && row.cells.back().column >= cell.column)
            rowCellsSorted = false;
        row.cells.push_back({cell.column, std::move(value)});
    };

    auto handle = [&](const PartScanner::Token &scanner, XmlScanner::Token token) {
        // Only text inside v or inside an inline string's t, outside phonetic runs, is kept. The
        // text of formula elements is ignored, so formula cells keep their cached value.
        if (token == XmlScanner::Token::Text) {
            if (inValue || (inInline && inText && phoneticDepth == 0)) {
                std::string &target = inValue ? cell.value : cell.inlineText;
                // Text without references is appended as is, skipping the decoding work.
                if (scanner.isCData())
                    target.append(scanner.text());
                else if (XmlScanner::isPlain(scanner.text()))
                    target.append(scanner.text());
                else
                    XmlScanner::appendDecoded(scanner.text(), target);
            }
            return;
        }
        std::string_view name = scanner.name();
        if (token == XmlScanner::Token::StartElement) {
            // Inside a cell, only v, is, rPh and t change state. A t inside rPh is excluded by
            // phoneticDepth rather than by inText.
            if (inCell) {
                if (isName(name, "v")) {
                    inValue = true;
                    cell.hasValue = true;
                } else if (isName(name, "is")) {
                    inInline = true;
                    cell.hasInline = true;
                } else if (isName(name, "rPh")) {
                    ++phoneticDepth;
                } else if (isName(name, "t")) {
                    inText = true;
                }
            } else if (inRow && isName(name, "c")) {
                inCell = true;
                cell.hasValue = cell.hasInline = false;
                cell.value.clear();
                cell.inlineText.clear();
                cell.style = 0;
                cell.type = CellType::Number;
                phoneticDepth = 0;
                std::string_view text;
                if (scanner.attribute("r", text)) {
                    int row = 0, column = 0;
                    if (!parseCellReference(text, row, column))
                        badReference(ExcelMessages::badCellReference, text);
                    // A row element without a number takes its first cell's row number.
                    if (!rowNumbered && sheet.rows.back().cells.empty()) {
                        // A row element without a number takes its first cell's row.
                        sheet.rows.back().row = row;
                        lastRow = row;
                        rowNumbered = true;
                    }
                    cell.column = column;
                } else {
                    const auto &cells = sheet.rows.back().cells;
                    cell.column = cells.empty() ? 1 : cells.back().column + 1;
                    if (cell.column > maxColumns)
                        throw Exception(ExcelMessages::badCellReference(context, ExcelMessages::pastLastColumn()));
                }
                // An unreadable s attribute becomes -1 rather than 0, so the cell does not take
                // the first style's date format.
                if (scanner.attribute("s", text) && !parseNumber(text, cell.style))
                    cell.style = -1;
                if (scanner.attribute("t", text))
                    cell.type = cellType(text);
            } else if (inSheetData && isName(name, "row")) {
                // A row left open (a malformed part) ends where the next begins.
                if (inRow)
                    finishRow();
                // An unnumbered row follows the last one: after row 5 comes 6, and the first row
                // is 1.
                std::string_view text;
                int number = lastRow + 1;
                rowNumbered = scanner.attribute("r", text);
                if (rowNumbered && (!parseNumber(text, number) || number < 1 || number > maxRows))
                    badReference(ExcelMessages::badRowReference, text);
                // Reached when an unnumbered row follows row 1048576.
                if (number > maxRows)
                    throw Exception(ExcelMessages::badRowReference(context, ExcelMessages::pastLastRow()));
                // The scan ends at the first row numbered past rowLimit(), even if rows with lower
                // numbers follow it later.
                if (rowLimit() > 0 && number > rowLimit()) {
                    stopped = true;
                    return;
                }
                inRow = true;
                lastRow = number;
                RowData &row = sheet.rows.emplace_back();
                row.row = number;
                // As many cells as the row before, within reason: a forged row must not reserve for all.
                row.cells.reserve(std::min<size_t>(cellsPerRow, 256));
                if (scanner.attribute("hidden", text))
                    row.hidden = isTrue(text);
                // Each row starts out assumed sorted; finishCell clears the flag.
                rowCellsSorted = true;
            } else if (isName(name, "sheetData")) {
                inSheetData = true;
            } else if (isName(name, "cols")) {
                inCols = true;
            } else if (inCols && isName(name, "col")) {
                // Only hidden ranges with a readable min are kept. A missing max means one column,
                // and the range is clamped to 1..maxColumns: min 0, max 2 gives (1, 2); an empty
                // range after clamping is dropped.
                std::string_view text;
                int first = 0, last = 0;
                // A column of width 0 is as hidden as one marked so.
                double width = 1;
                const bool hidden = (scanner.attribute("hidden", text) && isTrue(text))
                                    || (scanner.attribute("width", text) && parseNumber(text, width) && width == 0);
                if (hidden && scanner.attribute("min", text) && parseNumber(text, first)) {
                    if (!scanner.attribute("max", text) || !parseNumber(text, last))
                        last = first;
                    first = std::max(first, 1);
                    last = std::min(last, maxColumns);
                    if (first <= last)
                        hiddenColumnRanges.emplace_back(first, last);
                }
            } else if (isName(name, "mergeCells")) {
                inMerges = true;
            } else if (inMerges && isName(name, "mergeCell")) {
                std::string_view text;
                // A mergeCell without ref is ignored; a ref that cannot be read throws.
                if (scanner.attribute("ref", text)) {
                    CellRange range;
                    if (!parseRangeReference(text, range))
                        badReference(ExcelMessages::badMergeReference, text);
                    sheet.merges.push_back(range);
                }
            }
        } else {
            if (inCell) {
                // Closing a cell stores it and clears every cell-level flag, so a v or is left
                // open cannot leak into the next cell.
                if (isName(name, "c")) {
                    finishCell();
                    inCell = inValue = inInline = inText = false;
                } else if (isName(name, "v")) {
                    inValue = false;
                } else if (isName(name, "is")) {
                    inInline = false;
                } else if (isName(name, "rPh")) {
                    if (phoneticDepth > 0)
                        --phoneticDepth;
                } else if (isName(name, "t")) {
                    inText = false;
                }
            } else if (inRow && isName(name, "row")) {
                finishRow();
            } else if (isName(name, "sheetData")) {
                inSheetData = false;
            } else if (isName(name, "cols")) {
                inCols = false;
            } else if (isName(name, "mergeCells")) {
                inMerges = false;
            }
        }
    };
    // Returning false once stopped is set ends the scan at the row past the limit.
    scanPart(*m_zip, part, context, [&](const PartScanner::Token &scanner, XmlScanner::Token token) {
        handle(scanner, token);
        return !stopped;
    });
    // mergeCells comes after sheetData in a worksheet part, so a scan stopped at the row limit has
    // not seen the merges.
    sheet.mergesRead = !stopped;
    // When a part ends with its cell or row still open, their content is kept.
    if (inCell)
        finishCell();
    if (inRow)
        finishRow();
    // A row number that does not rise marks rows out of order or repeated; sorting and merging run
    // only then.
    if (std::adjacent_find(sheet.rows.begin(), sheet.rows.end(),
                           [](const RowData &a, const RowData &b) { return a.row >= b.row; }) != sheet.rows.end())
        sortRows(sheet);

    // Sorted by their first column, the ranges expand into ascending columns without repeats: (2,
    // 4) and (3, 6) give 2, 3, 4, 5, 6.
    std::sort(hiddenColumnRanges.begin(), hiddenColumnRanges.end());
    for (const auto &[first, last] : hiddenColumnRanges) {
        int from = sheet.hiddenColumns.empty() ? first : std::max(first, sheet.hiddenColumns.back() + 1);
        for (int c = from; c <= last; ++c)
            sheet.hiddenColumns.push_back(c);
    }

    // Runs after the rows are sorted and merged.
    sheet.computeUsedRange();
}
