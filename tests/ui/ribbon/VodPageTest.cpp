// The ribbon page's model: the caption settings' notices, the page's toolbar list, the parent
// rules, the clone for the floating ribbon, and the key tips of the page and its groups.
#include "RibbonTestSupport.h"

#include "platform/gui/MessageBeep.h"
#include "platform/rtl/SysUtils.h"
#include "ui/ribbon/VodPage.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// ---- TVodPageCaption ------------------------------------------------------------------------

TEST(VodPageCaption, ChangedFiresForChangesAndForAnyHeightAndTellsHeightChanges)
{
    TVodPageCaption caption;
    std::vector<bool> notices;
    // The flag is read inside the notice because it only holds during the call: after the setters
    // have returned it is false again, as checked below.
    caption.OnChange = [&](TObject*) { notices.push_back(caption.FHeightUpdate); };
    caption.SetCaption("Wirelook");
    caption.SetCaption("Wirelook");
    EXPECT_EQ(notices, (std::vector<bool> {false}));
    notices.clear();
    // Setting the height it already has still gives a notice, but one that does not tell of a
    // height change.
    caption.SetHeight(caption.Height());
    caption.SetHeight(30);
    caption.SetVisible(false);
    caption.SetVisible(false);
    caption.SetIndent(100);
    caption.SetMinWidth(80);
    // In order: the same height (false), height 30 (true) and hiding (true), since hiding the
    // caption changes the height too. Hiding it again gives nothing. The last false is the one
    // notice that the indent and the minimum width give between them.
    EXPECT_EQ(notices, (std::vector<bool> {false, true, true, false}));
    EXPECT_FALSE(caption.FHeightUpdate);

    TVodPageCaption copy;
    copy.Assign(&caption);
    EXPECT_EQ(copy.Caption(), "Wirelook");
    EXPECT_EQ(copy.Height(), 30);
    EXPECT_FALSE(copy.Visible());
    EXPECT_EQ(copy.MinWidth(), 80);
}

// ---- The toolbar list -----------------------------------------------------------------------

struct PageForm {
    // A page straight on a form, with no pager. The form owns the page as well as being its
    // parent.
    PageForm()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 800, 300);
        Page = new TVodPage(Form);
        Page->SetParent(Form);
        Page->SetBounds(0, 0, 700, 100);
    }
    // Freeing the form takes the page with it, so the page is not freed here.
    ~PageForm() { Free(Form); }
    // A copy would free the same form a second time.
    PageForm(const PageForm&) = delete;
    PageForm& operator=(const PageForm&) = delete;
    TForm* Form;
    TVodPage* Page;
};

TEST(VodPage, NewPageDefaultsAndBadIndexes)
{
    PageForm f;
    EXPECT_TRUE(f.Page->TabVisible());
    EXPECT_TRUE(f.Page->TabEnabled());
    EXPECT_TRUE(f.Page->AutoPosition());
    EXPECT_EQ(f.Page->ImageIndex(), -1);
    EXPECT_EQ(f.Page->ShortCutHintPos(), shpBottom);
    EXPECT_EQ(f.Page->PageIndex(), -1);
    // An index outside the list gives null and does not raise, on an empty list as well as for a
    // negative index.
    EXPECT_EQ(f.Page->VodToolBars(0), nullptr);
    EXPECT_EQ(f.Page->VodToolBars(-1), nullptr);
    EXPECT_EQ(f.Page->AddVodToolBar(nullptr), -1);
    // Nothing to move: on an empty list the call has to return without touching anything.
    f.Page->MoveVodToolBar(0, 1);
    // The index is the page's place in its pager's list, so without a pager setting it has no
    // effect and it stays -1.
    f.Page->SetPageIndex(3);
    EXPECT_EQ(f.Page->PageIndex(), -1);
    EXPECT_EQ(f.Page->GetPageInset(), 0);
}

TEST(VodPage, CreatedAndAddedToolBarsBecomeRibbonGroups)
{
    PageForm f;
    TVodToolBar* made = f.Page->CreateVodToolBar();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Caption(), "Untitled");
    EXPECT_EQ(made->CaptionPosition(), cpBottom);
    EXPECT_EQ(made->CaptionAlignment(), taCenter);
    EXPECT_FALSE(made->ShowRightHandle());
    EXPECT_TRUE(made->PropertiesLoaded());
    // The page places its groups itself, 3 pixels in from the edges. The page is 100 high, which
    // leaves 100 - 2 * 3 = 94 for the group.
    EXPECT_EQ(made->Left(), 3);
    EXPECT_EQ(made->Top(), 3);
    EXPECT_EQ(made->Height(), 94);

    auto* dropped = new TVodToolBar(f.Form);
    // Setting the parent is enough to list the toolbar. That is why adding it afterwards is
    // refused with -1 and does not list it twice.
    dropped->SetParent(f.Page);
    EXPECT_EQ(f.Page->IndexOfVodToolBar(dropped), 1);
    EXPECT_EQ(f.Page->AddVodToolBar(dropped), -1);
    EXPECT_TRUE(dropped->PropertiesLoaded());
    // The margin of 3, the first group's width and a gap of 3 between the groups.
    EXPECT_EQ(dropped->Left(), made->Width() + 6);

    // Removing takes the toolbar off the page but does not free it, so it can be given the page as
    // parent again below.
    f.Page->RemoveVodToolBar(dropped);
    EXPECT_EQ(dropped->Parent(), nullptr);
    EXPECT_EQ(f.Page->VodToolBarCount(), 1);
    dropped->SetParent(f.Page);
    // A freed toolbar leaves the list by itself, and the one after it moves up to the margin.
    Free(made);
    EXPECT_EQ(f.Page->VodToolBarCount(), 1);
    EXPECT_EQ(f.Page->VodToolBars(0), dropped);
    EXPECT_EQ(dropped->Left(), 3);
}

TEST(VodPage, CollectVisibleToolBarsOrdersByLeftKeepingChildOrderForEqualLefts)
{
    PageForm f;
    // With automatic placing on, the page would overwrite the left positions the test sets.
    f.Page->SetAutoPosition(false);
    std::vector<TVodToolBar*> made;
    for (int left : {50, 10, 50, 30}) {
        auto* toolBar = new TVodToolBar(f.Form);
        toolBar->SetParent(f.Page);
        toolBar->SetLeft(left);
        made.push_back(toolBar);
    }
    made[3]->SetVisible(false);
    std::vector<TVodToolBar*> list;
    f.Page->CollectVisibleToolBars(list);
    // The lefts are 50, 10, 50 and a hidden 30. The 10 comes first, then the two 50s as they were
    // added, so the sort has to be stable. The hidden toolbar is left out.
    EXPECT_EQ(list, (std::vector<TVodToolBar*> {made[1], made[0], made[2]}));
    EXPECT_EQ(f.Page->VisibleToolBarCount(), 3);
    // This goes by child order and not by position: made[0] stands at 50 although made[1] is
    // further left.
    EXPECT_EQ(f.Page->FirstToolBar(false), made[0]);
}

TEST(VodPage, DockPanelsAndToolBarsAreInvalidParents)
{
    PageForm f;
    auto* panel = new TVodDockPanel(f.Form);
    panel->SetParent(f.Form);
    auto* toolBar = new TVodToolBar(f.Form);
    toolBar->SetParent(f.Form);
    // The list's type is spelled out because the two pointers differ in type and none could be
    // deduced from them.
    for (TWinControl* parent : std::initializer_list<TWinControl*> {panel, toolBar}) {
        try {
            f.Page->SetParent(parent);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Invalid Parent");
        }
        // The refused parent must leave the page where it was and not without a parent.
        EXPECT_EQ(f.Page->Parent(), f.Form);
    }
}

// ---- Pages of a pager: moves and the clone ---------------------------------------------------

// A pager with the pages A, B and C; A holds three groups.
struct ThreePages : PagerForm {
    ThreePages()
    {
        for (const char* caption : {"A", "B", "C"})
            Pager->AddVodPage(caption);
        for (const char* name : {"One", "Two", "Three"}) {
            auto* group = new TVodToolBar(Form);
            group->SetName(name);
            // The parent alone makes the group a member of page A, in the order of creation that
            // the clone test relies on.
            group->SetParent(Pager->VodPages(0));
            Groups.push_back(group);
        }
    }
    std::vector<TVodToolBar*> Groups;
};

TEST(VodPage, APageReadIntoAPagerBelongsToIt)
{
    PagerForm f;
    auto* read = new TVodPage(f.Form);
    // Between BeginLoading and Loaded the page counts as being read from a form. Only in that
    // state does setting the parent also link it to the pager and list it, as the second page
    // below shows.
    read->BeginLoading();
    read->SetParent(f.Pager);
    read->Loaded();
    EXPECT_EQ(read->VodToolBarPager(), f.Pager);
    EXPECT_EQ(f.Pager->IndexOfPage(read), 0);
    EXPECT_EQ(read->Parent(), f.Pager);
    // Outside reading the parent alone makes no link.
    auto* placed = new TVodPage(f.Form);
    placed->SetParent(f.Pager);
    EXPECT_EQ(placed->VodToolBarPager(), nullptr);
    EXPECT_EQ(f.Pager->IndexOfPage(placed), -1);
}

TEST(VodPage, ParentedOntoAnotherPageThePageMovesToItsPlace)
{
    ThreePages f;
    TVodPage* a = f.Pager->VodPages(0);
    TVodPage* b = f.Pager->VodPages(1);
    TVodPage* c = f.Pager->VodPages(2);
    // A page cannot hold another page, so this is taken as a move within the pager. C goes to A's
    // index 0 and the others shift up by one: A, B, C becomes C, A, B.
    c->SetParent(a);
    EXPECT_EQ(c->Parent(), f.Pager);
    EXPECT_EQ(f.Pager->VodPages(0), c);
    EXPECT_EQ(f.Pager->VodPages(1), a);
    EXPECT_EQ(f.Pager->VodPages(2), b);
    EXPECT_EQ(c->PageIndex(), 0);
    // The index is the page's place after the move: 2 puts C back at the end.
    c->SetPageIndex(2);
    EXPECT_EQ(f.Pager->VodPages(2), c);
}

TEST(VodPage, AMoveOntoAPageThePagerDoesNotListRaisesWithBothIndexes)
{
    ThreePages f;
    // The clone knows the pager but is not in its list, which makes it a page without a valid
    // index to move to.
    TVodPage* clone = f.Pager->VodPages(0)->CreateClone(f.Form);
    ASSERT_NE(clone, nullptr);
    TVodPage* b = f.Pager->VodPages(1);
    try {
        b->SetParent(clone);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // First the index of the page being moved, then that of the target: B is at 1 and the
        // clone is not listed, so -1.
        EXPECT_EQ(e.Message(), "Invalid Parent 1:-1");
    }
    // The move is refused before anything is changed, so B keeps both its parent and its place.
    EXPECT_EQ(b->Parent(), f.Pager);
    EXPECT_EQ(f.Pager->VodPages(1), b);
}

TEST(VodPage, AClonesTakesTheGroupsAndGivesThemBackInOrder)
{
    ThreePages f;
    TVodPage* a = f.Pager->VodPages(0);
    EXPECT_EQ(a->CreateClone(nullptr), nullptr);
    // Held through a QPointer because DestroyClone frees the clone, and the pointer then turns
    // null by itself.
    QPointer<TVodPage> clone = a->CreateClone(f.Form);
    ASSERT_FALSE(clone.isNull());
    EXPECT_EQ(a->Clone(), clone);
    // The link runs both ways, so each of the two finds the other.
    EXPECT_EQ(clone->Clone(), a);
    EXPECT_EQ(clone->Parent(), f.Form);
    EXPECT_EQ(clone->VodToolBarPager(), f.Pager);
    EXPECT_EQ(f.Pager->IndexOfPage(clone), -1);
    EXPECT_EQ(clone->Width(), a->Width());
    EXPECT_EQ(clone->Caption(), "A");
    ASSERT_EQ(clone->VodToolBarCount(), 3);
    for (int index = 0; index < 3; ++index) {
        // The groups themselves move over and are not copied: the same objects now have the clone
        // as their parent.
        EXPECT_EQ(clone->VodToolBars(index), f.Groups[size_t(index)]);
        EXPECT_EQ(f.Groups[size_t(index)]->Parent(), clone.data());
    }
    // The page keeps its list while the groups are away, although their parent is now the clone.
    EXPECT_EQ(a->VodToolBarCount(), 3);
    EXPECT_EQ(f.Groups[0]->Left(), 3);
    EXPECT_EQ(f.Groups[1]->Left(), f.Groups[0]->Width() + 6);
    // The page stops placing groups while the clone holds them. DestroyClone turns this on again.
    EXPECT_FALSE(a->AutoPosition());

    // Gives the groups back before the clone goes, as a parent that is freed would take its
    // children with it.
    a->DestroyClone();
    EXPECT_TRUE(clone.isNull());
    EXPECT_EQ(a->Clone(), nullptr);
    EXPECT_TRUE(a->AutoPosition());
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(a->VodToolBars(index), f.Groups[size_t(index)]);
        EXPECT_EQ(f.Groups[size_t(index)]->Parent(), a);
    }
}

// ---- Key tips of the groups -----------------------------------------------------------------

struct KeyTipPage : PageForm {
    // Two groups with one button each. One tip has two letters and the other has one, so a typed
    // letter can be a partial match, a full match or none.
    KeyTipPage()
    {
        Form->Show();
        for (const char* name : {"Left", "Right"}) {
            auto* group = new TVodToolBar(Form);
            group->SetName(name);
            group->SetParent(Page);
            Groups.push_back(group);
        }
        Paste = Button(Groups[0], "Paste", "PA");
        Copy = Button(Groups[1], "Copy", "C");
    }
    TVodGlowButton* Button(TVodToolBar* group, const QString& caption, const QString& tip)
    {
        auto* button = new TVodGlowButton(Form);
        button->SetCaption(caption);
        button->SetShortCutHint(tip);
        group->AddToolBarControl(button);
        return button;
    }
    std::vector<TVodToolBar*> Groups;
    TVodGlowButton* Paste;
    TVodGlowButton* Copy;
};

TEST(VodPage, AnUnmatchedKeyTipLetterBeepsOnceAndEndsTheMode)
{
    KeyTipPage f;
    int clicks = 0;
    f.Paste->OnClick = [&](TObject*) { ++clicks; };
    f.Page->ShowToolBarShortCutHints();
    EXPECT_TRUE(f.Page->ToolBarShortCutShowing());
    // The page holds the mouse capture while the tips show, and it has to be released when they
    // go.
    EXPECT_TRUE(f.Page->MouseCapture());

    // "P" starts "PA": the mode goes on without a beep.
    const int beeps = MessageBeepCount();
    // False only says that no button was pressed, so it does not tell whether the mode is still
    // on. A partial match and no match both return it.
    EXPECT_FALSE(f.Page->ProcessShortCutHintKey("P"));
    EXPECT_TRUE(f.Page->ToolBarShortCutShowing());
    EXPECT_EQ(MessageBeepCount(), beeps);
    // The call takes all the letters typed so far and not just the newest one.
    EXPECT_TRUE(f.Page->ProcessShortCutHintKey("PA"));
    EXPECT_EQ(clicks, 1);

    f.Page->ShowToolBarShortCutHints();
    EXPECT_FALSE(f.Page->ProcessShortCutHintKey("X"));
    EXPECT_FALSE(f.Page->ToolBarShortCutShowing());
    // An unmatched letter beeps once.
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    // The mode has already ended at this point, so hiding again has to be harmless.
    f.Page->HideToolBarShortCutHints();
    EXPECT_FALSE(f.Page->MouseCapture());
}

TEST(VodPage, ThePageInterfaceMatchesTheTypedLetters)
{
    KeyTipPage f;
    int clicks = 0;
    f.Copy->OnClick = [&](TObject*) { ++clicks; };
    IVodRibbonPage* page = f.Page;
    page->ShowToolBarShortCuts();
    EXPECT_TRUE(page->ToolBarShortCutShowing());
    // A small letter matches the tip "C", so case does not count.
    page->SetShortCutChars("c");
    EXPECT_TRUE(page->ProcessShortCutHintKeys());
    EXPECT_EQ(clicks, 1);
    page->HideToolBarShortCuts();
    EXPECT_FALSE(page->ToolBarShortCutShowing());
    // Hiding also drops the typed letters, or the next round would begin with the old ones in
    // front.
    EXPECT_TRUE(page->ShortCutChars().isEmpty());
}

TEST(VodPage, AMousePressOnThePageHidesTheGroupsKeyTips)
{
    KeyTipPage f;
    f.Page->ShowToolBarShortCutHints();
    // Close to the right edge, clear of the groups at the left, so that the press reaches the page
    // itself and not a group.
    QTest::mouseClick(f.Page, Qt::LeftButton, {}, QPoint(f.Page->Width() - 5, 50));
    EXPECT_FALSE(f.Page->ToolBarShortCutShowing());
}

// ---- Freeing while key tips or a compact popup show -----------------------------------------

// Key tips over the groups (or a group's compact popup) show on the active page of a pager;
// freeing the group, the page or the pager leaves no window and no pending message behind.
TEST(VodPage, FreeingAGroupThePageOrThePagerWhileKeyTipsOrAPopupShowLeavesNothingBehind)
{
    // Six rounds, two kinds of window by three freed objects, each on a new form because every
    // round destroys part of its own.
    for (const bool popup : {false, true})
        for (const char* freed : {"group", "page", "pager"}) {
            SCOPED_TRACE(std::string(popup ? "compact popup, " : "key tips, ") + freed);
            PagerForm f(800);
            f.Pager->SetAlign(alNone);
            f.Pager->SetBounds(0, 0, 800, 160);
            f.AddPages({"Home"});
            TVodPage* page = f.Pager->VodPages(0);
            f.Form->Show();
            QApplication::setActiveWindow(f.Form);
            ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form));
            QPointer<TVodToolBar> group = new TVodToolBar(f.Form);
            group->SetName(QStringLiteral("Clipboard"));
            group->SetParent(page);
            auto* button = new TVodGlowButton(f.Form);
            button->SetCaption(QStringLiteral("Paste"));
            button->SetShortCutHint(QStringLiteral("V"));
            button->SetAutoSize(true);
            group->AddToolBarControl(button);
            QPointer<QWidget> shown;
            if (popup) {
                // In compact mode the group shows one button, and a click on it opens the group's
                // contents in a popup.
                group->SetCompactMode(true);
                ASSERT_TRUE(group->IsCompact());
                group->CompactButton()->Click();
                shown = group->CompactWindow();
            } else {
                page->ShowToolBarShortCutHints();
                shown = button->ShortCutHintWindow();
            }
            ASSERT_FALSE(shown.isNull());
            ASSERT_TRUE(shown->isVisible());
            // Turns null if the page is freed, which tells the rounds where the page lives on from
            // the others.
            QPointer<TVodPage> pageAlive = page;
            // Compared as text: == on two char pointers would compare addresses.
            if (QLatin1String(freed) == QLatin1String("group"))
                Free(group.data());
            else if (QLatin1String(freed) == QLatin1String("page"))
                Free(page);
            else
                Free(f.Pager);
            EXPECT_TRUE(group.isNull());
            // The window may be freed or just hidden; either way nothing of it may stay on screen.
            EXPECT_TRUE(shown.isNull() || !shown->isVisible());
            if (pageAlive) {
                EXPECT_EQ(pageAlive->VodToolBarCount(), 0);
                // The group freed may be one whose tips were showing, so hiding must work without
                // it and still release the capture.
                pageAlive->HideToolBarShortCutHints();
                EXPECT_FALSE(pageAlive->MouseCapture());
            }
            // No control may be left as the holder of the capture, whichever object was freed.
            EXPECT_EQ(GetCaptureControl(), nullptr);
            // Posted hide notices and timers find nothing freed.
            QTest::qWait(20);
        }
}

} // namespace
