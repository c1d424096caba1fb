// The UDP link's server thread and its one-shot client thread.
#include "link/QvUDPS.h"

#include "link/blocksock.h"
#include "platform/rtl/CodePage.h"

#include <QElapsedTimer>

#include <functional>

namespace {

// A line that grows past this without an end is dropped, so endless data without a line
// end cannot fill the memory.
constexpr int MaximumLineLength = 65536;
// The server's joins of one text end after this, so a stop request is seen in time.
constexpr int JoinDeadlineMs = 2000;
constexpr int MaximumJoins = 100;
// The client waits this long for its first line and for each joined one.
constexpr int ClientWaitMs = 5000;
// How often the client's socket asks, while it waits or reads, whether the thread must end.
constexpr int ClientStopCheckMs = 10;

QString HexText(const QByteArray& bytes)
{
    return QStringLiteral("HEX(%1) ").arg(bytes.size()) + QString::fromLatin1(bytes.toHex().toUpper());
}

bool IsLineEndTerminator(const QByteArray& terminator)
{
    return terminator == "\r" || terminator == "\r\n";
}

// One text read from the socket after a datagram arrived, framed by terminator; empty when
// nothing complete came. In the CR modes the first line may take firstWaitMs and each joined
// line joinWaitMs; every line cut is joined, empty ones too, while mayJoin allows. Complete
// lines are always handed over: a read that times out on a partial line ends the joining and
// leaves that line in the line buffer for the next datagram.
QByteArray ReadText(TUDPBlockSocket& socket, const QByteArray& terminator, int firstWaitMs, int joinWaitMs,
                    const std::function<bool(const QByteArray& text)>& mayJoinText)
{
    QByteArray text;
    const auto mayJoin = [&] { return mayJoinText(text); };
    if (IsLineEndTerminator(terminator)) {
        socket.SetConvertLineEnd(true);
        text = socket.RecvString(firstWaitMs);
        if (socket.LastError() == 0) {
            for (int join = 0; join < MaximumJoins && mayJoin() && socket.CanReadEx(10); ++join) {
                const QByteArray line = socket.RecvString(joinWaitMs);
                if (socket.LastError() != 0)
                    break;
                text += terminator + line;
            }
        } else {
            text.clear();
        }
    } else if (!terminator.isEmpty()) {
        socket.SetConvertLineEnd(false);
        text = socket.RecvTerminated(firstWaitMs, terminator);
        if (socket.LastError() == 0) {
            while (mayJoin() && socket.CanReadEx(10)) {
                const QByteArray line = socket.RecvTerminated(joinWaitMs, terminator);
                if (socket.LastError() != 0)
                    break;
                text += terminator + line;
            }
        } else {
            text.clear();
        }
    } else {
        while (mayJoin() && socket.CanReadEx(100)) {
            text += socket.RecvPacket(firstWaitMs);
            // An empty datagram (reported once) is no reason to stop collecting the burst.
            if (socket.LastError() != 0 && socket.LastError() != WSAECONNRESET)
                break;
        }
    }
    if (socket.LastError() == WSAENOBUFS)
        socket.SetLineBuffer(QByteArray());
    return text;
}

} // namespace

TUDPThread::TUDPThread(bool suspended, TQvUDPS* parent) : TThread(true), FQvUDPS(parent)
{
    if (!suspended)
        Start();
}

TUDPThread::~TUDPThread()
{
    F_STOP = true;
    Terminate();
    if (Started() && !Finished())
        WaitFor();
}

void TUDPThread::UdpSrvSendTo(const QString& ip, const QString& port, const QByteArray& data)
{
    UdpSendListLock().Enter();
    FUDPSendList.push_back(TmyData{data, ip, port});
    UdpSendListLock().Leave();
}

void TUDPThread::Execute()
{
    TQvUDPS* parent = FQvUDPS;
    TUDPBlockSocket socket;
    socket.SetTimeout(20000);
    socket.CreateSocket();
    socket.Bind(FUDPLocalHostIP, FUDPLocalPort);
    const int bindError = socket.LastError();
    const QString bindErrorDesc = socket.LastErrorDesc();
    socket.SetMulticastTTL(64);
    socket.SetMaxLineLength(MaximumLineLength);

    Synchronize([&] {
        parent->SetStatus(bindError, bindErrorDesc);
        parent->SetActiveFlag(bindError == 0);
        parent->DoUDPStatus();
    });
    if (bindError != 0)
        return;

    while (!Terminated() && !F_STOP) {
        if (socket.CanRead(10)) {
            if (parent->UDPRxTimeout() < 1)
                parent->SetUDPRxTimeout(1);
            const QByteArray terminator = parent->ReceiveTerminator();
            // A first line may take 500 ms and each joined one 5 ms; the other framings wait
            // UDPRxTimeout for each part.
            const bool lineEnds = IsLineEndTerminator(terminator);
            const int rxTimeout = parent->UDPRxTimeout();
            QElapsedTimer joining;
            joining.start();
            const QByteArray data =
                ReadText(socket, terminator, lineEnds ? 500 : rxTimeout, lineEnds ? 5 : rxTimeout,
                         [&](const QByteArray&) { return !F_STOP && joining.elapsed() < JoinDeadlineMs; });
            if (!data.isEmpty()) {
                const QString hex = HexText(data);
                const QByteArray bytes = parent->UTF8() ? TQvUDPS::ConvertUTF8toWin1250(data) : data;
                const QString peerIP = socket.GetRemoteSinIP();
                const QString peerPort = QString::number(socket.GetRemoteSinPort());
                QByteArray reply;
                Synchronize([&] {
                    parent->PacketUDPHex = hex;
                    parent->PacketUDP = StringFromAnsi(bytes);
                    parent->PeerIP = peerIP;
                    parent->PeerPort = peerPort;
                    parent->DoServerPacket();
                    reply = AnsiFromString(parent->Response);
                    parent->Response.clear();
                });
                if (parent->UTF8())
                    reply = TQvUDPS::ConvertWin1250toUTF8(reply);
                if (!reply.isEmpty())
                    socket.SendString(reply + terminator);
            }
        }

        TmyData item;
        bool queued = false;
        UdpSendListLock().Enter();
        if (!FUDPSendList.empty()) {
            item = FUDPSendList.front();
            queued = true;
        }
        UdpSendListLock().Leave();
        if (!queued)
            continue;
        socket.EnableBroadcast(FUDPThrBroadcast);
        // Connect empties the line buffer; a partial line waiting there keeps its place.
        const QByteArray waiting = socket.LineBuffer();
        socket.Connect(item.Mip, item.mPort);
        socket.SetLineBuffer(waiting);
        if (socket.LastError() == 0 && !item.Mstr.isEmpty())
            socket.SendString(item.Mstr + parent->SendTerminator());
        UdpSendListLock().Enter();
        FUDPSendList.pop_front();
        UdpSendListLock().Leave();
    }
    socket.CloseSocket();
}

TUDPClientThread::TUDPClientThread(bool suspended, TQvUDPS* parent) : TThread(true), FQvUDPS(parent)
{
    if (!suspended)
        Start();
}

TUDPClientThread::~TUDPClientThread()
{
    EndBeforeDestruction();
}

void TUDPClientThread::Execute()
{
    TQvUDPS* parent = FQvUDPS;
    const QByteArray data = parent->UTF8() ? TQvUDPS::ConvertWin1250toUTF8(FData) : FData;
    TUDPBlockSocket socket;
    socket.CreateSocket();
    socket.Bind(QStringLiteral("0.0.0.0"), QStringLiteral("0"));
    socket.SetTimeout(20000);
    socket.SetMulticastTTL(64);
    // A line that grows past the bound is dropped, as the server drops it.
    socket.SetMaxLineLength(MaximumLineLength);
    // Destruction terminates the thread: the heartbeat turns that into the socket's stop flag,
    // which ends the wait or read in progress, so the thread ends at once whatever the peer
    // sends or withholds.
    socket.SetHeartbeatRate(ClientStopCheckMs);
    socket.OnHeartbeat = [this, &socket](TObject*) {
        if (Terminated())
            socket.SetStopFlag(true);
    };
    socket.EnableBroadcast(FRemoteIP.contains(QLatin1String("255")));
    socket.Connect(FRemoteIP, FRemotePort);
    if (socket.LastError() != 0 || data.isEmpty())
        return;
    socket.SendString(data + parent->SendTerminator());
    // The client has no stop request and joins a slow peer's lines for as long as they come;
    // only its destruction ends the joining, and the text is bounded like the server's joins.
    const auto mayJoin = [this](const QByteArray& text) {
        return !Terminated() && text.size() < MaximumJoins * MaximumLineLength;
    };
    while (!Terminated() && socket.CanRead(1000)) {
        const QByteArray terminator = parent->ReceiveTerminator();
        QByteArray text;
        if (terminator.isEmpty())
            text = socket.RecvPacket(ClientWaitMs);
        else
            text = ReadText(socket, terminator, ClientWaitMs, ClientWaitMs, mayJoin);
        if (text.isEmpty())
            continue;
        const QByteArray bytes = parent->UTF8() ? TQvUDPS::ConvertUTF8toWin1250(text) : text;
        const QString peerIP = socket.GetRemoteSinIP();
        const QString peerPort = QString::number(socket.GetRemoteSinPort());
        QByteArray reply;
        Synchronize([&] {
            parent->ClientPacketUDP = StringFromAnsi(bytes);
            parent->ClientPeerIP = peerIP;
            parent->ClientPeerPort = peerPort;
            parent->DoClientPacket();
            reply = AnsiFromString(parent->ClientResponse);
            parent->ClientResponse.clear();
        });
        if (!reply.isEmpty())
            socket.SendString(reply + parent->SendTerminator());
    }
}
