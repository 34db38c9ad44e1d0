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

    // Starts reading the entry; the worker is used when the entry declares more than a few pieces.
    explicit PieceReader(ZipArchive::Stream &stream);
    ~PieceReader();
    PieceReader(const PieceReader &) = delete;
    PieceReader &operator=(const PieceReader &) = delete;

    // Appends the next piece to out; false at the end of the entry. Rethrows what reading threw.
    bool appendNext(std::string &out);

private:
    void work();

    ZipArchive::Stream &m_stream;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_ready;
    // Pieces handed over and emptied, used again so that every piece does not cost fresh memory.
    std::vector<std::string> m_spare;
    std::exception_ptr m_error;
    bool m_done = false;
    bool m_stop = false;
};
