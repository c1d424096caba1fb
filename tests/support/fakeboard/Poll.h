// Waiting on descriptors until a steady-clock deadline, to the microsecond.
//
// The fake board paces its replies and the wire on deadlines finer than a millisecond; poll's
// own time-out counts whole milliseconds, and rounding each wait up would add to every reply.
#pragma once

#include <chrono>
#include <poll.h>

namespace fakeboard {

// poll(2) over fds until one is ready or the deadline has come (at once when it has passed);
// returns what poll returns. Call SetFineTimerSlack() once on the waiting thread first.
int PollUntil(pollfd* fds, nfds_t count, std::chrono::steady_clock::time_point deadline);

// Lets the calling thread's timed waits end close to their deadlines: the system's default
// slack of 50 us would be added to each paced wait.
void SetFineTimerSlack();

} // namespace fakeboard
