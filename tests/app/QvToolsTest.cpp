// The application helper routines: registry strings, version text, temporary folder, short
// paths, message boxes and the pumping wait.
#include "app/QvTools.h"
#include "platform/core/Application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks each helper by its visible result. Those that produce text write it into a result
// argument, and the tests reuse one variable, so a call that left it alone would show the previous
// answer. Failure comes back as a value: the caller's default, "error", false or a wait code.
TEST(QvTools, RegistryStringsReadBackAndFallBackToTheDefault)
{
    const QString key = QStringLiteral("Software\\ZEP_WIRELOOK_TEST");
    QString result;
    ReadRegistryString("comport", "COM1", key, result, HKEY_CURRENT_USER);
    EXPECT_EQ(result, "COM1"); // missing key

    EXPECT_TRUE(WriteRegistryString("comport", "/dev/ttyUSB0", key, HKEY_CURRENT_USER));
    // Key and value name are both spelt in another case than when written, and must still match.
    ReadRegistryString("COMPORT", "COM1", "software\\zep_wirelook_test", result, HKEY_CURRENT_USER);
    EXPECT_EQ(result, "/dev/ttyUSB0");

    // The variable still holds "/dev/ttyUSB0" from the read above, so "dflt" proves that the
    // default was really assigned.
    ReadRegistryString("missing", "dflt", key, result, HKEY_CURRENT_USER);
    EXPECT_EQ(result, "dflt");
    ReadRegistryString("", "dflt", key, result, HKEY_CURRENT_USER);
    EXPECT_EQ(result, "dflt");

    // A value of another type reads as the default.
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Opened without creating, since the write above must already have made the key.
    ASSERT_TRUE(registry.OpenKey(key, false));
    registry.WriteInteger("number", 5);
    registry.CloseKey();
    ReadRegistryString("number", "dflt", key, result, HKEY_CURRENT_USER);
    EXPECT_EQ(result, "dflt");
}

TEST(QvTools, WriteWithAnEmptyValueNameWritesNothing)
{
    const QString key = QStringLiteral("Software\\EmptyNameTest");
    EXPECT_FALSE(WriteRegistryString("", "x", key, HKEY_CURRENT_USER));
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The empty name has to be refused before the key is opened for writing, or an empty key would
    // remain.
    EXPECT_FALSE(registry.KeyExists(key));
}

TEST(QvTools, OwnFileVersionWithAndWithoutBuild)
{
    QString text;
    GetOwnFileVersion(true, text);
    EXPECT_EQ(text, "1.0.0 build 47");
    GetOwnFileVersion(false, text);
    EXPECT_EQ(text, "1.0.0.47");
}

TEST(QvTools, TempFolderIsPrivateAndEndsWithASlash)
{
    QString folder;
    GetTempFolder(folder);
    ASSERT_TRUE(folder.endsWith('/'));
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    // Masks out the owner and execute bits; what is left must be zero, so group and others can
    // neither read nor write.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

TEST(QvTools, ShortPathOfAMissingFileIsError)
{
    QString result;
    GetShortPath("/nonexistent/avrdude.conf", result);
    EXPECT_EQ(result, "error");

    QTemporaryDir dir;
    QFile file(dir.filePath("boot.hex"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file must exist for a path to come back, and the "/./" must be resolved away. The
    // expected side is canonical too, in case the temporary folder is reached through a link.
    GetShortPath(dir.path() + "/./boot.hex", result);
    EXPECT_EQ(result, QFileInfo(file.fileName()).canonicalFilePath());
}

TEST(QvTools, MessageBoxesGoThroughTheService)
{
    auto fake = std::make_shared<ScriptedMessageBoxService>();
    auto previous = SetMessageBoxService(fake);
    fake->QueueResult(IDNO);
    EXPECT_EQ(ShowMessageBox("Burn the bootloader?", "Question", 36), IDNO);
    // Only one answer was queued, so the second box gets the scripted service's IDOK.
    EXPECT_EQ(ShowMessageBox("get proper HEX value", "ERROR", 16), IDOK);
    const auto calls = fake->Calls();
    // Stops here on a wrong count, as calls[1] below would otherwise read past the end.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].Caption, "ERROR");
    EXPECT_EQ(calls[1].Flags, 16);
    // The service is process-wide, so the earlier one is put back for later tests.
    SetMessageBoxService(previous);
}

TEST(QvTools, WaitPumpingMessagesIdleTimesOut)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(WaitPumpingMessages(100), 258);
    // Allows a timer that fires up to 5 ms early, while a wait that returns at once still fails.
    EXPECT_GE(clock.elapsed(), 95);
    EXPECT_LT(clock.elapsed(), 400);
}

} // namespace
