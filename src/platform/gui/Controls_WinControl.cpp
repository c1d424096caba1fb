// TWinControl: child controls, Tab order and focus, broadcasts to children, and the layout
// of aligned and anchored children.
#include "platform/gui/Controls.h"

#include "platform/core/Application.h"

#include <QPointer>
#include <algorithm>

TWinControl::TWinControl(TComponent* owner) : TControl(owner)
{
}

TWinControl::~TWinControl()
{
    // Deleted directly: no signal of its widgets reaches it while its children go.
    StopToolkitEvents();
    // Child controls go first, last inserted first, while this control is whole.
    DestroyComponents();
    // RemoveControl shortens FControls on each pass, which is what ends the loop. It runs before
    // Free, so a child no longer has a parent when it is freed.
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        RemoveControl(child);
        Free(child);
    }
}

// A windowed control also joins FTabList, whose order is separate: SetTabOrder changes it without
// touching FControls. Neither list is searched first, so the caller must not insert a control
// twice. The notification comes last, when the parent and both lists already agree.
void TWinControl::InsertControl(TControl* control)
{
    control->FParent = this;
    FControls.push_back(control);
    if (auto* windowed = dynamic_cast<TWinControl*>(control))
        FTabList.push_back(windowed);
    Perform(CM_CONTROLCHANGE, quintptr(control), 1);
}

void TWinControl::RemoveControl(TControl* control)
{
    const auto found = std::find(FControls.begin(), FControls.end(), control);
    if (found == FControls.end())
        return;
    Perform(CM_CONTROLCHANGE, quintptr(control), 0);
    // Searched for again because the notification may run code that changes FControls, which would
    // leave the iterator found above stale.
    FControls.erase(std::find(FControls.begin(), FControls.end(), control));
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
    control->FParent = nullptr;
}

// Climbs from control through its parents, so the answer is true for this control itself and for
// descendants at any depth, and false for null.
bool TWinControl::ContainsControl(const TControl* control) const
{
    while (control) {
        if (control == this)
            return true;
        control = control->Parent();
    }
    return false;
}

// Climbs to the topmost ancestor, which is control itself when it has no parent. The result is
// null if that topmost control is not a TWinControl.
TWinControl* GetParentForm(TControl* control)
{
    if (!control)
        return nullptr;
    while (control->Parent())
        control = control->Parent();
    return dynamic_cast<TWinControl*>(control);
}

// Splits at the first bar only: "Save|Save file|now" gives "Save" here and "Save file|now" from
// GetLongHint. Without a bar both return the whole hint.
QString GetShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// An empty hint passes the question up to the parent, so the nearest non-empty one wins.
QString GetHint(const TControl* control)
{
    while (control) {
        if (!control->Hint().isEmpty())
            return control->Hint();
        control = control->Parent();
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Tab order and focus
// ---------------------------------------------------------------------------------------

void TWinControl::SetTabStop(bool value)
{
    if (value == FTabStop)
        return;
    FTabStop = value;
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// The position is looked up in the parent's list, not stored, so it shifts as siblings come, go or
// move. Without a parent it is -1.
int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->FTabList;
    const auto found = std::find(list.begin(), list.end(), this);
    return found == list.end() ? -1 : int(found - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (!Parent())
        return;
    auto& list = Parent()->FTabList;
    const auto found = std::find(list.begin(), list.end(), this);
    if (found == list.end())
        return;
    list.erase(found);
    // The limit is the list's size after the removal, which makes value the final position. With
    // A, B, C, moving A to 2 leaves B, C, then inserts at the end: B, C, A. A value of 99 ends the
    // same way, and a negative one puts the control first.
    value = std::clamp(value, 0, int(list.size()));
    list.insert(list.begin() + value, this);
}

// Depth first: a control is followed at once by its own descendants. It appends without clearing
// list, which the recursion relies on, and leaves out this control itself.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    for (TWinControl* control : FTabList) {
        list.push_back(control);
        control->GetTabOrderList(list);
    }
}

bool TWinControl::CanFocus() const
{
    const TControl* control = this;
    while (control) {
        if (!control->Visible() || !control->Enabled())
            return false;
        control = control->Parent();
    }
    return true;
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    setFocus(Qt::OtherFocusReason);
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = int(list.size());
    int start = int(std::find(list.begin(), list.end(), current) - list.begin());
    if (start == count)
        start = goForward ? count - 1 : 0; // from outside the list: begin at its first (last)
    // The index moves before it is tested and wraps at both ends. With three entries and current
    // at 1, going forward tries 2, then 0, then meets current and stops. From outside the list,
    // start is 2 going forward, so 0 is tried first; going back, start is 0 and 2 is tried first.
    int index = start;
    for (int step = 0; step < count; ++step) {
        index = goForward ? (index + 1) % count : (index + count - 1) % count;
        TWinControl* candidate = list[size_t(index)];
        if (candidate == current)
            break;
        if (candidate->CanFocus() && (!checkTabStop || candidate->TabStop())
            && (!checkParent || candidate->Parent() == this))
            return candidate;
    }
    return nullptr;
}

// The last argument is the inverse of checkTabStop: with tab stops checked, nested controls count
// too; without, only direct children of this control do. If nothing qualifies, the focus is not
// moved.
void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

// ---------------------------------------------------------------------------------------
// Messages to children
// ---------------------------------------------------------------------------------------

void TWinControl::Broadcast(TMessage& message)
{
    // A handler may free controls: walk a guarded copy of the list.
    std::vector<QPointer<TControl>> controls(FControls.begin(), FControls.end());
    // A nonzero Result ends the walk, so later children do not see a message that an earlier one
    // has answered. Result must be zero on entry, or the walk ends after the first living child.
    for (const QPointer<TControl>& control : controls) {
        if (!control)
            continue;
        control->WndProc(message);
        if (message.Result != 0)
            return;
    }
}

// Unlike Broadcast, this ignores Result, so an answer from one child does not keep the message
// from the rest.
void TWinControl::NotifyControls(unsigned msg)
{
    TMessage message;
    message.Msg = msg;
    std::vector<QPointer<TControl>> controls(FControls.begin(), FControls.end());
    for (const QPointer<TControl>& control : controls)
        if (control)
            control->WndProc(message);
}

void TWinControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_ENTER: CMEnter(message); break;
    case CM_EXIT: CMExit(message); break;
    case CM_CHILDKEY: CMChildKey(message); break;
    case CM_CONTROLCHANGE: CMControlChange(message); break;
    case CM_CONTROLLISTCHANGE: CMControlListChange(message); break;
    case CN_KEYDOWN: CNKeyDown(message); break;
    case CN_KEYUP: CNKeyUp(message); break;
    case CN_CHAR: CNChar(message); break;
    case CN_SYSKEYDOWN: CNSysKeyDown(message); break;
    case CN_SYSCHAR: CNSysChar(message); break;
    case WM_KEYDOWN: WMKeyDown(message); break;
    case WM_KEYUP: WMKeyUp(message); break;
    case WM_CHAR: WMChar(message); break;
    case WM_SYSKEYDOWN: WMSysKeyDown(message); break;
    case WM_SYSKEYUP: WMSysKeyUp(message); break;
    case WM_SYSCHAR: WMSysChar(message); break;
    case WM_SETFOCUS: WMSetFocus(message); break;
    case WM_KILLFOCUS: WMKillFocus(message); break;
    case WM_GETDLGCODE: WMGetDlgCode(message); break;
    default: TControl::Dispatch(message); break;
    }
}

void TWinControl::CMEnabledChanged(TMessage& message)
{
    TControl::CMEnabledChanged(message);
}

void TWinControl::CMColorChanged(TMessage& message)
{
    TControl::CMColorChanged(message);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& message)
{
    TControl::CMFontChanged(message);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage& message)
{
    TControl::CMShowHintChanged(message);
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMFocusChanged(TMessage& message)
{
    Broadcast(message);
}

void TWinControl::CMDialogKey(TMessage& message)
{
    Broadcast(message);
}

void TWinControl::CMDialogChar(TMessage& message)
{
    Broadcast(message);
}

void TWinControl::CMSysColorChange(TMessage& message)
{
    Broadcast(message);
}

void TWinControl::CMControlChange(TMessage&)
{
}

void TWinControl::CMControlListChange(TMessage&)
{
}

// ---------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------

void TWinControl::WMSize(TMessage& message)
{
    if (!IsLoading()) {
        // Until EnableAlign, AlignChildren returns at once, so moves made by anchoring start no
        // layout pass of their own. The Realign below then does a single pass for them all. While
        // loading, anchoring is skipped and only that pass runs.
        DisableAlign();
        std::vector<QPointer<TControl>> controls(FControls.begin(), FControls.end());
        for (const QPointer<TControl>& control : controls)
            if (control)
                control->AnchorTo(size());
        EnableAlign();
    }
    Realign();
    TControl::WMSize(message);
}

// Balances one DisableAlign and stops at zero. It starts no layout itself, so a caller that wants
// one follows with Realign.
void TWinControl::EnableAlign()
{
    if (FAlignDisabled > 0)
        --FAlignDisabled;
}

void TWinControl::Realign()
{
    AlignChildren(nullptr);
}

void TWinControl::AlignControl(TControl* control)
{
    if (control->Align() != alNone)
        Realign();
}

void TWinControl::AlignChildren(TControl* control)
{
    if (FAlignDisabled > 0 || FAligning)
        return;
    // Placing a child may ask for alignment again, and the flag drops such nested requests. It
    // must be cleared on the exception path too, or later passes would all be refused.
    FAligning = true;
    try {
        TRect rect = ClientRect();
        AdjustClientRect(rect);
        AlignControls(control, rect);
    } catch (...) {
        FAligning = false;
        throw;
    }
    FAligning = false;
}

void TWinControl::AdjustClientRect(TRect&)
{
}

// Each placed control cuts its strip off rect, and the next gets what is left, so top and bottom
// span the full width before left and right share the remaining height. In a 200 x 100 area, a top
// control 20 high leaves 200 x 80; a left one 50 wide then gets 50 x 80, and a client control 150
// x 80 at (50, 20). Hidden controls take no space.
void TWinControl::AlignControls(TControl*, TRect& rect)
{
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> group;
        for (TControl* control : FControls)
            if (control->Align() == align && control->Visible())
                group.push_back(control);
        // Each side's controls stack from that side in the order they sit there.
        std::stable_sort(group.begin(), group.end(), [align](const TControl* a, const TControl* b) {
            switch (align) {
            case alTop: return a->Top() < b->Top();
            // Bottom and right compare the far edges, larger first, so the control nearest that
            // side is placed first. Equal edges keep their FControls order.
            case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft: return a->Left() < b->Left();
            case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
            default: return false;
            }
        });
        for (TControl* control : group) {
            // Strips can use up more than there is: two top controls 20 high in a height of 30
            // leave Top at 40 and Bottom at 30. The clamp turns that -10 into 0.
            const int width = std::max(0, rect.Right - rect.Left);
            const int height = std::max(0, rect.Bottom - rect.Top);
            switch (align) {
            case alTop:
                control->SetBounds(rect.Left, rect.Top, width, control->Height());
                rect.Top += control->Height();
                break;
            case alBottom:
                control->SetBounds(rect.Left, rect.Bottom - control->Height(), width, control->Height());
                rect.Bottom -= control->Height();
                break;
            case alLeft:
                control->SetBounds(rect.Left, rect.Top, control->Width(), height);
                rect.Left += control->Width();
                break;
            case alRight:
                control->SetBounds(rect.Right - control->Width(), rect.Top, control->Width(), height);
                rect.Right -= control->Width();
                break;
            default:
                // The rectangle is not reduced here, so several client controls all get the same
                // area and lie over each other.
                control->SetBounds(rect.Left, rect.Top, width, height);
                break;
            }
        }
    }
}
