// Repaints a 600 x 26 toolbar holding ten captioned image buttons, with its drag grip and
// right handle, over and over: first through the toolbar's own painting (the toolbar and its
// buttons rendered as a repaint renders them), then the same picture drawn with QPainter;
// prints the time per repaint of each.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests. Arguments: the number of repaints (default 500), then a file prefix to save
// both pictures as PNG.
#include "BenchFace.h"
#include "platform/core/Startup.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int BarWidth = 600;
constexpr int BarHeight = 26;
const char* const Captions[] = {"New", "Open", "Save", "Cut", "Copy", "Paste", "Undo", "Redo", "Find", "Print"};

QColor Qt(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Ten 16 x 16 pictures: a coloured square with a dark outline each.
void FillImages(TImageList* images)
{
    for (int index = 0; index < 10; ++index) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(16, 16);
        QImage* image = bitmap.Image();
        image->fill(Qt::transparent);
        QPainter painter(image);
        painter.setPen(QColor(40, 40, 40));
        painter.setBrush(QColor::fromHsv(index * 36, 160, 230));
        painter.drawRoundedRect(QRectF(1.5, 1.5, 12, 12), 3, 3);
        painter.end();
        images->Add(&bitmap, nullptr);
    }
}

// Where the toolbar placed a button, and its picture and caption.
struct ButtonPlace {
    QRect Bounds;
    QString Caption;
    QImage Picture;
};

// The same picture as the toolbar's: the internal styler's background gradient, the dotted
// grip, the right handle's gradient with its round corners and the raised option arrow, and
// each button's picture and caption (normal buttons have no face of their own).
void PaintWithQPainter(QImage& image, const std::vector<ButtonPlace>& buttons, TCustomVodToolBarStyler* styler)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, BarWidth, 0);
    background.setColorAt(0, Qt(styler->Color()->Color()));
    background.setColorAt(1, Qt(styler->Color()->ColorTo()));
    painter.fillRect(QRect(0, 0, BarWidth, BarHeight), background);

    for (int y = 5; y < 21; y += 4) {
        painter.fillRect(QRect(5, y + 1, 2, 2), Qt::white);
        painter.fillRect(QRect(4, y, 2, 2), Qt(clBtnShadow));
    }

    const QRect handle(BarWidth - 15 + 3, 2, 12, BarHeight - 5);
    QLinearGradient face(0, handle.top(), 0, handle.bottom());
    face.setColorAt(0, Qt(styler->RightHandleColor()));
    face.setColorAt(1, Qt(styler->RightHandleColorTo()));
    painter.fillRect(handle, face);
    const int Rt = BarWidth - 1, Bt = BarHeight - 2;
    painter.setPen(Qt::black);
    painter.drawLine(Rt - 9, Bt - 11, Rt - 5, Bt - 11);
    painter.drawLine(Rt - 9, Bt - 8, Rt - 5, Bt - 8);
    painter.drawLine(Rt - 8, Bt - 7, Rt - 6, Bt - 7);
    painter.drawPoint(Rt - 7, Bt - 6);
    painter.setPen(Qt::white);
    painter.drawLine(Rt - 8, Bt - 10, Rt - 4, Bt - 10);
    painter.drawLine(Rt - 5, Bt - 7, Rt - 4, Bt - 7);
    painter.drawLine(Rt - 6, Bt - 6, Rt - 5, Bt - 6);
    painter.drawPoint(Rt - 6, Bt - 5);

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const ButtonPlace& button : buttons) {
        const QRect r = button.Bounds;
        painter.drawImage(r.left() + 3, r.top() + (r.height() - 16) / 2, button.Picture);
        painter.drawText(QRect(r.left() + 22, r.top(), r.width() - 24, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
            button.Caption);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    QApplication application(argc, argv);
    InitializePlatformCore();
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializeVodToolBar();

    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, BarWidth + 20, 60);
    auto* images = new TImageList(form);
    FillImages(images);
    auto* toolBar = new TVodToolBar(form);
    toolBar->SetParent(form);
    toolBar->SetImages(images);
    std::vector<TVodToolBarButton*> buttons;
    for (int index = 0; index < 10; ++index) {
        auto* button = new TVodToolBarButton(form);
        // Placed after the others, so the toolbar lists it last.
        button->SetLeft(BarWidth + index);
        button->SetParent(toolBar);
        button->SetCaption(QString::fromLatin1(Captions[index]));
        button->SetImageIndex(index);
        button->SetShowCaption(true);
        button->SetAutoSize(true);
        buttons.push_back(button);
    }
    toolBar->SetAutoSize(false);
    toolBar->Constraints()->SetMinWidth(0);
    toolBar->Constraints()->SetMaxWidth(0);
    toolBar->SetBounds(0, 0, BarWidth, BarHeight);
    form->Show();

    std::vector<ButtonPlace> places;
    for (int index = 0; index < 10; ++index) {
        TBitmap picture;
        images->GetBitmap(index, &picture);
        places.push_back(
            {buttons[size_t(index)]->BoundsRect(), QString::fromLatin1(Captions[index]), picture.Image()->copy()});
    }

    QImage ours(BarWidth, BarHeight, QImage::Format_ARGB32_Premultiplied);
    QImage qpainter(BarWidth, BarHeight, QImage::Format_ARGB32_Premultiplied);
    const double oursTime = BenchFace::TimePerFace(count, [&] {
        ours.fill(0);
        toolBar->render(&ours);
    });
    const double qpainterTime = BenchFace::TimePerFace(count, [&] {
        qpainter.fill(0);
        PaintWithQPainter(qpainter, places, toolBar->CurrentToolBarStyler());
    });

    std::printf("bench_toolbar: %d repaints of a %d x %d toolbar (grip, right handle, ten captioned image buttons)\n",
        count, BarWidth, BarHeight);
    std::printf("  toolbar painting:  %8.1f us per repaint\n", oursTime);
    std::printf("  QPainter:          %8.1f us per repaint\n", qpainterTime);
    std::printf("  ratio:             %8.2f\n", oursTime / qpainterTime);
    if (argc > 2) {
        ours.save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("-toolbar.png"));
        qpainter.save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("-qpainter.png"));
    }

    Free(form);
    FinalizeVodToolBar();
    FinalizePlatformGdi();
    FinalizePlatformCore();
    return 0;
}
