// The wirelook program's share of a core while the pointer rests, measured from outside: the
// real program on a virtual X server, connected to the fake board (so SCAN is enabled), with
// the pointer moved by xdotool onto SCAN (a glass button: hot, its un-hot timer ticking) and
// onto the results pane. For each place, in turns, the process's user + system time over a
// rest of some seconds (from /proc) against the wall time; the X server's share beside it.
// At the end a click at the resting place must start a scan, which shows it was SCAN.
//
// usage: bench_pointer_rest [WIRELOOK] [--seconds S] [--rounds N]
// WIRELOOK defaults to the program built beside this bench; S defaults to 5, N to 3. Prints
// each rest, then the median share of each place and their difference, in points of a core.
#include "BenchProcess.h"
#include "support/fakeboard/FakeBoard.h"

#include <algorithm>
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
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using BenchProcess::Spawn;
using BenchProcess::StartXvfb;
using BenchProcess::StopChild;

using Clock = std::chrono::steady_clock;

// SCAN's centre and a point on the results pane, from the window's top-left corner: the
// page lies at (4, 24) in the window below its tabs; SCAN at (8, 8, 100 x 38) in the page,
// the pane at (8, 54, 428 x 276).
constexpr int PageLeft = 4, PageTop = 24;
constexpr int ScanX = PageLeft + 8 + 50, ScanY = PageTop + 8 + 19;
constexpr int PaneX = PageLeft + 8 + 214, PaneY = PageTop + 54 + 138;

// Runs a program to its end; its standard output.
std::string Output(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = Spawn(arguments, environment, pipeFds[1]);
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    ::close(pipeFds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return text;
}

// User + system time of a process, in clock ticks; -1 when it is gone.
long long CpuTicks(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoll(field);
        if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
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
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    std::string wirelook = (self.parent_path().parent_path() / "src" / "wirelook").string();
    int seconds = 5, rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            wirelook = argv[i];
    }
    if (!std::filesystem::exists(wirelook)) {
        std::fprintf(stderr, "bench_pointer_rest: no program at %s\n", wirelook.c_str());
        return 2;
    }

    std::string folder = (std::filesystem::temp_directory_path() / "bench-pointer-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    const std::string program = folder + "/wirelook";
    std::filesystem::copy_file(wirelook, program);
    const std::string link = folder + "/ttyBoard";
    {
        std::ofstream ini(folder + "/wirelook.ini", std::ios::binary);
        ini << "[set]\r\ncom_port=" << link << "\r\nuse_wifi=0\r\n";
    }
    fakeboard::FakeBoard board;
    std::string error;
    if (!board.Start(link, &error)) {
        std::fprintf(stderr, "bench_pointer_rest: the fake board did not start: %s\n", error.c_str());
        return 1;
    }

    std::string display;
    const pid_t server = StartXvfb(display);
    if (server <= 0) {
        std::fprintf(stderr, "bench_pointer_rest: Xvfb did not start\n");
        return 1;
    }

    const std::vector<std::string> environment = BenchProcess::EnvironmentOn(display, folder);
    const auto xdotool = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/xdotool");
        return Output(arguments, environment);
    };

    // The program's own output would mix with the figures.
    const int quiet = ::open("/dev/null", O_WRONLY);
    const pid_t child = Spawn({program}, environment, quiet);
    ::close(quiet);
    int result = 0;
    // The program is ready once it identified the board: SCAN is enabled then.
    const bool identified = child > 0 && board.WaitForRequest("ATI1", 30000).has_value();
    std::string window = xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(child)});
    window = window.substr(0, window.find('\n'));
    const std::string geometry = xdotool({"getwindowgeometry", "--shell", window});
    int left = -1, top = -1;
    if (const size_t at = geometry.find("X="); at != std::string::npos)
        left = std::atoi(geometry.c_str() + at + 2);
    if (const size_t at = geometry.find("Y="); at != std::string::npos)
        top = std::atoi(geometry.c_str() + at + 2);
    if (!identified || window.empty() || left < 0 || top < 0) {
        std::fprintf(stderr, "bench_pointer_rest: the program did not come up (identified %d, window '%s')\n",
                     int(identified), window.c_str());
        result = 1;
    } else {
        const auto move = [&](int x, int y) {
            xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        };
        const long tick = ::sysconf(_SC_CLK_TCK);
        std::vector<double> onScan, onPane, serverOnScan, serverOnPane;
        std::printf("share of a core over %d s rests (program / X server):\n", seconds);
        for (int round = 0; round < rounds && result == 0; ++round) {
            for (const bool scan : {true, false}) {
                move(left + (scan ? ScanX : PaneX), top + (scan ? ScanY : PaneY));
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const long long programBefore = CpuTicks(child), serverBefore = CpuTicks(server);
                const auto start = Clock::now();
                std::this_thread::sleep_for(std::chrono::seconds(seconds));
                const long long programAfter = CpuTicks(child), serverAfter = CpuTicks(server);
                const double wall = std::chrono::duration<double>(Clock::now() - start).count();
                if (programBefore < 0 || programAfter < 0) {
                    std::fprintf(stderr, "bench_pointer_rest: the program ended\n");
                    result = 1;
                    break;
                }
                const double share = 100.0 * double(programAfter - programBefore) / double(tick) / wall;
                const double serverShare = 100.0 * double(serverAfter - serverBefore) / double(tick) / wall;
                (scan ? onScan : onPane).push_back(share);
                (scan ? serverOnScan : serverOnPane).push_back(serverShare);
                std::printf("  round %d, on %-12s %5.1f %% / %5.1f %%\n", round + 1, scan ? "SCAN" : "results pane",
                            share, serverShare);
            }
        }
        if (result == 0) {
            std::printf("median share of a core, program / X server:\n");
            std::printf("  resting on SCAN          %5.1f %% / %5.1f %%\n", Median(onScan), Median(serverOnScan));
            std::printf("  resting on results pane  %5.1f %% / %5.1f %%\n", Median(onPane), Median(serverOnPane));
            std::printf("  SCAN costs %.1f points of a core more (program)\n", Median(onScan) - Median(onPane));
        }
    }
    if (result == 0) {
        // A click where the pointer rested must start a scan, or the figures measured the
        // wrong place (SCAN's hot look alone shows nothing).
        xdotool({"mousemove", "--sync", std::to_string(left + ScanX), std::to_string(top + ScanY)});
        xdotool({"click", "1"});
        if (!board.WaitForRequest("AT+SCAN", 5000)) {
            std::fprintf(stderr, "bench_pointer_rest: a click where the pointer rested started no scan\n");
            result = 1;
        }
    }
    StopChild(child);
    StopChild(server);
    board.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
