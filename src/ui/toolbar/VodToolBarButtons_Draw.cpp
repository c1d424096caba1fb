// Toolbar button drawing and sizing: the frame by state, the glyph and caption layout
// (horizontal and rotated), the automatic size, the grey disabled glyph and the hot shade.
#include "ui/toolbar/VodToolBarButtons.h"

#include "platform/gdi/Gdi.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest whole number and, in the default rounding mode, takes ties to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. Scaled sizes and arrow points go through it, so plain
// truncation or std::round would shift some of them by a pixel.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

// The bitmap at (x, y), its transparent colour left out.
void DrawTransparentBitmap(TCanvas* canvas, TBitmap* bitmap, int x, int y)
{
    // A null or empty bitmap draws nothing, so callers can pass a state's glyph without testing
    // it.
    if (!bitmap || bitmap->Empty())
        return;
    HDC destination = canvas->RequiredState(TCanvas::csHandleValid);
    HDC source = bitmap->Canvas()->RequiredState(TCanvas::csHandleValid);
    // Source and destination have the same size, so the bitmap is copied pixel for pixel and never
    // stretched.
    TransparentBlt(destination, x, y, bitmap->Width(), bitmap->Height(), source, 0, 0, bitmap->Width(),
        bitmap->Height(), ColorToColorRef(bitmap->TransparentColor()));
}

// Solid or stepped fill of r in the colours (nothing without a first colour).
void FillPart(TCanvas* canvas, TColor color, TColor colorTo, const TRect& r, bool horizontal)
{
    if (color == clNone)
        return;
    // A second colour of clNone means a solid fill; only a real second colour gives a gradient.
    if (colorTo != clNone) {
        DrawGradient(canvas, color, colorTo, 40, r, horizontal);
        return;
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    // Rectangle outlines with the pen, so the pen takes the fill colour; otherwise a border in the
    // previous pen colour would stay around the part.
    canvas->Pen()->SetColor(color);
    canvas->Rectangle(r);
}

// The drop-down arrow of buttons, a V centred in the section.
void DrawDropDownArrow(TCanvas* canvas, const TRect& section, TColor color)
{
    const double s = ToolBarDPIScale;
    const int cx = section.Left + section.Width() / 2;
    const int cy = section.Top + section.Height() / 2;
    const int one = RoundHalfEven(s);
    canvas->Pen()->SetColor(color);
    // The rounded scale picks one of two shapes. At scale 1 the V runs from (cx-3, cy-1) through
    // (cx, cy+2) towards (cx+4, cy-2); at scale 2 from (cx-8, cy-4) through (cx, cy+3) towards
    // (cx+9, cy-5). The last point lies one pixel further along the stroke because Polyline leaves
    // out its end point, which keeps both arms equally long.
    if (one % 2 != 0)
        canvas->Polyline({{cx - RoundHalfEven(3 * s), cy - one}, {cx, cy + RoundHalfEven(2 * s)},
            {cx + RoundHalfEven(3 * s) + 1, cy - one - 1}});
    else
        canvas->Polyline({{cx - RoundHalfEven(4 * s), cy - RoundHalfEven(2 * s)}, {cx, cy + one + 1},
            {cx + RoundHalfEven(4 * s) + 1, cy - RoundHalfEven(2 * s) - 1}});
}

// The menu buttons' small triangle: pointing down in a horizontal section, left otherwise.
void DrawMenuDropDownArrow(TCanvas* canvas, const TRect& section, bool horizontal, TColor color)
{
    canvas->Pen()->SetColor(color);
    if (horizontal) {
        // The triangle is 5 pixels wide and 3 high, in rows of 5, 3 and 1 pixels. In a section 12
        // wide it starts at Left + (12 - 5) / 2 = Left + 3. LineTo does not draw its end point, so
        // a line to x + 5 covers x to x + 4.
        const int x = section.Left + (section.Width() - 5) / 2;
        const int y = section.Top + (section.Height() - 3) / 2 + 1;
        canvas->MoveTo(x, y);
        canvas->LineTo(x + 5, y);
        canvas->MoveTo(x + 1, y + 1);
        canvas->LineTo(x + 4, y + 1);
        canvas->SetPixels(x + 2, y + 2, color);
    } else {
        // The same triangle on its side: x is the longest column, 5 pixels high, and the columns
        // of 3 and 1 pixels follow to its left, which makes the tip point left.
        const int x = section.Left + (section.Width() - 3) / 2 + 1;
        const int y = section.Top + (section.Height() - 5) / 2;
        canvas->MoveTo(x, y);
        canvas->LineTo(x, y + 5);
        canvas->MoveTo(x - 1, y + 1);
        canvas->LineTo(x - 1, y + 4);
        canvas->SetPixels(x - 2, y + 2, color);
    }
}

bool IsHorizontalDirection(VodToolBar::TGradientDirection direction)
{
    return direction == VodToolBar::gdHorizontal;
}

VodToolBar::TGradientDirection FromMenuDirection(::TGradientDirection direction)
{
    // The menu stylers and the toolbar each have a gradient direction type with the same value
    // names, so the global one must be written with its leading colons. Any direction but
    // horizontal becomes vertical.
    return direction == ::gdHorizontal ? VodToolBar::gdHorizontal : VodToolBar::gdVertical;
}

// The first non-empty bitmap of the two.
TBitmap* FirstGlyph(TBitmap* preferred, TBitmap* fallback)
{
    // Lets a state without a bitmap of its own show the normal glyph. When both are empty the
    // result is nullptr, and DrawButtonContent then turns to the picture.
    if (preferred && !preferred->Empty())
        return preferred;
    return fallback && !fallback->Empty() ? fallback : nullptr;
}

} // namespace

// ---- Sources -------------------------------------------------------------------------------------------

TCustomVodToolBarStyler* TVodCustomToolBarButton::ParentStylerSource() const
{
    if (!FParentStyler)
        return nullptr;
    // A toolbar goes before a quick access toolbar, even when its styler is null. Callers must
    // expect nullptr and then use the button's own Appearance or Font.
    if (FVodToolBar)
        return FVodToolBar->CurrentToolBarStyler();
    IVodQuickAccessToolBar* quickAccess = VodQuickAccessToolBar();
    return quickAccess ? quickAccess->GetToolBarStyler() : nullptr;
}

TFont* TVodCustomToolBarButton::CaptionFont() const
{
    // Both AdjustSize and DrawButtonContent take their font from this method, so the caption is
    // measured in the face it is drawn in. A menu button whose styler has no menu styler falls
    // through to its own Font.
    if (TCustomVodToolBarStyler* styler = ParentStylerSource()) {
        if (!IsMenuButton())
            return styler->ButtonAppearance()->CaptionFont();
        if (TCustomVodMenuStyler* menuStyler = styler->CurrentVodMenuStyler())
            return menuStyler->RootItem()->Font();
    }
    return Font();
}

// Starts with the host's list and the button's own index, lets the action override them, then lets
// forceIndex take them back, and swaps in the disabled list last. The index is not checked against
// the list's Count, so callers must be ready for -1 or an index past the end.
TCustomImageList* TVodCustomToolBarButton::GlyphImages(int& index, bool& drawEnabled, bool forceIndex) const
{
    TCustomImageList* images = HostImages();
    index = FImageIndex;
    // An action counts only while it sits in an action list. Its index replaces the button's even
    // when it is -1, but the host's image list stays when the action list has no images.
    if (auto* action = dynamic_cast<TCustomAction*>(Action()); action && action->ActionList()) {
        index = action->ImageIndex();
        if (action->ActionList()->Images())
            images = action->ActionList()->Images();
    }
    // Forcing works only with an index of the button's own; with ImageIndex -1 the action's list
    // and index stay in use.
    if (forceIndex && FImageIndex >= 0) {
        images = HostImages();
        index = FImageIndex;
    }
    drawEnabled = Enabled();
    // The disabled list is read with the index found so far, also when that came from an action,
    // so its pictures must stand in the same order as the normal ones. They are drawn as enabled,
    // which keeps the list from adding its own disabled look.
    if (TCustomImageList* disabledImages = HostDisabledImages(); !Enabled() && images && disabledImages) {
        images = disabledImages;
        drawEnabled = true;
    }
    return images;
}

void TVodCustomToolBarButton::WatchImages()
{
    // HostImages is asked again on each call, so once the host has another list, the next paint,
    // size adjustment or shade moves the watch over to it.
    SetNotifiedField(FWatchedImages, HostImages());
}

TRect TVodCustomToolBarButton::DropDownSectionRect() const
{
    const TRect client = ClientRect();
    // Without a drop-down the section is an empty rectangle in the bottom right corner.
    if (!FDropDownButton)
        return {client.Right, client.Bottom, client.Right, client.Bottom};
    // Menu buttons place their section by the docking side alone, unscaled.
    const int size = IsMenuButton() ? FDropDownSectWidth : DropDownSectionSize();
    // A menu button on a side-docked toolbar has its section at the bottom even when CanRotate is
    // off; other buttons need Rotated for that. For example, a client area of 60 by 22 with a
    // section of 12 gives the strip from x = 48 to 60.
    const bool atBottom = IsMenuButton() ? !HorizontalPosition() : Rotated();
    if (atBottom)
        return {client.Left, client.Bottom - size, client.Right, client.Bottom};
    return {client.Right - size, client.Top, client.Right, client.Bottom};
}

TRect TVodCustomToolBarButton::MainPartRect() const
{
    TRect main = ClientRect();
    if (!FDropDownButton)
        return main;
    const TRect section = DropDownSectionRect();
    // The side is read from the section's rectangle instead of being worked out again, so the main
    // part follows the menu buttons' separate placing rule too. A section that starts right of the
    // client's left edge stands at the right; otherwise it lies at the bottom.
    if (section.Left > main.Left)
        main.Right = section.Left;
    else
        main.Bottom = section.Top;
    return main;
}

// ---- Paint ---------------------------------------------------------------------------------------------

void TVodCustomToolBarButton::Paint()
{
    WatchImages();
    // The state is brought in line with Enabled at paint time. A button enabled again goes back to
    // absExclusive when it is down in a group and to absUp otherwise; disabling also ends a drag
    // in progress.
    if (!Enabled()) {
        FState = absDisabled;
        FDragging = false;
    } else if (FState == absDisabled) {
        FState = FDown && FGroupIndex != 0 ? absExclusive : absUp;
    }
    // This runs after the Enabled step on purpose of order: a check button that is down gets
    // absDown even while disabled, so the frame code has to ask Enabled() as well as the state.
    if (FStyle == tasCheck && FDown)
        FState = absDown;
    TVodCustomToolBarControl::Paint();
    TCanvas* canvas = Canvas();
    DrawButtonFrame(canvas);
    // While designing, a button without image index, caption, glyph or picture would be invisible,
    // so it gets a dotted outline. The clear brush leaves the face under it, and the pen goes back
    // to solid for later drawing.
    if (IsDesigning() && FImageIndex < 0 && !FShowCaption && FGlyph->Empty() && !FPicture->Graphic()) {
        canvas->Pen()->SetStyle(psDot);
        canvas->Pen()->SetColor(TColor(0xFF0000));
        canvas->Pen()->SetWidth(1);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(0, 0, Width() - 1, Height() - 1);
        canvas->Pen()->SetStyle(psSolid);
    }
}

// Picks one set of colours and one glyph, and leaves the painting to PaintFrame. The order of the
// tests is the precedence: disabled, pressed, checked, hot, normal. Moving a branch changes the
// look of buttons in two states at once, such as a checked button under the mouse.
void TVodCustomToolBarButton::DrawButtonFrame(TCanvas* canvas)
{
    const VodToolBar::TButtonAppearance* own = FAppearance.get();
    TCustomVodToolBarStyler* styler = ParentStylerSource();
    const VodToolBar::TButtonAppearance* source = styler ? styler->ButtonAppearance() : own;
    TFrameColors colors;
    if (FState == absDisabled || !Enabled()) {
        // A transparent button leaves Color and Border at clNone, and PaintFrame then paints
        // neither, so what is behind the button stays visible.
        if (!FTransparent) {
            colors.Color = own->Color();
            colors.ColorTo = own->ColorTo();
            colors.Border = own->BorderColor();
        }
        colors.TextColor = own->CaptionTextColor();
        colors.Direction = own->GradientDirection();
        colors.Glyph = FirstGlyph(FGlyphDisabled.get(), FGlyph.get());
    } else if ((FState == absDown && FStyle != tasCheck) || (FPropHot && FState == absExclusive)
        || FMouseDownInControl) {
        // Besides a real press, this branch takes a button that is down in its group while hot, so
        // hovering changes it from the checked to the down colours. A check button gets here only
        // while the mouse is held on it.
        colors.Color = source->ColorDown();
        colors.ColorTo = source->ColorDownTo();
        colors.TextColor = source->CaptionTextColorDown();
        colors.Border = source->BorderDownColor();
        // The drop-down section takes the hot colours, so that a press shows on the main part
        // alone.
        colors.SectionColor = source->ColorHot();
        colors.SectionColorTo = source->ColorHotTo();
        colors.Direction = source->GradientDirectionDown();
        colors.Glyph = FirstGlyph(FGlyphDown.get(), FGlyph.get());
    } else if (FState == absExclusive || (FStyle == tasCheck && FState == absDown)) {
        // A grouped button reaches this as absExclusive and a check button as absDown; the two
        // states share the checked colours.
        colors.Color = source->ColorChecked();
        colors.ColorTo = source->ColorCheckedTo();
        colors.TextColor = source->CaptionTextColorChecked();
        colors.Border = source->BorderCheckedColor();
        colors.Direction = source->GradientDirectionChecked();
        colors.Glyph = FirstGlyph(FGlyphChecked.get(), FGlyph.get());
    } else if (FPropHot) {
        colors.Color = source->ColorHot();
        colors.ColorTo = source->ColorHotTo();
        colors.TextColor = source->CaptionTextColorHot();
        colors.Border = source->BorderHotColor();
        colors.Direction = source->GradientDirectionHot();
        colors.Glyph = FirstGlyph(FGlyphHot.get(), FGlyph.get());
    } else {
        // The normal face keeps the button's own colours even with a styler.
        if (!FTransparent) {
            colors.Color = own->Color();
            colors.ColorTo = own->ColorTo();
            colors.Border = own->BorderColor();
        }
        colors.TextColor = source->CaptionTextColor();
        colors.Direction = own->GradientDirection();
        colors.Glyph = FirstGlyph(FGlyph.get(), nullptr);
    }
    // Only the pressed branch sets section colours. In the other states the section copies the
    // main colours, so the button looks like one surface.
    if (colors.SectionColor == clNone) {
        colors.SectionColor = colors.Color;
        colors.SectionColorTo = colors.ColorTo;
    }
    PaintFrame(canvas, colors, false);
}

void TVodCustomToolBarButton::PaintFrame(TCanvas* canvas, const TFrameColors& colors, bool menuArrow)
{
    const TRect client = ClientRect();
    const TRect main = MainPartRect();
    const TRect section = DropDownSectionRect();
    const bool horizontal = IsHorizontalDirection(colors.Direction);
    if (colors.Color != clNone) {
        // The main colours alone decide between solid and gradient: without a second main colour
        // the section is filled solid too, whatever SectionColorTo holds.
        const bool gradient = colors.ColorTo != clNone;
        // The section colours cover the whole client area first and the main part is painted over
        // them. The order matters, since the other way round would hide the main part's colours.
        if (FDropDownButton)
            FillPart(canvas, colors.SectionColor, gradient ? colors.SectionColorTo : clNone, client, horizontal);
        FillPart(canvas, colors.Color, gradient ? colors.ColorTo : clNone, main, horizontal);
    }
    if (colors.Border != clNone) {
        // With a clear brush Rectangle draws just the outline; a solid one would wipe out the fill
        // beneath.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(colors.Border);
        // A split button gets two outlines, one around the whole and one around the main part, and
        // the edge of the second is the line that divides the arrow from the button.
        if (FDropDownButton && FDropDownSplit)
            canvas->Rectangle(client);
        if (FDropDownButton && !FDropDownSplit)
            canvas->Rectangle(main.Left, main.Top, client.Right, main.Bottom);
        else
            canvas->Rectangle(main);
        canvas->Brush()->SetStyle(bsSolid);
    }
    // While the menu is open the outline is drawn on the left, top and right only, leaving the
    // side towards the menu below open. It comes after the normal border so that it lies on top of
    // it.
    if (FMenuSel && FDropDownButton && FDropDownSplit) {
        TCustomVodToolBarStyler* styler = ParentStylerSource();
        TCustomVodMenuStyler* menuStyler = styler ? styler->CurrentVodMenuStyler() : nullptr;
        canvas->Pen()->SetColor(menuStyler ? menuStyler->MenuBorderColor() : TColor(0x800000));
        canvas->Polyline({{client.Left, client.Bottom}, {client.Left, client.Top}, {client.Right - 1, client.Top},
            {client.Right - 1, client.Bottom}});
    }
    if (FDropDownButton) {
        if (menuArrow)
            DrawMenuDropDownArrow(canvas, section, HorizontalPosition(), clBlack);
        else
            DrawDropDownArrow(canvas, section, clBlack);
    }
    // The content goes on last and gets the main part, not the client area, so glyph and caption
    // are centred beside the arrow.
    DrawButtonContent(canvas, main, colors.Glyph, colors.TextColor);
}

// Follows the same precedence as the base button, with two differences: absDropDown counts as
// pressed, so the button stays highlighted while its menu is down, and the menu styler's root item
// goes before the toolbar styler where there is one. It repeats the base method's branches, so a
// change to the state rules has to be made in both.
void TVodToolBarMenuButton::DrawButtonFrame(TCanvas* canvas)
{
    const VodToolBar::TButtonAppearance* own = Appearance();
    TCustomVodToolBarStyler* styler = ParentStylerSource();
    TCustomVodMenuStyler* menuStyler = styler ? styler->CurrentVodMenuStyler() : nullptr;
    // On a menu bar the menu styler's root item colours the button.
    TRootItem* root = menuStyler && FVodToolBar && FVodToolBar->Menu() ? menuStyler->RootItem() : nullptr;
    const VodToolBar::TButtonAppearance* source = styler ? styler->ButtonAppearance() : own;
    TFrameColors colors;
    if (FState == absDisabled || !Enabled()) {
        if (!Transparent()) {
            colors.Color = own->Color();
            colors.ColorTo = own->ColorTo();
            colors.Border = own->BorderColor();
        }
        colors.TextColor = own->CaptionTextColor();
        colors.Direction = own->GradientDirection();
        colors.Glyph = FirstGlyph(GlyphDisabled(), Glyph());
    } else if ((FState == absDown && Style() != tasCheck) || FState == absDropDown
        || (FPropHot && FState == absExclusive) || FMouseDownInControl) {
        // root is set only when there is a menu styler and the toolbar has a Menu; a menu button
        // elsewhere uses the toolbar styler or its own Appearance.
        if (root) {
            colors.Color = root->SelectedColor();
            colors.ColorTo = root->SelectedColorTo();
            colors.TextColor = root->SelectedTextColor();
            colors.Border = root->SelectedBorderColor();
            colors.SectionColor = root->HoverColor();
            colors.SectionColorTo = root->HoverColorTo();
            colors.Direction = FromMenuDirection(root->SelectedGradientDirection());
        } else {
            colors.Color = source->ColorDown();
            colors.ColorTo = source->ColorDownTo();
            colors.TextColor = source->CaptionTextColorDown();
            colors.Border = source->BorderDownColor();
            colors.SectionColor = source->ColorHot();
            colors.SectionColorTo = source->ColorHotTo();
            colors.Direction = source->GradientDirectionDown();
        }
        colors.Glyph = FirstGlyph(GlyphDown(), Glyph());
    } else if (FState == absExclusive || (Style() == tasCheck && FState == absDown)) {
        // The checked look comes from the button's own Appearance, even when a styler is in use.
        colors.Color = own->ColorChecked();
        colors.ColorTo = own->ColorCheckedTo();
        colors.TextColor = own->CaptionTextColorChecked();
        colors.Border = own->BorderCheckedColor();
        colors.Direction = own->GradientDirectionChecked();
        colors.Glyph = FirstGlyph(GlyphChecked(), Glyph());
    } else if (FPropHot) {
        if (root) {
            colors.Color = root->HoverColor();
            colors.ColorTo = root->HoverColorTo();
            colors.TextColor = root->HoverTextColor();
            colors.Border = root->HoverBorderColor();
            colors.Direction = FromMenuDirection(root->HoverGradientDirection());
        } else {
            colors.Color = source->ColorHot();
            colors.ColorTo = source->ColorHotTo();
            colors.TextColor = source->CaptionTextColorHot();
            colors.Border = source->BorderHotColor();
            colors.Direction = source->GradientDirectionHot();
        }
        colors.Glyph = FirstGlyph(GlyphHot(), Glyph());
    } else {
        if (root) {
            if (!Transparent()) {
                colors.Color = root->Color();
                colors.ColorTo = root->ColorTo();
                // Fill and text come from the root item in the normal state, but the border still
                // comes from the button's own Appearance.
                colors.Border = own->BorderColor();
            }
            colors.TextColor = root->Font()->Color();
            colors.Direction = FromMenuDirection(root->GradientDirection());
        } else {
            if (!Transparent()) {
                colors.Color = own->Color();
                colors.ColorTo = own->ColorTo();
                colors.Border = own->BorderColor();
            }
            colors.TextColor = own->CaptionTextColor();
            colors.Direction = own->GradientDirection();
        }
        colors.Glyph = FirstGlyph(Glyph(), nullptr);
    }
    if (colors.SectionColor == clNone) {
        colors.SectionColor = colors.Color;
        colors.SectionColorTo = colors.ColorTo;
    }
    PaintFrame(canvas, colors, true);
}

// ---- Content ---------------------------------------------------------------------------------------------

void TVodCustomToolBarButton::DrawButtonContent(TCanvas* canvas, TRect rect, TBitmap* glyph, TColor textColor)
{
    const double s = ToolBarDPIScale;
    const bool rotated = Rotated();
    // The canvas font is a copy, so scaling and colouring it leave the button's or the styler's
    // font as it was. A height of -11 at scale 1.5 becomes -16, as -16.5 rounds to the even
    // number.
    canvas->Font()->Assign(CaptionFont());
    if (s != 1.0)
        canvas->Font()->SetHeight(RoundHalfEven(canvas->Font()->Height() * s));
    // The font must be level before the caption is measured, because the layout below uses its
    // unrotated width and height, also for rotated buttons.
    canvas->Font()->SetOrientation(0);
    canvas->Font()->SetColor(textColor);
    canvas->Brush()->SetStyle(bsClear);

    const QString caption = Caption();
    const bool showText = FShowCaption && !caption.isEmpty();
    int tw = 0;
    int th = Height();
    if (showText) {
        TRect measured {0, 0, 1000, 100};
        DrawText(canvas->RequiredState(TCanvas::csAllValid), caption, -1, &measured, DT_CALCRECT | DT_SINGLELINE);
        tw = measured.Width();
        th = measured.Height();
    }
    // Spacing applies only between a glyph and a caption; without text it is 0, so a lone glyph is
    // centred exactly.
    const int sp = tw >= 1 && th >= 1 ? FSpacing : 0;
    // Without a caption the glyph stands alone: it is centred, not stacked over a text line.
    const int stackTh = showText ? th : 0;

    // The glyph source: the image list, the state's bitmap, else the picture.
    enum class TGlyphSource { None, Images, Bitmap, Picture };
    TGlyphSource source = TGlyphSource::None;
    int imageIndex = -1;
    bool drawEnabled = true;
    TCustomImageList* images = GlyphImages(imageIndex, drawEnabled, FForceImageIndex);
    TGraphic* picture = nullptr;
    int gw = 0;
    int gh = 0;
    // An index of 0 or more settles the source, even one past the end of the list: room of the
    // list's image size is kept and the button's own bitmap is not used instead.
    if (images && imageIndex >= 0) {
        source = TGlyphSource::Images;
        gw = images->Width();
        gh = images->Height();
    } else if (glyph && !glyph->Empty()) {
        source = TGlyphSource::Bitmap;
        gw = glyph->Width();
        gh = glyph->Height();
    } else {
        // PictureDisabled is used only when the button is disabled and that picture holds
        // something; otherwise the normal picture is shown.
        TPicture* shown = !Enabled() && FPictureDisabled->Graphic() && !FPictureDisabled->Graphic()->Empty()
            ? FPictureDisabled.get()
            : FPicture.get();
        if (shown->Graphic() && !shown->Graphic()->Empty()) {
            source = TGlyphSource::Picture;
            picture = shown->Graphic();
            gw = picture->Width();
            gh = picture->Height();
        }
    }

    const int W = rect.Width();
    const int H = rect.Height();
    int X = 0;
    int Y = 0;
    TRect text = rect;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    // The start of a rotated caption.
    TPoint P {rect.Right + 1 - (W - th) / 2, rect.Top + (H - tw) / 2};
    const bool hasGlyph = source != TGlyphSource::None;
    if (hasGlyph && !rotated) {
        // Glyph, spacing and caption are centred as one block. X and Y are still relative to rect,
        // while text is already in button coordinates. With W = 80, tw = 40, gw = 16 and sp = 4,
        // gpLeft gives X = (80 - 60) / 2 = 10 and a caption from 30; gpRight gives X = 64 - 10 =
        // 54 and a caption from 10 to 50.
        switch (FGlyphPosition) {
        case VodToolBar::gpLeft:
            X = (W - tw - gw - sp) / 2;
            Y = (H - gh) / 2;
            text = {rect.Left + X + gw + sp, rect.Top, rect.Right, rect.Bottom};
            format = DT_SINGLELINE | DT_VCENTER;
            break;
        case VodToolBar::gpTop:
            X = (W - gw) / 2;
            Y = (H - stackTh - gh - sp) / 2;
            text = {rect.Left, rect.Top + Y + gh + sp, rect.Right, rect.Bottom};
            format = DT_SINGLELINE | DT_CENTER;
            break;
        case VodToolBar::gpRight:
            X = (W - gw) - (W - tw - gw - sp) / 2;
            Y = (H - gh) / 2;
            text = {rect.Left + (W - tw - gw - sp) / 2, rect.Top, rect.Left + X - sp, rect.Bottom};
            format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
            break;
        case VodToolBar::gpBottom:
            X = (W - gw) / 2;
            Y = (H - gh) - (H - stackTh - gh - sp) / 2;
            text = {rect.Left, rect.Top + Y - sp - th, rect.Right, rect.Top + Y};
            format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
            break;
        }
        // A fixed-size button too narrow for its content keeps the glyph visible at 1 and shortens
        // the caption. With W = 50 in the example above, X is -5 and the caption starts at 15; it
        // moves by 6 to 21, which is again 1 + 16 + 4.
        if (!FAutoSize && X < 0) {
            text.Left += -X + 1;
            X = 1;
            format |= DT_END_ELLIPSIS;
        }
    } else if (hasGlyph) {
        // Rotation turns the positions clockwise: gpLeft puts the glyph above the caption, gpTop
        // to its right, gpRight below and gpBottom to its left. Here tw runs along the height and
        // th across the width. P is the top right corner of the caption's column: with W = 24 and
        // th = 13, gpLeft gives x = 24 - 11 / 2 = 19, so the column covers 6 to 19.
        switch (FGlyphPosition) {
        case VodToolBar::gpLeft:
            X = (W - gw) / 2;
            Y = (H - tw - gh - sp) / 2;
            text = {rect.Right - (W - th) / 2, rect.Top + Y + gh + sp, rect.Right, rect.Bottom};
            P = {text.Left, text.Top};
            format = DT_SINGLELINE | DT_CENTER;
            break;
        case VodToolBar::gpTop:
            X = (W - gw) - (W - gw - sp - stackTh) / 2;
            Y = (H - gh) / 2;
            text = {rect.Left, rect.Top + (H - tw) / 2, rect.Left + X - sp, rect.Bottom};
            text.Left = text.Right - (text.Right - text.Left - th) / 2;
            P = {text.Left, text.Top};
            format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
            break;
        case VodToolBar::gpRight:
            X = (W - gw) / 2;
            Y = (H - gh) - (H - tw - gh - sp) / 2;
            text = {rect.Right - (W - th) / 2, rect.Top + (H - tw - gh - sp) / 2, rect.Right, rect.Top + Y - sp};
            P = {text.Left, text.Top};
            format = DT_SINGLELINE | DT_BOTTOM | DT_CENTER;
            break;
        case VodToolBar::gpBottom:
            X = (W - gw - sp - stackTh) / 2;
            Y = (H - gh) / 2;
            text = {rect.Left + X + sp + gw, rect.Top, rect.Right, rect.Bottom};
            text.Left = text.Right - (text.Right - text.Left - th) / 2;
            P = {text.Left, rect.Top + (H - tw) / 2};
            format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
            break;
        }
        // The counterpart for a rotated button that is too short. P has to move together with
        // text, because a rotated caption is drawn from the point and not from the box.
        if (!FAutoSize && Y < 0) {
            text.Top += -Y + 1;
            P.Y += -Y + 1;
            Y = 1;
            format |= DT_END_ELLIPSIS;
        }
    } else if (rotated) {
        // The caption alone: its box is centred on the button.
        text = {P.X, P.Y, P.X + th, P.Y + tw + 2};
    }
    // Only the glyph's place is still relative to rect; text and P already contain its offset and
    // must not be moved again.
    X += rect.Left;
    Y += rect.Top;
    // Fixed positions are in button coordinates and replace the whole layout. The caption's box
    // reaches to the button's right and bottom edges, across the drop-down section as well, and
    // the caption is drawn level even on a rotated button.
    if (FDrawPosition->Enabled()) {
        X = FDrawPosition->ImageX();
        Y = FDrawPosition->ImageY();
        text = {FDrawPosition->TextX(), FDrawPosition->TextY(), Width(), Height()};
        format = DT_SINGLELINE | DT_END_ELLIPSIS;
    }

    // The hot shade under the glyph; one made before its source was there, or from the other
    // source, is made again.
    const bool fromImages = source == TGlyphSource::Images;
    const bool fromBitmap = source == TGlyphSource::Bitmap;
    if (FMouseInControl && FPropHot && FShaded && Enabled() && FState == absUp && !FMouseDownInControl
        && (fromImages || fromBitmap)) {
        // Only an empty shade or one from the other kind of source is renewed at this point. A
        // different picture from the same kind of source is not noticed, so code that changes the
        // picture has to call GenerateShade itself.
        if (FGlyphShade->Empty() || (fromImages && FShadedForGlyph) || (fromBitmap && !FShadedForGlyph))
            GenerateShade();
        // GenerateShade knows the host's list and the button's own ImageIndex, but not an
        // action's. When the shown picture comes from an action and ImageIndex is -1, the shade is
        // built from Glyph or stays empty, and this test keeps a silhouette of the wrong picture
        // from being drawn.
        const bool matches
            = (fromImages && !FShadedForGlyph && imageIndex < images->Count()) || (fromBitmap && FShadedForGlyph);
        if (matches && !FGlyphShade->Empty())
            DrawTransparentBitmap(canvas, FGlyphShade.get(), X + 2, Y + 2);
    }

    // The glyph is drawn after the shade, so only the edge that sticks out 2 pixels to the right
    // and below remains visible.
    switch (source) {
    case TGlyphSource::Images:
        images->Draw(canvas, X, Y, imageIndex, drawEnabled);
        break;
    case TGlyphSource::Bitmap:
        DrawTransparentBitmap(canvas, glyph, X, Y);
        break;
    case TGlyphSource::Picture:
        // A bitmap picture goes through the same routine as the glyphs, so its transparent colour
        // is left out; other graphics draw themselves through the canvas.
        if (auto* bitmap = dynamic_cast<TBitmap*>(picture))
            DrawTransparentBitmap(canvas, bitmap, X, Y);
        else
            canvas->Draw(X, Y, picture);
        break;
    case TGlyphSource::None:
        break;
    }

    if (!showText)
        return;
    const bool disabled = FState == absDisabled;
    canvas->Brush()->SetStyle(bsClear);
    if (rotated && !FDrawPosition->Enabled()) {
        if (P.Y < 0)
            P.Y = 1;
        // A reversed caption runs up from the bottom of its box; its turned glyphs lie right of
        // the start point, so the box's left edge is its right edge less the text height.
        const bool upward = FRotateDirection == rdReverse;
        // The box bottom is the starting point, less the 2 pixels that a caption without glyph
        // gets added to its box. With a height of 80 and tw = 40 that box runs from 20 to 62, so
        // the upward caption starts at 60 and ends at 20. This replaces P altogether, including
        // the correction just made.
        if (upward)
            P = {text.Left - th, text.Bottom - 2};
        auto drawAt = [&](TPoint at, TColor color) {
            canvas->Font()->SetColor(color);
            // A turned font keeps its turn in the shared routine: 900 runs upwards.
            canvas->Font()->SetOrientation(upward ? 900 : 0);
            DrawVerticalTextWithHotkey(canvas, caption, at);
        };
        // A disabled caption is drawn twice, one pixel apart, which makes it look engraved. The
        // light copy must come first so that the dark one lies over it.
        if (disabled) {
            drawAt(P, clBtnHighlight);
            drawAt({P.X - 1, P.Y - 1}, clBtnShadow);
        } else {
            drawAt(P, textColor);
        }
        // The orientation is set back so that later text on this canvas does not come out turned.
        canvas->Font()->SetOrientation(0);
        return;
    }
    // Mostly met with a glyph at the right on a narrow button: with W = 50, tw = 40, gw = 16 and
    // sp = 4 the caption would start at -5. It starts at 1 instead and is cut with an ellipsis
    // before the glyph.
    if (text.Left < 0) {
        text.Left = 1;
        format = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS;
    }
    // The box is passed by value because DrawText takes a pointer to it and must not alter the
    // caller's rectangle. The device context is fetched after the colour is set, so the font and
    // colour just chosen are the ones in effect.
    auto drawIn = [&](TRect box, TColor color) {
        canvas->Font()->SetColor(color);
        HDC dc = canvas->RequiredState(TCanvas::csAllValid);
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, caption, -1, &box, format);
    };
    if (disabled) {
        drawIn({text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1}, clBtnHighlight);
        drawIn(text, clBtnShadow);
    } else {
        drawIn(text, textColor);
    }
}

// ---- Size ------------------------------------------------------------------------------------------------

void TVodCustomToolBarButton::AdjustSize()
{
    // Without a parent or with AutoSize off the button keeps its bounds, so callers may call this
    // after any change without testing first.
    if (!Parent() || !FAutoSize)
        return;
    WatchImages();
    // Two scales are at work: t is the text scale of the canvas and its form and applies to
    // margin, spacing and font, while s is the toolbar's DPI scale and applies to the drop-down
    // section.
    const double t = CanvasTextScale(Canvas(), dynamic_cast<TCustomForm*>(GetParentForm(this)));
    const double s = ToolBarDPIScale;
    const int o = RoundHalfEven(FOffSet * t);
    const int sp = RoundHalfEven(FSpacing * t);

    int gw = 0;
    int gh = 0;
    int imageIndex = -1;
    bool drawEnabled = true;
    TCustomImageList* images = GlyphImages(imageIndex, drawEnabled, false);
    if (images && imageIndex >= 0) {
        gw = images->Width();
        gh = images->Height();
    } else {
        // The room is that of the largest bitmap in each direction, so the button does not change
        // size when hovering or pressing swaps the glyph. Bitmaps of 16 by 16 and 24 by 12 reserve
        // 24 by 16.
        for (TBitmap* bitmap :
            {FGlyph.get(), FGlyphHot.get(), FGlyphDown.get(), FGlyphChecked.get(), FGlyphDisabled.get()}) {
            if (bitmap->Empty())
                continue;
            gw = std::max(gw, bitmap->Width());
            gh = std::max(gh, bitmap->Height());
        }
        // GlyphDisabled is left out of this test, so with nothing but a disabled glyph the
        // picture's size still replaces the one found above.
        const bool ownGlyphs
            = !FGlyph->Empty() || !FGlyphHot->Empty() || !FGlyphDown->Empty() || !FGlyphChecked->Empty();
        if (!ownGlyphs && FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
            gw = FPicture->Width();
            gh = FPicture->Height();
        }
    }

    TCanvas* canvas = Canvas();
    int tw = 0;
    if (FShowCaption && !Caption().isEmpty()) {
        canvas->Font()->Assign(CaptionFont());
        canvas->Font()->SetOrientation(0);
        if (t != 1.0)
            canvas->Font()->SetHeight(RoundHalfEven(canvas->Font()->Height() * t));
        TRect measured {0, 0, 1000, 100};
        DrawText(canvas->RequiredState(TCanvas::csAllValid), Caption(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
        tw = measured.Width();
    }
    canvas->Font()->Assign(Font());
    canvas->Font()->SetOrientation(0);
    // The text height comes from a fixed sample with an ascender and a descender in the button's
    // own font. It is the same for every caption and counts even when there is none, so buttons
    // with and without text line up.
    const int th = canvas->TextHeight(QStringLiteral("gh"));
    const int section = RoundHalfEven(FDropDownSectWidth * s);
    TVodCustomToolBar* toolBar = FVodToolBar;
    const bool floating = toolBar && toolBar->GetToolBarState() == tsFloating;
    // An item of a quick access toolbar: that toolbar places it and gives it its item height.
    IVodQuickAccessToolBar* quickAccess = toolBar ? nullptr : VodQuickAccessToolBar();

    int width = Width();
    int height = Height();
    // From here length is the size along the toolbar and depth the size across it; both stay
    // fractional until the end so that rounding happens once.
    if (!Rotated()) {
        double length = 0;
        double depth = 0;
        switch (FGlyphPosition) {
        case VodToolBar::gpLeft:
            if (gw >= 1 && tw >= 1)
                length = gw + sp + tw;
            else if (gw >= 1)
                length = gw;
            else if (tw >= 1)
                length = tw;
            // With gw = 16, sp = 4, tw = 40 and o = 4 the length is 60 + 8 = 68 on a toolbar and
            // 60 + 16 = 76 on a quick access toolbar.
            length += (quickAccess ? 4 : 2) * o;
            depth = std::max(th, gh) + 2 * o;
            break;
        case VodToolBar::gpTop:
        case VodToolBar::gpBottom:
            length = std::max(tw, gw) + 2 * o;
            depth = th + gh + sp + 2 * o;
            break;
        case VodToolBar::gpRight:
            length = tw + 2 * sp;
            depth = std::max(th, gh);
            break;
        }
        // The minimum applies before the section is added, so a drop-down button without content
        // is 15 + 12 = 27 long at scale 1.
        length = std::max(length, 15.0);
        if (FDropDownButton)
            length += section;
        // On a toolbar, or with no host, the length is divided by t again after measuring; on a
        // quick access toolbar it stays as measured.
        width = RoundHalfEven(quickAccess ? length : length / t);
        if (quickAccess) {
            const TRect area = quickAccess->GetControlsRect();
            height = RoundHalfEven(std::max(depth, double(area.Bottom - area.Top - 1)));
        } else if (toolBar) {
            // A floating toolbar's current height says nothing about one row, so its docked size
            // is used. The content is still the lower limit: a toolbar 26 high gives at least 22,
            // but a taller glyph with its margins wins.
            if (floating && FCanRotate) {
                depth = std::max(depth, double(toolBar->SizeAtDock() - 4));
            } else if (!floating && (FCanRotate || HorizontalPosition())) {
                // The caption strip is never part of a button's room: a button taking it would
                // make the toolbar one caption thicker on every size adjustment.
                if (toolBar->ShowCaption())
                    depth = std::max(depth, double(toolBar->Height() - toolBar->CaptionHeight() - 4));
                else
                    depth = std::max(depth, double(toolBar->Height() - 4));
            }
            depth /= t;
            // A docked toolbar that does not place its items leaves their height alone; only the
            // width follows the content. The height also stays as it is when the button has no
            // host.
            if (toolBar->AutoPositionControls() || floating)
                height = RoundHalfEven(depth);
        }
    } else {
        // For a rotated button length is the height and across the width. A glyph 16 high with a
        // caption of 40, spacing 4 and margin 4 gives 16 + 4 + 40 + 8 = 68.
        double length = 0;
        double across = 0;
        switch (FGlyphPosition) {
        case VodToolBar::gpLeft:
            if (gh > 0 && tw > 0)
                length = gh + FSpacing + tw;
            else if (gh < 1)
                length = tw < 1 ? 0 : tw;
            else
                length = gh;
            length += 2 * o;
            across = std::max(th, gw) + 2 * o;
            break;
        case VodToolBar::gpTop:
        case VodToolBar::gpBottom:
            length = std::max(tw, gh) + 2 * o;
            across = gw + th + sp + 2 * o;
            break;
        case VodToolBar::gpRight:
            length = tw + 2 * sp;
            across = std::max(gw, th);
            break;
        }
        // The minimum is scaled in this branch: at scale 1.5 it is 22, since 22.5 rounds to the
        // even number.
        length = std::max(length, double(RoundHalfEven(15 * s)));
        if (FDropDownButton)
            length += section;
        height = RoundHalfEven(length);
        if (!toolBar || toolBar->AutoPositionControls() || floating)
            width = int(across);
    }
    SetBounds(Left(), Top(), width, height);
}

// ---- Derived bitmaps -------------------------------------------------------------------------------------

void TVodCustomToolBarButton::MakeDisabledGlyph()
{
    TBitmap grey;
    // Works on a copy, so Glyph itself keeps its colours. An empty Glyph skips the loop and leaves
    // GlyphDisabled empty too.
    grey.Assign(FGlyph.get());
    if (!grey.Empty()) {
        QImage* image = grey.Image();
        for (int y = 0; y < image->height(); ++y) {
            // Pixels are read as 32-bit values, so the bitmap's image must have 4 bytes per pixel.
            auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = 0; x < image->width(); ++x) {
                const QRgb pixel = qUnpremultiply(line[x]);
                // Halves the contrast and lifts it into the range 96 to 223: black becomes 96,
                // white 96 + 127 = 223, and (200, 100, 0) with an average of 100 becomes 146. The
                // colour is taken out of its premultiplied form first, as half-transparent pixels
                // would otherwise count as too dark; their alpha is kept.
                const int level = 96 + RoundHalfEven((qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3.0) / 2;
                line[x] = qPremultiply(qRgba(level, level, level, qAlpha(pixel)));
            }
        }
    }
    FGlyphDisabled->Assign(&grey);
}

void TVodCustomToolBarButton::GenerateShade()
{
    WatchImages();
    TCustomImageList* images = HostImages();
    TBitmap source;
    // Unlike GlyphImages this checks the upper end of the list, so an index past it falls back to
    // Glyph.
    if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
        source.SetPixelFormat(pf32bit);
        source.SetSize(images->Width(), images->Height());
        // The background is filled before the picture is drawn, so the pixels the picture leaves
        // out keep one known colour that the step below can recognise.
        source.Canvas()->Brush()->SetColor(TColor(0xFF00FF));
        source.Canvas()->FillRect(TRect {0, 0, images->Width(), images->Height()});
        images->Draw(source.Canvas(), 0, 0, FImageIndex, true);
        // Records which source the shade was made from; DrawButtonContent compares it with the
        // source it is about to draw.
        FShadedForGlyph = false;
    } else if (!FGlyph->Empty()) {
        source.Assign(FGlyph.get());
        FShadedForGlyph = true;
    } else {
        // An empty shade makes DrawButtonContent try again at a later hot paint, when a source may
        // be there.
        FGlyphShade = std::make_unique<TBitmap>();
        return;
    }
    // The transparent colour stays, every other pixel becomes black (the XOR of the source
    // over its copy with the transparent colour blacked out), and black becomes grey.
    QImage* image = source.Image();
    const int h = image->height();
    // The bottom left pixel stands for the transparent colour, so it must belong to the
    // background: if the picture covers that corner, its colour there is the one left out.
    const QRgb transparent = reinterpret_cast<const QRgb*>(image->constScanLine(h - 1))[0];
    const QRgb black = qRgb(0, 0, 0);
    const QRgb grey = qRgb(0x80, 0x80, 0x80); // clGray
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            // For example, a background pixel stays as it is, while a green or a white one becomes
            // black and then grey, so only the outline of the picture survives.
            const QRgb silhouette = line[x] == transparent ? transparent : black;
            line[x] = silhouette == black ? grey : silhouette;
        }
    }
    auto shade = std::make_unique<TBitmap>();
    shade->Assign(&source);
    shade->SetTransparentMode(tmAuto);
    // The finished shade replaces the old bitmap object, so a pointer taken earlier from
    // GlyphShade() must not be used after this call.
    FGlyphShade = std::move(shade);
}
