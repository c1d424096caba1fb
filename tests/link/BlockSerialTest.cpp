// TBlockSerial against a pseudo-terminal: the test holds the master side and plays the board.
#include "link/PtyPeer.h"
#include "link/blockser.h"
#include "link/textutil.h"
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds the expected text with the same strerror call and local 8-bit decoding at run time, so
// the comparisons hold whatever language or C library the host uses for its messages.
QString OsText(int osError)
{
    return QString::fromLocal8Bit(std::strerror(osError));
}

// Gives each test its own pty pair with the port already connected to the slave end. The ASSERTs
// in SetUp are fatal, so when the pair cannot be made or the connect fails, googletest skips the
// test body instead of running it on a dead port.
class BlockSerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Peer.IsValid());
        Port.Connect(Peer.SlavePath());
        ASSERT_EQ(Port.LastError(), 0) << Port.LastErrorDesc().toStdString();
        ASSERT_TRUE(Port.InstanceActive());
    }

    // Milliseconds a call took.
    template <typename Call>
    std::uint32_t Timed(Call call)
    {
        // The result of the call is dropped here, so callers pass a lambda that stores what they
        // need in a captured variable.
        const std::uint32_t start = ReadMillisecondTick();
        call();
        return TickDistance(start, ReadMillisecondTick());
    }

    // Declared before Port, so it is built first and destroyed last: the master side still exists
    // while the port's destructor runs. Swapping the two members would turn each teardown into a
    // hang-up.
    PtyPeer Peer;
    TBlockSerial Port;
};

// A time-out must not lose what has arrived. "AB" has no CR, so the call returns nothing and "AB"
// stays in the line buffer; "X\rY" then completes it to "ABX" and leaves "Y" for the next call.
TEST_F(BlockSerialTest, PartialLineWaitsInTheLineBufferUntilItsTerminatorArrives)
{
    ASSERT_TRUE(Peer.Write("AB"));
    QByteArray line;
    const std::uint32_t elapsed = Timed([&] { line = Port.RecvTerminated(100, "\r"); });
    EXPECT_EQ(line, QByteArray());
    EXPECT_EQ(Port.LastError(), ErrTimeout);
    EXPECT_EQ(Port.LastErrorDesc(), QStringLiteral("Timeout during operation"));
    EXPECT_EQ(Port.LineBuffer(), QByteArray("AB"));
    // The lower bound sits a little under the 100 ms time-out to allow for coarse ticks; the upper
    // one is wide so that a busy machine does not fail the test.
    EXPECT_GE(elapsed, 90u);
    EXPECT_LT(elapsed, 2000u);

    ASSERT_TRUE(Peer.Write("X\rY"));
    EXPECT_EQ(Port.RecvTerminated(100, "\r"), QByteArray("ABX"));
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_EQ(Port.LineBuffer(), QByteArray("Y"));
}

TEST_F(BlockSerialTest, TwoLinesInOneReadComeOutOneByOne)
{
    ASSERT_TRUE(Peer.Write("+FOUND:160,3\r+FOUND:161,0\r"));
    // Let both lines reach the driver so that one read takes them together.
    ASSERT_TRUE(Port.CanRead(1000));
    // CanRead may return on the first byte, so this polls for up to 100 x 5 ms until both 13-byte
    // lines (26 bytes) are queued. If they came in separate reads, the line buffer check below
    // would fail.
    for (int i = 0; i < 100 && Port.WaitingData() < 26; ++i)
        SleepMilliseconds(5);
    EXPECT_EQ(Port.RecvTerminated(100, "\r"), QByteArray("+FOUND:160,3"));
    EXPECT_EQ(Port.LineBuffer(), QByteArray("+FOUND:161,0\r"));
    // An empty driver queue proves that the second line can come only from the line buffer.
    EXPECT_EQ(Port.WaitingData(), 0);
    EXPECT_TRUE(Port.CanReadEx(0)); // the line buffer counts, though the driver is empty
    EXPECT_EQ(Port.RecvTerminated(100, "\r"), QByteArray("+FOUND:161,0"));
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_EQ(Port.LineBuffer(), QByteArray());
    EXPECT_FALSE(Port.CanReadEx(0));
}

// With conversion on, CR, LF, CR LF and LF CR each end one line, whatever terminator is passed.
// The hard case is the pair split over two reads: "one" is returned at its CR, and the LF that
// opens the next write must be swallowed as the other half of that pair, or an empty line would
// appear before "two".
TEST_F(BlockSerialTest, ConvertLineEndAcceptsEveryLineBreak)
{
    Port.SetConvertLineEnd(true);
    // A CR whose LF arrives with the next read, then LF, LF CR and CR LF endings.
    ASSERT_TRUE(Peer.Write("one\r"));
    EXPECT_EQ(Port.RecvTerminated(100, "\r\n"), QByteArray("one"));
    ASSERT_TRUE(Peer.Write("\ntwo\nthree\n\rfour\r\nfive\r"));
    for (const char* expected : {"two", "three", "four", "five"})
        EXPECT_EQ(Port.RecvTerminated(100, "\r\n"), QByteArray(expected));
    EXPECT_EQ(Port.LastError(), 0);
    // A time-out here, not just an empty result, shows that no stray empty line was left over: an
    // empty line would also return nothing, but with error 0.
    EXPECT_EQ(Port.Recvstring(50), QByteArray());
    EXPECT_EQ(Port.LastError(), ErrTimeout);
}

// With conversion off, the lone LF after "a" is ordinary data, and only the full CR LF pair ends
// the line.
TEST_F(BlockSerialTest, WithoutConvertLineEndOnlyTheExactTerminatorCounts)
{
    ASSERT_TRUE(Peer.Write("a\nb\r\n"));
    EXPECT_EQ(Port.RecvTerminated(100, "\r\n"), QByteArray("a\nb"));
}

// Six bytes without a CR exceed the limit of 4, so the call fails with ErrMaxBuffer. The line is
// not cut to the limit: all six bytes stay in the line buffer.
TEST_F(BlockSerialTest, MaxLineLengthEndsAnOverlongLine)
{
    Port.SetMaxLineLength(4);
    ASSERT_TRUE(Peer.Write("123456"));
    EXPECT_EQ(Port.RecvTerminated(100, "\r"), QByteArray());
    EXPECT_EQ(Port.LastError(), ErrMaxBuffer);
    EXPECT_EQ(Port.LineBuffer(), QByteArray("123456"));
}

// A peer that sends one byte every 20 ms for about a second, never a terminator.
class TricklingPeer {
public:
    explicit TricklingPeer(PtyPeer& peer)
        : FThread([this, &peer] {
            // 50 rounds of 20 ms give at least 1000 ms of traffic unless FStop ends it sooner. The
            // gaps are far shorter than the 150 ms time-out used by the tests.
            for (int i = 0; i < 50 && !FStop; ++i) {
                peer.Write("x");
                SleepMilliseconds(20);
            }
        })
    {
    }
    ~TricklingPeer()
    {
        // The flag must be set before the join, or the join would wait for the rest of the second.
        // The join itself is required because destroying a joinable std::thread terminates the
        // program, and it also ends the use of the captured peer.
        FStop = true;
        FThread.join();
    }

private:
    // Must stay above FThread: members are initialised in declaration order, and the thread reads
    // this flag as soon as it starts.
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Each byte restarts the 150 ms wait. With bytes about 20 ms apart the call cannot time out during
// the trickle, so it ends about 150 ms after the last byte, at roughly 1.1 s.
TEST_F(BlockSerialTest, InterPacketTimeoutCountsFromTheLastByte)
{
    std::uint32_t elapsed = 0;
    {
        TricklingPeer trickle(Peer);
        elapsed = Timed([&] { Port.RecvTerminated(150, "\r"); });
    }
    EXPECT_EQ(Port.LastError(), ErrTimeout);
    EXPECT_GE(elapsed, 900u); // it waited until the bytes stopped coming
    // The number of bytes is not fixed, so this checks only that nothing but x got into the
    // buffer.
    EXPECT_EQ(Port.LineBuffer().count('x'), Port.LineBuffer().size());
}

// The same trickle, but now the 150 ms run from the start of the call. The 700 ms bound lies well
// below the second for which bytes keep coming, so a wait restarted by each byte would exceed it.
TEST_F(BlockSerialTest, WithoutInterPacketTimeoutTheTimeOutIsOverall)
{
    Port.SetInterPacketTimeout(false);
    std::uint32_t elapsed = 0;
    {
        TricklingPeer trickle(Peer);
        elapsed = Timed([&] { Port.RecvTerminated(150, "\r"); });
    }
    EXPECT_EQ(Port.LastError(), ErrTimeout);
    EXPECT_LT(elapsed, 700u);
    EXPECT_FALSE(Port.LineBuffer().isEmpty()); // nothing received is lost
}

// The refused second Connect must leave the existing handle usable, which the "ping" line proves
// by travelling through it afterwards.
TEST_F(BlockSerialTest, SecondConnectFailsAndKeepsThePortOpen)
{
    Port.Connect(Peer.SlavePath());
    EXPECT_EQ(Port.LastError(), ErrAlreadyInUse);
    EXPECT_EQ(Port.LastErrorDesc(), QStringLiteral("Instance already in use"));
    EXPECT_TRUE(Port.InstanceActive());
    ASSERT_TRUE(Peer.Write("ping\r"));
    EXPECT_EQ(Port.RecvTerminated(100, "\r"), QByteArray("ping"));
}

TEST_F(BlockSerialTest, BytesPassUnchangedBothWays)
{
    // All 256 values include NUL, CR, LF, Ctrl-C and the XON/XOFF codes, which a tty in its usual
    // text mode would translate, act on or drop.
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte += char(value);

    Port.SendString(everyByte);
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_EQ(Peer.Read(256, 2000), everyByte);

    ASSERT_TRUE(Peer.Write(everyByte));
    EXPECT_EQ(Port.RecvBufferStr(256, 200), everyByte);
    EXPECT_EQ(Port.LastError(), 0);
}

TEST_F(BlockSerialTest, SendFramingHelpers)
{
    Port.SendString("AT\r");
    Port.SendByte(0xFF);
    Port.SendInteger(0x01020304);
    Port.SendBlock("xy");
    // 3 + 1 + 4 + 4 + 2 = 14 bytes. SendInteger puts the least significant byte first, and
    // SendBlock prefixes its data with a four-byte length in the same order. The explicit size is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(Peer.Read(14, 2000), QByteArray("AT\r\xFF\x04\x03\x02\x01\x02\x00\x00\x00xy", 14));
}

TEST_F(BlockSerialTest, ReceiveHelpers)
{
    // The explicit sizes keep the zero bytes. The last literal is split in two because
    // "\x00abcdef" would be read as one long hex escape, a to f being hex digits.
    ASSERT_TRUE(Peer.Write(QByteArray("\x05\x00\x00\x00hello", 9) + "Z" + QByteArray("\x03\x00\x00\x00" "abcdef", 10)));
    EXPECT_EQ(Port.RecvInteger(200), 5);
    EXPECT_EQ(Port.RecvBufferStr(5, 200), QByteArray("hello"));
    EXPECT_EQ(Port.RecvByte(200), 'Z');
    // The length prefix says 3, so only "abc" is returned although "def" came along behind it.
    EXPECT_EQ(Port.RecvBlock(200), QByteArray("abc"));
    EXPECT_EQ(Port.LineBuffer(), QByteArray("def")); // surplus of the last packet
    char buffer[8] = {};
    // These three bytes come from the line buffer, since the peer has sent nothing more.
    EXPECT_EQ(Port.RecvBufferEx(buffer, 3, 200), 3);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("def"));

    // A time-out returns 0, the same as a received zero byte, so callers have to look at LastError
    // to tell them apart.
    EXPECT_EQ(Port.RecvByte(50), 0);
    EXPECT_EQ(Port.LastError(), ErrTimeout);
    EXPECT_EQ(Port.RecvPacket(50), QByteArray());
    EXPECT_EQ(Port.LastError(), ErrTimeout);
}

// Bytes 0, 1, 2, ... of the given length.
QByteArray Pattern(int length)
{
    QByteArray bytes(length, '\0');
    // The i / 256 term shifts each run of 256 bytes: index 0 gives 0, while index 256 gives 1792 +
    // 1, whose low byte is 1. A transfer that lost or repeated a 256-byte chunk would therefore
    // not compare equal.
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 7 + i / 256);
    return bytes;
}

TEST_F(BlockSerialTest, SendStreamSendsTheRemainingBytesAfterTheirSize)
{
    const QByteArray content = Pattern(20000);
    TMemoryStream stream;
    stream.WriteBuffer(content);
    // Moving to 100 leaves 20000 - 100 = 19900 bytes, and the size sent first must count these,
    // not the whole stream.
    stream.SetPosition(100);
    QByteArray received;
    // The peer reads while the port sends, so the transfer does not depend on the pty being able
    // to hold all 19904 bytes. The join has to come before the comparison because the thread
    // writes received.
    std::thread reader([&] { received = Peer.Read(4 + 19900, 5000); });
    Port.SendStream(stream);
    reader.join();
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_EQ(received, QByteArray("\xBC\x4D\x00\x00", 4) + content.mid(100)); // 19900 = 0x4DBC
}

TEST_F(BlockSerialTest, RecvStreamReadsItsSizeThenTheBytes)
{
    const QByteArray content = Pattern(10000);
    // The writer runs beside the receive calls, as 10 KB may not fit into the pty at once. Until
    // the join only EXPECT is used: an ASSERT would return early and destroy a joinable thread.
    std::thread writer([&] {
        Peer.Write(QByteArray("\x10\x27\x00\x00", 4) + content);           // 10000, least significant first
        Peer.Write(QByteArray("\x00\x00\x00\x05", 4) + "hello" + "rest"); // 5, most significant first
    });
    TMemoryStream stream;
    Port.RecvStream(stream, 1000);
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_EQ(stream.Bytes(), content);

    TMemoryStream indy;
    Port.RecvStreamIndy(indy, 1000);
    // Joining here means "rest" has been written before the raw read starts its short 50 ms wait.
    writer.join();
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_EQ(indy.Bytes(), QByteArray("hello"));

    TMemoryStream raw;
    // The raw form has no size to go by and reads until the line goes quiet. ErrTimeout is thus
    // its normal end, and the bytes received before it are kept in the stream.
    Port.RecvStreamRaw(raw, 50);
    EXPECT_EQ(Port.LastError(), ErrTimeout);
    EXPECT_EQ(raw.Bytes(), QByteArray("rest"));
}

// Three of five bytes are not handed out as a short result: the caller gets either the full count
// or nothing. Asking for 0 bytes gives an empty array.
TEST_F(BlockSerialTest, RecvBufferStrIsEmptyWhenTheBytesDoNotAllCome)
{
    ASSERT_TRUE(Peer.Write("abc"));
    EXPECT_EQ(Port.RecvBufferStr(5, 100), QByteArray());
    EXPECT_EQ(Port.LastError(), ErrTimeout);
    EXPECT_EQ(Port.RecvBufferStr(0, 100), QByteArray());
}

TEST_F(BlockSerialTest, StalledWriteEndsAfterTheDeadlockTimeout)
{
    // The peer reads nothing, so the line's buffers fill up and the write cannot finish.
    Port.SetDeadlockTimeout(200);
    // 4 MiB is far more than a pty buffers, so the write is certain to stall.
    const QByteArray block(4 * 1024 * 1024, 'w');
    int written = 0;
    const std::uint32_t elapsed = Timed([&] { written = Port.SendBuffer(block.constData(), int(block.size())); });
    // Even on a time-out SendBuffer returns how many bytes went out, here more than none and fewer
    // than all.
    EXPECT_EQ(Port.LastError(), ErrTimeout);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, block.size());
    EXPECT_GE(elapsed, 190u);
    EXPECT_LT(elapsed, 3000u);
}

TEST_F(BlockSerialTest, ConfigSetsTheLine)
{
    // A pty keeps the rate, stop bits, flow control and parity checking it is given (it always
    // reports 8 data bits without parity generation, so those are not checked here).
    Port.Config(115200, 8, QLatin1Char('E'), 0, false, false);
    ASSERT_EQ(Port.LastError(), 0) << Port.LastErrorDesc().toStdString();
    // Clearing the stored DCB first proves that the values checked next were read back from the
    // device and are not what Config left in the object.
    Port.SetDCB(TDCB{});
    ASSERT_TRUE(Port.GetCommState());
    EXPECT_EQ(Port.DCB().BaudRate, 115200u);
    EXPECT_EQ(Port.DCB().ByteSize, 8);
    EXPECT_EQ(Port.DCB().StopBits, 0);
    EXPECT_TRUE(Port.DCB().Flags & dcb_ParityCheck);
    EXPECT_FALSE(Port.DCB().Flags & dcb_OutX);
    EXPECT_FALSE(Port.DCB().Flags & dcb_OutxCtsFlow);

    // Reverses each setting of the first call, and the lower-case letter shows that the parity
    // code is accepted in either case. The last two arguments show up as dcb_OutX and
    // dcb_OutxCtsFlow.
    Port.Config(9600, 7, QLatin1Char('m'), 2, true, true);
    ASSERT_EQ(Port.LastError(), 0) << Port.LastErrorDesc().toStdString();
    Port.SetDCB(TDCB{});
    ASSERT_TRUE(Port.GetCommState());
    EXPECT_EQ(Port.DCB().BaudRate, 9600u);
    EXPECT_EQ(Port.DCB().StopBits, 2);
    EXPECT_TRUE(Port.DCB().Flags & dcb_ParityCheck);
    EXPECT_TRUE(Port.DCB().Flags & dcb_OutX);
    EXPECT_TRUE(Port.DCB().Flags & dcb_OutxCtsFlow);

    // Going back to plain settings shows that Config also clears the parity and flow control flags
    // that the previous call had set.
    Port.Config(115200, 8, QLatin1Char('N'), 0, false, false);
    ASSERT_TRUE(Port.GetCommState());
    EXPECT_EQ(Port.DCB().BaudRate, 115200u);
    EXPECT_FALSE(Port.DCB().Flags & dcb_ParityCheck);
    EXPECT_FALSE(Port.DCB().Flags & dcb_OutX);
    EXPECT_FALSE(Port.DCB().Flags & dcb_OutxCtsFlow);

    // A rate outside the standard set and a data size of 9 bits are both refused with EINVAL.
    Port.Config(12345, 8, QLatin1Char('N'), 0, false, false);
    EXPECT_EQ(Port.LastError(), EINVAL);
    Port.Config(9600, 9, QLatin1Char('N'), 0, false, false);
    EXPECT_EQ(Port.LastError(), EINVAL);
}

TEST_F(BlockSerialTest, ConfigKeepsBytesRaw)
{
    // Line settings never bring back the tty's text processing (CR to LF, echo).
    Port.Config(115200, 8, QLatin1Char('N'), 0, false, false);
    ASSERT_TRUE(Peer.Write("a\rb\n"));
    EXPECT_EQ(Port.RecvBufferStr(4, 500), QByteArray("a\rb\n"));
    // With echo on, the tty would send the received bytes back to the master, so 50 ms of silence
    // shows it is off.
    EXPECT_EQ(Peer.Read(1, 50), QByteArray());
}

// A pty has no modem wires, so the inputs read as off and the status as 0, while setting DTR, RTS
// or a break must not leave an error behind.
TEST_F(BlockSerialTest, PtyHasNoModemLinesAndThatIsNoError)
{
    Port.SetDTR(true);
    Port.SetRTS(false);
    EXPECT_FALSE(Port.CTS());
    EXPECT_FALSE(Port.DSR());
    EXPECT_FALSE(Port.Ring());
    EXPECT_FALSE(Port.Carrier());
    EXPECT_EQ(Port.ModemStatus(), 0);
    Port.SetBreak(1);
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_TRUE(Port.CanWrite(100));
    EXPECT_EQ(Port.SendingData(), 0);
}

// Closing the master hangs up the slave. Reading, querying and sending must each report ENODEV,
// whichever is tried, and closing the port afterwards clears the error and resets the handle to
// -1.
TEST_F(BlockSerialTest, HangUpMeansThePortIsGone)
{
    Peer.Close();
    QByteArray packet;
    const std::uint32_t elapsed = Timed([&] { packet = Port.RecvPacket(2000); });
    EXPECT_EQ(packet, QByteArray());
    EXPECT_EQ(Port.LastError(), ENODEV);
    EXPECT_EQ(Port.LastErrorDesc(), OsText(ENODEV));
    EXPECT_LT(elapsed, 1000u); // noticed at once, not after the time-out
    EXPECT_FALSE(Port.GetCommState());
    EXPECT_EQ(Port.LastError(), ENODEV);
    Port.SendString("AT\r");
    EXPECT_EQ(Port.LastError(), ENODEV);
    EXPECT_FALSE(Port.CanReadEx(10));
    Port.CloseSocket();
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_FALSE(Port.InstanceActive());
    EXPECT_EQ(Port.Handle(), -1);
}

TEST_F(BlockSerialTest, StatusHookReportsTransfersAndClose)
{
    QStringList events;
    Port.OnStatus = [&](TObject* sender, THookSerialReason reason, const QString& value) {
        EXPECT_EQ(sender, &Port);
        events << QStringLiteral("%1:%2").arg(int(reason)).arg(value);
    };
    Port.SendString("abc");
    ASSERT_TRUE(Peer.Write("xy"));
    // Waits up to 200 x 5 ms for both bytes; read separately, they would be reported as two events
    // of 1 instead of one event of 2.
    for (int i = 0; i < 200 && Port.WaitingData() < 2; ++i)
        SleepMilliseconds(5);
    EXPECT_EQ(Port.RecvPacket(500), QByteArray("xy"));
    ASSERT_TRUE(Peer.Write("z"));
    EXPECT_TRUE(Port.CanRead(500));
    Port.CloseSocket();
    Port.OnStatus = nullptr; // the handler's list ends with this test, the port with the fixture
    // The whole list is compared, so order counts and an extra event fails the test. The
    // WaitingData polling above must therefore raise none, and HR_CanRead carries an empty value.
    const QStringList expected = {
        QStringLiteral("%1:3").arg(HR_WriteCount),
        QStringLiteral("%1:2").arg(HR_ReadCount),
        QStringLiteral("%1:").arg(HR_CanRead),
        QStringLiteral("%1:%2").arg(HR_SerialClose).arg(Peer.SlavePath()),
    };
    EXPECT_EQ(events, expected);
}

TEST(BlockSerial, StatusHookReportsConnect)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.IsValid());
    QStringList events; // outlives the port, whose destructor reports the close too
    TBlockSerial port;
    port.OnStatus = [&](TObject*, THookSerialReason reason, const QString& value) {
        events << QStringLiteral("%1:%2").arg(int(reason)).arg(value);
    };
    port.Connect(peer.SlavePath());
    EXPECT_EQ(events, QStringList{QStringLiteral("%1:%2").arg(HR_Connect).arg(peer.SlavePath())});
}

// The first block goes out at once and books 100 ms of line time. The second must wait for what is
// left of it, so there is exactly one HR_Wait, whose value in milliseconds is at most 100.
TEST_F(BlockSerialTest, BandwidthLimitSpacesTransfers)
{
    QStringList waits;
    Port.OnStatus = [&](TObject*, THookSerialReason reason, const QString& value) {
        if (reason == HR_Wait)
            waits << value;
    };
    Port.SetMaxBandwidth(1000); // bytes per second: 100 bytes take 100 ms
    const QByteArray block(100, 'b');
    const std::uint32_t elapsed = Timed([&] {
        Port.SendString(block);
        Port.SendString(block);
    });
    Port.OnStatus = nullptr;
    EXPECT_EQ(Port.LastError(), 0);
    EXPECT_GE(elapsed, 90u);
    // Fatal on purpose: first() on an empty list is not allowed.
    ASSERT_EQ(waits.size(), 1);
    EXPECT_GT(waits.first().toInt(), 50);
    EXPECT_LE(waits.first().toInt(), 100);
    EXPECT_EQ(Peer.Read(200, 2000), block + block);
}

TEST_F(BlockSerialTest, RaiseExceptTurnsErrorsIntoExceptions)
{
    Port.SetRaiseExcept(true);
    try {
        Port.RecvPacket(10);
        // Reached only when RecvPacket returns normally. An exception of another type passes the
        // handler and is reported by googletest as a failure.
        FAIL() << "no exception";
    } catch (const EBlockSerError& error) {
        EXPECT_EQ(error.ErrorCode(), ErrTimeout);
        EXPECT_EQ(error.ErrorMessage(), QStringLiteral("Timeout during operation"));
        EXPECT_EQ(error.Message(), QStringLiteral("Communication error 9997: Timeout during operation"));
    }
}

// The lock also works between two instances in one process. The refused instance keeps no handle,
// and it can connect as soon as the first has closed.
TEST(BlockSerial, ExclusiveOpen)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.IsValid());
    TBlockSerial first;
    first.Connect(peer.SlavePath());
    ASSERT_EQ(first.LastError(), 0);

    TBlockSerial second;
    second.Connect(peer.SlavePath());
    EXPECT_EQ(second.LastError(), ErrAlreadyOwned);
    EXPECT_EQ(second.LastErrorDesc(), QStringLiteral("Port owned by other process"));
    EXPECT_FALSE(second.InstanceActive());
    EXPECT_EQ(second.Handle(), -1);

    first.CloseSocket();
    second.Connect(peer.SlavePath());
    EXPECT_EQ(second.LastError(), 0);
    EXPECT_TRUE(second.InstanceActive());
}

TEST(BlockSerial, PortsThatCannotBeOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plainFile = folder.filePath(QStringLiteral("not-a-port"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The two cases fail at different stages: the missing path cannot be opened at all, while the
    // plain file opens but is no terminal. Both give the system's own error code, and neither may
    // leave a handle behind.
    struct Case {
        QString name;
        int errorCode;
    };
    const Case cases[] = {
        {folder.filePath(QStringLiteral("missing")), ENOENT},
        {plainFile, ENOTTY},
    };
    for (const Case& c : cases) {
        TBlockSerial port;
        port.Connect(c.name);
        EXPECT_EQ(port.LastError(), c.errorCode) << c.name.toStdString();
        EXPECT_EQ(port.LastErrorDesc(), OsText(c.errorCode)) << c.name.toStdString();
        EXPECT_FALSE(port.InstanceActive());
        EXPECT_EQ(port.Handle(), -1);
    }
}

TEST(BlockSerial, PortWithoutPermission)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.IsValid());
    const QByteArray path = peer.SlavePath().toLocal8Bit();
    ASSERT_EQ(::chmod(path.constData(), 0600), 0);
    // A user other than the owner tries to open it; as root the child becomes "nobody", since
    // root may open any device.
    if (::geteuid() != 0) {
        // Without root the child keeps the owner's identity, which 0600 would let in, so all
        // permission bits are removed.
        ASSERT_EQ(::chmod(path.constData(), 0), 0);
    }
    // The attempt runs in a child process so that giving up root does not affect the remaining
    // tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, since setgid is no longer permitted once the root user id
        // is gone. Exit code 2 tells this setup failure apart from a wrong result, which is 1.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        TBlockSerial port;
        // Assertions failing in the child would not reach the parent's test result, so the outcome
        // travels as the exit code. _exit also skips the exit handlers and stream flushing
        // inherited from the test process.
        port.Connect(peer.SlavePath());
        const bool refused = port.LastError() == EACCES && port.LastErrorDesc() == OsText(EACCES)
            && !port.InstanceActive();
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, not when a signal ended the child.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(BlockSerial, ComNamesResolveToDevicePaths)
{
    TBlockSerial port;
    // COM names count from 1 and ttyS devices from 0, hence 250 becomes 249. The high number makes
    // it likely that no such device exists; path and number are set even though the connect fails.
    port.Connect(QStringLiteral("COM250"));
    EXPECT_EQ(port.Device(), QStringLiteral("/dev/ttyS249"));
    EXPECT_EQ(port.PortNumber(), 249);
    EXPECT_EQ(port.LastError(), ENOENT);
}

TEST(BlockSerial, ClosedInstance)
{
    TBlockSerial port;
    EXPECT_EQ(port.GetVersion(), QStringLiteral("BlockSer 7.6.0"));
    EXPECT_EQ(port.DeadlockTimeout(), 30000);
    EXPECT_EQ(port.SizeRecvBuffer(), 4096);
    EXPECT_TRUE(port.InterPacketTimeout());
    EXPECT_EQ(port.Handle(), -1);

    port.SendString("x");
    EXPECT_EQ(port.LastError(), ErrPortNotOpen);
    EXPECT_EQ(port.LastErrorDesc(), QStringLiteral("Instance not yet connected"));
    // Closing a port that was never open is no error and resets the code to 0, so the
    // ErrPortNotOpen seen next must come from RecvPacket itself.
    port.CloseSocket();
    EXPECT_EQ(port.LastError(), 0);
    EXPECT_EQ(port.RecvPacket(10), QByteArray());
    EXPECT_EQ(port.LastError(), ErrPortNotOpen);
    port.Config(115200, 8, QLatin1Char('N'), 0, false, false);
    EXPECT_EQ(port.LastError(), ErrPortNotOpen);
    EXPECT_EQ(port.RecvTerminated(10, "\r"), QByteArray());
    EXPECT_EQ(port.LastError(), ErrPortNotOpen);
}

TEST(BlockSerial, TestDsrRefusesAPortWithoutTheLine)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.IsValid());
    TBlockSerial port;
    // Must be set before Connect, which does the check. The pty reports DSR as off, so the connect
    // is refused and the handle already opened is given up.
    port.SetTestDSR(true);
    port.Connect(peer.SlavePath());
    EXPECT_EQ(port.LastError(), ErrNoDeviceAnswer);
    EXPECT_EQ(port.LastErrorDesc(), QStringLiteral("No device answer detected"));
    EXPECT_FALSE(port.InstanceActive());
    EXPECT_EQ(port.Handle(), -1);
}

TEST(BlockSerial, ErrorTexts)
{
    struct Case {
        int code;
        const char* text;
    };
    // The codes are written as plain numbers, so the test also pins the numeric values that
    // callers may see.
    const Case cases[] = {
        {0, "OK"},
        {9991, "Port owned by other process"},
        {9992, "Instance already in use"},
        {9993, "Wrong parameter at call"},
        {9994, "Instance not yet connected"},
        {9995, "No device answer detected"},
        {9996, "Maximal buffer length exceeded"},
        {9997, "Timeout during operation"},
        {9998, "Reading of data failed"},
        {9999, "Receive framing error"},
        {10000, "Receive Overrun Error"},
        {10001, "Receive Queue overflow"},
        {10002, "Receive Parity Error"},
        {10003, "Tranceive Queue is full"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBlockSerial::GetErrorDesc(c.code), QString::fromLatin1(c.text)) << c.code;
    // Codes outside the library's own table fall through to the system's message.
    EXPECT_EQ(TBlockSerial::GetErrorDesc(ENOENT), OsText(ENOENT));
    EXPECT_EQ(TBlockSerial::GetErrorDesc(EACCES), OsText(EACCES));
}

TEST(BlockSerial, ModemDialogue)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.IsValid());
    TBlockSerial port;
    port.Connect(peer.SlavePath());
    ASSERT_EQ(port.LastError(), 0);
    port.SetAtTimeout(200);
    // Started after the last ASSERT, because an early return would destroy a joinable thread. It
    // replies only to the exact five bytes "ATI3" plus CR, so a wrongly framed command gets
    // silence and the dialogue ends on its time-out.
    std::thread modem([&peer] {
        if (peer.Read(5, 2000) == "ATI3\r")
            peer.Write("ATI3\r\nWirelook 1.0\r\nOK\r\n");
    });
    const QByteArray answer = port.ATCommand("ATI3");
    modem.join();
    EXPECT_TRUE(port.ATResult());
    // The first line, the modem's echo of the command, is dropped; the remaining lines keep their
    // CR LF, including the final OK that makes ATResult true.
    EXPECT_EQ(answer, QByteArray("Wirelook 1.0\r\nOK\r\n"));
    EXPECT_FALSE(port.ConvertLineEnd()); // restored after the dialogue
}

} // namespace
