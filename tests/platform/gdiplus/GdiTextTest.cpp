// The text engine of the GDI layer: fonts and metrics, and that text lands where it was
// measured. Text is checked by where ink lands, never by glyph pixels.
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gdiplus/GdiText.h"
#include "TestSurface.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace GdiPlus;

namespace {

// Fills in only the three values the tests vary. A negative height asks for that em size in
// pixels, a positive one for a cell height, so -13 and 13 are different requests.
GdiFontRequest Request(const QString& face, int height, int style = FontStyleRegular)
{
    GdiFontRequest fontRequest;
    fontRequest.Face = face;
    fontRequest.Height = height;
    fontRequest.Style = style;
    return fontRequest;
}

// Opaque white as QImage::pixel() returns it, so Covered(White) finds every pixel a text changed,
// however faintly.
constexpr QRgb White = 0xFFFFFFFF;

// The bounds of the pixels at least half covered by black ink (anti-aliased edges that
// barely touch a row do not count).
QRect DarkInk(const QImage& image)
{
    // A null rectangle united with a pixel gives that pixel, so no first value is needed. Without
    // any ink the null rectangle is returned, which callers detect with isEmpty(). bottom() and
    // right() are inclusive: ink in row 17 alone gives bottom() 17.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(GdiText, FontHeightsFollowGdiConventions)
{
    // Negative height: the em itself is 16 pixels, and the cell comes out larger by the internal
    // leading.
    const GdiTextFont character(Request("Tahoma", -16));
    ASSERT_TRUE(character.IsValid());
    EXPECT_DOUBLE_EQ(character.EmPixels(), 16);
    const GdiFontMetrics& metrics = character.Metrics();
    EXPECT_DOUBLE_EQ(metrics.Height, metrics.Ascent + metrics.Descent);
    EXPECT_GT(metrics.Ascent, metrics.Descent);
    // Internal leading is the part of the cell beyond the em, here the cell height less 16.
    EXPECT_NEAR(metrics.InternalLeading, metrics.Height - 16, 1e-9);
    EXPECT_GT(metrics.AverageCharWidth, 4);
    EXPECT_LT(metrics.AverageCharWidth, 16);

    // A positive height includes the internal leading, so the em has to be scaled below 20 for the
    // cell to come out at 20.
    const GdiTextFont cell(Request("Tahoma", 20)); // a cell height
    EXPECT_NEAR(cell.Metrics().Height, 20, 1e-6);
    EXPECT_LT(cell.EmPixels(), 20);

    // An unknown face and height 0 must still give a usable font: a substitute face with a 16
    // pixel em.
    const GdiTextFont fallback(Request("NoSuchFamilyAnywhere", 0));
    ASSERT_TRUE(fallback.IsValid());
    EXPECT_DOUBLE_EQ(fallback.EmPixels(), 16);
    EXPECT_FALSE(fallback.FaceName().isEmpty());
}

TEST(GdiText, MeasuringCountsEveryCharacter)
{
    const GdiTextFont font(Request("Tahoma", -13));
    const double ab = MeasureText(font, "ab").width();
    EXPECT_GT(ab, 0);
    EXPECT_GT(MeasureText(font, "abcd").width(), ab);
    EXPECT_GT(MeasureText(font, "ab  ").width(), ab); // trailing spaces count
    EXPECT_EQ(MeasureText(font, "").width(), 0);
    // The height of a single line is the font's cell, whatever letters are in it.
    EXPECT_DOUBLE_EQ(MeasureText(font, "ab").height(), font.Metrics().Height);

    GdiTextLayout wrapping;
    wrapping.WordWrap = true;
    const QSizeF oneLine = MeasureTextBox(font, "word word word", 1000, wrapping);
    // Half the width has room for one "word" but not for two, so the text must break. The height
    // bound of 1.5 lines is already passed by two lines, and the extra pixel in the width bound
    // leaves room for rounding.
    const QSizeF wrapped = MeasureTextBox(font, "word word word", oneLine.width() / 2, wrapping);
    EXPECT_GT(wrapped.height(), oneLine.height() * 1.5);
    EXPECT_LE(wrapped.width(), oneLine.width() / 2 + 1);
}

TEST(GdiText, DrawnTextStaysInsideItsMeasuredBox)
{
    const GdiTextFont font(Request("Tahoma", -13));
    const QString text = QStringLiteral("Measured");
    const QSizeF size = MeasureText(font, text);
    TestSurface surface(120, 40, White);
    // The origin is added to what is drawn: the point (5, 3) lands at (25, 13) in the image, which
    // is where the expected box starts.
    surface.Origin = QPoint(20, 10);
    ASSERT_EQ(DrawTextAt(surface, font, text, QPointF(5, 3), 0xFF000000), Ok);

    const QRect ink = surface.Covered(White).boundingRect();
    ASSERT_FALSE(ink.isEmpty());
    const QRectF box(25, 13, size.width(), size.height()); // origin + point
    // Glyphs may overhang the measured box by a pixel at the sides. right() and bottom() name the
    // last inked pixel, so adding 1 gives the edge that is compared with the box.
    EXPECT_GE(ink.left(), box.left() - 1);
    EXPECT_LE(ink.right() + 1, box.right() + 1);
    EXPECT_GE(ink.top(), box.top());
    EXPECT_LE(ink.bottom() + 1, box.bottom() + 1);
    EXPECT_GT(ink.width(), size.width() * 0.7); // the whole text, not a part of it
}

TEST(GdiText, DrawingIsClipped)
{
    const GdiTextFont font(Request("Tahoma", -13));
    TestSurface surface(120, 30, White);
    // The clip covers columns 0 to 19, and the text is far wider, so ink in column 20 or beyond
    // means the clip was ignored.
    const QRectF clip(0, 0, 20, 30);
    ASSERT_EQ(DrawTextAt(surface, font, "Clipped text", QPointF(2, 2), 0xFF000000, &clip), Ok);
    const QRect ink = surface.Covered(White).boundingRect();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.right(), 20);

    TestSurface clipped(120, 30, White);
    // Rows 0 to 7 only. The line starts at row 2 and its baseline lies below row 7, so an
    // unclipped drawing would fail the check.
    clipped.Clip = QRegion(0, 0, 120, 8); // the device context's own clip
    ASSERT_EQ(DrawTextAt(clipped, font, "Clipped text", QPointF(2, 2), 0xFF000000), Ok);
    EXPECT_LT(clipped.Covered(White).boundingRect().bottom(), 8);
}

TEST(GdiText, RectangleLayoutAlignsAndClips)
{
    const GdiTextFont font(Request("Tahoma", -13));
    GdiTextLayout layout;
    // Far puts the text's end at the box's right edge, x = 10 + 180 = 190, and Center puts the
    // line around y = 20.
    layout.Horizontal = GdiTextAlign::Far;
    layout.Vertical = GdiTextAlign::Center;
    TestSurface surface(200, 40, White);
    ASSERT_EQ(DrawTextInRect(surface, font, "Right", QRectF(10, 0, 180, 40), 0xFF000000, layout), Ok);
    const QRect ink = surface.Covered(White).boundingRect();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.left(), 120);
    EXPECT_LE(ink.right(), 190);
    // The cell is what gets centred, not the ink. Capital and descender fill it unevenly, hence
    // the tolerance of 4 rows.
    EXPECT_NEAR(ink.center().y(), 20, 4);

    TestSurface narrow(200, 40, White);
    // Without word wrap the text stays one line, much longer than the 30 pixel box, so it has to
    // be cut at x = 10 + 30 = 40.
    layout.Horizontal = GdiTextAlign::Near;
    ASSERT_EQ(DrawTextInRect(narrow, font, "A rather long line", QRectF(10, 0, 30, 40), 0xFF000000, layout), Ok);
    EXPECT_LT(narrow.Covered(White).boundingRect().right(), 40);
}

// GDI puts a line's baseline at its top + ascent: a capital stands on the row above it and
// the descenders and underscores stay inside the cell (top + ascent + descent).
TEST(GdiText, BaselineLiesAtTopPlusAscent)
{
    struct Case {
        int Height;
        int Style;
        bool AntiAlias;
    };
    // Small and large sizes, both smoothing modes and bold, since rounding to whole pixel rows can
    // differ in each. 8 pt at 96 dpi is 8 * 96 / 72 = 10.67, hence -11.
    const Case cases[] = {
        {-11, FontStyleRegular, false}, // 8 pt
        {-11, FontStyleRegular, true},  {-13, FontStyleRegular, false}, {-13, FontStyleBold, true},
        {-16, FontStyleRegular, true},  {-20, FontStyleRegular, false}, {-64, FontStyleRegular, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.Height << " style " << c.Style << " aa " << c.AntiAlias);
        const GdiTextFont font(Request("Tahoma", c.Height, c.Style));
        // Ascent and descent are rounded separately because the baseline has to fall between two
        // pixel rows. With an ascent of 13.4 and a descent of 2.4 the cell is 13 + 2 = 15 rows,
        // while rounding the sum of 15.8 would give 16.
        const int ascent = int(std::lround(font.Metrics().Ascent));
        const int height = ascent + int(std::lround(font.Metrics().Descent));
        const QPoint at(3, 5);

        TestSurface capital(200, 120, White);
        ASSERT_EQ(DrawTextAt(capital, font, "H", at, 0xFF000000, nullptr, c.AntiAlias), Ok);
        const QRect capitalInk = DarkInk(capital.Image);
        ASSERT_FALSE(capitalInk.isEmpty());
        // With a top of 5 and an ascent of 13 the baseline is at 18, so the capital's lowest row
        // is 17. One row either way is allowed.
        EXPECT_NEAR(capitalInk.bottom(), at.y() + ascent - 1, 1);

        // The whole "H_g" inside its cell; the underscore still shows when clipped to the cell
        // as DrawText clips to its line box.
        TestSurface line(200, 120, White);
        // Wide enough that only the top and bottom of the cell can cut anything.
        const QRectF cell(at.x(), at.y(), 190, height);
        ASSERT_EQ(DrawTextAt(line, font, "H_g", at, 0xFF000000, nullptr, c.AntiAlias), Ok);
        const QRect lineInk = DarkInk(line.Image);
        EXPECT_GE(lineInk.top(), at.y());
        EXPECT_LT(lineInk.bottom(), at.y() + height);

        TestSurface underscore(200, 120, White);
        ASSERT_EQ(DrawTextAt(underscore, font, "_", at, 0xFF000000, &cell, c.AntiAlias), Ok);
        const QRect underscoreInk = DarkInk(underscore.Image);
        ASSERT_FALSE(underscoreInk.isEmpty()) << "the underscore is clipped away";
        // The underscore must lie wholly below the row the capital stands on. Together with the
        // clip this confines it to the descent rows.
        EXPECT_GT(underscoreInk.top(), at.y() + ascent - 1);
    }
}

TEST(GdiText, SharedFontsAreMadeOncePerFaceHeightAndStyle)
{
    // Held until the end of the test, so the address compared after the release still belongs to
    // this font and cannot be taken by the new one.
    const auto first = GdiTextFont::Shared(Request("Tahoma", -13));
    ASSERT_TRUE(first->IsValid());
    EXPECT_EQ(GdiTextFont::Shared(Request("Tahoma", -13)).get(), first.get());
    // Each request differs from the first in one part only: the height, its sign, the style or the
    // face. A lookup that ignored one of them would return the first font.
    const GdiFontRequest cases[] = {Request("Tahoma", -14), Request("Tahoma", 13), Request("Tahoma", -13, FontStyleBold),
                                    Request("Courier New", -13)};
    for (const GdiFontRequest& other : cases) {
        SCOPED_TRACE(other.Face.toStdString() + " " + std::to_string(other.Height) + " " + std::to_string(other.Style));
        const auto font = GdiTextFont::Shared(other);
        EXPECT_NE(font.get(), first.get());
        // The font must report the request it was made for, not that of a similar one.
        EXPECT_EQ(font->Request().Height, other.Height);
        EXPECT_EQ(font->Request().Style, other.Style);
    }
    // Freed with the text resources: a later request makes a new font, which still works.
    const GdiTextFont* before = first.get();
    // Drops what the engine layer keeps between calls, so the next request cannot be answered from
    // it.
    ReleaseTextResources();
    const auto again = GdiTextFont::Shared(Request("Tahoma", -13));
    EXPECT_NE(again.get(), before);
    EXPECT_GT(MeasureText(*again, QStringLiteral("Wirelook")).width(), 0);
}

namespace {

// A valid premultiplied background of every kind of pixel: clear, opaque and part covered.
void FillNoise(QImage& image, quint32 seed)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits, so a given seed yields the same background on
            // every run and machine.
            seed = seed * 1664525u + 1013904223u;
            // About a third of the pixels become opaque. The others take their alpha from
            // different bits of the seed, so 0 and partial values occur too.
            const uint a = (seed >> 24) % 3 == 0 ? 0xFF : (seed >> 16) & 0xFF;
            // In premultiplied form no channel may exceed alpha. The remainder by a + 1 ensures
            // it: alpha 64 gives channels of 0 to 64, and alpha 0 gives only 0.
            const uint r = (seed >> 8) % (a + 1), g = (seed >> 4) % (a + 1), b = seed % (a + 1);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// The text drawn straight through the engine, as the GDI layer laid it out before repeated
// texts were kept.
void DrawWithEngine(TestSurface& surface, const GdiTextFont& font, const QString& text, const QRectF& box, ARGB color,
    const GdiTextLayout* layout, const QRectF* clip, bool antiAlias)
{
    // The format itself never clips. Clipping is left to the clip rectangle set further down, as
    // one place to control it.
    INT flags = StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoClip;
    // A text drawn at a point has no layout and stays on one line, as does a layout without word
    // wrap.
    if (!layout || !layout->WordWrap)
        flags |= StringFormatFlagsNoWrap;
    GpStringFormat* format = nullptr;
    ASSERT_EQ(GdipCreateStringFormat(flags, 0, &format), Ok);
    // Without a layout the new format's near alignment stays, so the text starts at the box's top
    // left.
    if (layout) {
        const auto align = [](GdiTextAlign value) {
            return value == GdiTextAlign::Center ? StringAlignmentCenter
                : value == GdiTextAlign::Far     ? StringAlignmentFar
                                                 : StringAlignmentNear;
        };
        GdipSetStringFormatAlign(format, align(layout->Horizontal));
        GdipSetStringFormatLineAlign(format, align(layout->Vertical));
        GdipSetStringFormatHotkeyPrefix(format, layout->HotkeyPrefix);
    }
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
    GdipSetTextRenderingHint(
        graphics, antiAlias ? TextRenderingHintAntiAlias : TextRenderingHintSingleBitPerPixelGridFit);
    // Intersecting keeps the surface's own clip in force, where replacing it would let text out of
    // that region.
    if (clip)
        SetClipRect(graphics, REAL(clip->x()), REAL(clip->y()), REAL(clip->width()), REAL(clip->height()),
            CombineModeIntersect);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(color, &brush);
    // The engine's own baseline differs from GDI's top + ascent, and the shift makes up for it. A
    // box without width or height sets no limits and serves as a point.
    const GpRectF at {REAL(box.x()), REAL(box.y() + font.BaselineShift()), REAL(box.width()), REAL(box.height())};
    // QString holds UTF-16, so its units are passed as they are and the length counts units, not
    // characters. EXPECT rather than ASSERT lets the deletes below run after a failed draw.
    EXPECT_EQ(Library().GdipDrawString(graphics, reinterpret_cast<const WCHAR*>(text.utf16()), INT(text.size()), font.Handle(),
                  &at, format, brush),
        Ok);
    GdipDeleteBrush(brush);
    DeleteGraphics(graphics);
    GdipDeleteStringFormat(format);
}

} // namespace

// A text drawn again is put down from what the engine drew the first time: every pixel must
// be the one the engine itself writes, over any background, clipped and moved by the origin.
TEST(GdiText, RepeatedTextsMatchTheEngineToThePixel)
{
    // The fonts live through all cases, so what is kept for one text must not turn up under
    // another text, colour or layout of the same font.
    const GdiTextFont regular(Request("Tahoma", -11));
    const GdiTextFont bold(Request("Verdana", -13, FontStyleBold));
    const GdiTextFont italic(Request("Tahoma", -15, FontStyleItalic));
    GdiTextLayout centred;
    centred.Horizontal = GdiTextAlign::Center;
    centred.Vertical = GdiTextAlign::Center;
    GdiTextLayout wrapped;
    wrapped.WordWrap = true;
    // The ampersand is not drawn but underlines the letter after it, which adds ink that is not a
    // glyph.
    wrapped.HotkeyPrefix = HotkeyPrefixShow;
    GdiTextLayout far;
    far.Horizontal = GdiTextAlign::Far;
    far.AntiAlias = false;
    const QRectF cut(30, 0, 40, 40);
    const QRectF fraction(10.5, 3, 80, 20);
    struct Case {
        const char* Name;
        const GdiTextFont* Font;
        QString Text;
        QRectF Box; // a point when empty
        ARGB Color;
        const GdiTextLayout* Layout;
        // Clip and AntiAlias count only when Layout is null. Otherwise the layout's own settings
        // are used.
        const QRectF* Clip;
        bool AntiAlias;
        QPoint Origin;
        std::optional<QRegion> SurfaceClip;
    };
    // Each case changes something a kept drawing could get wrong. In "clip and origin" the point
    // (2, 2) moves to (9, 5) and the clip region is two separate rectangles. "italic overhang"
    // starts at (-2, -3), so the surface's edges cut it.
    const Case cases[] = {
        {"plain", &regular, "New Open", QRectF(4, 5, 0, 0), 0xFF000000, nullptr, nullptr, true, {}, {}},
        {"colour", &bold, "Wg_fy", QRectF(3, 2, 0, 0), 0xFF3366CC, nullptr, nullptr, true, {}, {}},
        {"no anti-aliasing", &regular, "Print", QRectF(6, 4, 0, 0), 0xFF102030, nullptr, nullptr, false, {}, {}},
        {"italic overhang", &italic, "fjord", QRectF(-2, -3, 0, 0), 0xFFFFFFFF, nullptr, nullptr, true, {}, {}},
        {"clip and origin", &regular, "Clipped text", QRectF(2, 2, 0, 0), 0xFF800000, nullptr, &cut, true, QPoint(7, 3),
            QRegion(0, 0, 60, 14) + QRegion(40, 20, 30, 10)},
        {"centred box", &bold, "Mid", QRectF(10, 0, 90, 30), 0xFF000000, &centred, nullptr, true, {}, {}},
        {"wrapped with hotkey", &regular, "&File and more words here", QRectF(5, 1, 60, 40), 0xFF006000, &wrapped,
            nullptr, true, {}, {}},
        {"far, clipped to its box", &regular, "Right", QRectF(0, 5, 70, 20), 0xFF000080, &far, nullptr, false, {}, {}},
        {"half-pixel box", &regular, "Half", fraction, 0xFF000000, &centred, nullptr, true, {}, {}},
        {"see-through colour", &regular, "Glass", QRectF(4, 4, 0, 0), 0x80FF0000, nullptr, nullptr, true, {}, {}},
    };
    // Raised before each case, so every case has a different background but the same one on each
    // run.
    quint32 seed = 7;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TestSurface expected(110, 40);
        FillNoise(expected.Image, ++seed);
        expected.Origin = test.Origin;
        expected.Clip = test.SurfaceClip;
        // Taken before the engine draws, so both rounds start from the same pixels as the expected
        // image.
        const QImage background = expected.Image.copy();
        // DrawTextInRect clips to its box when the layout says so, and DrawTextAt to the rectangle
        // it is given. The reference has to be clipped the same way.
        const QRectF* clip = test.Layout ? (test.Layout->Clip ? &test.Box : nullptr) : test.Clip;
        DrawWithEngine(expected, *test.Font, test.Text, test.Box, test.Color, test.Layout, clip,
            test.Layout ? test.Layout->AntiAlias : test.AntiAlias);
        // Without this, a text that left no mark would match trivially. It also stops the test if
        // DrawWithEngine gave up early, since its ASSERTs return only from that helper.
        ASSERT_NE(expected.Image, background);
        // The second round repeats a text just drawn. Each round gets a new copy of the
        // background, as blending smoothed edges twice would darken them.
        for (int round = 0; round < 2; ++round) {
            TestSurface drawn(110, 40);
            drawn.Image = background.copy();
            drawn.Origin = test.Origin;
            drawn.Clip = test.SurfaceClip;
            if (test.Layout)
                ASSERT_EQ(DrawTextInRect(drawn, *test.Font, test.Text, test.Box, test.Color, *test.Layout), Ok);
            else
                ASSERT_EQ(
                    DrawTextAt(drawn, *test.Font, test.Text, test.Box.topLeft(), test.Color, test.Clip, test.AntiAlias),
                    Ok);
            EXPECT_EQ(drawn.Image, expected.Image) << "round " << round;
        }
    }
}

// A font thousands of pixels high is made in bounded memory and its capital still stands on
// its baseline. It is made in a child process whose address space may grow by 300 MB only:
// probing the engine's baseline at the font's own size would take a bitmap of a gigabyte.
TEST(GdiText, AHugeFontIsMadeInBoundedMemoryAndKeepsItsBaseline)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address space limit does not hold under the address sanitizer";
#else
    // The first number in statm is the size of the process's address space in pages, which is what
    // RLIMIT_AS limits.
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    ASSERT_GT(pages, 0);
    // The limit covers what is already mapped, so the 300 MB go on top. With 50,000 pages of 4,096
    // bytes it is 204,800,000 + 314,572,800 = 519,372,800 bytes.
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(300) << 20);
    // The limit is set in a child because a lowered hard limit cannot normally be raised again and
    // would bind all later tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports by exit code only, since a failed expectation would stay in its own copy
    // of the test state. _exit skips the exit handlers and buffered output inherited from the
    // parent.
    if (child == 0) {
        const rlimit bounded{limit, limit};
        if (setrlimit(RLIMIT_AS, &bounded) != 0)
            _exit(2);
        const GdiTextFont font(Request("Tahoma", -6667));
        if (!font.IsValid())
            _exit(3);
        // The capital's left stem covers the surface; its foot is the lowest ink.
        TestSurface surface(300, 200, White);
        // Puts the baseline at row 100 of the 200 rows, with the top of the line thousands of
        // pixels above the surface.
        const int top = 100 - int(std::lround(font.Metrics().Ascent));
        if (DrawTextAt(surface, font, "H", QPointF(-700, top), 0xFF000000, nullptr, true) != Ok)
            _exit(4);
        const QRect ink = DarkInk(surface.Image);
        // The stem enters at the top edge and must end in row 99, just above the baseline, give or
        // take one.
        _exit(!ink.isEmpty() && ink.top() == 0 && std::abs(ink.bottom() - 99) <= 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal, for example by an abort after a failed allocation, has no exit
    // code and fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the capital's foot is off its baseline; 2-4: the font could not be made";
#endif
}
