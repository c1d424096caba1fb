// The glow button's image-list glyphs (normal, hot and disabled lists), its hold on the
// lists, and the caption drawn without anti-aliasing through DrawText.
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/base/VodGDIP.h"
#include "ui/controls/VodGlowButton.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool Near(QRgb pixel, TColor colour, int tolerance)
{
    return std::abs(qRed(pixel) - int(colour & 0xFF)) <= tolerance &&
           std::abs(qGreen(pixel) - int((colour >> 8) & 0xFF)) <= tolerance &&
           std::abs(qBlue(pixel) - int((colour >> 16) & 0xFF)) <= tolerance;
}

// The grey a disabled list draws a colour in.
TColor GreyOf(TColor c)
{
    const int g = ((c & 0xFF) * 11 + ((c >> 8) & 0xFF) * 16 + ((c >> 16) & 0xFF) * 5) / 32;
    return TColor(g | (g << 8) | (g << 16));
}

// A list of one solid 16 x 16 picture.
TImageList* SolidList(TComponent* owner, TColor colour)
{
    auto* list = new TImageList(owner);
    TBitmap b;
    b.SetSize(16, 16);
    b.Image()->fill(Rgb(colour));
    list->Add(&b, nullptr);
    return list;
}

class CountingButton : public TVodGlowButton {
public:
    explicit CountingButton(TComponent* owner) : TVodGlowButton(owner) {}
    int Paints = 0;
    void Paint() override
    {
        ++Paints;
        TVodGlowButton::Paint();
    }
};

struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 220, 80);
        Button = new CountingButton(Form);
        Button->SetParent(Form);
        Button->SetBounds(10, 10, 148, 32);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    QImage Shown() const
    {
        Button->Repaint();
        return Form->grab().toImage().copy(10, 10, 148, 32);
    }
    // Lets posted paints run until one arrived after the count before, or a short deadline.
    bool PaintArrives(int before)
    {
        QDeadlineTimer deadline(500);
        while (Button->Paints == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Button->Paints > before;
    }
    TForm* Form;
    CountingButton* Button;
};

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

} // namespace

TEST(GlowButtonImages, ListByStateCentredWithoutCaption)
{
    Fixture f;
    TImageList* normal = SolidList(f.Form, Red);
    TImageList* hot = SolidList(f.Form, Green);
    TImageList* disabled = SolidList(f.Form, Blue);
    f.Button->SetImages(normal);
    // No picture yet: the index picks it.
    EXPECT_FALSE(Near(f.Shown().pixel(74, 16), Red, 60));
    f.Button->SetImageIndex(0);

    struct Case {
        const char* name;
        bool enabled, hovered, withHotList, withDisabledList;
        TColor expected;
    } cases[] = {
        {"normal", true, false, true, true, Red},
        {"hot without hot list", true, true, false, false, Red},
        {"hot", true, true, true, false, Green},
        {"disabled, own list greyed", false, false, true, false, GreyOf(Red)},
        {"disabled list in full colour", false, false, true, true, Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.Button->SetHotImages(c.withHotList ? hot : nullptr);
        f.Button->SetDisabledImages(c.withDisabledList ? disabled : nullptr);
        f.Button->SetEnabled(c.enabled);
        if (c.hovered)
            f.Button->Perform(CM_MOUSEENTER, 0, 0);
        const QImage img = f.Shown();
        // 148 x 32: the 16 x 16 glyph is centred at (66..81, 8..23).
        EXPECT_TRUE(Near(img.pixel(66, 8), c.expected, 4));
        EXPECT_TRUE(Near(img.pixel(81, 23), c.expected, 4));
        EXPECT_FALSE(Near(img.pixel(65, 16), c.expected, 4));
        EXPECT_FALSE(Near(img.pixel(82, 16), c.expected, 4));
        if (c.hovered)
            f.Button->Perform(CM_MOUSELEAVE, 0, 0);
    }
}

// A parent standing in for the quick access toolbar: the button knows it by class name only.
class QuickAccessStandIn : public TCustomControl {
    WL_CLASS(TVodQuickAccessToolBar, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};
class OtherParent : public TCustomControl {
    WL_CLASS(TVodToolBarStandIn, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};

TEST(GlowButtonImages, OnAQuickAccessToolBarUnderTabGlassAndScenicTheListGlyphGoesThroughGdiPlus)
{
    Fixture f;
    auto* qat = new QuickAccessStandIn(f.Form);
    qat->SetParent(f.Form);
    qat->SetBounds(0, 0, 220, 80);
    auto* other = new OtherParent(f.Form);
    other->SetParent(f.Form);
    other->SetBounds(0, 0, 220, 80);
    f.Button->SetImages(SolidList(f.Form, Red));
    f.Button->SetImageIndex(0);
    f.Button->SetEnabled(false);

    // The entry is drawn as its icon: full colour even on a disabled button.
    struct Case {
        const char* name;
        TWinControl* parent;
        bool tabGlass, scenic;
        TColor expected;
    } cases[] = {
        {"quick access, both flags", qat, true, true, Red},
        {"quick access, tab glass only", qat, true, false, GreyOf(Red)},
        {"quick access, scenic only", qat, false, true, GreyOf(Red)},
        {"other parent, both flags", other, true, true, GreyOf(Red)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other->SetVisible(c.parent == other);
        qat->SetVisible(c.parent == qat);
        f.Button->SetParent(c.parent);
        SetGlobalTabGlass(c.tabGlass);
        SetGlobalScenicRibbon(c.scenic);
        const QImage img = f.Shown();
        EXPECT_TRUE(Near(img.pixel(66, 8), c.expected, 4)) << std::hex << img.pixel(66, 8);
        EXPECT_TRUE(Near(img.pixel(81, 23), c.expected, 4));
        EXPECT_FALSE(Near(img.pixel(65, 16), c.expected, 4));
    }

    // The entry's alpha is kept: a half-transparent glyph blends as the ordinary path does.
    auto* half = new TImageList(f.Form);
    TBitmap b;
    b.SetSize(16, 16);
    b.Image()->fill(qRgba(255, 0, 0, 128));
    half->Add(&b, nullptr);
    f.Button->SetImages(half);
    f.Button->SetEnabled(true);
    f.Button->SetParent(qat);
    SetGlobalTabGlass(false);
    const QRgb ordinary = f.Shown().pixel(74, 16);
    SetGlobalTabGlass(true);
    const QRgb throughGdiPlus = f.Shown().pixel(74, 16);
    SetGlobalTabGlass(false);
    SetGlobalScenicRibbon(false);
    EXPECT_LE(std::abs(qRed(ordinary) - qRed(throughGdiPlus)), 3) << std::hex << ordinary << " " << throughGdiPlus;
    EXPECT_LE(std::abs(qGreen(ordinary) - qGreen(throughGdiPlus)), 3);
    EXPECT_LE(std::abs(qBlue(ordinary) - qBlue(throughGdiPlus)), 3);
    EXPECT_FALSE(Near(throughGdiPlus, Red, 20));
}

// The bounds of the caption's dark pixels below y0, inside the button's border.
QRect DarkPixels(const QImage& img, int y0)
{
    QRect found;
    for (int y = y0; y < img.height() - 3; ++y)
        for (int x = 3; x < img.width() - 3; ++x)
            if (qGray(img.pixel(x, y)) < 100)
                found |= QRect(x, y, 1, 1);
    return found;
}

TEST(GlowButtonImages, AWrappingCaptionUnderItsGlyphKeepsTheButtonsWidth)
{
    // The glyph above the caption takes no room beside it: a word that fits the button stays
    // whole on one line, centred under the glyph.
    Fixture f;
    auto* list = new TImageList(f.Form);
    list->SetWidth(32);
    list->SetHeight(32);
    TBitmap b;
    b.SetSize(32, 32);
    b.Image()->fill(Rgb(Red));
    list->Add(&b, nullptr);
    f.Button->SetImages(list);
    f.Button->SetImageIndex(0);
    f.Button->SetLayout(blGlyphTop);
    f.Button->SetWordWrap(true);
    f.Button->SetCaption(QStringLiteral("Clipboard"));
    f.Button->SetBounds(10, 10, 72, 72);
    f.Button->Repaint();
    const QImage img = f.Form->grab().toImage().copy(10, 10, 72, 72);
    const QRect text = DarkPixels(img, 40);
    ASSERT_FALSE(text.isEmpty());
    // One line of the default font, not two.
    EXPECT_LE(text.height(), 14) << text.top() << ".." << text.bottom();
    EXPECT_LE(std::abs((text.left() + text.right()) / 2 - 36), 3) << text.left() << ".." << text.right();
}

TEST(GlowButtonImages, ListsAreFollowedAndDroppedWhenFreed)
{
    Fixture f;
    TImageList* normal = SolidList(f.Form, Red);
    TImageList* hot = SolidList(f.Form, Green);
    TImageList* disabled = SolidList(f.Form, Blue);
    f.Button->SetImages(normal);
    f.Button->SetHotImages(hot);
    f.Button->SetDisabledImages(disabled);
    f.Button->SetImageIndex(0);
    f.Shown();
    QCoreApplication::processEvents();

    // A change of any list repaints the button.
    for (TImageList* list : {normal, hot, disabled}) {
        const int before = f.Button->Paints;
        TBitmap b;
        b.SetSize(16, 16);
        list->Add(&b, nullptr);
        EXPECT_TRUE(f.PaintArrives(before));
    }

    Free(hot);
    Free(disabled);
    EXPECT_EQ(f.Button->HotImages(), nullptr);
    EXPECT_EQ(f.Button->DisabledImages(), nullptr);
    EXPECT_EQ(f.Button->Images(), normal);
    Free(normal);
    EXPECT_EQ(f.Button->Images(), nullptr);
    f.Button->SetEnabled(false);
    f.Button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_FALSE(f.Shown().isNull());
}

TEST(GlowButtonImages, AutoSizeCountsTheListGlyph)
{
    Fixture f;
    f.Button->SetCaption("Go");
    f.Button->SetAutoSize(true);
    const int withoutGlyph = f.Button->Width();
    TImageList* list = SolidList(f.Form, Red);
    list->SetWidth(20);
    list->SetHeight(20);
    f.Button->SetImages(list);
    f.Button->SetImageIndex(0);
    // The glyph (20 wide plus Spacing 2) widens the button, even before it holds a picture.
    EXPECT_EQ(f.Button->Width(), withoutGlyph + 20 + 2);
}

TEST(GlowButtonImages, PlainTextPathPlacesGlyphAndGreysDisabledCaption)
{
    Fixture f;
    f.Button->SetAntiAlias(aaNone);
    f.Button->SetCaption("Program");
    f.Button->SetImages(SolidList(f.Form, Red));
    f.Button->SetImageIndex(0);
    // The GDI+ look would use this colour for a disabled caption; DrawText uses grey.
    f.Button->Appearance()->SetTextColorDisabled(Blue);

    // Reference: the caption's width as DrawText measures it in the button's font.
    TBitmap probe;
    probe.SetSize(10, 10);
    probe.Canvas()->Font()->Assign(f.Button->Font());
    TRect calc{0, 0, 148, 0};
    DrawText(probe.Canvas()->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), "Program", -1, &calc,
             DT_CALCRECT | DT_HIDEPREFIX | DT_WORDBREAK);
    const int textWidth = calc.Right - calc.Left;
    ASSERT_GT(textWidth, 10);
    // Glyph left: (R - text right - (16 + Spacing)) div 2 - 2; vertically centred.
    const int gx = (148 - textWidth - 18) / 2 - 2;

    QImage img = f.Shown();
    EXPECT_TRUE(Near(img.pixel(gx, 8), Red, 4));
    EXPECT_TRUE(Near(img.pixel(gx + 15, 23), Red, 4));
    EXPECT_FALSE(Near(img.pixel(gx - 1, 16), Red, 4));
    EXPECT_FALSE(Near(img.pixel(gx + 16, 16), Red, 4));

    // The caption is drawn right of the glyph, in the text box from x 20 on.
    auto inkIn = [&](const QImage& image, auto test) {
        int count = 0;
        for (int x = 20; x < 146; ++x)
            for (int y = 4; y < 28; ++y)
                if (test(image.pixel(x, y)))
                    ++count;
        return count;
    };
    EXPECT_GT(inkIn(img, [](QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) < 200; }), 20);

    f.Button->SetEnabled(false);
    img = f.Shown();
    EXPECT_GT(inkIn(img, [](QRgb p) { return Near(p, 0x808080, 16); }), 20);
    EXPECT_EQ(inkIn(img, [](QRgb p) { return Near(p, Blue, 60); }), 0);
    // The disabled glyph is the list's picture greyed.
    EXPECT_TRUE(Near(img.pixel(gx + 8, 16), GreyOf(Red), 4));
}

TEST(GlowButtonImages, PlainTextPathMeasuresForAutoSize)
{
    Fixture f;
    f.Button->SetAntiAlias(aaNone);
    f.Button->SetCaption("Go");
    f.Button->SetAutoSize(true);
    const int shortWidth = f.Button->Width();
    const int height = f.Button->Height();
    EXPECT_GT(height, 10);
    EXPECT_LT(height, 40);
    f.Button->SetCaption("Go a long way further");
    f.Button->DoAutoSize();
    EXPECT_GT(f.Button->Width(), shortWidth + 40);
    EXPECT_EQ(f.Button->Height(), height);
}

TEST(GlowButtonImages, ListPropertiesAreRegistered)
{
    RegisterVodGlowButtonClasses();
    Fixture f;
    TImageList* list = SolidList(f.Form, Red);
    for (const char* name : {"Images", "HotImages", "DisabledImages"}) {
        SCOPED_TRACE(name);
        SetPropValue(f.Button, QString::fromLatin1(name), QVariant::fromValue<TObject*>(list));
        EXPECT_EQ(GetPropValue(f.Button, QString::fromLatin1(name)).value<TObject*>(), list);
    }
    EXPECT_EQ(f.Button->HotImages(), list);
    SetPropValue(f.Button, "Images", QVariant::fromValue<TObject*>(nullptr));
    EXPECT_EQ(f.Button->Images(), nullptr);
}
