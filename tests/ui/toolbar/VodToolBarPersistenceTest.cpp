// Toolbar layouts saved when a form goes and loaded by the next one, in the registry store
// and in an INI file: rows, order, bounds and visibility, floating toolbars, item
// visibility, the settings object, storage errors and damaged stores.
#include "ui/toolbar/VodToolBarPersistence.h"
#include "DockTestSupport.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "support/FileBytes.h"
#include "support/PersistenceStoreTest.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The fixture base gets this key next to the INI file name, so the registry runs of the tests work
// below a key of their own.
const QString RegistryKey = QStringLiteral("Software\\WirelookTests\\DockLayout");
// Toolbars keep their own keys here, prefixed with their name as in "tbA.Left", while each panel
// has its own section. The text has to equal the section name the toolbars use by themselves,
// which the last test of the file checks.
const QString ToolBarSection = QStringLiteral("UnDockedVodToolBars");

// Each TEST_P runs once for the INI file and once for the registry. A test fills the store either
// by letting an enabled Layout go out of scope or by calling Write, then builds another Layout and
// looks at what it loaded.
class LayoutStore : public TPersistenceStoreTest {
protected:
    LayoutStore()
        : TPersistenceStoreTest(QStringLiteral("layout.ini"), RegistryKey)
    {
    }
    // GetParam() picks the storage, so the same test body covers both. With enabled false the
    // settings are complete but the panel neither loads nor saves by itself.
    void Persist(TVodDockPanel* panel, const QString& section, bool enabled = true) const
    {
        TPersistence* settings = panel->Persistence();
        settings->SetLocation(GetParam());
        settings->SetKey(Key());
        settings->SetSection(section);
        settings->SetEnabled(enabled);
    }
    // The store as the panels open it.
    std::unique_ptr<TCustomIniFile> Store() const { return OpenStore(ToolBarSection); }
    // The store is opened and closed again for each value, so nothing is still held open when a
    // form reads it. CloseStorage takes over ownership of the store.
    void Write(const QString& section, const QString& key, const QString& value) const
    {
        std::unique_ptr<TCustomIniFile> store = Store();
        store->WriteString(section, key, value);
        TPersistence::CloseStorage(std::move(store));
    }
    // A literal 0 selects this overload because int is the exact match.
    void Write(const QString& section, const QString& key, int value) const
    {
        std::unique_ptr<TCustomIniFile> store = Store();
        store->WriteInteger(section, key, value);
        TPersistence::CloseStorage(std::move(store));
    }

    // The test layout: a top panel with tbA..tbD (and tbF), a left panel with tbE.
    struct Layout {
        // Both panels get their settings before they have toolbars and before Finish, so an
        // enabled layout has already loaded when the constructor returns. The tests check rows
        // right after construction.
        explicit Layout(const LayoutStore& test, bool enabled = true)
        {
            Top = f.Panel("Top");
            test.Persist(Top, "DockTop", enabled);
            Left = f.Panel("Left", daLeft);
            test.Persist(Left, "DockLeft", enabled);
            // The tops 30 apart give tbA to tbD a row each, and that is the order seen when
            // nothing is loaded. The last argument is the number of items, named like tbAItem1 to
            // tbAItem3.
            A = f.Bar("tbA", Top, 0, 0, 3);
            B = f.Bar("tbB", Top, 0, 30, 2);
            C = f.Bar("tbC", Top, 0, 60, 4);
            D = f.Bar("tbD", Top, 0, 90, 2);
            E = f.Bar("tbE", Left, 0, 0, 2);
            f.Finish();
        }
        // The order is fixed because bounds taken from one layout are compared by index with the
        // toolbars of another.
        std::vector<TVodToolBar*> Bars() const { return {A, B, C, D, E}; }
        // Destroying the layout destroys this form, and that is when enabled panels and toolbars
        // save. Hence the inner scopes in the tests: the store is only complete after the closing
        // brace.
        DockForm f;
        TVodDockPanel* Top;
        TVodDockPanel* Left;
        TVodToolBar *A, *B, *C, *D, *E;
    };
};

using Rows = std::vector<std::vector<std::string>>;

TEST_P(LayoutStore, ANewFormLoadsTheRowsOrderBoundsAndVisibilitySaved)
{
    // Kept outside the scope below, since the saved toolbars are gone when the loaded ones are
    // compared.
    std::vector<QRect> bounds;
    Rows rows;
    {
        Layout saved(*this);
        ASSERT_EQ(RowNames(saved.Top), (Rows {{"tbA"}, {"tbB"}, {"tbC"}, {"tbD"}}));
        // tbC joins the first row behind tbA, away from it; tbB is hidden.
        saved.Top->Rows()->MoveToolBarToRow(saved.C, 0);
        saved.C->SetLeft(300);
        saved.B->SetVisible(false);
        rows = RowNames(saved.Top);
        ASSERT_EQ(rows, (Rows {{"tbA", "tbC"}, {"tbD"}}));
        ASSERT_EQ(saved.C->Left(), 300);
        for (TVodToolBar* bar : saved.Bars())
            bounds.push_back(bar->BoundsRect());
    }
    Layout loaded(*this);
    EXPECT_EQ(RowNames(loaded.Top), rows);
    EXPECT_FALSE(loaded.B->Visible());
    // A hidden toolbar belongs to no row but still counts as one of the panel's toolbars, so it is
    // looked up in a list of its own.
    ASSERT_EQ(loaded.Top->HiddenToolBarCount(), 1);
    EXPECT_EQ(loaded.Top->HiddenToolBars(0), loaded.B);
    const std::vector<TVodToolBar*> bars = loaded.Bars();
    // The hidden tbB is left out; only its visibility and its place in the hidden list are
    // compared.
    for (size_t index = 0; index < bars.size(); ++index)
        if (bars[index] != loaded.B) {
            EXPECT_EQ(bars[index]->BoundsRect(), bounds[index]) << bars[index]->Name().toStdString();
        }
    EXPECT_EQ(loaded.E->Parent(), loaded.Left);

    // Shown again, the hidden toolbar goes back into its row.
    loaded.B->SetVisible(true);
    EXPECT_EQ(loaded.B->RowIndex() >= 0, true);
}

TEST_P(LayoutStore, WithoutAToolBarCountOnlyTheToolBarsOwnKeysAreRead)
{
    // One pass leaves ToolBarCount out, the other stores 0; both must give the same result.
    for (const char* count : {"", "0"}) {
        SCOPED_TRACE(count);
        // Both storages are emptied whichever one is under test, so no pass sees keys of the one
        // before.
        ClearRegistry();
        QFile::remove(Dir.filePath("layout.ini"));
        if (*count)
            Write("DockTop", "ToolBarCount", QString::fromLatin1(count));
        // If these panel keys were read, tbB would move to row 0. The unchanged order tbA to tbD
        // below shows that they are ignored, while the item key in the toolbars' section still
        // hides the second item.
        Write("DockTop", "RowCount", 1);
        Write("DockTop", "Name1", QStringLiteral("tbB"));
        Write("DockTop", "tbB.Row", 0);
        Write(ToolBarSection, "tbA.tbAItem2", 0);
        Layout loaded(*this);
        EXPECT_EQ(RowNames(loaded.Top), (Rows {{"tbA"}, {"tbB"}, {"tbC"}, {"tbD"}}));
        EXPECT_FALSE(loaded.A->ToolBarControls(1)->Visible());
        EXPECT_TRUE(loaded.A->ToolBarControls(0)->Visible());
    }
}

TEST_P(LayoutStore, AStoredNameDockedInAnotherPanelMovesIntoItsStoredRowWithoutCase)
{
    Write("DockTop", "ToolBarCount", 2);
    Write("DockTop", "RowCount", 1);
    Write("DockTop", "Name1", QStringLiteral("TBA"));
    Write("DockTop", "TBA.Row", 0);
    Write("DockTop", "Name2", QStringLiteral("TBE"));
    Write("DockTop", "TBE.Row", 0);
    // TBA has no stored left, so 200 places tbE to its right and fixes the order within the shared
    // row.
    Write("DockTop", "TBE.Left", 200);
    Layout loaded(*this);
    EXPECT_EQ(loaded.E->Parent(), loaded.Top);
    EXPECT_EQ(loaded.E->VodDockPanel(), loaded.Top);
    EXPECT_EQ(loaded.E->Position(), daTop);
    EXPECT_EQ(loaded.Left->VodToolBarCount(), 0);
    // tbA and tbE share the stored row; the unnamed toolbars follow in rows of their own.
    EXPECT_EQ(RowNames(loaded.Top), (Rows {{"tbA", "tbE"}, {"tbB"}, {"tbC"}, {"tbD"}}));
}

TEST_P(LayoutStore, AFloatingToolBarLoadsFloatingUntilItWasDockedOnce)
{
    {
        Layout saved(*this);
        saved.A->MakeFloating(200, 150, true);
        ASSERT_EQ(saved.A->GetToolBarState(), tsFloating);
    }
    {
        // This form does two things: it loads the floating state and, when it goes, saves the
        // docked one that the third form reads.
        Layout loaded(*this);
        ASSERT_EQ(loaded.A->GetToolBarState(), tsFloating);
        ASSERT_NE(loaded.A->FloatingWindow(), nullptr);
        EXPECT_EQ(loaded.A->GetPosition(), (TPoint {200, 150}));
        // Docked again: the next form keeps it docked.
        loaded.A->Dock(loaded.Top);
        EXPECT_EQ(loaded.A->GetToolBarState(), tsDocked);
    }
    {
        Layout loaded(*this);
        EXPECT_EQ(loaded.A->GetToolBarState(), tsDocked);
    }
}

TEST_P(LayoutStore, OnNativeWaylandALayoutSavedFloatingLoadsDocked)
{
    Write(ToolBarSection, "tbA.Name", QStringLiteral("tbA"));
    Write(ToolBarSection, "tbA.State", 1);
    Write(ToolBarSection, "tbA.Left", 200);
    Write(ToolBarSection, "tbA.Top", 150);
    // This overrides the platform name for the whole program, so it must be set before the layout
    // loads.
    ToolBarPlatformName = QStringLiteral("wayland");
    {
        Layout loaded(*this);
        EXPECT_EQ(loaded.A->GetToolBarState(), tsDocked);
        EXPECT_EQ(loaded.A->VodDockPanel(), loaded.Top);
    }
    // Reset only after the layout has gone, so its save still runs under the override. The checks
    // above are EXPECT and not ASSERT, so a failed one still gets here and later tests are not
    // affected.
    ToolBarPlatformName.clear();
}

TEST_P(LayoutStore, UnnamedItemsAreNotSavedAndItemNamesCompareWithoutCase)
{
    {
        Layout saved(*this);
        // Becomes the fourth item of tbA. Having no name, it has nothing to form a key from.
        auto* unnamed = new TFixedItem(saved.f.Form, DockItemWidth, DockItemHeight);
        saved.A->AddToolBarControl(unnamed);
        saved.A->ToolBarControls(2)->SetVisible(false);
    }
    std::unique_ptr<TCustomIniFile> store = Store();
    TStringList keys;
    store->ReadSection(ToolBarSection, keys);
    QStringList tbA;
    for (int index = 0; index < keys.Count(); ++index)
        if (keys.Strings(index).startsWith("tbA.", Qt::CaseInsensitive))
            tbA << keys.Strings(index);
    // Sorted so that the order in which a storage lists its keys does not matter.
    tbA.sort(Qt::CaseInsensitive);
    // Three keys for four items: the unnamed one is missing. The list also shows that a docked
    // toolbar leaves no other keys, such as a state or bounds, under its name.
    EXPECT_EQ(tbA.join(',').toStdString(), "tbA.tbAItem1,tbA.tbAItem2,tbA.tbAItem3");
    // Overwrites the entry of tbAItem1 under a differently cased key. Item 1 must then load
    // hidden, and item 3 is hidden from the save above.
    store->WriteInteger(ToolBarSection, "TBA.TBAITEM1", 0);
    TPersistence::CloseStorage(std::move(store));

    Layout loaded(*this);
    EXPECT_FALSE(loaded.A->ToolBarControls(0)->Visible());
    EXPECT_TRUE(loaded.A->ToolBarControls(1)->Visible());
    EXPECT_FALSE(loaded.A->ToolBarControls(2)->Visible());
}

TEST_P(LayoutStore, APanelNotEnabledNeitherLoadsNorSavesByItselfButExplicitCallsWork)
{
    {
        Layout saved(*this, false);
        saved.Top->Rows()->MoveToolBarToRow(saved.B, 0);
    }
    // The default -1 comes back only if the key is missing, so it tells "never saved" from a saved
    // count of 0.
    EXPECT_EQ(Store()->ReadInteger("DockTop", "ToolBarCount", -1), -1);
    {
        Layout saved(*this, false);
        saved.Top->Rows()->MoveToolBarToRow(saved.B, 0);
        saved.Top->SaveToolBarsPosition();
        // Top holds tbA to tbD; tbE belongs to Left and is not counted.
        EXPECT_EQ(Store()->ReadInteger("DockTop", "ToolBarCount", -1), 4);
    }
    Layout loaded(*this, false);
    EXPECT_EQ(RowNames(loaded.Top), (Rows {{"tbA"}, {"tbB"}, {"tbC"}, {"tbD"}}));
    // The store holds the row change of the second form, written by its explicit save, so tbB now
    // joins tbA in the first row.
    loaded.Top->LoadToolBarsPosition();
    EXPECT_EQ(RowNames(loaded.Top), (Rows {{"tbA", "tbB"}, {"tbC"}, {"tbD"}}));
}

// A damaged store loads quickly into a usable layout: every visible toolbar in exactly one
// row, no row empty, no two toolbars of a row overlapping.
TEST_P(LayoutStore, DamagedStoresLoadIntoAUsableLayout)
{
    struct Case {
        const char* What;
        std::vector<std::pair<QString, QString>> Keys;
        Rows Expected; // empty: only check usability
    };
    // Where rows are expected, toolbars without a usable stored row end up in rows of their own.
    // In "row outside the rows" RowCount is 1, so only row 0 exists: tbB takes it, the unnamed tbA
    // and tbD follow, and tbC with row 7 comes last.
    const Case cases[] = {
        {"absurd row count", {{"ToolBarCount", "2"}, {"RowCount", "1000000000"}, {"Name1", "tbB"}},
            {{"tbA"}, {"tbB"}, {"tbC"}, {"tbD"}}},
        {"absurd toolbar count", {{"ToolBarCount", "1000000000"}, {"RowCount", "1"}, {"Name1", "tbB"}},
            {{"tbA"}, {"tbB"}, {"tbC"}, {"tbD"}}},
        {"negative row count", {{"ToolBarCount", "1"}, {"RowCount", "-3"}, {"Name1", "tbB"}},
            {{"tbA"}, {"tbB"}, {"tbC"}, {"tbD"}}},
        {"row outside the rows",
            {{"ToolBarCount", "2"}, {"RowCount", "1"}, {"Name1", "tbB"}, {"tbB.Row", "0"}, {"Name2", "tbC"},
                {"tbC.Row", "7"}},
            {{"tbB"}, {"tbA"}, {"tbD"}, {"tbC"}}},
        {"wrong types",
            {{"ToolBarCount", "2"}, {"RowCount", "x"}, {"Name1", "tbB"}, {"tbB.Row", "abc"}, {"tbB.Left", "?"},
                {"tbB.Width", "wide"}, {"tbB.Visible", "yes"}},
            {}},
        {"unknown and duplicate names",
            {{"ToolBarCount", "4"}, {"RowCount", "2"}, {"Name1", "nobody"}, {"Name2", "tbD"}, {"tbD.Row", "1"},
                {"Name3", "tbD"}, {"Name4", ""}},
            {}},
        {"absurd sizes",
            {{"ToolBarCount", "1"}, {"RowCount", "1"}, {"Name1", "tbA"}, {"tbA.Row", "0"}, {"tbA.Height", "900000"},
                {"tbA.Width", "-5"}, {"tbA.Left", "2000000000"}, {"tbA.Top", "-2000000000"}},
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ClearRegistry();
        QFile::remove(Dir.filePath("layout.ini"));
        for (const auto& [key, value] : c.Keys)
            Write("DockTop", key, value);
        // Started after the keys are written, so only building and loading the layout is timed. A
        // loop over a stored count of 1000000000 would not pass the limit.
        QElapsedTimer timer;
        timer.start();
        Layout loaded(*this);
        EXPECT_LT(timer.elapsed(), 2000);
        const Rows rows = RowNames(loaded.Top);
        if (!c.Expected.empty()) {
            EXPECT_EQ(rows, c.Expected);
        }
        int placed = 0;
        for (int row = 0; row < loaded.Top->RowCount(); ++row) {
            const auto& toolBars = loaded.Top->Rows()->GetItem(row)->ToolBars();
            EXPECT_FALSE(toolBars.empty()) << row;
            for (size_t index = 0; index < toolBars.size(); ++index) {
                // As a toolbar has just one row index, this also rules out that it is listed in
                // two rows.
                EXPECT_EQ(toolBars[index]->RowIndex(), row);
                // The stored height of 900000 must have been cut down for this to hold.
                EXPECT_LE(toolBars[index]->RowHeight(), 100);
                if (index > 0) {
                    EXPECT_LE(
                        toolBars[index - 1]->RowLeft() + toolBars[index - 1]->RowWidth(), toolBars[index]->RowLeft());
                }
            }
            placed += int(toolBars.size());
        }
        // Every toolbar of the panel is either in a row or hidden; none got lost.
        EXPECT_EQ(placed + loaded.Top->HiddenToolBarCount(), loaded.Top->VodToolBarCount());
        EXPECT_LE(loaded.Top->Height(), 200);
    }
}

// The lambda names the runs by storage, so a failure reads IniFile or Registry instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Storages, LayoutStore, ::testing::Values(plIniFile, plRegistry),
    [](const ::testing::TestParamInfo<TPersistenceLocation>& info) {
        return std::string(info.param == plIniFile ? "IniFile" : "Registry");
    });

// ---- The INI file itself ------------------------------------------------------------------

// The panel keeps its layout in section "DockTop" of file.
void SaveToIniFile(TVodDockPanel* panel, const QString& file)
{
    // For an INI file the key is the file's path.
    panel->Persistence()->SetLocation(plIniFile);
    panel->Persistence()->SetKey(file);
    panel->Persistence()->SetSection("DockTop");
    panel->Persistence()->SetEnabled(true);
}

TEST(LayoutIniFile, TheTextOfASmallLayoutIsTheExpectedOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("small.ini");
    {
        DockForm f;
        TVodDockPanel* top = f.Panel("Top");
        SaveToIniFile(top, file);
        f.Bar("tbFile", top, 0, 0, 2);
        f.Bar("tbEdit", top, 0, 30, 1);
        f.Finish();
        f.Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form));
    }
    // A new INI file has CR LF line ends.
    const QByteArray expected = ReadAll(QStringLiteral(WIRELOOK_TOOLBAR_TEST_DATA "/DockLayout.ini"));
    // A reference file that cannot be read would give an empty text, which would equal an empty
    // result and let the comparison pass.
    ASSERT_FALSE(expected.isEmpty());
    // Compares the raw bytes, so key order and line ends count as well.
    EXPECT_EQ(ReadAll(file).toStdString(), expected.toStdString());
}

TEST(LayoutIniFile, StorageErrorsReachTheExceptionGuardFromDestructorsAndTheCallerOtherwise)
{
    QTemporaryDir dir;
    // A file where the store's folder should be: nothing can be written below it.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = dir.filePath("blocker/layout.ini");
    // Declared before the form so that it is still there when the form's destructors report.
    ExceptionRecorder recorder;
    {
        DockForm f;
        TVodDockPanel* top = f.Panel("Top");
        SaveToIniFile(top, file);
        f.Bar("tbFile", top, 0, 0, 2);
        f.Finish();
        // An explicit save throws to its caller, and the recorder stays empty: an error is
        // reported one way, not both.
        EXPECT_THROW(top->SaveToolBarsPosition(), EIniFileException);
        EXPECT_TRUE(recorder.Messages.empty());
    }
    // The panel's and the toolbar's saves each reported, and the program goes on.
    EXPECT_EQ(recorder.Messages.size(), 2u);
}

// ---- The settings object ------------------------------------------------------------------

TEST(Persistence, SettersFireOnChangeForChangesAndAssignCopiesSilently)
{
    TPersistence source(nullptr);
    int changes = 0;
    source.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &source);
        ++changes;
    };
    EXPECT_EQ(source.Location(), plRegistry);
    EXPECT_FALSE(source.Enabled());
    source.SetLocation(plIniFile);
    source.SetKey("k");
    source.SetSection("s");
    source.SetEnabled(true);
    EXPECT_EQ(changes, 4);
    // Setting the same values again must not fire.
    source.SetLocation(plIniFile);
    source.SetKey("k");
    source.SetSection("s");
    source.SetEnabled(true);
    EXPECT_EQ(changes, 4);
    // Only the case differs, yet it counts as a change: keys are compared exactly, unlike toolbar
    // and item names.
    source.SetKey("K");
    EXPECT_EQ(changes, 5);

    TPersistence target(nullptr);
    int targetChanges = 0;
    target.OnChange = [&](TObject*) { ++targetChanges; };
    target.Assign(&source);
    EXPECT_EQ(targetChanges, 0);
    EXPECT_EQ(target.Location(), plIniFile);
    EXPECT_EQ(target.Key(), "K");
    EXPECT_EQ(target.Section(), "s");
    EXPECT_TRUE(target.Enabled());
    TFont font;
    // A font has no settings to copy, so Assign refuses it with an exception instead of ignoring
    // it.
    EXPECT_THROW(target.Assign(&font), EConvertError);
    // Without key or section nothing opens.
    target.SetSection("");
    // The key is still "K" here, so an empty section alone is enough to get no store.
    EXPECT_EQ(target.OpenStorage(), nullptr);
}

TEST(Persistence, APanelHandsItsSettingsButNotItsSectionToItsToolBars)
{
    DockForm f;
    TVodDockPanel* top = f.Panel("Top");
    TVodToolBar* bar = f.Bar("Bar", top, 0, 0);
    f.Finish();
    // Set after Finish, when the toolbar is already docked, so the changes must be passed on to
    // existing toolbars.
    top->Persistence()->SetLocation(plIniFile);
    top->Persistence()->SetKey("layout.ini");
    top->Persistence()->SetSection("DockTop");
    EXPECT_EQ(bar->Persistence()->Location(), plIniFile);
    EXPECT_EQ(bar->Persistence()->Key(), "layout.ini");
    EXPECT_EQ(bar->Persistence()->Section(), "UnDockedVodToolBars");
    // The panel was not enabled either, so nothing is saved under the relative file name when the
    // form goes.
    EXPECT_FALSE(bar->Persistence()->Enabled());
}

} // namespace
