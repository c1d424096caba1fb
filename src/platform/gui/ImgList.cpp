/*
 * Stores equally sized premultiplied pictures and tells subscribers when they change. Add and
 * AddMasked differ in the transparency test they build; both hand it to AddPictures, which slices
 * the bitmap and copies the pixels. Calls that alter the list end in Change, which runs the
 * registered links before the list's own OnChange. List and links hold raw pointers to each other,
 * and the destructor of either side detaches the other, so they can be freed in any order.
 */
#include "platform/gui/ImgList.h"

#include "platform/core/Properties.h"

#include <QImage>
#include <algorithm>

namespace {

// A Width x Height 32-bit bitmap whose pixels are all transparent.
std::unique_ptr<TBitmap> NewPicture(int width, int height)
{
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf32bit);
    picture->SetAlphaFormat(afPremultiplied);
    picture->SetSize(width, height);
    // AddPictures writes just the area its source covers, so this fill is what makes the rest of a
    // picture transparent.
    picture->Image()->fill(Qt::transparent);
    return picture;
}

// A match needs full opacity, so a half-transparent pixel of the same colour is kept. TColor has
// red in the low byte: 0x0000FF is compared as red 255, green 0, blue 0.
bool SameColor(QRgb premultiplied, TColor color)
{
    const QRgb c = qUnpremultiply(premultiplied);
    const QRgb rgb = ColorToRGB(color);
    return qAlpha(c) == 255 && qRed(c) == int(rgb & 0xFF) && qGreen(c) == int((rgb >> 8) & 0xFF) &&
           qBlue(c) == int((rgb >> 16) & 0xFF);
}

} // namespace

TChangeLink::~TChangeLink()
{
    if (FSender)
        FSender->UnRegisterChanges(this);
}

void TChangeLink::Change()
{
    if (OnChange)
        OnChange(FSender);
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList()
{
    // Without this, a link that outlives the list would call UnRegisterChanges on freed memory
    // from its own destructor.
    for (TChangeLink* link : FLinks)
        link->FSender = nullptr;
    FLinks.clear();
}

int TCustomImageList::Count() const { return int(FPictures.size()); }

void TCustomImageList::SetWidth(int value)
{
    if (value < 1 || value == FWidth)
        return;
    FWidth = value;
    // Draw and GetBitmap loop over the current Width and Height, so pictures of the old size must
    // not stay in the list.
    FPictures.clear();
    Change();
}

void TCustomImageList::SetHeight(int value)
{
    if (value < 1 || value == FHeight)
        return;
    FHeight = value;
    FPictures.clear();
    Change();
}

int TCustomImageList::AddPictures(TBitmap* image, const std::function<bool(int, int, QRgb)>& transparent)
{
    if (!image || image->Empty())
        return -1;
    const QImage* source = image->Image();
    const int first = Count();
    // A remainder narrower than a picture is dropped: with Width 16, an image 50 wide gives 3
    // slices and loses its last 2 columns, while one 10 wide still gives 1 slice.
    const int slices = std::max(1, source->width() / FWidth);
    for (int slice = 0; slice < slices; ++slice) {
        std::unique_ptr<TBitmap> picture = NewPicture(FWidth, FHeight);
        QImage* target = picture->Image();
        const int left = slice * FWidth;
        const int w = std::min(FWidth, source->width() - left);
        const int h = std::min(FHeight, source->height());
        for (int y = 0; y < h; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source->constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(target->scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb pixel = in[left + x];
                // The test gets coordinates in the whole image, not in the slice, so a mask lines
                // up with a wide bitmap. An empty function keeps each pixel, and 0 is fully
                // transparent in premultiplied form.
                out[x] = transparent && transparent(left + x, y, pixel) ? 0 : pixel;
            }
        }
        FPictures.push_back(std::move(picture));
    }
    Change();
    return first;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask)
{
    if (!mask || mask->Empty())
        return AddPictures(image, {});
    const QImage* maskImage = mask->Image();
    return AddPictures(image, [maskImage](int x, int y, QRgb) {
        // Pixels outside the mask stay as they are.
        if (x >= maskImage->width() || y >= maskImage->height())
            return false;
        // Cutting off the alpha byte leaves the mask's colour alone to decide.
        return (maskImage->pixel(x, y) & 0xFFFFFF) != 0;
    });
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    if (!image || image->Empty())
        return -1;
    if (maskColor == clNone)
        return AddPictures(image, {});
    if (maskColor == clDefault) {
        // The corner colour is packed with red lowest, as SameColor expects: red 0, green 128,
        // blue 128 becomes 0x808000.
        const QRgb corner = qUnpremultiply(image->Image()->pixel(0, image->Height() - 1));
        maskColor = TColor(qRed(corner) | (qGreen(corner) << 8) | (qBlue(corner) << 16));
    }
    return AddPictures(image, [maskColor](int, int, QRgb pixel) { return SameColor(pixel, maskColor); });
}

void TCustomImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EInvalidOperation(QStringLiteral("Invalid image list index (%1)").arg(index));
    FPictures.erase(FPictures.begin() + index);
    Change();
}

void TCustomImageList::Clear()
{
    FPictures.clear();
    Change();
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled)
{
    if (!canvas || index < 0 || index >= Count())
        return;
    TBitmap* picture = FPictures[size_t(index)].get();
    if (enabled) {
        canvas->Draw(x, y, picture);
        return;
    }
    // The grey version is built in a temporary bitmap, so the stored picture keeps its colours.
    std::unique_ptr<TBitmap> grey = NewPicture(FWidth, FHeight);
    const QImage* source = picture->Image();
    QImage* target = grey->Image();
    for (int row = 0; row < FHeight; ++row) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source->constScanLine(row));
        QRgb* out = reinterpret_cast<QRgb*>(target->scanLine(row));
        for (int col = 0; col < FWidth; ++col) {
            // Grey is computed from the unpremultiplied colour, or translucent pixels would come
            // out too dark. White at alpha 128 is stored as 128, gives grey 255 here and is stored
            // as 128 again.
            const QRgb c = qUnpremultiply(in[col]);
            const int g = qGray(c);
            out[col] = qPremultiply(qRgba(g, g, g, qAlpha(c)));
        }
    }
    canvas->Draw(x, y, grey.get());
}

void TCustomImageList::GetBitmap(int index, TBitmap* bitmap)
{
    if (!bitmap || index < 0 || index >= Count())
        return;
    // The caller's bitmap loses its former format and size, so that each row has room for the
    // Width pixels copied below.
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetAlphaFormat(afPremultiplied);
    bitmap->SetSize(FWidth, FHeight);
    QImage* target = bitmap->Image();
    const QImage* source = FPictures[size_t(index)]->Image();
    for (int row = 0; row < FHeight; ++row)
        std::copy_n(reinterpret_cast<const QRgb*>(source->constScanLine(row)), FWidth,
                    reinterpret_cast<QRgb*>(target->scanLine(row)));
}

void TCustomImageList::RegisterChanges(TChangeLink* link)
{
    if (!link || std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
        return;
    // A link remembers one sender. If it stayed in the old list as well, its destructor would not
    // remove it there and that list would keep a dangling pointer.
    if (link->FSender && link->FSender != this)
        link->FSender->UnRegisterChanges(link);
    link->FSender = this;
    FLinks.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link)
{
    auto it = std::find(FLinks.begin(), FLinks.end(), link);
    // A link registered with another list, or a null one, is not found and stays untouched.
    if (it == FLinks.end())
        return;
    FLinks.erase(it);
    link->FSender = nullptr;
}

void TCustomImageList::Change()
{
    // A link's handler may unregister links: walk a copy.
    const std::vector<TChangeLink*> links = FLinks;
    // Looking each link up again in the live list skips those that an earlier handler unregistered
    // or freed. Links added during the walk wait for the next change.
    for (TChangeLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->Change();
    if (OnChange)
        OnChange(this);
}

void RegisterImgListClasses()
{
    RegisterClass<TCustomImageList, TComponent>()
        .Component()
        .Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight)
        .Default(16)
        .Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth)
        .Default(16)
        .Event("OnChange", "TNotifyEvent", &TCustomImageList::OnChange);
    RegisterClass<TImageList, TCustomImageList>().Component();
}

void HoldImageList(TComponent* holder, TCustomImageList*& field, TChangeLink& link, TCustomImageList* list)
{
    // The old list keeps holder's free notification: holder may hold it in another field.
    if (field)
        field->UnRegisterChanges(&link);
    field = list;
    // When list is freed it resets the link's sender but knows nothing of field; the free
    // notification lets holder clear that. A null list just detaches the old one.
    if (list) {
        list->RegisterChanges(&link);
        list->FreeNotification(holder);
    }
}
