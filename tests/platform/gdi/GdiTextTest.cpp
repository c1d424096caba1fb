// GDI text: DrawText's layout rules, prefixes and ellipses, and that measuring agrees with
// drawing. Text is checked by where ink lands, never by glyph pixels.
#include "platform/gdi/Gdi.h"

#include <QImage>
#include <climits>
#include <functional>
#include <random>
#include <gtest/gtest.h>

namespace {

struct Surface {
    Surface(int width, int height) : Image(width, height, QImage::Format_ARGB32_Premultiplied)
    {
        Image.fill(qRgb(255, 255, 255));
        Dc = CreateImageDC(&Image);
        Font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                          QStringLiteral("Tahoma"));
        SelectObject(Dc, Font);
        SetBkMode(Dc, TRANSPARENT);
    }
    ~Surface()
    {
        DeleteDC(Dc);
        DeleteObject(Font);
    }

    // The bounds of the pixels that are not white (empty when there are none).
    TRect Ink(const TRect& area) const
    {
        TRect ink{area.Right, area.Bottom, area.Left, area.Top};
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (Image.pixel(x, y) != 0xFFFFFFFFu) {
                    ink.Left = std::min(ink.Left, x);
                    ink.Top = std::min(ink.Top, y);
                    ink.Right = std::max(ink.Right, x + 1);
                    ink.Bottom = std::max(ink.Bottom, y + 1);
                }
        return ink;
    }
    TRect Ink() const { return Ink(Rect(0, 0, Image.width(), Image.height())); }
    bool Blank() const
    {
        const TRect ink = Ink();
        return ink.Right <= ink.Left;
    }

    TSize Extent(const QString& text) const
    {
        TSize size;
        GetTextExtentPoint32(Dc, text, -1, &size);
        return size;
    }

    QImage Image;
    HDC Dc;
    HFONT Font;
};

TEST(GdiText, CalcRectMeasuresWhatTextOutDraws)
{
    Surface surface(200, 40);
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(surface.Dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GE(metrics.tmHeight, 13);

    const QString text = QStringLiteral("Scan the bus");
    TRect rect = Rect(10, 5, 10, 5);
    const int height = DrawText(surface.Dc, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(height, metrics.tmHeight);
    EXPECT_EQ(rect, Rect(10, 5, 10 + surface.Extent(text).cx, 5 + metrics.tmHeight));
    EXPECT_TRUE(surface.Blank()); // measuring draws nothing

    TextOut(surface.Dc, 10, 5, text);
    const TRect ink = surface.Ink();
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Left, 12);
    EXPECT_LE(ink.Right, rect.Right + 1);
    EXPECT_GE(ink.Right, rect.Right - 3);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Bottom, rect.Bottom);
}

// Every way of drawing a line puts its baseline at the cell's top + tmAscent: a capital
// stands on the row above it, and descenders and underscores stay inside the cell that
// DrawText measured (and clips to), for an 8 pt label font too.
TEST(GdiText, BaselineLiesAtTheCellTopPlusAscent)
{
    struct Case {
        const char* Name;
        std::function<void(HDC dc, const QString& text, const TRect& cell)> Draw;
    };
    const Case cases[] = {
        {"DrawText", [](HDC dc, const QString& text, const TRect& cell) {
             TRect box = cell;
             DrawText(dc, text, -1, &box, DT_SINGLELINE | DT_NOPREFIX);
         }},
        {"TextOut", [](HDC dc, const QString& text, const TRect& cell) { TextOut(dc, cell.Left, cell.Top, text); }},
        {"ExtTextOut clipped", [](HDC dc, const QString& text, const TRect& cell) {
             ExtTextOut(dc, cell.Left, cell.Top, ETO_CLIPPED, &cell, text, -1, nullptr);
         }},
        {"TextOut on the baseline", [](HDC dc, const QString& text, const TRect& cell) {
             TEXTMETRIC metrics;
             GetTextMetrics(dc, &metrics);
             SetTextAlign(dc, TA_BASELINE);
             TextOut(dc, cell.Left, cell.Top + metrics.tmAscent, text);
             SetTextAlign(dc, TA_TOP);
         }},
    };
    for (const int height : {-11, -13}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << " height " << height);
            Surface surface(200, 40);
            HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                                    QStringLiteral("Tahoma"));
            HGDIOBJ old = SelectObject(surface.Dc, font);
            TEXTMETRIC metrics;
            ASSERT_TRUE(GetTextMetrics(surface.Dc, &metrics));
            TRect cell = Rect(4, 6, 4, 6);
            DrawText(surface.Dc, QStringLiteral("F_CPU gjy_"), -1, &cell, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            ASSERT_EQ(cell.Height(), metrics.tmHeight);
            const int baseline = cell.Top + metrics.tmAscent;

            c.Draw(surface.Dc, QStringLiteral("H"), cell);
            EXPECT_NEAR(surface.Ink().Bottom, baseline, 1); // the capital's last row is baseline - 1

            Surface line(200, 40);
            HGDIOBJ oldLine = SelectObject(line.Dc, font);
            c.Draw(line.Dc, QStringLiteral("F_CPU gjy_"), cell);
            const TRect ink = line.Ink();
            EXPECT_GE(ink.Top, cell.Top);
            EXPECT_EQ(ink.Bottom, cell.Bottom) << "descenders and underscores reach the cell's last row";
            // The underscores show: ink below the baseline under the "_" after "F".
            const int underscoreLeft = cell.Left + line.Extent(QStringLiteral("F")).cx;
            const int underscoreRight = cell.Left + line.Extent(QStringLiteral("F_")).cx;
            EXPECT_FALSE(line.Blank() || line.Ink(Rect(underscoreLeft, baseline, underscoreRight, cell.Bottom)).Right
                             <= underscoreLeft);

            SelectObject(surface.Dc, old);
            SelectObject(line.Dc, oldLine);
            DeleteObject(font);
        }
    }
}

TEST(GdiText, PrefixAmpersandUnderlinesAndDoubleAmpersandShowsOne)
{
    Surface surface(200, 60);
    TRect rect = Rect(0, 0, 0, 0);
    DrawText(surface.Dc, QStringLiteral("a&&b"), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(rect.Right, surface.Extent(QStringLiteral("a&b")).cx);
    rect = Rect(0, 0, 0, 0);
    DrawText(surface.Dc, QStringLiteral("&Open"), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(rect.Right, surface.Extent(QStringLiteral("Open")).cx);
    rect = Rect(0, 0, 0, 0);
    DrawText(surface.Dc, QStringLiteral("a&b"), -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(rect.Right, surface.Extent(QStringLiteral("a&b")).cx);

    TEXTMETRIC metrics;
    GetTextMetrics(surface.Dc, &metrics);
    const int underlineRow = metrics.tmAscent + 1;
    const int underlineEnd = surface.Extent(QStringLiteral("W")).cx;
    auto underlined = [&](UINT format) {
        Surface canvas(200, 60);
        TRect box = Rect(0, 0, 200, 30);
        DrawText(canvas.Dc, QStringLiteral("&Window"), -1, &box, DT_SINGLELINE | format);
        // An unbroken run of ink along the row under the "W".
        for (int x = 1; x < underlineEnd - 1; ++x)
            if (canvas.Image.pixel(x, underlineRow) == 0xFFFFFFFFu)
                return false;
        return true;
    };
    EXPECT_TRUE(underlined(0));
    EXPECT_FALSE(underlined(DT_HIDEPREFIX));
    EXPECT_FALSE(underlined(DT_NOPREFIX));
}

TEST(GdiText, EndEllipsisCutsTheTextToFit)
{
    Surface surface(200, 40);
    QString text = QStringLiteral("It's current version of Wirelook");
    const int width = surface.Extent(QStringLiteral("It's current...")).cx;
    TRect rect = Rect(0, 0, width, 20);
    DrawTextEx(surface.Dc, text, -1, &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(text, QStringLiteral("It's current..."));
    EXPECT_LE(surface.Ink().Right, width);

    // Without room for even the dots the text is cut to nothing.
    QString tiny = QStringLiteral("Wirelook");
    TRect none = Rect(0, 0, 1, 20);
    DrawTextEx(surface.Dc, tiny, -1, &none, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(tiny, QStringLiteral("..."));

    // A text that fits stays whole.
    QString fits = QStringLiteral("Wirelook");
    TRect wide = Rect(0, 0, 200, 20);
    DrawTextEx(surface.Dc, fits, -1, &wide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(fits, QStringLiteral("Wirelook"));
}

TEST(GdiText, PathEllipsisKeepsTheNameAndDropsFoldersNearestIt)
{
    Surface surface(400, 40);
    struct Case {
        QString Path;
        QString FitsExactly; // the width given is this text's
        QString Expected;
    };
    const std::vector<Case> cases = {
        {"/home/user/projects/board/firmware.hex", "/home/user/.../firmware.hex", "/home/user/.../firmware.hex"},
        {"/home/user/projects/board/firmware.hex", "/home/.../firmware.hex", "/home/.../firmware.hex"},
        {"/home/user/projects/board/firmware.hex", "/.../firmware.hex", "/.../firmware.hex"},
        {"C:\\Program Files\\Wirelook\\i2c_table.txt", "C:\\Program Files\\...\\i2c_table.txt",
         "C:\\Program Files\\...\\i2c_table.txt"},
        {"C:\\Program Files\\Wirelook\\i2c_table.txt", "C:\\...\\i2c_table.txt", "C:\\...\\i2c_table.txt"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.Expected.toStdString());
        QString text = entry.Path;
        TRect rect = Rect(0, 0, surface.Extent(entry.FitsExactly).cx, 20);
        DrawTextEx(surface.Dc, text, -1, &rect, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
        EXPECT_EQ(text, entry.Expected);
    }
}

TEST(GdiText, EllipsesKeepTheLongestTextThatFits)
{
    // The cut is searched among the candidates, not taken off one at a time; it must land
    // where taking them off one at a time lands: a reference made here, on seeded lines.
    Surface surface(400, 40);
    const QString dots = QStringLiteral("...");
    const auto fits = [&](const QString& text, int width) { return surface.Extent(text).cx <= width; };
    const auto endCut = [&](QString text, int width) {
        while (!text.isEmpty() && !fits(text + dots, width))
            text.chop(1);
        return text + dots;
    };
    const auto wordCut = [&](const QString& line, int width) {
        QString text = line;
        while (!text.isEmpty() && !fits(text + dots, width)) {
            const qsizetype blank = text.lastIndexOf(u' ');
            text = blank > 0 ? text.left(blank) : QString();
        }
        return text.isEmpty() ? endCut(line, width) : text + dots;
    };
    const auto pathCut = [&](const QString& path, int width) {
        const qsizetype last = path.lastIndexOf(u'/');
        if (last < 0)
            return endCut(path, width);
        const QString tail = path.mid(last);
        QString head = path.left(last);
        for (;;) {
            const qsizetype cut = head.lastIndexOf(u'/');
            if (cut < 0)
                break;
            head = head.left(cut + 1);
            if (fits(head + dots + tail, width))
                return head + dots + tail;
            head.chop(1);
        }
        return fits(dots + tail, width) ? dots + tail : endCut(tail.mid(1), width);
    };
    const struct {
        const char* Name;
        UINT Format;
        std::function<QString(const QString&, int)> Reference;
        QChar Separator;
    } kinds[] = {
        {"end", DT_END_ELLIPSIS, endCut, u' '},
        {"word", DT_WORD_ELLIPSIS, wordCut, u' '},
        {"path", DT_PATH_ELLIPSIS, pathCut, u'/'},
    };
    std::mt19937 random(75);
    for (const auto& kind : kinds) {
        for (int round = 0; round < 12; ++round) {
            QString line;
            const int pieces = int(random() % 40) + 1;
            for (int piece = 0; piece < pieces; ++piece) {
                line += QString(int(random() % 9) + 1, QChar(u'a' + int(random() % 26)));
                if (piece + 1 < pieces)
                    line += kind.Separator;
            }
            const int width = int(random() % 300);
            if (fits(line, width))
                continue;
            SCOPED_TRACE(std::string(kind.Name) + " " + line.toStdString() + " in " + std::to_string(width));
            QString text = line;
            TRect rect = Rect(0, 0, width, 20);
            DrawTextEx(surface.Dc, text, -1, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING | kind.Format, nullptr);
            EXPECT_EQ(text, kind.Reference(line, width));
        }
    }
}

// A long line is cut only when it is wider than its box, whatever its length: as wide as the
// box it stays whole, one pixel less and it is cut, with each kind of ellipsis. The lines are
// longer than the first parts measured on their own (256, 512, ... characters), and one has
// a character of two units where such a part ends.
TEST(GdiText, LongLinesAreCutOnlyWhenWiderThanTheirBox)
{
    Surface surface(400, 40);
    const QString astral = QString::fromUcs4(U"\U0001D400");
    QString withPair = QString(255, u'a') + astral + QStringLiteral(" fi/fl AV ") + QString(300, u'b');
    const QString lines[] = {
        QString(257, u'x'),
        QStringLiteral("The quick brown fox/jumps over the lazy dog ").repeated(12),
        QStringLiteral("ffi To AV wa/ ").repeated(80),
        withPair,
        QStringLiteral("word /").repeated(1000),
    };
    for (const QString& line : lines) {
        const int whole = surface.Extent(line).cx;
        for (const UINT kind : {UINT(DT_END_ELLIPSIS), UINT(DT_WORD_ELLIPSIS), UINT(DT_PATH_ELLIPSIS)}) {
            for (const int width : {whole, whole - 1}) {
                SCOPED_TRACE(std::to_string(line.size()) + " characters, kind " + std::to_string(kind) + ", width " +
                             std::to_string(width) + " of " + std::to_string(whole));
                QString text = line;
                TRect rect = Rect(0, 0, width, 20);
                DrawTextEx(surface.Dc, text, -1, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT | DT_MODIFYSTRING | kind,
                           nullptr);
                if (width == whole) {
                    EXPECT_EQ(text, line);
                } else {
                    EXPECT_NE(text, line);
                    EXPECT_TRUE(text.contains(QStringLiteral("...")));
                }
                EXPECT_LE(rect.Right, width);
            }
        }
    }
}

TEST(GdiText, WordBreakAlignmentAndVerticalCentre)
{
    Surface surface(200, 100);
    TEXTMETRIC metrics;
    GetTextMetrics(surface.Dc, &metrics);
    const int width = surface.Extent(QStringLiteral("Auto read")).cx + 2;

    TRect rect = Rect(0, 0, width, 0);
    EXPECT_EQ(DrawText(surface.Dc, QStringLiteral("Auto read 250ms"), -1, &rect, DT_CALCRECT | DT_WORDBREAK),
              2 * metrics.tmHeight);
    EXPECT_EQ(rect.Right, surface.Extent(QStringLiteral("Auto read")).cx); // the widest line
    rect = Rect(0, 0, 200, 0);
    EXPECT_EQ(DrawText(surface.Dc, QStringLiteral("one\r\ntwo\nthree"), -1, &rect, DT_CALCRECT), 3 * metrics.tmHeight);

    // A word wider than the line stays whole.
    rect = Rect(0, 0, 5, 0);
    DrawText(surface.Dc, QStringLiteral("Wirelook"), -1, &rect, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(rect.Right, surface.Extent(QStringLiteral("Wirelook")).cx);

    // Right alignment puts the ink at the right edge; vertical centre in the middle.
    TRect box = Rect(20, 10, 180, 90);
    DrawText(surface.Dc, QStringLiteral("READ"), -1, &box, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    const TRect ink = surface.Ink();
    EXPECT_LE(ink.Right, 180);
    EXPECT_GE(ink.Right, 175);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 50.0, 4.0);

    // Text is clipped to its rectangle unless DT_NOCLIP.
    Surface clipped(200, 40);
    TRect narrow = Rect(0, 0, 10, 20);
    DrawText(clipped.Dc, QStringLiteral("Wirelook"), -1, &narrow, DT_SINGLELINE);
    EXPECT_LE(clipped.Ink().Right, 10);
    Surface unclipped(200, 40);
    DrawText(unclipped.Dc, QStringLiteral("Wirelook"), -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(unclipped.Ink().Right, 20);
}

TEST(GdiText, OpaqueModeFillsTheTextBoxAndTextColourIsUsed)
{
    Surface surface(100, 30);
    SetBkMode(surface.Dc, OPAQUE);
    SetBkColor(surface.Dc, RGB(0, 0, 255));
    SetTextColor(surface.Dc, RGB(255, 0, 0));
    TextOut(surface.Dc, 0, 0, QStringLiteral("Hi"));
    const TSize size = surface.Extent(QStringLiteral("Hi"));
    EXPECT_EQ(surface.Image.pixel(size.cx - 1, size.cy - 1), qRgb(0, 0, 255));
    EXPECT_EQ(surface.Image.pixel(size.cx, 0), 0xFFFFFFFFu);
    // Glyph edges are smoothed, so look for ink that leans to the text colour.
    bool red = false;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const QRgb pixel = surface.Image.pixel(x, y);
            red = red || (qRed(pixel) > 128 && qGreen(pixel) == 0 && qRed(pixel) > qBlue(pixel));
        }
    EXPECT_TRUE(red);
}

} // namespace

// Turned text keeps its baseline at tmAscent from the point too, across the direction it runs:
// right of the point when running up, left of it when running down.
TEST(GdiText, TurnedTextKeepsItsBaselineAtTheAscent)
{
    for (const int height : {-11, -13, -14, -24}) {
        for (const int escapement : {0, 900, 2700}) {
            for (const BYTE quality : {BYTE(DEFAULT_QUALITY), BYTE(NONANTIALIASED_QUALITY)}) {
                SCOPED_TRACE(testing::Message() << "height " << height << " escapement " << escapement << " quality "
                                                << int(quality));
                Surface surface(150, 150);
                HFONT font = CreateFont(height, 0, escapement, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, quality, 0,
                                        QStringLiteral("Tahoma"));
                HGDIOBJ old = SelectObject(surface.Dc, font);
                TEXTMETRIC metrics;
                ASSERT_TRUE(GetTextMetrics(surface.Dc, &metrics));
                TextOut(surface.Dc, 70, 70, QStringLiteral("H"));
                const TRect ink = surface.Ink();
                // How far the capital's foot lies from the point, across the line.
                const int foot = escapement == 0 ? ink.Bottom - 70 : escapement == 900 ? ink.Right - 70 : 70 - ink.Left;
                // Exact for aliased text; an anti-aliased edge may fall on either side.
                EXPECT_NEAR(foot, metrics.tmAscent, quality == NONANTIALIASED_QUALITY ? 0 : 1);
                SelectObject(surface.Dc, old);
                DeleteObject(font);
            }
        }
    }
}

namespace {

// Whether a row of the area has ink in at least nine tenths of its columns: a drawn line
// across the text (no glyph of "mmmm" fills a row by itself: its letters stand apart).
bool HasInkedRow(const Surface& surface, const TRect& area)
{
    for (int y = area.Top; y < area.Bottom; ++y) {
        int inked = 0;
        for (int x = area.Left; x < area.Right; ++x)
            if (surface.Image.pixel(x, y) != 0xFFFFFFFFu)
                ++inked;
        if (inked * 10 >= area.Width() * 9)
            return true;
    }
    return false;
}

} // namespace

// Mended: the engine drew the underline only from 16 pixels up and left out strike-out at 10,
// 11 and 15 pixels. Both lines are drawn at every size, by TextOut and by DrawText alike: the
// underline across the text below the baseline, strike-out through the letters' middle.
TEST(GdiText, UnderlineAndStrikeOutAtEverySize)
{
    const QString text = QStringLiteral("mmmm");
    enum TRoutine { rtTextOut, rtDrawText };
    for (const TRoutine routine : {rtTextOut, rtDrawText}) {
        for (int height = 8; height <= 40; ++height) {
            for (const BYTE quality : {BYTE(DEFAULT_QUALITY), BYTE(NONANTIALIASED_QUALITY)}) {
                for (const int lines : {0, 1, 2, 3}) { // bit 0 underline, bit 1 strike-out
                    SCOPED_TRACE(testing::Message() << (routine == rtTextOut ? "TextOut" : "DrawText") << " height "
                                                    << height << " quality " << int(quality) << " lines " << lines);
                    Surface surface(200, 80);
                    HFONT font = CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, lines & 1, (lines >> 1) & 1,
                                            DEFAULT_CHARSET, 0, 0, quality, 0, QStringLiteral("Tahoma"));
                    HGDIOBJ old = SelectObject(surface.Dc, font);
                    TEXTMETRIC metrics;
                    ASSERT_TRUE(GetTextMetrics(surface.Dc, &metrics));
                    const int width = surface.Extent(text).cx;
                    if (routine == rtTextOut)
                        TextOut(surface.Dc, 10, 10, text);
                    else {
                        TRect r = Rect(10, 10, 190, 80);
                        DrawText(surface.Dc, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX);
                    }
                    const int baseline = 10 + metrics.tmAscent;
                    // Below the baseline "m" has no ink; below its arches only its stems.
                    EXPECT_EQ(HasInkedRow(surface, Rect(10, baseline, 10 + width, 10 + metrics.tmHeight)),
                              (lines & 1) != 0);
                    EXPECT_EQ(HasInkedRow(surface, Rect(10, baseline - height * 2 / 5, 10 + width, baseline - 1)),
                              (lines & 2) != 0);
                    SelectObject(surface.Dc, old);
                    DeleteObject(font);
                }
            }
        }
    }
}

// Mended: DrawText drew a turned font level. It turns the line about its start as TextOut
// turns the text about its point, underline included.
TEST(GdiText, DrawTextTurnsTextByTheFontsEscapement)
{
    for (const int escapement : {900, 450, 2700}) {
        SCOPED_TRACE(escapement);
        HFONT font = CreateFont(-16, 0, escapement, escapement, FW_NORMAL, 0, 1, 0, DEFAULT_CHARSET, 0, 0,
                                NONANTIALIASED_QUALITY, 0, QStringLiteral("Tahoma"));
        Surface byTextOut(200, 200), byDrawText(200, 200);
        SelectObject(byTextOut.Dc, font);
        SelectObject(byDrawText.Dc, font);
        TextOut(byTextOut.Dc, 100, 100, QStringLiteral("Hello"));
        TRect r = Rect(100, 100, 200, 200);
        DrawText(byDrawText.Dc, QStringLiteral("Hello"), -1, &r, DT_SINGLELINE | DT_NOCLIP);
        EXPECT_FALSE(byTextOut.Blank());
        EXPECT_EQ(byDrawText.Image, byTextOut.Image);
        // Turned: the ink is no level line of 16-pixel text.
        EXPECT_GT(byDrawText.Ink().Height(), 25);
        SelectObject(byTextOut.Dc, byTextOut.Font);
        SelectObject(byDrawText.Dc, byDrawText.Font);
        DeleteObject(font);
    }
}

// Text larger than the engine is given is measured in proportion and drawn as scaled outlines
// in the same place: an "H" twice as high has twice the ink box, within a pixel or two.
TEST(GdiText, VeryLargeTextKeepsItsSizeAndPlace)
{
    auto inkOf = [](int height, TSize* extent, TEXTMETRIC* metrics) {
        Surface surface(1800, 1400);
        HFONT font = CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                                QStringLiteral("Tahoma"));
        SelectObject(surface.Dc, font);
        GetTextExtentPoint32(surface.Dc, QStringLiteral("H"), -1, extent);
        GetTextMetrics(surface.Dc, metrics);
        TextOut(surface.Dc, 0, 0, QStringLiteral("H"));
        const TRect ink = surface.Ink();
        SelectObject(surface.Dc, surface.Font);
        DeleteObject(font);
        return ink;
    };
    TSize small{}, large{};
    TEXTMETRIC smallMetrics, largeMetrics;
    const TRect a = inkOf(400, &small, &smallMetrics);
    const TRect b = inkOf(800, &large, &largeMetrics);
    ASSERT_GT(a.Width(), 100);
    EXPECT_NEAR(large.cx, 2 * small.cx, 2);
    EXPECT_NEAR(largeMetrics.tmAscent, 2 * smallMetrics.tmAscent, 1);
    EXPECT_NEAR(largeMetrics.tmHeight, 2 * smallMetrics.tmHeight, 2); // ascent and descent rounded apart
    EXPECT_NEAR(b.Left, 2 * a.Left, 3);
    EXPECT_NEAR(b.Right, 2 * a.Right, 3);
    EXPECT_NEAR(b.Top, 2 * a.Top, 3);
    EXPECT_NEAR(b.Bottom, 2 * a.Bottom, 3);
    // The foot of the capital stands on the baseline.
    EXPECT_NEAR(b.Bottom, largeMetrics.tmAscent, 2);
}

// A run far larger than the area paints the part that lands in it: a full block 6,667 pixels
// high covers the whole small bitmap.
TEST(GdiText, ARunFarLargerThanTheAreaPaintsWhatLandsInIt)
{
    Surface surface(300, 200);
    HFONT font = CreateFont(-6667, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                            QStringLiteral("Tahoma"));
    SelectObject(surface.Dc, font);
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(surface.Dc, &metrics));
    // The block's top at the cell's top + ascent - em, well above the bitmap.
    TRect r = Rect(-1000, -3000, 300, 200);
    DrawText(surface.Dc, QString(QChar(0x2588)), -1, &r, DT_SINGLELINE);
    EXPECT_EQ(surface.Ink(), Rect(0, 0, 300, 200));
    SelectObject(surface.Dc, surface.Font);
    DeleteObject(font);
}

// A face first drawn 99,999 points high still draws at every later size: the engine is never
// handed such a size. The face is one no other test here draws.
TEST(GdiText, AFaceDrawnHugeFirstStillDrawsAtNormalSizes)
{
    for (const int height : {-133332, -13, -40}) {
        SCOPED_TRACE(height);
        Surface surface(300, 100);
        HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                                QStringLiteral("DejaVu Serif"));
        SelectObject(surface.Dc, font);
        TextOut(surface.Dc, 10, 10, QStringLiteral("Hello"));
        if (height > -1000) {
            EXPECT_FALSE(surface.Blank());
        }
        SelectObject(surface.Dc, surface.Font);
        DeleteObject(font);
    }
}

// Mended: the engine placed text in fixed point, so TextOut at x 16,777,266 drew at 51. Text is
// drawn where it is placed or not at all: far out on either side and in either direction it
// leaves the bitmap blank, while text partly on it is drawn where it is placed.
TEST(GdiText, TextFarOutsideTheBitmapDrawsNothing)
{
    const QString text = QStringLiteral("Hxg");
    for (const int far : {16777266, 16777216, 16777215 + 40, 33554442, 1 << 30, INT_MAX, -16777166, -16777216 + 20,
                          -(1 << 30), INT_MIN}) {
        for (const bool across : {true, false}) {
            SCOPED_TRACE(testing::Message() << far << (across ? " across" : " down"));
            Surface surface(120, 60);
            TextOut(surface.Dc, across ? far : 10, across ? 10 : far, text);
            EXPECT_TRUE(surface.Blank());
        }
    }
    // The same in a font drawn as outlines (far above the engine's sizes) and in turned text.
    struct TFontCase {
        const char* Name;
        int Height;
        int Escapement;
    };
    for (const TFontCase& face : {TFontCase{"600 px", -600, 0}, TFontCase{"turned", -13, 100},
                                  TFontCase{"600 px turned", -600, 100}}) {
        for (const int far : {16777266, 16777216 + 20, 1 << 30, INT_MAX, -16777166, -16777216 + 20, INT_MIN}) {
            for (const bool across : {true, false}) {
                SCOPED_TRACE(testing::Message() << face.Name << " " << far << (across ? " across" : " down"));
                Surface surface(120, 60);
                const HFONT font = CreateFont(face.Height, 0, face.Escapement, face.Escapement, FW_NORMAL, 0, 0, 0,
                                              DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, QStringLiteral("Tahoma"));
                const HGDIOBJ old = SelectObject(surface.Dc, font);
                TextOut(surface.Dc, across ? far : 10, across ? 10 : far, text);
                SelectObject(surface.Dc, old);
                DeleteObject(font);
                EXPECT_TRUE(surface.Blank());
            }
        }
    }
    Surface partly(120, 60);
    const int width = partly.Extent(text).cx;
    TextOut(partly.Dc, 120 - width / 2, 10, text);
    const TRect ink = partly.Ink();
    EXPECT_GE(ink.Left, 120 - width / 2);
    EXPECT_EQ(ink.Right, 120);
}

namespace {

// A font of the surface's face with the given height, escapement and lines, selected while the
// scope lives.
struct SelectedFont {
    SelectedFont(HDC dc, int height, int escapement = 0, bool underline = false, bool strikeOut = false,
                 BYTE quality = NONANTIALIASED_QUALITY)
        : Dc(dc)
    {
        Font = CreateFont(height, 0, escapement, escapement, FW_NORMAL, 0, underline ? 1 : 0, strikeOut ? 1 : 0,
                          DEFAULT_CHARSET, 0, 0, quality, 0, QStringLiteral("Tahoma"));
        Old = SelectObject(dc, Font);
    }
    ~SelectedFont()
    {
        SelectObject(Dc, Old);
        DeleteObject(Font);
    }
    HDC Dc;
    HFONT Font;
    HGDIOBJ Old;
};

} // namespace

// Mended: advances summed from a far point overflowed an int, the underline and strike-out of
// turned text were filled from the far point by the engine (which wrapped them onto the
// bitmap), and a background bar ending past the int range came out reversed across the
// bitmap. Every text call placed far out on either side and in either direction leaves the
// bitmap blank: 600-pixel glyphs with their own advances, turned text with its lines, and
// opaque backgrounds.
TEST(GdiText, FarTextRunsLinesAndBackgroundsDrawNothing)
{
    const QString text = QStringLiteral("Hxg");
    const int advances[] = {600, 600, 600};
    struct Case {
        const char* Name;
        std::function<void(HDC, int x, int y)> Draw;
    };
    const std::vector<Case> cases = {
        {"600 px glyphs with advances", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -600);
             ExtTextOut(dc, x, y, 0, nullptr, text, 3, advances); }},
        {"600 px glyphs with advances, underlined and struck out", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -600, 0, true, true);
             ExtTextOut(dc, x, y, 0, nullptr, text, 3, advances); }},
        {"600 px smoothed glyphs with advances", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -600, 0, false, false, ANTIALIASED_QUALITY);
             ExtTextOut(dc, x, y, 0, nullptr, text, 3, advances); }},
        {"600 px smoothed glyphs with advances, clipped", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -600, 0, false, false, ANTIALIASED_QUALITY);
             const TRect clip{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
             ExtTextOut(dc, x, y, ETO_CLIPPED, &clip, text, 3, advances); }},
        {"glyphs with advances", [&](HDC dc, int x, int y) {
             const int small[] = {40, 40, 40};
             ExtTextOut(dc, x, y, 0, nullptr, text, 3, small); }},
        {"turned, underlined and struck out", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -13, 100, true, true);
             TextOut(dc, x, y, text); }},
        {"600 px turned, underlined", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -600, 450, true, false);
             TextOut(dc, x, y, text); }},
        {"underlined with an opaque background", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -13, 0, true, true);
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, RGB(0, 0, 255));
             TextOut(dc, x, y, text);
             SetBkMode(dc, TRANSPARENT); }},
        {"right-aligned to the point", [&](HDC dc, int x, int y) {
             SetTextAlign(dc, TA_RIGHT);
             SetBkMode(dc, OPAQUE);
             TextOut(dc, x, y, text);
             SetBkMode(dc, TRANSPARENT);
             SetTextAlign(dc, TA_LEFT); }},
        {"DrawText in a box there", [&](HDC dc, int x, int y) {
             SelectedFont font(dc, -13, 0, true, false);
             TRect box{x, y, int(std::min<long long>(x + 200LL, INT_MAX)), int(std::min<long long>(y + 40LL, INT_MAX))};
             DrawText(dc, text + QStringLiteral(" &more"), -1, &box, DT_WORDBREAK | DT_CENTER); }},
    };
    for (const int far : {16777266, 16777216 + 20, 1 << 30, INT_MAX - 700, INT_MAX, -16777166, -16777216 + 20, INT_MIN}) {
        for (const bool across : {true, false}) {
            for (const Case& call : cases) {
                SCOPED_TRACE(testing::Message() << call.Name << " at " << far << (across ? " across" : " down"));
                Surface surface(120, 60);
                call.Draw(surface.Dc, across ? far : 10, across ? 10 : far);
                EXPECT_TRUE(surface.Blank());
            }
        }
    }
}

// Text in a box that spans the whole int range is placed in it as in any box: centred, its
// centre lies at the box's middle (-1/2), so the line's right half shows from x 0; aligned to
// the right edge it ends there; an opaque box fills the rows it covers.
TEST(GdiText, TextInABoxAsWideAsTheIntRangeKeepsItsPlace)
{
    const QString text = QStringLiteral("Scan the bus");
    {
        Surface surface(120, 40);
        const int width = surface.Extent(text).cx;
        TRect box{INT_MIN, 0, INT_MAX, 30};
        DrawText(surface.Dc, text, -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        const TRect ink = surface.Ink();
        EXPECT_EQ(ink.Left, 0);
        EXPECT_NEAR(ink.Right, width / 2, 2);
    }
    {
        Surface surface(120, 40);
        TRect box{INT_MIN, 0, 100, 30};
        DrawText(surface.Dc, text, -1, &box, DT_WORDBREAK | DT_RIGHT);
        const TRect ink = surface.Ink();
        EXPECT_LE(ink.Right, 100);
        EXPECT_GE(ink.Right, 96);
    }
    {
        Surface surface(120, 40);
        SetBkColor(surface.Dc, RGB(0, 0, 0));
        const TRect box{INT_MIN, 5, INT_MAX, 15};
        ExtTextOut(surface.Dc, 10, 5, ETO_OPAQUE, &box, QString(), 0, nullptr);
        EXPECT_EQ(surface.Ink(), (TRect{0, 5, 120, 15}));
    }
}

// Word wrapping against a model that measures every line whole as it grows: seeded
// paragraphs of words of every length, runs of blanks, prefix marks and tabs, in boxes of
// every width, break into the same lines (the same count and the same widest line).
TEST(GdiText, WordBreakKeepsTheLinesAWholeLineMeasureGives)
{
    Surface surface(40, 40);
    TEXTMETRIC metrics;
    GetTextMetrics(surface.Dc, &metrics);
    const int tab = 8 * metrics.tmAveCharWidth;
    auto shown = [](const QString& line, bool prefixes) {
        if (!prefixes)
            return line;
        QString result;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == u'&') {
                if (i + 1 < line.size() && line[i + 1] == u'&') {
                    result += u'&';
                    ++i;
                }
                continue;
            }
            result += line[i];
        }
        return result;
    };
    auto lineWidth = [&](const QString& line, bool prefixes) {
        long long x = 0;
        const QStringList pieces = shown(line, prefixes).split(u'\t');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            x += surface.Extent(pieces[i]).cx;
            if (i + 1 < pieces.size())
                x = (x / tab + 1) * tab;
        }
        return x;
    };
    // The model: a word (with the blanks before it) joins the line while the line measured
    // whole still fits; a line after a break starts at its word; blanks at a line's end go.
    auto model = [&](const QString& paragraph, int width, bool prefixes, long long& widest) {
        QStringList lines;
        QString current;
        for (qsizetype i = 0; i < paragraph.size();) {
            qsizetype end = i;
            while (end < paragraph.size() && paragraph[end] == u' ')
                ++end;
            while (end < paragraph.size() && paragraph[end] != u' ')
                ++end;
            const QString piece = paragraph.mid(i, end - i);
            if (current.isEmpty() || lineWidth(current + piece, prefixes) <= width) {
                current += piece;
            } else {
                lines << current;
                current = piece;
                while (current.startsWith(u' '))
                    current.remove(0, 1);
            }
            i = end;
        }
        lines << current;
        widest = 0;
        for (QString& line : lines) {
            while (line.endsWith(u' '))
                line.chop(1);
            widest = std::max(widest, lineWidth(line, prefixes));
        }
        return int(lines.size());
    };
    std::mt19937 random(81);
    const QStringList words = {QStringLiteral("a"), QStringLiteral("bus"), QStringLiteral("Wirelook"),
                               QStringLiteral("scanner"), QStringLiteral("&read"), QStringLiteral("W&&W"),
                               QStringLiteral("x\ty"), QStringLiteral("mmmmmmmmmmmmmmm"), QStringLiteral("i"),
                               QStringLiteral("AVATAR"), QStringLiteral("T.")};
    for (int round = 0; round < 300; ++round) {
        QString paragraph;
        const int count = 1 + int(random() % 30);
        for (int i = 0; i < count; ++i) {
            paragraph += QString(int(random() % 3) + (i > 0 ? 1 : 0), u' ');
            paragraph += words[int(random() % words.size())];
        }
        if (random() % 4 == 0)
            paragraph += QStringLiteral("  ");
        const int width = 5 + int(random() % 400);
        const bool prefixes = random() % 2 == 0;
        SCOPED_TRACE(testing::Message() << "round " << round << ": \"" << paragraph.toStdString() << "\" in " << width);
        long long widest = 0;
        const int lines = model(paragraph, width, prefixes, widest);
        TRect rect{0, 0, width, 0};
        const UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (prefixes ? 0 : DT_NOPREFIX);
        EXPECT_EQ(DrawText(surface.Dc, paragraph, -1, &rect, format), lines * metrics.tmHeight);
        EXPECT_EQ(rect.Right, widest);
    }
}
