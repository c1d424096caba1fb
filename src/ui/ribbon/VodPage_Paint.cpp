// Painting the ribbon page, the tab glow step, the page's key tip and the key tips over its
// toolbars.
//
// The page paints straight onto its canvas, which the platform buffers off-screen and copies
// once. Where the joint between the active tab and its page would copy the pager's pixels
// into the page's round corners, the corners are left unpainted: the page is not opaque, so
// the pager shows through them.
#include "ui/ribbon/VodPage.h"

#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Mouse.h"
#include "ui/base/GDIPicture.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QPointer>

namespace {

// Paints a ribbon page in layers, steps the glow of its tab on timer ticks, and shows, hides and
// matches key tips. Colours come from the pager's own tone appearances or from its styler, and a
// page without a pager paints nothing. The page's own key tip is a window borrowed from the pager,
// while the tips over the toolbars are shown by the toolbars themselves. Showing those captures
// the mouse and empties the typed text; hiding them or a mouse press ends that state.
void Line(TCanvas* Canvas, TColor Color, int X1, int Y1, int X2, int Y2)
{
    Canvas->Pen()->SetColor(Color);
    Canvas->MoveTo(X1, Y1);
    Canvas->LineTo(X2, Y2);
}

// The colours of the group a ribbon page's tab lies in: the styler's for a default group.
TGroupAppearance* GroupColours(TVodToolBarPager* Pager, int Group)
{
    // Both calls in Paint test the result, so a group index without an item leaves out the group's
    // drawing.
    TTabGroupItem* item = Pager->TabGroups()->Items(Group);
    if (!item)
        return nullptr;
    return item->DefaultAppearance() ? Pager->CurrentToolBarStyler()->GroupAppearance() : item->GroupAppearance();
}

} // namespace

void TVodPage::Paint()
{
    TVodToolBarPager* pager = FVodToolBarPager;
    // With a positive update count the page is left as it is; the same return covers a pager whose
    // styler is not set.
    if (!pager || !pager->CurrentToolBarStyler() || FUpdateCount > 0)
        return;
    TCustomVodToolBarStyler* styler = pager->CurrentToolBarStyler();
    // Tones count only if both appearances exist, so page and tab colours come from the same
    // source and are not mixed with the styler's.
    const bool tones = pager->UsesColorTones() && pager->PageAppearance() && pager->TabAppearance();
    const VodToolBar::TVistaBackground* page
        = tones ? pager->PageAppearance() : static_cast<VodToolBar::TVistaBackground*>(styler->PageAppearance());
    const TCustomTabAppearance* tab
        = tones ? static_cast<TCustomTabAppearance*>(pager->TabAppearance()) : styler->TabAppearance();
    if (!page || !tab)
        return;
    SetColor(page->Color());
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    const int W = r.Width();
    const int H = r.Height();
    const bool scenic = pager->Win7ScenicRibbon();
    const bool active = pager->ActivePage() == this;
    const int group = pager->PageTabGroupIndex(this);
    TColor BG = page->Color();
    TColor L = tab->BorderColor();
    TColor S = page->ShadowColor();

    // The ordinary background serves every case but one: the active page of a tab group under the
    // classic group style, which is filled from the group's colours further down.
    if (!active || group < 0 || pager->GroupStyle() != gsClassic) {
        if (tones) {
            // With tones the box is drawn without border and with corner radius 0. The two lines
            // after it draw the top and bottom edges, so the sides stay open.
            DrawSplitGradientBox(
                canvas, r, 22, page->Color(), page->ColorTo(), page->ColorMirror(), page->ColorMirrorTo(), clNone, 0);
            Line(canvas, page->BorderColor(), r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
            Line(canvas, page->BorderColor(), r.Left, r.Top, r.Right, r.Top);
        } else {
            DrawSplitGradientBox(canvas, r, 22, page->Color(), page->ColorTo(), page->ColorMirror(),
                page->ColorMirrorTo(), page->BorderColor(), GetPageCornerRadius());
        }
        // Drawn after the background, so the group's border colour replaces the top row painted
        // above.
        if (active && group >= 0 && pager->GroupStyle() == gsWindows8)
            if (TGroupAppearance* colours = GroupColours(pager, group))
                Line(canvas, colours->BorderColor(), r.Left, r.Top, r.Right, r.Top);
        if (!tones) {
            const bool glassLines = pager->IsAeroVista() && pager->IsGlassTabs();
            // clNone marks a page without a shadow line. On glass tabs the bottom rows are drawn
            // near the end of the method instead, if the ribbon is scenic.
            if (!glassLines && S != clNone)
                Line(canvas, S, r.Left + 2, r.Bottom - 1, r.Right - 2, r.Bottom - 1);
            if (!scenic) {
                const TColor light = page->HighLightColor();
                // The highlight runs one pixel inside the border. The side lines start 10 pixels
                // down, which keeps them out of the round top corners.
                Line(canvas, light, r.Left + 1, r.Top + 10, r.Left + 1, r.Bottom - 2);
                Line(canvas, light, r.Right - 2, r.Top + 10, r.Right - 2, r.Bottom - 2);
                Line(canvas, light, r.Left + 3, r.Bottom - 2, r.Right - 2, r.Bottom - 2);
            }
        }
    } else if (TGroupAppearance* colours = GroupColours(pager, group)) {
        const VodToolBar::TVistaBackground* groupPage = colours->PageAppearance();
        // BG, L and S are replaced here because the joint with the tab and the glass lines below
        // read them, and these must match the group's fill.
        BG = groupPage->Color();
        L = colours->BorderColor();
        S = groupPage->ShadowColor();
        DrawGradientItem(canvas, r, groupPage->Color(), groupPage->ColorTo(), groupPage->ColorMirror(),
            groupPage->ColorMirrorTo(), groupPage->BorderColor(), groupPage->Gradient(), groupPage->GradientMirror(),
            styler->RoundEdges() && !scenic);
        if (scenic)
            Line(canvas, L, r.Left, r.Top, r.Right, r.Top);
    }

    if (active) {
        // The active tab flows into the page: its width of the top row takes the page colour.
        TRect tabRect = pager->GetVisibleTabRect(PageIndex());
        // A tab whose visible rectangle does not lie right of zero gets no joint, nor does a pager
        // with tab height 0.
        if (tabRect.Left > 0 && tabRect.Right > 0 && pager->TabSettings()->Height() > 0) {
            // The tab rectangle is in the pager's coordinates, the canvas in the page's. With an
            // inset plus margin of 4, a tab from 60 to 120 covers 56 to 116 of the page's top row.
            const int shift = GetPageInset() + pager->PageLeftMargin();
            Line(canvas, BG, tabRect.Left - shift, r.Top, tabRect.Right - shift, r.Top);
        }
    }

    if (scenic && pager->IsGlassTabs() && pager->IsAeroVista()) {
        // These three rows go on last among the edges, so they overwrite the bottom border and
        // shadow drawn before.
        Line(canvas, L, r.Left, r.Bottom - 3, r.Right, r.Bottom - 3);
        Line(canvas, MixColors(S, BG, 70), r.Left, r.Bottom - 2, r.Right, r.Bottom - 2);
        Line(canvas, MixColors(S, BG, 50), r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
    }

    TGDIPPicture* branding = pager->BrandingPicture();
    if (branding && !branding->Empty()) {
        // The gap above the picture is also used to its right. With H 100, W 800 and a picture 120
        // wide and 60 high, y is 20 and x is 800 - 120 - 20 = 660.
        const int y = (H - branding->Height()) / 2;
        const int x = W - branding->Width() - y;
        const TVodToolBar* last = VodToolBars(VodToolBarCount() - 1);
        const int right = last ? last->Left() + last->Width() : 0;
        // The picture gives way to the toolbars: a last toolbar ending at 659 leaves it visible,
        // one ending at 660 does not.
        if (right < x)
            canvas->Draw(x, y, branding);
    }
}

// ---- Tab glow ---------------------------------------------------------------------------

void TVodPage::GlowTimerTick()
{
    TVodToolBarPager* pager = FVodToolBarPager;
    // Ends the glow. The field is cleared before the timer is freed, so FTimer does not point at a
    // freed object.
    auto stop = [this] {
        TTimer* timer = FTimer;
        FTimer = nullptr;
        FGlowState = gsNone;
        Free(timer);
    };
    switch (FGlowState) {
    case gsHover:
        // The sign of FTimeInc is the direction: positive fades the glow in, negative fades it
        // out.
        FStepHover += FTimeInc;
        if (FStepHover > 100 && FTimeInc > 0 && pager) {
            // The step is held at 120 and the timer keeps running. The next tick passes 100 again,
            // so the pointer is checked on each tick until it leaves the tab.
            FStepHover = 120;
            const std::optional<TPoint> pointer = Mouse->CursorPosInWindows();
            if (!pointer || !PtInRect(pager->GetTabRect(this), pager->ScreenToClient(*pointer))) {
                // From 120 the next ticks give 100, 80, 60, 40, 20 and 0, each repainting the
                // tabs; -20 then ends the glow. An unknown pointer position counts as having left.
                FTimeInc = -20;
                pager->SetHotPageIndex(-1);
                return;
            }
            FStepPush = 0;
            return;
        }
        if (FStepHover < 0 && FTimeInc < 0) {
            // The state goes back to gsNone before the tabs are invalidated, so they are repainted
            // without the glow.
            stop();
            if (pager)
                pager->InvalidateTabs();
            FStepPush = 0;
            FStepHover = -20;
            return;
        }
        if (pager)
            pager->InvalidateTabs();
        return;
    case gsPush:
        FStepPush += FTimeInc;
        // The push glow has no holding phase: passing either end frees the timer at once.
        if ((FStepPush > 100 && FTimeInc > 0) || (FStepPush < 0 && FTimeInc < 0)) {
            stop();
            FStepPush = 0;
            return;
        }
        if (pager)
            pager->InvalidateTabs();
        return;
    default: return;
    }
}

// ---- The page's key tip -------------------------------------------------------------------

void TVodPage::ShowShortCutHint()
{
    TVodToolBarPager* pager = FVodToolBarPager;
    if (!pager || !FTabEnabled || !FTabVisible)
        return;
    // The window is made at the first showing and reused until HideShortCutHint gives it back.
    if (!FShortCutHint)
        FShortCutHint = pager->NewShortCutHintWindow();
    if (!FShortCutHint)
        return;
    // Hidden while text, colours and place change, so that it does not appear at its former
    // position.
    FShortCutHint->SetVisible(false);
    FShortCutHint->SetCaption(FShortCutHintText);
    FShortCutHint->SetColor(TColor(0xFFFFFF));
    const TGlowButtonAppearance* colours = pager->UsesColorTones() && pager->GlowButtonAppearance()
        ? pager->GlowButtonAppearance()
        : pager->CurrentToolBarStyler()->GlowButtonAppearance();
    FShortCutHint->SetColorTo(colours->Color());
    const TRect R = pager->GetTabRect(this);
    const TPoint p = pager->ClientToScreen({R.Left, R.Top});
    const int w = FShortCutHint->Width();
    const int h = FShortCutHint->Height();
    int x = FShortCutHint->Left();
    int y = FShortCutHint->Top();
    // The tip is centred on the chosen edge and overlaps the tab by half. For shpBottom, a tab at
    // y 100 of height 24 and a tip of height 16 give 100 + 24 - 8 = 116. Positions not listed
    // leave the window where it is.
    switch (FShortCutHintPos) {
    case shpLeft:
        x = p.X - w / 2;
        y = p.Y + (R.Height() - h) / 2;
        break;
    case shpTop:
        x = p.X + (R.Width() - w) / 2;
        y = p.Y - h / 2;
        break;
    case shpRight:
        x = p.X + R.Width() - w / 2;
        y = p.Y + (R.Height() - h) / 2;
        break;
    case shpBottom:
        x = p.X + (R.Width() - w) / 2;
        y = p.Y + R.Height() - h / 2;
        break;
    default: break;
    }
    FShortCutHint->SetBounds(x, y, w, h);
    FShortCutHint->SetVisible(true);
}

void TVodPage::HideShortCutHint()
{
    if (!FShortCutHint || !FVodToolBarPager)
        return;
    TShortCutHintWindow* window = FShortCutHint;
    // The field is emptied before the pager frees the window, so a later showing asks for a new
    // one.
    FShortCutHint = nullptr;
    window->SetVisible(false);
    FVodToolBarPager->FreeShortCutHintWindow(window);
}

// ---- Key tips over the toolbars -------------------------------------------------------------

void TVodPage::ShowToolBarShortCutHints()
{
    // Showing the tips again while they are up does not take the capture a second time.
    if (!FToolBarShortCutShowing)
        SetMouseCapture(true);
    for (int index = 0; index < ControlCount(); ++index)
        if (auto* toolBar = dynamic_cast<TVodCustomToolBar*>(Controls(index)))
            if (toolBar->Visible() && toolBar->Enabled())
                toolBar->ShowShortCutHints();
    FToolBarShortCutShowing = true;
    FShortCutChars.clear();
}

void TVodPage::HideToolBarShortCutHints()
{
    if (MouseCapture())
        SetMouseCapture(false);
    // Unlike the showing, this does not ask for Enabled: a toolbar disabled in the meantime must
    // still lose its tips.
    for (int index = 0; index < ControlCount(); ++index)
        if (auto* toolBar = dynamic_cast<TVodCustomToolBar*>(Controls(index)))
            if (toolBar->Visible())
                toolBar->HideShortCutHints();
    FToolBarShortCutShowing = false;
    FShortCutChars.clear();
}

bool TVodPage::ProcessShortCutHintKey(const QString& Text)
{
    int partial = 0;
    // A QPointer becomes null when its toolbar is destroyed. The list also keeps the walk apart
    // from the Controls indexes, which shift when a child leaves.
    std::vector<QPointer<TVodCustomToolBar>> toolBars;
    for (int index = 0; index < ControlCount(); ++index)
        if (auto* toolBar = dynamic_cast<TVodCustomToolBar*>(Controls(index)))
            toolBars.emplace_back(toolBar);
    // A matched key tip's handler may free or move groups: each is checked before it is asked.
    for (const QPointer<TVodCustomToolBar>& toolBar : toolBars) {
        if (!toolBar || toolBar->Parent() != this || !toolBar->Visible())
            continue;
        if (toolBar->ProcessShortCutHintKeys(Text, partial))
            return true;
    }
    // The count is shared by the toolbars asked, so the beep sounds only if none of them took the
    // text or counted a partial match.
    if (partial == 0) {
        FToolBarShortCutShowing = false;
        MessageBeep(0);
    }
    return false;
}

void TVodPage::ShowToolBarShortCuts()
{
    ShowToolBarShortCutHints();
}

void TVodPage::HideToolBarShortCuts()
{
    HideToolBarShortCutHints();
}

bool TVodPage::ProcessShortCutHintKeys()
{
    return ProcessShortCutHintKey(FShortCutChars);
}

void TVodPage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The tips go before the inherited handling. The capture taken while showing them also brings
    // presses from outside the page here.
    if (FToolBarShortCutShowing)
        HideToolBarShortCutHints();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TVodPage::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
}
