// Painting through the back buffer: what is grabbed is what Paint drew, GDI and GDI+ share
// the pixels in drawing order, GDI+ stays inside the control, transparency and the
// parent's background, a partial paint keeping the rest of the buffer, synchronous repaint,
// and paint failures.
#include "platform/core/Application.h"
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

QRgb Opaque(TColor color)
{
    const COLORREF ref = ColorToColorRef(color);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

// A custom control whose Paint runs the given drawing.
class PaintedControl : public TCustomControl {
public:
    explicit PaintedControl(TComponent* owner) : TCustomControl(owner) {}
    std::function<void(PaintedControl*)> Drawing;
    bool EraseBackground = true;
    int Paints = 0;
    void Paint() override
    {
        ++Paints;
        if (Drawing)
            Drawing(this);
    }
    void WMEraseBkgnd(TMessage& message) override
    {
        if (EraseBackground) {
            TCustomControl::WMEraseBkgnd(message);
        } else {
            message.Result = 1;
        }
    }
};

class PaintedGraphic : public TGraphicControl {
public:
    explicit PaintedGraphic(TComponent* owner) : TGraphicControl(owner) {}
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(Rect(0, 0, 5, 5));
    }
};

// Fills a rectangle with GDI+ through a graphics made from the canvas's DC.
void FillWithGdiPlus(TCanvas* canvas, GdiPlus::ARGB color, float x, float y, float width, float height,
                     bool resetClip = false)
{
    using namespace GdiPlus;
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(SurfaceOf(canvas->Handle()), &graphics), Ok);
    if (resetClip) {
        ASSERT_EQ(ResetClip(graphics), Ok);
    }
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(color, &brush), Ok);
    EXPECT_EQ(FillRectangle(graphics, brush, x, y, width, height), Ok);
    GdipDeleteBrush(brush);
    DeleteGraphics(graphics);
}

struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 120, 80);
        Form->SetColor(clWhite);
    }
    ~Fixture() { Free(Form); }
    template <class T>
    T* Add(int left, int top, int width, int height)
    {
        auto* control = new T(Form);
        control->SetParent(Form);
        control->SetBounds(left, top, width, height);
        return control;
    }
    void Show()
    {
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    TForm* Form;
};

TEST(ControlPaint, GrabbedPixelsAreTheBackBuffer)
{
    Fixture fixture;
    auto* control = fixture.Add<PaintedControl>(10, 10, 20, 12);
    control->Drawing = [](PaintedControl* self) {
        self->Canvas()->Brush()->SetColor(clRed);
        self->Canvas()->FillRect(Rect(2, 2, 8, 8));
        self->Canvas()->Pen()->SetColor(clNavy);
        self->Canvas()->MoveTo(0, 10);
        self->Canvas()->LineTo(20, 10);
    };
    fixture.Show();
    const QImage grabbed = control->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage& buffer = control->BackBuffer();
    ASSERT_EQ(buffer.size(), QSize(20, 12));
    EXPECT_EQ(grabbed, buffer);
    EXPECT_EQ(control->Color(), clWhite); // ParentColor: the form's
    EXPECT_EQ(buffer.pixel(0, 0), Opaque(clWhite)); // the erased background: the control's Color
    EXPECT_EQ(buffer.pixel(2, 2), Opaque(clRed));
    EXPECT_EQ(buffer.pixel(8, 8), Opaque(clWhite));
    EXPECT_EQ(buffer.pixel(19, 10), Opaque(clNavy));
}

TEST(ControlPaint, GraphicControlsAreTransparentWhereTheyPaintNothing)
{
    Fixture fixture;
    auto* graphic = fixture.Add<PaintedGraphic>(40, 20, 10, 10);
    fixture.Show();
    graphic->Repaint();
    EXPECT_EQ(graphic->BackBuffer().pixel(2, 2), Opaque(clBlue));
    EXPECT_EQ(qAlpha(graphic->BackBuffer().pixel(7, 7)), 0);
    const QImage form = fixture.Form->grab().toImage();
    EXPECT_EQ(form.pixel(41, 21), Opaque(clBlue));
    EXPECT_EQ(form.pixel(47, 27), Opaque(clWhite)); // the form shows through
}

TEST(ControlPaint, GdiAndGdiPlusDrawOnTheSamePixelsInOrder)
{
    Fixture fixture;
    auto* control = fixture.Add<PaintedControl>(0, 0, 12, 4);
    control->Drawing = [](PaintedControl* self) {
        TCanvas* canvas = self->Canvas();
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(Rect(0, 0, 12, 4));
        FillWithGdiPlus(canvas, 0xFF0000FF, 4, 0, 8, 4); // blue over the right two thirds
        canvas->Brush()->SetColor(clLime);
        canvas->FillRect(Rect(8, 0, 12, 4)); // GDI again over the last third
    };
    fixture.Show();
    control->Repaint();
    const QImage& buffer = control->BackBuffer();
    EXPECT_EQ(buffer.pixel(1, 1), Opaque(clRed));
    EXPECT_EQ(buffer.pixel(5, 1), Opaque(clBlue));
    EXPECT_EQ(buffer.pixel(10, 1), Opaque(clLime));
}

TEST(ControlPaint, GdiPlusResetClipStaysInsideTheControlAndItsDcClip)
{
    Fixture fixture;
    auto* left = fixture.Add<PaintedControl>(0, 0, 20, 20);
    auto* right = fixture.Add<PaintedControl>(20, 0, 20, 20);
    left->SetColor(clBtnFace);
    right->SetColor(clBtnFace);
    left->Drawing = [](PaintedControl* self) {
        IntersectClipRect(self->Canvas()->Handle(), 0, 0, 10, 10);
        FillWithGdiPlus(self->Canvas(), 0xFF0000FF, -100, -100, 1000, 1000, true);
    };
    fixture.Show();
    left->Repaint();
    const QImage& buffer = left->BackBuffer();
    EXPECT_EQ(buffer.pixel(5, 5), Opaque(clBlue));
    EXPECT_EQ(buffer.pixel(15, 5), Opaque(clBtnFace)); // outside the DC's clip
    EXPECT_EQ(buffer.pixel(5, 15), Opaque(clBtnFace));
    const QImage form = fixture.Form->grab().toImage();
    EXPECT_EQ(form.pixel(25, 5), Opaque(clBtnFace)); // the neighbour is untouched
    EXPECT_EQ(form.pixel(60, 5), Opaque(clWhite));   // and so is the form
    EXPECT_EQ(right->BackBuffer().pixel(5, 5), Opaque(clBtnFace));
}

TEST(ControlPaint, ATransparentControlCanPaintItsParentsBackground)
{
    Fixture fixture;
    auto* parent = fixture.Add<PaintedControl>(0, 0, 60, 40);
    parent->Drawing = [](PaintedControl* self) {
        self->Canvas()->Brush()->SetColor(clRed);
        self->Canvas()->FillRect(Rect(0, 0, 30, 40));
        self->Canvas()->Brush()->SetColor(clYellow);
        self->Canvas()->FillRect(Rect(30, 0, 60, 40));
    };
    auto* child = new PaintedControl(fixture.Form);
    child->SetParent(parent);
    child->SetBounds(20, 10, 20, 10);
    child->EraseBackground = false;
    child->Drawing = [](PaintedControl* self) { self->PaintParentBackground(self->Canvas()->Handle()); };
    fixture.Show();
    child->Repaint();
    const QImage& buffer = child->BackBuffer();
    EXPECT_EQ(buffer.pixel(2, 2), Opaque(clRed));     // parent x 22
    EXPECT_EQ(buffer.pixel(15, 8), Opaque(clYellow)); // parent x 35
}

// A control that is not opaque repainted alone has its parent paint only the area under it;
// the rest of the parent's buffer still holds what the parent shows there.
TEST(ControlPaint, APartialPaintKeepsTheRestOfTheBackBuffer)
{
    Fixture fixture;
    auto* parent = fixture.Add<PaintedControl>(0, 0, 60, 40);
    TColor face = clRed;
    parent->Drawing = [&](PaintedControl* self) {
        self->Canvas()->Brush()->SetColor(face);
        self->Canvas()->FillRect(Rect(0, 0, 60, 40));
    };
    auto* child = new PaintedControl(fixture.Form);
    child->SetParent(parent);
    child->SetControlStyle(child->ControlStyle() & ~csOpaque);
    child->SetBounds(20, 10, 20, 10);
    fixture.Show();
    ASSERT_EQ(parent->BackBuffer().pixel(19, 9), Opaque(clRed));
    face = clYellow;
    const int before = parent->Paints;
    child->Repaint();
    ASSERT_GT(parent->Paints, before);
    const QImage& buffer = parent->BackBuffer();
    EXPECT_EQ(buffer.pixel(25, 15), Opaque(clYellow)); // painted again under the child
    EXPECT_EQ(buffer.pixel(19, 9), Opaque(clRed));     // kept from the first paint
    EXPECT_EQ(buffer.pixel(59, 39), Opaque(clRed));
}

// A control far taller than its window (a label sized to a huge text) is buffered only
// where the window shows it: the buffer, the scratch canvas outside a paint and a transparent
// child reading the background all work on that part, in the control's own coordinates.
TEST(ControlPaint, AControlLargerThanItsWindowIsBufferedOnlyWhereItCanBeSeen)
{
    Fixture fixture;
    auto* tall = fixture.Add<PaintedControl>(10, -1000, 60, 1000000);
    tall->Drawing = [](PaintedControl* self) {
        TCanvas* canvas = self->Canvas();
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(Rect(0, 0, 60, 1000000));
        canvas->Brush()->SetColor(clNavy);
        canvas->FillRect(Rect(0, 1000, 60, 1010));
        canvas->Brush()->SetColor(clYellow);
        canvas->FillRect(Rect(0, 1500, 60, 1510));
        FillWithGdiPlus(canvas, 0xFF00FF00, 0, 1020, 60, 10);
    };
    auto* child = new PaintedControl(fixture.Form);
    child->SetParent(tall);
    child->SetBounds(5, 1505, 20, 10);
    child->EraseBackground = false;
    child->Drawing = [](PaintedControl* self) { self->PaintParentBackground(self->Canvas()->Handle()); };
    fixture.Show();
    tall->Repaint();
    const QSize window = fixture.Form->size();
    EXPECT_EQ(tall->BackBufferRect(), QRect(0, 1000, 60, window.height()));
    EXPECT_EQ(tall->BackBuffer().size(), QSize(60, window.height()));
    QImage shown = fixture.Form->grab().toImage();
    EXPECT_EQ(shown.pixel(15, 5), Opaque(clNavy));
    EXPECT_EQ(shown.pixel(15, 25), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(15, 50), Opaque(clRed));

    // Scrolled by 500: the buffer follows, and so does what the window shows.
    tall->SetTop(-1500);
    tall->Repaint();
    child->Repaint();
    EXPECT_EQ(tall->BackBufferRect(), QRect(0, 1500, 60, window.height()));
    shown = fixture.Form->grab().toImage();
    EXPECT_EQ(shown.pixel(12, 5), Opaque(clYellow));
    EXPECT_EQ(shown.pixel(40, 5), Opaque(clYellow));
    EXPECT_EQ(shown.pixel(15, 50), Opaque(clRed));
    EXPECT_EQ(child->BackBuffer().pixel(2, 2), Opaque(clYellow)); // the tall control's y 1507
    EXPECT_EQ(child->BackBuffer().pixel(2, 7), Opaque(clRed));    // its y 1512

    // Outside a paint the canvas measures on the visible part, in the control's coordinates.
    TRect clip {};
    ASSERT_NE(GetClipBox(tall->Canvas()->Handle(), &clip), ERROR);
    EXPECT_EQ(clip.Top, 1500);
    EXPECT_EQ(clip.Bottom - clip.Top, window.height());
    EXPECT_EQ(clip.Right - clip.Left, 60);
}

TEST(ControlPaint, RepaintWhilePaintingBecomesAnInvalidate)
{
    Fixture fixture;
    auto* control = fixture.Add<PaintedControl>(0, 0, 10, 10);
    bool sawPainting = false;
    control->Drawing = [&](PaintedControl* self) {
        sawPainting = self->Painting();
        if (self->Paints == 1)
            self->Repaint(); // must not recurse
    };
    fixture.Show();
    EXPECT_TRUE(sawPainting);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->Paints >= 2; }, 2000));
    EXPECT_FALSE(control->Painting());
    const int before = control->Paints;
    control->Repaint(); // outside a paint: painted at once
    EXPECT_EQ(control->Paints, before + 1);
}

TEST(ControlPaint, APaintThatRaisesIsReportedAndTheNextPaintWorks)
{
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    auto previous = SetMessageBoxService(boxes);
    Fixture fixture;
    auto* control = fixture.Add<PaintedControl>(0, 0, 10, 10);
    bool fail = true;
    control->Drawing = [&](PaintedControl* self) {
        if (fail)
            throw Exception("Paint failed");
        self->Canvas()->Brush()->SetColor(clRed);
        self->Canvas()->FillRect(self->ClientRect());
    };
    fixture.Show();
    control->Repaint();
    EXPECT_GE(boxes->Calls().size(), 1u);
    EXPECT_FALSE(control->Painting());
    fail = false;
    control->Repaint();
    EXPECT_EQ(control->BackBuffer().pixel(5, 5), Opaque(clRed));
    SetMessageBoxService(previous);
}

} // namespace
