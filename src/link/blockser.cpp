/*
 * Drives one serial port through FSerial with blocking calls, and keeps the outcome of the last
 * operation as a number and a text; an exception follows only where ExceptCheck runs with
 * FRaiseExcept set. Connect must succeed first, because it sets FInstanceActive, which
 * PreTestFailing demands before a transfer. Sends end in SendBuffer. The packet, line, integer,
 * block and stream readers end in RecvPacket, which empties FLineBuffer before it asks the port,
 * and what they read too much goes back there for the next call. Port settings live in FDcb, which
 * GetCommState and SetCommState translate from and to SerialSettings.
 */
#include "link/blockser.h"

#include "link/textutil.h"
#include "platform/os/SerialPortName.h"
#include "platform/rtl/Classes.h"

#include <cerrno>

namespace {

QByteArray CrLf()
{
    return QByteArrayLiteral("\r\n");
}

// The decimal number that follows prefix in name, or -1 when none follows.
int NumberAfter(const QString& name, int prefixLength)
{
    bool ok = false;
    const int number = QStringView(name).mid(prefixLength).toInt(&ok, 10);
    return ok ? number : -1;
}

} // namespace

// Keeps the number and the bare text apart from the composed message, so a handler can act on the
// code. With ErrPortNotOpen the message ends in "Instance not yet connected".
EBlockSerError::EBlockSerError(int errorCode, const QString& errorMessage)
    : Exception(QStringLiteral("Communication error %1: %2").arg(errorCode).arg(errorMessage))
    , FErrorCode(errorCode)
    , FErrorMessage(errorMessage)
{
}

TBlockSerial::TBlockSerial()
{
    FLastErrorDesc = GetErrorDesc(0);
}

// Closing reports HR_SerialClose, so whatever OnStatus refers to must still exist when this object
// is destroyed.
TBlockSerial::~TBlockSerial()
{
    CloseSocket();
}

QString TBlockSerial::GetVersion() const
{
    return QStringLiteral("BlockSer 7.6.0");
}

// The class's own codes get fixed texts; any other number, such as the EINVAL of SetCommState, is
// taken as a system error and worded by SerialDevice.
QString TBlockSerial::GetErrorDesc(int errorCode)
{
    switch (errorCode) {
    case 0: return QStringLiteral("OK");
    case ErrAlreadyOwned: return QStringLiteral("Port owned by other process");
    case ErrAlreadyInUse: return QStringLiteral("Instance already in use");
    case ErrWrongParameter: return QStringLiteral("Wrong parameter at call");
    case ErrPortNotOpen: return QStringLiteral("Instance not yet connected");
    case ErrNoDeviceAnswer: return QStringLiteral("No device answer detected");
    case ErrMaxBuffer: return QStringLiteral("Maximal buffer length exceeded");
    case ErrTimeout: return QStringLiteral("Timeout during operation");
    case ErrNotRead: return QStringLiteral("Reading of data failed");
    case ErrFrame: return QStringLiteral("Receive framing error");
    case ErrOverrun: return QStringLiteral("Receive Overrun Error");
    case ErrRxOver: return QStringLiteral("Receive Queue overflow");
    case ErrRxParity: return QStringLiteral("Receive Parity Error");
    case ErrTxFull: return QStringLiteral("Tranceive Queue is full");
    default: return SerialDevice::ErrorText(errorCode);
    }
}

// --- error state -------------------------------------------------------------------------

void TBlockSerial::SetSerError(int errorCode)
{
    // Records without throwing, so a method can still clean up or restore lines before it calls
    // ExceptCheck.
    FLastError = errorCode;
    FLastErrorDesc = GetErrorDesc(errorCode);
}

void TBlockSerial::ExceptCheck()
{
    if (FRaiseExcept && FLastError != 0)
        throw EBlockSerError(FLastError, FLastErrorDesc);
}

void TBlockSerial::RaiseSerError(int errorCode)
{
    SetSerError(errorCode);
    ExceptCheck();
}

int TBlockSerial::SerialCheck(SerialResult result)
{
    // Ok clears an earlier error too. Gone and Failed take their number from FSerial, so the check
    // belongs directly after the call it judges.
    switch (result) {
    case SerialResult::Ok: SetSerError(0); break;
    case SerialResult::TimedOut: SetSerError(ErrTimeout); break;
    case SerialResult::Busy: SetSerError(ErrAlreadyOwned); break;
    case SerialResult::Gone:
    case SerialResult::Failed: SetSerError(FSerial.OsError()); break;
    }
    return FLastError;
}

// Records 9994 and returns true when no port is open.
bool TBlockSerial::RecordClosed()
{
    if (FSerial.IsOpen())
        return false;
    SetSerError(ErrPortNotOpen);
    return true;
}

void TBlockSerial::CallStatusHook(THookSerialReason reason, const QString& value)
{
    // The handler runs inside the calling method, so a slow one holds up the transfer that reports
    // to it.
    if (OnStatus)
        OnStatus(this, reason, value);
}

// --- opening and configuration -----------------------------------------------------------

void TBlockSerial::DeviceToPortNumber(const QString& comport)
{
    // The result is zero-based and -1 when the name fits neither pattern: COM1 gives 0, COM10
    // gives 9, /dev/ttyS0 gives 0, while /dev/ttyUSB0 gives -1.
    FPortNumber = -1;
    const QString name = comport.toUpper();
    if (name.startsWith(QLatin1String("COM"))) {
        const int number = NumberAfter(name, 3);
        FPortNumber = number < 0 ? -1 : number - 1;
    } else if (name.startsWith(QLatin1String("/DEV/TTYS"))) {
        FPortNumber = NumberAfter(name, 9);
    }
}

void TBlockSerial::Connect(const QString& comport)
{
    // A second Connect without CloseSocket between is refused before anything is touched, so the
    // open connection and its buffered bytes survive.
    if (FInstanceActive) {
        RaiseSerError(ErrAlreadyInUse);
        return;
    }
    // Leftovers of an earlier connection must not reach this one: a set FLastCR would make
    // RecvTerminated swallow an LF that starts the new data.
    FLineBuffer.clear();
    FLastCR = false;
    FLastLF = false;
    DeviceToPortNumber(comport);
    FDevice = ResolveSerialPortName(comport);

    SerialCheck(FSerial.Open(FDevice));
    ExceptCheck();
    if (FLastError != 0)
        return;

    // The driver's receive error totals so far; only later increases are reported.
    FHaveErrorCounts = FSerial.ReadErrorCounts(FErrorCounts) == SerialResult::Ok;
    SetSerError(0);
    if (TestControlLines()) {
        // Set only after the line test, since transfers rely on it; the Purge below then drops
        // what arrived before the connection was ready.
        FInstanceActive = true;
        SetRTS(true);
        SetDTR(true);
        Purge();
    } else {
        // Recorded rather than raised, so that the port is closed before the ExceptCheck below may
        // throw.
        SetSerError(ErrNoDeviceAnswer);
        FSerial.Close();
        FPortNumber = -1;
    }
    ExceptCheck();
    CallStatusHook(HR_Connect, FDevice);
}

// May be called on a closed port: the state is reset and HR_SerialClose is reported all the same.
// Nothing here waits for pending output, so a caller who needs the last bytes on the wire calls
// Flush first.
void TBlockSerial::CloseSocket()
{
    if (FSerial.IsOpen()) {
        Purge();
        SetRTS(false);
        SetDTR(false);
        FSerial.Close();
    }
    FInstanceActive = false;
    FPortNumber = -1;
    SetSerError(0);
    CallStatusHook(HR_SerialClose, FDevice);
}

bool TBlockSerial::GetCommState()
{
    if (RecordClosed())
        return false;
    SerialSettings settings;
    if (SerialCheck(FSerial.ReadSettings(settings)) != 0)
        return false;
    FDcb.BaudRate = std::uint32_t(settings.baudRate);
    FDcb.ByteSize = std::uint8_t(settings.dataBits);
    FDcb.Parity = std::uint8_t(settings.parity);
    // FDcb holds stop bits as a code, 0 for one and 2 for two; anything but One is read back as 2.
    FDcb.StopBits = settings.stopBits == SerialStopBits::One ? 0 : 2;
    FDcb.XonChar = char(settings.xonCharacter);
    FDcb.XoffChar = char(settings.xoffCharacter);
    // SerialSettings has no toggle mode, so it is carried over from the old flags and must be read
    // before FDcb.Flags is replaced below.
    const bool toggle = (FDcb.Flags & dcb_RtsControlMask) == dcb_RtsControlToggle;
    std::uint32_t flags = dcb_Binary | dcb_DtrControlEnable;
    if (settings.parityCheck)
        flags |= dcb_ParityCheck;
    if (settings.softwareFlow)
        flags |= dcb_OutX | dcb_InX;
    if (toggle)
        flags |= dcb_RtsControlToggle | (settings.hardwareFlow ? dcb_OutxCtsFlow : 0);
    else if (settings.hardwareFlow)
        flags |= dcb_OutxCtsFlow | dcb_RtsControlHandshake;
    else
        flags |= dcb_RtsControlEnable;
    FDcb.Flags = flags;
    return true;
}

bool TBlockSerial::SetCommState()
{
    if (RecordClosed())
        return false;
    // Values out of range are refused with EINVAL before the port is touched, so its settings stay
    // as they were. Config with 9 data bits ends here.
    if (FDcb.ByteSize < 5 || FDcb.ByteSize > 8 || FDcb.Parity > 4 || FDcb.StopBits > 2) {
        SetSerError(EINVAL);
        return false;
    }
    SerialSettings settings;
    settings.baudRate = int(FDcb.BaudRate);
    settings.dataBits = FDcb.ByteSize;
    settings.parity = SerialParity(FDcb.Parity);
    settings.stopBits = FDcb.StopBits == 0 ? SerialStopBits::One
        : FDcb.StopBits == 1               ? SerialStopBits::OneAndHalf
                                           : SerialStopBits::Two;
    settings.parityCheck = FDcb.Flags & dcb_ParityCheck;
    settings.softwareFlow = FDcb.Flags & (dcb_OutX | dcb_InX);
    // RTS control is a field of several bits, so it is compared as a whole under its mask; testing
    // single bits could mistake one mode for another.
    settings.hardwareFlow = (FDcb.Flags & dcb_OutxCtsFlow)
        || (FDcb.Flags & dcb_RtsControlMask) == dcb_RtsControlHandshake;
    settings.xonCharacter = std::uint8_t(FDcb.XonChar);
    settings.xoffCharacter = std::uint8_t(FDcb.XoffChar);
    return SerialCheck(FSerial.WriteSettings(settings)) == 0;
}

// Builds a complete FDcb and writes it to the port. On a closed port FDcb is still filled, but
// SetCommState records ErrPortNotOpen.
void TBlockSerial::Config(int baud, int bits, QChar parity, int stop, bool softflow, bool hardflow)
{
    FDcb = TDCB{};
    // Only the parity can survive from this read, when the letter given is unknown; the other
    // fields it fills are set again below, and its error is replaced by that of SetCommState.
    GetCommState();
    FDcb.DCBlength = 28;
    FDcb.BaudRate = std::uint32_t(baud);
    FDcb.ByteSize = std::uint8_t(bits);
    switch (parity.toUpper().unicode()) {
    case u'N': FDcb.Parity = 0; break;
    case u'O': FDcb.Parity = 1; break;
    case u'E': FDcb.Parity = 2; break;
    case u'M': FDcb.Parity = 3; break;
    case u'S': FDcb.Parity = 4; break;
    default: break; // keeps the parity read from the port
    }
    // This is the code SetCommState decodes, not a count: 0 means one stop bit, 1 means one and a
    // half, 2 means two.
    FDcb.StopBits = std::uint8_t(stop);
    FDcb.XonChar = 17;
    FDcb.XoffChar = 19;
    // Both limits are a quarter of the buffer, 1024 for a size of 4096. They are 16 bits wide, so
    // the size must stay below 262144.
    FDcb.XonLim = std::uint16_t(FRecvBufferSize / 4);
    FDcb.XoffLim = std::uint16_t(FRecvBufferSize / 4);
    std::uint32_t flags = dcb_Binary;
    if (softflow)
        flags |= dcb_OutX | dcb_InX;
    flags |= hardflow ? dcb_OutxCtsFlow | dcb_RtsControlHandshake : dcb_RtsControlEnable;
    flags |= dcb_DtrControlEnable;
    if (FDcb.Parity != 0)
        flags |= dcb_ParityCheck;
    FDcb.Flags = flags;
    SetCommState();
    ExceptCheck();
}

void TBlockSerial::SetSizeRecvBuffer(int size)
{
    // Changes the stored size and limits only; nothing is written to the port here.
    FRecvBufferSize = size;
    FDcb.XonLim = std::uint16_t(size / 4);
    FDcb.XoffLim = std::uint16_t(size / 4);
}

void TBlockSerial::SetMaxBandwidth(int value)
{
    // Bytes per second for each direction separately; zero or less turns the throttling off.
    FMaxSendBandwidth = value;
    FMaxRecvBandwidth = value;
}

// --- transfers ---------------------------------------------------------------------------

bool TBlockSerial::TestControlLines()
{
    // With neither test switched on the answer is true without reading the port. With both, CTS is
    // read only if DSR was on.
    bool result = true;
    if (FTestDSR)
        result = DSR();
    if (FTestCTS)
        result = result && CTS();
    return result;
}

bool TBlockSerial::PreTestFailing()
{
    // Transfers call this first and give up when it returns true; the error is then already
    // recorded, and thrown if exceptions are on.
    if (!FInstanceActive) {
        RaiseSerError(ErrPortNotOpen);
        return true;
    }
    if (!TestControlLines()) {
        RaiseSerError(ErrNoDeviceAnswer);
        return true;
    }
    return false;
}

// Makes a transfer wait for the time the previous one was worth. After 1000 bytes at a limit of
// 500 the interval is 2000 ms, so a call 1500 ms later sleeps 500 ms.
void TBlockSerial::ThrottleBandwidth(int length, int limit, TBandwidthGate& gate)
{
    if (limit <= 0)
        return;
    const std::uint32_t elapsed = TickDistance(gate.FromTick, ReadMillisecondTick());
    if (elapsed < gate.IntervalMs) {
        const std::uint32_t wait = gate.IntervalMs - elapsed;
        CallStatusHook(HR_Wait, QString::number(wait));
        SleepMilliseconds(int(wait));
    }
    // The new interval starts after the sleep, or the time just waited would count towards it as
    // well.
    gate.FromTick = ReadMillisecondTick();
    // The product is formed in 64 bits, because 3000000 bytes times 1000 no longer fits in 32.
    gate.IntervalMs = std::uint32_t(qint64(length) * 1000 / limit);
}

// The driver's counts are running totals, so an error is a change since the last look. If several
// changed, parity wins over overrun and overrun over framing. Without a change FLastError stays as
// it was, which keeps a transfer's own error.
void TBlockSerial::GetErrorFlags()
{
    SerialErrorCounts counts;
    if (FSerial.ReadErrorCounts(counts) != SerialResult::Ok)
        return;
    // With no totals to compare against, this reading only becomes the baseline and reports
    // nothing.
    if (!FHaveErrorCounts) {
        FErrorCounts = counts;
        FHaveErrorCounts = true;
        return;
    }
    int errorCode = 0;
    if (counts.framing != FErrorCounts.framing)
        errorCode = ErrFrame;
    if (counts.overrun != FErrorCounts.overrun)
        errorCode = ErrOverrun;
    if (counts.parity != FErrorCounts.parity)
        errorCode = ErrRxParity;
    FErrorCounts = counts;
    if (errorCode != 0)
        SetSerError(errorCode);
}

// Returns the number of bytes written, which may be less than length when an error is recorded. In
// toggle mode RTS is on only around the write.
int TBlockSerial::SendBuffer(const char* buffer, int length)
{
    if (PreTestFailing())
        return 0;
    length = qMax(length, 0);
    ThrottleBandwidth(length, FMaxSendBandwidth, FSendGate);
    if (FRTSToggle) {
        Flush();
        SetRTS(true);
    }
    SetSerError(0);
    std::size_t written = 0;
    const SerialResult result = FSerial.Write(buffer, std::size_t(length), FDeadlockTimeout, written);
    if (result != SerialResult::Ok)
        SerialCheck(result);
    GetErrorFlags();
    if (FRTSToggle) {
        // CanWrite asks the port for its pending output and so overwrites FLastError; the result
        // of the write is saved here and put back once RTS is off.
        const int errorCode = FLastError;
        // RTS may drop only after the output has drained, or the end of the data could be cut off
        // on the line.
        Flush();
        CanWrite(255);
        SetRTS(false);
        SetSerError(errorCode);
    }
    // Comes after RTS is switched off, so an exception does not leave the line on.
    ExceptCheck();
    CallStatusHook(HR_WriteCount, QString::number(written));
    return int(written);
}

void TBlockSerial::SendByte(std::uint8_t data)
{
    const char byte = char(data);
    SendBuffer(&byte, 1);
}

void TBlockSerial::SendString(const QByteArray& data)
{
    SendBuffer(data.constData(), int(data.size()));
}

// Sends four bytes, lowest first, whatever the byte order of the machine: 258 goes out as 02 01 00
// 00. RecvInteger reads the same order.
void TBlockSerial::SendInteger(std::int32_t data)
{
    const std::uint32_t value = std::uint32_t(data);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    SendString(bytes);
}

// Sends the length as four bytes and then the data, the layout RecvBlock expects; an empty block
// is four zero bytes.
void TBlockSerial::SendBlock(const QByteArray& data)
{
    SendInteger(std::int32_t(data.size()));
    SendString(data);
}

void TBlockSerial::SendStreamRaw(TStream& stream)
{
    constexpr int PieceSize = 8192;
    char piece[PieceSize];
    for (;;) {
        const qint64 count = stream.Read(piece, PieceSize);
        if (count <= 0)
            break;
        SendBuffer(piece, int(count));
        // A short piece is taken as the end of the stream. A stream of exactly 16384 bytes gives
        // two full pieces, and the third read, returning 0, ends the loop.
        if (count < PieceSize || FLastError != 0)
            break;
    }
}

void TBlockSerial::SendStream(TStream& stream)
{
    // Counted from the current position, since SendStreamRaw reads from there. The count travels
    // as a signed 32-bit number, so it must stay below 2 GiB.
    const qint64 remaining = stream.Size() - stream.Position();
    SendInteger(std::int32_t(remaining));
    if (FLastError == 0)
        SendStreamRaw(stream);
}

void TBlockSerial::SendStreamIndy(TStream& stream)
{
    const qint64 remaining = stream.Size() - stream.Position();
    // Differs from SendStream in the byte order of the length, so the receiver must use the
    // counterpart, RecvStreamIndy.
    SendInteger(std::int32_t(SwapLongBytes(std::uint32_t(remaining))));
    if (FLastError == 0)
        SendStreamRaw(stream);
}

// Reads straight from the port and passes over FLineBuffer, so mixing it with the line or packet
// readers can deliver bytes out of order.
int TBlockSerial::RecvBuffer(char* buffer, int length)
{
    if (PreTestFailing())
        return 0;
    length = qMax(length, 0);
    // The interval is charged for the length asked for, as the number received is not known yet.
    ThrottleBandwidth(length, FMaxRecvBandwidth, FRecvGate);
    SetSerError(0);
    std::size_t received = 0;
    const SerialResult result = FSerial.Read(buffer, std::size_t(length), FDeadlockTimeout, received);
    if (result != SerialResult::Ok)
        SerialCheck(result);
    GetErrorFlags();
    ExceptCheck();
    CallStatusHook(HR_ReadCount, QString::number(received));
    return int(received);
}

QByteArray TBlockSerial::RecvPacket(int timeout)
{
    QByteArray result;
    SetSerError(0);
    // Bytes left by an earlier read come first and are returned whole, without waiting and without
    // asking the port.
    if (!FLineBuffer.isEmpty()) {
        result.swap(FLineBuffer);
        return result;
    }
    int waiting = WaitingData();
    if (FLastError == 0 && waiting == 0 && CanRead(timeout))
        waiting = WaitingData();
    if (FLastError == 0 && waiting > 0) {
        // Asks for just the number of bytes already waiting, so the read need not wait for more;
        // the second resize trims the result to what came.
        result.resize(waiting);
        result.resize(qMax(RecvBuffer(result.data(), waiting), 0));
    } else if (FLastError == 0) {
        SetSerError(ErrTimeout);
    }
    ExceptCheck();
    return result;
}

// Collects length bytes by packets; surplus bytes go back to the line buffer. The bytes are
// gathered as they arrive, so a length read from the wire never reserves memory up front.
QByteArray TBlockSerial::CollectBytes(int length, int timeout)
{
    QByteArray collected;
    SetSerError(0);
    while (collected.size() < length) {
        const std::uint32_t tick = ReadMillisecondTick();
        const QByteArray packet = RecvPacket(timeout);
        if (FLastError != 0)
            break;
        collected += packet;
        // With FInterPacketTimeout each packet gets the full timeout; without it the time is
        // shared: of 1000 ms, a first packet that took 300 leaves 700.
        if (!FInterPacketTimeout && collected.size() < length) {
            timeout -= int(TickDistance(tick, ReadMillisecondTick()));
            if (timeout <= 0) {
                SetSerError(ErrTimeout);
                break;
            }
        }
    }
    // Asked for 4 bytes with 10 gathered, this returns 4 and keeps 6 for the next read.
    if (collected.size() > length) {
        FLineBuffer = collected.mid(length) + FLineBuffer;
        collected.truncate(length);
    }
    return collected;
}

// The buffer must hold length bytes. With exceptions off, the bytes gathered before an error are
// still copied and counted, unlike in RecvBufferStr.
int TBlockSerial::RecvBufferEx(char* buffer, int length, int timeout)
{
    const QByteArray collected = CollectBytes(qMax(length, 0), timeout);
    std::copy(collected.cbegin(), collected.cend(), buffer);
    ExceptCheck();
    return int(collected.size());
}

// All or nothing: an error empties the result. A length below 1 returns at once and leaves
// FLastError untouched.
QByteArray TBlockSerial::RecvBufferStr(int length, int timeout)
{
    if (length < 1)
        return {};
    QByteArray result = CollectBytes(length, timeout);
    if (FLastError != 0)
        result.clear();
    ExceptCheck();
    return result;
}

// Returns 0 on failure too, so FLastError must tell that from a received zero byte. The rest of
// the packet stays in FLineBuffer.
std::uint8_t TBlockSerial::RecvByte(int timeout)
{
    SetSerError(0);
    if (FLineBuffer.isEmpty())
        FLineBuffer = RecvPacket(timeout);
    std::uint8_t result = 0;
    if (FLastError == 0 && !FLineBuffer.isEmpty()) {
        result = std::uint8_t(FLineBuffer.at(0));
        FLineBuffer.remove(0, 1);
    }
    ExceptCheck();
    return result;
}

QByteArray TBlockSerial::RecvTerminated(int timeout, const QByteArray& terminator)
{
    if (PreTestFailing() || terminator.isEmpty())
        return {};
    SetSerError(0);
    // In this mode a lone CR or a lone LF ends a line as well; another terminator, or the mode
    // switched off, demands an exact match.
    const bool lineEndMode = FConvertLineEnd && terminator == CrLf();
    QByteArray collected;
    qsizetype position = -1; // 0-based index of the terminator found
    qsizetype terminatorLength = terminator.size();
    for (;;) {
        const std::uint32_t tick = ReadMillisecondTick();
        collected += RecvPacket(timeout);
        if (FLastError != 0)
            break;
        if (!collected.isEmpty()) {
            if (lineEndMode) {
                // The LF of a CR LF (or the CR of an LF CR) may arrive after the previous
                // line was handed out at its first character.
                if (FLastCR && collected.startsWith('\n'))
                    collected.remove(0, 1);
                if (FLastLF && collected.startsWith('\r'))
                    collected.remove(0, 1);
                FLastCR = false;
                FLastLF = false;
                QByteArray lineBreak;
                const int found = FindLineBreak(collected, lineBreak);
                if (found > 0) {
                    // FindLineBreak counts from 1 and gives 0 for none: in "AB" CR "CD" it returns
                    // 3, so position is 2 and "CD" stays for the next call.
                    position = found - 1;
                    terminatorLength = lineBreak.size();
                    FLastCR = lineBreak == "\r";
                    FLastLF = lineBreak == "\n";
                }
            } else {
                position = collected.indexOf(terminator);
            }
        }
        // The bound counts everything gathered, including bytes after the terminator; 0 turns it
        // off.
        if (FMaxLineLength != 0 && collected.size() > FMaxLineLength) {
            SetSerError(ErrMaxBuffer);
            position = -1;
            break;
        }
        if (position >= 0)
            break;
        if (!FInterPacketTimeout) {
            timeout -= int(TickDistance(tick, ReadMillisecondTick()));
            if (timeout <= 0) {
                SetSerError(ErrTimeout);
                break;
            }
        }
    }
    QByteArray result;
    if (position >= 0) {
        result = collected.left(position);
        collected.remove(0, position + terminatorLength);
    }
    // After a timeout nothing was cut, so the partial line goes back whole and the next call
    // continues it. After "ABC" CR LF "DE" only "DE" is kept.
    FLineBuffer = collected;
    ExceptCheck();
    return result;
}

QByteArray TBlockSerial::Recvstring(int timeout)
{
    QByteArray result = RecvTerminated(timeout, CrLf());
    if (FLastError != 0)
        result.clear();
    return result;
}

// Rebuilds the value from the highest byte down, so 02 01 00 00 gives 258. A failure gives 0,
// which only FLastError tells from a received 0.
std::int32_t TBlockSerial::RecvInteger(int timeout)
{
    const QByteArray bytes = RecvBufferStr(4, timeout);
    if (FLastError != 0 || bytes.size() != 4)
        return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes.at(i));
    return std::int32_t(value);
}

QByteArray TBlockSerial::RecvBlock(int timeout)
{
    const std::int32_t length = RecvInteger(timeout);
    if (FLastError != 0)
        return {};
    // A length of zero or less, as the sender may state it, gives an empty result through the
    // check in RecvBufferStr.
    return RecvBufferStr(length, timeout);
}

// Has no length to go by, so it ends only on an error, normally the timeout after the last packet;
// ErrTimeout is therefore the usual end, and it throws when exceptions are on.
void TBlockSerial::RecvStreamRaw(TStream& stream, int timeout)
{
    for (;;) {
        const QByteArray packet = RecvPacket(timeout);
        if (FLastError != 0)
            break;
        WriteTextToStream(stream, packet);
    }
}

void TBlockSerial::RecvStreamSize(TStream& stream, int timeout, std::int64_t size)
{
    constexpr std::int64_t PieceSize = 8192;
    SetSerError(0);
    while (size > 0) {
        // A size of 20000 is read as 8192, 8192 and 3616 bytes. The timeout applies to each piece,
        // and a piece that fails is not written to the stream.
        const int piece = int(qMin(size, PieceSize));
        const QByteArray bytes = RecvBufferStr(piece, timeout);
        if (FLastError != 0)
            break;
        WriteTextToStream(stream, bytes);
        size -= piece;
    }
}

void TBlockSerial::RecvStream(TStream& stream, int timeout)
{
    const std::int32_t size = RecvInteger(timeout);
    if (FLastError == 0)
        RecvStreamSize(stream, timeout, size);
}

void TBlockSerial::RecvStreamIndy(TStream& stream, int timeout)
{
    const std::int32_t size = std::int32_t(SwapLongBytes(std::uint32_t(RecvInteger(timeout))));
    if (FLastError == 0)
        RecvStreamSize(stream, timeout, size);
}

// --- state and control -------------------------------------------------------------------

int TBlockSerial::WaitingData()
{
    // Returns 0 for an error as well as for no data, so callers look at FLastError too. A
    // successful query sets that to 0, wiping an earlier error.
    if (RecordClosed())
        return 0;
    std::size_t waiting = 0;
    if (SerialCheck(FSerial.BytesWaiting(waiting)) != 0)
        return 0;
    return int(waiting);
}

int TBlockSerial::WaitingDataEx()
{
    // Gives one source or the other, not their sum: with 10 bytes buffered and 5 at the port the
    // answer is 10.
    if (!FLineBuffer.isEmpty())
        return int(FLineBuffer.size());
    return WaitingData();
}

int TBlockSerial::SendingData()
{
    if (RecordClosed())
        return 0;
    std::size_t pending = 0;
    if (SerialCheck(FSerial.OutputPending(pending)) != 0)
        return 0;
    return int(pending);
}

// Supports only EV_RXCHAR and EV_TXEMPTY; another bit or an empty mask gives false without an
// error, and so does a timeout. With both bits set the waits follow one another, each with the
// full timeout, so the call can last twice as long.
bool TBlockSerial::WaitForCommEvent(std::uint32_t mask, int timeout)
{
    SetSerError(0);
    if (mask == 0 || (mask & ~(EV_RXCHAR | EV_TXEMPTY)) != 0 || RecordClosed())
        return false;
    bool result = true;
    if (mask & EV_RXCHAR) {
        const SerialResult outcome = FSerial.WaitForInput(timeout);
        if (outcome != SerialResult::Ok && outcome != SerialResult::TimedOut)
            SerialCheck(outcome);
        result = outcome == SerialResult::Ok;
    }
    if (result && (mask & EV_TXEMPTY)) {
        const SerialResult outcome = FSerial.WaitForOutputEmpty(timeout);
        if (outcome != SerialResult::Ok && outcome != SerialResult::TimedOut)
            SerialCheck(outcome);
        result = outcome == SerialResult::Ok;
    }
    return result;
}

bool TBlockSerial::CanRead(int timeout)
{
    bool result = WaitingData() > 0;
    // After the wait the port is asked again, so true means that bytes are really there. False
    // with FLastError 0 is a plain timeout.
    if (!result && FLastError == 0) {
        WaitForCommEvent(EV_RXCHAR, timeout);
        if (FLastError == 0)
            result = WaitingData() > 0;
    }
    if (result)
        CallStatusHook(HR_CanRead, QString());
    return result;
}

bool TBlockSerial::CanReadEx(int timeout)
{
    if (!FLineBuffer.isEmpty())
        return true;
    return CanRead(timeout);
}

// True only once no output is pending at all, not merely when there is room for more.
bool TBlockSerial::CanWrite(int timeout)
{
    bool result = SendingData() == 0 && FLastError == 0;
    if (!result && FLastError == 0)
        result = WaitForCommEvent(EV_TXEMPTY, timeout);
    if (result)
        CallStatusHook(HR_CanWrite, QString());
    return result;
}

void TBlockSerial::Purge()
{
    if (FSerial.IsOpen())
        FSerial.Purge(true, true);
    // Bytes already taken from the port are dropped as well, even when the port is closed.
    FLineBuffer.clear();
}

void TBlockSerial::Flush()
{
    // Waits at most FDeadlockTimeout and ignores the outcome, so FLastError stays as it was.
    if (FSerial.IsOpen())
        FSerial.Drain(FDeadlockTimeout);
}

// Writes no settings to the port: FRTSToggle makes SendBuffer switch the line itself. Turning it
// on drops RTS at once, so the line is off until the next send.
void TBlockSerial::EnableRTSToggle(bool value)
{
    FDcb.Flags &= ~dcb_RtsControlMask;
    FDcb.Flags |= value ? dcb_RtsControlToggle : dcb_RtsControlEnable;
    FRTSToggle = value;
    if (value)
        SetRTS(false);
}

int TBlockSerial::ModemStatus()
{
    SerialModemLines lines;
    int word = 0;
    // A closed port or a failed read gives 0, so the four queries below answer false then. CTS and
    // DSR both on give 0x30.
    if (FSerial.IsOpen() && FSerial.ReadModemLines(lines) == SerialResult::Ok) {
        word = (lines.clearToSend ? 0x10 : 0) | (lines.dataSetReady ? 0x20 : 0) | (lines.ring ? 0x40 : 0)
            | (lines.carrierDetect ? 0x80 : 0);
    }
    FModemWord = word;
    return word;
}

bool TBlockSerial::CTS() { return ModemStatus() & 0x10; }
bool TBlockSerial::DSR() { return ModemStatus() & 0x20; }
bool TBlockSerial::Ring() { return ModemStatus() & 0x40; }
bool TBlockSerial::Carrier() { return ModemStatus() & 0x80; }

void TBlockSerial::SetDTR(bool value)
{
    if (FSerial.IsOpen())
        FSerial.SetDataTerminalReady(value);
}

void TBlockSerial::SetRTS(bool value)
{
    // Does nothing on a closed port and records no error, which lets EnableRTSToggle be called
    // before Connect.
    if (FSerial.IsOpen())
        FSerial.SetRequestToSend(value);
}

void TBlockSerial::SetBreak(int duration)
{
    if (RecordClosed()) {
        ExceptCheck();
        return;
    }
    SerialCheck(FSerial.SetBreak(true));
    SleepMilliseconds(duration);
    // The break is released before ExceptCheck may throw, and this result is not recorded, so the
    // error kept is that of switching it on.
    FSerial.SetBreak(false);
    ExceptCheck();
}

// Sends one command and gathers answer lines until a final one or an error. FATResult is true only
// after a success line; a timeout leaves it false. The final line is part of the result.
QByteArray TBlockSerial::ModemDialogue(const QByteArray& value, int timeout, bool connecting)
{
    FATResult = false;
    QByteArray result;
    const bool savedConvertLineEnd = FConvertLineEnd;
    FConvertLineEnd = true;
    SendString(value + '\r');
    while (FLastError == 0) {
        // Every line gets the full timeout, so a modem that keeps sending lines can hold this loop
        // much longer than one timeout.
        const QByteArray line = Recvstring(timeout);
        if (FLastError != 0)
            break;
        // A modem may echo the command; that line is left out, so "AT" answered by "AT" and "OK"
        // gives just "OK" and a line end.
        if (line != value)
            result += line + CrLf();
        if (connecting) {
            // Only the start is compared, because modems may add the speed, as in "CONNECT 9600".
            // An "OK" does not end the wait while connecting.
            if (line.startsWith("CONNECT")) {
                FATResult = true;
                break;
            }
            if (line == "NO CARRIER" || line == "ERROR" || line == "BUSY" || line == "NO DIALTONE")
                break;
        } else {
            if (line == "OK") {
                FATResult = true;
                break;
            }
            if (line == "ERROR")
                break;
        }
    }
    FConvertLineEnd = savedConvertLineEnd;
    return result;
}

QByteArray TBlockSerial::ATCommand(const QByteArray& value)
{
    return ModemDialogue(value, FAtTimeout, false);
}

QByteArray TBlockSerial::ATConnect(const QByteArray& value)
{
    // Dialling and answering take far longer than a command: an FAtTimeout of 1000 ms allows 90
    // seconds for each line.
    return ModemDialogue(value, FAtTimeout * 90, true);
}
