// Replies over the WiFi module's data port that are not what a bootloader sends: each upload
// ends with its status and the action end, within the worker's own bounds (the information
// wait is 2 s plus 1 s), and with no crash or hang.
#include "programmers/QvBootLoad.h"
#include "support/PumpUntil.h"
#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/UdpModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QByteArray TestImage(int size)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image += char((i * 5 + 7) & 0xFF);
    return image;
}

// A fresh board behind its module, a component connected to it, and what the component
// reported during one upload: "info:<action>:<page>", "start:<size>", "progress:<percent>",
// "ok", "status:<text>:<code>", "end:<action>:<status>".
class UdpUpload {
public:
    explicit UdpUpload(const std::function<void(fakeboard::FakeBoard&)>& arrange)
    {
        std::string error;
        EXPECT_TRUE(board.StartUdp(fakeboard::UdpModuleOptions{}, &error)) << error;
        module = board.Udp();
        module->SetAnswerOk(true);
        boot.SetUseKOVIX_WIFI(true);
        boot.SetRemoteIP(QString::fromStdString(module->Address()));
        boot.SetRemotePort(QString::number(module->DataPort()));
        boot.SetWiFiActive(true);
        connected = PumpUntil([this] { return boot.WiFiActive(); }, 5000);
        arrange(board);
        boot.OnInfoBLS = [this](TObject*, const TBLSINFO& info, TMBaction action, bool&) {
            events.push_back(QStringLiteral("info:%1:%2").arg(int(action)).arg(info.PageSize));
        };
        boot.OnUploadStart = [this](TObject*, int size) { events.push_back(QStringLiteral("start:%1").arg(size)); };
        boot.OnUploadProgress = [this](TObject*, const QString&, int percent) {
            events.push_back(QStringLiteral("progress:%1").arg(percent));
        };
        boot.OnUploadOK = [this](TObject*) { events.push_back(QStringLiteral("ok")); };
        boot.OnStatus = [this](TObject*, const QString& text, int code) {
            events.push_back(QStringLiteral("status:%1:%2").arg(text).arg(code));
        };
        boot.OnActionEnd = [this](TObject*, TMBaction action, int status) {
            events.push_back(QStringLiteral("end:%1:%2").arg(int(action)).arg(status));
            ended = true;
        };
    }

    // Uploads image; false when the action did not end within timeoutMs.
    bool Upload(const QByteArray& image, int timeoutMs)
    {
        boot.SetWsadBIN(image);
        boot.UploadBIN();
        return PumpUntil([this] { return ended && boot.QvBootCanClose(); }, timeoutMs);
    }

    QByteArray Flash(int size) const
    {
        const std::vector<uint8_t> flash = board.Flash();
        return QByteArray(reinterpret_cast<const char*>(flash.data()), std::min<int>(size, int(flash.size())));
    }

    fakeboard::FakeBoard board;
    fakeboard::UdpModule* module = nullptr;
    TQvBootload boot{nullptr};
    bool connected = false;
    std::vector<QString> events;
    bool ended = false;
};

void SetInfo(fakeboard::FakeBoard& board, std::string info)
{
    fakeboard::BootloaderOptions options = board.Bootloader();
    options.info = std::move(info);
    board.SetBootloader(options);
}

struct HostileCase {
    const char* name;
    std::function<void(fakeboard::FakeBoard&)> arrange;
};

TEST(BootloadUdpHostile, BadInformationRepliesEndAsABadPageSize)
{
    const HostileCase cases[] = {
        {"information without its terminator",
         [](fakeboard::FakeBoard& b) { SetInfo(b, "\r\n&128,0x7E00,atmega32,11059200,1\r\n"); }},
        {"two megabytes of junk for information", [](fakeboard::FakeBoard& b) { SetInfo(b, std::string(2 << 20, 'J')); }},
        {"information with its fields missing", [](fakeboard::FakeBoard& b) { SetInfo(b, "&abc*"); }},
        // An empty datagram reads as a closed peer, which ends the information read.
        {"an empty datagram before every reply", [](fakeboard::FakeBoard& b) { b.Udp()->SetEmptyBeforeReply(true); }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        UdpUpload upload(c.arrange);
        ASSERT_TRUE(upload.connected);
        ASSERT_TRUE(upload.Upload(TestImage(300), 15000));
        EXPECT_EQ(upload.events, (std::vector<QString>{QStringLiteral("status:ERROR - Bad PageSize from BLS []:-101"),
                                                       QStringLiteral("end:2:-1")}));
        EXPECT_EQ(upload.board.PagesWritten(), 0);
    }
}

// Before a "@", an empty datagram is a missed mark like a time-out, not a lost module: the
// upload goes on with the "@" that follows it.
TEST(BootloadUdpHostile, AnEmptyDatagramBeforeEachReadyMarkIsOnlyAMiss)
{
    UdpUpload upload([](fakeboard::FakeBoard& b) {
        fakeboard::BootloaderOptions options = b.Bootloader();
        options.emptyBeforeAt = true;
        b.SetBootloader(options);
    });
    ASSERT_TRUE(upload.connected);
    const QByteArray image = TestImage(300);
    ASSERT_TRUE(upload.Upload(image, 15000));
    // Datagrams carry no acknowledgement: the board takes the last page and the end byte
    // after the worker sent them.
    ASSERT_TRUE(PumpUntil([&] { return !upload.board.InBootloader(); }));
    EXPECT_EQ(upload.events, (std::vector<QString>{QStringLiteral("info:2:128"), QStringLiteral("start:384"),
                                                   QStringLiteral("progress:33"), QStringLiteral("progress:66"),
                                                   QStringLiteral("progress:100"), QStringLiteral("ok"),
                                                   QStringLiteral("end:2:0")}));
    EXPECT_TRUE(upload.Flash(384) == image + QByteArray(84, char(0xFF)));
    EXPECT_TRUE(upload.board.BootViolations().empty());
}

} // namespace
