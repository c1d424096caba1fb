// The board's AT protocol, as its firmware answers it.
//
// Requests are 8-bit text lines ended by CR; LF bytes are ignored wherever they stand, so a
// program that sends CR LF is served too. Every line, an empty one included, is a request.
// A line that grows past MaximumRequestLength bytes without a CR is taken as a request as it is.
//
// Requests and replies (numbers are decimal, without signs or spaces):
//   "ATI1"                   -> "+ATI1:" product "," "0x55AA55" version
//   "AT+SCAN"                -> "+START:"; for each address a = 0, 2, ... 254 "+PROGRESS:" a
//                               and, where a device answers, "+FOUND:" a "," count-so-far;
//                               then "+STOP:". On a damaged bus only "I2C DAMAGE".
//   "AT+READ=" a "," r "," n -> n = 1: "+READ_VAL:" v; n >= 2: "+READ_VALS:" n "," v1 "," ... vn
//                               (no comma after the last value); n = 0: "+READ_VALS:0".
//                               Register numbers wrap modulo 256. Any address can be read.
//   "AT+WRITE=" a "," r "," n "," v1 ["," v2 ...] [","]
//                            -> no reply. Writes the first n values to r, r+1, ...; a missing
//                               or non-numeric value ends the write there (the values before it
//                               are kept); a value is stored as its low byte.
// Anything else, a request with a malformed number, and a read of more than MaximumReadCount
// registers get no reply.
#pragma once

#include "support/fakeboard/Protocol.h"

namespace fakeboard {

class AtProtocol final : public Protocol {
public:
    static constexpr std::size_t MaximumRequestLength = 65536;
    static constexpr int MaximumReadCount = 1024;

    void Receive(std::string_view bytes, std::vector<std::string>& requests) override;
    std::vector<std::string> Answer(const std::string& request, BoardModel& board) override;
    void Reset() override { partial_.clear(); }

private:
    std::string partial_;
};

} // namespace fakeboard
