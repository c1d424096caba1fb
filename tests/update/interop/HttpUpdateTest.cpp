// The update engine against local HTTP and HTTPS servers: the version decision, downloads,
// authentication, cancel, proxy, redirects and certificates.
#include "update/UpdateTestSupport.h"

#include "update/WuLogin.h"

#include "platform/core/Application.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileVersion.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <numeric>

namespace {

// Drives the engine over real server processes on the loopback address. A test writes a control
// file or data files under Root, lets a server hand them out, and checks what the engine decides,
// reports and leaves in the target and temporary folders. Direct downloads need Connect first,
// which sets the URL and opens the connection; NewVersionAvailable and DoThreadUpdate are called
// without it. Recorder gathers status reports across calls, so tests clear it where an earlier
// report could satisfy a later check. One test skips the engine and reads through the Internet
// functions directly.
const QString Python = QStringLiteral("/usr/bin/python3");

// An engine that remembers its last version decision.
class TRecordingUpdate : public TNetUpdate {
public:
    TRecordingUpdate() : TNetUpdate(nullptr) {}
    // Keeps the code on its way to the caller, since the bool of NewVersionAvailable does not tell
    // the cases apart: 8, for one, goes with both true and false below.
    int DoVersionCheck() override { return LastDecision = TNetUpdate::DoVersionCheck(); }
    int LastDecision = 0;
};

class HttpUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's members are built before SetUp runs, so Engine's constructor still saw the
        // earlier HOME; paths looked up from here on see the temporary one.
        qputenv("HOME", Home.path().toUtf8());
        SetInternetCertificateAuthorityFileForTest(QString());
    }
    // The authority file is set through a free function, not on the engine, so it would outlast
    // the fixture. Clearing it here also covers a test that an ASSERT ended early.
    void TearDown() override { SetInternetCertificateAuthorityFileForTest(QString()); }

    // The handler script's server over Root (HTTPS with a certificate and key).
    std::unique_ptr<TServerProcess> StartScript(const QStringList& tls = {})
    {
        // Without tls the script gets just the root folder; with it, the certificate and key
        // follow as further arguments.
        auto server = std::make_unique<TServerProcess>(Python, QStringList{SupportFolder() + "/update_http_server.py", Root.path()} + tls,
                                                       QStringLiteral("PORT (\\d+)"));
        // ASSERT cannot be used in a function that returns a value, so a failed start is recorded
        // here and the test runs on with port 0.
        EXPECT_NE(server->Port, 0) << server->Output().toStdString();
        return server;
    }

    QString Url(int port, const QString& path, const QString& scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme).arg(port).arg(path);
    }

    // Opens the engine's connection for downloads from baseUrl.
    void Connect(const QString& baseUrl)
    {
        Engine.SetURL(baseUrl);
        // A failure here leaves this helper but not the calling test, which goes on to its next
        // line.
        ASSERT_EQ(Engine.StartConnection(), 0);
    }

    // Ends in a slash because callers append file names directly.
    QString Target() const { return Target_.path() + u'/'; }

    QTemporaryDir Home;
    QTemporaryDir Root;
    QTemporaryDir Target_;
    TRecordingUpdate Engine;
    // Takes Engine by its constructor, so it has to stay below it in the class.
    TStatusRecorder Recorder{Engine};
};

QString DateText(const QDateTime& stamp)
{
    // Day before month, as the control file's date key is read: 4 March 2026 becomes 04/03/2026.
    return stamp.toString(QStringLiteral("dd/MM/yyyy"));
}

TEST_F(HttpUpdate, VersionDecisionFromAPlainServer)
{
    // The -u switch turns off Python's output buffering, so the line with the port arrives while
    // the server is still running.
    TServerProcess server(Python, {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", Root.path()},
                          QStringLiteral("port (\\d+)"));
    ASSERT_NE(server.Port, 0) << server.Output().toStdString();
    const QString program = ProgramFilePath();
    const QDateTime programTime = QFileInfo(program).lastModified();
    const TFileVersion own = OwnFileVersion();
    const QString nextVersion = QStringLiteral("%1,%2,%3,%4").arg(own.Major).arg(own.Minor).arg(own.Release).arg(own.Build + 1);
    const QString equalVersion = own.ToString();
    const QString dataFile = Root.path() + QStringLiteral("/data.bin");
    WriteBytes(dataFile, "data");
    // A local file whose age is an exact minute, for the equal date.
    const QString dated = Root.path() + QStringLiteral("/dated.bin");
    WriteBytes(dated, "x");
    {
        // setFileTime needs an open file, and the block closes it again before the engine looks at
        // its date. The time has no seconds, so the date and time keys can name it exactly.
        QFile file(dated);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(10, 20)), QFileDevice::FileModificationTime);
    }

    // Decision is the code expected from DoVersionCheck, and Reports lists texts that must appear,
    // with an empty list checking none. With neither a date nor a new version in the control file
    // the code is 8, and the file count decides: 1 makes an update available, 0 does not. Code 7
    // stands for no update, be it an equal date, an equal version or a local file that is plain
    // data without a version.
    const struct {
        QString Control;
        bool Available;
        int Decision;
        QStringList Reports;
    } cases[] = {
        {"[update]\r\ndate=" + DateText(programTime.addDays(2)) + "\r\nlocalversion=" + program, true, 6,
         {"Date based update found", "New version found : "}},
        {"[update]\r\ndate=04/03/2026\r\ntime=10:20\r\nlocalversion=" + dated, false, 7, {"Date based update found", "No new version found"}},
        {"[update]\r\nunconditional=0\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(server.Port, "data.bin"), true, 8, {}},
        {"[update]\r\nunconditional=0\r\n[files]\r\ncount=0\r\n", false, 8, {}},
        {"[update]\r\nnewversion=" + nextVersion + "\r\nlocalversion=" + program, true, 11, {"Version based update found"}},
        {"[update]\r\nnewversion=" + equalVersion + "\r\nlocalversion=" + program, false, 7, {"No new version found"}},
        {"[update]\r\nnewversion=" + nextVersion + "\r\nlocalversion=" + dataFile, false, 7, {}},
    };
    for (const auto& c : cases) {
        WriteBytes(Root.path() + "/Wirelook.INF", c.Control.toUtf8());
        Recorder.Records.clear();
        // Reset so that a run that stops before the version check shows 0 and not the code of the
        // case before.
        Engine.LastDecision = 0;
        Engine.SetURL(Url(server.Port, "Wirelook.INF"));
        // Opens and closes its own connection; that none is left open shows below, where
        // GetControlFile gives 4.
        EXPECT_EQ(Engine.NewVersionAvailable(false), c.Available) << c.Control.toStdString() << Recorder.Dump().toStdString();
        EXPECT_EQ(Engine.LastDecision, c.Decision) << c.Control.toStdString();
        for (const QString& report : c.Reports)
            EXPECT_TRUE(Recorder.Has(report)) << report.toStdString() << "\n" << Recorder.Dump().toStdString();
        EXPECT_FALSE(QFile::exists(TempFolder() + "Wirelook.INF")) << "no control file is left";
    }
    // The version decision shows both versions as dotted texts.
    WriteBytes(Root.path() + "/Wirelook.INF", ("[update]\r\nnewversion=" + nextVersion + "\r\nlocalversion=" + program).toUtf8());
    // The last case of the loop used another local file, so the check is run again for the version
    // texts read next.
    ASSERT_TRUE(Engine.NewVersionAvailable(false));
    EXPECT_EQ(Engine.NewVersionInfo(), QString(nextVersion).replace(u',', u'.'));
    EXPECT_EQ(Engine.CurVersionInfo(), own.ToString());

    // A wrong signature gives 5, with [application] read all the same.
    Engine.SetSignatureCheck(true);
    WriteBytes(Root.path() + "/Wirelook.INF", "[update]\r\nsignature=Other\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=/opt/w/wirelook\r\n");
    EXPECT_EQ(Engine.GetControlFile(), 4) << "no connection is open";
    // Once a connection is open the result moves from 4 to 5, so the control file was fetched and
    // it is the signature that fails.
    ASSERT_EQ(Engine.StartConnection(), 0);
    EXPECT_EQ(Engine.GetControlFile(), 5);
    EXPECT_TRUE(Recorder.Has("Invalid signature in update control file", 11, 4));
    EXPECT_EQ(Engine.AppName(), QStringLiteral("/opt/w/wirelook"));
    Engine.StopConnection();
    // The control file still says unconditional=1, yet the wrong signature outweighs it.
    EXPECT_FALSE(Engine.NewVersionAvailable(false));
}

TEST_F(HttpUpdate, ClosedPortGivesNoUpdate)
{
    // Nothing is expected to listen on port 1, so the connection is refused. The cause is reported
    // first under its system error code, then the missing control file as its result.
    Engine.SetURL(QStringLiteral("http://127.0.0.1:1/Wirelook.INF"));
    EXPECT_FALSE(Engine.NewVersionAvailable(false));
    EXPECT_TRUE(Recorder.Has("System error : ", 1, ERROR_INTERNET_CANNOT_CONNECT)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Recorder.Has("Update control file not found", 2, 0));
}

TEST_F(HttpUpdate, FailedDownloadsLeaveNoFile)
{
    auto server = StartScript();
    WriteBytes(Root.path() + "/data.bin", QByteArray(1000, 'a'));
    Connect(Url(server->Port, ""));

    // The server answers here, so the failure is reported by its HTTP status and not as a system
    // error.
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "missing.bin"), Target(), false));
    EXPECT_TRUE(Recorder.Has("Http status : 404", 6, 404));

    Recorder.Records.clear();
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "short/data.bin"), Target(), false));
    ASSERT_TRUE(Recorder.Has("", 20, 10)) << Recorder.Dump().toStdString();
    // One short body must give one report, not one for each block read.
    EXPECT_EQ(Recorder.Count("", 20, 10), 1);

    // Both places are checked: the target folder, and the temporary folder where a download lies
    // under a WUPD name until it is complete.
    EXPECT_TRUE(QDir(Target()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(FilesMatching(TempFolder(), QStringLiteral("WUPD*.tmp")).isEmpty());

    // A chunked body cut short is a read failure, not a short file.
    Recorder.Records.clear();
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "chunkcut/data.bin"), Target(), false));
    // Codes 20 and 10 belong to the short body above; this failure must not be reported as that
    // one.
    EXPECT_FALSE(Recorder.Has("", 20, 10));
    EXPECT_FALSE(QFile::exists(Target() + "data.bin"));
    EXPECT_TRUE(FilesMatching(TempFolder(), QStringLiteral("WUPD*.tmp")).isEmpty());

    // A target that cannot be replaced: the download is dropped and nothing runs on it.
    int processed = 0;
    Engine.OnFileDownloaded = [&](TObject*, const QString&) { ++processed; };
    // Writing a file below data.bin makes data.bin itself a folder with content, which cannot be
    // deleted as a file to make room for the download.
    WriteBytes(Target() + "blocked/data.bin/inner/keep", "k");
    // The last argument is true here, unlike in the other calls, and still the handler must not be
    // called for a download that could not be placed.
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "data.bin"), Target() + "blocked/", true));
    EXPECT_TRUE(Recorder.Has("Cannot delete file : " + Target() + "blocked/data.bin", 19, 6));
    EXPECT_EQ(processed, 0);
    EXPECT_TRUE(FilesMatching(TempFolder(), QStringLiteral("WUPD*.tmp")).isEmpty());

    // Without Content-Length the body ends with the connection.
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "nolength/data.bin"), Target(), false));
    // This download leaves data.bin in the target folder, so it has to come after the checks that
    // the folder is empty.
    EXPECT_EQ(ReadBytes(Target() + "data.bin"), QByteArray(1000, 'a'));
    Engine.StopConnection();
}

TEST_F(HttpUpdate, LoginDialogOnlyWithAuto)
{
    auto server = StartScript();
    WriteBytes(Root.path() + "/secret.bin", "secret data");
    Connect(Url(server->Port, ""));
    int dialogs = 0;
    QTimer poll;
    QObject* answered = nullptr;
    // The login form is modal and holds up URLGetFile until it is answered. The timer still fires
    // in the form's own event loop, so it can fill in the form and click from there.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TWuLoginForm*>(QApplication::activeModalWidget());
        // The timer may fire again while the same form is open; remembering the form keeps it from
        // being counted and answered twice.
        if (form && form != answered) {
            answered = form;
            ++dialogs;
            EXPECT_EQ(form->Caption(), QStringLiteral("Connect to 127.0.0.1:%1").arg(server->Port));
            form->Edit1->SetText(QStringLiteral("user"));
            form->Edit2->SetText(QStringLiteral("pass"));
            form->Button1->Click();
        }
    });
    poll.start(10);

    // The timer is already running, so a dialog shown against this setting would be answered and
    // counted.
    Engine.SetAuthenticate(waNever);
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "auth/secret.bin"), Target(), false));
    EXPECT_TRUE(Recorder.Has("Http status : 401", 6, 401));
    EXPECT_EQ(dialogs, 0);

    Engine.SetAuthenticate(waAuto);
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "auth/secret.bin"), Target(), false)) << Recorder.Dump().toStdString();
    // One answer is enough: the request is repeated with the new login, and the user name stays in
    // the engine.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ReadBytes(Target() + "secret.bin"), QByteArray("secret data"));
    EXPECT_EQ(Engine.UserID(), QStringLiteral("user"));
    Engine.StopConnection();
}

// A threaded run asks for the login on the UI thread, as its other dialogs, and goes on with
// the user name and password given there.
TEST_F(HttpUpdate, AThreadedRunAsksForTheLoginOnTheUiThread)
{
    auto server = StartScript();
    WriteBytes(Root.path() + "/readme.txt", "readme");
    // The control file and the file it names both lie under auth/, so the login given once has to
    // serve for both downloads.
    WriteBytes(Root.path() + "/Wirelook.INF", "[update]\r\nunconditional=1\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" +
                                                  Url(server->Port, "auth/readme.txt").toUtf8() + "\r\ntargetdir=" + Target().toUtf8() +
                                                  "\r\n");
    Engine.SetURL(Url(server->Port, "auth/Wirelook.INF"));
    Engine.SetAuthenticate(waAlways);
    Engine.SetUpdateUpdate(wuuSilent);
    bool askedOnUiThread = false;
    // Has to be in place before the run starts, as the form comes up while the test waits in
    // PumpUntil.
    OnNextModalOf<TWuLoginForm>([&](TWuLoginForm* form) {
        askedOnUiThread = form->thread() == qApp->thread();
        EXPECT_EQ(form->Caption(), QStringLiteral("Connect to 127.0.0.1:%1").arg(server->Port));
        form->Edit1->SetText(QStringLiteral("user"));
        form->Edit2->SetText(QStringLiteral("pass"));
        form->Button1->Click();
    });
    bool done = false;
    Engine.OnThreadUpdateDone = [&](TObject*) { done = true; };
    Engine.DoThreadUpdate(false);
    // DoThreadUpdate returns before the run is over. Pumping events here keeps the UI thread free
    // to show the login form the run waits for, with 20 seconds as the limit.
    ASSERT_TRUE(PumpUntil([&] { return done; }, 20000)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(askedOnUiThread);
    EXPECT_EQ(ReadBytes(Target() + "readme.txt"), QByteArray("readme")) << Recorder.Dump().toStdString();
    EXPECT_EQ(Engine.UserID(), QStringLiteral("user"));
    // Tells a login that was passed on to the run from one that was taken as cancelled.
    EXPECT_FALSE(Recorder.Has("Authentication cancelled"));
}

TEST_F(HttpUpdate, CancelKeepsTheOldTarget)
{
    auto server = StartScript();
    // Five blocks of 4096 bytes, 20480 in all, so the body is still under way when the first
    // progress call comes.
    WriteBytes(Root.path() + "/big.bin", QByteArray(5 * 4096, 'n'));
    WriteBytes(Target() + "big.bin", "old");
    Connect(Url(server->Port, ""));
    int blocks = 0;
    // Cancels at the first call: blocks goes from 0 to 1, and 1 >= 1 is true.
    Engine.OnProgressCancel = [&](TObject*, bool& cancel) { cancel = ++blocks >= 1; };
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "slow/big.bin"), Target(), false));
    EXPECT_TRUE(Engine.Cancelled());
    EXPECT_TRUE(Recorder.Has("NetUpdate process cancelled"));
    // The old file is intact because the target is replaced only after a complete download;
    // writing straight into it would have lost the old content.
    EXPECT_EQ(ReadBytes(Target() + "big.bin"), QByteArray("old"));
    EXPECT_TRUE(FilesMatching(TempFolder(), QStringLiteral("WUPD*.tmp")).isEmpty());
    Engine.StopConnection();
}

TEST_F(HttpUpdate, HandleClosedUnderARunningCallFailsIt)
{
    auto server = StartScript();
    // 16384 bytes against a 4096-byte buffer: one read cannot take the whole body, so there is
    // still data to wait for when the handle is closed.
    WriteBytes(Root.path() + "/big.bin", QByteArray(4 * 4096, 'n'));
    const HINTERNET session = InternetOpen("test", INTERNET_OPEN_TYPE_PRECONFIG, QString());
    ASSERT_NE(session, 0u);
    const HINTERNET request = InternetOpenUrl(session, Url(server->Port, "slow/big.bin"), QByteArray(), 0);
    ASSERT_NE(request, 0u);
    char block[4096];
    int read = 0;
    // A first good read shows that the handle worked before it was closed.
    ASSERT_TRUE(InternetReadFile(request, block, sizeof block, read));
    // A nested run closes the handle while the next read waits and dispatches events.
    QTimer::singleShot(50, [&] { InternetCloseHandle(request); });
    bool ok = true;
    // Ends either on a failed read or at the end of the body with read at 0. The check on ok after
    // it tells the two apart, as a body that ran to its end would leave ok true.
    while (ok && read > 0)
        ok = InternetReadFile(request, block, sizeof block, read);
    EXPECT_FALSE(ok);
    EXPECT_EQ(InternetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
    // The handle is gone by now, so a new call is refused as invalid, while the call that was
    // running when it closed was reported as cancelled.
    EXPECT_FALSE(InternetReadFile(request, block, sizeof block, read));
    EXPECT_EQ(InternetLastError(), ERROR_INTERNET_INVALID_HANDLE);
    // The request was closed by the timer; just the session is left to close.
    InternetCloseHandle(session);
}

TEST_F(HttpUpdate, ProxyAndRedirects)
{
    auto server = StartScript();
    WriteBytes(Root.path() + "/data.bin", "via proxy");
    // Set before Connect, so the connection is opened with it. The script's server plays the proxy
    // here.
    Engine.SetProxy(QStringLiteral("127.0.0.1:%1").arg(server->Port));
    Connect(QStringLiteral("http://127.0.0.1:1/"));
    // Nothing is expected to answer on port 1 itself, so the download can succeed only through the
    // proxy. The log confirms it with the full address the proxy was asked for.
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), QStringLiteral("http://127.0.0.1:1/data.bin"), Target(), false))
        << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target() + "data.bin"), QByteArray("via proxy"));
    EXPECT_TRUE(ReadBytes(Root.path() + "/proxied.log").contains("http://127.0.0.1:1/data.bin"));
    Engine.StopConnection();

    // Cleared before the next Connect, so the redirects below are fetched from the server
    // directly.
    Engine.SetProxy(QString());
    Connect(Url(server->Port, ""));
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), Url(server->Port, "redirect?to=" + Url(server->Port, "data.bin")), Target(), false));
    // A redirect may not lead from HTTP to another scheme, least of all to a local file. The
    // report names the address first asked for, not the one redirected to.
    for (const QString& to : {QStringLiteral("ftp://127.0.0.1/data.bin"), QStringLiteral("file:///etc/hostname")}) {
        Recorder.Records.clear();
        const QString url = Url(server->Port, "redirect?to=" + to);
        EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), url, Target(), false)) << to.toStdString();
        EXPECT_TRUE(Recorder.Has("File not found : " + url, 2, 1)) << Recorder.Dump().toStdString();
    }
    Engine.StopConnection();
}

// A test CA and a server certificate for 127.0.0.1, made with openssl.
class TestCertificates {
public:
    TestCertificates()
    {
        // Three steps: a self-signed authority, a key and signing request for the server, then the
        // server certificate signed by the authority. Ok turns false at the first failed tool run
        // and skips those after it. A constructor cannot use ASSERT, so the test has to check Ok.
        const QString d = Folder.path();
        // With -nodes the keys are stored without a passphrase, so neither openssl nor the server
        // stops to ask for one.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        Ok = RunTool("openssl", QStringList{"req", "-x509"} + ec + QStringList{"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Wirelook Test CA"}) &&
             RunTool("openssl", QStringList{"req"} + ec + QStringList{"-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"});
        // The host is an address, so it must stand in the certificate as an IP entry. It goes
        // through an extension file because openssl x509 does not by default copy extensions from
        // the request.
        WriteBytes(d + "/ext.cnf", "subjectAltName=IP:127.0.0.1\n");
        Ok = Ok && RunTool("openssl", {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key", "-CAcreateserial",
                                       "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/ext.cnf"});
    }
    QString Ca() const { return Folder.path() + "/ca.pem"; }
    // Certificate first, then key, in the order they go on to the script.
    QStringList ServerFiles() const { return {Folder.path() + "/server.pem", Folder.path() + "/server.key"}; }

    // Removed with this object, which therefore has to outlive the server that uses the files.
    QTemporaryDir Folder;
    bool Ok = false;
};

TEST_F(HttpUpdate, HttpsIsVerified)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Ok);
    // Two servers over the same root: the second, without a certificate, is where the redirect
    // from HTTPS to HTTP leads.
    auto server = StartScript(certificates.ServerFiles());
    auto plain = StartScript();
    WriteBytes(Root.path() + "/secure.bin", "tls data");
    const QString url = Url(server->Port, "secure.bin", "https");

    SetInternetCertificateAuthorityFileForTest(certificates.Ca());
    Connect(url);
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), url, Target(), false)) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target() + "secure.bin"), QByteArray("tls data"));
    // From https only to https.
    const QString down = Url(server->Port, "redirect?to=" + Url(plain->Port, "secure.bin"), "https");
    // The plain server has secure.bin too, so what fails here is the step down to HTTP and not a
    // missing file.
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), down, Target(), false));
    EXPECT_TRUE(Recorder.Has("File not found : " + down, 2, 1));
    Engine.StopConnection();

    SetInternetCertificateAuthorityFileForTest(QString());
    // Without this the last check of the test could pass on the file from the first download.
    QFile::remove(Target() + "secure.bin");
    Recorder.Records.clear();
    // Same server and same certificate, but the test authority is no longer known, so the issuer
    // cannot be verified.
    Connect(url);
    EXPECT_FALSE(Engine.URLGetFile(Engine.HintConnect(), url, Target(), false));
    EXPECT_TRUE(Recorder.Has("System error : ", 1, ERROR_INTERNET_INVALID_CA)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Recorder.Has("File not found : " + url, 2, 1));
    Engine.StopConnection();

    // The authority file is still unset, so success now comes from the switched-off check alone.
    Engine.SetCertCheck(ccDisable);
    Connect(url);
    EXPECT_TRUE(Engine.URLGetFile(Engine.HintConnect(), url, Target(), false)) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target() + "secure.bin"), QByteArray("tls data"));
    Engine.StopConnection();
}

// A program component is checked against the size or checksum its entry gives, whatever else
// the entry says: a body cut short, without a length to tell or under a length that was
// itself short, is a failed download. It is neither placed nor pinned for the updater, and no
// restart is offered; the whole body passes.
TEST_F(HttpUpdate, ACutComponentIsAFailedDownload)
{
    struct TCutCase {
        const char* Name;
        const char* Path;     // below the server's root
        QByteArray Entry;     // the [file1] keys besides url; {installed} stands for the installed program
        // True when the full body arrives; every expectation in the loop follows from it.
        bool Whole;
    };
    // Ten bytes of script line and 60 filler bytes make 70, the size the entries give. Cut at
    // half, 35 bytes arrive.
    const QByteArray program = QByteArray("#!/bin/sh\n") + QByteArray(60, '#');
    ASSERT_EQ(program.size(), 70);
    // The sum starts at quint32(-1), so it comes out one below the plain total of the bytes: here
    // 704 + 2100 = 2804 gives 2803. The cast to quint8 adds bytes above 127 as positive values,
    // and the result is written as a signed number.
    const QByteArray sum = QByteArray::number(qint32(std::accumulate(program.begin(), program.end(), quint32(-1),
                                                                     [](quint32 total, char c) { return total + quint8(c); })));
    const std::vector<TCutCase> cases = {
        {"newsize alone, a body without a length cut at half", "half/wirelook", "newsize=70", false},
        {"newsize alone, a length 10 bytes short", "lengthcut/wirelook", "newsize=70", false},
        {"newchecksum alone, a body without a length cut at half", "half/wirelook", "newchecksum=" + sum, false},
        {"newsize with a localversion, cut at half", "half/wirelook", "newsize=70\r\nlocalversion={installed}", false},
        {"newsize alone, the whole body without a length", "nolength/wirelook", "newsize=70", true},
        {"newchecksum alone, the whole body", "wirelook", "newchecksum=" + sum, true},
    };
    auto server = StartScript();
    WriteBytes(Root.path() + "/wirelook", program);
    const QString installed = Target() + "install/wirelook";
    for (const TCutCase& test : cases) {
        Recorder.Records.clear();
        // No component of an earlier case or test waits in the run's temporary folder.
        QFile::remove(TempFolder() + "wirelook");
        // Written anew for every case, so a program replaced in one case could not go unnoticed in
        // the next.
        WriteBytes(installed, "old program");
        // The path of the installed program is known only at run time, so the table holds a mark
        // for it that is filled in on a copy.
        const QByteArray entry = QByteArray(test.Entry).replace("{installed}", installed.toUtf8());
        WriteBytes(Root.path() + "/Wirelook.INF",
                   "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + installed.toUtf8() +
                       "\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(server->Port, test.Path).toUtf8() +
                       "\r\n" + entry + "\r\n");
        Engine.SetUpdateUpdate(wuuSilent);
        // Opens the connection the three steps below share. They build on each other: the control
        // file is fetched, its one file entry is read, then the download runs.
        Connect(Url(server->Port, "Wirelook.INF"));
        ASSERT_EQ(Engine.GetControlFile(), 0) << test.Name;
        ASSERT_EQ(Engine.GetFileDetails(), 1) << test.Name;
        EXPECT_EQ(Engine.GetFileUpdates(), test.Whole ? 0 : -1) << test.Name << "\n" << Recorder.Dump().toStdString();
        // Compared with !test.Whole, so the report is required for a cut body and forbidden for a
        // whole one.
        EXPECT_EQ(Recorder.Has("Cannot download update file : ", 2, 9), !test.Whole) << test.Name;
        EXPECT_EQ(Recorder.Has("Found application component : wirelook"), test.Whole) << test.Name;
        EXPECT_EQ(Engine.AppNeedsRestart(), test.Whole) << test.Name;
        // A whole component waits here under its own name; a cut one must leave nothing behind.
        EXPECT_EQ(ReadBytes(TempFolder() + "wirelook"), test.Whole ? program : QByteArray()) << test.Name;
        // Holds for the whole body too: this run leaves the installed program alone, and the new
        // one waits in the temporary folder for the restart.
        EXPECT_EQ(ReadBytes(installed), QByteArray("old program")) << test.Name;
        Engine.StopConnection();
    }
    // The component stays for the updater in a real run; the tests after this one start without it.
    QFile::remove(TempFolder() + "wirelook");
}

} // namespace
