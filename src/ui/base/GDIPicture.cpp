// The GDI+ picture of the styled buttons and hints, and picture format detection.
#include "ui/base/GDIPicture.h"

#include "platform/gdi/PictureData.h"
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"
#include "ui/base/PictureDrawing.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodUtils.h"

#include <QtEndian>
#include <new>

namespace {

// Keeps a picture as encoded bytes and sends it down one of two paths: raster data stays in
// FDatastream, SVG text goes to the SVG base. A load first sniffs the data through IsRasterData
// and ReadRasterData, and a successful one empties the other store, because drawing, sizes and
// saving all test HasSVG first. Raster drawing takes its decoded form from Drawing(), while
// GetImageSizes decodes separately to refresh the stored width and height.
quint16 WordAt(const unsigned char* data, int offset)
{
    return qFromLittleEndian<quint16>(data + offset);
}

quint32 DoubleWordAt(const unsigned char* data, int offset)
{
    return qFromLittleEndian<quint32>(data + offset);
}

} // namespace

TPictureFormat DetectPictureFormat(const void* Data, std::int64_t Size)
{
    // The furthest read below is four bytes at offset 40, so this minimum of 44 spares the later
    // tests a bounds check.
    if (!Data || Size < 44)
        return pfNone;
    const auto* bytes = static_cast<const unsigned char*>(Data);
    const quint16 firstWord = WordAt(bytes, 0);
    const quint16 secondWord = WordAt(bytes, 2);
    // Words are read little-endian: the TIFF bytes 49 49 2A 00 give 0x4949 and 42, while the
    // big-endian form 4D 4D 00 2A gives 0x4D4D and 0x2A00.
    if (firstWord == 0x4949)
        return secondWord == 42 ? pfTiff : pfNone;
    if (firstWord == 0x4D42)
        return pfBMP;
    if (firstWord == 0x4D4D)
        return secondWord == 0x2A00 ? pfTiff : pfNone;
    if (firstWord == 0xD8FF)
        return pfJPG;
    if (DoubleWordAt(bytes, 0) == 0x474E5089 && DoubleWordAt(bytes, 4) == 0x0A1A0A0D)
        return pfPNG;
    if (DoubleWordAt(bytes, 0) == 0x9AC6CDD7)
        return pfMetaFile;
    if (DoubleWordAt(bytes, 0) == 1 && DoubleWordAt(bytes, 40) == 0x464D4520)
        return pfMetaFile;
    if (bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F')
        return pfGIF;
    // The loosest test, since it looks at one word alone, so it comes after the stricter
    // signatures. An icon header 00 00 01 00 gives 1 here.
    if (secondWord == 1)
        return pfICO;
    return pfNone;
}

// ---- Shared picture helpers -------------------------------------------------------------------

std::unique_ptr<TGPImage> OpenPictureImage(TMemoryStream& Data)
{
    const qint64 position = Data.Position();
    Data.SetPosition(0);
    std::unique_ptr<TGPImage> image;
    try {
        image.reset(new TGPImage(&Data));
    } catch (const std::bad_alloc&) {
        Data.SetPosition(position);
        throw Exception(QStringLiteral("Could not allocate memory for image"));
    }
    Data.SetPosition(position);
    return image;
}

// The bitmap is decoded for this one call and dropped afterwards; TGDIPPicture::Draw uses its kept
// drawing instead.
void DrawTransparentBitmapData(TCanvas* ACanvas, const TRect& Rect, TMemoryStream& Data)
{
    TBitmap bitmap;
    if (LoadTransparentBitmap(Data, bitmap))
        ACanvas->StretchDraw(Rect, &bitmap);
}

bool IsRasterData(TStream& Stream)
{
    if (!TVodUtils::GetImageType(&Stream).isEmpty())
        return true;
    // Metafiles have no signature of the image types, yet they are picture data, not SVG text.
    const qint64 position = Stream.Position();
    // Just enough for DetectPictureFormat. A stream with fewer bytes left and no image signature
    // yields pfNone, so it counts as SVG text.
    unsigned char head[44];
    const qint64 count = Stream.Read(head, sizeof head);
    Stream.SetPosition(position);
    return DetectPictureFormat(head, count) == pfMetaFile;
}

TRasterRead ReadRasterData(TStream& Stream, TMemoryStream& Data)
{
    if (!IsRasterData(Stream))
        return TRasterRead::NotRaster;
    const qint64 start = Stream.Position();
    // The bytes are gathered here and moved into Data at the very end, which is what leaves Data
    // untouched when the picture is refused.
    QByteArray bytes;
    if (ReadPictureData(Stream, bytes) != TPictureRead::Picture) {
        const qint64 rest = Stream.Size() - start;
        if (rest > PictureHeaderRead)
            return TRasterRead::Refused;
        // The buffer is sized to the remainder, then cut to what was really read: 100 bytes
        // expected and 60 delivered leave 60. The lower bound of 0 turns a negative count into an
        // empty array.
        bytes.resize(qsizetype(std::max<qint64>(rest, 0)));
        bytes.truncate(qsizetype(std::max<qint64>(Stream.Read(bytes.data(), bytes.size()), 0)));
    }
    Data.SetBytes(std::move(bytes));
    return TRasterRead::Read;
}

bool ReadPictureFile(const QString& FileName, TMemoryStream& Data, QByteArray& SvgText)
{
    TRegularFileStream file(FileName);
    switch (ReadRasterData(file, Data)) {
    case TRasterRead::Read:
        return true;
    case TRasterRead::Refused:
        throw EInvalidGraphic(QStringLiteral("Cannot load the picture file \"%1\": it is no picture").arg(FileName));
    case TRasterRead::NotRaster:
        break;
    }
    TMemoryStream text;
    text.LoadFromStream(file);
    SvgText = text.Bytes();
    return false;
}

// ---- TGDIPPicture -----------------------------------------------------------------------------

TGDIPPicture::TGDIPPicture() : FDatastream(std::make_unique<TMemoryStream>()) {}

TGDIPPicture::~TGDIPPicture() = default;

// Empties both stores but leaves FIsEmpty and the stored sizes to the caller.
void TGDIPPicture::DoClear()
{
    FDatastream->Clear();
    ClearSVGContent();
}

// Does not set FIsEmpty; callers derive it from the returned value. ReadRasterData writes straight
// into FDatastream, so after Read just the SVG side has to be cleared.
TRasterRead TGDIPPicture::LoadData(TStream& Stream)
{
    const TRasterRead read = ReadRasterData(Stream, *FDatastream);
    switch (read) {
    case TRasterRead::Read:
        ClearSVGContent();
        break;
    case TRasterRead::Refused:
        // No picture: nothing is taken from the stream and the picture holds none.
        DoClear();
        FWidth = 0;
        FHeight = 0;
        break;
    case TRasterRead::NotRaster:
        FDatastream->Clear();
        TVodSVGBitmap::LoadFromStream(Stream);
        break;
    }
    return read;
}

void TGDIPPicture::CopyGraphicBytes(TGraphic* Graphic)
{
    TMemoryStream bytes;
    Graphic->SaveToStream(bytes);
    // Saving leaves the position behind the written bytes; without the rewind LoadData would find
    // nothing to read.
    bytes.SetPosition(0);
    // The bytes are taken for what they are, so an SVG graphic stays SVG.
    const TRasterRead read = LoadData(bytes);
    // A graphic that saved no bytes does not come back as Refused, so the size has to be tested as
    // well.
    FIsEmpty = bytes.Size() == 0 || read == TRasterRead::Refused;
}

void TGDIPPicture::Assign(const TPersistent* Source)
{
    // Copying from itself would clear the bytes before they are read.
    if (Source == this)
        return;
    FIsEmpty = true;
    const auto* picture = dynamic_cast<const TPicture*>(Source);
    // A picture without a graphic holds nothing: the same as nil.
    if (!Source || (picture && !picture->Graphic())) {
        DoClear();
        Changed();
        if (OnClear)
            OnClear(this);
        return;
    }
    // Tested ahead of the general TGraphic case, so that a raster copy takes the bytes directly
    // and can share the drawing, without a save and a new format check.
    if (const auto* source = dynamic_cast<const TGDIPPicture*>(Source)) {
        if (source->HasSVG()) {
            FDatastream->Clear();
            TVodSVGBitmap::Assign(source);
        } else {
            ClearSVGContent();
            FDatastream->Clear();
            FDatastream->WriteBuffer(source->FDatastream->Bytes());
            FIsEmpty = FDatastream->Size() == 0;
            // Brings the source's FDrawing up to date before the pointer is shared, so both
            // pictures draw from one object and the copy need not decode the image again.
            source->Drawing();
            FDrawing = source->FDrawing;
        }
        Changed();
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
        CopyGraphicBytes(const_cast<TBitmap*>(bitmap));
        Changed();
    } else if (picture) {
        CopyGraphicBytes(picture->Graphic());
        Changed();
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
        CopyGraphicBytes(const_cast<TGraphic*>(graphic));
        Changed();
    } else {
        return;
    }
    GetImageSizes();
}

// FDrawing is mutable so that this const method can fill it on first use. Draw, DrawImage and
// DrawImageRect all come through here and so share one decoded form.
TPictureDrawing& TGDIPPicture::Drawing() const
{
    return TPictureDrawing::Of(FDrawing, FDatastream->Bytes());
}

void TGDIPPicture::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (HasSVG()) {
        TVodSVGBitmap::Draw(ACanvas, Rect);
        return;
    }
    if (Empty() || FDatastream->Size() == 0 || !ACanvas)
        return;
    TPictureDrawing& drawing = Drawing();
    // A BMP that yields no transparent bitmap is left undrawn; it does not fall through to GDI+.
    // The angle plays no part on this path.
    if (drawing.IsBitmap() && FTransparentBitmap) {
        if (TBitmap* bitmap = drawing.TransparentBitmap())
            ACanvas->StretchDraw(Rect, bitmap);
        return;
    }
    const GdiPlus::KeptImage* image = drawing.Image();
    // Refreshes the stored size from the kept image, which also serves a picture loaded by
    // ReadData that has not been measured yet. An image that cannot be decoded gives 0 x 0.
    FWidth = image ? int(image->Width()) : 0;
    FHeight = image ? int(image->Height()) : 0;
    drawing.DrawImage(ACanvas, Rect, FAngle);
}

void TGDIPPicture::DrawSVG(TGPGraphics* Graphics, float X, float Y, float W, float H)
{
    if (!HasSVG() || !Graphics)
        return;
    // GDI+ keeps the graphics object busy while its device context is out, so every way out from
    // here on must reach ReleaseHDC.
    HDC dc = Graphics->GetHDC();
    if (!dc)
        return;
    TCanvas canvas;
    canvas.SetHandle(dc);
    try {
        // The rectangle is given by its edges: X 10, Y 20, W 30, H 40 becomes 10, 20, 40, 60.
        SVG()->Draw(&canvas, {X, Y, X + W, Y + H}, true);
    } catch (...) {
        // The canvas only borrows the context, so it is detached before the release and does not
        // keep a handle that is no longer valid.
        canvas.SetHandle(nullptr);
        Graphics->ReleaseHDC(dc);
        throw;
    }
    canvas.SetHandle(nullptr);
    Graphics->ReleaseHDC(dc);
}

void TGDIPPicture::DrawImage(TGPGraphics* Graphics, int X, int Y)
{
    if (HasSVG()) {
        DrawSVG(Graphics, float(X), float(Y), float(Width()), float(Height()));
        return;
    }
    if (!Graphics || FDatastream->Size() == 0)
        return;
    // The natural size comes from the decoded image, not from FWidth and FHeight, so this works
    // before GetImageSizes has run. Neither the angle nor TransparentBitmap is applied.
    if (const GdiPlus::KeptImage* image = Drawing().Image())
        image->Draw(TGPNative::Of(Graphics), float(X), float(Y), float(image->Width()), float(image->Height()));
}

void TGDIPPicture::DrawImageRect(TGPGraphics* Graphics, int X, int Y, int W, int H)
{
    if (HasSVG()) {
        DrawSVG(Graphics, float(X), float(Y), float(W), float(H));
        return;
    }
    if (!Graphics || FDatastream->Size() == 0)
        return;
    // Each axis is stretched by itself, so proportions are not kept: a 100 x 50 image drawn into
    // 60 x 60 fills the square.
    if (const GdiPlus::KeptImage* image = Drawing().Image())
        image->Draw(TGPNative::Of(Graphics), float(X), float(Y), float(W), float(H));
}

bool TGDIPPicture::GetImageSizes()
{
    if (HasSVG())
        return true;
    if (FDatastream->Size() == 0)
        return false;
    // A temporary decode that leaves the kept drawing alone. The result true means that there were
    // bytes to measure, not that they could be decoded.
    std::unique_ptr<TGPImage> image = OpenPictureImage(*FDatastream);
    FWidth = int(image->GetWidth());
    FHeight = int(image->GetHeight());
    return true;
}

// FIsEmpty speaks for raster data only; with SVG loaded its value is ignored.
bool TGDIPPicture::Empty() const
{
    return HasSVG() ? TVodSVGBitmap::Empty() : FIsEmpty;
}

int TGDIPPicture::Width() const
{
    return HasSVG() ? TVodSVGBitmap::Width() : FWidth;
}

int TGDIPPicture::Height() const
{
    return HasSVG() ? TVodSVGBitmap::Height() : FHeight;
}

void TGDIPPicture::LoadFromFile(const QString& FileName)
{
    // The try also spans the event handlers and the measuring, so an exception from OnClear or
    // from Changed is swallowed too and marks the picture empty.
    try {
        // Raster data is read as its format lays it out, into the picture's data; SVG text
        // moves on to the SVG picture.
        QByteArray svgText;
        if (ReadPictureFile(FileName, *FDatastream, svgText)) {
            ClearSVGContent();
        } else {
            FDatastream->Clear();
            LoadSVGBytes(svgText);
        }
        FIsEmpty = false;
        FFileName = FileName;
        if (OnClear)
            OnClear(this);
        GetImageSizes();
        Changed();
    } catch (...) {
        FIsEmpty = true;
    }
}

void TGDIPPicture::LoadFromStream(TStream& Stream)
{
    FIsEmpty = LoadData(Stream) == TRasterRead::Refused;
    // After a refused load there are no bytes, so this returns false and the zero sizes set by
    // LoadData stand.
    GetImageSizes();
    Changed();
}

// Repeats the three cases of LoadData because SVG text must go to the base's ReadData here, not to
// its LoadFromStream.
void TGDIPPicture::ReadData(TStream& Stream)
{
    switch (ReadRasterData(Stream, *FDatastream)) {
    case TRasterRead::Read:
        ClearSVGContent();
        FIsEmpty = false;
        break;
    case TRasterRead::Refused:
        DoClear();
        FIsEmpty = true;
        FWidth = 0;
        FHeight = 0;
        break;
    case TRasterRead::NotRaster:
        FDatastream->Clear();
        TVodSVGBitmap::ReadData(Stream);
        FIsEmpty = false;
        break;
    }
}

void TGDIPPicture::WriteData(TStream& Stream)
{
    if (HasSVG())
        TVodSVGBitmap::WriteData(Stream);
    else
        Stream.WriteBuffer(FDatastream->Bytes());
}

// CopyGraphicBytes relies on this when a TPicture holding a TGDIPPicture is assigned: the copy is
// made from the bytes written here.
void TGDIPPicture::SaveToStream(TStream& Stream)
{
    if (HasSVG())
        TVodSVGBitmap::SaveToStream(Stream);
    else
        Stream.WriteBuffer(FDatastream->Bytes());
}

void TGDIPPicture::LoadFromResourceName(quintptr Instance, const QString& ResName)
{
    // The stream is owned here and freed on return. When the name is not found, the present
    // picture stays as it is.
    std::unique_ptr<TResourceStream> stream(TVodUtils::GetResourceStream(ResName, Instance));
    if (stream)
        LoadFromStream(*stream);
}

void TGDIPPicture::LoadFromResourceID(quintptr, int ResID)
{
    // The instance is ignored, and the number is looked up as a decimal name: 101 becomes "101".
    TResourceStream stream(QString::number(ResID));
    LoadFromStream(stream);
}

void TGDIPPicture::LoadFromURL(const QString& URL)
{
    static const QString resource = QStringLiteral("RES://");
    static const QString file = QStringLiteral("FILE://");
    if (URL.startsWith(resource, Qt::CaseInsensitive)) {
        const QString name = URL.mid(resource.size());
        if (!name.isEmpty())
            LoadFromResourceName(TVodUtils::GetHInstance(), name);
    } else if (URL.startsWith(file, Qt::CaseInsensitive)) {
        const QString path = URL.mid(file.size());
        if (!path.isEmpty())
            LoadFromFile(path);
    }
}

// With SVG loaded the raster store is empty, so the size test in DetectPictureFormat makes the
// answer pfNone.
TPictureFormat TGDIPPicture::PictureFormat() const
{
    return DetectPictureFormat(FDatastream->Memory(), FDatastream->Size());
}
