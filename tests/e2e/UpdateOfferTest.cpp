// The update check after the main window's first show: the offer in status panel 2 against
// the update tests' local HTTP server, the quiet "current version" text otherwise.
#include "MainWindowFixture.h"
#include "UpdateServer.h"

#include "platform/rtl/FileVersion.h"
#include "update/WUpdate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Serves an INF file with a chosen version to the update check that a window's first show starts,
// and reads the outcome from status panel 2. The order matters: HOME, the server variable and the
// INF file are set before Open(), because the check begins with the window. Each test then pumps
// messages until panel 2 is no longer empty, which marks the end of the check. A newer version
// gives a blinking offer; an equal, older or unreachable one, or no server at all, gives the text
// in Current. ClosedPort supplies the unreachable case.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The port field is still zero here, so the system picks a free port, and getsockname reads
    // back which one it was. If either call fails, the result stays 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    // The socket was bound but never listened, and after the close the number is free again, so a
    // connection to it finds no server.
    close(fd);
    return port;
}

namespace {

class UpdateOffer : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The engine's folders (temporary files, its log) stay inside the test folder.
        FPreviousHome = qgetenv("HOME");
        qputenv("HOME", Folder().toUtf8());
        WriteFile(Folder() + QStringLiteral("/wirelook"), "program");
        ASSERT_TRUE(FServerRoot.isValid());
    }
    void TearDown() override
    {
        // The window goes first, so that nothing of it still runs when HOME points to the real
        // folder again.
        CloseWindow();
        qunsetenv("WIRELOOK_TEST_UPDATE_SERVER");
        qputenv("HOME", FPreviousHome);
        MainWindowFixture::TearDown();
    }
    void ServeVersion(const QString& version)
    {
        WriteFile(FServerRoot.path() + QStringLiteral("/Wirelook.INF"),
                  ("[update]\r\nnewversion=" + version + "\r\nlocalversion=" + Folder() + "/wirelook\r\n").toUtf8());
    }
    // Has to be called before Open(), as the window takes its update address from this variable.
    void PointAt(int port) { qputenv("WIRELOOK_TEST_UPDATE_SERVER", QByteArray("http://127.0.0.1:") + QByteArray::number(port)); }
    TVodOfficeStatusPanel* OfferPanel() const { return Form->StatusBar1->Panels()->GetItem(2); }

    QTemporaryDir FServerRoot;
    QByteArray FPreviousHome;
};

// This text also appears when the check fails, so by itself it does not prove that a server
// answered.
const QString Current = QStringLiteral("It's current version of Wirelook");

TEST_F(UpdateOffer, NewerVersionIsOfferedInPanelTwo)
{
    UpdateServer server(FServerRoot.path());
    ASSERT_NE(server.Port, 0);
    TFileVersion next = OwnFileVersion();
    // One build above the program's own version, so the offer is due whatever version the program
    // carries.
    ++next.Build;
    ServeVersion(VersionText(next));
    PointAt(server.Port);
    Open();
    EXPECT_EQ(Form->NetUpdate1->URL(),
              QStringLiteral("http://127.0.0.1:%1/download/kovix_updates/wirelook/Wirelook.INF").arg(server.Port));
    ASSERT_TRUE(PumpUntil([this] { return Panel(2) != QString(); }));
    EXPECT_EQ(Panel(2), QStringLiteral("<FONT color=\"#2244ff\"><B><blink>Click && get update: ver.") + VersionText(next) +
                            QStringLiteral("</blink></B></font>"));
    EXPECT_EQ(OfferPanel()->Style(), psHTML);
    EXPECT_EQ(OfferPanel()->AppearanceStyle(), psDark);
    EXPECT_TRUE(OfferPanel()->Button());
    EXPECT_TRUE(Boxes->Calls().empty());
    // The text blinks: the bar's 100 ms timer shows it in #2244ff for ticks 6 to 10 and in
    // the panel's background for ticks 0 to 5.
    const TRect rect = Form->StatusBar1->GetPanelRect(2);
    // Counts only pixels of exactly the offer's colour inside panel 2, so smoothed letter edges
    // are left out.
    auto offerPixels = [&] {
        Form->StatusBar1->repaint();
        const QImage image = Form->StatusBar1->grab().toImage();
        int count = 0;
        for (int y = rect.Top; y < rect.Bottom; ++y)
            for (int x = rect.Left; x < rect.Right; ++x)
                count += image.pixelColor(x, y) == QColor(0x22, 0x44, 0xff);
        return count;
    };
    // The ticks are made by hand and no messages are pumped between them, so the bar's own timer
    // cannot move the counter. The first loop runs until the counter wraps to 0, the second takes
    // six more steps to 6.
    while (Form->StatusBar1->TimerCount() != 0)
        Form->StatusBar1->WMTimer(0);
    EXPECT_EQ(offerPixels(), 0) << "blink off";
    while (Form->StatusBar1->TimerCount() != 6)
        Form->StatusBar1->WMTimer(0);
    EXPECT_GT(offerPixels(), 20) << "blink on";
    // The offer as a person sees it (a single "&").
    Form->grab().toImage().save(ArtifactsFolder() + QStringLiteral("/update-offer.png"));
}

TEST_F(UpdateOffer, EqualOlderOrUnreachableShowsTheCurrentVersionText)
{
    const TFileVersion own = OwnFileVersion();
    TFileVersion older = own;
    older.Major = 0;
    older.Minor = 0;
    const struct {
        const char* Name;
        QString Version; // empty: the port is closed
    } cases[] = {{"equal", VersionText(own)}, {"older", VersionText(older)}, {"closed port", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared outside the branch so that the server lives until the window is closed at the
        // end of the round.
        std::unique_ptr<UpdateServer> server;
        if (c.Version.isEmpty()) {
            PointAt(ClosedPort());
        } else {
            server = std::make_unique<UpdateServer>(FServerRoot.path());
            ASSERT_NE(server->Port, 0);
            ServeVersion(c.Version);
            PointAt(server->Port);
        }
        Open();
        ASSERT_TRUE(PumpUntil([this] { return Panel(2) != QString(); }));
        EXPECT_EQ(Panel(2), Current);
        EXPECT_EQ(OfferPanel()->AppearanceStyle(), psLight);
        if (!c.Version.isEmpty()) {
            // A later show asks nothing, whatever the server now holds.
            TFileVersion next = own;
            ++next.Build;
            ServeVersion(VersionText(next));
            Form->Hide();
            Form->Show();
            WaitPumpingMessages(200);
            EXPECT_EQ(Panel(2), Current);
        }
        // The check belongs to a window's first show, so each case needs a new window.
        CloseWindow();
    }
}

TEST_F(UpdateOffer, WithoutAServerTheCheckEndsQuietly)
{
    qunsetenv("WIRELOOK_TEST_UPDATE_SERVER");
    Open();
    EXPECT_EQ(Form->NetUpdate1->URL(), QString()) << "the build's default server is empty";
    ASSERT_TRUE(PumpUntil([this] { return Panel(2) != QString(); }));
    EXPECT_EQ(Panel(2), Current);
    EXPECT_TRUE(Boxes->Calls().empty());
}

} // namespace
