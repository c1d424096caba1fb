#include "ui/base/PictureDrawing.h"

#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodGDIP.h"

bool LoadTransparentBitmap(TMemoryStream& Data, TBitmap& Bitmap)
{
    const qint64 position = Data.Position();
    Data.SetPosition(0);
    try {
        Bitmap.LoadFromStream(Data);
    } catch (const EInvalidGraphic&) {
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

TPictureDrawing& TPictureDrawing::Of(std::shared_ptr<TPictureDrawing>& Slot, const QByteArray& Bytes)
{
    const bool same = Slot && Slot->FState->Bytes.size() == Bytes.size()
                      && (Slot->FState->Bytes.constData() == Bytes.constData() || Slot->FState->Bytes == Bytes);
    if (!same)
        Slot.reset(new TPictureDrawing(Bytes));
    return *Slot;
}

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
    if (FState->Bitmap && !FState->Image)
        FState->Image = GdiPlus::KeptImage::Make(TGPNative::Of(DecodedImage(FState->Bytes).get()));
    return FState->Image.get();
}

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
    if (auto* picture = dynamic_cast<TGDIPPicture*>(Graphic))
        return picture->HasSVG() || picture->Empty() ? nullptr : picture->Drawing().Image();
    if (auto* picture = dynamic_cast<THTMLPicture*>(Graphic))
        return picture->HasSVG() || picture->Empty() ? nullptr : picture->Drawing().Image();
    return nullptr;
}
