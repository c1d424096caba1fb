/*
 * Plays the chip's end of the STK500 protocol on a pseudo-terminal. Serve, on its own thread,
 * gathers bytes in a buffer and lets Handle take one command at a time off its front, writing each
 * reply before it looks at the next. Handle works on the flash, fuses, lock and signature, which
 * callers reach through methods that share mutex_; Universal relies on Handle holding that mutex.
 * Stop joins the thread before it closes the pty, because Serve uses the master descriptor without
 * a lock.
 */
#include "support/fakeboard/Stk500Sim.h"

#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace fakeboard {

namespace {
// A command ends with EOP; the reply to a well-formed one starts with INSYNC and ends with OK,
// with any data between them.
constexpr uint8_t EOP = 0x20;
constexpr uint8_t INSYNC = 0x14;
constexpr uint8_t OK = 0x10;
constexpr uint8_t NOSYNC = 0x15;
constexpr size_t FlashSize = 256 * 1024;
} // namespace

Stk500Sim::Stk500Sim() : flash_(FlashSize, 0xFF) {}

bool Stk500Sim::Start(const std::string& linkPath, std::string* error)
{
    if (!pty_.Open(error))
        return false;
    if (!PointLink(linkPath, pty_.SlavePath(), error)) {
        // A failed start leaves no pty open.
        pty_.Close();
        return false;
    }
    link_ = linkPath;
    // Set before the thread starts, or Serve could find it false and end at once.
    running_ = true;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void Stk500Sim::Stop()
{
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    if (pty_.IsOpen()) {
        pty_.Close();
        RemoveLinkTo(link_, pty_.SlavePath());
    }
}

void Stk500Sim::SetSignature(uint8_t a, uint8_t b, uint8_t c)
{
    std::lock_guard<std::mutex> lock(mutex_);
    signature_ = {a, b, c};
}

std::vector<uint8_t> Stk500Sim::Flash() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return flash_;
}

uint8_t Stk500Sim::Fuse(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // An index outside 0 to 2 throws std::out_of_range.
    return fuses_.at(size_t(index));
}

uint8_t Stk500Sim::Lock() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lock_;
}

// Goes by content: a page written with nothing but 0xFF still counts as erased.
bool Stk500Sim::HoldsFlash() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint8_t b : flash_)
        if (b != 0xFF)
            return true;
    return false;
}

void Stk500Sim::Serve()
{
    std::vector<uint8_t> buffer;
    while (running_) {
        pollfd pfd{pty_.MasterFd(), POLLIN, 0};
        // The 20 ms time-out lets the loop notice Stop while no bytes arrive.
        if (poll(&pfd, 1, 20) <= 0)
            continue;
        uint8_t chunk[4096];
        const ssize_t n = read(pty_.MasterFd(), chunk, sizeof chunk);
        if (n <= 0)
            continue;
        sawTraffic_ = true;
        // Silent still drains the pty, but the bytes are dropped and are not answered later.
        if (silent_)
            continue;
        buffer.insert(buffer.end(), chunk, chunk + n);
        // One read may bring several commands or part of one; an incomplete command stays in the
        // buffer for the next read.
        for (;;) {
            std::vector<uint8_t> reply;
            const size_t used = Handle(buffer, reply);
            if (used == 0)
                break;
            buffer.erase(buffer.begin(), buffer.begin() + long(used));
            if (!reply.empty()) {
                size_t off = 0;
                // The master is non-blocking, so a write may take part of the reply or fail while
                // the pty is full; the rest is tried again after 1 ms.
                while (off < reply.size()) {
                    const ssize_t w = write(pty_.MasterFd(), reply.data() + off, reply.size() - off);
                    if (w > 0)
                        off += size_t(w);
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }
    }
}

size_t Stk500Sim::Handle(const std::vector<uint8_t>& b, std::vector<uint8_t>& reply)
{
    if (b.empty())
        return 0;
    // The whole length of the command starting at b[0], its end byte included.
    size_t length = 0;
    switch (b[0]) {
    case 0x30: case 0x50: case 0x51: case 0x75: length = 2; break;
    case 0x41: length = 3; break;
    case 0x40: length = 4; break;
    case 0x55: length = 4; break;
    case 0x42: length = 22; break;
    case 0x45:
        if (b.size() < 2)
            return 0;
        // The count includes its own byte: 5 means the command, five bytes from the count on and
        // the end byte, 7 in all.
        length = size_t(b[1]) + 2;
        break;
    case 0x56: length = 6; break;
    case 0x74: length = 5; break;
    case 0x64:
        if (b.size() < 3)
            return 0;
        // Command, two size bytes, memory type, data and end byte: a 128-byte page (00 80) takes 4
        // + 128 + 1 = 133 bytes.
        length = 4 + ((size_t(b[1]) << 8) | b[2]) + 1;
        break;
    default:
        // Noise or an unknown command: drop bytes up to the next end byte.
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i] == EOP) {
                reply = {0x12};
                return i + 1;
            }
        // Without an end byte the whole buffer is dropped and no reply is sent.
        return b.size();
    }
    if (b.size() < length)
        return 0;
    // Only the first byte is dropped, so the search for a command starts again at the byte after
    // it.
    if (b[length - 1] != EOP) {
        reply = {NOSYNC};
        return 1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    reply = {INSYNC};
    switch (b[0]) {
    case 0x41:
        // Hardware 2, firmware 4.4, anything else 3.
        reply.push_back(b[1] == 0x80 ? 2 : (b[1] == 0x81 || b[1] == 0x82) ? 4 : 3);
        break;
    case 0x75:
        reply.insert(reply.end(), signature_.begin(), signature_.end());
        break;
    case 0x55:
        // The address comes low byte first and counts 16-bit words: 40 00 is word 0x40, byte 0x80.
        address_ = ((uint32_t(b[2]) << 8) | b[1]) * 2;
        break;
    case 0x56:
        reply.push_back(Universal(b[1], b[2], b[3], b[4]));
        break;
    case 0x64: {
        // Sizes come high byte first, unlike the address. Data for a memory other than 'F', or
        // past the end of flash, is acknowledged but not stored.
        const size_t n = (size_t(b[1]) << 8) | b[2];
        if (b[3] == 'F')
            for (size_t i = 0; i < n && address_ + i < flash_.size(); ++i)
                flash_[address_ + i] = b[4 + i];
        if (pageDelayMs_ > 0) {
            // Released during the pause so that readers such as Flash() need not wait; taken again
            // because the lock_guard will unlock it.
            mutex_.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(pageDelayMs_));
            mutex_.lock();
        }
        break;
    }
    case 0x74: {
        const size_t n = (size_t(b[1]) << 8) | b[2];
        // Bytes outside flash read as 0xFF, so the reply has the requested length in every case.
        for (size_t i = 0; i < n; ++i)
            reply.push_back(b[3] == 'F' && address_ + i < flash_.size() ? flash_[address_ + i] : 0xFF);
        break;
    }
    default:
        break;
    }
    reply.push_back(OK);
    return length;
}

uint8_t Stk500Sim::Universal(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Flips the lowest bit of a read-back and leaves the stored value alone: a low fuse of 0xE1
    // reads as 0xE0.
    const uint8_t skew = readBackDiffers_ ? 0x01 : 0x00;
    if (a == 0xAC) {
        // "x" bits of the instruction may come as 0 or 1.
        if ((b & 0xE0) == 0x80) {
            // Any second byte from 0x80 to 0x9F erases. The lock is cleared with the flash; the
            // fuses keep their values.
            std::fill(flash_.begin(), flash_.end(), 0xFF);
            lock_ = 0xFF;
        } else if ((b & 0xE0) == 0xE0) {
            // The six lock bits; the write sets the two unused ones, which read back as 0.
            lock_ = d & 0x3F;
        } else if (b == 0xA0) {
            fuses_[0] = d;
        } else if (b == 0xA8) {
            fuses_[1] = d;
        } else if (b == 0xA4) {
            fuses_[2] = d;
        }
        return 0;
    }
    if (a == 0x50 && b == 0x00) return fuses_[0] ^ skew;
    if (a == 0x58 && b == 0x08) return fuses_[1] ^ skew;
    if (a == 0x50 && b == 0x08) return fuses_[2] ^ skew;
    if (a == 0x58 && b == 0x00) return lock_ ^ skew;
    if (a == 0x30) return signature_.at(c & 0x03);
    return 0;
}

} // namespace fakeboard
