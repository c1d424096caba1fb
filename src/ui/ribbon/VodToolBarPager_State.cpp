// The collapsed ribbon, its floating window, the quick access toolbar below, the saved state
// and the process's Ctrl+F1 key hook.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Application.h"
#include "platform/core/Timer.h"
#include "platform/rtl/IniFiles.h"
#include "ui/ribbon/VodMinimizedRibbonWindow.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarPersistence.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Switches the ribbon between expanded and collapsed, shows the active page in a floating window,
// and keeps the pager's height in step with a quick access toolbar below it. SetExpanded is the
// centre: the saved state, the Ctrl+F1 hook and the Expand and Collaps calls end there.
// FExpandedHeight remembers the expanded height without the toolbar, so the toolbar may come or go
// while the ribbon is collapsed. The floating window holds a clone of the active page, which has
// to be given back before the page is shown in place. One key hook serves the whole process and
// belongs to the pager that installed it.
const QString MinimizedKey = QStringLiteral("Minimized");
const QString ShowQATBelowKey = QStringLiteral("ShowQATBelow");

// The key hook: an application event filter that hands every key press to the pager that
// installed it. A held key reaches it once: Qt's marked auto-repeats are skipped, a press of
// the last key seen waits for its release, and an X11 repeat that came unmarked, a release
// and a press sharing one timestamp, is known by that timestamp.
class TRibbonKeyHook : public QObject {
public:
    explicit TRibbonKeyHook(TVodToolBarPager* Pager)
        : FPager(Pager)
    {
    }
    // Null once the pager has been destroyed, because FPager is a QPointer.
    TVodToolBarPager* Pager() const { return FPager; }

protected:
    // The base class result is returned, which is false, so the hook only watches and the keys
    // still reach their target.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // A real release clears FLastKey, which lets the same key through again, and is remembered
        // with its time to recognise an unmarked repeat.
        if (Event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (!key->isAutoRepeat()) {
                FLastKey = -1;
                FReleasedKey = key->key();
                FReleaseTime = key->timestamp();
            }
        } else if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            // The release time is passed on just for the key that was released last; for another
            // key 0 goes in, so two different keys sharing a timestamp are not taken for a repeat.
            const bool repeat
                = TVodToolBarPager::IsKeyRepeat(*key, key->key() == FReleasedKey ? FReleaseTime : 0);
            // The release half of an unmarked repeat has cleared FLastKey, so it is set again
            // here. Example: F1 is held and X11 sends a release and a press, both at 500. The
            // release sets FLastKey to -1, the press is known as a repeat, and FLastKey returns to
            // F1 without a delivery.
            if (repeat && !key->isAutoRepeat())
                FLastKey = key->key();
            if (!repeat && key->key() != FLastKey) {
                FLastKey = key->key();
                Deliver(*key);
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    void Deliver(const QKeyEvent& Key)
    {
        if (!FPager)
            return;
        const Qt::KeyboardModifiers modifiers = Key.modifiers();
        const TShiftState shift = ModifiersToShiftState(modifiers);
        // The Qt key becomes a virtual key code here, which is what HookKeyPress compares with
        // VK_F1.
        const WORD key = WORD(VirtualKeyFromQtKey(Key.key(), modifiers));
        QPointer<TVodToolBarPager> pager(FPager);
        GuardedCall([&] { pager->HookKeyPress(key, shift); });
    }

    QPointer<TVodToolBarPager> FPager;
    // -1 means that no key is held back.
    int FLastKey = -1;
    int FReleasedKey = -1;
    quint64 FReleaseTime = 0;
};

// The store of the pager's state: nullptr when Persistence is off or lacks a key or a section,
// and at design time.
std::unique_ptr<TCustomIniFile> OpenStateStorage(const TPersistence& Persistence, bool Designing)
{
    return Persistence.Enabled() && !Designing ? Persistence.OpenStorage() : nullptr;
}

// The process's one hook (nullptr when none).
TRibbonKeyHook* KeyHook = nullptr;

} // namespace

// ---- Collapsing --------------------------------------------------------------------------

void TVodToolBarPager::SetExpanded(bool Value)
{
    // Taken before anything changes, as both branches need the toolbar's share of the height: one
    // adds it, the other takes it out.
    const int qatHeight = ShowQATBelow() ? GetQATHeight() : 0;
    if (Value && !FExpanded) {
        HideFloatingRibbon();
        // A refused hide still ends the floating page: the ribbon shows the page itself now.
        FreeFloatingRibbon();
        FExpanded = true;
        SetHeight(FExpandedHeight + qatHeight);
        if (OnExpand)
            OnExpand(this);
    } else if (!Value && FExpanded) {
        // With a height of 150, a toolbar of 26 and a page top at 50, 124 is remembered and the
        // pager shrinks to 50 + 26 = 76. Expanding later gives 124 + 26 = 150 again.
        FExpandedHeight = Height() - qatHeight;
        FExpanded = false;
        SetHeight(GetPageRect().Top + qatHeight);
        if (OnCollaps)
            OnCollaps(this);
    }
    // Setting the width to 100 and back makes a real change of size out of a width that stays the
    // same. It runs for any call with true, even when the ribbon was expanded already.
    if (Value) {
        const int width = Width();
        SetWidth(100);
        SetWidth(width);
    }
    UpdateExpandCollapseButton();
}

void TVodToolBarPager::Expand()
{
    SetExpanded(true);
}

void TVodToolBarPager::Collaps()
{
    SetExpanded(false);
}

TRect TVodToolBarPager::ExpandedPageRect() const
{
    // While collapsed, the rect is extended by what the pager's height lacks: in the example of
    // SetExpanded, 124 + 26 - 76 = 74 pixels.
    TRect r = GetPageRect();
    if (!FExpanded)
        r.Bottom += FExpandedHeight + (ShowQATBelow() ? GetQATHeight() : 0) - Height();
    return r;
}

// ---- The floating ribbon -----------------------------------------------------------------

void TVodToolBarPager::ShowFloatingRibbon()
{
    TVodPage* page = ActivePage();
    if (!page)
        return;
    // The window is built on first use and stays until FreeFloatingRibbon takes it, so a second
    // call reuses it together with its clone.
    if (!FMinimizedRibbonWindow) {
        auto* window = new TMinimizedRibbonWindow(this, 0);
        if (!Name().isEmpty())
            window->SetName(Name() + QStringLiteral("_RibbonWindow"));
        window->SetBorderIcons(0);
        window->SetBorderStyle(bsNone);
        window->SetCtl3D(false);
        window->SetFormStyle(fsStayOnTop);
        window->SetVisible(false);
        window->SetBounds(window->Left(), window->Top(), 0, 0);
        window->SetVodToolBarPager(this);
        window->OnCloseQuery = [](TObject*, bool&) {};
        window->OnClose = [](TObject*, TCloseAction&) {};
        window->OnHide = [this](TObject*) { UpdateExpandCollapseButton(); };
        if (FCurrentToolBarStyler)
            window->SetColor(FCurrentToolBarStyler->PagerCaption()->BorderColor());
        FMinimizedRibbonWindow = window;
    }
    TMinimizedRibbonWindow* window = FMinimizedRibbonWindow;
    if (!window->VodPage())
        window->SetVodPage(page->CreateClone(window));
    window->SetWindowSize();
    // Size is read before the window is set to 1 by 1 below, which would lose it.
    const int width = window->Width();
    const int height = window->Height();
    const TPoint at = ClientToScreen(TPoint {GetPageRect().Left - 2, GetTabsArea().Bottom});
    // Shown small first, so that it does not flash at a wrong place.
    window->SetBounds(at.X, at.Y, 1, 1);
    window->Show();
    window->SetBounds(at.X, at.Y, width, height);
    window->activateWindow();
    UpdateExpandCollapseButton();
}

void TVodToolBarPager::HideFloatingRibbon()
{
    if (!FMinimizedRibbonWindow)
        return;
    // Hiding is allowed unless the handler clears the flag, in which case the window stays as it
    // is.
    bool canHide = true;
    if (OnFloatingRibbonHide)
        OnFloatingRibbonHide(this, canHide);
    if (canHide)
        FreeFloatingRibbon();
}

void TVodToolBarPager::FreeFloatingRibbon()
{
    // The member is cleared first, so code called during the teardown, such as the window's
    // OnHide, already finds no floating window, and a nested call returns at once.
    TMinimizedRibbonWindow* floating = std::exchange(FMinimizedRibbonWindow, nullptr);
    if (!floating)
        return;
    // Asked before the window is hidden, since hiding it moves the activation elsewhere.
    const bool wasActive = QApplication::activeWindow() == floating;
    floating->HideTimer()->SetEnabled(false);
    floating->SetVisible(false);
    // The page the clone stands for takes its toolbars back, in their order.
    if (TVodPage* clone = floating->VodPage()) {
        // The window lets go of the clone before the source page destroys it. The source does so
        // only if the two still point at each other.
        floating->SetVodPage(nullptr);
        if (TVodPage* source = clone->Clone(); source && source->Clone() == clone)
            source->DestroyClone();
    }
    Free(floating);
    if (IsDestroying())
        return;
    // As an owned window gives the activation back to its owner when it goes.
    if (wasActive && window()->isVisible())
        window()->activateWindow();
    UpdateExpandCollapseButton();
}

bool TVodToolBarPager::IsFloatingRibbonShowing() const
{
    return FMinimizedRibbonWindow && FMinimizedRibbonWindow->Visible() && !FExpanded;
}

bool TVodToolBarPager::FloatingRibbonShowing() const
{
    return IsFloatingRibbonShowing();
}

// ---- Saved state -------------------------------------------------------------------------

void TVodToolBarPager::SaveState()
{
    std::unique_ptr<TCustomIniFile> storage = OpenStateStorage(*FPersistence, IsDesigning());
    if (!storage)
        return;
    const QString section = FPersistence->Section();
    // The key holds the opposite of FExpanded: 1 stands for a collapsed ribbon.
    storage->WriteInteger(section, MinimizedKey, FExpanded ? 0 : 1);
    storage->WriteInteger(section, ShowQATBelowKey, ShowQATBelow() ? 1 : 0);
    TPersistence::CloseStorage(std::move(storage));
}

void TVodToolBarPager::LoadState()
{
    std::unique_ptr<TCustomIniFile> storage = OpenStateStorage(*FPersistence, IsDesigning());
    if (!storage)
        return;
    // The current state is the fallback, so a missing key changes nothing. A stored 0 changes
    // nothing either: loading can collapse the ribbon or move the toolbar below, but does not do
    // the reverse.
    const QString section = FPersistence->Section();
    if (TPersistence::ReadInteger(*storage, section, MinimizedKey, FExpanded ? 0 : 1) > 0)
        Collaps();
    if (TPersistence::ReadInteger(*storage, section, ShowQATBelowKey, ShowQATBelow() ? 1 : 0) > 0)
        SetShowQATBelow(true);
}

void TVodToolBarPager::SaveStateBeforeDestruction()
{
    if (FStateSaved || !FPersistence->Enabled() || IsDesigning())
        return;
    // Set before the save, so there is one attempt even if it fails. With persistence off the flag
    // stays clear, and a later call can still save.
    FStateSaved = true;
    GuardedCall([this] { SaveState(); });
}

// ---- The quick access toolbar below ------------------------------------------------------

bool TVodToolBarPager::ShowQATBelow() const
{
    return FQuickAccessToolBar && FQuickAccessToolBar->Visible() && FQuickAccessToolBar->FullSize();
}

void TVodToolBarPager::SetShowQATBelow(bool Value)
{
    // Compares FullSize and not ShowQATBelow, which is false for a hidden toolbar whatever its
    // mode.
    if (!FQuickAccessToolBar || FQuickAccessToolBar->FullSize() == Value)
        return;
    // A hidden toolbar takes no height yet; QATVisibilityChanged adds it when the toolbar appears.
    if (FQuickAccessToolBar->Visible()) {
        const int qatHeight = GetQATHeight();
        SetHeight(Height() + (Value ? qatHeight : -qatHeight));
    }
    FQuickAccessToolBar->SetFullSize(Value);
    UpdatePagesPosition();
    RelayoutQAT();
    Invalidate();
}

void TVodToolBarPager::QATVisibilityChanged(bool Visible)
{
    if (!FQuickAccessToolBar || !FQuickAccessToolBar->FullSize() || IsDestroying())
        return;
    // The height is moved by a difference, so this must run once for each real change: 150 becomes
    // 124 on hiding a toolbar of 26 and 150 again on showing it.
    const int qatHeight = GetQATHeight();
    SetHeight(Height() + (Visible ? qatHeight : -qatHeight));
    UpdatePagesPosition();
    Invalidate();
}

// ---- The key hook ------------------------------------------------------------------------

void TVodToolBarPager::InstallKeyHook()
{
    // The first pager to get here owns the hook; others leave it alone, and RemoveKeyHook does
    // nothing for them.
    if (KeyHook || IsDesigning() || !qApp)
        return;
    KeyHook = new TRibbonKeyHook(this);
    qApp->installEventFilter(KeyHook);
}

void TVodToolBarPager::RemoveKeyHook()
{
    if (!OwnsKeyHook())
        return;
    if (qApp)
        qApp->removeEventFilter(KeyHook);
    delete std::exchange(KeyHook, nullptr);
}

bool TVodToolBarPager::OwnsKeyHook() const
{
    return KeyHook && KeyHook->Pager() == this;
}

void TVodToolBarPager::HookKeyPress(WORD Key, TShiftState Shift)
{
    // Ctrl must be down while Shift and Alt are up, so Ctrl+Shift+F1 does not toggle the ribbon.
    if (Key != VK_F1 || !(Shift & ssCtrl) || (Shift & (ssShift | ssAlt)))
        return;
    SetExpanded(!FExpanded);
}
