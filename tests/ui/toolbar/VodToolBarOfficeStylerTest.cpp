// The Office toolbar styler: the style interfaces, application colours, adaptation to the
// Office theme of the registry store, loading and registration.
#include "OfficeStylerStandIn.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"
#include "support/PumpUntil.h"
#include "ui/base/VodPersistence.h"
#include "ui/base/VodUtils.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

using namespace VodToolBarStylers;

namespace {

using S = TVodToolBarOfficeStyler;
using Kind = TToolBarStylerClientKind;

TEST(ToolBarOfficeStyler, ComponentStylesMapToToolBarStyles)
{
    S styler(nullptr);
    TOfficeStylerStandIn pager(Kind::Pager, &styler);
    styler.SetComponentStyle(tsWindows10);
    EXPECT_EQ(styler.Style(), bsWindows10);
    EXPECT_EQ(styler.FVodStyle, tsWindows8);
    EXPECT_EQ(styler.FNewRUZStyle, tsWindows10);
    styler.SetComponentStyle(tsCustom);
    EXPECT_EQ(styler.Style(), bsWindows10);
    styler.SetComponentStyle(tsWhidbey);
    EXPECT_EQ(styler.Style(), bsWhidbeyStyle);
    styler.SetComponentStyle(tsWindowsXP);
    EXPECT_EQ(styler.Style(), bsWindowsXP);
    EXPECT_EQ(ToolBarStyleOfTheme(ot2007Silver), bsOffice2007Silver);
    EXPECT_EQ(ToolBarStyleOfTheme(ot2013Silver), bsOffice2013LightGray);
    EXPECT_EQ(ToolBarStyleOfTheme(otUnknown), bsCustom);
    for (int style = tsOffice2003Blue; style <= tsOffice2019Black; ++style) {
        if (style == tsCustom)
            continue;
        styler.SetComponentStyle(TVodStyle(style));
        EXPECT_EQ(PassedVodStyle(styler.Style()), style);
    }
}

TEST(ToolBarOfficeStyler, ApplicationColoursFromAnApplicationColour)
{
    struct AppColorCase {
        TVodStyle Style;
        TColor Color;
        TColor ButtonHover, Hover, Selected; // Hover and Selected: clNone means unchanged
    };
    const AppColorCase cases[] = {
        // Luma 255 is light: each byte Round(255 * -30 / 100 + 255) = Round(178.5) = 178.
        {tsOffice2007Luna, 0xFFFFFF, 0xB2B2B2, clNone, clNone},
        {tsCustom, 0xFFFFFF, 0xB2B2B2, clNone, clNone},
        {tsOffice2019White, 0xFFFFFF, 0xFFFFFF, 0xB2B2B2, 0xFFFFFF},
        // Luma exactly 186 is dark: 186 * 1.3 = 241.8.
        {tsOffice2016Gray, 0xBABABA, 0xF2F2F2, clNone, clNone},
        {tsOffice2019White, 0xBABABA, 0x9E9E9E, 0xF2F2F2, 0x9E9E9E}, // 186 * 0.85 = 158.1
        // Luma 187 is light: Round(187 * 0.7) = Round(130.9) = 131.
        {tsOffice2016Gray, 0xBBBBBB, 0x838383, clNone, clNone},
    };
    for (const AppColorCase& c : cases) {
        SCOPED_TRACE(c.Color);
        S styler(nullptr);
        styler.SetStyle(bsOffice2010Blue);
        const TColor hover = styler.AppColor()->HoverColor();
        const TColor selected = styler.AppColor()->SelectedColor();
        styler.SetComponentStyleAndAppColor(c.Style, c.Color);
        EXPECT_EQ(styler.AppColor()->AppButtonColor(), c.Color);
        EXPECT_EQ(styler.AppColor()->AppButtonHoverColor(), c.ButtonHover);
        EXPECT_EQ(styler.AppColor()->HoverColor(), c.Hover == clNone ? hover : c.Hover);
        EXPECT_EQ(styler.AppColor()->SelectedColor(), c.Selected == clNone ? selected : c.Selected);
        EXPECT_EQ(styler.Style(), c.Style == tsCustom ? bsOffice2010Blue : ToolBarStyleOf(c.Style));
    }
}

TEST(ToolBarOfficeStyler, ColourTonesGiveOffice2016WhiteWithTheirForegroundColour)
{
    S styler(nullptr);
    const TColor button = styler.AppColor()->AppButtonColor();
    TColorTones tones = ClearColorTones();
    styler.SetColorTones(tones);
    EXPECT_EQ(styler.Style(), bsOffice2016White);
    EXPECT_EQ(styler.AppColor()->AppButtonColor(), button);
    tones.Foreground.BrushColor = 0x202020;
    styler.SetStyle(bsOffice2003Blue);
    styler.SetColorTones(tones);
    EXPECT_EQ(styler.Style(), bsOffice2016White);
    EXPECT_EQ(styler.AppColor()->AppButtonColor(), 0x202020);
    // The styler takes the style interfaces as a component would be asked for them.
    TComponent* component = &styler;
    EXPECT_NE(dynamic_cast<IVodStyleEx*>(component), nullptr);
    EXPECT_NE(dynamic_cast<IVodTones*>(component), nullptr);
}

TEST(ToolBarOfficeStyler, ANewStylerRecordsOffice2003BlueWithoutApplyingIt)
{
    S styler(nullptr);
    EXPECT_EQ(styler.Style(), bsOffice2003Blue);
    EXPECT_EQ(styler.DockColor()->Color(), 0xFFFFFF); // the base styler's own colours
    EXPECT_FALSE(styler.AutoThemeAdapt());
    EXPECT_EQ(ToolBarStyleNames().size(), 28);
    EXPECT_EQ(GetPropInfo(&styler, "Style")->Default.toInt(), int(bsOffice2003Blue));
}

// A tuned styler saved as JSON and read back has every value it was saved with, read while
// it loads or not: the stored style is applied first, wherever its member stands (members are
// written in name order, so most tuned values come before "Style"). No control hears of a read
// while loading.
TEST(ToolBarOfficeStyler, JsonRoundTripKeepsEveryTunedValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("styler.json");
    {
        S source(nullptr);
        source.SetStyle(bsOffice2010Blue);
        source.DockColor()->SetColorTo(0x778899);      // "DockColor" comes before "Style"
        source.SetBorderColor(0x123456);               // "BorderColor" too
        source.TabAppearance()->SetColorHot(0x112233); // "TabAppearance" after it
        TVodPersistence::SaveSettingsToFile(&source, file);
        // A clone is made as streaming out and back in would: the style first as well.
        std::unique_ptr<TComponent> clone(TVodUtils::Clone(&source));
        auto* cloned = dynamic_cast<S*>(clone.get());
        ASSERT_NE(cloned, nullptr);
        EXPECT_EQ(cloned->Style(), bsOffice2010Blue);
        EXPECT_EQ(cloned->DockColor()->ColorTo(), 0x778899);
        EXPECT_EQ(cloned->BorderColor(), 0x123456);
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray savedText = saved.readAll();
    for (const bool loading : {true, false}) {
        SCOPED_TRACE(loading ? "while loading" : "outside loading");
        S target(nullptr);
        target.SetStyle(bsOffice2007Luna);
        TOfficeStylerStandIn toolbar(Kind::ToolBar, &target);
        toolbar.Codes.clear();
        if (loading)
            target.BeginLoading();
        TVodPersistence::LoadSettingsFromFile(&target, file);
        if (loading) {
            target.Loaded();
            EXPECT_TRUE(toolbar.Codes.empty());
        }
        EXPECT_EQ(target.Style(), bsOffice2010Blue);
        EXPECT_EQ(target.FNewRUZStyle, tsOffice2010Blue);
        EXPECT_EQ(target.DockColor()->ColorTo(), 0x778899);
        EXPECT_EQ(target.BorderColor(), 0x123456);
        EXPECT_EQ(target.TabAppearance()->ColorHot(), 0x112233);
        TMemoryStream again;
        TVodPersistence::SaveSettingsToStream(&target, &again);
        EXPECT_EQ(QByteArray(static_cast<const char*>(again.Memory()), int(again.Size())), savedText);
    }
}

// Loaded applies the four pager-dependent styles again (the pager is told once more), and a
// value set after the style while loading stays.
TEST(ToolBarOfficeStyler, LoadedReappliesOnlyThePagerDependentStyles)
{
    for (TToolBarStyle style :
        {bsWindows8, bsOffice2013White, bsOffice2013LightGray, bsOffice2013Gray, bsOffice2016White, bsOffice2007Luna}) {
        SCOPED_TRACE(StyleFileName(style).toStdString());
        S styler(nullptr);
        TOfficeStylerStandIn pager(Kind::Pager, &styler);
        styler.BeginLoading();
        styler.SetStyle(style);
        styler.DockColor()->SetColor(0x010203);
        const int clearsWhileLoading = pager.ToneClears;
        styler.Loaded();
        const bool reapplied = style >= bsWindows8 && style <= bsOffice2013Gray;
        EXPECT_EQ(pager.ToneClears > clearsWhileLoading, reapplied);
        EXPECT_EQ(styler.DockColor()->Color(), 0x010203);
        EXPECT_EQ(styler.Style(), style);
    }
}

QByteArray Json(TObject* object)
{
    TMemoryStream stream;
    TVodPersistence::SaveSettingsToStream(object, &stream);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
}

void LoadJson(TObject* object, const QByteArray& text)
{
    TMemoryStream stream;
    stream.Write(text.constData(), text.size());
    TVodPersistence::LoadSettingsFromStream(object, &stream);
}

// Every style, tuned, comes back with every value it was saved with: read from its JSON while
// loading (where Loaded applies bsWindows8 and the Office 2013 styles again) or not, and
// cloned (which loads the same way).
TEST(ToolBarOfficeStyler, EveryStyleKeepsItsStoredValuesThroughJsonAndClone)
{
    for (int value = bsOffice2003Blue; value <= bsOffice2019Black; ++value) {
        const auto style = TToolBarStyle(value);
        SCOPED_TRACE(StyleFileName(style).toStdString());
        S source(nullptr);
        source.SetStyle(style);
        source.DockColor()->SetColorTo(0x778899);
        source.SetBorderColor(0x123456);
        source.TabAppearance()->SetColorHot(0x112233);
        const QByteArray saved = Json(&source);
        for (const bool loading : {true, false}) {
            SCOPED_TRACE(loading ? "while loading" : "outside loading");
            S target(nullptr);
            target.SetStyle(style == bsOffice2007Luna ? bsOffice2010Black : bsOffice2007Luna);
            if (loading)
                target.BeginLoading();
            LoadJson(&target, saved);
            if (loading)
                target.Loaded();
            EXPECT_EQ(target.Style(), style);
            EXPECT_EQ(target.DockColor()->ColorTo(), 0x778899);
            EXPECT_EQ(target.BorderColor(), 0x123456);
            EXPECT_EQ(Json(&target), saved);
        }
        std::unique_ptr<TComponent> clone(TVodUtils::Clone(&source));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(Json(clone.get()), saved);
    }
}

// Text that breaks off one byte short raises before the reader sets anything: the styler keeps
// its style and every value.
TEST(ToolBarOfficeStyler, JsonThatBreaksOffChangesNothing)
{
    S source(nullptr);
    source.SetStyle(bsOffice2013White);
    source.SetBorderColor(0x123456);
    QByteArray text = Json(&source).trimmed();
    text.chop(1);
    S target(nullptr);
    target.SetStyle(bsOffice2007Luna);
    const QByteArray before = Json(&target);
    EXPECT_ANY_THROW(LoadJson(&target, text));
    EXPECT_EQ(target.Style(), bsOffice2007Luna);
    EXPECT_EQ(Json(&target), before);
}

// ---- Theme adaptation --------------------------------------------------------------------------

const QString Office16 = "Software\\Microsoft\\Office\\16.0\\Common";

void ClearMicrosoftKeys()
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey("\\Software\\Microsoft");
}

void WriteUITheme(const QString& value)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(Office16, true));
    registry.WriteString("UI Theme", value);
}

// A window after the styler's in the watcher's list: once it has the message, the styler's
// window has had it too (the watcher posts in list order, and posted messages keep order).
struct RecordingWindow {
    RecordingWindow()
    {
        Handle = AllocateMessageWindow([this](TMessage& message) {
            if (message.Msg == WM_OFFICETHEMECHANGE)
                ++Received;
        });
    }
    ~RecordingWindow() { DeallocateMessageWindow(Handle); }
    HWND Handle = 0;
    int Received = 0;
};

class ToolBarThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMicrosoftKeys();
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.CreateKey(Office16 + "\\General"));
        // A notifier made before Office was "installed" has no watcher: start afresh.
        Free(GetGlobalThemeNotifier());
        WriteUITheme("4");
    }
    void TearDown() override
    {
        Free(GetGlobalThemeNotifier());
        ClearMicrosoftKeys();
    }

    // Changes another value of the watched key until the recorder has one more message (a
    // watcher that is still starting misses changes, so the change is repeated).
    bool PokeAndWait(RecordingWindow& recorder)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const int before = recorder.Received;
            TRegistry registry;
            registry.SetRootKey(HKEY_CURRENT_USER);
            if (registry.OpenKey(Office16, true))
                registry.WriteInteger("Poke", ++FPokes);
            if (PumpUntil([&] { return recorder.Received > before; }, 100))
                return true;
        }
        return false;
    }

    int FPokes = 0;
};

TEST_F(ToolBarThemeTest, FollowsTheOfficeThemeWhileAutoThemeAdaptIsOn)
{
    S styler(nullptr);
    TOfficeStylerStandIn toolbar(Kind::ToolBar, &styler);
    styler.SetAutoThemeAdapt(true);
    EXPECT_EQ(styler.Style(), bsOffice2019Black);
    TThemeNotifier* notifier = GetGlobalThemeNotifier();
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    EXPECT_TRUE(notifier->RegMonitorThread()->HasWindow(styler.NotifierWindow()->Handle()));
    RecordingWindow recorder;
    notifier->RegisterWindow(recorder.Handle);

    // A notice of the same theme applies nothing.
    toolbar.Codes.clear();
    ASSERT_TRUE(PokeAndWait(recorder));
    EXPECT_TRUE(toolbar.Codes.empty());
    EXPECT_EQ(styler.Style(), bsOffice2019Black);

    WriteUITheme("3");
    ASSERT_TRUE(PokeAndWait(recorder));
    EXPECT_EQ(styler.Style(), bsOffice2019Gray);
    EXPECT_EQ(toolbar.Codes, std::vector<int>{2});
    toolbar.Codes.clear();
    ASSERT_TRUE(PokeAndWait(recorder));
    EXPECT_TRUE(toolbar.Codes.empty());

    styler.SetAutoThemeAdapt(false);
    EXPECT_FALSE(notifier->RegMonitorThread()->HasWindow(styler.NotifierWindow()->Handle()));
    WriteUITheme("4");
    ASSERT_TRUE(PokeAndWait(recorder));
    EXPECT_EQ(styler.Style(), bsOffice2019Gray);
    EXPECT_TRUE(toolbar.Codes.empty());
    notifier->UnRegisterWindow(recorder.Handle);
}

// The styler's window answers the system's theme message as it answers the Office theme
// notice: a changed Office theme is applied, an unchanged one or AutoThemeAdapt off changes
// nothing.
TEST_F(ToolBarThemeTest, TheSystemsThemeMessageAdaptsAsTheOfficeNoticeDoes)
{
    S styler(nullptr);
    TOfficeStylerStandIn toolbar(Kind::ToolBar, &styler);
    styler.SetAutoThemeAdapt(true);
    ASSERT_EQ(styler.Style(), bsOffice2019Black);
    const HWND window = styler.NotifierWindow()->Handle();
    toolbar.Codes.clear();
    SendMessage(window, WM_THEMECHANGED, 0, 0);
    EXPECT_TRUE(toolbar.Codes.empty());

    WriteUITheme("3");
    SendMessage(window, WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(styler.Style(), bsOffice2019Gray);
    EXPECT_EQ(toolbar.Codes, std::vector<int>{2});
    WriteUITheme("4");
    SendMessage(window, WM_OFFICETHEMECHANGE, 0, 0);
    EXPECT_EQ(styler.Style(), bsOffice2019Black);

    styler.SetAutoThemeAdapt(false);
    WriteUITheme("3");
    SendMessage(window, WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(styler.Style(), bsOffice2019Black);
}

TEST_F(ToolBarThemeTest, AFreedStylerLeavesTheNotifier)
{
    RecordingWindow recorder;
    HWND handle = 0;
    {
        S styler(nullptr);
        styler.SetAutoThemeAdapt(true);
        handle = styler.NotifierWindow()->Handle();
        GetGlobalThemeNotifier()->RegisterWindow(recorder.Handle);
    }
    TThemeNotifier* notifier = GetGlobalThemeNotifier();
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    EXPECT_FALSE(notifier->RegMonitorThread()->HasWindow(handle));
    // A window made now may get the freed window's handle; it hears nothing from the watcher.
    RecordingWindow successor;
    WriteUITheme("3");
    ASSERT_TRUE(PokeAndWait(recorder));
    EXPECT_EQ(successor.Received, 0);
    notifier->UnRegisterWindow(recorder.Handle);
}

TEST_F(ToolBarThemeTest, LoadedAdaptsAndRegisters)
{
    S styler(nullptr);
    styler.BeginLoading();
    styler.SetAutoThemeAdapt(true);
    EXPECT_EQ(styler.Style(), bsOffice2003Blue); // nothing while loading
    styler.Loaded();
    EXPECT_EQ(styler.Style(), bsOffice2019Black);
    EXPECT_TRUE(GetGlobalThemeNotifier()->RegMonitorThread()->HasWindow(styler.NotifierWindow()->Handle()));
}

} // namespace
