#pragma once
// GDIPicture: the picture class of the styled buttons and hints, and picture format
// detection.
//
// TGDIPPicture keeps an image file's bytes exactly as loaded (PNG, BMP, GIF, JPEG, TIFF, icon,
// metafile) and decodes them through GDI+ whenever it measures or draws; data with neither an
// image signature (TVodUtils::GetImageType) nor a metafile header is SVG text, held by the SVG
// base. Only one of the two is in effect: with SVG loaded (HasSVG) emptiness, size and
// drawing come from the SVG base, otherwise from the raster bytes.
//
// A size query decodes the bytes again: callers query the size once after loading
// (GetImageSizes) and read Width and Height afterwards. Drawing decodes them once, at the
// first draw, and keeps what it draws from (see TPictureDrawing), so a picture drawn again,
// at any size, costs what it shows.
//
// Error model: nothing here raises for bad data. LoadFromFile swallows every failure and
// leaves the picture empty; bytes that GDI+ cannot decode give a size of 0 x 0 and draw
// nothing. LoadFromResourceID raises EResNotFound for a number that names no resource.
//
// Thread-safety: UI thread only.
#include "ui/base/VodTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

class TGPGraphics;
class TGPImage;
class TMemoryStream;
class TPictureDrawing;

enum TPictureFormat { pfBMP, pfGIF, pfJPG, pfPNG, pfICO, pfTiff, pfMetaFile, pfNone };

// What ReadRasterData (below) found at a stream's position.
enum class TRasterRead {
    NotRaster, // SVG text: Data and the stream's position are as they were
    Read,      // Data holds the picture's bytes; the stream is where the picture ends
    Refused,   // raster data that is no picture: Data and the stream's position are as they were
};

// The format of raw picture bytes by their magic numbers; below 44 bytes always pfNone.
TPictureFormat DetectPictureFormat(const void* Data, std::int64_t Size);

class TGDIPPicture : public TVodSVGBitmap {
    WL_CLASS(TGDIPPicture, TVodSVGBitmap)
public:
    TGDIPPicture();
    ~TGDIPPicture() override;

    // nil: the picture is emptied, then OnChange and OnClear (a TPicture without a graphic
    // counts as nil). A TGDIPPicture: its SVG or its bytes; a TBitmap, a TPicture's graphic
    // or any other TGraphic: the bytes it saves. Then OnChange and the sizes are refreshed.
    // Any other source copies nothing.
    void Assign(const TPersistent* Source) override;
    // SVG: the base draws it. Raster: a BMP with TransparentBitmap is stretched into Rect with
    // its bottom-left colour transparent; any other image is drawn stretched through GDI+,
    // rotated by Angle about the image's centre placed at Rect's top-left.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    // Draws the SVG into (X, Y, W, H) on the graphics' device context; nothing without SVG.
    virtual void DrawSVG(TGPGraphics* Graphics, float X, float Y, float W, float H);
    // The picture at (X, Y): SVG at its Width x Height, raster data at its natural size.
    void DrawImage(TGPGraphics* Graphics, int X, int Y);
    // The picture stretched into (X, Y, W, H).
    void DrawImageRect(TGPGraphics* Graphics, int X, int Y, int W, int H);
    // SVG: true. Raster data: decodes it, takes GDI+'s size and returns true. No data: false.
    bool GetImageSizes();
    // What the raster bytes are drawn from (see TPictureDrawing), shared with the copies.
    TPictureDrawing& Drawing() const;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    // The size follows the data: setting it does nothing.
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void SetSize(int, int) override {}

    // Never raises: a missing or unreadable file, or raster data that is no picture, leaves the
    // picture empty. Raster data is read as ReadRasterData reads it, SVG text whole. Raises
    // OnClear, then OnChange.
    void LoadFromFile(const QString& FileName) override;
    // The picture at the stream's position as ReadRasterData reads it (the stream is left
    // where it ends), or every byte of Stream (from its start) as SVG text; then OnChange.
    // Raster data that is no picture leaves the picture empty and the stream where it was.
    void LoadFromStream(TStream& Stream) override;
    // The form-stream "Data": as LoadFromStream, without refreshing the sizes or raising
    // OnChange (the owning control calls GetImageSizes).
    void ReadData(TStream& Stream) override;
    // SVG text or raster bytes, unchanged.
    void WriteData(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    // The program's embedded resource of that name; nothing when there is none.
    void LoadFromResourceName(quintptr Instance, const QString& ResName);
    // The resource of that number; EResNotFound when there is none.
    void LoadFromResourceID(quintptr Instance, int ResID);
    // "RES://name" (any case) loads the named resource, "FILE://path" the file; anything else,
    // or an empty name or path, does nothing.
    void LoadFromURL(const QString& URL);
    void LoadFromClipboardFormat(quint16, quintptr, quintptr) override {}
    void SaveToClipboardFormat(quint16&, quintptr&, quintptr&) override {}

    // The file of the last LoadFromFile.
    const QString& GetFileName() const { return FFileName; }
    TPictureFormat PictureFormat() const;
    TGraphic* Graphic() { return this; }
    bool TransparentBitmap() const { return FTransparentBitmap; }
    void SetTransparentBitmap(bool value) { FTransparentBitmap = value; }
    // Rotation in degrees of non-BMP images.
    int Angle() const { return FAngle; }
    void SetAngle(int value) { FAngle = value; }
    // Kept for the controls; the picture does not use them.
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value) { FBackgroundColor = value; }

    // Raised by Assign(nil) and after LoadFromFile.
    TNotifyEvent OnClear;

private:
    void DoClear();
    // Takes the picture at the stream's position (ReadRasterData) or the stream's SVG text;
    // raster data that is no picture empties the picture.
    TRasterRead LoadData(TStream& Stream);
    void CopyGraphicBytes(TGraphic* Graphic);

    std::unique_ptr<TMemoryStream> FDatastream;
    mutable std::shared_ptr<TPictureDrawing> FDrawing;
    bool FIsEmpty = true;
    int FWidth = 0;
    int FHeight = 0;
    QString FFileName;
    bool FTransparentBitmap = true;
    int FAngle = 0;
    bool FDoubleBuffered = false;
    TColor FBackgroundColor = 0;
};

// ---- Shared by the picture classes ----------------------------------------------------------

// The raster bytes decoded by GDI+ (the stream's position is kept). An image that GDI+ cannot
// decode has a null handle and reports zero sizes.
std::unique_ptr<TGPImage> OpenPictureImage(TMemoryStream& Data);
// Draws BMP bytes stretched into Rect with the bitmap's bottom-left colour transparent; data
// the bitmap class cannot read draws nothing.
void DrawTransparentBitmapData(TCanvas* ACanvas, const TRect& Rect, TMemoryStream& Data);
// True when the bytes at the stream's position are picture data rather than SVG text: an
// image signature of TVodUtils::GetImageType, or a metafile header. The position is kept.
bool IsRasterData(TStream& Stream);
// Reads the picture at the stream's position into Data when IsRasterData, as its format lays it
// out (ReadPictureData): no more than the picture, and the stream is left where it ends. Data
// of a raster signature whose layout is no picture (four zero bytes, a broken header) is taken
// to the stream's end as it is when that is no more than a header's read (PictureHeaderRead);
// larger, it is refused at the cost of its header.
TRasterRead ReadRasterData(TStream& Stream, TMemoryStream& Data);
// Reads the file as the picture classes load one: raster data through ReadRasterData into
// Data (true), anything else whole into SvgText (false). Raises EFOpenError for a name that is
// no regular file and EInvalidGraphic for raster data that is no picture; Data is then as it
// was.
bool ReadPictureFile(const QString& FileName, TMemoryStream& Data, QByteArray& SvgText);
