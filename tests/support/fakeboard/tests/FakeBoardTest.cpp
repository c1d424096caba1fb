// The fake board driven from the program's side of its pty: the AT requests and their replies,
// the fault switches, hang-up and replug, and the transcript.
#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/tests/SlaveEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fakeboard::testing {
namespace {

// The reply to ATI1 without its line end, so a test can add "\r" or, under the CR LF fault,
// "\r\n". Its last two digits are the firmware version: with version "12" the same reply ends in
// 5512.
const std::string DefaultIdentification = "+ATI1:WIRELOOK,I2C SCANNER,0x55AA5510";

// A fresh folder in the temporary folder for each test's link.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fakeboard-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, hence the writable string. The
        // name is kept only on success; after a failure path_ stays empty and the destructor
        // removes nothing.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryFolder()
    {
        // The error_code overload reports a failed removal through its argument, so a leftover
        // file does not raise a filesystem_error inside a destructor.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class FakeBoardTest : public ::testing::Test {
protected:
    void SetUp() override { StartBoard(FakeBoard::Options{}); }

    // A test may call this again to get a board with other options. The old slave is closed first,
    // and assigning the new board destroys the old one before Start runs on the same link path. A
    // failed ASSERT leaves only this function, not the test that called it.
    void StartBoard(FakeBoard::Options options)
    {
        slave.reset();
        board = std::make_unique<FakeBoard>(std::move(options));
        std::string error;
        ASSERT_TRUE(board->Start(link, &error)) << error;
        slave = std::make_unique<SlaveEnd>(link);
        ASSERT_TRUE(slave->IsOpen());
    }

    // Sends one request line and returns the first `lines` reply lines.
    std::string Ask(const std::string& request, int lines = 1)
    {
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void. After a failed
        // write the read still runs and ends at its deadline.
        EXPECT_TRUE(slave->Write(request + "\r"));
        return slave->ReadLines(lines);
    }

    TemporaryFolder folder;
    // The initializer reads folder, so folder must be declared above it. Members are destroyed in
    // reverse order: the slave closes first, then the board goes, and the folder is deleted last.
    std::string link = folder.Path() + "/ttyBoard";
    std::unique_ptr<FakeBoard> board;
    std::unique_ptr<SlaveEnd> slave;
};

// The scan reply for a bus with `devices`, built the way the board reports a scan.
std::string ExpectedScan(const std::vector<int>& devices)
{
    std::string reply = "+START:\r";
    int found = 0;
    // A scan visits the even addresses 0 to 254, which makes 128 progress lines whatever the bus
    // holds. Walking addresses and not the device list puts the found lines in address order,
    // names a duplicate once and leaves out odd addresses.
    for (int address = 0; address <= 254; address += 2) {
        reply += "+PROGRESS:" + std::to_string(address) + "\r";
        // The second number counts the finds from 1. For {0x40, 0xA0} the lines are "+FOUND:64,1"
        // after progress 64 and "+FOUND:160,2" after progress 160.
        if (std::find(devices.begin(), devices.end(), address) != devices.end())
            reply += "+FOUND:" + std::to_string(address) + "," + std::to_string(++found) + "\r";
    }
    return reply + "+STOP:\r";
}

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes one character after each match, so overlapping matches would count
    // separately. The parts searched for here begin with their only "+", so they cannot overlap.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The end condition for reading a whole scan. ReadUntil applies it to everything received so far,
// so it does not matter how the reply is cut into reads.
bool EndsWithStop(const std::string& text)
{
    return text.ends_with("+STOP:\r");
}

TEST_F(FakeBoardTest, IdentificationCarriesTheProductAndVersionAfterTheTag)
{
    EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r");

    // The version can change while the board runs; the next ATI1 already carries it.
    board->SetFirmwareVersion("12");
    EXPECT_EQ(Ask("ATI1"), "+ATI1:WIRELOOK,I2C SCANNER,0x55AA5512\r");

    FakeBoard::Options options;
    options.firmwareVersion = "0F";
    // The product option replaces everything between the tag and the number, so the default's
    // inner comma disappears too.
    options.product = "OTHER";
    StartBoard(options);
    EXPECT_EQ(Ask("ATI1"), "+ATI1:OTHER,0x55AA550F\r");
}

TEST_F(FakeBoardTest, ScanOfTheDefaultBusFindsTheTwoDevices)
{
    // If the write fails, the empty string makes the checks below fail at once instead of waiting
    // two seconds for a reply.
    const std::string reply = slave->Write("AT+SCAN\r") ? slave->ReadUntil(EndsWithStop, 2000) : "";
    EXPECT_TRUE(reply.starts_with("+START:\r+PROGRESS:0\r+PROGRESS:2\r"));
    EXPECT_TRUE(reply.ends_with("+PROGRESS:252\r+PROGRESS:254\r+STOP:\r"));
    EXPECT_EQ(Occurrences(reply, "+PROGRESS:"), 128);
    EXPECT_EQ(Occurrences(reply, "+FOUND:"), 2);
    EXPECT_NE(reply.find("+PROGRESS:64\r+FOUND:64,1\r+PROGRESS:66\r"), std::string::npos);
    EXPECT_NE(reply.find("+PROGRESS:160\r+FOUND:160,2\r+PROGRESS:162\r"), std::string::npos);
    EXPECT_EQ(reply, ExpectedScan({0x40, 0xA0}));
}

TEST_F(FakeBoardTest, ScanFollowsTheDevicesTheTestSets)
{
    struct Case {
        std::vector<int> devices;
        std::vector<int> found;  // what a scan can see: the even addresses
    };
    // In the last case 0x11 is odd and so not seen, 0x20 is listed twice but found once, and 0x10
    // is found first although it is listed last. The second case covers both ends of the address
    // range.
    const Case cases[] = {
        {{}, {}},
        {{0x00, 0xFE}, {0x00, 0xFE}},
        {{0x11, 0x20, 0x20, 0x10}, {0x10, 0x20}},
    };
    for (const Case& test : cases) {
        // Each call replaces the whole device list; nothing from the previous case may show up in
        // the next scan.
        board->SetDevices(test.devices);
        ASSERT_TRUE(slave->Write("AT+SCAN\r"));
        EXPECT_EQ(slave->ReadUntil(EndsWithStop, 2000), ExpectedScan(test.found));
    }
}

TEST_F(FakeBoardTest, DamagedBusAnswersAScanWithI2cDamageOnly)
{
    board->SetFault(Fault::Damaged, true);
    // ATI1 goes out right behind the scan. Its reply must be the second line, which shows that no
    // start, progress or stop line follows the damage report.
    ASSERT_TRUE(slave->Write("AT+SCAN\rATI1\r"));
    EXPECT_EQ(slave->ReadLines(2), "I2C DAMAGE\r" + DefaultIdentification + "\r");

    board->SetFault(Fault::Damaged, false);
    ASSERT_TRUE(slave->Write("AT+SCAN\r"));
    EXPECT_EQ(slave->ReadUntil(EndsWithStop, 2000), ExpectedScan({0x40, 0xA0}));
}

TEST_F(FakeBoardTest, ReadsOneOrSeveralRegisters)
{
    // Only register 7 of device 160 changes. A register that was not set reads as its own number,
    // so device 64 still answers 7 where device 160 answers 90.
    board->SetRegister(0xA0, 7, 0x5A);
    const struct {
        // A count of 1 gets the "+READ_VAL" form; the other counts here get "+READ_VALS" with the
        // count in front, even for 0. Register numbers wrap at 256: register 300 is 44, and four
        // registers from 254 are 254, 255, 0 and 1.
        const char* request;
        const char* reply;
    } cases[] = {
        {"AT+READ=160,5,1", "+READ_VAL:5\r"},
        {"AT+READ=160,7,1", "+READ_VAL:90\r"},
        {"AT+READ=64,7,1", "+READ_VAL:7\r"},
        {"AT+READ=64,0,2", "+READ_VALS:2,0,1\r"},
        {"AT+READ=160,6,3", "+READ_VALS:3,6,90,8\r"},
        {"AT+READ=64,254,4", "+READ_VALS:4,254,255,0,1\r"},
        {"AT+READ=64,300,1", "+READ_VAL:44\r"},
        {"AT+READ=64,0,0", "+READ_VALS:0\r"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Ask(test.request), test.reply) << test.request;
}

TEST_F(FakeBoardTest, WritesChangeRegistersWithoutAReply)
{
    // Each write is followed by a read; the read's reply must be the next thing to arrive.
    const struct {
        // Values are cut to a byte, so 300 is stored as 44, and register numbers wrap: two values
        // from 255 go to registers 255 and 0. A comma after the last value is accepted. The cases
        // share one board, so a new case must not rely on registers an earlier one changed.
        const char* write;
        const char* read;
        const char* reply;
    } cases[] = {
        {"AT+WRITE=160,5,2,26,255,", "AT+READ=160,4,4", "+READ_VALS:4,4,26,255,7\r"},
        {"AT+WRITE=160,0,3,1,2,3,", "AT+READ=160,0,3", "+READ_VALS:3,1,2,3\r"},
        {"AT+WRITE=64,9,1,7", "AT+READ=64,9,1", "+READ_VAL:7\r"},
        {"AT+WRITE=64,10,1,300", "AT+READ=64,10,1", "+READ_VAL:44\r"},
        {"AT+WRITE=64,255,2,11,12", "AT+READ=64,255,2", "+READ_VALS:2,11,12\r"},
        // A count of 1 with an empty value field writes nothing.
        {"AT+WRITE=64,20,1,", "AT+READ=64,20,1", "+READ_VAL:20\r"},
        // Fewer values than announced: those present are written.
        {"AT+WRITE=64,30,3,5", "AT+READ=64,30,2", "+READ_VALS:2,5,31\r"},
    };
    for (const auto& test : cases) {
        ASSERT_TRUE(slave->Write(std::string(test.write) + "\r"));
        EXPECT_EQ(Ask(test.read), test.reply) << test.write;
    }
    EXPECT_EQ(board->Register(160, 5), 26);
    EXPECT_EQ(board->Register(160, 6), 255);
    // The second value of the write that began at register 255 has landed in register 0.
    EXPECT_EQ(board->Register(64, 0), 12);
}

TEST_F(FakeBoardTest, UnknownAndMalformedRequestsAreRecordedButNotAnswered)
{
    // Without a bootloader, "AT+RST?" is a request like any other.
    BootloaderOptions noBootloader;
    noBootloader.present = false;
    board->SetBootloader(noBootloader);
    // Covers wrong case, a trailing space, missing, extra and non-numeric fields, and a count that
    // is too large. The empty string is a lone CR, which is recorded as an empty line.
    const std::vector<std::string> ignored = {
        "AT", "AT+RST?", "ati1", "ATI1 ", "AT+READ=64,x,1", "AT+READ=64,0", "AT+READ=64,0,1,2",
        "AT+READ=64,0,99999", "AT+WRITE=64", "", "AT+WRITE=64,0,1,z",
    };
    std::string bytes;
    for (const std::string& request : ignored)
        bytes += request + "\r";
    // The valid read at the end is a marker. Replies come in request order, so if its reply is the
    // first thing to arrive, none of the requests before it was answered. The 0 it returns also
    // shows that the write with value "z" changed nothing.
    ASSERT_TRUE(slave->Write(bytes + "AT+READ=64,0,1\r"));
    EXPECT_EQ(slave->ReadLines(1), "+READ_VAL:0\r");

    std::vector<std::string> lines;
    for (const Request& request : board->Transcript())
        lines.push_back(request.line);
    std::vector<std::string> expected = ignored;
    expected.push_back("AT+READ=64,0,1");
    EXPECT_EQ(lines, expected);
}

TEST_F(FakeBoardTest, RequestsEndAtCrAndIgnoreLf)
{
    // The first bytes are taken in before the rest is sent; they make no request yet.
    ASSERT_TRUE(slave->Write("AT"));
    // Waiting for the counter ensures the board has read "AT" by itself, so the request really has
    // to be put together from two reads.
    ASSERT_TRUE(WaitUntil([&] { return board->BytesReceived() == 2; }, 1000));
    EXPECT_TRUE(board->Transcript().empty());
    // LF is dropped wherever it stands: the one after the CR does not start the next request, and
    // the one between "64," and "3,1" does not break its line.
    ASSERT_TRUE(slave->Write("I1\r\nAT+READ=64,\n3,1\r\n"));
    EXPECT_EQ(slave->ReadLines(2), DefaultIdentification + "\r+READ_VAL:3\r");
    std::vector<std::string> lines;
    for (const Request& request : board->Transcript())
        lines.push_back(request.line);
    EXPECT_EQ(lines, (std::vector<std::string>{"ATI1", "AT+READ=64,3,1"}));
}

TEST_F(FakeBoardTest, RequestsAreAnsweredOneAtATimeInArrivalOrder)
{
    // Split and delayed replies would interleave if a reply could start before the last ended.
    board->SetFault(Fault::SplitLines, true);
    board->SetSplitDelayMs(5);
    board->SetReplyDelayMs(5);
    // All four requests are waiting before the first delayed reply is out, so any overlap would
    // show up as mixed text in the exact comparison below.
    ASSERT_TRUE(slave->Write("AT+READ=64,1,1\rATI1\rAT+READ=64,2,2\rAT+READ=64,3,1\r"));
    EXPECT_EQ(slave->ReadLines(4),
              "+READ_VAL:1\r" + DefaultIdentification + "\r+READ_VALS:2,2,3\r+READ_VAL:3\r");
}

TEST_F(FakeBoardTest, CrLfFaultEndsEveryLineWithCrLf)
{
    board->SetFault(Fault::CrLfLineEnds, true);
    EXPECT_TRUE(board->FaultOn(Fault::CrLfLineEnds));
    ASSERT_TRUE(slave->Write("ATI1\rAT+READ=64,0,2\r"));
    // ReadLines stops at the CR count and could return before the last LF, so the end condition
    // here names the LF explicitly.
    EXPECT_EQ(slave->ReadUntil([](const std::string& text) { return text.ends_with(",1\r\n"); }, 1000),
              DefaultIdentification + "\r\n+READ_VALS:2,0,1\r\n");
    // SendLine sends text that no request asked for; the fault changes its line end as well.
    board->SendLine("KOVIX WIRELOOK");
    EXPECT_EQ(slave->ReadUntil([](const std::string& text) { return text.ends_with("\n"); }, 1000),
              "KOVIX WIRELOOK\r\n");

    board->SetFault(Fault::CrLfLineEnds, false);
    EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r");
}

TEST_F(FakeBoardTest, SplitLinesArriveInTwoWritesApart)
{
    board->SetFault(Fault::SplitLines, true);
    board->SetSplitDelayMs(80);
    ASSERT_TRUE(slave->Write("ATI1\r"));
    const std::string first = slave->ReadUntil([](const std::string& text) { return !text.empty(); }, 1000);
    const auto firstArrived = Clock::now();
    // The cut falls at half the length without the CR: 37 / 2 = 18 characters,
    // "+ATI1:WIRELOOK,I2C". The other 19 and the CR come in the second write.
    EXPECT_EQ(first, DefaultIdentification.substr(0, DefaultIdentification.size() / 2));
    const std::string rest = slave->ReadLines(1);
    // The clock starts when the test has read the first half, a little after the board sent it, so
    // less than the full 80 ms may be measured. The bound leaves 20 ms for that.
    EXPECT_GE(MsSince(firstArrived), 60);
    EXPECT_EQ(first + rest, DefaultIdentification + "\r");
}

TEST_F(FakeBoardTest, ReplyDelayHoldsBackEachReply)
{
    board->SetReplyDelayMs(120);
    const auto asked = Clock::now();
    EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r");
    // Here the clock started before the request was sent, so the whole delay must fit inside the
    // measured time and no allowance is needed.
    EXPECT_GE(MsSince(asked), 120);

    board->SetReplyDelayMs(0);
    const auto askedAgain = Clock::now();
    EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r");
    // The limit lies below the earlier 120 ms, so a delay that was still in force would fail it.
    EXPECT_LT(MsSince(askedAgain), 100);
}

TEST_F(FakeBoardTest, SilenceRecordsRequestsButNeverAnswers)
{
    board->SetFault(Fault::Silence, true);
    ASSERT_TRUE(slave->Write("ATI1\rAT+WRITE=64,0,1,99\r"));
    // Waiting for the second request shows that both were taken in before the quiet period is
    // measured; otherwise silence could just mean that nothing had been read yet.
    EXPECT_TRUE(board->WaitForRequest("AT+WRITE=64,0,1,99", 1000));
    EXPECT_EQ(slave->ReadFor(150), "");
    // Under this fault a write is recorded but not carried out: register 0 keeps its 0 and does
    // not become 99.
    EXPECT_EQ(board->Register(64, 0), 0);

    board->SetFault(Fault::Silence, false);
    // The requests swallowed during the silence are not answered later: the first line is this
    // read's reply, and nothing follows it.
    EXPECT_EQ(Ask("AT+READ=64,0,1"), "+READ_VAL:0\r");
    EXPECT_EQ(slave->ReadFor(30), "");
}

TEST_F(FakeBoardTest, RawBytesAndCounters)
{
    ASSERT_TRUE(slave->Write("ATI1\r"));
    ASSERT_EQ(slave->ReadLines(1), DefaultIdentification + "\r");
    EXPECT_EQ(board->BytesReceived(), 5u);
    // The counter follows the write that delivered the bytes.
    EXPECT_TRUE(WaitUntil([&] { return board->BytesSent() == DefaultIdentification.size() + 1; }, 1000));

    // The explicit length is needed because the text starts with a NUL, at which a plain C string
    // would end.
    const std::string garbage("\x00\xFFKOVIX WIRELOOK v1\rI2C DAM", 25);
    board->SendRaw(garbage);
    // The end is judged by size because the bytes contain a CR in the middle and have no line end
    // of their own; waiting for one line could stop too early.
    EXPECT_EQ(slave->ReadUntil([&](const std::string& text) { return text.size() >= garbage.size(); }, 1000),
              garbage);
    EXPECT_TRUE(WaitUntil(
        [&] { return board->BytesSent() == DefaultIdentification.size() + 1 + garbage.size(); }, 1000));
}

TEST_F(FakeBoardTest, TheProgramMayCloseAndReopenThePort)
{
    for (int round = 0; round < 3; ++round) {
        // The assignment opens the new end before it closes the previous one, so both are open for
        // a moment.
        slave = std::make_unique<SlaveEnd>(link);
        ASSERT_TRUE(slave->IsOpen()) << round;
        EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r") << round;
    }
}

TEST_F(FakeBoardTest, UnplugHangsUpAndReplugPointsTheLinkAtANewSlave)
{
    const std::string oldSlave = board->SlavePath();
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), oldSlave);

    board->Unplug();
    EXPECT_FALSE(board->IsPlugged());
    pollfd event{slave->Fd(), POLLIN, 0};
    // POLLHUP is reported whether or not it was asked for, so poll wakes on the hang-up although
    // only POLLIN is requested.
    ASSERT_EQ(::poll(&event, 1, 1000), 1);
    EXPECT_TRUE(event.revents & POLLHUP);
    char byte;
    const ssize_t count = ::read(slave->Fd(), &byte, 1);
    // Reading from a hung-up terminal may give end of file or EIO; both count as a hang-up here.
    EXPECT_TRUE(count == 0 || (count < 0 && errno == EIO));
    EXPECT_EQ(::write(slave->Fd(), "ATI1\r", 5), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(SlaveEnd(link).IsOpen());
    board->SendRaw("lost\r");  // dropped while unplugged

    std::string error;
    ASSERT_TRUE(board->Replug(&error)) << error;
    EXPECT_TRUE(board->IsPlugged());
    EXPECT_NE(board->SlavePath(), oldSlave);  // the old one is still held by us
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), board->SlavePath());
    // The old descriptor stays hung up after the replug. Only opening the link again reaches the
    // new pty.
    slave = std::make_unique<SlaveEnd>(link);
    ASSERT_TRUE(slave->IsOpen());
    EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r");
}

TEST_F(FakeBoardTest, StopReadingLetsThePtyFillUntilTheWriterBlocks)
{
    board->SetFault(Fault::StopReading, true);
    std::string line(63, 'x');
    line.push_back('\r');
    std::size_t written = 0;
    bool blocked = false;
    // The one-megabyte cap ends the loop if the pty never fills; the check after it then fails
    // with the byte count.
    while (!blocked && written < 1024 * 1024) {
        // Written directly because SlaveEnd::Write would wait for room and return only a bool,
        // while this test needs the exact number of bytes accepted, partial writes included. The
        // descriptor is non-blocking, so a full pty shows up as EAGAIN.
        const ssize_t count = ::write(slave->Fd(), line.data(), line.size());
        if (count > 0)
            written += std::size_t(count);
        else
            blocked = count < 0 && errno == EAGAIN;
    }
    EXPECT_TRUE(blocked) << written << " bytes went in";
    EXPECT_EQ(board->BytesReceived(), 0u);

    board->SetFault(Fault::StopReading, false);
    // The bytes accepted while the board was not reading stay in the pty, and all of them must
    // arrive once the fault is cleared.
    EXPECT_TRUE(WaitUntil([&] { return board->BytesReceived() == written; }, 2000))
        << board->BytesReceived() << " of " << written;
    EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r");
}

TEST_F(FakeBoardTest, TranscriptKeepsLinesWithTheirTimes)
{
    // Both readings come from the board's own clock, the one that stamps the requests, so they can
    // be compared directly with timeMs.
    const int64_t before = board->NowMs();
    ASSERT_TRUE(slave->Write("ATI1\r"));
    const auto first = board->WaitForRequest("ATI1", 1000);
    ASSERT_TRUE(first);
    ASSERT_TRUE(slave->Write("AT+READ=64,0,1\r"));
    const auto second = board->WaitForRequest(
        [](const Request& request) { return request.line.starts_with("AT+READ="); }, 1000);
    ASSERT_TRUE(second);
    const int64_t after = board->NowMs();
    EXPECT_LE(before, first->timeMs);
    EXPECT_LE(first->timeMs, second->timeMs);
    EXPECT_LE(second->timeMs, after);

    const auto started = Clock::now();
    // AT+SCAN was not sent, so this wait has to use up its full 50 ms before it reports failure.
    EXPECT_FALSE(board->WaitForRequest("AT+SCAN", 50));
    EXPECT_GE(MsSince(started), 50);

    board->ClearTranscript();
    EXPECT_TRUE(board->Transcript().empty());
    // A timeout of 0 only looks at what is recorded, and ClearTranscript has removed the earlier
    // ATI1.
    EXPECT_FALSE(board->WaitForRequest("ATI1", 0));
}

TEST_F(FakeBoardTest, ObserverSeesEachRequestAsItArrives)
{
    std::mutex mutex;
    std::vector<std::string> seen;
    // The callback holds references to this test's locals and can run while the test thread is
    // waiting, hence the mutex around every use of the list.
    board->SetRequestObserver([&](const Request& request) {
        std::lock_guard lock(mutex);
        seen.push_back(request.line);
    });
    ASSERT_TRUE(slave->Write("ATI1\rAT+SCAN\r"));
    EXPECT_TRUE(WaitUntil([&] { std::lock_guard lock(mutex); return seen.size() == 2; }, 1000));
    // The board belongs to the fixture and outlives this function, so the observer must be removed
    // before the mutex and the list it refers to go out of scope.
    board->SetRequestObserver(nullptr);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"ATI1", "AT+SCAN"}));
}

TEST(FakeBoardLife, StartAndStopManageTheLink)
{
    TemporaryFolder folder;
    const std::string link = folder.Path() + "/ttyBoard";
    std::string error;

    {
        // An ordinary file at the link's path must make Start fail and must still be there
        // afterwards; only a symbolic link may be replaced.
        std::FILE* file = std::fopen(link.c_str(), "w");
        ASSERT_TRUE(file);
        std::fclose(file);
        FakeBoard board;
        EXPECT_FALSE(board.Start(link, &error));
        EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_regular_file(link));
        std::filesystem::remove(link);
    }

    // A link left behind by an earlier run is replaced.
    std::filesystem::create_symlink("/nonexistent-device", link);
    FakeBoard board;
    ASSERT_TRUE(board.Start(link, &error)) << error;
    EXPECT_TRUE(board.IsRunning());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), board.SlavePath());
    // Start on a running board is refused. The board keeps running, as the Stop that follows
    // relies on.
    EXPECT_FALSE(board.Start(link, &error));

    board.Stop();
    EXPECT_FALSE(board.IsRunning());
    // symlink_status looks at the link itself, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    // A second Stop on a stopped board has to do nothing.
    board.Stop();

    // Started again, and stopped by the destructor.
    {
        FakeBoard again;
        ASSERT_TRUE(again.Start(link, &error)) << error;
        // Declared after the board, so it is closed before the board's destructor stops it and
        // takes the link away.
        SlaveEnd slave(link);
        ASSERT_TRUE(slave.IsOpen());
        ASSERT_TRUE(slave.Write("ATI1\r"));
        EXPECT_EQ(slave.ReadLines(1), DefaultIdentification + "\r");
    }
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    // Replug needs a running board; after Stop there is nothing to plug in again.
    EXPECT_FALSE(board.Replug(&error));
}

} // namespace
} // namespace fakeboard::testing

namespace fakeboard::testing {
namespace {

// The bootloader as the program's side of the pty sees it: prompt, information, pages and
// the checks on them, the end byte and the new firmware's version.
TEST_F(FakeBoardTest, TheBootloaderChecksEachPageAndHandsBackToTheAtProtocol)
{
    BootloaderOptions options;
    // Four-byte pages below address 8 leave room for exactly two, at 0 and 4. The 300 ms write
    // delay gives the second page time to arrive before the first one's "@".
    options.pageSize = 4;
    options.bootAddress = 8;
    options.pageWriteDelayMs = 300;
    board->SetBootloader(options);
    ASSERT_TRUE(slave->Write("AT+RST?\r"));
    EXPECT_EQ(slave->ReadUntil([](const std::string& got) { return got.size() >= 2; }, 1000), "??");
    ASSERT_TRUE(slave->Write("ui"));
    const std::string info = slave->ReadUntil(
        [](const std::string& got) { return got.find("*\r\n") != std::string::npos; }, 1000);
    EXPECT_NE(info.find("\r\n&128,0x7E00,atmega32,11059200,1*\r\n"), std::string::npos) << info;
    ASSERT_TRUE(slave->Write("w"));
    EXPECT_EQ(slave->ReadUntil([](const std::string& got) { return got.find('@') != std::string::npos; }, 1000),
              "@");
    // The first page, then the second before the first one's "@": recorded, no "@" for it.
    ASSERT_TRUE(slave->Write(std::string("\x01" "0x55", 5)));
    ASSERT_TRUE(slave->Write(std::string("\x01" "AA55", 5)));
    EXPECT_EQ(slave->ReadUntil([](const std::string& got) { return !got.empty(); }, 1000), "@");
    ASSERT_EQ(board->BootViolations().size(), 1u);
    // Pages are counted from 0, so the second one sent is page 1.
    EXPECT_EQ(board->BootViolations()[0], "page 1 before its @");
    // A third page would reach the bootloader at 8: recorded, not written.
    ASSERT_TRUE(slave->Write(std::string("\x01" "11zz", 5)));
    ASSERT_TRUE(WaitUntil([&] { return board->BootViolations().size() == 2; }, 1000));
    EXPECT_EQ(board->BootViolations()[1], "page 2 over the bootloader");
    const std::vector<uint8_t> flash = board->Flash();
    // Only the first page is in the flash. Bytes 4 to 7 still hold 0xFF, so the page sent too
    // early was not written either.
    EXPECT_EQ(std::string(flash.begin(), flash.end()), "0x55\xFF\xFF\xFF\xFF");
    // Neither rejected page gets an "@", not even a late one.
    EXPECT_EQ(slave->ReadFor(100), "");
    // The end byte is a NUL. It is built by count because a string made from the literal "\0"
    // would be empty.
    ASSERT_TRUE(slave->Write(std::string(1, '\0')));
    // The request below must not be sent earlier, or its bytes would go to the bootloader instead
    // of the AT protocol.
    ASSERT_TRUE(WaitUntil([&] { return !board->InBootloader(); }, 1000));
    // The flash holds no version after its tag here: the board keeps reporting its own.
    EXPECT_EQ(Ask("ATI1"), DefaultIdentification + "\r");
}

} // namespace
} // namespace fakeboard::testing
