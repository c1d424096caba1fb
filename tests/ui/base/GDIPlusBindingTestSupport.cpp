/*
 * Starts the GDI+ binding once for the whole test program and supplies spies that stand in for its
 * entry points. The spies are template instances that append their own name to one shared log,
 * which SpyTable clears, fills and hands out. A spy table works on the global entry-point table
 * itself, so calls made while it lives are the ones recorded.
 */
#include "GDIPlusBindingTestSupport.h"

#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"

#include <QImage>
#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>

namespace {

// The binding started as the program starts it (after the platform's own GDI+), and ended
// in reverse.
class BindingEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        VodGDIPlusApi::LoadGdiplusEntryPoints();
        VodGDIPlusClasses::StartGdiplusSession();
    }
    void TearDown() override
    {
        VodGDIPlusClasses::FinalizeGdiplusClasses();
        VodGDIPlusApi::UnloadGdiplusEntryPoints();
    }
};

// GoogleTest takes ownership of the environment and runs its SetUp before the first test.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BindingEnvironment);

QStringList& SpyLog()
{
    static QStringList log;
    return log;
}

// Lets a string literal be a template argument; a table slot is a plain function pointer and
// cannot carry the name itself.
template <std::size_t N>
struct FixedName {
    char value[N];
    constexpr FixedName(const char (&text)[N]) { std::copy_n(text, N, value); }
};

template <FixedName Name, class... Params>
VodGDIPlusApi::GpStatus SpyEntry(Params...)
{
    SpyLog().append(QLatin1String(Name.value));
    return VodGDIPlusApi::Ok;
}

template <FixedName Name, class... Params>
void InstallSpy(VodGDIPlusApi::GpStatus (*&slot)(Params...))
{
    slot = &SpyEntry<Name, Params...>;
}

} // namespace

namespace GDIPlusBindingTest {

// The base class has already saved the table when this body runs, so the real slots can be put
// back.
SpyTable::SpyTable()
{
    SpyLog().clear();
    auto& table = VodGDIPlusApi::GdiplusEntryPoints;
#define SPY_TYPED(name, result, params)
#define SPY_STATUS(name, params) InstallSpy<#name>(table.name);
#define SPY_UNTYPED(name)
    VOD_GDIPLUS_ENTRY_POINTS(SPY_TYPED, SPY_STATUS, SPY_UNTYPED)
#undef SPY_TYPED
#undef SPY_STATUS
#undef SPY_UNTYPED
}

QStringList SpyTable::Names() const
{
    return SpyLog();
}

void SpyTable::Clear()
{
    SpyLog().clear();
}

ImageDC::ImageDC(QImage* image) : FDc(CreateImageDC(image)) {}

ImageDC::~ImageDC()
{
    DeleteDC(FDc);
}

} // namespace GDIPlusBindingTest
