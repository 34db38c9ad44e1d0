/*
 * Hands out the pieces of one zip entry in order. Small entries are read on the caller's thread.
 * Larger ones are filled by a worker that stays up to piecesAhead pieces ahead. Pieces move
 * between the ready queue and the spare list under one mutex. The destructor stops and joins the
 * worker.
 */
#include "PieceReader.h"

namespace {

// Pieces inflated ahead of the scanner: enough to keep both threads busy, little memory.
constexpr size_t piecesAhead = 4;

} // namespace

PieceReader::PieceReader(ZipArchive::Stream &stream)
    : m_stream(stream)
{
    // 4 × 256 KB, so only entries declaring more than 1 MB get the worker.
    if (stream.declaredSize() > qint64(4 * pieceSize))
        m_worker = std::thread([this] { work(); });
}

PieceReader::~PieceReader()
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

size_t PieceReader::fill(std::string &piece)
{
    piece.resize(headroom + pieceSize);
    const qint64 got = m_stream.read(piece.data() + headroom, qint64(pieceSize));
    // Shrinks to the bytes actually read. At the entry's end the string holds only the headroom
    // and fill returns 0.
    piece.resize(headroom + size_t(got));
    return size_t(got);
}

void PieceReader::work()
{
    try {
        for (;;) {
            std::string piece;
            {
                std::lock_guard lock(m_mutex);
                if (!m_spare.empty()) {
                    piece = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            // Filled before taking the lock, so next can hand out ready pieces meanwhile. A full
            // queue makes the worker wait only after this read.
            const size_t got = fill(piece);
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_ready.size() < piecesAhead; });
            if (m_stop)
                return;
            if (got == 0) {
                m_done = true;
                m_changed.notify_all();
                return;
            }
            m_ready.push_back(std::move(piece));
            m_changed.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_error = std::current_exception();
        m_done = true;
        m_changed.notify_all();
    }
}

bool PieceReader::next(std::string &piece)
{
    if (!m_worker.joinable())
        return fill(piece) > 0;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
    if (!m_ready.empty()) {
        // The caller's old string takes the queue slot and then moves to the spare list, so the
        // worker reuses its memory.
        std::swap(piece, m_ready.front());
        m_spare.push_back(std::move(m_ready.front()));
        m_ready.pop_front();
        m_changed.notify_all();
        return true;
    }
    // A read fault surfaces only after every piece read before it has been handed out.
    if (m_error)
        std::rethrow_exception(m_error);
    return false;
}
