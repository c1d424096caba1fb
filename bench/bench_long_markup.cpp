// Long markup, many tags and entities: the time of one measuring pass over all of it (the
// vector canvas's markup renderer, measure only, through its GDI context; the status bar's
// HTML renderer, check only) and of one paint of its first lines, at 125 KB to 1 MB of
// markup. Bounded work per character shows as a time that grows in step with the size.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"
#include "ui/base/VodGraphicsTypes.h"
#include "ui/statusbar/HTMLEngine.h"

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int Width = 300, Height = 200;

enum class TKind { Lines, OneLine, Nested };

// Tags, entities and text, with a line break after every 600 characters or so, or one line
// without a blank (nothing to wrap at); or one escaped ampersand escaped again and again.
QString LongMarkup(int kilobytes, TKind kind)
{
    if (kind == TKind::Nested)
        return QStringLiteral("&") + QStringLiteral("amp;").repeated(kilobytes * 1024 / 4);
    const bool lines = kind == TKind::Lines;
    static const QString group = QStringLiteral(
        "<b>bold</b> text &amp; more &lt;x&gt; <i>italic</i> <u>under</u> <font color=\"#FF0000\">red</font> "
        "a&amp;amp;b <a href=\"x\">link</a> &nbsp;&quot;quoted&quot; <s>gone</s> ");
    static const QString unbroken = QString(group).remove(u' ');
    QString markup;
    while (markup.size() < kilobytes * 1024) {
        for (int i = 0; i < 4; ++i)
            markup += lines ? group : unbroken;
        if (lines)
            markup += QStringLiteral("<br>");
    }
    return markup;
}

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializeVodGraphicsTypes();
    TVodGraphics::SetDefaultGraphicColors();
    SetNativeContextClass(nullptr);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(Width, Height);
    std::printf("bench_long_markup: long markup in a %d x %d bitmap (ms)\n", Width, Height);
    std::printf("  %-10s %8s %14s %14s %14s %14s\n", "markup", "size", "canvas measure", "canvas paint", "label check",
                "label paint");
    for (const TKind kind : {TKind::Lines, TKind::OneLine, TKind::Nested}) {
        for (const int kilobytes : {125, 250, 500, 1000}) {
            const QString markup = LongMarkup(kilobytes, kind);
            double measure = 0, paint = 0;
            {
                TVodGraphics graphics(bitmap.Canvas(), false);
                measure = Milliseconds([&] { graphics.CalculateText(markup, TRectF{0, 0, Width, Height}, true, true); });
                paint = Milliseconds([&] {
                    graphics.DrawText(TRectF{0, 0, Width, Height}, markup, true, gtaLeading, gtaLeading, gttNone, 0, -1, -1,
                                      true, false, -1, -1);
                });
                graphics.EndScene();
            }
            double check = 0, labelPaint = 0;
            for (const bool checkOnly : {true, false}) {
                QString href, plain, title;
                int xSize = 0, ySize = 0, anchors = 0, hit = -1;
                TRect hitRect;
                const double ms = Milliseconds([&] {
                    DrawHTMLText(bitmap.Canvas(), markup, Rect(0, 0, Width, Height), nullptr, -1, -1, -1, -1, 1, checkOnly,
                                 false, false, false, true, false, true, false, 1.0, clBlue, clNone, clNone, clGray, href,
                                 plain, title, xSize, ySize, anchors, hit, hitRect, nullptr, nullptr, 0, bdLeftToRight,
                                 clHighlight, clHighlightText, 0, 1.0f);
                });
                (checkOnly ? check : labelPaint) = ms;
            }
            const char* name = kind == TKind::Lines ? "lines" : kind == TKind::OneLine ? "one line" : "nested &";
            std::printf("  %-10s %6d KB %14.1f %14.1f %14.1f %14.1f\n", name, kilobytes, measure, paint, check,
                        labelPaint);
            std::fflush(stdout);
        }
    }
    return 0;
}
