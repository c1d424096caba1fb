// The Office status bar control and its panels.
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/Forms.h"
#include "platform/os/Shell.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodHintInfo.h"

#include <algorithm>
#include <vector>

namespace {

// The constructor starts the timer under this id and the destructor stops it by the same one, so
// both must use this constant. WMTimer does not look at the id it receives.
constexpr unsigned kTimerID = 111;
// Packed version: one byte each for major, minor, release and build.
constexpr quint32 kVersion = (1u << 24) | (7u << 16) | (2u << 8) | 2u;

// Only web and mail addresses go to the shell: anything else (file:, javascript:, custom
// schemes) is the application's business.
bool IsShellAddress(const QString& address)
{
    const QString a = address.trimmed().toLower();
    return a.startsWith(QLatin1String("http://")) || a.startsWith(QLatin1String("https://")) ||
           a.startsWith(QLatin1String("mailto:"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// TVodOfficeStatusPanel
// ---------------------------------------------------------------------------------------

TVodOfficeStatusPanel::TVodOfficeStatusPanel(TCollection* collection)
    : TCollectionItem(nullptr), FProgress(std::make_unique<TProgressStyle>()),
      FTimeFormat(FormatSettings.LongTimeFormat), FDateFormat(FormatSettings.ShortDateFormat),
      FOfficeHint(std::make_unique<TVodHintInfo>())
{
    // The progress style knows nothing of panels, so it reports changes through this callback. The
    // bar is looked up on each call because a panel may have none, as with the temporary copies in
    // FlipChildren.
    FProgress->OnRepaint = [this] {
        if (TVodOfficeStatusBar* bar = Bar())
            bar->InvalidatePanel(Index());
    };
    // Runs when the contents of the animation list change; the link is attached to a list in
    // SetAnimationImages.
    FAnimationChangeLink.OnChange = [this](TObject*) {
        if (TVodOfficeStatusBar* bar = Bar())
            bar->InvalidatePanel(Index());
    };
    // The base class was given no collection, and the panel joins its collection only here, once
    // the progress style, the hint and both callbacks exist. Whatever joining sets off therefore
    // meets a fully built panel.
    SetCollection(collection);
    // Needs the bar, which Bar() can find only after SetCollection. A new panel follows the bar's
    // reading direction from the start.
    ParentBiDiModeChanged();
}

TVodOfficeStatusPanel::~TVodOfficeStatusPanel() = default;

// Finds the bar through the owning collection. The result is null for a panel without a collection
// or in a collection of another class, so each caller tests it before use.
TVodOfficeStatusBar* TVodOfficeStatusPanel::Bar() const
{
    auto* panels = dynamic_cast<TVodOfficeStatusPanels*>(Collection());
    return panels ? panels->StatusBar() : nullptr;
}

// A null item stands for the whole collection. ChangeNotice turns it into PanelsChanged, which
// holds back the repaint during a batch update, while a single item goes to UpdatePanel, which
// repaints at once.
void TVodOfficeStatusPanel::Changed(bool allItems)
{
    if (TCollection* panels = Collection())
        panels->NotifyChange(allItems ? nullptr : this);
}

// UpdateTimedPanels calls this on every tick, so returning early on equal text keeps clock and key
// panels from repainting ten times a second. The same test is why blinking and animation must
// change the text briefly to get a repaint. OnChange is not raised here.
void TVodOfficeStatusPanel::SetText(const QString& value)
{
    if (FText == value)
        return;
    FText = value;
    if (TVodOfficeStatusBar* bar = Bar()) {
        bar->Invalidate();
        // New text may need another width. AutoSizePanels measures every auto-sized panel, not
        // just this one, and sets widths through SetWidth, which does not come back here.
        if (FAutoSize)
            bar->AutoSizePanels();
    }
}

void TVodOfficeStatusPanel::SetStyle(TVodOfficeStatusPanelStyle value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    Changed(false);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    Changed(false);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    Changed(false);
    if (OnChange)
        OnChange();
}

// The width is stored unscaled; GetPanelRect and PaintPanels multiply it by the bar's DPI factor.
// For the stretch panel, and for a last panel that fills the rest of the bar, the laid-out width
// differs from this value.
void TVodOfficeStatusPanel::SetWidth(int value)
{
    if (FWidth == value)
        return;
    FWidth = value;
    // Reported for all items, since a new width moves every panel to the right of this one.
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetAppearanceStyle(TPanelAppearanceStyle value)
{
    if (FAppearanceStyle == value)
        return;
    FAppearanceStyle = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetButton(bool value)
{
    if (FButton == value)
        return;
    FButton = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetHTMLOffsetX(int value)
{
    FHTMLOffsetX = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetHTMLOffsetY(int value)
{
    FHTMLOffsetY = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

// Unlike the setters around it, this one repaints without raising OnChange.
void TVodOfficeStatusPanel::SetVAlignment(TVerticalPanelAlignment value)
{
    if (FVAlignment == value)
        return;
    FVAlignment = value;
    Changed(true);
}

// Copies the values into the panel's own progress object, so the caller keeps its object and the
// repaint callback set in the constructor stays in place. A null value raises the cast error
// described at TProgressStyle::Assign.
void TVodOfficeStatusPanel::SetProgress(const TProgressStyle* value)
{
    FProgress->Assign(value);
    Changed(true);
}

// Switching auto-sizing on measures at once; switching it off keeps the width reached so far.
void TVodOfficeStatusPanel::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (value)
        if (TVodOfficeStatusBar* bar = Bar())
            bar->AutoSizePanels();
}

// Advances by one unit of the range, not by one percent. With Min 0 and Max 1000 it takes ten
// steps to move one percent, and SetPosition repaints only when the rounded percentage changes.
void TVodOfficeStatusPanel::StepIt()
{
    // A full gauge stays full.
    if (FProgress->Position() < FProgress->Max())
        FProgress->SetPosition(FProgress->Position() + 1);
}

void TVodOfficeStatusPanel::SetImageIndex(int value)
{
    FImageIndex = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetAnimationImages(TCustomImageList* value)
{
    if (FAnimationImages == value)
        return;
    // The link has to leave the old list before it joins the new one, or changes in a list that is
    // no longer shown would keep repainting the bar.
    if (FAnimationImages)
        FAnimationImages->UnRegisterChanges(&FAnimationChangeLink);
    FAnimationImages = value;
    if (value) {
        // The panel is a collection item, not a component, so the bar is the one told when the
        // list is destroyed. Its Notification then walks the panels and clears the pointers to
        // that list.
        value->RegisterChanges(&FAnimationChangeLink);
        if (TVodOfficeStatusBar* bar = Bar())
            value->FreeNotification(bar);
    }
    Changed(true);
}

// Negative delays are ignored, which keeps the divisor AnimationDelay + 1 in UpdateTimedPanels at
// 1 or more; a delay of -1 would divide by zero there.
void TVodOfficeStatusPanel::SetAnimationDelay(int value)
{
    if (value >= 0)
        FAnimationDelay = value;
}

// Decides only which frame is drawn: the current one, or frame 0 when off. The timer goes on
// counting frames either way, so switching back on resumes at whatever frame the count has
// reached.
void TVodOfficeStatusPanel::SetAnimated(bool value)
{
    FAnimated = value;
    Changed(true);
}

void TVodOfficeStatusPanel::SetTimeFormat(const QString& value)
{
    FTimeFormat = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetDateFormat(const QString& value)
{
    FDateFormat = value;
    Changed(true);
    if (OnChange)
        OnChange();
}

void TVodOfficeStatusPanel::SetOfficeHint(const TVodHintInfo* value) { FOfficeHint->Assign(value); }

void TVodOfficeStatusPanel::SetBiDiMode(TBiDiMode value)
{
    if (FBiDiMode == value)
        return;
    FBiDiMode = value;
    // Setting a mode explicitly ends following the bar, so later changes of the bar's mode leave
    // this panel alone.
    FParentBiDiMode = false;
    Changed(false);
}

// Switching on takes the bar's present mode immediately; switching off keeps the mode the panel
// has now.
void TVodOfficeStatusPanel::SetParentBiDiMode(bool value)
{
    if (FParentBiDiMode == value)
        return;
    FParentBiDiMode = value;
    ParentBiDiModeChanged();
}

// Called by the constructor, by SetParentBiDiMode and by the bar whenever its own mode changes. It
// writes the field directly, because SetBiDiMode would clear the very flag that makes the panel
// follow the bar.
void TVodOfficeStatusPanel::ParentBiDiModeChanged()
{
    if (!FParentBiDiMode)
        return;
    if (TVodOfficeStatusBar* bar = Bar())
        FBiDiMode = bar->BiDiMode();
}

bool TVodOfficeStatusPanel::UseRightToLeftAlignment() const
{
    // Both conditions are needed: on a left-to-right system a panel set to bdRightToLeft still
    // aligns as usual.
    return SysLocaleRightToLeft() && FBiDiMode == bdRightToLeft;
}

bool TVodOfficeStatusPanel::UseRightToLeftReading() const
{
    // Wider than the alignment test: the two modes that only affect reading order count here as
    // well, again only on a right-to-left system.
    return SysLocaleRightToLeft() && FBiDiMode != bdLeftToRight;
}

// Only a negative index raises. An index past the end gives -1, which DrawImage skips, so a caller
// may ask for slots that were never set.
int TVodOfficeStatusPanel::GetImageIndexes(int index) const
{
    if (index < 0)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (index >= FImageIndexes.size())
        return -1;
    return StrToInt(FImageIndexes.at(index));
}

// Fills the gap before a far index with -1. Setting index 3 to 7 on an empty list stores -1, -1,
// -1, 7. Nobody is notified, so the new picture appears with the next paint.
void TVodOfficeStatusPanel::SetImageIndexes(int index, int value)
{
    if (index < 0)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    while (index >= FImageIndexes.size())
        FImageIndexes << QStringLiteral("-1");
    FImageIndexes[index] = QString::number(value);
}

void TVodOfficeStatusPanel::ClearImageIndexes() { FImageIndexes.clear(); }

// A panel without a bar gets the same rectangle of -1 values that GetPanelRect returns for an
// invalid index.
TRect TVodOfficeStatusPanel::Rect() const
{
    TVodOfficeStatusBar* bar = Bar();
    return bar ? bar->GetPanelRect(Index()) : TRect{-1, -1, -1, -1};
}

QString TVodOfficeStatusPanel::DisplayName() const
{
    return FText.isEmpty() ? TCollectionItem::DisplayName() : FText;
}

// Copies through the setters, so a panel that sits on a bar repaints and re-measures as it goes.
// Properties not listed below, such as Button, Enabled, ImageIndex and the HTML offsets, keep the
// target's values. Another kind of source is left to the base class.
void TVodOfficeStatusPanel::Assign(const TPersistent* source)
{
    const auto* o = dynamic_cast<const TVodOfficeStatusPanel*>(source);
    if (!o) {
        TCollectionItem::Assign(source);
        return;
    }
    SetText(o->FText);
    SetWidth(o->FWidth);
    SetAlignment(o->FAlignment);
    SetStyle(o->FStyle);
    SetDateFormat(o->FDateFormat);
    SetTimeFormat(o->FTimeFormat);
    // Copies the contents; each panel keeps its own progress and hint objects, so source and
    // target stay independent.
    SetProgress(o->FProgress.get());
    SetOfficeHint(o->FOfficeHint.get());
    SetAppearanceStyle(o->FAppearanceStyle);
    SetAutoSize(o->FAutoSize);
    SetMinWidth(o->FMinWidth);
    SetVAlignment(o->FVAlignment);
    SetPanelTag(o->FTag);
}

TVodOfficeStatusPanels::TVodOfficeStatusPanels(TVodOfficeStatusBar* bar)
    : TCollection(bar, QStringLiteral("TVodOfficeStatusPanel"),
                  [](TCollection* c) { return new TVodOfficeStatusPanel(c); }),
      FStatusBar(bar)
{
}

// The item's index is passed on, but the bar repaints as a whole in both branches. They differ in
// that PanelsChanged waits for the end of a batch update.
void TVodOfficeStatusPanels::ChangeNotice(TCollectionItem* item)
{
    if (item)
        FStatusBar->UpdatePanel(item->Index());
    else
        FStatusBar->PanelsChanged();
}

// Stands in as the hint's control in CMHintShow. Its hint object is a scratch copy filled for each
// hint, so anchor texts can be put into it without touching a panel's own hint.
TDummyHintControl::TDummyHintControl(TComponent* owner)
    : TControl(owner), FOfficeHint(std::make_unique<TVodHintInfo>())
{
}

TDummyHintControl::~TDummyHintControl() = default;

void TDummyHintControl::SetOfficeHint(const TVodHintInfo* value) { FOfficeHint->Assign(value); }

// ---------------------------------------------------------------------------------------
// TVodOfficeStatusBar
// ---------------------------------------------------------------------------------------

TVodOfficeStatusBar::TVodOfficeStatusBar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csAcceptsControls);
    // The bar owns this styler for its whole life, so there is a set of colours to fall back on
    // whenever no external styler is assigned. Drawing reads only FCurrentOfficeStatusBarStyler,
    // which points to one or the other.
    FInternalOfficeStatusBarStyler = new TCustomVodOfficeStatusBarStyler(this);
    FInternalOfficeStatusBarStyler->SetName(QStringLiteral("InternalStyler"));
    FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
    FCurrentOfficeStatusBarStyler->AddControl(this);
    SetColor(clBtnFace);
    // An odd height, as Loaded also enforces for heights read from a form.
    SetHeight(19);
    SetAlign(alBottom);
    FPanels = std::make_unique<TVodOfficeStatusPanels>(this);
    SetParentFont(false);
    // Both functions are members so that an application can replace how links are opened and how
    // lock keys are read. The lowest bit of GetKeyState is the toggle state of a key such as Num
    // Lock, not whether it is held down.
    ShellOpener = [](const QString& address) { return ShellOpen(address); };
    KeyToggled = [](int virtualKey) { return (GetKeyState(virtualKey) & 1) != 0; };
    FDummyHintControl = new TDummyHintControl(this);
    FDummyHintControl->SetVisible(false);
    // Ticks every 100 milliseconds and drives clocks, key states, blinking and animations, all in
    // UpdateTimedPanels.
    SetTimer(kTimerID, 100);
    FImageChangeLink.OnChange = [this](TObject*) { Invalidate(); };
    FDisabledImageChangeLink.OnChange = [this](TObject*) { Invalidate(); };
    // Applies only to a bar newly placed in the designer, which takes the form's style. While the
    // owner is loading, the style comes from the stored properties and must not be overwritten.
    if (IsDesigning() && !(owner && owner->IsLoading()))
        SetUIStyle(FindFormStyle(owner, tsOffice2019White));
}

TVodOfficeStatusBar::~TVodOfficeStatusBar()
{
    // The timer goes first, so that no tick can reach the panels while they are being destroyed.
    KillTimer(kTimerID);
    // Leaves FPanels null. Notification can still arrive while owned components are destroyed
    // below, and it tests for this.
    FPanels.reset();
    if (FOfficeStatusBarStyler) {
        // An exception leaving a destructor would end the program, so a failure while leaving the
        // external styler is swallowed and the rest of the cleanup still runs.
        try {
            FOfficeStatusBarStyler->RemoveControl(this);
        } catch (...) {
        }
    }
    // Must come before DestroyComponents, which destroys this styler.
    FInternalOfficeStatusBarStyler->RemoveControl(this);
    // Destroys the owned styler and hint control while this object is still a status bar. Inside
    // the base destructor, virtual calls such as Notification would no longer reach the overrides
    // of this class.
    DestroyComponents();
}

void TVodOfficeStatusBar::SetSimplePanel(bool value)
{
    if (FSimplePanel == value)
        return;
    FSimplePanel = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetSimpleText(const QString& value)
{
    if (FSimpleText == value)
        return;
    FSimpleText = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetShowSplitter(bool value)
{
    if (FShowSplitter == value)
        return;
    FShowSplitter = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetSizeGrip(bool value)
{
    if (FSizeGrip == value)
        return;
    FSizeGrip = value;
    Invalidate();
}

// -1 means no stretch panel. An index without a panel behind it is ignored and the old value
// stays, so the panels must exist before this is set.
void TVodOfficeStatusBar::SetStretchPanel(int value)
{
    if (value < -1 || value >= PanelCount())
        return;
    FStretchPanel = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetAntiAlias(TAntiAlias value)
{
    FAntiAlias = value;
    Invalidate();
}

void TVodOfficeStatusBar::SetImages(TCustomImageList* value)
{
    if (FImages == value)
        return;
    HoldImageList(this, FImages, FImageChangeLink, value);
    Invalidate();
}

void TVodOfficeStatusBar::SetDisabledImages(TCustomImageList* value)
{
    if (FDisabledImages == value)
        return;
    HoldImageList(this, FDisabledImages, FDisabledImageChangeLink, value);
    Invalidate();
}

// Switching off keeps the font currently in use; only later changes of the system font are no
// longer followed.
void TVodOfficeStatusBar::SetUseSystemFont(bool value)
{
    FUseSystemFont = value;
    if (value) {
        // The parent's font and the system font exclude each other. With ParentFont left on, the
        // next CMParentFontChanged would clear FUseSystemFont again.
        SetParentFont(false);
        ApplySystemFont();
    }
}

void TVodOfficeStatusBar::ApplySystemFont()
{
    // Does nothing while loading, since stored properties may still arrive; Loaded calls this
    // again once they are complete.
    if (FUseSystemFont && !IsLoading() && Screen)
        SetFont(Screen->HintFont());
}

void TVodOfficeStatusBar::CMParentFontChanged(TMessage& message)
{
    TCustomControl::CMParentFontChanged(message);
    // ParentFont was switched on, so the bar stops following the system font; otherwise the next
    // system change would replace the inherited font.
    if (ParentFont())
        FUseSystemFont = false;
}

// Follows changes of the system font at run time. Besides the font message it accepts a settings
// change that names the window metrics, or one that names no particular setting (WParam 0).
void TVodOfficeStatusBar::DefaultHandler(TMessage& message)
{
    TCustomControl::DefaultHandler(message);
    constexpr quintptr SPI_SETNONCLIENTMETRICS = 42;
    if (message.Msg == CM_SYSFONTCHANGED
        || (message.Msg == CM_WININICHANGE && (message.WParam == 0 || message.WParam == SPI_SETNONCLIENTMETRICS)))
        ApplySystemFont();
}

void TVodOfficeStatusBar::SetBiDiMode(TBiDiMode value)
{
    if (FBiDiMode == value)
        return;
    FBiDiMode = value;
    FParentBiDiMode = false;
    // Only panels that still follow their parent take the new mode; the others ignore the call.
    for (int i = 0; i < PanelCount(); ++i)
        FPanels->GetItem(i)->ParentBiDiModeChanged();
    Invalidate();
}

void TVodOfficeStatusBar::SetParentBiDiMode(bool value)
{
    if (FParentBiDiMode == value)
        return;
    if (value) {
        SetBiDiMode(bdLeftToRight);
        // Set after the call above, because SetBiDiMode clears this flag whenever it changes the
        // mode.
        FParentBiDiMode = true;
    } else {
        FParentBiDiMode = false;
    }
}

bool TVodOfficeStatusBar::UseRightToLeftAlignment() const
{
    return SysLocaleRightToLeft() && FBiDiMode == bdRightToLeft;
}

// Mirrors the bar by reversing the order of the panel contents; the panel objects keep their
// places. Only what TVodOfficeStatusPanel::Assign copies changes places.
void TVodOfficeStatusBar::FlipChildren(bool /*AllLevels*/)
{
    const int count = PanelCount();
    if (FSimplePanel || count == 0 || IsDestroying())
        return;
    int a = ClientWidth();
    // What remains of the client width is the space shown for the last panel. With a client width
    // of 300 and widths 50, 60 and 70, a is 300 - 50 - 60 = 190 and b is 50.
    for (int i = 0; i < count - 1; ++i)
        a -= FPanels->GetItem(i)->Width();
    const int b = FPanels->GetItem(0)->Width();
    // The contents are copied out first, because writing the reversed order in place would
    // overwrite panels that are still to be read. The copies have no collection, so filling them
    // causes no repaint and no measuring.
    std::vector<std::unique_ptr<TVodOfficeStatusPanel>> copies;
    for (int i = 0; i < count; ++i) {
        copies.push_back(std::make_unique<TVodOfficeStatusPanel>(nullptr));
        copies.back()->Assign(FPanels->GetItem(i));
    }
    for (int i = 0; i < count; ++i)
        FPanels->GetItem(i)->Assign(copies[count - 1 - i].get());
    if (count > 1) {
        // The former last panel now stands first and needs the width it really filled, not its
        // stored one. In the example the widths become 190, 60, 50: the mirror image of what was
        // visible.
        FPanels->GetItem(count - 1)->SetWidth(b);
        FPanels->GetItem(0)->SetWidth(a);
    }
}

QString TVodOfficeStatusBar::Version() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(kVersion >> 24)
        .arg((kVersion >> 16) & 0xFF)
        .arg((kVersion >> 8) & 0xFF)
        .arg(kVersion & 0xFF);
}

// Gives the bar a flat look. The tones are written into the current styler, so with an external
// styler assigned they reach everything that draws with it, not just this bar.
void TVodOfficeStatusBar::SetColorTones(const TColorTones& ATones)
{
    // The flag changes drawing in several places: no outer frame, a plain line instead of the
    // shaded splitter, no highlight on the size grip, and no resizing through WMNCHitTest.
    FMetro = !ColorTonesUnset(ATones);
    TCustomVodOfficeStatusBarStyler* s = FCurrentOfficeStatusBarStyler;
    s->SetBorderColor(ATones.Background.BorderColor);
    // Light panels take the background tone and dark panels the foreground tone; the hot and
    // pressed colours are the same for both.
    for (TVistaBackground* a : {s->PanelAppearanceLight(), s->PanelAppearanceDark()}) {
        const TColorTone& tone = a == s->PanelAppearanceLight() ? ATones.Background : ATones.Foreground;
        a->SetBorderColor(clNone);
        // One brush colour in all four places makes the two-part gradient come out as a plain
        // fill, so the drawing code needs no separate flat path.
        a->SetColor(tone.BrushColor);
        a->SetColorTo(tone.BrushColor);
        a->SetColorMirror(tone.BrushColor);
        a->SetColorMirrorTo(tone.BrushColor);
        a->SetTextColor(tone.TextColor);
        a->SetTextColorHot(ATones.Hover.TextColor);
        a->SetTextColorDown(ATones.Selected.TextColor);
        a->SetColorHot(ATones.Hover.BrushColor);
        a->SetColorHotTo(ATones.Hover.BrushColor);
        a->SetColorMirrorHot(ATones.Hover.BrushColor);
        a->SetColorMirrorHotTo(ATones.Hover.BrushColor);
        a->SetBorderColorHot(ATones.Hover.BorderColor);
        a->SetColorDown(ATones.Selected.BrushColor);
        a->SetColorDownTo(ATones.Selected.BrushColor);
        a->SetColorMirrorDown(ATones.Selected.BrushColor);
        a->SetColorMirrorDownTo(ATones.Selected.BrushColor);
        a->SetBorderColorDown(ATones.Selected.BorderColor);
    }
    Invalidate();
}

void TVodOfficeStatusBar::SetStyler(TCustomVodOfficeStatusBarStyler* value)
{
    // Only a repeated external styler returns here. Passing null again runs on and attaches the
    // bar to the internal styler anew.
    if (value == FOfficeStatusBarStyler && value)
        return;
    // The bar leaves the styler it is attached to before joining the next, so it is registered
    // with one styler at a time.
    if (FOfficeStatusBarStyler)
        FOfficeStatusBarStyler->RemoveControl(this);
    else
        FInternalOfficeStatusBarStyler->RemoveControl(this);
    FOfficeStatusBarStyler = value;
    // Makes the styler report its destruction to Notification, which then falls back to the
    // internal one.
    if (value)
        value->FreeNotification(this);
    FCurrentOfficeStatusBarStyler = value ? value : FInternalOfficeStatusBarStyler;
    FCurrentOfficeStatusBarStyler->AddControl(this);
    Invalidate();
}

void TVodOfficeStatusBar::SetPictureContainer(TPictureContainer* value)
{
    FPictureContainer = value;
    if (value)
        value->FreeNotification(this);
}

// Drops pointers to components the bar uses but does not own. Each one must be cleared here before
// the component is gone, or the next paint would use a destroyed object.
void TVodOfficeStatusBar::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component && component == FPictureContainer)
        FPictureContainer = nullptr;
    if (operation == opRemove && component) {
        bool repaint = false;
        if (component == FImages) {
            FImages = nullptr;
            repaint = true;
        }
        if (component == FDisabledImages) {
            FDisabledImages = nullptr;
            repaint = true;
        }
        // FPanels is null once the destructor has released the panels. The same list may serve
        // several panels, so the loop does not stop at the first match.
        for (int i = 0; FPanels && i < FPanels->Count(); ++i) {
            TVodOfficeStatusPanel* panel = FPanels->GetItem(i);
            if (panel->FAnimationImages == component) {
                panel->FAnimationImages = nullptr;
                panel->FAnimationIndex = 0;
                repaint = true;
            }
        }
        if (repaint && !IsDestroying())
            Invalidate();
    }
    // From here on the component being removed is the external styler. Unlike SetStyler, this path
    // does not call RemoveControl, because that styler is already being destroyed.
    if (operation != opRemove || IsDestroying() || component != FOfficeStatusBarStyler || !component)
        return;
    FOfficeStatusBarStyler = nullptr;
    FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
    FCurrentOfficeStatusBarStyler->AddControl(this);
    // Works only now that FOfficeStatusBarStyler is null, since SetComponentStyle does nothing
    // while an external styler is set. It brings the internal styler to the style remembered in
    // FVodStyle.
    SetComponentStyle(FVodStyle);
    Invalidate();
}

void TVodOfficeStatusBar::RemoveStyler() { SetStyler(nullptr); }

void TVodOfficeStatusBar::SetUIStyle(TVodStyle value)
{
    // Stored here as well because the call below returns early while an external styler is
    // assigned. The style is thus kept and takes effect when that styler is destroyed.
    FVodStyle = value;
    SetComponentStyle(value);
}

void TVodOfficeStatusBar::SetComponentStyle(TVodStyle AStyle)
{
    SetComponentStyleAndAppColor(AStyle, clNone);
}

void TVodOfficeStatusBar::SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor)
{
    // An external styler decides the colours, so a style must not change anything until it is
    // gone.
    if (FOfficeStatusBarStyler)
        return;
    FVodStyle = AStyle;
    if (AStyle == tsCustom)
        return;
    // The style's colours are worked out in a short-lived styler and copied over. The internal
    // styler object stays the same, and so does the bar's registration with it.
    TVodOfficeStatusBarOfficeStyler temporary(nullptr);
    temporary.SetComponentStyleAndAppColor(AStyle, AppColor);
    FInternalOfficeStatusBarStyler->Assign(&temporary);
    Invalidate();
}

float TVodOfficeStatusBar::DpiFactor() const
{
    return ControlDPIScale(const_cast<TVodOfficeStatusBar*>(this), Canvas());
}

// Adds up the scaled widths of all panels but the stretch panel. Each width is rounded on its own,
// just as the layout does it: at a factor of 1.5 two panels of 25 take 38 + 38 = 76 pixels, not
// 75.
int TVodOfficeStatusBar::FixedPanelsWidth(float f) const
{
    int o = 0;
    for (int i = 0; i < PanelCount(); ++i)
        if (i != FStretchPanel)
            o += int(Round(f * FPanels->GetItem(i)->Width()));
    return o;
}

// Lays the panels out from the left until it reaches the wanted one. With a bar 400 wide, widths
// 50, 60 and 70 and panel 1 stretched, o is 120: panel 0 spans 0 to 50, panel 1 ends at 400 - 120
// + 50 = 330 and panel 2 at 399. When the bar is too narrow, the stretch or last panel becomes
// empty rather than negative.
TRect TVodOfficeStatusBar::GetPanelRect(int index) const
{
    if (index < 0 || index >= PanelCount())
        return TRect{-1, -1, -1, -1};
    const float f = DpiFactor();
    const int o = FixedPanelsWidth(f);
    int x = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        const int left = x;
        int right;
        if (i == FStretchPanel)
            right = std::max(Width() - o + x, x);
        else if (i == PanelCount() - 1)
            right = std::max(Width() - 1, x);
        else
            right = x + int(Round(f * FPanels->GetItem(i)->Width()));
        x = right;
        if (i == index)
            return TRect{left, 1, right, Height() - 1};
    }
    return TRect{-1, -1, -1, -1};
}

// Looks at x only. Neighbouring rectangles share an edge and both edges count, so x = 50 between
// panels 0 to 50 and 50 to 110 gives the left one. Returns -1 when no panel is hit.
int TVodOfficeStatusBar::GetPanel(int x) const
{
    for (int i = 0; i < PanelCount(); ++i) {
        const TRect r = GetPanelRect(i);
        if (x >= r.Left && x <= r.Right)
            return i;
    }
    return -1;
}

void TVodOfficeStatusBar::UpdatePanel(int /*index*/) { Invalidate(); }

void TVodOfficeStatusBar::InvalidatePanel(int /*index*/) { Invalidate(); }

void TVodOfficeStatusBar::PanelsChanged()
{
    // FPanels is still null while the constructor is building the collection. Within a batch
    // update the repaint waits until the count is back to zero.
    if (!FPanels || FPanels->UpdateCount() == 0)
        Invalidate();
}

// The grip needs a form as direct parent, because dragging it resizes that form. A form with a
// TVodToolBarPager on it counts as resizable whatever its border style is.
bool TVodOfficeStatusBar::CanShowSizeGrip() const
{
    auto* form = dynamic_cast<TCustomForm*>(Parent());
    if (!form)
        return false;
    for (int i = 0; i < form->ControlCount(); ++i)
        if (form->Controls(i)->ClassName() == QLatin1String("TVodToolBarPager"))
            return true;
    return form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin;
}

bool TVodOfficeStatusBar::IsSizeGripVisible() const
{
    if (!FSizeGrip || !CanShowSizeGrip())
        return false;
    // The plain cast relies on CanShowSizeGrip having just established that the parent is a form.
    auto* form = static_cast<TCustomForm*>(Parent());
    return form->WindowState() != wsMaximized;
}

void TVodOfficeStatusBar::Loaded()
{
    TCustomControl::Loaded();
    // Kept for MouseMove, which leaves the hand cursor alone if the bar was designed with it.
    FOldCursor = Cursor();
    if (dynamic_cast<TForm*>(Parent()) && Screen) {
        // Panel widths are stored at 96 dots per inch.
        const float factor = float(Screen->PixelsPerInch()) / 96.0f;
        for (int i = 0; i < PanelCount(); ++i) {
            TVodOfficeStatusPanel* p = FPanels->GetItem(i);
            // At 144 dots per inch the factor is 1.5, so a stored width of 50 becomes 75. The
            // scaling depends on the parent being a TForm; under another parent the widths stay as
            // stored.
            p->SetWidth(int(Round(double(float(p->Width()) * factor))));
        }
    }
    if (Height() % 2 == 0)
        SetHeight(Height() + 1);
    // Texts and font come before the measuring, since AutoSizePanels must see the time, date and
    // key texts in the font they will be drawn with.
    UpdateTimedPanels();
    ApplySystemFont();
    AutoSizePanels();
}

void TVodOfficeStatusBar::WMTimer(unsigned /*id*/)
{
    UpdateTimedPanels();
    // The count runs from 0 to 10 and starts over, a cycle of 11 ticks or about 1.1 seconds. It is
    // raised after the panels are updated, so a repaint requested by this tick already sees the
    // next value.
    ++FTimerCount;
    if (FTimerCount > 10)
        FTimerCount = 0;
}

void TVodOfficeStatusBar::UpdateTimedPanels()
{
    if (IsDestroying())
        return;
    // A key that is off gives an empty text, as does a missing KeyToggled function.
    auto keyText = [this](int virtualKey, const char* text) {
        return KeyToggled && KeyToggled(virtualKey) ? QString::fromLatin1(text) : QString();
    };
    for (int i = 0; i < PanelCount(); ++i) {
        TVodOfficeStatusPanel* p = FPanels->GetItem(i);
        switch (p->Style()) {
        case psHTML:
            // Drawing shows the blink state as FTimerCount > 5. Updates at 5 and 10 repaint with
            // the counts 6 and 0, exactly the two moments when that state flips, so the panel is
            // not repainted in between.
            if (p->Text().toUpper().contains(QLatin1String("<BLINK")) && (FTimerCount == 5 || FTimerCount == 10)) {
                const QString saved = p->Text();
                // SetText ignores a text equal to the present one, so clearing and restoring it is
                // what forces the repaint.
                p->SetText(QString());
                p->SetText(saved);
            }
            break;
        case psTime: p->SetText(FormatDateTime(p->TimeFormat(), Now())); break;
        case psDate: p->SetText(FormatDateTime(p->DateFormat(), Now())); break;
        case psNumLock: p->SetText(keyText(VK_NUMLOCK, "NUM")); break;
        case psCapsLock: p->SetText(keyText(VK_CAPITAL, "CAP")); break;
        case psScrollLock: p->SetText(keyText(VK_SCROLL, "SCRL")); break;
        case psAnimation:
            // A delay of 0 steps on every tick; a delay of 2 steps at the counts 0, 3, 6 and 9.
            // Because the count starts over after 10, any delay from 10 upwards steps once per
            // cycle, at count 0.
            if (p->AnimationImages() && FTimerCount % (p->AnimationDelay() + 1) == 0) {
                ++p->FAnimationIndex;
                // Going back to 0 here also keeps the index at 0 for an empty list.
                if (p->FAnimationIndex >= p->AnimationImages()->Count())
                    p->FAnimationIndex = 0;
                const QString saved = p->Text();
                // A placeholder is used instead of an empty text because animation panels often
                // have no text, and setting an empty text on them would change nothing and repaint
                // nothing.
                p->SetText(QStringLiteral("*"));
                p->SetText(saved);
            }
            break;
        default: break;
        }
    }
}

// Sets the width of each auto-sized panel from its content, never below its MinWidth. Widths go
// through SetWidth, so an unchanged result costs no repaint.
void TVodOfficeStatusBar::AutoSizePanels()
{
    // Measuring has to use the bar's font, since the canvas may still hold the style of the panel
    // painted last.
    Canvas()->SetFont(Font());
    for (int i = 0; i < PanelCount(); ++i) {
        TVodOfficeStatusPanel* p = FPanels->GetItem(i);
        if (!p->AutoSize())
            continue;
        if (p->Style() == psHTML) {
            QString href, plain, title;
            int xs = 0, ys = 0, count = 0, hit = 0;
            TRect hr;
            // A measuring pass: nothing is drawn and xs receives the width of the laid-out markup.
            // The area is 1000 wide, so text wraps only beyond that.
            DrawHTMLText(Canvas(), p->Text(), TRect{0, 0, 1000, 100}, FImages, 0, 0, -1, -1, 1, true, false, false,
                         false, FTimerCount > 5, false, true, FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080,
                         href, plain, title, xs, ys, count, hit, hr, nullptr, FPictureContainer, 0, bdLeftToRight,
                         clHighlight, clHighlightText, 0, -1.0f);
            p->SetWidth(std::max(p->MinWidth(), xs + 10));
            continue;
        }
        QString t;
        int extra = 0;
        switch (p->Style()) {
        case psText:
        case psTime:
        case psDate: t = p->Text(); break;
        // Key panels are as wide as their text when the key is on, whatever its state now.
        case psNumLock: t = QStringLiteral("NUM"); break;
        case psCapsLock: t = QStringLiteral("CAP"); break;
        case psScrollLock: t = QStringLiteral("SCRL"); break;
        case psImage:
            t = p->Text();
            if (FImages && p->ImageIndex() >= 0)
                extra = FImages->Width();
            break;
        default: break;
        }
        // Without text to measure the panel keeps its width. This also covers the styles that set
        // no text above, such as progress, owner-drawn and animation panels.
        if (t.isEmpty())
            continue;
        TRect measured;
        DrawPanelText(Canvas(), p->Alignment(), DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, TRect{0, 0, 1000, 100},
                      t, Canvas()->Font(), Enabled(), false, FAntiAlias, true, measured);
        // For a text 40 wide beside a 16-pixel picture this gives 40 + 16 + 12 = 68, the 12 being
        // room around the content.
        int w = std::max(p->MinWidth(), measured.Right - measured.Left + extra + 12);
        // The last panel gets extra room because DrawPanel cuts 15 pixels from it for the size
        // grip.
        if (FSizeGrip && i == PanelCount() - 1)
            w += 16;
        p->SetWidth(w);
    }
}

// The order matters: the panels fill the whole bar first, then the grip and the frame are drawn
// over them.
void TVodOfficeStatusBar::Paint()
{
    PaintPanels();
    if (IsSizeGripVisible())
        DrawSizeGrip(Width() - 3 - 15, Height() - 1);
    TCanvas* c = Canvas();
    const TColor border = FCurrentOfficeStatusBarStyler->BorderColor();
    if (!FMetro) {
        c->Pen()->SetColor(border);
        c->MoveTo(0, 0);
        c->LineTo(0, Height() - 1);
        c->LineTo(Width() - 1, Height() - 1);
        c->LineTo(Width() - 1, 0);
        // The top edge is drawn lighter than the other three: four fifths border colour and one
        // fifth white, so a black border gives 0x333333.
        c->Pen()->SetColor(MixPanelColors(border, 0xFFFFFF, 80));
        c->MoveTo(0, 0);
        c->LineTo(Width(), 0);
    }
    // An external styler's border colour replaces the lighter top edge, and in the flat look it is
    // the only frame line drawn.
    if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone) {
        c->Pen()->SetColor(FOfficeStatusBarStyler->BorderColor());
        c->MoveTo(0, 0);
        c->LineTo(Width(), 0);
    }
}

void TVodOfficeStatusBar::PaintPanels()
{
    if (FSimplePanel) {
        DrawSimpleText();
        return;
    }
    // The same walk from left to right as in GetPanelRect, which the mouse code relies on. Change
    // both together, or clicks and hints will go to a different panel than the one drawn there.
    const float f = DpiFactor();
    const int o = FixedPanelsWidth(f);
    int x = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        TRect r{x, 0, 0, Height() - 1};
        if (i == FStretchPanel) {
            r.Right = std::max(Width() - o + x, x);
            x += r.Right - r.Left;
        } else if (i == PanelCount() - 1 && FStretchPanel == -1) {
            // The last panel fills the rest of the bar only when there is no stretch panel;
            // otherwise the stretch panel has already taken the spare space.
            r.Right = std::max(Width(), x);
            x = r.Right;
        } else {
            r.Right = x + int(Round(f * FPanels->GetItem(i)->Width()));
            x = r.Right;
        }
        // Column 0 belongs to the frame that Paint draws afterwards.
        if (r.Left == 0)
            r.Left = 1;
        if (r.Right == Width() - 1)
            r.Right = Width() - 2;
        DrawPanel(FPanels->GetItem(i), r);
    }
}

void TVodOfficeStatusBar::DrawSimpleText()
{
    TCanvas* c = Canvas();
    const TVistaBackground* light = FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
    DrawVistaGradient(c, TRect{0, 0, Width(), Height()}, light->Color(), light->ColorTo(), light->ColorMirror(),
                      light->ColorMirrorTo(), clNone);
    c->Font()->SetColor(light->TextColor());
    // A clear brush lets the gradient show through behind the text.
    c->Brush()->SetStyle(bsClear);
    DrawSimpleHTML(SimpleTextRect(TRect {2, 2, Width() - 1, Height() - 1}), false);
}

// Draws the simple text or, with checkOnly, just lays it out; either way it returns the width
// used. Measuring and drawing share this one call, so both use the same settings.
int TVodOfficeStatusBar::DrawSimpleHTML(const TRect& rect, bool checkOnly)
{
    QString href, plain, title;
    int xs = 0, ys = 0, count = 0, hit = 0;
    TRect hr;
    DrawHTMLText(Canvas(), FSimpleText, rect, FImages, 0, 0, -1, -1, 1, checkOnly, false, false, false,
                 FTimerCount > 5, FURLStyle == usNone, false, FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080,
                 href, plain, title, xs, ys, count, hit, hr, nullptr, FPictureContainer, 0, FBiDiMode, clHighlight,
                 clHighlightText, 0, -1.0f);
    return xs;
}

// For right-to-left bars the text is measured and its left edge moved so that it ends near the
// right border. With a width of 400, a visible grip and a text 100 wide, Left is 400 - 3 - 15 -
// 100 = 282. AnchorAt uses this too, so links are found where they are drawn.
TRect TVodOfficeStatusBar::SimpleTextRect(TRect rect)
{
    if (FBiDiMode == bdRightToLeft)
        rect.Left = Width() - 3 - (IsSizeGripVisible() ? 15 : 0) - DrawSimpleHTML(rect, true);
    return rect;
}

void TVodOfficeStatusBar::DrawSizeGrip(int L, int B)
{
    TCanvas* c = Canvas();
    // Callers count upwards from the bottom edge, so y2 is the smaller value and is passed as the
    // top. Pen and brush share one colour, which makes the dot a solid block.
    auto dot = [c](int x1, int y1, int x2, int y2, TColor color) {
        c->Pen()->SetColor(color);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(color);
        c->Rectangle(x1, y2, x2, y1);
    };
    // Distances of the six dots from the left and from the bottom. They form a triangle in the
    // corner: three dots in the bottom row, two above them and one on top.
    static const int offsets[6][2] = {{5, 2}, {9, 2}, {13, 2}, {13, 6}, {13, 10}, {9, 6}};
    if (!FMetro) {
        // The light dots come first and the border-coloured ones cover them one pixel further left
        // and up, leaving a bright rim at the lower right. In the flat look only the second set is
        // drawn.
        const TColor light = MixPanelColors(FCurrentOfficeStatusBarStyler->PanelAppearanceDark()->Color(), 0xFFFFFF, 50);
        for (const auto& d : offsets)
            dot(L + d[0], B - d[1], L + d[0] + 2, B - d[1] - 2, light);
    }
    for (const auto& d : offsets)
        dot(L + d[0] - 1, B - d[1] - 1, L + d[0] + 1, B - d[1] - 3, FCurrentOfficeStatusBarStyler->BorderColor());
}

void TVodOfficeStatusBar::DrawPanelBackground(TVodOfficeStatusPanel* panel, const TRect& q)
{
    const TVistaBackground* a = panel->AppearanceStyle() == psDark
                                    ? FCurrentOfficeStatusBarStyler->PanelAppearanceDark()
                                    : FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
    const int index = panel->Index();
    // Only button panels show states, and a pressed panel is drawn as pressed even when the mouse
    // is over it too.
    const bool down = panel->Button() && index == FDownPanelIndex;
    const bool hot = panel->Button() && index == FHotPanelIndex;
    TRect g = q;
    // Keeps two columns free for the splitter lines; the first panel has no splitter before it.
    if (index > 0 && FShowSplitter)
        g.Left += 2;
    if (down)
        DrawVistaGradient(Canvas(), g, a->ColorDown(), a->ColorDownTo(), a->ColorMirrorDown(),
                          a->ColorMirrorDownTo(), a->BorderColorDown());
    else if (hot)
        DrawVistaGradient(Canvas(), g, a->ColorHot(), a->ColorHotTo(), a->ColorMirrorHot(), a->ColorMirrorHotTo(),
                          a->BorderColorHot());
    else
        DrawVistaGradient(Canvas(), g, a->Color(), a->ColorTo(), a->ColorMirror(), a->ColorMirrorTo(),
                          a->BorderColor());
    // The splitter is two one-pixel columns, each shaded in an upper and a lower half meeting at
    // M. The left column is darkest in the middle, where it reaches the panel colour; the right
    // one is brightest there, with 90 percent white.
    if (index > 0 && FShowSplitter && !FMetro) {
        const TColor c = a->ColorTo();
        const int L = q.Left, M = q.Top + (q.Bottom - q.Top) / 2;
        const TColor k1 = MixPanelColors(c, 0xFFFFFF, 70), k2 = MixPanelColors(c, 0xFFFFFF, 10),
                     k3 = MixPanelColors(c, 0xFFFFFF, 50);
        DrawBandGradient(Canvas(), k1, c, false, TRect{L, q.Top, L + 1, M + 1}, 40);
        DrawBandGradient(Canvas(), c, k1, false, TRect{L, M, L + 1, q.Bottom}, 40);
        DrawBandGradient(Canvas(), k3, k2, false, TRect{L + 1, q.Top, L + 2, M + 1}, 40);
        DrawBandGradient(Canvas(), k2, k3, false, TRect{L + 1, M, L + 2, q.Bottom}, 40);
    }
    if (FMetro && index > 0) {
        Canvas()->Pen()->SetColor(FCurrentOfficeStatusBarStyler->BorderColor());
        Canvas()->MoveTo(q.Left, q.Top);
        // LineTo does not paint its end point, so the extra pixel is what makes the line cover the
        // row at q.Bottom.
        Canvas()->LineTo(q.Left, q.Bottom + 1);
    }
}

// Paints one panel in its slot r: background first, then the content by style. The working
// rectangle q shrinks step by step to the room left for text.
void TVodOfficeStatusBar::DrawPanel(TVodOfficeStatusPanel* panel, const TRect& r)
{
    // A slot can be empty when the bar is too narrow for its panels; such a panel is skipped.
    if (r.Left >= r.Right || r.Top >= r.Bottom || !FCurrentOfficeStatusBarStyler || IsDestroying())
        return;
    TRect q = r;
    // Leaves a row free at the top and bottom for the external styler's border.
    if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone && !FMetro) {
        q.Top += 1;
        q.Bottom -= 1;
    }
    // Widening by one pixel on each side makes neighbouring flat panels overlap, so no gap shows
    // between them.
    if (FMetro) {
        q.Left -= 1;
        q.Right += 1;
    }
    DrawPanelBackground(panel, q);
    q.Left += 2;
    q.Right -= 2;
    // Content of the last panel must not run under the size grip.
    if (panel->Index() == PanelCount() - 1 && IsSizeGripVisible())
        q.Right -= 15;
    if (q.Left >= q.Right)
        return;
    const TVistaBackground* a = panel->AppearanceStyle() == psDark
                                    ? FCurrentOfficeStatusBarStyler->PanelAppearanceDark()
                                    : FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
    TCanvas* c = Canvas();
    // Set anew for each panel, because the panel before it changed the style and colour of this
    // shared font.
    c->SetFont(Font());
    c->Font()->SetStyle(a->TextStyle());
    const int index = panel->Index();
    // The same rule as in DrawPanelBackground, so text and background show the same state.
    const TColor stateText = panel->Button() && index == FDownPanelIndex ? a->TextColorDown()
                             : panel->Button() && index == FHotPanelIndex ? a->TextColorHot()
                                                                           : a->TextColor();
    c->Font()->SetColor(stateText);
    c->Brush()->SetStyle(bsClear);
    if (!panel->Enabled())
        c->Font()->SetColor(0x808080);
    // On a right-to-left bar every panel is treated as right-aligned, whatever its own setting.
    // The bar's mode decides here, not the panel's.
    const TAlignment A = UseRightToLeftAlignment() ? taRightJustify : panel->Alignment();
    auto alignmentFlag = [](TAlignment a) -> UINT {
        return a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : 0;
    };
    const UINT vFlag = panel->VAlignment() == vpaCenter   ? UINT(DT_VCENTER)
                       : panel->VAlignment() == vpaBottom ? UINT(DT_BOTTOM)
                                                          : 0u;
    QString href, plain, title;
    int xs = 0, ys = 0, count = 0, hit = 0;
    TRect hr;
    switch (panel->Style()) {
    case psHTML: {
        TRect t = q;
        t.Left += panel->HTMLOffsetX();
        // Lays the markup out in the current t without drawing; xs and ys receive its size.
        // Wrapping depends on the width of t, so the result holds only until t changes.
        auto measure = [&] {
            DrawHTMLText(c, panel->Text(), t, FImages, 0, 0, -1, -1, 1, true, false, false, false, FTimerCount > 5,
                         false, true, FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, href, plain, title, xs,
                         ys, count, hit, hr, nullptr, FPictureContainer, 0, bdLeftToRight, clHighlight, clHighlightText, 0,
                         -1.0f);
        };
        if (A != taLeftJustify) {
            measure();
            // Text wider than the panel stays at the left edge. With t 200 wide and text of 80,
            // centring moves Left by 60; right alignment puts Left 80 pixels plus the offset
            // before the right edge.
            if (xs < t.Width()) {
                if (A == taRightJustify)
                    t.Left = t.Right - xs - panel->HTMLOffsetX();
                else
                    t.Left += (t.Width() - xs) / 2;
            }
        }
        // Measured again because moving the left edge made t narrower, and a narrower area may
        // wrap the text into more lines. The vertical placement needs the height of that final
        // layout.
        measure();
        if (ys < t.Height()) {
            if (panel->VAlignment() == vpaCenter)
                t.Top += (t.Height() - ys) / 2;
            else if (panel->VAlignment() == vpaBottom)
                t.Top = t.Bottom - ys;
        }
        DrawHTMLText(c, panel->Text(), t, FImages, 0, 0, -1, -1, 1, false, false, false, false, FTimerCount > 5,
                     FURLStyle == usNone, true, FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, href, plain,
                     title, xs, ys, count, hit, hr, nullptr, FPictureContainer, 0, bdLeftToRight, clHighlight, clHighlightText,
                     0, -1.0f);
        break;
    }
    case psProgress: {
        TProgressStyle* p = panel->Progress();
        VodOfficeStatusBar::TGaugeSettings s;
        s.Level0Color = p->Level0Color();
        s.Level0ColorTo = p->Level0ColorTo();
        s.Level1Color = p->Level1Color();
        s.Level1ColorTo = p->Level1ColorTo();
        s.Level2Color = p->Level2Color();
        s.Level2ColorTo = p->Level2ColorTo();
        s.Level3Color = p->Level3Color();
        s.Level3ColorTo = p->Level3ColorTo();
        s.Level1Perc = p->Level1Perc();
        s.Level2Perc = p->Level2Perc();
        s.ShowBorder = p->ShowBorder();
        s.Stacked = p->Stacked();
        s.ShowPercentage = p->ShowPercentage();
        s.CompletionSmooth = p->CompletionSmooth();
        s.ShowGradient = p->ShowGradient();
        s.IsPercent = p->Indication() == piPercentage;
        // The gauge text takes the colour of the panel's state, replacing the gray set above for
        // disabled panels.
        c->Font()->SetColor(stateText);
        // Points at the canvas's own font, which is not owned and has to last only for the
        // DrawPanelGauge call.
        s.Font = c->Font();
        s.Steps = 11;
        s.BackgroundColor = p->BackGround();
        s.BorderColor = p->BorderColor();
        s.Position = p->Position();
        s.Suffix = p->Suffix();
        s.Prefix = p->Prefix();
        s.Text = panel->Text();
        DrawPanelGauge(c, q, ProgressPercent(p->Position(), p->Min(), p->Max()), s);
        break;
    }
    case psImage: {
        if (FImages) {
            // Picture and text are placed as one block, with 4 pixels added to the text when there
            // is one. With q from 100 to 200, a 16-pixel picture and text of 40, centring puts the
            // picture at 100 + (100 - 16 - 44) / 2 = 120, and right alignment at 138.
            const int w = panel->Text().isEmpty() ? 0 : c->TextWidth(panel->Text()) + 4;
            int x = q.Left + 2;
            if (A == taRightJustify)
                x = q.Right - FImages->Width() - w - 2;
            else if (A == taCenter)
                x = q.Left + (q.Width() - FImages->Width() - w) / 2;
            DrawImage(panel, FImages, panel->ImageIndex(), x, q.Top + (q.Height() - FImages->Height()) / 2);
            // The text gets only the room to the right of the picture.
            q.Left = x + FImages->Width();
        }
        UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | alignmentFlag(panel->Alignment()) | vFlag;
        DrawPanelTextIn(panel, format, q, A);
        break;
    }
    case psImageList:
        if (FImages) {
            // An index of -1 draws nothing but still takes up the width of a picture, so the other
            // pictures keep their places.
            for (int k = 0; k < panel->ImageCount(); ++k) {
                q.Left += 2;
                DrawImage(panel, FImages, panel->GetImageIndexes(k), q.Left, q.Top + (q.Height() - FImages->Height()) / 2);
                q.Left += FImages->Width();
            }
        }
        break;
    case psAnimation: {
        if (TCustomImageList* frames = panel->AnimationImages()) {
            q.Left += 2;
            // Drawn directly rather than through DrawImage, so a disabled panel shows its frames
            // in the normal look. A panel that is not animated shows frame 0.
            frames->Draw(c, q.Left, q.Top + (q.Height() - frames->Height()) / 2,
                         panel->Animated() ? panel->AnimationIndex() : 0, true);
            q.Left += frames->Width();
        }
        q.Left += 2;
        DrawPanelTextIn(panel,
                        DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER | alignmentFlag(panel->Alignment()),
                        q, panel->Alignment());
        break;
    }
    case psEllipsText:
    case psFileEllipsText: {
        const bool path = panel->Style() == psFileEllipsText;
        // A file path is shortened in the middle so that the file name stays readable; other text
        // is cut at its end. That is why the ellipsis argument below is off for paths.
        UINT format = DT_SINGLELINE | DT_NOPREFIX | (path ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS) | vFlag;
        if (A == taLeftJustify)
            q.Left += 2;
        format |= alignmentFlag(A);
        TRect measured;
        DrawPanelText(c, panel->Alignment(), format, q, panel->Text(), c->Font(), Enabled(), true, FAntiAlias, !path,
                      measured);
        break;
    }
    // The handler gets the full slot r, not the reduced q, and the background is already painted.
    // Without a handler the panel is drawn as plain text.
    case psOwnerDraw:
        if (OnDrawPanel) {
            OnDrawPanel(this, panel, r);
            break;
        }
        [[fallthrough]];
    default: {
        const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | alignmentFlag(A) | vFlag;
        q.Left += 2;
        q.Right -= 2;
        DrawPanelTextIn(panel, format, q, panel->Alignment());
        break;
    }
    }
}

// Draws the panel's text in the font DrawPanel has prepared and returns its width. Enabled() here
// is the state of the whole bar; a disabled panel shows through the font colour set earlier.
int TVodOfficeStatusBar::DrawPanelTextIn(TVodOfficeStatusPanel* panel, UINT format, const TRect& q,
                                         TAlignment alignment)
{
    TRect measured;
    DrawPanelText(Canvas(), alignment, format, q, panel->Text(), Canvas()->Font(), Enabled(), true, FAntiAlias, true,
                  measured);
    return measured.Width();
}

// Both lists are read with the same index, so the disabled pictures must be in the same order as
// the normal ones. A negative index draws nothing.
void TVodOfficeStatusBar::DrawImage(TVodOfficeStatusPanel* panel, TCustomImageList* list, int index, int x, int y)
{
    if (index < 0)
        return;
    // A disabled panel takes DisabledImages in the normal look, else its own list greyed.
    if (panel->Enabled())
        list->Draw(Canvas(), x, y, index, true);
    else if (FDisabledImages)
        FDisabledImages->Draw(Canvas(), x, y, index, true);
    else
        list->Draw(Canvas(), x, y, index, false);
}

// Finds the link under a point by laying the markup out again in the rectangle that drawing would
// use, without painting. Both results are empty when there is no link there. Changes to the text
// placement in DrawPanel have to be repeated here.
void TVodOfficeStatusBar::AnchorAt(int x, int y, QString& address, QString& title)
{
    address.clear();
    title.clear();
    QString text;
    TRect r;
    if (FSimplePanel) {
        text = FSimpleText;
        r = SimpleTextRect(TRect {1, 1, Width() - 1, Height() - 1});
    } else {
        const int i = GetPanel(x);
        if (i < 0)
            return;
        TVodOfficeStatusPanel* p = FPanels->GetItem(i);
        r = GetPanelRect(i);
        // The 2 is the inner margin that DrawPanel also takes off, as are the 15 pixels for the
        // grip below.
        r.Left += p->HTMLOffsetX() + 2;
        r.Top += p->HTMLOffsetY() + 2;
        r.Right -= 2;
        if (i == PanelCount() - 1 && IsSizeGripVisible())
            r.Right -= 15;
        text = p->Text();
        QString h, pl, t;
        int xs = 0, ys = 0, count = 0, hit = 0;
        TRect hr;
        const TAlignment A = UseRightToLeftAlignment() ? taRightJustify : p->Alignment();
        // For text not aligned left, a first pass measures the width so that the area can be moved
        // as in the drawing; otherwise the link would be looked for beside its visible place.
        if (A != taLeftJustify) {
            DrawHTMLText(Canvas(), text, r, FImages, 0, 0, -1, -1, 1, true, false, false, false, false, false, true,
                         FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, h, pl, t, xs, ys, count, hit, hr,
                         nullptr, FPictureContainer, 0, bdLeftToRight, clHighlight, clHighlightText, 0, -1.0f);
            if (xs < r.Width()) {
                if (A == taRightJustify)
                    r.Left = r.Right - xs - p->HTMLOffsetX();
                else
                    r.Left += (r.Width() - xs) / 2;
            }
        }
    }
    QString h, pl, t;
    int xs = 0, ys = 0, count = 0, hit = 0;
    TRect hr;
    // The second pass carries the mouse position. The results are taken over only when the
    // renderer reports a hit.
    if (DrawHTMLText(Canvas(), text, r, FImages, x, y, -1, -1, 1, true, false, false, true, true, false, true,
                     FFormScaled, 1.0, FURLColor, clNone, clNone, 0x808080, h, pl, t, xs, ys, count, hit, hr, nullptr,
                     FPictureContainer, 0, bdLeftToRight, clHighlight, clHighlightText, 0, -1.0f)) {
        address = h;
        title = t;
    }
}

void TVodOfficeStatusBar::WMNCHitTest(TMessage& message)
{
    TCustomControl::WMNCHitTest(message);
    if (IsDesigning())
        return;
    auto* form = dynamic_cast<TCustomForm*>(Parent());
    // A form that cannot be resized has no edges to offer, and the flat look leaves the result as
    // the base class gave it.
    if ((form && !form->SizeableFrame()) || FMetro)
        return;
    const TPoint p = ScreenToClient(MousePos(message.LParam));
    // Answering HTBOTTOMRIGHT lets Windows itself resize the form when the grip is dragged.
    // Elsewhere the last 4 pixels at the bottom and right are reported as transparent, so the
    // mouse reaches the form beneath and its border still works.
    if (p.Y > Height() - GetSystemMetrics(SM_CYHSCROLL) && p.X > Width() - GetSystemMetrics(SM_CXVSCROLL)
        && message.Result == HTCLIENT && IsSizeGripVisible())
        message.Result = HTBOTTOMRIGHT;
    else if (p.Y > Height() - 4 || p.X > Width() - 4)
        message.Result = HTTRANSPARENT;
}

void TVodOfficeStatusBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    FLastDownX = x;
    const int i = GetPanel(x);
    if (i < 0) {
        if (FDownPanelIndex >= 0) {
            FDownPanelIndex = -1;
            Invalidate();
        }
    } else if (i != FDownPanelIndex) {
        // The old mark is dropped first, so pressing on a panel that is not a button also releases
        // the one marked before.
        FDownPanelIndex = -1;
        if (FPanels->GetItem(i)->Button() && y > 0 && y < Height())
            FDownPanelIndex = i;
        Invalidate();
    }
    // The index may be -1 when the press lies outside the panels, so handlers must test it.
    if (button == mbLeft && OnPanelClick)
        OnPanelClick(this, i);
    if (button == mbRight && OnPanelRightClick)
        OnPanelRightClick(this, i);
    QString address, title;
    // Looked up after the click handlers have run, as they may have changed texts or panels.
    AnchorAt(x, y, address, title);
    if (address.isEmpty())
        return;
    // Web and mail links go to the opener and do not raise OnAnchorClick. That event receives
    // every other address, and web links too when no opener is set.
    if (IsShellAddress(address) && ShellOpener)
        ShellOpener(address);
    else if (OnAnchorClick)
        OnAnchorClick(this, address);
}

void TVodOfficeStatusBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // The pressed look lasts only while the button is held; any mouse button released ends it.
    if (FDownPanelIndex >= 0) {
        FDownPanelIndex = -1;
        Invalidate();
    }
}

void TVodOfficeStatusBar::MouseMove(TShiftState shift, int x, int y)
{
    QString address, title;
    AnchorAt(x, y, address, title);
    const int i = GetPanel(x);
    // Each panel has its own hint, so the one being shown is withdrawn as soon as the mouse
    // reaches another panel.
    if (i != FMousePanel) {
        if (HintService)
            HintService->CancelHint();
        FMousePanel = i;
    }
    if (i < 0) {
        if (FHotPanelIndex >= 0) {
            FHotPanelIndex = -1;
            Invalidate();
        }
    } else if (i != FHotPanelIndex) {
        // Cleared first and set again only for a button panel, so moving onto a plain panel
        // removes the highlight. The repaint happens once per change of panel for buttons.
        FHotPanelIndex = -1;
        if (FPanels->GetItem(i)->Button() && y > 0 && y < Height())
            FHotPanelIndex = i;
        Invalidate();
    }
    if (!address.isEmpty()) {
        // True on first reaching a link and on moving straight to a link with another address, so
        // OnAnchorEnter is raised once per link rather than on each mouse move. A direct change
        // from link to link raises no OnAnchorExit.
        if (Cursor() == crDefault || address != FAnchor) {
            FAnchor = address;
            SetCursor(crHandPoint);
            if (FAnchorHint && HintService)
                HintService->CancelHint();
            if (OnAnchorEnter)
                OnAnchorEnter(this, address);
        }
    } else if (Cursor() == crHandPoint && FOldCursor != crHandPoint) {
        // Back to the default cursor, which lets the next link be recognised as newly entered even
        // if its address is the same as before.
        SetCursor(crDefault);
        if (OnAnchorExit)
            OnAnchorExit(this, QString());
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TVodOfficeStatusBar::WMLButtonDblClk(TMessage& message)
{
    TCustomControl::WMLButtonDblClk(message);
    // As with OnPanelClick, the index is -1 when no panel lies under the mouse.
    if (OnPanelDblClick)
        OnPanelDblClick(this, GetPanel(MousePos(message.LParam).X));
}

void TVodOfficeStatusBar::CMHintShow(TMessage& message)
{
    TCustomControl::CMHintShow(message);
    auto* info = reinterpret_cast<THintInfo*>(message.LParam);
    if (!info)
        return;
    const int i = GetPanel(info->CursorPos.X);
    if (i < 0 || i >= PanelCount())
        return;
    TVodOfficeStatusPanel* p = FPanels->GetItem(i);
    // One hint object serves all panels, so it has to be filled completely for each hint.
    TVodHintInfo* hint = FDummyHintControl->OfficeHint();
    QString address, title;
    // Link hints need both an HTML panel and AnchorHint; in other cases the panel's own hint is
    // shown.
    if (p->Style() == psHTML && FAnchorHint)
        AnchorAt(info->CursorPos.X, info->CursorPos.Y, address, title);
    if (address.isEmpty()) {
        hint->Assign(p->OfficeHint());
        // The plain hint window shows the rich hint's title, or its notes without one.
        info->HintStr = hint->Title().isEmpty() ? hint->Notes()->Text().trimmed() : hint->Title();
    } else {
        const TPoint at = ClientToScreen(info->CursorPos);
        // Places the hint 10 pixels to the right of and above the mouse, so that it belongs
        // visibly to the link.
        info->HintPos = TPoint{at.X + 10, at.Y - 10};
        hint->Assign(p->OfficeHint());
        // The panel's hint still supplies the look, but its title is removed and its notes
        // replaced by the link's title or, without one, its address.
        hint->SetTitle(QString());
        const QString text = title.isEmpty() ? address : title;
        hint->Notes()->SetText(text);
        info->HintStr = text;
    }
    FDummyHintControl->SetShowHint(true);
    // Passes the rich hint along with the plain text, so a hint window that knows the type can
    // show it in full, while a plain one uses HintStr.
    info->HintData = hint;
    info->HintControl = FDummyHintControl;
    // Zero tells the sender that the hint may be shown.
    message.Result = 0;
}

bool TVodOfficeStatusBar::DoHint()
{
    if (!OnHint)
        return false;
    OnHint(this);
    return true;
}

bool TVodOfficeStatusBar::ExecuteHintAction(const QString& hint)
{
    // An OnHint handler takes over completely: once it has run, the bar writes no text itself and
    // reports the action as not executed.
    if (!FAutoHint || DoHint())
        return false;
    // Writes to the first panel, replacing its text, or to the simple text when that is what the
    // bar shows.
    if (FSimplePanel || PanelCount() == 0)
        SetSimpleText(hint);
    else
        FPanels->GetItem(0)->SetText(hint);
    return true;
}

bool TVodOfficeStatusBar::ExecuteAction(TBasicAction* action)
{
    // Only a hint action that the bar has displayed itself ends here; everything else goes on to
    // the base class.
    if (auto* hint = dynamic_cast<THintAction*>(action); hint && ExecuteHintAction(hint->Hint()))
        return true;
    return TCustomControl::ExecuteAction(action);
}

void TVodOfficeStatusBar::CMMouseLeave(TMessage& message)
{
    TCustomControl::CMMouseLeave(message);
    // After leaving, no mouse move arrives here to clear the states, so both marks are dropped
    // now.
    FDownPanelIndex = -1;
    FHotPanelIndex = -1;
    Invalidate();
}

void RegisterVodOfficeStatusBar()
{
    // Each default repeats the field's initial value in TProgressStyle and must be changed
    // together with it. The enum names must stand in the order of the C++ enum, since values are
    // handled as numbers.
    RegisterClass<TProgressStyle, TPersistent>()
        .Persistent()
        .Property("Min", &TProgressStyle::Min, &TProgressStyle::SetMin)
        .Default(0)
        .Property("Max", &TProgressStyle::Max, &TProgressStyle::SetMax)
        .Default(100)
        .Property("Position", &TProgressStyle::Position, &TProgressStyle::SetPosition)
        .Default(0)
        .Enum("Indication", "TProgressIndication", {"piPercentage", "piAbsolute", "piNone"},
              &TProgressStyle::Indication, &TProgressStyle::SetIndication)
        .Default(int(piPercentage))
        .Property("ShowPercentage", &TProgressStyle::ShowPercentage, &TProgressStyle::SetShowPercentage)
        .Default(true)
        .Property("Prefix", &TProgressStyle::Prefix, &TProgressStyle::SetPrefix)
        .Property("Suffix", &TProgressStyle::Suffix, &TProgressStyle::SetSuffix)
        .Color("BackGround", &TProgressStyle::BackGround, &TProgressStyle::SetBackGround)
        .Default(clNone)
        .Property("ShowBorder", &TProgressStyle::ShowBorder, &TProgressStyle::SetShowBorder)
        .Default(false)
        .Color("BorderColor", &TProgressStyle::BorderColor, &TProgressStyle::SetBorderColor)
        .Property("Stacked", &TProgressStyle::Stacked, &TProgressStyle::SetStacked)
        .Default(false)
        .Property("CompletionSmooth", &TProgressStyle::CompletionSmooth, &TProgressStyle::SetCompletionSmooth)
        .Default(false)
        .Property("ShowGradient", &TProgressStyle::ShowGradient, &TProgressStyle::SetShowGradient)
        .Default(true)
        .Color("Level0Color", &TProgressStyle::Level0Color, &TProgressStyle::SetLevel0Color)
        .Color("Level0ColorTo", &TProgressStyle::Level0ColorTo, &TProgressStyle::SetLevel0ColorTo)
        .Color("Level1Color", &TProgressStyle::Level1Color, &TProgressStyle::SetLevel1Color)
        .Color("Level1ColorTo", &TProgressStyle::Level1ColorTo, &TProgressStyle::SetLevel1ColorTo)
        .Color("Level2Color", &TProgressStyle::Level2Color, &TProgressStyle::SetLevel2Color)
        .Color("Level2ColorTo", &TProgressStyle::Level2ColorTo, &TProgressStyle::SetLevel2ColorTo)
        .Color("Level3Color", &TProgressStyle::Level3Color, &TProgressStyle::SetLevel3Color)
        .Color("Level3ColorTo", &TProgressStyle::Level3ColorTo, &TProgressStyle::SetLevel3ColorTo)
        .Property("Level1Perc", &TProgressStyle::Level1Perc, &TProgressStyle::SetLevel1Perc)
        .Default(70)
        .Property("Level2Perc", &TProgressStyle::Level2Perc, &TProgressStyle::SetLevel2Perc)
        .Default(90);

    // The lambdas for OfficeHint and Progress adapt setters that take a pointer to const. Both
    // setters copy the contents, so the panel never keeps the object passed in.
    RegisterClass<TVodOfficeStatusPanel, TCollectionItem>()
        .CollectionItem<TVodOfficeStatusPanels>()
        .Object("AnimationImages", "TCustomImageList", &TVodOfficeStatusPanel::AnimationImages,
                &TVodOfficeStatusPanel::SetAnimationImages)
        .Enum("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"},
              &TVodOfficeStatusPanel::Alignment, &TVodOfficeStatusPanel::SetAlignment)
        .Default(int(taLeftJustify))
        .Property("Animated", &TVodOfficeStatusPanel::Animated, &TVodOfficeStatusPanel::SetAnimated)
        .Default(false)
        .Property("AnimationDelay", &TVodOfficeStatusPanel::AnimationDelay, &TVodOfficeStatusPanel::SetAnimationDelay)
        .Default(0)
        .Enum("AppearanceStyle", "TPanelAppearanceStyle", {"psLight", "psDark"},
              &TVodOfficeStatusPanel::AppearanceStyle, &TVodOfficeStatusPanel::SetAppearanceStyle)
        .Default(int(psLight))
        .Property("AutoSize", &TVodOfficeStatusPanel::AutoSize, &TVodOfficeStatusPanel::SetAutoSize)
        .Default(false)
        .Enum("BiDiMode", "TBiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
              &TVodOfficeStatusPanel::BiDiMode, &TVodOfficeStatusPanel::SetBiDiMode)
        .Property("Button", &TVodOfficeStatusPanel::Button, &TVodOfficeStatusPanel::SetButton)
        .Default(false)
        .Property("DateFormat", &TVodOfficeStatusPanel::DateFormat, &TVodOfficeStatusPanel::SetDateFormat)
        .Property("Enabled", &TVodOfficeStatusPanel::Enabled, &TVodOfficeStatusPanel::SetEnabled)
        .Default(true)
        .Property("HTMLOffsetX", &TVodOfficeStatusPanel::HTMLOffsetX, &TVodOfficeStatusPanel::SetHTMLOffsetX)
        .Default(1)
        .Property("HTMLOffsetY", &TVodOfficeStatusPanel::HTMLOffsetY, &TVodOfficeStatusPanel::SetHTMLOffsetY)
        .Default(1)
        .Property("ImageIndex", &TVodOfficeStatusPanel::ImageIndex, &TVodOfficeStatusPanel::SetImageIndex)
        .Default(-1)
        .Property("MinWidth", &TVodOfficeStatusPanel::MinWidth, &TVodOfficeStatusPanel::SetMinWidth)
        .Default(20)
        .Object("OfficeHint", "TVodHintInfo", &TVodOfficeStatusPanel::OfficeHint,
                [](TVodOfficeStatusPanel* p, TVodHintInfo* value) { p->SetOfficeHint(value); })
        .Property("ParentBiDiMode", &TVodOfficeStatusPanel::ParentBiDiMode, &TVodOfficeStatusPanel::SetParentBiDiMode)
        .Default(true)
        .Object("Progress", "TProgressStyle", &TVodOfficeStatusPanel::Progress,
                [](TVodOfficeStatusPanel* p, TProgressStyle* value) { p->SetProgress(value); })
        .Enum("Style", "TVodOfficeStatusPanelStyle",
              {"psHTML", "psText", "psOwnerDraw", "psTime", "psDate", "psNumLock", "psCapsLock", "psScrollLock",
               "psProgress", "psImage", "psImageList", "psAnimation", "psEllipsText", "psFileEllipsText"},
              &TVodOfficeStatusPanel::Style, &TVodOfficeStatusPanel::SetStyle)
        .Default(int(psHTML))
        .Property("Tag", TPropertyKind::Int64, "NativeInt", &TVodOfficeStatusPanel::PanelTag,
                  &TVodOfficeStatusPanel::SetPanelTag)
        .Default(qint64(0))
        .Property("Text", &TVodOfficeStatusPanel::Text, &TVodOfficeStatusPanel::SetText)
        .Property("TimeFormat", &TVodOfficeStatusPanel::TimeFormat, &TVodOfficeStatusPanel::SetTimeFormat)
        .Enum("VAlignment", "TVerticalPanelAlignment", {"vpaTop", "vpaCenter", "vpaBottom"},
              &TVodOfficeStatusPanel::VAlignment, &TVodOfficeStatusPanel::SetVAlignment)
        .Default(int(vpaCenter))
        .Property("Width", &TVodOfficeStatusPanel::Width, &TVodOfficeStatusPanel::SetWidth)
        .Default(50);
    // The item class name must match the one the collection's constructor passes to its base
    // class.
    RegisterClass<TVodOfficeStatusPanels, TCollection>().Container(TContainerShape::Collection,
                                                                   "TVodOfficeStatusPanel");

    RegisterClass<TDummyHintControl, TControl>().Object(
        "OfficeHint", "TVodHintInfo", &TDummyHintControl::OfficeHint,
        [](TDummyHintControl* c, TVodHintInfo* value) { c->SetOfficeHint(value); });

    // SetStretchPanel refuses an index that has no panel yet, so Panels has to be filled before
    // StretchPanel is set. The URLColor default 0xFF0000 is blue, because a TColor holds red in
    // its lowest byte.
    RegisterClass<TVodOfficeStatusBar, TCustomControl>()
        .Component()
        .Property("AnchorHint", &TVodOfficeStatusBar::AnchorHint, &TVodOfficeStatusBar::SetAnchorHint)
        .Default(false)
        .Enum("AntiAlias", "TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"}, &TVodOfficeStatusBar::AntiAlias,
              &TVodOfficeStatusBar::SetAntiAlias)
        .Default(int(aaClearType))
        .Property("AutoHint", &TVodOfficeStatusBar::AutoHint, &TVodOfficeStatusBar::SetAutoHint)
        .Default(false)
        .Enum("BiDiMode", "TBiDiMode",
              {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
              &TVodOfficeStatusBar::BiDiMode, &TVodOfficeStatusBar::SetBiDiMode)
        .Default(int(bdLeftToRight))
        .Object("Images", "TCustomImageList", &TVodOfficeStatusBar::Images, &TVodOfficeStatusBar::SetImages)
        .Object("DisabledImages", "TCustomImageList", &TVodOfficeStatusBar::DisabledImages,
                &TVodOfficeStatusBar::SetDisabledImages)
        .Object("Panels", "TVodOfficeStatusPanels", &TVodOfficeStatusBar::Panels,
                [](TVodOfficeStatusBar* b, TVodOfficeStatusPanels* value) { b->SetPanels(value); })
        .Property("ParentBiDiMode", &TVodOfficeStatusBar::ParentBiDiMode, &TVodOfficeStatusBar::SetParentBiDiMode)
        .Default(true)
        .Object("PictureContainer", "TPictureContainer", &TVodOfficeStatusBar::PictureContainer,
                &TVodOfficeStatusBar::SetPictureContainer)
        .Property("ShowSplitter", &TVodOfficeStatusBar::ShowSplitter, &TVodOfficeStatusBar::SetShowSplitter)
        .Default(true)
        .Property("SimplePanel", &TVodOfficeStatusBar::SimplePanel, &TVodOfficeStatusBar::SetSimplePanel)
        .Default(false)
        .Property("SimpleText", &TVodOfficeStatusBar::SimpleText, &TVodOfficeStatusBar::SetSimpleText)
        .Property("SizeGrip", &TVodOfficeStatusBar::SizeGrip, &TVodOfficeStatusBar::SetSizeGrip)
        .Default(true)
        .Property("StretchPanel", &TVodOfficeStatusBar::StretchPanel, &TVodOfficeStatusBar::SetStretchPanel)
        .Default(-1)
        .Object("Styler", "TCustomVodOfficeStatusBarStyler", &TVodOfficeStatusBar::Styler,
                &TVodOfficeStatusBar::SetStyler)
        .Enum("UIStyle", "TVodStyle", VodStyleNames(),
              &TVodOfficeStatusBar::UIStyle, &TVodOfficeStatusBar::SetUIStyle)
        .Default(int(tsCustom))
        .Color("URLColor", &TVodOfficeStatusBar::URLColor, &TVodOfficeStatusBar::SetURLColor)
        .Default(TColor(0xFF0000))
        .Enum("URLStyle", "TURLStyle", {"usUnderline", "usNone"}, &TVodOfficeStatusBar::URLStyle,
              &TVodOfficeStatusBar::SetURLStyle)
        .Default(int(usUnderline))
        .Property("UseSystemFont", &TVodOfficeStatusBar::UseSystemFont, &TVodOfficeStatusBar::SetUseSystemFont)
        .Default(false)
        .Property("Version", &TVodOfficeStatusBar::Version, &TVodOfficeStatusBar::SetVersion)
        .Event("OnAnchorClick", "TAnchorClick", &TVodOfficeStatusBar::OnAnchorClick)
        .Event("OnAnchorEnter", "TAnchorClick", &TVodOfficeStatusBar::OnAnchorEnter)
        .Event("OnAnchorExit", "TAnchorClick", &TVodOfficeStatusBar::OnAnchorExit)
        .Event("OnDrawPanel", "TDrawPanelEvent", &TVodOfficeStatusBar::OnDrawPanel)
        .Event("OnHint", "TNotifyEvent", &TVodOfficeStatusBar::OnHint)
        .Event("OnPanelClick", "TPanelClick", &TVodOfficeStatusBar::OnPanelClick)
        .Event("OnPanelDblClick", "TPanelClick", &TVodOfficeStatusBar::OnPanelDblClick)
        .Event("OnPanelRightClick", "TPanelClick", &TVodOfficeStatusBar::OnPanelRightClick);
}
