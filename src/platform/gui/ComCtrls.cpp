// The page control and its tab sheets, and the registration of the common controls.
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrlsQt.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QTabBar>
#include <algorithm>

namespace {

// The space between the frame's outer edge and a sheet.
constexpr int SheetMargin = 4;

} // namespace

// Returning true keeps the event from the child widget. Focus changes and key releases are
// reported to the control but still reach the child; only a key press can be consumed.
bool TranslateInnerWidgetEvent(TWinControl* control, QEvent* event)
{
    // The disabled editor ignores the input itself, and Qt offers it to the parent.
    if (IsUserInputEvent(event) && !TakesUserInput(control))
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (IsControlFocusChange(event))
            control->Perform(WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        if (IsControlFocusChange(event))
            control->Perform(WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
        TShiftState shift = ModifiersToShiftState(modifiers);
        // A key without a virtual key code gives 0: KeyDown and the context menu key are then
        // skipped, but text it produces still goes to KeyPress below.
        WORD key = WORD(VirtualKeyFromQtKey(keyEvent->key(), modifiers));
        if (event->type() == QEvent::KeyRelease) {
            if (key != 0)
                control->KeyUp(key, shift);
            return false;
        }
        if (key != 0) {
            // key is passed by reference; a handler that sets it to 0 also stops the KeyPress call
            // for the same stroke.
            control->KeyDown(key, shift);
            if (key == 0)
                return true; // the handler took the key
            if (SendContextMenuKey(control, key, shift))
                return true;
        }
        // Only the first character of the text goes to KeyPress. A handler that sets it to null
        // swallows the key; replacing it with another character does not change what the child
        // receives.
        if (!keyEvent->text().isEmpty()) {
            QChar character = keyEvent->text().front();
            control->KeyPress(character);
            if (character.isNull())
                return true;
        }
        // The editor's own cut, copy and paste skip the rule of the edit commands.
        return RunEditorClipboardKey(dynamic_cast<IEditMenuTarget*>(control), keyEvent);
    }
    default: return false;
    }
}

// The rich edit's and the list view's registrations (in their own files).
void RegisterRichEditClasses();
void RegisterListViewClasses();
void RegisterProgressBarClasses();

// ---------------------------------------------------------------------------------------
// TTabSheet
// ---------------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    // A new sheet starts hidden; ShowActivePage makes it visible once it is the active page.
    SetVisibleFlag(false);
    hide();
}

TTabSheet::~TTabSheet()
{
    // Leaves no dangling pointer in the page list. When the page control is destroyed first, it
    // has already set FPageControl to nullptr and this step is skipped.
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* value)
{
    SetParent(value);
}

void TTabSheet::SetParent(TWinControl* parent)
{
    if (parent == Parent())
        return;
    // Leaves the old page control before the parent changes. The new one takes the sheet in only
    // after the base call, because InsertPage lays out and shows sheets that must already be its
    // children.
    if (FPageControl) {
        TPageControl* old = FPageControl;
        FPageControl = nullptr;
        old->RemovePage(this);
    }
    TWinControl::SetParent(parent);
    if (auto* pageControl = dynamic_cast<TPageControl*>(parent))
        pageControl->InsertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (!FPageControl)
        return -1;
    const auto& pages = FPageControl->FPages;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value)
{
    if (FPageControl)
        FPageControl->MovePage(this, value);
}

void TTabSheet::SetTabVisible(bool value)
{
    if (value == FTabVisible)
        return;
    FTabVisible = value;
    if (FPageControl) {
        FPageControl->SyncTabs();
        // The first shown or the last hidden tab changes the sheet area.
        FPageControl->Realign();
    }
}

// Counts the visible tabs before this one. With pages A, B and C and A's tab hidden, C has
// TabIndex 1 but PageIndex 2.
int TTabSheet::TabIndex() const
{
    if (!FPageControl || !FTabVisible)
        return -1;
    int index = 0;
    for (TTabSheet* page : FPageControl->FPages) {
        if (page == this)
            return index;
        if (page->FTabVisible)
            ++index;
    }
    return -1;
}

void TTabSheet::CMTextChanged(TMessage& message)
{
    TWinControl::CMTextChanged(message);
    if (FPageControl)
        FPageControl->SyncTabs();
}

// ---------------------------------------------------------------------------------------
// TPageControl
// ---------------------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner)
{
    FTabBar = new QTabBar(this);
    // A click on a tab must not move the focus to the bar; the page control itself is the tab
    // stop.
    FTabBar->setFocusPolicy(Qt::NoFocus);
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    FTabBar->setUsesScrollButtons(true);
    FTabBar->setFont(QtFontOf(Font()));
    QObject::connect(FTabBar, &QTabBar::currentChanged, this,
                     [this](int index) { Application->GuardedCall([&] { TabBarChanged(index); }); });
    SetTabStop(true);
    SetBounds(Left(), Top(), 289, 193);
}

TPageControl::~TPageControl()
{
    // The sheets outlive this part of the object while the base frees them.
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FPages[size_t(index)];
}

int TPageControl::ActivePageIndex() const
{
    if (!FActivePage)
        return -1;
    return int(std::find(FPages.begin(), FPages.end(), FActivePage) - FPages.begin());
}

void TPageControl::SetActivePageIndex(int value)
{
    SetActivePage(value >= 0 && value < PageCount() ? FPages[size_t(value)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // A sheet of another page control is ignored, but nullptr passes and hides every sheet.
    if (page && page->FPageControl != this)
        return;
    FActivePage = page;
    ShowActivePage();
    SyncTabs();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    if (FPages.empty())
        return nullptr;
    const int count = PageCount();
    // If current is not among the pages, the start is chosen so that the first step lands on the
    // first page going forward, or on the last going back.
    int start = int(std::find(FPages.begin(), FPages.end(), current) - FPages.begin());
    if (start == count)
        start = goForward ? count - 1 : 0;
    int index = start;
    for (int step = 0; step < count; ++step) {
        // Adding count before subtracting keeps the index from going negative: with 3 pages, back
        // from 0 gives (0 + 3 - 1) % 3 = 2. The last of the count steps returns to the start, so
        // current itself is the result when no other page qualifies.
        index = goForward ? (index + 1) % count : (index + count - 1) % count;
        TTabSheet* page = FPages[size_t(index)];
        if (!checkTabVisible || page->TabVisible())
            return page;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet* page = FindNextPage(FActivePage, goForward, checkTabVisible);
    // Unlike SetActivePage this runs both events, and OnChanging is not asked when the search ends
    // at the page already shown.
    if (page && page != FActivePage && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

bool TPageControl::CanChange()
{
    bool allowChange = true;
    if (OnChanging)
        OnChanging(this, allowChange);
    return allowChange;
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TPageControl::InsertPage(TTabSheet* page)
{
    page->FPageControl = this;
    FPages.push_back(page);
    // The first page becomes the active one, as its tab is the selected one.
    if (!FActivePage)
        FActivePage = page;
    SyncTabs();
    ShowActivePage();
    Realign();
}

void TPageControl::RemovePage(TTabSheet* page)
{
    // A sheet that is not in the list is ignored, so a second removal does no harm.
    const auto found = std::find(FPages.begin(), FPages.end(), page);
    if (found == FPages.end())
        return;
    const int index = int(found - FPages.begin());
    FPages.erase(found);
    page->FPageControl = nullptr;
    if (FActivePage == page) {
        // The neighbour takes over, as the class library does.
        FActivePage = nullptr;
        // PageCount is already one less here. Removing active B from A, B, C gives min(1, 1) = 1,
        // which is C; removing active C gives min(2, 1) = 1, which is B. No OnChange runs.
        if (!FPages.empty())
            FActivePage = FPages[size_t(std::min(index, PageCount() - 1))];
    }
    SyncTabs();
    ShowActivePage();
}

void TPageControl::MovePage(TTabSheet* page, int index)
{
    const auto found = std::find(FPages.begin(), FPages.end(), page);
    if (found == FPages.end())
        return;
    FPages.erase(found);
    // Clamped after the erase, so the largest position is the end of the shortened list: moving
    // one of 3 pages to 5 puts it at 2, the last place. The active page is held by pointer and
    // stays active.
    index = std::clamp(index, 0, PageCount());
    FPages.insert(FPages.begin() + index, page);
    SyncTabs();
}

void TPageControl::ShowActivePage()
{
    // The other sheets are hidden first, and the active one gets its bounds before it is shown, so
    // it does not appear at an old size.
    for (TTabSheet* page : FPages)
        if (page != FActivePage && page->Visible())
            page->SetVisible(false);
    if (FActivePage) {
        Realign();
        FActivePage->SetVisible(true);
        FActivePage->raise();
    }
}

// Rebuilds the bar from FPages. Tab i always stands for page i, hidden tabs included, which lets
// TabBarChanged use the bar's index directly on FPages. FSyncingTabs must stay set throughout,
// because adding, removing and selecting tabs emit currentChanged.
void TPageControl::SyncTabs()
{
    FSyncingTabs = true;
    while (FTabBar->count() > PageCount())
        FTabBar->removeTab(FTabBar->count() - 1);
    while (FTabBar->count() < PageCount())
        FTabBar->addTab(QString());
    for (int index = 0; index < PageCount(); ++index) {
        TTabSheet* page = FPages[size_t(index)];
        // Accelerator ampersands are not shown as such on the tabs.
        QString text = page->Caption();
        // Doubled ampersands are parked as a control character while the single ones are removed,
        // then come back as one: "Cut && &Paste" becomes "Cut & Paste".
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        FTabBar->setTabText(index, text);
        FTabBar->setTabVisible(index, page->TabVisible());
    }
    const int active = ActivePageIndex();
    FTabBar->setCurrentIndex(active);
    FSyncingTabs = false;
    // Done last, because the bar's height follows from its tabs.
    FTabBar->setGeometry(0, 0, width(), TabBarHeight());
}

void TPageControl::TabBarChanged(int index)
{
    // Ignores changes made by SyncTabs, the -1 of a bar without tabs, and a tab whose page is
    // already active, so OnChanging runs only for a real move to another page.
    if (FSyncingTabs || index < 0 || index >= PageCount() || FPages[size_t(index)] == FActivePage)
        return;
    if (!CanChange()) {
        // Refused: the tab of the current page stays selected.
        FSyncingTabs = true;
        // The bar has already moved its selection when the signal arrives, so it has to be set
        // back; the flag keeps that from asking OnChanging again.
        FTabBar->setCurrentIndex(ActivePageIndex());
        FSyncingTabs = false;
        return;
    }
    // OnChanging may have removed pages.
    if (index >= PageCount())
        return;
    SetActivePage(FPages[size_t(index)]);
    Change();
}

int TPageControl::TabBarHeight() const
{
    // One visible tab is enough to give the bar its height; with none the result is 0 and the
    // sheet area begins at the top.
    for (const TTabSheet* page : FPages)
        if (page->TabVisible())
            return FTabBar->sizeHint().height();
    return 0;
}

void TPageControl::SetStyle(TTabStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // The style decides both the sheet's margins and whether PaintWindow draws a frame, so layout
    // and painting are both renewed.
    Realign();
    Invalidate();
}

void TPageControl::AdjustClientRect(TRect& rect)
{
    if (FStyle != tsTabs) {
        rect.Top += TabBarHeight();
        if (rect.Bottom < rect.Top)
            rect.Bottom = rect.Top;
        return;
    }
    rect.Left += SheetMargin;
    rect.Right -= SheetMargin;
    // PaintWindow starts the frame 2 pixels above the bottom of the tabs, so the 2 is taken off
    // here to leave exactly SheetMargin below the frame's top edge. With tabs 22 high and a 289 by
    // 193 area, the frame begins at 20 and the sheet runs from 4, 24 to 285, 189.
    rect.Top += TabBarHeight() + SheetMargin - 2;
    rect.Bottom -= SheetMargin;
    // A control smaller than its margins gives an empty rectangle, not an inverted one.
    if (rect.Right < rect.Left)
        rect.Right = rect.Left;
    if (rect.Bottom < rect.Top)
        rect.Bottom = rect.Top;
}

void TPageControl::AlignControls(TControl* control, TRect& rect)
{
    FTabBar->setGeometry(0, 0, width(), TabBarHeight());
    // Copied first, because the base call receives rect by reference and may change it. Setting
    // the bounds after that call gives all sheets, hidden ones too, the whole area whatever the
    // base did with them.
    const TRect sheetRect = rect;
    TWinControl::AlignControls(control, rect);
    for (TTabSheet* page : FPages)
        page->SetBounds(sheetRect.Left, sheetRect.Top, sheetRect.Width(), sheetRect.Height());
}

void TPageControl::PaintWindow(HDC dc)
{
    // A raised frame around the sheet area, joined to the tabs above it.
    if (FStyle != tsTabs)
        return;
    TRect frame = ClientRect();
    frame.Top += TabBarHeight() - 2;
    if (frame.Bottom > frame.Top)
        DrawEdge(dc, frame, EDGE_RAISED, BF_RECT);
}

void TPageControl::CMFontChanged(TMessage& message)
{
    TWinControl::CMFontChanged(message);
    // The bar is a Qt widget with a font of its own. A new font can change the tab height, and
    // with it the top of the sheets.
    FTabBar->setFont(QtFontOf(Font()));
    Realign();
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterComCtrlsClasses()
{
    RegisterClass<TTabSheet, TWinControl>()
        .Component()
        .Property("Caption", &TControl::Caption, &TControl::SetCaption)
        .Object("PageControl", "TPageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl)
        .Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)
        .Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible)
        .Default(true);
    // The style names stand in the order of the TTabStyle values; keep the two lists in step.
    RegisterClass<TPageControl, TWinControl>()
        .Component()
        .Object("ActivePage", "TTabSheet", &TPageControl::ActivePage, &TPageControl::SetActivePage)
        .Enum("Style", "TTabStyle", {"tsTabs", "tsButtons", "tsFlatButtons"}, &TPageControl::Style, &TPageControl::SetStyle)
        .Default(int(tsTabs))
        .Event("OnChange", "TNotifyEvent", &TPageControl::OnChange)
        .Event("OnChanging", "TTabChangingEvent", &TPageControl::OnChanging);
    // These live in other files but are run from here, so one call registers all the common
    // controls.
    RegisterRichEditClasses();
    RegisterListViewClasses();
    RegisterProgressBarClasses();
}
