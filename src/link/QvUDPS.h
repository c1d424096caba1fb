#pragma once
// TQvUDPS: a non-visual component that gives a form a text link over UDP, with TUDPThread,
// its server thread, and TUDPClientThread, a one-shot exchange.
//
// While UDPActive, the server thread owns one UDP socket bound to UDPLocalIP:UDPRxPort. It
// reads datagrams into texts and raises OnGetPacketUDP on the UI thread for each; a Response
// the handler gives goes back to the sender with the receive line end. Texts queued with
// UDPServerSendTo leave one datagram each, text + the send line end.
//
// Receive framing, by UDPLineEndRx ("CR" or "CRLF" in any case; any other text literally):
//   - CR or CR LF: any of CR, LF, CR LF, LF CR ends a line. A datagram's lines, and those of
//     datagrams that follow within 10 ms (at most 101 lines), reach the handler as one text
//     joined by the line end; empty lines count ("A" CR CR "B" CR gives A CR CR B). The first
//     line may take 500 ms to complete, each joined one 5 ms, each in all however the bytes
//     trickle in, and the reading of one text ends after 500 ms: the send queue is served at
//     least that often. A line without an end waits in the socket's line buffer for its rest
//     (a send in between keeps it); once a read times out on it, the complete lines cut so
//     far are handed over and the partial line waits for the next datagram. Complete lines
//     left in the line buffer (past 101 lines) follow at once as the next texts. A line that
//     grows past 64 KiB is dropped up to and including its end, wherever that arrives, and
//     the lines after it come through.
//   - another terminator: lines up to it, joined by it;
//   - empty: every burst of datagrams within 100 ms of each other, unchanged, as one text.
// The one-shot client frames its replies the same way but waits 5000 ms for each line (and
// for a whole datagram without a receive line end), and hands over every complete line it
// received before it ends, 1000 ms after the last datagram.
// PacketUDPHex is "HEX(" byte count ") " and every byte as two upper-case hex digits.
// With UTF8, outgoing texts go from code page 1250 to UTF-8 and incoming ones back.
//
// Network identity: pcIPs lists the IPv4 addresses of the adapters that have one (loopback
// never counts), pcIP the first adapter whose default route leaves through it, pcMAC the
// first non-zero hardware address as 12 hex digits, pcName the host name. When the system
// reports no adapter at all, pcIP and pcIPs read "No network adapter on the local computer.";
// adapters that do not qualify give an empty list, and pcIP keeps its value. They are read
// when first asked for, so making the component costs no look-up.
//
// Events and errors: OnUDPStatus(Active, Error, ErrorDesc) reports the bind result (a taken
// port: False, 10048, "Address already in use", and the thread ends) and the thread's end.
// Sending while inactive drops the text silently.
//
// Stopping: UDPActive := False asks the thread to stop and dispatches messages while it ends;
// when it has not ended after about 31 ms the plain message "Wait for thread end!" shows once.
// The thread's socket looks at the stop request every 10 ms, whatever a peer sends or
// withholds, so the thread ends at once; destroying the component ends its one-shot clients
// the same way.
//
// Thread-safety: the component belongs to the UI thread. The thread reaches it only through
// Synchronize (packets, statuses) and the send queue, guarded by the unit's lock.
#include "platform/core/Component.h"
#include "platform/core/FormHooks.h"
#include "platform/core/Thread.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TStrings;
class TStringList;
class TUDPThread;
class TUDPClientThread;

using TOnGetPacketUDP = std::function<void(TObject* sender, const QString& PacketUDP, const QString& PacketUDPHex,
                                           const QString& PeerIP, const QString& PeerPort, QString& Response)>;
using TOnUDPStatus = std::function<void(TObject* sender, bool Active, int Error, const QString& ErrorDesc)>;

// One queued send.
struct TmyData {
    QByteArray Mstr;
    QString Mip;
    QString mPort;
};

// "CRLF" (any case) -> CR LF, "CR" (any case) -> CR, anything else as 8-bit text.
QByteArray ResolveLineEnd(const QString& lineEnd);

// The adapter list the component reads: all adapters or only those with a default route;
// per adapter its first IPv4 address (addressesOnly), its MAC as "AA-BB-..." (macsOnly), or
// eight lines "Desc: ", "Name: ", "MAC: ", "IP: ", "Mask: ", "Gateway: ", "DHCP enabled: ",
// "DHCP: ". Adapters without an IPv4 address are left out. When the system reports no
// adapter at all: the one line "No network adapter on the local computer."; when none
// qualifies: an empty list.
void ReadAdapterList(TStrings* list, bool allAdapters, bool addressesOnly, bool macsOnly);
// The first non-zero hardware address as 12 upper-case hex digits; "" when there is none.
QString ReadNetBiosMAC();

// The unit's lock over every server thread's send queue (made by InitializeQvUDPS).
TCriticalSection& UdpSendListLock();
void InitializeQvUDPS();
void FinalizeQvUDPS();

class TQvUDPS : public TComponent {
    WL_CLASS(TQvUDPS, TComponent)
public:
    explicit TQvUDPS(TComponent* owner);
    // Stops and joins the server thread; puts the owner form's OnClose back.
    ~TQvUDPS() override;
    // Hooks the owner form's OnClose (a form) and refreshes the identity.
    void Loaded() override;

    // --- Published properties -------------------------------------------------------------
    bool UDPActive() const { return FUDPActive; }
    void SetUDPActive(bool value);
    bool UTF8() const { return FUTF8; }
    void SetUTF8(bool value) { FUTF8 = value; }
    QString UDPRxPort() const { return FUDPRxPort; }
    void SetUDPRxPort(const QString& value) { FUDPRxPort = value; }
    QString UDPTxPort() const { return FUDPTxPort; }
    void SetUDPTxPort(const QString& value) { FUDPTxPort = value; }
    // The identity is read at the first of these reads; assigning any value refreshes it.
    QString pcIP() const;
    void SetpcIP(const QString&) { RefreshPcIP(); }
    TStrings* pcIPs() const;
    void SetpcIPs(TStrings*);
    QString pcName() const;
    void SetpcName(const QString&);
    QString pcMAC() const;
    void SetpcMAC(const QString&);
    QString UDPLocalIP() const { return FUDPLocalIP; }
    void SetUDPLocalIP(const QString& value) { FUDPLocalIP = value; }
    bool UDPBroadcast() const { return FUDPBroadcast; }
    void SetUDPBroadcast(bool value) { FUDPBroadcast = value; }
    QString UDPLineEndTx() const;
    void SetUDPLineEndTx(const QString& value);
    QString UDPLineEndRx() const;
    void SetUDPLineEndRx(const QString& value);
    int UDPRxTimeout() const { return FUDPRxTimeout; }
    void SetUDPRxTimeout(int value) { FUDPRxTimeout = value; }
    QString Version() const { return QStringLiteral("1.5"); }

    TOnGetPacketUDP OnGetPacketUDP;
    TOnUDPStatus OnUDPStatus;

    // --- Operations -----------------------------------------------------------------------
    void UDPServerSendTo(const QString& IP, const QString& Port, const QByteArray& Data);
    void UDPClientSendTo(const QString& sIP, const QString& sPort, const QByteArray& AData);
    static QByteArray ConvertWin1250toUTF8(const QByteArray& value);
    static QByteArray ConvertUTF8toWin1250(const QByteArray& value);
    void RefreshPcIP() const;

    // The last status the thread reported.
    int LastError() const { return FLastError; }
    QString LastErrorDesc() const { return FLastErrorDesc; }
    // True while a server thread exists.
    bool ThreadRunning() const { return FThread != nullptr; }

    // --- What the threads fill (on the UI thread, inside their synchronize call) ----------
    QString PacketUDP, PacketUDPHex, PeerIP, PeerPort, Response;
    QString ClientPacketUDP, ClientPeerIP, ClientPeerPort, ClientResponse;
    void SetStatus(int error, const QString& description);
    void SetActiveFlag(bool value) { FUDPActive = value; }
    QByteArray ReceiveTerminator() const;
    QByteArray SendTerminator() const;

    virtual void DoUDPStatus();
    virtual void DoServerPacket();
    virtual void DoClientPacket();

private:
    void UDPThreadTerminated(TObject* sender);
    void FormCloseHook(TObject* sender, TCloseAction& action);
    void EnsureIdentity() const;

    std::atomic<bool> FUDPActive{false};
    std::atomic<bool> FUTF8{false};
    QString FUDPRxPort = QStringLiteral("0");
    QString FUDPTxPort = QStringLiteral("0");
    QString FUDPLocalIP = QStringLiteral("127.0.0.1");
    bool FUDPBroadcast = false;
    mutable std::mutex FLineEndLock;
    QString FUDPLineEndTx;
    QString FUDPLineEndRx;
    std::atomic<int> FUDPRxTimeout{100};
    int FLastError = 0;
    QString FLastErrorDesc;

    mutable bool FIdentityRead = false;
    mutable QString FpcIP;
    std::unique_ptr<TStringList> FpcIPs;
    mutable QString FpcName;
    mutable QString FpcMAC;

    TUDPThread* FThread = nullptr;
    // Counts the server threads started, so a stop knows when the one it stopped is gone.
    quint64 FThreadsStarted = 0;
    std::vector<TUDPClientThread*> FClients;
    IFormCloseHook* FHookedForm = nullptr;
    TCloseEvent FSavedOnClose;
};

class TUDPThread : public TThread {
    WL_CLASS(TUDPThread, TThread)
public:
    TUDPThread(bool suspended, TQvUDPS* parent);
    ~TUDPThread() override;

    // Appends one send under the unit lock (UI thread).
    void UdpSrvSendTo(const QString& ip, const QString& port, const QByteArray& data);

    std::atomic<bool> F_STOP{false};
    bool FUDPThrBroadcast = false;
    QString FUDPLocalHostIP;
    QString FUDPLocalPort;

protected:
    void Execute() override;

private:
    TQvUDPS* FQvUDPS;
    std::deque<TmyData> FUDPSendList;
};

class TUDPClientThread : public TThread {
    WL_CLASS(TUDPClientThread, TThread)
public:
    TUDPClientThread(bool suspended, TQvUDPS* parent);
    ~TUDPClientThread() override;

    QString FRemoteIP;
    QString FRemotePort;
    QByteArray FData;

protected:
    void Execute() override;

private:
    TQvUDPS* FQvUDPS;
};
