// The update engine against a local sshd (started by run-sftp-test.sh, which passes its port
// and served folder in SFTP_PORT and SFTP_ROOT).
#include "update/UpdateTestSupport.h"

#include "platform/rtl/AppPaths.h"

namespace {

// Takes the update engine through login, folder change and download against a real SFTP server.
// SetUp writes the source files straight into the served folder and points the engine at it, while
// downloads land in a separate temporary folder, so comparing contents shows that the bytes
// crossed the connection. A test calls StartConnection, then FTPConnect, then URLGetFile, and
// reads the recorder for what the engine reported on the way.
class SftpUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves the engine without host or login, yet TearDown still runs and calls
        // StopConnection on an engine that was never started.
        if (qEnvironmentVariableIsEmpty("SFTP_PORT"))
            GTEST_SKIP() << "run through run-sftp-test.sh";
        qputenv("HOME", Home.path().toUtf8());
        Root = qEnvironmentVariable("SFTP_ROOT");
        WriteBytes(Root + "/pub/a.bin", QByteArray(10000, 'a'));
        WriteBytes(Root + "/pub/b.bin", "bee");
        Engine.SetUpdateType(sftpUpdate);
        Engine.SetHost(QStringLiteral("127.0.0.1"));
        Engine.SetPort(qEnvironmentVariableIntValue("SFTP_PORT"));
        Engine.SetURL(QStringLiteral("sftp://127.0.0.1/Wirelook.INF"));
        Engine.SetUserID(QStringLiteral("wutest"));
        Engine.SetPassword(QStringLiteral("secret"));
        Engine.SetFTPDirectory(Root + "/pub");
    }
    void TearDown() override { Engine.StopConnection(); }

    // The trailing slash lets callers append a bare file name to get the full local path.
    QString Target() const { return TargetFolder.path() + u'/'; }

    QTemporaryDir Home;
    QTemporaryDir TargetFolder;
    QString Root;
    TNetUpdate Engine{nullptr};
    TStatusRecorder Recorder{Engine};
};

TEST_F(SftpUpdate, TwoFilesWithTheFolderCheckedOnce)
{
    // The progress of each block is told against the size the server gave.
    std::vector<std::pair<int, int>> progress;
    Engine.OnFileProgress = [&](TObject*, const QString&, int pos, int size) { progress.emplace_back(pos, size); };
    ASSERT_EQ(Engine.StartConnection(), 0);
    ASSERT_EQ(Engine.FTPConnect(), 0) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Engine.URLGetFile(0, "a.bin", Target(), false)) << Recorder.Dump().toStdString();
    // This has to be fatal: the loop would pass without checking anything on an empty vector, and
    // back() below needs an element.
    ASSERT_FALSE(progress.empty());
    for (const auto& [pos, size] : progress)
        EXPECT_EQ(size, 10000) << pos;
    // The last position equals the full size, so progress ends at 10000 of 10000 and not one block
    // short.
    EXPECT_EQ(progress.back().first, 10000);
    EXPECT_TRUE(Engine.URLGetFile(0, "b.bin", Target(), false)) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target() + "a.bin"), QByteArray(10000, 'a'));
    EXPECT_EQ(ReadBytes(Target() + "b.bin"), QByteArray("bee"));
    // Two downloads over one connection give one folder message, so the second file reuses the
    // folder already checked.
    EXPECT_EQ(Recorder.Count("Change FTP directory to : " + Root + "/pub"), 1);

    EXPECT_FALSE(Engine.URLGetFile(0, "none.bin", Target(), false));
    EXPECT_TRUE(Recorder.Has("Cannot download update file : none.bin", 13));
    // A failed download must not leave an empty or partial file under the target name.
    EXPECT_FALSE(QFile::exists(Target() + "none.bin"));
}

TEST_F(SftpUpdate, MissingFolderAndWrongPassword)
{
    // The wrong folder does not disturb the login: both connection calls return 0, and the error
    // appears when the first file is asked for.
    Engine.SetFTPDirectory(Root + "/nothere");
    ASSERT_EQ(Engine.StartConnection(), 0);
    ASSERT_EQ(Engine.FTPConnect(), 0);
    EXPECT_FALSE(Engine.URLGetFile(0, "a.bin", Target(), false));
    EXPECT_TRUE(Recorder.Has("Cannot change FTP directory to : " + Root + "/nothere", 3, 8));
    Engine.StopConnection();

    // Clearing the records keeps messages of the first connection from satisfying the checks on
    // the second.
    Recorder.Records.clear();
    Engine.SetPassword(QStringLiteral("wrong"));
    ASSERT_EQ(Engine.StartConnection(), 0);
    // A wrong password shows up at this step; StartConnection before it still returns 0.
    EXPECT_EQ(Engine.FTPConnect(), -1);
    ASSERT_TRUE(Recorder.Has("Cannot connect to SFTP host : ", 3, 5)) << Recorder.Dump().toStdString();
    EXPECT_FALSE(Recorder.Has("Cannot connect to SFTP host : Auth repeat limitation."));
}

} // namespace
