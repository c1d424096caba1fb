#include "support/fakeboard/FakeBoard.h"

#include "support/fakeboard/AtProtocol.h"
#include "support/fakeboard/BoardModel.h"
#include "support/fakeboard/Poll.h"
#include "support/fakeboard/Pty.h"
#include "support/fakeboard/UdpModule.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace fakeboard {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the I/O thread sleeps in poll; the wake pipe or a deadline (a reply's pause, a
// paced byte, a prompt) usually ends the sleep sooner.
constexpr auto PollInterval = std::chrono::milliseconds(10);

// A piece of output and the pause before it, counted from the moment it reaches the head of
// the queue (that is, once everything before it has been written), or from the moment the
// board made it, when that is given: a paced bootloader reply counts from the arrival of the
// byte that asked for it, so the fake's own lateness in waking does not lengthen the board's
// timing.
struct Chunk {
    Chunk(std::string text, std::chrono::microseconds pause = {})
        : bytes(std::move(text)), delay(pause)
    {
    }

    std::string bytes;
    std::chrono::microseconds delay;
    std::optional<Clock::time_point> made;
};

} // namespace

struct FakeBoard::Impl {
    const Clock::time_point epoch = Clock::now();

    // Serialises Start, Stop, Unplug and Replug, which change the pty.
    std::mutex controlMutex;
    // Guards everything below it, up to the atomics.
    mutable std::mutex mutex;
    mutable std::condition_variable transcriptChanged;
    BoardModel board;
    std::unique_ptr<Protocol> protocol = std::make_unique<AtProtocol>();
    std::vector<Request> transcript;
    std::function<void(const Request&)> observer;
    std::deque<std::string> pendingRequests;
    std::deque<Chunk> output;
    std::size_t headWritten = 0;
    bool headDueSet = false;
    Clock::time_point headDue;
    bool crLf = false;
    bool splitLines = false;
    bool stopReading = false;
    bool silence = false;
    int replyDelayMs = 0;
    int splitDelayMs = 20;
    std::string linkPath;
    std::string slavePath;
    bool plugged = false;
    // Work that must run on the I/O thread because it touches the pty; accepted only while the
    // thread's loop runs.
    std::deque<std::function<void()>> commands;
    bool acceptsCommands = false;

    std::atomic<uint64_t> bytesReceived{0};
    std::atomic<uint64_t> bytesSent{0};
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<std::thread::id> ioThreadId{};

    // The bootloader (see BootloaderOptions).
    BootloaderOptions boot;
    bool bootMode = false;
    Transport bootTransport = Transport::Pty;
    bool prompting = false;
    Clock::time_point bootStart;
    Clock::time_point nextPrompt;
    Clock::time_point lastBootByte;
    Clock::time_point atDue;
    enum class BootState { Idle, AfterU, InPage } bootState = BootState::Idle;
    std::string pageBuffer;
    bool pageEarly = false;
    int pageIndex = 0;
    int pagesWritten = 0;
    std::vector<uint8_t> flash = std::vector<uint8_t>(0x7E00, 0xFF);
    std::string bootReceived;
    std::string rawReceived;
    // Paced input waiting for its wire time (wireBaud), and when the wire is free again.
    std::deque<std::pair<std::string, Clock::time_point>> pacedInput;
    Clock::time_point rxBusyUntil = Clock::now();
    int64_t writeStartUs = -1;
    int64_t endUs = -1;
    static constexpr std::size_t RawReceivedLimit = 1 << 20;
    std::vector<std::string> violations;

    // The WiFi module, when started; its own thread serves its ports.
    std::unique_ptr<UdpModule> udp;

    // Owned by the I/O thread while it runs, otherwise by the caller holding controlMutex.
    Pty pty;
    std::thread thread;
    int wakeRead = -1;
    int wakeWrite = -1;

    ~Impl()
    {
        if (wakeRead >= 0)
            ::close(wakeRead);
        if (wakeWrite >= 0)
            ::close(wakeWrite);
    }

    int64_t SinceEpochUs(Clock::time_point time) const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(time - epoch).count();
    }

    // The time count bytes take on the wire at wireBaud.
    std::chrono::microseconds WireTime(std::size_t count) const
    {
        if (boot.wireBaud <= 0)
            return std::chrono::microseconds(0);
        return std::chrono::microseconds(int64_t(count) * 10 * 1000000 / boot.wireBaud);
    }

    // Takes the paced input whose time has come; returns when the next is due (max when none
    // waits).
    Clock::time_point TakePacedInputLocked()
    {
        while (!pacedInput.empty() && pacedInput.front().second <= Clock::now()) {
            const Clock::time_point arrival = pacedInput.front().second;
            const std::string bytes = std::move(pacedInput.front().first);
            pacedInput.pop_front();
            if (!bootMode)
                continue;
            for (Chunk& chunk : BootReceiveLocked(bytes, false, arrival))
                QueueBootOutputLocked(std::move(chunk), arrival);
        }
        return pacedInput.empty() ? Clock::time_point::max() : pacedInput.front().second;
    }

    // Queues bootloader output made at arrival; with pacing each chunk waits for its own wire
    // time too.
    void QueueBootOutputLocked(Chunk chunk, Clock::time_point arrival)
    {
        chunk.delay += WireTime(chunk.bytes.size());
        chunk.made = arrival;
        output.push_back(std::move(chunk));
    }

    void EnterBootloaderLocked()
    {
        bootMode = true;
        prompting = true;
        bootStart = Clock::now();
        nextPrompt = bootStart;
        lastBootByte = bootStart;
        atDue = {};
        bootState = BootState::Idle;
        pageBuffer.clear();
        pageIndex = 0;
        bootReceived.clear();
        pacedInput.clear();
        writeStartUs = -1;
        endUs = -1;
        flash.assign(std::size_t(std::max(0, boot.bootAddress)), 0xFF);
    }

    void LeaveBootloaderLocked()
    {
        bootMode = false;
        prompting = false;
        protocol->Reset();
        static const std::string tag = "0x55AA55";
        const auto found = std::search(flash.begin(), flash.end(), tag.begin(), tag.end());
        if (found != flash.end() && flash.end() - found >= std::ptrdiff_t(tag.size() + 2))
            board.SetFirmwareVersion(std::string(found + std::ptrdiff_t(tag.size()), found + std::ptrdiff_t(tag.size() + 2)));
    }

    // The bootloader's answer to bytes that arrived at now; whole (UDP) says bytes came as one
    // datagram.
    std::vector<Chunk> BootReceiveLocked(std::string_view bytes, bool whole, Clock::time_point now)
    {
        std::vector<Chunk> replies;
        lastBootByte = now;
        bootReceived.append(bytes);
        if (whole && !bytes.empty() && bytes[0] == 1 && bootState == BootState::Idle &&
            int(bytes.size()) != boot.pageSize + 1)
            violations.push_back("page " + std::to_string(pageIndex) + " datagram of " +
                                 std::to_string(bytes.size()) + " bytes");
        for (std::size_t i = 0; i < bytes.size() && bootMode; ++i) {
            const unsigned char byte = static_cast<unsigned char>(bytes[i]);
            switch (bootState) {
            case BootState::InPage:
                pageBuffer.push_back(char(byte));
                if (int(pageBuffer.size()) == boot.pageSize) {
                    bootState = BootState::Idle;
                    const int64_t address = int64_t(pageIndex) * boot.pageSize;
                    const bool atNext = !boot.noAtAfterPages.count(pageIndex);
                    if (pageEarly) {
                        // Already recorded when it began; not written, no "@".
                    } else if (address + boot.pageSize > boot.bootAddress) {
                        violations.push_back("page " + std::to_string(pageIndex) + " over the bootloader");
                    } else {
                        std::copy(pageBuffer.begin(), pageBuffer.end(), flash.begin() + address);
                        ++pagesWritten;
                        if (atNext) {
                            const std::chrono::microseconds writing = std::chrono::milliseconds(boot.pageWriteDelayMs);
                            if (whole && boot.emptyBeforeAt)
                                replies.push_back({std::string(), writing});
                            replies.push_back({"@", whole && boot.emptyBeforeAt ? std::chrono::microseconds(0) : writing});
                            atDue = now + writing;
                        }
                    }
                    ++pageIndex;
                }
                break;
            case BootState::AfterU:
                bootState = BootState::Idle;
                replies.push_back({boot.info});
                break;
            case BootState::Idle:
                if (byte == 'u') {
                    prompting = false;
                    bootState = BootState::AfterU;
                } else if (byte == 'w') {
                    prompting = false;
                    writeStartUs = SinceEpochUs(now);
                    if (whole && boot.emptyBeforeAt)
                        replies.push_back({std::string()});
                    replies.push_back({"@"});
                    atDue = now;
                } else if (byte == 1) {
                    pageEarly = now < atDue;
                    if (pageEarly)
                        violations.push_back("page " + std::to_string(pageIndex) + " before its @");
                    bootState = BootState::InPage;
                    pageBuffer.clear();
                } else if (byte == 0) {
                    endUs = SinceEpochUs(now);
                    LeaveBootloaderLocked();
                }
                break;
            }
        }
        return replies;
    }

    // The prompt and the silence limit; returns the prompt to send, if due.
    std::string BootTickLocked()
    {
        const auto now = Clock::now();
        if (now - lastBootByte > std::chrono::seconds(5) || (prompting && now - bootStart > std::chrono::seconds(3))) {
            LeaveBootloaderLocked();
            return {};
        }
        if (!prompting || now < nextPrompt)
            return {};
        // Every 50 ms; after a stall of the fake, on from now rather than in a burst.
        nextPrompt += std::chrono::milliseconds(50);
        if (nextPrompt <= now)
            nextPrompt = now + std::chrono::milliseconds(50);
        switch (boot.prompt) {
        case BootloaderOptions::Prompt::Question: return "?";
        case BootloaderOptions::Prompt::Zeros: return std::string(1, '\0');
        case BootloaderOptions::Prompt::Junk: return "x";
        }
        return {};
    }

    // Records a request that came over UDP and answers it (data port only).
    std::vector<std::string> ServeUdp(const std::string& line, Transport transport)
    {
        std::vector<std::string> replies;
        std::function<void(const Request&)> notify;
        Request request{line, NowMs(), transport};
        int delayMs = 0;
        {
            std::lock_guard lock(mutex);
            transcript.push_back(request);
            notify = observer;
            if (transport == Transport::Udp && line == "AT+RST?" && boot.present && !silence) {
                EnterBootloaderLocked();
                bootTransport = Transport::Udp;
            } else if (transport == Transport::Udp && !silence) {
                replies = protocol->Answer(line, board);
                delayMs = replyDelayMs;
            }
        }
        transcriptChanged.notify_all();
        if (notify)
            notify(request);
        if (delayMs > 0 && !replies.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return replies;
    }

    int64_t NowMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch).count();
    }

    bool OnIoThread() const { return ioThreadId.load() == std::this_thread::get_id(); }

    void Wake()
    {
        if (wakeWrite >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
        }
    }

    void DrainWake()
    {
        char bytes[64];
        while (::read(wakeRead, bytes, sizeof bytes) > 0) {
        }
    }

    // Runs work on the I/O thread and waits for it; runs it here when this is the I/O thread or
    // when the thread is not serving. The caller holds controlMutex unless on the I/O thread.
    template <typename Work>
    auto RunOnIoThread(Work work) -> decltype(work())
    {
        if (!OnIoThread()) {
            std::packaged_task<decltype(work())()> task(std::move(work));
            auto result = task.get_future();
            bool queued = false;
            {
                std::lock_guard lock(mutex);
                if (acceptsCommands) {
                    commands.push_back([&task] { task(); });
                    queued = true;
                }
            }
            if (queued) {
                Wake();
                return result.get();
            }
            task();
            return result.get();
        }
        return work();
    }

    void RunCommands(bool last)
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(mutex);
            work.swap(commands);
            if (last)
                acceptsCommands = false;
        }
        for (auto& command : work)
            command();
    }

    void DropTraffic()
    {
        output.clear();
        headWritten = 0;
        headDueSet = false;
        pendingRequests.clear();
        protocol->Reset();
    }

    void Unplug()
    {
        pty.Close();
        std::lock_guard lock(mutex);
        plugged = false;
        DropTraffic();
    }

    bool Replug(std::string* error)
    {
        Unplug();
        std::string path;
        {
            std::lock_guard lock(mutex);
            path = linkPath;
        }
        if (!pty.Open(error))
            return false;
        if (!PointLink(path, pty.SlavePath(), error)) {
            pty.Close();
            return false;
        }
        std::lock_guard lock(mutex);
        slavePath = pty.SlavePath();
        plugged = true;
        return true;
    }

    std::string LineEnd() const { return crLf ? "\r\n" : "\r"; }

    // Answers pending requests until one yields output (or none is left); called only when the
    // output queue is empty, so replies never interleave.
    void AnswerNextLocked()
    {
        while (output.empty() && !pendingRequests.empty()) {
            const std::string request = std::move(pendingRequests.front());
            pendingRequests.pop_front();
            if (silence)
                continue;
            std::chrono::microseconds delay = std::chrono::milliseconds(replyDelayMs);
            for (const std::string& line : protocol->Answer(request, board)) {
                if (splitLines && line.size() >= 2) {
                    const std::size_t half = line.size() / 2;
                    output.push_back({line.substr(0, half), delay});
                    output.push_back({line.substr(half) + LineEnd(), std::chrono::milliseconds(splitDelayMs)});
                } else {
                    output.push_back({line + LineEnd(), delay});
                }
                delay = {};
            }
        }
    }

    void ReadMaster(int master, std::vector<char>& buffer)
    {
        std::vector<std::string> lines;
        std::vector<Request> recorded;
        std::function<void(const Request&)> notify;
        {
            // Read under the lock, so that once StopReading is set no read starts.
            std::lock_guard lock(mutex);
            if (stopReading)
                return;
            const ssize_t count = ::read(master, buffer.data(), buffer.size());
            if (count <= 0)
                return;
            bytesReceived += uint64_t(count);
            if (rawReceived.size() < RawReceivedLimit)
                rawReceived.append(buffer.data(), std::size_t(count));
            if (bootMode && bootTransport == Transport::Pty) {
                if (boot.wireBaud > 0) {
                    rxBusyUntil = std::max(rxBusyUntil, Clock::now()) + WireTime(std::size_t(count));
                    pacedInput.emplace_back(std::string(buffer.data(), std::size_t(count)), rxBusyUntil);
                    return;
                }
                const auto now = Clock::now();
                for (Chunk& chunk : BootReceiveLocked(std::string_view(buffer.data(), std::size_t(count)), false, now))
                    QueueBootOutputLocked(std::move(chunk), now);
                return;
            }
            protocol->Receive(std::string_view(buffer.data(), std::size_t(count)), lines);
            const int64_t now = NowMs();
            for (std::string& line : lines) {
                recorded.push_back({line, now});
                transcript.push_back(recorded.back());
                // The bootloader takes over at once; what follows in this read is its.
                if (line == "AT+RST?" && boot.present && !silence) {
                    EnterBootloaderLocked();
                    bootTransport = Transport::Pty;
                    break;
                }
                pendingRequests.push_back(std::move(line));
            }
            notify = observer;
        }
        if (recorded.empty())
            return;
        transcriptChanged.notify_all();
        if (notify) {
            for (const Request& request : recorded)
                notify(request);
        }
    }

    // When the head of the output queue is due; fixed when first asked for the head, now being
    // the moment it reached the head.
    Clock::time_point HeadDueLocked(Clock::time_point now)
    {
        if (!headDueSet) {
            const Chunk& head = output.front();
            headDue = head.made ? std::max(now, *head.made + head.delay) : now + head.delay;
            headDueSet = true;
        }
        return headDue;
    }

    // Writes the due head of the output queue, and what follows it without a pause, as far as
    // the pty takes it.
    void WriteOutput(int master)
    {
        std::lock_guard lock(mutex);
        while (!output.empty()) {
            const Chunk& head = output.front();
            const auto now = Clock::now();
            if (HeadDueLocked(now) > now)
                return;
            const ssize_t count =
                ::write(master, head.bytes.data() + headWritten, head.bytes.size() - headWritten);
            if (count <= 0)
                return;
            bytesSent += uint64_t(count);
            headWritten += std::size_t(count);
            if (headWritten < head.bytes.size())
                return;
            output.pop_front();
            headWritten = 0;
            headDueSet = false;
        }
    }

    void Run()
    {
        ioThreadId = std::this_thread::get_id();
        SetFineTimerSlack();
        std::vector<char> buffer(4096);
        while (!stopRequested) {
            RunCommands(false);
            const int master = pty.MasterFd();
            auto deadline = Clock::now() + PollInterval;
            short events = 0;
            {
                std::lock_guard lock(mutex);
                if (master >= 0) {
                    if (bootMode && bootTransport == Transport::Pty)
                        deadline = std::min(deadline, TakePacedInputLocked());
                    if (bootMode && bootTransport == Transport::Pty) {
                        std::string prompt = BootTickLocked();
                        if (!prompt.empty())
                            output.push_back({std::move(prompt)});
                        if (prompting)
                            deadline = std::min(deadline, nextPrompt);
                    }
                    if (output.empty() && !(bootMode && bootTransport == Transport::Pty))
                        AnswerNextLocked();
                    if (!output.empty()) {
                        const auto now = Clock::now();
                        const auto due = HeadDueLocked(now);
                        if (due <= now)
                            events |= POLLOUT;
                        else
                            deadline = std::min(deadline, due);
                    }
                    if (!stopReading)
                        events |= POLLIN;
                }
            }
            pollfd fds[2] = {{wakeRead, POLLIN, 0}, {master, events, 0}};
            const nfds_t count = master >= 0 ? 2 : 1;
            if (PollUntil(fds, count, deadline) < 0)
                continue;
            if (fds[0].revents & POLLIN)
                DrainWake();
            if (count < 2)
                continue;
            const short happened = fds[1].revents;
            if (happened & POLLIN)
                ReadMaster(master, buffer);
            if (happened & POLLOUT)
                WriteOutput(master);
            // A hung-up master would wake poll at once, again and again.
            if ((happened & (POLLHUP | POLLERR)) && !(happened & (POLLIN | POLLOUT)))
                std::this_thread::sleep_for(PollInterval);
        }
        RunCommands(true);
        ioThreadId = std::thread::id();
    }
};

FakeBoard::FakeBoard()
    : FakeBoard(Options{})
{
}

FakeBoard::FakeBoard(Options options)
    : impl_(std::make_unique<Impl>())
{
    impl_->board.SetDevices(std::move(options.devices));
    impl_->board.SetProduct(std::move(options.product));
    impl_->board.SetFirmwareVersion(std::move(options.firmwareVersion));
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        impl_->wakeRead = fds[0];
        impl_->wakeWrite = fds[1];
    }
}

FakeBoard::~FakeBoard()
{
    StopUdp();
    Stop();
}

bool FakeBoard::StartUdp(const UdpModuleOptions& options, std::string* error)
{
    Impl& impl = *impl_;
    std::lock_guard control(impl.controlMutex);
    if (impl.udp) {
        if (error)
            *error = "the fake board's module is already running";
        return false;
    }
    auto module = std::make_unique<UdpModule>(
        [&impl](const std::string& line, Transport transport) { return impl.ServeUdp(line, transport); });
    module->SetBootloaderHooks(
        [&impl](const std::string& datagram, std::vector<std::pair<std::string, std::chrono::microseconds>>& replies) {
            std::lock_guard lock(impl.mutex);
            if (!impl.bootMode || impl.bootTransport != Transport::Udp)
                return false;
            for (Chunk& chunk : impl.BootReceiveLocked(datagram, true, Clock::now()))
                replies.emplace_back(std::move(chunk.bytes), chunk.delay);
            return true;
        },
        [&impl] {
            std::vector<std::string> due;
            std::lock_guard lock(impl.mutex);
            if (impl.bootMode && impl.bootTransport == Transport::Udp) {
                std::string prompt = impl.BootTickLocked();
                if (!prompt.empty())
                    due.push_back(std::move(prompt));
            }
            return due;
        });
    if (!module->Start(options, error))
        return false;
    impl.udp = std::move(module);
    return true;
}

void FakeBoard::StopUdp()
{
    std::unique_ptr<UdpModule> module;
    {
        std::lock_guard control(impl_->controlMutex);
        module = std::move(impl_->udp);
    }
    module.reset();
}

UdpModule* FakeBoard::Udp() const
{
    return impl_->udp.get();
}

bool FakeBoard::Start(const std::string& linkPath, std::string* error)
{
    Impl& impl = *impl_;
    std::lock_guard control(impl.controlMutex);
    if (impl.running) {
        if (error)
            *error = "the fake board is already running";
        return false;
    }
    if (impl.wakeRead < 0) {
        if (error)
            *error = "no wake-up pipe for the fake board's thread";
        return false;
    }
    if (!impl.pty.Open(error))
        return false;
    if (!PointLink(linkPath, impl.pty.SlavePath(), error)) {
        impl.pty.Close();
        return false;
    }
    {
        std::lock_guard lock(impl.mutex);
        impl.linkPath = linkPath;
        impl.slavePath = impl.pty.SlavePath();
        impl.plugged = true;
        impl.acceptsCommands = true;
        impl.DropTraffic();
        impl.bootMode = false;
        impl.prompting = false;
    }
    impl.stopRequested = false;
    impl.running = true;
    impl.thread = std::thread([&impl] { impl.Run(); });
    return true;
}

void FakeBoard::Stop()
{
    Impl& impl = *impl_;
    if (impl.OnIoThread()) {
        // Joining itself is impossible; the thread ends, and a later Stop() tidies up.
        impl.stopRequested = true;
        return;
    }
    std::lock_guard control(impl.controlMutex);
    impl.stopRequested = true;
    impl.Wake();
    if (impl.thread.joinable())
        impl.thread.join();
    if (!impl.running)
        return;
    impl.pty.Close();
    std::lock_guard lock(impl.mutex);
    RemoveLinkTo(impl.linkPath, impl.slavePath);
    impl.plugged = false;
    impl.DropTraffic();
    impl.running = false;
}

bool FakeBoard::IsRunning() const
{
    return impl_->running;
}

std::string FakeBoard::LinkPath() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->linkPath;
}

std::string FakeBoard::SlavePath() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->slavePath;
}

void FakeBoard::SetDevices(std::vector<int> addresses)
{
    std::lock_guard lock(impl_->mutex);
    impl_->board.SetDevices(std::move(addresses));
}

std::vector<int> FakeBoard::Devices() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->board.Devices();
}

void FakeBoard::SetRegister(int address, int reg, int value)
{
    std::lock_guard lock(impl_->mutex);
    impl_->board.SetRegister(address, reg, value);
}

int FakeBoard::Register(int address, int reg) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->board.Register(address, reg);
}

void FakeBoard::SetFirmwareVersion(std::string version)
{
    std::lock_guard lock(impl_->mutex);
    impl_->board.SetFirmwareVersion(std::move(version));
}

void FakeBoard::SetProduct(std::string product)
{
    std::lock_guard lock(impl_->mutex);
    impl_->board.SetProduct(std::move(product));
}

void FakeBoard::SetFault(Fault fault, bool on)
{
    {
        std::lock_guard lock(impl_->mutex);
        switch (fault) {
        case Fault::CrLfLineEnds: impl_->crLf = on; break;
        case Fault::SplitLines: impl_->splitLines = on; break;
        case Fault::StopReading: impl_->stopReading = on; break;
        case Fault::Damaged: impl_->board.SetDamaged(on); break;
        case Fault::Silence: impl_->silence = on; break;
        }
    }
    impl_->Wake();
}

bool FakeBoard::FaultOn(Fault fault) const
{
    std::lock_guard lock(impl_->mutex);
    switch (fault) {
    case Fault::CrLfLineEnds: return impl_->crLf;
    case Fault::SplitLines: return impl_->splitLines;
    case Fault::StopReading: return impl_->stopReading;
    case Fault::Damaged: return impl_->board.Damaged();
    case Fault::Silence: return impl_->silence;
    }
    return false;
}

void FakeBoard::SetReplyDelayMs(int delayMs)
{
    std::lock_guard lock(impl_->mutex);
    impl_->replyDelayMs = std::max(0, delayMs);
}

void FakeBoard::SetSplitDelayMs(int delayMs)
{
    std::lock_guard lock(impl_->mutex);
    impl_->splitDelayMs = std::max(0, delayMs);
}

void FakeBoard::SendRaw(std::string bytes)
{
    if (bytes.empty())
        return;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->running || !impl_->plugged)
            return;
        impl_->output.push_back({std::move(bytes)});
    }
    impl_->Wake();
}

void FakeBoard::SendLine(const std::string& line)
{
    std::string end;
    {
        std::lock_guard lock(impl_->mutex);
        end = impl_->LineEnd();
    }
    SendRaw(line + end);
}

void FakeBoard::SetBootloader(BootloaderOptions options)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->boot = std::move(options);
        if (!impl_->bootMode)
            impl_->flash.assign(std::size_t(std::max(0, impl_->boot.bootAddress)), 0xFF);
    }
    impl_->Wake();
}

BootloaderOptions FakeBoard::Bootloader() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->boot;
}

bool FakeBoard::InBootloader() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->bootMode;
}

std::vector<uint8_t> FakeBoard::Flash() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->flash;
}

std::string FakeBoard::BootloaderReceived() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->bootReceived;
}

std::vector<std::string> FakeBoard::BootViolations() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->violations;
}

std::string FakeBoard::RawReceived() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->rawReceived;
}

int64_t FakeBoard::BootWriteStartUs() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->writeStartUs;
}

int64_t FakeBoard::BootEndUs() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->endUs;
}

int FakeBoard::PagesWritten() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->pagesWritten;
}

uint64_t FakeBoard::BytesReceived() const
{
    return impl_->bytesReceived;
}

uint64_t FakeBoard::BytesSent() const
{
    return impl_->bytesSent;
}

void FakeBoard::Unplug()
{
    Impl& impl = *impl_;
    if (impl.OnIoThread()) {
        impl.Unplug();
        return;
    }
    std::lock_guard control(impl.controlMutex);
    if (impl.running)
        impl.RunOnIoThread([&impl] { impl.Unplug(); });
}

bool FakeBoard::Replug(std::string* error)
{
    Impl& impl = *impl_;
    if (impl.OnIoThread())
        return impl.Replug(error);
    std::lock_guard control(impl.controlMutex);
    if (!impl.running) {
        if (error)
            *error = "the fake board is not running";
        return false;
    }
    return impl.RunOnIoThread([&impl, error] { return impl.Replug(error); });
}

bool FakeBoard::IsPlugged() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->plugged;
}

std::vector<Request> FakeBoard::Transcript() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->transcript;
}

std::optional<Request> FakeBoard::WaitForRequest(const std::function<bool(const Request&)>& matches,
                                                 int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(impl_->mutex);
    std::optional<Request> found;
    impl_->transcriptChanged.wait_until(lock, deadline, [&] {
        const auto& transcript = impl_->transcript;
        const auto match = std::find_if(transcript.begin(), transcript.end(), matches);
        if (match != transcript.end())
            found = *match;
        return found.has_value();
    });
    return found;
}

std::optional<Request> FakeBoard::WaitForRequest(const std::string& line, int timeoutMs) const
{
    return WaitForRequest([&line](const Request& request) { return request.line == line; }, timeoutMs);
}

void FakeBoard::ClearTranscript()
{
    std::lock_guard lock(impl_->mutex);
    impl_->transcript.clear();
}

int64_t FakeBoard::NowMs() const
{
    return impl_->NowMs();
}

void FakeBoard::SetRequestObserver(std::function<void(const Request&)> observer)
{
    std::lock_guard lock(impl_->mutex);
    impl_->observer = std::move(observer);
}

} // namespace fakeboard
