#pragma once
// What the benchmarks that run the real program share: starting and stopping a child process
// and a virtual X server of their own.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace BenchProcess {

// Starts a program with exactly the given environment; its standard output goes to stdoutFd
// (-1: inherited), its errors to /dev/null. The child's id, -1 when it could not start.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   int stdoutFd = -1)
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

// Asks the child to end, and ends it after 3 s.
inline void StopChild(pid_t child)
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

// Starts Xvfb (800 x 600) and waits until it accepts connections; its display (":N") in
// display. The server's id, -1 (and display empty) when it did not start.
inline pid_t StartXvfb(std::string& display)
{
    display.clear();
    // The X server announces its display on a pipe once it accepts connections.
    int announce[2];
    if (::pipe(announce) != 0)
        return -1;
    const pid_t server = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                               {}, announce[1]);
    ::close(announce[1]);
    char byte = 0;
    pollfd readable {announce[0], POLLIN, 0};
    while (display.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1
           && ::read(announce[0], &byte, 1) == 1)
        display.push_back(byte);
    ::close(announce[0]);
    if (server <= 0 || display.empty()) {
        StopChild(server);
        display.clear();
        return -1;
    }
    display = ":" + display.substr(0, display.find('\n'));
    return server;
}

// This process's environment for a program on display: the display set, the platform plug-in
// left to the program's default, and its home, settings and temporary files in folder.
inline std::vector<std::string> EnvironmentOn(const std::string& display, const std::string& folder)
{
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
    return environment;
}

} // namespace BenchProcess
