/*
 * Turns a steady-clock deadline into a relative ppoll time-out, and sets the calling thread's
 * timer slack to 1 ns.
 */
#include "support/fakeboard/Poll.h"

#include <algorithm>
#include <ctime>
#include <sys/prctl.h>

namespace fakeboard {

int PollUntil(pollfd* fds, nfds_t count, std::chrono::steady_clock::time_point deadline)
{
    // A deadline already past gives zero, since ppoll rejects a negative time-out.
    const auto wait = std::max(std::chrono::steady_clock::duration::zero(), deadline - std::chrono::steady_clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    // 1.5 s becomes 1 s and 500000000 ns.
    const timespec timeout{time_t(seconds.count()),
                           long(std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count())};
    return ::ppoll(fds, count, &timeout, nullptr);
}

void SetFineTimerSlack()
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

} // namespace fakeboard
