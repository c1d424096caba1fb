#include "programmers/CheckWiFiThreadU.h"

#include "link/blocksock.h"
#include "platform/rtl/CodePage.h"
#include "programmers/QvBootLoad.h"

namespace {

constexpr int AnswerWaitMs = 2000;

// A module answer that cannot be read (too few fields).
struct TooFewFields {};

// The fields of an "+ok=" answer after its first "=", split at ",".
QStringList OkFields(const QString& answer)
{
    const QString values = answer.mid(answer.indexOf(QLatin1Char('=')) + 1);
    if (values.isEmpty())
        throw TooFewFields{};
    return values.split(QLatin1Char(','));
}

} // namespace

TCheckWiFi::TCheckWiFi(std::shared_ptr<TWiFiQueryResults> results, int index)
    : TThread(true), FResults(std::move(results)), FIndex(index)
{
    SetFreeOnTerminate(true);
}

TCheckWiFi::~TCheckWiFi()
{
    EndBeforeDestruction();
}

QString TCheckWiFi::WithoutWhiteSpace(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

QString TCheckWiFi::Query()
{
    TUDPBlockSocket socket;
    socket.CreateSocket();
    socket.Bind(QStringLiteral("0.0.0.0"), QStringLiteral("0"));
    socket.SetTimeout(20000);
    socket.SetMulticastTTL(64);
    socket.EnableBroadcast(true);
    const QString error = QStringLiteral("error");

    socket.Connect(RemoteIP, RemotePort);
    socket.SendString(AnsiFromString(Password));
    if (!socket.CanRead(AnswerWaitMs))
        return error;
    if (!StringFromAnsi(socket.RecvPacket(AnswerWaitMs)).contains(RemoteIP))
        return error;

    socket.SendString("+ok");
    if (socket.CanRead(AnswerWaitMs))
        socket.RecvPacket(AnswerWaitMs);

    const auto ask = [&socket](const QByteArray& request) {
        socket.SendString(request);
        if (!socket.CanRead(AnswerWaitMs))
            return QString();
        return WithoutWhiteSpace(StringFromAnsi(socket.RecvPacket(AnswerWaitMs)));
    };
    if (ask("AT+\r") != QLatin1String("+ok"))
        return error;
    if (ask("AT+CID\r") != QLatin1String("+ok=KOVIX"))
        return error;
    const QString netp = ask("AT+NETP=?\r");
    if (!netp.startsWith(QLatin1String("+ok=")))
        return error;
    const QStringList network = OkFields(netp);
    if (network.size() < 3)
        throw TooFewFields{};
    QString info = network[2] + QLatin1Char(',') + network[0] + QLatin1Char(',') + network[1] + QLatin1Char(',');

    // The speed is read at once, without waiting for the socket first.
    socket.SendString("AT+UART\r");
    const QString uart = WithoutWhiteSpace(StringFromAnsi(socket.RecvPacket(AnswerWaitMs)));
    if (!uart.startsWith(QLatin1String("+ok=")))
        return error;
    return info + OkFields(uart).at(0) + QLatin1Char(',');
}

void TCheckWiFi::Execute()
{
    QString result;
    bool delivered = true;
    try {
        result = Query();
    } catch (...) {
        // A module whose answers cannot be read: a list gets nothing from it (the list then
        // times out); a connection check reports it as not connected, so the window does not
        // wait for an answer that never comes.
        delivered = false;
    }
    if (FIndex < 0) {
        const bool accepted = delivered && result != QLatin1String("error");
        PostMessage(Window, WM_WIFI_CONNECTED, 0, accepted ? 1 : 0);
        return;
    }
    if (!delivered || !FResults)
        return;
    FResults->Lock.Enter();
    if (FIndex < int(FResults->Slots.size()))
        FResults->Slots[size_t(FIndex)] = result;
    FResults->Lock.Leave();
}
