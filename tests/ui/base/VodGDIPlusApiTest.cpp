// The run-time GDI+ binding's table and conventions: loading and unloading, the calls made
// while nothing is loaded, the allocation base, the status rules (with fakes in the table)
// and the flat function each operation reaches (with spies in the table).
#include "GDIPlusBindingTestSupport.h"

#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/rtl/Classes.h"

#include <QImage>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <functional>
#include <typeinfo>

using namespace VodGDIPlusClasses;
using namespace GDIPlusBindingTest;

// ---- Loading ------------------------------------------------------------------------------------

TEST(VodGDIPlusApi, LoadingBindsEverySlotToTheLinkedLibraryAndThePlatformReplacements)
{
    // Nothing is loaded in this test, so it relies on the table having been filled before its body
    // runs.
    ASSERT_NE(GdiplusLibraryHandle, nullptr);
    for (int index = 0; index < EntryPointCount; ++index)
        EXPECT_NE(EntryPointAddress(GdiplusEntryPoints, index), nullptr) << EntryPointName(index);
    // The names in the table's order, first and last.
    EXPECT_STREQ(EntryPointName(0), "GdipAlloc");
    // Spot checks on fixed positions: an entry inserted or dropped ahead of one of them would
    // shift the name found there. Index 593 is the last valid one, so 594 must answer null instead
    // of reading past the names.
    EXPECT_STREQ(EntryPointName(4), "GdipCreatePath");
    EXPECT_STREQ(EntryPointName(593), "GdipEmfToWmfBits");
    EXPECT_EQ(EntryPointName(594), nullptr);
    // The library instance the platform layer loaded: the same addresses.
    EXPECT_EQ(GdiplusEntryPoints.GdipCreateMatrix, GdiPlus::Library().GdipCreateMatrix);
    EXPECT_EQ(GdiplusEntryPoints.GdipSetSmoothingMode, GdiPlus::Library().GdipSetSmoothingMode);
    // The replaced slots hold the platform's adapters, never libgdiplus's own.
    void* library = dlopen("libgdiplus.so.0", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD only finds a library that is already in the process, so a non-null handle also
    // shows that libgdiplus really was loaded and that the addresses compared below come from that
    // same instance.
    ASSERT_NE(library, nullptr);
    for (const char* name : {"GdipCreateFromHDC", "GdipLoadImageFromStream", "GdipBitmapLockBits", "GdiplusStartup",
                             "GdipCreateFontFamilyFromName", "GdipDeleteGraphics", "GdipTransformPoints",
                             "GdipDrawLine", "GdipFillRectangle", "GdipDrawImageRect", "GdipDrawString"}) {
        int index = 0;
        // QByteArray makes this a comparison of text, not of pointers. The loop stops at a match
        // or at the end of the table, and the assertion after it turns a name that is not in the
        // table into a failure.
        while (index < EntryPointCount && QByteArray(EntryPointName(index)) != name)
            ++index;
        ASSERT_LT(index, EntryPointCount);
        EXPECT_NE(EntryPointAddress(GdiplusEntryPoints, index), dlsym(library, name)) << name;
    }
    // Gives back the reference that dlopen added above; RTLD_NOLOAD still raises the count when it
    // finds the library.
    dlclose(library);
    // A name libgdiplus lacks answers as the facade says.
    EXPECT_EQ(reinterpret_cast<GpStatus (*)(void*, BOOL*)>(GdiplusEntryPoints.GdipPathIterIsValid)(nullptr, nullptr),
              NotImplemented);
}

TEST(VodGDIPlusApi, PackedValues)
{
    // The arguments run alpha, red, green, blue, with alpha in the top byte, so opaque blue (255,
    // 0, 0, 255) packs to 0xFF0000FF. The next check uses four different bytes, so any two that
    // were swapped would show.
    EXPECT_EQ(PackARGB(255, 0, 0, 255), 0xFF0000FFu);
    EXPECT_EQ(PackARGB(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    const TGPRectF rect = MakeGPRectF(1, 2, 3, 4);
    EXPECT_EQ(rect.X, 1.0f);
    EXPECT_EQ(rect.Y, 2.0f);
    EXPECT_EQ(rect.Width, 3.0f);
    EXPECT_EQ(rect.Height, 4.0f);
}

TEST(VodGDIPlusApi, WhileUnloadedEveryWrapperAnswersNotInitializedWithoutACall)
{
    // The session is ended while the table is still filled, and only then are the entry points
    // taken away.
    StopGdiplusSession();
    UnloadGdiplusEntryPoints();
    UnloadGdiplusEntryPoints(); // the second does nothing
    EXPECT_EQ(GdiplusLibraryHandle, nullptr);
    // This asserts instead of expecting: if a slot kept its old address, the wrappers used below
    // would call through it into a library that has been released.
    for (int index = 0; index < EntryPointCount; ++index)
        ASSERT_EQ(EntryPointAddress(GdiplusEntryPoints, index), nullptr) << EntryPointName(index);

    {
        // The instance comes from the ordinary heap; the handle stays null.
        TGPMatrix matrix;
        EXPECT_EQ(matrix.nativeMatrix, nullptr);
        EXPECT_EQ(matrix.GetLastStatus(), GdiplusNotInitialized);
        // The status was already read once on the line above, yet the answer is the same, because
        // it follows from the empty slot and not from a recorded failure.
        EXPECT_EQ(matrix.Translate(1, 2), GdiplusNotInitialized);
        EXPECT_FALSE(matrix.IsIdentity());
        TGPPen pen(0xFF000000u, 1);
        // The width 1 given to the constructor is not echoed back. With no native pen to ask, the
        // getter gives its default of 0.
        EXPECT_EQ(pen.GetWidth(), 0.0f);
        EXPECT_EQ(pen.GetLastStatus(), GdiplusNotInitialized);
        TGPFontFamily family(QStringLiteral("DejaVu Sans"));
        EXPECT_FALSE(family.IsAvailable());
        EXPECT_EQ(family.GetLastStatus(), GdiplusNotInitialized);
    }

    // A session without a library starts and stops nothing.
    const int sessions = GdiPlus::SessionCount();
    StartGdiplusSession();
    EXPECT_EQ(GdiPlus::SessionCount(), sessions);
    StopGdiplusSession();
    EXPECT_EQ(GdiPlus::SessionCount(), sessions);

    // The table and the session are shared by the whole process, so both are put back for the
    // tests that run later. The count was taken while the session was stopped, which is why it
    // must rise by exactly one.
    LoadGdiplusEntryPoints();
    ASSERT_NE(GdiplusLibraryHandle, nullptr);
    StartGdiplusSession();
    EXPECT_EQ(GdiPlus::SessionCount(), sessions + 1);
}

TEST(VodGDIPlusApi, AnUnloadableLibraryLeavesTheBindingUnloaded)
{
    // The table is empty before the failing load, so the two null checks show that the attempt
    // left no handle and no half-filled table behind.
    UnloadGdiplusEntryPoints();
    SetGdiplusLibraryName(QStringLiteral("libgdiplus-no-such-library.so.0"));
    LoadGdiplusEntryPoints();
    EXPECT_EQ(GdiplusLibraryHandle, nullptr);
    EXPECT_EQ(GdiplusEntryPoints.GdipAlloc, nullptr);
    // The library name is a global setting and outlives this test, so the real name has to be set
    // again before the reload.
    SetGdiplusLibraryName(QStringLiteral("libgdiplus.so.0"));
    LoadGdiplusEntryPoints();
    EXPECT_NE(GdiplusLibraryHandle, nullptr);
}

TEST(VodGDIPlusApi, InstancesLiveInGdiplusMemory)
{
    // The table's slots are plain function pointers, and only a lambda without captures converts
    // to one. The counters are therefore static, not captured locals.
    static int allocations = 0;
    static int releases = 0;
    TableOverride table;
    table->GdipAlloc = [](std::size_t size) -> void* {
        ++allocations;
        return std::malloc(size);
    };
    // The two fakes have to be replaced as a pair: a block that came from malloc here must go back
    // through free, not through the library's own release function.
    table->GdipFree = [](void* block) {
        ++releases;
        std::free(block);
    };
    // Only the memory slots are faked, so the native matrix is a real one and its offsets can be
    // read back. The count of one covers the wrapper object itself.
    auto* matrix = new TGPMatrix(1, 0, 0, 1, 5, 7);
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(matrix->OffsetX(), 5.0f);
    EXPECT_EQ(matrix->OffsetY(), 7.0f);
    delete matrix;
    EXPECT_EQ(releases, 1);

    // A failed allocation raises.
    table->GdipAlloc = [](std::size_t) -> void* { return nullptr; };
    // The operator new throws instead of returning null, so the constructor never runs on a null
    // instance and no object exists that would have to be deleted.
    EXPECT_THROW(new TGPMatrix(), std::bad_alloc);
}

// ---- Status rules -------------------------------------------------------------------------------

TEST(VodGDIPlusStatus, AFailedCreationIsReadOnceExceptForFontsAndCollections)
{
    // The fakes only return a status and never write to their output pointers, so the null handles
    // checked below are values the wrappers set themselves.
    TableOverride table;
    table->GdipCreateMatrix = [](GpMatrix**) -> GpStatus { return OutOfMemory; };
    table->GdipCreateFont = [](const GpFontFamily*, REAL, INT, INT, GpFont**) -> GpStatus { return GenericError; };
    table->GdipGetFontCollectionFamilyCount = [](GpFontCollection*, INT*) -> GpStatus { return WrongState; };

    TGPMatrix matrix;
    EXPECT_EQ(matrix.nativeMatrix, nullptr);
    // Reading the status of a matrix clears it: the first read gives OutOfMemory, the second gives
    // Ok.
    EXPECT_EQ(matrix.GetLastStatus(), OutOfMemory);
    EXPECT_EQ(matrix.GetLastStatus(), Ok);

    // The generic family is real and only the creation of the font fails. A font keeps its status
    // when it is read, so both reads give the same failure.
    TGPFont font(TGPFontFamily::GenericSansSerif(), 10);
    EXPECT_EQ(font.nativeFont, nullptr);
    EXPECT_EQ(font.GetLastStatus(), GenericError);
    EXPECT_EQ(font.GetLastStatus(), GenericError);

    TGPFontCollection collection;
    // The returned count is ignored on purpose; what matters is the WrongState that the call
    // records.
    collection.GetFamilyCount();
    EXPECT_EQ(collection.GetLastStatus(), WrongState);
    EXPECT_EQ(collection.GetLastStatus(), WrongState);
    INT found = 0;
    // The refusal of a zero count is recorded over the WrongState still held from before, so a
    // collection reports its latest failure. A matrix keeps its first one, as the next test shows.
    EXPECT_EQ(collection.GetFamilies(0, nullptr, found), InvalidParameter);
    EXPECT_EQ(collection.GetLastStatus(), InvalidParameter);
}

TEST(VodGDIPlusStatus, ALaterSuccessKeepsTheFirstFailure)
{
    // With every element zero the determinant is 0 * 0 - 0 * 0 = 0, so the matrix can be created
    // but has no inverse.
    TGPMatrix singular(0, 0, 0, 0, 0, 0);
    ASSERT_EQ(singular.GetLastStatus(), Ok);
    const Status failure = singular.Invert();
    EXPECT_NE(failure, Ok);
    // Each call returns its own result, here Ok, while the recorded failure of Invert stays in
    // place until GetLastStatus reads and clears it.
    EXPECT_EQ(singular.Translate(1, 1), Ok);
    EXPECT_EQ(singular.GetLastStatus(), failure);
    EXPECT_EQ(singular.GetLastStatus(), Ok);
    // Clone after an unread failure is null.
    singular.Invert();
    // The Invert just above failed again and its status has not been read, which is what makes
    // Clone answer null. There is no object to delete.
    EXPECT_EQ(singular.Clone(), nullptr);
}

TEST(VodGDIPlusStatus, FailedGettersGiveTheirDefaults)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    ImageDC dc(&image);
    TGPGraphics graphics(dc.Handle());
    TGPBitmap bitmap(4, 4, PixelFormat32bppARGB);
    bitmap.SetPixel(1, 1, 0xFF123456u);
    // The fakes go in after the graphics and the bitmap were made with the real functions, so the
    // objects are valid and only the getters fail.
    TableOverride table;
    table->GdipGetSmoothingMode = [](GpGraphics*, INT*) -> GpStatus { return GenericError; };
    table->GdipIsVisibleRect = [](GpGraphics*, REAL, REAL, REAL, REAL, BOOL*) -> GpStatus { return GenericError; };
    table->GdipIsVisiblePoint = [](GpGraphics*, REAL, REAL, BOOL*) -> GpStatus { return GenericError; };
    table->GdipBitmapGetPixel = [](GpBitmap*, INT, INT, ARGB*) -> GpStatus { return GenericError; };

    struct Case {
        const char* name;
        std::function<bool()> check;
    };
    // The defaults differ from one getter to the next: after a failure a rectangle counts as
    // visible but a point does not. The lambdas return whether the expected default was seen,
    // hence the negation in the point case only.
    const Case cases[] = {
        {"GetSmoothingMode", [&] { return graphics.GetSmoothingMode() == -1; }},
        {"IsVisible(rect)", [&] { return graphics.IsVisible(0.0f, 0.0f, 5.0f, 5.0f); }},
        {"IsVisible(point)", [&] { return !graphics.IsVisible(1.0f, 1.0f); }},
        {"GetPixel", [&] {
             // The start value differs from both the expected 0 and the stored 0xFF123456, so 0
             // can only come from the wrapper writing its default on failure.
             ARGB color = 0xFFFFFFFFu;
             bitmap.GetPixel(1, 1, color);
             return color == 0;
         }},
    };
    for (const Case& testCase : cases)
        EXPECT_TRUE(testCase.check()) << testCase.name;
    EXPECT_EQ(graphics.GetLastStatus(), GenericError);
    EXPECT_EQ(bitmap.GetLastStatus(), GenericError);
}

TEST(VodGDIPlusStatus, SmoothingModeDefaultIsMinusOne)
{
    TableOverride table;
    table->GdipGetSmoothingMode = [](GpGraphics*, INT*) -> GpStatus { return GenericError; };
    // The cast picks the constructor that takes an image; there is also one for a device context,
    // so a bare nullptr would not say which is meant.
    TGPGraphics graphics(static_cast<TGPImage*>(nullptr));
    EXPECT_EQ(graphics.GetLastStatus(), Ok); // a null image: no call
    EXPECT_EQ(graphics.nativeGraphics, nullptr);
    EXPECT_EQ(graphics.GetSmoothingMode(), -1);
}

TEST(VodGDIPlusStatus, CountsOfZeroAndMissingArraysAreRefusedWithoutACall)
{
    SpyTable spy;
    TGPGraphics graphics(static_cast<TGPImage*>(nullptr));
    TGPRegion* regions[1] = {nullptr};
    EXPECT_EQ(graphics.MeasureCharacterRanges(QStringLiteral("abc"), 3, nullptr, TGPRectF{0, 0, 10, 10}, nullptr, 0,
                                              regions),
              InvalidParameter);
    // A refusal for a zero count is returned to the caller here but leaves the recorded status
    // alone, unlike the DrawImage refusals below, which are recorded.
    EXPECT_EQ(graphics.GetLastStatus(), Ok); // not recorded
    const TGPPointF two[2] = {{0, 0}, {1, 1}};
    // An array of two points is refused by the wrapper because of the count alone, before the
    // missing image plays any part.
    EXPECT_EQ(graphics.DrawImage(nullptr, two, 2), InvalidParameter);
    EXPECT_EQ(graphics.DrawImage(nullptr, static_cast<const TGPPointF*>(nullptr), 3), InvalidParameter);
    EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);

    // A missing array or a negative count never reaches GDI+.
    EXPECT_EQ(graphics.FillPolygon(nullptr, static_cast<const TGPPointF*>(nullptr), 3), InvalidParameter);
    EXPECT_EQ(graphics.DrawLines(nullptr, two, -1), InvalidParameter);
    TGPGraphicsPath path;
    EXPECT_EQ(path.AddPolygon(static_cast<const TGPPoint*>(nullptr), 4), InvalidParameter);
    TGPMatrix matrix;
    EXPECT_EQ(matrix.TransformPoints(static_cast<TGPPointF*>(nullptr), 2), InvalidParameter);

    TGPLinearGradientBrush brush(TGPPointF{0, 0}, TGPPointF{1, 1}, 0, 0);
    REAL factors[1] = {0}, positions[1] = {0};
    // Both arrays are valid, so the count of zero is the only reason for the refusal. Reading a
    // blend checks the count in the wrapper, while setting one passes it on.
    EXPECT_EQ(brush.GetBlend(factors, positions, 0), InvalidParameter);
    EXPECT_EQ(brush.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(brush.SetBlend(factors, positions, 0), Ok); // handed to the platform (the spy)
    TGPPen pen(0xFF000000u);
    EXPECT_EQ(pen.GetCompoundArray(factors, 0), InvalidParameter);
    // The image wraps a null handle but starts with the status Ok, so the InvalidParameter read
    // below must come from SaveAdd.
    TGPImage image(static_cast<GpImage*>(nullptr), Ok);
    EXPECT_EQ(image.SaveAdd(nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(image.GetLastStatus(), InvalidParameter);

    // The names are collected once, after all the calls, so one list answers for every refusal
    // above. Finding GdipSetLineBlend in it shows that the spy was recording, so a missing name
    // means the call was not made.
    const QStringList reached = spy.Names();
    for (const char* refused : {"GdipMeasureCharacterRanges", "GdipDrawImagePoints", "GdipGetLineBlend",
                                "GdipGetPenCompoundArray", "GdipSaveAddImage", "GdipFillPolygon", "GdipDrawLines",
                                "GdipAddPathPolygonI", "GdipTransformMatrixPoints"})
        EXPECT_FALSE(reached.contains(QLatin1String(refused))) << refused;
    EXPECT_TRUE(reached.contains(QStringLiteral("GdipSetLineBlend")));
}

// ---- Flat functions reached ---------------------------------------------------------------------

TEST(VodGDIPlusSpy, EveryOverloadReachesItsFlatFunction)
{
    SpyTable spy;
    // The wrappers are made while the spies are in the table, so their creation reaches spies as
    // well and no real drawing surface is needed.
    TGPGraphics g(static_cast<TGPImage*>(nullptr));
    TGPPen pen(0u);
    TGPSolidBrush brush(0u);
    TGPGraphicsPath path;
    TGPRegion region;
    TGPMatrix matrix;
    TGPBitmap bitmap(static_cast<GpBitmap*>(nullptr));
    // Both arrays hold the same coordinates, so only the element type selects the overload: pf
    // leads to the floating-point function, pi to the one whose name ends in I.
    const TGPPointF pf[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const TGPPoint pi[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const TGPRectF rf{0, 0, 1, 1};
    const TGPRect ri{0, 0, 1, 1};

    struct Row {
        const char* flat;
        std::function<void()> call;
    };
    // Each row pairs a flat function with one call that must reach it. Literal types matter: 0.0f
    // picks a floating-point overload where a plain 0 would pick the integer one. DrawPath is
    // given two nulls and must still arrive, because missing objects are passed on as null
    // handles, not refused.
    const Row rows[] = {
        {"GdipDrawLine", [&] { g.DrawLine(&pen, pf[0], pf[1]); }},
        {"GdipDrawLineI", [&] { g.DrawLine(&pen, pi[0], pi[1]); }},
        {"GdipDrawLinesI", [&] { g.DrawLines(&pen, pi, 2); }},
        {"GdipDrawArc", [&] { g.DrawArc(&pen, rf, 0, 90); }},
        {"GdipDrawArcI", [&] { g.DrawArc(&pen, ri, 0, 90); }},
        {"GdipDrawBezierI", [&] { g.DrawBezier(&pen, pi[0], pi[1], pi[2], pi[3]); }},
        {"GdipDrawRectangle", [&] { g.DrawRectangle(&pen, rf); }},
        {"GdipDrawRectangleI", [&] { g.DrawRectangle(&pen, ri); }},
        {"GdipDrawRectanglesI", [&] { g.DrawRectangles(&pen, &ri, 1); }},
        {"GdipDrawEllipseI", [&] { g.DrawEllipse(&pen, ri); }},
        {"GdipDrawPie", [&] { g.DrawPie(&pen, rf, 0, 90); }},
        {"GdipDrawPolygonI", [&] { g.DrawPolygon(&pen, pi, 3); }},
        {"GdipDrawPath", [&] { g.DrawPath(nullptr, nullptr); }},
        {"GdipDrawCurve2", [&] { g.DrawCurve(&pen, pf, 3, 0.5f); }},
        {"GdipDrawCurve3I", [&] { g.DrawCurve(&pen, pi, 4, 1, 2, 0.5f); }},
        {"GdipDrawClosedCurve2I", [&] { g.DrawClosedCurve(&pen, pi, 3, 0.5f); }},
        {"GdipFillRectangleI", [&] { g.FillRectangle(&brush, ri); }},
        {"GdipFillRectangles", [&] { g.FillRectangles(&brush, &rf, 1); }},
        {"GdipFillPolygon", [&] { g.FillPolygon(&brush, pf, 3); }},
        {"GdipFillPieI", [&] { g.FillPie(&brush, ri, 0, 90); }},
        {"GdipFillClosedCurve2", [&] { g.FillClosedCurve(&brush, pf, 3, FillModeWinding); }},
        {"GdipFillRegion", [&] { g.FillRegion(&brush, &region); }},
        {"GdipDrawImageI", [&] { g.DrawImage(&bitmap, pi[0]); }},
        {"GdipDrawImageRect", [&] { g.DrawImage(&bitmap, rf); }},
        {"GdipDrawImagePointsI", [&] { g.DrawImage(&bitmap, pi, 3); }},
        {"GdipDrawImagePointRect", [&] { g.DrawImage(&bitmap, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, UnitPixel); }},
        {"GdipDrawImageRectRectI", [&] { g.DrawImage(&bitmap, ri, 0, 0, 1, 1, UnitPixel); }},
        {"GdipDrawImagePointsRect", [&] { g.DrawImage(&bitmap, pf, 3, 0.0f, 0.0f, 1.0f, 1.0f, UnitPixel); }},
        {"GdipDrawCachedBitmap", [&] { g.DrawCachedBitmap(nullptr, 0, 0); }},
        {"GdipSetClipRectI", [&] { g.IntersectClip(ri); }},
        {"GdipSetClipRect", [&] { g.ExcludeClip(rf); }},
        {"GdipSetClipRegion", [&] { g.IntersectClip(&region); }},
        {"GdipSetClipPath", [&] { g.SetClip(&path); }},
        {"GdipSetClipGraphics", [&] { g.SetClip(&g); }},
        {"GdipTranslateClipI", [&] { g.TranslateClip(1, 2); }},
        {"GdipGetVisibleClipBoundsI", [&] {
             TGPRect bounds{};
             g.GetVisibleClipBounds(bounds);
         }},
        {"GdipBeginContainerI", [&] { g.BeginContainer(ri, ri, UnitPixel); }},
        {"GdipBeginContainer2", [&] { g.BeginContainer(); }},
        {"GdipComment", [&] { g.AddMetafileComment(nullptr, 0); }},
        {"GdipTransformPointsI", [&] {
             TGPPoint point{};
             g.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, &point, 1);
         }},
        {"GdipMeasureString", [&] {
             TGPSizeF size{};
             g.MeasureString(QStringLiteral("a"), 1, nullptr, TGPSizeF{10, 10}, nullptr, size);
         }},
        {"GdipAddPathArcI", [&] { path.AddArc(ri, 0, 90); }},
        {"GdipAddPathLine2I", [&] { path.AddLines(pi, 2); }},
        {"GdipAddPathClosedCurve2", [&] { path.AddClosedCurve(pf, 3, 0.5f); }},
        {"GdipAddPathRectanglesI", [&] { path.AddRectangles(&ri, 1); }},
        {"GdipAddPathStringI", [&] { path.AddString(QStringLiteral("a"), 1, nullptr, 0, 10, pi[0], nullptr); }},
        {"GdipGetPathWorldBoundsI", [&] {
             TGPRect bounds{};
             path.GetBounds(bounds);
         }},
        {"GdipIsOutlineVisiblePathPointI", [&] { path.IsOutlineVisible(pi[1], &pen); }},
        {"GdipCombineRegionRectI", [&] { region.Union(ri); }},
        {"GdipCombineRegionRect", [&] { region.Xor_(rf); }},
        {"GdipCombineRegionPath", [&] { region.Exclude(&path); }},
        {"GdipCombineRegionRegion", [&] { region.Complement(&region); }},
        {"GdipIsVisibleRegionRectI", [&] { region.IsVisible(ri); }},
        {"GdipTranslateRegionI", [&] { region.Translate(1, 1); }},
        {"GdipVectorTransformMatrixPointsI", [&] {
             TGPPoint point{};
             matrix.TransformVectors(&point);
         }},
        {"GdipShearMatrix", [&] { matrix.Shear(1, 0); }},
        {"GdipSetPenLineCap197819", [&] { pen.SetLineCap(1, 2, 3); }},
        {"GdipSetPenMode", [&] { pen.SetAlignment(PenAlignmentInset); }},
        {"GdipGetPenDashCount", [&] { pen.GetDashPatternCount(); }},
        {"GdipCloneBitmapAreaI", [&] { delete bitmap.Clone(ri, PixelFormat32bppARGB); }},
        {"GdipCloneBitmapArea", [&] { delete bitmap.Clone(rf, PixelFormat32bppARGB); }},
        {"GdipBitmapSetResolution", [&] { bitmap.SetResolution(96, 96); }},
        {"GdipSetImageAttributesOutputChannel", [&] {
             // The attributes object lives only inside this row, so creating it is recorded along
             // with the call under test.
             TGPImageAttributes attributes;
             attributes.ClearOutputChannel();
         }},
    };
    for (const Row& row : rows) {
        // Cleared before each row; otherwise a name left by an earlier row or by the setup could
        // satisfy the check.
        spy.Clear();
        row.call();
        // Looks for the name among those recorded instead of demanding it be the only one, since a
        // row may also create and delete objects.
        EXPECT_TRUE(spy.Names().contains(QLatin1String(row.flat))) << row.flat << " got " << spy.Names().join(u',').toStdString();
    }
}

TEST(VodGDIPlusSpy, ArgumentsReachTheFlatCall)
{
    TableOverride table;
    // The start value -2 is neither an expected result nor the -1 that the channel fake stores, so
    // a fake that was never called shows up as a failure.
    static INT lengthSeen = -2;
    static INT channelSeen = -2;
    static INT typeSeen = -2;
    table->GdipDrawString = [](GpGraphics*, const WCHAR*, INT length, const GpFont*, const TGPRectF*,
                               const GpStringFormat*, const GpBrush*) -> GpStatus {
        lengthSeen = length;
        return Ok;
    };
    table->GdipSetImageAttributesOutputChannel = [](GpImageAttributes*, INT, BOOL enable, INT channel) -> GpStatus {
        // One variable covers two arguments: the channel is stored only if enable is false, and -1
        // replaces it otherwise.
        channelSeen = enable ? -1 : channel;
        return Ok;
    };
    table->GdipSetImageAttributesRemapTable = [](GpImageAttributes*, INT type, BOOL, UINT, const ColorMap*) -> GpStatus {
        typeSeen = type;
        return Ok;
    };
    TGPGraphics g(static_cast<TGPImage*>(nullptr));
    // The whole-text form passes the length in UTF-16 code units: a surrogate pair counts 2.
    g.DrawString(QString::fromUtf8("A\xF0\x9F\x98\x80" "B"), nullptr, TGPRectF{0, 0, 0, 0}, nullptr, nullptr);
    // In the text above, A takes one unit, the pair two and B one, which makes 4; counting code
    // points would give 3. The literal is split before the B because B is a hex digit and would be
    // read as part of the \x80 escape.
    EXPECT_EQ(lengthSeen, 4);
    TGPImageAttributes attributes;
    attributes.ClearOutputChannel();
    EXPECT_EQ(channelSeen, ColorChannelFlagsLast);
    const ColorMap map{0xFF000000u, 0xFFFFFFFFu};
    // The method has no type argument of its own; it must supply the brush type when it calls the
    // general remap function.
    attributes.SetBrushRemapTable(1, &map);
    EXPECT_EQ(typeSeen, ColorAdjustTypeBrush);
}
