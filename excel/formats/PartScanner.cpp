#include "PartScanner.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// Small pieces keep the tokens of one where the cache still holds them when the handler reads them.
constexpr std::size_t pieceSize = 32 * 1024;
// Pieces scanned ahead of the handler: enough to keep both threads busy, little memory.
constexpr std::size_t piecesAhead = 8;
// Parts smaller than this are read on the calling thread.
constexpr qint64 workerPartSize = 1 << 20;

bool startsWithUtf16Mark(const char *bytes, std::size_t size)
{
    return size >= 2
           && ((uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) || (uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF));
}

} // namespace

QByteArray toUtf8Part(QByteArray xml)
{
    if (!startsWithUtf16Mark(xml.constData(), std::size_t(xml.size())))
        return xml;
    const bool little = uchar(xml[0]) == 0xFF;
    QString text;
    text.reserve((xml.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < xml.size(); i += 2) {
        char16_t unit = little ? char16_t(uchar(xml[i]) | (uchar(xml[i + 1]) << 8))
                               : char16_t((uchar(xml[i]) << 8) | uchar(xml[i + 1]));
        text.append(QChar(unit));
    }
    QByteArray utf8 = text.toUtf8();
    // The declaration still names UTF-16; the scanners do not look at it, pugixml must not.
    utf8.replace("encoding=\"UTF-16\"", "encoding=\"UTF-8\"");
    utf8.replace("encoding=\"utf-16\"", "encoding=\"UTF-8\"");
    return utf8;
}

PartScanner::Span PartScanner::spanOf(const std::string &bytes, std::string_view view)
{
    if (view.empty())
        return {};
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    return {std::uint32_t(view.data() - bytes.data()), std::uint32_t(view.size())};
}

bool PartScanner::Token::attribute(std::string_view localName, std::string_view &value) const
{
    for (std::uint32_t i = 0; i < m_attributeCount; ++i) {
        const std::string_view name = m_attributes[2 * i].in(m_bytes);
        // Names of one letter are common: the first letter settles most comparisons without a call.
        if (name.size() == localName.size() && (localName.empty() || name[0] == localName[0]) && name == localName) {
            value = m_attributes[2 * i + 1].in(m_bytes);
            return true;
        }
    }
    return false;
}

PartScanner::PartScanner(ZipArchive::Stream &stream, const QString &context)
    : m_stream(stream), m_context(context), m_scanner(context)
{
    if (stream.declaredSize() > workerPartSize)
        m_worker = std::thread([this] { work(); });
}

PartScanner::~PartScanner()
{
    if (m_worker.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
}

void PartScanner::produce(Piece &piece)
{
    piece.tokens.clear();
    piece.attributes.clear();
    piece.error = nullptr;
    piece.end = false;
    try {
        // The bytes of a token cut by the end of the last piece begin this one.
        const std::size_t carried = m_carry.size();
        piece.bytes.resize(carried + pieceSize);
        std::memcpy(piece.bytes.data(), m_carry.data(), carried);
        m_carry.clear();
        const qint64 got = m_stream.read(piece.bytes.data() + carried, qint64(pieceSize));
        piece.bytes.resize(carried + std::size_t(got));
        if (m_first) {
            m_first = false;
            if (startsWithUtf16Mark(piece.bytes.data(), piece.bytes.size())) {
                std::string whole = std::move(piece.bytes);
                for (qint64 more = got; more > 0;) {
                    const std::size_t at = whole.size();
                    whole.resize(at + pieceSize);
                    more = m_stream.read(whole.data() + at, qint64(pieceSize));
                    whole.resize(at + std::size_t(more));
                }
                const QByteArray utf8 = toUtf8Part(QByteArray(whole.data(), qsizetype(whole.size())));
                piece.bytes.assign(utf8.constData(), std::size_t(utf8.size()));
                XmlScanner wholeScanner(piece.bytes.data(), piece.bytes.data() + piece.bytes.size(), m_context);
                scanInto(piece, wholeScanner);
                return;
            }
        }
        m_scanner.feed(piece.bytes.data(), piece.bytes.data() + piece.bytes.size(), got == 0);
        scanInto(piece, m_scanner);
        if (!piece.end)
            m_carry.assign(piece.bytes, m_scanner.consumed());
    } catch (...) {
        piece.error = std::current_exception();
        piece.end = true;
    }
}

void PartScanner::scanInto(Piece &piece, XmlScanner &scanner)
{
    for (;;) {
        const XmlScanner::Token kind = scanner.next();
        if (kind == XmlScanner::Token::NeedMore)
            return;
        if (kind == XmlScanner::Token::End) {
            piece.end = true;
            return;
        }
        // Filled in place: a record put together on the stack and copied costs a stall per token.
        Recorded &token = piece.tokens.emplace_back();
        token.kind = kind;
        token.firstAttribute = std::uint32_t(piece.attributes.size());
        if (kind == XmlScanner::Token::Text) {
            token.view = spanOf(piece.bytes, scanner.text());
            token.cdata = scanner.isCData();
        } else {
            token.view = spanOf(piece.bytes, scanner.name());
            if (kind == XmlScanner::Token::StartElement) {
                const int count = scanner.attributeCount();
                for (int i = 0; i < count; ++i) {
                    piece.attributes.push_back(spanOf(piece.bytes, scanner.attributeName(i)));
                    piece.attributes.push_back(spanOf(piece.bytes, scanner.attributeValue(i)));
                }
                token.attributeCount = std::uint32_t(count);
            }
        }
    }
}

void PartScanner::work()
{
    try {
        for (;;) {
            std::unique_ptr<Piece> piece;
            {
                std::lock_guard lock(m_mutex);
                if (!m_spare.empty()) {
                    piece = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            if (!piece)
                piece = std::make_unique<Piece>();
            produce(*piece);
            const bool end = piece->end;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_ready.size() < piecesAhead; });
                if (m_stop)
                    return;
                m_ready.push_back(std::move(piece));
            }
            m_changed.notify_all();
            if (end)
                return;
        }
    } catch (...) {
        // Reading and scanning faults travel in the pieces; this is running out of memory for one.
        std::lock_guard lock(m_mutex);
        m_error = std::current_exception();
        m_changed.notify_all();
    }
}

const PartScanner::Piece &PartScanner::nextPiece()
{
    if (!m_worker.joinable()) {
        if (!m_current)
            m_current = std::make_unique<Piece>();
        produce(*m_current);
        return *m_current;
    }
    std::unique_lock lock(m_mutex);
    if (m_current)
        m_spare.push_back(std::move(m_current));
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_error; });
    if (m_ready.empty())
        std::rethrow_exception(m_error);
    m_current = std::move(m_ready.front());
    m_ready.pop_front();
    // A worker waiting for room is woken once half the pieces are taken, not for every piece.
    if (m_ready.size() == piecesAhead / 2)
        m_changed.notify_all();
    return *m_current;
}
