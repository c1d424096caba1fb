/*
 * Builds the popup window that shows a set of toolbar controls with up to two text entries below
 * them, and opens the further popups those entries lead to. The entries are plain records, not
 * controls: MeasureEntries sets their widths, ArrangeControls their rectangles, and painting and
 * mouse handling read those rectangles, so measuring and arranging have to come first. The window
 * then takes its size from the panel. Moving the pointer onto an entry is enough to open what it
 * stands for. While such a popup is open the window's hiding on deactivation is switched off, and
 * it is switched on again when the popup hides or the menu returns.
 */
#include "ui/toolbar/VodOptionSelector.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Mouse.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarCustomizerIF.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

namespace {
// The right and bottom edges are outside, so two entries that touch never both match, and the
// empty rectangle given to a hidden entry contains no point at all.
bool Contains(const TRect& r, int x, int y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// The caption an item has in the "Add or Remove Buttons" list.
QString ItemListCaption(TControl* control)
{
    if (dynamic_cast<TVodCustomToolBarButton*>(control) || dynamic_cast<TVodCustomGlowButton*>(control)
        || dynamic_cast<TVodToolBarContainer*>(control))
        return control->Caption();
    // Other controls are listed under their component name.
    return control->Name();
}
} // namespace

// ---------------------------------------------------------------------------------------
// TOptionSelectorWindow
// ---------------------------------------------------------------------------------------

TOptionSelectorWindow::TOptionSelectorWindow(TComponent* AOwner, int Dummy)
    : TToolBarPopupForm(AOwner)
    , FOwner(AOwner)
{
    Q_UNUSED(Dummy);
}

void TOptionSelectorWindow::SetOptionsPanel(TOptionSelectorPanel* Value)
{
    FOptionsPanel = Value;
    SetContent(Value);
}

// Keeps the position and copies the size from the panel, so the panel has to be arranged before
// this is called.
void TOptionSelectorWindow::SetWindowSize()
{
    if (FOptionsPanel)
        SetBounds(Left(), Top(), FOptionsPanel->Width(), FOptionsPanel->GetWindowHeight());
}

void TOptionSelectorWindow::DoHide()
{
    TCustomForm::DoHide();
    // In a control panel this deletes the separator copies, so they last for one showing and have
    // to be added again before the next.
    if (FOptionsPanel)
        FOptionsPanel->ClearTemporaryItems();
}

void TOptionSelectorWindow::DeActivateHide()
{
    Hide();
}

// ---------------------------------------------------------------------------------------
// TOptionSelectorPanel
// ---------------------------------------------------------------------------------------

TOptionSelectorPanel::TOptionSelectorPanel(TComponent* AOwner)
    : TPanel(AOwner)
    , FOwner(AOwner)
{
    SetColor(TColor(0xF7F8F9));
    SetBevelOuter(bvNone);
    SetBevelWidth(1);
    SetShowCaption(false);
}

void TOptionSelectorPanel::Paint()
{
    TPanel::Paint();
    // Drawn after the base class so that the frame and gradient lie over what TPanel painted.
    PaintPopupPanelFrame(Canvas(), Width(), Height(), Color(), FColorTo, FGradientDirection, FWindowBorderColor);
}

// ---------------------------------------------------------------------------------------
// TSelectorItem
// ---------------------------------------------------------------------------------------

TSelectorItem::TSelectorItem()
    : FHeight(Round(20 * ToolBarDPIScale))
{
}

// ---------------------------------------------------------------------------------------
// TControlSelectorPanel
// ---------------------------------------------------------------------------------------

TControlSelectorPanel::TControlSelectorPanel(TComponent* AOwner)
    : TOptionSelectorPanel(AOwner)
{
    FAddAndRemoveBtn.SetCaption(QStringLiteral("Add or Remove Buttons"));
    // A starting width only; MeasureEntries later sets both entries to the width of the wider
    // caption, with 130 as the minimum.
    FAddAndRemoveBtn.SetWidth(130);
    FOptionsBtn.SetCaption(QStringLiteral("Options"));
    FOptionsBtn.SetWidth(130);
    FTimer = new TTimer(this);
    FTimer->SetInterval(1);
    // Off until ShowOptions starts it, because its tick has work to do only while the options menu
    // is open.
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TObject*) { ReturnTimerTick(); });
}

TControlSelectorPanel::~TControlSelectorPanel()
{
    // The window's hide handler captures this panel and reads its fields, so the window is freed
    // while the panel is still whole.
    if (FCustomizeOptionWindow)
        Free(FCustomizeOptionWindow.data());
    ClearTemporaryItems();
}

// Gives null while the panel's top-level widget is not an option window, so callers test the
// result before using it.
TOptionSelectorWindow* TControlSelectorPanel::OptionWindow() const
{
    return dynamic_cast<TOptionSelectorWindow*>(window());
}

void TControlSelectorPanel::SetTextAutoOptionMenu(const QString& Value)
{
    FAddAndRemoveBtn.SetCaption(Value);
    // This updates the widths only; the entry rectangles change at the next ArrangeControls.
    MeasureEntries();
}

void TControlSelectorPanel::SetTextOptionMenu(const QString& Value)
{
    if (Value == FOptionsBtn.Caption())
        return;
    FOptionsBtn.SetCaption(Value);
    MeasureEntries();
}

// Takes the control as a child and returns its index. A control already in the list is not added
// twice and gives its existing index; null gives -1. Nothing is laid out here, so the caller runs
// ArrangeControls after the last control.
int TControlSelectorPanel::AddControl(TControl* AControl)
{
    if (!AControl)
        return -1;
    AControl->SetParent(this);
    int index = FControlList.IndexOf(AControl);
    if (index < 0) {
        FControlList.Add(AControl);
        index = FControlList.Count() - 1;
    }
    return index;
}

void TControlSelectorPanel::RemoveControl(TControl* AControl)
{
    // A control that has already moved to another parent keeps that parent and only leaves the
    // list.
    if (AControl && AControl->Parent() == this)
        AControl->SetParent(nullptr);
    if (FControlList.IndexOf(AControl) >= 0) {
        FControlList.Remove(AControl);
        ArrangeControls();
    }
}

// Keeps the list and the toolbar free of pointers to dead controls: a child that leaves because it
// is being destroyed is dropped from both. A child that only changes its parent stays listed,
// since RemoveControl deals with that case. Separator copies are left out because
// ClearTemporaryItems unlists them itself.
void TControlSelectorPanel::CMControlChange(TMessage& Message)
{
    TOptionSelectorPanel::CMControlChange(Message);
    auto* control = reinterpret_cast<TControl*>(Message.WParam);
    if (Message.LParam != 0 || !control || !control->IsDestroying()
        || std::find(FSeparatorList.begin(), FSeparatorList.end(), control) != FSeparatorList.end())
        return;
    FControlList.Remove(control);
    if (VodToolBar())
        VodToolBar()->UnregisterItem(control);
}

bool TControlSelectorPanel::IsEmpty() const
{
    return FControlList.Count() == 0 && !FShowAddAndRemoveBtn && !ShowOptionsBtn();
}

// Adds a separator for one showing, with the settings of the given one, or a default one for null.
// The copy goes into two lists: FSeparatorList records what has to be deleted, FControlList gives
// it a place in the layout.
void TControlSelectorPanel::AddSeparatorCopy(TVodToolBarSeparator* Separator)
{
    auto* copy = new TVodToolBarSeparator(this);
    if (Separator)
        copy->Assign(Separator);
    FSeparatorList.push_back(copy);
    AddControl(copy);
}

void TControlSelectorPanel::ClearTemporaryItems()
{
    for (TVodToolBarSeparator* separator : FSeparatorList) {
        // Unlisted before the delete so that the layout list never holds a dead pointer.
        FControlList.Remove(separator);
        delete separator;
    }
    // Emptied only after the loop: while a separator is being deleted, CMControlChange has to find
    // it here to leave it alone. It also keeps the list unchanged during the iteration.
    FSeparatorList.clear();
}

// Flows the listed controls into rows from the top, sizes the panel around them, then places the
// entries from the bottom upwards. It uses the entry widths as they are, so MeasureEntries must
// have run after a caption change.
void TControlSelectorPanel::ArrangeControls()
{
    // Children that are not listed are moved above the top edge, which hides them without touching
    // their Visible state: a control 24 high goes to Top -26.
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* control = Controls(i); FControlList.IndexOf(control) < 0)
            control->SetTop(-control->Height() - 2);
    // The content width is that of an entry or of the widest control, whichever is greater, so no
    // control is wider than a row.
    int a = FShowAddAndRemoveBtn ? FAddAndRemoveBtn.Width() : FOptionsBtn.Width();
    for (int i = 0; i < FControlList.Count(); ++i)
        a = std::max(a, static_cast<TControl*>(FControlList.ItemsEx(i))->Width());
    int x = FMarginX, y = FMarginY, h = 0;
    for (int i = 0; i < FControlList.Count(); ++i) {
        auto* control = static_cast<TControl*>(FControlList.ItemsEx(i));
        // With a = 130, a margin of 2 and controls 60 wide, the first goes to x = 2 and the second
        // to x = 62; at x = 122 only 8 pixels are left, so the third starts a new row. If the very
        // first control fails the test, h is still 0 and y does not move.
        if (a - x < control->Width()) {
            x = FMarginX;
            y += h;
            h = 0;
        }
        control->SetBounds(x, y, control->Width(), control->Height());
        // A row is as high as its tallest control.
        h = std::max(h, control->Height());
        x += control->Width();
    }
    int c = y + h;
    if (FShowAddAndRemoveBtn)
        c += FAddAndRemoveBtn.Height();
    if (ShowOptionsBtn())
        c += FOptionsBtn.Height();
    // The gap for the separator line is needed only when there are controls above it and entries
    // below it.
    if (FControlList.Count() > 0 && (FShowAddAndRemoveBtn || ShowOptionsBtn()))
        c += FSeparatorSize;
    SetBounds(Left(), Top(), a + 2 * FMarginX, c + FMarginY);
    const int right = Width() - FMarginX;
    int bottom = Height() - FMarginY;
    // "Add or Remove Buttons" is the lowest entry and "Options" stands above it. With a panel
    // height of 100, a bottom margin of 2 and entries 20 high, they take 78 to 98 and 58 to 78. A
    // hidden entry gets an empty rectangle, so the pointer cannot hit it.
    if (FShowAddAndRemoveBtn) {
        FAddAndRemoveBtn.SetBRect(TRect {FMarginX, bottom - FAddAndRemoveBtn.Height(), right, bottom});
        bottom -= FAddAndRemoveBtn.Height();
    } else
        FAddAndRemoveBtn.SetBRect(TRect {});
    if (ShowOptionsBtn())
        FOptionsBtn.SetBRect(TRect {FMarginX, bottom - FOptionsBtn.Height(), right, bottom});
    else
        FOptionsBtn.SetBRect(TRect {});
}

void TControlSelectorPanel::SetUpFont(TCanvas* Canvas)
{
    SetUpOptionEntryFont(Canvas, ItemTextFontSize);
}

void TControlSelectorPanel::MeasureEntries()
{
    TCanvas* canvas = Canvas();
    // The font has to be the one Paint uses, or the captions would not fit the measured widths.
    SetUpFont(canvas);
    const double d = canvas->Font()->PixelsPerInch() / 96.0;
    const auto captionWidth = [&](const QString& caption) {
        TRect r {0, 0, 0, 0};
        // DT_CALCRECT draws nothing and only grows r to the size of the text.
        DrawText(canvas->Handle(), caption, -1, &r, DT_CALCRECT | DT_SINGLELINE);
        // The added room scales with the resolution: 15 pixels at 96 dots per inch, 30 at 192.
        return r.Width() + int(Round(15 * d));
    };
    int w = 130;
    if (FShowAddAndRemoveBtn)
        w = std::max(w, captionWidth(FAddAndRemoveBtn.Caption()));
    if (ShowOptionsBtn())
        w = std::max(w, captionWidth(FOptionsBtn.Caption()));
    FAddAndRemoveBtn.SetWidth(w);
    FOptionsBtn.SetWidth(w);
}

// The line lies 4 pixels above the upper entry, which is "Options" when it is shown: an entry top
// of 58 gives 54.
int TControlSelectorPanel::SeparatorY() const
{
    return (ShowOptionsBtn() ? FOptionsBtn.BRect().Top : FAddAndRemoveBtn.BRect().Top) - 4;
}

void TControlSelectorPanel::Paint()
{
    TOptionSelectorPanel::Paint();
    TCanvas* canvas = Canvas();
    if (FShowAddAndRemoveBtn || ShowOptionsBtn()) {
        canvas->Pen()->SetColor(TColor(0x808080));
        canvas->MoveTo(0, SeparatorY());
        canvas->LineTo(Width(), SeparatorY());
    }
    SetUpFont(canvas);
    if (FShowAddAndRemoveBtn)
        PaintEntry(FAddAndRemoveBtn, FAddAndRemoveBtnHot, FAddAndRemoveBtnDown, true);
    if (ShowOptionsBtn())
        PaintEntry(FOptionsBtn, FOptionsBtnHot, FOptionsBtnDown, false);
}

// Draws one entry and returns the text color it used, so that the caller can draw the arrow in the
// same color. Down wins over hot. With neither state, or with no fill color set, the caption
// stands on the panel's background without a frame.
TColor PaintOptionEntry(TCanvas* canvas, const TRect& r, const QString& caption, bool hot, bool down,
    const TOptionEntryColors& colors, int textRightInset)
{
    TColor fill = clNone, fillTo = clNone, text = colors.Text;
    if (down) {
        fill = colors.Down;
        fillTo = colors.DownTo;
        text = colors.TextDown;
    } else if (hot) {
        fill = colors.Hot;
        fillTo = colors.HotTo;
        text = colors.TextHot;
    }
    // A gradient needs both colors; with only the first one set the entry is filled evenly.
    if (fill != clNone && fillTo != clNone) {
        DrawGradient(canvas, fill, fillTo, 40, r, false);
        // The clear brush lets Rectangle add the outline without covering the gradient.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(clBlack);
        canvas->Rectangle(r);
    } else if (fill != clNone) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(fill);
        canvas->Pen()->SetColor(clBlack);
        canvas->Rectangle(r);
    }
    // The caption is centered in what is left of the inset, which keeps it clear of the arrow at
    // the right.
    TRect textRect {r.Left, r.Top, r.Right - textRightInset, r.Bottom};
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(text);
    DrawText(canvas->Handle(), caption, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    return text;
}

void SetUpOptionEntryFont(TCanvas* canvas, int size)
{
    const double d = canvas->Font()->PixelsPerInch() / 96.0;
    canvas->Font()->SetName(QStringLiteral("Tahoma"));
    canvas->Font()->SetSize(Round(size * d));
}

TOptionEntryColors TControlSelectorPanel::EntryColors() const
{
    // The values are matched by position, so their order has to follow the fields of
    // TOptionEntryColors.
    return TOptionEntryColors {ItemColorHot, ItemColorHotTo, ItemColorDown, ItemColorDownTo, ItemTextColor,
        ItemTextColorHot, ItemTextColorDown};
}

void TControlSelectorPanel::PaintEntry(const TSelectorItem& Entry, bool Hot, bool Down, bool AddRemove)
{
    TCanvas* canvas = Canvas();
    const TRect r = Entry.BRect();
    const TColor text = PaintOptionEntry(canvas, r, Entry.Caption(), Hot, Down, EntryColors(), 8);
    canvas->Pen()->SetColor(text);
    const int R = r.Right, B = r.Bottom;
    if (AddRemove) {
        // Each line is two pixels shorter than the one above, ending in a single pixel, which
        // gives a triangle pointing down. LineTo leaves out its end point, so the rows are 5, 3
        // and 1 pixels wide, centered on R - 7; above 96 dots per inch a row of 7 goes on top.
        if (canvas->Font()->PixelsPerInch() > 96) {
            canvas->MoveTo(R - 10, B - 11);
            canvas->LineTo(R - 3, B - 11);
        }
        canvas->MoveTo(R - 9, B - 10);
        canvas->LineTo(R - 4, B - 10);
        canvas->MoveTo(R - 8, B - 9);
        canvas->LineTo(R - 5, B - 9);
        canvas->SetPixels(R - 7, B - 8, text);
    } else {
        // A triangle pointing right. At a scale of 1, L is 6 and the corners are (R - 4, top + 6),
        // (R, top + 9) and (R - 4, top + 12).
        const int L = Round(6 * ToolBarDPIScale);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(text);
        canvas->Polygon(
            {TPoint {R - L + 2, r.Top + L}, TPoint {R, r.Top + L + L / 2}, TPoint {R - L + 2, r.Top + 2 * L}});
    }
}

void TControlSelectorPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TOptionSelectorPanel::MouseMove(Shift, X, Y);
    // With the left button held the entries keep their state and nothing opens.
    if (Shift & ssLeft)
        return;
    if (FShowAddAndRemoveBtn) {
        if (Contains(FAddAndRemoveBtn.BRect(), X, Y)) {
            // The hot flag makes this happen once on entering the rectangle and not on each move
            // inside it.
            if (!FAddAndRemoveBtnHot) {
                FAddAndRemoveBtnHot = FAddAndRemoveBtnDown = true;
                update();
                HideCustomizeOptionWindow();
                ShowAddRemovePopup();
            }
        } else if (FAddAndRemoveBtnHot) {
            FAddAndRemoveBtnHot = FAddAndRemoveBtnDown = false;
            update();
        }
    }
    if (ShowOptionsBtn()) {
        if (Contains(FOptionsBtn.BRect(), X, Y)) {
            if (!FOptionsBtnHot) {
                FOptionsBtnHot = FOptionsBtnDown = true;
                update();
                ShowOptions();
            }
        } else if (FOptionsBtnHot) {
            FOptionsBtnHot = FOptionsBtnDown = false;
            update();
            // Leaving upwards past the separator line closes the customize window. Leaving
            // sideways keeps it open, so the pointer can travel over to it.
            if (Y < FOptionsBtn.BRect().Top - 4)
                HideCustomizeOptionWindow();
        }
    }
}

void TControlSelectorPanel::HideCustomizeOptionWindow()
{
    if (!FCustomizeOptionWindow)
        return;
    // Tells the window's hide handler that the panel itself is hiding it; otherwise the handler
    // would hide the option window as well. The rollback restores the flag on every way out.
    QScopedValueRollback<bool> internal(FInternalHiding, true);
    FCustomizeOptionWindow->Hide();
}

// Opens the customize window at a screen position. The window and its panel are created on the
// first call and used again later, while colors, text and size are set anew on each call. A
// toolbar must be set, because its caption is read here; ShowOptions checks that.
void TControlSelectorPanel::ShowCustomizeOption(TPoint at)
{
    TVodCustomToolBar* bar = VodToolBar();
    if (!FCustomizeOptionWindow) {
        auto* window = new TOptionSelectorWindow(this, 0);
        window->SetVodToolBar(bar);
        // The option window stayed open while this one had the activation; it hides with
        // it unless the panel hid it on its own.
        window->OnHide = [this](TObject*) {
            if (TOptionSelectorWindow* own = OptionWindow()) {
                own->SetHideOnDeActivate(true);
                if (!FInternalHiding)
                    own->Hide();
            }
        };
        auto* panel = dynamic_cast<TOptionSelectorPanel*>(CreateObject(CustomizeOptionClassName(), window));
        if (!panel) {
            // The class name gave no usable panel. The member is still null at this point, so the
            // next call tries again.
            delete window;
            return;
        }
        panel->SetParent(window);
        window->SetOptionsPanel(panel);
        FCustomizeOptionWindow = window;
    }
    TOptionSelectorWindow* window = FCustomizeOptionWindow;
    window->SetUpAsPopup(bar);
    TOptionSelectorPanel* panel = window->OptionsPanel();
    panel->SetVodToolBar(bar);
    panel->SetColorTo(ColorTo());
    panel->SetColor(Color());
    panel->SetWindowBorderColor(WindowBorderColor());
    panel->SetGradientDirection(GradientDirection());
    // The interface is optional: a panel without it gets the colors above but no text.
    if (auto* option = dynamic_cast<IVodCustomizeOption*>(panel)) {
        option->SetCustomizeText(
            FCustomizer ? FCustomizer->CustomizeText() + QLatin1Char(' ') + bar->Caption() : bar->Caption());
        option->SetEntryColors(EntryColors());
    }
    // The panel takes its final size first, because SetWindowSize copies it.
    panel->AdjustSize();
    window->SetWindowSize();
    const QRect monitor = NearestMonitorRect(QPoint(at.X, at.Y));
    // If the window would pass the right edge of the monitor, it goes to the left of the entry: at
    // X 1800 with a width of 200 on a monitor ending at 1920, and the entry's left edge at 1650,
    // it opens at 1450.
    if (at.X + window->Width() > monitor.x() + monitor.width())
        at.X = ClientToScreen(TPoint {FOptionsBtn.BRect().Left, 0}).X - window->Width();
    window->SetBounds(at.X, at.Y, window->Width(), window->Height());
    window->Show();
}

void TControlSelectorPanel::CMMouseLeave(TMessage& Message)
{
    TOptionSelectorPanel::CMMouseLeave(Message);
    FAddAndRemoveBtnHot = false;
    // The entry stays pressed as long as its popup is open. Coming back to it calls
    // ShowAddRemovePopup again, which returns at once while the popup is visible.
    FAddAndRemoveBtnDown = FAddAndRemovePopup && FAddAndRemovePopup->isVisible();
    FOptionsBtnHot = FOptionsBtnDown = false;
    update();
}

// Lists the toolbar's controls with a check mark for the visible ones. The popup is created once,
// but its items are built again on each opening, so the list follows the toolbar's present
// controls and captions.
void TControlSelectorPanel::ShowAddRemovePopup()
{
    if (!FShowAddAndRemoveBtn || (FAddAndRemovePopup && FAddAndRemovePopup->isVisible()))
        return;
    if (!FAddAndRemovePopup) {
        FAddAndRemovePopup = new TATBPopupWindow(this, 0);
        FAddAndRemovePopup->CreateItems();
        FAddAndRemovePopup->SetUpAsPopup(this);
        FAddAndRemovePopup->SetVodToolBar(OptionWindow() ? OptionWindow()->VodToolBar() : VodToolBar());
        FAddAndRemovePopup->OnHide = [this](TObject*) {
            if (TOptionSelectorWindow* window = OptionWindow())
                window->SetHideOnDeActivate(true);
            FAddAndRemoveBtnDown = false;
            update();
        };
        // When the popup goes because it lost the activation, the option window goes with it.
        FAddAndRemovePopup->OnDeActivateHide = [this](TObject*) {
            if (TOptionSelectorWindow* window = OptionWindow())
                window->Hide();
            FAddAndRemoveBtnHot = FAddAndRemoveBtnDown = false;
        };
    }
    TATBMenuItem* root = FAddAndRemovePopup->Items();
    TATBPopupPanel* panel = FAddAndRemovePopup->PopupPanel();
    // Drops the items of the previous opening before the list is filled again.
    root->Clear();
    panel->SetShowIconBar(true);
    if (TVodCustomToolBar* bar = VodToolBar()) {
        if (TCustomVodToolBarStyler* styler = bar->CurrentToolBarStyler())
            panel->SetVodMenuStyler(styler->CurrentVodMenuStyler());
        TATBMenuItem* top = root->Add();
        top->SetCaption(bar->Caption());
        for (int i = 0; i < bar->ToolBarControlCount(); ++i) {
            TControl* control = bar->ToolBarControls(i);
            // Separators have no line of their own in the list.
            if (dynamic_cast<TVodToolBarSeparator*>(control))
                continue;
            TATBMenuItem* item = top->Add();
            item->SetAutoCheck(true);
            item->SetChecked(control->Visible());
            // Ties the item to the control it stands for.
            item->SetObjects(control);
            item->SetCaption(ItemListCaption(control));
        }
    }
    // Arranged before SetWindowSize, which needs the panel's new size.
    panel->ArrangeItems();
    FAddAndRemovePopup->SetWindowSize();
    if (TOptionSelectorWindow* window = OptionWindow())
        window->SetHideOnDeActivate(false);
    const TRect r = FAddAndRemoveBtn.BRect();
    TPoint p = ClientToScreen(TPoint {r.Right, r.Top});
    const QRect area = Screen->WorkAreaRect();
    const int areaBottom = area.y() + area.height();
    // Near the bottom the popup moves up just enough to fit: with an area ending at 1040, a height
    // of 300 and a Y of 900, it opens at 738.
    if (p.Y + FAddAndRemovePopup->Height() + 2 > areaBottom)
        p.Y = areaBottom - FAddAndRemovePopup->Height() - 2;
    if (p.X + FAddAndRemovePopup->Width() > area.x() + area.width())
        p.X = ClientToScreen(TPoint {r.Left, r.Top}).X - FAddAndRemovePopup->Width();
    FAddAndRemovePopup->SetBounds(p.X, p.Y, FAddAndRemovePopup->Width(), FAddAndRemovePopup->Height());
    FAddAndRemovePopup->Show();
}

void TControlSelectorPanel::HideAddRemovePopup()
{
    if (FAddAndRemovePopup && FAddAndRemovePopup->isVisible())
        FAddAndRemovePopup->Hide();
}

// Finds out how wide the options menu will be before it opens, so that ShowOptions can choose the
// side. FOptionsMenu must be set; ShowOptions returns earlier when it is not.
int TControlSelectorPanel::OptionsMenuWidth() const
{
    // The item with the widest caption, measured as the menu measures its items.
    TMenuItem* widest = nullptr;
    int widestText = -1;
    TBitmap scratch;
    // The small bitmap only lends a canvas to measure on.
    scratch.SetSize(1, 1);
    scratch.Canvas()->Font()->Assign(Screen->MenuFont());
    TMenuItem* items = FOptionsMenu->Items();
    for (int i = 0; i < items->Count(); ++i) {
        const int text = scratch.Canvas()->TextWidth(items->Items(i)->Caption());
        // Starting from -1 lets an item with an empty caption count too. On equal widths the first
        // item stays.
        if (text > widestText) {
            widestText = text;
            widest = items->Items(i);
        }
    }
    // An empty menu gives 10.
    int width = 10, height = 10;
    if (widest) {
        // An item with its own measuring handler is asked first, since that handler decides its
        // real size.
        if (widest->OnMeasureItem)
            widest->OnMeasureItem(widest, scratch.Canvas(), width, height);
        else
            MeasureMenuItem(widest, scratch.Canvas(), width, height, ShowSideBar(widest));
    }
    return width;
}

// Opens the options menu, or the customize window if there is no menu, and puts the entry, the
// timer and the window back in order afterwards. Without a toolbar or a visible entry it does
// nothing.
void TControlSelectorPanel::ShowOptions()
{
    if (!VodToolBar() || !ShowOptionsBtn())
        return;
    // Whatever "Options" opens takes the place of an open "Add or Remove Buttons" list.
    if (FShowAddAndRemoveBtn)
        HideAddRemovePopup();
    // Without an options menu the entry opens the customizer's Customize entry beside it.
    if (!FOptionsMenu) {
        const TRect r = FOptionsBtn.BRect();
        if (TOptionSelectorWindow* own = OptionWindow())
            own->SetHideOnDeActivate(false);
        ShowCustomizeOption(ClientToScreen(TPoint {r.Right + 3, r.Top}));
        return;
    }
    // The return timer watches for the pointer going back to "Add or Remove Buttons" while
    // the menu is open.
    if (FShowAddAndRemoveBtn)
        FTimer->SetEnabled(true);
    TOptionSelectorWindow* window = OptionWindow();
    // A menu command may delete this panel while the menu is open; the guarded pointer then turns
    // null and no member is touched after that.
    QPointer<TControlSelectorPanel> self(this);
    // Whatever the menu does, the panel ends with the entry up, the timer stopped and the
    // window hiding on deactivation again.
    auto finish = [&](bool keepWindow) {
        if (!self)
            return;
        FOptionsBtnHot = FOptionsBtnDown = false;
        FTimer->SetEnabled(false);
        if (window && !keepWindow)
            window->Hide();
        if (window)
            window->SetHideOnDeActivate(true);
        update();
    };
    try {
        const int width = OptionsMenuWidth();
        const TRect r = FOptionsBtn.BRect();
        TPoint p = ClientToScreen(TPoint {r.Right + 3, r.Top});
        const QRect monitor = NearestMonitorRect(QPoint(p.X, p.Y));
        if (p.X + width > monitor.x() + monitor.width())
            p = TPoint {ClientToScreen(TPoint {r.Left, r.Top}).X - width, p.Y};
        // Switched off before the menu opens, because the menu may take the activation and the
        // window would hide.
        if (window)
            window->SetHideOnDeActivate(false);
        FOptionsMenu->Popup(p.X, p.Y);
    } catch (...) {
        // On an exception the window is hidden and the state restored before the error goes on to
        // the caller.
        finish(false);
        throw;
    }
    if (!self)
        return;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const bool onAddRemove = FShowAddAndRemoveBtn && Contains(FAddAndRemoveBtn.BRect(), cursor.x(), cursor.y());
    // The window stays open only if the pointer rests on the other entry, whose popup is opened
    // next.
    finish(onAddRemove);
    // The pointer resting on "Add or Remove Buttons" opens its popup.
    if (onAddRemove) {
        // MouseMove opens the popup only when the entry is not yet hot, so the flag is cleared
        // first. The 0 passes no pressed button.
        FAddAndRemoveBtnHot = false;
        MouseMove(0, cursor.x(), cursor.y());
    }
}

// Runs while the options menu is open, when the panel may get no mouse moves of its own, and so
// asks for the pointer's position itself. Without a position, or away from the entry, the timer
// simply runs on.
void TControlSelectorPanel::ReturnTimerTick()
{
    const std::optional<TPoint> pointer = Mouse->CursorPosInWindows();
    if (!pointer)
        return;
    const QPoint cursor = mapFromGlobal(QPoint(pointer->X, pointer->Y));
    if (!Contains(FAddAndRemoveBtn.BRect(), cursor.x(), cursor.y()))
        return;
    // Stopped before the menu is closed, so that no further tick tries to close it again.
    FTimer->SetEnabled(false);
    // The pointer went back onto "Add or Remove Buttons": the open options menu closes.
    if (auto* styled = dynamic_cast<TVodPopupMenu*>(FOptionsMenu))
        if (QMenu* menu = styled->PopupWindow())
            menu->close();
}

void RegisterVodOptionSelectorClasses()
{
    using W = TOptionSelectorWindow;
    // OptionsPanel is registered with its setter, so a panel assigned through the property also
    // becomes the window's content.
    RegisterClass<W, TCustomForm>()
        .Object("VodToolBar", "TVodCustomToolBar", &W::VodToolBar, &W::SetVodToolBar)
        .Object("OptionsPanel", "TOptionSelectorPanel", &W::OptionsPanel, &W::SetOptionsPanel);
    RegisterClass<TOptionSelectorPanel, TPanel>();
    RegisterClass<TControlSelectorPanel, TOptionSelectorPanel>();
}
