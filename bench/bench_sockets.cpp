// Socket library throughput beside plain BSD sockets, both in one run:
//  - TCP over loopback: TTCPBlockSocket (SendBuffer / RecvPacket) against a plain 64 KiB
//    send / recv loop, moving the same number of bytes;
//  - UDP round trips of 8 bytes: TUDPBlockSocket (SendString / RecvPacket) against plain
//    sendto / recvfrom, each against the same plain echo thread.
// Prints the times and ours relative to plain (1.0 = as fast):
//   bench_sockets [tcp-mebibytes] [udp-round-trips]
#include "link/blocksock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Both TCP runs hand over data in this size, so the comparison shows the cost of the library and
// not of a different chunk size.
constexpr int Piece = 65536;

// Binds with port 0, so the kernel picks a free port, and reads the choice back through
// getsockname. The port goes out in host byte order. The caller owns the returned handle and
// closes it.
int ListenLoopback(int* port)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(handle, 4);
    // In and out: getsockname takes it as the room available and writes back the length of the
    // address.
    socklen_t length = sizeof(address);
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return handle;
}

// The kernel completes the connection from the listen backlog, so this may run before the receiver
// thread has reached accept.
int ConnectLoopback(int port)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return handle;
}

// Times one whole transfer: starting the receiver thread, connecting, sending, and waiting until
// the receiver has counted total bytes. The listener is made before the timer starts. main passes
// whole MiB, so total is a multiple of Piece: 1 MiB is 16 pieces.
double PlainTcp(std::int64_t total)
{
    int port = 0;
    const int listener = ListenLoopback(&port);
    QElapsedTimer timer;
    timer.start();
    std::thread receiver([listener, total] {
        const int connection = ::accept(listener, nullptr, nullptr);
        std::vector<char> buffer(Piece);
        std::int64_t got = 0;
        while (got < total) {
            const ssize_t count = ::recv(connection, buffer.data(), buffer.size(), 0);
            // Zero means the peer closed and a negative count an error. Neither adds to got, so
            // the loop has to end here.
            if (count <= 0)
                break;
            got += count;
        }
        ::close(connection);
    });
    const int sender = ConnectLoopback(port);
    std::vector<char> data(Piece, 'x');
    std::int64_t sent = 0;
    while (sent < total) {
        // MSG_NOSIGNAL makes a send on a broken connection return an error; otherwise SIGPIPE
        // would end the whole process. A send may take fewer bytes than offered, so the returned
        // count is what is added.
        const ssize_t count = ::send(sender, data.data(), data.size(), MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += count;
    }
    // send returns once the kernel has buffered the bytes, so the clock is read only after the
    // receiver has them all.
    receiver.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(sender);
    ::close(listener);
    return seconds;
}

// Same course as PlainTcp, with a TTCPBlockSocket at both ends, so the two times can be compared
// directly.
double OurTcp(std::int64_t total)
{
    int port = 0;
    const int listener = ListenLoopback(&port);
    QElapsedTimer timer;
    timer.start();
    std::thread receiver([listener, total] {
        TTCPBlockSocket socket;
        socket.SetSocket(::accept(listener, nullptr, nullptr));
        std::int64_t got = 0;
        while (got < total) {
            // A packet may be of any size, so got grows by what really came. The error state is
            // looked at first, and a failed receive ends the thread and lets the join return.
            const QByteArray packet = socket.RecvPacket(5000);
            if (socket.LastError() != 0)
                break;
            got += packet.size();
        }
    });
    {
        TTCPBlockSocket socket;
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(port));
        const QByteArray data(Piece, 'x');
        // Counts by pieces handed over, with LastError ending the loop early. The default 256 MiB
        // takes 4096 calls.
        for (std::int64_t sent = 0; sent < total && socket.LastError() == 0; sent += Piece)
            socket.SendBuffer(data.constData(), Piece);
        // Joined inside the block so that the sending socket still exists while the receiver
        // drains the connection.
        receiver.join();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(listener);
    return seconds;
}

// A plain UDP echo on 127.0.0.1 until stop is set.
struct Echo {
    int Handle = -1;
    int Port = 0;
    // Written by the destructor on the main thread and read by the echo thread, hence atomic.
    std::atomic<bool> Stop{false};
    std::thread Thread;

    // The thread is started last, when the socket is bound, Port is known and the receive timeout
    // is set, because it uses Handle at once.
    Echo()
    {
        Handle = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(Handle, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
        // 100000 microseconds, so recvfrom gives up after 100 ms and the loop looks at Stop again.
        // Without it an idle thread would stay blocked and the destructor's join would not return.
        timeval wait{0, 100000};
        ::setsockopt(Handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        Thread = std::thread([this] {
            char buffer[2048];
            while (!Stop) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof(from);
                const ssize_t count = ::recvfrom(Handle, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                // A timeout gives -1 and is skipped; cast to size_t it would become a huge length.
                // An empty datagram gives 0 and is still echoed.
                if (count >= 0)
                    ::sendto(Handle, buffer, size_t(count), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        });
    }
    // The order matters: set Stop, wait for the thread to notice, which on an idle socket takes up
    // to about 100 ms, and only then close the handle it was using.
    ~Echo()
    {
        Stop = true;
        Thread.join();
        ::close(Handle);
    }
};

// Keeps one datagram in flight at a time, so the result is latency and not throughput. The first
// sendto gives the unbound socket a local port, which is where the echo replies.
double PlainUdp(int trips, int port)
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char buffer[2048];
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < trips; ++i) {
        ::sendto(handle, "AT+SCAN\r", 8, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        ::recvfrom(handle, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(handle);
    return seconds;
}

// Setup stays outside the timer, as in PlainUdp. failures is only ever added to, so it sums over
// all rounds of the caller.
double OurUdp(int trips, int port, int* failures)
{
    TUDPBlockSocket socket;
    socket.SetTimeout(20000);
    socket.Connect(QStringLiteral("127.0.0.1"), QString::number(port));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < trips; ++i) {
        socket.SendString("AT+SCAN\r");
        // The request is seven characters and a carriage return, so a full echo is 8 bytes; any
        // other size counts as a lost reply.
        if (socket.RecvPacket(1000).size() != 8)
            ++*failures;
    }
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    InitializeSockApi();
    InitializeBlockSock();
    const std::int64_t mebibytes = argc > 1 ? std::atoll(argv[1]) : 256;
    const int trips = argc > 2 ? std::atoi(argv[2]) : 100000;
    // Computed in 64 bits: 2048 MiB is already 2147483648 bytes, one more than a 32-bit int holds.
    const std::int64_t total = mebibytes * 1024 * 1024;

    // A start value far above any real time in seconds, so the first round replaces it.
    double plainTcp = 1e9;
    double ourTcp = 1e9;
    // The two kinds alternate and the fastest round of each counts, which keeps a passing load on
    // the machine from weighing on one side only.
    for (int round = 0; round < 3; ++round) {
        plainTcp = std::min(plainTcp, PlainTcp(total));
        ourTcp = std::min(ourTcp, OurTcp(total));
    }
    // The ratio is plain time over ours: 0.10 s against 0.125 s prints 0.80x, and above 1 ours is
    // faster.
    std::printf("TCP %lld MiB: plain %.3f s (%.0f MiB/s), TTCPBlockSocket %.3f s (%.0f MiB/s): %.2fx of plain\n",
                static_cast<long long>(mebibytes), plainTcp, mebibytes / plainTcp, ourTcp, mebibytes / ourTcp,
                plainTcp / ourTcp);

    // Made after the TCP rounds so that its thread does not run beside them.
    Echo echo;
    int failures = 0;
    double plainUdp = 1e9;
    double ourUdp = 1e9;
    for (int round = 0; round < 3; ++round) {
        plainUdp = std::min(plainUdp, PlainUdp(trips, echo.Port));
        ourUdp = std::min(ourUdp, OurUdp(trips, echo.Port, &failures));
    }
    // Seconds times 1e6 over trips: 2 s for 100000 trips is 20.0 us each.
    std::printf("UDP %d round trips of 8 bytes: plain %.3f s (%.1f us each), TUDPBlockSocket %.3f s (%.1f us each): "
                "%.2fx of plain%s\n",
                trips, plainUdp, plainUdp * 1e6 / trips, ourUdp, ourUdp * 1e6 / trips, plainUdp / ourUdp,
                failures ? " (with lost replies)" : "");
    FinalizeBlockSock();
    FinalizeSockApi();
    return 0;
}
