// TGraphic, TPicture with its file-format registry, and TBitmap with BMP files.
#include "platform/gdi/Graphics.h"

#include "platform/core/Properties.h"
#include "platform/gdi/PictureData.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SysUtils.h"

#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <mutex>

// ---------------------------------------------------------------------------------------
// TGraphic
// ---------------------------------------------------------------------------------------

void TGraphic::SetSize(int width, int height)
{
    // A derived class sees two separate changes here, so an override of SetWidth or SetHeight that
    // calls Changed raises OnChange twice. TBitmap overrides SetSize to resize in one step.
    SetWidth(width);
    SetHeight(height);
}

void TGraphic::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

// Setting true goes through Changed, so it also drops the kept drawing and raises OnChange.
// Setting false just clears the flag and notifies nobody, as after a save.
void TGraphic::SetModified(bool value)
{
    if (value)
        Changed();
    else
        FModified = false;
}

void TGraphic::Changed()
{
    FModified = true;
    // The kept drawing goes before the event runs, so a handler that redraws at once cannot reuse
    // a drawing made from the old content.
    FKeptDrawing.reset();
    if (OnChange)
        OnChange(this);
}

void TGraphic::LoadFromFile(const QString& fileName)
{
    TRegularFileStream stream(fileName);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const QString& fileName)
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

// ---------------------------------------------------------------------------------------
// TPicture
// ---------------------------------------------------------------------------------------

namespace {

// One registration. Extension is stored in lower case without the dot and is empty for a class
// registered without one. Signature may be empty too, and LoadFromStream then passes the entry
// over.
struct TFileFormat {
    QString Extension;
    QString Description;
    QString ClassName;
    TGraphicFactory Factory;
    TGraphicSignatureTest Signature;
};

// The lock guards the list alone. Factories are copied out and called after it is released,
// because the mutex is not recursive and a factory that used the registry would deadlock.
struct TFormatRegistry {
    std::mutex Lock;
    std::vector<TFileFormat> Formats; // later registrations first
};

TFormatRegistry& Formats()
{
    // The registry is allocated once and never deleted, so it can still be used by code that runs
    // while other static objects are being destroyed at exit.
    static TFormatRegistry* registry = new TFormatRegistry;
    return *registry;
}

} // namespace

void TPicture::RegisterFileFormat(const QString& extension, const QString& description, const QString& className,
                                  TGraphicFactory factory, TGraphicSignatureTest signature)
{
    TFormatRegistry& registry = Formats();
    std::lock_guard lock(registry.Lock);
    // A duplicate is the same extension together with the same class. Another class may claim an
    // extension already taken, and it then wins by standing in front. Repeating an old
    // registration does not move it back to the front.
    for (const TFileFormat& format : registry.Formats)
        if (format.Extension.compare(extension, Qt::CaseInsensitive) == 0
            && format.ClassName.compare(className, Qt::CaseInsensitive) == 0)
            return; // already registered (start-up may run more than once)
    registry.Formats.insert(registry.Formats.begin(),
                            {extension.toLower(), description, className, std::move(factory), std::move(signature)});
}

void TPicture::RegisterGraphicClass(const QString& className, TGraphicFactory factory, TGraphicSignatureTest signature)
{
    // The empty extension keeps the class out of LoadFromFile and FileExtensions, while
    // CreateGraphic finds it by name. The duplicate check then comes down to one extensionless
    // entry for a class name.
    RegisterFileFormat(QString(), QString(), className, std::move(factory), std::move(signature));
}

TGraphic* TPicture::CreateGraphic(const QString& className)
{
    TGraphicFactory factory;
    {
        TFormatRegistry& registry = Formats();
        std::lock_guard lock(registry.Lock);
        for (const TFileFormat& format : registry.Formats)
            if (format.ClassName.compare(className, Qt::CaseInsensitive) == 0) {
                factory = format.Factory;
                break;
            }
    }
    // The caller owns the new graphic. The factory runs here, outside the lock.
    return factory ? factory() : nullptr;
}

QStringList TPicture::FileExtensions()
{
    TFormatRegistry& registry = Formats();
    std::lock_guard lock(registry.Lock);
    QStringList extensions;
    for (const TFileFormat& format : registry.Formats)
        if (!format.Extension.isEmpty() && !extensions.contains(format.Extension))
            extensions << format.Extension;
    return extensions;
}

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The single place where the held graphic is replaced. It takes ownership, deletes the old graphic
// (so pointers from Graphic() or Bitmap() to it become invalid) and raises OnChange even when the
// picture is cleared. The graphic passed must not be the one already held, since reset would
// delete it.
void TPicture::TakeGraphic(TGraphic* graphic)
{
    FGraphic.reset(graphic);
    // Changes to the graphic travel on through this handler to the picture's own OnChange. It
    // captures this picture and overwrites any handler the graphic had, which is also what
    // redirects a graphic moved here by TakeFrom.
    if (FGraphic)
        FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(TGraphic* value)
{
    if (!value) {
        TakeGraphic(nullptr);
        return;
    }
    // Setting the picture's own graphic changes nothing, so no copy is made and no event is
    // raised.
    if (value == FGraphic.get())
        return;
    // The copy is completed before the old graphic is let go: if the class is unknown or Assign
    // throws, the picture keeps what it had. The copy has no handler yet, so the changes Assign
    // makes to it do not reach the picture, which raises OnChange once in TakeGraphic.
    std::unique_ptr<TGraphic> copy(CreateGraphic(value->ClassName()));
    if (!copy)
        throw EInvalidGraphic(QStringLiteral("Cannot create a picture of class %1").arg(value->ClassName()));
    copy->Assign(value);
    TakeGraphic(copy.release());
}

TBitmap* TPicture::Bitmap()
{
    // A held bitmap is returned as it is, without an event. Otherwise the call discards the
    // present graphic and raises OnChange, so merely asking for the bitmap can change the picture.
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
        return bitmap;
    TakeGraphic(new TBitmap);
    return static_cast<TBitmap*>(FGraphic.get());
}

int TPicture::Width() const
{
    return FGraphic ? FGraphic->Width() : 0;
}

int TPicture::Height() const
{
    return FGraphic ? FGraphic->Height() : 0;
}

void TPicture::LoadFromFile(const QString& fileName)
{
    // The extension is compared without its dot and in lower case, the form the registry stores:
    // "Photo.BMP" gives "bmp".
    const QString extension = ExtractFileExt(fileName).mid(1).toLower();
    TGraphicFactory factory;
    {
        TFormatRegistry& registry = Formats();
        std::lock_guard lock(registry.Lock);
        // The empty extension is excluded explicitly, because a file name without one would
        // otherwise match the classes registered without an extension.
        for (const TFileFormat& format : registry.Formats)
            if (!extension.isEmpty() && format.Extension == extension) {
                factory = format.Factory;
                break;
            }
    }
    if (!factory)
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    // The file is loaded into a separate graphic, so a missing or damaged file raises its error
    // while the picture still holds its old graphic.
    std::unique_ptr<TGraphic> graphic(factory());
    graphic->LoadFromFile(fileName);
    TakeGraphic(graphic.release());
}

void TPicture::SaveToFile(const QString& fileName)
{
    if (FGraphic)
        FGraphic->SaveToFile(fileName);
}

void TPicture::LoadFromStream(TStream& stream)
{
    const qint64 start = stream.Position();
    // The signature tests get at most 32 bytes. The array is cut to the number really read, so a
    // short stream does not present padding zeros as data, and the position is put back for the
    // graphic to read from the beginning.
    QByteArray head(32, '\0');
    head.resize(int(stream.Read(head.data(), head.size())));
    stream.SetPosition(start);
    TGraphicFactory factory;
    {
        TFormatRegistry& registry = Formats();
        std::lock_guard lock(registry.Lock);
        for (const TFileFormat& format : registry.Formats)
            if (format.Signature && format.Signature(head)) {
                factory = format.Factory;
                break;
            }
    }
    // An empty or exhausted stream holds no picture, whatever a class would make of no bytes.
    if (!factory || head.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Unsupported stream format"));
    std::unique_ptr<TGraphic> graphic(factory());
    graphic->LoadFromStream(stream);
    // A graphic that took nothing from the stream found no picture there (data of a picture
    // format whose layout is no picture): the picture stays as it was.
    if (stream.Position() == start)
        throw EInvalidGraphic(QStringLiteral("Unsupported stream format"));
    TakeGraphic(graphic.release());
}

void TPicture::TakeFrom(TPicture& other)
{
    if (&other == this)
        return;
    // Ownership moves over before any event runs, so a handler of either picture sees the other
    // one already in its final state. An empty source clears this picture, and both pictures raise
    // OnChange even then.
    TakeGraphic(other.FGraphic.release());
    other.Changed();
}

void TPicture::SaveToStream(TStream& stream)
{
    if (FGraphic)
        FGraphic->SaveToStream(stream);
}

void TPicture::Assign(const TPersistent* source)
{
    if (!source) {
        SetGraphic(nullptr);
        return;
    }
    if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        // Assigning a picture to itself is skipped. A source picture without a graphic passes
        // nullptr on and so clears this one.
        if (picture != this)
            SetGraphic(picture->Graphic());
        return;
    }
    if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        // SetGraphic takes a non-const pointer but just reads the class name and copies from the
        // graphic, so the caller's object is not modified.
        SetGraphic(const_cast<TGraphic*>(graphic));
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------
// TBitmap
// ---------------------------------------------------------------------------------------

// The bitmap's canvas: a memory DC with the bitmap selected, made on first use.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    // The context has to be freed in this destructor, since the base class knows nothing of
    // FContext and does not own the handle it was given.
    ~TBitmapCanvas() override { FreeContext(); }

    void FreeContext()
    {
        if (HDC dc = FContext) {
            // The canvas lets the DC go before it is deleted, so it never holds a handle to a
            // deleted context. With no context the method does nothing, so it can be called
            // repeatedly.
            SetHandle(nullptr);
            FContext = nullptr;
            DeleteDC(dc);
        }
    }

protected:
    void CreateHandle() override
    {
        if (FContext)
            return;
        FContext = CreateCompatibleDC(nullptr);
        // The bitmap's FHandle field is read directly. Its Handle() method would call Dormant,
        // which would delete the very context being set up here.
        SelectObject(FContext, FBitmap->FHandle);
        SetHandle(FContext);
    }

private:
    // Not owned. The bitmap owns this canvas and destroys it before its GDI bitmap.
    TBitmap* FBitmap;
    HDC FContext = nullptr;
};

namespace {

// Negative sizes count as 0. The fill is needed because QImage leaves new pixels uninitialised.
QImage NewPixels(int width, int height)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

// Undoes the premultiplication before setting alpha to 255, so a translucent pixel gets its full
// colour: 0x80800000 (red at half alpha) becomes 0x80FF0000 and then 0xFFFF0000. A fully
// transparent pixel has no colour left and becomes black.
void MakeOpaque(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qUnpremultiply(row[x]) | 0xFF000000u;
    }
}

quint16 ReadWord(const uchar* data) { return qFromLittleEndian<quint16>(data); }
quint32 ReadDword(const uchar* data) { return qFromLittleEndian<quint32>(data); }
qint32 ReadLong(const uchar* data) { return qFromLittleEndian<qint32>(data); }

[[noreturn]] void InvalidBitmap()
{
    throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
}

// The position of the highest set bit and the width of a colour mask, for bit fields.
void MaskShift(quint32 mask, int& shift, int& bits)
{
    // The trailing zeros are counted first and then the run of ones above them: 0x03E0 gives shift
    // 5 and bits 5. A zero mask gives 0 and 0, and must return early because the first loop would
    // never end on it.
    shift = 0;
    bits = 0;
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

// Scales one masked channel to 0..255. With mask 0x7C00 the channel is 5 bits wide, so its top
// value 31 gives 255 and 16 gives 16 * 255 / 31 = 131. A missing mask gives 0, which also avoids
// dividing by zero.
int Expand(quint32 value, quint32 mask)
{
    int shift;
    int bits;
    MaskShift(mask, shift, bits);
    if (bits == 0)
        return 0;
    const quint32 channel = (value & mask) >> shift;
    return int(channel * 255 / ((1u << bits) - 1));
}

// Decodes a BMP file held in memory; uncompressed and bit-field images here, RLE through Qt.
QImage DecodeBitmap(const QByteArray& file)
{
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    // The least a file can hold is the 14-byte file header and the 12-byte form of the information
    // header. Every header offset below counts from the start of the file, so the information
    // header begins at 14.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        InvalidBitmap();
    const quint32 offBits = ReadDword(data + 10);
    const quint32 headerSize = ReadDword(data + 14);
    if (headerSize < 12 || 14 + qsizetype(headerSize) > size)
        InvalidBitmap();
    qint32 width;
    qint32 height;
    int bitCount;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    int paletteEntrySize = 4;
    // The 12-byte header has 16-bit sizes, no compression or colour count, and palette entries of
    // 3 bytes instead of 4.
    if (headerSize == 12) {
        width = ReadWord(data + 18);
        height = qint16(ReadWord(data + 20));
        bitCount = ReadWord(data + 24);
        paletteEntrySize = 3;
    } else {
        width = ReadLong(data + 18);
        height = ReadLong(data + 22);
        bitCount = ReadWord(data + 28);
        compression = ReadDword(data + 30);
        colorsUsed = ReadDword(data + 46);
    }
    // A negative height marks rows stored from the top down. The absolute value is taken in 64
    // bits because that of the lowest 32-bit number does not fit in 32 bits.
    const bool topDown = height < 0;
    const qint64 rows = std::abs(qint64(height));
    if (width <= 0 || rows == 0 || width > 32768 || rows > 32768)
        InvalidBitmap();
    if (compression == 1 || compression == 2) { // RLE8, RLE4
        QImage decoded = QImage::fromData(file, "BMP");
        if (decoded.isNull())
            InvalidBitmap();
        return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (compression != 0 && compression != 3)
        InvalidBitmap();
    quint32 masks[3] = {0, 0, 0};
    if (compression == 3) {
        // Headers of 52 bytes or more contain the masks at offset 54. With a shorter header they
        // follow it, which for the 40-byte header is offset 54 as well.
        const qsizetype maskAt = headerSize >= 52 ? 14 + 40 : 14 + qsizetype(headerSize);
        if (maskAt + 12 > size)
            InvalidBitmap();
        for (int index = 0; index < 3; ++index)
            masks[index] = ReadDword(data + maskAt + 4 * index);
    } else if (bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        InvalidBitmap();
    std::vector<QRgb> palette;
    if (bitCount <= 8) {
        // A colour count of 0 means a full palette, 16 entries at 4 bits for example, and a larger
        // count is cut to that. A shorter palette is accepted, and pixels pointing past it become
        // black below.
        const quint32 entries = colorsUsed ? std::min<quint32>(colorsUsed, 1u << bitCount) : (1u << bitCount);
        const qsizetype paletteAt = 14 + headerSize;
        if (paletteAt + qsizetype(entries) * paletteEntrySize > size)
            InvalidBitmap();
        for (quint32 index = 0; index < entries; ++index) {
            const uchar* entry = data + paletteAt + index * paletteEntrySize;
            palette.push_back(qRgb(entry[2], entry[1], entry[0]));
        }
    }
    // Rows are padded to whole 32-bit units. Five pixels of 24 bits take 120 bits, and (120 + 31)
    // / 32 * 4 gives 16 bytes, one of them padding.
    const qsizetype stride = ((qsizetype(width) * bitCount + 31) / 32) * 4;
    // This check covers every row before any pixel is read, which is why the loop below needs no
    // bounds checks of its own.
    if (qsizetype(offBits) + stride * rows > size)
        InvalidBitmap();
    // Decoding uses straight alpha, as the file stores it. The conversion on return makes it
    // premultiplied, the form TBitmap keeps.
    QImage image(width, int(rows), QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (qint64 row = 0; row < rows; ++row) {
        const uchar* source = data + offBits + stride * row;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(int(topDown ? row : rows - 1 - row)));
        for (int x = 0; x < width; ++x) {
            QRgb pixel;
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / bitCount;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 4 reads
                // the high half of byte 2 (shift 4) and x = 5 the low half (shift 0).
                const int shift = (perByte - 1 - x % perByte) * bitCount;
                const quint32 index = (source[x / perByte] >> shift) & ((1u << bitCount) - 1);
                pixel = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const quint32 value = ReadWord(source + 2 * x);
                pixel = qRgb(Expand(value, masks[0]), Expand(value, masks[1]), Expand(value, masks[2]));
                break;
            }
            // File pixels are stored blue, green, red, so the red byte is the third.
            case 24: pixel = qRgb(source[3 * x + 2], source[3 * x + 1], source[3 * x]); break;
            default: {
                const quint32 value = ReadDword(source + 4 * x);
                if (compression == 3)
                    pixel = qRgb(Expand(value, masks[0]), Expand(value, masks[1]), Expand(value, masks[2]));
                else {
                    pixel = value;
                    // One nonzero alpha byte anywhere makes the alpha channel count for the whole
                    // image, and pixels with alpha 0 then stay transparent.
                    anyAlpha = anyAlpha || (value >> 24) != 0;
                }
                break;
            }
            }
            target[x] = pixel;
        }
    }
    // The other formats and the bit-field images were built with qRgb, which already sets alpha to
    // 255.
    if (bitCount == 32 && compression == 0 && !anyAlpha) {
        // 32-bit files written by GDI leave the alpha byte 0: such an image is opaque.
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// These two helpers write little-endian bytes whatever the byte order of the machine, as the BMP
// layout requires.
void PutWord(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void PutDword(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Writes an uncompressed file: a 14-byte file header, a 40-byte information header and the pixels
// from offset 54. An image of 3 by 2 pixels without alpha has a stride of 12, so 24 bytes of
// pixels and a file of 78 bytes.
QByteArray EncodeBitmap(const QImage& image, bool withAlpha)
{
    const int width = image.width();
    const int height = image.height();
    const int bitCount = withAlpha ? 32 : 24;
    const quint32 stride = quint32(((width * bitCount + 31) / 32) * 4);
    const quint32 imageSize = stride * quint32(height);
    QByteArray out;
    out.reserve(int(54 + imageSize));
    out.append("BM", 2);
    PutDword(out, 54 + imageSize);
    PutDword(out, 0);
    PutDword(out, 54);
    PutDword(out, 40);
    PutDword(out, quint32(width));
    PutDword(out, quint32(height));
    PutWord(out, 1);
    PutWord(out, quint16(bitCount));
    PutDword(out, 0); // BI_RGB
    PutDword(out, imageSize);
    PutDword(out, 3780); // 96 DPI
    PutDword(out, 3780);
    PutDword(out, 0);
    PutDword(out, 0);
    // The height is written as a positive number, which means bottom-up, so the last scan line
    // goes first.
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int start = int(out.size());
        for (int x = 0; x < width; ++x) {
            // The file gets straight colours, matching what DecodeBitmap expects. Without alpha a
            // translucent pixel is stored with its full colour and not blended with anything.
            const QRgb pixel = qUnpremultiply(row[x]);
            out.append(char(qBlue(pixel)));
            out.append(char(qGreen(pixel)));
            out.append(char(qRed(pixel)));
            if (withAlpha)
                out.append(char(qAlpha(pixel)));
        }
        // Padding is measured from the start of the row, because the headers put the first row at
        // offset 54, which is not a multiple of 4.
        while (quint32(out.size() - start) < stride)
            out.append('\0');
    }
    return out;
}

} // namespace

// The GDI bitmap exists from the start with size 0 by 0 and keeps the same handle for the object's
// life. Image() and everything that asks for the size depend on it.
TBitmap::TBitmap() : FHandle(CreateCompatibleBitmap(nullptr, 0, 0))
{
}

TBitmap::~TBitmap()
{
    // The canvas goes first, because its DC still has the bitmap selected and must be freed before
    // the bitmap is deleted.
    FCanvas.reset();
    DeleteObject(FHandle);
}

HBITMAP TBitmap::Handle()
{
    Dormant();
    return FHandle;
}

QImage* TBitmap::Image() const
{
    return BitmapImage(FHandle);
}

bool TBitmap::Empty() const
{
    return Width() == 0 || Height() == 0;
}

int TBitmap::Width() const
{
    return Image()->width();
}

int TBitmap::Height() const
{
    return Image()->height();
}

// Replaces just the pixels. The callers set the format fields and then call Changed, without which
// the kept drawing and the listeners would stay with the old image.
void TBitmap::ReplaceImage(QImage image)
{
    // Assigned into the same QImage object, so the canvas's DC and every holder of Image()
    // see the new pixels.
    *Image() = std::move(image);
}

void TBitmap::SetSize(int width, int height)
{
    // Clamping comes before the comparison, so a negative size on an empty bitmap is recognised as
    // no change.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return;
    QImage* current = Image();
    QImage resized = NewPixels(width, height);
    const COLORREF fill = ColorToColorRef(Canvas()->Brush()->Color());
    // The fill is opaque, since qRgb sets alpha to 255. Asking for the brush creates the canvas if
    // there is none, but needs no device context.
    resized.fill(qRgb(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
    // Copies the common top-left part at 4 bytes a pixel. Going from 10 by 4 to 6 by 8 copies 4
    // rows of 24 bytes and leaves rows 4 to 7 in the fill colour. It must finish before
    // ReplaceImage, which overwrites the image current points to.
    for (int y = 0; y < std::min(height, current->height()); ++y)
        memcpy(resized.scanLine(y), current->constScanLine(y), size_t(std::min(width, current->width())) * 4);
    ReplaceImage(std::move(resized));
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == FPixelFormat)
        return;
    FPixelFormat = value;
    // The pixels stay 32 bits wide in memory whatever the format. The alpha lost here does not
    // come back when the format is later set to pf32bit.
    if (value != pf32bit && value != pfDevice && value != pfCustom)
        MakeOpaque(*Image());
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value)
{
    if (value == FAlphaFormat)
        return;
    // No pixels are converted. The setting decides in Draw whether a pf32bit bitmap is blended or
    // copied.
    FAlphaFormat = value;
    Changed();
}

TColor TBitmap::TransparentColor()
{
    // With tmFixed and no colour set (clDefault) the method falls through to the pixel rule of
    // tmAuto.
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
        return ColorToRGB(FTransparentColor);
    if (Empty())
        return clWhite;
    // The last scan line is the bottom one. RGB puts red in the low byte, as TColor has it, so a
    // red pixel 0xFFFF0000 gives 0x0000FF, which is clRed.
    const QRgb pixel = reinterpret_cast<const QRgb*>(Image()->constScanLine(Height() - 1))[0];
    return TColor(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)));
}

void TBitmap::SetTransparentColor(TColor value)
{
    if (value == FTransparentColor)
        return;
    FTransparentColor = value;
    FTransparentMode = value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value)
{
    if (value == FTransparentMode)
        return;
    FTransparentMode = value;
    // Going back to tmAuto forgets the fixed colour, so a later switch to tmFixed needs the colour
    // to be set again.
    if (value == tmAuto)
        FTransparentColor = clDefault;
    Changed();
}

TCanvas* TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

void TBitmap::Dormant()
{
    // The cast holds because Canvas() is where FCanvas gets created, as a TBitmapCanvas. The
    // canvas object and its tools stay, and just the DC goes.
    if (FCanvas)
        static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect)
{
    if (!canvas || Empty())
        return;
    HDC destination = canvas->RequiredState(TCanvas::csHandleValid);
    HDC source = Canvas()->RequiredState(TCanvas::csHandleValid);
    // Transparency by colour comes first, even for a bitmap with alpha. Blending needs both
    // pf32bit and an alpha format other than afIgnored; afDefined and afPremultiplied draw alike
    // because the pixels are already premultiplied. The canvas's CopyMode applies in the last case
    // alone.
    if (Transparent()) {
        TransparentBlt(destination, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, Width(), Height(),
                       ColorToColorRef(TransparentColor()));
    } else if (FPixelFormat == pf32bit && FAlphaFormat != afIgnored) {
        BLENDFUNCTION blend;
        blend.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(destination, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, Width(), Height(), blend);
    } else {
        StretchBlt(destination, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, Width(), Height(),
                   canvas->CopyMode());
    }
}

void TBitmap::LoadFromStream(TStream& stream)
{
    const qint64 start = stream.Position();
    // The header first, then no more than the pixels it promises; the stream is left where the
    // file ends (its size field), so a picture after it is read next.
    char signature[2] = {};
    const bool isBitmap = stream.Read(signature, 2) == 2 && signature[0] == 'B' && signature[1] == 'M';
    stream.SetPosition(start);
    QByteArray file;
    if (!isBitmap || ReadPictureData(stream, file) != TPictureRead::Picture) {
        // Every failure puts the stream back where it was, so the caller can try something else
        // from the same position.
        stream.SetPosition(start);
        InvalidBitmap();
    }
    QImage image;
    try {
        image = DecodeBitmap(file);
    } catch (...) {
        stream.SetPosition(start);
        throw;
    }
    const int bitCount = file.size() >= 30 ? ReadWord(reinterpret_cast<const uchar*>(file.constData()) + 28) : 24;
    // The image is replaced after decoding has succeeded, which is what leaves the bitmap
    // untouched on bad data. The format is set before Changed, so handlers see pixels and format
    // that belong together.
    ReplaceImage(std::move(image));
    FPixelFormat = bitCount == 32 ? pf32bit : bitCount == 24 ? pf24bit : bitCount == 16 ? pf16bit
        : bitCount == 8 ? pf8bit : bitCount == 4 ? pf4bit : pf1bit;
    Changed();
}

void TBitmap::SaveToStream(TStream& stream)
{
    stream.WriteBuffer(EncodeBitmap(*Image(), FPixelFormat == pf32bit));
}

void TBitmap::Assign(const TPersistent* source)
{
    if (!source) {
        // Assigning nullptr empties the pixels but keeps the pixel format, alpha format and
        // transparency settings.
        ReplaceImage(NewPixels(0, 0));
        Changed();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        if (bitmap == this)
            return;
        // A deep copy is needed: copying the QImage itself would share its pixel data between two
        // bitmaps that are both drawn on through their own DCs.
        ReplaceImage(bitmap->Image()->copy());
        FPixelFormat = bitmap->FPixelFormat;
        FAlphaFormat = bitmap->FAlphaFormat;
        FTransparentColor = bitmap->FTransparentColor;
        FTransparentMode = bitmap->FTransparentMode;
        // This raises OnChange itself when the flag differs, so it comes after the pixels and
        // formats are in place. The Changed below may then be the second event of one Assign.
        TGraphic::SetTransparent(bitmap->Transparent());
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterPlatformGdiClasses()
{
    RegisterClass<TGraphicsObject, TPersistent>();
    // Height and Size describe the same value: Height -11 at 96 pixels per inch reads as Size 8.
    // Neither is given a default here, and PixelsPerInch is not registered.
    RegisterClass<TFont, TGraphicsObject>()
        .Persistent()
        .Property("Charset", TPropertyKind::Integer, "TFontCharset", &TFont::Charset, &TFont::SetCharset)
        .Default(int(DEFAULT_CHARSET))
        .Color("Color", &TFont::Color, &TFont::SetColor)
        .Default(clWindowText)
        .Property("Height", &TFont::Height, &TFont::SetHeight)
        .Property("Name", &TFont::Name, &TFont::SetName)
        .Property("Orientation", &TFont::Orientation, &TFont::SetOrientation)
        .Default(0)
        .Enum("Pitch", "TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}, &TFont::Pitch, &TFont::SetPitch)
        .Default(int(fpDefault))
        .Property("Size", &TFont::Size, &TFont::SetSize)
        .Set("Style", "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFont::Style,
             &TFont::SetStyle)
        .Default(0u)
        .Enum("Quality", "TFontQuality",
              {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased", "fqAntialiased", "fqClearType",
               "fqClearTypeNatural"},
              &TFont::Quality, &TFont::SetQuality)
        .Default(int(fqDefault));
    // The name lists follow the order of the enumerators, and the defaults are given as their
    // numbers: pmCopy stands fifth and is 4. A new enumerator has to be added at the same place in
    // both.
    RegisterClass<TPen, TGraphicsObject>()
        .Persistent()
        .Color("Color", &TPen::Color, &TPen::SetColor)
        .Default(clBlack)
        .Enum("Mode", "TPenMode",
              {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
               "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"},
              &TPen::Mode, &TPen::SetMode)
        .Default(int(pmCopy))
        .Enum("Style", "TPenStyle",
              {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame", "psUserStyle",
               "psAlternate"},
              &TPen::Style, &TPen::SetStyle)
        .Default(int(psSolid))
        .Property("Width", &TPen::Width, &TPen::SetWidth)
        .Default(1);
    RegisterClass<TBrush, TGraphicsObject>()
        .Persistent()
        .Color("Color", &TBrush::Color, &TBrush::SetColor)
        .Default(clWhite)
        .Enum("Style", "TBrushStyle",
              {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
               "bsDiagCross"},
              &TBrush::Style, &TBrush::SetStyle)
        .Default(int(bsSolid));
    RegisterClass<TGraphic, TPersistent>();
    // Persistence writes a picture as the bytes of its own file format and loads it back
    // from them: a bitmap as a BMP file, a picture as its graphic's file.
    TContainerAccess bitmapAccess;
    bitmapAccess.IsEmpty = [](const TObject* object) { return static_cast<const TBitmap*>(object)->Empty(); };
    bitmapAccess.SaveData = [](const TObject* object) {
        TMemoryStream stream;
        // SaveToStream is not const, though for a bitmap it just reads the pixels and the format.
        const_cast<TBitmap*>(static_cast<const TBitmap*>(object))->SaveToStream(stream);
        return stream.Bytes();
    };
    bitmapAccess.LoadData = [](TObject* object, const QByteArray& data) {
        TMemoryStream stream;
        stream.WriteBuffer(data);
        // Writing leaves the position behind the data, so it has to go back to 0 before loading.
        stream.SetPosition(0);
        static_cast<TBitmap*>(object)->LoadFromStream(stream);
    };
    TContainerAccess pictureAccess;
    pictureAccess.IsEmpty = [](const TObject* object) {
        const TGraphic* graphic = static_cast<const TPicture*>(object)->Graphic();
        // A picture holding a graphic without content counts as empty, just like one holding no
        // graphic.
        return !graphic || graphic->Empty();
    };
    pictureAccess.SaveData = [](const TObject* object) {
        TMemoryStream stream;
        const_cast<TPicture*>(static_cast<const TPicture*>(object))->SaveToStream(stream);
        return stream.Bytes();
    };
    // The bytes carry no class name, so the picture finds the class by signature. A graphic class
    // registered without a signature test can be saved this way but not recognised on loading.
    pictureAccess.LoadData = [](TObject* object, const QByteArray& data) {
        TMemoryStream stream;
        stream.WriteBuffer(data);
        stream.SetPosition(0);
        static_cast<TPicture*>(object)->LoadFromStream(stream);
    };
    RegisterClass<TBitmap, TGraphic>().Persistent().Container(TContainerShape::Picture).Access(bitmapAccess);
    RegisterClass<TPicture, TPersistent>().Persistent().Container(TContainerShape::Picture).Access(pictureAccess);
    // The class name must equal what ClassName() returns for a TBitmap, apart from case, because
    // SetGraphic looks the factory up by it to make copies.
    TPicture::RegisterFileFormat("bmp", "Bitmaps", "TBitmap", [] { return new TBitmap; },
                                 [](const QByteArray& head) { return head.startsWith("BM"); });
}
