// Colour tones, office tones, flat mode and the styler's change notices.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarForm.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"

namespace {

// Keeps a flag set for the lifetime of the guard (the tone setters' re-entry guard).
class TFlagGuard {
public:
    // The flag is held by reference, so the bool passed in must outlive the guard. In the tone
    // setters it is a field of the pager, while the guard is a local.
    explicit TFlagGuard(bool& Flag)
        : FFlag(Flag)
    {
        FFlag = true;
    }
    // The flag is set to false rather than back to its earlier value, so a nested guard on the
    // same flag would open the lock too early. Both tone setters therefore test the flag and
    // return before they create a guard. Because this is a destructor, every later way out of the
    // setter also clears the flag.
    ~TFlagGuard() { FFlag = false; }
    // A copy would clear the flag when it is destroyed, while the first guard still counts on it,
    // so copying is ruled out.
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
};

// Creates the object on first use and afterwards returns the same one, so raw pointers taken
// earlier, for instance through PagerAppearances, stay valid when tones are set again. The
// unique_ptr keeps ownership; callers must not delete the result.
template <typename T> T* Ensure(std::unique_ptr<T>& Object)
{
    if (!Object)
        Object = std::make_unique<T>();
    return Object.get();
}

// Every colour of a glow-button appearance unset, the checked and disabled-mirror ones and the
// text colours included.
void ClearAllGlowColors(TGlowButtonAppearance* A)
{
    ClearGlowButtonAppearance(A);
    A->SetBorderColorDisabled(clNone);
    A->SetBorderColorChecked(clNone);
    A->SetBorderColorCheckedHot(clNone);
    A->SetColorChecked(clNone);
    A->SetColorCheckedTo(clNone);
    A->SetColorMirrorChecked(clNone);
    A->SetColorMirrorCheckedTo(clNone);
    A->SetColorMirrorDisabled(clNone);
    A->SetColorMirrorDisabledTo(clNone);
    A->SetTextColor(clNone);
    A->SetTextColorHot(clNone);
    A->SetTextColorDown(clNone);
    A->SetTextColorChecked(clNone);
    A->SetTextColorDisabled(clNone);
}

void SetBackgroundColors(VodToolBar::TVistaBackground* B, TColor Color, TColor BorderColor)
{
    B->SetColor(Color);
    B->SetBorderColor(BorderColor);
    // The end and mirror colours have to be unset, not just left alone: the Office 2019 branch of
    // SetOfficeTones fills all four with a colour, and these would otherwise survive a change to
    // another style.
    B->SetColorTo(clNone);
    B->SetColorMirror(clNone);
    B->SetColorMirrorTo(clNone);
}

// One colour without an end colour gives a plain fill. Passing clNone as Color unsets both, which
// the tone setters use for a toolbar's hot state.
void SetSolid(TGradientBackground* G, TColor Color)
{
    G->SetColor(Color);
    G->SetColorTo(clNone);
}

} // namespace

// ---- Flat mode ----------------------------------------------------------------------------

void TVodToolBarPager::EnterMetroMode()
{
    // A second call must not get past this point: FIsAeroVista is already false by then, and
    // saving it again would overwrite the value that LeaveMetroMode puts back.
    if (FMetro)
        return;
    // Saved before the next line clears it. If FIsAeroVista was true, FOldAeroVista keeps true and
    // LeaveMetroMode restores it; if it was false, it stays false after leaving too.
    FOldAeroVista = FIsAeroVista;
    FIsAeroVista = false;
    FMetro = true;
    FItones = true;
    FTabRoundEdges = false;
    FShow3D = false;
    FShadow = false;
    FUseCaptionLayer = false;
    SetControlStyle(ControlStyle() & ~csParentBackground);
}

// Undoes EnterMetroMode and then tells the form, the pages and the application button. It also
// clears FItones, so a caller that wants tones without flat mode has to set that flag again
// afterwards, as SetOfficeTones does. When the pager is not in flat mode nothing is changed or
// sent.
void TVodToolBarPager::LeaveMetroMode()
{
    if (!FMetro)
        return;
    // All the flags are reset before the update calls below, so whatever reads them during those
    // calls finds the state after flat mode.
    FIsAeroVista = FOldAeroVista;
    FUseCaptionLayer = true;
    FItones = false;
    FMetro = false;
    FTabRoundEdges = true;
    FShow3D = true;
    FShadow = true;
    // FIsAeroVista has its old value again here, so the style bit that EnterMetroMode removed
    // returns only for a pager that had Aero on before; otherwise the bit is left as it is.
    if (FIsAeroVista)
        SetControlStyle(ControlStyle() | csParentBackground);
    UpdateCaptionButtons(true);
    UpdateHelpButton();
    UpdateExpandCollapseButton();
    if (TVodToolBarForm* form = RibbonForm())
        form->LeaveFlatTones();
    for (TVodPage* page : FVodPages)
        page->SetToolBarsTransparent();
    SendToApplicationButton(WM_TBSETMETRO, 0, 0);
    Invalidate();
}

// ---- Colour tones -------------------------------------------------------------------------

void TVodToolBarPager::SetColorTones(const TColorTones& ATones)
{
    // The first test stops recursion: setting colours on the form, the toolbar or the pages may
    // lead back here. A call refused here or by the pending test below is dropped, and this method
    // keeps no copy of the tones for later.
    if (FItonesBeingSet || IsLoading())
        return;
    TVodToolBarForm* form = RibbonForm();
    if (form && form->TonesPending())
        return;
    // Placed after the early returns, since the flag it raises is the one tested above. From here
    // on a nested call to this method or to SetOfficeTones returns at once.
    TFlagGuard guard(FItonesBeingSet);
    const TColorTones& T = ATones;

    // Comes before the colours because it also raises FItones on entering flat mode, the flag by
    // which ToneTabAppearance prefers the pager's own tab colours to the styler's.
    EnterMetroMode();

    SetBackgroundColors(Ensure(FPageAppearance), T.Background.BrushColor, T.Foreground.BorderColor);
    SetColor(T.Background.BrushColor);
    if (FQuickAccessToolBar) {
        FQuickAccessToolBar->SetColor(T.Background.BrushColor);
        FQuickAccessToolBar->ApplyQATColorTones(T);
        FQuickAccessToolBar->Update();
    }

    TCaptionAppearance* caption = Ensure(FCaptionAppearance);
    caption->SetCaptionColor(T.Background.BrushColor);
    caption->SetCaptionTextColor(T.Background.TextColor);

    TTabAppearance* tab = Ensure(FTabAppearance);
    // Starting from cleared colours keeps values of an earlier tone set from showing through in
    // tab colours that are not assigned below.
    tab->ClearColors();
    SetSolid(tab->BackGround(), T.Selected.BrushColor);
    tab->SetColor(tab->BackGround()->Color());
    tab->SetTextColor(T.Background.TextColor);
    // The selected tab takes the same background brush as the page and the toolbars, so it runs
    // into the page below it, while the tab background uses the selected brush.
    tab->SetColorSelected(T.Background.BrushColor);
    tab->SetBorderColorSelected(T.Background.BrushColor);
    tab->SetTextColorSelected(T.Background.TextColor);
    tab->SetColorHot(T.Hover.BrushColor);
    tab->SetBorderColorHot(T.Hover.BorderColor);
    tab->SetTextColorHot(T.Hover.TextColor);
    tab->SetColorDisabled(T.Disabled.BrushColor);
    tab->SetBorderColorDisabled(T.Disabled.BorderColor);
    tab->SetTextColorDisabled(T.Disabled.TextColor);
    // Reads back the border assigned a few lines above, so it must stay after
    // SetBorderColorSelected. A selected tab thus keeps its border colour under the mouse.
    tab->SetBorderColorSelectedHot(tab->BorderColorSelected());

    TToolBarAppearance* toolBar = Ensure(FToolBarAppearance);
    SetSolid(toolBar->Color(), T.Background.BrushColor);
    SetSolid(toolBar->ColorHot(), clNone);
    toolBar->SetBorderColor(T.Foreground.BorderColor);
    FToolBarCaptionTextColor = T.Background.TextColor;

    TGlowButtonAppearance* glow = Ensure(FGlowButtonAppearance);
    ClearAllGlowColors(glow);
    glow->SetColor(T.Background.BrushColor);
    glow->SetColorMirror(T.Background.BrushColor);
    glow->SetColorHot(T.Hover.BrushColor);
    glow->SetColorMirrorHot(T.Hover.BrushColor);
    glow->SetBorderColorHot(T.Hover.BorderColor);
    glow->SetTextColorHot(T.Hover.TextColor);
    glow->SetColorDown(T.Selected.BrushColor);
    glow->SetColorMirrorDown(T.Selected.BrushColor);
    glow->SetBorderColorDown(T.Selected.BorderColor);
    glow->SetTextColorDown(T.Selected.TextColor);
    TGlowButtonAppearance* pageGlow = Ensure(FPageGlowButtonAppearance);
    ClearAllGlowColors(pageGlow);
    // Has to follow the last change to glow, so that buttons on the pages get the finished colours
    // and match the pager's own buttons.
    pageGlow->Assign(glow);

    // Within a tab group the roles are swapped: its toolbars use the selected brush, whereas its
    // caption and page use the background brush, so the two stay distinguishable.
    TGroupAppearance* group = Ensure(FGroupAppearance);
    group->SetColor(T.Selected.BrushColor);
    group->SetColorTo(clNone);
    group->SetColorMirror(clNone);
    group->SetColorMirrorTo(clNone);
    group->SetTextColor(T.Selected.TextColor);
    TToolBarAppearance* groupToolBar = group->ToolBarAppearance();
    SetSolid(groupToolBar->Color(), T.Selected.BrushColor);
    SetSolid(groupToolBar->ColorHot(), T.Hover.BrushColor);
    groupToolBar->SetBorderColor(T.Selected.BorderColor);
    groupToolBar->SetBorderColorHot(T.Hover.BorderColor);
    TCaptionAppearance* groupCaption = group->CaptionAppearance();
    groupCaption->SetCaptionColor(T.Background.BrushColor);
    groupCaption->SetCaptionColorTo(clNone);
    groupCaption->SetCaptionColorHot(T.Hover.BrushColor);
    groupCaption->SetCaptionColorHotTo(clNone);
    groupCaption->SetCaptionBorderColor(T.Background.BorderColor);
    groupCaption->SetCaptionBorderColorHot(T.Hover.BorderColor);
    TVistaPageBackground* groupPage = group->PageAppearance();
    groupPage->SetColor(T.Background.BrushColor);
    groupPage->SetColorTo(clNone);
    groupPage->SetColorMirror(T.Background.BrushColor);
    groupPage->SetColorMirrorTo(clNone);
    groupPage->SetBorderColor(T.Background.BorderColor);
    groupPage->SetShadowColor(clNone);
    groupPage->SetHighLightColor(T.Hover.BrushColor);

    UpdatePagesPosition();
    UpdateCaptionButtons(true);
    UpdateHelpButton();
    UpdateExpandCollapseButton();
    if (form) {
        form->SetColorTones(T);
        form->SetBorderWidth(2);
    }
    for (TVodPage* page : FVodPages)
        page->ApplyToolBarColorTones();

    // Sent with 1 for tones on; LeaveMetroMode sends the same message with 0, so the two calls
    // must remain a pair.
    SendToApplicationButton(WM_TBSETMETRO, 1, 0);
    RelayoutAfterTones();
}

// Repaints pager and active page, then narrows the pager by one pixel and widens it again so
// that every child lays itself out for the new colours.
void TVodToolBarPager::RelayoutAfterTones()
{
    Invalidate();
    if (TVodPage* page = ActivePage())
        page->Invalidate();
    // Read before the first change because both calls depend on it: a width of 800 goes to 799 and
    // back to 800. Asking for Width() again in the second call would leave the pager one pixel
    // narrower each time.
    const int width = Width();
    SetWidth(width - 1);
    SetWidth(width);
}

// ---- Office tones -------------------------------------------------------------------------

void TVodToolBarPager::SetOfficeTones(const TOfficeTones& ATones, TGroupStyle GroupStyle)
{
    // Shares its flag with SetColorTones, so neither setter can run inside the other. Loading is
    // treated differently: here it refuses the call only when there is a ribbon form, while
    // SetColorTones refuses it in either case.
    if (FItonesBeingSet)
        return;
    TVodToolBarForm* form = RibbonForm();
    if (form && (IsLoading() || form->TonesPending()))
        return;
    TFlagGuard guard(FItonesBeingSet);
    const TOfficeTones& T = ATones;
    // A record without application colours is read with the default ones.
    TAppColor defaultApp;
    // App may refer to defaultApp, which is why that object is declared at method level and not
    // inside a narrower block. The rest of the method can use App without testing T.App again.
    const TAppColor& App = T.App ? *T.App : defaultApp;
    const bool is2019 = GroupStyle == gsOffice2019;

    // W is the button tones with the hover and selected parts replaced by the application colours;
    // background, foreground and disabled stay as in T.Buttons. The quick access toolbar and the
    // form receive W, and T itself is not changed.
    TColorTones W = T.Buttons;
    W.Hover = {App.HoverColor(), App.HoverBorderColor(), App.HoverTextColor()};
    W.Selected = {App.SelectedColor(), App.SelectedBorderColor(), App.SelectedTextColor()};

    // While this flag is set RibbonGroupAppearance returns null, so tab groups give no appearance
    // of their own under office tones.
    FOffice2013 = true;
    FGroupStyle = GroupStyle;
    if (GroupStyle == gsOffice2013 || is2019) {
        FMetro = false;
        EnterMetroMode();
    } else {
        LeaveMetroMode();
        // Must come after LeaveMetroMode, which clears FItones. The same goes for FShow3D and
        // FShadow below: leaving flat mode turns them on, and these styles want them off.
        FItones = true;
        SetWin7ScenicRibbon(true);
        FShow3D = false;
        FShadow = false;
    }

    TVistaPageBackground* page = Ensure(FPageAppearance);
    if (is2019) {
        const TColor c = T.Pager.Foreground.BrushColor;
        page->SetColor(c);
        // All four colours are equal, so the gradient and its mirror half come out as one plain
        // surface. The other styles get there by unsetting the extra colours instead.
        page->SetColorTo(c);
        page->SetColorMirror(c);
        page->SetColorMirrorTo(c);
        page->SetBorderColor(T.Pager.Foreground.BorderColor);
        SetColor(W.Foreground.BrushColor);
    } else {
        SetBackgroundColors(page, T.Tab.Background.BrushColor, W.Foreground.BorderColor);
        SetColor(W.Background.BrushColor);
    }
    if (FQuickAccessToolBar) {
        FQuickAccessToolBar->SetColor(T.Pager.Background.BrushColor);
        FQuickAccessToolBar->ApplyQATColorTones(W);
        FQuickAccessToolBar->Update();
    }

    TCaptionAppearance* caption = Ensure(FCaptionAppearance);
    caption->SetCaptionColor(T.Pager.Background.BrushColor);
    caption->SetCaptionTextColor(is2019 ? App.TextColor() : T.Pager.Background.TextColor);

    // Repeated here for all styles, because the LeaveMetroMode branch above may just have switched
    // round edges back on.
    FTabRoundEdges = false;
    TTabAppearance* tab = Ensure(FTabAppearance);
    tab->ClearColors();
    tab->SetTextColor(T.Tab.Background.TextColor);
    tab->SetBorderColorSelected(T.Tab.Selected.BorderColor);
    tab->SetColorHot(T.Tab.Hover.BrushColor);
    tab->SetColorHotTo(clNone);
    tab->SetBorderColorHot(T.Tab.Hover.BorderColor);
    if (is2019) {
        tab->BackGround()->SetColor(T.Pager.Foreground.BrushColor);
        tab->BackGround()->SetColorTo(T.Pager.Foreground.BrushColor);
        tab->SetColorSelected(T.Tab.Selected.BrushColor);
        tab->SetTextColorHot(T.Tab.Hover.TextColor);
        tab->SetTextColorSelected(T.Tab.Selected.TextColor);
    } else {
        SetSolid(tab->BackGround(), T.Pager.Background.BrushColor);
        tab->SetColorSelected(T.Tab.Background.BrushColor);
        // Only Office 2013 colours the hot tab's text with the application button colour. The next
        // line depends on this one: apart from Office 2016, which has its own selected text
        // colour, the selected tab reuses the hot text colour set here.
        tab->SetTextColorHot(GroupStyle == gsOffice2013 ? App.AppButtonColor() : T.Tab.Hover.TextColor);
        tab->SetTextColorSelected(GroupStyle == gsOffice2016 ? T.Tab.Selected.TextColor : tab->TextColorHot());
    }
    // Copies whichever background the branch above chose, so it has to stay below both branches.
    tab->SetColor(tab->BackGround()->Color());
    tab->SetColorDisabled(T.Tab.Disabled.BrushColor);
    tab->SetBorderColorDisabled(T.Tab.Disabled.BorderColor);
    tab->SetTextColorDisabled(T.Tab.Disabled.TextColor);
    tab->SetBorderColorSelectedHot(tab->BorderColorSelected());

    TToolBarAppearance* toolBar = Ensure(FToolBarAppearance);
    if (is2019) {
        const TColor c = T.Tab.Foreground.BrushColor;
        toolBar->Color()->SetColor(c);
        toolBar->Color()->SetColorTo(c);
        toolBar->ColorHot()->SetColor(c);
        toolBar->ColorHot()->SetColorTo(c);
        toolBar->SetBorderColor(T.Tab.Foreground.BorderColor);
        FToolBarCaptionTextColor = T.Tab.Foreground.TextColor;
    } else {
        SetSolid(toolBar->Color(), T.Tab.Background.BrushColor);
        SetSolid(toolBar->ColorHot(), clNone);
        toolBar->SetBorderColor(W.Foreground.BorderColor);
        // A fixed mid grey with 0x80 in each of the three channels, so in these styles the toolbar
        // captions do not follow the tone record. Office 2019 takes the colour from the tab
        // foreground instead.
        FToolBarCaptionTextColor = TColor(0x808080);
    }

    TGlowButtonAppearance* glow = Ensure(FGlowButtonAppearance);
    ClearAllGlowColors(glow);
    if (is2019) {
        // B is the original button tones, not W. If the application hover colour is blue and the
        // button hover colour grey, Office 2019 glow buttons turn grey under the mouse, while the
        // quick access toolbar and the form are handed blue.
        const TColorTones& B = T.Buttons;
        glow->SetColor(B.Background.BrushColor);
        glow->SetColorTo(B.Background.BrushColor);
        glow->SetColorMirror(B.Background.BrushColor);
        glow->SetColorMirrorTo(B.Background.BrushColor);
        glow->SetBorderColor(B.Background.BorderColor);
        glow->SetTextColor(B.Background.TextColor);
        glow->SetColorHot(B.Hover.BrushColor);
        glow->SetColorHotTo(B.Hover.BrushColor);
        glow->SetColorMirrorHot(B.Hover.BrushColor);
        glow->SetColorMirrorHotTo(B.Hover.BrushColor);
        glow->SetBorderColorHot(B.Hover.BorderColor);
        glow->SetTextColorHot(B.Hover.TextColor);
        glow->SetColorDown(B.Selected.BrushColor);
        glow->SetColorDownTo(B.Selected.BrushColor);
        glow->SetColorMirrorDown(B.Selected.BrushColor);
        glow->SetColorMirrorDownTo(B.Selected.BrushColor);
        glow->SetBorderColorDown(B.Selected.BorderColor);
        glow->SetTextColorDown(B.Selected.TextColor);
        glow->SetColorChecked(B.Foreground.BrushColor);
        glow->SetColorCheckedTo(B.Foreground.BrushColor);
        glow->SetColorMirrorChecked(B.Foreground.BrushColor);
        glow->SetColorMirrorCheckedTo(B.Foreground.BrushColor);
        glow->SetBorderColorChecked(B.Foreground.BorderColor);
        glow->SetTextColorChecked(B.Foreground.TextColor);
    } else {
        // Only the main colours are set in this branch; the end and mirror colours keep the clNone
        // that ClearAllGlowColors gave them. Fill and border share one colour here, so a button at
        // rest shows no outline against the toolbar, which has the same brush.
        glow->SetColor(T.Tab.Background.BrushColor);
        glow->SetBorderColor(T.Tab.Background.BrushColor);
        glow->SetTextColor(T.Buttons.Background.TextColor);
        glow->SetColorHot(App.HoverColor());
        glow->SetBorderColorHot(App.HoverBorderColor());
        glow->SetTextColorHot(App.HoverTextColor());
        glow->SetColorDown(App.SelectedColor());
        glow->SetBorderColorDown(App.SelectedBorderColor());
        glow->SetTextColorDown(App.SelectedTextColor());
        glow->SetColorChecked(App.SelectedColor());
        glow->SetBorderColorChecked(App.SelectedBorderColor());
        glow->SetColorDisabled(T.Tab.Disabled.BrushColor);
    }
    TGlowButtonAppearance* pageGlow = Ensure(FPageGlowButtonAppearance);
    ClearAllGlowColors(pageGlow);
    pageGlow->Assign(glow);

    UpdatePagesPosition();
    UpdateCaptionButtons(true);
    UpdateHelpButton();
    UpdateExpandCollapseButton();

    // Other group styles pass through without touching the form, so its tones and border stay as
    // they were.
    if (form && (GroupStyle == gsOffice2013 || GroupStyle == gsOffice2016 || is2019)) {
        form->SetColorTones(W);
        form->SetThickBorder(false);
        form->SetBorderColor(App.AppButtonColor());
        form->SetBorderWidth(2);
        form->SetOffice2013(true);
    }

    if (GroupStyle == gsOffice2013 || GroupStyle == gsOffice2016) {
        MetroColorTones.Background.BrushColor = T.Tab.Background.BrushColor;
        // The border repeats the brush colour on purpose of the fill: no separate edge is visible.
        // For styles other than the three handled here, MetroColorTones keeps its previous
        // contents.
        MetroColorTones.Background.BorderColor = T.Tab.Background.BrushColor;
        MetroColorTones.Background.TextColor = T.Buttons.Background.TextColor;
        MetroColorTones.Hover = W.Hover;
        MetroColorTones.Selected = W.Selected;
    } else if (is2019) {
        MetroColorTones.Background.BrushColor = T.Buttons.Background.BrushColor;
        MetroColorTones.Background.BorderColor = T.Buttons.Background.BrushColor;
        MetroColorTones.Background.TextColor = T.Buttons.Background.TextColor;
        MetroColorTones.Hover = T.Buttons.Hover;
        MetroColorTones.Selected.BrushColor = T.Buttons.Selected.BrushColor;
        MetroColorTones.Selected.BorderColor = T.Buttons.Selected.BrushColor;
        MetroColorTones.Selected.TextColor = T.Buttons.Selected.TextColor;
    }
    for (TVodPage* p : FVodPages)
        p->ApplyToolBarColorTones();

    // Filled before the message to the application button below, so a handler that reads these
    // tones finds the new values and not those of the previous call.
    Office2013ColorTones.Background.BrushColor = App.AppButtonColor();
    Office2013ColorTones.Background.TextColor = App.TextColor();
    Office2013ColorTones.Hover.BrushColor = App.AppButtonHoverColor();
    Office2013ColorTones.Hover.BorderColor = App.HoverBorderColor();
    Office2013ColorTones.Selected.BrushColor = App.AppButtonColor();
    Office2013ColorTones.Selected.BorderColor = App.SelectedBorderColor();
    Office2013ColorTones.Selected.TextColor = App.SelectedTextColor();

    SendToApplicationButton(WM_TBSETOFFICE2013, 1, 0);
    RelayoutAfterTones();
}

// Drops the flags only: the appearance objects keep their colours and FMetro is not touched. Since
// FItones is now false, the next StylerChanged calls LeaveMetroMode, which ends flat mode if it is
// still on.
void TVodToolBarPager::ClearOfficeTones()
{
    FOffice2013 = false;
    FGroupStyle = gsClassic;
    FItones = false;
    SendToApplicationButton(WM_TBSETOFFICE2013, 0, 0);
}

// ---- Styler notices -----------------------------------------------------------------------

void TVodToolBarPager::StylerChanged(int Code)
{
    Invalidate();
    if (TVodPage* page = ActivePage())
        page->Invalidate();
    CaptionButtonsStylerChanged(Code);
    if (TControl* appButton = ApplicationButton())
        appButton->Invalidate();
    if (FQuickAccessToolBar) {
        FQuickAccessToolBar->ApplyStylerChange(Code);
        // A new look may change the buttons' sizes: the toolbar lays itself out again.
        if (Code == 11)
            FQuickAccessToolBar->Update();
    }
    // Tones set by the application outlast a change of styler. Without them the pager returns to
    // its normal look, and the call does nothing when flat mode is already off.
    if (!FItones)
        LeaveMetroMode();
}

void TVodToolBarPager::UpdateAppearance()
{
    if (!FCurrentToolBarStyler)
        return;
    // Only objects that exist are refreshed; none is created here, so a pager that never had tones
    // or its own appearance is left without one. Of the pager's appearances just the page and tab
    // ones are taken from the styler.
    if (FPageAppearance)
        FPageAppearance->Assign(FCurrentToolBarStyler->PageAppearance());
    if (FTabAppearance)
        FTabAppearance->Assign(FCurrentToolBarStyler->TabAppearance());
}

// The pointers are borrowed from the pager's unique_ptr fields: they are null for objects not
// created yet, and must not be deleted or kept beyond the pager's life.
TPagerAppearances TVodToolBarPager::PagerAppearances() const
{
    TPagerAppearances result;
    result.PageAppearance = FPageAppearance.get();
    result.TabAppearance = FTabAppearance.get();
    result.GroupAppearance = FGroupAppearance.get();
    result.CaptionAppearance = FCaptionAppearance.get();
    result.GlowButtonAppearance = FGlowButtonAppearance.get();
    result.PagerCaption = FPagerCaption.get();
    result.ContainerAppearance = FContainerAppearance.get();
    return result;
}

// ---- What painting and the toolbars read --------------------------------------------------

TCustomTabAppearance* TVodToolBarPager::EffectiveTabAppearance() const
{
    TCustomTabAppearance* styler = FCurrentToolBarStyler ? FCurrentToolBarStyler->TabAppearance() : nullptr;
    // The pager's own tab colours win only if all four conditions hold. With tones on but
    // SystemFont() false, for example, the styler's appearance is returned. The result is null
    // when there is no current styler or it has no tab appearance, so callers must test it.
    if (FItones && FTabAppearance && FToolBarStyler && styler && styler->SystemFont())
        return FTabAppearance.get();
    return styler;
}

// Looser than EffectiveTabAppearance: tones and an own appearance are enough, whatever the styler
// says about fonts, and it can give a result even with no styler at all.
TCustomTabAppearance* TVodToolBarPager::ToneTabAppearance() const
{
    if (FTabAppearance && FItones)
        return FTabAppearance.get();
    return FCurrentToolBarStyler ? FCurrentToolBarStyler->TabAppearance() : nullptr;
}

bool TVodToolBarPager::IsGlassTabs() const
{
    return false;
}

// Null means that no group look applies: the page is null or not the active one, office tones are
// on, or the page belongs to no group. Callers need to be ready for it.
TGroupAppearance* TVodToolBarPager::RibbonGroupAppearance(const TVodPage* Page) const
{
    if (!Page || Page != ActivePage() || FOffice2013)
        return nullptr;
    // A negative index stands for a page outside every tab group and must not reach Items().
    const int index = PageTabGroupIndex(Page);
    TTabGroupItem* group = index >= 0 ? FTabGroups->Items(index) : nullptr;
    if (!group)
        return nullptr;
    // A group marked as default uses the styler's group appearance, which gives null without a
    // styler; any other group supplies its own.
    if (group->DefaultAppearance())
        return FCurrentToolBarStyler ? FCurrentToolBarStyler->GroupAppearance() : nullptr;
    return group->GroupAppearance();
}

// Compares addresses, so any window can be passed without a cast. A control that is not one of
// this pager's pages gives null, and so does a page of the pager that is not active.
TGroupAppearance* TVodToolBarPager::RibbonGroupAppearanceOf(const TWinControl* page) const
{
    for (TVodPage* own : FVodPages)
        if (own == page)
            return RibbonGroupAppearance(own);
    return nullptr;
}
