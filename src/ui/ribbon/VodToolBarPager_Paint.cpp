// Painting the pager: background picture, caption bar, tab row, tab group headers, tabs,
// the Office 2019 underline, scroll arrows and the page shadow.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Timer.h"
#include "platform/gui/ImgList.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <algorithm>
#include <cmath>

namespace {

// The integer nearest to x, ties to even.
int Nearest(double x)
{
    // The tie rule is that of the default rounding mode and shows up at fractional scales: at a
    // DPI factor of 1.25, 6 pixels give 7.5 and become 8, while 10 pixels give 12.5 and become 12.
    return int(std::nearbyint(x));
}

// The flat look decides three things below: which appearance a default tab group gets, how its
// header is filled, and whether its tabs take the group's colour for text and hot fill. A new flat
// style has to be added here so that those three stay in step.
bool IsFlatGroupStyle(TGroupStyle Style)
{
    return Style == gsOffice2013 || Style == gsOffice2016 || Style == gsOffice2019;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap. A tab that
// ends exactly where the tabs rect begins is therefore skipped by PaintTab.
bool Overlaps(const TRect& A, const TRect& B)
{
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Leaves the pen at (X2, Y2) with Color still set. PaintPageShadow depends on that position when
// it goes on with a bare LineTo.
void Line(TCanvas* Canvas, TColor Color, int X1, int Y1, int X2, int Y2)
{
    Canvas->Pen()->SetColor(Color);
    Canvas->MoveTo(X1, Y1);
    Canvas->LineTo(X2, Y2);
}

// A font copy in Color with its height scaled by the unit's DPI factor.
std::unique_ptr<TFont> ScaledFont(const TFont* Source, TColor Color)
{
    auto font = std::make_unique<TFont>();
    font->Assign(Source);
    // The sign of the height survives the scaling, so a font given by a negative height stays that
    // way: -11 at a factor of 1.5 is -16.5 and becomes -16.
    font->SetHeight(Nearest(Source->Height() * ToolBarDPIScale));
    font->SetColor(Color);
    return font;
}

// The tab row's background gradient (stepped, across its direction) or solid colour over R;
// a solid fill in colour-tone mode starts one pixel lower.
void FillTabBackGround(TCanvas* Canvas, const TGradientBackground* B, TRect R, bool Tones)
{
    // clNone as the first colour means no background at all: whatever was painted before stays
    // visible. clNone as the second colour turns the gradient into a solid fill.
    if (B->Color() == clNone)
        return;
    if (B->ColorTo() != clNone) {
        DrawGradient(Canvas, B->Color(), B->ColorTo(), B->Steps(), R, B->Direction() == VodToolBar::gdVertical);
        return;
    }
    // R is passed by value, so moving its top here leaves the caller's rectangle as it was.
    if (Tones)
        ++R.Top;
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(B->Color());
    Canvas->FillRect(R);
}

// The colours one tab is painted with.
struct TTabColors {
    // clNone stands for "not set". PaintTab fills the tab when Background is true and Color is
    // set; otherwise just the content is drawn, in the Text colour, over the tab row.
    TColor Color = clNone, ColorTo = clNone, Mirror = clNone, MirrorTo = clNone;
    TGDIPGradient Gradient = ggVertical, GradientMirror = ggVertical;
    TColor Border = clNone, Text = clNone, HighLight = clNone;
    bool Background = false;
};

} // namespace

// ---- Paint order --------------------------------------------------------------------------

void TVodToolBarPager::Paint()
{
    // The paint steps below use the styler without checking it, so this test is what protects
    // them. While an update is in progress nothing is painted either.
    if (FUpdateCount > 0 || !FCurrentToolBarStyler)
        return;
    NoteFormWindowState();
    TCustomControl::Paint();
    // The order matters, since each step paints over the ones before it: picture, caption, tab row
    // with its tabs, arrows on top. The page shadow comes last because it reads a pixel back from
    // the canvas and needs the finished background there.
    PaintBackGroundPicture();
    if (FItones)
        PaintFlatCaption();
    else
        PaintClassicCaption();
    PaintTabRowBackground();
    PaintScrollArrows();
    PaintPageShadow();
}

// Draws the styler's picture, if it has one, as the lowest layer: tiled, centred or stretched.
void TVodToolBarPager::PaintBackGroundPicture()
{
    TBitmap* picture = FCurrentToolBarStyler->BackGround();
    if (!picture || picture->Empty())
        return;
    TCanvas* canvas = Canvas();
    const int w = picture->Width(), h = picture->Height();
    // Besides having nothing to draw, a width or height of zero would keep the tiling loops below
    // from advancing, and they would not end.
    if (w <= 0 || h <= 0)
        return;
    switch (FCurrentToolBarStyler->BackGroundDisplay()) {
    case bdTile:
        // Tiles start one pixel in and are not cut to fit. With a width of 100 and a picture 40
        // wide, x takes the values 1, 41 and 81, and the third tile runs on past the edge.
        for (int y = 1; y < Height() - 2; y += h)
            for (int x = 1; x < Width() - 2; x += w)
                canvas->Draw(x, y, picture);
        break;
    // For a picture larger than the control the offsets are negative, so it is cropped about
    // equally on both sides.
    case bdCenter: canvas->Draw((Width() - w) / 2, (Height() - h) / 2, picture); break;
    case bdStretch: canvas->StretchDraw(TRect {2, 2, ClientWidth() - 2, ClientHeight() - 2}, picture); break;
    }
}

// ---- Caption bar --------------------------------------------------------------------------

// Where the caption text goes; TabGroupHeaders tells whether tab group headers narrowed it.
TRect TVodToolBarPager::CaptionTextArea(int QATGap, bool* TabGroupHeaders) const
{
    const TRect caption = GetCaptionRect();
    TRect area = caption;
    // In hide state the text starts a fixed 5 pixels in, and the quick access toolbar, the right
    // indent and the group headers are all passed over.
    area.Left = caption.Left + (FHideState ? 5 : FCaption->Indent());
    bool headers = false;
    if (!FHideState) {
        const TRect qat = GetQATRect();
        // The toolbar replaces the indent when it sits in the caption. QATGap is the space left
        // after it: 0 for the classic caption, 8 for the flat one.
        if (FQuickAccessToolBar && !ShowQATBelow() && qat.Right > qat.Left)
            area.Left = qat.Left + FQuickAccessToolBar->Width() + QATGap;
        area.Right -= FCaption->RightIndent();
        for (int i = 0; i < FTabGroups->Count(); ++i) {
            const TRect header = GetTabGroupRect(i);
            if (header.Right > header.Left) {
                // The first header found replaces the start set so far; later ones can just push
                // it further right. With headers ending at 200 and 320 the area starts at 200,
                // then at 320, so the text goes to the right of the last header.
                area.Left = std::max(headers ? area.Left : 0, header.Right);
                headers = true;
            }
        }
    }
    if (TabGroupHeaders)
        *TabGroupHeaders = headers;
    return area;
}

// The caption text in Area: left-aligned in hide state; else centred, in the whole caption bar
// when no tab group header narrows it (never left of Area). A caption "document - application"
// shows the document in ExtendedColor and "- application" in Color, right after it.
void TVodToolBarPager::PaintCaptionText(
    TCanvas* Canvas, TRect Area, const TFont* Font, TColor Color, TColor ExtendedColor, bool Headers)
{
    QString text = FCaption->Caption();
    // The wide caption is used when the plain one is empty. The flag is kept because the two are
    // split at their dash by different rules further down.
    const bool wideOnly = text.isEmpty();
    if (wideOnly)
        text = FCaption->WideCaption();
    // CaptionTextArea can return a rectangle whose left is past its right when headers or the
    // toolbar take up the whole bar. There is no room for text then.
    if (text.isEmpty() || Area.Right <= Area.Left)
        return;
    auto font = ScaledFont(Font, Color);
    ITabTextMeasurer* measurer = TabTextMeasurer();
    const int width = measurer->CaptionTextWidth(text, font.get(), FAntiAlias);
    int left = Area.Left;
    if (!FHideState) {
        if (Headers) {
            // A text wider than the area gives a negative margin; max turns it into 0, so the text
            // starts at the area's left edge and loses its end rather than its beginning.
            left = Area.Left + std::max(0, (Area.Right - Area.Left - width) / 2);
        } else {
            const TRect whole = GetCaptionRect();
            // Centring on the whole bar gives way to the area's start. In a bar from 0 to 1000 a
            // text 200 wide starts at 400, but if the toolbar reaches to 450 it starts at 450.
            left = std::max(Area.Left, whole.Left + (whole.Right - whole.Left - width) / 2);
        }
    }
    TRect box {left, Area.Top, Area.Right, Area.Bottom};
    TRect drawn;
    const unsigned format = DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS;
    // For "Doc - App" as plain caption the match is the space at index 3: the first part is "Doc"
    // and the rest, from index 4, is "- App". As wide caption the dash itself matches at index 4:
    // the first part is "Doc -" and the rest is " App", trimmed before drawing.
    const int split = wideOnly ? int(text.indexOf(QLatin1Char('-'))) : int(text.indexOf(QStringLiteral(" - ")));
    if (split < 0) {
        DrawGdipText(Canvas, 0, format, box, text, font.get(), true, true, FAntiAlias, true, false, drawn);
        return;
    }
    const QString first = wideOnly ? text.left(split + 1) : text.left(split);
    const QString rest = text.mid(wideOnly ? split + 1 : split + 1);
    auto extended = ScaledFont(Font, ExtendedColor);
    // Width kept free for the second part, enough for one wide letter and an ellipsis, so that a
    // long document name can't push the application name out entirely.
    const int room = measurer->CaptionTextWidth(QStringLiteral("W..."), font.get(), FAntiAlias);
    // In a very narrow box the space left after room is negative. The test that follows then sets
    // the width to 0, so no rectangle with a negative width is drawn.
    int firstWidth
        = std::min(measurer->CaptionTextWidth(first, extended.get(), FAntiAlias), box.Right - box.Left - room);
    // A first part without room for its ellipsis is left out: a narrower box would show a
    // stray piece of a letter.
    if (firstWidth < measurer->CaptionTextWidth(QStringLiteral("..."), extended.get(), FAntiAlias))
        firstWidth = 0;
    if (firstWidth > 0)
        DrawGdipText(Canvas, 0, format, TRect {box.Left, box.Top, box.Left + firstWidth, box.Bottom}, first,
            extended.get(), true, true, FAntiAlias, true, false, drawn);
    // The space between the parts was lost in the split or the trim, so its width is added back,
    // less 3 pixels to pull the parts together. A first part of 60 and a space of 4 move the
    // second part by 61. Without a first part the rest starts at the box's own left edge.
    box.Left += firstWidth > 0
        ? firstWidth - 3 + measurer->CaptionTextWidth(QStringLiteral(" "), font.get(), FAntiAlias)
        : 0;
    if (box.Right > box.Left)
        DrawGdipText(Canvas, 0, format, box, rest.trimmed(), font.get(), true, true, FAntiAlias, true, false, drawn);
}

// Paints the caption bar as a gradient in the styler's caption colours, then the text. The
// document part can differ in colour here, as TextColorExtended is passed on for it.
void TVodToolBarPager::PaintClassicCaption()
{
    if (!FCaption->Visible() || FIsAeroVista)
        return;
    TVistaTextBackground* pc = FCurrentToolBarStyler->PagerCaption();
    const TRect caption = GetCaptionRect();
    if (caption.Right <= caption.Left || caption.Bottom <= caption.Top)
        return;
    TCanvas* canvas = Canvas();
    // The fill reaches one row below the caption rect. The tab row is painted afterwards and
    // covers what it needs of that row.
    DrawGradientItem(canvas, TRect {caption.Left, caption.Top, caption.Right, caption.Bottom + 1}, pc->Color(),
        pc->ColorTo(), pc->ColorMirror(), pc->ColorMirrorTo(), pc->BorderColor(), pc->Gradient(), pc->GradientMirror(),
        false);
    bool headers = false;
    const TRect area = CaptionTextArea(0, &headers);
    PaintCaptionText(canvas, area, pc->Font(), pc->TextColor(), pc->TextColorExtended(), headers);
}

// The colour-tone counterpart of PaintClassicCaption. It paints even when the caption is hidden or
// has no text, because its fill is the ground of the whole control and not just of the bar.
void TVodToolBarPager::PaintFlatCaption()
{
    if (!FCaptionAppearance || !FTabAppearance)
        return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FCaptionAppearance->CaptionColor());
    // Covers the entire client area, so it has to come before the tab row, the tabs and the
    // arrows.
    canvas->FillRect(ClientRect());
    // The top edge has three forms: a strip 3 pixels high in the tab row's colour, nothing at all
    // for the Office 2019 style, or, with FOffice2013 set and no scenic ribbon, a single line in
    // the selected tab's text colour.
    if (!FOffice2013 || GlobalScenicRibbon()) {
        if (FGroupStyle != gsOffice2019) {
            canvas->Brush()->SetColor(FTabAppearance->BackGround()->Color());
            canvas->FillRect(TRect {0, 0, Width() + 1, 3});
        }
    } else {
        Line(canvas, FTabAppearance->TextColorSelected(), 0, 0, Width(), 0);
    }
    if (!FCaption->Visible() || (FCaption->Caption().isEmpty() && FCaption->WideCaption().isEmpty()))
        return;
    const TRect caption = GetCaptionRect();
    bool headers = false;
    TRect area = CaptionTextArea(8, &headers);
    // Keeps the text clear of the 3-pixel strip at the top edge. The bottom stays, so the text is
    // centred in the height that remains.
    area.Top = caption.Top + 3;
    const TColor text
        = FGroupStyle == gsOffice2019 ? FCaptionAppearance->CaptionTextColor() : FTabAppearance->TextColor();
    // The same colour is passed twice, so the document and application parts look alike here
    // although PaintCaptionText still draws them separately.
    PaintCaptionText(canvas, area, FCurrentToolBarStyler->PagerCaption()->Font(), text, text, headers);
}

// ---- Tab row ------------------------------------------------------------------------------

void TVodToolBarPager::PaintTabRowBackground()
{
    // Without a tone appearance neither the background nor the group headers nor the tabs are
    // painted.
    TCustomTabAppearance* tone = ToneTabAppearance();
    if (!tone)
        return;
    TCanvas* canvas = Canvas();
    TRect area = GetTabsArea();
    // The background runs on to the bottom of the control, beyond the tabs area itself.
    area.Bottom = ClientHeight();
    FillTabBackGround(canvas, tone->BackGround(), area, FItones);
    if (!FItones && FCaption->Visible())
        Line(canvas, MixColors(clWhite, tone->BackGround()->Color(), 70), area.Left, area.Top + 1, area.Right,
            area.Top + 1);
    // Headers go first because their side lines and fills can reach down into the tab row, where
    // the tabs must lie on top of them.
    PaintTabGroupHeaders();
    for (int i = 0; i < VodPageCount(); ++i)
        PaintTab(i);
}

// The colours a tab group header (and the ribbon groups under it) are painted with.
TGroupAppearance* TVodToolBarPager::TabGroupPaintAppearance(const TTabGroupItem* Group) const
{
    // A group with its own appearance uses it in every style. A default group takes the pager's
    // appearance in colour-tone mode, except in the flat styles, and the styler's otherwise.
    if (!Group->DefaultAppearance())
        return Group->GroupAppearance();
    if (FItones && !IsFlatGroupStyle(FGroupStyle) && FGroupAppearance)
        return FGroupAppearance.get();
    return FCurrentToolBarStyler->GroupAppearance();
}

// Each header has two rectangles: H is the full one from GetTabGroupRect, and B is the caption
// part, which ends at or just below the top of the tabs area. Fills and text use B, while the side
// lines go down to or near H's bottom.
void TVodToolBarPager::PaintTabGroupHeaders()
{
    if (FHideState)
        return;
    TCanvas* canvas = Canvas();
    const TRect tabsArea = GetTabsArea();
    // Once the tab row is scrolled, the gradient fill, the classic frame and the header's image
    // and caption are left out. The flat bar and the side lines in the tab row are still drawn.
    const bool scrolled = FTabScroller->Position() >= 1;
    const bool flat = IsFlatGroupStyle(FGroupStyle);
    TCustomTabAppearance* tone = ToneTabAppearance();
    for (int i = 0; i < FTabGroups->Count(); ++i) {
        TTabGroupItem* group = FTabGroups->Items(i);
        bool firstInside = false, lastInside = false;
        TRect H = GetTabGroupRect(i, &firstInside, &lastInside);
        if (H.Right <= H.Left || H.Bottom <= H.Top)
            continue;
        if (FGroupStyle == gsWindows8)
            --H.Left;
        TGroupAppearance* A = TabGroupPaintAppearance(group);
        TColor color = A->Color(), colorTo = A->ColorTo(), mirror = A->ColorMirror(), mirrorTo = A->ColorMirrorTo();
        TColor text = A->TextColor();
        // Flat headers have one plain colour. For a default group that colour also serves as text
        // colour, while a group with its own appearance keeps its TextColor.
        if (flat) {
            colorTo = mirror = mirrorTo = clNone;
            if (group->DefaultAppearance())
                text = A->Color();
        } else if (FGroupStyle == gsWindows8) {
            text = clBlack;
        }
        TRect B = H;
        B.Bottom = tabsArea.Top + (FGroupStyle == gsWindows8 ? 2 : 0);
        if (flat) {
            // A coloured bar 3 pixels high, from H.Top + 1 up to H.Top + 4, with the group's
            // background filling everything below it down to H.Bottom. The caption box is then set
            // to start under the bar.
            DrawGradientItem(canvas, TRect {B.Left, H.Top + 1, B.Right, H.Top + 4}, color, clNone, clNone, clNone,
                clNone, A->Gradient(), A->GradientMirror(), false);
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(A->Background());
            canvas->FillRect(TRect {B.Left, H.Top + 4, B.Right, H.Bottom});
            B.Top = H.Top + 4;
            B.Bottom = tabsArea.Top + 2;
        } else {
            B.Top += FGroupStyle == gsClassic ? 8 : 4;
            if (!scrolled)
                DrawGradientItem(
                    canvas, B, color, colorTo, mirror, mirrorTo, clNone, A->Gradient(), A->GradientMirror(), false);
        }
        if (FGroupStyle == gsWindows8) {
            HDC dc = canvas->Handle();
            const TColor outer = MixColors(A->ColorMirrorTo(), clWhite, 20);
            // Each side gets two lines of one pixel: the pale outer one on H's edge and, from the
            // next loop, the border colour one pixel further in. Both stop 8 pixels above H's
            // bottom.
            for (int x : {H.Left, H.Right})
                DrawAlphaGradientBox(dc, TRect {x, B.Top, x + 1, H.Bottom - 8}, outer, 1, 255);
            for (int x : {H.Left + 1, H.Right - 1})
                DrawAlphaGradientBox(dc, TRect {x, B.Top, x + 1, H.Bottom - 8}, A->BorderColor(), 50, 255);
        } else {
            if (FGroupStyle == gsClassic && !scrolled) {
                Line(canvas, MixColors(A->ColorMirrorTo(), clBlack, 80), B.Left, B.Bottom, B.Right, B.Bottom);
                const TColor from = FCurrentToolBarStyler->PagerCaption()->Color();
                // The side lines fade in from the caption bar's colour at the top to the border
                // colour at B's bottom. The gradients below pick up there and fade out into the
                // tab row's background, so the two halves read as one line.
                DrawGradient(
                    canvas, from, A->BorderColor(), 40, TRect {H.Left, H.Top + 6, H.Left + 1, B.Bottom}, false);
                DrawGradient(
                    canvas, from, A->BorderColor(), 40, TRect {H.Right - 1, H.Top + 6, H.Right, B.Bottom}, false);
            }
            if (!FOffice2013 && (!GlobalScenicRibbon() || FTabScroller->Max() < 1) && tone) {
                const TColor to = tone->BackGround()->Color();
                DrawGradient(canvas, A->BorderColor(), to, 40, TRect {H.Left, B.Bottom, H.Left + 1, H.Bottom}, false);
                // The left line is drawn for each group that gets here, the right one just when
                // GetTabGroupRect reports the group's last tab as inside.
                if (lastInside)
                    DrawGradient(
                        canvas, A->BorderColor(), to, 40, TRect {H.Right - 1, B.Bottom, H.Right, H.Bottom}, false);
            }
        }
        if (scrolled)
            continue;
        TRect textBox {B.Left + 3, B.Top, B.Right, B.Bottom};
        auto font = ScaledFont(A->Font(), text);
        TRect measured;
        if (FImages && group->ImageIndex() >= 0) {
            // A disabled control prefers the disabled images. These are then drawn as enabled,
            // whereas the normal images, when they have to stand in, are drawn with the enabled
            // flag off.
            TCustomImageList* images = !Enabled() && FDisabledImages ? FDisabledImages : FImages;
            const int w = images->Width(), h = images->Height();
            // This call serves to measure the caption, because the image is placed as one unit
            // with the text; the caption itself is drawn at the end of the loop.
            DrawGdipText(canvas, 0, DT_SINGLELINE | DT_VCENTER, textBox, group->Caption(), font.get(), true, false,
                FAntiAlias, true, false, measured);
            const int textWidth = measured.Right - measured.Left;
            int x = textBox.Left;
            if (group->CaptionAlignment() == taRightJustify)
                x = B.Right - w - textWidth - 6;
            else if (group->CaptionAlignment() == taCenter)
                x = textBox.Left + (textBox.Right - textBox.Left - w - textWidth - 3) / 2;
            images->Draw(canvas, x, textBox.Top + (textBox.Bottom - textBox.Top - h) / 2, group->ImageIndex(),
                Enabled() || FDisabledImages);
            textBox.Left = x + w + 3;
        }
        DrawGdipText(canvas, int(group->CaptionAlignment()), DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS, textBox,
            group->Caption(), font.get(), true, true, FAntiAlias, true, false, measured);
    }
}

// ---- One tab ------------------------------------------------------------------------------

void TVodToolBarPager::PaintTab(int PageIndex)
{
    // FBold is a member and would otherwise carry over from the tab painted before; it is set
    // again below for the Office 2019 style.
    FBold = false;
    TVodPage* page = VodPages(PageIndex);
    if (!page || FTabSettings->Height() <= 0 || !page->TabVisible())
        return;
    const TRect tabs = GetTabsRect();
    const TRect R = GetTabRect(PageIndex);
    if (R.Right <= R.Left || !Overlaps(R, tabs))
        return;
    TCustomTabAppearance* TA = EffectiveTabAppearance();
    TCustomTabAppearance* tone = ToneTabAppearance();
    if (!TA || !tone)
        return;

    // A tab partly outside the tabs rect is painted off-screen and only its visible part copied.
    const bool offScreen = R.Left < tabs.Left || R.Right > tabs.Right;
    std::unique_ptr<TBitmap> buffer;
    TCanvas* canvas = Canvas();
    if (offScreen) {
        buffer = std::make_unique<TBitmap>();
        buffer->SetPixelFormat(pf32bit);
        // The bitmap is as large as the client area so that all coordinates below are valid on
        // either canvas. Its tab row background is filled in first, since the copy at the end
        // replaces what the control shows there.
        buffer->SetSize(ClientWidth(), ClientHeight());
        TRect area = GetTabsArea();
        area.Bottom = ClientHeight();
        FillTabBackGround(buffer->Canvas(), TA->BackGround(), area, FItones);
        canvas = buffer->Canvas();
    }

    const int groupIndex = PageTabGroupIndex(page);
    TTabGroupItem* group = groupIndex >= 0 ? FTabGroups->Items(groupIndex) : nullptr;
    TGroupAppearance* groupAppearance = group ? TabGroupPaintAppearance(group) : nullptr;
    // Classic group tabs take the group's tab colours: a default group's are the styler's
    // (the pager's own group appearance in colour-tone mode has no tab colours of its own).
    if (group && FGroupStyle == gsClassic)
        TA = group->DefaultAppearance() ? FCurrentToolBarStyler->GroupAppearance()->TabAppearance()
                                        : group->GroupAppearance()->TabAppearance();

    // While the menu frame is open no tab counts as selected. The same goes for a collapsed
    // ribbon, unless its floating form is showing.
    const int selectedIndex = FMenuFrameShown ? -1 : FActivePageIndex;
    const bool selected = PageIndex == selectedIndex && (FExpanded || IsFloatingRibbonShowing());
    const bool hot = PageIndex == FHotPageIndex;
    const bool pressed = PageIndex == FDownPageIndex && FMouseDown;
    const bool enabled = page->TabEnabled() && Enabled();
    const bool focused = Focused() && PageIndex == FActivePageIndex && FExpanded && FGroupStyle != gsOffice2019;

    // The group's colours are put into local copies, because the appearance objects are shared by
    // other tabs and must not be changed while painting.
    TColor borderSelected = TA->BorderColorSelected(), borderSelectedHot = TA->BorderColorSelectedHot();
    TColor textSelected = TA->TextColorSelected(), textHot = TA->TextColorHot();
    TColor colorHot = TA->ColorHot(), borderHot = TA->BorderColorHot();
    if (groupAppearance && FGroupStyle == gsWindows8) {
        borderSelected = borderSelectedHot = groupAppearance->Color();
    } else if (groupAppearance && IsFlatGroupStyle(FGroupStyle)) {
        textSelected = textHot = groupAppearance->Color();
        colorHot = borderHot = groupAppearance->Background();
    }

    TTabColors c;
    // Reads colorHot through a reference, so it has to be called after the group overrides above.
    // Border, text and highlight are left to the caller, as they differ from case to case.
    auto hotColors = [&] {
        c.Color = colorHot;
        c.ColorTo = TA->ColorHotTo();
        c.Mirror = TA->ColorMirrorHot();
        c.MirrorTo = TA->ColorMirrorHotTo();
        c.Gradient = TA->GradientHot();
        c.GradientMirror = TA->GradientMirrorHot();
        c.Background = true;
    };
    // The first case that fits wins, so the order counts. A selected tab keeps its look even when
    // disabled, and a disabled tab under the mouse is not shown as hot but falls through to the
    // disabled colours.
    if (focused && selected) {
        hotColors();
        c.Border = borderSelectedHot;
        c.Text = textHot;
        c.HighLight = TA->HighLightColorSelected();
    } else if (selected) {
        c.Color = TA->ColorSelected();
        c.ColorTo = TA->ColorSelectedTo();
        c.Mirror = TA->ColorMirrorSelected();
        c.MirrorTo = TA->ColorMirrorSelectedTo();
        c.Gradient = TA->GradientSelected();
        c.GradientMirror = TA->GradientMirrorSelected();
        c.Background = true;
        c.Border = borderSelected;
        c.Text = textSelected;
        c.HighLight = TA->HighLightColor();
        // Pressed goes before hot, as a tab held down is normally under the mouse as well.
        if (pressed) {
            c.Border = TA->BorderColorDown();
            c.HighLight = TA->HighLightColorDown();
        } else if (hot) {
            if (FGroupStyle == gsOffice2019 && !FMouseDown) {
                hotColors();
                c.Text = textHot;
            }
            c.Border = borderSelectedHot;
            c.HighLight = TA->HighLightColorSelectedHot();
        }
    } else if (hot && enabled) {
        hotColors();
        c.Border = borderHot;
        c.Text = textHot;
        c.HighLight = TA->HighLightColorHot();
    } else if (FShowNonSelectedTabs && !enabled) {
        c.Color = TA->ColorDisabled();
        c.ColorTo = TA->ColorDisabledTo();
        c.Mirror = TA->ColorMirrorDisabled();
        c.MirrorTo = TA->ColorMirrorDisabledTo();
        c.Gradient = TA->GradientDisabled();
        c.GradientMirror = TA->GradientMirrorDisabled();
        c.Background = true;
        c.Border = TA->BorderColorDisabled();
        c.Text = TA->TextColorDisabled();
    } else if (FShowNonSelectedTabs) {
        c.Color = TA->Color();
        c.ColorTo = TA->ColorTo();
        c.Mirror = TA->ColorMirror();
        c.MirrorTo = TA->ColorMirrorTo();
        c.Gradient = TA->Gradient();
        c.GradientMirror = TA->GradientMirror();
        c.Background = true;
        c.Border = TA->BorderColor();
        c.Text = TA->TextColor();
    } else {
        // Non-selected tabs without a background of their own: no fill is requested, so the
        // caption stands directly on the tab row unless a glow adds one below.
        c.Text = enabled ? TA->TextColor() : TA->TextColorDisabled();
    }
    if (FGroupStyle == gsOffice2019) {
        // Kept in a member for PaintUnderline, which is called later for this same tab and draws
        // the line in the selected tab's text colour.
        if (selected)
            FLineColor = textHot;
        FBold = (selected && !FMouseDown) || (hot && !selected);
    }

    // Glow: the page's timer mixes the state colours towards their hot counterparts.
    const bool glowing = page->FTimer && page->FTimer->Enabled();
    if (glowing) {
        // The push glow starts from the state colours chosen above. The hover glow of a
        // non-selected tab ignores them and mixes the hot colours with the resting ones, so it
        // also works when the tab is no longer hot. For a selected tab just the border changes on
        // hover.
        if (page->FGlowState == gsPush) {
            const int p = page->FStepPush;
            c.Color = MixColors(c.Color, colorHot, p);
            c.ColorTo = MixColors(c.ColorTo, TA->ColorHotTo(), p);
            c.Mirror = MixColors(c.Mirror, TA->ColorMirrorHot(), p);
            c.MirrorTo = MixColors(c.MirrorTo, TA->ColorMirrorHotTo(), p);
            c.Border = MixColors(c.Border, borderHot, p);
        } else if (selected) {
            c.Border = MixColors(borderSelectedHot, borderSelected, page->FStepHover);
        } else {
            const int p = page->FStepHover;
            const TGradientBackground* bg = tone->BackGround();
            const TColor base = FShowNonSelectedTabs ? TA->Color() : bg->Color();
            // A tab row without a second colour lends its first one, so that clNone is not taken
            // from it into the mix.
            const TColor baseTo
                = FShowNonSelectedTabs ? TA->ColorTo() : (bg->ColorTo() != clNone ? bg->ColorTo() : bg->Color());
            c.Color = MixColors(colorHot, base, p);
            c.ColorTo = MixColors(TA->ColorHotTo(), baseTo, p);
            c.Mirror = MixColors(TA->ColorMirrorHot(), FShowNonSelectedTabs ? TA->ColorMirror() : base, p);
            c.MirrorTo = MixColors(TA->ColorMirrorHotTo(), FShowNonSelectedTabs ? TA->ColorMirrorTo() : baseTo, p);
            c.Border = MixColors(borderHot, FShowNonSelectedTabs ? TA->BorderColor() : base, p);
            // A tab that otherwise has no fill needs one for as long as it glows; without this the
            // mixed colours would not be drawn.
            c.Background = true;
        }
    }

    if (TabShowsSeparator(PageIndex)) {
        const TColor border = tone->BorderColorSelected();
        // The separator lies two pixels left of the tab, outside R, so the fill that follows does
        // not cover it. It fades in from the tab row's colour to the border colour.
        DrawGradient(canvas, MixColors(tone->BackGround()->Color(), border, 60), border, 40,
            TRect {R.Left - 2, R.Top + 1, R.Left - 1, R.Bottom}, false);
    }

    const bool show3D = FItones ? FShow3D : FCurrentToolBarStyler->Show3D();
    const bool shadow = FItones ? FShadow : FCurrentToolBarStyler->ShowShadow();
    if (c.Background && c.Color != clNone) {
        // These pixels must be read before the tab is drawn. With round edges they are put back
        // into the corners, three on each side, so that the tab row seems to show through there.
        const TColor before[3] = {canvas->Pixels(R.Left - 1, R.Top - 1), canvas->Pixels(R.Left + 1, R.Top - 1),
            canvas->Pixels(R.Left - 1, R.Top)};
        const TColor right = canvas->Pixels(R.Right + 1, R.Top);
        DrawGradientItem(canvas, R, c.Color, c.ColorTo, c.Mirror, c.MirrorTo, c.Border, c.Gradient, c.GradientMirror,
            FTabRoundEdges);
        if (FTabRoundEdges) {
            canvas->SetPixels(R.Left, R.Top, before[0]);
            canvas->SetPixels(R.Left + 1, R.Top, before[1]);
            canvas->SetPixels(R.Left, R.Top + 1, before[2]);
            const bool lastOfGroup = group && PageIndex == group->TabIndexEnd();
            const TColor corner = lastOfGroup ? before[0] : right;
            canvas->SetPixels(R.Right - 1, R.Top, corner);
            canvas->SetPixels(R.Right - 2, R.Top, corner);
            canvas->SetPixels(R.Right - 1, R.Top + 1, corner);
        }
        if (show3D) {
            const bool glowHover = glowing && page->FGlowState != gsPush;
            Line(canvas, MixColors(clWhite, c.Color, focused || glowHover ? 20 : 50), R.Left + 3, R.Top + 3,
                R.Right - 3, R.Top + 3);
        }
        TCustomTabAppearance* stylerTabs = FCurrentToolBarStyler->TabAppearance();
        // The shadow colour comes from the styler's tab appearance even in colour-tone mode, where
        // the pager's own flag decides whether there is a shadow. The fainter second line is left
        // out at the last tab of a group.
        if (stylerTabs->ShadowColor() != clNone && shadow) {
            Line(canvas, stylerTabs->ShadowColor(), R.Right, R.Top + 3, R.Right, R.Bottom - 4);
            if (!(group && PageIndex == group->TabIndexEnd()))
                Line(canvas, MixColors(stylerTabs->ShadowColor(), stylerTabs->BackGround()->Color(), 40), R.Right + 1,
                    R.Top + 4, R.Right + 1, R.Bottom - 4);
        }
        if (show3D && c.HighLight != clNone) {
            Line(canvas, MixColors(c.Color, c.Border, 80), R.Left + 3, R.Top + 1, R.Right - 3, R.Top + 1);
            Line(canvas, c.HighLight, R.Left + 1, R.Top + 3, R.Left + 1, R.Bottom - 5);
            Line(canvas, c.HighLight, R.Right - 2, R.Top + 3, R.Right - 2, R.Bottom - 5);
        }
    }

    // Content: margins, the image, then the caption.
    TRect content = R;
    const int extra = group ? group->FTabCurrentExtraXMargin : 0;
    // The Office 2019 style puts a group's extra margin on both sides of the content and uses no
    // left margin; the other styles add it to the left margin alone.
    if (FGroupStyle == gsOffice2019) {
        content.Left += extra;
        content.Right -= extra;
    } else {
        content.Left += group ? extra + FCurrentGroupTabLeftMargin : FCurrentTabLeftMargin;
    }
    content.Right -= 2;
    int imageWidth = 0;
    if ((FImages || FDisabledImages) && page->ImageIndex() >= 0) {
        // A disabled tab takes the disabled images if there are any. An enabled one takes the
        // normal images, or the disabled ones if no others are set. Images from the disabled list
        // are drawn without a further disabled effect.
        TCustomImageList* images
            = !enabled && FDisabledImages ? FDisabledImages : (FImages ? FImages : FDisabledImages);
        images->Draw(canvas, content.Left, content.Top + (content.Bottom - content.Top - images->Height()) / 2,
            page->ImageIndex(), enabled || images == FDisabledImages);
        imageWidth = images->Width();
        content.Left += imageWidth + 2;
    }
    // When a classic group has replaced TA, its colours are used but not its font: that comes from
    // the styler, so a group's tabs get the styler's tab font.
    TCustomTabAppearance* fontSource = TA == EffectiveTabAppearance() ? TA : FCurrentToolBarStyler->TabAppearance();
    auto font = ScaledFont(fontSource->Font(), c.Text);
    if (FBold)
        font->SetStyle(font->Style() | FontStyleBit(fsBold));
    // Leaves room for the underline below the caption, 6 pixels at normal scale and 9 at a factor
    // of 1.5.
    if (FGroupStyle == gsOffice2019)
        content.Bottom -= Nearest(6 * ToolBarDPIScale);
    // The caption is laid out at its measured width: a narrowed tab shows the start of its
    // caption cut at the content's right edge (a box narrower than the text would wrap it out
    // of sight). Such a caption goes through a bitmap holding what is under it, of which only
    // the part inside the content box is copied back.
    const int alignment = FGroupStyle == gsOffice2019 ? 2 : 0;
    const int measured = FGroupStyle == gsOffice2019
        ? page->FTabWidth - imageWidth
        : page->FTabWidth - (group ? FCurrentGroupTabLeftMargin : FCurrentTabLeftMargin);
    TRect text;
    const bool narrowed = page->FTabClientWidth < page->FTabRealClientWidth;
    if (narrowed && measured > content.Right - content.Left && content.Bottom > content.Top) {
        const TRect box {content.Left, content.Top, content.Left + measured, content.Bottom};
        const TRect whole {0, 0, box.Right - box.Left, box.Bottom - box.Top};
        TBitmap caption;
        caption.SetPixelFormat(pf32bit);
        caption.SetSize(whole.Right, whole.Bottom);
        // The pixels already under the caption are fetched first, so that the smoothed letter
        // edges blend with the tab's real background.
        caption.Canvas()->CopyRect(whole, canvas, box);
        DrawItemPictureAndText(caption.Canvas(), alignment, whole, page->Caption(), page->WideCaption(), font.get(),
            true, true, FAntiAlias, false, clNone, false, text);
        // The text rectangle is relative to the bitmap and is moved back to canvas coordinates,
        // because PaintUnderline places the line by it.
        OffsetRect(text, box.Left, box.Top);
        // For content from 10 to 60 and a measured width of 80 the bitmap is 80 wide, and the
        // leftmost 50 columns are copied back. A content box without width gives 0 rather than a
        // negative size.
        const int shown = std::max(0, content.Right - content.Left);
        canvas->CopyRect(TRect {box.Left, box.Top, box.Left + shown, box.Bottom}, caption.Canvas(),
            TRect {0, 0, shown, whole.Bottom});
    } else {
        DrawItemPictureAndText(canvas, alignment, content, page->Caption(), page->WideCaption(), font.get(), true, true,
            FAntiAlias, false, clNone, false, text);
    }

    // Comes after the caption because it needs the rectangle the text was drawn in. It paints to
    // the same canvas as the tab, so the line is cut along with a tab that is partly scrolled out.
    if (FGroupStyle == gsOffice2019 && PageIndex == FActivePageIndex && selected)
        PaintUnderline(canvas, content, text, hot);

    if (buffer) {
        // With the tabs rect from 50 to 400 and a tab from 380 to 460, just the columns from 380
        // to 400 reach the screen.
        TRect visible {std::max(R.Left, tabs.Left), GetTabsArea().Top, std::min(R.Right, tabs.Right), R.Bottom};
        Canvas()->CopyRect(visible, buffer->Canvas(), visible);
    }
}

// The Office 2019 underline of the active tab: drawn at its target, or sliding towards it in
// five 20-ms steps when the target moved.
void TVodToolBarPager::PaintUnderline(TCanvas* Canvas, const TRect& Content, const TRect& Text, bool Hot)
{
    const int scale = Nearest(ToolBarDPIScale);
    int start = 0, end = 0;
    // At rest or with the mouse down the line is as wide as the text; under a hovering mouse it
    // stretches over the whole content.
    if (!Hot || FMouseDown) {
        if (FAntiAlias != aaNone) {
            start = Text.Left;
            end = std::min(Text.Right, Content.Right);
        } else {
            // Without smoothing, the text rectangle supplies just its width, which is centred in
            // the content: for content from 100 to 200 and a text 40 wide, the line runs from 130
            // to 170.
            const int w = Text.Right - Text.Left;
            start = Content.Left + (Content.Right - Content.Left - w) / 2;
            end = start + w;
        }
        TVodPage* page = ActivePage();
        if (page && page->GetTabWidth() < page->FTabWidth)
            end -= FTabSettings->LeftMargin();
    } else {
        start = Content.Left;
        end = Content.Right;
    }
    FLineBottom = FAntiAlias != aaNone ? Text.Bottom + scale : Content.Bottom - Nearest(3 * ToolBarDPIScale);
    if (!FAnimating) {
        // A current end of 0 means that no line has been placed yet, so the first one appears at
        // its target at once. A change of the right end alone does not start a slide either; it is
        // applied directly.
        if (FCurLineStart != start && FCurLineEnd != 0) {
            FLineStartDelta = std::abs(start - FCurLineStart) / 5;
            FLineEndDelta = std::abs(end - FCurLineEnd) / 5;
            FLineFromStart = FCurLineStart;
            FLineFromEnd = FCurLineEnd;
            FLineTick = 0;
            FLineTargetStart = start;
            FLineTargetEnd = end;
            FAnimating = true;
            if (!FUnderlineTimer) {
                FUnderlineTimer = new TTimer(this);
                FUnderlineTimer->SetInterval(20);
                FUnderlineTimer->SetOnTimer([this](TObject* Sender) { UnderlineTimerTick(Sender); });
            }
            FUnderlineTimer->SetEnabled(true);
        } else {
            FCurLineStart = start;
            FCurLineEnd = end;
        }
    } else {
        // A slide in progress keeps its starting point and tick count and takes the new target.
        // The next tick computes its position from that target, so the line still arrives after
        // five steps in all.
        FLineTargetStart = start;
        FLineTargetEnd = end;
    }
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FLineColor);
    // The line is drawn at its current ends, not at the target, so the paint that starts a slide
    // still shows the old position. It is 3 pixels high at normal scale and 5 at a factor of 1.5,
    // where both parts round separately.
    Canvas->FillRect(
        TRect {FCurLineStart, FLineBottom - scale, FCurLineEnd, FLineBottom + Nearest(2 * ToolBarDPIScale)});
}

// Each tick moves both ends a fifth of the way from where the slide started (whole deltas of
// a fifth could leave a remainder and never arrive), so the fifth tick lands on the target.
void TVodToolBarPager::UnderlineTimerTick(TObject*)
{
    if (!FAnimating) {
        if (FUnderlineTimer)
            FUnderlineTimer->SetEnabled(false);
        return;
    }
    FLineTick = std::min(FLineTick + 1, 5);
    // Multiplying before dividing keeps the loss below one pixel a step and leaves none at the
    // end: from 10 to 33 the ticks give 14, 19, 23, 28 and 33.
    FCurLineStart = FLineFromStart + (FLineTargetStart - FLineFromStart) * FLineTick / 5;
    FCurLineEnd = FLineFromEnd + (FLineTargetEnd - FLineFromEnd) * FLineTick / 5;
    if (FLineTick == 5) {
        FAnimating = false;
        if (FUnderlineTimer)
            FUnderlineTimer->SetEnabled(false);
    }
    // The new ends become visible through this repaint, which leads back to PaintUnderline. It is
    // needed on the last tick too, after the timer has been stopped, or the line would stay one
    // step short.
    Invalidate();
}

// ---- Scroll arrows and the page shadow ----------------------------------------------------

void TVodToolBarPager::PaintScrollArrows()
{
    if (!FTabScroller->Visible())
        return;
    TCustomTabAppearance* TA = EffectiveTabAppearance();
    if (!TA)
        return;
    TCanvas* canvas = Canvas();
    const TRect back = GetScrollArrowRect(true);
    const TRect forward = GetScrollArrowRect(false);
    // Centres a 12-pixel glyph box in the back button. The forward arrow uses the same y, so both
    // arrows sit on one line.
    const int y = back.Top + (back.Bottom - back.Top - 12) / 2;
    // Down is tested before hover, and a direction that can't be scrolled is grey whatever the
    // mouse does. Must be called before each arrow, since the lines and the tip pixel take the
    // pen's colour.
    auto pen = [&](bool down, bool hover, bool canScroll) {
        TColor color = down ? TA->ColorSelected() : hover ? TA->ColorMirrorHotTo() : TA->TextColor();
        canvas->Pen()->SetColor(canScroll ? color : TColor(0x808080));
        canvas->Pen()->SetWidth(1);
    };
    auto line = [&](int x1, int y1, int x2, int y2) {
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    int x0 = back.Left;
    pen(FScrollerDownLeftBtn, FScrollerHoverLeftBtn, FTabScroller->CanGoBack());
    // The arrow is a small triangle pointing left, built from its upright edge, two slanted sides
    // and two shorter uprights that fill it; a single pixel closes the gap near the tip. The
    // forward arrow mirrors it.
    line(x0 + 9, y, x0 + 9, y + 8);
    line(x0 + 9, y, x0 + 5, y + 4);
    line(x0 + 9, y + 8, x0 + 4, y + 3);
    line(x0 + 8, y + 2, x0 + 8, y + 7);
    line(x0 + 7, y + 3, x0 + 7, y + 6);
    canvas->SetPixels(x0 + 6, y + 4, canvas->Pen()->Color());
    x0 = forward.Left;
    pen(FScrollerDownRightBtn, FScrollerHoverRightBtn, FTabScroller->CanGoForward());
    line(x0 + 3, y, x0 + 3, y + 8);
    line(x0 + 3, y, x0 + 7, y + 4);
    line(x0 + 3, y + 8, x0 + 8, y + 3);
    line(x0 + 4, y + 2, x0 + 4, y + 7);
    line(x0 + 5, y + 3, x0 + 5, y + 6);
    canvas->SetPixels(x0 + 6, y + 4, canvas->Pen()->Color());
}

// Draws two lines along the bottom and two along the right side, just outside the active page.
// They start 4 and 5 pixels in from the corners, which makes the shadow look offset down and to
// the right.
void TVodToolBarPager::PaintPageShadow()
{
    TVodPage* page = ActivePage();
    if (!page)
        return;
    const TColor shadowColor = FCurrentToolBarStyler->PageAppearance()->ShadowColor();
    const bool shadow = FItones ? FShadow : FCurrentToolBarStyler->ShowShadow();
    if (shadowColor == clNone || !shadow)
        return;
    TCanvas* canvas = Canvas();
    const TRect P {page->Left(), page->Top(), page->Left() + page->Width(), page->Top() + page->Height()};
    // The background colour is sampled just below the page's lower left corner, before any line is
    // drawn. The right side is shaded from this sample, the bottom from the shadow colour.
    const TColor c = canvas->Pixels(P.Left, P.Bottom + 1);
    Line(canvas, VodToolBar::DarkenColor(shadowColor, -15), P.Left + 4, P.Bottom, P.Right, P.Bottom);
    canvas->Pen()->SetColor(VodToolBar::DarkenColor(c, 10));
    // Goes on from the end of the bottom line, the page's lower right corner, up the right side. A
    // call that moves the pen between the two would break the joint; the second pair works the
    // same way one pixel further out.
    canvas->LineTo(P.Right, P.Top + 4);
    Line(canvas, VodToolBar::DarkenColor(shadowColor, -20), P.Left + 5, P.Bottom + 1, P.Right + 1, P.Bottom + 1);
    canvas->Pen()->SetColor(VodToolBar::DarkenColor(c, 5));
    canvas->LineTo(P.Right + 1, P.Top + 5);
}
