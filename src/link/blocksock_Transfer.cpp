// TBlockSocket: sending, receiving, waiting and the line buffer.
#include "link/blocksock.h"

#include "link/textutil.h"
#include "platform/rtl/Classes.h"

#include <algorithm>
#include <cstring>

namespace {

// RecvPacket sizes its buffer by WaitingData, so this cap also bounds what a single read
// allocates.
constexpr int MaxRawRead = 65536;

// Shifting gives the same bytes on any host: 258 becomes 02 01 00 00. The unsigned copy keeps the
// shifts well defined for negative values.
QByteArray LittleEndianBytes(std::int32_t value)
{
    const auto bits = std::uint32_t(value);
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((bits >> (8 * i)) & 0xFF);
    return bytes;
}

// Needs at least four bytes, which RecvInteger checks. It starts from the last byte, the highest:
// 02 01 00 00 gives 258.
std::int32_t FromLittleEndian(const QByteArray& bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[i]);
    return std::int32_t(value);
}

}  // namespace

// The flag is used up here, so one stop request cancels one operation. The heartbeat runs first,
// so a stop set during it takes effect at once.
bool TBlockSocket::TestStopFlag()
{
    DoHeartbeat();
    if (!FStopFlag)
        return false;
    FStopFlag = false;
    FLastError = WSAECONNABORTED;
    ExceptCheck();
    return true;
}

// next holds the tick before which the next transfer should not start, so each call waits off the
// time owed for the one before. A limit of 0 or less turns this off.
void TBlockSocket::LimitBandwidth(int length, int maxBandwidth, std::uint32_t& next)
{
    if (FStopFlag || maxBandwidth <= 0)
        return;
    const std::uint32_t now = ReadMillisecondTick();
    // The tick is ahead of next while the difference is small (the counter wraps).
    const std::uint32_t ahead = TickDistance(now, next);
    // With now 1000 and next 1600, ahead is 600: one sleep of 100, then two of 250, so a stop is
    // noticed between slices. If next has already passed, the difference wraps to a value of at
    // least 0x80000000 and there is no wait.
    if (ahead > 0 && ahead < 0x80000000u) {
        DoStatus(THookSocketReason::HR_Wait, QString::number(ahead));
        SleepMilliseconds(int(ahead % 250));
        for (std::uint32_t i = 0; i < ahead / 250 && !FStopFlag; ++i)
            SleepMilliseconds(250);
    }
    // 5000 bytes at a limit of 10000 per second book 500 ms.
    next = ReadMillisecondTick() + std::uint32_t(double(length) / maxBandwidth * 1000.0);
}

// --- Sending ---

int TBlockSocket::SendBuffer(const void* buffer, int length)
{
    if (TestStopFlag())
        return 0;
    DoMonitor(true, buffer, length);
    int sent = 0;
    while (sent < length) {
        const int piece = std::min(FSendMaxChunk, length - sent);
        if (piece <= 0)
            break;
        LimitBandwidth(piece, FMaxSendBandwidth, FNextSend);
        const void* at = AdvancePointer(buffer, sent);
        int count = SendBytes(FSocket, at, piece, 0);
        SockCheck(count);
        // A full send buffer is not yet a failure: wait up to FNonblockSendTimeout for room and
        // try the same piece once more. No room by then counts as a timeout.
        if (FLastError == WSAEWOULDBLOCK) {
            if (CanWrite(FNonblockSendTimeout)) {
                count = SendBytes(FSocket, at, piece, 0);
                SockCheck(count);
            } else {
                FLastError = WSAETIMEDOUT;
            }
        }
        // Must come before the counters, because count is negative after a failed send.
        if (FLastError != 0)
            break;
        FSendCounter += count;
        if (OnStatus)
            DoStatus(THookSocketReason::HR_WriteCount, QString::number(count));
        sent += count;
    }
    ExceptCheck();
    return sent;
}

void TBlockSocket::SendByte(std::uint8_t data)
{
    SendBuffer(&data, 1);
}

void TBlockSocket::SendString(const QByteArray& data)
{
    SendBuffer(data.constData(), int(data.size()));
}

void TBlockSocket::SendInteger(std::int32_t data)
{
    const QByteArray bytes = LittleEndianBytes(data);
    SendBuffer(bytes.constData(), 4);
}

// RecvBlock reads this form: "abc" goes out as 03 00 00 00 61 62 63.
void TBlockSocket::SendBlock(const QByteArray& data)
{
    SendString(LittleEndianBytes(std::int32_t(data.size())) + data);
}

void TBlockSocket::SendStreamCore(TStream& stream, bool withSize, bool indy)
{
    ResetLastError();
    QByteArray prefix;
    if (withSize) {
        // Counts from the current position, so a stream already read in part announces and sends
        // only its remainder.
        const auto size = std::uint32_t(stream.Size() - stream.Position());
        // The Indy form has the size with the high byte first, the plain form with the low byte
        // first. The receiver must use the matching method, RecvStreamIndy or RecvStream.
        prefix = indy ? EncodeLongBE(size) : LittleEndianBytes(std::int32_t(size));
    }
    const int chunk = std::max(1, FSendMaxChunk);
    bool first = true;
    for (;;) {
        QByteArray piece(chunk, Qt::Uninitialized);
        const qint64 count = stream.Read(piece.data(), chunk);
        piece.truncate(int(std::max<qint64>(count, 0)));
        // The size travels in the same send as the first data. An empty stream still sends its
        // size, four zero bytes, while an empty raw stream sends nothing.
        if (first) {
            piece.prepend(prefix);
            first = false;
        }
        if (piece.isEmpty())
            break;
        SendString(piece);
        if (FLastError != 0 || count <= 0)
            break;
    }
}

void TBlockSocket::SendStreamRaw(TStream& stream)
{
    SendStreamCore(stream, false, false);
}

void TBlockSocket::SendStream(TStream& stream)
{
    SendStreamCore(stream, true, false);
}

void TBlockSocket::SendStreamIndy(TStream& stream)
{
    SendStreamCore(stream, true, true);
}

// --- Receiving ---

int TBlockSocket::RecvBuffer(void* buffer, int length)
{
    if (TestStopFlag())
        return 0;
    LimitBandwidth(length, FMaxRecvBandwidth, FNextRecv);
    int count = ReceiveBytes(FSocket, buffer, length, 0);
    // On a stream, 0 means that the peer has closed. It is turned into an error so that loops such
    // as RecvStreamRaw come to an end. length must be above 0, or an empty read would look the
    // same.
    if (count == 0)
        FLastError = WSAECONNRESET;
    else
        SockCheck(count);
    ExceptCheck();
    if (count > 0) {
        FRecvCounter += count;
        if (OnStatus)
            DoStatus(THookSocketReason::HR_ReadCount, QString::number(count));
        DoMonitor(false, buffer, count);
        DoReadFilter(buffer, count);
    }
    return count;
}

// Returns whatever is at hand, not a set amount: first the bytes left in FBuffer, without touching
// the socket, then what is waiting, and only then does it wait up to timeout.
QByteArray TBlockSocket::RecvPacket(int timeout)
{
    QByteArray result;
    ResetLastError();
    if (!FBuffer.isEmpty()) {
        result.swap(FBuffer);
    } else {
        SleepMilliseconds(0);
        auto readWaiting = [&](int waiting) {
            result.resize(waiting);
            const int count = RecvBuffer(result.data(), waiting);
            result.resize(count > 0 ? count : 0);
        };
        // Asked before CanRead because data held inside the SSL plug is invisible to a wait on the
        // socket.
        int waiting = WaitingData();
        if (waiting > 0) {
            readWaiting(waiting);
        } else if (CanRead(timeout)) {
            waiting = WaitingData();
            if (waiting > 0) {
                readWaiting(waiting);
            } else {
                // Readable with nothing counted: the peer closed, or an empty datagram (or
                // a pending error) heads the queue. A datagram socket takes it off, so the
                // condition is reported once and later datagrams get through.
                if (GetSocketType() == SOCK_DGRAM) {
                    char discard = 0;
                    TVarSin sender{};
                    // One byte is enough, as the rest of the datagram is discarded with it.
                    // MSG_DONTWAIT prevents blocking if nothing is there to take.
                    ReceiveDatagramFrom(FSocket, &discard, 1, MSG_DONTWAIT, sender);
                }
                FLastError = WSAECONNRESET;
            }
        } else {
            FLastError = WSAETIMEDOUT;
        }
    }
    // If the last line ended in a lone CR, an LF at the start of this packet is the other half of
    // the pair: "abc" CR, then LF "def". Left in, it would read as an extra empty line. Any
    // nonempty packet settles the question, so both flags are cleared.
    if (FConvertLineEnd && !result.isEmpty()) {
        if (FLastCR && result.startsWith('\n'))
            result.remove(0, 1);
        if (FLastLF && result.startsWith('\r'))
            result.remove(0, 1);
        FLastCR = false;
        FLastLF = false;
    }
    ExceptCheck();
    return result;
}

// Takes a whole packet and keeps the remainder in FBuffer for later reads. 0 is also the result on
// failure, so check FLastError.
std::uint8_t TBlockSocket::RecvByte(int timeout)
{
    std::uint8_t result = 0;
    ResetLastError();
    if (FBuffer.isEmpty())
        FBuffer = RecvPacket(timeout);
    if (FLastError == 0 && !FBuffer.isEmpty()) {
        result = std::uint8_t(FBuffer[0]);
        FBuffer.remove(0, 1);
    }
    ExceptCheck();
    return result;
}

// Gathers packets until the terminator appears and returns the text before it. What follows goes
// back to FBuffer, and so does an unfinished line after an error, so a later call can carry on
// with it.
QByteArray TBlockSocket::RecvTerminated(int timeout, const QByteArray& terminator)
{
    ResetLastError();
    QByteArray result;
    if (terminator.isEmpty())
        return result;
    const bool lineEndMode = FConvertLineEnd && terminator == "\r\n";
    QByteArray work;
    int found = -1;  // 0-based position of the terminator in work
    int terminatorLength = 0;
    int rest = timeout;
    for (;;) {
        const std::uint32_t tick = ReadMillisecondTick();
        work += RecvPacket(rest);
        if (FLastError != 0)
            break;
        if (!work.isEmpty()) {
            if (lineEndMode) {
                QByteArray lineEnd;
                // position counts from 1, with 0 for no line break, hence the 1 taken off below.
                const int position = FindLineBreak(work, lineEnd);
                if (position > 0) {
                    found = position - 1;
                    terminatorLength = int(lineEnd.size());
                    // A lone CR or LF may be the first half of a pair split across packets.
                    if (lineEnd == "\r")
                        FLastCR = true;
                    if (lineEnd == "\n")
                        FLastLF = true;
                }
            } else {
                // Searches from the start of work, so a terminator split between two packets is
                // found.
                found = int(work.indexOf(terminator));
                terminatorLength = int(terminator.size());
            }
        }
        // The bound is on the line: short lines that arrive together with more text are read.
        if (FMaxLineLength != 0 && (found >= 0 ? qsizetype(found) : work.size()) > FMaxLineLength) {
            // A limit of 0 turns the bound off. Until a terminator is found, everything gathered
            // counts as the line.
            FLastError = WSAENOBUFS;
            break;
        }
        if (found >= 0)
            break;
        // With FInterPacketTimeout the full time starts anew for each packet; otherwise it covers
        // the whole line. A timeout of 1000 with a first packet after 300 ms leaves 700.
        if (!FInterPacketTimeout) {
            rest -= int(TickDistance(tick, ReadMillisecondTick()));
            if (rest <= 0) {
                FLastError = WSAETIMEDOUT;
                break;
            }
        }
    }
    if (found >= 0 && FLastError == 0) {
        result = work.left(found);
        work.remove(0, found + terminatorLength);
    }
    FBuffer = work;
    ExceptCheck();
    return result;
}

QByteArray TBlockSocket::RecvString(int timeout)
{
    QByteArray result = RecvTerminated(timeout, QByteArray("\r\n"));
    if (FLastError != 0)
        result.clear();
    return result;
}

// Gathers exactly length bytes unless an error comes first; out then holds the part that arrived,
// and the callers decide whether to keep it.
void TBlockSocket::CollectBytes(int length, int timeout, QByteArray& out)
{
    out.clear();
    if (length <= 0)
        return;
    int rest = timeout;
    QByteArray packet;
    qsizetype used = 0;
    for (;;) {
        const std::uint32_t tick = ReadMillisecondTick();
        packet = RecvPacket(rest);
        // For 10 bytes from packets of 6 and 8, it takes 6 and then 4; the other 4 go back to
        // FBuffer.
        const qsizetype take = std::min<qsizetype>(packet.size(), length - out.size());
        out.append(packet.constData(), take);
        used = take;
        if (FLastError != 0 || out.size() >= length)
            break;
        if (!FInterPacketTimeout) {
            rest -= int(TickDistance(tick, ReadMillisecondTick()));
            if (rest <= 0) {
                FLastError = WSAETIMEDOUT;
                break;
            }
        }
    }
    // Overwriting loses nothing, because RecvPacket has emptied FBuffer before returning.
    if (used < packet.size())
        FBuffer = packet.mid(used);
    ExceptCheck();
}

// After an error, the bytes that did arrive are still copied and counted, unlike RecvBufferStr,
// which returns all or nothing. buffer must have room for length bytes.
int TBlockSocket::RecvBufferEx(void* buffer, int length, int timeout)
{
    ResetLastError();
    if (length <= 0)
        return 0;
    QByteArray bytes;
    CollectBytes(length, timeout, bytes);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return int(bytes.size());
}

QByteArray TBlockSocket::RecvBufferStr(int length, int timeout)
{
    ResetLastError();
    QByteArray result;
    if (length < 1)
        return result;
    CollectBytes(length, timeout, result);
    if (FLastError != 0)
        result.clear();
    return result;
}

// 0 can be a real value or a failure; FLastError tells which.
std::int32_t TBlockSocket::RecvInteger(int timeout)
{
    const QByteArray bytes = RecvBufferStr(4, timeout);
    return FLastError == 0 && bytes.size() == 4 ? FromLittleEndian(bytes) : 0;
}

QByteArray TBlockSocket::RecvBlock(int timeout)
{
    const std::int32_t length = RecvInteger(timeout);
    if (FLastError != 0)
        return {};
    // The length comes from the peer: FF FF FF FF reads as -1 and is refused. A length of 0 gives
    // an empty block without an error.
    if (length < 0) {
        FLastError = WSAEINVAL;
        ExceptCheck();
        return {};
    }
    return RecvBufferStr(length, timeout);
}

// Reads until an error, so FLastError is set on return even after a good transfer: WSAECONNRESET
// when the peer closed, WSAETIMEDOUT when it went silent.
void TBlockSocket::RecvStreamRaw(TStream& stream, int timeout)
{
    for (;;) {
        const QByteArray packet = RecvPacket(timeout);
        if (FLastError != 0)
            break;
        WriteTextToStream(stream, packet);
    }
}

// Works in pieces so that a large stream is never held in memory whole: 10000 bytes with a chunk
// of 4096 are two pieces and a rest of 1808. timeout applies to each piece, and pieces written
// before a failure stay in the stream.
void TBlockSocket::RecvStreamSize(TStream& stream, int timeout, std::int64_t size)
{
    ResetLastError();
    const int chunk = std::max(1, FSendMaxChunk);
    const std::int64_t pieces = size / chunk;
    for (std::int64_t i = 0; i < pieces; ++i) {
        const QByteArray piece = RecvBufferStr(chunk, timeout);
        if (FLastError != 0)
            return;
        WriteTextToStream(stream, piece);
    }
    const int rest = int(size % chunk);
    if (rest > 0) {
        const QByteArray piece = RecvBufferStr(rest, timeout);
        if (FLastError == 0)
            WriteTextToStream(stream, piece);
    }
}

void TBlockSocket::RecvStream(TStream& stream, int timeout)
{
    const std::int32_t size = RecvInteger(timeout);
    if (FLastError == 0)
        RecvStreamSize(stream, timeout, size);
}

void TBlockSocket::RecvStreamIndy(TStream& stream, int timeout)
{
    const std::int32_t size = RecvInteger(timeout);
    // RecvInteger takes the low byte first, but this size was sent with the high byte first. 00 00
    // 01 00 reads as 65536 and is swapped to 256.
    if (FLastError == 0)
        RecvStreamSize(stream, timeout, std::int32_t(SwapLongBytes(std::uint32_t(size))));
}

// The bytes stay queued in the socket for the next read. FBuffer is not looked at.
int TBlockSocket::PeekBuffer(void* buffer, int length)
{
    const int count = ReceiveBytes(FSocket, buffer, length, MSG_PEEK);
    SockCheck(count);
    ExceptCheck();
    return count;
}

std::uint8_t TBlockSocket::PeekByte(int timeout)
{
    std::uint8_t result = 0;
    if (CanRead(timeout)) {
        if (PeekBuffer(&result, 1) != 1)
            result = 0;
    } else if (FLastError == 0) {
        // CanRead returns false on a timeout without setting an error, so it is set here.
        FLastError = WSAETIMEDOUT;
    }
    ExceptCheck();
    return result;
}

int TBlockSocket::WaitingData()
{
    int count = 0;
    if (FSocket == INVALID_SOCKET || SocketBytesWaiting(FSocket, &count) != 0)
        return 0;
    return std::min(count, MaxRawRead);
}

// Not a sum: while FBuffer holds bytes, its size alone is returned, which is what the next
// RecvPacket will deliver.
int TBlockSocket::WaitingDataEx()
{
    return FBuffer.isEmpty() ? WaitingData() : int(FBuffer.size());
}

void TBlockSocket::Purge()
{
    SleepMilliseconds(1);
    // The destructor of TTCPBlockSocket gets here through EndStream, and an exception leaving a
    // destructor ends the program, so one raised while draining is stopped.
    try {
        while (!FBuffer.isEmpty() || WaitingData() > 0) {
            RecvPacket(0);
            if (FLastError != 0)
                break;
        }
    } catch (...) {
    }
    ResetLastError();
}

// --- Waiting ---

bool TBlockSocket::WaitReadable(int timeout)
{
    TFDSet set = FDset();
    const int result = SelectSockets(&set, nullptr, nullptr, timeout);
    SockCheck(result);
    return result > 0 && FLastError == 0;
}

// With a heartbeat rate the wait is cut into slices, and between them DoHeartbeat runs and the
// stop flag is checked. Timeout 2500 and rate 1000 start with a wait of 500 and go on in slices of
// 1000. Timeout -1 is passed on unsplit.
bool TBlockSocket::CanRead(int timeout)
{
    int passes = 0;
    int firstWait = timeout;
    if (FHeartbeatRate != 0 && timeout != -1) {
        passes = timeout / FHeartbeatRate;
        firstWait = timeout % FHeartbeatRate;
    }
    bool result = WaitReadable(firstWait);
    for (int i = 0; !result && i <= passes; ++i) {
        DoHeartbeat();
        // A stop ends the wait as if nothing had arrived, without setting an error; RecvPacket
        // then reports WSAETIMEDOUT.
        if (FStopFlag) {
            FStopFlag = false;
            break;
        }
        result = WaitReadable(FHeartbeatRate);
    }
    ExceptCheck();
    if (result)
        DoStatus(THookSocketReason::HR_CanRead, QString());
    return result;
}

bool TBlockSocket::CanReadEx(int timeout)
{
    // Bytes in FBuffer have already left the socket, so a wait on the socket would not see them.
    if (!FBuffer.isEmpty())
        return true;
    return CanRead(timeout);
}

bool TBlockSocket::CanWrite(int timeout)
{
    TFDSet set = FDset();
    const int result = SelectSockets(nullptr, &set, nullptr, timeout);
    SockCheck(result);
    const bool writable = result > 0 && FLastError == 0;
    ExceptCheck();
    if (writable)
        DoStatus(THookSocketReason::HR_CanWrite, QString());
    return writable;
}

// Null entries and closed sockets are skipped, and canReadList keeps the order of socketList. Only
// the handles are watched; bytes held in a socket's FBuffer do not make it readable.
bool TBlockSocket::GroupCanRead(const std::vector<TBlockSocket*>& socketList, int timeout,
                                std::vector<TBlockSocket*>& canReadList)
{
    TFDSet set;
    for (TBlockSocket* socket : socketList) {
        if (socket && socket->Socket() != INVALID_SOCKET)
            DescriptorSetAdd(socket->Socket(), set);
    }
    // Cleared before the wait, so a timeout or an error leaves the list empty.
    canReadList.clear();
    const int result = SelectSockets(&set, nullptr, nullptr, timeout);
    if (result <= 0)
        return false;
    for (TBlockSocket* socket : socketList) {
        if (socket && socket->Socket() != INVALID_SOCKET && DescriptorSetHas(socket->Socket(), set))
            canReadList.push_back(socket);
    }
    return !canReadList.empty();
}

// --- Addressed datagram transfer ---

int TBlockSocket::SendBufferTo(const void* buffer, int length)
{
    if (TestStopFlag())
        return 0;
    DoMonitor(true, buffer, length);
    LimitBandwidth(length, FMaxSendBandwidth, FNextSend);
    // Sent in one call, not in chunks as in SendBuffer, because each call makes a datagram of its
    // own.
    const int count = SendDatagramTo(FSocket, buffer, length, 0, FRemoteSin);
    SockCheck(count);
    ExceptCheck();
    if (FLastError == 0) {
        FSendCounter += count;
        if (OnStatus)
            DoStatus(THookSocketReason::HR_WriteCount, QString::number(count));
    }
    return count;
}

int TBlockSocket::RecvBufferFrom(void* buffer, int length)
{
    if (TestStopFlag())
        return 0;
    LimitBandwidth(length, FMaxRecvBandwidth, FNextRecv);
    // Stores the sender in FRemoteSin, so a following SendBufferTo answers that peer. A count of 0
    // is a valid empty datagram, not a closed connection, so it is no error here.
    const int count = ReceiveDatagramFrom(FSocket, buffer, length, 0, FRemoteSin);
    SockCheck(count);
    ExceptCheck();
    if (FLastError == 0) {
        FRecvCounter += count;
        if (OnStatus)
            DoStatus(THookSocketReason::HR_ReadCount, QString::number(count));
        DoMonitor(false, buffer, count);
    }
    return count;
}
