// VodTypes: the rectangle and picture routines, the scaled bitmaps and the SVG bitmap.
#include "ui/base/VodTypes.h"

#include "PictureTestSupport.h"
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "ui/base/VodUtils.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PictureTest;

namespace {

// The size tests depend on the 24 x 24 given here, and the round-trip tests on these exact bytes.
const QByteArray SvgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\"><circle cx=\"12\" "
                           "cy=\"12\" r=\"10\"/></svg>";

// Compares side by side, so a failure shows which side is off, and allows the small rounding error
// of single-precision arithmetic.
void ExpectRect(const TRectF& actual, const TRectF& expected)
{
    EXPECT_FLOAT_EQ(actual.Left, expected.Left);
    EXPECT_FLOAT_EQ(actual.Top, expected.Top);
    EXPECT_FLOAT_EQ(actual.Right, expected.Right);
    EXPECT_FLOAT_EQ(actual.Bottom, expected.Bottom);
}

// An importer that reports a fixed view and records its draws.
class FakeImport : public TVodSVGImport {
public:
    // The log is borrowed, not owned, and has to outlive the importer, which appends a line to it
    // for each draw.
    explicit FakeImport(QStringList* log) : FLog(log) {}
    bool HasElements() const override { return FLoaded; }
    int ElementCount() const override { return FLoaded ? 1 : 0; }
    TVodBitmap* GenerateBitmap(float, float) override { return nullptr; }
    void Clear() override { FLoaded = false; }
    void Draw(TCanvas*, const TRectF& ARect, bool ANative) override
    {
        *FLog << QStringLiteral("draw %1,%2,%3,%4 %5")
                     .arg(ARect.Left)
                     .arg(ARect.Top)
                     .arg(ARect.Right)
                     .arg(ARect.Bottom)
                     .arg(int(ANative));
    }
    void LoadFromText(const QString& AText) override
    {
        // Goes by the prefix alone and reports a 24 x 12 view whatever the text says. SvgText
        // declares a height of 24, so a measured height of 12 can come only from this importer.
        FLoaded = AText.startsWith("<svg");
        FViewRect = FLoaded ? TRectF{0, 0, 24, 12} : TRectF{};
    }
    void LoadFromFile(const QString&) override {}
    // Passes through LoadFromText, so a load from a stream leaves the same loaded flag and view as
    // a load from text.
    void LoadFromStream(TStream* AStream) override
    {
        TMemoryStream bytes;
        bytes.LoadFromStream(*AStream);
        LoadFromText(QString::fromUtf8(bytes.Bytes()));
    }
    void SaveToStream(TStream*) override {}
    void SaveToFile(const QString&) override {}

private:
    QStringList* FLog;
    bool FLoaded = false;
};

} // namespace

// ---- Rectangle routines ----------------------------------------------------------------------

TEST(VodTypesRoutines, FitRectScalesToTouchTheBounds)
{
    // The ratio is the larger of width / bounds width and height / bounds height, and both sides
    // are divided by it. For 200 x 100 in 100 x 100 that is max(2, 1) = 2, which gives 100 x 50,
    // centred with its top at 25. A ratio below 1 enlarges: 50 x 25 has 0.5 and also becomes 100 x
    // 50.
    struct Case {
        TRectF r;
        TRectF bounds;
        TRectF expected;
        float ratio;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}, 2},
        {{0, 0, 50, 25}, {0, 0, 100, 100}, {0, 25, 100, 75}, 0.5f},
        {{0, 0, 10, 40}, {10, 10, 110, 110}, {48, 10, 73, 110}, 0.4f}, // 37.5 rounds to 38
        // One zero side still scales by the other.
        {{0, 0, 0, 50}, {0, 0, 100, 100}, {50, 0, 50, 100}, 0.5f},
        // Neither width nor height: unchanged, ratio 1.
        {{3, 4, 3, 4}, {0, 0, 100, 100}, {3, 4, 3, 4}, 1},
        // Empty bounds: unchanged, ratio 1.
        {{0, 0, 20, 10}, {0, 0, 0, 100}, {0, 0, 20, 10}, 1},
    };
    for (const Case& test : cases) {
        // A value no case expects, so the cases that leave the rectangle unchanged also prove that
        // the ratio is written.
        float ratio = -1;
        ExpectRect(FitRect(test.r, test.bounds, ratio), test.expected);
        EXPECT_FLOAT_EQ(ratio, test.ratio);
    }
}

TEST(VodTypesRoutines, SnapRectToPixels)
{
    ExpectRect(SnapRectToPixels({0.3f, 0.3f, 10.6f, 10.6f}, 1, false), {0, 0, 10, 10});
    // With the last argument true the snapped rectangle moves by half a pixel on both axes and
    // keeps its size.
    ExpectRect(SnapRectToPixels({0.3f, 0.3f, 10.6f, 10.6f}, 1, true), {0.5f, 0.5f, 10.5f, 10.5f});
    // Scale 0 counts as 1; at scale 2 the grid is half a unit.
    ExpectRect(SnapRectToPixels({0.3f, 0.3f, 10.6f, 10.6f}, 0, false), {0, 0, 10, 10});
    // The left edge 0.8 is 1.6 grid steps and drops to 1 step, which is 0.5. The width 1.2 is 2.4
    // steps and becomes 2 steps, which is 1. The right edge is therefore 1.5 and not the 2.0 it
    // started with: the size is snapped, not the far edge.
    ExpectRect(SnapRectToPixels({0.8f, 0.3f, 2.0f, 1.3f}, 2, false), {0.5f, 0, 1.5f, 1});
    // Half a pixel is 0.25 units at scale 2, so each side lies 0.25 beyond the result above.
    ExpectRect(SnapRectToPixels({0.8f, 0.3f, 2.0f, 1.3f}, 2, true), {0.75f, 0.25f, 1.75f, 1.25f});
}

TEST(VodTypesRoutines, CenterRectRoundsHalvesToEven)
{
    // The free space is 15 - 10 = 5, and half of it, 2.5, rounds to 2.
    ExpectRect(CenterRect({0, 0, 10, 10}, {0, 0, 15, 15}), {2, 2, 12, 12});
    // The rectangle starts at 5,5, but only its size counts: the new position comes from the
    // bounds alone.
    ExpectRect(CenterRect({5, 5, 15, 15}, {0, 0, 17, 17}), {4, 4, 14, 14}); // 3.5 rounds to 4
}

TEST(VodTypesRoutines, IntersectionsAndPoints)
{
    EXPECT_TRUE(RectsIntersect({0, 0, 10, 10}, {9, 9, 20, 20}));
    EXPECT_FALSE(RectsIntersect({0, 0, 10, 10}, {10, 0, 20, 10})); // touching edges
    ExpectRect(IntersectRectF({0, 0, 10, 10}, {5, 2, 20, 8}), {5, 2, 10, 8});
    // Rectangles that only touch give the zero rectangle, not one of no width at their common edge
    // of 10.
    ExpectRect(IntersectRectF({0, 0, 10, 10}, {10, 0, 20, 10}), {0, 0, 0, 0});
    EXPECT_TRUE(IsRectFEmpty({0, 0, 0, 5}));
    EXPECT_TRUE(IsRectFEmpty({5, 0, 5.0001f, 5})); // equal within the Single tolerance
    // A right edge left of the left edge counts as empty too, not as a negative width.
    EXPECT_TRUE(IsRectFEmpty({3, 0, 2, 5}));
    EXPECT_FALSE(IsRectFEmpty({0, 0, 1, 1}));
    // The left and top edges belong to the rectangle and the right edge does not, so a point on
    // the border between two neighbours lies in only one of them.
    EXPECT_TRUE(PointInRectF({0, 0, 10, 10}, {0, 0}));
    EXPECT_FALSE(PointInRectF({0, 0, 10, 10}, {10, 5}));
    EXPECT_FLOAT_EQ(PointFLength({3, 4}), 5);
    // The same variable runs through the next two calls, which change it in place, so each
    // expectation builds on the one before.
    TRectF r{1, 2, 3, 4};
    EXPECT_TRUE(OffsetRectF(r, 1, -1));
    ExpectRect(r, {2, 1, 4, 3});
    // Each side moves outwards by the given amount, so the width grows by 2 and the height by 4:
    // from 2,1,4,3 to 1,-1,5,5.
    InflateRectF(r, 1, 2);
    ExpectRect(r, {1, -1, 5, 5});
    EXPECT_FLOAT_EQ(RectFWidth(r), 4);
    EXPECT_FLOAT_EQ(RectFHeight(r), 6);
}

TEST(VodTypesRoutines, Conversions)
{
    // Halves go to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both become 2. Only 3.6
    // rounds in the usual way, to 4.
    EXPECT_EQ(RectFToRect({0.5f, 1.5f, 2.5f, 3.6f}), (TRect{0, 2, 2, 4}));
    ExpectRect(RectFFromRect({1, 2, 3, 4}), {1, 2, 3, 4});
    EXPECT_EQ(RectFromRect({1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(PointFFromPoint({7, -8}), (TPointF{7, -8}));
    // The same rounding applies to sizes: 2.5 gives 2 and 3.5 gives 4, so two sizes one unit apart
    // can end up two apart.
    EXPECT_EQ(SizeFToSize({2.5f, 3.5f}), (TSize{2, 4}));
}

// Membership goes by the Unicode number classes and not by the range 0 to 9, so a character
// accepted here cannot be turned into a value by subtracting the code of '0'.
TEST(VodTypesRoutines, NumberCharacters)
{
    EXPECT_TRUE(IsNumberChar(u'0'));
    EXPECT_TRUE(IsNumberChar(u'9'));
    EXPECT_FALSE(IsNumberChar(u'a'));
    EXPECT_TRUE(IsNumberChar(QChar(0x00B2)));  // superscript two
    EXPECT_TRUE(IsNumberChar(QChar(0x0663)));  // Arabic-Indic digit three
    EXPECT_TRUE(IsNumberChar(QChar(0x2163)));  // Roman numeral four
    EXPECT_FALSE(IsNumberChar(QChar(0x00E9))); // e acute
}

TEST(VodTypesRoutines, PictureHelpers)
{
    EXPECT_TRUE(IsPictureEmpty(nullptr));
    TVodBitmap bitmap;
    EXPECT_TRUE(IsPictureEmpty(&bitmap));
    EXPECT_EQ(PictureGraphic(&bitmap), nullptr);
    EXPECT_EQ(PictureGraphic(nullptr), nullptr);
    // Having a size is enough to count as a picture; no pixel has been drawn.
    bitmap.Bitmap()->SetSize(2, 2);
    EXPECT_FALSE(IsPictureEmpty(&bitmap));
    EXPECT_EQ(PictureGraphic(&bitmap), bitmap.Graphic());

    // A resource that does not exist leaves the bitmap as it was.
    LoadBitmapFromResource(&bitmap, "NoSuchPictureResource", TVodUtils::GetHInstance());
    EXPECT_EQ(bitmap.Width(), 2);
    // A missing resource still gives an object, only an empty one. The caller owns it, hence the
    // unique_ptr.
    std::unique_ptr<TVodBitmap> created(CreateBitmapFromResource("NoSuchPictureResource"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(IsPictureEmpty(created.get()));
}

// ---- Scaled bitmaps ----------------------------------------------------------------------------

TEST(VodScaledBitmaps, ItemByScale)
{
    TVodScaledBitmaps bitmaps(nullptr);
    EXPECT_EQ(bitmaps.GetItemByScale(1), nullptr);
    bitmaps.Add(0);
    // An item of scale 0 is passed over even when it is the only one.
    EXPECT_EQ(bitmaps.GetItemByScale(1), nullptr);
    TVodScaledBitmap* one = bitmaps.Add(1);
    TVodScaledBitmap* oneAndHalf = bitmaps.Add(1.5f);
    TVodScaledBitmap* two = bitmaps.Add(2);
    TVodScaledBitmap* secondTwo = bitmaps.Add(2);
    EXPECT_EQ(bitmaps.GetItemByScale(1.5f), oneAndHalf);
    EXPECT_EQ(bitmaps.GetItemByScale(1), one);
    // No item has the scale 1.25. The item of scale 2 is returned, not 1 or 1.5, although both of
    // those are nearer.
    EXPECT_EQ(bitmaps.GetItemByScale(1.25f), two);
    // Of two items with the same scale, the one added later is not the one found.
    EXPECT_NE(bitmaps.GetItemByScale(2), secondTwo);
    EXPECT_EQ(bitmaps.GetBitmap(1.5f), oneAndHalf->Bitmap());
}

TEST(VodScaledBitmaps, ChangesReachTheCollection)
{
    TVodScaledBitmaps bitmaps(nullptr);
    int changes = 0;
    bitmaps.OnChange = [&changes](TObject*) { ++changes; };
    TVodScaledBitmap* item = bitmaps.AddBitmapName("Icon", 2);
    EXPECT_EQ(item->BitmapName(), "Icon");
    EXPECT_FLOAT_EQ(item->Scale(), 2);
    // Adding the item may already have raised notifications, so counting starts afresh here.
    changes = 0;
    // Setting a value the item already has is no change and raises nothing.
    item->SetScale(2);
    item->SetBitmapName("Icon");
    EXPECT_EQ(changes, 0);
    item->SetScale(3);
    EXPECT_EQ(changes, 1);

    TBitmap graphic;
    graphic.SetSize(3, 2);
    TVodBitmap picture;
    picture.SetGraphic(&graphic);
    item->SetBitmap(&picture);
    EXPECT_EQ(changes, 2);
    // The item took over the picture's content: the width is that of the 3 x 2 graphic.
    EXPECT_EQ(item->Bitmap()->Width(), 3);
    // Assigning an item its own bitmap must leave it intact and stay silent.
    item->SetBitmap(item->Bitmap());
    EXPECT_EQ(changes, 2);
    // A change of the bitmap itself reaches the collection too.
    item->Bitmap()->Bitmap()->SetSize(4, 4);
    // Only an increase is checked, since a single resize may notify more than once.
    EXPECT_GT(changes, 2);

    // Assign copies without a change notification.
    TVodScaledBitmap* copy = bitmaps.Add(1);
    // Add may notify as well, so the counter is cleared to leave Assign as the only source.
    changes = 0;
    copy->Assign(item);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(copy->BitmapName(), "Icon");
    EXPECT_FLOAT_EQ(copy->Scale(), 3);
    // Width 4 and not 3, because the source bitmap was resized after the picture was set.
    EXPECT_EQ(copy->Bitmap()->Width(), 4);
    TFont font;
    // A source of an unrelated class is accepted without an exception.
    EXPECT_NO_THROW(copy->Assign(&font));
}

TEST(VodScaledBitmaps, AddingAndSettingBitmaps)
{
    QTemporaryDir dir;
    TBitmap graphic;
    graphic.SetSize(6, 5);
    TVodScaledBitmaps bitmaps(nullptr);
    // Each way of adding returns the new item, so its content can be checked at once; the 6 x 5
    // graphic tells width from height.
    EXPECT_EQ(bitmaps.AddDrawBitmap(&graphic, 1)->Bitmap()->Height(), 5);
    graphic.SaveToFile(dir.filePath("b.bmp"));
    EXPECT_EQ(bitmaps.AddBitmapFromFile(dir.filePath("b.bmp"), 2)->Bitmap()->Width(), 6);
    TVodBitmap source;
    source.SetGraphic(&graphic);
    EXPECT_EQ(bitmaps.AddBitmap(&source, 3)->Bitmap()->Width(), 6);
    // A missing resource still adds an item, with an empty bitmap, and that item counts in the
    // total below.
    EXPECT_TRUE(IsPictureEmpty(bitmaps.AddBitmapFromResource("NoSuchPictureResource", 4)->Bitmap()));
    EXPECT_FLOAT_EQ(bitmaps.Insert(0, 0.5f)->Scale(), 0.5f);
    // Four items came from the adding calls and one from Insert.
    EXPECT_EQ(bitmaps.Count(), 5);

    // SetBitmap fills the item of the scale, or adds one.
    TVodScaledBitmaps other(nullptr);
    // The collection is empty, so this call takes the path that adds an item of scale 1.5.
    other.SetBitmap(1.5f, &source);
    ASSERT_EQ(other.Count(), 1);
    EXPECT_FLOAT_EQ(other.GetItems(0)->Scale(), 1.5f);
    EXPECT_EQ(other.GetBitmapByScale(1.5f)->Width(), 6);
}

// ---- SVG bitmap --------------------------------------------------------------------------------

TEST(VodSVGBitmap, KeepsTheBytesItLoaded)
{
    TVodSVGBitmap bitmap;
    int changes = 0;
    bitmap.OnChange = [&changes](TObject*) { ++changes; };
    // The stream is a temporary that is gone after this statement, so what is saved below must
    // come from the bitmap's own copy of the bytes.
    bitmap.LoadFromStream(*StreamOf(SvgText));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(bitmap.HasSVG());
    EXPECT_FALSE(bitmap.Empty());
    TMemoryStream saved;
    bitmap.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), SvgText);

    // Text that is no XML: an empty picture, no error, the text saved back unchanged.
    const QByteArray garbage = "not < xml & at all";
    bitmap.LoadFromStream(*StreamOf(garbage));
    // Loading unreadable text is still a change: it replaces the former picture and notifies once.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(bitmap.Empty());
    TMemoryStream again;
    bitmap.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), garbage);

    // XML whose root is not svg has nothing to draw.
    bitmap.LoadFromStream(*StreamOf("<html><body/></html>"));
    EXPECT_TRUE(bitmap.Empty());
}

TEST(VodSVGBitmap, DataRoundTripAndAssignment)
{
    TVodSVGBitmap bitmap;
    bitmap.LoadFromStream(*StreamOf(SvgText));
    TMemoryStream data;
    bitmap.WriteData(data);
    // WriteData puts the length of the text before it as four bytes in the machine's own byte
    // order, so the expected prefix is taken from the memory of a quint32.
    const quint32 count = quint32(SvgText.size());
    EXPECT_EQ(data.Bytes().left(4), QByteArray(reinterpret_cast<const char*>(&count), 4));
    EXPECT_EQ(data.Bytes().mid(4), SvgText);
    TVodSVGBitmap read;
    // Writing left the position at the end, and ReadData reads from the current position.
    data.SetPosition(0);
    read.ReadData(data);
    TMemoryStream written;
    read.WriteData(written);
    EXPECT_EQ(written.Bytes(), data.Bytes());
    EXPECT_TRUE(read.HasSVG());

    // Another SVG bitmap is copied; a bitmap changes nothing and raises nothing.
    TVodSVGBitmap copy;
    copy.Assign(&bitmap);
    EXPECT_TRUE(copy.HasSVG());
    TBitmap raster;
    raster.SetSize(2, 2);
    EXPECT_NO_THROW(copy.Assign(&raster));
    EXPECT_TRUE(copy.HasSVG());
    // The other direction is ignored in the same way, and the raster bitmap keeps its width of 2.
    EXPECT_NO_THROW(raster.Assign(&copy));
    EXPECT_EQ(raster.Width(), 2);
}

TEST(VodSVGBitmap, StreamSignatureTestKeepsThePosition)
{
    auto png = StreamOf(Encode(Solid(2, 2, qRgb(1, 1, 1)), "PNG"));
    png->SetPosition(0);
    EXPECT_FALSE(TVodSVGBitmap::CanLoadFromStream(png.get()));
    EXPECT_EQ(png->Position(), 0);
    auto xml = StreamOf("  <?xml version=\"1.0\"?><svg/>");
    // Position 2 skips the two blanks, so the check begins at the XML declaration. It also shows
    // that the old position is restored, where a plain rewind would end at 0.
    xml->SetPosition(2);
    EXPECT_TRUE(TVodSVGBitmap::CanLoadFromStream(xml.get()));
    EXPECT_EQ(xml->Position(), 2);
}

// The size follows from the SVG view and the scale, so there is nothing to set. The setters raise
// instead of ignoring the value, and so does saving to a clipboard format.
TEST(VodSVGBitmap, SizeCannotBeSet)
{
    TVodSVGBitmap bitmap;
    EXPECT_THROW(bitmap.SetWidth(3), EAbstractError);
    EXPECT_THROW(bitmap.SetHeight(3), EAbstractError);
    EXPECT_THROW(bitmap.SetSize(3, 3), EAbstractError);
    quint16 format = 0;
    quintptr data = 0;
    quintptr palette = 0;
    EXPECT_THROW(bitmap.SaveToClipboardFormat(format, data, palette), EAbstractError);
}

TEST(VodSVGBitmap, PictureClassLoadsSvgFiles)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path(), "icon.svg", SvgText);
    TPicture picture;
    // The graphic class is not named here; TPicture has to find it for the file by itself.
    picture.LoadFromFile(path);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TVodSVGBitmap");
    EXPECT_FALSE(picture.Graphic()->Empty());

    TVodSVGBitmap named;
    named.SetFileName(path);
    EXPECT_EQ(named.FileName(), path);
    EXPECT_TRUE(named.HasSVG());
    // Clearing drops the file name together with the picture.
    named.Clear();
    EXPECT_TRUE(named.FileName().isEmpty());
    EXPECT_TRUE(named.Empty());
    // A missing file raises, whereas a readable stream of unusable text only leaves the picture
    // empty.
    EXPECT_THROW(named.LoadFromFile(dir.filePath("missing.svg")), EFOpenError);
}

TEST(VodSVGBitmap, SvgFileSizeFollowsTheMainFormsScale)
{
    // A 24 x 24 view loaded through the picture class, on a main form scaled to 144 pixels
    // per inch (a scale of 1.5), measures 36 x 36.
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path(), "icon.svg", SvgText);
    TPicture picture;
    picture.LoadFromFile(path);
    auto* svg = dynamic_cast<TVodSVGBitmap*>(picture.Graphic());
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->Width(), 24);

    auto* form = new TForm(nullptr);
    form->Font()->SetPixelsPerInch(144);
    // The former main form is kept so that it can be put back, as the application object is shared
    // by all tests.
    TComponent* previous = Application->MainForm();
    Application->SetMainForm(form);
    // The same loaded object now measures 24 x 1.5 = 36, so the size is worked out at each call
    // and not stored at loading.
    EXPECT_EQ(svg->Width(), 36);
    EXPECT_EQ(svg->Height(), 36);
    EXPECT_EQ(picture.Width(), 36);
    // Put back before the form is freed, so the application never points to a destroyed main form.
    Application->SetMainForm(previous);
    Free(form);
    EXPECT_EQ(svg->Width(), 24);
}

TEST(VodSVGBitmap, MeasuresAndDrawsThroughTheImporter)
{
    QStringList log;
    // The factory and its importer refer to the log, which is declared before the bitmap and so
    // outlives it.
    SetVodSVGImportFactory([&log] { return std::make_unique<FakeImport>(&log); });
    TVodSVGBitmap bitmap;
    // The factory is global, so it is reset at once to keep the fake away from other tests. The
    // bitmap goes on using the importer it obtained when it was constructed.
    SetVodSVGImportFactory({});
    bitmap.LoadFromStream(*StreamOf(SvgText));
    EXPECT_EQ(bitmap.Width(), 24); // the view times the DPI scale (1 without a main form)
    EXPECT_EQ(bitmap.Height(), 12);
    TBitmap target;
    target.SetSize(4, 4);
    bitmap.Draw(target.Canvas(), Rect(1, 2, 3, 4));
    // The target rectangle reaches the importer unscaled, and the final 1 is the native flag, here
    // true.
    EXPECT_EQ(log, QStringList({"draw 1,2,3,4 1"}));
}
