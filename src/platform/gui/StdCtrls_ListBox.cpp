// The list boxes, and the owner drawing that they and the combo box share.
#include "platform/core/Application.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdCtrlsQt.h"
#include "platform/rtl/Classes.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

// ---------------------------------------------------------------------------------------
// Owner drawing
// ---------------------------------------------------------------------------------------

void PaintOwnerDrawnItem(TWinControl* control, TControlCanvas* canvas, const TDrawItemEvent& handler, QPainter* painter,
    const QRect& pixels, const TRect& rect, int index, TOwnerDrawState state, const QString& text)
{
    // A QImage of empty size is null and cannot be painted on, so an empty cell ends here and its
    // handler is not called.
    if (pixels.isEmpty())
        return;
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Zero is transparent in this format, so whatever the
    // drawing leaves untouched lets the view's own background show through.
    image.fill(0);
    HDC dc = CreateImageDC(&image);
    // Handlers draw in the coordinates of rect, while the image starts at 0,0. With rect.Left 2
    // and rect.Top 34, a point drawn at 4,40 lands on the image's pixel 2,6.
    SetWindowOrgEx(dc, rect.Left, rect.Top, nullptr);
    canvas->SetPaintHandle(dc);
    try {
        // The caller's canvas lives on between items, so font and brush start afresh for each one;
        // otherwise the highlight colours of a selected item would carry over to the next.
        canvas->Font()->Assign(control->Font());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(control->Color());
        if (state & odSelected) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        }
        // A handler replaces both the background and the text. The focus rectangle below is added
        // in either case, except in the edit part of a combo box.
        if (handler) {
            handler(control, index, rect, state);
        } else {
            canvas->FillRect(rect);
            // The text is centred vertically: with Top 20, Bottom 36 and a text height of 12 it
            // starts at 20 + (16 - 12) / 2 = 22.
            canvas->TextOut(rect.Left + 2, rect.Top + (rect.Bottom - rect.Top - canvas->TextHeight(text)) / 2, text);
        }
        if ((state & odFocused) && !(state & odComboBoxEdit))
            canvas->DrawFocusRect(rect);
    } catch (...) {
        // The canvas lets go of the handle before it is deleted, here as on the normal path, so
        // that it never refers to a dead device context.
        canvas->SetPaintHandle(nullptr);
        DeleteDC(dc);
        throw;
    }
    canvas->SetPaintHandle(nullptr);
    DeleteDC(dc);
    // The image reaches the view only when complete: if a handler throws, this line is not reached
    // and nothing of the item is drawn.
    painter->drawImage(pixels.topLeft(), image);
}

void TOwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    bool painted = false;
    // FPaint returns false for an item it does not draw itself, and the item then gets Qt's
    // standard painting.
    GuardedCall([&] { painted = FPaint(painter, option, index.row()); });
    if (!painted)
        QStyledItemDelegate::paint(painter, option, index);
}

QSize TOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Zero or less means that no height is prescribed; the width stays Qt's own in both cases.
    const int height = FHeight();
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (height > 0)
        size.setHeight(height);
    return size;
}

// ---------------------------------------------------------------------------------------
// TCustomListBox
// ---------------------------------------------------------------------------------------

namespace {

// The list widget of a list box: its viewport's mouse events go on to the control after the
// list took them (selection, check boxes).
class TListBoxWidget : public QListWidget {
public:
    explicit TListBoxWidget(TCustomListBox* owner)
        : FOwner(owner)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QListWidget::mousePressEvent(event);
        Forward(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QListWidget::mouseReleaseEvent(event);
        Forward(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QListWidget::mouseDoubleClickEvent(event);
        Forward(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QListWidget::mouseMoveEvent(event);
        Forward(event);
    }

private:
    void Forward(QMouseEvent* event)
    {
        GuardedCall([this, event] { FOwner->ViewportMouseEvent(event); });
    }

    TCustomListBox* FOwner;
};

} // namespace

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWidgetControl(owner)
    , FItems(std::make_unique<TStringList>())
{
    // A list box reports selections and double clicks itself, not as clicks of the mouse.
    SetControlStyle(ControlStyle() & ~unsigned(csClickEvents | csCaptureMouse));
    FList = new TListBoxWidget(this);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view may measure one item and use its size for the rest, so rows of differing heights
    // are not possible.
    FList->setUniformItemSizes(true);
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 121, 97);
    SetWidget(FList);
    // FItems holds the strings and the widget shows a copy of them: a change to the strings
    // refills the widget as a whole.
    FItems->OnChange = [this](TStrings*) { ShowItems(); };
    // FSyncing is set while code changes the widget, so only selection changes from outside those
    // stretches, such as the user's, become a Click.
    QObject::connect(FList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FSyncing)
            GuardedCall([this] { Click(); });
    });
}

TCustomListBox::~TCustomListBox()
{
    // The handler captures this, so it is removed before the members go and cannot call ShowItems
    // on a half-destroyed control.
    FItems->OnChange = nullptr;
}

TStrings* TCustomListBox::Items() const
{
    return FItems.get();
}

void TCustomListBox::SetItems(const TStrings* value)
{
    if (value)
        FItems->Assign(*value);
    else
        FItems->Clear();
}

int TCustomListBox::Count() const
{
    return FItems->Count();
}

void TCustomListBox::Clear()
{
    FItems->Clear();
}

int TCustomListBox::ItemIndex() const
{
    // The selected item: the view's current item may be one it only focused.
    const QList<QListWidgetItem*> selected = FList->selectedItems();
    return selected.isEmpty() ? -1 : FList->row(selected.first());
}

void TCustomListBox::SetItemIndex(int value)
{
    FSyncing = true;
    // An index out of range, such as -1, deselects. The current row is reset as well, because
    // clearing the selection alone would leave the old item current.
    if (value >= 0 && value < Count()) {
        FList->setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
    } else {
        FList->clearSelection();
        FList->setCurrentRow(-1);
    }
    // FSyncing is a plain flag, not a counter: a call made inside another muted stretch would end
    // that stretch early. ShowItems therefore resets it before calling this method.
    FSyncing = false;
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const
{
    // pos is relative to the control, but the list looks items up relative to its viewport.
    const QPoint at = FList->viewport()->mapFrom(this, QPoint(pos.X, pos.Y));
    if (FList->viewport()->rect().contains(at)) {
        const int row = FList->indexAt(at).row();
        if (row >= 0)
            return row;
    }
    // With three items, a point below the last one gives -1 when existing is set, otherwise 3, the
    // index after the last item. Points outside the viewport give the same.
    return existing ? -1 : Count();
}

TRect TCustomListBox::ItemRect(int index) const
{
    QListWidgetItem* item = index >= 0 && index < Count() ? FList->item(index) : nullptr;
    if (!item)
        return TRect();
    const QRect r = FList->visualItemRect(item);
    const QPoint topLeft = FList->viewport()->mapTo(this, r.topLeft());
    // Right and Bottom lie just past the item: one at 2,2 that is 100 wide and 16 high gives 2, 2,
    // 102, 18. QRect's own right() and bottom() would be one less.
    return TRect {topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height()};
}

void TCustomListBox::ShowItems()
{
    // The selection stays at its index while there is an item there.
    const int index = ItemIndex();
    FSyncing = true;
    FList->clear();
    for (int i = 0; i < Count(); ++i)
        FList->addItem(FItems->Strings(i));
    FSyncing = false;
    // The index counts, not the string: with item 4 selected, shrinking to three items deselects,
    // while inserting a string at the top leaves the same index on a different string.
    SetItemIndex(index < Count() ? index : -1);
    ItemsChanged();
}

void TCustomListBox::UpdateAppearance()
{
    TWidgetControl::UpdateAppearance();
    SetBaseColor(FList, Color());
}

void TCustomListBox::ViewportMouseEvent(QMouseEvent* event)
{
    // The event's position is relative to the viewport, so a copy is made with the control's
    // coordinates; the global position, buttons and modifiers stay as they were.
    const QPointF local = FList->viewport()->mapTo(this, event->position().toPoint());
    QMouseEvent mapped(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
        event->modifiers(), event->pointingDevice());
    TWinControl::TranslateEvent(&mapped);
}

void TCustomListBox::WndProc(TMessage& message)
{
    // With an automatic drag the press keeps its events (the list selected the item under the
    // pointer already); the drag then waits for the threshold.
    if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && DragMode() == dmAutomatic
        && !IsDesigning() && !Dragging()) {
        // This path returns without passing through TWidgetControl::WndProc, so the pressed state
        // is set here.
        SetControlState(ControlState() | csLButtonDown);
        // Handlers run by Dispatch may delete the control; the QPointer is then null and the drag
        // is not begun.
        QPointer<TCustomListBox> self(this);
        Dispatch(message);
        if (self)
            BeginDrag(false);
        return;
    }
    TWidgetControl::WndProc(message);
}

void TCustomListBox::WMLButtonDblClk(TMessage& message)
{
    QPointer<TCustomListBox> self(this);
    TWidgetControl::WMLButtonDblClk(message);
    // A double click on the empty area below the items yields -1 and raises no DblClick.
    if (self && ItemAtPos(MousePos(message.LParam), true) >= 0)
        DblClick();
}

void TCustomListBox::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// ---------------------------------------------------------------------------------------
// TListBox
// ---------------------------------------------------------------------------------------

TListBox::TListBox(TComponent* owner)
    : TCustomListBox(owner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
    auto paint = [this](QPainter* painter, const QStyleOptionViewItem& option, int row) {
        // Returning false hands the item back to the delegate for standard painting. The row is
        // checked against Count() because the strings may already have changed while the widget
        // still shows the old rows.
        if (FStyle != lbOwnerDrawFixed || row < 0 || row >= Count())
            return false;
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (row == FList->currentRow() && FList->hasFocus())
            state |= odFocused;
        if (!isEnabled())
            state |= odDisabled;
        // Two rectangles go on: option.rect, in viewport coordinates, places the image, and rect,
        // in the control's coordinates, is what OnDrawItem sees.
        const QPoint topLeft = FList->viewport()->mapTo(this, option.rect.topLeft());
        const TRect rect {
            topLeft.x(), topLeft.y(), topLeft.x() + option.rect.width(), topLeft.y() + option.rect.height()};
        PaintOwnerDrawnItem(
            this, FCanvas.get(), OnDrawItem, painter, option.rect, rect, row, state, Items()->Strings(row));
        return true;
    };
    // Outside lbOwnerDrawFixed the 0 makes sizeHint keep Qt's height.
    auto height = [this] { return FStyle == lbOwnerDrawFixed ? FItemHeight : 0; };
    FList->setItemDelegate(new TOwnerDrawDelegate(FList, paint, height));
}

TListBox::~TListBox()
{
    // Owned components and children go while the canvas still exists.
    DestroyComponents();
}

void TListBox::SetStyle(TListBoxStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // The style decides the row height as well as the painting, so the rows are laid out again
    // before the repaint.
    FList->doItemsLayout();
    FList->viewport()->update();
}

void TListBox::SetItemHeight(int value)
{
    // Values of zero or less are ignored, since the delegate would take them as no prescribed
    // height. In other styles the new height is stored and applies once the style is
    // lbOwnerDrawFixed.
    if (value <= 0 || value == FItemHeight)
        return;
    FItemHeight = value;
    FList->doItemsLayout();
    FList->viewport()->update();
}

TCanvas* TListBox::Canvas() const
{
    return FCanvas.get();
}
