// The firmware page's programmer path end to end: no bootloader answers, the user says yes,
// and the system's avrdude burns fuses, bootloader and lock bits into the STK500v1 simulator
// through "ZEP-FT232R" (here an "arduino" programmer on the simulator's pty, named "ft0" in the
// folder avrdude runs in); then the firmware goes up through the new bootloader.
#include "e2e/FirmwarePageFixture.h"

#include "platform/os/Process.h"
#include "platform/rtl/AppPaths.h"
#include "programmers/StoredItems.h"
#include "support/fakeboard/Stk500Sim.h"

#include <QImage>
#include <QPixmap>

namespace {

struct EndEvent {
    TADaction act;
    int status;
    QString text;
};

bool operator==(const EndEvent& a, const EndEvent& b)
{
    return a.act == b.act && a.status == b.status && a.text == b.text;
}

void PrintTo(const EndEvent& e, std::ostream* os)
{
    *os << "(" << int(e.act) << ", " << e.status << ", \"" << e.text.toStdString() << "\")";
}

// The bootloader of a board with an ATmega644P, as the fake board answers once it is burned.
fakeboard::BootloaderOptions Bootloader644P(bool present)
{
    fakeboard::BootloaderOptions options;
    options.present = present;
    options.info = "\r\n&256,0xF800,atmega644p,11059200,1*\r\n";
    options.pageSize = 256;
    options.bootAddress = 0xF800;
    // Slow pages keep the upload going past the auto-connect timer's next tick.
    options.pageWriteDelayMs = 700;
    return options;
}

class ProgrammerBurn : public FirmwarePageFixture {
protected:
    void SetUp() override
    {
        FirmwarePageFixture::SetUp();
        if (FindProgram(QStringLiteral("avrdude"), {}).isEmpty())
            GTEST_SKIP() << "avrdude is not installed";
    }

    void TearDown() override
    {
        // avrdude is over before the simulator's pty closes (a program left on it spins).
        if (Form)
            PumpUntil([this] { return !Form->QvAvrDude1->Busy(); }, 120000);
        FirmwarePageFixture::TearDown();
        Sim.Stop();
        SetStoredItemOverride(QStringLiteral("avrdude.zip"), std::nullopt);
    }

    // The simulator as "ft0" in the folder avrdude runs in, and the programmer's definition
    // pointed at it; test images for the ATmega644P.
    void PrepareProgrammer()
    {
        const QString folder = TempFolder();
        WriteFile(folder + QStringLiteral("zep.conf"), "programmer parent \"arduino\" id = \"ZEP-FT232R\"; ;\n");
        std::string error;
        ASSERT_TRUE(Sim.Start((folder + QStringLiteral("ft0")).toStdString(), &error)) << error;
        Sim.SetSignature(0x1E, 0x96, 0x0A);
        StoreImages();
    }

    void StoreImages()
    {
        StoreImage(QStringLiteral("08_WIRELOOK_m644p.bin"), FirmwareImage(600, "11"));
        StoreImage(QStringLiteral("Bootloader_m644p.hex"), IntelHexOf({{0xF800, BootBytes}}));
    }

    // Records every pass's end as the window sees it; before (run before the window's own
    // handler) sees each event first.
    void WatchPasses(std::function<void(const EndEvent&)> before = {})
    {
        const auto end = Form->QvAvrDude1->OnActionEnd;
        Form->QvAvrDude1->OnActionEnd = [this, end, before](TObject* sender, TADaction act, int status,
                                                            const QString& text) {
            Ends.push_back({act, status, text});
            if (before)
                before(Ends.back());
            end(sender, act, status, text);
        };
    }

    // Eight of the chip's 256-byte pages, at the top of its flash.
    const QByteArray BootBytes = QByteArray("WIRELOOK test bootloader for the ATmega644P ").leftJustified(2048, '.');
    fakeboard::Stk500Sim Sim;
    std::vector<EndEvent> Ends;
};

TEST_F(ProgrammerBurn, FusesBootloaderAndLockGoInThenTheFirmwareFollows)
{
    AddProgrammerChip();
    OpenConnected();
    Board->SetBootloader(Bootloader644P(false));
    PrepareProgrammer();
    // Long pauses between the passes: the lock pass starts after the upload start's own
    // waits are over, so the upload must wait for it.
    Form->QvAvrDude1->PauseMs = 4500;
    Form->PageControl1->SetActivePageIndex(3);

    // What the window shows along the way; the hooks outlive the test's body with the window.
    struct Seen {
        QStringList logAtQuestion;
        size_t resetRequestsBeforeBurn = 0;
        std::vector<int> pulsesAtEnd;
        size_t resetRequestsAtLockEnd = 0;
        bool linkOpenedDuringRun = false;
        QStringList logAtFuseEnd;
        std::vector<int> positions;
        bool barColourFollows = true;
        bool pictureTaken = false;
        QStringList logTexts;
        QStringList order; // the link's events and the bootloader upload's, in order
    };
    const auto seen = std::make_shared<Seen>();
    LookAtBoxes([this, seen](const QString&) {
        seen->logAtQuestion = Log();
        seen->resetRequestsBeforeBurn = Requests("AT+RST?").size();
    });
    // At each pass's end, before the window's own handler ran.
    WatchPasses([this, seen](const EndEvent& e) {
        seen->pulsesAtEnd.push_back(ResetPulses());
        if (e.act == adFuses) {
            seen->logAtFuseEnd = Log();
            // Save and the auto-connect leave the port to the programmer.
            Form->BitBtn4Click(Form->BitBtn4);
            Form->Timer1Timer(Form->Timer1);
            seen->linkOpenedDuringRun = Form->QvComPort1->Active() || Form->QvComPort1->Connected();
        }
        // The chip now holds the bootloader: the board answers through it from here on.
        if (e.act == adUpload && e.status == 1 && Sim.HoldsFlash())
            Board->SetBootloader(Bootloader644P(true));
        if (e.act == adLockBits)
            seen->resetRequestsAtLockEnd = Requests("AT+RST?").size();
    });
    const auto progress = Form->QvAvrDude1->OnProgress;
    Form->QvAvrDude1->OnProgress = [this, seen, progress](TObject* sender, TADaction act, int percent) {
        progress(sender, act, percent);
        seen->positions.push_back(Form->pbarUpload->Position());
        seen->barColourFollows = seen->barColourFollows && Form->pbarUpload->Level0Color() == TColor(0xFF80FF);
        if (!seen->pictureTaken) {
            seen->pictureTaken = true;
            Form->grab().toImage().save(ArtifactsFolder() + QStringLiteral("/firmware-programmer-burn.png"));
        }
    };
    Form->Memo3->OnChange = [this, seen](TObject*) { seen->logTexts << Form->Memo3->Text(); };
    const auto connected = Form->QvComPort1->OnConnected;
    Form->QvComPort1->OnConnected = [seen, connected](TObject* sender) {
        seen->order << QStringLiteral("link up");
        connected(sender);
    };
    // A port the bootloader holds refuses the link ("Port owned by other process").
    const auto comError = Form->QvComPort1->OnComError;
    Form->QvComPort1->OnComError = [seen, comError](TObject* sender, int error, const QString& text) {
        seen->order << QStringLiteral("link error %1").arg(error);
        comError(sender, error, text);
    };
    const auto uploadStart = Form->QvBootload1->OnUploadStart;
    Form->QvBootload1->OnUploadStart = [seen, uploadStart](TObject* sender, int size) {
        seen->order << QStringLiteral("upload start");
        uploadStart(sender, size);
    };
    const auto bootloadEnd = Form->QvBootload1->OnActionEnd;
    Form->QvBootload1->OnActionEnd = [this, seen, bootloadEnd](TObject* sender, TMBaction action, int status) {
        bootloadEnd(sender, action, status);
        if (action == _upload)
            seen->order << Form->lbUploadStat1->Caption();
    };

    StartWithoutBootloader();
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 120000))
        << Form->lbUploadStat1->Caption().toStdString() << "\n" << Log().join(QLatin1Char('\n')).toStdString();

    ASSERT_GE(seen->logAtQuestion.size(), 2);
    EXPECT_EQ(seen->logAtQuestion.mid(seen->logAtQuestion.size() - 2),
              (QStringList{QStringLiteral("BLS error"), QStringLiteral("Prepare BLS HW ZEP-FT232R")}));
    ASSERT_FALSE(seen->logAtFuseEnd.isEmpty());
    EXPECT_EQ(seen->logAtFuseEnd.last(), QStringLiteral("Upload BLS HW ZEP-FT232R"));
    EXPECT_EQ(ReadFile(Form->avrdude_path + QStringLiteral("Bootloader.hex")),
              StoredItem(QStringLiteral("Bootloader_m644p.hex")));

    EXPECT_EQ(Ends, (std::vector<EndEvent>{{adFuses, 2, QStringLiteral("fuses")},
                                           {adUpload, 1, QStringLiteral("upload")},
                                           {adLockBits, 3, QStringLiteral("lock")}}));
    // Reset pulses: before the fuse pass, after it, and after the lock pass.
    EXPECT_EQ(seen->pulsesAtEnd, (std::vector<int>{1, 2, 2}));
    EXPECT_TRUE(PumpUntil([this] { return ResetPulses() == 3; }));
    EXPECT_FALSE(seen->linkOpenedDuringRun);
    EXPECT_EQ(seen->resetRequestsAtLockEnd, seen->resetRequestsBeforeBurn);

    ASSERT_FALSE(seen->positions.empty());
    EXPECT_TRUE(seen->barColourFollows);
    EXPECT_TRUE(std::is_sorted(seen->positions.begin(), seen->positions.end()));
    EXPECT_GE(seen->positions.back(), 100);
    EXPECT_TRUE(seen->logTexts.contains(QStringLiteral("ZEP-FT232R upload ok")));

    // The chip holds what avrdude was asked to write.
    EXPECT_EQ(Sim.Fuse(0), 0xFF);
    EXPECT_EQ(Sim.Fuse(1), 0xDE);
    EXPECT_EQ(Sim.Fuse(2), 0xFF);
    EXPECT_EQ(Sim.Lock() & 0x3F, 0x3C);
    const std::vector<uint8_t> chip = Sim.Flash();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(chip.data()) + 0xF800, BootBytes.size()), BootBytes);

    // The firmware went up through the new bootloader, and the link came back only after it.
    EXPECT_EQ(Flash(768), Padded(FirmwareImage(600, "11"), 256));
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_TRUE(Form->btnUpload->Enabled());
    ASSERT_TRUE(WaitForLinkUp(15000));
    const qsizetype start = seen->order.indexOf(QStringLiteral("upload start"));
    const qsizetype ok = seen->order.indexOf(QStringLiteral("Upload OK"));
    ASSERT_GE(start, 0) << seen->order.join(QLatin1String(", ")).toStdString();
    ASSERT_GT(ok, start) << seen->order.join(QLatin1String(", ")).toStdString();
    EXPECT_EQ(seen->order.mid(start, ok - start).join(QLatin1String(", ")).toStdString(), "upload start")
        << seen->order.join(QLatin1String(", ")).toStdString();
}

TEST_F(ProgrammerBurn, ClosingDuringTheRunWaitsForItsEnd)
{
    AddProgrammerChip();
    OpenConnected();
    Board->SetBootloader(Bootloader644P(false));
    PrepareProgrammer();
    // A wrong chip keeps the run short: the fuse pass fails and the run ends.
    Sim.SetSignature(0x1E, 0x95, 0x14);
    StartWithoutBootloader();
    ASSERT_TRUE(PumpUntil([this] { return Form->QvAvrDude1->Busy(); }, 30000));
    Boxes->Clear();
    Form->Close();
    Form->Close();
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Wait for QvAvrDude Thread end"));
    EXPECT_FALSE(Form->Enabled());
    EXPECT_TRUE(Form->AlphaBlend());
    EXPECT_TRUE(Form->isVisible());
    ASSERT_TRUE(PumpUntil([this] { return !Form->isVisible(); }, 60000));
    EXPECT_FALSE(Form->QvAvrDude1->Busy());
}

// A burn that fails: the failed pass is named in the log with avrdude's own words, the page
// says "Upload ERROR", the chip's flash stays untouched and the link comes back.
struct FailureCase {
    const char* name;
    bool usbasp;            // the USBasp is listed (its arrival reported) but absent
    bool damagedArchive;    // the stored avrdude archive cannot be read
    bool wrongChip;         // the simulator answers as an ATmega328
    const char* passLine;   // the log's line naming the failed pass
    const char* errorText;  // in the description logged after it
};

class ProgrammerBurnFailure : public ProgrammerBurn, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProgrammerBurnFailure, NamesThePassAndTheCause)
{
    const FailureCase& c = GetParam();
    if (c.damagedArchive) {
        SetStoredItemOverride(QStringLiteral("avrdude.zip"), QByteArray("PK\x03\x04 not an archive"));
        QFile::remove(TempFolder() + QStringLiteral("zep.conf"));
    }
    if (!c.usbasp)
        AddProgrammerChip();
    OpenConnected();
    // The start stays silent whatever the archive holds.
    EXPECT_TRUE(Boxes->Calls().empty());
    Board->SetBootloader(Bootloader644P(false));
    if (c.damagedArchive) {
        std::string error;
        ASSERT_TRUE(Sim.Start((TempFolder() + QStringLiteral("ft0")).toStdString(), &error)) << error;
        StoreImages();
    } else {
        PrepareProgrammer();
    }
    if (c.usbasp)
        Form->QvUsbDetector1UsbDetect(Form, QStringLiteral("USBasp"), QStringLiteral("VID_16C0"),
                                      QStringLiteral("PID_05DC"), 1);
    if (c.wrongChip)
        Sim.SetSignature(0x1E, 0x95, 0x14);
    WatchPasses();

    StartWithoutBootloader();
    ASSERT_TRUE(PumpUntil([this] { return !Ends.empty() && !Form->QvAvrDude1->Busy(); }, 60000));
    ASSERT_EQ(Ends.size(), 1u) << Ends[0].text.toStdString();
    EXPECT_EQ(Ends[0].act, adFuses);
    EXPECT_EQ(Ends[0].status, -1);

    const QStringList log = Log();
    const qsizetype at = log.indexOf(QString::fromLatin1(c.passLine));
    ASSERT_GE(at, 0) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(log.size(), at + 1);
    EXPECT_TRUE(log[at + 1].contains(QString::fromLatin1(c.errorText))) << log[at + 1].toStdString();
    EXPECT_EQ(Form->lbUploadStat1->Caption(), QStringLiteral("Upload ERROR"));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_FALSE(Sim.HoldsFlash());
    ASSERT_TRUE(WaitForLinkUp(15000));
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, ProgrammerBurnFailure,
    ::testing::Values(
        FailureCase{"WrongChip", false, false, true, "ZEP-FT232R fuses error",
                    "Target MCU: ATMEGA644P, connected is: ATMEGA328"},
        FailureCase{"UsbAspAbsent", true, false, false, "ZEP-USBASP fuses error",
                    "avrdude error: cannot find USB device with vid=0x16c0 pid=0x5dc"},
        FailureCase{"DamagedArchive", false, true, false, "ZEP-FT232R fuses error",
                    "cannot find programmer id ZEP-FT232R"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
