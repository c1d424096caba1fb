// An STK500v1 target on a pseudo-terminal, as avrdude's "arduino" programmer speaks to it: a
// chip with flash, fuses and lock that a test can read back.
//
// Answers: sync 0x30, parameters 0x41/0x40, device 0x42/0x45, program mode 0x50/0x51,
// signature 0x75, load address 0x55, program page 0x64, read page 0x74 and universal 0x56
// (chip erase AC 80; fuse and lock writes AC A0/A8/A4/E0, reads 50 00, 58 08, 50 08, 58 00).
// Switches: the signature, a pause per written page, fuse and lock read-backs that differ from
// what was written, and silence (no answer at all).
//
// Stop the program that uses the link before Stop(): a program left on a closed pty spins.
// Thread-safety: the switches and the readers may be used from any thread while it runs.
#pragma once

#include "support/fakeboard/Pty.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakeboard {

class Stk500Sim {
public:
    Stk500Sim();
    ~Stk500Sim() { Stop(); }

    // Opens the pty, points linkPath at it and starts serving.
    bool Start(const std::string& linkPath, std::string* error);
    void Stop();

    void SetSignature(uint8_t a, uint8_t b, uint8_t c);
    void SetPageDelayMs(int ms) { pageDelayMs_ = ms; }
    void SetReadBackDiffers(bool on) { readBackDiffers_ = on; }
    void SetSilent(bool on) { silent_ = on; }

    std::vector<uint8_t> Flash() const;
    uint8_t Fuse(int index) const;  // 0 low, 1 high, 2 extended
    uint8_t Lock() const;
    // True once any byte arrived.
    bool SawTraffic() const { return sawTraffic_; }
    // True once flash holds anything but erased bytes.
    bool HoldsFlash() const;

private:
    void Serve();
    // Handles one command when buffer holds it whole; returns the bytes used (0: need more).
    size_t Handle(const std::vector<uint8_t>& buffer, std::vector<uint8_t>& reply);
    uint8_t Universal(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

    Pty pty_;
    std::string link_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> pageDelayMs_{0};
    std::atomic<bool> readBackDiffers_{false};
    std::atomic<bool> silent_{false};
    std::atomic<bool> sawTraffic_{false};

    mutable std::mutex mutex_;
    std::array<uint8_t, 3> signature_{0x1E, 0x95, 0x02};
    std::vector<uint8_t> flash_;
    std::array<uint8_t, 3> fuses_{0xE1, 0x99, 0xFF};
    uint8_t lock_ = 0xFF;
    uint32_t address_ = 0;  // byte address
};

} // namespace fakeboard
