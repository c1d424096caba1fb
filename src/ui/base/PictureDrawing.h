#pragma once
// PictureDrawing: what the GDI+ picture and the HTML picture draw their raster bytes from,
// decoded once and kept for all their draws.
//
// Thread-safety: UI thread only.
#include "ui/base/VodTypes.h"

#include <memory>

class QByteArray;
class TMemoryStream;
namespace GdiPlus {
class KeptImage;
}

// What a picture's raster bytes are drawn from, made from them once for all its draws: the
// image GDI+ decodes, kept with its edges padded for drawing at any size (see
// GdiPlus::KeptImage), and for BMP bytes drawn with a transparent colour, the bitmap they
// hold. Pictures holding the same bytes share one: a copy made by Assign takes its source's,
// so a picture handed out anew for every draw (a container's FindBitmap) is decoded once.
class TPictureDrawing {
public:
    // The drawing of Bytes kept in Slot: the one there when it was made from the same bytes,
    // else a new one put there (the pictures still holding the old one keep it).
    static TPictureDrawing& Of(std::shared_ptr<TPictureDrawing>& Slot, const QByteArray& Bytes);
    ~TPictureDrawing();
    TPictureDrawing(const TPictureDrawing&) = delete;
    TPictureDrawing& operator=(const TPictureDrawing&) = delete;

    // True for BMP bytes (they may be drawn with a transparent colour).
    bool IsBitmap();
    // The decoded image, kept; none when GDI+ cannot read the bytes.
    const GdiPlus::KeptImage* Image();
    // The BMP bytes as a bitmap with its bottom-left colour transparent; none when the bitmap
    // class cannot read them.
    TBitmap* TransparentBitmap();
    // Draws Image stretched into Rect on the canvas through GDI+, turned by Angle degrees about
    // the image's centre placed at Rect's top-left.
    void DrawImage(TCanvas* ACanvas, const TRect& Rect, int Angle = 0);

private:
    explicit TPictureDrawing(const QByteArray& Bytes);
    void Decode();

    struct TState;
    std::unique_ptr<TState> FState;
};

// The kept image a GDI+ or HTML picture draws its raster bytes from; none for another graphic,
// SVG text or bytes GDI+ cannot read.
const GdiPlus::KeptImage* KeptPictureImage(TGraphic* Graphic);
// The BMP bytes of the stream (read from its start, its position kept) into a bitmap with its
// bottom-left colour transparent; false when the bitmap class cannot read them.
bool LoadTransparentBitmap(TMemoryStream& Data, TBitmap& Bitmap);
