#include "programmers/UartUploadThreadU.h"

#include "link/blocksock.h"
#include "platform/rtl/CodePage.h"
#include "programmers/CheckWiFiThreadU.h"
#include "programmers/QvBootLoad.h"

#include <chrono>
#include <thread>

namespace {

constexpr int EmptyPollsToEnd = 6;
constexpr int ResultLooks = 31;

} // namespace

TUploadThread::TUploadThread(HWND parentWindow, std::shared_ptr<std::atomic<bool>> canClose)
    : TThread(true), FWindow(parentWindow), FCanClose(std::move(canClose))
{
    SetFreeOnTerminate(true);
    *FCanClose = false;
}

void TUploadThread::Delay(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TUploadThread::PostToParent(unsigned msg, const QString& text, qintptr number)
{
    PostTextMessage(FWindow, msg, text, number);
}

void TUploadThread::Execute()
{
    if (FWiFi)
        UdpPath();
    *FCanClose = true;
    PostToParent(WM_BLS_THREAD_END, QString(), 0);
}

void TUploadThread::UdpPath()
{
    try {
        TUDPBlockSocket socket;
        socket.CreateSocket();
        const QString local = FLocalIP.trimmed().isEmpty() ? QStringLiteral("0.0.0.0") : FLocalIP.trimmed();
        socket.Bind(local, QStringLiteral("0"));
        socket.SetTimeout(20000);
        socket.SetMulticastTTL(64);
        socket.EnableBroadcast(true);
        if (socket.LastError() != 0) {
            PostToParent(WM_BLS_STATUS, QStringLiteral("WiFi error # ") + socket.LastErrorDesc(), socket.LastError());
            PostToParent(WM_BLS_ACTION_STATUS, QString(), -1);
            return;
        }
        // The module list is this worker's only UDP action so far; the bootloader check and
        // upload will follow the set-up here.
        if (FModuleList)
            ModuleList(socket);
    } catch (const std::exception& error) {
        PostToParent(WM_BLS_STATUS, QStringLiteral("UDP Thread exception error: ") + QString::fromUtf8(error.what()),
                     -202);
    }
}

void TUploadThread::ModuleList(TUDPBlockSocket& socket)
{
    try {
        socket.Connect(QStringLiteral("255.255.255.255"), QStringLiteral("48899"));
        if (FPassword.trimmed().isEmpty())
            FPassword = DefaultWifiPassword();
        socket.SendString(AnsiFromString(FPassword));
        QStringList lines;
        QStringList addresses;

        int emptyPolls = 0;
        while (emptyPolls < EmptyPollsToEnd) {
            if (!socket.CanRead(100)) {
                ++emptyPolls;
                continue;
            }
            emptyPolls = 0;
            const QString packet = StringFromAnsi(socket.RecvPacket(1000));
            if (packet.isEmpty())
                continue;
            const QStringList fields = packet.split(QLatin1Char(','));
            if (fields.size() < 3)
                throw std::runtime_error("List index out of bounds (" + std::to_string(fields.size()) + ")");
            lines.append(fields[0] + QLatin1Char(',') + fields[2]);
            addresses.append(fields[0]);
        }

        auto results = std::make_shared<TWiFiQueryResults>();
        results->Slots.assign(size_t(addresses.size()), QString());
        for (int i = 0; i < addresses.size(); ++i) {
            auto* query = new TCheckWiFi(results, i);
            query->RemoteIP = addresses[i];
            query->RemotePort = QStringLiteral("48899");
            query->Password = FPassword;
            query->Start();
        }

        // With no address at all the whole wait runs too (about 3.1 s).
        bool missing = false;
        for (int look = 0; look < ResultLooks; ++look) {
            missing = false;
            for (size_t slot = 0; slot < results->Slots.size() && !missing; ++slot) {
                results->Lock.Enter();
                missing = results->Slots[slot].isEmpty();
                results->Lock.Leave();
            }
            if (!missing && !addresses.isEmpty())
                break;
            Delay(100);
        }
        if (missing || addresses.isEmpty()) {
            PostToParent(WM_BLS_STATUS, QStringLiteral("Get WiFi modules list - Timeout"), -200);
            return;
        }

        results->Lock.Enter();
        const std::vector<QString> answers = results->Slots;
        results->Lock.Leave();
        for (int k = 0; k < lines.size(); ++k) {
            if (answers[size_t(k)] == QLatin1String("error")) {
                lines[k] = QStringLiteral("error");
                continue;
            }
            const int comma = lines[k].indexOf(QLatin1Char(','));
            lines[k].insert(comma + 1, answers[size_t(k)]);
        }
        lines.removeAll(QStringLiteral("error"));
        lines.sort(Qt::CaseInsensitive);
        const QString text = lines.join(QStringLiteral("\r\n"));
        PostToParent(WM_BLS_WIFI_LIST, text, lines.size());
        PostToParent(WM_BLS_ACTION_STATUS, text, lines.size());
    } catch (const std::exception& error) {
        PostToParent(WM_BLS_STATUS,
                     QStringLiteral("GetWiFiModulesList Thread exception error: ") + QString::fromUtf8(error.what()),
                     -201);
    }
}
