// A ribbon group's key tips, its keyboard navigation across groups and its focus handling.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/gui/Forms.h"
#include "ui/toolbar/VodToolBarRibbon.h"

#include <QPointer>
#include <algorithm>
#include <cstdlib>

namespace {

// The match is by class name, through InheritsFrom. FocusList uses it to leave out the container
// itself.
bool IsContainerItem(const TControl* control)
{
    return control->InheritsFrom(QStringLiteral("TVodToolBarContainer"));
}

// Which controls a walk over glow buttons visits: every one, the enabled and visible ones,
// or those that are also showing (inside containers).
enum class TWalk { All, Shown, Showing };

// Visible() is the control's own flag, while isVisible() also needs every parent to be showing. A
// button whose flag is set but which stands in a hidden parent passes Shown and fails Showing.
bool Visited(const TControl* control, TWalk walk)
{
    if (walk == TWalk::All)
        return true;
    return control->Enabled() && control->Visible() && (walk == TWalk::Shown || control->isVisible());
}

// Returns a copy of the child pointers, so a visit that changes the container's child list does
// not disturb the loop in FindGlowButton.
std::vector<TControl*> ChildrenOf(const TWinControl* container)
{
    std::vector<TControl*> children;
    for (int index = 0; index < container->ControlCount(); ++index)
        children.push_back(container->Controls(index));
    return children;
}

// The first glow button among items (as walk chooses them) and, depth first, among the
// enabled, visible and showing controls inside the windowed ones for which visit answers
// True, or nullptr.
template <class Visit>
TVodCustomGlowButton* FindGlowButton(const std::vector<TControl*>& items, TWalk walk, Visit visit)
{
    for (TControl* control : items) {
        if (!Visited(control, walk))
            continue;
        // The button test comes first, so a glow button is visited itself and its own children are
        // not searched.
        if (auto* button = dynamic_cast<TVodCustomGlowButton*>(control)) {
            if (visit(button))
                return button;
        } else if (auto* container = dynamic_cast<TWinControl*>(control)) {
            if (TVodCustomGlowButton* found = FindGlowButton(ChildrenOf(container), TWalk::Showing, visit))
                return found;
        }
    }
    return nullptr;
}

// The pager as a control, to take the focus.
void FocusPager(IVodRibbonPager* pager)
{
    // Set before the focus moves, so the flag already holds when the pager's focus handling runs.
    // It is set even if the pager cannot take the focus.
    pager->SetChangeByKeyPress(true);
    if (auto* control = dynamic_cast<TWinControl*>(pager); control && control->CanFocus())
        control->SetFocus();
}

// Accepts nullptr, so the result of GetFirstFocusControl can be passed straight in.
void FocusIfPossible(TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

} // namespace

// ---- Showing, hiding and matching -----------------------------------------------------------

QChar TVodCustomToolBar::ShortCutHintChar(WORD Key)
{
    // The key codes of digits and letters equal their upper-case characters, which fits the
    // upper-case comparison in ProcessShortCutHintKeys.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return QChar(Key);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return QChar('0' + (Key - VK_NUMPAD0));
    // A null character tells the callers that the key is no tip key (an arrow or Escape, for
    // example), and they then close the tips.
    return {};
}

void TVodCustomToolBar::ShowShortCutHints()
{
    // The visitor answers false for every button, so the walk never stops early and reaches all of
    // them.
    FindGlowButton(std::vector<TControl*>(FATBControls), TWalk::Shown, [](TVodCustomGlowButton* button) {
        button->ShowShortCutHint();
        return false;
    });
}

void TVodCustomToolBar::HideShortCutHints()
{
    // Walks with All, not Shown as ShowShortCutHints does: an item disabled or hidden since its
    // tip appeared must still lose the tip.
    FindGlowButton(std::vector<TControl*>(FATBControls), TWalk::All, [](TVodCustomGlowButton* button) {
        button->HideShortCutHint();
        return false;
    });
    // CloneKeyDown reads keys as tip letters only while this flag is set, so it has to fall
    // together with the tips.
    FCompactShortCutHintShowing = false;
}

// Clicks the button whose tip equals Text and returns true, or narrows the tips and returns false.
// With tips FA, FB and G, typing F hides G and adds 2 to PartialCount; FA then clicks the first.
// PartialCount is added to, never reset, so the caller must start it at 0. After a click it is
// incomplete, because the remaining items are not looked at.
bool TVodCustomToolBar::ProcessShortCutHintKeys(const QString& Text, int& PartialCount)
{
    const QString typed = Text.toUpper();
    // A tip that does not start with the typed letters hides; one that does is counted.
    auto narrow = [&](TVodCustomGlowButton* button) {
        const QString tip = button->ShortCutHint().toUpper();
        // A button without a tip is neither counted nor hidden.
        if (tip.isEmpty())
            return;
        if (tip.left(typed.size()) == typed)
            ++PartialCount;
        else
            button->HideShortCutHint();
    };
    for (TControl* control : std::vector<TControl*>(FATBControls)) {
        if (auto* button = dynamic_cast<TVodCustomGlowButton*>(control)) {
            if (button->ShortCutHint().toUpper() != typed) {
                narrow(button);
                continue;
            }
            // A full match that cannot be clicked is passed over without being counted, and the
            // search goes on to later items.
            if (!button->Visible() || !button->Enabled())
                continue;
            const bool compactButton = button == FCompactBtn;
            IVodMinimizedRibbonWindow* minimized = compactButton ? PageMinimizedWindow() : nullptr;
            const bool hideOnDeActivate = minimized && minimized->HideOnDeActivate();
            // The focus change and click below may take the activation from the minimized ribbon's
            // window. Its hide-on-deactivate is suspended until they are done, and then gets its
            // earlier value back.
            if (minimized)
                minimized->SetHideOnDeActivate(false);
            FocusIfPossible(button);
            // Paints the focused state at once, before the click's handler runs.
            button->Repaint();
            // InvokeClick drops a whole-face drop-down's menu and clicks any other button.
            button->InvokeClick();
            if (button->GroupIndex() > 0)
                button->SetDown(true);
            // Looked up after the click, since the click may have moved this toolbar to another
            // page.
            IVodRibbonPager* pager = SourcePager();
            if (!compactButton && pager && pager->FloatingRibbonShowing())
                pager->HideFloatingRibbon();
            // In a compact group the tips carry on in the clone: its flag makes CloneKeyDown take
            // the next keys as tip letters, and it gets the focus if the compact window has
            // opened. In any other case the focus goes back through the pager.
            if (FCompact && IsOnRibbonPage() && FSelfClone) {
                FSelfClone->ShowShortCutHints();
                FSelfClone->FCompactShortCutHintShowing = true;
                if (FCompactWindow && FCompactWindow->Visible())
                    FocusIfPossible(FSelfClone);
            } else {
                RestorePagerFocus();
            }
            if (minimized)
                minimized->SetHideOnDeActivate(hideOnDeActivate);
            return true;
        }
        auto* container = dynamic_cast<TWinControl*>(control);
        if (!container)
            continue;
        // One pass both matches and narrows: the visitor stops the walk at a full match, and each
        // button before it has its tip counted or hidden.
        TVodCustomGlowButton* found
            = FindGlowButton(ChildrenOf(container), TWalk::Showing, [&](TVodCustomGlowButton* inner) {
                  if (inner->ShortCutHint().toUpper() == typed)
                      return true;
                  narrow(inner);
                  return false;
              });
        if (found) {
            FocusIfPossible(found);
            found->Repaint();
            found->Click();
            RestorePagerFocus();
            return true;
        }
    }
    return false;
}

// ---- Keys -----------------------------------------------------------------------------------

void TVodCustomToolBar::InternalControlKeyDown(TObject* Sender, WORD& Key, TShiftState)
{
    auto* sender = dynamic_cast<TWinControl*>(Sender);
    if (!sender)
        return;
    // Off a ribbon page this stays null, which skips the tip, Escape and Up handling and leaves
    // only Left and Right.
    IVodRibbonPage* page = IsOnRibbonPage() ? RibbonPageOf(Parent()) : nullptr;
    IVodRibbonPager* pager = PagerOfPageParent();
    if (page && page->ToolBarShortCutShowing()) {
        const QChar typed = ShortCutHintChar(Key);
        if (typed.isNull()) {
            page->HideToolBarShortCuts();
            if (Key == VK_ESCAPE && pager)
                pager->ShowTabShortCuts();
        } else {
            // A button clicked on the floating ribbon frees the clone page this toolbar stood
            // on; the toolbar is back on its own page by then.
            const QPointer<TWinControl> onPage = Parent();
            // Letters add up on the page across key presses, so F followed by A is matched as FA.
            page->SetShortCutChars(page->ShortCutChars() + typed);
            const bool done = page->ProcessShortCutHintKeys();
            // The QPointer turns null when the page is freed, and the comparison catches a toolbar
            // that was moved. In both cases the old page pointer must not be used again, so it is
            // fetched anew and may become null.
            if (!onPage || onPage != Parent())
                page = IsOnRibbonPage() ? RibbonPageOf(Parent()) : nullptr;
            if (done && page)
                page->HideToolBarShortCuts();
        }
    }
    // Escape runs through several steps in one press: with tips showing it has already hidden them
    // and called up the tab tips, here it closes the floating ribbon, and below it gives the focus
    // to the pager.
    if (Key == VK_ESCAPE && page && pager && pager->FloatingRibbonShowing())
        pager->HideFloatingRibbon();
    if ((Key == VK_ESCAPE || Key == VK_UP) && page && pager) {
        FocusPager(pager);
        return;
    }
    if (Key != VK_LEFT && Key != VK_RIGHT)
        return;
    const std::vector<TWinControl*> list = FocusList(true);
    // RibbonGroupKeyDown passes the toolbar itself as sender. FocusList leaves toolbars out, so
    // such a call ends here without moving the focus.
    const auto at = std::find(list.begin(), list.end(), sender);
    if (at == list.end())
        return;
    const bool left = Key == VK_LEFT;
    // At either end of the list the focus moves on to the next group on a ribbon page; elsewhere
    // it stays where it is.
    if (left ? at == list.begin() : at + 1 == list.end()) {
        if (IsOnRibbonPage())
            FocusNeighbourGroup(left);
        return;
    }
    FocusIfPossible(left ? *(at - 1) : *(at + 1));
}

std::vector<TWinControl*> TVodCustomToolBar::FocusList(bool FocusableOnly) const
{
    std::vector<TWinControl*> all;
    GetTabOrderList(all);
    std::vector<TWinControl*> list;
    for (TWinControl* control : all) {
        // These are windowed controls but no stops for the arrow keys.
        if (control->InheritsFrom(QStringLiteral("THintWindow")) || IsCompactWindow(control)
            || dynamic_cast<TVodCustomToolBar*>(control) || IsContainerItem(control))
            continue;
        if (FocusableOnly && !control->CanFocus())
            continue;
        list.push_back(control);
    }
    return list;
}

bool TVodCustomToolBar::FocusNeighbourGroup(bool Backward)
{
    std::vector<TVodCustomToolBar*> groups;
    for (int index = 0; index < Parent()->ControlCount(); ++index)
        if (auto* group = dynamic_cast<TVodCustomToolBar*>(Parent()->Controls(index)); group && group->Visible())
            groups.push_back(group);
    // Neighbours go by position on screen, not by child order; groups with the same Left keep
    // their child order.
    std::stable_sort(groups.begin(), groups.end(),
        [](const TVodCustomToolBar* a, const TVodCustomToolBar* b) { return a->Left() < b->Left(); });
    const auto at = std::find(groups.begin(), groups.end(), this);
    if (at == groups.end())
        return false;
    const size_t index = size_t(at - groups.begin());
    const size_t count = groups.size();
    // Wraps around at both ends: with 3 groups, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
    // Adding count before subtracting keeps the unsigned index from dropping below zero.
    TVodCustomToolBar* neighbour = groups[Backward ? (index + count - 1) % count : (index + 1) % count];
    // Moving backward enters the neighbour at its last control and moving forward at its first, so
    // the arrows run through the groups as one line.
    TWinControl* target = Backward ? neighbour->GetLastFocusControl(true) : neighbour->GetFirstFocusControl(true);
    if (!target)
        return false;
    target->SetFocus();
    return true;
}

void TVodCustomToolBar::RibbonGroupKeyDown(TMessage& Message)
{
    WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    if (IsOnRibbonPage()) {
        IVodRibbonPage* page = RibbonPageOf(Parent());
        if (page && page->ToolBarShortCutShowing()) {
            // The key may click a button of the floating ribbon, which frees the clone page.
            const QPointer<TWinControl> onPage = Parent();
            InternalControlKeyDown(this, key, shift);
            if (!onPage || onPage != Parent())
                page = IsOnRibbonPage() ? RibbonPageOf(Parent()) : nullptr;
        }
        if (page && page->HasShortCutHintWindow())
            page->HideToolBarShortCuts();
        if (IVodMinimizedRibbonWindow* minimized = PageMinimizedWindow()) {
            IVodRibbonPager* pager = RibbonPagerOf(minimized->Pager());
            if (key == VK_ESCAPE && pager && pager->FloatingRibbonShowing())
                pager->HideFloatingRibbon();
            // The four arrow codes are consecutive (left, up, right, down), so this range covers
            // exactly those keys.
            if (key >= VK_LEFT && key <= VK_DOWN)
                FocusIfPossible(GetFirstFocusControl(true));
        }
    } else if (IsCompactClone() && CloneKeyDown(Message)) {
        // True means CloneKeyDown has already called the inherited handler, which must not run
        // twice for one key.
        return;
    }
    TCustomControl::WMKeyDown(Message);
}

bool TVodCustomToolBar::CloneKeyDown(TMessage& Message)
{
    const WORD key = WORD(Message.WParam);
    // In the clone FSelfClone points back to the source toolbar. The page and pager are reached
    // through the source, as the clone itself stands on no page. It is used without a null check,
    // so call this only on a compact clone.
    TVodCustomToolBar* source = FSelfClone;
    IVodRibbonPage* page = source->IsOnRibbonPage() ? RibbonPageOf(source->Parent()) : nullptr;
    IVodRibbonPager* pager = source->PagerOfPageParent();
    if (page && FCompactShortCutHintShowing) {
        const QChar typed = ShortCutHintChar(key);
        if (typed.isNull()) {
            HideShortCutHints();
            // Escape goes one level back: the focus returns to the source's compact button and the
            // page's own tips show again.
            if (key == VK_ESCAPE && pager) {
                if (TVodGlowButton* button = source->FCompactBtn; button && button->Visible())
                    FocusIfPossible(button);
                page->ShowToolBarShortCuts();
                TCustomControl::WMKeyDown(Message);
                return true;
            }
        } else {
            page->SetShortCutChars(page->ShortCutChars() + typed);
            // The callee needs a counter, but its result is not used here.
            int partial = 0;
            if (ProcessShortCutHintKeys(page->ShortCutChars(), partial))
                HideShortCutHints();
        }
    }
    if (key == VK_ESCAPE || key == VK_UP) {
        if (pager)
            FocusPager(pager);
    } else if (key == VK_LEFT || key == VK_RIGHT || key == VK_DOWN) {
        FocusIfPossible(GetFirstFocusControl(true));
    }
    return false;
}

// ---- Key-tip placement ----------------------------------------------------------------------

void TVodCustomToolBar::InternalGetShortCutHintPos(
    TObject* Sender, TButtonSizeState, TShortCutHintPos& ShortCutHintPosition)
{
    // A position that was set explicitly is kept; only shpAuto is worked out.
    if (ShortCutHintPosition != shpAuto)
        return;
    ShortCutHintPosition = shpBottom;
    auto* control = dynamic_cast<TControl*>(Sender);
    // An item that nearly fills the bar keeps the bottom position. With a height of 100 and a
    // caption of 20 the limit is 65, so items of 65 or more belong to no row.
    if (!control || control->Height() >= Height() - FCaptionHeight - 15)
        return;
    // UpdateButtonRows leaves unused slots at -100, so a third entry of 0 or more means three rows
    // were found.
    const bool threeRows = FButtonRows[2] >= 0;
    auto inRow = [&](int row) { return std::abs(control->Top() - FButtonRows[row]) <= 4; };
    // With rows at 20, 42 and 64, an item at 44 is within 4 of the second row and gets shpLeft;
    // with only the first two rows it gets shpBelowBottomLeft.
    if (FButtonRows[0] > 0 && inRow(0))
        ShortCutHintPosition = threeRows ? shpTopLeft : shpAboveTopLeft;
    else if (inRow(1))
        ShortCutHintPosition = threeRows ? shpLeft : shpBelowBottomLeft;
    else
        ShortCutHintPosition = shpBottomLeft;
}

void TVodCustomToolBar::UpdateButtonRows()
{
    if (!IsOnRibbonPage())
        return;
    TWinControl* above = Parent()->Parent();
    if (!above
        || !(above->InheritsFrom(RibbonPagerClassName()) || above->InheritsFrom(MinimizedRibbonWindowClassName())))
        return;
    // Items above 0 are skipped below, so no item's top can come within 4 of this marker.
    std::fill(std::begin(FButtonRows), std::end(FButtonRows), -100);
    int rows = 0;
    for (const TControl* control : FATBControls) {
        if (rows == 3)
            break;
        if (!control->Visible() || control->Top() < 0)
            continue;
        // Tops that differ by up to 4 count as one row: 20, 22 and 44 give the rows 20 and 44.
        const bool known = std::any_of(
            FButtonRows, FButtonRows + rows, [&](int top) { return std::abs(control->Top() - top) <= 4; });
        if (!known)
            FButtonRows[rows++] = control->Top();
    }
    // Sorts the filled slots only. The -100 markers must stay at the end, or
    // InternalGetShortCutHintPos would take them for the first rows.
    std::sort(FButtonRows, FButtonRows + rows);
}

// ---- Focus ----------------------------------------------------------------------------------

bool TVodCustomToolBar::HasDroppedDownControl() const
{
    return FindGlowButton(FATBControls, TWalk::All, [](TVodCustomGlowButton* button) { return button->DroppedDown(); });
}

TWinControl* TVodCustomToolBar::GetFirstFocusControl(bool FocusableOnly) const
{
    // A compact group has its compact button as the only stop, so GetLastFocusControl answers the
    // same. The result is nullptr if the button cannot take the focus, whatever FocusableOnly
    // says.
    if (FCompact && FCompactBtn)
        return FCompactBtn->CanFocus() ? FCompactBtn : nullptr;
    const std::vector<TWinControl*> list = FocusList(FocusableOnly);
    return list.empty() ? nullptr : list.front();
}

TWinControl* TVodCustomToolBar::GetLastFocusControl(bool FocusableOnly) const
{
    if (FCompact && FCompactBtn)
        return FCompactBtn->CanFocus() ? FCompactBtn : nullptr;
    const std::vector<TWinControl*> list = FocusList(FocusableOnly);
    return list.empty() ? nullptr : list.back();
}

void TVodCustomToolBar::RestorePagerFocus()
{
    if (IsDesigning())
        return;
    if (IVodRibbonPager* pager = SourcePager())
        pager->RestoreFocus();
}

void TVodCustomToolBar::CMFocusChanged(TMessage& Message)
{
    TCustomControl::CMFocusChanged(Message);
    const bool clone = IsCompactClone();
    // LParam carries the control that received the focus. When it is the bar itself, the focus
    // passes on to its first item; a compact clone and a bar in the minimized ribbon's window keep
    // it, and their keys go through RibbonGroupKeyDown.
    if (reinterpret_cast<TControl*>(Message.LParam) == this && !FATBControls.empty() && !clone
        && !PageMinimizedWindow())
        FocusIfPossible(GetFirstFocusControl(true));
    if (FActive) {
        FActive = false;
        Repaint();
        RepaintTransparentItems();
    }
}
