// Fonts, pens, brushes and the canvas.
#include "platform/gdi/Graphics.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>

// ---------------------------------------------------------------------------------------
// TGraphicsObject
// ---------------------------------------------------------------------------------------

void TGraphicsObject::Changed()
{
    // The subclass overrides call this after dropping their cached handle, so a listener that asks
    // for Handle() gets an object built from the new values.
    if (OnChange)
        OnChange(this);
}

namespace {

// Drops a handle made by a graphics object; DC selections keep it alive while needed.
template <class Handle>
void DropHandle(Handle& handle)
{
    // The handle is taken by reference and nulled after deletion, because the Handle() methods
    // treat null as the signal to build a new object. A null handle is accepted, so calling this
    // before anything was built does nothing.
    if (handle) {
        DeleteObject(handle);
        handle = nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// TFont
// ---------------------------------------------------------------------------------------

TFont::TFont() = default;

TFont::~TFont()
{
    DropHandle(FHandle);
}

// The cached HFONT describes the old values, so it goes first and the listeners run second. With
// the order swapped, a listener calling Handle() would be handed the outdated font.
void TFont::Changed()
{
    DropHandle(FHandle);
    TGraphicsObject::Changed();
}

void TFont::SetName(const QString& value)
{
    // An empty name is ignored and leaves the current face in place.
    if (value.isEmpty() || value == FName)
        return;
    FName = value;
    Changed();
}

// Points are derived from the stored height, which is negative when it measures the character
// height without internal leading. At 96 pixels per inch a height of -11 gives MulDiv(-11, 72, 96)
// = -8, so the size is 8. A positive height therefore reads back as a negative size.
int TFont::Size() const
{
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int value)
{
    // The inverse of Size(): 8 points at 96 pixels per inch is 10.67, rounded to 11 and stored as
    // -11. Rounding means that only the height is exact; the size is recomputed from it.
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}

void TFont::SetHeight(int value)
{
    if (value == FHeight)
        return;
    FHeight = value;
    Changed();
}

void TFont::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    // Only the four low bits are kept, and the masking comes before the comparison so that stray
    // higher bits do not count as a change.
    value &= 0x0F;
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TFont::SetCharset(TFontCharset value)
{
    if (value == FCharset)
        return;
    FCharset = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value)
{
    if (value == FPitch)
        return;
    FPitch = value;
    Changed();
}

void TFont::SetOrientation(int value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Changed();
}

void TFont::SetQuality(TFontQuality value)
{
    if (value == FQuality)
        return;
    FQuality = value;
    Changed();
}

// The font is built on first use and cached until Changed() drops it. It stays owned by this
// object, so callers must not delete it. Colour is not part of a LOGFONT; TCanvas::RequiredState
// applies it to the DC separately.
HFONT TFont::Handle()
{
    if (!FHandle) {
        // Indexed directly by FQuality, so the entries must stay in the order of the TFontQuality
        // values, and a new value needs a new entry. The pitch table depends on TFontPitch in the
        // same way.
        static const BYTE qualities[] = {DEFAULT_QUALITY, 1, 2, NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY,
                                         CLEARTYPE_QUALITY, 6};
        static const BYTE pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
        LOGFONT font;
        font.lfHeight = FHeight;
        // GDI's compatible graphics mode expects escapement and orientation to be equal, so the
        // one stored angle feeds both fields.
        font.lfEscapement = FOrientation;
        font.lfOrientation = FOrientation;
        font.lfWeight = HasFontStyle(FStyle, fsBold) ? FW_BOLD : FW_NORMAL;
        font.lfItalic = HasFontStyle(FStyle, fsItalic);
        font.lfUnderline = HasFontStyle(FStyle, fsUnderline);
        font.lfStrikeOut = HasFontStyle(FStyle, fsStrikeOut);
        font.lfCharSet = FCharset;
        font.lfQuality = qualities[FQuality];
        font.lfPitchAndFamily = pitches[FPitch];
        font.lfFaceName = FName;
        FHandle = CreateFontIndirect(font);
    }
    return FHandle;
}

// Only the description of the given font is copied; the handle itself is not kept, and Handle()
// later builds a separate one. If the description can't be read, the object stays as it was and no
// notification is sent. Colour and quality keep their present values.
void TFont::SetHandle(HFONT font)
{
    LOGFONT data;
    if (!GetObject(font, data))
        return;
    FName = data.lfFaceName;
    // A height of zero asks GDI for a default size, so it is replaced by a definite one, -11,
    // which is 8 points at 96 pixels per inch.
    FHeight = data.lfHeight == 0 ? -11 : data.lfHeight;
    FOrientation = data.lfEscapement;
    FCharset = data.lfCharSet;
    // Weight is reduced to bold or not bold at the semibold limit. A font of weight 600 comes back
    // from Handle() as FW_BOLD (700), and one of 500 as FW_NORMAL (400).
    FStyle = (data.lfWeight >= FW_SEMIBOLD ? FontStyleBit(fsBold) : 0) | (data.lfItalic ? FontStyleBit(fsItalic) : 0)
        | (data.lfUnderline ? FontStyleBit(fsUnderline) : 0) | (data.lfStrikeOut ? FontStyleBit(fsStrikeOut) : 0);
    // The low two bits hold the pitch and the bits above them the font family, which is masked off
    // and not kept.
    FPitch = (data.lfPitchAndFamily & 3) == FIXED_PITCH ? fpFixed
        : (data.lfPitchAndFamily & 3) == VARIABLE_PITCH ? fpVariable
                                                        : fpDefault;
    Changed();
}

void TFont::Assign(const TPersistent* source)
{
    // A null source or one of another type fails the cast and is passed to the base class.
    if (const auto* font = dynamic_cast<const TFont*>(source)) {
        if (font == this)
            return;
        // Fields are copied directly instead of through the setters, so listeners get a single
        // notification with the whole new state. The cached handle and OnChange are left out: this
        // font builds its own handle and keeps its own listener.
        FName = font->FName;
        FHeight = font->FHeight;
        FColor = font->FColor;
        FStyle = font->FStyle;
        FCharset = font->FCharset;
        FPitch = font->FPitch;
        FOrientation = font->FOrientation;
        FQuality = font->FQuality;
        // The resolution travels with the height, so that Size() gives the same points in both
        // fonts.
        FPixelsPerInch = font->FPixelsPerInch;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// ---------------------------------------------------------------------------------------
// TPen
// ---------------------------------------------------------------------------------------

TPen::TPen() = default;

TPen::~TPen()
{
    DropHandle(FHandle);
}

// Same order as in TFont: the old pen is dropped before listeners can ask for a new one.
void TPen::Changed()
{
    DropHandle(FHandle);
    TGraphicsObject::Changed();
}

void TPen::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TPen::SetWidth(int value)
{
    // Negative widths are ignored. Zero is allowed and gives GDI's one-pixel pen.
    if (value < 0 || value == FWidth)
        return;
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TPen::SetMode(TPenMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    // The mode is not part of the HPEN, but the notification is still needed: it makes the canvas
    // mark its pen as not selected, and the next RequiredState() then sets the new raster
    // operation.
    Changed();
}

HPEN TPen::Handle()
{
    if (!FHandle) {
        // Indexed by FStyle, so the order must match TPenStyle.
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME,
                                     PS_SOLID, PS_ALTERNATE};
        FHandle = CreatePen(styles[FStyle], FWidth, ColorToColorRef(FColor));
    }
    return FHandle;
}

void TPen::SetHandle(HPEN pen)
{
    LOGPEN data;
    if (!GetObject(pen, data))
        return;
    // The attributes are read from the pen and the handle is not adopted. Only the X part of the
    // width is meaningful in a LOGPEN. The drawing mode has no counterpart there and stays
    // unchanged.
    FColor = TColor(data.lopnColor);
    FWidth = data.lopnWidth.X;
    switch (int(data.lopnStyle)) {
    case PS_DASH: FStyle = psDash; break;
    case PS_DOT: FStyle = psDot; break;
    case PS_DASHDOT: FStyle = psDashDot; break;
    case PS_DASHDOTDOT: FStyle = psDashDotDot; break;
    case PS_NULL: FStyle = psClear; break;
    case PS_INSIDEFRAME: FStyle = psInsideFrame; break;
    case PS_ALTERNATE: FStyle = psAlternate; break;
    default: FStyle = psSolid; break;
    }
    Changed();
}

void TPen::Assign(const TPersistent* source)
{
    if (const auto* pen = dynamic_cast<const TPen*>(source)) {
        if (pen == this)
            return;
        FColor = pen->FColor;
        FWidth = pen->FWidth;
        FStyle = pen->FStyle;
        FMode = pen->FMode;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

int PenModeToRop2(TPenMode mode)
{
    // The position in the table is the TPenMode value, so the two orders must be kept in step.
    static const int rop2[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT,
                               R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
    return rop2[mode];
}

// ---------------------------------------------------------------------------------------
// TBrush
// ---------------------------------------------------------------------------------------

TBrush::TBrush() = default;

TBrush::~TBrush()
{
    DropHandle(FHandle);
}

void TBrush::Changed()
{
    DropHandle(FHandle);
    TGraphicsObject::Changed();
}

void TBrush::SetColor(TColor value)
{
    // The early exit is skipped for a clear brush even when the colour is equal, because assigning
    // a colour must still turn it solid.
    if (value == FColor && FStyle != bsClear)
        return;
    FColor = value;
    if (FStyle == bsClear)
        FStyle = bsSolid; // a colour makes a clear brush solid, as in the class library
    Changed();
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

// The brush stores the pointer without taking ownership, so the bitmap must outlive its use here.
// Identity is compared, not content: setting the same bitmap again after repainting it does not
// rebuild the brush.
void TBrush::SetBitmap(TBitmap* value)
{
    if (value == FBitmap)
        return;
    FBitmap = value;
    Changed();
}

HBRUSH TBrush::Handle()
{
    if (!FHandle) {
        // A non-empty bitmap wins over style and colour; an empty one falls through to the style.
        // Hatch styles are numbered from bsHorizontal, which gives hatch index 0, so those styles
        // must keep the order of the GDI hatch constants.
        if (FBitmap && !FBitmap->Empty())
            FHandle = CreatePatternBrush(FBitmap->Handle());
        else if (FStyle == bsClear)
            FHandle = CreateBrushIndirect({BS_NULL, 0, 0});
        else if (FStyle == bsSolid)
            FHandle = CreateSolidBrush(ColorToColorRef(FColor));
        else
            FHandle = CreateHatchBrush(int(FStyle) - int(bsHorizontal), ColorToColorRef(FColor));
    }
    return FHandle;
}

void TBrush::SetHandle(HBRUSH brush)
{
    LOGBRUSH data;
    if (!GetObject(brush, data))
        return;
    FColor = TColor(data.lbColor);
    // The bitmap must be cleared because Handle() prefers it and would otherwise ignore the style
    // and colour just read.
    FBitmap = nullptr;
    // Hatch indexes are mapped back by the reverse of the subtraction in Handle(). Kinds other
    // than null and hatched, such as pattern brushes, end up as solid.
    if (data.lbStyle == BS_NULL)
        FStyle = bsClear;
    else if (data.lbStyle == BS_HATCHED)
        FStyle = TBrushStyle(int(bsHorizontal) + int(data.lbHatch));
    else
        FStyle = bsSolid;
    Changed();
}

void TBrush::Assign(const TPersistent* source)
{
    if (const auto* brush = dynamic_cast<const TBrush*>(source)) {
        if (brush == this)
            return;
        FColor = brush->FColor;
        FStyle = brush->FStyle;
        // Both brushes now refer to the same bitmap; the picture is not copied.
        FBitmap = brush->FBitmap;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// ---------------------------------------------------------------------------------------
// TCanvas
// ---------------------------------------------------------------------------------------

UINT TextFormatToDrawTextFlags(TTextFormat format)
{
    // Entry n belongs to bit n of the format, up to tfComposited, whose entry is 0 because it adds
    // no drawing flag. For example, a format of 0x4004 has bits 2 and 14 set and yields DT_CENTER
    // | DT_SINGLELINE.
    static const UINT flags[] = {DT_BOTTOM, DT_CALCRECT, DT_CENTER, DT_EDITCONTROL, DT_END_ELLIPSIS, DT_PATH_ELLIPSIS,
                                 DT_EXPANDTABS, DT_EXTERNALLEADING, DT_LEFT, DT_MODIFYSTRING, DT_NOCLIP, DT_NOPREFIX,
                                 DT_RIGHT, DT_RTLREADING, DT_SINGLELINE, DT_TOP, DT_VCENTER, DT_WORDBREAK,
                                 DT_HIDEPREFIX, DT_NOFULLWIDTHCHARBREAK, DT_PREFIXONLY, DT_TABSTOP,
                                 DT_WORD_ELLIPSIS, 0};
    UINT result = 0;
    for (unsigned bit = 0; bit <= unsigned(tfComposited); ++bit)
        if (format & (1u << bit))
            result |= flags[bit];
    return result;
}

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    // The callbacks capture this, so they are tied to the canvas's address. Through them, a change
    // to a font, pen or brush property clears the matching valid bit.
    FFont->OnChange = [this](TObject*) { FontChanged(); };
    FPen->OnChange = [this](TObject*) { PenChanged(); };
    FBrush->OnChange = [this](TObject*) { BrushChanged(); };
}

TCanvas::~TCanvas()
{
    // Detaching here takes the tools out of the DC while the font, pen and brush members still
    // exist. The DC itself is not released by this code.
    SetHandle(nullptr);
}

HDC TCanvas::Handle()
{
    // Handing out the DC counts as the start of a change, since the caller may draw on it
    // directly. No Changed() follows, as the canvas can't tell when that drawing ends.
    Changing();
    return RequiredState(csAllValid);
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == FHandle)
        return;
    if (FHandle) {
        // This must run while FHandle still names the old DC. The pen position is then read from
        // that DC and kept, so that the next one attached continues from the same point.
        DeselectHandles();
        TPoint position;
        if (GetCurrentPositionEx(FHandle, &position))
            FPenPos = position;
        FHandle = nullptr;
        FState &= ~unsigned(csHandleValid);
    }
    if (dc) {
        FHandle = dc;
        FState |= csHandleValid;
        MoveToEx(FHandle, FPenPos.X, FPenPos.Y, nullptr);
    }
}

void TCanvas::DeselectHandles()
{
    // Stock objects replace the canvas's own tools in the DC. Clearing the valid bits makes the
    // next RequiredState() select the current tools again.
    if (FHandle && (FState & (csFontValid | csPenValid | csBrushValid))) {
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
    FState &= ~unsigned(csFontValid | csPenValid | csBrushValid);
}

void TCanvas::Refresh()
{
    // Useful after other code has changed the DC's selections: the next drawing call selects the
    // tools afresh.
    DeselectHandles();
}

void TCanvas::FontChanged()
{
    // If the font is not selected there is nothing to undo, and FHandle may be null. Otherwise the
    // stock font takes its place until RequiredState() selects the rebuilt one. The pen and brush
    // handlers work alike.
    if (FState & csFontValid) {
        FState &= ~unsigned(csFontValid);
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
}

void TCanvas::PenChanged()
{
    if (FState & csPenValid) {
        FState &= ~unsigned(csPenValid);
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
    }
}

void TCanvas::BrushChanged()
{
    if (FState & csBrushValid) {
        FState &= ~unsigned(csBrushValid);
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
    }
}

// Brings the DC up to the requested state, doing only the missing part. If the handle and pen bits
// are set and handle, pen and brush are required, only the brush is selected. The handle step must
// come first because the others select into FHandle.
HDC TCanvas::RequiredState(unsigned required)
{
    const unsigned needed = required & ~FState;
    if (needed == 0)
        return FHandle;
    if (needed & csHandleValid) {
        CreateHandle();
        // CreateHandle() has to attach a DC, which sets csHandleValid through SetHandle(). A
        // canvas left without one can't draw, and the exception stops the caller before it uses a
        // null DC.
        if (!FHandle)
            throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    }
    if (needed & csFontValid) {
        SelectObject(FHandle, FFont->Handle());
        SetTextColor(FHandle, ColorToColorRef(FFont->Color()));
        FState |= csFontValid;
    }
    if (needed & csPenValid) {
        SelectObject(FHandle, FPen->Handle());
        // The raster operation belongs to the DC, not to the pen object, so it has to be set along
        // with each selection.
        SetROP2(FHandle, PenModeToRop2(FPen->Mode()));
        FState |= csPenValid;
    }
    if (needed & csBrushValid) {
        SelectObject(FHandle, FBrush->Handle());
        // The brush also decides the background of text and of gaps in styled lines. A solid brush
        // paints it in its own colour. Other styles leave it transparent and set the complement as
        // background colour: 0x0000FF becomes 0xFFFF00, the mask keeping the top byte clear.
        if (FBrush->Style() == bsSolid) {
            SetBkColor(FHandle, ColorToColorRef(FBrush->Color()));
            SetBkMode(FHandle, OPAQUE);
        } else {
            SetBkColor(FHandle, ~ColorToColorRef(FBrush->Color()) & 0xFFFFFF);
            SetBkMode(FHandle, TRANSPARENT);
        }
        FState |= csBrushValid;
    }
    return FHandle;
}

void TCanvas::Changing()
{
    // Drawing methods call this before RequiredState(), so tools or a DC altered by the handler
    // are still picked up for that operation.
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange(this);
}

TPoint TCanvas::PenPos()
{
    // Queries need just the DC and send no change notifications.
    HDC dc = RequiredState(csHandleValid);
    TPoint position;
    GetCurrentPositionEx(dc, &position);
    return position;
}

TRect TCanvas::ClipRect()
{
    HDC dc = RequiredState(csHandleValid);
    TRect rect;
    GetClipBox(dc, &rect);
    return rect;
}

TColor TCanvas::Pixels(int x, int y)
{
    HDC dc = RequiredState(csHandleValid);
    const COLORREF color = GetPixel(dc, x, y);
    // GetPixel reports a point outside the clipping region as CLR_INVALID, which is passed on as
    // -1.
    return color == CLR_INVALID ? TColor(-1) : TColor(color);
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csPenValid);
    SetPixel(dc, x, y, ColorToColorRef(color));
    Changed();
}

void TCanvas::MoveTo(int x, int y)
{
    HDC dc = RequiredState(csHandleValid);
    MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    Changing();
    // The brush is required although a line has no interior, because its selection sets the
    // background colour and mode used in the gaps of dashed pens.
    HDC dc = RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::LineTo(dc, x, y);
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polyline(dc, points.data(), int(points.size()));
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    Changing();
    // Unlike Polyline, this closes the figure by joining the last point to the first and fills it
    // with the brush.
    HDC dc = RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polygon(dc, points.data(), int(points.size()));
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Rectangle(dc, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::RoundRect(dc, x1, y1, x2, y2, x3, y3);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Ellipse(dc, x1, y1, x2, y2);
    Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Changing();
    // The last two points only give the directions from the centre at which the arc starts and
    // ends; they need not lie on the ellipse.
    HDC dc = RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Arc(dc, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::FillRect(const TRect& rect)
{
    Changing();
    // The brush is passed to the call explicitly, but csBrushValid is still required for the
    // background settings that go with it.
    HDC dc = RequiredState(csHandleValid | csBrushValid);
    ::FillRect(dc, rect, FBrush->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& rect)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csBrushValid);
    ::FrameRect(dc, rect, FBrush->Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    Changing();
    // The focus rectangle is drawn with XOR, so a second call with the same rectangle removes it.
    HDC dc = RequiredState(csHandleValid | csBrushValid);
    ::DrawFocusRect(dc, rect);
    Changed();
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csFontValid | csBrushValid);
    ExtTextOut(dc, x, y, UINT(FTextFlags), nullptr, text);
    TSize size;
    GetTextExtentPoint32(dc, text, -1, &size);
    // The pen goes to the text's end, held in the coordinate range for text placed far right.
    const qint64 end = qint64(x) + size.cx;
    // The sum is taken in 64 bits before clamping: x = 2147483000 with a width of 1000 gives
    // 2147484000, which would overflow an int and is held at 2147483647.
    MoveToEx(dc, int(std::clamp<qint64>(end, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())), y,
             nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csFontValid | csBrushValid);
    UINT options = ETO_CLIPPED | UINT(FTextFlags);
    // With ETO_OPAQUE the whole rectangle is filled with the DC's background colour, not with the
    // brush. For a hatched brush that is the complement set in RequiredState(). A clear brush
    // leaves the area behind the text untouched.
    if (FBrush->Style() != bsClear)
        options |= ETO_OPAQUE;
    ExtTextOut(dc, x, y, options, &rect, text);
    Changed();
}

void TCanvas::TextRect(TRect& rect, QString& text, TTextFormat format)
{
    Changing();
    HDC dc = RequiredState(csHandleValid | csFontValid | csBrushValid);
    const UINT flags = TextFormatToDrawTextFlags(format);
    // The extended call is used when the text may be rewritten, for instance with an ellipsis.
    // Both text and rect are in-out parameters; DT_CALCRECT returns the measured size in rect, and
    // the change notifications are sent even then.
    if (flags & DT_MODIFYSTRING)
        DrawTextEx(dc, text, -1, &rect, flags, nullptr);
    else
        DrawText(dc, text, -1, &rect, flags);
    Changed();
}

TSize TCanvas::TextExtent(const QString& text)
{
    // Measuring depends on the selected font but not on pen or brush.
    HDC dc = RequiredState(csHandleValid | csFontValid);
    TSize size;
    GetTextExtentPoint32(dc, text, -1, &size);
    return size;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (!graphic || graphic->Empty())
        return;
    // A picture reaching past the int range lies beyond the device plane and draws nothing
    // (its box held at the range's end would squeeze it).
    if (qint64(x) + graphic->Width() > INT_MAX || qint64(y) + graphic->Height() > INT_MAX)
        return;
    Changing();
    // Makes sure that a DC exists, or throws, before the graphic starts to paint. The graphic
    // receives the canvas and requests whatever tools it needs itself.
    RequiredState(csHandleValid);
    graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic)
{
    if (!graphic || graphic->Empty())
        return;
    Changing();
    RequiredState(csHandleValid);
    graphic->Draw(this, rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source)
{
    if (!canvas)
        return;
    Changing();
    HDC dc = RequiredState(csHandleValid | csBrushValid);
    // The source canvas is prepared as well, since it may not have a DC yet, but it gets no change
    // notification. The copy mode is taken from the destination canvas.
    HDC from = canvas->RequiredState(csHandleValid | csBrushValid);
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), from, source.Left, source.Top, source.Width(),
               source.Height(), FCopyMode);
    Changed();
}

// Draws nested one-pixel frames and leaves rect as the area inside them. With a width of 1,
// (0,0,10,10) becomes (0,0,9,9) for drawing, shrinks to (1,1,8,8) and is returned as (1,1,9,9).
// The canvas must not be null, and its pen keeps the width and last colour set here.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    canvas->Pen()->SetWidth(1);
    // Right and bottom are exclusive edges, so they are moved onto the last pixel inside for
    // drawing and restored after the loop.
    --rect.Bottom;
    --rect.Right;
    while (width > 0) {
        --width;
        const TPoint topLeft{rect.Left, rect.Top};
        const TPoint topRight{rect.Right, rect.Top};
        const TPoint bottomRight{rect.Right, rect.Bottom};
        TPoint bottomLeft{rect.Left, rect.Bottom};
        canvas->Pen()->SetColor(topColor);
        canvas->Polyline({bottomLeft, topLeft, topRight});
        canvas->Pen()->SetColor(bottomColor);
        // Polyline leaves out its final pixel, so the end is moved one further left to get the
        // corner painted. The bottom-left and top-right corners thus take bottomColor.
        --bottomLeft.X;
        canvas->Polyline({topRight, bottomRight, bottomLeft});
        InflateRect(rect, -1, -1);
    }
    ++rect.Bottom;
    ++rect.Right;
}
