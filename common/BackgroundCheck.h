#pragma once

#include <QtGlobal>
#include <atomic>
#include <exception>
#include <functional>
#include <stop_token>
#include <thread>

// A checking pass that runs on a thread of its own while the caller goes on with its work. The check
// answers a count, or a negative number when it stopped on request. The thread never outlives the
// object: it is asked to stop and joined on destruction.
class BackgroundCheck
{
public:
    explicit BackgroundCheck(std::function<qint64(std::stop_token)> check);
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck &) = delete;
    BackgroundCheck &operator=(const BackgroundCheck &) = delete;

    // Whether the check has ended with a count (not stopped, nothing thrown); never waits.
    bool succeeded() const noexcept { return m_succeeded.load(std::memory_order_acquire); }
    // The count of a check that succeeded().
    qint64 count() const noexcept { return succeeded() ? m_count : -1; }
    void requestStop() noexcept { m_thread.request_stop(); }
    // Waits for the check to end; rethrows what it threw, else answers its count.
    qint64 wait();

private:
    qint64 m_count = -1;
    std::exception_ptr m_error;
    std::atomic<bool> m_succeeded{false};
    std::jthread m_thread; // last: it starts once the members it writes exist
};
