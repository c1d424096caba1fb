// The status bar with real image lists: pictures drawn from them, repaints when a list
// changes, and references dropped when a list is freed first.
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Adds an 8 x 8 square of one colour to the list.
void AddSquare(TCustomImageList* list, TColor color)
{
    TBitmap b;
    b.SetSize(8, 8);
    b.Image()->fill(Rgb(color));
    list->Add(&b, nullptr);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct ImageListBarFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TVodOfficeStatusBar* bar = nullptr;
    TImageList* images = nullptr;

    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        bar = new TVodOfficeStatusBar(form.get());
        bar->SetParent(form.get());
        bar->SetHeight(25);
        images = new TImageList(form.get());
        images->SetWidth(8);
        images->SetHeight(8);
    }
    QImage Render()
    {
        form->show();
        return bar->grab().toImage();
    }
    // Lets posted paints run until one arrived or a short deadline passed.
    static bool PaintArrives(PaintCounter& counter)
    {
        QDeadlineTimer deadline(500);
        while (counter.paints == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return counter.paints > 0;
    }
};

} // namespace

TEST_F(ImageListBarFixture, ImagePanelDrawsFromTheListAndRepaintsWhenItChanges)
{
    AddSquare(images, 0x0000FF);
    bar->SetImages(images);
    TVodOfficeStatusPanel* p = bar->Panels()->Add();
    p->SetStyle(psImage);
    p->SetWidth(200);
    p->SetImageIndex(0);
    // The image sits at x 5..12 of the first panel.
    const int y = bar->Height() / 2;
    EXPECT_EQ(Render().pixel(8, y) & 0xFFFFFF, Rgb(0x0000FF) & 0xFFFFFF);
    p->SetEnabled(false);
    const int grey = (255 * 11) / 32; // red in grey
    EXPECT_EQ(Render().pixel(8, y) & 0xFFFFFF, qRgb(grey, grey, grey) & 0xFFFFFF);
    p->SetEnabled(true);

    Render();
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);
    images->Delete(0);
    AddSquare(images, 0x00FF00);
    EXPECT_TRUE(PaintArrives(counter));
    EXPECT_EQ(Render().pixel(8, y) & 0xFFFFFF, Rgb(0x00FF00) & 0xFFFFFF);

    // The disabled list too.
    auto* disabled = new TImageList(form.get());
    disabled->SetWidth(8);
    disabled->SetHeight(8);
    bar->SetDisabledImages(disabled);
    Render();
    QCoreApplication::processEvents();
    counter.paints = 0;
    AddSquare(disabled, 0xFF0000);
    EXPECT_TRUE(PaintArrives(counter));
    bar->removeEventFilter(&counter);
}

TEST_F(ImageListBarFixture, FreedListsAreDroppedByTheBarAndItsPanels)
{
    AddSquare(images, 0x0000FF);
    auto* disabled = new TImageList(form.get());
    auto* frames = new TImageList(form.get());
    AddSquare(frames, 0x00FF00);
    bar->SetImages(images);
    bar->SetDisabledImages(disabled);
    TVodOfficeStatusPanel* image = bar->Panels()->Add();
    image->SetStyle(psImage);
    image->SetImageIndex(0);
    TVodOfficeStatusPanel* animation = bar->Panels()->Add();
    animation->SetStyle(psAnimation);
    animation->SetAnimationImages(frames);
    animation->SetAnimated(true);
    Render();

    Free(images);
    Free(disabled);
    Free(frames);
    EXPECT_EQ(bar->Images(), nullptr);
    EXPECT_EQ(bar->DisabledImages(), nullptr);
    EXPECT_EQ(animation->AnimationImages(), nullptr);
    // Painting and animating go on without the lists.
    bar->Perform(WM_TIMER, 111, 0);
    image->SetEnabled(false);
    const QImage img = Render();
    EXPECT_FALSE(img.isNull());
}
