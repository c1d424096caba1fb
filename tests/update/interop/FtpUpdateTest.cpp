// The update engine against a local FTP server (pyftpdlib), active and passive.
#include "update/UpdateTestSupport.h"

#include "platform/rtl/AppPaths.h"

namespace {

// Runs the engine's FTP path against a server process started over a temporary folder, once for
// each value of the bool parameter, which goes to SetFTPPassive. SetUp writes the served files and
// starts the server before it configures the engine, as the port is known only then. The tests
// then call StartConnection, FTPConnect and URLGetFile in that order and check the results by the
// files in the target folder and by the reports Recorder has collected.
class FtpUpdate : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        qputenv("HOME", Home.path().toUtf8());
        WriteBytes(Root.path() + "/pub/a.bin", QByteArray(9000, 'a'));
        WriteBytes(Root.path() + "/pub/b.bin", "bee");
        // Port 0 lets the system pick a free port; the pattern's group takes the number from the
        // server's start line.
        Server = std::make_unique<TServerProcess>(QStringLiteral("/usr/bin/python3"),
                                                  QStringList{"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-d", Root.path(), "-u", "wu", "-P", "secret"},
                                                  QStringLiteral("starting FTP server on 127\\.0\\.0\\.1:(\\d+)"));
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_NE(Server->Port, 0) << Server->Output().toStdString();
        Engine.SetUpdateType(ftpUpdate);
        Engine.SetHost(QStringLiteral("127.0.0.1"));
        Engine.SetPort(Server->Port);
        Engine.SetURL(QStringLiteral("ftp://127.0.0.1/pub/Wirelook.INF"));
        Engine.SetUserID(QStringLiteral("wu"));
        Engine.SetPassword(QStringLiteral("secret"));
        Engine.SetFTPPassive(GetParam());
    }
    void TearDown() override { Engine.StopConnection(); }

    QString Target() const { return TargetFolder.path() + u'/'; }

    QTemporaryDir Home;
    QTemporaryDir Root;
    QTemporaryDir TargetFolder;
    std::unique_ptr<TServerProcess> Server;
    TNetUpdate Engine{nullptr};
    // Built from Engine, so it must be declared after it; it is then also destroyed first.
    TStatusRecorder Recorder{Engine};
};

TEST_P(FtpUpdate, TwoFilesFromOneFolder)
{
    Engine.SetFTPDirectory(QStringLiteral("pub"));
    ASSERT_EQ(Engine.StartConnection(), 0);
    ASSERT_EQ(Engine.FTPConnect(), 0) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), "a.bin", Target(), false)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), "b.bin", Target(), false)) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target() + "a.bin"), QByteArray(9000, 'a'));
    EXPECT_EQ(ReadBytes(Target() + "b.bin"), QByteArray("bee"));
    // Two downloads but one report: the second file needs no further change of directory.
    EXPECT_EQ(Recorder.Count("Change FTP directory to : pub"), 1);
    EXPECT_TRUE(Recorder.Has("Connect to host : 127.0.0.1"));

    // Without this, reports of the good downloads could satisfy the checks below.
    Recorder.Records.clear();
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), "none.bin", Target(), false));
    EXPECT_TRUE(Recorder.Has("Cannot download update file : none.bin", 13)) << Recorder.Dump().toStdString();
    EXPECT_FALSE(QFile::exists(Target() + "none.bin"));
}

TEST_P(FtpUpdate, MissingFolderAndWrongPassword)
{
    Engine.SetFTPDirectory(QStringLiteral("nothere"));
    ASSERT_EQ(Engine.StartConnection(), 0);
    // The login succeeds; the missing folder shows only in URLGetFile.
    ASSERT_EQ(Engine.FTPConnect(), 0);
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), "a.bin", Target(), false));
    EXPECT_TRUE(Recorder.Has("Cannot change FTP directory to : nothere", 3, 8)) << Recorder.Dump().toStdString();
    Engine.StopConnection();

    Engine.SetPassword(QStringLiteral("wrong"));
    ASSERT_EQ(Engine.StartConnection(), 0);
    EXPECT_EQ(Engine.FTPConnect(), -1);
    // This code means the server's own reply holds the details, so its text must be there as well.
    EXPECT_EQ(InternetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    EXPECT_FALSE(InternetGetLastResponseInfo().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ActiveAndPassive, FtpUpdate, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Passive") : std::string("Active"); });

} // namespace
