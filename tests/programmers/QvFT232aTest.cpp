// The FTDI device manager: scans, reports, pins, user area and EEPROM, against the fake FTDI
// backend and the device monitor's fake event source. Timers are fired directly; the scan
// thread's end is awaited by pumping the UI loop.
#include "FtdiTestSupport.h"

#include "platform/core/Properties.h"
#include "platform/core/Thread.h"
#include "platform/core/Timer.h"
#include "platform/os/DeviceMonitor.h"
#include "programmers/ProgrammersRegistration.h"
#include "programmers/QvFT232a.h"

#include <QElapsedTimer>

#include <thread>

namespace {

// One call of OnDetectUSB, copied by value when it happens. A later scan that rewrites the
// manager's list cannot change what an earlier report showed.
struct Report {
    bool InOut = false;
    int Count = 0;
    QString ActiveSerial;
    QString NewPort;
    TFTKovixDefListFlags List;
};

// Shared setup for the manager tests: Source plays the operating system's device events, Fake
// (from the base fixture) plays the chips. They are separate, so a test that plugs or removes an
// adapter usually has to tell both. Nothing scans by itself here; a test fires the timer and then
// reads Reports.
class QvFT232aTest : public FtdiFakeTest {
protected:
    void SetUp() override
    {
        FtdiFakeTest::SetUp();
        Source = std::make_shared<TFakeDeviceEventSource>();
        // The event source is installed before the manager exists and removed only after the
        // manager is freed, so the manager lives wholly within the fake source's time.
        DeviceMonitor().SetEventSource(Source);
        Manager = new TQvFT232a(nullptr);
        // The handler only records. It leaves count and activeSerial, which are passed by
        // reference, as the manager set them.
        Manager->OnDetectUSB = [this](TObject*, bool inOut, TFTKovixDefListFlags& list, int& count,
                                      QString& activeSerial, const QString& newPort) {
            Reports.push_back({inOut, count, activeSerial, newPort, list});
        };
    }
    void TearDown() override
    {
        // The handler captures this fixture, so the manager goes first, while Reports is still
        // alive.
        Free(Manager);
        Manager = nullptr;
        DeviceMonitor().SetEventSource(nullptr);
        FtdiFakeTest::TearDown();
    }

    // Fires the scan timer and waits until its scan has ended.
    void Scan()
    {
        // Calling Timer() directly skips the interval, and it works whether or not the timer is
        // armed. Active() turns false through the UI loop, which is why the wait has to pump
        // instead of sleeping.
        Manager->ScanTimer()->Timer();
        ASSERT_TRUE(PumpUntil([this] { return !Manager->Active(); }));
    }
    // Fires the timer and waits for the next report.
    const Report& ScanAndReport()
    {
        // Exactly one new report is expected. The count taken before the scan tells a new report
        // from a leftover one.
        const size_t before = Reports.size();
        Scan();
        EXPECT_EQ(Reports.size(), before + 1);
        // Keeps back() valid after a failure: with no new report a default Report is appended,
        // with several only the first new one is kept. The returned reference points into the
        // vector, so finish with it before the next scan, whose push_back may move the elements.
        if (Reports.size() != before + 1)
            Reports.resize(before + 1);
        return Reports.back();
    }
    // Runs everything the monitor already queued for the UI thread.
    void Drain()
    {
        // The marker is posted behind the notices already queued, so once it has run, they have
        // run too. Call this after each Plug or Unplug before looking at the timer.
        bool reached = false;
        PostToUi([&reached] { reached = true; });
        ASSERT_TRUE(PumpUntil([&] { return reached; }));
    }
    bool TimerArmed() const { return Manager->ScanTimer()->Enabled(); }

    // The levels CBUS pin got from the SetBitMode calls of CBUS mode since the last ClearCalls.
    std::vector<int> CbusPinLevels(int pin) const
    {
        std::vector<int> levels;
        // Argument 0 is the mask and argument 1 the mode. In CBUS bit-bang the low four mask bits
        // are the levels and the high four the directions, so shifting by the pin number gives its
        // level: mask 0x20 with pin 1 gives 0, mask 0x22 gives 1.
        for (const FakeFtdiCall& call : Fake->Calls("SetBitMode")) {
            if (call.Arguments.at(1) == FtdiBitModeCbusBitBang)
                levels.push_back((call.Arguments.at(0) >> pin) & 1);
        }
        return levels;
    }

    std::shared_ptr<TFakeDeviceEventSource> Source;
    TQvFT232a* Manager = nullptr;
    std::vector<Report> Reports;
};

} // namespace

TEST(QvFT232aNoBus, AScanWithoutAdaptersReportsNoChipsAfterOneSecond)
{
    // The real backend on a machine without a USB bus.
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    // This test has no fixture, so it swaps the global services itself and puts the earlier ones
    // back at the end for the tests that follow.
    auto previousBoxes = SetMessageBoxService(boxes);
    auto previousBackend = SetFtdiBackend(nullptr);
    auto source = std::make_shared<TFakeDeviceEventSource>();
    DeviceMonitor().SetEventSource(source);
    TQvFT232a manager(nullptr);
    int reports = 0;
    // Starts at a value no report would give, as inOut starts at true, so the 0 and false expected
    // below can only have come from the handler.
    int count = -1;
    bool inOut = true;
    qint64 elapsed = 0;
    QElapsedTimer clock;
    manager.OnDetectUSB = [&](TObject*, bool io, TFTKovixDefListFlags&, int& devices, QString&, const QString&) {
        ++reports;
        count = devices;
        inOut = io;
        elapsed = clock.elapsed();
    };
    // Started before switching on, so elapsed covers the timer's real interval plus the scan. This
    // test lets the timer run by itself instead of firing it.
    clock.start();
    manager.SetActive(true);
    EXPECT_TRUE(PumpUntil([&] { return reports > 0; }, 4000));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(inOut);
    // The lower limit shows that the report waited for the timer; the wide upper limit leaves room
    // for a slow machine.
    EXPECT_GE(elapsed, 900);
    EXPECT_LE(elapsed, 2500);
    EXPECT_TRUE(boxes->Calls().empty());
    EXPECT_FALSE(manager.ScanTimer()->Enabled());
    SetFtdiBackend(previousBackend);
    SetMessageBoxService(previousBoxes);
    DeviceMonitor().SetEventSource(nullptr);
}

TEST_F(QvFT232aTest, TwoChipsAtStartAreReportedOnceWithTheFirstActive)
{
    FakeFtdiChip first = MakeChip("A1", "/dev/ttyUSB0");
    // Only the first chip's CBUS0 setting is changed. The clkout checks then show that each entry
    // carries its own chip's value: 9 for A1, and 3 for B2, which keeps what MakeChip gave it.
    first.Eeprom.Cbus[0] = 9;
    Fake->AddChip(first);
    Fake->AddChip(MakeChip("B2", "/dev/ttyUSB1"));
    Manager->SetActive(true);
    const Report& report = ScanAndReport();
    EXPECT_FALSE(report.InOut);
    EXPECT_EQ(report.Count, 2);
    EXPECT_EQ(report.ActiveSerial, "A1");
    EXPECT_EQ(report.List[0].SerialNumber, "A1");
    // Active is a state code, not a flag: 0 marks the active chip, 1 a chip that could be chosen,
    // and 2, in a later test, a chip without a port.
    EXPECT_EQ(report.List[0].Active, 0);
    EXPECT_EQ(report.List[0].ComPort, "/dev/ttyUSB0");
    EXPECT_EQ(report.List[0].chip, "FT232R");
    EXPECT_EQ(report.List[0].Description, "FT232R USB UART");
    EXPECT_EQ(report.List[0].clkout, 9);
    EXPECT_EQ(report.List[1].SerialNumber, "B2");
    EXPECT_EQ(report.List[1].Active, 1);
    EXPECT_EQ(report.List[1].ComPort, "/dev/ttyUSB1");
    EXPECT_EQ(report.List[1].clkout, 3);
    EXPECT_FALSE(TimerArmed());
    EXPECT_EQ(Manager->GetActiveComPort(), "/dev/ttyUSB0");
    EXPECT_EQ(Manager->GetActiveIDX(), 0);
    // The scan must close each chip it opened, or a later open of the same chip could fail.
    EXPECT_EQ(Fake->OpenHandleCount(), 0);
    EXPECT_TRUE(Boxes->Calls().empty());
}

TEST_F(QvFT232aTest, TheUserAreaTextBecomesKovixDesc)
{
    struct Case {
        const char* name;
        QByteArray userArea;
        int size;
        std::optional<quint32> chipId;
        QString kovixDesc;
        QString chipIdText;
    };
    // Only the first byte is FFh and the rest are zeros, which shows that the first byte alone is
    // enough for "empty".
    QByteArray firstByteErased(64, '\0');
    firstByteErased[0] = char(0xFF);
    // Explicit lengths keep the zero bytes that a plain literal would lose. In the row with the
    // length above the size, the prefix 0x30 claims 48 characters but the area holds 10 bytes, so
    // 9 remain after the prefix: ABCDEFGHI. That literal is split because A to F would otherwise
    // be read as part of the hex escape. A chip ID is shown as eight uppercase hex digits, padded
    // with zeros.
    const Case cases[] = {
        {"length-prefixed, no chip ID", LengthPrefixed("ZEP-PROG"), 64, std::nullopt, "ZEP-PROG", ""},
        {"length-prefixed, chip ID", LengthPrefixed("ZEP-PROG"), 64, 0x0012ABCDu, "ZEP-PROG", "0012ABCD"},
        {"erased, no chip ID", QByteArray(64, char(0xFF)), 64, std::nullopt, "empty", ""},
        {"first byte FFh, chip ID", firstByteErased, 64, 0x1u, "empty", "00000001"},
        {"spaces trimmed", QByteArray("  ZEP-X \t\0", 10), 64, std::nullopt, "ZEP-X", ""},
        {"length above the size", QByteArray("\x30" "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 27), 10, 0x2u, "ABCDEFGHI",
         "00000002"},
        {"no user area", QByteArray(), 0, std::nullopt, "", ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The index gives each chip its own serial number and port, and chips are listed in the
        // order added, so cases[i] matches List[i]. After the loop the index is the number of
        // chips.
        FakeFtdiChip chip = MakeChip(QByteArray("C") + QByteArray::number(index),
                                     QStringLiteral("/dev/ttyUSB%1").arg(index), c.userArea, c.size);
        chip.ChipId = c.chipId;
        Fake->AddChip(chip);
        ++index;
    }
    Manager->SetActive(true);
    const Report& report = ScanAndReport();
    ASSERT_EQ(report.Count, index);
    for (int i = 0; i < index; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(report.List[size_t(i)].KovixDesc, cases[i].kovixDesc);
        EXPECT_EQ(report.List[size_t(i)].FTChipID, cases[i].chipIdText);
    }
    // The raw bytes: as many as the area holds, 21 when it holds none.
    EXPECT_EQ(report.List[0].FTUAorg.size(), 64);
    EXPECT_EQ(report.List[size_t(index - 1)].FTUAorg, QString(21, QChar(0)));
}

TEST_F(QvFT232aTest, AChipWithoutAPortStopsTheListAndLeavesNoActiveChip)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Fake->AddChip(MakeChip("B2", QString()));
    Fake->AddChip(MakeChip("C3", "/dev/ttyUSB2"));
    Manager->SetActive(true);
    const Report& report = ScanAndReport();
    EXPECT_FALSE(report.InOut);
    // Count is the number of chips found, not the number read: it is 3 although the list stops at
    // B2.
    EXPECT_EQ(report.Count, 3);
    EXPECT_TRUE(report.ActiveSerial.isEmpty());
    // A1 has a port but is not made active, because the stop at B2 cancels the choice for the
    // whole list.
    EXPECT_EQ(report.List[0].Active, 1);
    EXPECT_EQ(report.List[1].Active, 2);
    EXPECT_EQ(report.List[1].ComPort, "COM?");
    // The chip after the stop was not scanned: it holds no data of an earlier scan.
    EXPECT_TRUE(report.List[2].SerialNumber.isEmpty());
    EXPECT_EQ(Manager->GetActiveIDX(), -1);
    EXPECT_TRUE(Manager->GetActiveComPort().isEmpty());
    // A chip without a port cannot be chosen by hand either, while A1 can. Choosing A1 leaves B2
    // marked 2.
    EXPECT_FALSE(Manager->SetActiveSerial("B2"));
    EXPECT_TRUE(Manager->SetActiveSerial("A1"));
    EXPECT_EQ(Manager->GetActiveComPort(), "/dev/ttyUSB0");
    EXPECT_EQ(Manager->ActiveSerial(), "A1");
    EXPECT_EQ(Manager->KovixFTList()[1].Active, 2);

    // A port that arrives behind the chip without a port is not found: the scan is repeated
    // for any port, which reports.
    Source->PlugTty("/dev/ttyUSB2");
    Drain();
    // The first scan looks for the new port, finds no match, stays silent and rearms the timer.
    // Only the second scan, which accepts any port, reports.
    Scan();
    EXPECT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(TimerArmed());
    const Report& retry = ScanAndReport();
    EXPECT_TRUE(retry.InOut);
    EXPECT_EQ(retry.List[1].Active, 2);
}

TEST_F(QvFT232aTest, AnArrivedPortOfNoChipIsReportedAfterARetryUntilAChipMatches)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Manager->SetActive(true);
    EXPECT_FALSE(ScanAndReport().InOut);

    // A serial port that belongs to no FTDI chip: no match, a retry with any port.
    const TDeviceInfo acm = Source->PlugTty("/dev/ttyACM0");
    Drain();
    EXPECT_TRUE(TimerArmed());
    Scan();
    EXPECT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(TimerArmed());
    const Report& retry = ScanAndReport();
    EXPECT_TRUE(retry.InOut);
    EXPECT_EQ(retry.NewPort, "/dev/ttyACM0");

    // Still "arrived" in the next report, until an arrival is matched.
    Source->Unplug(acm.SysPath);
    Drain();
    EXPECT_TRUE(ScanAndReport().InOut);

    // A chip arrives with its port: matched, just discovered.
    const TDeviceInfo usb = Source->PlugUsbDevice(0x0403, 0x6001, "B2");
    Fake->AddChip(MakeChip("B2", "/dev/ttyUSB1", LengthPrefixed("ZEP-USB-ISP")));
    Source->PlugTty("/dev/ttyUSB1", usb.SysPath);
    Drain();
    const Report& matched = ScanAndReport();
    EXPECT_TRUE(matched.InOut);
    EXPECT_EQ(matched.Count, 2);
    EXPECT_EQ(matched.List[1].ComPort, "/dev/ttyUSB1");
    // Only the chip whose port matched the arrival is marked; A1, known from earlier scans, stays
    // at 0.
    EXPECT_EQ(matched.List[1].JustDiscovered, 1);
    EXPECT_EQ(matched.List[1].KovixDesc, "ZEP-USB-ISP");
    EXPECT_EQ(matched.List[0].JustDiscovered, 0);
    EXPECT_FALSE(TimerArmed());

    // After a matched arrival the next report is an ordinary one.
    Source->Unplug(usb.SysPath);
    // Unplugging in the event source does not take the chip out of the fake backend, so it is
    // removed here too; otherwise the scan would still count two.
    Fake->RemoveChip("B2");
    Drain();
    const Report& after = ScanAndReport();
    EXPECT_FALSE(after.InOut);
    EXPECT_EQ(after.Count, 1);
}

TEST_F(QvFT232aTest, NoticesAreIgnoredWhileSwitchedOff)
{
    // The timer is stopped by hand first, so TimerArmed() could only become true through the
    // notice that follows.
    Manager->ScanTimer()->SetEnabled(false);
    Source->PlugTty("/dev/ttyUSB7");
    Drain();
    EXPECT_FALSE(TimerArmed());
    // Even a direct tick starts no scan while the manager is switched off.
    Manager->ScanTimer()->Timer();
    Drain();
    EXPECT_FALSE(Manager->Active());
    EXPECT_TRUE(Reports.empty());
    // Switching on after the timer stopped arms it again, so the list comes all the same.
    Manager->SetActive(true);
    EXPECT_TRUE(TimerArmed());
    // An empty bus still gives a report, with a count of 0.
    EXPECT_EQ(ScanAndReport().Count, 0);
}

TEST_F(QvFT232aTest, TheListChangesOnlyWhenTheScanEnds)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Manager->SetActive(true);
    ScanAndReport();

    // Hold the next scan inside its device listing.
    TEvent entered;
    TEvent release;
    // The hook runs inside the scan's device listing: entered tells the test that the scan has got
    // there, release lets it go on. The time limit on the wait keeps a failing test from hanging.
    Fake->SetListHook([&] {
        entered.SetEvent();
        release.WaitFor(3000);
    });
    Fake->AddChip(MakeChip("B2", "/dev/ttyUSB1"));
    Source->PlugTty("/dev/ttyUSB1");
    Drain();
    Manager->ScanTimer()->Timer();
    ASSERT_EQ(entered.WaitFor(3000), wrSignaled);
    EXPECT_TRUE(Manager->Active());
    // B2 is already on the fake bus, but the published list still shows the last finished scan.
    EXPECT_EQ(Manager->ListCount(), 1);
    EXPECT_EQ(Manager->KovixFTList()[1].SerialNumber, "");
    // A notice while the scan runs: the scan still reports, and the timer stays armed so the
    // next scan looks again.
    Source->PlugTty("/dev/ttyUSB9");
    Drain();
    release.SetEvent();
    ASSERT_TRUE(PumpUntil([this] { return !Manager->Active(); }));
    // The hook refers to events on this stack frame, so it is removed before they go out of scope,
    // and only after the scan has ended.
    Fake->SetListHook(nullptr);
    EXPECT_EQ(Manager->ListCount(), 2);
    EXPECT_EQ(Manager->KovixFTList()[1].SerialNumber, "B2");
    // One report from the first scan and one from this scan.
    EXPECT_EQ(Reports.size(), 2u);
    EXPECT_TRUE(TimerArmed());
}

TEST_F(QvFT232aTest, AScanGivesWayToABitBangSession)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Manager->SetActive(true);
    ScanAndReport();
    Fake->AddChip(MakeChip("B2", "/dev/ttyUSB1"));
    // Called directly, without the monitor, to ask for a scan that would find B2.
    Manager->DeviceNodesChanged();

    // BitBangON takes the device lock for this thread and keeps it until BitBangOFF, so each
    // successful call needs its matching BitBangOFF.
    ASSERT_TRUE(Manager->BitBangON(0x80, 0x80));
    EXPECT_TRUE(D2XXDeviceLock().HeldByCurrentThread());
    Fake->ClearCalls();
    // The scan finds the lock taken and ends without listing or reporting. The old list stays, and
    // the armed timer makes sure the scan is tried again.
    Scan();
    EXPECT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Manager->ListCount(), 1);
    EXPECT_TRUE(TimerArmed());
    EXPECT_TRUE(Fake->Calls("ListDevices").empty());

    Manager->BitBangWrite(0x00);
    Manager->BitBangOFF();
    EXPECT_FALSE(D2XXDeviceLock().HeldByCurrentThread());
    EXPECT_EQ(Fake->OpenHandleCount(), 0);
    // With the lock free, the postponed scan goes through and finds both chips.
    EXPECT_EQ(ScanAndReport().Count, 2);
}

TEST_F(QvFT232aTest, AnOperationWaitsForARunningScan)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Manager->SetActive(true);
    ScanAndReport();

    TEvent entered;
    TEvent release;
    Fake->SetListHook([&] {
        entered.SetEvent();
        release.WaitFor(3000);
    });
    Manager->DeviceNodesChanged();
    Manager->ScanTimer()->Timer();
    ASSERT_EQ(entered.WaitFor(3000), wrSignaled);
    // GetCbusVal blocks this thread until the scan ends, so another thread has to release the
    // scan. The 50 ms give the call time to start waiting first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.SetEvent();
    });
    Fake->ClearCalls();
    EXPECT_EQ(Manager->GetCbusVal(), 0);
    releaser.join();
    Fake->SetListHook(nullptr);
    // The scan finished its work before the operation touched the device.
    // The scan's last step (the chip-ID listing) came before the operation's open, and the
    // two never had the device open at once.
    const auto calls = Fake->Calls();
    // These stay at -1 if the call is missing. The assert on lastListing keeps the order check
    // from passing when no listing was recorded at all.
    int lastListing = -1;
    int lastOpen = -1;
    for (int i = 0; i < int(calls.size()); ++i) {
        if (calls[size_t(i)].Name == "ListDevices")
            lastListing = i;
        if (calls[size_t(i)].Name == "OpenBySerialNumber")
            lastOpen = i;
    }
    ASSERT_GE(lastListing, 0);
    EXPECT_GT(lastOpen, lastListing);
    // A running balance of opens and closes; a value of 2 would mean that the scan and the
    // operation had the device open together.
    int opens = 0;
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        if (it->Name == "OpenBySerialNumber")
            ++opens;
        if (it->Name == "Close")
            --opens;
        EXPECT_LE(opens, 1);
    }
    // The scan's work is done, but Active() turns false only once the UI loop has run, so it is
    // pumped before the manager is freed.
    ASSERT_TRUE(PumpUntil([this] { return !Manager->Active(); }));
}

TEST_F(QvFT232aTest, SetCbusPinValWritesElevenTimesAndEndsOnTheOpposite)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Manager->SetActive(true);
    ScanAndReport();
    struct Case {
        int val;
        int last;
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.val);
        Fake->ClearCalls();
        Manager->SetCbusPinVal(1, c.val);
        std::vector<int> expected;
        // Even writes carry the opposite of val and odd writes carry val. Write 10, the last of
        // the eleven, is even, so val 1 gives 0, 1, 0 and so on, ending on 0.
        for (int write = 0; write < 11; ++write)
            expected.push_back(write % 2 == 0 ? 1 - c.val : c.val);
        EXPECT_EQ(CbusPinLevels(1), expected);
        EXPECT_EQ((Fake->CbusLevels("A1") >> 1) & 1, c.last);
        EXPECT_EQ(Fake->OpenHandleCount(), 0);
    }
}

TEST_F(QvFT232aTest, IrKSendDrivesTheRc5FrameOnCbus2)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Manager->SetActive(true);
    ScanAndReport();
    Manager->SetOctoResetPAUSEms(0);
    Fake->ClearCalls();
    Manager->irK_send(5, 12, 0);
    // Two start bits, toggle 0, address 00101, command 001100.
    const int bits[] = {1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0};
    std::vector<int> expected;
    for (const int bit : bits) {
        // Each bit takes two writes, the bit and then its opposite: a 1 goes out as 1, 0 and a 0
        // as 0, 1. The 14 bits give 28 levels.
        expected.push_back(bit);
        expected.push_back(1 - bit);
    }
    // One closing write leaves the pin high after the frame, which makes 29 levels in total.
    expected.push_back(1);
    EXPECT_EQ(CbusPinLevels(2), expected);
    EXPECT_EQ(Fake->OpenHandleCount(), 0);
}

TEST_F(QvFT232aTest, TheTargetResetPulsesTheChosenLineOnce)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    Manager->SetActive(true);
    ScanAndReport();
    Fake->ClearCalls();
    Manager->ResetPulse(QString(), false, 0x80);
    // Each backend call becomes a short text with its mask in hex and its mode in decimal, so that
    // one comparison checks the order, the values and that nothing extra was sent.
    std::vector<QString> sequence;
    for (const FakeFtdiCall& call : Fake->Calls()) {
        QString step = call.Name;
        if (call.Name == "SetBitMode")
            step += QStringLiteral("(%1,%2)").arg(call.Arguments[0], 2, 16, QLatin1Char('0')).arg(call.Arguments[1]);
        if (call.Name == "Write")
            step += QStringLiteral("[%1]").arg(QString::fromLatin1(call.Data.toHex()));
        sequence.push_back(step);
    }
    // Mask 80 makes the line an output; writing 00 pulls it low and writing 80 raises it again.
    // Mode 32 is set between the two writes, and mode 0 ends bit-bang before the close.
    EXPECT_EQ(sequence, (std::vector<QString>{"OpenBySerialNumber", "SetBitMode(80,1)", "Write[00]",
                                               "SetBitMode(20,32)", "Write[80]", "SetBitMode(ff,0)", "Close"}));
    // ResetPulse was given no serial number, so it falls back on the active chip.
    EXPECT_EQ(Fake->Calls("OpenBySerialNumber")[0].SerialNumber, "A1");
}

TEST_F(QvFT232aTest, OurOwnClaimDoesNotStartAScan)
{
    // A serial number of its own: the monitor keeps dropping a claimed chip's events for a
    // while, and other tests (and repeated runs) claim chips too.
    static int run = 0;
    const QByteArray serial = "CLAIM" + QByteArray::number(++run);
    const TDeviceInfo usb = Source->PlugUsbDevice(0x0403, 0x6001, QString::fromLatin1(serial));
    const TDeviceInfo tty = Source->PlugTty("/dev/ttyUSB0", usb.SysPath);
    Drain();
    Fake->AddChip(MakeChip(serial, "/dev/ttyUSB0"));
    Manager->SetActive(true);
    ScanAndReport();

    // The kernel taking the port away and bringing it back starts a scan...
    Source->Unplug(tty.SysPath);
    const TDeviceInfo again = Source->PlugTty("/dev/ttyUSB0", usb.SysPath);
    Drain();
    EXPECT_TRUE(TimerArmed());
    ScanAndReport();
    // The timer has to be off here, or the last check could not tell whether the second round of
    // events armed it.
    ASSERT_FALSE(TimerArmed());

    // ...unless our own bit-bang writes caused it.
    Manager->ResetPulse(QString(), false, 0x80);
    // The same unplug and plug as before; the only difference is the ResetPulse just made, so that
    // alone accounts for the timer staying off.
    Source->Unplug(again.SysPath);
    Source->PlugTty("/dev/ttyUSB0", usb.SysPath);
    Drain();
    EXPECT_FALSE(TimerArmed());
}

TEST_F(QvFT232aTest, AChipThisUserMayNotOpenIsReportedOnce)
{
    // Z0 is listed before the locked chip and has a readable text, so a value carried over from
    // one entry to the next would show up in A1's.
    Fake->AddChip(MakeChip("Z0", "/dev/ttyUSB0", LengthPrefixed("ZEP-PROG")));
    FakeFtdiChip locked = MakeChip("A1", "/dev/ttyUSB1", LengthPrefixed("ZEP-PROG"));
    locked.AccessDenied = true;
    Fake->AddChip(locked);
    Manager->SetActive(true);
    const Report& report = ScanAndReport();
    // The chip is listed with its port; its user area is unread, not the chip before's.
    EXPECT_EQ(report.List[0].KovixDesc, "ZEP-PROG");
    EXPECT_EQ(report.List[1].ComPort, "/dev/ttyUSB1");
    EXPECT_EQ(report.List[1].KovixDesc, "");
    EXPECT_EQ(report.List[1].FTUAorg, QString(21, QChar(0)));
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_TRUE(Boxes->Calls()[0].Text.contains("A1"));
    Manager->DeviceNodesChanged();
    ScanAndReport();
    // The second scan meets the same locked chip but shows no new message.
    EXPECT_EQ(Boxes->Calls().size(), 1u);
}

TEST_F(QvFT232aTest, TheUserAreaIsWrittenAndReadBack)
{
    // A user area of only 20 bytes keeps the limits small enough to check byte by byte.
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0", {}, 20));
    Manager->SetActive(true);
    ScanAndReport();

    EXPECT_TRUE(Manager->WriteFTUserData("ZEP-AB"));
    // The rest of the area is filled with zeros, so nothing of an earlier, longer text stays
    // behind: 6 characters and 14 zeros.
    EXPECT_EQ(Fake->Chip("A1").UserArea, QByteArray("ZEP-AB") + QByteArray(14, '\0'));
    EXPECT_EQ(Manager->ReadFTUserData(), "ZEP-AB");

    // A text longer than the area is cut to leave room for the zero.
    EXPECT_TRUE(Manager->WriteFTUserData(QString(30, QLatin1Char('x'))));
    // Of 30 characters 19 fit, and the last of the 20 bytes is the zero.
    EXPECT_EQ(Fake->Chip("A1").UserArea, QByteArray(19, 'x') + QByteArray(1, '\0'));

    // The length comes first and also cuts the text: 4 keeps "ZEP-" out of "ZEP-ABC", followed by
    // a zero. Reading back uses that stored length.
    EXPECT_TRUE(Manager->WriteFTUserDataWLEN(4, "ZEP-ABC"));
    EXPECT_EQ(Fake->Chip("A1").UserArea.left(6), QByteArray("\x04ZEP-\0", 6));
    EXPECT_EQ(Manager->ReadFTUserDataWLEN(), "ZEP-");
    // The length never exceeds the text.
    EXPECT_TRUE(Manager->WriteFTUserDataWLEN(9, "ZEP"));
    // 9 was asked for, but the text has 3 characters, so 3 is stored.
    EXPECT_EQ(Fake->Chip("A1").UserArea.left(5), QByteArray("\x03ZEP\0", 5));
    EXPECT_EQ(Fake->OpenHandleCount(), 0);

    // A failed write is not reported as written.
    Fake->RemoveChip("A1");
    EXPECT_FALSE(Manager->WriteFTUserData("ZEP-AB"));
    EXPECT_FALSE(Manager->WriteFTUserDataWLEN(3, "ZEP"));
    EXPECT_EQ(Manager->ReadFTUserData(), "");
}

TEST_F(QvFT232aTest, WithoutAnActiveChipTheUserAreaIsNotTouched)
{
    // The chip is present, but the manager was not switched on and no scan ran, so no chip is
    // active. The calls are refused before they reach the backend.
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    EXPECT_FALSE(Manager->WriteFTUserData("ZEP"));
    EXPECT_EQ(Manager->ReadFTUserDataWLEN(), "");
    EXPECT_FALSE(Manager->BitBangON(0xFF, 0));
    EXPECT_TRUE(Fake->Calls().empty());
}

TEST_F(QvFT232aTest, TheClockOutputIsProgrammedIntoTheEeprom)
{
    Fake->AddChip(MakeChip("A1", "/dev/ttyUSB0"));
    struct Case {
        int clk;
        QString description;
        QByteArray stored;
        quint8 cbus0;
    };
    // The first CBUS entry is 9 minus clk: 2 gives 7, 0 gives 9 and 3 gives 6. A missing or blank
    // description is replaced by the default text, whose byte A0h is a Latin-1 no-break space.
    const Case cases[] = {
        {2, QString(), QByteArray("ZEP USB <->\xA0Serial"), 7},
        {0, QStringLiteral("My adapter"), QByteArray("My adapter"), 9},
        {3, QStringLiteral("  "), QByteArray("ZEP USB <->\xA0Serial"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clk);
        // The serial number is passed in, so this works without a scan or an active chip.
        ASSERT_TRUE(Manager->ProgramFTclkOUT(c.clk, "A1", c.description));
        const FtdiEepromData eeprom = Fake->Chip("A1").Eeprom;
        EXPECT_EQ(eeprom.Description, c.stored);
        EXPECT_EQ(eeprom.Manufacturer, "KOVIX");
        EXPECT_EQ(eeprom.Cbus, (std::array<quint8, 5>{c.cbus0, 10, 0, 2, 3}));
        EXPECT_EQ(eeprom.MaxPower, 450);
        EXPECT_FALSE(eeprom.HighDriveIOs);
        // The chip's identity has to survive the rewrite; only the fields checked above are
        // replaced.
        EXPECT_EQ(eeprom.SerialNumber, "A1");
        EXPECT_EQ(eeprom.VendorId, 0x0403);
    }
    EXPECT_FALSE(Manager->ProgramFTclkOUT(1, "missing", QString()));
    EXPECT_EQ(Fake->OpenHandleCount(), 0);
}

TEST_F(QvFT232aTest, GetChipIdAndTheDevicesList)
{
    FakeFtdiChip chip = MakeChip("A1", "/dev/ttyUSB0");
    chip.ChipId = 0xBEEF;
    Fake->AddChip(chip);
    Fake->AddChip(MakeChip("B2", "/dev/ttyUSB1"));
    EXPECT_EQ(Manager->GetChipID(0, "A1"), "0000BEEF");
    // B2 was given no chip ID. The next line asks for an index beyond the two chips and must also
    // return an empty text without failing.
    EXPECT_EQ(Manager->GetChipID(1, "B2"), "");
    EXPECT_EQ(Manager->GetChipID(5, ""), "");
    Manager->GetDevicesList();
    EXPECT_EQ(Manager->DevicesList().CommaText(), "A1,B2");
}

TEST(ProgrammersRegistration, PublishesTheManagersProperties)
{
    DeviceMonitor().SetEventSource(std::make_shared<TFakeDeviceEventSource>());
    RegisterProgrammerClasses();
    // Registering twice must do no harm; a repeated entry would show up in the property list
    // compared below.
    RegisterProgrammerClasses();
    EXPECT_NE(FindClassInfo(QStringLiteral("TQvUsbDetector")), nullptr);
    QStringList names;
    for (const TPropInfo* property : GetPropList(QStringLiteral("TQvFT232a")))
        names << property->Name;
    // The comparison covers the order of the properties as well as their names.
    EXPECT_EQ(names, (QStringList{"Name", "Tag", "Active", "OctoResetPAUSEms", "OnDetectUSB", "InfoShort",
                                  "DetailedInfo", "DetailedInfoEnabled", "OnChangeChip"}));
    const TPropInfo* pause = GetPropInfo(QStringLiteral("TQvFT232a"), QStringLiteral("OctoResetPAUSEms"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->Default, QVariant(60));
    EXPECT_EQ(GetPropInfo(QStringLiteral("TQvFT232a"), QStringLiteral("InfoShort"))->Default, QVariant(true));
    // Created by class name alone, as a form loader would do. The caller owns the object.
    std::unique_ptr<TObject> made(CreateObject(QStringLiteral("TQvFT232a")));
    ASSERT_NE(made, nullptr);
    SetPropValue(made.get(), QStringLiteral("OctoResetPAUSEms"), 25);
    EXPECT_EQ(static_cast<TQvFT232a*>(made.get())->OctoResetPAUSEms(), 25);
    EXPECT_EQ(GetPropValue(made.get(), QStringLiteral("Active")), QVariant(false));
    // Destroyed before the event source is taken away, the same order as in the fixture.
    made.reset();
    DeviceMonitor().SetEventSource(nullptr);
}
