// Rich hint information: emptiness, copying, the picture's events, and its published
// properties through the registry and JSON persistence; an SVG picture drawn.
#include "ui/base/VodHintInfo.h"

#include "PictureTestSupport.h"
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodTypes_JSON.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>
#include "support/Artifacts.h"

using namespace PictureTest;

// Drives a TVodHintInfo through its setters, Assign, the property registry and JSON, feeding its
// picture from in-memory PNG and SVG streams. The tests fill one object, pass it to a second or to
// a writer, then check the receiver and, where sharing matters, the source again. The last test
// goes on to the canvas: it draws the copied picture on a white bitmap and measures the red
// pixels.
TEST(VodHintInfo, EmptyUntilTitleOrNotes)
{
    TVodHintInfo info;
    EXPECT_TRUE(info.IsEmpty());
    info.Picture()->LoadFromStream(*StreamOf(Encode(Solid(2, 2, qRgb(1, 1, 1)), "PNG")));
    info.SetShowHelp(true);
    info.SetWideTitle("wide");
    // Picture, help flag and wide title are all set by now, so this pins that none of the three
    // makes a hint count as filled.
    EXPECT_TRUE(info.IsEmpty());
    info.Notes()->Add("one line");
    EXPECT_FALSE(info.IsEmpty());
    TVodHintInfo titled;
    titled.SetTitle("Scan");
    EXPECT_FALSE(titled.IsEmpty());
}

TEST(VodHintInfo, AssignCopiesEverythingAndSharesNothing)
{
    TVodHintInfo source;
    source.SetTitle("Title");
    source.Notes()->Add("first");
    source.Notes()->Add("second");
    source.SetShowHelp(true);
    source.SetWideTitle("wide title");
    source.SetWideNotes("wide notes");
    source.Picture()->LoadFromStream(*StreamOf(Encode(Solid(3, 2, qRgb(1, 1, 1)), "PNG")));

    TVodHintInfo copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.Title(), "Title");
    EXPECT_EQ(copy.Notes()->ToStringList(), QStringList({"first", "second"}));
    EXPECT_TRUE(copy.ShowHelp());
    EXPECT_EQ(copy.WideTitle(), "wide title");
    EXPECT_EQ(copy.WideNotes(), "wide notes");
    EXPECT_EQ(copy.Picture()->Width(), 3);

    // The copy is emptied after Assign, and the source must still report two notes and a picture 3
    // wide. A shared list or image would show up here as a loss in the source.
    copy.Notes()->Clear();
    copy.SetPicture(nullptr);
    EXPECT_EQ(source.Notes()->Count(), 2);
    EXPECT_EQ(source.Picture()->Width(), 3);
    EXPECT_FALSE(source.Picture()->Empty());
}

TEST(VodHintInfo, OtherSourcesAreIgnored)
{
    TVodHintInfo info;
    info.SetTitle("kept");
    info.Notes()->Add("kept");
    TFont font;
    EXPECT_NO_THROW(info.Assign(&font));
    EXPECT_NO_THROW(info.Assign(nullptr));
    EXPECT_EQ(info.Title(), "kept");
    EXPECT_EQ(info.Notes()->Count(), 1);
}

TEST(VodHintInfo, NilPictureClearsWithChangeThenClear)
{
    TVodHintInfo info;
    info.Picture()->LoadFromStream(*StreamOf(Encode(Solid(2, 2, qRgb(1, 1, 1)), "PNG")));
    QStringList events;
    // The handlers are attached after the load, so events from loading cannot end up in the list
    // that is compared below.
    info.Picture()->OnChange = [&events](TObject*) { events << "change"; };
    info.Picture()->OnClear = [&events](TObject*) { events << "clear"; };
    info.SetPicture(nullptr);
    EXPECT_EQ(events, QStringList({"change", "clear"}));
    EXPECT_TRUE(info.Picture()->Empty());

    // Setting notes copies the lines.
    TStringList lines;
    lines.Add("a");
    info.SetNotes(&lines);
    // Added after SetNotes, so it would raise the count below to 2 if the hint kept the caller's
    // list.
    lines.Add("b");
    EXPECT_EQ(info.Notes()->Count(), 1);
}

TEST(VodHintInfo, PublishedPropertiesPersist)
{
    QStringList names;
    for (const TPropInfo* property : GetPropList("TVodHintInfo"))
        names << property->Name;
    // The comparison covers order as well as content, so adding, dropping or moving a published
    // property fails here. WideTitle and WideNotes are not among the published names.
    EXPECT_EQ(names, QStringList({"Title", "Notes", "Picture", "ShowHelp"}));

    TVodHintInfo source;
    source.SetTitle("Upload");
    source.Notes()->Add("Writes the firmware");
    source.Notes()->Add("to the board");
    source.SetShowHelp(true);
    const QByteArray png = Encode(Solid(4, 3, qRgb(0, 128, 255)), "PNG");
    source.Picture()->LoadFromStream(*StreamOf(png));

    TVodHintInfo loaded;
    ObjectFromJSON(&loaded, ObjectToJSON(&source));
    EXPECT_EQ(loaded.Title(), "Upload");
    EXPECT_EQ(loaded.Notes()->ToStringList(), QStringList({"Writes the firmware", "to the board"}));
    EXPECT_TRUE(loaded.ShowHelp());
    TMemoryStream saved;
    loaded.Picture()->SaveToStream(saved);
    // Equality of bytes is stricter than equality of pixels: the picture must hand back the same
    // encoded PNG it was given, through JSON and all.
    EXPECT_EQ(saved.Bytes(), png);
}

namespace {

const QByteArray RedSquareSvg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
                                "<rect width='16' height='16' fill='#ff0000'/></svg>";

// The box of the red pixels of a bitmap.
QRect RedBox(const QImage& image)
{
    // A default QRect is null, and uniting it with another yields the other, so the first red
    // pixel starts the box. An image without red returns the null rectangle, of width 0.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST(VodHintInfo, HoldsAndDrawsAnSvgPicture)
{
    // The hint's picture takes SVG text, keeps it through Assign, and draws it red at its own
    // 16 x 16 and stretched to 40 x 24. The drawing is kept as an artifact to look at.
    TVodHintInfo source;
    TMemoryStream stream;
    stream.Write(RedSquareSvg.constData(), RedSquareSvg.size());
    source.Picture()->LoadFromStream(stream);
    TVodHintInfo hint;
    hint.Assign(&source);
    TGDIPPicture* picture = hint.Picture();
    ASSERT_FALSE(picture->Empty());
    EXPECT_EQ(picture->Width(), 16);
    EXPECT_EQ(picture->Height(), 16);

    TBitmap target;
    target.SetSize(80, 40);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(Rect(0, 0, 80, 40));
    target.Canvas()->Draw(4, 4, picture);
    target.Canvas()->StretchDraw(Rect(30, 8, 70, 32), picture);
    const QImage image = target.Image()->copy();

    // The crop spans x 0 to 27 and so holds just the unscaled drawing, which covers 4 to 19. The
    // tolerances allow for blended edge pixels that miss the red thresholds.
    const QRect natural = RedBox(image.copy(0, 0, 28, 40));
    EXPECT_NEAR(natural.left(), 4, 1);
    EXPECT_NEAR(natural.top(), 4, 1);
    EXPECT_NEAR(natural.width(), 16, 2);
    EXPECT_NEAR(natural.height(), 16, 2);
    // Coordinates in this crop start at x 28: the left edge at 30 is found at 2, and the
    // translation brings it back to 30.
    const QRect stretched = RedBox(image.copy(28, 0, 52, 40)).translated(28, 0);
    EXPECT_NEAR(stretched.left(), 30, 1);
    EXPECT_NEAR(stretched.top(), 8, 1);
    EXPECT_NEAR(stretched.width(), 40, 2);
    EXPECT_NEAR(stretched.height(), 24, 2);

    // The EXPECT checks above do not end the test, so the image is also saved when the geometry is
    // off.
    EXPECT_TRUE(image.save(ArtifactsFolder() + QStringLiteral("/svg-hint-picture.png"), "PNG"));
}
