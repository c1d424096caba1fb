// A ribbon group's reduction steps and compact mode: its glow buttons shrink and grow one
// step at a time, and the whole group collapses into a compact button whose popup shows a
// clone of the group.
#include "ui/toolbar/VodToolBarControl.h"

#include <QScopedValueRollback>

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarRibbon.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A glow button the steps may change: auto-sized and in state From now.
TVodCustomGlowButton* SizedButton(TControl* control, TButtonSizeState From)
{
    auto* button = dynamic_cast<TVodCustomGlowButton*>(control);
    return button && button->AutoSize() && button->ButtonSizeState() == From ? button : nullptr;
}

bool Reducible(TControl* control, TButtonSizeState From)
{
    const TVodCustomGlowButton* button = SizedButton(control, From);
    // The comparison relies on TButtonSizeState running from small to large. A button whose
    // minimum is already From has nowhere to shrink to and fails the test.
    return button && button->MinButtonSizeState() < From;
}

bool Enlargeable(TControl* control, TButtonSizeState From)
{
    const TVodCustomGlowButton* button = SizedButton(control, From);
    // Mirror of Reducible: the button's own maximum decides, so one capped at bsLabel grows out of
    // bsGlyph but never into bsLarge.
    return button && From < button->MaxButtonSizeState();
}

// The last position i (searching from the end) where the items at i and i - 1 both pass.
template <class Test> int LastPair(const std::vector<TControl*>& list, Test test)
{
    // The size is cast to int before subtracting, so an empty list starts at -1 and skips the
    // loop. With passing items at 1, 2 and 4, the pairs (4,3) and (3,2) fail and the result is 2.
    for (int index = int(list.size()) - 1; index >= 1; --index)
        if (test(list[size_t(index)]) && test(list[size_t(index - 1)]))
            return index;
    // A match is at least 1, so callers can test for >= 0. A single passing item without a passing
    // neighbour is no match and keeps its size.
    return -1;
}

// The items at Start, Start - 1, Start - 2 while they pass (and, for a column, share the
// Left of the one at Start).
template <class Test>
std::vector<TVodCustomGlowButton*> Run(const std::vector<TControl*>& list, int Start, bool Column, Test test)
{
    std::vector<TVodCustomGlowButton*> run;
    // Walks towards the front, so the run holds the last item first and has at most three entries.
    // Start must be a valid index, which LastPair provides.
    for (int index = Start; index >= 0 && index > Start - 3; --index) {
        TControl* control = list[size_t(index)];
        // LastPair does not compare Left, so a column run can end after one button when the
        // neighbour stands in another column.
        if (!test(control) || (Column && control->Left() != list[size_t(Start)]->Left()))
            break;
        // The static_cast holds because both test families go through SizedButton, whose
        // dynamic_cast rejects everything that is not a glow button.
        run.push_back(static_cast<TVodCustomGlowButton*>(control));
    }
    return run;
}

// Current width of buttons standing side by side; compare WidestNow, which is the width of the
// same buttons stacked in a column.
int SumNow(const std::vector<TVodCustomGlowButton*>& run)
{
    int sum = 0;
    for (const TVodCustomGlowButton* button : run)
        sum += button->Width();
    return sum;
}

// Asks each button what it would measure in State without changing it, so a step can be priced
// before it is applied.
int SumIn(const std::vector<TVodCustomGlowButton*>& run, TButtonSizeState State)
{
    int sum = 0;
    for (TVodCustomGlowButton* button : run)
        sum += button->MeasureSizeState(State).cx;
    return sum;
}

int WidestNow(const std::vector<TVodCustomGlowButton*>& run)
{
    int widest = 0;
    for (const TVodCustomGlowButton* button : run)
        widest = std::max(widest, button->Width());
    return widest;
}

// An empty run gives 0; otherwise the widest button sets the width the column would need in State.
int WidestIn(const std::vector<TVodCustomGlowButton*>& run, TButtonSizeState State)
{
    int widest = 0;
    for (TVodCustomGlowButton* button : run)
        widest = std::max(widest, button->MeasureSizeState(State).cx);
    return widest;
}

} // namespace

// ---- Reduction and enlargement steps --------------------------------------------------------

bool TVodCustomToolBar::CanStep() const
{
    // While the group is compact its items live in the clone, so the steps are taken there and
    // this group refuses them.
    return FAutoPositionControls && FAutoSize && IsOnRibbonParent() && !FCompact;
}

// Shared frame of both step directions. Choose picks the run, may change Kind and returns the
// width difference; with Apply false nothing is resized and the caller only learns what the step
// would bring.
int TVodCustomToolBar::SizeStep(TButtonSizeState& Kind, bool Apply, const TSizeStepChoice& Choose)
{
    // Kind is set before the early exit, so callers get a defined value even when no step is
    // possible, and a Choose that targets bsLabel need not set it.
    Kind = bsLabel;
    if (!CanStep())
        return 0;
    int width = 0;
    std::vector<TVodCustomGlowButton*> run;
    {
        // Both flags are up while the buttons are measured and resized, so code that checks them,
        // such as UpdateControlsVisibility, stays out. The inner block ends before the layout
        // below, which runs with the flags restored.
        QScopedValueRollback<bool> positioning(FInternalControlPositioning, true);
        QScopedValueRollback<bool> updating(FInternalControlUpdation, true);
        BuildSequenceList(FSeqControlList, true);
        width = Choose(FSeqControlList, run, Kind);
        if (Apply)
            for (TVodCustomGlowButton* button : run)
                button->SetButtonSizeState(Kind);
    }
    // One layout for the whole run, after all its buttons have their new state, and none when
    // nothing was chosen.
    if (Apply && !run.empty())
        PositionToolBarControls(true);
    // Only the size of the change is returned, not its direction; 0 is what ends the loops in
    // ReduceFully and EnlargeFully.
    return std::abs(width);
}

// Large buttons go first, and label columns shrink to glyphs only once no neighbouring pair of
// reducible large buttons is left. Both searches start at the end of the sequence, so the front
// items keep their size longest.
int TVodCustomToolBar::ReduceOneStep(TButtonSizeState& Kind, bool Apply)
{
    return SizeStep(Kind, Apply,
        [](const std::vector<TControl*>& list, std::vector<TVodCustomGlowButton*>& run, TButtonSizeState& kind) {
            auto fromLarge = [](TControl* control) { return Reducible(control, bsLarge); };
            auto fromLabel = [](TControl* control) { return Reducible(control, bsLabel); };
            if (const int last = LastPair(list, fromLarge); last >= 0) {
                // Up to three large buttons side by side become one column of label buttons.
                run = Run(list, last, false, fromLarge);
                // The buttons leave a row and enter a column, so a sum is compared with a maximum:
                // widths 40, 50 and 45 that become labels of at most 60 save 135 - 60 = 75.
                return SumNow(run) - WidestIn(run, bsLabel);
            }
            if (const int column = LastPair(list, fromLabel); column >= 0) {
                kind = bsGlyph;
                run = Run(list, column, true, fromLabel);
                // The buttons are stacked before and after, so only the widest counts: a column 60
                // wide whose widest glyph is 22 saves 38.
                return WidestNow(run) - WidestIn(run, bsGlyph);
            }
            return 0;
        });
}

// Goes the opposite way to ReduceOneStep: glyph columns first become labels, and only when no such
// pair remains do labels become large.
int TVodCustomToolBar::EnlargeOneStep(TButtonSizeState& Kind, bool Apply)
{
    return SizeStep(Kind, Apply,
        [](const std::vector<TControl*>& list, std::vector<TVodCustomGlowButton*>& run, TButtonSizeState& kind) {
            auto fromGlyph = [](TControl* control) { return Enlargeable(control, bsGlyph); };
            auto fromLabel = [](TControl* control) { return Enlargeable(control, bsLabel); };
            if (const int column = LastPair(list, fromGlyph); column >= 0) {
                run = Run(list, column, true, fromGlyph);
                return WidestIn(run, bsLabel) - WidestNow(run);
            }
            if (const int last = LastPair(list, fromLabel); last >= 0) {
                // A column of label buttons becomes large buttons side by side.
                kind = bsLarge;
                run = Run(list, last, false, fromLabel);
                // The column's width is given up and the large buttons' widths are added: 40 + 50
                // + 45 against a column of 60 costs 75.
                return SumIn(run, bsLarge) - WidestNow(run);
            }
            return 0;
        });
}

// Ends because each applied step moves at least one button to a smaller state, and a button can go
// down at most twice, from large to label to glyph.
void TVodCustomToolBar::ReduceFully()
{
    TButtonSizeState kind;
    while (ReduceOneStep(kind, true) != 0) { }
}

void TVodCustomToolBar::EnlargeFully()
{
    TButtonSizeState kind;
    while (EnlargeOneStep(kind, true) != 0) { }
}

int TVodCustomToolBar::GetFullWidth()
{
    // Outside compact mode the group's own width is the full one. A compact group is only as wide
    // as its button, so the clone, which holds the items, must answer.
    if (!FCompact || !IsOnRibbonPage() || !FSelfClone)
        return Width();
    // FCompactSmallest remembers that the clone has been reduced, so repeated width queries do not
    // repeat the work. CompactBtnClick clears it after enlarging the clone for display.
    if (FOldAutoPosition && FOldAutoSize && !FCompactSmallest) {
        FSelfClone->ReduceFully();
        FCompactSmallest = true;
    }
    return FSelfClone->Width();
}

int TVodCustomToolBar::GetCompactWidth()
{
    if (!IsOnRibbonPage())
        return Width();
    // Before the compact button exists there is nothing to measure, so the minimum width stands
    // in; SetCompactMode relies on this for its first SetWidth.
    if (!FCompactBtn || FCompactCaption.isEmpty())
        return FCompactMinWidth;
    return std::max(FCompactBtn->MeasureSizeState(bsLarge).cx, FCompactMinWidth);
}

void TVodCustomToolBar::InternalSetButtonSize(TObject* Sender, int&, int& H)
{
    auto* button = dynamic_cast<TVodCustomGlowButton*>(Sender);
    if (!button || button->ButtonSizeState() != bsLarge)
        return;
    // Large buttons fill the height above the caption: a group 90 high with a caption of 17 gives
    // 90 - 22 = 68. Compact mode switches FAutoPositionControls off, so the remembered setting is
    // consulted then.
    if (FAutoPositionControls || (FCompact && FOldAutoPosition))
        H = Height() - (FCaptionHeight + 5);
}

// ---- Compact mode ---------------------------------------------------------------------------

void TVodCustomToolBar::SetCompact(bool Value)
{
    if (Value == FCompact || !IsOnRibbonPage())
        return;
    if (Value) {
        // The order matters both ways: FCompactMode makes SetCompactMode return at once, so it is
        // raised only after collapsing and must be lowered before expanding. While it is up, other
        // callers of SetCompactMode cannot change the group.
        SetCompactMode(true);
        FCompactMode = true;
    } else {
        FCompactMode = false;
        SetCompactMode(false);
    }
    if (IVodRibbonPage* page = RibbonPageOf(Parent()))
        page->UpdateAllToolBars();
}

void TVodCustomToolBar::SetCompactMode(bool Value)
{
    if (Value == FCompact || !IsOnRibbonPage() || !FPropertiesLoaded || FCompactMode)
        return;
    if (Value) {
        // The popup first: a group whose popup class is missing stays as it was.
        if (!FCompactWindow)
            CreateCompactWindow();
        // Raised until the change is complete, so UpdateControlsVisibility does not ask the page
        // to fit its toolbars around a half-moved group.
        FCompactChanging = true;
        // The three settings must be saved before they are switched off below; expanding puts them
        // back from these fields, and the popup code reads them to know how the group is really
        // laid out.
        FOldAutoPosition = FAutoPositionControls;
        FOldAutoSize = FAutoSize;
        FOldAutoArrangeButtons = FAutoArrangeButtons;
        SetAutoPositionControls(false);
        SetAutoSize(false);
        SetAutoArrangeButtons(false);
        if (!FSelfClone)
            CreateSelfClone();
        CompactWindowOf(FCompactWindow)->SetToolBar(FSelfClone);
        CompactWindowOf(FCompactWindow)->SetWindowSize();
        // Must run before the group is narrowed, because the clone takes over the group's present
        // width and height along with the items.
        SyncCompactClone(true);
        SetWidth(GetCompactWidth());
        CreateCompactButton();
        // The second call is not redundant: the first ran without a button and gave the minimum
        // width, while now the caption can be measured.
        SetWidth(GetCompactWidth());
        FCompactChanging = false;
        FCompact = true;
        return;
    }

    // FCompact must still be true here, since both HideCompactWindow and GetFullWidth check it and
    // would otherwise do nothing or return the narrow width.
    HideCompactWindow();
    FCompactChanging = true;
    // Copied before the items leave the clone, because moving them goes by child order, which can
    // differ from the toolbar order.
    std::vector<TControl*> order = FSelfClone ? FSelfClone->FATBControls : std::vector<TControl*> {};
    SetWidth(GetFullWidth());
    // The group's own caption was hidden on collapsing, and the clone has held the original
    // setting since.
    if (FSelfClone)
        SetShowCaption(FSelfClone->ShowCaption());
    SetAutoPositionControls(false);
    SetAutoSize(false);
    SetAutoArrangeButtons(false);
    // The member is cleared before the button is hidden and freed, so code reached from there
    // finds no button instead of one being destroyed.
    if (TVodGlowButton* button = std::exchange(FCompactBtn, nullptr)) {
        button->SetVisible(false);
        Free(button);
    }
    if (FSelfClone)
        MoveItemsTo(FSelfClone, this);
    RestoreItemOrder(order);
    if (FCompactWindow) {
        if (FSelfClone)
            FSelfClone->SetToolBarStyler(nullptr);
        // Both members are emptied first, then the popup lets go of the clone before it is freed.
        // The clone was created with the window as its owner, so it goes before the window.
        TVodCustomToolBar* clone = std::exchange(FSelfClone, nullptr);
        TCustomForm* window = std::exchange(FCompactWindow, nullptr);
        CompactWindowOf(window)->SetToolBar(nullptr);
        Free(clone);
        Free(window);
    }
    // Cleared before the saved settings return, because CanStep and the width methods treat a
    // compact group differently and the items are back in place by now.
    FCompact = false;
    FCompactSmallest = false;
    SetAutoPositionControls(FOldAutoPosition);
    SetAutoSize(FOldAutoSize);
    SetAutoArrangeButtons(FOldAutoArrangeButtons);
    FCompactChanging = false;
}

void TVodCustomToolBar::CreateCompactWindow()
{
    // The popup class is created by name and reached through IVodCompactWindow. A failed creation
    // leaves a null window, and the check below turns that into an exception before FCompactWindow
    // is set.
    auto* window = dynamic_cast<TCustomForm*>(CreateObject(CompactWindowClassName(), this));
    IVodCompactWindow* popup = CompactWindowOf(window);
    if (!popup) {
        Free(window);
        throw Exception(QStringLiteral("Class %1 not found").arg(CompactWindowClassName()));
    }
    FCompactWindow = window;
    if (!Name().isEmpty())
        window->SetName(Name() + QStringLiteral("_CompactWindow"));
    window->SetBorderIcons(0);
    window->SetBorderStyle(bsNone);
    window->SetCtl3D(false);
    window->SetFormStyle(fsStayOnTop);
    popup->SetPopupParent(this);
    window->SetVisible(false);
    // A placeholder size; SetWindowSize fits the window once it has its toolbar.
    window->SetBounds(window->Left(), window->Top(), 30, 30);
    // The toolbar's OnCompactCloseQuery as it is when the popup is asked, so that a handler
    // assigned while the group is compact reaches the popup too.
    window->OnCloseQuery = [this](TObject* Sender, bool& CanClose) {
        if (OnCompactCloseQuery)
            OnCompactCloseQuery(Sender, CanClose);
    };
    if (auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this)))
        window->Font()->Assign(form->Font());
}

void TVodCustomToolBar::CreateSelfClone()
{
    auto* clone = new TVodCustomToolBar(FCompactWindow);
    if (!Name().isEmpty())
        clone->SetName(Name() + QStringLiteral("_SelfClone"));
    clone->SetParent(FCompactWindow);
    // The link runs both ways: in the group FSelfClone is the clone, in the clone it is the group.
    // SourcePage, SourcePager and CompactButtonDropped use the second direction.
    clone->FSelfClone = this;
    FSelfClone = clone;
    if (OnDblClick)
        clone->OnDblClick = OnDblClick;
    if (OnKeyPress)
        clone->OnKeyPress = OnKeyPress;
    if (OnKeyDown)
        clone->OnKeyDown = OnKeyDown;
    if (OnKeyUp)
        clone->OnKeyUp = OnKeyUp;
}

void TVodCustomToolBar::CreateCompactButton()
{
    auto* button = new TVodGlowButton(this);
    // Set this early because ApplyCompactImage and GetCompactWidth, called below, both look at the
    // member and would skip a button not yet stored.
    FCompactBtn = button;
    button->SetFocusType(ftNone);
    button->Picture()->Assign(FCompactPicture.get());
    button->SetParent(this);
    ApplyCompactImage();
    button->SetCaption(FCompactCaption);
    button->SetWideCaption(FWideCompactCaption);
    button->SetLayout(blGlyphTop);
    button->SetBounds(0, 0, GetCompactWidth(), Height());
    button->SetVisible(true);
    button->Appearance()->Assign(FCurrentToolBarStyler->CompactGlowButtonAppearance());
    // The styler's appearance is assigned whole first, then the pager's tones replace its hot
    // colours; in the other order the Assign would overwrite them.
    if (UsesPagerTones()) {
        const TGlowButtonAppearance* tones = RibbonPagerOf(GetPager())->PagerGlowButtonAppearance();
        TGlowButtonAppearance* own = button->Appearance();
        own->SetColor(tones->Color());
        own->SetColorHot(tones->ColorHot());
        own->SetColorHotTo(tones->ColorHotTo());
        own->SetColorMirrorHot(tones->ColorMirrorHot());
        own->SetColorMirrorHotTo(tones->ColorMirrorHotTo());
        own->SetBorderColorHot(tones->BorderColorHot());
        own->SetColorTo(clNone);
        own->SetColorMirror(clNone);
        own->SetColorMirrorTo(clNone);
        own->SetColorCheckedTo(clNone);
        own->SetColorMirrorChecked(clNone);
        own->SetColorMirrorCheckedTo(clNone);
        button->SetRounded(RibbonPagerOf(GetPager())->TabRoundEdges());
        if (!own->SystemFont())
            button->Font()->SetColor(own->TextColor());
    }
    button->SetDropDownButton(true);
    button->SetDropDownPosition(dpBottom);
    button->SetDropDownSplit(false);
    button->SetOfficeHint(FOfficeHint.get());
    button->OnClick = [this](TObject* Sender) { CompactBtnClick(Sender); };
    button->SetStyle(bsCheck);
    button->SetShortCutHint(FCompactShortCutHint);
    button->SetShortCutHintPos(shpBelowBottomCenter);
}

void TVodCustomToolBar::ApplyCompactImage()
{
    // The compact picture takes precedence: the image list is used only when the picture is empty
    // and the index is not negative.
    if (!FCompactBtn || !FCompactPicture->Empty() || !FImages || FCompactImageIndex < 0)
        return;
    // The list draws the image itself, enabled or disabled as the button is.
    FCompactBtn->SetImages(FImages);
    FCompactBtn->SetImageIndex(FCompactImageIndex);
}

void TVodCustomToolBar::SetCompactCaption(const QString& Value)
{
    FCompactCaption = Value;
    if (FCompactBtn && FCompactBtn->Caption() != Value)
        FCompactBtn->SetCaption(Value);
}

void TVodCustomToolBar::SetCompactImageIndex(int Value)
{
    // Stored even when the group is not compact, since CreateCompactButton applies it later
    // through ApplyCompactImage.
    FCompactImageIndex = Value;
    if (!FCompact || !FCompactBtn || !IsOnRibbonPage() || IsLoading() || IsDesigning())
        return;
    if (FCompactPicture->Empty() && FImages && Value >= 0)
        ApplyCompactImage();
    else if (Value < 0)
        FCompactBtn->SetImageIndex(Value);
    FCompactBtn->Invalidate();
}

void TVodCustomToolBar::CompactPictureChanged()
{
    if (!FCompact || !FCompactBtn)
        return;
    FCompactBtn->Picture()->Assign(FCompactPicture.get());
    FCompactBtn->Invalidate();
}

void TVodCustomToolBar::UpdateCompactButtonAppearance()
{
    if (FCompact && FCompactBtn)
        FCompactBtn->Appearance()->Assign(FCurrentToolBarStyler->CompactGlowButtonAppearance());
}

// Copies the group's settings to the clone. Without WithItems it only refreshes them; with it, the
// items move over too, as happens once on collapsing.
void TVodCustomToolBar::SyncCompactClone(bool WithItems)
{
    TVodCustomToolBar* clone = FSelfClone;
    if (!clone)
        return;
    clone->SetToolBarStyler(FToolBarStyler);
    // The clone is laid out by this group's rules: its own auto placement stays off.
    clone->FAutoPositionControls = false;
    clone->FAutoSize = false;
    clone->SetAutoArrangeButtons(false);
    TSizeConstraints* limits = clone->Constraints();
    // Zero lifts a size limit, so limits on the clone do not stop it from following its items.
    limits->SetMinWidth(0);
    limits->SetMaxWidth(0);
    limits->SetMinHeight(0);
    limits->SetMaxHeight(0);
    clone->SetAllowFloating(FAllowFloating);
    clone->SetAutoOptionMenu(FAutoOptionMenu);
    clone->SetCaption(Caption());
    clone->SetCaptionFont(FCaptionFont.get());
    clone->SetCaptionHeight(FCaptionHeight);
    clone->SetCaptionPosition(FCaptionPosition);
    clone->SetCaptionAlignment(FCaptionAlignment);
    clone->SetShowRightHandle(FShowRightHandle);
    clone->SetShowClose(FShowClose);
    clone->SetShowOptionIndicator(FShowOptionIndicator);
    clone->SetEnabled(Enabled());
    clone->SetImages(FImages);
    clone->SetDisabledImages(FDisabledImages);
    clone->SetShowHint(ShowHint());
    clone->Font()->Assign(Font());
    clone->SetOptionMenu(FOptionMenu);
    clone->OnOptionClick = OnOptionClick;
    IVodRibbonPager* pager = RibbonPagerOf(GetPager());
    // The clone sits in the popup and not on a page, so it is handed the pager's pictures directly
    // and its ParentOptionPicture is turned off.
    if (FParentOptionPicture && pager) {
        clone->SetOptionPicture(pager->PagerOptionPicture());
        clone->SetOptionDisabledPicture(pager->PagerOptionDisabledPicture());
    } else {
        clone->SetOptionPicture(FOptionPicture.get());
        clone->SetOptionDisabledPicture(FOptionDisabledPicture.get());
    }
    clone->SetParentOptionPicture(false);
    if (!WithItems)
        return;
    // A copy, not a reference, since FATBControls changes while the items leave.
    const std::vector<TControl*> order = FATBControls;
    clone->SetBounds(clone->Left(), clone->Top(), Width(), Height());
    // The clone must receive the setting before the next line hides the group's own caption, or
    // the original value would be lost for both.
    clone->SetShowCaption(FShowCaption);
    SetShowCaption(false);
    MoveItemsTo(this, clone);
    clone->RestoreItemOrder(order);
    // Records the visibility at the time of the move, the baseline CtrlVisListChanged compares
    // with when the popup opens.
    clone->BuildCtrlVisList();
}

void TVodCustomToolBar::MoveItemsTo(TVodCustomToolBar* From, TVodCustomToolBar* To)
{
    // Collected first because each SetParent takes a control out of From, which would shift the
    // indexes of a loop running directly over its children.
    std::vector<TControl*> children;
    for (int index = 0; index < From->ControlCount(); ++index)
        children.push_back(From->Controls(index));
    // In child order, so the tab order stays.
    for (TControl* control : children) {
        if (IsCompactWindow(control) || control->InheritsFrom(QStringLiteral("TOptionSelectorWindow"))
            || control == FCompactBtn)
            continue;
        // Position and Down state are read before the change of parent and set again after it, so
        // the button arrives where and as it was.
        const QRect bounds = control->BoundsRect();
        auto* glow = dynamic_cast<TVodCustomGlowButton*>(control);
        const bool down = glow && glow->Down();
        control->SetParent(To);
        control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        if (!glow)
            continue;
        if (TCustomVodToolBarStyler* styler = To->ToolBarStyler() ? To->ToolBarStyler() : FToolBarStyler) {
            const TGlowButtonAppearance* shared = styler->GlowButtonAppearance();
            glow->Appearance()->SetSystemFont(shared->SystemFont());
            glow->Font()->SetColor(shared->SystemFont() ? clWindowText : glow->Appearance()->TextColor());
        }
        glow->SetDown(false);
        glow->SetDown(down);
    }
}

void TVodCustomToolBar::RestoreItemOrder(const std::vector<TControl*>& Order)
{
    // The saved order is used only if it has as many items as the current list and each one is
    // still there. Otherwise the list stays as it is, so an order from before an item was added or
    // removed cannot drop or revive anything.
    if (Order.size() != FATBControls.size())
        return;
    for (TControl* control : Order)
        if (!Listed(FATBControls, control))
            return;
    FATBControls = Order;
}

void TVodCustomToolBar::BuildCtrlVisList()
{
    FCtrlVisList.clear();
    for (const TControl* control : FATBControls)
        FCtrlVisList.push_back(control->Visible() ? 1 : 0);
}

bool TVodCustomToolBar::CtrlVisListChanged() const
{
    // The two lists are compared by position, so differing lengths count as a change at once; this
    // also covers a list that was never built.
    if (FCtrlVisList.size() != FATBControls.size())
        return true;
    for (size_t index = 0; index < FATBControls.size(); ++index)
        if ((FATBControls[index]->Visible() ? 1 : 0) != FCtrlVisList[index])
            return true;
    return false;
}

void TVodCustomToolBar::UpdateControlsVisibility()
{
    // Acts only on a settled compact group whose clone is at its smallest, and not during a layout
    // or a mode change, which would lead back into this method through the page.
    if (!FCompact || FInternalControlPositioning || !FSelfClone || IsLoading() || IsDesigning() || !FOldAutoPosition
        || !FOldAutoSize || !IsOnRibbonPage() || FCompactChanging || FSelfClone->FCompactChanging || !FCompactSmallest)
        return;
    FSelfClone->BuildSequenceList(FSelfClone->FSeqControlList, true);
    // The clone's placement settings are off after SyncCompactClone, and CanStep would refuse its
    // steps; they are written to the fields directly and then the page fits its toolbars.
    FSelfClone->FAutoPositionControls = FOldAutoPosition;
    FSelfClone->FAutoSize = FOldAutoSize;
    if (IVodRibbonPage* page = RibbonPageOf(Parent()))
        page->FitToolBars();
}

// ---- The popup ------------------------------------------------------------------------------

void TVodCustomToolBar::HideCompactWindow()
{
    if (FCompact && FCompactWindow && FCompactWindow->Visible())
        CompactWindowOf(FCompactWindow)->HidePopup();
}

void TVodCustomToolBar::PostCompactWindowHide()
{
    // Posted, not sent, so the layout in WndProc happens after the message now being handled.
    PostMessage(this, WM_TBCOMPACTWINHIDE, 0, 0);
}

void TVodCustomToolBar::DoCompactShow()
{
    if (OnCompactShow)
        OnCompactShow(this);
}

void TVodCustomToolBar::CompactBtnClick(TObject*)
{
    if (!FCompact || !FCompactWindow || !FSelfClone)
        return;
    IVodCompactWindow* popup = CompactWindowOf(FCompactWindow);
    TVodCustomToolBar* clone = FSelfClone;
    const bool onPage = IsOnRibbonPage();
    // For width queries the clone may have been reduced to its smallest; the popup has room, so
    // the items grow back before it is shown. The fields must be set first or EnlargeFully would
    // do nothing.
    if (FCompactSmallest && FOldAutoPosition && FOldAutoSize && onPage) {
        clone->BuildSequenceList(clone->FSeqControlList, true);
        clone->FAutoPositionControls = FOldAutoPosition;
        clone->FAutoSize = FOldAutoSize;
        clone->EnlargeFully();
        FCompactSmallest = false;
    }
    // Items shown or hidden since the last record leave gaps or overlaps, so the clone is laid out
    // again with placement switched on just for this call.
    if (FOldAutoPosition && onPage && clone->CtrlVisListChanged()) {
        clone->BuildCtrlVisList();
        QScopedValueRollback<bool> positioning(clone->FAutoPositionControls, true);
        clone->PositionToolBarControls(true);
    }

    // Just below the group's left end, inside the work area of the monitor it is on.
    const TPoint anchor = Parent()->ClientToScreen(TPoint {Left(), Top() + Height() + 1});
    const QRect area = Screen->WorkAreaRectAt(QPoint(anchor.X, anchor.Y));
    if (auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this)))
        FCompactWindow->Font()->Assign(form->Font());
    popup->SetDropDownButton(FCompactBtn);
    {
        // Auto-size is on for this one layout, so the clone fits its items before SetWindowSize
        // measures it for the popup.
        QScopedValueRollback<bool> sizing(clone->FAutoSize, true);
        clone->PositionToolBarControls(true);
    }
    popup->SetWindowSize();
    const int width = FCompactWindow->Width();
    const int height = FCompactWindow->Height();
    const int right = area.x() + area.width();
    int x = anchor.X;
    // With a right edge of 1920, a popup 300 wide at 1700 would reach 2000 and is moved to 1620.
    // An anchor already at or past the edge is left alone.
    if (x + width > right && x < right)
        x = right - width;

    // A minimized ribbon's window stays while the popup opens.
    IVodMinimizedRibbonWindow* minimized = PageMinimizedWindow();
    // The old setting is read before it is switched off, so a window that was not allowed to hide
    // is not made to do so afterwards.
    const bool canHide = minimized && minimized->CanHide();
    if (minimized)
        minimized->SetHideOnDeActivate(false);
    FCompactWindow->SetBounds(x, anchor.Y, 1, 1);
    // A failing OnCompactShow is reported; the popup opens all the same.
    Application->GuardedCall([this] { DoCompactShow(); });
    popup->ShowPopup();
    // The full size is applied only after ShowPopup, and the round region after that, since it has
    // to match the final bounds.
    FCompactWindow->SetBounds(x, anchor.Y, width, height);
    popup->SetRoundRegion();
    if (minimized)
        minimized->SetHideOnDeActivate(canHide);
}

void TVodCustomToolBar::CompactButtonDropped()
{
    if (IsDesigning())
        return;
    // The page and the compact button belong to the group, so a call on the clone is redirected
    // through its back link.
    TVodCustomToolBar* group = IsCompactClone() ? FSelfClone : this;
    IVodRibbonPager* pager = group->PagerOfPageParent();
    if (!pager)
        return;
    pager->SetLastDroppedCompactBtn(group->FCompactBtn);
    pager->FocusCompactButtonUnderMouse();
}

void TVodCustomToolBar::WndProc(TMessage& Message)
{
    // An id of 0 would match WM_NULL, so the message is handled only when the id is a real one.
    if (WM_TBCOMPACTWINHIDE != 0 && Message.Msg == WM_TBCOMPACTWINHIDE) {
        // A form with a main menu lays itself out and paints again.
        auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
        if (form && form->Menu()) {
            const int height = form->Height();
            // Growing by one pixel and going back gives two real size changes; setting the same
            // height again could be ignored.
            form->SetHeight(height + 1);
            form->SetHeight(height);
        }
    }
    TCustomControl::WndProc(Message);
}

// ---- Pages, pagers and the minimized ribbon -------------------------------------------------

IVodRibbonPage* TVodCustomToolBar::SourcePage() const
{
    const TVodCustomToolBar* group = IsCompactClone() ? FSelfClone : this;
    return group->IsOnRibbonPage() ? RibbonPageOf(group->Parent()) : nullptr;
}

IVodRibbonPager* TVodCustomToolBar::SourcePager() const
{
    const TVodCustomToolBar* group = IsCompactClone() ? FSelfClone : this;
    return group->PagerOfPageParent();
}

IVodMinimizedRibbonWindow* TVodCustomToolBar::PageMinimizedWindow() const
{
    // The page check comes first because it ensures there is a parent whose own parent can be
    // asked.
    return IsOnRibbonPage() ? MinimizedRibbonWindowOf(Parent()->Parent()) : nullptr;
}

void TVodCustomToolBar::HookGlowButtons()
{
    if (IsDesigning() || !IsOnRibbonPage())
        return;
    for (TControl* control : FATBControls)
        if (auto* button = dynamic_cast<TVodCustomGlowButton*>(control))
            HookGlowButton(button);
}

void TVodCustomToolBar::HookGlowButton(TVodCustomGlowButton* Button)
{
    // The handlers capture this toolbar, so it must outlive them or the button must be hooked
    // anew. Assigning replaces whatever handler the button had in these three slots.
    Button->OnInternalKeyDown
        = [this](TObject* Sender, WORD& Key, TShiftState Shift) { InternalControlKeyDown(Sender, Key, Shift); };
    Button->OnSetButtonSize = [this](TObject* Sender, int& W, int& H) { InternalSetButtonSize(Sender, W, H); };
    Button->OnGetShortCutHintPos = [this](TObject* Sender, TButtonSizeState State, TShortCutHintPos& Position) {
        InternalGetShortCutHintPos(Sender, State, Position);
    };
}
