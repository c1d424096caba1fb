// UdpModule: the board's WiFi-UART module as the fake board plays it, in plain BSD sockets.
//
// It has two UDP ports on its own loopback address 127.0.0.N (N >= 2):
//   - the data port P, which passes the board's AT protocol: every datagram is cut at CR and LF
//     into requests (empty pieces dropped, a tail without a line end is a request too); each
//     request's reply lines go back to the datagram's sender, one line + CR per datagram,
//     PaceMs apart (switches below group, split and prefix them). In the bootloader it passes
//     the bootloader's bytes, each reply as one datagram (cut into 60000-byte datagrams when
//     longer);
//   - the command port 48899, one datagram per answer:
//       pass phrase ("QZ-B27PROBETASKER")  -> "127.0.0.N,<MAC>,<name>"   (other text: nothing)
//       "+ok"                              -> nothing ("+ok" with AnswerOk)
//       "AT+" CR                           -> "+ok" CR LF CR LF
//       "AT+CID" CR                        -> "+ok=KOVIX" CR LF CR LF   (Identity)
//       "AT+NETP=?" CR                     -> "+ok=UDP,Server,P,127.0.0.N" CR LF CR LF
//                                             ("+ok=UDP" with ShortNetp)
//       "AT+UART" CR                       -> "+ok=115200,8,1,None,NFC" CR LF CR LF
//       any other "AT" command             -> "+ERR=-1"   (any other text: nothing)
// With Discovery (for a network namespace only) the module also answers its pass phrase on
// 0.0.0.0:48899, and every port is bound with SO_REUSEADDR so that several modules share it.
//
// Requests on every port go to the owner's serve callback, which records them in the transcript
// and, for the data port, returns the reply lines.
//
// Thread-safety: every public method may be called from any thread. One I/O thread serves the
// sockets between Start() and Stop().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fakeboard {

enum class Transport;

struct UdpModuleOptions {
    std::string address;            // "127.0.0.N"; empty: the first free one from 127.0.0.2
    int dataPort = 0;               // 0: the system chooses
    bool discovery = false;         // also answer discovery on 0.0.0.0:48899 (namespace only)
    std::string passPhrase = "QZ-B27PROBETASKER";
    std::string name = "KOVIX-WIFI";
};

class UdpModule {
public:
    // Serves one request that arrived on a port of the given transport; returns the reply
    // lines (used for the data port only).
    using Serve = std::function<std::vector<std::string>(const std::string& request, Transport transport)>;

    // The board's bootloader on the data port: Raw sees every datagram first and, when it
    // takes it (returns true), fills the datagrams to send back, each with its delay;
    // Tick runs after every poll (about every 10 ms) and returns datagrams for the last
    // sender (the prompt).
    using Raw = std::function<bool(const std::string& datagram,
                                   std::vector<std::pair<std::string, std::chrono::microseconds>>& replies)>;
    using Tick = std::function<std::vector<std::string>()>;

    explicit UdpModule(Serve serve);
    void SetBootloaderHooks(Raw raw, Tick tick);
    ~UdpModule();
    UdpModule(const UdpModule&) = delete;
    UdpModule& operator=(const UdpModule&) = delete;

    bool Start(const UdpModuleOptions& options, std::string* error = nullptr);
    void Stop();

    std::string Address() const;
    int DataPort() const;
    // The MAC the module reports: 12 upper-case hex digits.
    std::string Mac() const;

    // --- Data port switches ---------------------------------------------------------------------
    void SetPaceMs(int ms);              // pause between reply datagrams (20 by default)
    void SetBurst(int lines);            // reply lines per datagram (1 by default)
    void SetPartialTail(bool on);        // a burst ends mid-line; the rest 50 ms later
    void SetEmptyBeforeReply(bool on);   // an empty datagram before each reply datagram, the
                                         // bootloader's included

    // --- Command port switches ------------------------------------------------------------------
    void SetSilent(bool on);             // no answer on the command ports
    void SetSlow(bool on);               // every command answer 700 ms late (a discovery
                                         // answer on 0.0.0.0 at once)
    void SetShortNetp(bool on);          // "AT+NETP=?" answered "+ok=UDP"
    void SetAnswerOk(bool on);           // "+ok" answered "+ok"
    void SetIdentity(std::string id);    // "AT+CID" answered "+ok=" id ("KOVIX")

    // --- Cable ----------------------------------------------------------------------------------
    // Unplug drops pending output and everything that arrives until Replug; the addresses stay
    // reserved for this module meanwhile.
    void Unplug();
    bool Replug(std::string* error = nullptr);

    uint64_t DatagramsSent() const;
    // Every datagram the data port received, as it came.
    std::vector<std::string> DataDatagrams() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The module command port.
constexpr int ModuleCommandPort = 48899;

} // namespace fakeboard
