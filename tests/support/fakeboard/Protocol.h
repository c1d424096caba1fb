// What the fake board speaks on its link: one handler per protocol mode. The transport (the pty)
// hands it the bytes the program sent; the handler cuts them into requests and answers each
// request with reply lines. The transport adds the line ends and applies the fault switches
// (CR LF, split lines, delays, silence), so every handler gets them for free.
//
// Thread-safety: none; FakeBoard calls a handler from its I/O thread under its lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fakeboard {

class BoardModel;

class Protocol {
public:
    virtual ~Protocol() = default;

    // Takes bytes as they arrived and appends each request they complete to `requests`; an
    // incomplete request is kept until the bytes that complete it arrive.
    virtual void Receive(std::string_view bytes, std::vector<std::string>& requests) = 0;

    // The reply lines for one request, in order and without line ends; empty when the request
    // gets no reply. May change the board (register writes).
    virtual std::vector<std::string> Answer(const std::string& request, BoardModel& board) = 0;

    // Drops a half-received request (the link went away).
    virtual void Reset() = 0;
};

} // namespace fakeboard
