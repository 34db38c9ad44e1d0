#pragma once

#include "XmlScanner.h"
#include "ZipArchive.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

// Inflates one XML part of a package piece by piece and scans each piece into tokens, on a worker
// thread for large parts, so that inflating and scanning overlap with handling the tokens. The part is
// never held whole (UTF-16 parts, which are rare, excepted). Tokens come out in order, as XmlScanner
// gives them.
class PartScanner
{
    // Where a name, text or value lies in the bytes of its piece. Kept small: the handler reads the
    // records of a piece from the cache of the thread that wrote them. A piece beyond 4 GB (a part
    // far beyond the size bound of an entry) is refused as running out of memory.
    struct Span
    {
        std::uint32_t offset = 0, size = 0;
        std::string_view in(const char *bytes) const { return std::string_view(bytes + offset, size); }
    };

public:
    // One token as a handler sees it: what XmlScanner tells of its current token, valid until the
    // handler returns.
    class Token
    {
    public:
        // The local name of a start or end element.
        std::string_view name() const { return m_name; }
        // The raw text of a Text token; decode it with XmlScanner::appendDecoded unless isCData().
        std::string_view text() const { return m_name; }
        bool isCData() const { return m_cdata; }
        // The raw value of the start element's attribute with this local name; false when it has none.
        bool attribute(std::string_view localName, std::string_view &value) const;

    private:
        friend class PartScanner;
        std::string_view m_name; // or the text
        const char *m_bytes = nullptr; // of the piece the spans lie in
        const Span *m_attributes = nullptr; // name and value in turn
        std::uint32_t m_attributeCount = 0;
        bool m_cdata = false;
    };

    // Starts reading the entry; context names the part in messages. The worker is used when the entry
    // declares more than a megabyte.
    PartScanner(ZipArchive::Stream &stream, const QString &context);
    ~PartScanner();
    PartScanner(const PartScanner &) = delete;
    PartScanner &operator=(const PartScanner &) = delete;

    // Calls handle(token, kind) for every token up to the end of the part, or until a handler that
    // returns bool returns false. Throws what reading or scanning threw once the tokens before the
    // fault are handled, and what handle throws.
    template <typename Handle>
    void scan(Handle &&handle)
    {
        for (;;) {
            const Piece &piece = nextPiece();
            Token token;
            token.m_bytes = piece.bytes.data();
            for (const Recorded &r : piece.tokens) {
                token.m_name = r.view.in(token.m_bytes);
                token.m_cdata = r.cdata;
                token.m_attributes = piece.attributes.data() + r.firstAttribute;
                token.m_attributeCount = r.attributeCount;
                if constexpr (std::is_same_v<std::invoke_result_t<Handle &, const Token &, XmlScanner::Token>, bool>) {
                    if (!handle(token, r.kind))
                        return;
                } else {
                    handle(token, r.kind);
                }
            }
            if (piece.error)
                std::rethrow_exception(piece.error);
            if (piece.end)
                return;
        }
    }

private:
    struct Recorded
    {
        Span view; // the name, or the text of a Text token
        std::uint32_t firstAttribute = 0; // index of its first name in attributes
        std::uint32_t attributeCount = 0;
        XmlScanner::Token kind = XmlScanner::Token::End;
        bool cdata = false;
    };
    struct Piece
    {
        std::string bytes;
        std::vector<Recorded> tokens;
        std::vector<Span> attributes;
        std::exception_ptr error;
        bool end = false;
    };

    void work();
    // Inflates and scans the next piece into piece; the unfinished token at its end is carried over.
    void produce(Piece &piece);
    static void scanInto(Piece &piece, XmlScanner &scanner);
    // Everything the scanner hands over lies in the bytes it scans, those of the piece.
    static Span spanOf(const std::string &bytes, std::string_view view);
    const Piece &nextPiece();

    ZipArchive::Stream &m_stream;
    QString m_context;
    XmlScanner m_scanner;
    std::string m_carry; // the bytes of a token cut by the end of the last piece scanned
    bool m_first = true;

    std::unique_ptr<Piece> m_current; // the piece being handled
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Piece>> m_ready;
    // Pieces handled, used again so that every piece does not cost fresh memory.
    std::vector<std::unique_ptr<Piece>> m_spare;
    std::exception_ptr m_error; // what the worker threw outside a piece (no memory for one)
    bool m_stop = false;
};

// Converts a UTF-16 part (allowed by the package format, though rare) to UTF-8; other parts are
// returned as they are.
QByteArray toUtf8Part(QByteArray xml);
