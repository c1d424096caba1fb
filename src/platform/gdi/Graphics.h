#pragma once
// The class library's Graphics unit over our GDI: colours, fonts, pens and brushes with
// change events, the canvas, and the graphic classes (TGraphic, TPicture, TBitmap).
//
// Colours (TColor, clNone, clDefault, the system colours and ColorToRGB) are defined in
// GdiTypes.h, shared with GDI+; the standard colour constants are added here.
//
// A canvas draws through an HDC (Gdi.h) and keeps its Pen, Brush and Font selected into it
// as the class library does: a tool is selected when an operation needs it and is not
// selected yet, and deselected (a stock object put in its place) when it changes. Selecting
// the brush sets the background (a solid brush: OPAQUE with its colour; any other:
// TRANSPARENT), the font the text colour, the pen the mixing (SetROP2 of its Mode). So an
// object selected by a raw GDI call on Handle() stays in use until the canvas's own tool of
// that kind changes or Refresh() is called.
//
// Error model: drawing never raises, except a canvas that has no device context (a bare
// TCanvas with no handle set) raises EInvalidOperation "Canvas does not allow drawing".
// Graphics raise EInvalidGraphic for bad image data ("Bitmap image is not valid") and
// unknown picture formats; file errors are the stream's (EFOpenError ...).
//
// Thread-safety: a graphics object, canvas or picture is used by one thread at a time.
#include "platform/core/Component.h"
#include "platform/gdi/Gdi.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TStream;

WL_EXCEPTION(EInvalidGraphic, Exception)
WL_EXCEPTION(EInvalidGraphicOperation, Exception)
WL_EXCEPTION(EInvalidOperation, Exception)

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

inline constexpr TColor clSystemColor = TColor(0xFF000000);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

// The COLORREF a GDI call takes for a colour (system colours resolved; clNone and
// clDefault give black, as their low bytes would).
inline COLORREF ColorToColorRef(TColor color) { return COLORREF(ColorToRGB(color)) & 0xFFFFFF; }

// ---------------------------------------------------------------------------------------
// Fonts, pens and brushes
// ---------------------------------------------------------------------------------------

// The common base: OnChange runs after every change of a property.
class TGraphicsObject : public TPersistent {
    WL_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

// Font styles: a set as a bit mask, bit n = element n.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = unsigned;
constexpr TFontStyles FontStyleBit(TFontStyle style) { return 1u << unsigned(style); }
constexpr bool HasFontStyle(TFontStyles styles, TFontStyle style) { return (styles & FontStyleBit(style)) != 0; }

enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
using TFontCharset = quint8;

// A font: "Tahoma", 8 points (Height -11 at 96 DPI), clWindowText, no styles by default.
// Height < 0 is the character height in pixels, > 0 the cell height; Size is in points:
// Size = -MulDiv(Height, 72, PixelsPerInch).
class TFont : public TGraphicsObject {
    WL_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    ~TFont() override;

    QString Name() const { return FName; }
    void SetName(const QString& value);
    int Size() const;
    void SetSize(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    // Turns the text counter-clockwise, in tenths of a degree.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : 96; }

    // The GDI font of the current properties (made when first asked for after a change;
    // owned by the font). SetHandle takes the properties of a GDI font (the handle stays the
    // caller's).
    HFONT Handle();
    void SetHandle(HFONT font);

    void Assign(const TPersistent* source) override;

protected:
    void Changed() override;

private:
    QString FName = QStringLiteral("Tahoma");
    int FHeight = -11;
    TColor FColor = clWindowText;
    TFontStyles FStyle = 0;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    int FOrientation = 0;
    TFontQuality FQuality = fqDefault;
    int FPixelsPerInch = 96;
    HFONT FHandle = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

// A pen: clBlack, width 1, psSolid, pmCopy by default.
class TPen : public TGraphicsObject {
    WL_CLASS(TPen, TGraphicsObject)
public:
    TPen();
    ~TPen() override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode value);

    HPEN Handle();
    void SetHandle(HPEN pen);

    void Assign(const TPersistent* source) override;

protected:
    void Changed() override;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    HPEN FHandle = nullptr;
};

// The ROP2 mode of a pen mode.
int PenModeToRop2(TPenMode mode);

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

// A brush: clWhite, bsSolid by default. With a Bitmap the brush tiles its pixels.
class TBrush : public TGraphicsObject {
    WL_CLASS(TBrush, TGraphicsObject)
public:
    TBrush();
    ~TBrush() override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    // The pattern bitmap (not owned; the caller keeps it alive while the brush uses it).
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* value);

    HBRUSH Handle();
    void SetHandle(HBRUSH brush);

    void Assign(const TPersistent* source) override;

protected:
    void Changed() override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
    HBRUSH FHandle = nullptr;
};

// ---------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------

// Text formats of TextRect: a set, bit n = element n; TextFormatToDrawTextFlags gives the
// DT_ flags.
enum TTextFormats {
    tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
    tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading,
    tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak,
    tfPrefixOnly, tfTabStop, tfWordEllipsis, tfComposited
};
using TTextFormat = unsigned;
constexpr TTextFormat TextFormatBit(TTextFormats format) { return 1u << unsigned(format); }
UINT TextFormatToDrawTextFlags(TTextFormat format);

class TGraphic;

class TCanvas : public TPersistent {
    WL_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The device context; a canvas without one asks CreateHandle (derived canvases make it
    // on demand). SetHandle(nullptr) lets the current one go (it is the caller's).
    HDC Handle();
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value) { FFont->Assign(value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(const TPen* value) { FPen->Assign(value); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush* value) { FBrush->Assign(value); }

    // The raster operation of CopyRect and of bitmaps drawn without transparency.
    DWORD CopyMode() const { return FCopyMode; }
    void SetCopyMode(DWORD value) { FCopyMode = value; }
    TPoint PenPos();
    void SetPenPos(TPoint value) { MoveTo(value.X, value.Y); }
    // The visible part of the canvas (GetClipBox).
    TRect ClipRect();
    // ExtTextOut options of TextOut (ETO_ flags).
    int TextFlags() const { return FTextFlags; }
    void SetTextFlags(int value) { FTextFlags = value; }

    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void RoundRect(const TRect& rect, int cx, int cy) { RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, cx, cy); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void DrawFocusRect(const TRect& rect);

    // Text at (x, y) with the font (and the brush behind it unless bsClear); the pen moves
    // to the text's end.
    void TextOut(int x, int y, const QString& text);
    // Text at (x, y) clipped to rect (and the rect filled with the brush unless bsClear).
    void TextRect(const TRect& rect, int x, int y, const QString& text);
    // DrawText of text in rect with the formats (tfCalcRect measures into rect; with
    // tfModifyString the shown text is written back).
    void TextRect(TRect& rect, QString& text, TTextFormat format);
    TSize TextExtent(const QString& text);
    int TextWidth(const QString& text) { return TextExtent(text).cx; }
    int TextHeight(const QString& text) { return TextExtent(text).cy; }

    // The graphic at (x, y) in its own size / stretched into rect.
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    // Copies source's rectangle (stretched) into dest with CopyMode.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

    // Deselects the canvas's tools, so the next operations select them again.
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // What an operation needs of the DC; RequiredState makes it so and returns the DC.
    enum TCanvasStateFlag : unsigned { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };
    static constexpr unsigned csAllValid = csHandleValid | csFontValid | csPenValid | csBrushValid;
    // Raises EInvalidOperation "Canvas does not allow drawing" when no handle can be had.
    HDC RequiredState(unsigned required);

protected:
    // Called when a drawing needs a device context and there is none; derived canvases set
    // one with SetHandle. The base does nothing.
    virtual void CreateHandle() {}
    virtual void Changing();
    virtual void Changed();

private:
    void DeselectHandles();
    void FontChanged();
    void PenChanged();
    void BrushChanged();

    HDC FHandle = nullptr;
    unsigned FState = 0;
    TPoint FPenPos;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    DWORD FCopyMode = SRCCOPY;
    int FTextFlags = 0;
};

// Draws Width one-pixel frames inside rect, TopColor on the top and left, BottomColor on the
// bottom and right, and leaves rect shrunk by Width on every side.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// ---------------------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------------------

// The base of pictures: something with a size that draws itself into a rectangle of a
// canvas and stores itself in a stream.
class TPictureDrawing;

class TGraphic : public TPersistent {
    WL_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual void SetSize(int width, int height);
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    bool Modified() const { return FModified; }
    void SetModified(bool value);

    // Draws the graphic stretched into rect (the canvas's Draw and StretchDraw call this).
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;

    // Reads the graphic from the stream's position / writes it at the stream's position. The
    // picture classes read a picture through ReadPictureData (PictureData.h): no more than the
    // picture, and the stream is left where it ends.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    // Reads the file through TRegularFileStream (see below) and loads it from there.
    virtual void LoadFromFile(const QString& fileName);
    virtual void SaveToFile(const QString& fileName);

    TNotifyEvent OnChange;

    // What a drawing context made from the graphic to draw it again (the drawing layer's
    // TPictureDrawing), kept with it: let go when the graphic changes and with the graphic.
    std::shared_ptr<TPictureDrawing>& KeptDrawing() const { return FKeptDrawing; }

protected:
    // Marks the graphic modified, lets its kept drawing go and raises OnChange.
    virtual void Changed();

private:
    bool FTransparent = false;
    bool FModified = false;
    mutable std::shared_ptr<TPictureDrawing> FKeptDrawing;
};

// Every picture loaded by name, by markup, a form or a caller, is read through
// TRegularFileStream: only a regular file (links are followed) is read, and nothing else is
// waited on or opened: a FIFO, a device or a folder raises EFOpenError at once, which the
// picture classes take as no picture. How much of a file is read is the picture's layout's
// to say (ReadPictureData): a file that is no picture costs its header.

using TGraphicFactory = std::function<TGraphic*()>;
// Tells whether the first bytes of a stream are of a graphic's format.
using TGraphicSignatureTest = std::function<bool(const QByteArray& head)>;

// A picture: a holder of one graphic of any registered class.
class TPicture : public TPersistent {
    WL_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic (owned); nullptr when the picture is empty. SetGraphic stores a copy of
    // value (made by its class's factory and Assign); nullptr clears the picture.
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(TGraphic* value);
    // The graphic as a bitmap: an empty bitmap replaces a graphic of another class.
    TBitmap* Bitmap();
    int Width() const;
    int Height() const;

    // Loads by the file's extension (case-insensitive). Raises EInvalidGraphic "Unknown
    // picture file extension (.<ext>)" for an extension no graphic class registered.
    void LoadFromFile(const QString& fileName);
    // Saves the graphic; nothing for an empty picture.
    void SaveToFile(const QString& fileName);
    // Loads from the stream's position, choosing the class by the format's signature; the
    // stream is left where the graphic's class left it (after the picture, for the formats
    // whose end is known). Raises EInvalidGraphic "Unsupported stream format" when no class
    // knows the data, when the stream holds nothing more, or when the class took nothing from
    // it (no picture); the picture is then as it was.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);

    // Copies a picture (its graphic) or a graphic; nullptr clears.
    void Assign(const TPersistent* source) override;
    // Moves other's graphic, without copying it, into this picture (other is left empty);
    // raises OnChange.
    void TakeFrom(TPicture& other);

    TNotifyEvent OnChange;

    // The platform layer's own short name, which the descriptions of picture formats it
    // provides carry in parentheses ("Scalable Vector Graphics (WL)").
    static QString PlatformShortName() { return QStringLiteral("WL"); }

    // Registers a graphic class for a file extension (without the dot) and, when given, a
    // signature test for LoadFromStream. Later registrations of an extension win.
    static void RegisterFileFormat(const QString& extension, const QString& description, const QString& className,
                                   TGraphicFactory factory, TGraphicSignatureTest signature = {});
    // Registers a graphic class that has no file extension of its own (SetGraphic and
    // CreateGraphic can then make it; a signature lets LoadFromStream recognise its data).
    static void RegisterGraphicClass(const QString& className, TGraphicFactory factory,
                                     TGraphicSignatureTest signature = {});
    // A new graphic of a registered class name (case-insensitive), or nullptr.
    static TGraphic* CreateGraphic(const QString& className);
    // The registered file extensions.
    static QStringList FileExtensions();

protected:
    void Changed();

private:
    void TakeGraphic(TGraphic* graphic);

    std::unique_ptr<TGraphic> FGraphic;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };

// A bitmap: 32-bit premultiplied pixels in one QImage shared by its canvas (a memory DC)
// and GDI+. PixelFormat is kept for saving (pf32bit writes 32-bit BMP files, every other
// format 24-bit) and pf24bit and below make the pixels opaque. Growing the bitmap keeps the
// old pixels and fills the new area with the canvas's brush colour.
class TBitmap : public TGraphic {
    WL_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int value) override { SetSize(value, Height()); }
    void SetHeight(int value) override { SetSize(Width(), value); }
    void SetSize(int width, int height) override;

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    void SetAlphaFormat(TAlphaFormat value);
    // The colour drawn as transparent: with tmAuto the bottom-left pixel's colour (clWhite
    // for an empty bitmap), with tmFixed the colour set. Setting it switches to tmFixed
    // (clDefault switches back to tmAuto).
    TColor TransparentColor();
    void SetTransparentColor(TColor value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value);

    TCanvas* Canvas();
    // The GDI bitmap (owned by this object). Asking for it lets the canvas's DC go (the
    // bitmap can then be selected into another DC; the canvas makes a new DC when next
    // used), as in the class library. Never keep a copy of its QImage.
    HBITMAP Handle();
    // The pixels (Format_ARGB32_Premultiplied). Never keep a copy while drawing.
    QImage* Image() const;

    void Draw(TCanvas* canvas, const TRect& rect) override;
    // BMP files: uncompressed 1, 4, 8, 16, 24 and 32 bit and RLE images are read; a 32-bit
    // file whose alpha bytes are all 0 is read as opaque. Raises EInvalidGraphic "Bitmap
    // image is not valid" for other data, and leaves the bitmap as it was.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    void Assign(const TPersistent* source) override;

    // Drops the canvas's device context (it is made again when next needed).
    void Dormant();

private:
    friend class TBitmapCanvas;
    void ReplaceImage(QImage image);

    HBITMAP FHandle = nullptr;
    TPixelFormat FPixelFormat = pfDevice;
    TAlphaFormat FAlphaFormat = afIgnored;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    std::unique_ptr<TCanvas> FCanvas;
};

// Registers TFont, TPen, TBrush, TPicture, TGraphic and TBitmap with the property registry
// and the bitmap's "bmp" file format.
void RegisterPlatformGdiClasses();
