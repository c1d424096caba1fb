// The avrdude runner with the real avrdude ("-c arduino") against the STK500v1 simulator on a
// pty: fuse, flash and lock passes land in the simulated chip; a wrong chip and a read-back
// that differs fail their pass.
#include "platform/os/Process.h"
#include "platform/rtl/Classes.h"
#include "programmers/QvAvrDude.h"
#include "support/IntelHex.h"
#include "support/PumpUntil.h"
#include "support/fakeboard/Stk500Sim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// One finished pass. A successful pass has a positive status of its own: 2 for the fuses, 1 for
// the upload and 3 for the lock bits. A failed one has -1, with the reason in the text.
struct EndEvent {
    TADaction act;
    int status;
    QString text;
};

class AvrDudeInteropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool = FindProgram(QStringLiteral("avrdude"), {});
        // A skip in SetUp leaves out the test body but not TearDown, which then meets an idle
        // runner and a simulator that was never started.
        if (tool.isEmpty())
            GTEST_SKIP() << "avrdude is not installed";
        ASSERT_TRUE(dir.isValid());
        link = dir.filePath(QStringLiteral("stk"));
        std::string error;
        // The simulator's pty appears under this path, which the command lines below hand to
        // avrdude as its serial port.
        ASSERT_TRUE(sim.Start(link.toStdString(), &error)) << error;
        hexPath = dir.filePath(QStringLiteral("Bootloader.hex"));
        QFile hex(hexPath);
        ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
        hex.write(IntelHexOf(blocks));
        // Closing flushes the image to disk, which must be done before avrdude, a separate
        // process, opens it.
        hex.close();

        runner.AvrDudePathName = tool;
        runner.WorkFolder = dir.path();
        runner.PauseMs = 0;
        runner.Procesor = QStringLiteral("atmega32");
        const QString base = QStringLiteral(" -p atmega32 -c arduino -P ") + link + QLatin1Char(' ');
        // This pass runs first, and its -e erases the chip before the upload writes the flash;
        // erasing later would wipe the image. The ":m" means that the value stands in the command
        // itself, and -V turns off avrdude's own verification.
        runner.AvrFuseBits = base + QStringLiteral("  -e -V  -U lfuse:w:0xBF:m -U hfuse:w:0xCE:m ");
        // The quotes keep the path one argument if the temporary folder has a blank in its name;
        // ":i" marks the file as Intel HEX.
        runner.AvrDudeParams = base + QStringLiteral("   -V -U flash:w:\"") + hexPath + QStringLiteral("\":i ");
        runner.AvrLockBits = base + QStringLiteral(" -V  -U lock:w:0x3C:m");
        runner.OnActionEnd = [this](TObject*, TADaction act, int status, const QString& text) {
            ends.push_back({act, status, text});
        };
        runner.OnProgress = [this](TObject*, TADaction, int p) { progress.push_back(p); };
        runner.OnConsole = [this](TObject*, const QString& text) { console += text; };
    }

    void TearDown() override
    {
        // avrdude is over before the pty closes (a program left on a closed pty spins).
        PumpUntil([&] { return !runner.Busy(); }, 60000);
        sim.Stop();
    }

    bool Run()
    {
        runner.AVRDUDE_START();
        // Being idle is not enough: the runner must also say that it can be closed. The condition
        // may be tested at once, so AVRDUDE_START has to leave one of the two unfulfilled when it
        // returns, or the wait would end before any pass. False means that two minutes went by.
        return PumpUntil([&] { return !runner.Busy() && runner.QvAvrDudeCanClose(); }, 120000);
    }

    // The lengths are given because the first block contains a zero byte, where a plain C string
    // would end after three bytes. The blocks lie far apart, at 0 and 0x7000, so the test also
    // notices data written to the wrong address.
    std::map<int, QByteArray> blocks{{0x0000, QByteArray("\x0c\x94\x2a\x00 first page of the image....", 32)},
                                     {0x7000, QByteArray("WIRELOOK test bootloader bytes..", 32)}};
    QString tool;
    QTemporaryDir dir;
    QString link;
    QString hexPath;
    fakeboard::Stk500Sim sim;
    TQvAvrDude runner{nullptr};
    std::vector<EndEvent> ends;
    std::vector<int> progress;
    QString console;
};

TEST_F(AvrDudeInteropTest, FusesFlashAndLockLandInTheChip)
{
    ASSERT_TRUE(Run()) << console.toStdString();
    ASSERT_EQ(ends.size(), 3u) << console.toStdString();
    EXPECT_EQ(ends[0].act, adFuses);
    EXPECT_EQ(ends[0].status, 2) << ends[0].text.toStdString();
    EXPECT_EQ(ends[1].act, adUpload);
    EXPECT_EQ(ends[1].status, 1) << ends[1].text.toStdString();
    EXPECT_EQ(ends[2].act, adLockBits);
    EXPECT_EQ(ends[2].status, 3) << ends[2].text.toStdString();
    ASSERT_FALSE(progress.empty());
    EXPECT_GE(progress.back(), 100);
    EXPECT_EQ(sim.Fuse(0), 0xBF);
    EXPECT_EQ(sim.Fuse(1), 0xCE);
    // Only the low six bits are lock bits, so the upper two are masked off and may read as
    // anything.
    EXPECT_EQ(sim.Lock() & 0x3F, 0x3C);
    // This compares the chip's memory itself, independent of what avrdude reported. The casts
    // below matter: a byte such as 0x94 is negative where char is signed and would not equal the
    // stored value.
    const std::vector<uint8_t> flash = sim.Flash();
    for (const auto& [address, data] : blocks)
        for (qsizetype i = 0; i < data.size(); ++i)
            ASSERT_EQ(flash[size_t(address + i)], uint8_t(data[i])) << "at " << address + i;
}

TEST_F(AvrDudeInteropTest, WrongChipStopsAfterTheFusePass)
{
    sim.SetSignature(0x1E, 0x95, 0x14);
    ASSERT_TRUE(Run());
    // A single end event means that the runner gave up after the failed fuse pass and started
    // neither the upload nor the lock pass.
    ASSERT_EQ(ends.size(), 1u) << console.toStdString();
    EXPECT_EQ(ends[0].act, adFuses);
    EXPECT_EQ(ends[0].status, -1);
    // The text names both chips: the one set in Procesor, in capitals, and the one whose
    // signature, 1E 95 14, the simulator gave.
    EXPECT_EQ(ends[0].text, QStringLiteral("Target MCU: ATMEGA32, connected is: ATMEGA328"));
    EXPECT_FALSE(sim.HoldsFlash());
}

TEST_F(AvrDudeInteropTest, ReadBackThatDiffersFailsThePass)
{
    sim.SetReadBackDiffers(true);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ends.size(), 1u) << console.toStdString();
    EXPECT_EQ(ends[0].act, adFuses);
    EXPECT_EQ(ends[0].status, -1);
    // The runner quotes avrdude's own complaint after this prefix. Only fixed parts are checked,
    // since the rest of the message is avrdude's wording.
    EXPECT_TRUE(ends[0].text.startsWith(QStringLiteral("Error while programming: \""))) << ends[0].text.toStdString();
    EXPECT_TRUE(ends[0].text.contains(QStringLiteral("***failed;"))) << ends[0].text.toStdString();
}

}  // namespace

// The stored items live in wl_programmers: naming their initialiser links them in.
static void InitStoredItems()
{
    // Qt's macro declares a function of the global namespace, so it cannot be used inside a
    // namespace; that is why the unnamed one is closed above and opened again below.
    Q_INIT_RESOURCE(StoredItems);
}

namespace {

// The stored archive's "zep.conf" names the board's programmer for the real avrdude.
TEST(AvrDudeConfigurationTest, StoredArchiveDefinesTheBoardProgrammer)
{
    const QString tool = FindProgram(QStringLiteral("avrdude"), {});
    const QString unzip = FindProgram(QStringLiteral("unzip"), {});
    if (tool.isEmpty() || unzip.isEmpty())
        GTEST_SKIP() << "avrdude or unzip is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This has to come before the stream is opened, as the archive can only be found once its
    // resources are registered.
    InitStoredItems();
    TResourceStream packed(QStringLiteral("avrdude.zip"));
    QFile archive(dir.filePath(QStringLiteral("avrdude.zip")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(packed.Bytes());
    archive.close();
    int exitCode = -1;
    // No target folder is passed to unzip, so it unpacks into its working directory, the temporary
    // folder.
    ASSERT_TRUE(SpawnAndWait(unzip, {QStringLiteral("-q"), archive.fileName()}, exitCode, nullptr, dir.path()));
    ASSERT_EQ(exitCode, 0);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("zep.conf"))));

    TPipedProcess avrdude;
    // The plus sign makes avrdude read this file in addition to its usual configuration, not
    // instead of it. The name is relative, so the process must start in the unpacked folder. "-c
    // ?" only lists the known programmers and needs no board.
    ASSERT_TRUE(avrdude.Start(tool, {QStringLiteral("-C"), QStringLiteral("+zep.conf"), QStringLiteral("-c"), QStringLiteral("?")},
                              dir.path()));
    QByteArray output;
    // The output is read to its end before waiting for the process: a child blocked on a full pipe
    // would never finish. The exit status is not looked at; the listing alone decides.
    while (!avrdude.OutputClosed())
        output += avrdude.Read(1000);
    avrdude.WaitEnd();
    EXPECT_TRUE(output.contains("ZEP-FT232R")) << output.constData();
}

}  // namespace
