// Paints one 400 x 30 control face (a vertical gradient in a rounded rectangle of rounding 6
// with a 1-pixel outline, a checked check box and a centred caption) over and over, three
// ways: through the vector canvas on a device context with its GDI+ context (anti-aliasing
// on, ending with EndScene), through the run-time GDI+ binding's classes directly, and
// through QPainter; prints the time per face of each.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests. Arguments: the number of faces (default 2000), then a file prefix to save
// the three faces as PNG.
#include "BenchFace.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodGraphics.Win.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

namespace Gp = VodGDIPlusClasses;

using namespace BenchFace;

// PaintDirectly uses this as a radius: its corner arcs get a diameter of 2 * 6 = 12 pixels.
constexpr float Rounding = 6;
constexpr TColor FaceFrom = 0xFCF8F4; // BGR
constexpr TColor FaceTo = 0xE4CCB8;
constexpr TColor Outline = 0xB88C6A;
constexpr TColor TextColor = 0x5B391E;
// A 16 x 16 square. The other two painters spell out its box in numbers (9, 8 and 14 x 14, one
// pixel inside this square), so moving the check box means changing those coordinates too.
const TRectF CheckRect{8, 7, 24, 23};

// The graphics object is built and destroyed for each face, so its set-up and its EndScene count
// in the measured time, just as PaintDirectly and PaintWithQPainter build their own painters on
// each call.
void PaintWithCanvas(TCanvas* target)
{
    TVodGraphics g(target, true);
    g.Context()->SetAntiAliasing(true);
    g.Fill()->SetKind(gfkGradient);
    g.Fill()->SetOrientation(gfoVertical);
    g.Fill()->SetColor(FaceFrom);
    g.Fill()->SetColorTo(FaceTo);
    g.Stroke()->SetColor(Outline);
    g.DrawRoundRectangle(TRectF{0, 0, FaceWidth, FaceHeight}, Rounding);
    g.DrawCheckBox(CheckRect, true, false, true);
    g.Font()->SetName(QStringLiteral("Segoe UI"));
    g.Font()->SetSize(9);
    g.Font()->SetColor(TextColor);
    g.DrawText(TRectF{0, 0, FaceWidth, FaceHeight}, Caption, false, gtaCenter, gtaCenter);
    g.EndScene();
}

// Swaps the red and blue bytes and sets alpha to opaque: FaceFrom 0xFCF8F4 has red F4 in its low
// byte and blue FC in its high one, and becomes 0xFFF4F8FC. PaintWithQPainter uses it as well,
// because a QRgb has the same layout.
Gp::ARGB Argb(TColor color)
{
    return 0xFF000000u | Gp::ARGB(color & 0xFF) << 16 | Gp::ARGB(color & 0xFF00) | Gp::ARGB((color >> 16) & 0xFF);
}

// The same face with the binding's classes, shape by shape as the context draws it.
void PaintDirectly(HDC dc)
{
    Gp::TGPGraphics graphics(dc);
    graphics.SetSmoothingMode(Gp::SmoothingModeAntiAlias);

    // Four quarter arcs, clockwise from the left end of the top-left corner. AddArc joins each arc
    // to the end of the one before with a straight line, which gives the top, right and bottom
    // sides; CloseFigure adds the left one. The order of the arcs therefore matters.
    auto roundedPath = [](Gp::TGPGraphicsPath& path, float l, float t, float r, float b) {
        const float d = 2 * Rounding;
        path.AddArc(l, t, d, d, 180, 90);
        path.AddArc(r - d, t, d, d, 270, 90);
        path.AddArc(r - d, b - d, d, d, 0, 90);
        path.AddArc(l, b - d, d, d, 90, 90);
        path.CloseFigure();
    };
    Gp::TGPGraphicsPath face;
    roundedPath(face, 0, 0, FaceWidth, FaceHeight);
    // The gradient line starts one pixel above the face and ends one below it. A GDI+ gradient
    // brush repeats outside its line, so a line of exactly the face's height could show the wrong
    // end colour at an edge.
    Gp::TGPLinearGradientBrush gradient(Gp::TGPPointF{-1, -1}, Gp::TGPPointF{-1, FaceHeight + 1.0f}, Argb(FaceFrom),
                                        Argb(FaceTo));
    graphics.FillPath(&gradient, &face);
    Gp::TGPGraphicsPath outline;
    // One pixel smaller than the filled face: the pen is centred on the path, so a right side at
    // 399 paints the last column, while one at 400 would fall outside the image.
    roundedPath(outline, 0, 0, FaceWidth - 1, FaceHeight - 1);
    Gp::TGPPen pen(Argb(Outline), 1);
    graphics.DrawPath(&pen, &outline);

    Gp::TGPSolidBrush box(0xFFF2F2F2u);
    graphics.FillRectangle(&box, 9.0f, 8.0f, 14.0f, 14.0f);
    Gp::TGPPen mark(0xFF000000u, 1);
    // The pen adds its own pixel to the size, so 13 x 13 outlines the 14 x 14 box filled above.
    graphics.DrawRectangle(&mark, 9.0f, 8.0f, 13.0f, 13.0f);
    mark.SetWidth(2);
    graphics.DrawLine(&mark, 11.8f, 10.8f, 19.2f, 18.2f);
    graphics.DrawLine(&mark, 19.2f, 10.8f, 11.8f, 18.2f);

    Gp::TGPFont font(QStringLiteral("Segoe UI"), 9, Gp::FontStyleRegular, Gp::UnitPoint);
    Gp::TGPStringFormat format(0x5000);
    format.SetAlignment(Gp::StringAlignmentCenter);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    Gp::TGPSolidBrush text(Argb(TextColor));
    graphics.DrawString(Caption, &font, Gp::TGPRectF{0, 0, float(FaceWidth), float(FaceHeight)}, &format, &text);
}

void PaintWithQPainter(QImage& image)
{
    // Paints straight into the image; the painter's destructor ends the painting when the function
    // returns, before the next face clears the image.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(0, 0, FaceWidth, FaceHeight), Rounding, Rounding);
    QLinearGradient gradient(0, -1, 0, FaceHeight + 1);
    gradient.setColorAt(0, QColor::fromRgb(Argb(FaceFrom)));
    gradient.setColorAt(1, QColor::fromRgb(Argb(FaceTo)));
    painter.fillPath(face, gradient);
    painter.setPen(QPen(QColor::fromRgb(Argb(Outline)), 1));
    // QPainter puts pixel centres at halves, so the half-pixel shift lays the 1-pixel pen exactly
    // on columns 0 and 399 and rows 0 and 29. Without it the line would be smeared over two
    // pixels. The box outline below is shifted for the same reason.
    painter.drawRoundedRect(QRectF(0.5, 0.5, FaceWidth - 1, FaceHeight - 1), Rounding, Rounding);

    painter.fillRect(QRectF(9, 8, 14, 14), QColor(0xF2, 0xF2, 0xF2));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRectF(9.5, 8.5, 13, 13));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(11.8, 10.8), QPointF(19.2, 18.2));
    painter.drawLine(QPointF(19.2, 10.8), QPointF(11.8, 18.2));

    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(Argb(TextColor)));
    painter.drawText(QRectF(0, 0, FaceWidth, FaceHeight), Qt::AlignCenter, Caption);
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0 from atoi; the lower limit of 1 keeps TimePerFace from
    // dividing by zero.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    QGuiApplication application(argc, argv);
    // The start-up order matters: the platform layers come first, then the graphics types, the
    // library's entry points and the session. The end of main undoes these steps in reverse.
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializeVodGraphicsTypes();
    VodGDIPlusApi::LoadGdiplusEntryPoints();
    Gp::StartGdiplusSession();
    if (!VodGDIPlusApi::GdiplusLibraryHandle) {
        std::fprintf(stderr, "bench_canvas: libgdiplus could not be loaded\n");
        return 1;
    }
    SetNativeContextClass(GetNativeContextClass());
    TVodGraphics::SetDefaultGraphicColors();

    QImage canvasImage(FaceWidth, FaceHeight, QImage::Format_ARGB32_Premultiplied);
    QImage directImage(FaceWidth, FaceHeight, QImage::Format_ARGB32_Premultiplied);
    QImage qpainterImage(FaceWidth, FaceHeight, QImage::Format_ARGB32_Premultiplied);
    // The device contexts draw into these images, so both are deleted while the images still
    // exist.
    HDC canvasDc = CreateImageDC(&canvasImage);
    HDC directDc = CreateImageDC(&directImage);
    double canvasTime = 0;
    {
        // The canvas borrows the device context: its handle is reset before the block destroys the
        // canvas, and main deletes the context itself further down.
        TCanvas canvas;
        canvas.SetHandle(canvasDc);
        canvasTime = TimePerFace(count, [&] {
            // Clears the last face, so that half-transparent edge pixels do not build up from face
            // to face. The other two loops clear their image as well, which keeps the timings
            // comparable.
            canvasImage.fill(0);
            PaintWithCanvas(&canvas);
        });
        canvas.SetHandle(nullptr);
    }
    const double directTime = TimePerFace(count, [&] {
        directImage.fill(0);
        PaintDirectly(directDc);
    });
    const double qpainterTime = TimePerFace(count, [&] {
        qpainterImage.fill(0);
        PaintWithQPainter(qpainterImage);
    });
    DeleteDC(canvasDc);
    DeleteDC(directDc);

    std::printf("bench_canvas: %d faces of %d x %d (gradient rounded rectangle with outline, checked check box, "
                "centred caption)\n",
                count, FaceWidth, FaceHeight);
    std::printf("  vector canvas, GDI+ context:     %8.1f us per face\n", canvasTime);
    std::printf("  run-time GDI+ classes directly:  %8.1f us per face\n", directTime);
    std::printf("  QPainter:                        %8.1f us per face\n", qpainterTime);
    // Above 1 the canvas is the slower one: 30 us against 20 us prints 1.50.
    std::printf("  canvas / direct:                 %8.2f\n", canvasTime / directTime);
    std::printf("  canvas / QPainter:               %8.2f\n", canvasTime / qpainterTime);
    if (argc > 2) {
        const QString prefix = QString::fromLocal8Bit(argv[2]);
        canvasImage.save(prefix + QStringLiteral("-canvas.png"));
        directImage.save(prefix + QStringLiteral("-direct.png"));
        qpainterImage.save(prefix + QStringLiteral("-qpainter.png"));
    }

    SetNativeContextClass(nullptr);
    Gp::FinalizeGdiplusClasses();
    VodGDIPlusApi::UnloadGdiplusEntryPoints();
    FinalizeVodGraphicsTypes();
    FinalizePlatformGdi();
    FinalizePlatformGdiPlus();
    return 0;
}
