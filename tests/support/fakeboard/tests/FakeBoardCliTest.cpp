// The fakeboard command: serves a board with the options given until SIGTERM, printing each
// request it receives.
#include "support/fakeboard/tests/SlaveEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

// Runs the built fakeboard command as a child process and checks it from outside, through its
// serial link, its UDP port, its stdout and its exit code. The two serving tests share one path:
// spawn with stdout on a pipe, wait until the board can be reached, exchange requests, send
// SIGTERM, reap the child and only then read the rest of the pipe. The last test expects bad
// arguments to end the command by itself. When the command is not found beside the test program,
// the tests are skipped.
extern char** environ;

namespace fakeboard::testing {
namespace {

// The command is built beside the test program.
std::string CommandPath()
{
    // With an error code the call doesn't throw; a failure gives an empty path, which the callers
    // find not to exist and skip on.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (self.parent_path() / "fakeboard").string();
}

// Reads until end of file, which comes only when every write end of the pipe is closed. So the
// parent must have closed its own copy and the child must have exited, or this blocks.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(count));
    return text;
}

// Polls with WNOHANG, which returns 0 while the child runs, so a hung child costs timeoutMs and
// not the whole test run. On success the child is reaped and status is filled, so call it only
// once per child.
bool WaitForExit(pid_t child, int timeoutMs, int& status)
{
    return WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, timeoutMs);
}

TEST(FakeBoardCommand, ServesTheOptionsGivenAndStopsOnSigterm)
{
    const std::string command = CommandPath();
    if (!std::filesystem::exists(command))
        GTEST_SKIP() << "the fakeboard command is not built beside the test program";
    // mkdtemp replaces the six X in place, so folder must be a writable string and holds the real
    // name afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "fakeboard-cli-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(folder.data()));
    const std::string link = folder + "/ttyBoard";

    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: the pipe's write end becomes its stdout, then
    // the read end it inherited is closed.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The devices are given once without and once with the 0x prefix, to cover both forms: 20 is
    // 32 in decimal and 0xFE is 254.
    std::vector<std::string> arguments = {command, "--pty", link, "--crlf", "--device", "20",
                                          "--device", "0xFE", "--version", "12"};
    std::vector<char*> argv;
    // argv only points into the strings of arguments, so that vector must stay unchanged until the
    // spawn; the null pointer ends the list.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, command.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    // The child starts on its own time, so the link has to appear before it can be opened.
    // symlink_status looks at the link itself and not at the terminal it points to.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_symlink(std::filesystem::symlink_status(link)); }, 3000));
    {
        SlaveEnd slave(link);
        ASSERT_TRUE(slave.IsOpen());
        ASSERT_TRUE(slave.Write("ATI1\rAT+SCAN\r"));
        // +STOP ends the scan, the second of the two requests, so reading up to it collects both
        // replies.
        const std::string reply =
            slave.ReadUntil([](const std::string& text) { return text.ends_with("+STOP:\r\n"); }, 3000);
        EXPECT_TRUE(reply.starts_with("+ATI1:WIRELOOK,I2C SCANNER,0x55AA5512\r\n+START:\r\n"));
        // The second number after +FOUND is a running count: device 32 is the first found and 254
        // the second, directly before the end of the scan.
        EXPECT_NE(reply.find("+PROGRESS:32\r\n+FOUND:32,1\r\n"), std::string::npos);
        EXPECT_NE(reply.find("+PROGRESS:254\r\n+FOUND:254,2\r\n+STOP:\r\n"), std::string::npos);
        // 64 is 0x40, a default device, which must be gone because --device replaces the defaults.
        EXPECT_EQ(reply.find("+FOUND:64"), std::string::npos);
    }

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(WaitForExit(child, 3000, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child has exited, so the pipe reaches end of file. The few lines printed fit in the
    // pipe's buffer, so the child was not held up while nobody read.
    const std::string printed = ReadAll(output[0]);
    ::close(output[0]);
    EXPECT_NE(printed.find(" ms  ATI1\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find(" ms  AT+SCAN\n"), std::string::npos) << printed;
    // Stopping on SIGTERM must also take the link away, not just end the process.
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    std::filesystem::remove_all(folder);
}

TEST(FakeBoardCommand, ServesUdpOnItsOwnAddressAndAnnouncesIt)
{
    const std::string command = CommandPath();
    if (!std::filesystem::exists(command))
        GTEST_SKIP() << "the fakeboard command is not built beside the test program";
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // --udp is followed by another option, so the address is left to the module; port 0 leaves the
    // port to the system, which avoids clashes with ports in use.
    std::vector<std::string> arguments = {command, "--udp", "--port", "0", "--burst", "2"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, command.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    // The first line names the module's address and data port: "udp 127.0.0.N:P".
    std::string announced;
    pollfd readable{output[0], POLLIN, 0};
    char byte = 0;
    // Reads single bytes so that nothing after the line end is taken from the request lines read
    // later. A silent child ends the loop after 3 seconds, and one that exits ends it at end of
    // file.
    while (announced.find('\n') == std::string::npos && ::poll(&readable, 1, 3000) == 1 && ::read(output[0], &byte, 1) == 1)
        announced.push_back(byte);
    ASSERT_EQ(announced.rfind("udp 127.0.0.", 0), 0u) << announced;
    const std::string address = announced.substr(4, announced.find(':') - 4);
    const int port = std::atoi(announced.c_str() + announced.find(':') + 1);
    EXPECT_NE(address, "127.0.0.1");
    ASSERT_GT(port, 0);

    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    // 64 is 0x40, which is served here because no --device was given.
    const std::string request = "AT+READ=64,7,2\r";
    ::sendto(socket, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd answer{socket, POLLIN, 0};
    // Waiting with a limit first makes a lost reply fail the test instead of blocking recv
    // forever.
    ASSERT_EQ(::poll(&answer, 1, 3000), 1);
    char buffer[256];
    const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
    // A failed recv returns -1, which would become a huge length, so it is clamped to 0. The reply
    // ends in CR alone because --crlf was not given, and a single line is sent although the burst
    // is 2.
    EXPECT_EQ(std::string(buffer, std::size_t(std::max<ssize_t>(count, 0))), "+READ_VALS:2,7,8\r");
    ::close(socket);

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(WaitForExit(child, 3000, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string printed = ReadAll(output[0]);
    ::close(output[0]);
    EXPECT_NE(printed.find(" ms  AT+READ=64,7,2\n"), std::string::npos) << printed;
}

TEST(FakeBoardCommand, RejectsBadArguments)
{
    const std::string command = CommandPath();
    if (!std::filesystem::exists(command))
        GTEST_SKIP() << "the fakeboard command is not built beside the test program";
    // Each case must fail while the arguments are parsed, before a board starts, so no link named
    // x is made.
    const std::vector<std::vector<std::string>> cases = {
        {},                                   // neither --pty nor --udp
        {"--udp", "--port", "x"},             // port not a number
        {"--pty"},                            // --pty without a link
        {"--pty", "x", "--device", "1FF"},    // address out of range
        {"--pty", "x", "--device", "zz"},     // not hexadecimal
        {"--pty", "x", "--bogus"},
    };
    for (const auto& caseArguments : cases) {
        std::vector<std::string> arguments = {command};
        arguments.insert(arguments.end(), caseArguments.begin(), caseArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, command.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // If the command wrongly accepted a case, it would serve until a signal, and this wait
        // would run out.
        ASSERT_TRUE(WaitForExit(child, 3000, status));
        // Exit code 2 means refused arguments; a board that failed to start would give 1. The size
        // printed on failure counts the command itself, so the case with no arguments shows 1.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments.size();
    }
}

} // namespace
} // namespace fakeboard::testing
