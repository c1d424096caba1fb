// Image lists: adding with masks and mask colours, cutting wide bitmaps, deleting, drawing
// with alpha and in grey, change links and free notifications of holders.
#include "platform/gui/ImgList.h"

#include "platform/core/Properties.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Magenta = 0xFF00FF;

QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// An opaque bitmap of w x h filled with one colour per 'sliceWidth' column band.
std::unique_ptr<TBitmap> Bands(int w, int h, int sliceWidth, std::vector<TColor> colors)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            b->Image()->setPixel(x, y, Rgb(colors[size_t(x / sliceWidth) % colors.size()]));
    return b;
}

// A white canvas to draw on.
std::unique_ptr<TBitmap> WhiteCanvas(int w, int h)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    b->Image()->fill(qRgb(255, 255, 255));
    return b;
}

QRgb PixelOf(TCustomImageList& list, int index, int x, int y)
{
    TBitmap b;
    list.GetBitmap(index, &b);
    return b.Image()->pixel(x, y);
}

// The grey of a colour as the disabled draw makes it.
int GreyOf(TColor c) { return ((c & 0xFF) * 11 + ((c >> 8) & 0xFF) * 16 + ((c >> 16) & 0xFF) * 5) / 32; }

} // namespace

TEST(ImgList, WideBitmapIsCutIntoPicturesOfTheListSize)
{
    TImageList list;
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);
    list.SetWidth(4);
    list.SetHeight(3);
    auto strip = Bands(13, 5, 4, {Red, Green, Blue, Magenta}); // three whole slices and one column
    EXPECT_EQ(list.Add(strip.get(), nullptr), 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(PixelOf(list, 0, 3, 2), Rgb(Red));
    EXPECT_EQ(PixelOf(list, 1, 0, 0), Rgb(Green));
    EXPECT_EQ(PixelOf(list, 2, 3, 2), Rgb(Blue));

    // A bitmap smaller than the list size fills the rest with transparent pixels.
    auto small = Bands(2, 2, 2, {Magenta});
    EXPECT_EQ(list.Add(small.get(), nullptr), 3);
    EXPECT_EQ(PixelOf(list, 3, 1, 1), Rgb(Magenta));
    EXPECT_EQ(qAlpha(PixelOf(list, 3, 2, 1)), 0);
    EXPECT_EQ(qAlpha(PixelOf(list, 3, 0, 2)), 0);

    // Nothing to add.
    TBitmap empty;
    EXPECT_EQ(list.Add(nullptr, nullptr), -1);
    EXPECT_EQ(list.Add(&empty, nullptr), -1);
    EXPECT_EQ(list.AddMasked(&empty, clDefault), -1);
    EXPECT_EQ(list.Count(), 4);

    // A new size empties the list; invalid sizes are ignored.
    list.SetWidth(0);
    EXPECT_EQ(list.Width(), 4);
    EXPECT_EQ(list.Count(), 4);
    list.SetWidth(8);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImgList, MasksAndMaskColoursMakePixelsTransparent)
{
    TImageList list;
    list.SetWidth(4);
    list.SetHeight(4);
    auto picture = Bands(4, 4, 2, {Red, Green});

    // Mask: white pixels are transparent, black ones keep the picture.
    auto mask = Bands(4, 4, 1, {0x000000, 0xFFFFFF});
    list.Add(picture.get(), mask.get());
    EXPECT_EQ(PixelOf(list, 0, 0, 0), Rgb(Red));
    EXPECT_EQ(qAlpha(PixelOf(list, 0, 1, 0)), 0);
    EXPECT_EQ(PixelOf(list, 0, 2, 3), Rgb(Green));
    EXPECT_EQ(qAlpha(PixelOf(list, 0, 3, 3)), 0);

    struct Case {
        TColor maskColor;
        bool redGone, greenGone;
    };
    // clDefault takes the bottom-left pixel (red here); clNone keeps everything.
    for (const Case& c : {Case{Green, false, true}, Case{clDefault, true, false}, Case{clNone, false, false},
                          Case{Blue, false, false}}) {
        SCOPED_TRACE(c.maskColor);
        TImageList masked;
        masked.SetWidth(4);
        masked.SetHeight(4);
        masked.AddMasked(picture.get(), c.maskColor);
        EXPECT_EQ(qAlpha(PixelOf(masked, 0, 0, 1)), c.redGone ? 0 : 255);
        EXPECT_EQ(qAlpha(PixelOf(masked, 0, 3, 1)), c.greenGone ? 0 : 255);
    }
}

TEST(ImgList, DeleteMovesLaterPicturesDownAndRejectsBadIndexes)
{
    TImageList list;
    list.SetWidth(2);
    list.SetHeight(2);
    auto strip = Bands(6, 2, 2, {Red, Green, Blue});
    list.Add(strip.get(), nullptr);
    list.Delete(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(PixelOf(list, 1, 0, 0), Rgb(Blue));
    EXPECT_THROW(list.Delete(2), EInvalidOperation);
    EXPECT_THROW(list.Delete(-1), EInvalidOperation);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImgList, DrawBlendsByAlphaAndGreysWhenDisabled)
{
    TImageList list;
    list.SetWidth(2);
    list.SetHeight(2);
    // Picture: left column opaque red, right column half-transparent blue.
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetAlphaFormat(afPremultiplied);
    picture.SetSize(2, 2);
    for (int y = 0; y < 2; ++y) {
        picture.Image()->setPixel(0, y, qPremultiply(qRgba(255, 0, 0, 255)));
        picture.Image()->setPixel(1, y, qPremultiply(qRgba(0, 0, 255, 128)));
    }
    list.Add(&picture, nullptr);

    auto target = WhiteCanvas(6, 4);
    list.Draw(target->Canvas(), 1, 1, 0, true);
    list.Draw(target->Canvas(), 3, 1, 0, false);
    list.Draw(target->Canvas(), 0, 0, 5, true); // out of range: nothing
    const QImage& img = *target->Image();
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    // Blue at alpha 128 over white: 255 - 128 in red and green, within rounding.
    const QRgb half = img.pixel(2, 2);
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_NEAR(qGreen(half), 127, 2);
    EXPECT_EQ(qBlue(half), 255);
    // Disabled: grey of red, and grey of blue blended at half over white.
    const int g = GreyOf(Red);
    EXPECT_EQ(img.pixel(3, 1), qRgb(g, g, g));
    const int gb = GreyOf(Blue);
    const QRgb greyHalf = img.pixel(4, 2);
    EXPECT_NEAR(qRed(greyHalf), gb + (255 - gb) * 127 / 255, 2);
    EXPECT_EQ(qRed(greyHalf), qBlue(greyHalf));
    EXPECT_EQ(img.pixel(5, 1), qRgb(255, 255, 255));
}

TEST(ImgList, ChangeLinksFollowChangesAndSurviveEitherSideGoing)
{
    auto list = std::make_unique<TImageList>();
    int linkCalls = 0, eventCalls = 0;
    TObject* sender = nullptr;
    auto link = std::make_unique<TChangeLink>();
    link->OnChange = [&](TObject* s) {
        ++linkCalls;
        sender = s;
    };
    list->OnChange = [&](TObject*) { ++eventCalls; };
    list->RegisterChanges(link.get());
    list->RegisterChanges(link.get());
    EXPECT_EQ(link->Sender(), list.get());
    auto b = Bands(16, 16, 16, {Red});
    list->Add(b.get(), nullptr);
    EXPECT_EQ(linkCalls, 1);
    EXPECT_EQ(eventCalls, 1);
    EXPECT_EQ(sender, list.get());
    list->SetHeight(20);
    EXPECT_EQ(linkCalls, 2);

    // A link freed first unregisters itself.
    link.reset();
    list->Clear();
    EXPECT_EQ(eventCalls, 3);

    // A list freed first leaves its links without a sender.
    TChangeLink second;
    list->RegisterChanges(&second);
    list.reset();
    EXPECT_EQ(second.Sender(), nullptr);
}

namespace {

// A holder that drops its list pointer when told the list is going.
class THolder : public TComponent {
public:
    THolder() : TComponent(nullptr) {}
    void SetImages(TCustomImageList* value)
    {
        Images = value;
        if (value)
            value->FreeNotification(this);
    }
    TCustomImageList* Images = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == Images)
            Images = nullptr;
    }
};

} // namespace

TEST(ImgList, HoldersAreToldWhenTheListIsFreedAndSizesAreRegistered)
{
    THolder holder;
    auto* list = new TImageList(nullptr);
    holder.SetImages(list);
    Free(list);
    EXPECT_EQ(holder.Images, nullptr);

    RegisterImgListClasses();
    TImageList sized;
    SetPropValue(&sized, "Width", 24);
    SetPropValue(&sized, "Height", "32");
    EXPECT_EQ(sized.Width(), 24);
    EXPECT_EQ(sized.Height(), 32);
    EXPECT_EQ(GetPropValue(&sized, "Width").toInt(), 24);
}
