/*
 * Runs a component's UDP link from the UI side: it starts and stops one server thread, spawns a
 * client thread per one-shot send, and passes received text and status on to the handlers.
 * Starting copies the address, port and broadcast settings into the thread, so later changes to
 * them wait for the next start. Stopping sets a flag and keeps dispatching messages until the
 * thread has ended. Threads are freed by their end handlers, or by the component once it has
 * detached those handlers. The computer's addresses and name are cached by the first getter that
 * needs them.
 */
#include "link/QvUDPS.h"

#include "link/blocksock.h"
#include "link/charsets.h"
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/os/NetworkIdentity.h"
#include "platform/rtl/Classes.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

TCriticalSection* SendListLock = nullptr;

const QString NoAdapterText = QStringLiteral("No network adapter on the local computer.");

// Each byte becomes two digits, so bytes 0A F0 with "-" give "0A-F0". The cast to uchar keeps
// bytes from 80 hex upward from turning into negative numbers.
QString MacText(const QByteArray& mac, const QString& separator)
{
    QStringList bytes;
    for (const char byte : mac)
        bytes.append(QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper());
    return bytes.join(separator);
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TCriticalSection& UdpSendListLock()
{
    if (!SendListLock)
        SendListLock = new TCriticalSection();
    return *SendListLock;
}

// Makes the lock ahead of its first use, because the null test in UdpSendListLock is not itself
// guarded against two threads arriving together.
void InitializeQvUDPS()
{
    UdpSendListLock();
}

void FinalizeQvUDPS()
{
    delete SendListLock;
    // With the pointer cleared, a later UdpSendListLock call makes a new lock instead of returning
    // a deleted one. References taken earlier are no longer valid.
    SendListLock = nullptr;
}

QByteArray ResolveLineEnd(const QString& lineEnd)
{
    if (lineEnd.compare(QLatin1String("CRLF"), Qt::CaseInsensitive) == 0)
        return "\r\n";
    if (lineEnd.compare(QLatin1String("CR"), Qt::CaseInsensitive) == 0)
        return "\r";
    // An empty setting gives an empty terminator, and a literal CR LF passes through as the same
    // two bytes.
    return lineEnd.toLatin1();
}

void ReadAdapterList(TStrings* list, bool allAdapters, bool addressesOnly, bool macsOnly)
{
    list->Clear();
    std::vector<TNetworkAdapter> adapters;
    if (!ReadNetworkAdapters(adapters)) {
        // The failure goes into the list as an ordinary line, so callers that expect addresses
        // receive this text as their first entry.
        list->Add(QStringLiteral("GetAdaptersInfo failed with error #%1").arg(errno));
        return;
    }
    if (adapters.empty()) {
        list->Add(NoAdapterText);
        return;
    }
    for (const TNetworkAdapter& adapter : adapters) {
        if (!allAdapters && !adapter.HasGateway)
            continue;
        if (adapter.Address == QLatin1String("0.0.0.0"))
            continue;
        const QString mac = MacText(adapter.MacAddress, QStringLiteral("-"));
        // macsOnly is tested first and wins when both flags are set.
        if (macsOnly) {
            list->Add(mac);
        } else if (addressesOnly) {
            list->Add(adapter.Address);
        } else {
            list->Add(QStringLiteral("Desc: ") + adapter.Name);
            list->Add(QStringLiteral("Name: ") + adapter.Name);
            list->Add(QStringLiteral("MAC: ") + mac);
            list->Add(QStringLiteral("IP: ") + adapter.Address);
            list->Add(QStringLiteral("Mask: ") + adapter.Mask);
            list->Add(QStringLiteral("Gateway: ") + adapter.Gateway);
            list->Add(QStringLiteral("DHCP enabled: 0"));
            list->Add(QStringLiteral("DHCP: "));
        }
    }
}

QString ReadNetBiosMAC()
{
    return MacText(FirstHardwareAddress(), QString());
}

TQvUDPS::TQvUDPS(TComponent* owner) : TComponent(owner), FpcIPs(std::make_unique<TStringList>()) {}

TQvUDPS::~TQvUDPS()
{
    // Handlers go first: deleting a thread dispatches messages, and a packet or status arriving
    // then must not reach user code from a component being destroyed.
    OnGetPacketUDP = nullptr;
    OnUDPStatus = nullptr;
    // Deleting a thread stops it and waits for it, dispatching messages meanwhile.
    if (FThread) {
        FThread->F_STOP = true;
        FThread->OnTerminate = nullptr;
        delete FThread;
        FThread = nullptr;
    }
    for (TUDPClientThread* client : FClients) {
        // The end handler would erase the client from FClients during this loop and delete it a
        // second time.
        client->OnTerminate = nullptr;
        delete client;
    }
    FClients.clear();
    if (FHookedForm)
        FHookedForm->CloseEvent() = FSavedOnClose;
}

void TQvUDPS::Loaded()
{
    // Taken before the base call so that the test below sees the state as it was on entry.
    const bool loading = IsLoading();
    TComponent::Loaded();
    if (!loading)
        return;
    // Hooking twice would save this component's own hook as the previous handler, and
    // FormCloseHook would then call itself without end.
    if (auto* form = dynamic_cast<IFormCloseHook*>(Owner()); form && !FHookedForm) {
        FHookedForm = form;
        FSavedOnClose = form->CloseEvent();
        form->CloseEvent() = [this](TObject* sender, TCloseAction& action) { FormCloseHook(sender, action); };
    }
    // The identity is read when first asked for.
    FIdentityRead = false;
}

void TQvUDPS::EnsureIdentity() const
{
    if (FIdentityRead)
        return;
    // Set whatever the reads return, so a failed look-up is not repeated by the next getter;
    // assigning to a property refreshes that value.
    FIdentityRead = true;
    ReadAdapterList(FpcIPs.get(), true, true, false);
    RefreshPcIP();
    FpcName = TUDPBlockSocket().LocalName();
    FpcMAC = ReadNetBiosMAC();
}

QString TQvUDPS::pcIP() const
{
    EnsureIdentity();
    return FpcIP;
}

TStrings* TQvUDPS::pcIPs() const
{
    EnsureIdentity();
    return FpcIPs.get();
}

void TQvUDPS::SetpcIPs(TStrings*)
{
    ReadAdapterList(FpcIPs.get(), true, true, false);
}

QString TQvUDPS::pcName() const
{
    EnsureIdentity();
    return FpcName;
}

void TQvUDPS::SetpcName(const QString&)
{
    FpcName = TUDPBlockSocket().LocalName();
}

QString TQvUDPS::pcMAC() const
{
    EnsureIdentity();
    return FpcMAC;
}

void TQvUDPS::SetpcMAC(const QString&)
{
    FpcMAC = ReadNetBiosMAC();
}

void TQvUDPS::RefreshPcIP() const
{
    TStringList withGateway;
    ReadAdapterList(&withGateway, false, true, false);
    // An empty list leaves the old address in place, while a failure or no-adapter message counts
    // as an entry and becomes FpcIP.
    if (withGateway.Count() > 0)
        FpcIP = withGateway.Strings(0);
}

QString TQvUDPS::UDPLineEndTx() const
{
    std::lock_guard lock(FLineEndLock);
    return FUDPLineEndTx;
}

void TQvUDPS::SetUDPLineEndTx(const QString& value)
{
    std::lock_guard lock(FLineEndLock);
    FUDPLineEndTx = value;
}

QString TQvUDPS::UDPLineEndRx() const
{
    std::lock_guard lock(FLineEndLock);
    return FUDPLineEndRx;
}

void TQvUDPS::SetUDPLineEndRx(const QString& value)
{
    std::lock_guard lock(FLineEndLock);
    FUDPLineEndRx = value;
}

QByteArray TQvUDPS::ReceiveTerminator() const
{
    return ResolveLineEnd(UDPLineEndRx());
}

QByteArray TQvUDPS::SendTerminator() const
{
    return ResolveLineEnd(UDPLineEndTx());
}

void TQvUDPS::SetStatus(int error, const QString& description)
{
    FLastError = error;
    FLastErrorDesc = description;
}

void TQvUDPS::SetUDPActive(bool value)
{
    if (ComponentState() & unsigned(TComponentStateFlag::csDesigning))
        return;
    if (value == FUDPActive)
        return;
    if (value) {
        if (FThread)
            return;
        auto* thread = new TUDPThread(true, this);
        thread->OnTerminate = [this](TObject* sender) { UDPThreadTerminated(sender); };
        thread->F_STOP = false;
        thread->FUDPThrBroadcast = FUDPBroadcast;
        thread->FUDPLocalHostIP = FUDPLocalIP;
        thread->FUDPLocalPort = FUDPRxPort;
        // FThread and the counter are set before Start, so the end handler can recognise even a
        // thread that ends at once.
        FThread = thread;
        ++FThreadsStarted;
        FUDPActive = true;
        thread->Start();
        return;
    }
    if (FThread) {
        FThread->F_STOP = true;
        // Ended: its end handler ran (and cleared FThread; a handler may have started another
        // thread since), or, during shutdown, it finished.
        const quint64 stopping = FThreadsStarted;
        // If the count was 4 at the stop and a handler starts another thread, it becomes 5 and the
        // wait ends, although FThread is set again. The null test must precede Finished().
        const auto ended = [this, stopping] { return FThreadsStarted != stopping || !FThread || FThread->Finished(); };
        // Sleeping alone would hold up the thread's Synchronize calls, which need this thread to
        // dispatch messages.
        for (int i = 0; i < 31 && !ended(); ++i) {
            SleepMs(1);
            WaitPumpingMessages(0);
        }
        if (!ended() && Application)
            Application->MessageBox(QStringLiteral("Wait for thread end!"), Application->Title(), MB_OK);
        for (int i = 0; i < 301 && !ended(); ++i) {
            SleepMs(1);
            WaitPumpingMessages(0);
        }
        // A thread cannot be ended by force: its reads are bounded, so it ends soon.
        while (!ended())
            WaitPumpingMessages(5);
        // The stop wins over a start made by a handler while it waited: that thread is
        // stopped and joined here as well, without its end handler.
        if (FThread && FThreadsStarted != stopping)
            FThread->OnTerminate = nullptr;
        delete FThread;
        FThread = nullptr;
    }
    FUDPActive = false;
}

void TQvUDPS::UDPThreadTerminated(TObject* sender)
{
    // FThread is cleared and the active flag dropped before the status goes out, so a status
    // handler can start the link again from inside its call.
    if (sender == FThread)
        FThread = nullptr;
    delete sender;
    FUDPActive = false;
    DoUDPStatus();
}

void TQvUDPS::UDPServerSendTo(const QString& IP, const QString& Port, const QByteArray& Data)
{
    // Conversion happens before queueing, so changing UTF8 later does not affect texts already
    // queued.
    const QByteArray text = FUTF8 ? ConvertWin1250toUTF8(Data) : Data;
    if (FThread)
        FThread->UdpSrvSendTo(IP, Port, text);
}

void TQvUDPS::UDPClientSendTo(const QString& sIP, const QString& sPort, const QByteArray& AData)
{
    auto* client = new TUDPClientThread(true, this);
    client->FRemoteIP = sIP;
    client->FRemotePort = sPort;
    client->FData = AData;
    client->OnTerminate = [this](TObject* sender) {
        FClients.erase(std::remove(FClients.begin(), FClients.end(), sender), FClients.end());
        delete sender;
    };
    // Listed before Start so that the end handler finds the client to remove; once removed, the
    // destructor cannot delete it again.
    FClients.push_back(client);
    client->Start();
}

QByteArray TQvUDPS::ConvertWin1250toUTF8(const QByteArray& value)
{
    return ConvertCharset(value, CP1250, UTF_8);
}

QByteArray TQvUDPS::ConvertUTF8toWin1250(const QByteArray& value)
{
    return ConvertCharset(value, UTF_8, CP1250);
}

void TQvUDPS::DoUDPStatus()
{
    if (OnUDPStatus)
        OnUDPStatus(this, FUDPActive, FLastError, FLastErrorDesc);
}

void TQvUDPS::DoServerPacket()
{
    if (OnGetPacketUDP)
        OnGetPacketUDP(this, PacketUDP, PacketUDPHex, PeerIP, PeerPort, Response);
}

void TQvUDPS::DoClientPacket()
{
    // PacketUDPHex is shared with DoServerPacket, so it must be filled for this packet just before
    // the call; the other values have their own client fields.
    if (OnGetPacketUDP)
        OnGetPacketUDP(this, ClientPacketUDP, PacketUDPHex, ClientPeerIP, ClientPeerPort, ClientResponse);
}

void TQvUDPS::FormCloseHook(TObject* sender, TCloseAction& action)
{
    // The form's own handler runs first and may already have stopped the link, in which case the
    // test below skips the stop. The action it chose is not consulted.
    if (FSavedOnClose)
        FSavedOnClose(sender, action);
    if (FHookedForm && FHookedForm->FormWindowExists() && FUDPActive)
        GuardedCall([this] { SetUDPActive(false); });
}
