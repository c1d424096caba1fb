// libFuzzer entry for the SVG engine: the input is loaded as an SVG document and, when it
// loads, drawn at 64 x 64 through the GDI+ context. A load raises an Exception of the system
// or completes; anything else (a crash, a hang past -timeout, a sanitizer report) is a find.
// The font libraries keep caches that the leak checker reports within seconds, so run it
// with the tests' leak suppressions (<source> is the source folder), else it stops on them:
//   QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=<source>/tests/support/lsan.supp \
//     bench/fuzz_svg_load -timeout=2 -max_total_time=300 corpus/
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsSVGEngine.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication application(*argc, *argv);
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializeVodGraphicsTypes();
    VodGDIPlusApi::LoadGdiplusEntryPoints();
    VodGDIPlusClasses::StartGdiplusSession();
    InitializeVodTypes();
    SetNativeContextClass(GetNativeContextClass());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TVodGraphicsSVGImport import;
    try {
        import.LoadFromText(text);
    } catch (const Exception&) {
        return 0;
    }
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(64, 64);
    import.Draw(target.Canvas(), TRectF{0, 0, 64, 64}, true);
    import.GenerateBitmap(32, 32);
    return 0;
}
