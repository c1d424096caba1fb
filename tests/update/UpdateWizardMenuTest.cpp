// The wizard window's what's-new and licence memos pop their menus on a right click (and on
// the menu key); "View in Notepad" saves the memo's text into the engine's temporary folder
// and opens that file.
#include "update/WUpdate.h"
#include "update/WUpdateWiz.h"
#include "update/WuWizForm.h"

#include "platform/gui/ComCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Classes.h"

#include "support/FileBytes.h"
#include "support/MenuTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Drives one wizard window through a table of three cases. Each activates a page, focuses its
// memo, opens the popup by mouse or by key and triggers the menu's single item. A recording shell
// service takes the place of the current one, so the path handed over for opening is compared as
// text, and the saved file is then read back from disk. The cases share engine, shell and window.
TEST(UpdateWizardWindow, MemosOpenTheirViewInNotepadMenus)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    TNetUpdate engine(nullptr);
    // With the Windows temporary folder off, the memos are saved into this test's own folder, so
    // the expected path is that folder plus the file name.
    engine.SetUseWinTempDir(false);
    engine.SetTempDirectory(temp.path() + QStringLiteral("/"));
    auto shell = std::make_shared<RecordingShellService>();
    const std::shared_ptr<ShellService> previous = SetShellService(shell);
    TNetUpdateWizard component(nullptr);
    TWUWIZ* w = BuildWUWIZ(nullptr);
    component.InitLanguage(w, nullptr);
    w->SetNetUpdate(&engine);
    // The check gives the items their texts.
    w->ViewinNotepad1->SetCaption(w->WhatsNewPopupText);
    w->ViewinNotepad2->SetCaption(w->LicensePopupText);
    // The text goes in with bare line feeds and is expected on disk with CRLF after every line,
    // the last one included.
    w->WhatsNewMemo->Lines()->SetText(QStringLiteral("Faster scans\nA longer chip list"));
    w->EULAMemo->Lines()->SetText(QStringLiteral("Use it well"));
    w->Show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    const struct {
        const char* Name;
        TTabSheet* Page;
        TMemo* Memo;
        bool Key;
        const char* File;
        const char* Content;
    } cases[] = {
        {"what's new, right click", w->TabSheet3, w->WhatsNewMemo, false, "whatsnew.txt", "Faster scans\r\nA longer chip list\r\n"},
        {"licence, right click", w->TabSheet4, w->EULAMemo, false, "eula.txt", "Use it well\r\n"},
        {"licence, menu key", w->TabSheet4, w->EULAMemo, true, "eula.txt", "Use it well\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        shell->URLs.clear();
        w->PageControl1->SetActivePage(c.Page);
        c.Memo->SetFocus();
        MenuWatch watch;
        // The action has to be set before the click or key, because the menu has already come and
        // gone when the next statement counts it.
        watch.Act = [](QMenu* menu) { MenuWatch::Trigger(menu, QStringLiteral("View in Notepad")); };
        if (c.Key)
            QTest::keyClick(w->windowHandle(), Qt::Key_Menu);
        else
            QTest::mouseClick(w->windowHandle(), Qt::RightButton, Qt::NoModifier, c.Memo->mapTo(w, QPoint(40, 30)));
        ASSERT_EQ(watch.Menus.size(), 1u);
        EXPECT_EQ(watch.Menus[0].Name, c.Memo == w->WhatsNewMemo ? QStringLiteral("PopupMenu1") : QStringLiteral("PopupMenu2"));
        EXPECT_EQ(watch.Menus[0].Items, QStringList {QStringLiteral("View in Notepad")});
        QCoreApplication::processEvents();
        const QString file = temp.path() + QStringLiteral("/") + QString::fromUtf8(c.File);
        EXPECT_EQ(shell->URLs, QStringList {file});
        EXPECT_EQ(ReadAll(file), QByteArray(c.Content));
    }
    // The engine is a local, so the window lets go of it before being freed; the previous shell
    // service then returns for later tests.
    w->SetNetUpdate(nullptr);
    Free(w);
    SetShellService(previous);
}
