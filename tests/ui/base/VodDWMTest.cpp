// The desktop window manager binding: unavailable on this platform, and the binding rules
// checked with a fake library.
#include "ui/base/VodDWM.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// FakeIsCompositionEnabled is called through a bare function pointer and cannot capture, so a test
// hands it its answer through these two globals. They keep their last values from one test to the
// next.
HRESULT compositionResult = S_OK;
int compositionFlag = 1;

// Writes 42 even for a message it does not handle and returns 1 for message 5 alone, so a test can
// check the result and the return value separately.
int FakeDefWindowProc(HWND, unsigned msg, WPARAM, LPARAM, LRESULT* result)
{
    *result = 42;
    return msg == 5 ? 1 : 0;
}

HRESULT FakeExtendFrame(HWND, const TMargins* margins)
{
    return margins->cxLeftWidth == 1 ? S_OK : HRESULT(0x80070057);
}

HRESULT FakeIsCompositionEnabled(int* enabled)
{
    *enabled = compositionFlag;
    return compositionResult;
}

// A loader whose library offers the given entry points; it counts loads and look-ups.
struct FakeLibrary {
    bool Present = true;
    QMap<QString, void*> Functions;
    int Loads = 0;
    int Lookups = 0;
    int Frees = 0;

    TSystemLibraryLoader Loader()
    {
        TSystemLibraryLoader loader;
        loader.Load = [this](const QString& name) -> quintptr {
            ++Loads;
            // Handle 0 means the load failed. A name other than DWMAPI.DLL fails too, so the tests
            // also pin the name the binding asks for.
            return Present && name == "DWMAPI.DLL" ? 1000 : 0;
        };
        loader.Symbol = [this](quintptr, const char* name) -> void* {
            ++Lookups;
            return Functions.value(QString::fromLatin1(name), nullptr);
        };
        loader.Free = [this](quintptr) { ++Frees; };
        return loader;
    }
};

class VodDWMTest : public ::testing::Test {
protected:
    // Bindings outlive a single call, so those left by an earlier test are dropped before a test
    // installs its own loader.
    void SetUp() override { FinalizeVodDWM(); }
    void TearDown() override
    {
        FinalizeVodDWM();
        SetSystemLibraryLoader({});
    }
};

} // namespace

TEST_F(VodDWMTest, UnavailableOnThisPlatform)
{
    SetSystemLibraryLoader({});
    EXPECT_FALSE(IsDwmCompositionEnabled());
    LRESULT result = 7;
    EXPECT_EQ(CallDwmDefWindowProc(1, 5, 0, 0, result), 0);
    // Unavailable calls leave their output arguments alone: the 7 here and the 3 below survive.
    EXPECT_EQ(result, 7);
    EXPECT_EQ(CallDwmExtendFrameIntoClientArea(1, TMargins{1, 1, 1, 1}), E_NOTIMPL);
    int enabled = 3;
    EXPECT_EQ(CallDwmIsCompositionEnabled(enabled), E_NOTIMPL);
    EXPECT_EQ(enabled, 3);
}

TEST_F(VodDWMTest, MissingLibraryIsLoadedAgainOnEveryCall)
{
    FakeLibrary library;
    library.Present = false;
    SetSystemLibraryLoader(library.Loader());
    EXPECT_FALSE(IsDwmCompositionEnabled());
    LRESULT result = 0;
    EXPECT_EQ(CallDwmDefWindowProc(1, 5, 0, 0, result), 0);
    EXPECT_EQ(CallDwmExtendFrameIntoClientArea(1, TMargins{}), E_NOTIMPL);
    // One load for each of the three calls above: a failed load is not remembered.
    EXPECT_EQ(library.Loads, 3);
}

TEST_F(VodDWMTest, FunctionsAreBoundOnceAndMissingOnesLookedUpAgain)
{
    FakeLibrary library;
    library.Functions["DwmDefWindowProc"] = reinterpret_cast<void*>(&FakeDefWindowProc);
    SetSystemLibraryLoader(library.Loader());
    LRESULT result = 0;
    EXPECT_EQ(CallDwmDefWindowProc(1, 5, 0, 0, result), 1);
    EXPECT_EQ(result, 42);
    // Message 6 makes the fake return 0. The call goes through the pointer bound by the first one,
    // so both counts stay at 1.
    EXPECT_EQ(CallDwmDefWindowProc(1, 6, 0, 0, result), 0);
    EXPECT_EQ(library.Loads, 1);
    EXPECT_EQ(library.Lookups, 1);
    EXPECT_EQ(CallDwmExtendFrameIntoClientArea(1, TMargins{1, 0, 0, 0}), E_NOTIMPL);
    EXPECT_EQ(CallDwmExtendFrameIntoClientArea(1, TMargins{1, 0, 0, 0}), E_NOTIMPL);
    // One look-up bound DwmDefWindowProc and each of the two failed calls added another: 1 + 2 =
    // 3.
    EXPECT_EQ(library.Lookups, 3);
    FinalizeVodDWM();
    EXPECT_EQ(library.Frees, 1);
}

TEST_F(VodDWMTest, CompositionNeedsExactlyOkAndTheFlag)
{
    FakeLibrary library;
    library.Functions["DwmIsCompositionEnabled"] = reinterpret_cast<void*>(&FakeIsCompositionEnabled);
    library.Functions["DwmExtendFrameIntoClientArea"] = reinterpret_cast<void*>(&FakeExtendFrame);
    SetSystemLibraryLoader(library.Loader());
    // S_FALSE is a success code, yet it must count as disabled even with the flag set.
    const struct {
        HRESULT result;
        int flag;
        bool enabled;
    } cases[] = {{S_OK, 1, true}, {S_OK, 0, false}, {S_FALSE, 1, false}, {E_NOTIMPL, 1, false}};
    for (const auto& test : cases) {
        compositionResult = test.result;
        compositionFlag = test.flag;
        EXPECT_EQ(IsDwmCompositionEnabled(), test.enabled) << test.result << " " << test.flag;
    }
    EXPECT_EQ(CallDwmExtendFrameIntoClientArea(1, TMargins{1, 0, 0, 0}), S_OK);
    // A left margin of 0 makes the fake return 0x80070057, which is negative as a signed 32-bit
    // HRESULT.
    EXPECT_LT(CallDwmExtendFrameIntoClientArea(1, TMargins{0, 0, 0, 0}), 0);
}
