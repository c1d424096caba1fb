// The UDP link's server thread and its one-shot client thread.
#include "link/QvUDPS.h"

#include "link/blocksock.h"
#include "link/textutil.h"
#include "platform/rtl/CodePage.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace {

// A line that grows past this is dropped, so endless data without a line end cannot fill
// the memory.
constexpr int MaximumLineLength = 65536;
// The server's reading of one text ends after this, the first line's own bound, whatever a
// peer sends: the send queue is served at least this often.
constexpr int ReadDeadlineMs = 500;
constexpr int MaximumJoins = 100;
// The client waits this long for its first line and for each joined one.
constexpr int ClientWaitMs = 5000;
// How often a thread's socket asks, while it waits or reads, whether the thread must end.
constexpr int StopCheckMs = 10;
// A socket that asks every StopCheckMs waits one such period past the time it is given: asked
// to wait ms, it is given this, so that the wait lasts ms.
constexpr int SocketWaitFor(int ms)
{
    return ms > StopCheckMs ? ms - StopCheckMs : 0;
}

QString HexText(const QByteArray& bytes)
{
    return QStringLiteral("HEX(%1) ").arg(bytes.size()) + QString::fromLatin1(bytes.toHex().toUpper());
}

bool IsLineEndTerminator(const QByteArray& terminator)
{
    return terminator == "\r" || terminator == "\r\n";
}

// Ends the socket's wait or read in progress, and every later one, once stopping() holds:
// the socket looks every StopCheckMs, whatever the peer sends or withholds.
void StopSocketWhen(TUDPBlockSocket& socket, std::function<bool()> stopping)
{
    socket.SetHeartbeatRate(StopCheckMs);
    socket.OnHeartbeat = [&socket, stopping = std::move(stopping)](TObject*) {
        if (stopping())
            socket.SetStopFlag(true);
    };
}

// A text handed over, with the sender of the datagrams its lines came from.
struct TReceivedText {
    QByteArray Bytes;
    TVarSin Sender{};
};

// Reads one thread's texts from its socket, framed by a receive terminator. A line that
// outgrows MaximumLineLength is dropped up to and including its end, however many datagrams
// and reads that end takes to arrive, and the lines after it are read as any others. Each
// read ends within the time it is given, however the datagrams trickle in: a partial line
// then waits in the line buffer for its rest.
// Every text is one sender's: the reader keeps the sender of the bytes in the line buffer
// itself (a send between two reads points the socket's remote address elsewhere), and a line
// from another sender ends the text and starts the next one.
class TLineReader {
public:
    explicit TLineReader(TUDPBlockSocket& socket) : FSocket(socket) { FSocket.SetInterPacketTimeout(false); }

    // True while a line is ready to be handed over without waiting for the socket: one carried
    // from the last text, or a complete one in the line buffer.
    bool LineWaiting(const QByteArray& terminator) const
    {
        if (FCarried)
            return true;
        const QByteArray& waiting = FSocket.LineBuffer();
        if (terminator.isEmpty() || waiting.isEmpty())
            return false;
        if (IsLineEndTerminator(terminator))
            return waiting.contains('\r') || waiting.contains('\n');
        return waiting.contains(terminator);
    }

    // One text read after a datagram arrived; empty when nothing complete came. In the
    // framings with a terminator the first line may take firstWaitMs and each joined line
    // joinWaitMs; every line cut is joined, empty ones too, while mayJoinText allows (in the
    // CR modes at most MaximumJoins times). Complete lines are always handed over: a read
    // that times out on a partial line ends the joining and leaves that line in the line
    // buffer for the next datagram. Without a terminator the datagrams of a burst are joined
    // unchanged, each waited for firstWaitMs.
    TReceivedText Read(const QByteArray& terminator, int firstWaitMs, int joinWaitMs,
                       const std::function<bool(const QByteArray& text)>& mayJoinText)
    {
        TReceivedText text;
        bool haveLine = false;
        if (FCarried) {
            text.Bytes = *FCarried;
            text.Sender = FCarriedSender;
            FCarried.reset();
            haveLine = true;
        }
        if (terminator.isEmpty()) {
            FSkipping = false;
            FSkippedTail.clear();
            while (mayJoinText(text.Bytes) && FSocket.CanReadEx(SocketWaitFor(100))) {
                const QByteArray packet = Receive([&] { return FSocket.RecvPacket(firstWaitMs); });
                // An empty datagram (reported once) is no reason to stop collecting the burst.
                if (FSocket.LastError() != 0 && FSocket.LastError() != WSAECONNRESET)
                    break;
                if (!Join(text, haveLine, packet, QByteArray()))
                    break;
            }
            return text;
        }
        const bool lineEnds = IsLineEndTerminator(terminator);
        FSocket.SetConvertLineEnd(lineEnds);
        int joins = 0;
        for (bool first = true;; first = false) {
            if (!first && !mayJoinText(text.Bytes))
                break;
            if (haveLine) {
                if ((lineEnds && joins >= MaximumJoins) || !FSocket.CanReadEx(SocketWaitFor(10)))
                    break;
                ++joins;
            }
            const int waitMs = haveLine ? joinWaitMs : firstWaitMs;
            if (FSkipping && !SkipLongLineRest(terminator, lineEnds, waitMs))
                break;
            const QByteArray line = Receive([&] {
                return lineEnds ? FSocket.RecvString(waitMs) : FSocket.RecvTerminated(waitMs, terminator);
            });
            if (FSocket.LastError() == WSAENOBUFS) {
                FSkipping = true;
                continue;
            }
            if (FSocket.LastError() != 0 || !Join(text, haveLine, line, terminator))
                break;
        }
        return text;
    }

    // One datagram's bytes as a text of their own (the client's framing without a terminator).
    TReceivedText ReadPacket(int waitMs)
    {
        if (FCarried) {
            TReceivedText text{*FCarried, FCarriedSender};
            FCarried.reset();
            return text;
        }
        const QByteArray packet = Receive([&] { return FSocket.RecvPacket(waitMs); });
        return {packet, FBufferSender};
    }

private:
    // Runs one read of the socket from the line buffer's own sender, and keeps the sender of
    // what it read: that of a datagram it took, else still the line buffer's.
    QByteArray Receive(const std::function<QByteArray()>& read)
    {
        FSocket.SetRemoteSinAddress(FBufferSender);
        const QByteArray bytes = read();
        FBufferSender = FSocket.RemoteSin();
        return bytes;
    }

    // Adds what was just read to the text, after the terminator when the text holds a line.
    // What came from another sender is carried to the next text instead: false then.
    bool Join(TReceivedText& text, bool& haveLine, const QByteArray& piece, const QByteArray& terminator)
    {
        if (haveLine && !SameSocketAddress(text.Sender, FBufferSender)) {
            FCarried = piece;
            FCarriedSender = FBufferSender;
            return false;
        }
        if (haveLine)
            text.Bytes += terminator;
        else
            text.Sender = FBufferSender;
        text.Bytes += piece;
        haveLine = true;
        return true;
    }

    // Drops the next piece of an over-long line (what the line buffer holds, or the next
    // datagram). True once the line's end was in it: what follows the end is left in the
    // line buffer. The end is read there as an empty line's, so a CR LF pair split over two
    // datagrams still counts as one line end.
    bool SkipLongLineRest(const QByteArray& terminator, bool lineEnds, int waitMs)
    {
        const QByteArray data = FSkippedTail + Receive([&] { return FSocket.RecvPacket(waitMs); });
        if (FSocket.LastError() != 0)
            return false;
        qsizetype end = -1;
        if (lineEnds) {
            QByteArray lineEnd;
            end = FindLineBreak(data, lineEnd) - 1;
        } else {
            end = data.indexOf(terminator);
        }
        if (end < 0) {
            // A terminator of several bytes may begin at the end of this piece.
            FSkippedTail = lineEnds ? QByteArray() : data.right(terminator.size() - 1);
            return false;
        }
        FSkipping = false;
        FSkippedTail.clear();
        FSocket.SetLineBuffer(data.mid(end));
        if (lineEnds)
            FSocket.RecvString(0);
        else
            FSocket.RecvTerminated(0, terminator);
        return true;
    }

    TUDPBlockSocket& FSocket;
    bool FSkipping = false;
    QByteArray FSkippedTail;
    // The sender of the datagram the line buffer's bytes came from.
    TVarSin FBufferSender{};
    // A line (or datagram) read from another sender than its text's, with its sender: the
    // start of the next text.
    std::optional<QByteArray> FCarried;
    TVarSin FCarriedSender{};
};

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
    StopSocketWhen(socket, [this] { return Terminated() || F_STOP; });
    TLineReader reader(socket);

    Synchronize([&] {
        parent->SetStatus(bindError, bindErrorDesc);
        parent->SetActiveFlag(bindError == 0);
        parent->DoUDPStatus();
    });
    if (bindError != 0)
        return;

    while (!Terminated() && !F_STOP) {
        const QByteArray terminator = parent->ReceiveTerminator();
        // Lines left in the line buffer (past a text's 101 lines, or past its deadline) are
        // handed over at once, not with the next datagram.
        if (reader.LineWaiting(terminator) || socket.CanRead(SocketWaitFor(10))) {
            if (parent->UDPRxTimeout() < 1)
                parent->SetUDPRxTimeout(1);
            // A first line may take 500 ms and each joined one 5 ms; the other framings wait
            // UDPRxTimeout for each part.
            const bool lineEnds = IsLineEndTerminator(terminator);
            const int rxTimeout = parent->UDPRxTimeout();
            QElapsedTimer reading;
            reading.start();
            const TReceivedText text =
                reader.Read(terminator, lineEnds ? 500 : rxTimeout, lineEnds ? 5 : rxTimeout,
                            [&](const QByteArray&) { return !F_STOP && reading.elapsed() < ReadDeadlineMs; });
            const QByteArray& data = text.Bytes;
            if (!data.isEmpty()) {
                const QString hex = HexText(data);
                const QByteArray bytes = parent->UTF8() ? TQvUDPS::ConvertUTF8toWin1250(data) : data;
                const QString peerIP = socket.GetSinIP(text.Sender);
                const QString peerPort = QString::number(socket.GetSinPort(text.Sender));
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
                // The reply goes to the text's sender, wherever a send pointed the socket since.
                if (!reply.isEmpty()) {
                    socket.SetRemoteSinAddress(text.Sender);
                    socket.SendString(reply + terminator);
                }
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
    // Destruction terminates the thread, which then ends at once.
    StopSocketWhen(socket, [this] { return Terminated(); });
    TLineReader reader(socket);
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
    for (;;) {
        const QByteArray terminator = parent->ReceiveTerminator();
        // Every complete line received is handed over before the client ends.
        if (Terminated() || !(reader.LineWaiting(terminator) || socket.CanRead(SocketWaitFor(1000))))
            break;
        const TReceivedText text = terminator.isEmpty() ? reader.ReadPacket(ClientWaitMs)
                                                        : reader.Read(terminator, ClientWaitMs, ClientWaitMs, mayJoin);
        if (text.Bytes.isEmpty())
            continue;
        const QByteArray bytes = parent->UTF8() ? TQvUDPS::ConvertUTF8toWin1250(text.Bytes) : text.Bytes;
        const QString peerIP = socket.GetSinIP(text.Sender);
        const QString peerPort = QString::number(socket.GetSinPort(text.Sender));
        QByteArray reply;
        Synchronize([&] {
            parent->ClientPacketUDP = StringFromAnsi(bytes);
            parent->ClientPeerIP = peerIP;
            parent->ClientPeerPort = peerPort;
            parent->DoClientPacket();
            reply = AnsiFromString(parent->ClientResponse);
            parent->ClientResponse.clear();
        });
        if (!reply.isEmpty()) {
            socket.SetRemoteSinAddress(text.Sender);
            socket.SendString(reply + parent->SendTerminator());
        }
    }
}
