/*
 * Serves the module's UDP ports from one I/O thread. Run polls a wake pipe and the sockets;
 * ReadSocket offers data-port datagrams to the raw hook and otherwise cuts them into requests for
 * serve, while command-port answers come from the module's own settings. Replies join one queue in
 * due order, which WriteDue empties as their times come. Sockets, settings and queue share one
 * mutex, which is not held while serve or a hook runs. Start binds before the thread exists, Stop
 * closes after it has ended, and Unplug and Replug hand their work to the thread.
 */
#include "support/fakeboard/UdpModule.h"

#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/Poll.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fakeboard {

namespace {

using Clock = std::chrono::steady_clock;

// The longest wait of one round, and so how often the tick hook is asked when nothing else
// happens.
constexpr auto PollInterval = std::chrono::milliseconds(10);
// Counted from the due time of the first part of a cut datagram.
constexpr auto PartialTailDelay = std::chrono::milliseconds(50);
constexpr auto SlowAnswer = std::chrono::milliseconds(700);

// One datagram to send once it is due.
struct Outgoing {
    // A copy of the socket's number, not owned here.
    int fd = -1;
    sockaddr_in to{};
    std::string bytes;
    Clock::time_point due;
};

// Returns a bound socket that the caller must close, or -1 with the reason in *error when given.
// Port 0 lets the system choose; BoundPort reads the choice back.
int BindUdp(const std::string& address, int port, bool reuse, std::string* error)
{
    // Non-blocking, so a recvfrom or sendto that cannot proceed fails at once and does not hold up
    // the I/O thread.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    if (reuse)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, address.c_str(), &sin.sin_addr) != 1) {
        if (error)
            *error = "not an IPv4 address: " + address;
        ::close(fd);
        return -1;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) {
        // The text is built before close, which may change errno.
        if (error)
            *error = "bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int BoundPort(int fd)
{
    sockaddr_in sin{};
    socklen_t length = sizeof sin;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &length) != 0)
        return 0;
    return ntohs(sin.sin_port);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // At -1 a second call does nothing, and the checks for fd >= 0 skip the socket.
    fd = -1;
}

// Requests of one data-port datagram: cut at CR and LF, empty pieces dropped.
std::vector<std::string> CutRequests(const std::string& datagram)
{
    // ATI1 CR LF ATI2 gives ATI1 and ATI2: the LF meets an empty piece, and the end of the
    // datagram completes the last request, so nothing carries over to the next datagram.
    std::vector<std::string> requests;
    std::string piece;
    for (const char byte : datagram) {
        if (byte == '\r' || byte == '\n') {
            if (!piece.empty())
                requests.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(byte);
        }
    }
    if (!piece.empty())
        requests.push_back(std::move(piece));
    return requests;
}

} // namespace

struct UdpModule::Impl {
    Serve serve;
    // Asked first about a data-port datagram; true means it took the datagram, and serve is not
    // called.
    Raw raw;
    // Called once per completed round of Run; the bytes it returns go to lastSender.
    Tick tick;
    // Source of the latest data-port datagram, meaningful once haveSender is set.
    sockaddr_in lastSender{};
    bool haveSender = false;
    // Not recursive: the methods ending in Locked expect the caller to hold it already.
    mutable std::mutex mutex;
    UdpModuleOptions options;
    std::string address;
    int dataPort = 0;
    int dataFd = -1;
    int commandFd = -1;
    int discoveryFd = -1;
    // While false, arriving datagrams are read and dropped. It is separate from the descriptors,
    // which stay open after Unplug.
    bool plugged = false;
    std::deque<Outgoing> output;  // in due order
    // Due time of the datagram queued last; while it lies ahead, the next delay counts from it.
    Clock::time_point lastDue = Clock::now();

    int paceMs = 20;
    // Reply lines per datagram; values below 1 count as 1.
    int burst = 1;
    bool partialTail = false;
    bool emptyBefore = false;
    bool silent = false;
    bool slow = false;
    bool shortNetp = false;
    bool answerOk = false;
    std::string identity = "KOVIX";

    std::atomic<uint64_t> sent{0};
    // Data-port datagrams as they came, before cutting; Stop and Start do not clear them.
    std::vector<std::string> dataDatagrams;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
    // Set by Run, so that OnIoThread can recognise a call made from a hook.
    std::thread::id threadId;
    // Work that closes or opens sockets runs on the I/O thread, between two polls, so no
    // descriptor is closed (and its number reused) while the thread waits on it.
    std::deque<std::function<void()>> commands;
    // A byte in this pipe ends a poll early. If the pipe could not be made both stay -1; poll
    // skips negative descriptors, and the loop still comes round every PollInterval.
    int wakeRead = -1;
    int wakeWrite = -1;

    ~Impl()
    {
        // The module's destructor has joined the thread by now, so nothing polls the pipe any
        // more.
        CloseFd(wakeRead);
        CloseFd(wakeWrite);
    }

    void Wake()
    {
        if (wakeWrite >= 0) {
            const char byte = 1;
            // A full pipe makes the write fail, which does not matter: the bytes in it already
            // wake the thread.
            [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
        }
    }

    std::string MacLocked() const
    {
        // The module's MAC: a fixed vendor part and the last address number.
        const auto dot = address.rfind('.');
        // A last number of 12 ends the text in 0C; an address without a dot counts as 0.
        const int n = dot == std::string::npos ? 0 : std::atoi(address.c_str() + dot + 1);
        char text[16];
        std::snprintf(text, sizeof text, "ACCF230000%02X", n & 0xFF);
        return text;
    }

    // Binds the ports at the chosen address; the caller holds the mutex.
    bool BindLocked(std::string* error)
    {
        const bool reuse = options.discovery;
        commandFd = BindUdp(address, ModuleCommandPort, reuse, error);
        if (commandFd < 0)
            return false;
        dataFd = BindUdp(address, dataPort, reuse, error);
        if (dataFd < 0) {
            // Whatever was bound before a failure is closed again, so the module is never left
            // with some of its ports.
            CloseFd(commandFd);
            return false;
        }
        // Replaces a requested 0 by the port the system chose, so that DataPort() and the AT+NETP
        // answer can report it.
        dataPort = BoundPort(dataFd);
        if (options.discovery) {
            discoveryFd = BindUdp("0.0.0.0", ModuleCommandPort, true, error);
            if (discoveryFd < 0) {
                CloseFd(commandFd);
                CloseFd(dataFd);
                return false;
            }
        }
        plugged = true;
        return true;
    }

    void CloseLocked()
    {
        CloseFd(dataFd);
        CloseFd(commandFd);
        CloseFd(discoveryFd);
        // Queued datagrams carry the old descriptor numbers, which the system may hand to other
        // files after the close.
        output.clear();
        plugged = false;
    }

    // The bootloader's bytes as datagrams: pieces that fit a datagram, each after an empty
    // datagram under EmptyBeforeReply.
    void QueueBootLocked(const sockaddr_in& to, const std::string& bytes, std::chrono::microseconds delay)
    {
        // Below the 65507 bytes that one UDP datagram can carry over IPv4; 130000 bytes go out as
        // 60000, 60000 and 10000.
        constexpr std::size_t MaxDatagram = 60000;
        std::size_t offset = 0;
        // The body runs at least once, so an empty string still sends one empty datagram.
        do {
            if (emptyBefore)
                QueueLocked(dataFd, to, std::string(), delay);
            QueueLocked(dataFd, to, bytes.substr(offset, MaxDatagram), emptyBefore ? std::chrono::microseconds(0) : delay);
            // The delay applies once, before the first datagram; the rest follow without a pause.
            delay = {};
            offset += MaxDatagram;
        } while (offset < bytes.size());
    }

    void QueueLocked(int fd, const sockaddr_in& to, std::string bytes, std::chrono::microseconds delay)
    {
        const auto now = Clock::now();
        // Counting from the later of now and the last due time keeps the queue in order across all
        // sockets: with the last datagram due in 30 ms, a delay of 20 ms makes this one due in 50
        // ms.
        Clock::time_point due = std::max(now, lastDue) + delay;
        if (output.empty() && due < now)
            due = now;
        lastDue = due;
        output.push_back({fd, to, std::move(bytes), due});
    }

    // Schedules the reply lines of one data-port request.
    void QueueReplyLocked(const sockaddr_in& to, const std::vector<std::string>& lines)
    {
        // With a burst of 2, five lines make datagrams of 2, 2 and 1 lines.
        const std::size_t group = std::size_t(std::max(1, burst));
        bool first = true;
        for (std::size_t start = 0; start < lines.size(); start += group) {
            std::string datagram;
            const std::size_t end = std::min(lines.size(), start + group);
            for (std::size_t i = start; i < end; ++i)
                datagram += lines[i] + "\r";
            // The first datagram adds no pause when nothing is queued; behind earlier output it
            // keeps the pace too. Three datagrams at 20 ms on an idle module are due after 0, 20
            // and 40 ms.
            const std::chrono::microseconds pace = std::chrono::milliseconds((first && output.empty()) ? 0 : paceMs);
            // The empty datagram takes the pause, and the text follows it at once.
            const std::chrono::microseconds paceAfterEmpty = emptyBefore ? std::chrono::microseconds(0) : pace;
            first = false;
            if (emptyBefore)
                QueueLocked(dataFd, to, std::string(), pace);
            // For a last line ABCD the datagram is ABCD CR, 5 bytes, and cut is 5 - 1 - 2 = 2: AB
            // goes first, CD and the CR 50 ms later. A last line shorter than two characters is
            // not cut.
            if (partialTail && lines[end - 1].size() >= 2) {
                // Cut inside the last line of the burst; the rest follows later.
                const std::size_t cut = datagram.size() - 1 - lines[end - 1].size() / 2;
                QueueLocked(dataFd, to, datagram.substr(0, cut), paceAfterEmpty);
                QueueLocked(dataFd, to, datagram.substr(cut), PartialTailDelay);
            } else {
                QueueLocked(dataFd, to, std::move(datagram), paceAfterEmpty);
            }
        }
    }

    // The command port's answer to one datagram; empty for none.
    std::string CommandAnswerLocked(const std::string& request, bool discoverySocket) const
    {
        // Requests are compared as whole datagrams: AT+CID without its CR matches nothing here and
        // ends in the refusal.
        const std::string end = "\r\n\r\n";
        if (request == options.passPhrase)
            return address + "," + MacLocked() + "," + options.name;
        // Through the discovery socket the module answers the pass phrase and nothing else.
        if (discoverySocket)
            return {};
        if (request == "+ok")
            return answerOk ? "+ok" : "";
        if (request == "AT+\r")
            return "+ok" + end;
        if (request == "AT+CID\r")
            return "+ok=" + identity + end;
        if (request == "AT+NETP=?\r")
            return shortNetp ? "+ok=UDP" + end
                             : "+ok=UDP,Server," + std::to_string(dataPort) + "," + address + end;
        if (request == "AT+UART\r")
            return "+ok=115200,8,1,None,NFC" + end;
        // Other commands are refused; any other text is a wrong pass phrase, left unanswered.
        return request.rfind("AT", 0) == 0 ? "+ERR=-1" : "";
    }

    void ReadSocket(int fd, Transport transport)
    {
        // Larger than the biggest UDP payload, so no datagram is cut short.
        char buffer[65536];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // Read before plugged is checked, so that datagrams for an unplugged module are used up
        // and do not turn up after a replug. A count of 0 is a valid empty datagram.
        const ssize_t count = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (count < 0)
            return;
        {
            std::lock_guard lock(mutex);
            if (!plugged)
                return;
        }
        const std::string datagram(buffer, std::size_t(count));
        if (transport == Transport::Udp) {
            Raw rawHook;
            {
                std::lock_guard lock(mutex);
                dataDatagrams.push_back(datagram);
                lastSender = from;
                haveSender = true;
                // Copied so that it runs without the mutex: the hook may then call the module's
                // methods, and SetBootloaderHooks may replace it meanwhile.
                rawHook = raw;
            }
            std::vector<std::pair<std::string, std::chrono::microseconds>> rawReplies;
            if (rawHook && rawHook(datagram, rawReplies)) {
                std::lock_guard lock(mutex);
                if (plugged) {
                    for (auto& [bytes, delay] : rawReplies)
                        QueueBootLocked(from, bytes, delay);
                }
                return;
            }
            for (const std::string& request : CutRequests(datagram)) {
                // Called without the mutex, so plugged is checked again before the reply is
                // queued.
                std::vector<std::string> lines = serve(request, transport);
                std::lock_guard lock(mutex);
                if (plugged && !lines.empty())
                    QueueReplyLocked(from, lines);
            }
            return;
        }
        // Command-port requests are reported to serve as well, even when silent, but its return
        // value is not used.
        serve(datagram, transport);
        std::lock_guard lock(mutex);
        if (!plugged || silent)
            return;
        std::string answer = CommandAnswerLocked(datagram, transport == Transport::Discovery);
        if (!answer.empty())
            QueueLocked(fd, from, std::move(answer),
                        slow && transport != Transport::Discovery ? SlowAnswer : std::chrono::milliseconds(0));
    }

    void WriteDue()
    {
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        // The queue is in due order, so the first datagram that is not yet due ends the loop.
        while (!output.empty() && output.front().due <= now) {
            const Outgoing& item = output.front();
            if (item.fd >= 0) {
                ::sendto(item.fd, item.bytes.data(), item.bytes.size(), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&item.to), sizeof item.to);
                ++sent;
            }
            output.pop_front();
        }
    }

    // Runs work on the I/O thread and waits for it; here when that thread does not run.
    template <typename Work>
    auto OnIoThread(Work work) -> decltype(work())
    {
        // Do not call it with the mutex held: the I/O thread needs the mutex to fetch the work,
        // and the wait below would not end. A call from a hook runs the work here, since the
        // thread cannot wait for itself.
        if (!thread.joinable() || std::this_thread::get_id() == threadId)
            return work();
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto result = task.get_future();
        {
            std::lock_guard lock(mutex);
            // The task is captured by reference, which holds because this call does not return
            // before the result is there.
            commands.push_back([&task] { task(); });
        }
        Wake();
        return result.get();
    }

    void RunCommands()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(mutex);
            // Taken out under the mutex and run without it, because the commands lock it
            // themselves.
            work.swap(commands);
        }
        for (auto& command : work)
            command();
    }

    void Run()
    {
        threadId = std::this_thread::get_id();
        SetFineTimerSlack();
        while (!stopRequested) {
            // Runs before the socket list is built, so the poll below sees the sockets as the
            // commands left them.
            RunCommands();
            pollfd fds[4];
            Transport kinds[4];
            nfds_t count = 0;
            auto deadline = Clock::now() + PollInterval;
            fds[count++] = {wakeRead, POLLIN, 0};
            {
                std::lock_guard lock(mutex);
                const std::pair<int, Transport> sockets[] = {
                    {dataFd, Transport::Udp}, {commandFd, Transport::Command}, {discoveryFd, Transport::Discovery}};
                for (const auto& [fd, kind] : sockets) {
                    if (fd >= 0) {
                        kinds[count] = kind;
                        fds[count++] = {fd, POLLIN, 0};
                    }
                }
                // Wakes for the first queued datagram when that comes before the end of the
                // interval.
                if (!output.empty())
                    deadline = std::min(deadline, output.front().due);
            }
            // After a failed or interrupted poll revents says nothing, so the round starts again.
            if (PollUntil(fds, count, deadline) < 0)
                continue;
            if (fds[0].revents & POLLIN) {
                char bytes[64];
                // Emptied completely, or the next poll would return at once; the pipe is
                // non-blocking, so the read that finds nothing ends the loop.
                while (::read(wakeRead, bytes, sizeof bytes) > 0) {
                }
            }
            for (nfds_t i = 1; i < count; ++i) {
                // One datagram per socket and round; others stay in the socket, and the next poll
                // reports them at once.
                if (fds[i].revents & POLLIN)
                    ReadSocket(fds[i].fd, kinds[i]);
            }
            Tick tickHook;
            {
                std::lock_guard lock(mutex);
                tickHook = tick;
            }
            if (tickHook) {
                std::vector<std::string> due = tickHook();
                std::lock_guard lock(mutex);
                for (std::string& bytes : due) {
                    // Until a data-port datagram has come in there is no address to send to, and
                    // the bytes are dropped.
                    if (plugged && haveSender)
                        QueueBootLocked(lastSender, bytes, {});
                }
            }
            WriteDue();
        }
        // Work queued during the last round still runs, so that a caller waiting in OnIoThread
        // gets its result.
        RunCommands();
    }
};

UdpModule::UdpModule(Serve serve)
    : impl_(std::make_unique<Impl>())
{
    impl_->serve = std::move(serve);
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        impl_->wakeRead = fds[0];
        impl_->wakeWrite = fds[1];
    }
}

UdpModule::~UdpModule()
{
    Stop();
}

bool UdpModule::Start(const UdpModuleOptions& options, std::string* error)
{
    Impl& impl = *impl_;
    if (impl.thread.joinable()) {
        if (error)
            *error = "the module is already running";
        return false;
    }
    {
        std::lock_guard lock(impl.mutex);
        impl.options = options;
        impl.dataPort = options.dataPort;
        if (!options.address.empty()) {
            impl.address = options.address;
            if (!impl.BindLocked(error))
                return false;
        } else {
            // The first 127.0.0.N whose command port is free, tried without SO_REUSEADDR.
            // Test programs that run side by side start their search at different N
            // (WIRELOOK_FAKE_MODULE_FIRST), so that one's modules never take an address that
            // another's program is still talking to.
            int first = 2;
            // Text that is not a number gives 0 and so 2; 300 becomes 254.
            if (const char* text = std::getenv("WIRELOOK_FAKE_MODULE_FIRST"))
                first = std::clamp(std::atoi(text), 2, 254);
            bool bound = false;
            for (int i = 0; i < 253 && !bound; ++i) {
                // Goes through 2 to 254 once and wraps: from 250 it tries 250 to 254, then 2 to
                // 249.
                const int n = 2 + (first - 2 + i) % 253;
                impl.address = "127.0.0." + std::to_string(n);
                // Under discovery BindLocked uses SO_REUSEADDR, with which Linux lets two UDP
                // sockets share an address and port; a plain bind is what shows that the address
                // is taken.
                const int probe = BindUdp(impl.address, ModuleCommandPort, false, nullptr);
                if (probe < 0)
                    continue;
                ::close(probe);
                bound = impl.BindLocked(nullptr);
            }
            if (!bound) {
                if (error)
                    *error = "no free 127.0.0.N for the module's command port";
                return false;
            }
        }
    }
    // Stop leaves this set; without the reset the new thread would end at once.
    impl.stopRequested = false;
    impl.thread = std::thread([&impl] { impl.Run(); });
    return true;
}

void UdpModule::Stop()
{
    Impl& impl = *impl_;
    // The flag is set before the wake-up, so the woken thread sees it. Sockets are closed after
    // the join, when nothing polls them. Must not be called from a hook, as a thread cannot join
    // itself.
    impl.stopRequested = true;
    impl.Wake();
    if (impl.thread.joinable())
        impl.thread.join();
    // Work queued while the thread was ending.
    impl.RunCommands();
    std::lock_guard lock(impl.mutex);
    impl.CloseLocked();
}

std::string UdpModule::Address() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->address;
}

void UdpModule::SetBootloaderHooks(Raw rawHook, Tick tickHook)
{
    std::lock_guard lock(impl_->mutex);
    impl_->raw = std::move(rawHook);
    impl_->tick = std::move(tickHook);
}

int UdpModule::DataPort() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->dataPort;
}

std::string UdpModule::Mac() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->MacLocked();
}

// The value is stored under the mutex and the thread woken after its release. Datagrams already
// queued keep their contents and due times.
#define FAKEBOARD_SETTER(Name, field, Type)       \
    void UdpModule::Name(Type value)              \
    {                                             \
        {                                         \
            std::lock_guard lock(impl_->mutex);   \
            impl_->field = std::move(value);      \
        }                                         \
        impl_->Wake();                            \
    }

FAKEBOARD_SETTER(SetPaceMs, paceMs, int)
FAKEBOARD_SETTER(SetBurst, burst, int)
FAKEBOARD_SETTER(SetPartialTail, partialTail, bool)
FAKEBOARD_SETTER(SetEmptyBeforeReply, emptyBefore, bool)
FAKEBOARD_SETTER(SetSilent, silent, bool)
FAKEBOARD_SETTER(SetSlow, slow, bool)
FAKEBOARD_SETTER(SetShortNetp, shortNetp, bool)
FAKEBOARD_SETTER(SetAnswerOk, answerOk, bool)
FAKEBOARD_SETTER(SetIdentity, identity, std::string)

#undef FAKEBOARD_SETTER

void UdpModule::Unplug()
{
    Impl& impl = *impl_;
    impl.OnIoThread([&impl] {
        // The sockets stay bound while unplugged, so that another module started meanwhile (a
        // test program running beside this one) cannot take this 127.0.0.N; what arrives is
        // read and dropped, as by a module without power.
        std::lock_guard lock(impl.mutex);
        impl.output.clear();
        impl.plugged = false;
    });
}

bool UdpModule::Replug(std::string* error)
{
    Impl& impl = *impl_;
    return impl.OnIoThread([&impl, error] {
        std::lock_guard lock(impl.mutex);
        // Sockets kept by Unplug go back into use with the same address and port; otherwise they
        // are bound anew, which can fail.
        if (impl.commandFd >= 0) {
            impl.output.clear();
            impl.plugged = true;
            return true;
        }
        return impl.BindLocked(error);
    });
}

uint64_t UdpModule::DatagramsSent() const
{
    return impl_->sent;
}

std::vector<std::string> UdpModule::DataDatagrams() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->dataDatagrams;
}

} // namespace fakeboard
