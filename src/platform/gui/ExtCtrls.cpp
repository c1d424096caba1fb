// The PNG graphic, the panel and the image, and the registration of the extra controls.
#include "platform/gui/ExtCtrls.h"

#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PictureData.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>

// The scroll box's registration (in its own file).
void RegisterScrollBoxClasses();

namespace {

bool IsPngData(const QByteArray& head)
{
    return head.startsWith("\x89PNG\r\n\x1a\n");
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPngImage
// ---------------------------------------------------------------------------------------

TPngImage::TPngImage() : FBitmap(std::make_unique<TBitmap>())
{
    FBitmap->SetPixelFormat(pf32bit);
    FBitmap->SetAlphaFormat(afPremultiplied);
}

TPngImage::~TPngImage() = default;

bool TPngImage::Empty() const
{
    return FBitmap->Empty();
}

int TPngImage::Width() const
{
    return FBitmap->Width();
}

int TPngImage::Height() const
{
    return FBitmap->Height();
}

void TPngImage::SetSize(int width, int height)
{
    FBitmap->SetSize(width, height);
    FData.clear();
    Changed();
}

void TPngImage::Draw(TCanvas* canvas, const TRect& rect)
{
    FBitmap->Draw(canvas, rect);
}

void TPngImage::LoadFromStream(TStream& stream)
{
    const qint64 start = stream.Position();
    // The signature first, then the chunks up to IEND and no further: a file that is no PNG
    // costs its header, and what follows the image stays in the stream for the next reader.
    QByteArray data(8, '\0');
    data.resize(qsizetype(stream.Read(data.data(), data.size())));
    stream.SetPosition(start);
    QImage image;
    if (!IsPngData(data) || ReadPictureData(stream, data) != TPictureRead::Picture
        || !image.loadFromData(data, "PNG") || image.isNull()) {
        stream.SetPosition(start);
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid"));
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FBitmap->SetSize(image.width(), image.height());
    QImage* pixels = FBitmap->Image();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels->scanLine(y), image.constScanLine(y), size_t(image.width()) * 4);
    FData = data;
    Changed();
}

void TPngImage::LoadFromFile(const QString& fileName)
{
    if (!fileName.startsWith(QLatin1String(":/"))) {
        TGraphic::LoadFromFile(fileName);
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    TMemoryStream stream;
    stream.WriteBuffer(file.readAll());
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TPngImage::SaveToStream(TStream& stream)
{
    if (FData.isEmpty() && !Empty()) {
        QBuffer buffer(&FData);
        buffer.open(QIODevice::WriteOnly);
        FBitmap->Image()->save(&buffer, "PNG");
    }
    stream.WriteBuffer(FData);
}

void TPngImage::Assign(const TPersistent* source)
{
    if (const auto* png = dynamic_cast<const TPngImage*>(source)) {
        FBitmap->Assign(png->FBitmap.get());
        FBitmap->SetPixelFormat(pf32bit);
        FBitmap->SetAlphaFormat(afPremultiplied);
        FData = png->FData;
        SetTransparent(png->Transparent());
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// ---------------------------------------------------------------------------------------
// TPanel
// ---------------------------------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
    SetBounds(Left(), Top(), 185, 41);
}

void TPanel::Changed()
{
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = value;
    Changed();
}

void TPanel::SetBevelInner(TBevelCut value)
{
    FBevelInner = value;
    Changed();
}

void TPanel::SetBevelWidth(int value)
{
    FBevelWidth = std::max(1, value);
    Changed();
}

void TPanel::SetBorderWidth(int value)
{
    FBorderWidth = std::max(0, value);
    Changed();
}

void TPanel::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    Changed();
}

void TPanel::SetShowCaption(bool value)
{
    FShowCaption = value;
    Invalidate();
}

void TPanel::AdjustClientRect(TRect& rect)
{
    int inset = FBorderWidth;
    if (FBorderStyle == bsSingle)
        ++inset;
    if (FBevelOuter != bvNone)
        inset += FBevelWidth;
    if (FBevelInner != bvNone)
        inset += FBevelWidth;
    rect.Left += inset;
    rect.Top += inset;
    rect.Right = std::max(rect.Left, rect.Right - inset);
    rect.Bottom = std::max(rect.Top, rect.Bottom - inset);
}

void TPanel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect rect = ClientRect();
    if (FBorderStyle == bsSingle)
        Frame3D(canvas, rect, clWindowFrame, clWindowFrame, 1);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const TColor top = cut == bvLowered ? clBtnShadow : cut == bvRaised ? clBtnHighlight : Color();
        const TColor bottom = cut == bvLowered ? clBtnHighlight : cut == bvRaised ? clBtnShadow : Color();
        Frame3D(canvas, rect, top, bottom, FBevelWidth);
    };
    bevel(FBevelOuter);
    Frame3D(canvas, rect, Color(), Color(), FBorderWidth);
    bevel(FBevelInner);
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
    if (!FShowCaption || Caption().isEmpty())
        return;
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsClear);
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    flags |= FAlignment == taLeftJustify ? DT_LEFT : FAlignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    if (!Enabled())
        canvas->Font()->SetColor(clGrayText);
    DrawText(canvas->Handle(), Caption(), -1, &rect, flags);
}

// ---------------------------------------------------------------------------------------
// TImage
// ---------------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>())
{
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
    SetBounds(Left(), Top(), 105, 105);
}

TImage::~TImage()
{
    FPicture->OnChange = nullptr;
}

void TImage::SetStretch(bool value)
{
    FStretch = value;
    Invalidate();
}

void TImage::SetProportional(bool value)
{
    FProportional = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    FCenter = value;
    Invalidate();
}

void TImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    PictureChanged();
}

void TImage::SetTransparent(bool value)
{
    FTransparent = value;
    PictureChanged();
}

void TImage::PictureChanged()
{
    if (TGraphic* graphic = FPicture->Graphic()) {
        if (graphic->Transparent() != FTransparent) {
            // Setting it raises the picture's change again; that pass finds it equal.
            graphic->SetTransparent(FTransparent);
            return;
        }
        if (FAutoSize && !graphic->Empty())
            SetBounds(Left(), Top(), graphic->Width(), graphic->Height());
    }
    Invalidate();
}

TRect TImage::DestRect() const
{
    int width = FPicture->Width();
    int height = FPicture->Height();
    const int clientWidth = ClientWidth();
    const int clientHeight = ClientHeight();
    if (FStretch || (FProportional && (width > clientWidth || height > clientHeight))) {
        if (FProportional && width > 0 && height > 0) {
            // The largest size of the picture's aspect that fits.
            if (qint64(clientWidth) * height <= qint64(clientHeight) * width) {
                height = int(qint64(clientWidth) * height / width);
                width = clientWidth;
            } else {
                width = int(qint64(clientHeight) * width / height);
                height = clientHeight;
            }
        } else {
            width = clientWidth;
            height = clientHeight;
        }
    }
    int left = 0;
    int top = 0;
    if (FCenter) {
        left = (clientWidth - width) / 2;
        top = (clientHeight - height) / 2;
    }
    return Rect(left, top, left + width, top + height);
}

void TImage::Paint()
{
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty())
        return;
    Canvas()->StretchDraw(DestRect(), graphic);
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterExtCtrlsClasses()
{
    TPicture::RegisterFileFormat(QStringLiteral("png"), QStringLiteral("Portable Network Graphics"),
                                 QStringLiteral("TPngImage"), [] { return new TPngImage; }, IsPngData);
    RegisterClass<TPngImage, TGraphic>().Persistent();
    RegisterClass<TPanel, TCustomControl>()
        .Component()
        .Enum("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TPanel::Alignment,
              &TPanel::SetAlignment)
        .Default(int(taCenter))
        .Enum("BevelInner", "TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, &TPanel::BevelInner,
              &TPanel::SetBevelInner)
        .Default(int(bvNone))
        .Enum("BevelOuter", "TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, &TPanel::BevelOuter,
              &TPanel::SetBevelOuter)
        .Default(int(bvRaised))
        .Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth)
        .Default(1)
        .Property("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth)
        .Default(0)
        .Enum("BorderStyle", "TBorderStyle", {"bsNone", "bsSingle"}, &TPanel::BorderStyle, &TPanel::SetBorderStyle)
        .Default(int(bsNone))
        .Property("Caption", &TControl::Caption, &TControl::SetCaption)
        .Color("Color", &TControl::Color, &TControl::SetColor)
        .Property("ParentBackground", &TPanel::ParentBackground, &TPanel::SetParentBackground)
        .Default(true)
        .Property("ShowCaption", &TPanel::ShowCaption, &TPanel::SetShowCaption)
        .Default(true);
    RegisterClass<TShape, TGraphicControl>()
        .Component()
        .Object("Brush", "TBrush", &TShape::Brush, &TShape::SetBrush)
        .Object("Pen", "TPen", &TShape::Pen, &TShape::SetPen)
        .Enum("Shape", "TShapeType", {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"},
              &TShape::Shape, &TShape::SetShape)
        .Default(int(stRectangle));
    RegisterClass<TImage, TGraphicControl>()
        .Component()
        .Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize)
        .Default(false)
        .Property("Center", &TImage::Center, &TImage::SetCenter)
        .Default(false)
        .Object("Picture", "TPicture", &TImage::Picture, &TImage::SetPicture)
        .Property("Proportional", &TImage::Proportional, &TImage::SetProportional)
        .Default(false)
        .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
        .Default(false)
        .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent)
        .Default(false);
    RegisterScrollBoxClasses();
}
