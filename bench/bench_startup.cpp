// Start-up time of the wirelook program under a virtual X server, beside a bare Qt window of
// the same size: the time from starting the process to its top-level window being mapped,
// median of several runs of each, alternating.
//
// usage: bench_startup [WIRELOOK] [--runs N]
// WIRELOOK defaults to the program built beside this bench. It runs from a temporary folder
// with its INI file beside it (the serial link on a path that does not exist, so no port
// opens). The bare window is this program started again with --bare. CuteCom, a serial
// terminal on Qt, is timed as well when it is installed (/usr/bin/cutecom).
#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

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
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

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

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int stdoutFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int result = ::posix_spawn(&child, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? child : -1;
}

void StopChild(pid_t child)
{
    if (child <= 0)
        return;
    ::kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(child, nullptr, WNOHANG) == child)
            return;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// Milliseconds from spawning the program to the first map of a top-level window; -1 when it
// did not map one within 20 s.
double TimeToWindow(xcb_connection_t* connection, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment)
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
    // Drop the unmap and destroy notices of this run.
    ::usleep(100000);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    return result;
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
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

    // The X server announces its display on a pipe once it accepts connections.
    int announce[2];
    if (::pipe(announce) != 0)
        return 1;
    const pid_t server = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                               {}, announce[1]);
    ::close(announce[1]);
    std::string display;
    char byte = 0;
    pollfd readable{announce[0], POLLIN, 0};
    while (display.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1 && ::read(announce[0], &byte, 1) == 1)
        display.push_back(byte);
    ::close(announce[0]);
    if (server <= 0 || display.empty()) {
        std::fprintf(stderr, "bench_startup: Xvfb did not start\n");
        StopChild(server);
        return 1;
    }
    display = ":" + display.substr(0, display.find('\n'));

    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("HOME=" + folder);
    environment.push_back("WIRELOOK_CONFIG_DIR=" + folder + "/config");
    environment.push_back("XDG_CONFIG_HOME=" + folder + "/xdg");
    environment.push_back("TMPDIR=" + folder);

    const std::string cutecom = "/usr/bin/cutecom";
    const bool withCutecom = ::access(cutecom.c_str(), X_OK) == 0;
    std::vector<double> ours, bare, terminal;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(TimeToWindow(connection, {program}, environment));
        bare.push_back(TimeToWindow(connection, {self.string(), "--bare"}, environment));
        if (withCutecom)
            terminal.push_back(TimeToWindow(connection, {cutecom}, environment));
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
    return 0;
}
