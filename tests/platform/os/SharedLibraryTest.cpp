// Libraries loaded at their first use: the loader's errors, and each wrapper's failure on a
// machine where its library cannot be loaded (run in a fresh process, since a library is
// loaded once per process).
#include "platform/os/Cabinet.h"
#include "platform/os/HttpGet.h"
#include "platform/os/Internet.h"
#include "platform/os/SharedLibrary.h"
#include "platform/os/Sftp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Inflate = int(void*, int);

// Uses three separate loader objects, one for each outcome: loaded, loaded but lacking a function,
// and not loadable. An object that has already loaded would not run a new resolver, so the cases
// cannot share one.
TEST(SharedLibrary, LoadsOnceAndNamesTheFileOrTheMissingFunction)
{
    TSharedLibrary zlib("libz.so.1");
    Inflate* inflate = nullptr;
    int loads = 0;
    // Counts its own runs, so the test can tell a load that was remembered from one that was
    // repeated.
    const auto resolveInflate = [&](TSharedLibrary::TResolver& resolve) {
        ++loads;
        resolve(inflate, "inflate");
    };
    EXPECT_TRUE(zlib.Load(resolveInflate));
    EXPECT_TRUE(zlib.Load(resolveInflate));
    EXPECT_EQ(loads, 1);
    EXPECT_NE(inflate, nullptr);
    EXPECT_TRUE(zlib.ErrorText().isEmpty());

    TSharedLibrary lacking("libz.so.1");
    Inflate* missing = nullptr;
    // One missing function fails the whole load even though the name before it resolves, and the
    // error text gives the missing name.
    EXPECT_FALSE(lacking.Load([&](TSharedLibrary::TResolver& resolve) {
        resolve(inflate, "inflate");
        resolve(missing, "wirelook_no_such_function");
    }));
    EXPECT_EQ(lacking.ErrorText(), QStringLiteral("libz.so.1 cannot be used: it has no wirelook_no_such_function"));

    TSharedLibrary absent("libwirelook-absent.so.0");
    EXPECT_FALSE(absent.Load([](TSharedLibrary::TResolver&) {}));
    // Only the start is compared, because the text after the colon is the system loader's own
    // message and varies.
    EXPECT_TRUE(absent.ErrorText().startsWith(QStringLiteral("libwirelook-absent.so.0 cannot be loaded: ")))
        << absent.ErrorText().toStdString();
}

// The checks of the wrappers without their libraries; returns the number that failed, each
// told on stderr.
int WrappersWithoutTheirLibraries()
{
    // The replacements have to be set before the first use of any wrapper, as a library already
    // loaded in this process would stay in use. The error texts are still expected to give the
    // real file names, not these.
    ReplaceSharedLibraryForTest("libcurl.so.4", "libwirelook-absent-curl.so.4");
    ReplaceSharedLibraryForTest("libssh2.so.1", "libwirelook-absent-ssh2.so.1");
    ReplaceSharedLibraryForTest("libmspack.so.0", "libwirelook-absent-mspack.so.0");
    int failures = 0;
    // Keeps going after a failed check, so a single run reports every wrapper that misbehaves,
    // with the text it gave.
    const auto check = [&](bool ok, const char* what, const QString& seen) {
        if (!ok) {
            std::fprintf(stderr, "%s: got \"%s\"\n", what, qPrintable(seen));
            ++failures;
        }
    };
    const auto names = [](const QString& text, const char* library) {
        return text.startsWith(QLatin1String(library) + QStringLiteral(" cannot be loaded: "));
    };

    const HttpGetResult get = HttpGet(QStringLiteral("http://127.0.0.1:9/"));
    // InitFailed together with the library's name shows that the call gave up over the library and
    // not over the connection.
    check(get.Status == HttpGetStatus::InitFailed && names(get.ErrorText, "libcurl.so.4"), "HttpGet", get.ErrorText);

    const HINTERNET session = InternetOpen(QStringLiteral("test"), INTERNET_OPEN_TYPE_PRECONFIG, QString());
    check(session == 0 && InternetLastError() == ERROR_INTERNET_INTERNAL_ERROR, "InternetOpen",
          QString::number(InternetLastError()));
    check(names(InternetErrorText(ERROR_INTERNET_INTERNAL_ERROR), "libcurl.so.4"), "InternetErrorText",
          InternetErrorText(ERROR_INTERNET_INTERNAL_ERROR));

    // A listening socket takes the connection; the session is what needs libssh2.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one, and getsockname reads it back for the client
    // to use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    TSftpClient sftp;
    // Nothing calls accept: the kernel completes the handshake for a listening socket, so
    // connecting works and the failure is left to StartSession.
    const bool connected = sftp.Connect(QStringLiteral("127.0.0.1"), ntohs(address.sin_port));
    check(connected, "Sftp Connect", sftp.LastErrorText());
    check(!sftp.StartSession() && names(sftp.LastErrorText(), "libssh2.so.1"), "Sftp StartSession", sftp.LastErrorText());
    sftp.Disconnect("bye");
    ::close(listener);

    QTemporaryDir folder;
    QString error;
    TCabinetReader cabinet;
    // The cabinet does not exist either, yet the error has to name the library, so a complaint
    // about the file would fail this check.
    check(!cabinet.Open(folder.filePath(QStringLiteral("missing.cab")), &error) && names(error, "libmspack.so.0"),
          "Cabinet Open", error);
    // A valid SZDD header for 3 bytes; the expansion is what needs libmspack.
    QFile szdd(folder.filePath(QStringLiteral("file.tx_")));
    szdd.open(QIODevice::WriteOnly);
    // The literals are split because A and a are hex digits and would be read as part of the
    // escape before them. The header is 14 bytes and ends with the length 3, low byte first; the
    // FF control byte marks the bytes after it as literals.
    szdd.write(QByteArray("SZDD\x88\xF0\x27\x33" "At\x03\x00\x00\x00", 14) + QByteArray("\xFF" "abc", 4));
    szdd.close();
    error.clear();
    check(!ExpandSzddFile(szdd.fileName(), folder.filePath(QStringLiteral("file.txt")), &error)
              && names(error, "libmspack.so.0"),
          "ExpandSzddFile", error);
    // Becomes the child's exit code, where zero means that all checks held.
    return failures;
}

TEST(SharedLibraryDeathTest, EachWrapperReportsItsLibraryMissing)
{
    // The threadsafe style starts the test program anew for the child instead of only forking it,
    // so libraries loaded by earlier tests are not present there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child at once, without static destructors or exit handlers, and hands the
    // failure count over as the exit code.
    EXPECT_EXIT(std::_Exit(WrappersWithoutTheirLibraries()), ::testing::ExitedWithCode(0), "");
}

} // namespace
