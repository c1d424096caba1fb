// DownloadImage and the HTTP GET beneath it, against a small HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "platform/os/HttpGet.h"
#include "ui/base/VodUtils.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A blocking HTTP/1.1 server on an ephemeral loopback port, one connection at a time. The
// responder turns each request's head into the raw answer; an empty answer keeps the
// connection open and silent until the server stops. It stops when destroyed.
class LoopbackHttpServer {
public:
    using Responder = std::function<QByteArray(const QByteArray& request)>;

    // The socket listens before the thread starts, so a client that connects right after
    // construction waits in the queue and is not refused. If the setup fails, the test is marked
    // as failed, the port stays 0 and no thread runs. The responder is called on the server's
    // thread.
    explicit LoopbackHttpServer(Responder responder) : FResponder(std::move(responder))
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, which lets the system choose a free one; getsockname then
        // writes the chosen port back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(FListen, 8) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Run(); });
    }

    // The order matters: the flag ends the loop, the join waits for it, and only then is the
    // listening socket closed, since Run still polls it until that point. Each poll lasts at most
    // 20 ms, so the join is short unless the responder or a send blocks.
    ~LoopbackHttpServer()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FListen >= 0)
            ::close(FListen);
    }

    quint16 Port() const { return FPort; }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path); }
    // Returns a copy made under the lock, because Run may be appending on its own thread.
    std::vector<QByteArray> Requests() const
    {
        std::lock_guard lock(FLock);
        return FRequests;
    }

private:
    void Run()
    {
        // Connections left without an answer stay open here until the loop ends. Closing one
        // earlier would tell the client that the transfer was over, and it would not run into its
        // timeout.
        std::vector<int> silent;
        while (!FStop) {
            pollfd listening{FListen, POLLIN, 0};
            // The short wait lets the loop look at FStop again even when nobody connects.
            if (::poll(&listening, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            const QByteArray request = ReadHead(connection);
            {
                // The request is recorded before it is answered, so a client that holds its answer
                // will find the request in Requests(). The lock is released before the responder
                // runs.
                std::lock_guard lock(FLock);
                FRequests.push_back(request);
            }
            const QByteArray answer = FResponder(request);
            if (answer.isEmpty()) {
                silent.push_back(connection);
                continue;
            }
            qsizetype sent = 0;
            while (sent < answer.size()) {
                // One send may take only part of the answer, so the loop continues from the count
                // sent so far. MSG_NOSIGNAL turns a client that has hung up into an error return;
                // otherwise SIGPIPE would end the test process.
                const ssize_t count = ::send(connection, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
                if (count <= 0)
                    break;
                sent += count;
            }
            ::close(connection);
        }
        for (int connection : silent)
            ::close(connection);
    }

    // The request up to its blank line, or what came within two seconds.
    QByteArray ReadHead(int connection)
    {
        QByteArray head;
        QElapsedTimer clock;
        clock.start();
        // The whole collected text is searched each time, so a blank line split between two reads
        // is still found.
        while (!FStop && !head.contains("\r\n\r\n") && clock.elapsed() < 2000) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
            // Zero means that the client closed its side; what has arrived so far is returned as
            // the request.
            if (count <= 0)
                break;
            head.append(buffer, count);
        }
        return head;
    }

    Responder FResponder;
    int FListen = -1;
    quint16 FPort = 0;
    // Atomic because the test's thread sets it while the server's thread reads it.
    std::atomic<bool> FStop{false};
    std::thread FThread;
    mutable std::mutex FLock;
    std::vector<QByteArray> FRequests;
};

// The length always comes from the body, and an empty content type leaves that header out. Extra
// headers must bring their own line ends, since the blank line that closes the head follows them
// directly.
QByteArray Answer(const QByteArray& status, const QByteArray& contentType, const QByteArray& body,
                  const QByteArray& extraHeaders = {})
{
    QByteArray answer = "HTTP/1.1 " + status + "\r\n";
    if (!contentType.isEmpty())
        answer += "Content-Type: " + contentType + "\r\n";
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    return answer + body;
}

// The path of a request line "GET /path HTTP/1.1".
QByteArray PathOf(const QByteArray& request)
{
    // "GET /moved HTTP/1.1" splits into three words, the second being the path. A line with fewer
    // than two words gives an empty path, which ServePictures answers with 404.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    return words.size() >= 2 ? words.at(1) : QByteArray();
}

// A small PNG-like body with zero bytes and high bytes in it.
const QByteArray PictureBytes = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000000010000000108060000001F15C489");

// Each path stands for one kind of answer, and unknown paths give 404. The two redirects differ in
// their target: one leads back to the picture on this server, the other to a local file.
QByteArray ServePictures(const QByteArray& request)
{
    const QByteArray path = PathOf(request);
    if (path == "/picture.png")
        return Answer("200 OK", "image/png", PictureBytes);
    if (path == "/shouting.jpg")
        return Answer("200 OK", "IMAGE/JPEG", PictureBytes);
    if (path == "/page.html")
        return Answer("200 OK", "text/html; charset=utf-8", "<html>no picture</html>");
    if (path == "/untyped")
        return Answer("200 OK", {}, PictureBytes);
    if (path == "/moved")
        return Answer("302 Found", "text/html", "", "Location: /picture.png\r\n");
    if (path == "/to-file")
        return Answer("302 Found", "text/html", "", "Location: file:///etc/hostname\r\n");
    return Answer("404 Not Found", "text/html", "<html>missing</html>");
}

// Turns the outcome into text that can be compared. When nothing is thrown, the marker differs
// from every expected message, so the comparison fails. Only Exception and its descendants are
// caught.
QString ExceptionMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

TEST(VodUtilsDownload, KeepsTheBodyOfImageAnswers)
{
    LoopbackHttpServer server(ServePictures);
    // The caller owns the returned stream.
    std::unique_ptr<TMemoryStream> stream(TVodUtils::DownloadImage(server.Url("/picture.png")));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Bytes(), PictureBytes);
    EXPECT_EQ(stream->Position(), 0) << "ready to be read";
    EXPECT_EQ(TVodUtils::GetImageType(stream.get()), ".png");

    ASSERT_EQ(server.Requests().size(), 1u);
    // Header names have no fixed case, so the request is lowered before the comparison, and the
    // expected texts are written in lower case.
    const QByteArray request = server.Requests().front().toLower();
    EXPECT_TRUE(request.startsWith("get /picture.png http/1.1\r\n"));
    EXPECT_TRUE(request.contains("\r\nuser-agent: tvodutils\r\n"));
    EXPECT_TRUE(request.contains("\r\npragma: no-cache\r\n"));
    EXPECT_TRUE(request.contains("\r\ncache-control: no-cache\r\n"));

    std::unique_ptr<TMemoryStream> upper(TVodUtils::DownloadImage(server.Url("/shouting.jpg")));
    EXPECT_EQ(upper->Bytes(), PictureBytes) << "the content type is compared without case";

    std::unique_ptr<TMemoryStream> moved(TVodUtils::DownloadImage(server.Url("/moved")));
    EXPECT_EQ(moved->Bytes(), PictureBytes) << "redirects are followed";
}

TEST(VodUtilsDownload, OtherAnswersGiveAnEmptyStream)
{
    LoopbackHttpServer server(ServePictures);
    // A page of another type, a picture sent without a type, and a 404 with an HTML body. None of
    // them raises; each gives a stream of size 0, so the caller has to check the size.
    for (const char* path : {"/page.html", "/untyped", "/missing.png"}) {
        std::unique_ptr<TMemoryStream> stream(TVodUtils::DownloadImage(server.Url(path)));
        ASSERT_TRUE(stream) << path;
        EXPECT_EQ(stream->Size(), 0) << path;
    }
}

TEST(VodUtilsDownload, UnreachableOrForbiddenUrlsRaise)
{
    quint16 closedPort = 0;
    {
        // This server lives only to learn a port number. Once it is destroyed nothing listens
        // there, so a connection to that port is refused.
        LoopbackHttpServer gone(ServePictures);
        closedPort = gone.Port();
    }
    const QString refused = QStringLiteral("http://127.0.0.1:%1/picture.png").arg(closedPort);
    // The delete matters only if the call returns after all: it then frees the stream, and the
    // missing exception fails the comparison.
    EXPECT_EQ(ExceptionMessage([&] { delete TVodUtils::DownloadImage(refused); }), "Cannot open URL " + refused);

    LoopbackHttpServer server(ServePictures);
    // Two of the URLs carry the port of the running server, so an attempt to connect with another
    // scheme would show up in its request list.
    const QStringList forbidden = {
        "file:///etc/hostname",
        QStringLiteral("ftp://127.0.0.1:%1/picture.png").arg(server.Port()),
        QStringLiteral("gopher://127.0.0.1:%1/").arg(server.Port()),
        "not a url",
        "",
    };
    for (const QString& url : forbidden)
        EXPECT_EQ(ExceptionMessage([&] { delete TVodUtils::DownloadImage(url); }), "Cannot open URL " + url) << url.toStdString();
    EXPECT_TRUE(server.Requests().empty()) << "no other scheme reaches the network";

    // The first request is plain HTTP and is answered; it is the redirect that fails. The message
    // names the URL that was asked for, not the target of the redirect.
    const QString toFile = server.Url("/to-file");
    EXPECT_EQ(ExceptionMessage([&] { delete TVodUtils::DownloadImage(toFile); }), "Cannot open URL " + toFile)
        << "a redirect may not lead to a local file";
}

TEST(VodUtilsDownload, HttpGetGivesUpOnASilentServer)
{
    // The empty answer keeps the connection open without a byte sent, so only the client's own
    // timeout can end the call.
    LoopbackHttpServer server([](const QByteArray&) { return QByteArray(); });
    HttpGetOptions options;
    options.TimeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    const HttpGetResult result = HttpGet(server.Url("/slow"), options);
    EXPECT_EQ(result.Status, HttpGetStatus::TransferFailed);
    EXPECT_FALSE(result.ErrorText.isEmpty());
    // Far above the 300 ms timeout, to allow for a slow machine, yet low enough to show that the
    // call does not hang.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(VodUtilsDownload, HttpGetReportsEveryHttpAnswer)
{
    LoopbackHttpServer server(ServePictures);
    // Status tells whether the transfer worked and HttpCode what the server said, so a 404 is Ok
    // here and arrives with its type and body. DownloadImage gives an empty stream for the same
    // kind of answer.
    const HttpGetResult missing = HttpGet(server.Url("/missing"));
    EXPECT_EQ(missing.Status, HttpGetStatus::Ok);
    EXPECT_EQ(missing.HttpCode, 404);
    EXPECT_EQ(missing.ContentType, "text/html");
    EXPECT_EQ(missing.Body, "<html>missing</html>");

    // A scheme other than HTTP has a status of its own, distinct from the TransferFailed of a
    // silent server.
    const HttpGetResult file = HttpGet("file:///etc/hostname");
    EXPECT_EQ(file.Status, HttpGetStatus::UnsupportedUrl);
    EXPECT_TRUE(file.Body.isEmpty());
}

} // namespace
