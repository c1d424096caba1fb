// The panel, the image with PNG pictures, and the scroll box; and a rendered demo form.
#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/rtl/Classes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The host has no parent, so it is a top-level window. Controls created with host.get() as owner
// go with it. Tests that put a control on the stack declare it after the host, so that it is
// destroyed first.
std::unique_ptr<TWinControl> MakeHost(int width = 400, int height = 300)
{
    auto host = std::make_unique<TWinControl>(nullptr);
    host->SetBounds(0, 0, width, height);
    host->show();
    return host;
}

// grab() paints the widget and its children on the spot, so a changed colour can be read without
// waiting for a paint event. The coordinates are the widget's own, which match the image's pixels
// at a device pixel ratio of 1.
QColor PixelOf(QWidget* widget, int x, int y)
{
    return widget->grab().toImage().pixelColor(x, y);
}

// System colours such as clBtnShadow have to be resolved to real RGB first. A COLORREF keeps red
// in its lowest byte, unlike Qt's QRgb, so the parts are taken out with the macros and not by a
// cast.
QColor QtColor(TColor color)
{
    const COLORREF rgb = ColorToColorRef(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// A 4 x 2 PNG: left half opaque red, right half transparent.
QByteArray SmallPng()
{
    QImage image(4, 2, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the right half must be cleared and not merely left
    // alone. The format has an alpha channel, which the transparency needs.
    image.fill(Qt::transparent);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 0));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to derive the format from, so it is named. PNG is lossless, which
    // lets the tests compare exact colours.
    image.save(&buffer, "PNG");
    return data;
}

// ---------------------------------------------------------------------------------------
// Panel
// ---------------------------------------------------------------------------------------

TEST(Panel, FillsWithItsColourAndRepaintsWhenItChanges)
{
    auto host = MakeHost();
    auto* lamp = new TPanel(host.get());
    lamp->SetParent(host.get());
    lamp->SetBounds(10, 10, 20, 20);
    lamp->SetColor(clRed);
    // The middle of the 20 x 20 panel, clear of the bevel, so this reads the fill alone.
    EXPECT_EQ(PixelOf(lamp, 10, 10), QColor(255, 0, 0));
    lamp->SetColor(clLime);
    EXPECT_EQ(PixelOf(lamp, 10, 10), QColor(0, 255, 0));
    // The raised bevel: light on the top-left, shadow on the bottom-right.
    EXPECT_EQ(PixelOf(lamp, 0, 0), QtColor(clBtnHighlight));
    // 19 is the last pixel of a 20 pixel side.
    EXPECT_EQ(PixelOf(lamp, 19, 19), QtColor(clBtnShadow));
}

TEST(Panel, BevelsAndBorderTakeTheirWidthFromTheEdge)
{
    struct TCase {
        const char* Name;
        TBevelCut Outer;
        TBevelCut Inner;
        int BevelWidth;
        TBorderStyle Border;
        // Colours from the edge inwards along the top-left diagonal.
        std::vector<TColor> Edge;
    };
    // The last colour of each Edge is the fill, so the number of entries less one is the width of
    // the whole edge. For "lowered 2", pixels 0 and 1 are shadow and pixel 2 is already yellow.
    // New cases must keep to this, because the client rectangle is checked against it below.
    const TCase cases[] = {
        {"none", bvNone, bvNone, 1, bsNone, {clYellow}},
        {"raised", bvRaised, bvNone, 1, bsNone, {clBtnHighlight, clYellow}},
        {"lowered 2", bvLowered, bvNone, 2, bsNone, {clBtnShadow, clBtnShadow, clYellow}},
        {"raised and lowered", bvRaised, bvLowered, 1, bsNone, {clBtnHighlight, clBtnShadow, clYellow}},
        {"single border", bvNone, bvNone, 1, bsSingle, {clWindowFrame, clYellow}},
    };
    auto host = MakeHost();
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TPanel panel(nullptr);
        panel.SetParent(host.get());
        panel.SetBounds(0, 0, 30, 30);
        panel.SetColor(clYellow);
        panel.SetBevelOuter(test.Outer);
        panel.SetBevelInner(test.Inner);
        panel.SetBevelWidth(test.BevelWidth);
        panel.SetBorderStyle(test.Border);
        const QImage image = panel.grab().toImage();
        // Pixel (i, i) lies on the top and the left side alike, so one walk covers the edge from
        // outside in. With at most three steps in a 30 pixel panel it stays clear of the
        // bottom-right colours.
        for (int i = 0; i < int(test.Edge.size()); ++i)
            EXPECT_EQ(image.pixelColor(i, i), QtColor(test.Edge[size_t(i)])) << "at " << i;
        // Aligned children share what is inside.
        TRect inside = panel.ClientRect();
        // Shrinks the rectangle in place. With a raised and a lowered bevel of width 1, Left moves
        // from 0 to 2, one pixel for each bevel.
        panel.AdjustClientRect(inside);
        EXPECT_EQ(inside.Left, int(test.Edge.size()) - 1);
        // Takes the panel off the host before it goes out of scope, so that the next case starts
        // on an empty host.
        panel.SetParent(nullptr);
    }
}

TEST(Panel, CaptionIsDrawnWhereAlignmentPutsIt)
{
    auto host = MakeHost();
    auto* panel = new TPanel(host.get());
    panel->SetParent(host.get());
    panel->SetBounds(0, 0, 200, 30);
    panel->SetColor(clWhite);
    panel->Font()->SetColor(clBlack);
    panel->SetCaption("Connected");
    // Dark pixels of the text, by thirds of the width.
    auto inkIn = [&](int third) {
        // A third is 66 pixels of the 200. The two pixel margins keep the bevel, which may be dark
        // itself, out of the count: third 0 covers x 2 to 63, third 1 covers 68 to 129 and third 2
        // covers 134 to 195.
        const QImage image = panel->grab().toImage();
        int ink = 0;
        for (int y = 2; y < 28; ++y)
            for (int x = third * 66 + 2; x < third * 66 + 64; ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    ++ink;
        return ink;
    };
    // No alignment has been set yet, so this checks the default. Only the middle is tested, as the
    // outer thirds may hold ink too, depending on the font's width.
    EXPECT_GT(inkIn(1), 0);
    panel->SetAlignment(taLeftJustify);
    EXPECT_GT(inkIn(0), 0);
    EXPECT_EQ(inkIn(2), 0);
    panel->SetAlignment(taRightJustify);
    EXPECT_GT(inkIn(2), 0);
    EXPECT_EQ(inkIn(0), 0);
}

// ---------------------------------------------------------------------------------------
// Image
// ---------------------------------------------------------------------------------------

TEST(Image, ShowsAPngLoadedFromAFileOrAStream)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("lamp.png");
    {
        // The inner block closes the file, which flushes the written bytes before the picture
        // reads it by path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SmallPng());
    }
    auto host = MakeHost();
    // A colour that the picture lacks, so that a transparent pixel can be told from a painted one.
    host->SetColor(clBlue);
    auto* image = new TImage(host.get());
    image->SetParent(host.get());
    image->SetBounds(0, 0, 40, 20);
    image->Picture()->LoadFromFile(path);
    EXPECT_EQ(image->Picture()->Graphic()->ClassName(), "TPngImage");
    EXPECT_EQ(image->Picture()->Width(), 4);
    // Grabs the host and not the image, since what matters is how the two look on top of each
    // other. The picture is unstretched at the top left, so x 0 and 1 are red and x 2 and 3 are
    // transparent.
    const QImage shown = host->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(255, 0, 0));
    // The transparent half and the area beside the picture show the parent.
    EXPECT_EQ(shown.pixelColor(3, 1), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(20, 10), QColor(0, 0, 255));

    TMemoryStream stream;
    stream.WriteBuffer(SmallPng());
    // Writing leaves the position at the end of the stream, so it must go back to 0 or the load
    // would find nothing to read.
    stream.SetPosition(0);
    image->SetStretch(true);
    image->Picture()->LoadFromStream(stream);
    // 4 x 2 becomes 40 x 20, ten times as large, so red covers x 0 to 19. The points at 15 and 30
    // lie well away from that border, where smoothing could mix the colours.
    const QImage stretched = host->grab().toImage();
    EXPECT_EQ(stretched.pixelColor(15, 15), QColor(255, 0, 0)); // left half of 40 wide
    EXPECT_EQ(stretched.pixelColor(30, 15), QColor(0, 0, 255));

    // Embedded resources load by their ":/" names (here one of Qt's own); a missing one is
    // a file error.
    const QString embedded = QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-apply-16.png");
    // The icon belongs to Qt, so its presence is checked first. Otherwise a Qt without it would
    // look like a fault in the loading.
    ASSERT_TRUE(QFile::exists(embedded));
    image->Picture()->LoadFromFile(embedded);
    // Compared with what QImage reads from the same resource, so the test does not depend on the
    // icon's size.
    EXPECT_EQ(QSize(image->Picture()->Width(), image->Picture()->Height()), QImage(embedded).size());
    EXPECT_THROW(image->Picture()->LoadFromFile(":/no/such.png"), EFOpenError);

    TMemoryStream garbage;
    // Eight bytes of valid PNG signature and ten of text, hence 18. The data looks like a PNG at
    // the start and fails only when its content is decoded.
    garbage.WriteBuffer(QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
    garbage.SetPosition(0);
    TPngImage png;
    EXPECT_THROW(png.LoadFromStream(garbage), EInvalidGraphic);
    // The failed load must leave no half-read picture behind.
    EXPECT_TRUE(png.Empty());
}

TEST(Image, PlacesThePictureByStretchProportionalAndCenter)
{
    struct TCase {
        const char* Name;
        bool Stretch;
        bool Proportional;
        bool Center;
        TRect Expected; // picture 4 x 2 in a 40 x 40 client area
    };
    // Centring halves the free space: (40 - 4) / 2 = 18 and (40 - 2) / 2 = 19. Stretching
    // proportionally takes the smaller of 40 / 4 and 40 / 2, so 10, which gives 40 x 20; centring
    // that adds (40 - 20) / 2 = 10 at the top.
    const TCase cases[] = {
        {"plain", false, false, false, Rect(0, 0, 4, 2)},
        {"centred", false, false, true, Rect(18, 19, 22, 21)},
        {"stretched", true, false, false, Rect(0, 0, 40, 40)},
        {"proportional fits, not enlarged", false, true, false, Rect(0, 0, 4, 2)},
        {"stretched proportionally", true, true, false, Rect(0, 0, 40, 20)},
        {"stretched proportionally, centred", true, true, true, Rect(0, 10, 40, 30)},
    };
    TImage image(nullptr);
    image.SetBounds(0, 0, 40, 40);
    TMemoryStream stream;
    stream.WriteBuffer(SmallPng());
    stream.SetPosition(0);
    image.Picture()->LoadFromStream(stream);
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // One image serves all the cases, so each sets all three flags and nothing carries over
        // from the case before.
        image.SetStretch(test.Stretch);
        image.SetProportional(test.Proportional);
        image.SetCenter(test.Center);
        const TRect rect = image.DestRect();
        // The QRect is built from width and height because its own right and bottom are inclusive,
        // while those of TRect lie one past the end.
        EXPECT_EQ(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                  QRect(test.Expected.Left, test.Expected.Top, test.Expected.Width(), test.Expected.Height()));
    }
    // The last case left all three flags on, and the control still takes the picture's own 4 x 2
    // and not a stretched size.
    image.SetAutoSize(true);
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Height(), 2);
}

// ---------------------------------------------------------------------------------------
// Scroll box
// ---------------------------------------------------------------------------------------

TEST(ScrollBox, ReachesAChildFarBelow)
{
    auto host = MakeHost();
    auto* box = new TScrollBox(host.get());
    box->SetParent(host.get());
    box->SetBounds(0, 0, 150, 200);
    auto* tall = new TPanel(host.get());
    tall->SetParent(box);
    tall->SetBounds(0, 0, 100, 2000);
    QApplication::processEvents();
    // The sunken edge takes two pixels on each side.
    const int visible = 200 - 2 * 2;
    // Range is the full extent of the content, not the largest position, which is smaller by the
    // visible height.
    EXPECT_EQ(box->VertScrollBar()->Range(), 2000);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(tall->Top(), 0);
    box->VertScrollBar()->SetPosition(1800);
    EXPECT_EQ(box->VertScrollBar()->Position(), 1800);
    // Row 1800 of the child now sits directly under the two pixel edge.
    EXPECT_EQ(tall->mapTo(box, QPoint(0, 1800)).y(), 2);
    box->VertScrollBar()->SetPosition(5000);
    // A position past the end is clamped to 2000 - 196 = 1804. Row 1999 then lies at 1999 - 1804 +
    // 2 = 197, the last row above the lower edge.
    EXPECT_EQ(box->VertScrollBar()->Position(), 2000 - visible);
    // The child's bottom row is the last visible row of the box.
    EXPECT_EQ(tall->mapTo(box, QPoint(0, 1999)).y(), 2 + visible - 1);
    box->VertScrollBar()->SetPosition(-5);
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
}

TEST(ScrollBox, ScrollBarsFollowTheChildren)
{
    auto host = MakeHost();
    TScrollBox box(nullptr);
    box.SetParent(host.get());
    box.SetBounds(0, 0, 200, 100);
    // Created without an owner, so that the test can delete it by hand further down.
    auto* child = new TPanel(nullptr);
    child->SetParent(&box);
    child->SetBounds(10, 10, 50, 50);
    // The child ends at 60 in both directions and the inside is 196 x 96, so neither bar is
    // needed.
    EXPECT_FALSE(box.VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box.HorzScrollBar()->IsScrollBarVisible());
    child->SetLeft(400);
    // The child's right edge, 400 + 50.
    EXPECT_EQ(box.HorzScrollBar()->Range(), 450);
    EXPECT_TRUE(box.HorzScrollBar()->IsScrollBarVisible());
    // The user drags the bar: the content moves.
    box.findChildren<QScrollBar*>().front()->setValue(100);
    // Moving the Qt bar must carry over to the control's own position. This also confirms that the
    // first bar found was the horizontal one.
    EXPECT_EQ(box.HorzScrollBar()->Position(), 100);
    EXPECT_EQ(child->mapTo(&box, QPoint(0, 0)).x(), 2 + 400 - 100);
    delete child;
    // With the last child gone the range falls to 0, and the position, 100 until now, must return
    // with it, or a later child would appear shifted.
    EXPECT_EQ(box.HorzScrollBar()->Range(), 0);
    EXPECT_FALSE(box.HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(box.HorzScrollBar()->Position(), 0);
}

TEST(ScrollBox, ScrollInViewBringsAChildIntoSight)
{
    auto host = MakeHost();
    TScrollBox box(nullptr);
    box.SetParent(host.get());
    // Without the border no edge has to be taken off in the sums below.
    box.SetBorderStyle(bsNone);
    box.SetBounds(0, 0, 100, 100);
    auto* near = new TPanel(nullptr);
    near->SetParent(&box);
    near->SetBounds(0, 0, 50, 20);
    auto* far = new TPanel(nullptr);
    far->SetParent(&box);
    far->SetBounds(0, 500, 50, 20);
    box.ScrollInView(far);
    // Scrolls only as far as needed: the child's bottom, 500 + 20, meets the bottom of the
    // viewport. The height is asked for and not assumed, because a scroll bar may take part of it.
    EXPECT_EQ(box.VertScrollBar()->Position(), 520 - box.ViewportRect().Height());
    box.ScrollInView(near);
    EXPECT_EQ(box.VertScrollBar()->Position(), 0);
}

TEST(ExtCtrlsRegistry, PublishedPropertiesSetByName)
{
    TPanel panel(nullptr);
    // Enumerated values are given by the name of the constant, while the colour below goes in as a
    // plain number.
    SetPropValue(&panel, "BevelOuter", "bvLowered");
    SetPropValue(&panel, "Color", int(clRed));
    SetPropValue(&panel, "Caption", "On");
    EXPECT_EQ(panel.BevelOuter(), bvLowered);
    EXPECT_EQ(panel.Color(), clRed);
    EXPECT_EQ(panel.Caption(), "On");
    TImage image(nullptr);
    SetPropValue(&image, "Stretch", true);
    EXPECT_TRUE(image.Stretch());
    TScrollBox box(nullptr);
    SetPropValue(&box, "BorderStyle", "bsNone");
    EXPECT_EQ(box.BorderStyle(), bsNone);
}

// Renders a form with every control into a PNG for a person to look at, when
// WIRELOOK_SCREENSHOT_DIR names a folder.
TEST(Demo, RendersAFormWithEveryControl)
{
    auto host = MakeHost(520, 360);
    host->SetColor(clBtnFace);
    auto* pages = new TPageControl(host.get());
    pages->SetParent(host.get());
    pages->SetBounds(8, 8, 300, 200);
    auto* logSheet = new TTabSheet(host.get());
    logSheet->SetCaption("Log");
    logSheet->SetPageControl(pages);
    auto* portsSheet = new TTabSheet(host.get());
    portsSheet->SetCaption("Ports");
    portsSheet->SetPageControl(pages);
    auto* rich = new TRichEdit(host.get());
    rich->SetParent(logSheet);
    rich->SetAlign(alClient);
    auto append = [&](TColor color, TFontStyles style, const QString& text) {
        // The caret goes to the end first, or the new text would land wherever the last selection
        // was. The attributes are set while nothing is selected, so they apply to the text
        // inserted next and must come before SetSelText.
        rich->SetSelStart(rich->GetTextLen());
        rich->SelAttributes()->SetColor(color);
        rich->SelAttributes()->SetSize(10);
        rich->SelAttributes()->SetStyle(style);
        rich->SetSelText(text);
    };
    append(clBlack, 0, "Opening /dev/ttyUSB0\r\n");
    append(clGreen, FontStyleBit(fsBold), "Connected\r\n");
    append(clRed, FontStyleBit(fsBold), "Timeout");
    auto* list = new TListView(host.get());
    list->SetParent(host.get());
    list->SetBounds(316, 8, 196, 120);
    list->SetViewStyle(vsReport);
    list->SetRowSelect(true);
    for (const char* caption : {"Port", "Device"})
        list->Columns()->Add()->SetCaption(caption);
    for (const char* port : {"/dev/ttyUSB0", "/dev/ttyACM0"}) {
        TListItem* item = list->Items()->Add();
        item->SetCaption(port);
        item->SubItems()->Add("FT232R");
    }
    list->SetItemIndex(0);
    auto* lamp = new TPanel(host.get());
    lamp->SetParent(host.get());
    lamp->SetBounds(316, 136, 24, 24);
    lamp->SetColor(clLime);
    auto* status = new TPanel(host.get());
    status->SetParent(host.get());
    status->SetBounds(348, 136, 164, 24);
    status->SetBevelOuter(bvLowered);
    status->SetCaption("Connected");
    auto* image = new TImage(host.get());
    image->SetParent(host.get());
    image->SetBounds(316, 168, 64, 40);
    image->SetStretch(true);
    TMemoryStream stream;
    stream.WriteBuffer(SmallPng());
    stream.SetPosition(0);
    image->Picture()->LoadFromStream(stream);
    auto* box = new TScrollBox(host.get());
    box->SetParent(host.get());
    box->SetBounds(8, 216, 300, 136);
    box->SetColor(clWindow);
    for (int row = 0; row < 8; ++row) {
        auto* line = new TPanel(host.get());
        line->SetParent(box);
        // The rows are 30 apart, so the eighth ends at 4 + 7 * 30 + 26 = 240. That is more than
        // the 136 high box can show, and position 40 is within reach.
        line->SetBounds(4, 4 + row * 30, 260, 26);
        line->SetCaption(QStringLiteral("Row %1").arg(row));
    }
    box->VertScrollBar()->SetPosition(40);
    QApplication::processEvents();
    const QImage picture = host->grab().toImage();
    // The centre of the 24 x 24 lamp. This check runs with or without a folder, so the form is
    // rendered on every run.
    EXPECT_EQ(picture.pixelColor(316 + 12, 136 + 12), QColor(0, 255, 0));
    const QByteArray folder = qgetenv("WIRELOOK_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        // QImage::save creates no folders and returns false when it cannot write, so a folder that
        // does not exist fails the test.
        EXPECT_TRUE(picture.save(QDir(QString::fromLocal8Bit(folder)).filePath("controls-demo.png")));
    }
}

} // namespace
