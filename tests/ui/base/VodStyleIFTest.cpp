// Theme detection from the registry store, the global theme notifier and its watcher,
// FindFormStyle.
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/MessageWindow.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Registry.h"
#include "ui/base/VodAppStyler.h"
#include "ui/base/VodStyleIF.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Checks theme detection by writing registry values under the current user and comparing what the
// detection functions return. The watcher tests go further: they create an Office key, build a
// notifier, register message windows, then repeat registry writes while pumping messages until a
// window's counter moves. All tests share one registry store, so the fixture wipes the Microsoft
// branch before and after each. The Office key has to be there before the notifier is built,
// because the watcher is expected right after construction.
const QString Office12 = "Software\\Microsoft\\Office\\12.0\\Common";
const QString Office14 = "Software\\Microsoft\\Office\\14.0\\Common";
const QString Office15 = "Software\\Microsoft\\Office\\15.0\\Common";
const QString Office16 = "Software\\Microsoft\\Office\\16.0\\Common";
const QString Personalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void ClearMicrosoftKeys()
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The five key constants above all lie under this branch, so one delete takes detection back
    // to the state without Office and without a Windows setting.
    registry.DeleteKey("\\Software\\Microsoft");
}

void WriteString(const QString& key, const QString& name, const QString& value)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // A failed ASSERT_TRUE leaves just this helper; the calling test records the failure and runs
    // on without the value.
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, value);
}

// Kept apart from WriteString because the stored type matters: "UI Theme" is accepted as text or
// number, while a text "Theme" under 12.0 raises.
void WriteInteger(const QString& key, const QString& name, int value)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteInteger(name, value);
}

void CreateKey(const QString& key)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.CreateKey(key));
}

// Pumps messages until condition holds or timeoutMs passed.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const quint64 deadline = GetTickCount64() + quint64(timeoutMs);
    // The condition is tested before the clock, so one that already holds returns without pumping,
    // and one that becomes true during the last wait still counts.
    while (!condition()) {
        if (GetTickCount64() > deadline)
            return false;
        WaitPumpingMessages(10);
    }
    return true;
}

// Writes "UI Theme" of the Office 16 key until condition holds (about five seconds at most).
// A watcher sees changes from the moment it watches; one that is still starting misses the
// first writes, so the write is repeated.
bool WriteThemeUntil(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        // The value cycles through 0 to 4, so two successful writes in a row within one call store
        // different numbers. A key that cannot be opened merely uses up an attempt, with its 100
        // ms of pumping.
        if (registry.OpenKey(Office16, true))
            registry.WriteInteger("UI Theme", attempt % 5);
        if (PumpUntil(condition, 100))
            return true;
    }
    return false;
}

// A message window that records the theme messages it receives.
struct RecordingWindow {
    RecordingWindow()
    {
        // The handler captures this, so a RecordingWindow must stay where it was built: a copy or
        // a move would leave the handler counting in the old object.
        Handle = AllocateMessageWindow([this](TMessage& message) {
            if (message.Msg == WM_OFFICETHEMECHANGE) {
                ++Received;
                LastRoot = HKEY(message.WParam);
                // fromUtf16 copies the text, so LastKey stays valid whatever becomes of the
                // sender's buffer after the handler returns.
                LastKey = QString::fromUtf16(reinterpret_cast<const char16_t*>(message.LParam));
            }
        });
    }
    ~RecordingWindow() { DeallocateMessageWindow(Handle); }
    HWND Handle = 0;
    int Received = 0;
    HKEY LastRoot = 0;
    QString LastKey;
};

class VodStyleIFTest : public ::testing::Test {
protected:
    void SetUp() override { ClearMicrosoftKeys(); }
    void TearDown() override { ClearMicrosoftKeys(); }
};

struct DetectionCase {
    const char* Name;
    // Run by the loop after the registry is cleared, not while the table is built, so a case sees
    // just its own keys.
    std::function<void()> Arrange;
    bool UseVisualStyle;
    TVodStyle Expected;
};

TEST_F(VodStyleIFTest, DetectsTheOfficeOrWindowsTheme)
{
    // The rows pin the order of precedence: 16.0, 15.0, 14.0, 12.0, then the Windows setting. A
    // 16.0 key decides even without a usable value and gives white, whereas a 14.0 key without
    // "Theme" passes the choice on to 12.0, where 2 gives silver.
    const DetectionCase cases[] = {
        {"16.0 UI Theme text 4", [] { WriteString(Office16, "UI Theme", "4"); }, false, tsOffice2019Black},
        {"16.0 UI Theme number 3", [] { WriteInteger(Office16, "UI Theme", 3); }, false, tsOffice2019Gray},
        {"16.0 key without value", [] { CreateKey(Office16); }, false, tsOffice2019White},
        {"16.0 UI Theme not a number", [] { WriteString(Office16, "UI Theme", "dark"); }, false, tsOffice2019White},
        {"16.0 wins over 15.0",
         [] {
             WriteString(Office15, "UI Theme", "2");
             WriteString(Office16, "UI Theme", "4");
         },
         false, tsOffice2019Black},
        {"15.0 UI Theme 1", [] { WriteString(Office15, "UI Theme", "1"); }, false, tsOffice2013LightGray},
        {"15.0 UI Theme 5", [] { WriteInteger(Office15, "UI Theme", 5); }, false, tsCustom},
        {"14.0 Theme 3", [] { WriteInteger(Office14, "Theme", 3); }, false, tsOffice2010Black},
        {"14.0 without Theme falls through to 12.0",
         [] {
             CreateKey(Office14);
             WriteInteger(Office12, "Theme", 2);
         },
         false, tsOffice2007Silver},
        {"12.0 Theme 9", [] { WriteInteger(Office12, "Theme", 9); }, false, tsCustom},
        {"no Office, dark apps", [] { WriteInteger(Personalize, "AppsUseLightTheme", 0); }, false,
         tsOffice2019Black},
        {"no Office, light apps", [] { WriteInteger(Personalize, "AppsUseLightTheme", 1); }, false, tsWindows10},
        {"no Office, no setting", [] {}, false, tsCustom},
        {"no Office, visual style asked", [] { WriteInteger(Personalize, "AppsUseLightTheme", 0); }, true,
         tsOffice2003Classic},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // SetUp clears once per test, not per row. Without this call the 16.0 key of the first row
        // would still decide the rows for older versions.
        ClearMicrosoftKeys();
        c.Arrange();
        EXPECT_EQ(DetectOfficeTheme(c.UseVisualStyle), c.Expected);
    }
}

TEST_F(VodStyleIFTest, CurrentOfficeThemeMapsTheDetectedStyle)
{
    WriteInteger(Office15, "UI Theme", 5); // tsCustom stands for the 2019 black theme
    EXPECT_EQ(CurrentOfficeTheme(), ot2019Black);
    ClearMicrosoftKeys();
    WriteString(Office15, "UI Theme", "1");
    // The detection table gives tsOffice2013LightGray for this same value; in the ot naming that
    // style is the silver theme.
    EXPECT_EQ(CurrentOfficeTheme(), ot2013Silver);
    ClearMicrosoftKeys();
    WriteInteger(Office12, "Theme", 3);
    EXPECT_EQ(CurrentOfficeTheme(), ot2007Black);
    ClearMicrosoftKeys();
    // An empty registry gives the classic theme here, although DetectOfficeTheme(false) answers
    // tsCustom for it and tsCustom from a 15.0 key maps to black above. The two starting points
    // must stay distinct.
    EXPECT_EQ(CurrentOfficeTheme(), ot2003Classic);
}

TEST_F(VodStyleIFTest, ThemeValueOfTheWrongTypeRaises)
{
    WriteString(Office12, "Theme", "2");
    EXPECT_THROW(DetectOfficeTheme(false), ERegistryException);
}

TEST_F(VodStyleIFTest, InstalledOfficeVersionIsTheNewestGeneralKey)
{
    EXPECT_EQ(InstalledOfficeVersion(), 0);
    CreateKey(Office12 + "\\General");
    EXPECT_EQ(InstalledOfficeVersion(), 1);
    CreateKey(Office15 + "\\General");
    // The result is a rank, not a version number: 0 without Office, 1 for 12.0, 3 for 15.0. The
    // 12.0 key is still present, so this also shows that the newer one wins.
    EXPECT_EQ(InstalledOfficeVersion(), 3);
    CreateKey(Office16); // without "General" it does not count
    EXPECT_EQ(InstalledOfficeVersion(), 3);
}

TEST_F(VodStyleIFTest, PlatformAnswersAsWindows10)
{
    EXPECT_EQ(WindowsVersionClass(), 3);
    EXPECT_TRUE(IsVistaOrLater());
    EXPECT_TRUE(IsWindowsXPOrLater());
    EXPECT_EQ(DetectXPVisualStyle(), 0);
    EXPECT_EQ(DefaultUIFontName(), "Segoe UI");
}

TEST_F(VodStyleIFTest, OnlyTheDarkStylesAreNotLight)
{
    // Relies on the styles being numbered from 0 up to tsOffice2019Black; a style placed after
    // that one would not be checked here.
    for (int style = 0; style <= int(tsOffice2019Black); ++style) {
        // tsOffice2019Gray counts as dark in spite of its name.
        const bool dark = style == tsOffice2016Black || style == tsOffice2019Gray || style == tsOffice2019Black;
        EXPECT_EQ(IsLightStyle(TVodStyle(style)), !dark) << style;
    }
    EXPECT_EQ(VodStyleNames().size(), 27);
}

TEST_F(VodStyleIFTest, HandleListKeepsHandlesOnce)
{
    THandleList list;
    list.Add(5);
    list.Add(7);
    list.Insert(0, 3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetInteger(0), 3u);
    EXPECT_TRUE(list.HasValue(7));
    list.DeleteValue(7);
    // 42 was never added: removing an absent value raises nothing and leaves the count at 2,
    // unlike a bad index passed to Delete.
    list.DeleteValue(42);
    EXPECT_FALSE(list.HasValue(7));
    EXPECT_EQ(list.Count(), 2);
    // The list is now 3, 5, so 1 is the last valid index and 2 lies just past the end.
    EXPECT_THROW(list.GetInteger(2), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
}

TEST_F(VodStyleIFTest, WithoutOfficeTheNotifierHasNoWatcher)
{
    auto* notifier = new TThemeNotifier(nullptr);
    // SetUp has removed the Office keys, so there is nothing to watch. Both pointers may be null
    // in normal use, and callers have to allow for that.
    EXPECT_EQ(notifier->RegMonitorThread(), nullptr);
    EXPECT_EQ(notifier->Notifier(), nullptr);
    notifier->RegisterWindow(1234); // does nothing
    Free(notifier);
}

TEST_F(VodStyleIFTest, WatcherTellsItsWindowAndTheRegisteredOnes)
{
    CreateKey(Office16 + "\\General");
    auto* notifier = new TThemeNotifier(nullptr);
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    int ownEvents = 0;
    TObject* ownSender = nullptr;
    // The handler writes to locals of this test through references, so the notifier has to be
    // freed before they go out of scope.
    notifier->OnOfficeThemeChange = [&](TObject* sender) {
        ++ownEvents;
        ownSender = sender;
    };
    RecordingWindow first;
    RecordingWindow second;
    RecordingWindow third;
    notifier->RegisterWindow(first.Handle);
    notifier->RegisterWindow(second.Handle);
    notifier->RegisterWindow(second.Handle); // once only
    notifier->RegisterWindow(third.Handle);

    // Waits on the window registered last: the walk follows the list, so a message there means the
    // earlier windows have had their turn. Waiting on the first would leave the checks on the
    // others to chance.
    ASSERT_TRUE(WriteThemeUntil([&] { return third.Received >= 1; }));
    EXPECT_GE(ownEvents, 1);
    EXPECT_EQ(ownSender, notifier);
    EXPECT_EQ(first.LastRoot, HKEY_CURRENT_USER);
    EXPECT_EQ(first.LastKey, Office16);
    EXPECT_GE(second.Received, 1);

    // A walk of the list that began before the window left may still reach it. The watcher
    // walks one list at a time and messages of one sender arrive in order, so two more
    // messages at the last window mean any such walk is over; after that the window that
    // left gets nothing.
    notifier->UnRegisterWindow(second.Handle);
    const int thirdBefore = third.Received;
    // With a count of 4 before, this waits for 6: the fifth message may belong to a walk begun
    // before the removal, but the sixth comes from a later one.
    ASSERT_TRUE(WriteThemeUntil([&] { return third.Received >= thirdBefore + 2; }));
    const int secondBefore = second.Received;
    const int thirdAfter = third.Received;
    // A further message at the third window proves that another notification went out; without it,
    // an unchanged count at the second would show nothing.
    ASSERT_TRUE(WriteThemeUntil([&] { return third.Received > thirdAfter; }));
    EXPECT_EQ(second.Received, secondBefore);
    EXPECT_GT(first.Received, 1);
    Free(notifier);
}

TEST_F(VodStyleIFTest, WatcherSkipsWindowsThatAreGone)
{
    CreateKey(Office16 + "\\General");
    auto* notifier = new TThemeNotifier(nullptr);
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    RecordingWindow survivor;
    {
        // The inner scope destroys this window without unregistering it, so its dead handle stays
        // in the list. The survivor is registered afterwards, which means the walk meets the dead
        // handle first and has to carry on past it.
        RecordingWindow gone;
        notifier->RegisterWindow(gone.Handle);
    }
    notifier->RegisterWindow(survivor.Handle);
    EXPECT_TRUE(WriteThemeUntil([&] { return survivor.Received >= 1; }));
    Free(notifier);
}

// The watcher walks its window list while the UI thread changes it; with the list guarded
// and copied, heavy changes during notifications neither crash nor lose a steady window.
TEST_F(VodStyleIFTest, WindowListChangesDuringNotificationsAreSafe)
{
    CreateKey(Office16 + "\\General");
    auto* notifier = new TThemeNotifier(nullptr);
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    RecordingWindow steady;
    notifier->RegisterWindow(steady.Handle);
    ASSERT_TRUE(WriteThemeUntil([&] { return steady.Received >= 1; })); // the watcher runs

    std::atomic<bool> stop{false};
    // Writes without pause from a second thread, so that notifications keep coming while this
    // thread edits the window list. Each pass opens its own TRegistry, and the atomic flag is the
    // one object both threads touch directly.
    std::thread writer([&] {
        int value = 0;
        while (!stop) {
            TRegistry registry;
            registry.SetRootKey(HKEY_CURRENT_USER);
            if (registry.OpenKey(Office16, true))
                registry.WriteInteger("UI Theme", value++ % 5);
        }
    });
    // Long lists make the watcher's walks long, so they overlap the removals.
    const quint64 end = GetTickCount64() + 300;
    while (GetTickCount64() < end) {
        std::vector<HWND> handles;
        for (int i = 0; i < 300; ++i) {
            const HWND handle = AllocateMessageWindow([](TMessage&) {});
            handles.push_back(handle);
            notifier->RegisterWindow(handle);
        }
        for (HWND handle : handles) {
            // Unregistering comes before destroying, so the list itself never keeps a dead handle
            // from this loop. A walk working on an earlier copy may still hold it, and that
            // overlap is what the test provokes.
            notifier->UnRegisterWindow(handle);
            DeallocateMessageWindow(handle);
        }
        WaitPumpingMessages(0);
    }
    // Must precede join, since the writer loops until it sees the flag.
    stop = true;
    writer.join();
    const int before = steady.Received;
    EXPECT_TRUE(WriteThemeUntil([&] { return steady.Received > before; }));
    Free(notifier);
}

// A notifier window registered through RegisterWith leaves the watcher's list when it is
// freed, and forgets a notifier that is freed first.
TEST_F(VodStyleIFTest, NotifierWindowLeavesTheWatcherWhenFreed)
{
    CreateKey(Office16 + "\\General");
    auto* notifier = new TThemeNotifier(nullptr);
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    auto* window = new TThemeNotifierWindow(nullptr);
    // Read while the window exists, because the check after Free still needs the value to look it
    // up in the watcher.
    const HWND handle = window->Handle();
    window->RegisterWith(notifier);
    window->RegisterWith(notifier); // a second registration changes nothing
    EXPECT_TRUE(notifier->RegMonitorThread()->HasWindow(handle));
    Free(window);
    EXPECT_FALSE(notifier->RegMonitorThread()->HasWindow(handle));

    auto* outliving = new TThemeNotifierWindow(nullptr);
    // The reverse order of destruction: here the notifier goes first, and the window has to drop
    // its pointer to it.
    outliving->RegisterWith(notifier);
    Free(notifier);
    EXPECT_EQ(outliving->RegisteredWith(), nullptr);
    Free(outliving); // must not reach the freed notifier
}

TEST_F(VodStyleIFTest, GlobalNotifierLivesUntilItsOwnerFreesIt)
{
    auto* owner = new TForm(nullptr);
    TThemeNotifier* notifier = GetGlobalThemeNotifier(owner);
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->Owner(), owner);
    EXPECT_EQ(GetGlobalThemeNotifier(), notifier);
    Free(owner);
    // Freeing the form freed the notifier it owned, and the global reference has to be reset with
    // it. A null owner on the new object shows that this call built a fresh one.
    TThemeNotifier* next = GetGlobalThemeNotifier(nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Owner(), nullptr);
    // Nothing owns this notifier, so the test frees it itself; otherwise it would remain the
    // global one for later tests.
    Free(next);
}

// Adds nothing to TWinControl but its constructors; it serves as a plain control to nest inside
// the form.
class StyleSeeker : public TWinControl {
public:
    using TWinControl::TWinControl;
};

TEST_F(VodStyleIFTest, FindFormStyleTakesTheFirstEnabledStylerWithAStyle)
{
    auto* form = new TForm(nullptr);
    auto* disabled = new TVodFormStyler(form);
    // This styler comes first and has a real style, so the flag alone is what rules it out.
    disabled->SetEnabled(false);
    disabled->SetStyle(tsOffice2013Gray);
    auto* custom = new TVodFormStyler(form);
    (void)custom; // tsCustom: skipped
    auto* chosen = new TVodFormStyler(form);
    chosen->SetStyle(tsOffice2010Blue);
    auto* panel = new StyleSeeker(form);
    panel->SetParent(form);
    auto* inner = new StyleSeeker(form);
    inner->SetParent(panel);

    EXPECT_EQ(FindFormStyle(form, tsOffice2019White), tsOffice2010Blue);
    // The control sits two levels down, in a panel on the form, so the search has to climb the
    // parents to reach the form's stylers.
    EXPECT_EQ(FindFormStyle(inner, tsOffice2019White), tsOffice2010Blue);
    // The styler belongs to the same form, yet the fallback comes back: ownership is not enough to
    // start the search.
    EXPECT_EQ(FindFormStyle(disabled, tsOffice2019White), tsOffice2019White); // not a control
    EXPECT_EQ(FindFormStyle(nullptr, tsWindows7), tsWindows7);

    auto* orphan = new StyleSeeker(nullptr); // no parent form
    EXPECT_EQ(FindFormStyle(orphan, tsWindows8), tsWindows8);
    Free(orphan);
    // The form owns the stylers, the panel and the inner control, so they go with it; the orphan
    // had no owner and needed its own Free.
    Free(form);
}

} // namespace
