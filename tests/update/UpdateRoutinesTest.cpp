// The update engine's routines, status messages, log file, control file reading and
// version decision on local files.
#include "update/UpdateTestSupport.h"
#include "update/UpdateDigest.h"
#include "update/UpdateHandOff.h"
#include "update/UpdateLogPath.h"

#include "update/UpdateRegistration.h"
#include "update/WuBase64.h"
#include "update/WuLogin.h"
#include "update/cabfdi.h"
#include "update/wucrc32.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/os/Internet.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Process.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileVersion.h"
#include "support/RenameRefusals.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class UpdateRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        qputenv("HOME", Home.path().toUtf8());
        Engine.SetLogFileName(QStringLiteral("WUPDATE.LOG"));
    }

    QString LogPath() const { return DocumentsFolder() + QStringLiteral("WUPDATE.LOG"); }

    // A control file served from a folder (fileUpdate), fetched and read.
    int FetchControl(const QByteArray& content)
    {
        const QString path = Folder.path() + QStringLiteral("/control.inf");
        WriteBytes(path, content);
        Engine.SetUpdateType(fileUpdate);
        Engine.SetURL(path);
        Engine.StartConnection();
        return Engine.GetControlFile();
    }

    QTemporaryDir Home;
    QTemporaryDir Folder;
    TNetUpdate Engine{nullptr};
    TStatusRecorder Recorder{Engine};
};

TEST(UpdateCodecs, ChecksumAndBase64FollowTheirDefinitions)
{
    QTemporaryDir folder;
    WriteBytes(folder.path() + "/abc", "abc");
    WriteBytes(folder.path() + "/empty", "");
    EXPECT_EQ(quint32(FileCRC32(folder.path() + "/abc")), 0x6C8D9D41u);
    EXPECT_EQ(FileCRC32(folder.path() + "/empty"), 0);
    EXPECT_EQ(FileCRC32(folder.path() + "/missing"), 0);

    EXPECT_EQ(Base64Encode(QStringLiteral("user:pass")), QStringLiteral("dXNlcjpwYXNz"));
    EXPECT_EQ(Base64Encode(QStringLiteral("a")), QStringLiteral("YQ=="));
    EXPECT_EQ(Base64Encode(QString()), QString());
}

TEST_F(UpdateRoutines, UrlRoutines)
{
    const struct {
        const char* Url;
        const char* File;
        const char* Domain;
    } cases[] = {
        {"http://127.0.0.1/download/get.php?file=a.zip", "file=a.zip", "127.0.0.1"},
        {"http://host:8080/dir\\sub\\x.cab", "x.cab", "host:8080"},
        {"ftp://host/", "", "host"},
        {"C:\\updates\\w.inf", "w.inf", "C:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine.URLtoFile(QString::fromUtf8(c.Url)), QString::fromUtf8(c.File)) << c.Url;
        EXPECT_EQ(TNetUpdate::URLToDomain(QString::fromUtf8(c.Url)), QString::fromUtf8(c.Domain)) << c.Url;
    }
    EXPECT_EQ(TNetUpdate::MakeProxyUrl("HTTP://h/x", "u", "p"), QStringLiteral("http://u:p@h/x"));
    EXPECT_EQ(TNetUpdate::MakeProxyUrl("https://h/x", "u", "p"), QStringLiteral("https://h/x"));
    EXPECT_EQ(TNetUpdate::MakeProxyUrl("http://h/x", "", "p"), QStringLiteral("http://h/x"));

    Engine.OnFileNameFromURL = [](TObject*, const QString&, QString& name) { name = "renamed.bin"; };
    EXPECT_EQ(Engine.URLtoFile("http://h/x.bin"), QStringLiteral("renamed.bin"));
}

TEST_F(UpdateRoutines, StatusTextsAndCodes)
{
    Engine.DoStatus(908, QStringLiteral("http://h/x"), 20, 10);
    Engine.DoStatus(926, QStringLiteral("dropped"), 3, 0);
    Engine.DoStatus(916, QStringLiteral("404"), 6, 404);
    ASSERT_EQ(Recorder.Records.size(), 3u);
    EXPECT_EQ(Recorder.Records[0].Text, QString());
    EXPECT_EQ(Recorder.Records[0].Status, 20);
    EXPECT_EQ(Recorder.Records[0].Error, 10);
    EXPECT_EQ(Recorder.Records[1].Text, QStringLiteral("Update control file found"));
    EXPECT_EQ(Recorder.Records[2].Text, QStringLiteral("Http status : 404"));
    EXPECT_FALSE(QFile::exists(LogPath())) << "no log line without Logging";
}

TEST_F(UpdateRoutines, LogLinesGoToTheDocumentsFolder)
{
    Engine.SetLogging(true);
    Engine.DoStatus(926, QString(), 3, 0);
    const QString log = QString::fromUtf8(ReadBytes(LogPath()));
    const QRegularExpression line(QStringLiteral(
        R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d : \[926\] Update control file found \(Status:3\) \(Error:0\)\r\n$)"));
    EXPECT_TRUE(line.match(log).hasMatch()) << log.toStdString();

    // {APP} with a backslash lands in the program's folder without a doubled separator.
    QTemporaryDir programFolder;
    SetProgramFilePathForTest(programFolder.path() + QStringLiteral("/wirelook"));
    Engine.SetLogFileName(QStringLiteral("{app}\\\\logs\\update.log"));
    Engine.AddToLog(QStringLiteral("plain line"));
    SetProgramFilePathForTest(QString());
    EXPECT_EQ(ReadBytes(programFolder.path() + QStringLiteral("/logs/update.log")), QByteArray("plain line\r\n"));
}

TEST(UpdateNames, LogFileNamesBecomePathsAsTheUpdaterFindsThem)
{
    const struct {
        const char* Name;
        const char* Expected;
    } cases[] = {
        {"WUPDATE.LOG", "/home/u/Documents/WUPDATE.LOG"},
        {"{APP}update.log", "/opt/wl/update.log"}, // in the program's folder, not below the documents
        {"{app}\\\\logs\\x.log", "/opt/wl/logs/x.log"},
        {"/var/log//wl/{App}", "/var/log/wl/opt/wl/"},
        {"C:\\x.log", "C:/x.log"}, // a drive name is no bare name: not moved into the documents
        {"{APPX}", "/home/u/Documents/{APPX}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateLogFilePath(c.Name, "/home/u/Documents/", "/opt/wl/"), c.Expected) << c.Name;
}

TEST_F(UpdateRoutines, VersionTexts)
{
    const struct {
        const char* Text;
        qint32 Ms;
        qint32 Ls;
    } cases[] = {
        {"1.2.3.4", 0x00010002, 0x00030004},
        {"1,2,3,4", 0x00010002, 0x00030004},
        {"2", 0x00020000, 0},
        {"2.5", 0x00020005, 0},
        {"1.2.3", 0x00010002, 0x00030000},
        {"1.70000", 0x00010000 | (70000 & 0xFFFF), 0},
        {"1.2.3.4.5", -1, -1},
        {"1..2", -1, -1},
        {"99999999999", -1, -1},
        {"x", -1, -1},
        {"", -1, -1},
        {"1.2b", -1, -1},
    };
    for (const auto& c : cases) {
        const tfvi version = TNetUpdate::ParseVersionString(QString::fromUtf8(c.Text));
        EXPECT_EQ(version.versionms, c.Ms) << c.Text;
        EXPECT_EQ(version.versionls, c.Ls) << c.Text;
    }
    EXPECT_EQ(TNetUpdate::VersionToString(tfvi{}), QStringLiteral("65535.65535.65535.65535"));
    EXPECT_EQ(TNetUpdate::VersionToString(TNetUpdate::ParseVersionString("1,2,3,4")), QStringLiteral("1.2.3.4"));
}

TEST_F(UpdateRoutines, ControlDatesFallBackTo1980)
{
    const TDateTime fallback = EncodeDate(1980, 1, 1);
    const struct {
        const char* Date;
        const char* Time;
        TDateTime Expected;
    } cases[] = {
        {"01/02/2026", "", EncodeDate(2026, 2, 1)},
        {"01/02/2026", "10:30", EncodeDate(2026, 2, 1) + EncodeTime(10, 30, 0, 0)},
        {"01/02/2026", "25:00", EncodeDate(2026, 2, 1)},
        {"31/02/2026", "", fallback},
        {"x", "10:30", fallback + EncodeTime(10, 30, 0, 0)},
        {"", "", fallback},
        {"1/2/2026/5", "", fallback},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Engine.ParseControlDateTime(QString::fromUtf8(c.Date), QString::fromUtf8(c.Time)), c.Expected) << c.Date;

    Engine.SetDateFormat(QStringLiteral("mm-dd-yyyy"));
    Engine.SetDateSeparator(u'-');
    EXPECT_DOUBLE_EQ(Engine.ParseControlDateTime(QStringLiteral("02-01-2026"), QString()), EncodeDate(2026, 2, 1));
}

TEST_F(UpdateRoutines, PrefixesExpandToFolders)
{
    QTemporaryDir programFolder;
    SetProgramFilePathForTest(programFolder.path() + QStringLiteral("/wirelook"));
    const QString app = programFolder.path();
    const struct {
        const char* Path;
        QString Expected;
    } cases[] = {
        {"{app}\\wirelook", app + "/wirelook"},
        {"{APP}\\sub\\x.exe", app + "/sub/x.exe"},
        {"{unknown}\\x", "{unknown}/x"},
        {"{app", "{app"},
        {"{win}\\x", "./x"},
        {"{tmp}\\x", ExcludeTrailingPathDelimiter(TempFolder()) + "/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine.ExpandPrefixes(QString::fromUtf8(c.Path)), c.Expected) << c.Path;
    SetProgramFilePathForTest(QString());

    Engine.OnConvertPrefix = [](TObject*, QString& path) { path.replace("{mine}", "/opt/x"); };
    EXPECT_EQ(Engine.ExpandPrefixes(QStringLiteral("{mine}\\a")), QStringLiteral("/opt/x/a"));

    // A folder whose name holds a prefix is inserted once, not expanded again and again.
    class TBracedFolders : public TNetUpdate {
    public:
        TBracedFolders() : TNetUpdate(nullptr) {}
        QString ConvertPrefix(const QString& name) override { return name == u"APP" ? QStringLiteral("/x/{app}") : QString(); }
    } braced;
    EXPECT_EQ(braced.ExpandPrefixes(QStringLiteral("{app}\\a")), QStringLiteral("/x/{app}/a"));
}

TEST(UpdateNames, CommandLinesSplitLikeWindows)
{
    const struct {
        const char* Line;
        QStringList Expected;
    } cases[] = {
        {"patcher.exe -v a.pat /opt/x>> WUPDATE.LOG", {"patcher.exe", "-v", "a.pat", "/opt/x>>", "WUPDATE.LOG"}},
        {"  a   b  ", {"a", "b"}},
        {"\"C:\\Program Files\\x.exe\" \"two words\" x", {"C:\\Program Files\\x.exe", "two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.Line)), c.Expected) << c.Line;
}

TEST(UpdateNames, StoredNamesStayInTheirFolder)
{
    const struct {
        const char* Stored;
        const char* Expected;
    } cases[] = {
        {"sub\\x.bin", "sub/x.bin"},
        {"./\\upd.exe", "upd.exe"},
        {"..\\..\\x", ""},
        {"\\x\\evil", ""},
        {"/etc/passwd", ""},
        {"a/../b", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeRelativeName(QString::fromUtf8(c.Stored)), QString::fromUtf8(c.Expected)) << c.Stored;

    EXPECT_GT(TNetUpdate::IsAppComponent("upd.exe", "wirelook.exe UPD.EXE"), 0);
    EXPECT_GT(TNetUpdate::IsAppComponent("look.exe", "wirelook.exe"), 0) << "a substring counts";
    EXPECT_EQ(TNetUpdate::IsAppComponent("other.exe", "wirelook.exe"), 0);
}

TEST_F(UpdateRoutines, ControlFileIsReadOnceAndBadValuesAreHarmless)
{
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37) & 0xFF));
    const QByteArray longLine(200000, 'x');
    const struct {
        QByteArray Content;
        int Files;
    } cases[] = {
        {garbage, 0},
        {"[update]\r\ndescr=Zmiany \xB9\xEA\x9C\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=a\r\n", 1},
        {"[update]\r\ndescr=" + longLine + "\r\n[files]\r\ncount=1\r\n", 1},
        {"[files]\r\ncount=-5\r\n[file1]\r\nurl=x\r\n", 0},
        // The count is capped at the number of sections the file holds.
        {"[files]\r\ncount=2000000000\r\n[file1]\r\nurl=x\r\n[file2]\r\nurl=y\r\n", 3},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(FetchControl(c.Content), 0);
        EXPECT_EQ(Engine.DoVersionCheck(), 7);
        Engine.GetFileDetails();
        EXPECT_EQ(Engine.FileList()->Count(), c.Files);
        Engine.StopConnection();
    }
    // CP1250 bytes that are no UTF-8 are read as 8-bit text.
    FetchControl("[update]\r\ndescr=a\xB9\\nb\r\n");
    Engine.DoVersionCheck();
    EXPECT_EQ(Engine.UpdateDescription(), QString::fromLatin1("a\xB9\rb"));
    // The file was read once: a change on disk is not seen.
    WriteBytes(Engine.ControlFileName(), "[update]\r\ndescr=changed\r\n");
    Engine.DoVersionCheck();
    EXPECT_EQ(Engine.UpdateDescription(), QString::fromLatin1("a\xB9\rb"));
    const QString fetched = Engine.ControlFileName();
    Engine.StopConnection();
    EXPECT_FALSE(QFile::exists(fetched)) << "the control file goes with the connection";
}

// In a TempDirectory the caller named, a file of the control file's name is the user's: the
// run reads the served control file from a temporary file of its own, which goes with the
// connection, and a later run that fetches none deletes nothing.
TEST_F(UpdateRoutines, AControlFileOfTheUsersNameInTheTemporaryDirectoryStays)
{
    QTemporaryDir callers;
    const QString users = callers.path() + QStringLiteral("/control.inf");
    const QByteArray usersText = "[update]\r\ndescr=the user's\r\n";
    WriteBytes(users, usersText);
    Engine.SetUseWinTempDir(false);
    Engine.SetTempDirectory(callers.path());
    ASSERT_EQ(FetchControl("[update]\r\ndescr=served\r\n"), 0) << Recorder.Dump().toStdString();
    Engine.DoVersionCheck();
    EXPECT_EQ(Engine.UpdateDescription(), QStringLiteral("served"));
    EXPECT_EQ(ReadBytes(users), usersText);
    const QString fetched = Engine.ControlFileName();
    EXPECT_EQ(ExtractFilePath(fetched), callers.path() + u'/');
    Engine.StopConnection();
    EXPECT_FALSE(QFile::exists(fetched));
    EXPECT_EQ(ReadBytes(users), usersText);

    // A later run that finds no control file deletes nothing of that name.
    Engine.SetURL(Folder.path() + QStringLiteral("/missing.inf"));
    Engine.StartConnection();
    EXPECT_EQ(Engine.GetControlFile(), 4);
    Engine.StopConnection();
    EXPECT_EQ(ReadBytes(users), usersText);
    EXPECT_EQ(QDir(callers.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("control.inf")});
}

TEST_F(UpdateRoutines, VersionDecisionOnLocalFiles)
{
    const QString local = Folder.path() + QStringLiteral("/local.bin");
    WriteBytes(local, "abc");  // byte sum 294 - 1 = 293, size 3
    const QString localKey = "localversion=" + local;
    const struct {
        QByteArray Update;
        int Expected;
        TNetUpdateVersionCheck Check;
    } cases[] = {
        {"newchecksum=293\r\n" + localKey.toUtf8(), 7, vcUpdateOnly},
        {"newchecksum=5\r\nnewsize=9\r\nnewversion=9.9\r\n" + localKey.toUtf8(), 10, vcUpdateOnly},
        {"newsize=3\r\n" + localKey.toUtf8(), 7, vcUpdateOnly},
        {"newsize=4\r\n" + localKey.toUtf8(), 9, vcUpdateOnly},
        {"newversion=9.9\r\n" + localKey.toUtf8(), 7, vcUpdateOnly},  // the file has no version
        {"newversion=9.9\r\nlocalversion=" + Folder.path().toUtf8() + "/missing", 7, vcUpdateOnly},
        {"newsize=4\r\nlocalversion=" + Folder.path().toUtf8() + "/missing", 9, vcAlways},
        {"newversion=9.9\r\n", 7, vcUpdateOnly},
        {"unconditional=0\r\n", 8, vcUpdateOnly},
    };
    for (const auto& c : cases) {
        Engine.SetVersionCheck(c.Check);
        ASSERT_EQ(FetchControl("[update]\r\n" + c.Update + "\r\n"), 0);
        EXPECT_EQ(Engine.DoVersionCheck(), c.Expected) << c.Update.constData();
        Engine.StopConnection();
    }
    Engine.SetVersionCheck(vcUpdateOnly);
    Engine.SetUseCRC32(true);
    FetchControl("[update]\r\nnewchecksum=" + QByteArray::number(FileCRC32(local)) + "\r\n" + localKey.toUtf8() + "\r\n");
    EXPECT_EQ(Engine.DoVersionCheck(), 7);
    Engine.OnCustomValidate = [](TObject*, const QString& msg, const QString&, bool& allow) { allow = msg == u"go"; };
    FetchControl("[custom]\r\nvalidatemsg=go\r\n");
    EXPECT_EQ(Engine.DoVersionCheck(), 12);
}

// A program folder whose name is not UTF-8 (a Latin-1 0xE9) is reached by its own bytes
// wherever the engine reads there: the version, size, checksum and date decisions on
// {APP}\wirelook read the program file, in [update] as in a listed file's section, and a log
// named in {APP} is written there. No folder of the decoded name is made.
TEST_F(UpdateRoutines, DecisionsReadAProgramFolderWhoseNameIsNotUtf8)
{
    const QByteArray folder = QFile::encodeName(Folder.path()) + "/caf\xE9/";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray program = "the program file"; // 16 bytes; byte sum - 1:
    const qint32 sum = std::accumulate(program.begin(), program.end(), qint32(-1), [](qint32 total, char c) { return total + quint8(c); });
    {
        const int fd = ::open((folder + "wirelook").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, program.constData(), size_t(program.size())), program.size());
        // Last written on 15/06/2020 at noon, local time.
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(QDateTime(QDate(2020, 6, 15), QTime(12, 0)).toSecsSinceEpoch()), 0}};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    SetProgramFilePathForTest(folder + "wirelook");
    TFileVersion next = OwnFileVersion();
    ++next.Build;
    const QByteArray local = "localversion={APP}\\wirelook\r\n";
    const struct {
        QByteArray Update;
        int Expected;
    } cases[] = {
        {"newversion=" + next.ToString().toUtf8() + "\r\n" + local, 11},
        {"newversion=" + OwnFileVersion().ToString().toUtf8() + "\r\n" + local, 7},
        {"newsize=17\r\n" + local, 9},
        {"newsize=16\r\n" + local, 7},
        {"newchecksum=" + QByteArray::number(sum + 1) + "\r\n" + local, 10},
        {"newchecksum=" + QByteArray::number(sum) + "\r\n" + local, 7},
        {"date=01/06/2020\r\n" + local, 7}, // the program file is newer
        {"date=01/07/2020\r\n" + local, 6},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(FetchControl("[update]\r\n" + c.Update), 0);
        EXPECT_EQ(Engine.DoVersionCheck(), c.Expected) << c.Update.constData() << Recorder.Dump().toStdString();
        Engine.StopConnection();
    }
    // The CRC-32 form of the checksum: another than the program file's (the same bytes at a
    // UTF-8 path give it).
    WriteBytes(Folder.path() + QStringLiteral("/copy"), program);
    Engine.SetUseCRC32(true);
    ASSERT_EQ(FetchControl("[update]\r\nnewchecksum=" + QByteArray::number(FileCRC32(Folder.path() + QStringLiteral("/copy")) + 1) + "\r\n" + local), 0);
    EXPECT_EQ(Engine.DoVersionCheck(), 10) << Recorder.Dump().toStdString();
    Engine.StopConnection();
    Engine.SetUseCRC32(false);
    // A listed file is dropped when the program file is current by its date or its size.
    ASSERT_EQ(FetchControl("[files]\r\ncount=4\r\n"
                           "[file1]\r\nurl=a\r\ndate=01/06/2020\r\n" + local +
                           "[file2]\r\nurl=b\r\ndate=01/07/2020\r\n" + local +
                           "[file3]\r\nurl=c\r\nnewsize=16\r\n" + local +
                           "[file4]\r\nurl=d\r\nnewsize=17\r\n" + local),
              0);
    ASSERT_EQ(Engine.GetFileDetails(), 4);
    EXPECT_EQ(Engine.ProcessFileDetails(), 0);
    QStringList kept;
    for (int i = 0; i < Engine.FileList()->Count(); ++i)
        kept.append(Engine.FileList()->Items(i)->URL());
    EXPECT_EQ(kept, (QStringList{"b", "d"}));
    Engine.StopConnection();
    // The log named in {APP}.
    Engine.SetLogFileName(QStringLiteral("{APP}update.log"));
    Engine.AddToLog(QStringLiteral("a line"));
    SetProgramFilePathForTest(QByteArray());
    QFile log;
    const int fd = ::open((folder + "update.log").constData(), O_RDONLY);
    ASSERT_GE(fd, 0) << "no log in the program's folder";
    ASSERT_TRUE(log.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(log.readAll(), QByteArray("a line\r\n"));
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + QStringLiteral("/caf\uFFFD"))) << "a folder of the decoded name was made";
    // The folder's entries are known to QTemporaryDir only by decoded names.
    for (const char* name : {"wirelook", "update.log"})
        ::unlink((folder + name).constData());
    ::rmdir(folder.constData());
}

TEST_F(UpdateRoutines, FileSectionsFillTheList)
{
    ASSERT_EQ(FetchControl("[files]\r\ncount=2\r\n"
                           "[file1]\r\nurl={tmp}\\a.cab\r\ntargetdir={tmp}\\sub\r\ncompressed=2\r\nfilesize=100\r\nmandatory=2\r\npreselect=0\r\nhidden=1\r\n"
                           "[file2]\r\nurl=http://127.0.0.1/b.bin\r\nnewchecksum=x\r\n"),
              0);
    ASSERT_EQ(Engine.GetFileDetails(), 2);
    TFileList* list = Engine.FileList();
    const TFileDescription* first = list->Items(0);
    EXPECT_EQ(first->URL(), ExcludeTrailingPathDelimiter(TempFolder()) + "/a.cab");
    EXPECT_EQ(first->TargetDir(), ExcludeTrailingPathDelimiter(TempFolder()) + "/sub/");
    EXPECT_TRUE(first->Compressed());
    EXPECT_FALSE(first->Mandatory()) << "only 1 is true";
    EXPECT_FALSE(first->Preselect());
    EXPECT_TRUE(first->Hidden());
    const TFileDescription* second = list->Items(1);
    EXPECT_EQ(second->NewCheckSum(), -1) << "a value that is no number gives the default";
    EXPECT_TRUE(second->Preselect());
    EXPECT_TRUE(second->TargetDir().isEmpty());
    EXPECT_EQ(list->TotalSize(), 100);
    list->ActiveItem = 1;
    EXPECT_EQ(list->CompletedSize(), 100);
    list->ActiveItem = 0;
    EXPECT_EQ(list->CompletedSize(), 0);
    EXPECT_TRUE(Recorder.Has("Found file update instruction", 3, 0));
}

TEST_F(UpdateRoutines, ApplicationSectionAndSignature)
{
    Engine.SetSignatureCheck(true);
    EXPECT_EQ(FetchControl("[update]\r\nsignature=Other\r\n[application]\r\nappupdate=1\r\nappname={app}\\wirelook\r\nappcomps=wirelook upd.exe\r\n"), 5);
    EXPECT_TRUE(Recorder.Has("Invalid signature in update control file", 11, 4));
    EXPECT_TRUE(Engine.AppClose());
    EXPECT_EQ(Engine.AppName(), ProgramFolder() + QStringLiteral("wirelook"));
    EXPECT_EQ(Engine.AppParams(), QStringLiteral(" "));
    EXPECT_EQ(Engine.AppComps(), QStringLiteral("wirelook upd.exe"));
    EXPECT_EQ(FetchControl("[update]\r\nsignature=NetUpdate\r\n[application]\r\nappupdate=1\r\n"), 0);
    EXPECT_FALSE(Engine.AppClose()) << "no application name, no close";
}

TEST_F(UpdateRoutines, LocalCopies)
{
    const QString source = Folder.path() + QStringLiteral("/source/data.bin");
    WriteBytes(source, QByteArray(100000, 'd'));
    Engine.SetUpdateType(fileUpdate);
    QDir().mkpath(Folder.path() + QStringLiteral("/target"));
    EXPECT_TRUE(Engine.URLGetFile(0, source, Folder.path() + QStringLiteral("/target/"), false)) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Folder.path() + QStringLiteral("/target/data.bin")).size(), 100000);

    EXPECT_FALSE(Engine.URLGetFile(0, source, Folder.path() + QStringLiteral("/source/"), false));
    EXPECT_TRUE(Recorder.Has("Equal source and target files : " + source, 10, 3));

    EXPECT_FALSE(Engine.URLGetFile(0, Folder.path() + "/none.bin", Folder.path() + QStringLiteral("/target/"), false));
    EXPECT_TRUE(Recorder.Has("File not found : ", 2, 1));

    // A target that cannot be removed stays, the copy is not placed, and the failure is logged
    // whatever Logging says.
    QDir().mkpath(Folder.path() + QStringLiteral("/blocked/data.bin/inner"));
    EXPECT_FALSE(Engine.URLGetFile(0, source, Folder.path() + QStringLiteral("/blocked/"), false));
    EXPECT_TRUE(Recorder.Has("Cannot delete file : ", 19, 6));
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(LogPath())).contains("Unable to delete file " + Folder.path() + "/blocked/data.bin"));
    EXPECT_TRUE(FilesMatching(TempFolder(), QStringLiteral("WUPD*.tmp")).isEmpty());
}

TEST_F(UpdateRoutines, UnusableUrlFileNamesAreRefused)
{
    Engine.SetUpdateType(fileUpdate);
    for (const char* url : {"http://127.0.0.1/", "http://127.0.0.1/.", "http://127.0.0.1/.."}) {
        Recorder.Records.clear();
        EXPECT_FALSE(Engine.URLGetFile(0, QString::fromUtf8(url), Folder.path() + "/", false)) << url;
        EXPECT_TRUE(Recorder.Has("Cannot download update file : ", 2, 9)) << url;
    }
}

TEST_F(UpdateRoutines, FtpWithoutHostRaises)
{
    Engine.SetUpdateType(ftpUpdate);
    Engine.SetURL(QStringLiteral("ftp://127.0.0.1/Wirelook.INF"));
    try {
        Engine.NewVersionAvailable(false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("No host specified"));
    }
    Engine.StopConnection();
}

TEST_F(UpdateRoutines, ErrorReportsTheLastInternetError)
{
    auto boxes = std::dynamic_pointer_cast<ScriptedMessageBoxService>(CurrentMessageBoxService());
    ASSERT_TRUE(boxes);
    boxes->Clear();
    SetInternetLastError(0);
    Engine.Error();
    SetInternetLastError(ERROR_INTERNET_EXTENDED_ERROR);  // with no server reply
    Engine.Error();
    EXPECT_TRUE(Recorder.Records.empty());

    SetInternetLastError(ERROR_INTERNET_TIMEOUT);
    Engine.Error();
    ASSERT_EQ(Recorder.Records.size(), 1u);
    EXPECT_EQ(Recorder.Records[0].Text, QStringLiteral("System error : The operation timed out"));
    EXPECT_EQ(Recorder.Records[0].Status, 1);
    EXPECT_EQ(Recorder.Records[0].Error, ERROR_INTERNET_TIMEOUT);
    EXPECT_TRUE(boxes->Calls().empty()) << "OnStatus is assigned";

    TNetUpdate silent(nullptr);
    silent.Error();
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, QStringLiteral("The operation timed out"));
    EXPECT_EQ(boxes->Calls()[0].Flags & MB_ICONSTOP, MB_ICONSTOP);
    silent.SetUpdateUpdate(wuuSilent);
    silent.Error();
    EXPECT_EQ(boxes->Calls().size(), 1u);
}

TEST_F(UpdateRoutines, RegistryRemembersUrlAndDate)
{
    const TScopedRegistryKey remembered(QStringLiteral("Software\\Kovix\\Wirelook"));
    Engine.LastURLEntry()->SetKey(remembered.Key());
    Engine.LastURLEntry()->SetSection(QStringLiteral("Update"));
    Engine.URLPut(QStringLiteral("http://127.0.0.1/next.inf"));
    EXPECT_EQ(Engine.URLGet(), QString()) << "only with Save";
    Engine.LastURLEntry()->SetSave(true);
    Engine.URLPut(QStringLiteral("http://127.0.0.1/next.inf"));
    EXPECT_EQ(Engine.URLGet(), QStringLiteral("http://127.0.0.1/next.inf"));
    Engine.SetURL(QStringLiteral("http://127.0.0.1/first.inf"));
    EXPECT_EQ(Engine.GetControlFileURL(), QStringLiteral("http://127.0.0.1/next.inf"));

    EXPECT_DOUBLE_EQ(Engine.UpdateDateGet(), EncodeDate(1980, 1, 1));
    const TDateTime stamp = EncodeDate(2026, 7, 8) + EncodeTime(9, 10, 11, 0);
    Engine.UpdateDatePut(stamp);
    EXPECT_NEAR(Engine.UpdateDateGet(), stamp, 1.0 / 86400);
}

TEST(UpdateRegistration, PublishedPropertiesByName)
{
    RegisterPlatformCoreClasses();
    RegisterUpdateClasses();
    TNetUpdate engine(nullptr);
    EXPECT_EQ(GetPropValue(&engine, "Agent").toString(), QStringLiteral("TNetUpdate"));
    EXPECT_EQ(GetPropValue(&engine, "Version").toString(), QStringLiteral("2.5.0.0"));
    SetPropValue(&engine, "Version", QStringLiteral("9.9.9.9"));
    EXPECT_EQ(engine.Version(), QStringLiteral("2.5.0.0"));
    SetPropValue(&engine, "UpdateType", QStringLiteral("sftpUpdate"));
    EXPECT_EQ(engine.UpdateType(), sftpUpdate);
    SetPropValue(&engine, "DateSeparator", QStringLiteral("-"));
    EXPECT_EQ(engine.DateSeparator(), QChar(u'-'));
    EXPECT_EQ(GetPropValue(&engine, "Port").toInt(), 21);
}

TEST(UpdateLoginForm, ReturnsTheEditsOnlyOnOk)
{
    QString user = QStringLiteral("old");
    QString password = QStringLiteral("secret");
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TWuLoginForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), QStringLiteral("Connect to host"));
        EXPECT_TRUE(form->Edit1->Text().isEmpty());
        EXPECT_EQ(form->Edit2->LineEdit()->echoMode(), QLineEdit::Password);
        form->Edit1->SetText(QStringLiteral("user"));
        form->Edit2->SetText(QStringLiteral("pass"));
        form->Button1->Click();
    });
    EXPECT_TRUE(ShowLoginForm(QStringLiteral("Connect to host"), user, password));
    EXPECT_EQ(user, QStringLiteral("user"));
    EXPECT_EQ(password, QStringLiteral("pass"));

    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TWuLoginForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->Edit1->SetText(QStringLiteral("other"));
        form->Button2->Click();
    });
    EXPECT_FALSE(ShowLoginForm(QStringLiteral("Connect to host"), user, password));
    EXPECT_EQ(user, QStringLiteral("user"));
}

// The hand-off text of any bytes is UTF-8 throughout, without a double quote or a control
// character, so it passes through the command line's text whole, and reads back byte for
// byte: a path's Latin-1 0xE9, overlong forms, surrogates, code points past U+10FFFF and cut
// sequences as well as seeded random bytes. Well-formed UTF-8 stays as it is.
TEST(UpdateHandOff, AnyBytesTravelAsUtf8AndReadBackExactly)
{
    std::vector<std::string> texts = {"/home/u/caf\xE9/wirelook", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xF0\x9F\x98",
                                      "\x80", "\xFF\xFE", "a\"b%c\td\x7F"};
    std::mt19937 random(20261215);
    for (int i = 0; i < 400; ++i) {
        std::string text(random() % 24, '\0');
        for (char& c : text)
            c = char(random() % 3 == 0 ? random() % 128 : 0x80 + random() % 128);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const std::string encoded = EncodeHandOffText(text);
        const QByteArray bytes = QByteArray::fromStdString(encoded);
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << QByteArray::fromStdString(text).toHex().toStdString();
        EXPECT_TRUE(std::none_of(encoded.begin(), encoded.end(), [](char c) { return c == '"' || (unsigned char)(c) < 0x20 || c == 0x7F; }))
            << encoded;
        EXPECT_EQ(DecodeHandOffText(encoded), text) << QByteArray::fromStdString(text).toHex().toStdString();
    }
    const std::string utf8 = "Zażółć gęślą jaźń \xF0\x9F\x98\x80 \xEF\xBF\xBD";
    EXPECT_EQ(EncodeHandOffText(utf8), utf8);
}

// The digest that pins a component is SHA-256: the same as an independent implementation for
// lengths around the block and padding edges, fed in pieces of any size.
TEST(UpdateDigest, IsSha256WhateverThePieces)
{
    std::mt19937 random(74);
    for (const int length : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 100000}) {
        QByteArray data(length, Qt::Uninitialized);
        for (char& c : data)
            c = char(random());
        TUpdateDigest digest;
        for (int at = 0; at < length;) {
            const int piece = std::min<int>(length - at, int(random() % 97));
            digest.Add(data.constData() + at, size_t(piece));
            at += piece;
        }
        EXPECT_EQ(QByteArray::fromStdString(digest.HexFinish()), QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()) << length;
    }
}

// The record keeps each component's identity, size, digest and name (blanks and all) through
// its text; a line without all of them, or with a digest in another form, makes no record.
TEST(UpdateHandOff, TheRecordKeepsEachPinWhole)
{
    const std::string digest(64, 'a');
    const std::vector<TPlacedComponent> components = {{"wirelook", 2049, 131, 20000, digest}, {"lib x.so", 1, 2, 0, std::string(64, '0')}};
    const std::optional<std::vector<TPlacedComponent>> read = ReadPlacedComponents(PlacedComponentsText(4242, components), 4242);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*read)[i].Name, components[i].Name);
        EXPECT_EQ((*read)[i].Device, components[i].Device);
        EXPECT_EQ((*read)[i].Inode, components[i].Inode);
        EXPECT_EQ((*read)[i].Size, components[i].Size);
        EXPECT_EQ((*read)[i].Digest, components[i].Digest);
    }
    EXPECT_FALSE(ReadPlacedComponents(PlacedComponentsText(4242, components), 4243).has_value()) << "another process's record";
    for (const std::string& line : std::vector<std::string>{"2049 131 wirelook", "2049 131 20000 wirelook", "2049 131 20000 " + std::string(63, 'a') + " wirelook",
                                    "2049 131 20000 " + std::string(64, 'A') + " wirelook", "2049 131 x " + digest + " wirelook",
                                    "2049 131 20000 " + digest + " "})
        EXPECT_FALSE(ReadPlacedComponents("4242\n" + line + "\n", 4242).has_value()) << line;
}

// A set of staged files goes in place whole or not at all: when a rename fails after others
// went through (the last one's folder went away after the staging), the target renamed
// before it gets its old file back, a new one goes again, and no staged or kept copy is left.
// In the test entry of the preload that refuses rename flags and links, it runs again where
// links are refused: the old files are moved to their second names and given back.
TEST(UpdateHandOff, AStagedSetGoesInPlaceWholeOrNotAtAll)
{
    ForEachRenameRefusal([](const char* label) {
        SCOPED_TRACE(label);
        QTemporaryDir folder;
        const std::string base = QFile::encodeName(folder.path()).toStdString() + "/";
        const auto contents = [](const QByteArray& bytes) {
            return [bytes](int fd) { return WriteWhole(fd, bytes.constData(), size_t(bytes.size())); };
        };
        const auto names = [&] { return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(fails ? "the last rename fails" : "every rename goes through");
            QDir(folder.path() + "/sub").removeRecursively();
            QFile::remove(folder.path() + "/b");
            WriteBytes(folder.path() + "/a", "old a");
            ASSERT_TRUE(QDir().mkpath(folder.path() + "/sub"));
            std::vector<TStagedFile> staged(3);
            ASSERT_EQ(StageFileContents(base + "a", contents("new a"), 0644, TLinkAtTarget::Replace, staged[0]), 0);
            ASSERT_EQ(StageFileContents(base + "b", contents("new b"), 0644, TLinkAtTarget::Replace, staged[1]), 0);
            ASSERT_EQ(StageFileContents(base + "sub/c", contents("new c"), 0644, TLinkAtTarget::Replace, staged[2]), 0);
            EXPECT_EQ(ReadBytes(folder.path() + "/a"), QByteArray("old a")) << "nothing is in place before the commit";
            if (fails)
                QDir(folder.path() + "/sub").removeRecursively();
            EXPECT_EQ(CommitStagedFiles(staged), fails ? ENOENT : 0);
            EXPECT_EQ(ReadBytes(folder.path() + "/a"), fails ? QByteArray("old a") : QByteArray("new a"));
            EXPECT_EQ(names(), fails ? QStringList({"a"}) : QStringList({"a", "b", "sub"}));
            if (!fails) {
                EXPECT_EQ(ReadBytes(folder.path() + "/b"), QByteArray("new b"));
                EXPECT_EQ(ReadBytes(folder.path() + "/sub/c"), QByteArray("new c"));
                EXPECT_EQ(QDir(folder.path() + "/sub").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"c"});
            }
        }
    });
}


// Who meets a component target's test: this process (root where the tests run), "nobody" (a
// child of root's that gave up its ids), or root in front of a read-only mount (a child in a
// mount namespace of its own).
enum class TChecker { Self, Nobody, ReadOnlyMount };

// A child process's verdict on one target: the check's, and whether the updater's own steps
// (a copy beside the target, for a set a second name of the old file, then the renames) went
// through without it.
struct TTargetVerdict {
    TTargetRefusal Refusal;
    bool Placed = false;
};

// The folders of the target test below root: its own and root's, one of nobody's, a sticky one
// open to all, and one that a child mounts read-only; each holds a program "prog".
void MakeTargetFolders(const std::string& root)
{
    const auto file = [](const std::string& path, mode_t mode, uid_t owner) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, "old", 3), 3);
        ::fchmod(fd, mode);
        ::close(fd);
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    };
    const auto folder = [](const std::string& path, mode_t mode, uid_t owner) {
        ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
        ::chmod(path.c_str(), mode);
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    };
    const uid_t self = ::geteuid();
    // Nobody must reach the folders: through the test program's own temporary folder too.
    struct stat temporary {};
    const QByteArray temporaryFolder = QFile::encodeName(QDir::tempPath());
    if (::stat(temporaryFolder.constData(), &temporary) == 0 && temporary.st_uid == self)
        ::chmod(temporaryFolder.constData(), (temporary.st_mode & 07777) | 0001);
    ::chmod(root.c_str(), 0755);
    folder(root + "/roots", 0755, self);
    file(root + "/roots/prog", 0755, self);
    folder(root + "/roots/dir", 0755, self);
    ASSERT_EQ(::mkfifo((root + "/roots/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((root + "/roots/prog").c_str(), (root + "/roots/linked").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/nowhere/prog").c_str(), (root + "/roots/dangling").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/nobodys/prog").c_str(), (root + "/roots/to-nobodys").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/readonly/prog").c_str(), (root + "/roots/to-readonly").c_str()), 0);
    if (self == 0) {
        folder(root + "/nobodys", 0755, 65534);
        file(root + "/nobodys/prog", 0755, 65534);
        file(root + "/nobodys/roots", 0755, 0);
        ASSERT_EQ(::symlink((root + "/roots/prog").c_str(), (root + "/nobodys/link").c_str()), 0);
        folder(root + "/sticky", 01777, 0);
        file(root + "/sticky/roots", 0644, 0);
        file(root + "/sticky/nobodys", 0644, 65534);
    }
    folder(root + "/readonly", 0755, self);
    file(root + "/readonly/prog", 0755, self);
}

// Runs the target test on target as who in a child process, then the updater's steps without
// the test (with a second, new file in other for a set): the verdict, or nothing when the
// child could not become who (no root, no mount namespace).
std::optional<TTargetVerdict> JudgeTarget(TChecker who, const std::string& root, const std::string& target, bool inSet,
                                          const std::string& other)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (who == TChecker::Nobody && (::geteuid() != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
        if (who == TChecker::ReadOnlyMount) {
            const std::string readOnly = root + "/readonly";
            if (::unshare(::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(readOnly.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                ::_exit(77);
        }
        TTargetVerdict verdict;
        verdict.Refusal = ComponentTargetRefusal(target);
        const auto contents = [](int fd) { return WriteWhole(fd, "new", 3); };
        std::vector<TStagedFile> staged(inSet ? 2 : 1);
        verdict.Placed = StageFileContents(target, contents, 0644, TLinkAtTarget::WriteThrough, staged[0]) == 0;
        if (verdict.Placed && staged.size() > 1)
            verdict.Placed = StageFileContents(other, contents, 0644, TLinkAtTarget::WriteThrough, staged[1]) == 0;
        if (verdict.Placed)
            verdict.Placed = CommitStagedFiles(staged) == 0;
        const std::string text = std::to_string(verdict.Refusal.Error) + " " + (verdict.Refusal.IsFolder ? "1" : "0") + " " +
                                 (verdict.Placed ? "1" : "0") + " " + verdict.Refusal.Path;
        WriteWhole(channel[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::istringstream fields(text);
    TTargetVerdict verdict;
    int isFolder = 0;
    int placed = 0;
    fields >> verdict.Refusal.Error >> isFolder >> placed;
    fields.get();
    std::getline(fields, verdict.Refusal.Path);
    verdict.Refusal.IsFolder = isFolder != 0;
    verdict.Placed = placed != 0;
    return verdict;
}

// The test a component's target meets, by the engine before it ends the program and by the
// updater before it copies anything: a regular file or none, in a folder this user may write
// on a file system mounted for writing, reached through a link as the updater writes through
// it. Each verdict is the system's own: the updater's steps, taken without the test, go
// through exactly where the test lets them (but for a FIFO, which the test refuses by rule).
TEST(UpdateHandOff, AComponentsTargetIsTestedAsTheUpdaterMeetsIt)
{
    struct TTargetCase {
        const char* Name;
        TChecker Who;
        const char* Target; // below the test's folder
        bool InSet; // one of a set: the old file is kept under a second name
        int Error;
        const char* Path; // the folder or file refused, below the test's folder
        bool IsFolder;
    };
    const std::vector<TTargetCase> cases = {
        {"a file in a writable folder", TChecker::Self, "roots/prog", false, 0, "", false},
        {"a file of a set in a writable folder", TChecker::Self, "roots/prog", true, 0, "", false},
        {"no file yet in a writable folder", TChecker::Self, "roots/new", false, 0, "", false},
        {"a link to a file", TChecker::Self, "roots/linked", false, 0, "", false},
        {"a link that points nowhere", TChecker::Self, "roots/dangling", false, 0, "", false},
        {"a folder", TChecker::Self, "roots/dir", false, EISDIR, "roots/dir", false},
        {"a FIFO", TChecker::Self, "roots/fifo", false, EINVAL, "roots/fifo", false},
        {"a folder that is missing", TChecker::Self, "missing/prog", false, ENOENT, "missing/", true},
        {"root's file as nobody", TChecker::Nobody, "roots/prog", false, EACCES, "roots/", true},
        {"no file yet in root's folder as nobody", TChecker::Nobody, "roots/new", false, EACCES, "roots/", true},
        {"its own file as nobody", TChecker::Nobody, "nobodys/prog", false, 0, "", false},
        {"its own link to root's file as nobody", TChecker::Nobody, "nobodys/link", false, EACCES, "roots/", true},
        {"root's link to its own file as nobody", TChecker::Nobody, "roots/to-nobodys", false, 0, "", false},
        {"root's file in its own folder as nobody", TChecker::Nobody, "nobodys/roots", false, 0, "", false},
        {"root's file of a set in its own folder as nobody", TChecker::Nobody, "nobodys/roots", true, 0, "", false},
        {"root's file in a sticky folder as nobody", TChecker::Nobody, "sticky/roots", false, EPERM, "sticky/roots", false},
        {"its own file in a sticky folder as nobody", TChecker::Nobody, "sticky/nobodys", false, 0, "", false},
        {"a file behind a read-only mount as root", TChecker::ReadOnlyMount, "readonly/prog", false, EROFS, "readonly/", true},
        {"no file yet behind a read-only mount as root", TChecker::ReadOnlyMount, "readonly/new", false, EROFS, "readonly/", true},
        {"a link to a file behind a read-only mount as root", TChecker::ReadOnlyMount, "roots/to-readonly", false, EROFS,
         "readonly/", true},
    };
    int skipped = 0;
    for (const TTargetCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A fresh set of folders for each case: the updater's steps replace files.
        QTemporaryDir scratch;
        const std::string root = QFile::encodeName(scratch.path()).toStdString();
        MakeTargetFolders(root);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string other = root + (test.Who == TChecker::Nobody ? "/nobodys/other" : "/roots/other");
        const std::optional<TTargetVerdict> verdict = JudgeTarget(test.Who, root, root + "/" + test.Target, test.InSet, other);
        if (!verdict) {
            ++skipped;
            continue;
        }
        EXPECT_EQ(verdict->Refusal.Error, test.Error) << std::strerror(verdict->Refusal.Error);
        EXPECT_EQ(verdict->Refusal.Path, test.Error ? root + "/" + test.Path : std::string());
        EXPECT_EQ(verdict->Refusal.IsFolder, test.IsFolder);
        if (test.Error != EINVAL) {
            EXPECT_EQ(verdict->Placed, test.Error == 0) << "the updater's own steps";
        }
    }
    if (skipped > 0)
        std::printf("%d cases skipped: no root, or no mount namespace here\n", skipped);
}

} // namespace
