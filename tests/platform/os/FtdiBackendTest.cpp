// The FTDI backends' common pieces: the port-lock check that guards claims, the real
// backend on a machine without adapters, and the fake backend's pin model.
#include "platform/os/FakeFtdiBackend.h"
#include "platform/os/FtdiBackend.h"
#include "platform/os/LibFtdiBackend.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Checks three things in turn: the lock probe against a real temporary file, the real backend with
// names and handles it cannot know, and the fake chip through open, bit mode and close. Calls
// report through a status and hand results back through reference arguments. Each test builds its
// own backend, so no chip or handle carries over to another test.
TEST(FtdiBackend, APortLockedByAnOpenLinkIsSeen)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ttyFAKE"));
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    EXPECT_FALSE(IsDeviceFileLocked(path));
    ASSERT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
    // A flock lock belongs to the open file description, not to the process, so a second open of
    // the file conflicts even inside this one test program.
    EXPECT_TRUE(IsDeviceFileLocked(path));
    ::flock(descriptor, LOCK_UN);
    EXPECT_FALSE(IsDeviceFileLocked(path));
    ::close(descriptor);
    EXPECT_FALSE(IsDeviceFileLocked(folder.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsDeviceFileLocked(QString()));
}

TEST(FtdiBackend, TheRealBackendListsOnlyFtdiChipsAndFindsNoOther)
{
    LibFtdiBackend backend;
    std::vector<FtdiDeviceEntry> devices;
    ASSERT_EQ(backend.ListDevices(devices), FtdiOk);
    // With no adapter attached the list is empty and the loop checks nothing. The vendor ID sits
    // in the upper half of ID: 0x04036001 >> 16 is 0x0403.
    for (const FtdiDeviceEntry& device : devices)
        EXPECT_EQ(device.ID >> 16, 0x0403u);
    FtdiHandle handle = 0;
    EXPECT_EQ(backend.OpenBySerialNumber("no such chip", handle), FtdiDeviceNotFound);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(backend.Close(12345), FtdiInvalidHandle);
    quint8 pins = 0;
    EXPECT_EQ(backend.GetBitMode(12345, pins), FtdiInvalidHandle);
    EXPECT_TRUE(backend.TakeAccessProblem().isEmpty());
}

TEST(FtdiBackend, TheRealBackendLoadsLibftdiToTellItsVersion)
{
    LibFtdiBackend backend;
    const QString version = QString::fromLatin1(backend.LibraryVersion());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+")).match(version).hasMatch()) << version.toStdString();
}

TEST(FtdiBackend, TheFakeChipKeepsItsCbusLevelsAndModeAcrossOpens)
{
    FakeFtdiBackend backend;
    FakeFtdiChip chip;
    chip.Device.SerialNumber = "FT1";
    chip.Device.DeviceType = FtdiDevice232R;
    chip.CbusInputs = 0x05;
    backend.AddChip(chip);

    FtdiHandle handle = 0;
    ASSERT_EQ(backend.OpenBySerialNumber("FT1", handle), FtdiOk);
    quint8 pins = 0;
    ASSERT_EQ(backend.GetBitMode(handle, pins), FtdiOk);
    EXPECT_EQ(pins, 0x05);
    // CBUS0 and CBUS1 outputs (high, low); CBUS2 and CBUS3 still read their inputs.
    ASSERT_EQ(backend.SetBitMode(handle, 0x31, FtdiBitModeCbusBitBang), FtdiOk);
    ASSERT_EQ(backend.Close(handle), FtdiOk);
    // The upper half of 0x31 makes CBUS0 and CBUS1 outputs and its lower half drives only CBUS0
    // high: 0x01 from the outputs plus 0x04 from the inputs. The levels are read with no handle
    // open.
    EXPECT_EQ(backend.CbusLevels("FT1"), 0x05);
    ASSERT_EQ(backend.OpenBySerialNumber("FT1", handle), FtdiOk);
    ASSERT_EQ(backend.SetBitMode(handle, 0x30, FtdiBitModeCbusBitBang), FtdiOk);
    // Now CBUS0 is driven low although its input is high, so only CBUS2's 0x04 remains. This tells
    // driven pins from read ones, which the 0x05 above equals by either route.
    EXPECT_EQ(backend.CbusLevels("FT1"), 0x04);
    ASSERT_EQ(backend.Close(handle), FtdiOk);
    EXPECT_EQ(backend.OpenHandleCount(), 0);
}
