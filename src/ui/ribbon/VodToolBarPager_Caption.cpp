// The caption bar's system buttons, the help and expand/collapse buttons, the caption as the
// form's title bar (system menu, move, double click) and the hint texts.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodUtils.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarForm.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

// Creates, colours, places and draws the pager's caption and tab row buttons, and lets the caption
// act as the form's title bar. UpdateCaptionButtons is the centre for the caption: it makes or
// frees the three buttons together, lays them out from the right edge and has their glyphs
// redrawn, and code that changes the window state calls it again. UpdateHelpButton ends in
// UpdateExpandCollapseButton because the second button is placed beside the first. Mouse presses
// are only remembered at first; a later mouse move beyond a small threshold turns them into a form
// move or a restore.
const TRect NoRect {-1, -1, -1, -1};

int Nearest(double Value)
{
    return int(Round(Value));
}

// Null when the pager has no parent form or the parent is not a TCustomForm, so callers test the
// result before using it.
TCustomForm* ParentFormOf(TControl* Control)
{
    return dynamic_cast<TCustomForm*>(GetParentForm(Control));
}

// The red hover and press colours of a close button.
void ApplyRedCloseColours(TGlowButtonAppearance* A, TGroupStyle GroupStyle)
{
    // TColor holds red in its low byte, so 0x2311E8 is red E8, green 11, blue 23. This look paints
    // the whole button flat, hence one value for all the hot fields and one for all the down
    // fields; the other looks get a gradient.
    if (GroupStyle == gsOffice2019) {
        const TColor hot = 0x2311E8;
        const TColor down = 0x7A70F1;
        A->SetColorHot(hot);
        A->SetColorHotTo(hot);
        A->SetColorMirrorHot(hot);
        A->SetColorMirrorHotTo(hot);
        A->SetBorderColorHot(hot);
        A->SetTextColorHot(clWhite);
        A->SetColorDown(down);
        A->SetColorDownTo(down);
        A->SetColorMirrorDown(down);
        A->SetColorMirrorDownTo(down);
        A->SetBorderColorDown(down);
        return;
    }
    A->SetColorHot(0x8384FF);
    A->SetColorHotTo(0x8384FF);
    A->SetColorMirrorHot(0x7373F1);
    A->SetColorMirrorHotTo(0x6261E3);
    A->SetBorderColorHot(0x3D3D9B);
    A->SetColorDown(0x6666FF);
    A->SetColorDownTo(0x6666FF);
    A->SetColorMirrorDown(0x6666FF);
    A->SetColorMirrorDownTo(0x6666FF);
    A->SetBorderColorDown(0x363689);
}

// A glyph drawn on a W x H bitmap filled with the key colour $FF00FF becomes the picture,
// the key colour transparent.
void LoadKeyedGlyph(TGDIPPicture* Picture, int W, int H, const std::function<void(TCanvas*, const TRect&)>& Draw)
{
    // Callers pass the button size less two pixels, which can be zero or negative for a tiny
    // button. The picture then keeps what it had.
    if (W <= 0 || H <= 0)
        return;
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(W, H);
    const TRect r {0, 0, W, H};
    // The key has equal red and blue parts, so it is the same colour in TColor's byte order and in
    // QRgb's.
    bitmap.Canvas()->Brush()->SetColor(TColor(0xFF00FF));
    bitmap.Canvas()->FillRect(r);
    Draw(bitmap.Canvas(), r);
    // The non-premultiplied 32-bit format lets each pixel be read and written as a plain QRgb
    // below. The comparison forces alpha to opaque first, so only the colour decides. Just exact
    // matches are cleared: a pixel blended with the key colour would stay visible with a tint.
    QImage image = bitmap.Image()->convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(0xFF, 0x00, 0xFF);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    // The image travels as PNG because that keeps the alpha channel, and the picture loads from a
    // stream.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    TMemoryStream stream;
    stream.Write(png.constData(), png.size());
    // Writing leaves the position at the end, so without this step the load would find nothing to
    // read.
    stream.Seek(0, soBeginning);
    Picture->LoadFromStream(stream);
}

// Minimizes every visible top-level window of the program.
void MinimizeApplication()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Popups, tool tips and other helper windows are also top-level widgets; only real windows
        // and dialogs are minimized.
        if (!window->isVisible() || !(window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
            continue;
        // Forms go through their own window state setter, other Qt windows straight through Qt.
        if (auto* form = dynamic_cast<TCustomForm*>(window))
            form->SetWindowState(wsMinimized);
        else
            window->showMinimized();
    }
}

// A tab row button (Round(20 x scale) square) whose right edge is Right, centred (plus one)
// on the tab row.
TRect TabRowButtonRect(const TRect& Tabs, int Right)
{
    // At scale 1, a tab row with top 30 and height 26 gives side 20 and top 30 + 3 + 1 = 34, so
    // the button spans 34 to 54.
    const int side = Nearest(20 * double(ToolBarDPIScale));
    const int top = Tabs.Top + (Tabs.Height() - side) / 2 + 1;
    return {Right - side, top, Right, top + side};
}

// The expand/collapse picture: Which 0 pinned (floating ribbon), 1 collapsed, 2 expanded;
// high-resolution, flat-look or classic set.
QString ExpandCollapseResource(double Scale, TGroupStyle GroupStyle, int Which)
{
    static const char* const names[3][3] = {
        {"ATBECNCHHD_BTN", "ATBECDOWNHD_BTN", "ATBECUPHD_BTN"},
        {"ATBECNCHF_BTN", "ATBECDOWNF_BTN", "ATBECUPF_BTN"},
        {"ATBECNCH_BTN", "ATBECDOWN_BTN", "ATBECUP_BTN"},
    };
    // Scale is tested first, so from 2 upwards the look no longer matters. At 1.5 the classic look
    // takes the third row and every other look the second.
    const int set = Scale >= 2 ? 0 : GroupStyle != gsClassic ? 1 : 2;
    return QString::fromLatin1(names[set][Which]);
}

} // namespace

// The pictures live in this library; a static library's resources register on demand.
void TVodToolBarPager::LoadRibbonGlyph(TGDIPPicture* Picture, const QString& Name)
{
    // The static's initializer runs once, on the first call, so the resources are registered
    // before any lookup by name and not again for later glyphs.
    static const bool registered = [] {
        Q_INIT_RESOURCE(VodRibbonGlyphs);
        return true;
    }();
    Q_UNUSED(registered);
    Picture->LoadFromResourceName(TVodUtils::GetHInstance(), Name);
}

// ---- Caption buttons ------------------------------------------------------------------------

// A glow button child without caption text, transparent, never focused.
TVodGlowButton* TVodToolBarPager::NewCaptionButton(const std::function<void(TObject*)>& Click)
{
    auto* button = new TVodGlowButton(this);
    button->SetCaption(QString());
    button->SetShowCaption(false);
    button->SetTransparent(true);
    button->SetFocusType(ftNone);
    // Click may be empty, as PlaceTabRowButton passes it; the caller then attaches its own handler
    // after creation.
    button->OnClick = Click;
    button->SetParent(this);
    return button;
}

// Own tone appearance (square corners, the UI font) in colour-tone mode, else the styler's.
void TVodToolBarPager::ColourCaptionButton(TVodGlowButton* Button) const
{
    if (!Button)
        return;
    // With neither tones nor a current styler the button keeps the appearance it has. Assign
    // replaces the whole appearance, so special colours such as the close button's red must be
    // applied after this call.
    if (FItones && FGlowButtonAppearance) {
        Button->Appearance()->Assign(FGlowButtonAppearance.get());
        Button->SetRounded(false);
        Button->Font()->SetName(DefaultUIFontName());
    } else if (FCurrentToolBarStyler) {
        Button->Appearance()->Assign(FCurrentToolBarStyler->GlowButtonAppearance());
    }
}

// Overrides just the hover and press colours, so it has to follow each Assign to the close
// button's appearance.
void TVodToolBarPager::SetRedCloseColours() const
{
    if (FCaptionCloseBtn && FIsWin7 && !FIsAeroVista)
        ApplyRedCloseColours(FCaptionCloseBtn->Appearance(), FGroupStyle);
}

// Brings the three system buttons in line with the caption's state, and can be called at any time.
// Refresh also redraws the glyphs, which is needed when colours, size or window state changed.
void TVodToolBarPager::UpdateCaptionButtons(bool Refresh)
{
    // The flag stops a nested call made while the buttons are being built or laid out; the guard
    // resets it on every way out.
    if (IsDestroying() || FBuildingCaptionButtons)
        return;
    const QScopedValueRollback guard(FBuildingCaptionButtons, true);
    // The indent is given back only if buttons existed, since FOldCapRightIndent is saved when the
    // close button is created. The pointers are cleared because other methods take null to mean
    // that there is no button.
    if (!FCaption->Visible() || FCaptionButtons == 0) {
        if (FCaptionCloseBtn || FCaptionMinBtn || FCaptionMaxBtn)
            FCaption->SetRightIndent(FOldCapRightIndent);
        delete FCaptionCloseBtn;
        delete FCaptionMinBtn;
        delete FCaptionMaxBtn;
        FCaptionCloseBtn = FCaptionMinBtn = FCaptionMaxBtn = nullptr;
        return;
    }
    const bool office2019 = FGroupStyle == gsOffice2019;
    const double scale = ToolBarDPIScale;
    int width, height, gap;
    if (office2019) {
        width = Nearest(44 * scale);
        height = FCaption->Height();
        gap = 1;
    } else {
        // The extra size is half of the scaled growth: 16 at scale 1, 16 + 8 / 2 = 20 at 1.5, 16 +
        // 16 / 2 = 24 at 2. Scales below 1 stay at 16.
        width = height = 16 + qMax(0, Nearest((scale - 1) * 16) / 2);
        gap = 2;
    }

    const bool created = !FCaptionCloseBtn || !FCaptionMinBtn || !FCaptionMaxBtn;
    if (!FCaptionCloseBtn) {
        // Saved only on creation, before the indent is changed below; saving on each update would
        // store the altered value as the original.
        FOldCapRightIndent = FCaption->RightIndent();
        FCaptionCloseBtn = NewCaptionButton([this](TObject* Sender) { CaptionCloseClick(Sender); });
    }
    if (!FCaptionMinBtn)
        FCaptionMinBtn = NewCaptionButton([this](TObject* Sender) { CaptionMinClick(Sender); });
    if (!FCaptionMaxBtn)
        FCaptionMaxBtn = NewCaptionButton([this](TObject* Sender) { CaptionMaxClick(Sender); });
    // New buttons carry no hint yet, and HintsChanged reaches only buttons that exist, so it runs
    // after all three are made.
    if (created)
        HintsChanged();
    TVodGlowButton* const buttons[] = {FCaptionCloseBtn, FCaptionMinBtn, FCaptionMaxBtn};
    for (TVodGlowButton* button : buttons) {
        // Set before the colouring because tones mode makes the corners square there, whatever the
        // look.
        button->SetRounded(!office2019);
        ColourCaptionButton(button);
    }
    SetRedCloseColours();
    if (office2019 && !FItones && FCaptionAppearance)
        for (TVodGlowButton* button : buttons)
            button->Appearance()->SetTextColor(FCaptionAppearance->CaptionTextColor());

    const int frame = GetPageFrameMargin();
    const TRect caption = GetCaptionRect();
    const int top = caption.Top + frame + (FItones && !office2019 ? 4 : 0);
    // Laid out from the right: close, maximize, minimize. With Width 800, frame 2, width 16 and
    // gap 2 the left edges are 782, 764 and 746.
    const int closeLeft = Width() - frame - width;
    FCaptionCloseBtn->SetBounds(closeLeft, top, width, height);
    FCaptionMaxBtn->SetBounds(closeLeft - gap - width, top, width, height);
    FCaptionMinBtn->SetBounds(closeLeft - 2 * (gap + width), top, width, height);

    // Keeps the caption's content clear of the buttons: in the example above the indent becomes at
    // least 800 - 746 = 54, and a larger existing indent stays. The Office 2019 look uses no
    // indent.
    if (office2019)
        FCaption->SetRightIndent(0);
    else
        FCaption->SetRightIndent(qMax(FCaption->RightIndent(), Width() - FCaptionMinBtn->Left()));

    // RefreshCaptionGlyphs reads the current styler without a check when tones are off, so the
    // test here is its precondition.
    if (Refresh && FCurrentToolBarStyler)
        RefreshCaptionGlyphs();

    // In glass mode all three buttons are hidden but still exist and keep their bounds.
    const bool glass = FIsAeroVista;
    FCaptionCloseBtn->SetVisible(!glass && (FCaptionButtons & CaptionButtonBit(cbClose)));
    FCaptionMinBtn->SetVisible(!glass && (FCaptionButtons & CaptionButtonBit(cbMinimize)));
    // Maximize also shows beside a visible minimize button, but stays disabled unless its own bit
    // is set. The minimize button's visibility must therefore be set first.
    FCaptionMaxBtn->SetVisible(
        !glass && ((FCaptionButtons & CaptionButtonBit(cbMaximize)) || FCaptionMinBtn->Visible()));
    FCaptionCloseBtn->SetEnabled(FCaptionButtons & CaptionButtonBit(cbClose));
    FCaptionMinBtn->SetEnabled(FCaptionButtons & CaptionButtonBit(cbMinimize));
    FCaptionMaxBtn->SetEnabled(FCaptionButtons & CaptionButtonBit(cbMaximize));
    if (!IsDesigning())
        for (TVodGlowButton* button : buttons)
            button->BringToFront();
}

// The glyphs in the caption's text colour (normal picture) and the hot text colour.
void TVodToolBarPager::RefreshCaptionGlyphs()
{
    TColor text;
    // In tones mode the colour comes from the caption or tab appearance, with black when that is
    // missing; otherwise the styler supplies it.
    if (FItones) {
        if (FGroupStyle == gsOffice2019)
            text = FCaptionAppearance ? FCaptionAppearance->CaptionTextColor() : clBlack;
        else
            text = FTabAppearance ? FTabAppearance->TextColor() : clBlack;
    } else {
        text = FCurrentToolBarStyler->SysButtonColor();
    }
    const TGroupStyle style = FGroupStyle;
    auto* form = ParentFormOf(this);
    // Every state but normal shows the restore glyph, matching CaptionMaxClick, which returns the
    // form to normal from any such state. The state drawn is remembered so that
    // NoteFormWindowState can tell when the glyph is out of date.
    const bool restore = form && form->WindowState() != wsNormal;
    FFormWindowState = form ? int(form->WindowState()) : int(wsNormal);
    struct Glyph {
        TVodGlowButton* Button;
        std::function<void(TCanvas*, const TRect&, TColor)> Draw;
    };
    const Glyph glyphs[] = {
        {FCaptionCloseBtn,
            [style](TCanvas* C, const TRect& R, TColor Colour) { DrawCloseGlyph(C, R, Colour, 2, style); }},
        {FCaptionMaxBtn,
            [style, restore](TCanvas* C, const TRect& R, TColor Colour) {
                if (restore)
                    DrawRestoreGlyph(C, R, Colour, style);
                else
                    DrawMaximizeGlyph(C, R, Colour, style);
            }},
        {FCaptionMinBtn,
            [style](TCanvas* C, const TRect& R, TColor Colour) { DrawMinimizeGlyph(C, R, Colour, style); }},
    };
    for (const Glyph& glyph : glyphs) {
        TVodGlowButton* button = glyph.Button;
        button->Appearance()->SetTextColor(text);
        const TColor normal = button->Appearance()->TextColor();
        const TColor hot = button->Appearance()->TextColorHot();
        // Glyphs are two pixels smaller than the button in each direction, so the buttons need
        // their final bounds before this runs.
        const int w = button->Width() - 2, h = button->Height() - 2;
        LoadKeyedGlyph(button->Picture(), w, h, [&](TCanvas* C, const TRect& R) { glyph.Draw(C, R, normal); });
        LoadKeyedGlyph(button->HotPicture(), w, h, [&](TCanvas* C, const TRect& R) { glyph.Draw(C, R, hot); });
    }
}

// Catches window state changes made outside the caption buttons. Comparing with the remembered
// state avoids redrawing the glyphs when nothing changed.
void TVodToolBarPager::NoteFormWindowState()
{
    auto* form = ParentFormOf(this);
    if (!form || int(form->WindowState()) == FFormWindowState)
        return;
    // Stored here too, because UpdateCaptionButtons can return without reaching
    // RefreshCaptionGlyphs, for instance with a hidden caption; the same change would then be
    // noticed again on each call.
    FFormWindowState = int(form->WindowState());
    UpdateCaptionButtons(true);
}

// Spans from the left edge of minimize to the right edge of close, whether or not the buttons are
// visible. It yields NoRect when there are none.
TRect TVodToolBarPager::GetCaptionButtonsRect() const
{
    if (!FCaption->Visible() || FCaptionButtons == 0)
        return NoRect;
    // A query can come before the first update, so the buttons are made on demand, without glyphs.
    // The second test is needed because the update returns early during destruction or while
    // already building.
    if (!FCaptionCloseBtn || !FCaptionMinBtn || !FCaptionMaxBtn)
        const_cast<TVodToolBarPager*>(this)->UpdateCaptionButtons(false);
    if (!FCaptionCloseBtn || !FCaptionMinBtn || !FCaptionMaxBtn)
        return NoRect;
    return {FCaptionMinBtn->Left(), FCaptionMaxBtn->Top(), FCaptionCloseBtn->Left() + FCaptionCloseBtn->Width(),
        FCaptionMaxBtn->Top() + FCaptionMaxBtn->Height()};
}

// An assigned handler replaces closing the form altogether; the two other click methods treat
// their handlers the same way.
void TVodToolBarPager::CaptionCloseClick(TObject* Sender)
{
    if (OnCloseButtonClick) {
        OnCloseButtonClick(Sender);
        return;
    }
    if (auto* form = ParentFormOf(this))
        form->Close();
}

void TVodToolBarPager::CaptionMaxClick(TObject* Sender)
{
    if (OnMaxButtonClick) {
        OnMaxButtonClick(Sender);
        return;
    }
    auto* form = ParentFormOf(this);
    if (!form)
        return;
    if (form->WindowState() != wsNormal) {
        // A ribbon form would maximize itself again on the position change: not here.
        auto* ribbonForm = dynamic_cast<TVodToolBarForm*>(form);
        // The earlier flag value is put back afterwards, so a form that already had automatic
        // maximizing off keeps it off.
        const bool noAutoMax = ribbonForm && ribbonForm->NoAutoMax();
        if (ribbonForm)
            ribbonForm->SetNoAutoMax(true);
        form->SetWindowState(wsNormal);
        if (ribbonForm)
            ribbonForm->SetNoAutoMax(noAutoMax);
    } else {
        // Forgets a remembered press on the maximized caption; otherwise the next drag could be
        // taken for a pull out of the maximized state.
        FCaptionClickXY = {-1, -1};
        form->SetWindowState(wsMaximized);
    }
    // The maximize button has to swap between its maximize and restore glyphs.
    UpdateCaptionButtons(true);
}

void TVodToolBarPager::CaptionMinClick(TObject* Sender)
{
    if (OnMinButtonClick) {
        OnMinButtonClick(Sender);
        return;
    }
    // FMinimizeApp widens the click from this form to all windows of the program.
    if (FMinimizeApp) {
        MinimizeApplication();
    } else if (auto* form = ParentFormOf(this)) {
        // Any form minimizes (a button that does nothing helps no one); a ribbon form holds
        // off its snap to maximized meanwhile.
        auto* ribbonForm = dynamic_cast<TVodToolBarForm*>(form);
        const bool noAutoMax = ribbonForm && ribbonForm->NoAutoMax();
        if (ribbonForm)
            ribbonForm->SetNoAutoMax(true);
        form->SetWindowState(wsMinimized);
        if (ribbonForm)
            ribbonForm->SetNoAutoMax(noAutoMax);
    }
}

// ---- Styler notices ---------------------------------------------------------------------------

void TVodToolBarPager::CaptionButtonsStylerChanged(int Code)
{
    if (IsDestroying())
        return;
    if (FToolBarStyler) {
        TGlowButtonAppearance* appearance = FToolBarStyler->GlowButtonAppearance();
        if (FCaptionCloseBtn) {
            // Assign overwrites the hover and press colours, so the red is laid on again
            // afterwards, and the Office 2019 text colour with it.
            FCaptionCloseBtn->Appearance()->Assign(appearance);
            if (FIsWin7 && !FIsAeroVista) {
                SetRedCloseColours();
                if (FGroupStyle == gsOffice2019)
                    FCaptionCloseBtn->Appearance()->SetTextColor(
                        FCaptionAppearance ? FCaptionAppearance->CaptionTextColor() : TColor(0x444546));
            }
            FCaptionCloseBtn->Invalidate();
        }
        for (TVodGlowButton* button : {FCaptionMinBtn, FCaptionMaxBtn, FHelpBtn, FExpCollapsBtn})
            if (button) {
                button->Appearance()->Assign(appearance);
                button->Invalidate();
            }
    }
    // Other codes only recolour the existing buttons; code 11 also repeats the layout and redraws
    // the glyphs. The help button update runs for every code and carries on to the expand/collapse
    // button.
    if (Code == 11)
        UpdateCaptionButtons(true);
    UpdateHelpButton();
}

// ---- Help and expand/collapse buttons ---------------------------------------------------------

TRect TVodToolBarPager::GetHelpButtonRect() const
{
    if (!FShowHelpButton)
        return NoRect;
    const TRect tabs = GetTabsArea();
    // With the tab area's right edge at 800 and a frame margin of 2, the button's right edge is
    // 796 and, at scale 1, its left edge 776.
    return TabRowButtonRect(tabs, tabs.Right - (GetPageFrameMargin() + 2));
}

// Sits one pixel left of the help button, or takes its place when that is not shown. In the help
// button's example the right edge is 775.
TRect TVodToolBarPager::GetExpandCollapseButtonRect() const
{
    if (!FShowExpandCollapsButton)
        return NoRect;
    const TRect tabs = GetTabsArea();
    return TabRowButtonRect(
        tabs, FShowHelpButton ? GetHelpButtonRect().Left - 1 : tabs.Right - (GetPageFrameMargin() + 2));
}

// Makes (once) or frees a tab row button and puts it on R.
void TVodToolBarPager::PlaceTabRowButton(TVodGlowButton*& Button, bool Show, const TRect& R)
{
    // Button is a reference to the pager's field, so clearing it here is what tells the callers
    // that the button is gone.
    if (!Show) {
        delete Button;
        Button = nullptr;
        return;
    }
    if (!Button)
        Button = NewCaptionButton(nullptr);
    ColourCaptionButton(Button);
    Button->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    if (!IsDesigning())
        Button->BringToFront();
}

void TVodToolBarPager::UpdateHelpButton()
{
    if (IsDestroying())
        return;
    // Must be worked out before PlaceTabRowButton, which creates the button; afterwards a new one
    // could not be told from an old one, and its handler and hint would be missed.
    const bool created = !FHelpBtn && FShowHelpButton;
    PlaceTabRowButton(FHelpBtn, FShowHelpButton, GetHelpButtonRect());
    if (!FHelpBtn) {
        // A later button starts without a picture, so the remembered source must not match and
        // suppress the load.
        FHelpPictureSource.clear();
    } else {
        if (created) {
            FHelpBtn->OnClick = [this](TObject*) {
                if (OnHelpClick)
                    OnHelpClick(this);
            };
            HintsChanged();
        }
        // The own picture, else the resource for the scale and the look.
        QString source = QStringLiteral("*");
        if (FHelpButtonPicture->Empty()) {
            if (ToolBarDPIScale >= 2)
                source = QStringLiteral("ATBHELPHD_BTN");
            else if ((IsGlassTabs() && GlobalScenicRibbon()) || FGroupStyle != gsClassic)
                source = QStringLiteral("ATBHELP_BTN2");
            else
                source = QStringLiteral("ATBHELP_BTN");
        }
        // The picture is loaded only when its source changes, which keeps frequent updates cheap.
        // The mark "*" stands for the pager's own picture.
        if (source != FHelpPictureSource) {
            FHelpPictureSource = source;
            if (source == QLatin1String("*"))
                FHelpBtn->Picture()->Assign(FHelpButtonPicture.get());
            else
                LoadRibbonGlyph(FHelpBtn->Picture(), source);
        }
    }
    UpdateExpandCollapseButton();
}

// Needed when the own picture's content changes: the source would still be "*", so
// UpdateHelpButton alone would keep the old image.
void TVodToolBarPager::RebuildHelpButton()
{
    FHelpPictureSource.clear();
    UpdateHelpButton();
}

void TVodToolBarPager::UpdateExpandCollapseButton()
{
    if (IsDestroying())
        return;
    const bool created = !FExpCollapsBtn && FShowExpandCollapsButton;
    PlaceTabRowButton(FExpCollapsBtn, FShowExpandCollapsButton, GetExpandCollapseButtonRect());
    if (!FExpCollapsBtn) {
        FExpCollapsPictureSource.clear();
        return;
    }
    if (created)
        FExpCollapsBtn->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
            // A release outside the button cancels the click, as the coordinates are relative to
            // the button.
            if (FExpCollapsBtn && X >= 0 && Y >= 0 && X < FExpCollapsBtn->Width() && Y < FExpCollapsBtn->Height())
                ExpandCollapseMouseUp();
        };
    // Expanded gives 2; collapsed gives 0 while the floating ribbon shows and 1 otherwise.
    const int which = !FExpanded ? (IsFloatingRibbonShowing() ? 0 : 1) : 2;
    const QString source = ExpandCollapseResource(ToolBarDPIScale, FGroupStyle, which);
    if (source != FExpCollapsPictureSource) {
        FExpCollapsPictureSource = source;
        LoadRibbonGlyph(FExpCollapsBtn->Picture(), source);
    }
}

// When collapsed with the floating ribbon showing, neither branch applies and the release changes
// nothing here.
void TVodToolBarPager::ExpandCollapseMouseUp()
{
    if (FExpanded)
        Collaps();
    else if (!IsFloatingRibbonShowing())
        Expand();
}

// ---- Hints --------------------------------------------------------------------------------------

TPagerHints* TVodToolBarPager::NewHints()
{
    // The caller takes ownership of the returned object. Its change event leads back to
    // HintsChanged, so edits to single texts reach the buttons.
    auto* hints = new TPagerHints;
    hints->OnChange = [this](TObject*) { HintsChanged(); };
    return hints;
}

// Copies the texts into the pager's own object, so the caller keeps Value; null leaves the hints
// as they are.
void TVodToolBarPager::SetHints(const TPagerHints* Value)
{
    if (!Value)
        return;
    FHints->Assign(Value);
    HintsChanged();
}

// Must run again whenever one of these buttons is created. Missing buttons are skipped, and an
// empty text also switches the hint off.
void TVodToolBarPager::HintsChanged()
{
    const std::pair<TVodGlowButton*, QString> texts[] = {
        {FCaptionCloseBtn, FHints->MDICloseBtnHint()},
        {FCaptionMinBtn, FHints->MDIMinimizeBtnHint()},
        {FCaptionMaxBtn, FHints->MDIMaximizeBtnHint()},
        {FHelpBtn, FHints->HelpBtnHint()},
    };
    for (const auto& [button, text] : texts)
        if (button) {
            button->SetHint(text);
            button->SetShowHint(!text.isEmpty());
        }
}

// ---- The caption as the form's title bar ------------------------------------------------------

// Whether (X, Y) lies on the caption bar for a move or the system menu: the bar (with the
// scenic look down over the tab row too), not on a tab group header, nor on a tab.
bool TVodToolBarPager::InCaptionMoveArea(int X, int Y) const
{
    TRect area = GetCaptionRect();
    // A negative left edge means that there is no caption area, as with NoRect.
    if (area.Left < 0)
        return false;
    if (GlobalScenicRibbon())
        area.Bottom += FTabSettings->Height();
    if (!PtInRect(area, {X, Y}))
        return false;
    if (TabGroupAtPos(X, Y) >= 0)
        return false;
    return TabAtPos(X, Y) < 0;
}

// True means that the press was used up, which happens only for a right press in the move area,
// even if no menu command was picked. A left press is just noted and returns false.
bool TVodToolBarPager::CaptionMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FCaptionPressXY = {-1, -1};
    if (IsDesigning() || !FCaption->Visible())
        return false;
    auto* form = ParentFormOf(this);
    if (Button == mbRight) {
        if (!form || !InCaptionMoveArea(X, Y))
            return false;
        if (const unsigned command = QATTrackSystemMenu(form, ClientToScreen(TPoint {X, Y})))
            QATPerformSystemCommand(form, command);
        return true;
    }
    // The second press of a double click is left out, since WMLButtonDblClk deals with it.
    if (Button != mbLeft || (Shift & ssDouble) || !FCanMove || !form || !InCaptionMoveArea(X, Y))
        return false;
    const TPoint screen = ClientToScreen(TPoint {X, Y});
    const QRect workArea = Screen->WorkAreaRectAt(QPoint(screen.X, screen.Y));
    const bool maximized = form->WindowState() == wsMaximized;
    // A form that really fills the screen is not moved directly. With a work area 1920 wide, a
    // maximized form 1900 wide is noted for a move, but one of 1920 is noted only under
    // FOffice2013, for a restore by dragging.
    if (!maximized || form->Width() < workArea.width() - 10)
        FCaptionPressXY = {X, Y};
    else if (FOffice2013)
        FCaptionClickXY = {X, Y};
    return false;
}

void TVodToolBarPager::CaptionMouseMove(TShiftState Shift, int X, int Y)
{
    // The left button is no longer down, so a press whose release was not seen here must not start
    // a move.
    if (!(Shift & ssLeft)) {
        FCaptionPressXY = {-1, -1};
        return;
    }
    // A press on a maximized form is handled first and needs more than 2 pixels sideways or 3 up
    // or down, so a shaky click does not restore the form.
    if (FCaptionClickXY.X >= 0) {
        if (qAbs(X - FCaptionClickXY.X) <= 2 && qAbs(Y - FCaptionClickXY.Y) <= 3)
            return;
        FCaptionClickXY = {-1, -1};
        auto* form = ParentFormOf(this);
        if (form && form->WindowState() == wsMaximized)
            RestoreMaximizedUnderPointer(ClientToScreen(TPoint {X, Y}));
        return;
    }
    if (FCaptionPressXY.X < 0)
        return;
    // After a press at (100, 10), moving to (102, 12) does nothing, while (103, 10) starts the
    // move.
    if (qAbs(X - FCaptionPressXY.X) <= 2 && qAbs(Y - FCaptionPressXY.Y) <= 2)
        return;
    // The press point is passed on, not the current one, so the pixels spent on the threshold are
    // not lost. It is cleared first so that the move starts only once.
    const TPoint pressed = ClientToScreen(FCaptionPressXY);
    FCaptionPressXY = {-1, -1};
    StartCaptionMove(QPoint(pressed.X, pressed.Y));
}

void TVodToolBarPager::CaptionMouseUp()
{
    FCaptionPressXY = {-1, -1};
    FCaptionClickXY = {-1, -1};
}

// The form follows the pointer (the window manager's move, else our own, which counts from
// PressedAt) until the release.
void TVodToolBarPager::StartCaptionMove(std::optional<QPoint> PressedAt)
{
    auto* form = ParentFormOf(this);
    if (!form)
        return;
    // The form move takes over the pointer, so the pager gives up its capture and its own pressed
    // state first.
    SetMouseCapture(false);
    FMouseDown = false;
    StartFormMove(form, false, PressedAt);
}

// A maximized office-tones form dragged by its caption: normal again, its caption centred
// under the pointer (10 pixels below its top edge), then moved on.
void TVodToolBarPager::RestoreMaximizedUnderPointer(TPoint ScreenPoint)
{
    // Not checked for null: CaptionMouseMove calls this only with a maximized parent form.
    auto* form = ParentFormOf(this);
    form->SetWindowState(wsNormal);
    UpdateCaptionButtons(true);
    // The classic look stops after the restore and does not go on moving.
    if (FGroupStyle == gsClassic)
        return;
    form->SetTop(ScreenPoint.Y - 10);
    // Width is read after the restore, so it is the normal width: a pointer at (900, 50) and a
    // width of 800 put the form at left 500, top 40. The old press point no longer fits the moved
    // form, hence no start point below.
    form->SetLeft(ScreenPoint.X - Width() / 2);
    StartCaptionMove(std::nullopt);
}

void TVodToolBarPager::WMLButtonDblClk(TMessage& Message)
{
    TCustomControl::WMLButtonDblClk(Message);
    if (IsDestroying())
        return;
    const TPoint p = MousePos(Message.LParam);
    const int tab = TabAtPos(p.X, p.Y);
    if (tab >= 0 && OnTabDblClick)
        OnTabDblClick(this, tab);
    // A double click on the caption counts only if the maximize button is among the caption
    // buttons, and it changes the form directly, without OnMaxButtonClick.
    const TRect caption = GetCaptionRect();
    if (!(FCaptionButtons & CaptionButtonBit(cbMaximize)) || caption.Left < 0 || !PtInRect(caption, p))
        return;
    // Both remembered presses are dropped, so a small movement after the double click does not
    // drag or restore the form.
    FCaptionPressXY = FCaptionClickXY = {-1, -1};
    if (auto* form = ParentFormOf(this))
        form->SetWindowState(form->WindowState() == wsNormal ? wsMaximized : wsNormal);
    UpdateCaptionButtons(true);
}

// ---- Glass mode, hide state, application button ---------------------------------------------

void TVodToolBarPager::SetAeroVista(bool)
{
}

void TVodToolBarPager::ShapeButtonRefreshed()
{
    if (TControl* button = ApplicationButton())
        button->Invalidate();
}
