// Rich hint information: emptiness, copying, the picture's events, and its published
// properties through the registry and JSON persistence.
#include "ui/base/VodHintInfo.h"

#include "PictureTestSupport.h"
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodTypes_JSON.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace PictureTest;

TEST(VodHintInfo, EmptyUntilTitleOrNotes)
{
    TVodHintInfo info;
    EXPECT_TRUE(info.IsEmpty());
    info.Picture()->LoadFromStream(*StreamOf(Encode(Solid(2, 2, qRgb(1, 1, 1)), "PNG")));
    info.SetShowHelp(true);
    info.SetWideTitle("wide");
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
    info.Picture()->OnChange = [&events](TObject*) { events << "change"; };
    info.Picture()->OnClear = [&events](TObject*) { events << "clear"; };
    info.SetPicture(nullptr);
    EXPECT_EQ(events, QStringList({"change", "clear"}));
    EXPECT_TRUE(info.Picture()->Empty());

    // Setting notes copies the lines.
    TStringList lines;
    lines.Add("a");
    info.SetNotes(&lines);
    lines.Add("b");
    EXPECT_EQ(info.Notes()->Count(), 1);
}

TEST(VodHintInfo, PublishedPropertiesPersist)
{
    QStringList names;
    for (const TPropInfo* property : GetPropList("TVodHintInfo"))
        names << property->Name;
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
    EXPECT_EQ(saved.Bytes(), png);
}
