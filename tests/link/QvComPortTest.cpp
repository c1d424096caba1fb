// The serial link component against the fake board on a pty, with its real worker thread
// and UI dispatch: framing both ways, connecting and disconnecting, unplugging, failures.
#include "link/QvComPort.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Properties.h"
#include "platform/os/SerialPortMap.h"
#include "platform/rtl/Classes.h"
#include "support/fakeboard/FakeBoard.h"
#include "link/textutil.h"
#include "support/PumpUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

namespace {

// Dispatches messages until condition holds or timeoutMs passed; returns the condition.
// Dispatches messages for ms milliseconds (a stretch the test itself needs, such as a pause
// on the line).
void PumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Each wait gets only the time that is left, so a wait that returns early leads to another and
    // the total stays near ms.
    while (clock.elapsed() < ms)
        WaitPumpingMessages(int(ms - clock.elapsed()));
}

// The threads of this process.
int ThreadCount()
{
    // Linux lists each thread of the process as a directory here. The two dot entries are left out
    // because they would be counted as threads.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QString OsText(int osError)
{
    // The system's message depends on the locale, so expected texts are built at run time and not
    // written as literals.
    return QString::fromLocal8Bit(std::strerror(osError));
}

// What a component raised, in order, on the UI thread.
struct Recorder {
    std::vector<std::string> Lines;
    std::vector<std::pair<int, QString>> Errors;
    std::vector<QString> Sent;
    std::vector<int> Progress;
    int Connected = 0;
    int Disconnected = 0;
    int ActiveEvents = 0;
    int TimeOuts = 0;

    // The handlers keep a pointer to this recorder, so it has to outlive the port's events. The
    // fixture's recorder does, because the ports are locals of the test body.
    void Attach(TQvComPort& port)
    {
        port.OnRxString = [this](TObject*, const QByteArray& line) { Lines.push_back(line.toStdString()); };
        port.OnComError = [this](TObject*, int error, const QString& desc) { Errors.emplace_back(error, desc); };
        port.OnSendStr = [this](TObject*, const QString& text) { Sent.push_back(text); };
        port.OnTxProgress = [this](TObject*, int position) { Progress.push_back(position); };
        port.OnConnected = [this](TObject*) { ++Connected; };
        port.OnDisconnected = [this](TObject*) { ++Disconnected; };
        port.OnActive = [this](TObject*) { ++ActiveEvents; };
        port.OnATTimeOut = [this](TObject*) { ++TimeOuts; };
    }
    // Assigns over the same object, so handlers attached earlier go on recording into it.
    void Clear() { *this = Recorder(); }
};

// A serial port object that fails on command, standing in for a driver that misbehaves.
struct SerialScript {
    // The test sets these fields on its own thread while the port's worker uses them up, hence the
    // atomics. Each number is a countdown: 3 means that the next three matching calls misbehave
    // and the fourth is normal.
    std::atomic<int> FailSends{0};            // writes that hand over nothing and fail with 9997
    std::atomic<int> ReceiveFlagOnSends{0};   // whole writes that come back with the overrun flag
    std::atomic<int> ReceiveFlagOnReads{0};   // reads that come back with the overrun flag
    std::atomic<int> RefuseOutputTests{0};    // output-queue tests that say "not empty"
    std::atomic<bool> StuckAfterWrite{false}; // once a line was written the queue never empties
    std::atomic<bool> Wrote{false};
};

// Works on the real serial code and changes just the outcome of single calls, so apart from the
// scripted faults bytes still travel to and from the board.
class TScriptedSerial : public TBlockSerial {
public:
    explicit TScriptedSerial(std::shared_ptr<SerialScript> script) : FScript(std::move(script)) {}

    int SendBuffer(const char* buffer, int length) override
    {
        // Fails before the real write, so nothing of the line reaches the board and a later retry
        // cannot produce it twice.
        if (TakeOne(FScript->FailSends)) {
            SetSerError(ErrTimeout);
            return 0;
        }
        const int written = TBlockSerial::SendBuffer(buffer, length);
        FScript->Wrote = true;
        // Set after a write that succeeded: the bytes are on the line although LastError is no
        // longer 0, which is the case a sender must not mistake for a failed write.
        if (LastError() == 0 && TakeOne(FScript->ReceiveFlagOnSends))
            SetSerError(ErrOverrun);
        return written;
    }
    int RecvBuffer(char* buffer, int length) override
    {
        const int received = TBlockSerial::RecvBuffer(buffer, length);
        // Waits for a read that delivered bytes, so that the flag comes together with data that
        // could be lost.
        if (received > 0 && LastError() == 0 && TakeOne(FScript->ReceiveFlagOnReads))
            SetSerError(ErrOverrun);
        return received;
    }
    bool CanWrite(int timeout) override
    {
        // A counted refusal is used up by the call, whereas StuckAfterWrite holds for each call
        // after the first write.
        if (TakeOne(FScript->RefuseOutputTests) || (FScript->StuckAfterWrite && FScript->Wrote)) {
            // Gives up some time, at most 20 ms, so that a caller that polls does not spin, and
            // never sleeps longer than it was asked to wait.
            SleepMilliseconds(qMin(timeout, 20));
            return false;
        }
        return TBlockSerial::CanWrite(timeout);
    }

private:
    // Takes one from the counter and tells whether there was one to take. At 0 it returns false
    // and leaves the counter alone, so the count cannot go negative.
    static bool TakeOne(std::atomic<int>& counter)
    {
        int value = counter;
        while (value > 0) {
            // On failure the exchange loads the current count into value, so the loop retries with
            // fresh data and ends once another thread has taken the last one.
            if (counter.compare_exchange_weak(value, value - 1))
                return true;
        }
        return false;
    }
    // Shared ownership keeps the script alive for as long as the test, the port or the serial
    // object still uses it.
    std::shared_ptr<SerialScript> FScript;
};

class TScriptedComPort : public TQvComPort {
public:
    TScriptedComPort(TComponent* owner, std::shared_ptr<SerialScript> script)
        : TQvComPort(owner), FScript(std::move(script))
    {
    }

protected:
    // Puts the scripted port under the component's own code. The override acts only on calls made
    // after construction, since a virtual call from the base constructor would not reach it.
    std::unique_ptr<TBlockSerial> CreateSerialPort() override { return std::make_unique<TScriptedSerial>(FScript); }

private:
    std::shared_ptr<SerialScript> FScript;
};

// A form as the component sees its owner: a component with an OnCloseQuery to hook.
class TFakeForm : public TComponent, public IFormCloseQueryHook {
public:
    TFakeForm() : TComponent(nullptr) {}
    // Hands out a reference, which lets the component replace the form's handler in place and put
    // it back later.
    TCloseQueryEvent& CloseQueryEvent() override { return OnCloseQuery; }
    TCloseQueryEvent OnCloseQuery;
};

class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        InitializeSerialPortMap();
        // The path is where the board publishes its port. It lies in the temporary folder, so
        // tests do not meet each other's ports.
        Link = Folder.filePath(QStringLiteral("ttyBoard"));
        std::string error;
        ASSERT_TRUE(Board.Start(Link.toStdString(), &error)) << error;
    }

    // Points the port at the fake board, attaches the recorder and connects as the main
    // window does.
    void Connect(TQvComPort& port)
    {
        // Handlers come first, so that no event of starting or opening is missed. SetActive starts
        // the worker, and SetConnected asks it to open the port.
        Events.Attach(port);
        port.SetComPort(Link);
        port.SetBaudRate(QStringLiteral("115200"));
        port.SetActive(true);
        port.SetConnected(true);
        // A failed ASSERT in a helper leaves only the helper: the test is marked as failed but its
        // body goes on.
        ASSERT_TRUE(PumpUntil([&] { return Events.Connected > 0; })) << "never connected";
    }

    // The requests the board received that equal line.
    int RequestsOf(const std::string& line) const
    {
        int count = 0;
        // Compares the whole line, so a request with an address or checksum prefix counts only if
        // line contains that prefix too.
        for (const fakeboard::Request& request : Board.Transcript())
            count += request.line == line;
        return count;
    }

    bool WaitForRequest(const std::string& line, int timeoutMs = 3000)
    {
        // An older equal request satisfies this at once. Tests that send the same line again clear
        // the transcript first or use another line.
        return PumpUntil([&] { return RequestsOf(line) > 0; }, timeoutMs);
    }

    // A queue length of -1 means that there is no worker. 0 is the empty queue of a worker that
    // still runs, even if its port is closed.
    static bool WorkerGone(const TQvComPort& port) { return port.GetQueue() == -1; }

    // Members are destroyed in reverse order, so the board is gone before the folder that holds
    // its link is removed.
    QTemporaryDir Folder;
    QString Link;
    fakeboard::FakeBoard Board;
    Recorder Events;
};

// --- sending -----------------------------------------------------------------------------

TEST_F(ComPortTest, LinesGoOutOnlyOnceTheLinkIsUp)
{
    TQvComPort port(nullptr);
    Events.Attach(port);
    port.SetComPort(Link);
    // The result is 0 both here and once the link is up, so it does not tell whether the line went
    // out.
    EXPECT_EQ(port.SendString(QStringLiteral("ATI1"), false), 0);
    port.SetActive(true);
    EXPECT_EQ(port.SendString(QStringLiteral("ATI1"), false), 0);
    PumpFor(100);
    EXPECT_EQ(Board.BytesReceived(), 0u);
    EXPECT_TRUE(Events.Sent.empty());

    port.SetConnected(true);
    ASSERT_TRUE(PumpUntil([&] { return Events.Connected > 0; }));
    EXPECT_EQ(port.SendString(QStringLiteral("ATI1"), false), 0);
    ASSERT_TRUE(WaitForRequest("ATI1"));
    // Exactly one line arrived, which shows that the two sent earlier were discarded and not kept
    // for later; with them it would have been 15 bytes.
    EXPECT_EQ(Board.BytesReceived(), 5u); // "ATI1" CR
    ASSERT_TRUE(PumpUntil([&] { return !Events.Lines.empty(); }));
    EXPECT_EQ(Events.Lines, std::vector<std::string>{"+ATI1:WIRELOOK,I2C SCANNER,0x55AA5510"});
    EXPECT_EQ(Events.Sent, std::vector<QString>{QStringLiteral("ATI1")});
    EXPECT_TRUE(port.AT_WORK());
    ASSERT_TRUE(PumpUntil([&] { return !Events.Progress.empty(); }));
    // The progress event ends on 0 once the line has been dealt with.
    EXPECT_EQ(Events.Progress.back(), 0);
}

// The framing of a sent line as the link's rules give it: an optional address byte, an
// optional "$#" sum "@" prefix, the text as 8-bit bytes, and CR.
std::string ReferenceFrame(const std::string& text, bool crc, int address)
{
    std::string frame;
    // A negative address means no address byte, since 0 would be a valid byte.
    if (address >= 0)
        frame += char(address);
    if (crc) {
        // The sum covers the text alone, not the address or the CR, and is written in decimal:
        // "AB" gives 65 + 66 = 131 and so "$#131@AB". The unsigned cast keeps bytes from 80 hex up
        // from being subtracted.
        int sum = 0;
        for (const char character : text)
            sum += static_cast<unsigned char>(character);
        frame += "$#" + std::to_string(sum) + "@";
    }
    return frame + text + "\r";
}

TEST_F(ComPortTest, SentLinesAreFramedAsConfigured)
{
    struct Case {
        const char* name;
        bool useCrc;
        bool useRs485;
        const char* rs485Address;
        bool generalCallProperty;
        bool asGeneralCall;
        std::string text;
        std::string bytes;
    };
    // The general call byte is 255, whether asked for by the property or for one line, and it wins
    // over a configured address. An address that is no number falls back to 16. One case spells
    // out its bytes, so that the reference function is not the only witness.
    const Case cases[] = {
        {"plain", false, false, "", false, false, "ATI1", ReferenceFrame("ATI1", false, -1)},
        {"checksum", true, false, "", false, false, "ATI1", ReferenceFrame("ATI1", true, -1)},
        {"checksum, RS-485, general call", true, true, "", false, true, "AB",
         std::string("\xFF\x24\x23\x31\x33\x31\x40\x41\x42\x0D")},
        {"RS-485 address", false, true, "5", false, false, "AB", ReferenceFrame("AB", false, 5)},
        {"RS-485 address that is no number", false, true, "x", false, false, "AB", ReferenceFrame("AB", false, 16)},
        {"RS-485 general call property", false, true, "5", true, false, "AB", ReferenceFrame("AB", false, 255)},
        {"checksum and RS-485 address", true, true, "33", false, false, "AT+SCAN", ReferenceFrame("AT+SCAN", true, 33)},
    };
    TQvComPort port(nullptr);
    Connect(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.SetUseCRC(c.useCrc);
        port.SetUseRS485(c.useRs485);
        port.SetRS485adr(QString::fromLatin1(c.rs485Address));
        port.SetGeneralCall(c.generalCallProperty);
        // Without this a frame from an earlier case could satisfy the wait below.
        Board.ClearTranscript();
        const uint64_t before = Board.BytesReceived();
        port.SendString(QString::fromStdString(c.text), c.asGeneralCall);
        const std::string request = c.bytes.substr(0, c.bytes.size() - 1); // the board strips the CR
        ASSERT_TRUE(WaitForRequest(request));
        // The size is compared as well because the board removes the CR before it records the
        // request, so the text alone would not show it.
        EXPECT_EQ(Board.BytesReceived() - before, c.bytes.size());
        // The line has to leave the queue before the next case changes the framing options.
        ASSERT_TRUE(PumpUntil([&] { return port.GetQueue() == 0; }));
    }
}

// --- receiving ---------------------------------------------------------------------------

TEST_F(ComPortTest, ReceivedBytesAreCutIntoLinesAtCR)
{
    struct Piece {
        std::string bytes;
        int pauseAfterMs;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::vector<std::string> lines;
    };
    // The cases share one port and depend on their order: the LF that ends the fourth case is
    // still around when the fifth sends its line, and must not appear in front of "+STOP:".
    const Case cases[] = {
        {"two lines in one write", {{"+FOUND:64,1\r+FOUND:160,2\r", 0}}, {"+FOUND:64,1", "+FOUND:160,2"}},
        {"a line split by a short pause", {{"+FOU", 30}, {"ND:64,1\r", 0}}, {"+FOUND:64,1"}},
        {"a line split by 300 ms of silence", {{"+FOU", 300}, {"ND:64,1\r", 0}}, {"+FOUND:64,1"}},
        {"CR LF line ends", {{"+START:\r\n+PROGRESS:0\r\n", 0}}, {"+START:", "+PROGRESS:0"}},
        {"a line after a CR LF line", {{"+STOP:\r", 0}}, {"+STOP:"}},
    };
    TQvComPort port(nullptr);
    Connect(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Events.Lines.clear();
        for (const Piece& piece : c.pieces) {
            Board.SendRaw(piece.bytes);
            if (piece.pauseAfterMs > 0) {
                PumpFor(piece.pauseAfterMs);
                // A pause in the stream is not a line end, so nothing may be raised before the CR
                // arrives.
                EXPECT_TRUE(Events.Lines.empty()) << "a partial line was raised";
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return Events.Lines.size() >= c.lines.size(); }));
        // The wait above ends as soon as there are enough lines. This pause gives surplus ones,
        // such as an empty line made from an LF, time to show up.
        PumpFor(150);
        EXPECT_EQ(Events.Lines, c.lines);
    }
}

// The board's scan reply as its protocol gives it.
std::vector<std::string> ReferenceScan(const std::vector<int>& devices)
{
    std::vector<std::string> lines{"+START:"};
    int found = 0;
    // Steps over the even values 0 to 254, which makes 128 progress lines.
    for (int address = 0; address <= 254; address += 2) {
        lines.push_back("+PROGRESS:" + std::to_string(address));
        // A device is reported right after the progress line of its address and numbered from 1:
        // 0x40 gives "+FOUND:64,1" and 0xA0 gives "+FOUND:160,2".
        if (std::find(devices.begin(), devices.end(), address) != devices.end())
            lines.push_back("+FOUND:" + std::to_string(address) + "," + std::to_string(++found));
    }
    lines.push_back("+STOP:");
    return lines;
}

TEST_F(ComPortTest, FullScanArrivesCompleteAndInOrder)
{
    struct Case {
        const char* name;
        std::vector<fakeboard::Fault> faults;
    };
    const Case cases[] = {
        {"CR line ends", {}},
        {"CR LF line ends", {fakeboard::Fault::CrLfLineEnds}},
        {"lines in two halves", {fakeboard::Fault::SplitLines}},
    };
    const std::vector<std::string> expected = ReferenceScan({0x40, 0xA0});
    // Checks the helper itself, so that a mistake in its loop cannot silently weaken the
    // comparison below.
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                            [](const std::string& line) { return line.rfind("+PROGRESS:", 0) == 0; }),
              128);
    TQvComPort port(nullptr);
    Connect(port);
    Board.SetSplitDelayMs(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fakeboard::Fault fault : c.faults)
            Board.SetFault(fault, true);
        Events.Lines.clear();
        port.SendString(QStringLiteral("AT+SCAN"), false);
        // Waits for the closing line and not for a count, so a lost line shows up as a difference
        // in the comparison and not as a time-out.
        ASSERT_TRUE(PumpUntil([&] { return !Events.Lines.empty() && Events.Lines.back() == "+STOP:"; }, 8000));
        EXPECT_EQ(Events.Lines, expected);
        // Takes back just this case's faults, because the board and the port are reused by the
        // next one.
        for (const fakeboard::Fault fault : c.faults)
            Board.SetFault(fault, false);
    }
}

// --- connecting and disconnecting --------------------------------------------------------

TEST_F(ComPortTest, ConnectedFalseEndsTheWorkerWithinTheWait)
{
    // Counted before the port exists, so that the worker's thread is not part of the base value.
    const int threadsBefore = ThreadCount();
    TQvComPort port(nullptr);
    Connect(port);
    QElapsedTimer clock;
    clock.start();
    port.SetConnected(false);
    EXPECT_LT(clock.elapsed(), 5000);
    // Checked without dispatching messages in between, so SetConnected(false) itself has to wait
    // for the worker's end.
    EXPECT_TRUE(WorkerGone(port));
    EXPECT_FALSE(port.Active());
    EXPECT_FALSE(port.Connected());
    EXPECT_GE(Events.Disconnected, 1);
    EXPECT_EQ(Events.ActiveEvents, 2); // started, ended
    // Polled and not read once, since the worker may count as gone shortly before the system stops
    // listing its thread.
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == threadsBefore; }, 1000));
}

TEST_F(ComPortTest, CloseWhileAScanStreams)
{
    const int threadsBefore = ThreadCount();
    TQvComPort port(nullptr);
    Connect(port);
    port.SendString(QStringLiteral("AT+SCAN"), false);
    // A full scan has at least 130 lines, so after ten the board is still in the middle of
    // sending.
    ASSERT_TRUE(PumpUntil([&] { return Events.Lines.size() >= 10; }));
    QElapsedTimer clock;
    clock.start();
    port.SetConnected(false);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(WorkerGone(port));
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == threadsBefore; }, 1000));
}

TEST_F(ComPortTest, DestructorStopsAndJoinsARunningWorker)
{
    const int threadsBefore = ThreadCount();
    // Held by pointer so that the test can choose the moment of destruction.
    auto port = std::make_unique<TQvComPort>(nullptr);
    Connect(*port);
    port->SendString(QStringLiteral("AT+SCAN"), false);
    ASSERT_GT(ThreadCount(), threadsBefore);
    port.reset();
    // Read at once, without polling: the destructor must have joined the thread before it returns.
    EXPECT_EQ(ThreadCount(), threadsBefore);
    // The port is free again: nothing holds it.
    TBlockSerial probe;
    probe.Connect(Link);
    EXPECT_EQ(probe.LastError(), 0);
}

TEST_F(ComPortTest, ActiveFalseThenTrueAtOnceKeepsAWorker)
{
    TQvComPort port(nullptr);
    Connect(port);
    // The worker has not looked at its stop flags yet, so it goes on (or, had it looked, a
    // new one starts once it ended).
    port.SetActive(false);
    port.SetActive(true);
    PumpFor(100);
    ASSERT_TRUE(PumpUntil([&] { return !WorkerGone(port) && port.Active(); }));
    // A worker that ended cleared Connected; the owner sets it again.
    const int expectedConnects = Events.Disconnected > 0 ? 2 : 1;
    port.SetConnected(true);
    // One connect in total if the first worker went on, two if a new one had to open the port
    // again.
    ASSERT_TRUE(PumpUntil([&] { return Events.Connected == expectedConnects; }));
    port.SendString(QStringLiteral("ATI1"), false);
    EXPECT_TRUE(WaitForRequest("ATI1"));
}

TEST_F(ComPortTest, ActiveTrueWhileTheWorkerEndsStartsANewOne)
{
    TQvComPort port(nullptr);
    Connect(port);
    bool reactivated = false;
    // Replaces the recorder's handler, so it has to do the counting itself.
    port.OnDisconnected = [&](TObject*) {
        ++Events.Disconnected;
        // The worker has left its loop and waits for this handler.
        if (!reactivated) {
            // Set before the call, so that the reactivation happens once, however often the event
            // comes.
            reactivated = true;
            port.SetActive(true);
        }
    };
    port.SetActive(false);
    // Three events: the first worker started, it ended, and the second one started.
    ASSERT_TRUE(PumpUntil([&] { return Events.ActiveEvents == 3 && !WorkerGone(port); }));
    EXPECT_TRUE(reactivated);
    EXPECT_TRUE(port.Active());
    EXPECT_EQ(Events.Disconnected, 2);
    // Reactivating brings back the worker but not the connection, so the owner has to set
    // Connected again.
    EXPECT_FALSE(port.Connected());
    port.SetConnected(true);
    ASSERT_TRUE(PumpUntil([&] { return Events.Connected == 2; }));
    port.SendString(QStringLiteral("ATI1"), false);
    EXPECT_TRUE(WaitForRequest("ATI1"));
}

TEST_F(ComPortTest, UnplugEndsTheWorkerAndTheOwnerReconnects)
{
    TQvComPort port(nullptr);
    Connect(port);
    Board.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return WorkerGone(port); }));
    EXPECT_FALSE(port.Active());
    EXPECT_FALSE(port.Connected());
    EXPECT_GE(Events.Disconnected, 1);
    ASSERT_FALSE(Events.Errors.empty());
    // Only the first error is fixed, because further ones may follow while the worker winds down.
    EXPECT_EQ(Events.Errors.front(), std::make_pair(ENODEV, OsText(ENODEV)));

    std::string error;
    ASSERT_TRUE(Board.Replug(&error)) << error;
    // As the main window reconnects.
    port.SetActive(false);
    port.SetComPort(Link);
    port.SetActive(true);
    port.SetConnected(true);
    // The count includes the first connection, so 2 means that the port was opened again.
    ASSERT_TRUE(PumpUntil([&] { return Events.Connected == 2; }));
    // Removes earlier lines, so that the front one below is the answer to the new request.
    Events.Lines.clear();
    port.SendString(QStringLiteral("ATI1"), false);
    ASSERT_TRUE(PumpUntil([&] { return !Events.Lines.empty(); }));
    EXPECT_EQ(Events.Lines.front(), "+ATI1:WIRELOOK,I2C SCANNER,0x55AA5510");
}

TEST_F(ComPortTest, PortsThatCannotBeOpenedReportTheirError)
{
    const QString plainFile = Folder.filePath(QStringLiteral("not-a-port"));
    {
        // The block closes the file before the port tries to open it.
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TBlockSerial holder; // keeps the board's port busy for the "busy" case
    struct Case {
        const char* name;
        QString path;
        bool hold;
        int error;
        QString text;
    };
    // A regular file can be opened but refuses terminal calls, hence ENOTTY and not an open error.
    // The busy case has a code and text of the serial library, while the others carry the
    // system's.
    const Case cases[] = {
        {"missing", Folder.filePath(QStringLiteral("missing")), false, ENOENT, OsText(ENOENT)},
        {"busy", Link, true, ErrAlreadyOwned, QStringLiteral("Port owned by other process")},
        {"no serial device", plainFile, false, ENOTTY, OsText(ENOTTY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hold) {
            holder.Connect(Link);
            ASSERT_EQ(holder.LastError(), 0);
        }
        // Each case builds its own port but shares the recorder, so the counts must start from
        // zero.
        Events.Clear();
        TQvComPort port(nullptr);
        Events.Attach(port);
        port.SetComPort(c.path);
        port.SetActive(true);
        port.SetConnected(true);
        // A port that cannot be opened ends the worker by itself; the owner does not have to stop
        // it.
        ASSERT_TRUE(PumpUntil([&] { return WorkerGone(port); }, 2000)) << "the worker did not end";
        ASSERT_FALSE(Events.Errors.empty());
        EXPECT_EQ(Events.Errors.front(), std::make_pair(c.error, c.text));
        EXPECT_EQ(Events.Connected, 0);
        EXPECT_GE(Events.Disconnected, 1);
        EXPECT_FALSE(port.Active());
        EXPECT_FALSE(port.Connected());
        // Frees the board's port for the cases that follow.
        holder.CloseSocket();
    }
}

TEST_F(ComPortTest, ComAliasOpensTheMappedPort)
{
    SetSerialPortAlias(QStringLiteral("COM7"), Link);
    TQvComPort port(nullptr);
    Events.Attach(port);
    port.SetComPort(QStringLiteral("COM7"));
    port.SetActive(true);
    port.SetConnected(true);
    ASSERT_TRUE(PumpUntil([&] { return Events.Connected > 0; }));
    port.SendString(QStringLiteral("ATI1"), false);
    EXPECT_TRUE(WaitForRequest("ATI1"));
    // The alias is set outside the fixture, so the test has to take it back itself or later tests
    // would meet it.
    SetSerialPortAlias(QStringLiteral("COM7"), QString());
}

TEST_F(ComPortTest, CloseQueryOfTheOwnerFormStopsTheWorker)
{
    TFakeForm form;
    int formHandlerCalls = 0;
    // Installed before the port exists, so that the port finds a handler to keep and to call.
    form.OnCloseQuery = [&](TObject*, bool&) { ++formHandlerCalls; };
    auto* port = new TQvComPort(&form);
    Events.Attach(*port);
    // Built as a form resource builds it: stored properties first, then Loaded.
    port->BeginLoading();
    port->SetComPort(Link);
    port->SetActive(true);
    port->SetConnected(true);
    // While loading, the properties are just stored. No worker may start before Loaded, since
    // further properties could still arrive.
    EXPECT_TRUE(WorkerGone(*port));
    // Acts on the stored values: the worker starts and opens the port.
    port->Loaded();
    ASSERT_TRUE(PumpUntil([&] { return Events.Connected > 0; }));

    bool canClose = true;
    // The call goes through the component's hook, which stops the worker and also runs the form's
    // own handler. The answer in canClose is left as it was.
    form.OnCloseQuery(&form, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(formHandlerCalls, 1);
    EXPECT_TRUE(WorkerGone(*port));
    EXPECT_FALSE(port->Active());

    // The port goes before its form, and its destructor has to unhook itself, or the next close
    // query would call into a deleted object.
    delete port;
    form.OnCloseQuery(&form, canClose);
    EXPECT_EQ(formHandlerCalls, 2); // the form's own handler is back
}

TEST_F(ComPortTest, TheTimeOutTimerClosesASilentLink)
{
    TQvComPort port(nullptr);
    Connect(port);
    // No line for 3 x 50 ms while the check timer runs: the worker closes the port.
    port.SetCheckInterval(50);
    port.SetEnableCheckTimer(true);
    // Waits for both events, as the time-out and the closing that follows it are separate steps.
    ASSERT_TRUE(PumpUntil([&] { return Events.TimeOuts > 0 && Events.Disconnected > 0; }));
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.AT_WORK());
    // Switched off before reconnecting, because a link that stays silent would be closed again.
    port.SetEnableCheckTimer(false);
    {
        // The probe lives in its own block and so releases the port before the component opens it
        // again.
        TBlockSerial probe;
        probe.Connect(Link);
        EXPECT_EQ(probe.LastError(), 0);
    }
    port.SetConnected(true);
    EXPECT_TRUE(PumpUntil([&] { return Events.Connected == 2; }));
}

// --- send failures -----------------------------------------------------------------------

class ComPortFailureTest : public ComPortTest {
protected:
    // Made anew for each test, so leftover countdowns cannot leak from one into the next.
    std::shared_ptr<SerialScript> Script = std::make_shared<SerialScript>();
};

TEST_F(ComPortFailureTest, ReceiveFlagsDoNotFailALineThatWasWritten)
{
    TScriptedComPort port(nullptr, Script);
    Connect(port);
    // Set after connecting, so that the connection phase cannot use it up.
    Script->ReceiveFlagOnSends = 1;
    port.SendString(QStringLiteral("ATI1"), false);
    ASSERT_TRUE(PumpUntil([&] { return !Events.Progress.empty(); }));
    // A sender that took the flag for a failure would repeat the line. The pause gives such a
    // repeat time to reach the board.
    PumpFor(200);
    EXPECT_EQ(RequestsOf("ATI1"), 1);
    EXPECT_TRUE(Events.Errors.empty());
    // A single progress event with 0 means one completed send and no second attempt.
    EXPECT_EQ(Events.Progress, std::vector<int>{0});
}

TEST_F(ComPortFailureTest, ReceiveFlagsAreReportedByTheReadThatMeetsThem)
{
    TScriptedComPort port(nullptr, Script);
    Connect(port);
    Script->ReceiveFlagOnReads = 1;
    Board.SendRaw("+STOP:\r");
    ASSERT_TRUE(PumpUntil([&] { return !Events.Lines.empty(); }));
    EXPECT_EQ(Events.Lines, std::vector<std::string>{"+STOP:"}); // the bytes read are kept
    const std::pair<int, QString> overrun{ErrOverrun, QStringLiteral("10000 - BlockSer Eror: ErrOverrun")};
    // One report and no more: the flag is passed on once, and the connection stays up.
    EXPECT_EQ(Events.Errors, (std::vector<std::pair<int, QString>>{overrun}));
    EXPECT_TRUE(port.Connected());
}

TEST_F(ComPortFailureTest, AGoodSendResetsTheFailureCount)
{
    TScriptedComPort port(nullptr, Script);
    Connect(port);
    // Three failures are one less than the four that close the port, so L1 gets through on the
    // fourth attempt.
    Script->FailSends = 3;
    port.SendString(QStringLiteral("L1"), false);
    ASSERT_TRUE(WaitForRequest("L1"));
    // If the count were carried over, the first failure of L2 would be the fourth in a row and
    // close the port.
    Script->FailSends = 3;
    port.SendString(QStringLiteral("L2"), false);
    ASSERT_TRUE(WaitForRequest("L2"));
    PumpFor(100);
    EXPECT_EQ(Events.Disconnected, 0);
    EXPECT_TRUE(port.Connected());
    const std::pair<int, QString> attempt{ErrTimeout, QStringLiteral("9997 - BlockSer Eror: ErrTimeout")};
    // Each failed attempt is reported, three for each line, even though both lines arrived in the
    // end.
    EXPECT_EQ(Events.Errors, (std::vector<std::pair<int, QString>>(6, attempt)));
}

TEST_F(ComPortFailureTest, ALineWaitsWhileTheOutputQueueIsFull)
{
    TScriptedComPort port(nullptr, Script);
    Connect(port);
    Script->RefuseOutputTests = 2;
    port.SendString(QStringLiteral("ATI1"), false);
    ASSERT_TRUE(WaitForRequest("ATI1"));
    PumpFor(100);
    EXPECT_EQ(RequestsOf("ATI1"), 1);
    // The two refused tests are reported like failed attempts, yet the line stays queued and goes
    // out once, on the third try.
    EXPECT_EQ(Events.Errors.size(), 2u);
    EXPECT_EQ(Events.Disconnected, 0);
}

TEST_F(ComPortFailureTest, FourFailuresDropTheLineAndCloseThePort)
{
    struct Case {
        const char* name;
        // A pointer to member selects which countdown the case sets, so both causes run through
        // the same checks.
        std::atomic<int> SerialScript::*failure;
    };
    // Both causes count towards the same limit, so they must lead to the same series of reports.
    const Case cases[] = {
        {"the write fails", &SerialScript::FailSends},
        {"the output queue never empties", &SerialScript::RefuseOutputTests},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Events.Clear();
        Board.ClearTranscript();
        TScriptedComPort port(nullptr, Script);
        Connect(port);
        ((*Script).*c.failure) = 4;
        port.SendString(QStringLiteral("L1"), false);
        ASSERT_TRUE(PumpUntil([&] { return Events.Disconnected > 0; }));
        const std::pair<int, QString> attempt{ErrTimeout, QStringLiteral("9997 - BlockSer Eror: ErrTimeout")};
        const std::pair<int, QString> dropped{ErrTimeout, QStringLiteral("999 - BlockSer ErrFrame")};
        // Four reports for the attempts and then one for the dropped line, which has the same code
        // but another text.
        EXPECT_EQ(Events.Errors, (std::vector<std::pair<int, QString>>{attempt, attempt, attempt, attempt, dropped}));
        // 0 and not -1: the line is gone from the queue, but the worker lives on with its port
        // closed and can open it again.
        EXPECT_EQ(port.GetQueue(), 0);
        EXPECT_FALSE(port.Connected());
        EXPECT_EQ(RequestsOf("L1"), 0);
        {
            // The worker closed the port: it can be opened (exclusively) by someone else.
            TBlockSerial probe;
            probe.Connect(Link);
            EXPECT_EQ(probe.LastError(), 0);
        }
        // Connected True opens it again.
        port.SetConnected(true);
        ASSERT_TRUE(PumpUntil([&] { return Events.Connected == 2; }));
        port.SendString(QStringLiteral("ATI1"), false);
        EXPECT_TRUE(WaitForRequest("ATI1"));
    }
}

TEST_F(ComPortFailureTest, TheWaitForTheOutputQueueIsBounded)
{
    TScriptedComPort port(nullptr, Script);
    Connect(port);
    // Set after connecting, and it takes effect only after a write, so the line itself still goes
    // out.
    Script->StuckAfterWrite = true;
    QElapsedTimer clock;
    clock.start();
    port.SendString(QStringLiteral("L1"), false);
    ASSERT_TRUE(WaitForRequest("L1"));
    // The line was written; the worker waits for the queue at most the dead-lock time-out.
    ASSERT_TRUE(PumpUntil([&] { return !Events.Progress.empty(); }, 3000));
    // The limit leaves room for the time-out of one second plus slow machines, but not for a wait
    // without end.
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST_F(ComPortFailureTest, AStopEndsTheWaitForTheOutputQueue)
{
    TScriptedComPort port(nullptr, Script);
    Connect(port);
    Script->StuckAfterWrite = true;
    port.SendString(QStringLiteral("L1"), false);
    ASSERT_TRUE(WaitForRequest("L1"));
    // Started once the board has the line, when the worker is occupied with the queue that never
    // empties.
    QElapsedTimer clock;
    clock.start();
    port.SetConnected(false);
    // Well before the dead-lock time-out (1 s) that bounds the wait otherwise.
    EXPECT_LT(clock.elapsed(), 900);
    // SetConnected(false) returns after the worker has ended, so the time measured above includes
    // its whole shutdown.
    EXPECT_TRUE(WorkerGone(port));
}

TEST_F(ComPortTest, AStopEndsALineThatNeverEnds)
{
    TQvComPort port(nullptr);
    Connect(port);
    // The device streams bytes without a line end and without a pause.
    std::atomic<bool> streaming{true};
    // Ten bytes every 5 ms leave no pause long enough to end a read, so the worker has to look at
    // its stop flag while bytes still come in.
    std::thread noise([&] {
        while (streaming) {
            Board.SendRaw("0123456789");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    PumpFor(200);
    QElapsedTimer clock;
    clock.start();
    port.SetConnected(false);
    // Taken before the noise thread is stopped, so that joining it does not add to the result.
    const qint64 elapsed = clock.elapsed();
    streaming = false;
    // Joined before the checks. A std::thread destroyed while still joinable terminates the
    // program, so no ASSERT may return from the test while it runs.
    noise.join();
    EXPECT_LT(elapsed, 2500);
    EXPECT_TRUE(WorkerGone(port));
    // The bytes received before the stop had no CR, and the stop must not turn them into a line.
    EXPECT_TRUE(Events.Lines.empty());
}

// --- published properties ----------------------------------------------------------------

TEST(QvComPortProperties, PublishedPropertiesInOrderWithTheirDefaults)
{
    // The lists are compared as a whole, so moving a property or adding one in the middle fails
    // the test just like a missing one.
    const QStringList expected = {
        "Name",           "Tag",           "Active",      "RxBIN",           "Connected",  "ComPort",
        "BaudRate",       "DataBits",      "ParityBits",  "StopBits",        "AutoCR",     "CheckDoubleCRend",
        "DoubleCRstring", "ATCommands",    "_RTS",        "_DTR",            "AT_WORK",    "CheckInterval",
        "CheckCmd",       "EnableCheckTimer", "UseCRC",   "RS485adr",        "UseRS485",   "GeneralCall",
        "OnActive",       "OnConnected",   "OnDisconnected", "OnComError",   "OnRxString", "OnGetCTS",
        "OnGetDSR",       "OnGetDCD",      "OnGetRING",   "OnATTimeOut",     "OnSendStr",  "OnTxProgress",
    };
    QStringList names;
    for (const TPropInfo* property : GetPropList(QStringLiteral("TQvComPort")))
        names << property->Name;
    EXPECT_EQ(names, expected);

    TQvComPort port(nullptr);
    for (const TPropInfo* property : GetPropList(&port)) {
        // Properties without a declared default are skipped here, which is why two of the texts
        // are compared by value below.
        if (property->HasDefault()) {
            EXPECT_EQ(GetPropValue(&port, *property), property->Default) << property->Name.toStdString();
        }
    }
    EXPECT_EQ(GetPropValue(&port, QStringLiteral("ComPort")).toString(), QStringLiteral("COM1"));
    EXPECT_EQ(GetPropValue(&port, QStringLiteral("DoubleCRstring")).toString(), QStringLiteral("#5A5A#"));
    EXPECT_TRUE(GetPropInfo(&port, QStringLiteral("AT_WORK"))->IsReadOnly());

    // Enumerated properties are set by the name of their value, as stored text would give it.
    SetPropValue(&port, QStringLiteral("ParityBits"), QStringLiteral("prEven"));
    SetPropValue(&port, QStringLiteral("StopBits"), QStringLiteral("sbTwoStopBits"));
    SetPropValue(&port, QStringLiteral("BaudRate"), QStringLiteral("115200"));
    EXPECT_EQ(port.ParityBits(), prEven);
    EXPECT_EQ(port.StopBits(), sbTwoStopBits);
    EXPECT_EQ(port.BaudRate(), QStringLiteral("115200"));
}

TEST(QvComPortProperties, CommandListIsACollectionOfCommandItems)
{
    TQvComPort port(nullptr);
    TATCommands* commands = port.ATCommands();
    commands->Add()->SetATcmd(QStringLiteral("AT+SCAN"));
    // Inserting at 0 moves the earlier command to index 1, which the checks below rely on.
    commands->Insert(0)->SetATcmd(QStringLiteral("ATI1"));
    ASSERT_EQ(commands->Count(), 2);
    EXPECT_EQ(commands->Items(0)->ATcmd(), QStringLiteral("ATI1"));
    EXPECT_EQ(commands->Items(1)->DisplayName(), QStringLiteral("AT+SCAN"));
    EXPECT_EQ(commands->Items(1)->Index(), 1);

    TQvComPort copy(nullptr);
    // Assigning through the property copies the items into the port's own collection, so the two
    // lists are independent afterwards.
    SetPropValue(&copy, QStringLiteral("ATCommands"), QVariant::fromValue<TObject*>(commands));
    ASSERT_EQ(copy.ATCommands()->Count(), 2);
    EXPECT_EQ(copy.ATCommands()->Items(1)->ATcmd(), QStringLiteral("AT+SCAN"));

    // Creating an item through the class information puts it straight into the collection passed
    // in, so its count goes from 2 to 3.
    TObject* made = FindClassInfo(QStringLiteral("TATCommands"))->NewItem(copy.ATCommands());
    EXPECT_EQ(made->ClassName(), QStringLiteral("TATCommandItem"));
    EXPECT_EQ(copy.ATCommands()->Count(), 3);
    // The source list still has two items, so index 5 is out of range and has to throw instead of
    // returning null.
    EXPECT_THROW(commands->Items(5), EListError);
}

} // namespace
