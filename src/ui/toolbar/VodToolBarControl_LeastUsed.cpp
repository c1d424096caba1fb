// Least-used hiding: the recently used order, hiding and bringing back items as the docked
// toolbar's length changes, the option popup that offers the hidden items, the clicks on the
// option indicators and the caption option button's fade.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarButtons.h"

#include <QScopedValueRollback>
#include <QTimer>
#include <cmath>

namespace {

bool IsSeparator(const TControl* control)
{
    return dynamic_cast<const TVodToolBarSeparator*>(control) != nullptr;
}

} // namespace

// ---- Lengths and groups -----------------------------------------------------------------------

int TVodCustomToolBar::AlongLength(const TControl* control) const
{
    return IsHorizontal() ? control->Width() : control->Height();
}

int TVodCustomToolBar::AlongEnd(const TControl* control) const
{
    return IsHorizontal() ? control->Left() + control->Width() : control->Top() + control->Height();
}

int TVodCustomToolBar::ToolBarLength() const
{
    return IsHorizontal() ? Width() : Height();
}

// Hiding in this code goes through FLUHidedControls and leaves Visible alone, so both must be
// asked: an item can be Visible and still be hidden for lack of room.
bool TVodCustomToolBar::LeastUsedShown(const TControl* control) const
{
    return control->Visible() && !Listed(FLUHidedControls, control);
}

// Null means that the group of index is the first one and has no separator before it.
TControl* TVodCustomToolBar::SeparatorBeforeGroup(int index) const
{
    for (int i = index - 1; i >= 0; --i)
        if (IsSeparator(FATBControls[size_t(i)]))
            return FATBControls[size_t(i)];
    return nullptr;
}

TControl* TVodCustomToolBar::SeparatorAfterGroup(int index) const
{
    for (int i = index + 1; i < ToolBarControlCount(); ++i)
        if (IsSeparator(FATBControls[size_t(i)]))
            return FATBControls[size_t(i)];
    return nullptr;
}

// A group is the run of items between two separators. The item at index itself is not looked at,
// so the answer is the same just after hiding it and just before giving it back. In A B | C D with
// D hidden, asking for C gives true; an item alone in its group gives true as well.
bool TVodCustomToolBar::GroupHiddenBut(int index) const
{
    for (int i = index - 1; i >= 0 && !IsSeparator(FATBControls[size_t(i)]); --i)
        if (LeastUsedShown(FATBControls[size_t(i)]))
            return false;
    for (int i = index + 1; i < ToolBarControlCount() && !IsSeparator(FATBControls[size_t(i)]); ++i)
        if (LeastUsedShown(FATBControls[size_t(i)]))
            return false;
    return true;
}

// The hidden list is changed first, so the item counts as shown even when the early return skips
// the move. Moving is needed for an item that the option popup holds at the time; an item still on
// the toolbar only leaves the list.
void TVodCustomToolBar::GiveBack(TControl* control)
{
    std::erase(FLUHidedControls, control);
    if (control->Parent() == this || IsDesigning() || IsLoading())
        return;
    // The toolbar's own control-change handling ignores the move back.
    QScopedValueRollback<bool> internal(FInternalControlUpdation, true);
    QScopedValueRollback<bool> positioning(FInternalControlPositioning, true);
    QScopedValueRollback<bool> updating(FUpdatingControls, true);
    control->SetParent(this);
}

// ---- Hiding and bringing back -----------------------------------------------------------------

void TVodCustomToolBar::RestoreHiddenControls()
{
    // The loop walks a copy because GiveBack erases from FLUHidedControls while it runs.
    for (TControl* control : std::vector<TControl*>(FLUHidedControls))
        GiveBack(control);
    FLUHidedControls.clear();
}

// Fits the docked items to the toolbar's length. The end of the last shown item decides the case:
// nothing shown gives items back beside the grip, an end past the available length hides the least
// recently used, and spare length brings back the latest hidden. FLUHidedControls keeps the order
// of hiding, so its back is the latest one.
void TVodCustomToolBar::HideLeastUsedControls()
{
    // While loading the items have no places yet (the lists are built when loading ends).
    if (FToolBarState != tsDocked || !FControlListAlive || IsLoading() || FUpdateCount > 0 || FUpdatingControls)
        return;
    // At full size no item is held back, so the whole hidden list is emptied before placing.
    if (FFullSize) {
        RestoreHiddenControls();
        PositionToolBarControls(false);
        return;
    }
    // Giving items back and placing them may lead here again; the guard at the top returns while
    // this flag is set, which keeps the lists from changing under the loops below.
    QScopedValueRollback<bool> updating(FUpdatingControls, true);
    // The arithmetic reads the items where the current hidden list places them.
    PositionToolBarControls(false);
    const int count = ToolBarControlCount();
    const int length = ToolBarLength();
    const int indicator = ScaledRightHandleWidth();
    auto hide = [this](TControl* control) {
        // An item already listed keeps its place, since the order of the list decides what comes
        // back first.
        if (!Listed(FLUHidedControls, control))
            FLUHidedControls.push_back(control);
    };

    // The last shown item does not stay behind a separator that went while the items before
    // it still show.
    for (int b = count - 1; b >= 0; --b) {
        TControl* item = FATBControls[size_t(b)];
        if (IsSeparator(item) || !LeastUsedShown(item))
            continue;
        // In A | B with the separator hidden and both items shown, B is hidden too, or it would
        // stand against A with nothing between them. With A hidden as well, B may stay, for it
        // then has no shown item to be parted from.
        TControl* separator = SeparatorBeforeGroup(b);
        if (separator && Listed(FLUHidedControls, separator)) {
            const int at = IndexOfToolBarControl(separator);
            bool shownBefore = false;
            for (int i = 0; i < at && !shownBefore; ++i)
                shownBefore = !IsSeparator(FATBControls[size_t(i)]) && LeastUsedShown(FATBControls[size_t(i)]);
            if (shownBefore)
                hide(item);
        }
        // Just the last shown item that is no separator is judged, whatever the outcome.
        break;
    }

    // Unlike the loop above, this one also accepts a separator, because a trailing separator takes
    // up length too.
    TControl* last = nullptr;
    for (int a = count - 1; a >= 0 && !last; --a)
        if (LeastUsedShown(FATBControls[size_t(a)]))
            last = FATBControls[size_t(a)];
    // The option indicator's strip at the end is kept free, so items may not run into it.
    const int avail = length - indicator;

    if (!last) {
        // Nothing shows: give back, latest hidden first, what fits beside the grip.
        int room = avail;
        if (EffectiveDragGripStyle() != dsNone)
            room -= FDragGripWidth;
        while (!FLUHidedControls.empty()) {
            TControl* control = FLUHidedControls.back();
            // The first item that does not fit ends the loop; older and perhaps shorter ones are
            // not tried, which keeps the order of return strict. GiveBack shortens the list, so
            // each round sees a new back.
            if (room < AlongLength(control))
                break;
            room -= AlongLength(control);
            GiveBack(control);
        }
    } else if (AlongEnd(last) >= avail) {
        // The overrun in pixels: with the last item ending at 300, an indicator of 12 and a length
        // of 290, need is 22. An end exactly at avail gives 0 and nothing is hidden.
        int need = AlongEnd(last) + indicator - length;
        while (need > 0) {
            // RegisterControlUse puts used items at the front of FRUControls, so the search from
            // its back meets the least recently used first. Separators are passed over because
            // they go along with their group, and entries that are no longer on the toolbar are
            // skipped.
            TControl* candidate = nullptr;
            for (auto it = FRUControls.rbegin(); it != FRUControls.rend() && !candidate; ++it)
                if (!IsSeparator(*it) && LeastUsedShown(*it) && Listed(FATBControls, *it))
                    candidate = *it;
            // Nothing is left to hide, so the loop must end even though need is still positive.
            if (!candidate)
                break;
            hide(candidate);
            need -= AlongLength(candidate);
            const int index = IndexOfToolBarControl(candidate);
            // While another item of the group shows, its separators still part something and stay.
            if (!GroupHiddenBut(index))
                continue;
            // The separator before the emptied group goes first. The first group has none, and one
            // already hidden frees no length, so in both cases the one after the group is taken
            // instead.
            TControl* separator = SeparatorBeforeGroup(index);
            if (!separator || !LeastUsedShown(separator))
                separator = SeparatorAfterGroup(index);
            if (separator && LeastUsedShown(separator)) {
                hide(separator);
                need -= AlongLength(separator);
            }
        }
    } else if (!FLUHidedControls.empty()) {
        // Here a negative room is the free length: an end at 200, an indicator of 12 and a length
        // of 290 give -78, so 78 pixels are free. Each item given back moves it towards 0.
        int room = AlongEnd(last) + indicator - length;
        while (room < 0) {
            // Separators are not brought back for their own sake; they return below together with
            // an item of their group.
            TControl* item = nullptr;
            for (auto it = FLUHidedControls.rbegin(); it != FLUHidedControls.rend() && !item; ++it)
                if (!IsSeparator(*it))
                    item = *it;
            // An item whose length equals the free length still fits.
            if (!item || -room < AlongLength(item))
                break;
            const int index = IndexOfToolBarControl(item);
            TControl* separator = nullptr;
            // The item would be the first shown of its group, so a separator that was hidden with
            // the group has to come back with it. The choice mirrors the hiding above: before the
            // group, else after it.
            if (index >= 0 && GroupHiddenBut(index)) {
                separator = SeparatorBeforeGroup(index);
                if (!separator || !Listed(FLUHidedControls, separator))
                    separator = SeparatorAfterGroup(index);
                if (separator && !Listed(FLUHidedControls, separator))
                    separator = nullptr;
            }
            if (separator) {
                // Separator and item return together or not at all. With 78 pixels free, an item
                // of 70 and a separator of 10 need 80, so both stay hidden.
                if (-room < AlongLength(item) + AlongLength(separator))
                    break;
                GiveBack(separator);
                room += AlongLength(separator);
            }
            GiveBack(item);
            room += AlongLength(item);
        }
    }
    // The lengths were reckoned from the old places; this second pass puts the items where the
    // changed hidden list wants them.
    PositionToolBarControls(false);
    Invalidate();
}

// Marks the item as the most recently used and brings it out of the hidden list, then fits the
// toolbar again so that less used items make way for it. Without FAutoArrangeButtons the order and
// the hidden list are left as they are, and just the popup and the fit are seen to.
void TVodCustomToolBar::RegisterControlUse(TControl* item)
{
    if (!item || !Listed(FATBControls, item) || IsDestroying())
        return;
    if (FAutoArrangeButtons) {
        // Erasing before inserting keeps the item in the order once.
        std::erase(FRUControls, item);
        FRUControls.insert(FRUControls.begin(), item);
        // This has to come before GiveBack below, which takes the item off the very list tested
        // here.
        if (Listed(FLUHidedControls, item) && !IsSeparator(item)) {
            const int index = IndexOfToolBarControl(item);
            if (GroupHiddenBut(index)) {
                TControl* separator = SeparatorBeforeGroup(index);
                if (!separator || !Listed(FLUHidedControls, separator))
                    separator = SeparatorAfterGroup(index);
                if (separator && Listed(FLUHidedControls, separator))
                    GiveBack(separator);
            }
        }
        GiveBack(item);
    }
    if (OptionWindowVisible())
        HideOptionWindow();
    HideLeastUsedControls();
}

void TVodCustomToolBar::MoveUpInRUList(TControl* control)
{
    RegisterControlUse(control);
    // RegisterControlUse returns early for an item that is not on the toolbar, and this call then
    // does the fitting. Otherwise it is a second pass that starts from the places just worked out.
    HideLeastUsedControls();
}

void TVodCustomToolBar::ShowHiddenIfRoom()
{
    // Painting must not move items: the check runs once after the paint.
    if (FShowHiddenQueued || FLUHidedControls.empty())
        return;
    // Several paints before the event loop runs share one queued check. The flag falls as the
    // check starts, so a later paint can queue the next.
    FShowHiddenQueued = true;
    // Passing the toolbar as context makes Qt drop the call if the toolbar is destroyed before it
    // is due.
    QTimer::singleShot(0, this, [this] {
        FShowHiddenQueued = false;
        if (!FControlListAlive)
            return;
        for (;;) {
            TControl* last = nullptr;
            for (auto it = FATBControls.rbegin(); it != FATBControls.rend() && !last; ++it)
                if (LeastUsedShown(*it))
                    last = *it;
            // As in HideLeastUsedControls, negative means free length. With nothing shown the
            // items would start behind the grip, so the grip's offset stands in for the last end.
            const int room = (last ? AlongEnd(last) : GripOffset()) + ScaledRightHandleWidth() - ToolBarLength();
            TControl* next = nullptr;
            for (auto it = FLUHidedControls.rbegin(); it != FLUHidedControls.rend() && !next; ++it)
                if (!IsSeparator(*it))
                    next = *it;
            if (room >= 0 || !next || -room < AlongLength(next))
                return;
            const size_t before = FLUHidedControls.size();
            HideLeastUsedControls();
            // HideLeastUsedControls can return without doing anything, for instance during an
            // update, or find that the item's separator does not fit too. An unchanged list
            // therefore ends the loop, which would otherwise spin.
            if (FLUHidedControls.size() == before)
                return;
        }
    });
}

void TVodCustomToolBar::SetAutoArrangeButtons(bool Value)
{
    FAutoArrangeButtons = Value;
    // With the order reset to the toolbar's own, the back of FRUControls is the last item, so
    // hiding then proceeds from the end of the toolbar.
    if (!Value && !IsLoading() && FAutoRUL)
        FRUControls = FATBControls;
}

// ---- The option popup -------------------------------------------------------------------------

TOptionSelectorWindow* TVodCustomToolBar::OptionWindow() const
{
    return FOptionWindow;
}

TControlSelectorPanel* TVodCustomToolBar::OptionWindowPanel() const
{
    return FOptionWindowPanel;
}

TWinControl* TVodCustomToolBar::OptionSelectorPanel() const
{
    return FOptionWindowPanel;
}

bool TVodCustomToolBar::OptionWindowVisible() const
{
    return FOptionWindow && FOptionWindow->isVisible();
}

void TVodCustomToolBar::HideOptionWindow()
{
    if (OptionWindowVisible())
        FOptionWindow->Hide();
}

void TVodCustomToolBar::OptionWindowHide(TObject*)
{
    // Items still hidden wait on the toolbar, out of sight, so that no window but the
    // toolbar holds them while the popup is closed.
    if (FOptionWindowPanel) {
        QScopedValueRollback<bool> internal(FInternalControlUpdation, true);
        QScopedValueRollback<bool> positioning(FInternalControlPositioning, true);
        QScopedValueRollback<bool> updating(FUpdatingControls, true);
        // The copy keeps the loop steady should changing a parent alter the toolbar's list.
        for (TControl* control : std::vector<TControl*>(FATBControls))
            if (control->Parent() == FOptionWindowPanel)
                control->SetParent(this);
    }
    // The block above has ended and restored FUpdatingControls; inside it this call would have
    // returned at its guard.
    HideLeastUsedControls();
    Invalidate();
}

// The popup and its panel are made once and kept, while menus, colours, font and entries are set
// afresh on each call, because the styler and the hidden list may have changed in between. At
// design time nothing is made and FOptionWindow can stay null.
void TVodCustomToolBar::BuildOptionWindow()
{
    if (IsDesigning())
        return;
    if (!FOptionWindow) {
        FOptionWindow = new TOptionSelectorWindow(this, 0);
        FOptionWindow->OnHide = [this](TObject* Sender) { OptionWindowHide(Sender); };
        FOptionWindow->SetVodToolBar(this);
        FOptionWindowPanel = new TControlSelectorPanel(FOptionWindow);
        FOptionWindowPanel->SetParent(FOptionWindow);
        FOptionWindow->SetOptionsPanel(FOptionWindowPanel);
    }
    // The toolbar may have moved to another window since the popup was made.
    if (FOptionWindow->PopupParent() != this || FOptionWindow->parentWidget() != window())
        FOptionWindow->SetUpAsPopup(this);
    TControlSelectorPanel* panel = FOptionWindowPanel;
    panel->SetShowAddAndRemoveBtn(FAutoOptionMenu);
    if (auto* styled = dynamic_cast<TVodPopupMenu*>(FOptionMenu))
        styled->SetMenuStyler(FCurrentToolBarStyler->CurrentVodMenuStyler());
    panel->SetOptionsMenu(FOptionMenu);
    panel->SetTextAutoOptionMenu(FTextAutoOptionMenu);
    panel->SetTextOptionMenu(FTextOptionMenu);
    panel->SetCustomizer(FCustomizer);
    panel->SetVodToolBar(this);

    const TFont* font = nullptr;
    // A toolbar that serves as a menu bar takes the popup's colours and font from the menu
    // styler's root item, any other from the button appearance. Both branches must set font, which
    // is read right after.
    if (FMenu) {
        TRootItem* root = FCurrentToolBarStyler->CurrentVodMenuStyler()->RootItem();
        panel->ItemColorHot = root->HoverColor();
        panel->ItemColorHotTo = root->HoverColorTo();
        panel->ItemColorDown = root->SelectedColor();
        panel->ItemColorDownTo = root->SelectedColorTo();
        panel->ItemTextColor = root->Font()->Color();
        panel->ItemTextColorHot = root->HoverTextColor();
        panel->ItemTextColorDown = root->SelectedTextColor();
        font = root->Font();
    } else {
        const VodToolBar::TButtonAppearance* button = FCurrentToolBarStyler->ButtonAppearance();
        panel->ItemColorHot = button->ColorHot();
        panel->ItemColorHotTo = button->ColorHotTo();
        panel->ItemColorDown = button->ColorDown();
        panel->ItemColorDownTo = button->ColorDownTo();
        panel->ItemTextColor = button->CaptionTextColor();
        panel->ItemTextColorHot = button->CaptionTextColorHot();
        panel->ItemTextColorDown = button->CaptionTextColorDown();
        font = button->CaptionFont();
    }
    panel->Font()->Assign(font);
    panel->ItemTextFontSize = font->Size();

    // The hidden items in toolbar order; a separator entry marks where a group ends.
    panel->ClearControlList();
    {
        QScopedValueRollback<bool> internal(FInternalControlUpdation, true);
        QScopedValueRollback<bool> positioning(FInternalControlPositioning, true);
        // These two remember a separator passed since the last entry. In A | B | C with A and C
        // hidden and both separators shown, the popup lists A, a separator copy and C.
        TControl* lastSeparator = nullptr;
        bool separatorPassed = false;
        for (size_t index = 0; index < FATBControls.size(); ++index) {
            TControl* control = FATBControls[index];
            const bool separator = IsSeparator(control);
            if (separator) {
                lastSeparator = control;
                separatorPassed = true;
            }
            if (!Listed(FLUHidedControls, control))
                continue;
            // A hidden separator is listed itself, but just between entries: one at the head, or
            // with no hidden item after it, is left out.
            if (separator) {
                bool itemAfter = false;
                for (size_t later = index + 1; later < FATBControls.size() && !itemAfter; ++later)
                    itemAfter = !IsSeparator(FATBControls[later]) && Listed(FLUHidedControls, FATBControls[later]);
                if (panel->ControlList().Count() == 0 || !itemAfter)
                    continue;
                panel->AddControl(control);
                separatorPassed = false;
                continue;
            }
            // This separator was not taken as an entry and may still show on the toolbar, so the
            // popup gets a copy. lastSeparator cannot be null here, because separatorPassed is
            // first set together with it, after IsSeparator confirmed the type.
            if (separatorPassed && panel->ControlList().Count() > 0)
                panel->AddSeparatorCopy(static_cast<TVodToolBarSeparator*>(lastSeparator));
            panel->AddControl(control);
            separatorPassed = false;
        }
    }
    panel->MeasureEntries();
    panel->ArrangeControls();
    FOptionWindow->SetWindowSize();
}

// Returns the anchor in the parent's coordinates and hands out the same spot on the screen through
// ScreenPoint. Docked at Left 100, Top 0 and 200 by 26 in size, it gives 288, 27, just under the
// toolbar near its right end.
TPoint TVodCustomToolBar::OptionAnchor(TPoint& ScreenPoint) const
{
    if (FToolBarState == tsFloating) {
        const TPoint client {Left() + Width() - (FShowClose ? 40 : 20), Top() + FCaptionHeight - 2};
        ScreenPoint = ClientToScreen(client);
        return client;
    }
    const TPoint client {Left() + Width() - 12, Top() + Height() + 1};
    // Without a parent the same spot is reckoned from the toolbar itself, leaving out Left and
    // Top.
    ScreenPoint = Parent() ? Parent()->ClientToScreen(client) : ClientToScreen(TPoint {Width() - 12, Height() + 1});
    return client;
}

// With AtPoint the popup opens at X, Y as given; otherwise both are replaced by the option anchor
// and, unless the toolbar floats, kept within the monitor.
void TVodCustomToolBar::ShowOptionWindow(int X, int Y, bool AtPoint)
{
    BuildOptionWindow();
    // No window exists at design time, and a panel without entries is not worth opening.
    if (!FOptionWindow || FOptionWindowPanel->IsEmpty())
        return;
    if (!AtPoint) {
        TPoint p;
        OptionAnchor(p);
        X = p.X;
        Y = p.Y;
        if (FToolBarState != tsFloating) {
            const QRect monitor = NearestMonitorRect(QPoint(X, Y));
            // Adding the height gives the edge just past the monitor; QRect::bottom would be one
            // less.
            const int bottom = monitor.y() + monitor.height();
            const int right = monitor.x() + monitor.width();
            // With an edge at 1080, a height of 200 and Y at 950, the popup moves up to 878.
            if (Y + FOptionWindow->Height() > bottom)
                Y = bottom - FOptionWindow->Height() - 2;
            // A toolbar docked at the right puts the popup to the left of itself, so it does not
            // cover the items; elsewhere the popup is pushed back to the monitor's right edge.
            if (X + FOptionWindow->Width() > right)
                X = FPosition == daRight ? ClientToScreen(TPoint {0, 0}).X - FOptionWindow->Width()
                                         : right - FOptionWindow->Width();
        }
    }
    FOptionWindow->SetBounds(X, Y, FOptionWindow->Width(), FOptionWindow->Height());
    FOptionWindow->Show();
    Invalidate();
}

void TVodCustomToolBar::OptionIndicatorClick()
{
    if ((OnOptionClick || FOptionMenu || FCustomizer) && Parent()) {
        TPoint screen;
        const TPoint client = OptionAnchor(screen);
        if (OnOptionClick)
            OnOptionClick(this, client, screen);
    }
    // The popup takes the pointer: the press ends there, so the handle is up again now.
    ShowOptionWindow(0, 0, false);
    FHotPopupIndicator = false;
    FDownPopupIndicator = false;
    Invalidate();
}

// Unlike the indicator's click, this does not open the option popup: a handler takes the click,
// and the option menu is shown just when there is none.
void TVodCustomToolBar::CaptionOptionClick()
{
    if (FToolBarState != tsDocked || !Parent())
        return;
    TPoint screen;
    const TPoint client = OptionAnchor(screen);
    if (OnOptionClick)
        OnOptionClick(this, client, screen);
    else if (FOptionMenu)
        FOptionMenu->Popup(screen.X, screen.Y);
}

void TVodCustomToolBar::InternalControlClick(TObject*)
{
    HideOptionWindow();
}

// ---- The caption option button's fade ---------------------------------------------------------

void TVodCustomToolBar::RunOptionFade(TGlowState State, int Increment)
{
    // A fade already running keeps its timer and its step; only direction and state change, so a
    // reversal carries on from the strength reached.
    if (!FOptionTimer) {
        FOptionTimer = new TTimer(this);
        // A speed of zero or less still gives an interval of one.
        FOptionTimer->SetInterval(unsigned(std::max(1, GlowSpeed())));
        FOptionTimer->SetOnTimer([this](TObject*) { OptionGlowTimer(); });
        FOptionTimer->SetEnabled(true);
    }
    FOptionTimeInc = Increment;
    FOptionGlowState = State;
}

void TVodCustomToolBar::FreeOptionTimer()
{
    if (!FOptionTimer)
        return;
    // The member is cleared before the timer goes, so the fade counts as ended at once:
    // OptionGlowTimer tests it after this call, and RunOptionFade would make a new timer.
    TTimer* timer = FOptionTimer;
    FOptionTimer = nullptr;
    timer->SetEnabled(false);
    Free(timer);
}

void TVodCustomToolBar::InvalidateCaptionOptionButton()
{
    const TRect r = GetCaptionOptionButtonRect();
    // A negative Left stands for no button rectangle, and then nothing is repainted.
    if (r.Left >= 0)
        update(r.Left, r.Top, r.Width(), r.Height());
}

void TVodCustomToolBar::InvalidateCaption()
{
    const TRect r = GetCaptionRect();
    update(r.Left, r.Top, r.Width(), r.Height());
}

// One tick of the fade: moves the step of the current state by FOptionTimeInc and ends the fade
// once it leaves 0 to 100. With an increment of 20 a hover step of 90 becomes 110, the timer goes
// and the step rests at 120.
void TVodCustomToolBar::OptionGlowTimer()
{
    // A rising fade ends above 100, a falling one below 0.
    const auto ended = [rising = FOptionTimeInc > 0](int step) { return rising ? step > 100 : step < 0; };
    if (FOptionGlowState == gsHover) {
        FOptionStepHover += FOptionTimeInc;
        if (ended(FOptionStepHover)) {
            FreeOptionTimer();
            FOptionGlowState = gsNone;
            // Just a fade that fell to its end clears the hot flag; after a risen one the button
            // stays hot.
            if (FOptionStepHover < 0) {
                FCapOptIndicatorHot = false;
                InvalidateCaptionOptionButton();
            }
            InvalidateCaption();
        }
        // Hover and push do not mix: each hover tick drops what a push fade left.
        FOptionStepPush = 0;
        if (FOptionStepHover > 100)
            FOptionStepHover = 120;
        else if (FOptionStepHover < 0)
            FOptionStepHover = -20;
    } else if (FOptionGlowState == gsPush) {
        FOptionStepPush += FOptionTimeInc;
        if (ended(FOptionStepPush)) {
            FreeOptionTimer();
            FOptionGlowState = gsNone;
            if (FOptionStepPush < 0) {
                FCapOptIndicatorDown = false;
                InvalidateCaption();
            }
        }
    }
    if (FOptionTimer)
        InvalidateCaptionOptionButton();
}
