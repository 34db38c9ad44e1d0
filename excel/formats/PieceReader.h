#pragma once

#include "ZipArchive.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Inflates one zip entry piece by piece, on a worker thread for large entries, so that inflating
// the next pieces overlaps with scanning the current one. Pieces come out in order.
class PieceReader
{
public:
    static constexpr size_t pieceSize = 256 * 1024;
    // Bytes left free before the data of each piece: the caller puts the unfinished end of the
    // previous piece there, so that the piece itself is never copied.
    static constexpr size_t headroom = 16 * 1024;

    // Starts reading the entry; the worker is used when the entry declares more than a few pieces.
    explicit PieceReader(ZipArchive::Stream &stream);
    ~PieceReader();
    PieceReader(const PieceReader &) = delete;
    PieceReader &operator=(const PieceReader &) = delete;

    // Puts the next piece into piece, its data from headroom to the end; what piece held is lost (its
    // memory is used again). False at the end of the entry. Rethrows what reading threw.
    bool next(std::string &piece);

private:
    void work();
    // Inflates the next piece into piece after the headroom; returns the bytes read, 0 at the end.
    size_t fill(std::string &piece);

    ZipArchive::Stream &m_stream;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_ready;
    // Pieces handed back, used again so that every piece does not cost fresh memory.
    std::vector<std::string> m_spare;
    std::exception_ptr m_error;
    bool m_done = false;
    bool m_stop = false;
};
