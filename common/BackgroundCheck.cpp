/*
 * Starts the check on the jthread in the constructor; the thread stores the count or the thrown
 * exception, and wait() joins it before reading either, so both are then complete.
 */
#include "BackgroundCheck.h"

BackgroundCheck::BackgroundCheck(std::function<qint64(std::stop_token)> check)
    : m_thread([this, check = std::move(check)](std::stop_token stop) {
          try {
              m_count = check(stop);
              if (m_count >= 0)
                  m_succeeded.store(true, std::memory_order_release);
          } catch (...) {
              m_error = std::current_exception();
          }
      })
{
}

BackgroundCheck::~BackgroundCheck() = default;

qint64 BackgroundCheck::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
    return m_count;
}
