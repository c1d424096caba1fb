// The styled masked edit's look: the frames of its states and the flat underline.
#include "ui/controls/VodEdit.h"

#include "platform/gdi/Gdi.h"

namespace {

void FrameInColor(HDC dc, const TRect& rect, TColor color)
{
    // The brush lives for this one frame only. FrameRect does not take it over, so it is deleted
    // here, or each repaint would leak a GDI object.
    HBRUSH brush = CreateSolidBrush(ColorToColorRef(color));
    FrameRect(dc, rect, brush);
    DeleteObject(brush);
}

} // namespace

bool TVodCustomMaskEdit::UseHotBorder() const
{
    return FBorder3D || (FFocusBorder && (FMouseInControl || Focused()));
}

// There is no test for an unchanged value, so PlaceDisplay runs again on each call.
void TVodCustomMaskEdit::SetFlatRect(bool flat)
{
    FFlatRect = flat;
    PlaceDisplay();
}

TRect TVodCustomMaskEdit::FormattingRect() const
{
    const TRect client = EditClientRect();
    // Without Ctl3D the side margin grows with the font. At size 9, s is 3, so the flat rectangle
    // starts at 3 + 4 = 7 and the extra pixel below moves it to 8.
    const int s = Ctl3D() ? 0 : Font()->Size() / 3;
    TRect rect = FFlatRect ? TRect(s + 4, 3, client.Right - s - 4, client.Bottom - 4)
                           : TRect(s, 0, client.Right - s, client.Bottom);
    if (!Ctl3D()) {
        ++rect.Left;
        --rect.Right;
    }
    return rect;
}

void TVodCustomMaskEdit::PaintWindow(HDC dc)
{
    TCustomMaskEdit::PaintWindow(dc);
    const bool borderColour = FBorderColor != clNone || FFocusBorderColor != clNone;
    // Over the class library's border, then over the text area's painting.
    if (borderColour || !Enabled())
        PaintEditBorder(dc);
    // The line goes over the base painting, and a coloured or hot frame then goes over the line.
    if (FFlat)
        DrawFlatLine(dc);
    // The hot frame lasts while the mouse is over the edit or it has the focus.
    if (FBorder3D || borderColour || UseHotBorder())
        PaintEditBorder(dc);
}

void TVodCustomMaskEdit::PaintEditBorder(HDC dc)
{
    const bool wanted = !Enabled() || FFlat || FBorderColor != clNone || UseHotBorder() || FFocusBorderColor != clNone;
    if (wanted)
        DrawEditBorder(dc, TRect(0, 0, width(), height()));
}

void TVodCustomMaskEdit::DrawEditBorder(HDC dc, TRect rect)
{
    if (IsDesigning())
        return;
    const bool focused = Focused();
    // The first match wins: grey for a disabled themed edit, then the border colour, which gives
    // way to a focus colour while focused. With only a focus colour set, an unfocused edit gets no
    // frame here.
    if (!Enabled() && FIsThemed && FDisabledBorder) {
        FrameInColor(dc, rect, TColor(0xC0C0C0));
    } else if (FBorderColor != clNone && !(focused && FFocusBorderColor != clNone)) {
        FrameInColor(dc, rect, FBorderColor);
    } else if (FFocusBorderColor != clNone) {
        if (focused)
            FrameInColor(dc, rect, FFocusBorderColor);
    } else if (Enabled()) {
        if (UseHotBorder()) {
            // BF_ADJUST shrinks rect past the sunken edge, so the face-coloured frame lands just
            // inside it.
            DrawEdge(dc, rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            FrameInColor(dc, rect, clBtnFace);
        } else {
            // Hides the class library's 3-D border.
            const TColor parent = ParentBrushColor();
            FrameInColor(dc, rect, parent);
            FrameInColor(dc, TRect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1), parent);
        }
    }
}

void TVodCustomMaskEdit::DrawFlatLine(HDC dc)
{
    // With a focus border, the focused edit shows its frame in place of the line.
    if (FFocusBorder && Focused()) {
        DrawEditBorder(dc, TRect(0, 0, width(), height()));
        return;
    }
    const TRect r = FormattingRect();
    const int w = width();
    const int h = height();
    HPEN pen = CreatePen(PS_SOLID, 1, ColorToColorRef(FFlatLineColor));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (FSoftBorder) {
        // The null brush leaves the inside unfilled, so the outline does not wipe out the text
        // already painted.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.Left - 4, r.Top - 3, w - 1, h - 1);
        SelectObject(dc, oldBrush);
    } else {
        MoveToEx(dc, r.Left - 2, h - 1, nullptr);
        LineTo(dc, w, h - 1);
    }
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}
