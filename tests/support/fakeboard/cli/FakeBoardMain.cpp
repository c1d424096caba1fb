// fakeboard: serves the board's AT protocol on a pseudo-terminal and/or behind a WiFi module on
// UDP until SIGINT or SIGTERM, so the program (or a person with a terminal program) can be
// pointed at LINK as its serial port, or at the module's address and data port.
// Each request is printed to stdout as it arrives: its time in ms and the line, with bytes
// outside printable ASCII shown as \xHH.
#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/UdpModule.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <string>

namespace {

// Reads the command line into board and module options, starts one board behind a serial link, a
// UDP module or both, and then parks the main thread until a stop signal arrives. Parsing finishes
// before anything is started, so a bad argument leaves nothing behind. The signal mask is set
// before the board exists, and the fault switches and request observer before it serves. Exit
// codes tell the outcomes apart: 0 after a stop or help, 1 when a start fails, 2 for bad
// arguments. Stdout carries only help, the UDP announcement and the requests; status and errors go
// to stderr.
void PrintUsage(std::FILE* stream)
{
    std::fputs("usage: fakeboard [--pty LINK] [--udp [127.0.0.N] [--port P] [--pace MS] [--burst K]]\n"
               "                 [--crlf] [--damaged] [--device HEX]... [--version TAG]\n"
               "  --pty LINK      make LINK a symbolic link to the board's serial port\n"
               "  --udp [ADDR]    serve behind a WiFi module on ADDR (default: the first free\n"
               "                  127.0.0.N from 2), command port 48899\n"
               "  --port P        the module's data port (default 0: the system chooses)\n"
               "  --pace MS       pause between reply datagrams (default 20)\n"
               "  --burst K       reply lines per datagram (default 1)\n"
               "  --crlf          end reply lines with CR LF instead of CR\n"
               "  --damaged       answer a scan with I2C DAMAGE\n"
               "  --device HEX    a device at this 8-bit address (repeatable; default 40 and A0)\n"
               "  --version TAG   the firmware version after 0x55AA55 (default 10)\n",
               stream);
}

// Reads text as hexadecimal with or without a 0x prefix, so "40" gives 64 and "0xFE" gives 254.
// Returns false for a bad value and leaves address as it was.
bool ParseAddress(const std::string& text, int& address)
{
    // strtol would accept an empty text as 0 with end already at the terminator, so it has to be
    // refused here.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 16);
    // A character left over means the text was not wholly hexadecimal: "zz" stops at its first
    // letter. "1FF" parses in full but gives 511, which the range check refuses.
    if (*end != '\0' || value < 0 || value > 255)
        return false;
    address = int(value);
    return true;
}

// Makes a request safe to print on one line: a tab becomes \x09. The backslash is escaped too, as
// \x5C, so an escape in the output can't be confused with the same characters in the request.
std::string Printable(const std::string& line)
{
    std::string text;
    // The bytes are taken as unsigned because a signed char of 0x80 or more would be negative: it
    // would fail the range test correctly but print as eight hex digits instead of two.
    for (const unsigned char byte : line) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text.push_back(char(byte));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string link;
    bool udp = false;
    fakeboard::UdpModuleOptions udpOptions;
    int pace = 20;
    int burst = 1;
    bool crLf = false;
    bool damaged = false;
    fakeboard::FakeBoard::Options options;
    std::vector<int> devices;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        // An option that needs a value but comes last matches no branch that tests this, so it
        // ends in the usage text and exit code 2.
        const bool hasValue = index + 1 < argc;
        if (argument == "--pty" && hasValue) {
            link = argv[++index];
        } else if (argument == "--udp") {
            udp = true;
            // The address is optional: a next argument that starts with "--" is the next option
            // and stays for the next turn of the loop. With no address, the module picks a free
            // one itself.
            if (hasValue && std::string(argv[index + 1]).rfind("--", 0) != 0)
                udpOptions.address = argv[++index];
        } else if ((argument == "--port" || argument == "--pace" || argument == "--burst") && hasValue) {
            char* end = nullptr;
            const long value = std::strtol(argv[++index], &end, 10);
            // The three number options share one range, 0 to 65535, which is that of a UDP port.
            if (*end != '\0' || value < 0 || value > 65535) {
                std::fprintf(stderr, "fakeboard: not a number for %s: %s\n", argument.c_str(), argv[index]);
                return 2;
            }
            (argument == "--port" ? udpOptions.dataPort : argument == "--pace" ? pace : burst) = int(value);
        } else if (argument == "--crlf") {
            crLf = true;
        } else if (argument == "--damaged") {
            damaged = true;
        } else if (argument == "--device" && hasValue) {
            int address = 0;
            if (!ParseAddress(argv[++index], address)) {
                std::fprintf(stderr, "fakeboard: not an address from 00 to FF: %s\n", argv[index]);
                return 2;
            }
            devices.push_back(address);
        } else if (argument == "--version" && hasValue) {
            options.firmwareVersion = argv[++index];
        } else if (argument == "--help" || argument == "-h") {
            PrintUsage(stdout);
            return 0;
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (link.empty() && !udp) {
        PrintUsage(stderr);
        return 2;
    }
    // Devices from the command line replace the default pair instead of adding to it: "--device
    // 20" alone leaves no device at 40 or A0.
    if (!devices.empty())
        options.devices = devices;

    // The signals are taken by sigwait below; every thread started from here inherits the mask.
    sigset_t stopSignals;
    // sigwait needs its signals blocked; otherwise SIGINT or SIGTERM would end the process at once
    // and board.Stop() would not run.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    fakeboard::FakeBoard board(options);
    // The faults and the observer are in place before either start, so the first request already
    // gets the chosen line ends and is printed.
    board.SetFault(fakeboard::Fault::CrLfLineEnds, crLf);
    board.SetFault(fakeboard::Fault::Damaged, damaged);
    board.SetRequestObserver([](const fakeboard::Request& request) {
        std::printf("%lld ms  %s\n", static_cast<long long>(request.timeMs), Printable(request.line).c_str());
        // Stdout to a pipe is buffered in blocks, so without the flush a reader would see requests
        // only much later or at exit.
        std::fflush(stdout);
    });
    std::string error;
    if (!link.empty()) {
        if (!board.Start(link, &error)) {
            std::fprintf(stderr, "fakeboard: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "fakeboard: serving on %s (%s); stop with Ctrl+C\n", link.c_str(),
                     board.SlavePath().c_str());
    }
    if (udp) {
        // This is the same board that may already serve the link, so both ways in reach the same
        // devices.
        if (!board.StartUdp(udpOptions, &error)) {
            std::fprintf(stderr, "fakeboard: %s\n", error.c_str());
            return 1;
        }
        // Pace and burst are set before the announcement, so a client that waits for that line
        // meets the chosen values from its first request.
        board.Udp()->SetPaceMs(pace);
        board.Udp()->SetBurst(burst);
        // The data port on stdout first, so a script can read where to send.
        std::printf("udp %s:%d\n", board.Udp()->Address().c_str(), board.Udp()->DataPort());
        std::fflush(stdout);
        std::fprintf(stderr, "fakeboard: module on %s, data port %d, command port %d; stop with Ctrl+C\n",
                     board.Udp()->Address().c_str(), board.Udp()->DataPort(), fakeboard::ModuleCommandPort);
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    board.Stop();
    return 0;
}
