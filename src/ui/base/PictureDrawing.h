#pragma once
// PictureDrawing: what a picture of any class is drawn from through GDI+, made once and kept
// for all its draws.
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
// so a picture handed out anew for every draw (a container's FindBitmap) is decoded once, and
// a picture read anew for every paint (a markup's "FILE://" picture) finds the drawing of the
// same bytes made lately (a few are kept after their pictures are gone, see Of).
// A bitmap's drawing is made from its pixels instead (OfPixels).
class TPictureDrawing {
public:
    // The drawing of Bytes kept in Slot: the one there when it was made from the same bytes,
    // else one made lately from the same bytes, else a new one; put there (the pictures still
    // holding the old one keep it).
    static TPictureDrawing& Of(std::shared_ptr<TPictureDrawing>& Slot, const QByteArray& Bytes);
    // The drawing of a bitmap's pixels, as the bitmap draws on a canvas (alpha kept, its
    // transparent colour keyed out), kept in Slot while the pixels and the transparency stay
    // as they were.
    static TPictureDrawing& OfPixels(std::shared_ptr<TPictureDrawing>& Slot, TBitmap& Bitmap);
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
    // The drawing of Bytes made lately, or a new one, now the most recent.
    static std::shared_ptr<TPictureDrawing> Recent(const QByteArray& Bytes);

    struct TState;
    std::unique_ptr<TState> FState;
};

// The kept image a graphic is drawn from through GDI+: a GDI+ or HTML picture's from its raster
// bytes, a bitmap's from its pixels, any other graphic's from the bytes it saves, kept with the
// graphic (TGraphic::KeptDrawing). None for an empty graphic, SVG text or bytes GDI+ cannot
// read.
const GdiPlus::KeptImage* KeptPictureImage(TGraphic* Graphic);
// The BMP bytes of the stream (read from its start, its position kept) into a bitmap with its
// bottom-left colour transparent; false when the bitmap class cannot read them.
bool LoadTransparentBitmap(TMemoryStream& Data, TBitmap& Bitmap);
