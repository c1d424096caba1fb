// The two theme loaders: unavailable on this platform, and their loading, counting and
// binding rules checked with a fake library.
#include "ui/base/AEBXPVS.h"
#include "ui/base/VodTBXPVS.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Set by FakeDrawThemeTextEx, so a test can tell that its text really reached the library's
// function, which an S_OK alone would not prove.
QString drawnText;

HRESULT FakeDrawThemeTextEx(HTHEME, HDC, int, int, const char16_t* text, int count, quint32, TRect*, const TDTTOpts*)
{
    drawnText = QString::fromUtf16(text, count);
    return S_OK;
}

// Its address stands in every table slot. The tests only compare the entries with null, so nothing
// is ever called through it.
int anyFunction = 0;

// A visual-styles library: every table function unless listed as missing.
struct FakeThemeLibrary {
    quintptr Handle = 2000;
    QSet<QString> Missing;
    bool HasDrawThemeTextEx = false;
    int Loads = 0;
    int Frees = 0;
    int DrawThemeTextExLookups = 0;

    // The three callbacks capture this object by pointer, so it has to stay alive until another
    // loader is installed.
    TSystemLibraryLoader Loader()
    {
        TSystemLibraryLoader loader;
        loader.Load = [this](const QString& name) -> quintptr {
            ++Loads;
            // Only this name yields the handle; any other library gets 0, which the loaders take
            // as a failed load.
            return name == "UXTHEME.DLL" ? Handle : 0;
        };
        loader.Symbol = [this](quintptr, const char* name) -> void* {
            const QString function = QString::fromLatin1(name);
            // Answered apart from Missing, with its own switch and counter, because this function
            // is looked up at the call and not when the table is filled.
            if (function == "DrawThemeTextEx") {
                ++DrawThemeTextExLookups;
                return HasDrawThemeTextEx ? reinterpret_cast<void*>(&FakeDrawThemeTextEx) : nullptr;
            }
            return Missing.contains(function) ? nullptr : &anyFunction;
        };
        loader.Free = [this](quintptr) { ++Frees; };
        return loader;
    }
};

class ThemeLoaderTest : public ::testing::Test {
protected:
    // Outlives TearDown, whose finalisation still frees the library through it.
    FakeThemeLibrary library;

    // Both loaders are finalised while the fake is still installed. The empty loader comes last,
    // so that the next test does not call into a destroyed fixture.
    void TearDown() override
    {
        FinalizeVodTBXPVS();
        FinalizeAEBXPVS();
        SetSystemLibraryLoader({});
    }
};

} // namespace

TEST_F(ThemeLoaderTest, TheFirstLoaderCountsAndFreesOnce)
{
    // On this platform there is no library: nothing is loaded.
    SetSystemLibraryLoader({});
    InitializeVodTBXPVS();
    EXPECT_FALSE(ThemeLibraryLoaded());
    EXPECT_EQ(ThemeLibraryReferenceCount(), 0);

    SetSystemLibraryLoader(library.Loader());
    LoadThemeLibrary();
    // The second call neither loads again nor raises the count, which stays at 1, so the single
    // release below is enough to free the library.
    LoadThemeLibrary();
    EXPECT_EQ(library.Loads, 1);
    EXPECT_TRUE(ThemeLibraryLoaded());
    EXPECT_EQ(ThemeLibraryReferenceCount(), 1);
    for (void* function : ThemeFunctions())
        EXPECT_NE(function, nullptr);
    ReleaseThemeLibrary();
    EXPECT_FALSE(ThemeLibraryLoaded());
    EXPECT_EQ(ThemeLibraryReferenceCount(), 0);
    EXPECT_EQ(library.Frees, 1);
    EXPECT_EQ(ThemeFunctions()[0], nullptr);
}

TEST_F(ThemeLoaderTest, HandlesBelow32AreFailures)
{
    // The largest handle value that still counts as a failure, one below the limit of 32.
    library.Handle = 31;
    SetSystemLibraryLoader(library.Loader());
    LoadThemeLibrary();
    LoadThemeApiTable();
    EXPECT_FALSE(ThemeLibraryLoaded());
    EXPECT_FALSE(ThemeApiTableLoaded());
    EXPECT_EQ(ThemeLibraryReferenceCount(), 0);
}

TEST_F(ThemeLoaderTest, AMissingTableFunctionIsAnAssertionFailure)
{
    // Both loaders look this name up, so one missing function fails each of them in turn. The
    // messages differ in the unit they name.
    library.Missing = {"EnableTheming"};
    SetSystemLibraryLoader(library.Loader());
    try {
        LoadThemeLibrary();
        // Reached only when the load did not throw; without it a silent success would pass.
        ADD_FAILURE() << "no assertion failure";
    } catch (const EAssertionFailed& error) {
        EXPECT_TRUE(error.Message().startsWith("Assertion failure (VodTBXPVS, line "));
    }
    FinalizeVodTBXPVS();
    try {
        LoadThemeApiTable();
        ADD_FAILURE() << "no assertion failure";
    } catch (const EAssertionFailed& error) {
        EXPECT_TRUE(error.Message().startsWith("Assertion failure (AEBXPVS, line "));
    }
}

TEST_F(ThemeLoaderTest, TheSecondLoaderHasItsOwnTable)
{
    SetSystemLibraryLoader(library.Loader());
    InitializeAEBXPVS();
    EXPECT_TRUE(ThemeApiTableLoaded());
    // The library was loaded through the second loader alone, so the first one still reports
    // nothing.
    EXPECT_FALSE(ThemeLibraryLoaded());
    EXPECT_NE(ThemeApiTable()[44], nullptr);
    LoadThemeApiTable();
    // InitializeAEBXPVS and LoadThemeApiTable both ask for the library, yet it is loaded once.
    EXPECT_EQ(library.Loads, 1);
    FinalizeAEBXPVS();
    EXPECT_FALSE(ThemeApiTableLoaded());
    EXPECT_EQ(library.Frees, 1);
    EXPECT_EQ(ThemeApiTable()[44], nullptr);
}

TEST_F(ThemeLoaderTest, DrawThemeTextExIsBoundAtFirstUse)
{
    SetSystemLibraryLoader({});
    TRect rect{0, 0, 10, 10};
    EXPECT_EQ(CallDrawThemeTextEx(0, nullptr, 1, 1, "Text", 4, 0, &rect, nullptr), E_NOTIMPL);

    // A library without the function: looked up again on each call.
    SetSystemLibraryLoader(library.Loader());
    LoadThemeLibrary();
    EXPECT_EQ(CallDrawThemeTextEx(0, nullptr, 1, 1, "Text", 4, 0, &rect, nullptr), E_NOTIMPL);
    EXPECT_EQ(CallDrawThemeTextEx(0, nullptr, 1, 1, "Text", 4, 0, &rect, nullptr), E_NOTIMPL);
    EXPECT_EQ(library.DrawThemeTextExLookups, 2);

    // The function appears after two failed lookups and is found at once, which works only because
    // a failure is not remembered.
    library.HasDrawThemeTextEx = true;
    TDTTOpts options;
    EXPECT_EQ(CallDrawThemeTextEx(0, nullptr, 1, 1, "Glow", 4, 0, &rect, &options), S_OK);
    EXPECT_EQ(drawnText, "Glow");
    EXPECT_EQ(library.Loads, 1); // never loads the library itself
}
