#pragma once
// The floating ribbon tests' form: a pager with two pages, ribbon groups on them, shown and
// active, so that the collapsed pager can float its page.
#include "RibbonTestSupport.h"
#include "ui/ribbon/VodMinimizedRibbonWindow.h"
#include "ui/ribbon/VodPage.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QTest>

// A shown, active form whose pager has the pages Home (three ribbon groups) and Insert (one).
struct FloatingForm : PagerForm {
    FloatingForm()
    {
        AddPages({"Home", "Insert"});
        Home = Pager->VodPages(0);
        Insert = Pager->VodPages(1);
        for (const char* name : {"Clipboard", "Font", "Paragraph"})
            Groups.push_back(AddGroup(Home, name));
        AddGroup(Insert, "Tables");
        Form->Show();
        // Asked of the window system too, so that the tests also run on a real X server.
        Form->activateWindow();
        QApplication::setActiveWindow(Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
    }
    TVodToolBar* AddGroup(TVodPage* Page, const char* Name)
    {
        auto* group = new TVodToolBar(Form);
        group->SetName(QString::fromUtf8(Name));
        group->SetParent(Page);
        return group;
    }
    // The groups of Home are back on it, in their order.
    void ExpectGroupsHome() const
    {
        ASSERT_EQ(Home->VodToolBarCount(), int(Groups.size()));
        for (int i = 0; i < int(Groups.size()); ++i) {
            EXPECT_EQ(Home->VodToolBars(i), Groups[size_t(i)]);
            EXPECT_EQ(Groups[size_t(i)]->Parent(), Home);
        }
        EXPECT_EQ(Home->Clone(), nullptr);
    }
    TMinimizedRibbonWindow* Window() const { return Pager->MinimizedRibbonWindow(); }

    TVodPage* Home;
    TVodPage* Insert;
    std::vector<TVodToolBar*> Groups;
};
