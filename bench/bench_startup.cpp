// Start-up time of the wirelook program under a virtual X server, beside a bare Qt window of
// the same size: the time from starting the process to its top-level window being mapped,
// median of several runs of each, alternating.
//
// usage: bench_startup [WIRELOOK] [--runs N] [--phases]
// WIRELOOK defaults to the program built beside this bench. It runs from a temporary folder
// with its INI file beside it (the serial link on a path that does not exist, so no port
// opens). The bare window is this program started again with --bare. CuteCom, a serial
// terminal on Qt, is timed as well when it is installed (/usr/bin/cutecom).
//
// --phases adds the timeline of each program, medians in ms from the start: main entered,
// the QApplication constructor returned, InitializePlatformGdiPlus, InitializeProgram and
// BuildForm1 returned (wirelook only), and the window mapped. The moments come from uprobes on the program's own
// functions and on QApplication's constructor in the Qt library (perf events of the kernel's
// uprobe PMU, so the programs run unchanged); this needs root or CAP_PERFMON.
#include "BenchProcess.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cxxabi.h>
#include <elf.h>
#include <linux/perf_event.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using BenchProcess::Spawn;
using BenchProcess::StartXvfb;
using BenchProcess::StopChild;

using Clock = std::chrono::steady_clock;

int RunBareWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(456, 450);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return application.exec();
}

struct Timeline;
void RecordPhases(Timeline* timeline, pid_t child, Clock::time_point start);

// Milliseconds from spawning the program to the first map of a top-level window; -1 when it
// did not map one within 20 s. With a timeline, its phases of this run are recorded too.
double TimeToWindow(xcb_connection_t* connection, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, Timeline* timeline = nullptr)
{
    const auto start = Clock::now();
    const pid_t child = Spawn(arguments, environment);
    if (child <= 0)
        return -1;
    double result = -1;
    const int fd = xcb_get_file_descriptor(connection);
    while (result < 0 && Clock::now() - start < std::chrono::seconds(20)) {
        pollfd readable{fd, POLLIN, 0};
        ::poll(&readable, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && result < 0) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect)
                    result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            std::free(event);
        }
    }
    StopChild(child);
    if (timeline)
        RecordPhases(timeline, child, start);
    // Drop the unmap and destroy notices of this run.
    ::usleep(100000);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    return result;
}

// ---- Phases: uprobes on the programs' functions ------------------------------------------

// The file offset of the first function named prefix (a C++ function of any parameters) in
// the file's symbol table or its dynamic one, as a uprobe takes it; nullopt when there is none.
std::optional<std::uint64_t> FunctionOffset(const std::string& path, const std::string& prefix)
{
    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, 4, ELFMAG) != 0)
        return std::nullopt;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    const auto* segments = reinterpret_cast<const Elf64_Phdr*>(image.data() + header->e_phoff);
    for (int index = 0; index < header->e_shnum; ++index) {
        const Elf64_Shdr& table = sections[index];
        if (table.sh_type != SHT_SYMTAB && table.sh_type != SHT_DYNSYM)
            continue;
        const char* names = image.data() + sections[table.sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + table.sh_offset);
        for (std::size_t at = 0; at < table.sh_size / sizeof(Elf64_Sym); ++at) {
            const Elf64_Sym& symbol = symbols[at];
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL
                || symbol.st_value == 0)
                continue;
            int status = 0;
            char* demangled = abi::__cxa_demangle(names + symbol.st_name, nullptr, nullptr, &status);
            const std::string name = demangled ? demangled : names + symbol.st_name;
            std::free(demangled);
            if (name != prefix && name.rfind(prefix + "(", 0) != 0)
                continue;
            for (int segment = 0; segment < header->e_phnum; ++segment) {
                const Elf64_Phdr& load = segments[segment];
                if (load.p_type == PT_LOAD && symbol.st_value >= load.p_vaddr
                    && symbol.st_value < load.p_vaddr + load.p_filesz)
                    return symbol.st_value - load.p_vaddr + load.p_offset;
            }
        }
    }
    return std::nullopt;
}

// The Qt widgets library a program needs (libQt6Widgets.so.6, CuteCom's libQt5Widgets.so.5),
// looked for in the folder this process maps its own from; empty when not found.
std::string WidgetsLibraryOf(const std::string& program)
{
    std::string folder;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line) && folder.empty();) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find("/libQt6Widgets.so", slash) != std::string::npos)
            folder = line.substr(slash, line.rfind('/') - slash + 1);
    }
    std::ifstream file(program, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (folder.empty() || image.size() < sizeof(Elf64_Ehdr) || image.compare(0, 4, ELFMAG) != 0)
        return {};
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (int index = 0; index < header->e_shnum; ++index) {
        const Elf64_Shdr& dynamic = sections[index];
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        const char* names = image.data() + sections[dynamic.sh_link].sh_offset;
        const auto* entries = reinterpret_cast<const Elf64_Dyn*>(image.data() + dynamic.sh_offset);
        for (std::size_t at = 0; at < dynamic.sh_size / sizeof(Elf64_Dyn); ++at) {
            const std::string needed = names + entries[at].d_un.d_val;
            if (entries[at].d_tag == DT_NEEDED && needed.find("Widgets.so") != std::string::npos)
                return folder + needed;
        }
    }
    return {};
}

// One probe on every CPU: the first time each process passes it.
class Probe {
public:
    Probe(const std::string& path, std::uint64_t offset, bool atReturn)
    {
        static const int type = [] {
            std::ifstream source("/sys/bus/event_source/devices/uprobe/type");
            int value = -1;
            source >> value;
            return value;
        }();
        const long cpus = ::sysconf(_SC_NPROCESSORS_CONF);
        for (long cpu = 0; cpu < cpus && type >= 0; ++cpu) {
            perf_event_attr attributes{};
            attributes.size = sizeof(attributes);
            attributes.type = std::uint32_t(type);
            attributes.config = atReturn ? 1 : 0;
            attributes.config1 = reinterpret_cast<std::uint64_t>(path.c_str());
            attributes.config2 = offset;
            attributes.sample_period = 1;
            attributes.sample_type = PERF_SAMPLE_TID | PERF_SAMPLE_TIME;
            attributes.use_clockid = 1;
            attributes.clockid = CLOCK_MONOTONIC;
            const int fd = int(::syscall(SYS_perf_event_open, &attributes, -1, int(cpu), -1, 0));
            if (fd < 0)
                continue;
            void* ring = ::mmap(nullptr, (1 + Pages) * PageSize(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (ring == MAP_FAILED) {
                ::close(fd);
                continue;
            }
            rings.push_back({fd, static_cast<char*>(ring)});
        }
    }
    Probe(const Probe&) = delete;
    ~Probe()
    {
        for (const Ring& ring : rings) {
            ::munmap(ring.base, (1 + Pages) * PageSize());
            ::close(ring.fd);
        }
    }
    bool Armed() const { return !rings.empty(); }

    // Takes the samples so far: the earliest time (CLOCK_MONOTONIC, ns) per process.
    void Collect(std::map<pid_t, std::uint64_t>& first)
    {
        const std::size_t size = Pages * PageSize();
        for (const Ring& ring : rings) {
            auto* page = reinterpret_cast<perf_event_mmap_page*>(ring.base);
            const std::uint64_t head = __atomic_load_n(&page->data_head, __ATOMIC_ACQUIRE);
            std::uint64_t tail = page->data_tail;
            const char* data = ring.base + PageSize();
            while (tail < head) {
                auto copy = [&](std::uint64_t at, void* target, std::size_t length) {
                    for (std::size_t i = 0; i < length; ++i)
                        static_cast<char*>(target)[i] = data[(at + i) % size];
                };
                perf_event_header record{};
                copy(tail, &record, sizeof(record));
                if (record.size == 0)
                    break;
                if (record.type == PERF_RECORD_SAMPLE) {
                    struct {
                        std::uint32_t pid, tid;
                        std::uint64_t time;
                    } sample{};
                    copy(tail + sizeof(record), &sample, sizeof(sample));
                    auto [entry, added] = first.emplace(pid_t(sample.pid), sample.time);
                    if (!added)
                        entry->second = std::min(entry->second, sample.time);
                }
                tail += record.size;
            }
            __atomic_store_n(&page->data_tail, tail, __ATOMIC_RELEASE);
        }
    }

private:
    static constexpr std::size_t Pages = 8;
    static std::size_t PageSize() { return std::size_t(::sysconf(_SC_PAGESIZE)); }
    struct Ring {
        int fd;
        char* base;
    };
    std::vector<Ring> rings;
};

// The probes of one program: name and probe of each phase before the window is mapped.
struct Timeline {
    std::vector<std::pair<std::string, std::unique_ptr<Probe>>> probes;
    std::vector<std::vector<double>> phases; // per phase, ms from the start of each run

    void Add(const std::string& name, const std::string& path, const std::string& function, bool atReturn)
    {
        const std::optional<std::uint64_t> offset = FunctionOffset(path, function);
        if (!offset) {
            std::fprintf(stderr, "bench_startup: no %s in %s\n", function.c_str(), path.c_str());
            return;
        }
        auto probe = std::make_unique<Probe>(path, *offset, atReturn);
        if (!probe->Armed()) {
            std::fprintf(stderr, "bench_startup: no uprobe on %s (needs root or CAP_PERFMON)\n", function.c_str());
            return;
        }
        probes.emplace_back(name, std::move(probe));
        phases.emplace_back();
    }
};

// steady_clock is CLOCK_MONOTONIC, the probes' clock.
void RecordPhases(Timeline* timeline, pid_t child, Clock::time_point start)
{
    const double origin = std::chrono::duration<double, std::nano>(start.time_since_epoch()).count();
    for (std::size_t phase = 0; phase < timeline->probes.size(); ++phase) {
        std::map<pid_t, std::uint64_t> first;
        timeline->probes[phase].second->Collect(first);
        const auto found = first.find(child);
        if (found != first.end())
            timeline->phases[phase].push_back((double(found->second) - origin) / 1e6);
    }
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return RunBareWindow(argc, argv);

    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::string wirelook = (self.parent_path().parent_path() / "src" / "wirelook").string();
    int runs = 7;
    bool withPhases = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--phases") == 0)
            withPhases = true;
        else
            wirelook = argv[i];
    }
    if (!std::filesystem::exists(wirelook)) {
        std::fprintf(stderr, "bench_startup: no program at %s\n", wirelook.c_str());
        return 2;
    }

    std::string folder = (std::filesystem::temp_directory_path() / "bench-startup-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    const std::string program = folder + "/wirelook";
    std::filesystem::copy_file(wirelook, program);
    {
        std::ofstream ini(folder + "/wirelook.ini", std::ios::binary);
        ini << "[set]\r\ncom_port=" << folder << "/noport\r\nuse_wifi=0\r\n";
    }

    std::string display;
    const pid_t server = StartXvfb(display);
    if (server <= 0) {
        std::fprintf(stderr, "bench_startup: Xvfb did not start\n");
        return 1;
    }

    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const std::vector<std::string> environment = BenchProcess::EnvironmentOn(display, folder);

    const std::string cutecom = "/usr/bin/cutecom";
    const bool withCutecom = ::access(cutecom.c_str(), X_OK) == 0;
    Timeline oursPhases, barePhases, terminalPhases;
    if (withPhases) {
        oursPhases.Add("main", program, "main", false);
        oursPhases.Add("QApplication made", WidgetsLibraryOf(program), "QApplication::QApplication", true);
        oursPhases.Add("InitializePlatformGdiPlus done", program, "InitializePlatformGdiPlus", true);
        oursPhases.Add("InitializeProgram done", program, "InitializeProgram", true);
        oursPhases.Add("BuildForm1 done", program, "BuildForm1", true);
        barePhases.Add("main", self.string(), "main", false);
        barePhases.Add("QApplication made", WidgetsLibraryOf(self.string()), "QApplication::QApplication", true);
        if (withCutecom)
            terminalPhases.Add("QApplication made", WidgetsLibraryOf(cutecom), "QApplication::QApplication", true);
    }
    std::vector<double> ours, bare, terminal;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(TimeToWindow(connection, {program}, environment, &oursPhases));
        bare.push_back(TimeToWindow(connection, {self.string(), "--bare"}, environment, &barePhases));
        if (withCutecom)
            terminal.push_back(TimeToWindow(connection, {cutecom}, environment, &terminalPhases));
    }
    xcb_disconnect(connection);
    StopChild(server);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    const double oursMedian = Median(ours), bareMedian = Median(bare);
    std::printf("start to window shown, median of %d runs under Xvfb:\n", runs);
    std::printf("  wirelook        %7.1f ms\n", oursMedian);
    std::printf("  bare Qt window  %7.1f ms\n", bareMedian);
    if (withCutecom)
        std::printf("  CuteCom         %7.1f ms\n", Median(terminal));
    if (bareMedian > 0)
        std::printf("  ratio           %7.2fx\n", oursMedian / bareMedian);
    if (withCutecom && Median(terminal) > 0)
        std::printf("  ratio to CuteCom%7.2fx\n", oursMedian / Median(terminal));
    if (withPhases) {
        const auto print = [](const char* title, const Timeline& timeline, const std::vector<double>& mapped) {
            std::printf("%s, medians in ms from the start:\n", title);
            for (std::size_t phase = 0; phase < timeline.probes.size(); ++phase)
                std::printf("  %-32s %7.1f  (%zu runs)\n", timeline.probes[phase].first.c_str(),
                            Median(timeline.phases[phase]), timeline.phases[phase].size());
            std::printf("  %-32s %7.1f\n", "window mapped", Median(mapped));
        };
        print("wirelook", oursPhases, ours);
        print("bare Qt window", barePhases, bare);
        if (withCutecom)
            print("CuteCom", terminalPhases, terminal);
    }
    return 0;
}
