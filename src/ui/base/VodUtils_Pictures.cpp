// TVodUtils: pictures as hex text, pictures to JPEG, and font sizes in pixels.
#include "ui/base/VodUtils.h"

#include "platform/gdi/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodTypes.h"

#include <QBuffer>
#include <QImage>
#include <memory>

namespace {

// A new graphic of the class FindGraphicClass names for the bytes, or nullptr when no class
// fits. The classes without a graphic class of their own (PNG, JPEG, GIF, TIFF, icons,
// metafiles) are decoded by the GDI+ picture.
std::unique_ptr<TGraphic> GraphicFor(const QByteArray& data)
{
    QString className;
    if (!TVodUtils::FindGraphicClass(data.constData(), data.size(), className))
        return nullptr;
    std::unique_ptr<TGraphic> graphic(TPicture::CreateGraphic(className));
    if (!graphic)
        graphic = std::make_unique<TGDIPPicture>();
    TMemoryStream stream;
    stream.WriteBuffer(data);
    stream.SetPosition(0);
    graphic->LoadFromStream(stream);
    return graphic;
}

} // namespace

QString TVodUtils::SaveBitmapToHexStr(TPicture* ABitmap)
{
    if (!ABitmap || !ABitmap->Graphic() || ABitmap->Graphic()->Empty())
        return QString();
    TMemoryStream stream;
    ABitmap->Graphic()->SaveToStream(stream);
    return SaveStreamToHexStr(&stream);
}

void TVodUtils::LoadBitmapFromHexStr(const QString& AHexStr, TPicture* ABitmap)
{
    if (!ABitmap)
        return;
    const QByteArray data = HexStrToBytes(AHexStr);
    // Data URLs are not picture files.
    if (data.contains(";base64,"))
        return;
    if (const std::unique_ptr<TGraphic> graphic = GraphicFor(data))
        ABitmap->Assign(graphic.get());
}

TVodBitmap* TVodUtils::CreateBitmapFromHexStr(const QString& AHexStr)
{
    auto bitmap = std::make_unique<TVodBitmap>();
    LoadBitmapFromHexStr(AHexStr, bitmap.get());
    return bitmap.release();
}

TMemoryStream* TVodUtils::ConvertBitmapToJPEGStream(TPicture* ABitmap, float AQuality, TColor ABackgroundColor)
{
    if (!ABitmap)
        return nullptr;
    TMemoryStream saved;
    ABitmap->SaveToStream(saved);
    const QByteArray data = saved.Bytes();
    QString className;
    if (!FindGraphicClass(data.constData(), data.size(), className))
        return nullptr;

    auto result = std::make_unique<TMemoryStream>();
    if (className == QLatin1String("TJPEGImage")) {
        result->WriteBuffer(data);
        result->SetPosition(0);
        return result.release();
    }

    const std::unique_ptr<TGraphic> graphic = GraphicFor(data);
    TBitmap canvasBitmap;
    canvasBitmap.SetPixelFormat(pf24bit);
    canvasBitmap.SetSize(graphic->Width(), graphic->Height());
    const TColor background =
        (ABackgroundColor == clNone || ABackgroundColor == TColor(-1)) ? TColor(0xFFFFFF) : ABackgroundColor;
    canvasBitmap.Canvas()->Brush()->SetColor(background);
    canvasBitmap.Canvas()->Brush()->SetStyle(bsSolid);
    canvasBitmap.Canvas()->FillRect(TRect{0, 0, graphic->Width(), graphic->Height()});
    canvasBitmap.Canvas()->Draw(0, 0, graphic.get());

    // JPEG has no alpha: the pixels are written opaque over the background drawn above.
    const QImage image = canvasBitmap.Image()->convertToFormat(QImage::Format_RGB32);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", int(Round(double(AQuality) * 100.0))))
        throw EInvalidGraphic(QStringLiteral("JPEG error"));
    result->WriteBuffer(jpeg);
    result->SetPosition(0);
    return result.release();
}

void TVodUtils::SetFontSize(TFont* AFont, float ASize)
{
    if (AFont)
        AFont->SetSize(int(Round(double(ASize) / 96.0 * 72.0)));
}
