// The bootloader component's check and upload over a serial port, against the fake board's
// bootloader on its pty: the events and their order, the bytes on the wire, the flash the
// fake ends up with, and each failure's status.
#include "platform/core/Thread.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "programmers/QvBootLoad.h"
#include "support/PumpUntil.h"
#include "support/fakeboard/FakeBoard.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The byte at i is (i * 7 + 3) & FFh: 3, 10, 17 and so on. As 7 is odd, the pattern repeats after
// 256 bytes, so neighbouring 64- or 128-byte pages differ and a swapped or repeated page shows in
// the comparison.
QByteArray TestImage(int size)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image += char((i * 7 + 3) & 0xFF);
    return image;
}

// The image padded with FFh to whole pages, as the fake's flash must hold it.
QByteArray Padded(const QByteArray& image, int pageSize)
{
    QByteArray padded = image;
    // An image that already fills its last page must stay as it is: without the test, 256 bytes at
    // page 128 would gain a whole page of FFh. For 300 bytes the remainder is 44, so 84 bytes are
    // added and the result is 384.
    if (padded.size() % pageSize)
        padded.append(QByteArray(pageSize - padded.size() % pageSize, char(0xFF)));
    return padded;
}

// The bytes the fake's bootloader must receive for an upload of image: "w", 01h + each page,
// 00h (after the "u" and hinfo of the information request).
std::string ExpectedUploadBytes(const QByteArray& image, int pageSize, char hinfo = 'i')
{
    std::string bytes = std::string("u") + hinfo + "w";
    const QByteArray padded = Padded(image, pageSize);
    // Each page goes out behind its own 01h, so 300 bytes at page 128 make "uiw", three blocks of
    // 129 bytes and the closing 00h: 391 bytes.
    for (int offset = 0; offset < padded.size(); offset += pageSize)
        bytes += '\x01' + padded.mid(offset, pageSize).toStdString();
    // The zero is appended as a char. A "\0" string literal would count as empty and add nothing.
    bytes += '\0';
    return bytes;
}

// Compares byte strings without printing them whole (they are binary and long).
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    // When one string is the start of the other, the loop stops at the shorter one's end, so the
    // reported position is then the shorter size.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at;
}

::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected)
{
    return SameBytes(actual.toStdString(), expected.toStdString());
}

// The fixture pairs one fake board with one component and turns the component's events into short
// texts in the order they arrive. A test sets the image or options, starts an action, waits with
// WaitForEnd and compares the texts. In them action 1 is a check and action 2 an upload, and the
// last text of a finished action is "end:action:status", with 0 for success and -1 for failure.
class BootloadSerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no test runs against a board
        // that did not start.
        ASSERT_TRUE(board.Start(port.toStdString(), &error)) << error;
        MakeComponent(nullptr);
    }

    // A component on the fake board's port whose events are recorded.
    void MakeComponent(TComponent* owner)
    {
        // Called again, this replaces the component: the new one is built first, then the old one
        // is destroyed. The handlers have to be set each time because they belong to the
        // component, not to the fixture.
        boot = std::make_unique<TQvBootload>(owner);
        boot->SetComPort(port);
        boot->SetBaudrate(QStringLiteral("115200"));
        boot->OnInfoBLS = [this](TObject*, const TBLSINFO& info, TMBaction action, bool& stop) {
            events.push_back(QStringLiteral("info:%1:%2,%3,%4,%5,%6")
                                 .arg(int(action))
                                 .arg(info.PageSize)
                                 .arg(info.BLSAddress, info.Microcontroller, info.F_CPU, info.BLSVer));
            // The answer is given after the event is recorded, so a refused target still leaves
            // its "info" text in the list.
            stop = stopBadTarget;
        };
        boot->OnUploadStart = [this](TObject*, int size) { events.push_back(QStringLiteral("start:%1").arg(size)); };
        boot->OnUploadProgress = [this](TObject*, const QString& time, int percent) {
            times.push_back(time);
            events.push_back(QStringLiteral("progress:%1").arg(percent));
        };
        boot->OnUploadOK = [this](TObject*) { events.push_back(QStringLiteral("ok")); };
        boot->OnStatus = [this](TObject*, const QString& text, int code) {
            events.push_back(QStringLiteral("status:%1:%2").arg(text).arg(code));
        };
        boot->OnActionEnd = [this](TObject*, TMBaction action, int status) {
            events.push_back(QStringLiteral("end:%1:%2").arg(int(action)).arg(status));
            // Nothing resets this flag by itself. A test that runs a second action must set it to
            // false first, or WaitForEnd may return on the end of the previous action.
            ended = true;
        };
    }

    bool WaitForEnd(int timeoutMs = 20000)
    {
        // Both conditions are needed: the end event tells that the result is recorded, and
        // QvBootCanClose that the component may be started again or destroyed. On a time-out the
        // callers' ASSERT_TRUE stops the test.
        return PumpUntil([&] { return ended && boot->QvBootCanClose(); }, timeoutMs);
    }

    void SetBootloader(const std::string& info, int pageSize, int bootAddress)
    {
        // This starts from default options, so settings made earlier are dropped. Tests that
        // change one setting and keep the rest begin with board.Bootloader() instead.
        fakeboard::BootloaderOptions options;
        options.info = info;
        options.pageSize = pageSize;
        options.bootAddress = bootAddress;
        board.SetBootloader(options);
    }

    QByteArray Flash(int size) const
    {
        const std::vector<uint8_t> flash = board.Flash();
        // The bytes are copied out of the local vector, so the result outlives it. A size beyond
        // the flash is cut to what the flash holds, so the result may be shorter than asked.
        return QByteArray(reinterpret_cast<const char*>(flash.data()), std::min<int>(size, int(flash.size())));
    }

    // The order of these members matters: port is built from folder, and destruction runs
    // backwards, so the component goes before the board, and the board before the directory that
    // holds its port.
    QTemporaryDir folder;
    QString port = folder.filePath(QStringLiteral("ttyBoard"));
    fakeboard::FakeBoard board;
    std::unique_ptr<TQvBootload> boot;
    std::vector<QString> events;
    std::vector<QString> times;
    bool ended = false;
    bool stopBadTarget = false;
};

TEST_F(BootloadSerialTest, A300ByteBinGoesOutInThreePaddedPages)
{
    const QByteArray image = TestImage(300);
    boot->SetWsadBIN(image);
    boot->UploadBIN();
    ASSERT_TRUE(WaitForEnd());

    // The start size is the padded one, 384 and not 300. Progress follows each page as a whole
    // percentage rounded down: 1/3 gives 33, 2/3 gives 66 and 3/3 gives 100.
    const std::vector<QString> expected = {
        QStringLiteral("info:2:128,0x7E00,atmega32,11059200,1"),
        QStringLiteral("start:384"),
        QStringLiteral("progress:33"),
        QStringLiteral("progress:66"),
        QStringLiteral("progress:100"),
        QStringLiteral("ok"),
        QStringLiteral("end:2:0"),
    };
    EXPECT_EQ(events, expected);
    ASSERT_FALSE(board.Transcript().empty());
    // The first line the board saw is the soft reset command, which has to come before any
    // bootloader byte.
    EXPECT_EQ(board.Transcript().front().line, "AT+RST?");
    EXPECT_TRUE(SameBytes(board.BootloaderReceived(), ExpectedUploadBytes(image, 128)));
    EXPECT_TRUE(SameBytes(Flash(384), Padded(image, 128)));
    // The first byte after the third page must still be FFh, which shows that the upload wrote
    // nothing past its padded end. 385 bytes are read so that index 384 exists.
    EXPECT_EQ(Flash(385).at(384), char(0xFF));
    EXPECT_TRUE(board.BootViolations().empty());
    for (const QString& time : times)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d m \\d\\d s \\d\\d\\d ms$")).match(time).hasMatch()) << time.toStdString();
    // The board left its bootloader at 00h and speaks AT again.
    EXPECT_TRUE(PumpUntil([&] { return !board.InBootloader(); }));
}

// The page size and boot address stand here twice, in the info text the component reads and as
// numbers the fake works by. The two must agree, or the component would send pages of another size
// than the fake expects.
struct UploadCase {
    const char* name;
    std::string info;
    int pageSize;
    int bootAddress;
    int imageSize;
    bool hex;
    const char* expectedInfo;
};

TEST_F(BootloadSerialTest, ImagesOfEachKindReachTheFlashWhole)
{
    // The first case fills 128 pages of 256 bytes exactly, so nothing is padded. The second has
    // 1000 bytes, which makes 8 pages of 128 with 24 bytes of FFh at the end, and its last HEX
    // record holds 8 bytes instead of 16.
    const UploadCase cases[] = {
        {"32 KiB BIN, page 256", "\r\n&256,0xFE00,atmega644p,11059200,1*\r\n", 256, 0xFE00, 32768, false,
         "info:2:256,0xFE00,atmega644p,11059200,1"},
        {"HEX", "\r\n&128,0x7E00,atmega32,11059200,1*\r\n", 128, 0x7E00, 1000, true,
         "info:2:128,0x7E00,atmega32,11059200,1"},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ended = false;
        SetBootloader(c.info, c.pageSize, c.bootAddress);
        const QByteArray image = TestImage(c.imageSize);
        if (c.hex) {
            // A HEX text with 16-byte records, in lower case.
            QByteArray text;
            for (int offset = 0; offset < image.size(); offset += 16) {
                const QByteArray data = image.mid(offset, 16);
                // The record sum covers the length, both address bytes and the data. The type is
                // 00 and adds nothing.
                int sum = int(data.size()) + (offset >> 8) + (offset & 0xFF);
                for (char byte : data)
                    sum += quint8(byte);
                // The checksum is the two's complement of the sum's low byte. The first record
                // sums to 388h, so 100h - 88h gives 78h. The last mask turns 100h into 00h when
                // the low byte is zero, which keeps the field at two digits, and four address
                // digits are enough for images up to 64 KiB.
                text += ":" + QByteArray::number(int(data.size()), 16).rightJustified(2, '0') +
                        QByteArray::number(offset, 16).rightJustified(4, '0') + "00" + data.toHex() +
                        QByteArray::number((0x100 - (sum & 0xFF)) & 0xFF, 16).rightJustified(2, '0') + "\r\n";
            }
            text += ":00000001FF\r\n";
            TStringStream stream(text);
            boot->LoadHEXfromStream(&stream);
            // The parsed text is compared before the upload starts, so a fault in reading the HEX
            // is not mistaken for one in sending it.
            ASSERT_TRUE(SameBytes(boot->WsadHEX(), image.toHex()));
            boot->UploadHEX();
        } else {
            boot->SetWsadBIN(image);
            boot->UploadBIN();
        }
        ASSERT_TRUE(WaitForEnd());
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front(), QString::fromLatin1(c.expectedInfo));
        EXPECT_EQ(events[1], QStringLiteral("start:%1").arg(Padded(image, c.pageSize).size()));
        EXPECT_EQ(events.back(), QStringLiteral("end:2:0"));
        EXPECT_EQ(events[events.size() - 2], QStringLiteral("ok"));
        EXPECT_TRUE(SameBytes(board.BootloaderReceived(), ExpectedUploadBytes(image, c.pageSize)));
        EXPECT_TRUE(SameBytes(Flash(Padded(image, c.pageSize).size()), Padded(image, c.pageSize)));
        EXPECT_TRUE(board.BootViolations().empty());
        // The next case changes the bootloader options and begins with the soft reset command, so
        // the board has to be out of its bootloader by then.
        ASSERT_TRUE(PumpUntil([&] { return !board.InBootloader(); }));
    }
}

TEST_F(BootloadSerialTest, ACheckReadsTheInformationOnly)
{
    boot->CheckBLS();
    ASSERT_TRUE(WaitForEnd());
    const std::vector<QString> expected = {
        QStringLiteral("info:1:128,0x7E00,atmega32,11059200,1"),
        QStringLiteral("end:1:0"),
    };
    EXPECT_EQ(events, expected);
    // After the information request no "w" follows, so a check never begins a write.
    EXPECT_EQ(board.BootloaderReceived(), "ui");
}

struct FailureCase {
    const char* name;
    std::string info;
    // The information part of the status: the text the worker read ends with it (the
    // bootloader's prompts may come before it).
    QString infoEnd;
};

TEST_F(BootloadSerialTest, BadInformationEndsWithItsStatus)
{
    const FailureCase cases[] = {
        {"no start mark", "\r\nhello*\r\n", QString()},
        {"page size 0", "&0,0x7E00,atmega32,11059200,1*", QStringLiteral("&0,0x7E00,atmega32,11059200,1")},
        // A page size off the wire sizes the padded image: above 4096 it is refused.
        {"page size 70000", "&70000,0x7E00,atmega32,1,1*", QStringLiteral("&70000,0x7E00,atmega32,1,1")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ended = false;
        auto options = board.Bootloader();
        options.info = c.info;
        board.SetBootloader(options);
        boot->SetWsadBIN(TestImage(300));
        boot->UploadBIN();
        ASSERT_TRUE(WaitForEnd());
        ASSERT_EQ(events.size(), 2u);
        const QString prefix = QStringLiteral("status:ERROR - Bad PageSize from BLS [");
        const QString suffix = c.infoEnd + QStringLiteral("]:-101");
        EXPECT_TRUE(events[0].startsWith(prefix) && events[0].endsWith(suffix)) << events[0].toStdString();
        // An empty infoEnd would let the prefix and suffix test pass with any text between the
        // brackets, so this case is compared whole.
        if (c.infoEnd.isEmpty()) {
            EXPECT_EQ(events[0], prefix + suffix);
        }
        EXPECT_EQ(events[1], QStringLiteral("end:2:-1"));
        // Without a "w" on the wire the upload was refused before the write phase, and the flash
        // was left alone.
        EXPECT_TRUE(board.BootloaderReceived().find('w') == std::string::npos);
        // The fake leaves its bootloader only after 5 s of silence; start each case afresh.
        board.Stop();
        std::string error;
        ASSERT_TRUE(board.Start(port.toStdString(), &error)) << error;
    }
}

TEST_F(BootloadSerialTest, NoBootloaderEndsAsACheckAfterTheEmptyPolls)
{
    auto options = board.Bootloader();
    options.present = false;
    board.SetBootloader(options);
    boot->SetWsadBIN(TestImage(300));
    boot->UploadBIN();
    ASSERT_TRUE(WaitForEnd());
    const std::vector<QString> expected = {
        QStringLiteral("status:%1 - no response from BLS:-100").arg(port),
        QStringLiteral("end:1:-1"),
    };
    EXPECT_EQ(events, expected);
}

TEST_F(BootloadSerialTest, ABadTargetStopsTheUpload)
{
    stopBadTarget = true;
    boot->SetWsadBIN(TestImage(300));
    boot->UploadBIN();
    ASSERT_TRUE(WaitForEnd());
    const std::vector<QString> expected = {
        QStringLiteral("info:2:128,0x7E00,atmega32,11059200,1"),
        QStringLiteral("status:\"Stop Bad Target - atmega32\":-112"),
        QStringLiteral("end:2:-1"),
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(board.BootloaderReceived(), "ui");
}

TEST_F(BootloadSerialTest, FiftyOneMissedReadyMarksOverSeveralPagesEndInTimeout)
{
    auto options = board.Bootloader();
    // Each page write outlasts about twenty 200 ms waits: the third page's wait ends it.
    options.pageWriteDelayMs = 4100;
    board.SetBootloader(options);
    boot->SetWsadBIN(TestImage(128 * 5));
    boot->UploadBIN();
    // 51 waits of 200 ms take over 10 s, so the limit is raised above the usual 20 s.
    ASSERT_TRUE(WaitForEnd(30000));
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], QStringLiteral("status:Timeout:-200"));
    EXPECT_EQ(events.back(), QStringLiteral("end:2:-1"));
    EXPECT_EQ(std::count(events.begin(), events.end(), QStringLiteral("ok")), 0);
    EXPECT_GE(board.PagesWritten(), 2);
    EXPECT_LT(board.PagesWritten(), 5);
}

TEST_F(BootloadSerialTest, AHangUpMidUploadIsAPortErrorNotSuccess)
{
    auto options = board.Bootloader();
    options.pageWriteDelayMs = 150;
    board.SetBootloader(options);
    // Twenty pages at 150 ms each take about 3 s, which leaves ample time to unplug the board
    // after the second page and before the last.
    boot->SetWsadBIN(TestImage(128 * 20));
    boot->UploadBIN();
    ASSERT_TRUE(PumpUntil([&] { return board.PagesWritten() >= 2; }, 10000));
    board.Unplug();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_GE(events.size(), 2u);
    // The error number and text after this prefix come from the system, so they are not compared.
    EXPECT_TRUE(events[events.size() - 2].startsWith(QStringLiteral("status:Port %1 error # ").arg(port)))
        << events[events.size() - 2].toStdString();
    EXPECT_EQ(events.back(), QStringLiteral("end:2:-1"));
    EXPECT_EQ(std::count(events.begin(), events.end(), QStringLiteral("ok")), 0);
}

TEST_F(BootloadSerialTest, APortThatCannotOpenIsReportedAfterThreeTries)
{
    const QString missing = folder.filePath(QStringLiteral("nothing"));
    boot->SetComPort(missing);
    boot->SetWsadBIN(TestImage(10));
    boot->UploadBIN();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("status:Port %1 error # ").arg(missing))) << events[0].toStdString();
    // The status code is the system's error number, and 2 stands for a missing file.
    EXPECT_TRUE(events[0].endsWith(QStringLiteral(":2"))) << events[0].toStdString();
    EXPECT_EQ(events[1], QStringLiteral("end:2:-1"));
}

TEST_F(BootloadSerialTest, TheSoftResetCommandIsSentTrimmedAndWithoutCrWhenAskedSo)
{
    boot->SetSoftRSTCommand(QStringLiteral(" AT+RST? "));
    boot->SetUseCRafterSoftRST(false);
    boot->CheckBLS();
    ASSERT_TRUE(WaitForEnd());
    // These are all the bytes the board got: the spaces are gone, no CR follows, and no "u" was
    // sent, so the check ends with -1.
    EXPECT_EQ(board.RawReceived(), "AT+RST?");
    EXPECT_EQ(events.back(), QStringLiteral("end:1:-1"));
}

// A worker exception ends the action with -1, not with the status of the action before it.
TEST_F(BootloadSerialTest, AWorkerExceptionEndsTheActionAsAFailure)
{
    // A successful check comes first so that a status of 0 is on record. If the failing upload
    // took it over, it would end with "end:2:0".
    boot->CheckBLS();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(events.back(), QStringLiteral("end:1:0"));
    events.clear();
    ended = false;
    // The first pair, AB, is valid and the second is not, so the conversion throws inside the
    // worker and the message names "ZZ".
    boot->SetWsadHEX("ABZZ");
    boot->UploadHEX();
    ASSERT_TRUE(WaitForEnd());
    const std::vector<QString> expected = {
        QStringLiteral("status:UART_Bootloader Thread exception error: 'ZZ' is not a valid hexadecimal value:-200"),
        QStringLiteral("end:2:-1"),
    };
    EXPECT_EQ(events, expected);
}

TEST_F(BootloadSerialTest, AStartDuringAnActionIsRefusedAlone)
{
    boot->CheckBLS();
    boot->SetWsadBIN(TestImage(10));
    boot->UploadBIN();
    // No events are pumped between the two starts, so the refusal, which is reported from the call
    // itself, stands alone here. The check's events arrive during the wait below.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], QStringLiteral("status:Thread is Active, try again:-250"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(events.back(), QStringLiteral("end:1:0"));
    // The refused upload reports a status but no action end of its own, so the single "end"
    // belongs to the check.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const QString& e) { return e.startsWith("end:"); }), 1);
}

// The status a worker reports when the system refuses it a thread, from the worker's own
// exception text and the system's error text.
QString RefusedThreadStatus(const char* prefix, int code)
{
    // EAGAIN is the error a system gives when it cannot create another thread. The text comes from
    // strerror because its wording depends on the system and locale.
    return QStringLiteral("status:%1Thread creation error: %2:%3")
        .arg(QLatin1String(prefix), QString::fromLocal8Bit(std::strerror(EAGAIN)))
        .arg(code);
}

// A worker the system cannot start is not left recorded as running: the action ends at once
// with the failure, the owner may close, and the next start runs.
TEST_F(BootloadSerialTest, AWorkerThatCannotStartEndsItsActionAndLeavesTheComponentIdle)
{
    auto* form = new TForm(nullptr);
    // The component from SetUp has no owner. This one belongs to a form, so that the form's
    // CloseQuery can be tested along with the component.
    MakeComponent(form);
    struct StartCase {
        const char* name;
        void (TQvBootload::*start)();
        TMBaction action;
    };
    const StartCase cases[] = {
        {"check", &TQvBootload::CheckBLS, _check_bls},
        {"upload", &TQvBootload::UploadBIN, _upload},
    };
    boot->SetWsadBIN(TestImage(300));
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The refusal covers one start, so it is set again in each case, and the upload after the
        // loop runs normally.
        TThread::FailNextStartForTest(QStringLiteral("TUploadThread"));
        (boot.get()->*c.start)();
        const std::vector<QString> expected = {
            RefusedThreadStatus("UART_Bootloader Thread exception error: ", -200),
            QStringLiteral("end:%1:-1").arg(int(c.action)),
        };
        // There is no wait before this comparison on purpose: the events must already be there
        // when the start call returns.
        EXPECT_EQ(events, expected) << "both at once, from the start call";
        EXPECT_FALSE(boot->Busy());
        EXPECT_TRUE(boot->QvBootCanClose());
        EXPECT_TRUE(form->CloseQuery()) << "the close guard lets the owner go";
    }
    // Neither failed start sent a byte to the port, not even the soft reset command.
    EXPECT_TRUE(board.RawReceived().empty());

    events.clear();
    // The failed starts have set this flag, so without the reset the wait could end before the
    // real upload does.
    ended = false;
    boot->UploadBIN();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(events.back(), QStringLiteral("end:2:0"));
    EXPECT_TRUE(SameBytes(Flash(384), Padded(TestImage(300), 128)));
    // The component has two holders, this pointer and the owning form. It is released first so
    // that it leaves the form's list; deleting the form first would free the component and leave
    // the pointer to free it again.
    boot.reset();
    delete form;
}

TEST_F(BootloadSerialTest, WiFiChosenButNotActiveIsRefused)
{
    boot->SetUseKOVIX_WIFI(true);
    boot->UploadBIN();
    boot->CheckBLS();
    // Each refusal is a status without an action end, so the test compares at once; WaitForEnd
    // would run into its time-out. The empty raw input shows that the component does not fall back
    // to the serial port.
    const std::vector<QString> expected = {
        QStringLiteral("status:WiFi not connected:-200"),
        QStringLiteral("status:WiFi not connected:-200"),
    };
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(boot->Busy());
    EXPECT_TRUE(board.RawReceived().empty());
}

TEST_F(BootloadSerialTest, AnOwnerHeaderSetsTheRequestThePageAndTheMark)
{
    boot->SetOwnerHeader(QStringLiteral("x,&,*,64,0x3800,BOOT"));
    EXPECT_EQ(boot->GetOwnerHeader(), QStringLiteral("x,&,*,64,0x3800,BOOT"));
    auto options = board.Bootloader();
    options.info = "\r\nBOOT&999*\r\n";  // the page size comes from the header
    options.pageSize = 64;
    board.SetBootloader(options);
    const QByteArray image = TestImage(100);
    boot->SetWsadBIN(image);
    boot->UploadBIN();
    ASSERT_TRUE(WaitForEnd());
    // The event carries the 999 read from the reply, while the upload goes by the header's 64: 100
    // bytes become two pages, 128 bytes with 28 of FFh. The four fields the reply lacks stay
    // empty.
    EXPECT_EQ(events.front(), QStringLiteral("info:2:999,,,,"));
    EXPECT_EQ(events.back(), QStringLiteral("end:2:0"));
    // The header's first field, "x", replaces the usual "i" in the information request.
    EXPECT_TRUE(SameBytes(board.BootloaderReceived(), ExpectedUploadBytes(image, 64, 'x')));
    EXPECT_TRUE(SameBytes(Flash(128), Padded(image, 64)));
}

TEST_F(BootloadSerialTest, AnInformationTextWithoutTheOwnersMarkReachesTheHandlerEmpty)
{
    boot->SetOwnerHeader(QStringLiteral("x,&,*,64,0x3800,BOOT"));
    auto options = board.Bootloader();
    options.pageSize = 64;
    board.SetBootloader(options);
    boot->SetWsadBIN(TestImage(64));
    boot->UploadBIN();
    ASSERT_TRUE(WaitForEnd());
    // The fake's default reply has no "BOOT" in it, so the fields after the page size are empty.
    // The upload still succeeds, because its page size of 64 comes from the header.
    EXPECT_EQ(events.front(), QStringLiteral("info:2:128,,,,"));
    EXPECT_EQ(events.back(), QStringLiteral("end:2:0"));
}

} // namespace

namespace {

// The action tells how far the upload came: 1 when no prompt was recognised, 2 when the prompt was
// accepted and the information was at fault.
struct HostileCase {
    const char* name;
    std::function<void(fakeboard::FakeBoard&)> arrange;
    QString status;
    int action;
};

// Replies that are not what a bootloader sends end in the listed statuses, within the
// worker's own bounds.
TEST_F(BootloadSerialTest, HostileRepliesEndInTheirStatuses)
{
    const QString noResponse = QStringLiteral("status:%1 - no response from BLS:-100").arg(port);
    const QString badPage = QStringLiteral("status:ERROR - Bad PageSize from BLS []:-101");
    const HostileCase cases[] = {
        {"a prompt of zero bytes only",
         [](fakeboard::FakeBoard& b) {
             auto o = b.Bootloader();
             o.prompt = fakeboard::BootloaderOptions::Prompt::Zeros;
             b.SetBootloader(o);
         },
         noResponse, 1},
        {"junk instead of the prompt",
         [](fakeboard::FakeBoard& b) {
             auto o = b.Bootloader();
             o.prompt = fakeboard::BootloaderOptions::Prompt::Junk;
             b.SetBootloader(o);
         },
         noResponse, 1},
        {"information without its terminator",
         [](fakeboard::FakeBoard& b) {
             auto o = b.Bootloader();
             o.info = "\r\n&128,0x7E00,atmega32,11059200,1\r\n";
             b.SetBootloader(o);
         },
         badPage, 2},
        {"a megabyte of junk for information",
         [](fakeboard::FakeBoard& b) {
             auto o = b.Bootloader();
             o.info = std::string(1 << 20, 'J');
             b.SetBootloader(o);
         },
         badPage, 2},
        {"information with fields missing",
         [](fakeboard::FakeBoard& b) {
             auto o = b.Bootloader();
             o.info = "&abc*";
             b.SetBootloader(o);
         },
         badPage, 2},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ended = false;
        // The restart and the default options keep one case from reaching into the next. The zero
        // or junk prompt set by an earlier case would otherwise hide the information under test.
        // The arrange step has to come after both.
        board.Stop();
        std::string error;
        ASSERT_TRUE(board.Start(port.toStdString(), &error)) << error;
        board.SetBootloader(fakeboard::BootloaderOptions{});
        c.arrange(board);
        boot->SetWsadBIN(TestImage(300));
        boot->UploadBIN();
        ASSERT_TRUE(WaitForEnd(30000));
        // The list is compared whole, so a stray "info", "start" or "ok" event fails the case as
        // well as a wrong status.
        const std::vector<QString> expected = {c.status, QStringLiteral("end:%1:-1").arg(c.action)};
        EXPECT_EQ(events, expected);
    }
}

} // namespace
