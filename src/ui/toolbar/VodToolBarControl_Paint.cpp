// The toolbar's own face: caption bar, background, bevel, drag grip, right handle (chevron and
// option arrow) or the ribbon group's caption option button, rounded corners and border, and
// the floating caption's close and option buttons. Items paint themselves.
#include "ui/toolbar/VodToolBarControl.h"

#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarRibbon.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

bool IsSet(TColor color)
{
    return color != clNone;
}

// Design size v at the toolbar scale, halves to even.
int Scaled(int v)
{
    return int(std::nearbyint(v * ToolBarDPIScale));
}

// Fills R in color (pen and brush) with a Rectangle; nothing for clNone.
void SolidFill(TCanvas* canvas, const TRect& R, TColor color)
{
    if (!IsSet(color))
        return;
    canvas->Pen()->SetColor(color);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->Rectangle(R);
}

// A Rectangle of R in color with a clear brush.
void Frame(TCanvas* canvas, const TRect& R, TColor color)
{
    if (!IsSet(color))
        return;
    canvas->Pen()->SetColor(color);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(R);
    canvas->Brush()->SetStyle(bsSolid);
}

// A caption fill: a top-to-bottom gradient from Color to ColorTo in 80 steps when both are
// set, Color alone when only one is.
void FillCaption(TCanvas* canvas, const TRect& R, TColor color, TColor colorTo)
{
    if (IsSet(color) && IsSet(colorTo))
        DrawGradient(canvas, color, colorTo, 80, R, false);
    else
        SolidFill(canvas, R, color);
}

void Line(TCanvas* canvas, int x1, int y1, int x2, int y2)
{
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// The byte-wise inverse of a colour's RGB value.
TColor Inverse(TColor color)
{
    return TColor(~ColorToRGB(color) & 0xFFFFFF);
}

// The styles whose captions keep seven pixels free on the right when no option button is shown.
bool IsPlainRibbonStyle(TVodStyle style)
{
    return style == tsWindows7 || (style >= tsOffice2010Blue && style <= tsOffice2019Black);
}

// The styles whose toolbars take no corner pixels from their surroundings.
bool HasSquareCorners(TVodStyle style)
{
    switch (style) {
    case tsWindows7:
    case tsOffice2010Blue:
    case tsOffice2010Silver:
    case tsOffice2010Black:
    case tsWindows8:
    case tsWindows10:
        return true;
    default:
        return false;
    }
}

// Copies the colour at (x, y) of source into the canvas at target; nothing outside source.
void CopyPixel(TCanvas* canvas, TPoint target, const QImage& source, int x, int y)
{
    if (x < 0 || y < 0 || x >= source.width() || y >= source.height())
        return;
    const QRgb pixel = source.pixel(x, y);
    canvas->SetPixels(target.X, target.Y, TColor(qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16)));
}

// The three pixels of a rounded corner: the corner pixel and its neighbours along the edges.
using TCorner = std::array<TPoint, 3>;

// Copies the source pixels of from, whose (0, 0) lies at fromCorner, into the corner's
// pixels, in order.
void CopyCorner(TCanvas* canvas, const TCorner& corner, const QImage& from, const TCorner& sources, QPoint fromCorner = {})
{
    for (size_t index = 0; index < corner.size(); ++index)
        CopyPixel(canvas, corner[index], from, sources[index].X - fromCorner.x(), sources[index].Y - fromCorner.y());
}

} // namespace

// The colours the background, corners and border share.
struct TVodCustomToolBar::TFaceColors {
    TColor Fill = clNone, FillTo = clNone, Mirror = clNone, MirrorTo = clNone, Border = clNone;
    int Steps = 64;
    bool Horizontal = false;
    bool Rounded = false;
    // A ribbon group on the active page of a tab group paints in the group's colours.
    bool Group = false;
};

void TVodCustomToolBar::Paint()
{
    if (FUpdateCount > 0)
        return;
    TCustomControl::Paint();
    if (FToolBarState == tsDocked && FCurrentDock)
        ShowHiddenIfRoom();

    const TRect content = GetContentRect();
    const TRect captionRect = GetCaptionRect();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const bool floating = GetToolBarState() == tsFloating;

    if (floating)
        PaintFloatingCaption(captionRect);
    else if (ShowCaption())
        PaintCaption(captionRect);

    TFaceColors colors = FaceColors();
    TRect R = content;
    R.Bottom += 1;
    if (styler->RoundEdges())
        R.Right += 1;
    if (!styler->FTransparent)
        PaintBackground(colors, R);
    PaintBevel();

    DrawDragGrip();
    DrawRightHandle();

    PaintCorners(colors, R);
    PaintBorder(colors, R);
}

void TVodCustomToolBar::PaintFloatingCaption(const TRect& Q)
{
    TCanvas* canvas = Canvas();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const TCaptionAppearance* appearance = styler->CaptionAppearance();
    FillCaption(canvas, Q, appearance->CaptionColor(), appearance->CaptionColorTo());
    Frame(canvas, Q, appearance->CaptionBorderColor());

    const QString text = !Caption().isEmpty() ? Caption() : WideCaption();
    if (!text.isEmpty()) {
        TFont* font = canvas->Font();
        font->Assign(ParentStyler() ? styler->CaptionFont() : CaptionFont());
        font->SetColor(appearance->CaptionTextColor());
        font->SetHeight(int(std::nearbyint(font->Height() * ToolBarDPIScale)));
        TRect D = Q;
        D.Left += 3;
        if (ShowOptionIndicator())
            D.Right = GetOptionButtonRect().Left;
        else if (ShowClose())
            D.Right = GetCloseButtonRect().Left;
        canvas->Brush()->SetStyle(bsClear);
        DrawText(canvas->Handle(), text, -1, &D, DT_SINGLELINE | DT_VCENTER);
        canvas->Brush()->SetStyle(bsSolid);
    }
    DrawOptionButton();
    DrawCloseButton();
}

void TVodCustomToolBar::PaintCaption(const TRect& Q)
{
    TCanvas* canvas = Canvas();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const TCaptionAppearance* appearance = styler->CaptionAppearance();
    TColor fill = appearance->CaptionColor(), fillTo = appearance->CaptionColorTo();
    TColor border = appearance->CaptionBorderColor(), text = appearance->CaptionTextColor();
    TColor hotFill = appearance->CaptionColorHot(), hotFillTo = appearance->CaptionColorHotTo();
    TColor hotBorder = appearance->CaptionBorderColorHot(), hotText = appearance->CaptionTextColorHot();
    // A ribbon group under a tab group takes the group's caption colours; one on a pager in
    // colour-tone mode the pager's toolbar colours.
    IVodRibbonPager* pager = RibbonPagerOf(GetPager());
    if (const TGroupAppearance* group = RibbonTabGroupAppearance()) {
        const TCaptionAppearance* ga = group->CaptionAppearance();
        fill = ga->CaptionColor();
        fillTo = ga->CaptionColorTo();
        border = ga->CaptionBorderColor();
        text = ga->CaptionTextColor();
        hotFill = ga->CaptionColorHot();
        hotFillTo = ga->CaptionColorHotTo();
        hotBorder = ga->CaptionBorderColorHot();
        hotText = ga->CaptionTextColorHot();
    }
    if (pager && pager->UsesColorTones() && pager->PagerToolBarAppearance()) {
        fill = fillTo = hotFill = hotFillTo = pager->PagerToolBarAppearance()->Color()->Color();
        border = hotBorder = clNone;
        text = hotText = pager->PagerToolBarCaptionTextColor();
    }

    const bool onPage = IsOnRibbonPage();
    auto takeHot = [&] {
        if (IsSet(hotFill))
            fill = hotFill;
        if (IsSet(hotFillTo))
            fillTo = hotFillTo;
        if (IsSet(hotBorder))
            border = hotBorder;
        if (IsSet(hotText))
            text = hotText;
    };
    if (FTimer && IsSet(hotFill) && (!onPage || !FActive)) {
        fill = MixColors(hotFill, fill, FStepHover);
        fillTo = MixColors(hotFillTo, fillTo, FStepHover);
        if (IsSet(border) || IsSet(hotBorder))
            border = MixColors(hotBorder, border, FStepHover);
        if (IsSet(text) || IsSet(hotText))
            text = MixColors(hotText, text, FStepHover);
    } else if (FHot) {
        takeHot();
    }
    if (IsOnRibbonParent() && FActive && Enabled())
        takeHot();

    FillCaption(canvas, Q, fill, fillTo);
    Frame(canvas, Q, border);

    const QString caption = !Caption().isEmpty() ? Caption() : WideCaption();
    if (caption.isEmpty())
        return;
    const bool vertical = !IsHorizontal();
    TRect D = Q;
    // A clone in a compact popup keeps its group's text place: no grip on a page.
    const TWinControl* effective = EffectiveRibbonParent();
    const bool effectiveOnPage = effective && effective->InheritsFrom(RibbonPageClassName());
    const TDragGripStyle grip = (effectiveOnPage || FHideDragGrip) ? dsNone : styler->DragGripStyle();
    const int gripAllowance = grip == dsNone ? 3 : FDragGripWidth + 3;
    if (vertical)
        D.Top += gripAllowance;
    else
        D.Left += gripAllowance;
    if (FShowPopupIndicator && ShowRightHandle() && !FullSize()) {
        if (vertical)
            D.Bottom -= ScaledRightHandleWidth() + 2;
        else
            D.Right -= ScaledRightHandleWidth() + 2;
    }

    TFont* font = canvas->Font();
    const TFont* captionFont = styler->CaptionFont();
    font->Assign(captionFont);
    const double height
        = ToolBarStyler() ? captionFont->Height() : double(captionFont->Height()) * 96 / captionFont->PixelsPerInch();
    font->SetHeight(int(std::nearbyint(height * ToolBarDPIScale)));
    if (!vertical)
        D.Top += int(std::nearbyint((ToolBarDPIScale - 1) * 3));
    font->SetColor(text);
    canvas->Brush()->SetStyle(bsClear);

    if (!vertical) {
        if (ShowOptionIndicator() && !ShowRightHandle())
            D.Right = GetCaptionOptionButtonRect().Left;
        else if (!ShowOptionIndicator() && IsPlainRibbonStyle(styler->FNewRUZStyle))
            D.Right -= 7;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        format |= CaptionAlignment() == taRightJustify ? DT_RIGHT
            : CaptionAlignment() == taCenter           ? DT_CENTER
                                                       : DT_LEFT;
        DrawText(canvas->Handle(), caption, -1, &D, format);
    } else if (!Caption().isEmpty()) {
        const bool left = Position() == daLeft;
        font->SetOrientation(left ? -2700 : -900);
        const int W = canvas->TextWidth(Caption());
        TPoint P;
        switch (CaptionAlignment()) {
        case taLeftJustify:
            P = left ? TPoint {D.Left, D.Bottom - 2} : TPoint {D.Right, D.Top};
            break;
        case taRightJustify:
            P = left ? TPoint {D.Left, D.Top + W + 2} : TPoint {D.Right, D.Bottom - W - 5};
            break;
        case taCenter:
            P = left ? TPoint {D.Left, D.Bottom - (D.Bottom - D.Top - W) / 2}
                     : TPoint {D.Right, (D.Bottom - D.Top - W) / 2};
            break;
        }
        DrawVerticalTextWithHotkey(canvas, Caption(), P);
        font->SetOrientation(0);
    }
    canvas->Brush()->SetStyle(bsSolid);
}

TVodCustomToolBar::TFaceColors TVodCustomToolBar::FaceColors() const
{
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const TVistaGradientBackground* color = styler->Color();
    const TVistaGradientBackground* colorHot = styler->ColorHot();
    const bool ribbon = IsOnRibbonParent();
    TFaceColors c;
    c.Fill = ribbon ? color->Mirror()->Color() : color->Color();
    c.FillTo = ribbon ? color->Mirror()->ColorTo() : color->ColorTo();
    TColor hotFill = ribbon ? colorHot->Mirror()->Color() : colorHot->Color();
    TColor hotFillTo = ribbon ? colorHot->Mirror()->ColorTo() : colorHot->ColorTo();
    c.Mirror = color->Mirror()->ColorMirror();
    c.MirrorTo = color->Mirror()->ColorMirrorTo();
    const TColor hotMirror = colorHot->Mirror()->ColorMirror();
    const TColor hotMirrorTo = colorHot->Mirror()->ColorMirrorTo();
    c.Border = styler->BorderColor();
    TColor hotBorder = styler->BorderColorHot();
    c.Steps = color->Steps();
    int hotSteps = colorHot->Steps();
    c.Horizontal = color->Direction() == VodToolBar::gdHorizontal;
    if (!IsHorizontal() && !ParentStyler())
        c.Horizontal = !c.Horizontal;
    c.Rounded = styler->RoundEdges();

    const bool floating = GetToolBarState() == tsFloating;
    if (FullSize()) {
        const TGradientBackground* dock = styler->DockColor();
        c.Steps = 256;
        c.Fill = dock->Color();
        c.FillTo = dock->ColorTo();
        c.Horizontal = dock->Direction() == VodToolBar::gdHorizontal;
        if (floating)
            c.FillTo = c.Fill;
        else
            c.Border = clNone;
        c.Rounded = false;
    }
    // A ribbon group under a tab group takes the group's toolbar colours.
    const TGroupAppearance* group = floating ? nullptr : RibbonTabGroupAppearance();
    c.Group = group != nullptr;
    if (group) {
        const TToolBarAppearance* ga = group->ToolBarAppearance();
        c.Steps = ga->Color()->Steps();
        c.Fill = ga->Color()->Color();
        c.FillTo = ga->Color()->ColorTo();
        c.Border = ga->BorderColor();
        hotSteps = ga->ColorHot()->Steps();
        hotFill = ga->ColorHot()->Color();
        hotFillTo = ga->ColorHot()->ColorTo();
        hotBorder = ga->BorderColorHot();
    }

    auto takeHot = [&] {
        if (IsSet(hotFill))
            c.Fill = hotFill;
        if (IsSet(hotFillTo))
            c.FillTo = hotFillTo;
        if (IsSet(hotMirror))
            c.Mirror = hotMirror;
        if (IsSet(hotMirrorTo))
            c.MirrorTo = hotMirrorTo;
        if (IsSet(c.Border) || IsSet(hotBorder))
            c.Border = hotBorder;
        c.Steps = hotSteps;
    };
    if (FTimer && IsSet(hotFill) && (!IsOnRibbonPage() || !FActive)) {
        c.Fill = MixColors(hotFill, c.Fill, FStepHover);
        c.FillTo = MixColors(hotFillTo, c.FillTo, FStepHover);
        c.Mirror = MixColors(hotMirror, c.Mirror, FStepHover);
        c.MirrorTo = MixColors(hotMirrorTo, c.MirrorTo, FStepHover);
        if (IsSet(c.Border) || IsSet(hotBorder))
            c.Border = MixColors(hotBorder, c.Border, FStepHover);
        c.Steps = hotSteps;
    } else if (FHot) {
        takeHot();
    }
    if (IsOnRibbonParent() && FActive && Enabled())
        takeHot();
    // A pager in colour-tone mode gives its own toolbar colours.
    IVodRibbonPager* pager = floating ? nullptr : RibbonPagerOf(GetPager());
    if (pager && pager->UsesColorTones() && pager->PagerToolBarAppearance()) {
        const TToolBarAppearance* tones = pager->PagerToolBarAppearance();
        c.Fill = tones->Color()->Color();
        c.FillTo = tones->Color()->ColorTo();
        c.Border = tones->BorderColor();
        c.Mirror = c.MirrorTo = clNone;
    }
    return c;
}

TGroupAppearance* TVodCustomToolBar::RibbonTabGroupAppearance() const
{
    TWinControl* page = EffectiveRibbonParent();
    IVodRibbonPager* pager = page ? RibbonPagerOf(page->Parent()) : nullptr;
    return pager ? pager->RibbonGroupAppearanceOf(page) : nullptr;
}

void TVodCustomToolBar::PaintBackground(const TFaceColors& c, const TRect& R)
{
    TCanvas* canvas = Canvas();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    if (!IsSet(c.FillTo)) {
        SolidFill(canvas, R, c.Fill);
    } else if (GetToolBarState() != tsFloating || FFloatingRows <= 1) {
        TWinControl* parent = EffectiveRibbonParent();
        if (!c.Group && parent && parent->InheritsFrom(RibbonPageClassName())) {
            const int band = CaptionPosition() == cpBottom ? std::max(0, 22 - Top()) : 0;
            DrawSplitGradientBox(
                canvas, R, band, c.Fill, c.FillTo, c.Mirror, c.MirrorTo, clNone, GetPageCornerRadius());
        } else {
            DrawGradient(canvas, c.Fill, c.FillTo, c.Steps, R, c.Horizontal);
        }
    } else {
        TRect row {R.Left, R.Top, R.Right, R.Top + FSizeAtDock};
        for (int index = 0; index < FFloatingRows; ++index) {
            DrawGradient(canvas, c.Fill, c.FillTo, c.Steps, row, c.Horizontal);
            row.Top += FSizeAtDock;
            row.Bottom += FSizeAtDock;
        }
    }

    TBitmap* picture = styler->BackGround();
    if (picture->Empty())
        return;
    const int w = picture->Width(), h = picture->Height();
    switch (styler->BackGroundDisplay()) {
    case bdTile:
        // Rows after the first start one pixel in.
        for (int y = 0, x0 = 0; y < Height() - 1; y += h, x0 = 1)
            for (int x = x0; x < Width() - 1; x += w)
                canvas->Draw(x, y, picture);
        break;
    case bdCenter:
        canvas->Draw((Width() - w) / 2, (Height() - h) / 2, picture);
        break;
    case bdStretch:
        canvas->StretchDraw(TRect {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2}, picture);
        break;
    }
}

void TVodCustomToolBar::PaintBevel()
{
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    if (!styler->UseBevel() || GetToolBarState() == tsFloating)
        return;
    TCanvas* canvas = Canvas();
    const int w = Width(), h = Height();
    switch (styler->Bevel()) {
    case bvNone:
        break;
    case bvLowered:
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->MoveTo(1, h);
        canvas->LineTo(1, 1);
        canvas->LineTo(w, 1);
        canvas->Pen()->SetColor(clWhite);
        canvas->MoveTo(w - 1, 1);
        canvas->LineTo(w - 1, h - 1);
        canvas->LineTo(1, h - 1);
        break;
    case bvRaised:
    case bvSpace:
        canvas->Pen()->SetColor(clWhite);
        canvas->MoveTo(0, h);
        canvas->LineTo(0, 0);
        canvas->LineTo(w, 0);
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->MoveTo(w - 1, 0);
        canvas->LineTo(w - 1, h - 1);
        canvas->LineTo(0, h - 1);
        break;
    }
}

void TVodCustomToolBar::PaintCorners(const TFaceColors& c, TRect R)
{
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    if (!c.Rounded || styler->Bevel() != bvNone)
        return;
    const bool vertical = !IsHorizontal();
    const bool floating = GetToolBarState() == tsFloating;
    const TRect client = ClientRect();
    if (!floating && ShowCaption()) {
        const bool bottom = CaptionPosition() == cpBottom;
        if (!vertical && bottom)
            R.Bottom = client.Bottom + 1;
        else if (!vertical)
            R.Top = client.Top;
        else if (bottom)
            R.Right = client.Right + 1;
        else
            R.Left = client.Left;
    }
    if (HasSquareCorners(styler->FNewRUZStyle))
        return;

    const TCorner topLeft {{{R.Left, R.Top}, {R.Left + 1, R.Top}, {R.Left, R.Top + 1}}};
    const TCorner bottomLeft {{{R.Left, R.Bottom - 2}, {R.Left + 1, R.Bottom - 2}, {R.Left, R.Bottom - 3}}};
    const TCorner topRight = vertical
        ? TCorner {{{R.Right - 1, R.Top}, {R.Right - 2, R.Top}, {R.Right - 1, R.Top + 1}}}
        : TCorner {{{R.Right - 2, R.Top}, {R.Right - 3, R.Top}, {R.Right - 2, R.Top + 1}}};
    const TCorner bottomRight {{{R.Right - 2, R.Bottom - 2}, {R.Right - 3, R.Bottom - 2}, {R.Right - 2, R.Bottom - 3}}};
    // The right corners are the toolbar's own only where no right handle fills them.
    const bool rightCorners = !ShowRightHandle() && !floating && !FullSize();
    TCanvas* canvas = Canvas();

    if (auto* panel = dynamic_cast<TVodDockPanel*>(Parent())) {
        // The panel around the toolbar, in the panel's coordinates: the top-left corner and
        // a horizontal toolbar's bottom-left corner from what the panel shows, the rest from
        // its background buffer.
        const QImage& shown = panel->BackBuffer();
        const QImage* buffer = panel->GetDockImage()->Image();
        const int Lt = Left(), Tp = Top(), Wd = Width(), Ht = Height();
        auto copy = [&](const QImage& from, const TCorner& corner, const TCorner& sources) {
            CopyCorner(canvas, corner, from, sources, &from == &shown ? panel->BackBufferRect().topLeft() : QPoint());
        };
        auto all = [](TPoint p) { return TCorner {{p, p, p}}; };
        copy(shown, topLeft, TCorner {{{Lt - 1, Tp - 1}, {Lt + 1, Tp - 1}, {Lt - 1, Tp}}});
        const TCorner rightBottom {{{Lt + Wd - 1, Tp + Ht}, {Lt + Wd - 2, Tp + Ht}, {Lt + Wd - 1, Tp + Ht}}};
        if (!vertical) {
            copy(shown, bottomLeft, all({Lt - 1, Tp + Ht}));
            if (rightCorners && buffer) {
                copy(*buffer, topRight, TCorner {{{Lt + Wd - 1, Tp}, {Lt + Wd - 2, Tp}, {Lt + Wd - 1, Tp}}});
                copy(*buffer, bottomRight, rightBottom);
            }
        } else if (buffer) {
            copy(*buffer, topRight, TCorner {{{Lt + Wd, Tp}, {Lt + Wd - 1, Tp}, {Lt + Wd, Tp + 1}}});
            if (rightCorners) {
                copy(*buffer, bottomLeft, TCorner {{{Lt + 1, Tp + Ht}, {Lt + 2, Tp + Ht}, {Lt + 1, Tp + Ht}}});
                copy(*buffer, bottomRight, rightBottom);
            }
        }
    } else if (IsOnRibbonPage()) {
        // What the page shows around the toolbar, in the page's coordinates.
        const QImage& page = Parent()->BackBuffer();
        const int Lt = Left(), Tp = Top(), Wd = Width(), Ht = Height();
        auto copy = [&](const TCorner& corner, const TCorner& sources) {
            CopyCorner(canvas, corner, page, sources, Parent()->BackBufferRect().topLeft());
        };
        auto all = [](TPoint p) { return TCorner {{p, p, p}}; };
        const TCorner aboveLeft {{{Lt - 1, Tp - 1}, {Lt + 1, Tp - 1}, {Lt - 1, Tp}}};
        if (!vertical) {
            copy(topLeft, aboveLeft);
            copy(bottomLeft, all({Lt - 1, Tp + Ht}));
            if (rightCorners) {
                copy(topRight, all({Lt + Wd + 1, Tp}));
                copy(bottomRight, all({Lt + Wd + 1, Tp + Ht}));
            }
        } else {
            copy(topLeft, aboveLeft);
            copy(topRight, TCorner {{{Lt + Wd, Tp}, {Lt + Wd - 1, Tp}, {Lt + Wd, Tp + 1}}});
            if (rightCorners) {
                copy(bottomLeft, all({Lt - 1, Tp + Ht}));
                copy(bottomRight, all({Lt + Wd + 1, Tp + Ht}));
            }
        }
    } else if (IsCompactWindow(Parent()) && !vertical) {
        auto fill = [&](const TCorner& corner) {
            for (const TPoint& p : corner)
                canvas->SetPixels(p.X, p.Y, c.Fill);
        };
        fill(topLeft);
        fill(bottomLeft);
        if (rightCorners) {
            fill(topRight);
            fill(bottomRight);
        }
    }
}

void TVodCustomToolBar::PaintBorder(const TFaceColors& c, const TRect& R)
{
    if (!IsSet(c.Border) || GetToolBarState() == tsFloating)
        return;
    TCanvas* canvas = Canvas();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    canvas->Pen()->SetColor(c.Border);
    canvas->Brush()->SetStyle(bsClear);
    const bool tones = UsesPagerTones();
    if ((GlobalScenicRibbon() || tones) && GetPager()) {
        // Ribbon groups on a pager end in a separator line instead of a frame; a group's clone
        // in its compact popup has none.
        const bool clone = IsCompactClone();
        if (tones && !Compact() && !clone) {
            Line(canvas, R.Right - 2, R.Top, R.Right - 2, R.Bottom);
        } else if (!clone) {
            canvas->Pen()->SetColor(c.Fill);
            canvas->Pen()->SetWidth(3);
            Line(canvas, R.Right - 3, R.Top + 5, R.Right - 3, R.Bottom - 5);
            canvas->Pen()->SetWidth(1);
            canvas->Pen()->SetColor(c.Border);
            Line(canvas, R.Right - 3, R.Top + 6, R.Right - 3, R.Bottom - 6);
        }
    } else if (!c.Rounded || styler->Bevel() != bvNone) {
        canvas->Rectangle(R);
    } else {
        canvas->RoundRect(R.Left, R.Top, R.Right - 1, R.Bottom - 1, 6, 6);
    }
    canvas->Brush()->SetStyle(bsSolid);
}

void TVodCustomToolBar::DrawDragGrip()
{
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const TDragGripStyle style = styler->DragGripStyle();
    if (style == dsNone || IsOnRibbonParent() || FHideDragGrip || GetToolBarState() == tsFloating)
        return;
    TCanvas* canvas = Canvas();
    const bool vertical = !IsHorizontal();
    const TRect P = vertical ? TRect {1, 1, Width(), FDragGripWidth} : TRect {1, 1, FDragGripWidth, Height()};
    if (!styler->DragGripImage()->Empty()) {
        canvas->StretchDraw(P, styler->DragGripImage());
        return;
    }
    switch (style) {
    case dsDots: {
        auto square = [canvas](int x, int y, TColor color) {
            canvas->Brush()->SetColor(color);
            canvas->FillRect(TRect {x, y, x + 2, y + 2});
        };
        canvas->Brush()->SetStyle(bsSolid);
        int x = vertical ? P.Left + 4 : P.Left + 3;
        int y = vertical ? P.Top + 3 : P.Top + 4;
        const int count = ((vertical ? P.Right : P.Bottom) - 8) / 4;
        for (int index = 0; index < count; ++index) {
            square(x + 1, y + 1, clWhite);
            square(x, y, clBtnShadow);
            (vertical ? x : y) += 4;
        }
        break;
    }
    case dsSingleLine:
        if (vertical)
            DrawGripLine(canvas, {P.Left + 3, P.Top + 4}, {P.Right - 5, P.Top + 4}, false, true);
        else
            DrawGripLine(canvas, {P.Left + 4, P.Bottom - 4}, {P.Left + 4, P.Top + 3}, true, true);
        break;
    case dsDoubleLine:
        if (vertical) {
            DrawGripLine(canvas, {P.Left + 3, P.Top + 2}, {P.Right - 5, P.Top + 2}, false, true);
            DrawGripLine(canvas, {P.Left + 3, P.Top + 5}, {P.Right - 5, P.Top + 5}, false, true);
        } else {
            DrawGripLine(canvas, {P.Left + 2, P.Bottom - 4}, {P.Left + 2, P.Top + 3}, true, true);
            DrawGripLine(canvas, {P.Left + 5, P.Bottom - 4}, {P.Left + 5, P.Top + 3}, true, true);
        }
        break;
    case dsFlatDots: {
        canvas->Pen()->SetColor(0xA5A5A5);
        int x = vertical ? P.Left + 3 : P.Left + 1;
        int y = vertical ? P.Top + 1 : P.Top + 3;
        const int count = ((vertical ? P.Right : P.Bottom) - 8) / 2;
        for (int index = 0; index < count; ++index) {
            if (vertical) {
                Line(canvas, x + 1, y + 1, x + 1, y + 4);
                x += 2;
            } else {
                Line(canvas, x + 1, y + 1, x + 4, y + 1);
                y += 2;
            }
        }
        break;
    }
    case dsNone:
        break;
    }
}

void TVodCustomToolBar::DrawRightHandle()
{
    const bool floating = GetToolBarState() == tsFloating;
    if (!FShowPopupIndicator || !ShowRightHandle() || floating || FullSize()) {
        if (ShowOptionIndicator() && !ShowRightHandle() && !floating && ShowCaption() && !!IsHorizontal())
            DrawCaptionOptionButton();
        return;
    }
    TCanvas* canvas = Canvas();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const VodToolBar::TButtonAppearance* button = styler->ButtonAppearance();
    const bool vertical = !IsHorizontal();
    const bool round = styler->RoundEdges();
    const int w = ScaledRightHandleWidth();
    TRect H = vertical ? TRect {0, Height() - w, Width(), Height()} : TRect {Width() - w, 1, Width() + 1, Height() + 1};
    if (round)
        H = TRect {H.Left - 1, H.Top + 1, H.Right - 2, H.Bottom - 3};
    else if (vertical)
        H = TRect {H.Left + 1, H.Top, H.Right - 1, H.Bottom - 1};
    else
        H = TRect {H.Left - 1, H.Top + 1, H.Right, H.Bottom - 2};

    TColor fill, fillTo, border, glyph, arrow;
    if (FDownPopupIndicator || OptionWindowVisible()) {
        fill = styler->RightHandleColorDown();
        fillTo = styler->RightHandleColorDownTo();
        border = button->BorderDownColor();
        glyph = button->CaptionTextColorDown();
        arrow = button->CaptionTextColor();
    } else if (FHotPopupIndicator) {
        fill = styler->RightHandleColorHot();
        fillTo = styler->RightHandleColorHotTo();
        border = button->BorderHotColor();
        glyph = arrow = button->CaptionTextColorHot();
    } else {
        fill = styler->RightHandleColor();
        fillTo = styler->RightHandleColorTo();
        border = button->BorderColor();
        glyph = arrow = button->CaptionTextColor();
    }

    if (!styler->RightHandleImage()->Empty()) {
        canvas->StretchDraw(H, styler->RightHandleImage());
        return;
    }
    const TRect face
        = vertical ? TRect {H.Left, H.Top + 3, H.Right, H.Bottom} : TRect {H.Left + 3, H.Top, H.Right, H.Bottom};
    if (IsSet(fill) && IsSet(fillTo))
        DrawGradient(canvas, fill, fillTo, 16, face, vertical);
    else
        SolidFill(canvas, face, fill);

    if (round) {
        if (!IsSet(fillTo))
            fillTo = fill;
        // Docked in a panel, the handle's outer end is rounded off with the panel's
        // background there.
        auto* panel = dynamic_cast<TVodDockPanel*>(Parent());
        if (const QImage* buffer = panel ? panel->GetDockImage()->Image() : nullptr) {
            const int Lt = Left(), Tp = Top(), Wd = Width(), Ht = Height();
            const TCorner rightBottom {{{Lt + Wd - 1, Tp + Ht}, {Lt + Wd - 2, Tp + Ht}, {Lt + Wd - 1, Tp + Ht}}};
            if (vertical) {
                CopyCorner(canvas, {{{H.Left, H.Bottom - 1}, {H.Left + 1, H.Bottom - 1}, {H.Left, H.Bottom - 2}}},
                    *buffer, {{{Lt + 1, Tp + Ht}, {Lt + 2, Tp + Ht}, {Lt + 1, Tp + Ht}}});
                CopyCorner(canvas,
                    {{{H.Right - 1, H.Bottom - 1}, {H.Right - 2, H.Bottom - 1}, {H.Right - 1, H.Bottom - 2}}}, *buffer,
                    rightBottom);
            } else {
                CopyCorner(canvas, {{{H.Right - 2, H.Top}, {H.Right - 3, H.Top}, {H.Right - 2, H.Top + 1}}}, *buffer,
                    {{{Lt + Wd - 1, Tp}, {Lt + Wd - 2, Tp}, {Lt + Wd - 1, Tp}}});
                CopyCorner(canvas,
                    {{{H.Right - 2, H.Bottom - 2}, {H.Right - 3, H.Bottom - 2}, {H.Right - 2, H.Bottom - 3}}}, *buffer,
                    rightBottom);
            }
        }
        if (vertical) {
            for (TPoint p : {TPoint {H.Left, H.Top + 2}, TPoint {H.Left + 1, H.Top + 2}, TPoint {H.Left, H.Top + 1}})
                canvas->SetPixels(p.X, p.Y, fill);
            for (TPoint p :
                {TPoint {H.Right - 1, H.Top + 2}, TPoint {H.Right - 2, H.Top + 2}, TPoint {H.Right - 1, H.Top + 1}})
                canvas->SetPixels(p.X, p.Y, fillTo);
        } else {
            for (TPoint p : {TPoint {H.Left + 1, H.Bottom - 2}, TPoint {H.Left + 2, H.Bottom - 2},
                     TPoint {H.Left + 2, H.Bottom - 3}})
                canvas->SetPixels(p.X, p.Y, fillTo);
            for (TPoint p : {TPoint {H.Left + 1, H.Top}, TPoint {H.Left + 2, H.Top}, TPoint {H.Left + 2, H.Top + 1}})
                canvas->SetPixels(p.X, p.Y, fill);
        }
    } else if (IsSet(border)) {
        Frame(canvas,
            vertical ? TRect {H.Left, H.Top + 3, H.Right, H.Bottom}
                     : TRect {H.Left + 3, H.Top, H.Right - 1, H.Bottom - 1},
            border);
    }
    if (GetGrowRoom() > 0)
        DrawChevron(H, round, glyph);
    if (ShowOptionIndicator())
        DrawOptionArrow(H, round, arrow, glyph);
}

void TVodCustomToolBar::DrawChevron(const TRect& H, bool Raised, TColor Glyph)
{
    TCanvas* canvas = Canvas();
    const int L = H.Left, T = H.Top, Rt = H.Right;
    const bool vertical = !IsHorizontal();
    if (!Raised) {
        canvas->Pen()->SetColor(Glyph);
        if (vertical) {
            Line(canvas, L + 3, T + 6, L + 5, T + 8);
            Line(canvas, L + 5, T + 8, L + 8, T + 5);
            Line(canvas, L + 3, T + 8, L + 5, T + 10);
            Line(canvas, L + 5, T + 10, L + 8, T + 7);
        } else {
            Line(canvas, L + 8, T + 3, L + 11, T + 6);
            Line(canvas, L + 11, T + 6, L + 7, T + 10);
            Line(canvas, L + 6, T + 3, L + 9, T + 6);
            Line(canvas, L + 9, T + 6, L + 5, T + 10);
        }
        return;
    }
    canvas->Pen()->SetColor(clBlack);
    if (vertical) {
        Line(canvas, L + 5, T + 5, L + 8, T + 5);
        Line(canvas, L + 6, T + 5, L + 6, T + 7);
        Line(canvas, L + 5, T + 9, L + 8, T + 9);
        Line(canvas, L + 6, T + 9, L + 6, T + 11);
    } else {
        Line(canvas, Rt - 6, T + 5, Rt - 6, T + 8);
        Line(canvas, Rt - 6, T + 6, Rt - 4, T + 6);
        Line(canvas, Rt - 10, T + 5, Rt - 10, T + 8);
        Line(canvas, Rt - 10, T + 6, Rt - 8, T + 6);
    }
    canvas->Pen()->SetColor(clWhite);
    if (vertical) {
        Line(canvas, L + 7, T + 6, L + 9, T + 6);
        Line(canvas, L + 7, T + 6, L + 7, T + 8);
        Line(canvas, L + 7, T + 10, L + 9, T + 10);
        Line(canvas, L + 7, T + 10, L + 7, T + 12);
    } else {
        Line(canvas, Rt - 5, T + 7, Rt - 5, T + 9);
        Line(canvas, Rt - 5, T + 7, Rt - 3, T + 7);
        Line(canvas, Rt - 9, T + 7, Rt - 9, T + 9);
        Line(canvas, Rt - 9, T + 7, Rt - 7, T + 7);
    }
}

void TVodCustomToolBar::DrawOptionArrow(const TRect& H, bool Raised, TColor Arrow, TColor Glyph)
{
    TCanvas* canvas = Canvas();
    const int T = H.Top, Rt = H.Right, Bt = H.Bottom;
    const float s = ToolBarDPIScale;
    const bool vertical = !IsHorizontal();
    auto pixel = [canvas](int x, int y, TColor color) { canvas->SetPixels(x, y, color); };
    // Filled GDI+ polygons over the canvas, the scaled arrow of larger screens.
    auto polygon = [](TGPGraphics& graphics, TColor color, std::initializer_list<TGPPoint> points) {
        TGPSolidBrush brush(GdipColorFromTColor(color));
        graphics.FillPolygon(&brush, points.begin(), int(points.size()));
    };
    if (Raised) {
        const TColor A = Arrow, inverse = Inverse(Arrow);
        if (vertical) {
            canvas->Pen()->SetColor(A);
            Line(canvas, Rt - 9, T + 5, Rt - 9, T + 10);
            Line(canvas, Rt - 6, T + 5, Rt - 6, T + 10);
            Line(canvas, Rt - 5, T + 6, Rt - 5, T + 9);
            pixel(Rt - 4, T + 7, A);
            canvas->Pen()->SetColor(inverse);
            Line(canvas, Rt - 8, T + 6, Rt - 8, T + 11);
            Line(canvas, Rt - 5, T + 9, Rt - 5, T + 11);
            Line(canvas, Rt - 4, T + 8, Rt - 2, T + 8);
            pixel(Rt - 4, T + 9, inverse);
        } else if (s >= 1.1f) {
            TGPGraphics graphics(canvas->Handle());
            graphics.SetSmoothingMode(SmoothingModeAntiAlias);
            TGPPen shadow(GdipColorFromTColor(inverse), s);
            graphics.DrawLine(
                &shadow, Rt - Scaled(9) + 1, Bt - Scaled(11) + 1, Rt - Scaled(4) + 1, Bt - Scaled(11) + 1);
            TGPPen pen(GdipColorFromTColor(A), 1);
            graphics.DrawLine(&pen, Rt - Scaled(9), Bt - Scaled(11), Rt - Scaled(4), Bt - Scaled(11));
            polygon(graphics, inverse,
                {{Rt - Scaled(9), Bt - Scaled(7)}, {Rt - Scaled(4) + 1, Bt - Scaled(7)},
                    {Rt - Scaled(7) + 1, Bt - Scaled(5) + 1}, {Rt - Scaled(9) + 1, Bt - Scaled(7)}});
            polygon(graphics, A,
                {{Rt - Scaled(9), Bt - Scaled(7) - 1}, {Rt - Scaled(4), Bt - Scaled(7) - 1},
                    {Rt - Scaled(7), Bt - Scaled(5)}, {Rt - Scaled(9), Bt - Scaled(7) - 1}});
        } else {
            canvas->Pen()->SetColor(A);
            Line(canvas, Rt - 9, Bt - 11, Rt - 4, Bt - 11);
            Line(canvas, Rt - 9, Bt - 8, Rt - 4, Bt - 8);
            Line(canvas, Rt - 8, Bt - 7, Rt - 5, Bt - 7);
            pixel(Rt - 7, Bt - 6, A);
            canvas->Pen()->SetColor(inverse);
            Line(canvas, Rt - 8, Bt - 10, Rt - 3, Bt - 10);
            Line(canvas, Rt - 5, Bt - 7, Rt - 3, Bt - 7);
            Line(canvas, Rt - 6, Bt - 6, Rt - 4, Bt - 6);
            pixel(Rt - 6, Bt - 5, inverse);
        }
        return;
    }
    if (vertical) {
        canvas->Pen()->SetColor(Glyph);
        Line(canvas, Rt - 9, T + 6, Rt - 9, T + 11);
        Line(canvas, Rt - 6, T + 6, Rt - 6, T + 11);
        Line(canvas, Rt - 5, T + 7, Rt - 5, T + 10);
        pixel(Rt - 4, T + 8, Glyph);
    } else if (s >= 1.2f) {
        TGPGraphics graphics(canvas->Handle());
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        TGPPen pen(GdipColorFromTColor(Arrow), 1);
        graphics.DrawLine(&pen, Rt - Scaled(9), Bt - Scaled(9), Rt - Scaled(4), Bt - Scaled(9));
        polygon(graphics, Arrow,
            {{Rt - Scaled(9), Bt - Scaled(7)}, {Rt - Scaled(4) + 1, Bt - Scaled(7)},
                {Rt - Scaled(7) + 1, Bt - Scaled(5) + 2}, {Rt - Scaled(9) + 1, Bt - Scaled(7)}});
    } else {
        canvas->Pen()->SetColor(Glyph);
        Line(canvas, Rt - 9, Bt - 9, Rt - 4, Bt - 9);
        Line(canvas, Rt - 9, Bt - 7, Rt - 4, Bt - 7);
        Line(canvas, Rt - 8, Bt - 6, Rt - 5, Bt - 6);
        pixel(Rt - 7, Bt - 5, Glyph);
    }
}

void TVodCustomToolBar::DrawCaptionOptionButton()
{
    const TRect O = GetCaptionOptionButtonRect();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const TGlowButtonAppearance* GA = styler->GlowButtonAppearance();
    const TCaptionAppearance* caption = styler->CaptionAppearance();
    TColor fill = clNone, fillTo = clNone, mirror = clNone, mirrorTo = clNone, border = clNone;
    TGDIPGradient gradient = ggVertical, gradientMirror = ggVertical;
    bool face = true;
    const bool fading = FOptionTimer != nullptr;
    // A pager painting from colour tones gives the fill and border of its own glow buttons.
    IVodRibbonPager* pager = UsesPagerTones() ? RibbonPagerOf(GetPager()) : nullptr;
    const TGlowButtonAppearance* PA = pager ? pager->PagerGlowButtonAppearance() : nullptr;
    auto pressed = [&] {
        if (PA) {
            fill = PA->ColorDown();
            border = PA->BorderColorDown();
        } else {
            fill = GA->ColorDown();
            fillTo = GA->ColorDownTo();
            mirror = GA->ColorMirrorDown();
            mirrorTo = GA->ColorMirrorDownTo();
            border = GA->BorderColorDown();
            gradient = GA->GradientDown();
            gradientMirror = GA->GradientMirrorDown();
        }
        if (fading && FOptionGlowState == gsPush) {
            fill = MixColors(fill, GA->ColorHot(), FOptionStepPush);
            fillTo = MixColors(fillTo, GA->ColorHotTo(), FOptionStepPush);
            mirror = MixColors(mirror, GA->ColorMirrorHot(), FOptionStepPush);
            mirrorTo = MixColors(mirrorTo, GA->ColorMirrorHotTo(), FOptionStepPush);
            border = MixColors(border, GA->BorderColorHot(), FOptionStepPush);
        }
    };
    auto hot = [&] {
        if (PA) {
            fill = PA->ColorHot();
            border = PA->BorderColorHot();
            return;
        }
        fill = GA->ColorHot();
        fillTo = GA->ColorHotTo();
        mirror = GA->ColorMirrorHot();
        mirrorTo = GA->ColorMirrorHotTo();
        border = GA->BorderColorHot();
        gradient = GA->GradientHot();
        gradientMirror = GA->GradientMirrorHot();
    };
    // The hot face fading toward the caption behind it.
    auto fadeToCaption = [&] {
        const int step = FOptionStepHover;
        const TColor captionTo = IsSet(caption->CaptionColorTo()) ? caption->CaptionColorTo() : caption->CaptionColor();
        fill = MixColors(fill, caption->CaptionColor(), step);
        fillTo = MixColors(fillTo, captionTo, step);
        mirror = MixColors(mirror, caption->CaptionColor(), step);
        mirrorTo = MixColors(mirrorTo, caption->CaptionColor(), step);
        border = MixColors(border, GA->BorderColor(), step);
    };
    if (FCapOptIndicatorDown) {
        pressed();
    } else if (FCapOptIndicatorHot) {
        hot();
        if (fading && FOptionGlowState == gsHover)
            fadeToCaption();
        else if (fading && FOptionGlowState == gsPush)
            pressed();
    } else if (fading && FOptionGlowState == gsHover) {
        hot();
        fadeToCaption();
    } else {
        face = false;
    }
    TCanvas* canvas = Canvas();
    if (face)
        DrawGradientItem(canvas, O, fill, fillTo, mirror, mirrorTo, border, gradient, gradientMirror, false);

    TGDIPPicture* picture = Enabled() || OptionDisabledPicture()->Empty() ? OptionPicture() : OptionDisabledPicture();
    // Groups on a pager's page share the pager's pictures.
    IVodRibbonPager* owner = RibbonPagerOf(GetPager());
    if (FParentOptionPicture && owner) {
        TGDIPPicture* disabled = owner->PagerOptionDisabledPicture();
        picture = Enabled() || !disabled || disabled->Empty() ? owner->PagerOptionPicture() : disabled;
    }
    if (!picture || picture->Empty())
        return;
    const int x = O.Left + std::max(0, (O.Right - O.Left - picture->Width()) / 2);
    const int y = O.Top + std::max(0, (O.Bottom - O.Top - picture->Height()) / 2);
    canvas->Draw(x, y, picture);
}

void TVodCustomToolBar::DrawCaptionButtonFace(const TRect& Button, bool Down, bool Hot, TColor& Glyph)
{
    TCanvas* canvas = Canvas();
    TCustomVodToolBarStyler* styler = CurrentToolBarStyler();
    const TRootItem* root = styler->CurrentVodMenuStyler()->RootItem();
    const TColor captionColor = styler->CaptionAppearance()->CaptionColor();
    if (Down) {
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetColor(root->Color());
        Glyph = clWhite;
    } else if (Hot) {
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetColor(root->HoverColor());
        Glyph = clBlack;
    } else {
        canvas->Pen()->SetColor(captionColor);
        canvas->Brush()->SetColor(captionColor);
        Glyph = clWhite;
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Rectangle(Button);
}

void TVodCustomToolBar::DrawCloseButton()
{
    if (GetToolBarState() != tsFloating || !ShowClose())
        return;
    const TRect button = GetCloseButtonRect();
    TColor glyph;
    DrawCaptionButtonFace(button, FDownCloseBtn, FHotCloseBtn, glyph);
    TCanvas* canvas = Canvas();
    const TRect I {button.Left + 4, button.Top + 4, button.Right - 4, button.Bottom - 4};
    canvas->Pen()->SetColor(glyph);
    Line(canvas, I.Left, I.Top + 7, I.Left + 8, I.Top);
    Line(canvas, I.Left + 1, I.Top + 7, I.Left + 7, I.Top);
    Line(canvas, I.Left, I.Top + 1, I.Left + 8, I.Top + 8);
    Line(canvas, I.Left + 1, I.Top + 1, I.Left + 7, I.Top + 8);
}

void TVodCustomToolBar::DrawOptionButton()
{
    if (GetToolBarState() != tsFloating)
        return;
    const TRect button = GetOptionButtonRect();
    TColor glyph;
    DrawCaptionButtonFace(button, FDownCustomizedBtn, FHotCustomizedBtn, glyph);
    TCanvas* canvas = Canvas();
    const int X = button.Left, Y = button.Bottom;
    canvas->Pen()->SetColor(glyph);
    Line(canvas, X + 5, Y - 10, X + 12, Y - 10);
    Line(canvas, X + 6, Y - 9, X + 11, Y - 9);
    Line(canvas, X + 7, Y - 8, X + 10, Y - 8);
    Line(canvas, X + 8, Y - 7, X + 9, Y - 7);
}
