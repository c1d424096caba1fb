// HTML pictures (GIF frames walked block by block, animation timing, loads, assignment and
// drawing), the picture cache and the picture container.
#include "ui/base/PictureContainer.h"

#include "PictureTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/rtl/Classes.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace PictureTest;

namespace {

// Three frames as common tools write them: a loop extension first, a comment between a
// graphic control extension and its image, delays 10, 20, 30.
GifBuilder ToolGif()
{
    GifBuilder gif(8, 8);
    // The offsets (0, 0), (1, 2) and (3, 4) differ in every frame and axis, so a position read
    // from the wrong frame shows up in the tests that use this GIF.
    gif.Loop().Control(10).Image(0, 0).Control(20).Comment("made by a tool").Image(1, 2).Control(30).Image(3, 4);
    return gif;
}

std::unique_ptr<THTMLPicture> PictureOf(const QByteArray& bytes)
{
    auto picture = std::make_unique<THTMLPicture>();
    picture->LoadFromStream(*StreamOf(bytes));
    return picture;
}

// The frame count and delays of a picture.
QList<int> Delays(THTMLPicture& picture)
{
    QList<int> delays;
    // Frames are numbered from 1. A picture that is no GIF reports a count of -1, so the loop does
    // not run and the list stays empty.
    for (int frame = 1; frame <= picture.FrameCount(); ++frame)
        delays << picture.GetFrameTime(frame);
    return delays;
}

// Collection item whose picture is a TBitmap, where a plain TPictureItem creates a THTMLPicture.
// It gives the container's Animate an item it cannot treat as an HTML picture.
class BitmapItem : public TPictureItem {
public:
    using TPictureItem::TPictureItem;

protected:
    TGraphic* CreatePicture() override { return new TBitmap; }
};

} // namespace

// ---- GIF frames --------------------------------------------------------------------------------

TEST(HTMLPictureFrames, WalksTheBlockStructure)
{
    auto picture = PictureOf(ToolGif().Bytes());
    EXPECT_TRUE(picture->IsGIF());
    EXPECT_EQ(picture->FrameCount(), 3);
    EXPECT_EQ(Delays(*picture), QList<int>({10, 20, 30}));
    // One past the last frame and zero are both out of range, and -1 keeps them apart from a real
    // delay of 0.
    EXPECT_EQ(picture->GetFrameTime(4), -1);
    EXPECT_EQ(picture->GetFrameTime(0), -1);

    // Positions come from each frame's image descriptor.
    EXPECT_EQ(picture->FrameXPos(), 0);
    picture->SetFrame(2);
    EXPECT_EQ(picture->FrameXPos(), 1);
    EXPECT_EQ(picture->FrameYPos(), 2);
    picture->SetFrame(3);
    EXPECT_EQ(picture->FrameXPos(), 3);
    EXPECT_EQ(picture->FrameYPos(), 4);
}

TEST(HTMLPictureFrames, FramesWithoutControlExtensionHaveNoDelay)
{
    GifBuilder gif(4, 4);
    // The delay of 7 belongs only to the image right after its control extension. The next two
    // images have none, so they report 0 and do not inherit the 7, and the comment block in
    // between changes nothing.
    gif.Control(7).Image(0, 0).Image(2, 2).Comment("x").Image(1, 1, 2, 2);
    auto picture = PictureOf(gif.Bytes());
    EXPECT_EQ(Delays(*picture), QList<int>({7, 0, 0}));
}

TEST(HTMLPictureFrames, HeaderBytesInsideImageDataAreNoFrame)
{
    GifBuilder gif(4, 4);
    // The explicit length of 13 is needed because the literal holds zero bytes, at the first of
    // which a plain C string would end. The data contain byte values that also open GIF blocks, so
    // a search for those values would find a second frame; skipping the image data by its block
    // lengths leaves one frame with delay 5.
    gif.Control(5).ImageWithData(0, 0, QByteArray("\x21\xF9\x04\x00\x09\x00\x00\x2C\x01\x00\x02\x00\x01", 13));
    auto picture = PictureOf(gif.Bytes());
    EXPECT_EQ(picture->FrameCount(), 1);
    EXPECT_EQ(picture->GetFrameTime(1), 5);
}

TEST(HTMLPictureFrames, TruncatedDataGivesTheFramesFoundSoFar)
{
    GifBuilder gif(8, 8);
    gif.Control(10).Image(0, 0).Control(20);
    // Bytes() ends with the one-byte trailer, so the size less 1 is the offset just past the
    // second control extension. It must be taken before the second image is added, as the cut
    // points below are measured from it.
    const int secondControlEnd = int(gif.Bytes().size()) - 1;
    gif.Image(1, 2);
    const QByteArray whole = gif.Bytes();
    struct Case {
        const char* name;
        int length;
        int frames;
    } cases[] = {
        {"inside the second control extension", secondControlEnd - 3, 1},
        {"inside the second image descriptor", secondControlEnd + 6, 1},
        {"inside the second image's data", secondControlEnd + 12, 2},
        {"without the trailer", int(whole.size()) - 1, 2},
    };
    for (const Case& test : cases) {
        auto picture = PictureOf(whole.left(test.length));
        EXPECT_EQ(picture->FrameCount(), test.frames) << test.name;
    }
}

TEST(HTMLPictureFrames, OnlyGifDataHasFrames)
{
    // A count of -1 means that the data are no GIF, while 0 means a GIF in which no frame was
    // found. The last cases fix the limit of recognition: four bytes of the signature are too few,
    // five are enough.
    auto png = PictureOf(Encode(Solid(3, 3, qRgb(1, 2, 3)), "PNG"));
    EXPECT_FALSE(png->IsGIF());
    EXPECT_EQ(png->FrameCount(), -1);
    EXPECT_EQ(png->GetFrameTime(1), -1);
    auto four = PictureOf("GIF8");
    EXPECT_FALSE(four->IsGIF());
    auto five = PictureOf("GIF89");
    EXPECT_TRUE(five->IsGIF());
    EXPECT_EQ(five->FrameCount(), 0);
}

TEST(HTMLPictureFrames, NewDataIsCountedAgain)
{
    auto picture = PictureOf(ToolGif().Bytes());
    // The count is asked for once before the second load, so a remembered 3 would be returned
    // again if loading did not discard it.
    EXPECT_EQ(picture->FrameCount(), 3);
    GifBuilder single(1, 1);
    single.Image(0, 0);
    picture->LoadFromStream(*StreamOf(single.Bytes()));
    EXPECT_EQ(picture->FrameCount(), 1);
}

// ---- Animation ---------------------------------------------------------------------------------

TEST(HTMLPictureAnimation, StepFollowsTheFrameDelays)
{
    auto picture = PictureOf(ToolGif().Bytes());
    ASSERT_EQ(picture->FrameCount(), 3);
    // The frame is set before the handler is installed, so this call cannot add to frameChanges.
    picture->SetFrame(1);
    int frameChanges = 0;
    picture->OnFrameChange = [&frameChanges](TObject*) { ++frameChanges; };
    const struct {
        bool changed;
        // Each call uses up 10 of a frame's delay. Frame 2 with delay 20 ends on its second call
        // (calls 4 and 5), frame 3 with 30 on its third (6 to 8), and frame 1 with 10 after a
        // single call once the animation has wrapped (9). Only the very first showing of frame 1
        // lasts longer, three calls.
        int frame;
    } expected[] = {{false, 1}, {false, 1}, {true, 2}, {false, 2}, {true, 3},
                    {false, 3}, {false, 3}, {true, 1}, {true, 2}};
    int call = 0;
    for (const auto& step : expected) {
        ++call;
        EXPECT_EQ(picture->Step(), step.changed) << "call " << call;
        EXPECT_EQ(picture->Frame(), step.frame) << "call " << call;
    }
    // Step moves the frame without the setter's event; the position follows the frame.
    EXPECT_EQ(frameChanges, 0);
    EXPECT_EQ(picture->FrameXPos(), 1);
}

TEST(HTMLPictureAnimation, StepNeedsACountedAnimation)
{
    THTMLPicture empty;
    EXPECT_FALSE(empty.Step());
    GifBuilder single(1, 1);
    single.Control(10).Image(0, 0);
    auto still = PictureOf(single.Bytes());
    ASSERT_EQ(still->FrameCount(), 1);
    // In the test above the first frame, with the same delay of 10, is left on the third call.
    // Five calls therefore show that a lone frame never reports a change, and not merely that its
    // time is not yet up.
    for (int call = 0; call < 5; ++call)
        EXPECT_FALSE(still->Step());
}

TEST(HTMLPictureAnimation, FrameNextAndPrevWrap)
{
    THTMLPicture empty;
    empty.FramePrev();
    EXPECT_EQ(empty.Frame(), -1); // no frames were ever counted
    auto picture = PictureOf(ToolGif().Bytes());
    ASSERT_EQ(picture->FrameCount(), 3);
    // Going back from the start lands on the last frame, 3, and going forward from there returns
    // to 1, as there is no frame 0.
    picture->FramePrev();
    EXPECT_EQ(picture->Frame(), 3);
    picture->FrameNext();
    EXPECT_EQ(picture->Frame(), 1);
    picture->FrameNext();
    EXPECT_EQ(picture->Frame(), 2);
}

// ---- Loading, assignment and drawing ------------------------------------------------------------

TEST(HTMLPictureLoad, UrlsSetTheIdAndLoadFiles)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path(), "p.png", Encode(Solid(5, 4, qRgb(0, 0, 255)), "PNG"));
    THTMLPicture picture;
    // The ID keeps the whole URL with its scheme, not the bare path. The 5 by 4 image has unequal
    // sides, so a mix-up of width and height would be noticed.
    picture.LoadFromURL("file://" + path);
    EXPECT_EQ(picture.ID(), "file://" + path);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.MaxHeight(), 4);

    THTMLPicture remote;
    // With asynchronous loading off, the ID is set by the time LoadFromURL returns, even though no
    // image arrived and the picture is empty.
    remote.SetAsynch(false);
    remote.LoadFromURL("http://127.0.0.1/x.png");
    EXPECT_EQ(remote.ID(), "http://127.0.0.1/x.png");
    EXPECT_EQ(remote.URL(), "http://127.0.0.1/x.png");
    EXPECT_TRUE(remote.Empty());

    THTMLPicture asynch;
    // Here the picture stays busy and has no ID yet. A second LoadFromURL during that time is
    // ignored, so URL() still names the first address.
    asynch.LoadFromURL("http://127.0.0.1/a.png");
    EXPECT_TRUE(asynch.Busy());
    EXPECT_TRUE(asynch.ID().isEmpty());
    asynch.LoadFromURL("http://127.0.0.1/b.png");
    EXPECT_EQ(asynch.URL(), "http://127.0.0.1/a.png");
    EXPECT_TRUE(asynch.Empty());

    THTMLPicture missing;
    // A missing file raises no exception, which would fail the test; the picture is just left
    // empty.
    missing.LoadFromFile(dir.filePath("missing.png"));
    EXPECT_TRUE(missing.Empty());
}

TEST(HTMLPictureLoad, SvgTextIsKept)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>";
    auto picture = PictureOf(svg);
    EXPECT_TRUE(picture->HasSVG());
    EXPECT_FALSE(picture->IsGIF());
    // SVG is saved byte for byte as it was loaded, not as a rendered image.
    TMemoryStream saved;
    picture->SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), svg);
}

TEST(HTMLPictureAssign, CopiesPictureAndSettings)
{
    auto source = PictureOf(ToolGif().Bytes());
    source->SetID("RES://LOGO");
    source->SetStretch(true);
    source->SetFrame(2);
    GifBuilder single(1, 1);
    single.Image(0, 0);
    // The target starts with a count of 1, so the 3 expected after Assign shows that the old count
    // was dropped along with the old data.
    auto copyPicture = PictureOf(single.Bytes()); // frames counted before the assignment
    ASSERT_EQ(copyPicture->FrameCount(), 1);
    THTMLPicture& copy = *copyPicture;
    int changes = 0;
    copy.OnChange = [&changes](TObject*) { ++changes; };
    copy.Assign(source.get());
    // Only a lower bound is checked, so Assign may raise OnChange more than once.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(copy.ID(), "RES://LOGO");
    EXPECT_TRUE(copy.Stretch());
    EXPECT_EQ(copy.Frame(), 2);
    EXPECT_EQ(copy.FrameXPos(), 1);
    EXPECT_EQ(copy.FrameCount(), 3);
    TMemoryStream saved;
    copy.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), ToolGif().Bytes());
}

TEST(HTMLPictureAssign, NilAndEmptyPictureEmpty)
{
    auto picture = PictureOf(Encode(Solid(2, 2, qRgb(1, 1, 1)), "PNG"));
    // A TPicture without a graphic counts as an empty source: assigning it clears the loaded
    // image, just as nullptr does below, and nothing is written on saving.
    TPicture nothing;
    picture->Assign(&nothing);
    EXPECT_TRUE(picture->Empty());
    TMemoryStream saved;
    picture->SaveToStream(saved);
    EXPECT_EQ(saved.Size(), 0);

    auto other = PictureOf(Encode(Solid(2, 2, qRgb(1, 1, 1)), "PNG"));
    other->Assign(nullptr);
    EXPECT_TRUE(other->Empty());

    // A TPicture's graphic is loaded from what it saves.
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    TPicture holder;
    holder.SetGraphic(&bitmap);
    THTMLPicture fromPicture;
    fromPicture.Assign(&holder);
    EXPECT_EQ(fromPicture.Width(), 3);
    EXPECT_EQ(fromPicture.Height(), 2);
}

TEST(HTMLPictureDraw, DrawsGifsAndStretchedPictures)
{
    GifBuilder gif(1, 1);
    gif.Image(0, 0);
    auto animated = PictureOf(gif.Bytes());
    auto stretched = PictureOf(Encode(Solid(4, 4, qRgb(0, 0, 255)), "PNG"));
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(20, 20);
    // The white background makes stray drawing visible at the two pixels checked last, which lie
    // outside both rectangles.
    target.Image()->fill(qRgb(255, 255, 255));
    animated->Draw(target.Canvas(), Rect(2, 2, 3, 3));
    // The 4 by 4 image fills an 8 by 8 rectangle although SetStretch was never called. Unscaled it
    // would cover only pixels 8 to 11, so blue at (12, 12) proves the scaling.
    stretched->Draw(target.Canvas(), Rect(8, 8, 16, 16));
    EXPECT_TRUE(Near(PixelAt(*target.Image(), 2, 2), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(PixelAt(*target.Image(), 12, 12), QColor(0, 0, 255)));
    EXPECT_EQ(target.Image()->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(target.Image()->pixel(5, 12), qRgb(255, 255, 255));
}

// ---- Cache and container -----------------------------------------------------------------------

TEST(HTMLPictureCache, FindsByExactIdAndAnimates)
{
    THTMLPictureCache cache;
    THTMLPicture* logo = cache.AddPicture();
    logo->SetID("RES://Logo");
    THTMLPicture* animated = cache.AddPicture();
    animated->LoadFromStream(*StreamOf(ToolGif().Bytes()));
    ASSERT_EQ(animated->FrameCount(), 3);
    EXPECT_EQ(cache.FindPicture("RES://Logo"), logo);
    // IDs are compared with case, unlike the names in the container.
    EXPECT_EQ(cache.FindPicture("RES://LOGO"), nullptr);
    EXPECT_EQ(cache.GetPicture(1), animated);

    bool changed = false;
    // Three ticks are what the first frame needs before Step moves to frame 2. Animate stands on
    // the left of the || so that it still runs on every tick once changed is true.
    for (int tick = 0; tick < 3; ++tick)
        changed = cache.Animate() || changed;
    EXPECT_TRUE(changed);
    EXPECT_EQ(animated->Frame(), 2);
    cache.ClearPictures();
    EXPECT_EQ(cache.Count(), 0);
}

// The cache finds a picture by the ID it has now, however many pictures it holds: an ID given
// after the picture was added, by SetID, LoadFromURL or Assign, or changed later; of two with
// one ID the first; none once the picture is replaced or the cache cleared.
TEST(HTMLPictureCache, FindsEachPictureByTheIdItHasNow)
{
    const auto url = [](int i) { return QStringLiteral("http://example.org/%1.png").arg(i); };
    THTMLPictureCache cache;
    std::vector<THTMLPicture*> added;
    for (int i = 0; i < 2000; ++i) {
        THTMLPicture* picture = cache.AddPicture();
        // Loading must not be asynchronous here, because a picture that is still busy has an empty
        // ID and could not be found by its URL.
        picture->SetAsynch(false);
        picture->LoadFromURL(url(i));
        added.push_back(picture);
    }
    // Steps of 97 sample 21 pictures from 0 to 1940, spread over the whole cache.
    for (int i = 0; i < 2000; i += 97)
        EXPECT_EQ(cache.FindPicture(url(i)), added[size_t(i)]) << i;
    EXPECT_EQ(cache.FindPicture(url(2000)), nullptr);
    EXPECT_EQ(cache.FindPicture(QString()), nullptr);

    added[5]->SetID("renamed");
    EXPECT_EQ(cache.FindPicture(url(5)), nullptr);
    EXPECT_EQ(cache.FindPicture("renamed"), added[5]);
    // Pictures 5 and 9 now share an ID and the lower index wins. Once 5 is renamed, 9 must turn
    // up, so a lookup that remembers only one picture per ID would fail here.
    added[9]->SetID("renamed");
    EXPECT_EQ(cache.FindPicture("renamed"), added[5]);
    added[5]->SetID("other");
    EXPECT_EQ(cache.FindPicture("renamed"), added[9]);

    THTMLPicture source;
    source.SetID("copied");
    // Assign brings the source's ID with it, so the picture is found under "copied" and no longer
    // under its URL.
    added[3]->Assign(&source);
    EXPECT_EQ(cache.FindPicture("copied"), added[3]);
    EXPECT_EQ(cache.FindPicture(url(3)), nullptr);

    auto* replacement = new THTMLPicture;
    replacement->SetID("new");
    // Picture 9 was the last one called "renamed", so that ID now finds nothing. The replacement
    // is followed like a picture made by AddPicture: its change to "newer" after insertion is seen
    // as well.
    cache.SetPicture(9, replacement);
    EXPECT_EQ(cache.FindPicture("renamed"), nullptr);
    EXPECT_EQ(cache.FindPicture("new"), replacement);
    replacement->SetID("newer");
    EXPECT_EQ(cache.FindPicture("newer"), replacement);
    EXPECT_EQ(cache.FindPicture("new"), nullptr);

    cache.ClearPictures();
    EXPECT_EQ(cache.FindPicture("newer"), nullptr);
    EXPECT_EQ(cache.FindPicture(url(0)), nullptr);
    // An ID used before the clearing must lead to the new picture, not to the one that held it
    // earlier.
    THTMLPicture* again = cache.AddPicture();
    again->SetID(url(0));
    EXPECT_EQ(cache.FindPicture(url(0)), again);
}

TEST(PictureContainer, FindsPicturesByNameIgnoringAsciiCase)
{
    TPictureContainer container(nullptr);
    TPictureItem* logo = container.Items()->Add();
    logo->SetName("Logo");
    logo->SetTag(7);
    ASSERT_NE(dynamic_cast<THTMLPicture*>(logo->Picture()), nullptr);
    logo->Picture()->LoadFromStream(*StreamOf(Encode(Solid(3, 3, qRgb(0, 255, 0)), "PNG")));
    TPictureItem* accented = container.Items()->Add();
    accented->SetName(QString::fromUtf8("\xC3\xA9t\xC3\xA9"));

    // Only the letters A to Z are matched without case. Changing the plain t to T still finds the
    // second item, but changing its accented letters to capitals does not.
    EXPECT_EQ(container.FindPicture("lOGO"), logo->Picture());
    EXPECT_EQ(container.FindPicture(QString::fromUtf8("\xC3\xA9T\xC3\xA9")), accented->Picture());
    EXPECT_EQ(container.FindPicture(QString::fromUtf8("\xC3\x89T\xC3\x89")), nullptr);
    EXPECT_EQ(container.FindPicture("missing"), nullptr);

    // FindBitmap ignores case too, and returns a TPicture that has the item's THTMLPicture as its
    // graphic.
    TPicture* bitmap = container.FindBitmap("logo");
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->Graphic(), nullptr);
    EXPECT_EQ(bitmap->Graphic()->ClassName(), "THTMLPicture");
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(container.FindBitmap("missing"), nullptr);
}

TEST(PictureContainer, VersionAndItemsCopy)
{
    TPictureContainer container(nullptr);
    EXPECT_EQ(container.Version(), "2.1.0.0");
    // The setter accepts a value but has no effect; the version reported stays fixed.
    container.SetVersion("9.9.9.9");
    EXPECT_EQ(container.Version(), "2.1.0.0");

    TPictureContainer other(nullptr);
    TPictureItem* item = other.Items()->Add();
    item->SetName("A");
    item->SetTag(3);
    item->Picture()->LoadFromStream(*StreamOf(Encode(Solid(2, 5, qRgb(0, 0, 0)), "PNG")));
    // SetItems carries name, tag and image over to the other container's own collection. The 2 by
    // 5 image lets the height show that the picture came along.
    container.SetItems(other.Items());
    ASSERT_EQ(container.Items()->Count(), 1);
    EXPECT_EQ(container.Items()->GetItem(0)->Name(), "A");
    EXPECT_EQ(container.Items()->GetItem(0)->Tag(), 3);
    EXPECT_EQ(container.Items()->GetItem(0)->Picture()->Height(), 5);

    TFont font;
    // An item can be assigned from another item, but a source of an unrelated class raises
    // EInvalidCast.
    EXPECT_THROW(item->Assign(&font), EInvalidCast);
}

TEST(PictureContainer, AnimateNeedsHtmlPictures)
{
    TPictureContainer container(nullptr);
    container.Items()->Add()->Picture()->LoadFromStream(*StreamOf(ToolGif().Bytes()));
    // One call is too few to leave the first frame, so the result is false, without an exception.
    EXPECT_FALSE(container.Items()->Animate());
    // Passing the collection to the constructor is enough to add the item, so the pointer need not
    // be kept. The next Animate reaches its TBitmap and throws.
    new BitmapItem(container.Items());
    EXPECT_THROW(container.Items()->Animate(), EInvalidCast);
}

TEST(PictureContainer, ChangedSkipsControlsThatWereFreed)
{
    TComponent form(nullptr);
    auto* container = new TPictureContainer(&form);
    auto* control = new TCustomControl(&form);
    container->RegisterControl(control);
    int changes = 0;
    container->OnChange = [&changes](TObject*) { ++changes; };
    container->Changed();
    EXPECT_EQ(changes, 1);
    // The control is freed while still registered. The container must have dropped it by then, or
    // Changed would use a dangling pointer; its own OnChange still fires once per call.
    Free(control);
    container->Changed();
    EXPECT_EQ(changes, 2);
}
