// The pager's key-tip windows, key-tip mode and keys.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageBeep.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Whether Window is a proper descendant of Ancestor within 50 parent steps.
bool LiesInside(const QWidget* Window, const QWidget* Ancestor)
{
    if (!Window || !Ancestor)
        return false;
    // The walk starts at the parent, so a window does not lie inside itself; FocusInside tests
    // that case separately.
    const QWidget* parent = Window->parentWidget();
    for (int step = 0; parent && step < 50; ++step, parent = parent->parentWidget())
        if (parent == Ancestor)
            return true;
    return false;
}

// Keys that only modify others: they neither type a key tip nor end the mode.
bool IsModifierKey(WORD Key)
{
    return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Key == VK_F10 || Key == VK_CAPITAL
        || Key == VK_LWIN || Key == VK_RWIN;
}

// The application button's published "ShortCutHint", or "" when it has none.
QString AppButtonShortCutHint(const TControl* Button)
{
    // Reading the hint by property name spares this code from knowing the button's class.
    const TPropInfo* info = GetPropInfo(Button, QStringLiteral("ShortCutHint"));
    if (!info || info->Kind != TPropertyKind::String || info->IsWriteOnly())
        return {};
    return GetPropValue(Button, *info).toString();
}

// The class through which F1 asks for help (HintHelpClassName); empty: none.
QString& HintHelpClass()
{
    // One name for the whole process, shared by all pagers. NearestForm reads it too, to decide
    // where its walk up the parents ends.
    static QString name;
    return name;
}

// The control named by the first component of the hint-help class on the main form (the
// active form without one), or nullptr.
TControl* HintHelpControl()
{
    const QString& className = HintHelpClass();
    if (className.isEmpty())
        return nullptr;
    TComponent* form = Application ? Application->MainForm() : nullptr;
    if (!form && Screen)
        form = Screen->ActiveForm();
    if (!form)
        return nullptr;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        if (!component->InheritsFrom(className))
            continue;
        // Only the first component of the class counts. If it has no readable "Control" property
        // the search ends there and does not try later ones.
        const TPropInfo* info = GetPropInfo(component, QStringLiteral("Control"));
        if (!info || info->Kind != TPropertyKind::Class || info->IsWriteOnly())
            return nullptr;
        return dynamic_cast<TControl*>(GetPropValue(component, *info).value<TObject*>());
    }
    return nullptr;
}

} // namespace

QString TVodToolBarPager::HintHelpClassName()
{
    return HintHelpClass();
}

void TVodToolBarPager::SetHintHelpClassName(const QString& ClassName)
{
    HintHelpClass() = ClassName;
}

// ---- Key-tip windows --------------------------------------------------------------------------

TShortCutHintWindow* TVodToolBarPager::NewShortCutHintWindow()
{
    // A top-level window placed in screen coordinates, as key-tip windows are.
    auto* window = new TShortCutHintWindow(this);
    window->SetParent(nullptr);
    window->SetVisible(false);
    window->SetColor(TColor(0xFFFFFF));
    if (FCurrentToolBarStyler)
        window->SetColorTo(FCurrentToolBarStyler->ButtonAppearance()->Color());
    // Fills a slot that FreeShortCutHintWindow emptied before growing the list, so repeated
    // showing and hiding does not lengthen it.
    const auto empty = std::find(FShortCutHintWinList.begin(), FShortCutHintWinList.end(), nullptr);
    if (empty != FShortCutHintWinList.end())
        *empty = window;
    else
        FShortCutHintWinList.push_back(window);
    return window;
}

void TVodToolBarPager::FreeShortCutHintWindow(TShortCutHintWindow* Window)
{
    const auto found = std::find(FShortCutHintWinList.begin(), FShortCutHintWinList.end(), Window);
    // The null test matters because emptied slots hold nullptr, so a search for null could
    // succeed. A window that is not in the list is left alone.
    if (!Window || found == FShortCutHintWinList.end())
        return;
    *found = nullptr;
    // The slot is already empty at this point, so code that runs during the destruction no longer
    // finds the window in the list.
    Free(Window);
}

// ---- Showing and hiding -------------------------------------------------------------------------

void TVodToolBarPager::ShowShortCutHint()
{
    ShowTabShortCutHints();
}

void TVodToolBarPager::HideShortCutHint()
{
    HideTabShortCutHints(true);
}

// Enters key-tip mode, or starts it over: the capture is taken only on entry, while the tips are
// shown and the typed characters cleared on each call.
void TVodToolBarPager::ShowTabShortCutHints()
{
    if (!FTabShortCutHintShowing)
        SetMouseCapture(true);
    // Loops over a copy, so a change to FVodPages during a call does not invalidate the iteration.
    for (TVodPage* page : std::vector<TVodPage*>(FVodPages))
        page->ShowShortCutHint();
    if (FQuickAccessToolBar && FQuickAccessToolBar->Visible())
        FQuickAccessToolBar->ShowItemShortCutHints();
    FTabShortCutHintShowing = true;
    FTabShortCutChars.clear();
    SendToApplicationButton(CM_APPBUTTONKEYTIPS, 1, 1);
}

// With AlsoToolBars false the groups' own tips stay up and only the tab level closes.
void TVodToolBarPager::HideTabShortCutHints(bool AlsoToolBars)
{
    if (MouseCapture())
        SetMouseCapture(false);
    for (TVodPage* page : std::vector<TVodPage*>(FVodPages)) {
        page->HideShortCutHint();
        if (AlsoToolBars)
            page->HideToolBarShortCutHints();
    }
    if (FQuickAccessToolBar)
        FQuickAccessToolBar->HideItemShortCutHints();
    // The old value is kept so the application button is told to drop its tip only if the mode was
    // on. The flag is already down when the message goes out.
    const bool wasShowing = FTabShortCutHintShowing;
    FTabShortCutHintShowing = false;
    if (wasShowing)
        SendToApplicationButton(CM_APPBUTTONKEYTIPS, 1, 0);
    if (AlsoToolBars)
        SendToApplicationButton(WM_TBSHOWSHORTCUTHINT, 0, 0);
}

void TVodToolBarPager::ShowTabShortCuts()
{
    ShowTabShortCutHints();
}

// ---- Focus ------------------------------------------------------------------------------------

bool TVodToolBarPager::FocusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || LiesInside(focus, this));
}

// Gives the focus back to the widget that DialogKeyPressed recorded when ALT or F10 went down,
// provided that widget is outside the pager.
void TVodToolBarPager::RestoreFocus()
{
    if (IsDesigning() || !FFocusCtrlH || LiesInside(FFocusCtrlH, this))
        return;
    const QWidget* focus = QApplication::focusWidget();
    // The focus must currently be on some widget within the pager's form, so it is not pulled away
    // from another window.
    if (!focus || !LiesInside(focus, GetParentForm(this)))
        return;
    // A TWinControl decides by its own CanFocus; any other widget gets the focus directly through
    // Qt.
    if (auto* control = dynamic_cast<TWinControl*>(FFocusCtrlH.data())) {
        if (control->CanFocus())
            control->SetFocus();
    } else {
        FFocusCtrlH->setFocus(Qt::OtherFocusReason);
    }
}

void TVodToolBarPager::CMFocusChanged(TMessage& Message)
{
    TCustomControl::CMFocusChanged(Message);
    // Tips close only when the focus leaves the pager altogether. A move from the tab row to a
    // group inside it keeps them, which ShowPageGroupShortCutHints needs when it focuses a group
    // before showing its tips.
    if (!IsDesigning() && !FocusInside()) {
        TVodPage* page = ActivePage();
        if (FTabShortCutHintShowing)
            HideTabShortCutHints(true);
        if (page && page->ToolBarShortCutShowing())
            page->HideToolBarShortCutHints();
    }
    InvalidateTabs();
}

void TVodToolBarPager::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    InvalidateTabs();
}

void TVodToolBarPager::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    InvalidateTabs();
}

// ---- ALT, F10 and the shortcut timer ------------------------------------------------------------

void TVodToolBarPager::StartKeyWatch()
{
    // Runs once per pager and not in the designer. The timer is created stopped; DialogKeyPressed
    // starts it when ALT or F10 goes down.
    if (IsDesigning() || FKeyWatch)
        return;
    FShortCutTimer = new TTimer(this);
    FShortCutTimer->SetEnabled(false);
    FShortCutTimer->SetInterval(50);
    FShortCutTimer->OnTimer = [this](TObject* Sender) { ShortCutTimerTick(Sender); };
    FKeyWatch = std::make_unique<TKeyWatch>(this);
}

bool TVodToolBarPager::IsKeyRepeat(const QKeyEvent& Key, quint64 ReleasedAt)
{
    // A press stamped with the same time as the last release counts as a repeat: released at 5000
    // and pressed at 5000 is one long hold, pressed at 5040 is a new press. A timestamp of 0 is
    // not compared.
    return Key.isAutoRepeat() || (Key.timestamp() != 0 && Key.timestamp() == ReleasedAt);
}

bool TVodToolBarPager::AltOrF10Held() const
{
    return FKeyWatch && (FKeyWatch->AltHeld() || FKeyWatch->F10Held());
}

// Reached both from CMDialogKey and from the key watch. Taken means the press armed the timer,
// TakenAlone that it closed the tips and the base class must not see it, NotTaken that it is left
// to others.
TVodToolBarPager::TDialogKeyAnswer TVodToolBarPager::DialogKeyPressed(int Key)
{
    if ((Key == VK_MENU || Key == VK_F10) && TabStop() && !FIgnoreALT && ActivePage()) {
        // The press itself shows nothing. It notes the focus and arms the timer, and
        // ShortCutTimerTick opens the tips once the key is released or ALT has been held long
        // enough.
        if (!FTabShortCutHintShowing && CanFocus()) {
            FFocusCtrlH = QApplication::focusWidget();
            FALTDown = true;
            FOnlyALT = true;
            if (FShortCutTimer)
                FShortCutTimer->SetEnabled(true);
            return TDialogKeyAnswer::Taken;
        }
        // A second press closes the tab tips. While FALTDown is still set from the press that
        // opened them, further presses of the held key leave them open.
        if (FTabShortCutHintShowing && !FALTDown) {
            HideTabShortCutHints(false);
            return TDialogKeyAnswer::TakenAlone;
        }
        return TDialogKeyAnswer::NotTaken;
    }
    // Another key makes this a combination such as ALT+X, so the coming release must not open the
    // tips.
    FOnlyALT = false;
    return TDialogKeyAnswer::NotTaken;
}

void TVodToolBarPager::CMDialogKey(TMessage& Message)
{
    const int key = int(Message.WParam);
    const bool repeat = (Message.LParam & KF_REPEAT_BIT) != 0 && (key == VK_MENU || key == VK_F10);
    const TDialogKeyAnswer taken = repeat ? TDialogKeyAnswer::NotTaken : DialogKeyPressed(key);
    // The base class is skipped only here. After Taken it still runs, and the result is set
    // afterwards so that its answer does not replace ours.
    if (taken == TDialogKeyAnswer::TakenAlone) {
        Message.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(Message);
    if (taken == TDialogKeyAnswer::Taken)
        Message.Result = 1;
}

void TVodToolBarPager::ShortCutTimerTick(TObject*)
{
    // The press turned into a combination, so the timer stops without showing anything.
    if (!FOnlyALT) {
        FShortCutTimer->SetEnabled(false);
        FShortCutDelay = 0;
        return;
    }
    bool started = false;
    // The key came up with nothing else pressed. The flags are cleared before the mode starts,
    // because starting it moves the focus and runs other handlers.
    if (!AltOrF10Held()) {
        FShortCutDelay = 0;
        FShortCutTimer->SetEnabled(false);
        FOnlyALT = false;
        FALTDown = false;
        StartShortCutHintMode();
        started = true;
    } else {
        // Counts the held time in timer intervals: at 50 per tick a delay of 500 would be reached
        // on the tenth tick.
        FShortCutDelay += int(FShortCutTimer->Interval());
        // Only a held ALT opens the tips early; F10 has to be released. FALTDown stays set here
        // because the key is still down, and KeyUp clears it later.
        if (FShortCutDelay >= ShortCutHoldDelay && FKeyWatch->AltHeld()) {
            FShortCutDelay = 0;
            FShortCutTimer->SetEnabled(false);
            FOnlyALT = false;
            StartShortCutHintMode();
            started = true;
        }
    }
    // Group tips left from an earlier step go away, so that only the tab level is showing.
    if (TVodPage* page = ActivePage(); started && page && page->ToolBarShortCutShowing())
        page->HideToolBarShortCutHints();
}

void TVodToolBarPager::StartShortCutHintMode()
{
    const TWinControl* form = GetParentForm(this);
    // If the user switched to another window with ALT held, its release must not open tips here.
    if (!form || !form->isActiveWindow())
        return;
    // The pager takes the focus first, since the characters of a tip arrive through its WMKeyDown
    // and CMFocusChanged closes tips while the focus is elsewhere.
    if (!Focused() && CanFocus())
        SetFocus();
    ShowTabShortCutHints();
}

void TVodToolBarPager::CMDialogChar(TMessage& Message)
{
    FOnlyALT = false;
    // ALT counts as down if either the message or the key watch says so.
    const bool alt = (Message.LParam & KF_ALTDOWN_BIT) != 0 || (FKeyWatch && FKeyWatch->AltHeld());
    if (alt && CanFocus()) {
        const int key = int(Message.WParam);
        for (int i = 0; i < VodPageCount(); ++i) {
            TVodPage* page = VodPages(i);
            // The first visible page whose caption has the accelerator wins: ALT+H picks a page
            // captioned "&Home". Later pages with the same letter are not reached this way.
            if (page->TabVisible() && IsAccel(key, page->Caption())) {
                SetActivePageIndex(i);
                Message.Result = 1;
                return;
            }
        }
    }
    TCustomControl::CMDialogChar(Message);
}

void TVodToolBarPager::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
}

void TVodToolBarPager::KeyUp(WORD& Key, TShiftState Shift)
{
    // Key is passed by reference and the base class may change it, so the value is saved for the
    // test below.
    const WORD key = Key;
    TCustomControl::KeyUp(Key, Shift);
    // X11 reports ALT's own release with ALT still among the modifiers.
    FALTDown = (Shift & ssAlt) != 0 && key != VK_MENU;
}

// ---- Keys ---------------------------------------------------------------------------------------

void TVodToolBarPager::WMGetDlgCode(TMessage& Message)
{
    // Asks for arrows and characters; without this, dialog navigation could use the arrow keys
    // before WMKeyDown gets them.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TVodToolBarPager::WMKeyDown(TMessage& Message)
{
    const WORD key = WORD(Message.WParam);
    switch (key) {
    case VK_ESCAPE:
        HideTabShortCutHints(false);
        // Escape also hands the focus to the control before the pager in tab order, if that one
        // can take it.
        if (Parent())
            if (TWinControl* previous = Parent()->FindNextControl(this, false, true, true);
                previous && previous->CanFocus())
                previous->SetFocus();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        HideTabShortCutHints(false);
        SelectNextPage(key == VK_RIGHT);
        break;
    case VK_DOWN:
        // Down enters the page only from the tab row itself, when the pager and not one of its
        // children has the focus.
        if (TVodPage* page = ActivePage(); page && Focused()) {
            TVodToolBar* group = page->FirstToolBar(true);
            if (group && group->CanFocus()) {
                group->SetFocus();
                HideTabShortCutHints(false);
            }
        }
        break;
    case VK_F1:
        if (OnHintHelpF1)
            if (TControl* control = HintHelpControl())
                OnHintHelpF1(this, control);
        break;
    default:
        // Keys with a case above never count as tip characters, even while the tips show.
        if (FTabShortCutHintShowing && !IsModifierKey(key))
            ProcessTabShortCutKey(key);
        break;
    }
    // The base class gets every key, including those handled above.
    TCustomControl::WMKeyDown(Message);
}

// Adds a character to those typed so far and narrows the tips. With tips H, P1 and P2, typing P
// hides H and keeps the other two; typing 1 then matches P1 and activates its page.
void TVodToolBarPager::ProcessTabShortCutKey(WORD Key)
{
    const QChar typedChar = TVodCustomToolBar::ShortCutHintChar(Key);
    // A key without a tip character goes in as its own code, so it still counts as typed and can
    // rule tips out.
    FTabShortCutChars += typedChar.isNull() ? QChar(Key) : typedChar;
    const QString typed = FTabShortCutChars.toUpper();
    bool matched = false;

    // The pages, in order: a whole tip activates its page; the others narrow.
    std::vector<QPointer<TVodPage>> pages(FVodPages.begin(), FVodPages.end());
    for (const QPointer<TVodPage>& page : pages) {
        // The guarded pointers turn null if a handler deletes a page while the loop is running.
        if (!page)
            continue;
        const QString tip = page->ShortCutHint().toUpper();
        if (tip == typed) {
            HideShortCutHint();
            // A whole tip of a disabled or hidden page still ends the mode and counts as matched,
            // so there is no beep, but the page is not activated.
            if (page->TabEnabled() && page->TabVisible()) {
                SetActivePage(page);
                // Activation runs handlers that may delete the page or keep another one active, so
                // both are checked again before its groups show tips.
                if (page && ActivePage() == page)
                    ShowPageGroupShortCutHints(page);
            }
            matched = true;
            break;
        }
        // A page without a tip neither matches nor is hidden.
        if (!tip.isEmpty() && !tip.startsWith(typed))
            page->HideShortCutHint();
        else if (!tip.isEmpty())
            matched = true;
    }
    // Counts the tips still on screen; the toolbar and the application button add theirs below,
    // and a total of 0 ends the mode.
    int visible = 0;
    for (TVodPage* page : FVodPages)
        if (page->ShortCutHintWindow() && page->ShortCutHintWindow()->Visible())
            ++visible;

    // The quick access toolbar's tips, when no page took the keys.
    if (!matched && FQuickAccessToolBar && FTabShortCutHintShowing) {
        int partial = 0;
        // Returns true when an item took the whole tip. Otherwise partial holds the number of tips
        // that still fit what was typed.
        if (FQuickAccessToolBar->ProcessItemShortCutKey(FTabShortCutChars, partial)) {
            matched = true;
            HideShortCutHint();
        } else if (partial > 0) {
            matched = true;
            visible += partial;
        }
    }

    // Children are told about a matched key just as MouseDown tells them about a press on the tab
    // row.
    if (matched)
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* child = dynamic_cast<IVodRibbonChild*>(Controls(i)))
                child->RibbonTabPressed();

    // The application button's own tip.
    if (TControl* button = ApplicationButton()) {
        const QString tip = AppButtonShortCutHint(button).toUpper();
        if (!tip.isEmpty() && tip == typed) {
            // A disabled button does not click, but its whole tip still closes the mode and counts
            // as matched.
            if (button->Enabled()) {
                button->Repaint();
                button->Click();
            }
            HideShortCutHint();
            matched = true;
        } else if (!tip.isEmpty() && !tip.startsWith(typed)) {
            // The same message that HideTabShortCutHints sends; here it drops only the button's
            // tip while others may stay.
            button->Perform(CM_APPBUTTONKEYTIPS, 1, 0);
        } else if (!tip.isEmpty()) {
            matched = true;
            ++visible;
        }
    }

    // No tip can be completed any more. A key that fits nothing hides all tips, ends the mode here
    // and then beeps below.
    if (FTabShortCutHintShowing && visible == 0)
        HideShortCutHint();
    if (!matched)
        MessageBeep(0);
}

void TVodToolBarPager::ShowPageGroupShortCutHints(TVodPage* Page)
{
    TVodPage* target = Page;
    // A collapsed pager shows its groups in the floating ribbon, on a clone of the page, so focus
    // and tips go to the clone.
    if (!FExpanded) {
        if (!IsFloatingRibbonShowing())
            ShowFloatingRibbon();
        target = Page->Clone();
        if (!target)
            return;
    }
    if (TVodToolBar* group = target->FirstToolBar(true); group && group->CanFocus())
        group->SetFocus();
    target->ShowToolBarShortCutHints();
}

// ---- The key watch ------------------------------------------------------------------------------

TVodToolBarPager::TKeyWatch::TKeyWatch(TVodToolBarPager* Pager)
    : FPager(Pager)
{
    // The filter sits on the application because ALT and F10 may be pressed while any control of
    // the window has the focus.
    qApp->installEventFilter(this);
}

TVodToolBarPager::TKeyWatch::~TKeyWatch()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// Only observes: it returns false on every path, so each key still reaches its receiver.
bool TVodToolBarPager::TKeyWatch::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::WindowDeactivate && Watched == FPager->window()) {
        // The releases of keys held now go to another window.
        FAlt.Held = false;
        FF10.Held = false;
        return false;
    }
    if ((Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease) || !Watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(Watched);
    if (widget->window() != FPager->window() || FPager->IsDestroying())
        return false;
    // Qt hands a key event nobody took to the parents: the first look is the one.
    auto* key = static_cast<QKeyEvent*>(Event);
    // The event's address alone would not do, since a later event can reuse it. Type and timestamp
    // must agree too, and the earlier receiver must lie below this widget.
    const bool handedOn = Event == FLastEvent && FLastType == int(Event->type()) && FLastTimestamp == key->timestamp()
        && FLastReceiver && FLastReceiver != Watched
        && widget->isAncestorOf(qobject_cast<QWidget*>(FLastReceiver.data()));
    FLastEvent = Event;
    FLastType = int(Event->type());
    FLastTimestamp = key->timestamp();
    FLastReceiver = Watched;
    if (handedOn)
        return false;

    TKeyState* state = key->key() == Qt::Key_Alt ? &FAlt : key->key() == Qt::Key_F10 ? &FF10 : nullptr;
    if (Event->type() == QEvent::KeyRelease) {
        // Releases made by auto-repeat are ignored, because the key is still physically down.
        if (state && !key->isAutoRepeat()) {
            state->Held = false;
            state->ReleasedAt = key->timestamp();
        }
        return false;
    }
    if (!state) {
        // Another key while ALT or F10 is armed makes a combination; the next timer tick sees the
        // cleared flag and stops.
        FPager->FOnlyALT = false;
        return false;
    }
    const bool repeat = TVodToolBarPager::IsKeyRepeat(*key, state->ReleasedAt);
    state->Held = true;
    if (!repeat) {
        const int virtualKey = key->key() == Qt::Key_Alt ? VK_MENU : VK_F10;
        TVodToolBarPager* pager = FPager;
        // The answer is not used here, since the event goes on to its receiver either way.
        GuardedCall([pager, virtualKey] { pager->DialogKeyPressed(virtualKey); });
    }
    return false;
}
