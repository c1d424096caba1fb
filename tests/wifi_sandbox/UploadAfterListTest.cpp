// A firmware upload over WiFi right after a module list whose slow module's query outlives
// the list: the late query writes only to its own result block, and the upload, a new worker
// of the same component, runs beside it undisturbed. Runs only inside run-in-sandbox (the
// list broadcasts).
#include "e2e/MainWindowFixture.h"

#include "platform/gui/StdCtrls.h"
#include "programmers/QvBootLoad.h"
#include "programmers/mxStorage.h"
#include "ui/controls/VodGlowButton.h"
#include "wifi_sandbox/SandboxSupport.h"

namespace {

using UploadAfterListSandbox = SandboxWindowFixture;

TEST_F(UploadAfterListSandbox, AnUploadRightAfterAListWithALateQueryFillsTheFlash)
{
    auto slow = ModuleAt("127.0.0.23", 8899);
    slow->Udp()->SetSlow(true);
    Board = ModuleAt("127.0.0.20", 8898);
    Board->Udp()->SetAnswerOk(true);
    WriteFile(IniPath(), "[set]\r\nuse_wifi=1\r\nremote_ip=127.0.0.20\r\nremote_port=8898\r\n");
    Open();
    FireFtdiScan();
    ASSERT_TRUE(PumpUntil([this] { return Panel(0) == WiFiLinkPanelText(); }, 8000)) << "no WiFi link";
    ASSERT_TRUE(WaitForRequests("ATI1", 1, 5000));

    const QByteArray image(300, char(0x5A));
    const QString path = Folder() + QStringLiteral("/image.bin");
    WriteFile(path, image);
    Form->mxStorage1->ItemByName(QStringLiteral("08_WIRELOOK_m32.bin"))->LoadFromFile(path);

    std::vector<QString> statuses;
    RecordBootloadStatuses(statuses);
    Form->Button4Click(Form);
    ASSERT_TRUE(PumpUntil([this] { return !Form->QvBootload1->Busy(); }, 8000));
    ASSERT_EQ(statuses, std::vector<QString>{QStringLiteral("Get WiFi modules list - Timeout")})
        << "the slow module's query outlived the list";
    const size_t slowRequests = slow->Transcript().size();

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 20000))
        << Form->lbUploadStat1->Caption().toStdString();
    // The board takes the last datagrams after the worker sent them.
    ASSERT_TRUE(PumpUntil([this] { return !Board->InBootloader(); }));
    const std::vector<uint8_t> flash = Board->Flash();
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(flash.data()), 384) == image + QByteArray(84, char(0xFF)));
    EXPECT_TRUE(Board->BootViolations().empty());
    // The late query went on asking after the list had ended, and ends on its own (its last
    // request is "AT+UART").
    EXPECT_TRUE(PumpUntil([&] { return slow->Transcript().size() > slowRequests; }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return slow->Transcript().back().line == "AT+UART\r"; }, 8000));
    WaitPumpingMessages(1000);
}

} // namespace
