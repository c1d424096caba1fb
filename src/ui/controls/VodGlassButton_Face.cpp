// The glass button's face (focus outline, caption and picture) and its background symbols.
#include "ui/controls/VodGlassButton.h"

#include "platform/gdi/Gdi.h"
#include "platform/gui/Forms.h"
#include "ui/base/GDIPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Draws what lies on top of the glass body: a focus outline, the caption and picture, and
// separately a translucent symbol sized from the client area. DrawGlassFace first asks
// GlassCaptionUsesGdiPlus which text engine applies, then measures the caption, places picture and
// text together by layout, and draws the text before the picture. The two engines measure
// differently, so several layouts carry separate offsets for each. Both drawing functions keep no
// state between calls and work on the caller's canvas or graphics. Pixel positions round halves to
// the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

constexpr int LineCapArrowAnchor = 0x14;
// Gap between picture and caption, added to the picture width only when both are present.
constexpr int PictureSpacing = 2;

} // namespace

// Selects the font's name into the canvas and inspects what GDI really picked. The canvas font
// keeps that name afterwards, so a caller that draws with GDI must still set the whole font.
bool GlassCaptionUsesGdiPlus(TCanvas* canvas, TFont* font, TAntiAlias antiAlias)
{
    if (antiAlias == aaNone || !font)
        return false;
    canvas->Font()->SetName(font->Name());
    TEXTMETRIC metrics;
    if (!GetTextMetrics(canvas->Handle(), &metrics))
        return false;
    // The flag bits mark a scalable font that is not a device font. GDI may silently substitute
    // another face for an unknown name, so the name must also be in the screen's font list.
    const bool outline = (metrics.tmPitchAndFamily & TMPF_VECTOR) && !(metrics.tmPitchAndFamily & TMPF_DEVICE);
    return outline && Screen && Screen->Fonts().contains(font->Name(), Qt::CaseInsensitive);
}

void DrawGlassFace(TCanvas* canvas, const TGlassFaceParams& params)
{
    const int W = params.ClientRect.Width(), H = params.ClientRect.Height();
    QString caption = params.Caption;
    // The search text is a backslash followed by the letter n, not a line feed, so real line
    // breaks already in the caption pass through unchanged.
    caption.replace(QStringLiteral("\\n"), QStringLiteral("\n\r"), Qt::CaseInsensitive);

    TGPGraphics graphics(canvas->Handle());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);

    // The outline is inset from the client edge and its radius shrinks with it: at 100 x 32 with
    // radius 4 the rectangle is 92 x 24 at (4, 4) with radius 2. The path is new and owned here.
    if (params.Focused) {
        TGPPen pen(OpaqueARGB(0x80, 0x80, 0x80), 1);
        std::unique_ptr<TGPGraphicsPath> path(
            params.Shape == btsRectangle
                ? GlassRoundRectPath(MakeGPRectF(4, 4, float(W - 8), float(H - 8)), float(params.CornerRadius - 2))
                : GlassCurvedPath(MakeGPRectF(6, 5, float(W - 12), float(H - 10)), params.Direction));
        graphics.DrawPath(&pen, path.get());
    }

    TFont* font = params.Font ? params.Font : canvas->Font();
    auto family = std::make_unique<TGPFontFamily>(font->Name());
    // An unknown family name leaves the object in a failed state, which would make the GDI+ font
    // built from it unusable.
    if (family->Status() != Ok)
        family = std::make_unique<TGPFontFamily>(QStringLiteral("Arial"));

    TGDIPPicture* picture = params.Picture && !params.Picture->Empty() ? params.Picture : nullptr;
    const int pw = picture ? picture->Width() : 0, ph = picture ? picture->Height() : 0;
    // Z is the width reserved for the picture: 16 pixels wide gives 18 beside a caption and 16
    // alone. Without a picture it is 0, and the layout formulas then place just the text.
    const int Z = (!caption.isEmpty() && pw > 0) ? pw + PictureSpacing : pw;
    const int Y = ph;
    int px = 0, py = 0;

    if (!caption.isEmpty()) {
        const bool gdiPlus = GlassCaptionUsesGdiPlus(canvas, font, params.AntiAlias);
        int style = FontStyleRegular;
        if (HasFontStyle(font->Style(), fsBold))
            style |= FontStyleBold;
        if (HasFontStyle(font->Style(), fsItalic))
            style |= FontStyleItalic;
        if (HasFontStyle(font->Style(), fsUnderline))
            style |= FontStyleUnderline;
        TGPFont gpFont(family.get(), float(font->Size()), style, UnitPoint);
        TGPStringFormat format(0);
        const TButtonLayout layout = params.Layout;
        format.SetAlignment(layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                            : layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                             : StringAlignmentCenter);
        format.SetLineAlignment(layout == blGlyphTopAdjusted      ? StringAlignmentNear
                                : layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                                  : StringAlignmentCenter);
        // An ampersand underlines the next character, as DrawText does by default, so accelerators
        // look alike in both engines.
        format.SetHotkeyPrefix(HotkeyPrefixShow);
        format.SetTrimming(StringTrimmingNone);
        const ARGB textColor = params.Enabled ? ColorToOpaqueARGB(font->Color()) : OpaqueARGB(0x80, 0x80, 0x80);
        graphics.SetTextRenderingHint(params.AntiAlias == aaClearType ? TextRenderingHintClearTypeGridFit
                                                                      : TextRenderingHintAntiAlias);

        float bx = 0, bw = 0, bh = 0;
        if (gdiPlus) {
            TGPRectF box{};
            // Measured against the whole client area, not the text rectangle chosen later; box.X
            // is therefore the text's left edge as if no picture were there.
            graphics.MeasureString(caption, -1, &gpFont, MakeGPRectF(0, 0, float(W), float(H)), &format, box);
            bx = box.X;
            bw = box.Width;
            bh = box.Height;
        } else {
            canvas->SetFont(font);
            // DT_CALCRECT draws nothing; it wraps at W - 4 and returns the size needed in the
            // rectangle.
            TRect measure{0, 0, W - 4, 0};
            DrawText(canvas->Handle(), caption, -1, &measure, DT_CALCRECT | DT_WORDBREAK);
            bw = float(measure.Width());
            bh = float(measure.Height());
            bx = layout == blGlyphLeft ? float((W - measure.Width() - Z) / 2) : 0;
        }

        // Extra inset of a quarter height that keeps edge-aligned content off the curved ends: 8
        // pixels at height 32. The left- and right-adjusted layouts use it.
        const int c = params.Shape == btsCurvedRectangle ? H / 4 : 0;
        TGPRectF T{};
        switch (layout) {
        case blGlyphLeft:
            T = MakeGPRectF(float(Z + 2), 0, float(W - Z - 2), float(H));
            // Centres picture and caption as one block. With W = 100, Z = 18 and text 40 wide, bx
            // is 30 and the picture starts at 21; the text, centred in 20..100, starts at 40. The
            // GDI value of bx already allows for Z, so both engines give 21.
            px = std::max(gdiPlus ? RoundHalfEven(bx - Z / 2) : int(bx), 2);
            py = std::max(0, (H - ph) / 2);
            break;
        case blGlyphTop:
            T = MakeGPRectF(0, float(Y), float(W), float(H - Y - 2));
            px = std::max(0, (W - Z) / 2);
            // Puts the picture directly above the centred text. With H = 64, a picture 24 high and
            // text 14 high, T is 38 high, so GDI+ gives 12 and the text begins at 36; GDI gives 8.
            py = std::max(std::max(0, RoundHalfEven(T.Height - bh) / 2 - (gdiPlus ? 0 : 4)), 2);
            break;
        case blGlyphRight:
            T = MakeGPRectF(2, 0, float(W - Z - 4), float(H));
            // Text start plus text width plus a small gap: W = 100, Z = 18 and text 40 wide give
            // 19 + 40 + 4 = 63. Wide text would push the picture over the right edge, so it is
            // then pinned at W - Z - 2.
            px = std::max(0, RoundHalfEven(T.Width - bw) / 2) + RoundHalfEven(bw) + 4;
            if (px > W - Z)
                px = W - Z - 2;
            py = std::max(0, (H - ph) / 2);
            break;
        case blGlyphBottom:
            T = MakeGPRectF(0, 2, float(W), float(H - Y - 2));
            px = std::max(0, (W - Z) / 2);
            // Places the picture just below the centred text. H = 64, picture height 24 and text
            // height 14 give 12 + 16 = 28 with GDI+ and 31 with GDI; anything past H - Y is pulled
            // back inside.
            py = std::max(0, RoundHalfEven(T.Height - bh) / 2) + (gdiPlus ? RoundHalfEven(bh + 2) : int(bh) + 5);
            if (py > H - Y)
                py = H - Y - 2;
            break;
        case blGlyphLeftAdjusted:
            T = MakeGPRectF(float(Z + 2 + c), 0, float(W - Z - 2), float(H));
            px = std::max(RoundHalfEven(T.X - Z), 2);
            py = std::max(0, (H - ph) / 2);
            break;
        case blGlyphRightAdjusted:
            T = MakeGPRectF(2, 0, float(W - Z - 4 - c), float(H));
            // The text rectangle ends at this same x, so right-aligned text meets the picture: W =
            // 100, Z = 18 and c = 8 give 72 for both.
            px = W - Z - 2 - c;
            py = std::max(0, (H - ph) / 2);
            break;
        case blGlyphTopAdjusted:
            T = MakeGPRectF(0, float(Y), float(W), float(H - Y - 2));
            px = std::max(0, (W - Z) / 2);
            py = 2;
            break;
        case blGlyphBottomAdjusted:
            T = MakeGPRectF(0, 2, float(W), float(gdiPlus ? H - Y - 2 : H - Y - 4));
            px = std::max(0, (W - Z) / 2);
            // GDI+ tries a spot below the middle and clamps it to the bottom; GDI goes straight to
            // the bottom, where its shorter text rectangle ends exactly at the picture's top.
            py = gdiPlus ? H / 2 + RoundHalfEven(bh + 2) : H / 2;
            if (!gdiPlus || py > H - Y)
                py = H - Y - 2;
            break;
        }

        if (gdiPlus) {
            TGPSolidBrush brush(textColor);
            graphics.DrawString(caption, -1, &gpFont, T, &format, &brush);
        } else {
            canvas->SetFont(font);
            canvas->Brush()->SetStyle(bsClear);
            HDC dc = canvas->Handle();
            SetBkMode(dc, TRANSPARENT);
            TRect R{RoundHalfEven(T.X), RoundHalfEven(T.Y), RoundHalfEven(T.X) + RoundHalfEven(T.Width),
                    RoundHalfEven(T.Y) + RoundHalfEven(T.Height)};
            UINT flags = DT_WORDBREAK;
            switch (layout) {
            case blGlyphLeftAdjusted:
                flags |= DT_LEFT | DT_VCENTER;
                R.Left += 2;
                break;
            case blGlyphRightAdjusted:
                flags |= DT_RIGHT | DT_VCENTER;
                break;
            case blGlyphTopAdjusted:
                flags |= DT_CENTER | DT_TOP;
                break;
            case blGlyphBottomAdjusted:
                flags |= DT_CENTER | DT_BOTTOM;
                break;
            default:
                flags |= DT_CENTER | DT_VCENTER;
                break;
            }
            // Vertical centring does not apply to wrapped text: measure and place the top.
            TRect measure = R;
            // Uses the same flags as the final draw, so the measured height has the same line
            // breaks.
            DrawText(dc, caption, -1, &measure, flags | DT_CALCRECT);
            const int h = measure.Height();
            // Centres the text between the picture's lower edge and the bottom of R. With py = 8,
            // Y = 24, R.Bottom = 62 and h = 14 the top is 32 + 8 = 40.
            if (layout == blGlyphTop)
                R.Top = py + Y + (R.Bottom - (py + Y) - h) / 2;
            else if (layout == blGlyphBottomAdjusted)
                R.Top = R.Bottom - h;
            else if (layout != blGlyphTopAdjusted)
                R.Top = (R.Bottom - R.Top - h) / 2;
            SetTextColor(dc, ColorToColorRef(font->Color()));
            DrawText(dc, caption, -1, &R, flags);
        }
    }

    if (picture) {
        // Without a caption the layout switch never ran, so the picture is simply centred; one
        // larger than the button starts at 0.
        if (caption.isEmpty()) {
            px = std::max(0, (W - pw) / 2);
            py = std::max(0, (H - ph) / 2);
        }
        picture->DrawImage(&graphics, px, py);
    }
    // The GDI+ caption path and an empty caption do not touch the brush, so it is cleared here for
    // them too.
    canvas->Brush()->SetStyle(bsClear);
}

void DrawGlassBackgroundSymbol(TGPGraphics* graphics, TBackGroundSymbol symbol, TColor color, int width, int height)
{
    // Tested first because clNone would otherwise be cut to its three low bytes and painted as a
    // colour.
    if (color == clNone || symbol == VodGlassButton::bsNone || symbol == bsCustom)
        return;
    const int wi = width - 1, hi = height - 1;
    const float w = float(wi), h = float(hi);
    const auto c = quint32(color);
    // Red is the lowest byte: 0x112233 becomes red 0x33, green 0x22, blue 0x11.
    const ARGB argb = PackARGB(160, std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF));
    TGPSolidBrush brush(argb);
    // The head sits at the second point, so the order of the points sets the direction. Shaft
    // thickness follows the height.
    auto arrow = [&](float x1, float y1, float x2, float y2) {
        TGPPen pen(argb, h / 4);
        pen.SetEndCap(LineCapArrowAnchor);
        graphics->DrawLine(&pen, x1, y1, x2, y2);
    };
    auto triangle = [&](int x1, int y1, int x2, int y2, int x3, int y3) {
        const TGPPointF points[3] = {{float(x1), float(y1)}, {float(x2), float(y2)}, {float(x3), float(y3)}};
        graphics->FillPolygon(&brush, points, 3);
    };
    switch (symbol) {
    case bsArrowLeft:
        arrow(w - w / 5, h / 2, w / 8, h / 2);
        break;
    case bsArrowRight:
        arrow(w / 6, h / 2, w - w / 8, h / 2);
        break;
    case bsArrowUp:
        arrow(w / 2, h - h / 5, w / 2, h / 8);
        break;
    case bsArrowDown:
        arrow(w / 2, h / 5, w / 2, h - h / 8);
        break;
    case bsPlay:
        // Shifted right by a twentieth of the width: wi = 100 gives a base at x = 30 and the tip
        // at 80.
        triangle(wi / 20 + wi / 4, hi / 4, wi / 20 + wi - wi / 4, hi / 2, wi / 20 + wi / 4, hi - hi / 4);
        break;
    case bsPause:
        // For w = 100 the bars cover 25..45 and 55..75, leaving a centred gap of 10.
        graphics->FillRectangle(&brush, w / 4, h / 4, (w / 2 - w / 10) / 2, h / 2);
        graphics->FillRectangle(&brush, w / 2 + w / 20, h / 4, (w / 2 - w / 10) / 2, h / 2);
        break;
    case bsStop:
        graphics->FillRectangle(&brush, w / 4 + w / 20, h / 4 + h / 20, w / 2 - w / 10, h / 2 - h / 10);
        break;
    case bsFastForward:
    case bsForward: {
        // For wi = 120 the triangles span 30..90 and the bar adds 90..100. Without the bar they
        // move right by 10, to 40..100.
        const int shift = symbol == bsForward ? wi / 12 : 0;
        triangle(wi / 4 + shift, hi / 4, wi / 2 + shift, hi / 2, wi / 4 + shift, hi - hi / 4);
        triangle(wi / 2 + shift, hi / 4, wi * 3 / 4 + shift, hi / 2, wi / 2 + shift, hi - hi / 4);
        if (symbol == bsFastForward)
            graphics->FillRectangle(&brush, w * 3 / 4, h / 4, w / 12, h / 2);
        break;
    }
    case bsBackward: {
        const int s = wi / 12;
        triangle(wi / 4 - s, hi / 2, wi / 2 - s, hi / 4, wi / 2 - s, hi - hi / 4);
        triangle(wi / 2 - s, hi / 2, wi * 3 / 4 - s, hi / 4, wi * 3 / 4 - s, hi - hi / 4);
        break;
    }
    case bsFastBackward:
        triangle(wi / 4, hi / 2, wi / 2, hi / 4, wi / 2, hi - hi / 4);
        triangle(wi / 2, hi / 2, wi * 3 / 4, hi / 4, wi * 3 / 4, hi - hi / 4);
        graphics->FillRectangle(&brush, w / 4 - w / 12, h / 4, w / 12, h / 2);
        break;
    case bsSpeaker:
    case bsNoSpeaker: {
        TGPPen pen(argb, w / 20);
        const int cx = wi / 2 - wi / 15;
        // A small box on the left opens into a cone on the right. For wi = 120 and hi = 40 the box
        // spans x 32..52, y 14..26, and the cone widens to y 10..30 at x = 76.
        const TGPPointF points[6] = {{float(cx - wi / 6), float(hi / 10 + hi / 4)},
                                     {float(cx), float(hi / 10 + hi / 4)},
                                     {float(cx + wi / 5), float(hi / 4)},
                                     {float(cx + wi / 5), float(hi * 3 / 4)},
                                     {float(cx), float(hi * 3 / 4 - hi / 10)},
                                     {float(cx - wi / 6), float(hi * 3 / 4 - hi / 10)}};
        TGPGraphicsPath outline;
        outline.AddPolygon(points, 6);
        graphics->DrawPath(&pen, &outline);
        // The line separates box from cone. The w / 40 term is half the pen width, which keeps its
        // ends within the outline's stroke.
        const float lx = w / 2 - w / 15, ly = h / 4 + h / 10 + w / 40;
        graphics->DrawLine(&pen, lx, ly, lx, h - ly);
        if (symbol == bsNoSpeaker)
            graphics->DrawLine(&pen, float(RoundHalfEven(w / 2 - w / 3.5 - w / 15)), h * 3 / 4 - h / 10,
                               w / 2 + w / 3 - w / 15, h / 4 + h / 12 + w / 40);
        break;
    }
    case bsRecord: {
        // The smaller side sets the diameter, so the dot stays round: 120 x 40 gives 20, placed at
        // (50, 10).
        const float d = std::min(w, h) / 2;
        graphics->FillEllipse(&brush, (w - d) / 2, (h - d) / 2, d, d);
        break;
    }
    default:
        break;
    }
}
