// Paints one 400 x 30 control face (a vertical gradient, a rounded frame, a path-gradient
// sheen and centred, clipped text) over and over, first through the GDI+ object layer on a
// device context, then the same drawing through QPainter, and prints the time per face.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the
// same faces as the tests. An optional argument sets the number of faces (default 2000).
#include "BenchFace.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/VodGDIP.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using namespace BenchFace;

constexpr float Radius = 6;

void PaintWithGdiPlus(HDC dc)
{
    TGPGraphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(TextRenderingHintAntiAlias);

    // The face: a vertical gradient from two points, filling a rounded path.
    const float right = FaceWidth - 1, bottom = FaceHeight - 1, d = 2 * Radius;
    TGPGraphicsPath frame;
    frame.AddArc(0, 0, d, d, 180, 90);
    frame.AddArc(right - d, 0, d, d, 270, 90);
    frame.AddArc(right - d, bottom - d, d, d, 0, 90);
    frame.AddArc(0, bottom - d, d, d, 90, 90);
    frame.CloseFigure();
    TGPLinearGradientBrush face(TGPPointF{0, 0}, TGPPointF{0, float(FaceHeight)}, 0xFFF4F8FC, 0xFFB8CCE4);
    graphics.FillPath(&face, &frame);

    // The sheen: a path gradient over an ellipse in the lower half.
    TGPGraphicsPath glow;
    glow.AddEllipse(40, FaceHeight / 2.0f, FaceWidth - 80, FaceHeight);
    TGPPathGradientBrush sheen(&glow);
    sheen.SetCenterColor(0xC0FFFFFF);
    ARGB surround = 0x00FFFFFF;
    int count = 1;
    sheen.SetSurroundColors(&surround, count);
    graphics.FillPath(&sheen, &glow);

    TGPPen border(0xFF6A8CB8, 1);
    graphics.DrawPath(&border, &frame);

    // The caption, centred and clipped to the inner face.
    TGPRegion clip(TGPRectF{3, 2, FaceWidth - 6.0f, FaceHeight - 4.0f});
    graphics.SetClip(&clip);
    TGPFont font(QStringLiteral("Segoe UI"), 9, FontStyleRegular, UnitPoint);
    TGPStringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    TGPSolidBrush text(0xFF1E395B);
    graphics.DrawString(Caption, -1, &font, TGPRectF{0, 0, float(FaceWidth), float(FaceHeight)}, &format, &text);
    graphics.ResetClip();
}

void PaintWithQPainter(QImage& image)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal right = FaceWidth - 1, bottom = FaceHeight - 1;
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, right, bottom), Radius, Radius);
    QLinearGradient face(0, 0, 0, FaceHeight);
    face.setColorAt(0, QColor(0xF4, 0xF8, 0xFC));
    face.setColorAt(1, QColor(0xB8, 0xCC, 0xE4));
    painter.fillPath(frame, face);

    const QRectF glowRect(40, FaceHeight / 2.0, FaceWidth - 80, FaceHeight);
    QRadialGradient sheen(glowRect.center(), glowRect.height() / 2);
    sheen.setColorAt(0, QColor(255, 255, 255, 0xC0));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath glow;
    glow.addEllipse(glowRect);
    painter.fillPath(glow, sheen);

    painter.setPen(QPen(QColor(0x6A, 0x8C, 0xB8), 1));
    painter.drawPath(frame);

    painter.setClipRect(QRectF(3, 2, FaceWidth - 6, FaceHeight - 4));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(QColor(0x1E, 0x39, 0x5B));
    painter.drawText(QRectF(0, 0, FaceWidth, FaceHeight), Qt::AlignCenter, Caption);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    QGuiApplication application(argc, argv);
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    StartGdiplusStatic();

    QImage gdiplusImage(FaceWidth, FaceHeight, QImage::Format_ARGB32_Premultiplied);
    QImage qpainterImage(FaceWidth, FaceHeight, QImage::Format_ARGB32_Premultiplied);
    HDC dc = CreateImageDC(&gdiplusImage);
    const double gdiplus = TimePerFace(count, [&] {
        gdiplusImage.fill(0);
        PaintWithGdiPlus(dc);
    });
    const double qpainter = TimePerFace(count, [&] {
        qpainterImage.fill(0);
        PaintWithQPainter(qpainterImage);
    });
    DeleteDC(dc);

    std::printf("bench_paint: %d faces of %d x %d (gradient, rounded path, path gradient, centred clipped text)\n",
                count, FaceWidth, FaceHeight);
    std::printf("  GDI+ object layer on libgdiplus: %8.1f us per face\n", gdiplus);
    std::printf("  QPainter:                        %8.1f us per face\n", qpainter);
    std::printf("  ratio:                           %8.2f\n", gdiplus / qpainter);
    if (argc > 2) {
        gdiplusImage.save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("-gdiplus.png"));
        qpainterImage.save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("-qpainter.png"));
    }

    StopGdiplusStatic();
    FinalizePlatformGdi();
    FinalizePlatformGdiPlus();
    return 0;
}
