#pragma once
// Conversions the control base, the standard and the common controls share when they drive
// their Qt widgets. Internal to the controls of this folder. The conversions are pure (any
// thread), the painting runs on the UI thread.
#include "platform/gui/EditMenu.h"
#include "platform/gui/StdCtrls.h"

#include <QStyledItemDelegate>
#include <QtCore/qnamespace.h>

class QTextEdit;

// Whether a Qt focus event is a change of focus for a control (WM_SETFOCUS, WM_KILLFOCUS):
// not when a popup (a menu, a list) takes the focus only while it is open, as a menu takes
// none from the window it pops from.
bool IsControlFocusChange(const QEvent* event);
// The Qt alignment of a text alignment, vertically centred (taLeftJustify and anything
// unknown: left).
Qt::Alignment QtAlignmentOf(TAlignment alignment);
// The background of a widget that shows a list or an editable text (Base) from color.
void SetBaseColor(QWidget* widget, TColor color);

// The edit state of a Qt editor and its commands, run only where EditCommandApplies (so a
// read-only editor copies and does nothing else). A line edit that hides its text counts
// as a password control.
TEditState EditorState(const QLineEdit* edit);
TEditState EditorState(const QPlainTextEdit* edit);
TEditState EditorState(const QTextEdit* edit);
void RunEditorCommand(QLineEdit* edit, TEditMenuCommand command);
void RunEditorCommand(QPlainTextEdit* edit, TEditMenuCommand command);
void RunEditorCommand(QTextEdit* edit, TEditMenuCommand command);

// Gives a line edit that is no control's (a dialog's own) what the text controls have: the
// edit menu on a right click, the menu key or Shift+F10 (from a key at the edit's top-left
// corner), and its cut, copy and paste keys by EditCommandApplies. The edit owns what this
// sets up.
void GiveEditMenuAndKeys(QLineEdit* edit);

// Paints one owner-drawn item (UI thread): canvas is prepared as TDrawItemEvent says over an
// image of pixels' size whose logical coordinates are rect's, handler paints it (without one,
// the text is written at rect's left + 2, vertically centred), and the image goes onto
// painter at pixels. odFocused adds the focus rectangle after the handler.
void PaintOwnerDrawnItem(TWinControl* control, TControlCanvas* canvas, const TDrawItemEvent& handler, QPainter* painter,
    const QRect& pixels, const TRect& rect, int index, TOwnerDrawState state, const QString& text);

// An item delegate whose painting and row height its control decides: Paint returns false to
// leave a row to the standard painting, Height returns 0 for the standard height.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    using TPaint = std::function<bool(QPainter* painter, const QStyleOptionViewItem& option, int row)>;
    using THeight = std::function<int()>;
    TOwnerDrawDelegate(QObject* parent, TPaint paint, THeight height)
        : QStyledItemDelegate(parent)
        , FPaint(std::move(paint))
        , FHeight(std::move(height))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TPaint FPaint;
    THeight FHeight;
};
