/*
 * Turns a picture's raster bytes, or a bitmap's pixels, into one GDI+ image that later draws
 * reuse. KeptPictureImage picks the source by the graphic's class and passes it to Of or OfPixels,
 * which compare it with the drawing already held in the caller's slot. When the slot does not
 * match, Of goes through Recent, a process-wide list that lets separate pictures with equal bytes
 * share a drawing, while OfPixels builds a new one for that slot alone. Bytes are decoded only
 * when IsBitmap, Image or DrawImage first needs them.
 */
#include "ui/base/PictureDrawing.h"

#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodGDIP.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <vector>

bool LoadTransparentBitmap(TMemoryStream& Data, TBitmap& Bitmap)
{
    const qint64 position = Data.Position();
    Data.SetPosition(0);
    try {
        Bitmap.LoadFromStream(Data);
    } catch (const EInvalidGraphic&) {
        // The position is put back on this path too, so a caller can try another reader on the
        // same stream after a false.
        Data.SetPosition(position);
        return false;
    }
    Data.SetPosition(position);
    Bitmap.SetTransparentMode(tmAuto);
    Bitmap.SetTransparent(true);
    return true;
}

// ---- TPictureDrawing --------------------------------------------------------------------------

namespace {

std::unique_ptr<TGPImage> DecodedImage(const QByteArray& bytes)
{
    TMemoryStream data;
    data.WriteBuffer(bytes);
    return OpenPictureImage(data);
}

} // namespace

// Decoded and Loaded record that an attempt was made, not that it succeeded: bytes that cannot be
// read leave the pointer beside them null, and the attempt is not repeated.
struct TPictureDrawing::TState {
    QByteArray Bytes; // shares the bytes it was made from: a change to them detaches them
    bool Decoded = false;
    bool Bitmap = false;
    std::unique_ptr<GdiPlus::KeptImage> Image;
    bool Loaded = false;
    std::unique_ptr<TBitmap> TransparentBitmap;
};

TPictureDrawing::TPictureDrawing(const QByteArray& Bytes) : FState(std::make_unique<TState>())
{
    FState->Bytes = Bytes;
}

TPictureDrawing::~TPictureDrawing() = default;

namespace {

// Arrays that share a buffer compare by pointer alone, which is the usual case for copies. The
// sizes are checked first because a shared start does not prove an equal length. Only equal sizes
// in different buffers cost a full comparison.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// How much the drawings kept after their pictures are gone may hold: a few, of at most 64 MiB
// of pixels together beside the most recent one.
constexpr size_t RecentDrawingsCount = 16;
constexpr quint64 RecentDrawingsBytes = quint64(64) << 20;

} // namespace

std::shared_ptr<TPictureDrawing> TPictureDrawing::Recent(const QByteArray& Bytes)
{
    // Most recent first; never destroyed, so no image is let go after GDI+ has shut down.
    static auto& recent = *new std::vector<std::shared_ptr<TPictureDrawing>>;
    auto found = std::find_if(recent.begin(), recent.end(),
                              [&](const auto& drawing) { return SameBytes(drawing->FState->Bytes, Bytes); });
    // The constructor is private, so std::make_shared could not call it; the pointer is built from
    // a plain new instead.
    std::shared_ptr<TPictureDrawing> drawing =
        found != recent.end() ? *found : std::shared_ptr<TPictureDrawing>(new TPictureDrawing(Bytes));
    if (found != recent.end())
        recent.erase(found);
    // A found entry was erased just above, so reinserting it moves it to the front without leaving
    // a duplicate.
    recent.insert(recent.begin(), drawing);
    quint64 bytes = 0;
    size_t kept = 1;
    // Counting starts at the second entry, so the drawing being returned is kept however large it
    // is. The entry that crosses the limit is dropped with all older ones. For example, a decoded
    // 4000 x 4000 image counts 4002 * 4002 * 4 = 64,064,016 bytes of the 67,108,864 allowed, so
    // behind the front entry one such image fits and a second does not.
    for (; kept < recent.size() && kept < RecentDrawingsCount; ++kept) {
        const GdiPlus::KeptImage* image = recent[kept]->FState->Image.get();
        // An image not decoded yet counts as no pixels, only as its bytes; its pixels enter the
        // sum in a later call.
        bytes += image ? (quint64(image->Width()) + 2) * (quint64(image->Height()) + 2) * 4 : 0;
        bytes += quint64(recent[kept]->FState->Bytes.size());
        if (bytes > RecentDrawingsBytes)
            break;
    }
    // Dropping an entry only releases the list's share: a drawing still held in a picture's slot
    // lives on.
    recent.resize(kept);
    return drawing;
}

TPictureDrawing& TPictureDrawing::Of(std::shared_ptr<TPictureDrawing>& Slot, const QByteArray& Bytes)
{
    if (!Slot || !SameBytes(Slot->FState->Bytes, Bytes))
        Slot = Recent(Bytes);
    return *Slot;
}

// The returned reference is good as long as Slot keeps this drawing; a later call with changed
// pixels replaces it. These drawings never enter the Recent list.
TPictureDrawing& TPictureDrawing::OfPixels(std::shared_ptr<TPictureDrawing>& Slot, TBitmap& Bitmap)
{
    // What the drawing is made from: the pixels (a write to them changes their cache key) and
    // the transparency.
    const QImage* pixels = Bitmap.Image();
    const bool transparent = Bitmap.Transparent();
    const TColor key = transparent ? ColorToRGB(Bitmap.TransparentColor()) : clNone;
    // A 13-byte key (8 for the cache key, 1 for the flag, 4 for the colour) takes the place of
    // picture bytes in the state, so comparing it is cheap however large the bitmap is.
    QByteArray made;
    QDataStream(&made, QIODevice::WriteOnly) << qint64(pixels->cacheKey()) << transparent << qint32(key);
    if (Slot && Slot->FState->Bytes == made)
        return *Slot;
    Slot.reset(new TPictureDrawing(made));
    // Bytes holds the key here, not an encoded picture, so Decode must never try to read it.
    Slot->FState->Decoded = true;
    // A bitmap without pixels still leaves its drawing in the slot, with no image, so the next
    // call with the same key returns early.
    if (pixels->isNull())
        return *Slot;
    QImage image = pixels->convertToFormat(QImage::Format_ARGB32);
    if (transparent) {
        // TColor has red in its lowest byte and QRgb in its third, so the channels are taken
        // apart: 0x0000FF (red) becomes qRgb(255, 0, 0).
        const QRgb keyRgb = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Alpha is left out of the comparison, so a pixel of the key colour is cleared
            // whatever its opacity was.
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (keyRgb & 0xFFFFFF))
                    line[x] = 0;
        }
    }
    GdiPlus::GpBitmap* bitmap = nullptr;
    // GDI+ does not copy the scan lines given here, so the bitmap must be disposed of while image
    // is still alive.
    if (GdiPlus::GdipCreateBitmapFromScan0(image.width(), image.height(), int(image.bytesPerLine()),
                                           GdiPlus::PixelFormat32bppARGB, image.bits(), &bitmap)
        == GdiPlus::Ok) {
        Slot->FState->Image = GdiPlus::KeptImage::Make(bitmap);
        GdiPlus::GdipDisposeImage(bitmap);
    }
    return *Slot;
}

// Runs its body once per drawing. When GDI+ gives no native image, Bitmap stays false and Image
// null.
void TPictureDrawing::Decode()
{
    if (FState->Decoded)
        return;
    FState->Decoded = true;
    const std::unique_ptr<TGPImage> image = DecodedImage(FState->Bytes);
    if (!TGPNative::Of(image.get()))
        return;
    FState->Bitmap = image->GetFormat() == ifBMP;
    // BMP bytes are mostly drawn as a bitmap: their image is kept when it is asked for.
    if (!FState->Bitmap)
        FState->Image = GdiPlus::KeptImage::Make(TGPNative::Of(image.get()));
}

bool TPictureDrawing::IsBitmap()
{
    Decode();
    return FState->Bitmap;
}

const GdiPlus::KeptImage* TPictureDrawing::Image()
{
    Decode();
    // Decode only noted that the bytes are BMP, so they are decoded again here. The temporary
    // image lives until the end of the statement, long enough for Make to read it.
    if (FState->Bitmap && !FState->Image)
        FState->Image = GdiPlus::KeptImage::Make(TGPNative::Of(DecodedImage(FState->Bytes).get()));
    return FState->Image.get();
}

// The bitmap stays owned by the drawing, and callers sharing the drawing get the same object.
TBitmap* TPictureDrawing::TransparentBitmap()
{
    if (!FState->Loaded) {
        FState->Loaded = true;
        TMemoryStream data;
        data.WriteBuffer(FState->Bytes);
        auto bitmap = std::make_unique<TBitmap>();
        if (LoadTransparentBitmap(data, *bitmap))
            FState->TransparentBitmap = std::move(bitmap);
    }
    return FState->TransparentBitmap.get();
}

void TPictureDrawing::DrawImage(TCanvas* ACanvas, const TRect& Rect, int Angle)
{
    const GdiPlus::KeptImage* image = Image();
    if (!image)
        return;
    TGPGraphics graphics(ACanvas->Handle());
    std::unique_ptr<TGPMatrix> matrix;
    if (Angle != 0) {
        matrix = std::make_unique<TGPMatrix>();
        // The pivot comes from the image's own size, not from Rect's: a 40 x 20 image drawn at
        // left 10, top 5 turns about (30, 15) even when Rect stretches it.
        matrix->RotateAt(float(Angle),
                         TGPPointF{Rect.Left + float(image->Width()) / 2.0f, Rect.Top + float(image->Height()) / 2.0f},
                         MatrixOrderPrepend);
        graphics.SetTransform(matrix.get());
    }
    image->Draw(TGPNative::Of(&graphics), float(Rect.Left), float(Rect.Top), float(Rect.Right - Rect.Left),
                float(Rect.Bottom - Rect.Top));
    if (matrix)
        graphics.ResetTransform();
}

const GdiPlus::KeptImage* KeptPictureImage(TGraphic* Graphic)
{
    if (!Graphic || Graphic->Empty())
        return nullptr;
    // A picture holding SVG gives no image, so the caller has to draw it another way.
    if (auto* picture = dynamic_cast<TGDIPPicture*>(Graphic))
        return picture->HasSVG() ? nullptr : picture->Drawing().Image();
    if (auto* picture = dynamic_cast<THTMLPicture*>(Graphic))
        return picture->HasSVG() ? nullptr : picture->Drawing().Image();
    if (auto* bitmap = dynamic_cast<TBitmap*>(Graphic))
        return TPictureDrawing::OfPixels(Graphic->KeptDrawing(), *bitmap).Image();
    // Any other graphic (a PNG image, SVG text) is drawn from the bytes it saves: writing them
    // costs far less than decoding them, and tells when they changed.
    TMemoryStream saved;
    // The graphic is saved on each call; Of then compares the result with the slot, so an
    // unchanged graphic keeps its decoded image.
    Graphic->SaveToStream(saved);
    return TPictureDrawing::Of(Graphic->KeptDrawing(), saved.Bytes()).Image();
}
