// Styled buttons whose Picture is SVG text: the glyph is drawn by the SVG engine where the
// glyph goes. The shots are kept as artifacts for a person to look at.
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include "support/Artifacts.h"

namespace {

const QByteArray RedSquare = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
                             "<rect width='16' height='16' fill='#ff0000'/></svg>";


std::unique_ptr<TGDIPPicture> SvgPicture()
{
    auto picture = std::make_unique<TGDIPPicture>();
    TMemoryStream stream;
    stream.Write(RedSquare.constData(), RedSquare.size());
    picture->LoadFromStream(stream);
    return picture;
}

bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// The box of the red pixels of an image.
QRect RedBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsRed(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

void Keep(const QImage& image, const QString& name)
{
    const QString folder = ArtifactsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + "/" + name, "PNG"));
}

template <typename Button>
QImage Shot(const QString& name)
{
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 220, 80);
    auto* button = new Button(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 10, 148, 32);
    button->SetPicture(SvgPicture().get());
    form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    button->Repaint();
    const QImage image = form->grab().toImage().copy(10, 10, 148, 32);
    Keep(image, name);
    return image;
}

} // namespace

TEST(SVGPictureButtons, GlowButtonShowsTheSvgGlyph)
{
    const QRect box = RedBox(Shot<TVodGlowButton>("svg-glow-button.png"));
    ASSERT_FALSE(box.isEmpty());
    // A 16 x 16 glyph, anti-aliased edges within 2 pixels.
    EXPECT_NEAR(box.width(), 16, 2);
    EXPECT_NEAR(box.height(), 16, 2);
}

TEST(SVGPictureButtons, GlassButtonShowsTheSvgGlyph)
{
    const QRect box = RedBox(Shot<TVodGlassButton>("svg-glass-button.png"));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.width(), 16, 2);
    EXPECT_NEAR(box.height(), 16, 2);
}
