#pragma once
// Conversions the standard and common controls share when they drive their Qt widgets.
// Internal to the controls of this folder. The conversions are pure (any thread), the
// painting runs on the UI thread.
#include "platform/gui/StdCtrls.h"

#include <QStyledItemDelegate>
#include <QtCore/qnamespace.h>

// The Qt alignment of a text alignment, vertically centred (taLeftJustify and anything
// unknown: left).
Qt::Alignment QtAlignmentOf(TAlignment alignment);
// The background of a widget that shows a list or an editable text (Base) from color.
void SetBaseColor(QWidget* widget, TColor color);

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
