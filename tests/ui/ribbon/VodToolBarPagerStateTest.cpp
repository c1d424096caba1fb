// The collapsed ribbon: heights with and without the quick access toolbar below, the floating
// page shown from the tabs and every way it ends, the state saved in the registry store and in
// an INI file (bad values, storage errors), and the Ctrl+F1 key hook.
#include "FloatingRibbonFixture.h"
#include "platform/core/Application.h"
#include "platform/core/Timer.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "support/PersistenceStoreTest.h"
#include "ui/ribbon/VodMinimizedRibbonWindow.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/ToolBarTestSupport.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarPersistence.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Integer division, so an odd sum drops its half. A tab that has no rectangle reports -1 on every
// side, which gives (-1, -1), a point outside the pager.
TPoint Centre(const TRect& R)
{
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// Calls the pager's own mouse handlers for a whole click, without queued events, so the result can
// be checked on the next line. The point is worked out once, before the press, so press and
// release hit the same spot even if the press changes what is shown.
void ClickTab(TVodToolBarPager* Pager, int Index)
{
    const TPoint p = Centre(Pager->GetTabRect(Index));
    Pager->MouseDown(mbLeft, ssLeft, p.X, p.Y);
    Pager->MouseUp(mbLeft, 0, p.X, p.Y);
}

// The height of a collapsed pager without the toolbar below: caption bar and tab row.
int CollapsedHeight(const TVodToolBarPager* Pager)
{
    // Both heights are read from the pager instead of being written as numbers. Unscaled and
    // without an application button they are 26 + 26 = 52, the same line where the page area
    // starts on an expanded pager.
    return Pager->Caption()->Height() + Pager->TabSettings()->Height();
}

// The registry store opens the section as a subkey below this key, under HKEY_CURRENT_USER; in an
// INI file the same section is a heading.
const QString RegistryKey = QStringLiteral("Software\\WirelookTests\\PagerState");
const QString Section = QStringLiteral("Ribbon");

// The pager keeps its state under Section of Key in that store.
void Persist(TVodToolBarPager* Pager, TPersistenceLocation Location, const QString& Key)
{
    TPersistence* settings = Pager->Persistence();
    settings->SetLocation(Location);
    settings->SetKey(Key);
    settings->SetSection(Section);
    // Switched on after location, key and section together name one store. With the key, the
    // section or this switch missing, the pager neither saves nor loads.
    settings->SetEnabled(true);
}

// ---- Collapsing --------------------------------------------------------------------------

TEST(VodToolBarPagerState, CollapsingAndExpandingGiveTheHeightBackAndFireOnceEach)
{
    PagerForm f;
    f.AddPages({"Home", "Insert"});
    TVodToolBarPager* pager = f.Pager;
    int collapses = 0;
    int expansions = 0;
    pager->OnCollaps = [&](TObject* Sender) {
        EXPECT_EQ(Sender, pager);
        ++collapses;
    };
    pager->OnExpand = [&](TObject*) { ++expansions; };
    // Taken before collapsing, because Height changes with the state; these two values are what
    // Expand has to bring back.
    const int expanded = pager->Height();
    const QRect page = pager->VodPages(0)->BoundsRect();

    pager->Collaps();
    EXPECT_FALSE(pager->Expanded());
    EXPECT_EQ(pager->Height(), CollapsedHeight(pager));
    // While collapsed, the pager remembers the height to return to apart from its current Height.
    EXPECT_EQ(pager->ExpandedHeight(), expanded);
    // The page keeps its size for the floating ribbon.
    EXPECT_EQ(pager->VodPages(0)->BoundsRect(), page);
    // Collapsing twice must do nothing the second time: no second event, and the collapsed height
    // must not replace the remembered one. The height check after Expand would show that mistake.
    pager->Collaps();
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(pager->Height(), CollapsedHeight(pager));

    pager->Expand();
    EXPECT_TRUE(pager->Expanded());
    EXPECT_EQ(pager->Height(), expanded);
    EXPECT_EQ(pager->VodPages(0)->BoundsRect(), page);
    // The same rule the other way: expanding an expanded pager fires no event, so both counters
    // end at 1.
    pager->Expand();
    EXPECT_EQ(expansions, 1);
    EXPECT_EQ(collapses, 1);
}

TEST(VodToolBarPagerState, TheQuickAccessToolBarBelowAddsItsHeightCollapsedOrNot)
{
    PagerForm f;
    f.AddPages({"Home"});
    TVodToolBarPager* pager = f.Pager;
    auto* qat = new TVodQuickAccessToolBar(f.Form);
    // The form owns the toolbar, but it is the parent that makes it this pager's quick access
    // toolbar.
    qat->SetParent(pager);
    // Measured with the toolbar already attached but still in the caption bar, where it adds
    // nothing to the height.
    const int expanded = pager->Height();
    const int qatHeight = pager->GetQATHeight();
    ASSERT_GT(qatHeight, 0);
    ASSERT_FALSE(pager->ShowQATBelow());

    pager->SetShowQATBelow(true);
    EXPECT_TRUE(pager->ShowQATBelow());
    EXPECT_TRUE(qat->FullSize());
    EXPECT_EQ(pager->Height(), expanded + qatHeight);
    // Setting the same value again must not add the height a second time, which would give
    // expanded + 2 * qatHeight.
    pager->SetShowQATBelow(true);
    EXPECT_EQ(pager->Height(), expanded + qatHeight);

    pager->Collaps();
    EXPECT_EQ(pager->Height(), CollapsedHeight(pager) + qatHeight);
    pager->Expand();
    EXPECT_EQ(pager->Height(), expanded + qatHeight);

    // Hiding and showing the toolbar below shrinks and grows the pager.
    qat->SetVisible(false);
    EXPECT_EQ(pager->Height(), expanded);
    qat->SetVisible(true);
    EXPECT_EQ(pager->Height(), expanded + qatHeight);

    // The toolbar is visible again at this point, so moving it up must take its height off exactly
    // once and bring back the first measured height.
    pager->SetShowQATBelow(false);
    EXPECT_FALSE(qat->FullSize());
    EXPECT_EQ(pager->Height(), expanded);
}

// ---- The floating page -------------------------------------------------------------------

TEST(VodToolBarPagerState, ATabPressOnTheCollapsedRibbonFloatsTheActivePageBelowTheTabs)
{
    FloatingForm f;
    TVodToolBarPager* pager = f.Pager;
    // Read while the ribbon is expanded; the floating copy is checked against this size.
    const QRect page = f.Home->BoundsRect();
    pager->Collaps();
    ClickTab(pager, 0);
    TMinimizedRibbonWindow* window = f.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pager->IsFloatingRibbonShowing());
    EXPECT_TRUE(pager->FloatingRibbonShowing());
    EXPECT_EQ(window->Name(), "Pager_RibbonWindow");
    EXPECT_EQ(window->VodToolBarPager(), pager);
    // The window's own colour shows where the page leaves it uncovered, so it works as the page's
    // border: 2 pixels at the left, 1 at the right and 3 at the bottom.
    EXPECT_EQ(window->Color(), pager->CurrentToolBarStyler()->PagerCaption()->BorderColor());
    TVodPage* clone = window->VodPage();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Parent(), window);
    // The page on the ribbon keeps a link to its floating copy, and the groups are moved over to
    // that copy while it shows.
    EXPECT_EQ(f.Home->Clone(), clone);
    EXPECT_EQ(clone->BoundsRect(), QRect(2, 0, page.width(), page.height()));
    // The window starts 2 pixels left of the page area because the page sits 2 pixels inside it,
    // so the page floats exactly below its place on the ribbon. A page of 592 by 92 gives a window
    // of 595 by 95.
    const TPoint at = pager->ClientToScreen(TPoint {pager->GetPageRect().Left - 2, pager->GetTabsArea().Bottom});
    EXPECT_EQ(window->BoundsRect(), QRect(at.X, at.Y, page.width() + 3, page.height() + 3));
    // The groups keep taking the pager's styler there.
    for (TVodToolBar* group : f.Groups) {
        EXPECT_EQ(group->Parent(), clone);
        EXPECT_TRUE(group->ParentStyler());
    }

    // A second press hides it, the groups back home in order (clicks counted apart, not a
    // double click).
    pager->DblClickTimer()->Timer();
    ClickTab(pager, 0);
    EXPECT_EQ(f.Window(), nullptr);
    EXPECT_FALSE(pager->IsFloatingRibbonShowing());
    f.ExpectGroupsHome();

    // Another tab floats its own page.
    pager->DblClickTimer()->Timer();
    ClickTab(pager, 1);
    ASSERT_NE(f.Window(), nullptr);
    EXPECT_EQ(f.Window()->VodPage(), f.Insert->Clone());
    // One press on an inactive tab does both things: it selects the page and floats it.
    EXPECT_EQ(pager->ActivePageIndex(), 1);

    // A page added while collapsed takes the expanded page size too.
    pager->FreeFloatingRibbon();
    pager->AddVodPage(QStringLiteral("View"));
    EXPECT_EQ(pager->VodPages(2)->BoundsRect(), page);

    // Expanded, nothing floats.
    pager->FreeFloatingRibbon();
    pager->Expand();
    // The call is ignored on an expanded pager, since the page is then already shown on the ribbon
    // and must not be in two places.
    pager->ShowFloatingRibbon();
    EXPECT_FALSE(pager->IsFloatingRibbonShowing());
}

TEST(VodToolBarPagerState, APressWithTwoClicksCountedKeepsTheFloatingPage)
{
    FloatingForm f;
    TVodToolBarPager* pager = f.Pager;
    // Switched off so that this run of quick clicks toggles just the floating page and is not
    // taken as a double click on the tab.
    pager->SetHidePagesOnDblClick(false);
    pager->Collaps();
    ClickTab(pager, 0); // shows; the release counts 1
    ClickTab(pager, 0); // hides; 2
    EXPECT_EQ(f.Window(), nullptr);
    ClickTab(pager, 0); // shows; 3
    ASSERT_GE(pager->ClickCount(), 2);
    // The double click timer is not fired between these clicks, so the count has grown to 3. From
    // two counted clicks on, a press on the tab of a showing page leaves it up instead of hiding
    // it.
    ClickTab(pager, 0);
    EXPECT_TRUE(pager->IsFloatingRibbonShowing());
}

TEST(VodToolBarPagerState, EveryEndOfTheFloatingPageGivesTheGroupsBack)
{
    struct Case {
        const char* name;
        // Takes the form as an argument because each case gets a new one, built inside the loop.
        std::function<void(FloatingForm&)> end;
        int asked; // how often OnFloatingRibbonHide is asked
    };
    const std::vector<Case> cases {
        {"HideFloatingRibbon", [](FloatingForm& f) { f.Pager->HideFloatingRibbon(); }, 1},
        {"a page change", [](FloatingForm& f) { f.Pager->SetActivePageIndex(1); }, 0},
        {"expanding", [](FloatingForm& f) { f.Pager->Expand(); }, 1},
        {"Qt closing it",
            [](FloatingForm& f) {
                // Closing goes through Qt and not through the pager. Events are then processed so
                // that work posted by the close is done before the checks look for the window.
                f.Window()->close();
                QApplication::processEvents();
            },
            0},
        {"the hide timer", [](FloatingForm& f) { f.Window()->HideTimer()->Timer(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatingForm f;
        int asked = 0;
        // The handler counts and leaves the flag alone. The cases that ask still end the page, so
        // the flag arrives as permission to hide. A page change and a close by Qt do not ask at
        // all.
        f.Pager->OnFloatingRibbonHide = [&](TObject*, bool&) { ++asked; };
        f.Pager->Collaps();
        f.Pager->ShowFloatingRibbon();
        ASSERT_NE(f.Window(), nullptr);
        c.end(f);
        EXPECT_EQ(f.Window(), nullptr);
        EXPECT_EQ(asked, c.asked);
        f.ExpectGroupsHome();
    }
}

TEST(VodToolBarPagerState, ARefusedHideKeepsTheFloatingPageUntilItExpands)
{
    FloatingForm f;
    TVodToolBarPager* pager = f.Pager;
    std::vector<TObject*> senders;
    bool allow = false;
    // The flag is read at each call and stays false for the whole test, so every request to hide
    // is refused.
    pager->OnFloatingRibbonHide = [&](TObject* Sender, bool& CanHide) {
        senders.push_back(Sender);
        CanHide = allow;
    };
    pager->Collaps();
    pager->ShowFloatingRibbon();
    // Kept to prove that a refusal leaves this same window standing, not a new one made in its
    // place.
    TMinimizedRibbonWindow* window = f.Window();
    pager->HideFloatingRibbon();
    EXPECT_EQ(f.Window(), window);
    EXPECT_TRUE(pager->IsFloatingRibbonShowing());

    // The window's timer asks on every tick, as the window.
    window->HideTimer()->SetEnabled(true);
    window->HideTimer()->Timer();
    window->HideTimer()->Timer();
    // The sender tells where the request came from: the pager for the direct call, then the window
    // once for each of the two ticks.
    EXPECT_EQ(senders, (std::vector<TObject*> {pager, window, window}));
    // A refused tick leaves the timer running, so the question comes again at the next one.
    EXPECT_TRUE(window->HideTimer()->Enabled());
    EXPECT_TRUE(pager->IsFloatingRibbonShowing());

    // Expanding shows the page on the ribbon again, refused or not.
    pager->Expand();
    EXPECT_EQ(f.Window(), nullptr);
    f.ExpectGroupsHome();
}

TEST(VodToolBarPagerState, FreeingThePagerEndsTheFloatingPageFirst)
{
    FloatingForm f;
    f.Pager->Collaps();
    f.Pager->ShowFloatingRibbon();
    // QPointers turn null when their object is destroyed, so they can still be tested after the
    // pager and everything below it are gone.
    QPointer<TMinimizedRibbonWindow> window(f.Window());
    QPointer<TVodToolBar> group(f.Groups[0]);
    QPointer<TVodPage> home(f.Home);
    ASSERT_NE(f.Home->Clone(), nullptr);
    // The groups are back on their page when the window goes, before the page goes.
    bool backHome = false;
    // This runs in the middle of freeing the pager. Group and page are tested for null first, as
    // either would already be null if it had been destroyed before the window; then the flag stays
    // false and the test fails.
    QObject::connect(
        window.data(), &QObject::destroyed, [&] { backHome = group && home && group->Parent() == home.data(); });
    Free(f.Pager);
    // Cleared so that the fixture does not keep a pointer to the freed pager when it is torn down.
    f.Pager = nullptr;
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(backHome);
}

// ---- Saved state -------------------------------------------------------------------------

class PagerStore : public TPersistenceStoreTest {
protected:
    PagerStore()
        : TPersistenceStoreTest(QStringLiteral("state.ini"), RegistryKey)
    {
    }
    // The global qualifier is needed because this member hides the free function of the same name.
    // The test parameter picks the storage.
    void Persist(TVodToolBarPager* Pager) const { ::Persist(Pager, GetParam(), Key()); }
    std::unique_ptr<TCustomIniFile> Store() const { return OpenStore(Section); }
    void Write(const QString& Ident, const QString& Value) const
    {
        std::unique_ptr<TCustomIniFile> store = Store();
        store->WriteString(Section, Ident, Value);
        // The store is moved into the closing call and cannot be used afterwards. Once it is
        // closed, the pager's own LoadState finds the value.
        TPersistence::CloseStorage(std::move(store));
    }
    // Opens the store anew on each call, so it sees what was really stored. The default word tells
    // an absent entry from one stored as an empty string.
    QString Read(const QString& Ident) const { return Store()->ReadString(Section, Ident, QStringLiteral("missing")); }

    // A form whose pager loads its state when loading ends, with a quick access toolbar.
    struct LoadedForm {
        explicit LoadedForm(const PagerStore& Test)
        {
            Form = new TForm(nullptr);
            Form->SetBounds(0, 0, 600, 200);
            Pager = new TVodToolBarPager(Form);
            Pager->SetName(QStringLiteral("Pager"));
            // Fixed tab widths keep the layout independent of the fonts on the machine.
            Pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
            Pager->SetParent(Form);
            Pager->AddVodPage(QStringLiteral("Home"));
            Pager->SetActivePageIndex(0);
            QAT = new TVodQuickAccessToolBar(Form);
            QAT->SetParent(Pager);
            // Page, toolbar and store must all be in place before Loaded, because Loaded reads the
            // state: a saved "ShowQATBelow" needs a toolbar to move.
            Test.Persist(Pager);
            Pager->Loaded();
        }
        // The form owns the pager and the toolbar. Freeing it also makes the pager save its state,
        // which the tests rely on when a form leaves its scope.
        ~LoadedForm() { Free(Form); }
        TForm* Form;
        TVodToolBarPager* Pager;
        TVodQuickAccessToolBar* QAT;
    };
};

TEST_P(PagerStore, TheNextFormComesUpCollapsedWithTheToolBarBelow)
{
    int expanded = 0;
    {
        LoadedForm saved(*this);
        expanded = saved.Pager->Height();
        saved.Pager->SetShowQATBelow(true);
        saved.Pager->Collaps();
    }
    // No SaveState was called; the values were written while the first form went at the end of the
    // scope above.
    EXPECT_EQ(Read("Minimized"), "1");
    EXPECT_EQ(Read("ShowQATBelow"), "1");
    LoadedForm loaded(*this);
    EXPECT_FALSE(loaded.Pager->Expanded());
    EXPECT_TRUE(loaded.Pager->ShowQATBelow());
    const int qatHeight = loaded.Pager->GetQATHeight();
    EXPECT_EQ(loaded.Pager->Height(), CollapsedHeight(loaded.Pager) + qatHeight);
    loaded.Pager->Expand();
    EXPECT_EQ(loaded.Pager->Height(), expanded + qatHeight);

    // Saved expanded with the toolbar in the caption bar: 0 and 0.
    loaded.Pager->SetShowQATBelow(false);
    loaded.Pager->SaveState();
    EXPECT_EQ(Read("Minimized"), "0");
    EXPECT_EQ(Read("ShowQATBelow"), "0");
}

TEST_P(PagerStore, StoredValuesOnlyCollapseAndMoveBadOnesReadAsTheCurrentState)
{
    struct Case {
        const char* stored;
        bool collapsedBefore;
        bool collapsedAfter;
    };
    // A positive number collapses an expanded pager, while "0" and "-1" do not expand a collapsed
    // one. Text that is no number, and the empty string, fall back to the current state, so they
    // are tried from both starting states.
    for (const Case& c :
        {Case {"1", false, true}, Case {"2", false, true}, Case {"0", true, true}, Case {"-1", true, true},
            Case {"abc", true, true}, Case {"abc", false, false}, Case {"", true, true}, Case {"", false, false}}) {
        SCOPED_TRACE(std::string(c.stored) + (c.collapsedBefore ? " collapsed" : " expanded"));
        PagerForm f;
        f.AddPages({"Home"});
        Persist(f.Pager);
        // Written anew in each pass, since the pager of the pass before may have saved its own
        // state when it was freed.
        Write("Minimized", c.stored);
        Write("ShowQATBelow", c.stored);
        if (c.collapsedBefore)
            f.Pager->Collaps();
        const int height = f.Pager->Height();
        f.Pager->LoadState();
        EXPECT_EQ(!f.Pager->Expanded(), c.collapsedAfter);
        // Without a quick access toolbar, "ShowQATBelow" changes nothing.
        if (c.collapsedBefore == c.collapsedAfter) {
            // When the state does not change, loading must not touch the height either, for
            // example by collapsing a second time.
            EXPECT_EQ(f.Pager->Height(), height);
        }
        EXPECT_FALSE(f.Pager->ShowQATBelow());
    }
}

TEST_P(PagerStore, NothingIsStoredOrReadWithoutKeySectionOrEnabled)
{
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        PagerForm f;
        f.AddPages({"Home"});
        Persist(f.Pager);
        // This value would collapse the pager if it were read, so a pager that stays expanded
        // proves that nothing was loaded.
        Write("Minimized", "1");
        if (missing == 0)
            f.Pager->Persistence()->SetKey(QString());
        else if (missing == 1)
            f.Pager->Persistence()->SetSection(QString());
        else
            f.Pager->Persistence()->SetEnabled(false);
        f.Pager->LoadState();
        EXPECT_TRUE(f.Pager->Expanded());
        f.Pager->SaveState();
        // The test itself writes just "Minimized", so this entry could come from nothing but a
        // save. It has to stay absent through all three passes, also after the pagers of earlier
        // passes were freed.
        EXPECT_EQ(Read("ShowQATBelow"), "missing");
    }
}

// Runs each PagerStore test once per storage; the function below gives the runs readable names,
// such as a suffix of IniFile.
INSTANTIATE_TEST_SUITE_P(Storages, PagerStore, ::testing::Values(plIniFile, plRegistry),
    [](const ::testing::TestParamInfo<TPersistenceLocation>& info) {
        return std::string(info.param == plIniFile ? "IniFile" : "Registry");
    });

TEST(VodToolBarPagerState, AWronglyTypedRegistryValueReadsAsTheCurrentState)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\" + RegistryKey + "\\" + Section, true));
    // The four bytes are those of a little-endian 1, but stored as binary data and not as a
    // number. Taken as a number they would collapse the pager.
    registry.WriteBinaryData(QStringLiteral("Minimized"), QByteArray("\x01\x00\x00\x00", 4));
    registry.CloseKey();
    PagerForm f;
    f.AddPages({"Home"});
    Persist(f.Pager, plRegistry, RegistryKey);
    f.Pager->LoadState();
    EXPECT_TRUE(f.Pager->Expanded());
    registry.DeleteKey(QStringLiteral("\\Software\\WirelookTests"));
}

TEST(VodToolBarPagerState, AnUnreadableIniFileReadsAsTheCurrentState)
{
    QTemporaryDir dir;
    // A folder where the file should be: it cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("state.ini"));
    // Both starting states are tried, because a fixed default would pass one of them by chance.
    for (bool collapsed : {false, true}) {
        PagerForm f;
        f.AddPages({"Home"});
        Persist(f.Pager, plIniFile, dir.filePath("state.ini"));
        if (collapsed)
            f.Pager->Collaps();
        f.Pager->LoadState();
        EXPECT_EQ(f.Pager->Expanded(), !collapsed);
        // Stops the pager from saving to the unreadable path when the form goes at the end of the
        // pass.
        f.Pager->Persistence()->SetEnabled(false);
    }
}

TEST(VodToolBarPagerState, TheIniFileIsWrittenWhenThePagerIsFreed)
{
    QTemporaryDir dir;
    PagerForm f;
    Persist(f.Pager, plIniFile, dir.filePath("state.ini"));
    f.Pager->Collaps();
    // Collapsing alone writes nothing; the file appears when the pager is freed.
    ASSERT_FALSE(QFile::exists(dir.filePath("state.ini")));
    Free(f.Pager);
    f.Pager = nullptr;
    ASSERT_TRUE(QFile::exists(dir.filePath("state.ini")));
    TMemIniFile ini(dir.filePath("state.ini"));
    // The default of -1 is neither of the two stored values, so a missing entry cannot pass as 0
    // or 1.
    EXPECT_EQ(ini.ReadInteger(Section, "Minimized", -1), 1);
    EXPECT_EQ(ini.ReadInteger(Section, "ShowQATBelow", -1), 0);
}

TEST(VodToolBarPagerState, AStorageErrorOnTheWayOutReachesTheGuardAnExplicitSaveRaises)
{
    QTemporaryDir dir;
    // A file where the store's folder should be: nothing can be written below it.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Declared outside the form's scope so that it is still there to record what happens while the
    // form is being destroyed.
    ExceptionRecorder recorder;
    {
        PagerForm f;
        f.AddPages({"Home"});
        auto* qat = new TVodQuickAccessToolBar(f.Form);
        qat->SetParent(f.Pager);
        Persist(f.Pager, plIniFile, dir.filePath("blocker/state.ini"));
        // A direct save hands the error to its caller and does not report it as well, so the
        // recorder is still empty after it.
        EXPECT_THROW(f.Pager->SaveState(), EIniFileException);
        EXPECT_TRUE(recorder.Messages.empty());
    }
    // Saved once, while the form went: one report, and the program goes on.
    EXPECT_EQ(recorder.Messages.size(), 1u);
}

TEST(VodToolBarPagerState, AFormGoingSavesWhereItsToolBarWasBelow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("state.ini");
    {
        PagerForm f;
        f.AddPages({"Home"});
        // Made after the pager, the toolbar goes first when the form goes.
        auto* qat = new TVodQuickAccessToolBar(f.Form);
        qat->SetParent(f.Pager);
        Persist(f.Pager, plIniFile, file);
        f.Pager->SetShowQATBelow(true);
    }
    TMemIniFile ini(file);
    // The toolbar is already gone when the pager saves. The pager must go by the setting it holds;
    // looking for the toolbar at that moment would store 0.
    EXPECT_EQ(ini.ReadInteger(Section, "ShowQATBelow", -1), 1);
}

// ---- The Ctrl+F1 key hook ----------------------------------------------------------------

void SendKey(QWidget* Target, QEvent::Type Type, int Key, Qt::KeyboardModifiers Modifiers, bool AutoRepeat = false,
    quint64 Timestamp = 0)
{
    QKeyEvent event(Type, Key, Modifiers, QString(), AutoRepeat);
    // The timestamp has to be set by hand, since the hook compares the times of a release and the
    // press that follows it.
    event.setTimestamp(Timestamp);
    // Delivers the event before returning, passing the application's event filters on the way, so
    // the pager's state can be checked at once.
    QApplication::sendEvent(Target, &event);
}

TEST(VodToolBarPagerKeyHook, OnePagerHoldsItAndHeldCtrlF1TogglesOnce)
{
    PagerForm first;
    first.AddPages({"Home"});
    TVodToolBarPager* pager = first.Pager;
    ASSERT_TRUE(pager->OwnsKeyHook());
    {
        // A second pager made while the first holds the hook does not get it, and its going at the
        // end of this scope must not take the hook from the first.
        PagerForm second;
        EXPECT_FALSE(second.Pager->OwnsKeyHook());
    }
    EXPECT_TRUE(pager->OwnsKeyHook());
    QWidget* target = first.Form;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

    // The first press collapses the ribbon at once; the release is not waited for.
    SendKey(target, QEvent::KeyPress, Qt::Key_F1, ctrl, false, 100);
    EXPECT_FALSE(pager->Expanded());
    // Held: Qt's marked repeats, an unmarked X11 release/press pair sharing a timestamp, and
    // the same press seen again on its way through the widgets.
    SendKey(target, QEvent::KeyPress, Qt::Key_F1, ctrl, true, 130);
    SendKey(target, QEvent::KeyRelease, Qt::Key_F1, ctrl, true, 160);
    SendKey(target, QEvent::KeyPress, Qt::Key_F1, ctrl, true, 160);
    // Release and press both carry time 190, so the key never really came up and the press must
    // not toggle. The press at 220 has no release before it and counts as the same press too.
    SendKey(target, QEvent::KeyRelease, Qt::Key_F1, ctrl, false, 190);
    SendKey(target, QEvent::KeyPress, Qt::Key_F1, ctrl, false, 190);
    SendKey(target, QEvent::KeyPress, Qt::Key_F1, ctrl, false, 220);
    EXPECT_FALSE(pager->Expanded());
    // A real release: no press shares time 400, so the next press starts a new toggle.
    SendKey(target, QEvent::KeyRelease, Qt::Key_F1, ctrl, false, 400);
    // Pressed again: it expands.
    SendKey(target, QEvent::KeyPress, Qt::Key_F1, ctrl, false, 900);
    EXPECT_TRUE(pager->Expanded());
    SendKey(target, QEvent::KeyRelease, Qt::Key_F1, ctrl, false, 950);

    // Only Ctrl+F1 counts.
    for (Qt::KeyboardModifiers modifiers :
        {Qt::KeyboardModifiers(), ctrl | Qt::ShiftModifier, ctrl | Qt::AltModifier}) {
        // Plain F1 and F1 with Shift or Alt added to Ctrl must be left alone. Each press gets its
        // release, so that no key seems held in the next round.
        SendKey(target, QEvent::KeyPress, Qt::Key_F1, modifiers);
        SendKey(target, QEvent::KeyRelease, Qt::Key_F1, modifiers);
    }
    SendKey(target, QEvent::KeyPress, Qt::Key_F2, ctrl);
    SendKey(target, QEvent::KeyRelease, Qt::Key_F2, ctrl);
    EXPECT_TRUE(pager->Expanded());

    // Frees the pager with its form, which gives up the hook so that the next pager made can take
    // it.
    Free(first.Form);
    // Cleared so that the fixture does not free the form a second time.
    first.Form = nullptr;
    PagerForm next;
    EXPECT_TRUE(next.Pager->OwnsKeyHook());
}

} // namespace
