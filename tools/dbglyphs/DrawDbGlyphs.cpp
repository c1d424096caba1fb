// Draws the navigator glyphs: one 16 x 16 24-bit BMP per operation on fuchsia, and a greyed
// twin with the "D" suffix. Usage: draw-dbglyphs <folder>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

const QColor Key(0xFF, 0x00, 0xFF);
const QColor Arrow(0x1F, 0x3F, 0x7F);
const QColor Plus(0x10, 0x80, 0x20);
const QColor Minus(0xB0, 0x20, 0x20);

void Triangle(QPainter& p, int tipX, int baseX, const QColor& colour)
{
    // Points left when the tip is left of the base; 9 rows high, centred on row 7.
    QPainterPath path;
    path.moveTo(tipX, 7.5);
    path.lineTo(baseX, 3);
    path.lineTo(baseX, 12);
    path.closeSubpath();
    p.fillPath(path, colour);
}

void Bar(QPainter& p, int x, const QColor& colour) { p.fillRect(x, 3, 2, 10, colour); }

using Painter = std::function<void(QPainter&)>;

struct Glyph {
    const char* name;
    Painter draw;
};

const Glyph Glyphs[] = {
    {"DBIMGFIRST", [](QPainter& p) { Bar(p, 3, Arrow); Triangle(p, 5, 12, Arrow); }},
    {"DBIMGPRIOR", [](QPainter& p) { Triangle(p, 4, 11, Arrow); }},
    {"DBIMGNEXT", [](QPainter& p) { Triangle(p, 12, 5, Arrow); }},
    {"DBIMGLAST", [](QPainter& p) { Triangle(p, 11, 4, Arrow); Bar(p, 11, Arrow); }},
    {"DBIMGINSERT", [](QPainter& p) {
         p.fillRect(7, 3, 3, 11, Plus);
         p.fillRect(3, 7, 11, 3, Plus);
     }},
    {"DBIMGDELETE", [](QPainter& p) { p.fillRect(3, 7, 11, 3, Minus); }},
    {"DBIMGEDIT", [](QPainter& p) {
         // A pencil from the lower left to the upper right: tip, body, end.
         QPainterPath body;
         body.moveTo(5, 13);
         body.lineTo(13, 5);
         body.lineTo(11, 3);
         body.lineTo(3, 11);
         body.closeSubpath();
         p.fillPath(body, QColor(0xD0, 0x90, 0x20));
         QPainterPath tip;
         tip.moveTo(2, 14);
         tip.lineTo(5, 13);
         tip.lineTo(3, 11);
         tip.closeSubpath();
         p.fillPath(tip, QColor(0x30, 0x30, 0x30));
         p.fillRect(12, 2, 2, 2, Minus);
     }},
    {"DBIMGPOST", [](QPainter& p) {
         p.setPen(QPen(Plus, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
         p.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
     }},
    {"DBIMGCANCEL", [](QPainter& p) {
         p.setPen(QPen(Minus, 2.5, Qt::SolidLine, Qt::SquareCap));
         p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
         p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
     }},
    {"DBIMGREFRESH", [](QPainter& p) {
         // Three quarters of a circle, clockwise from the left, with the arrow head at its end.
         p.setPen(QPen(Arrow, 2, Qt::SolidLine, Qt::FlatCap));
         p.drawArc(QRectF(3, 3, 10, 10), 180 * 16, -270 * 16);
         QPainterPath head;
         head.moveTo(3, 12);
         head.lineTo(9, 12);
         head.lineTo(6, 15);
         head.closeSubpath();
         p.fillPath(head, Arrow);
     }},
};

// The greyed twin: every glyph pixel becomes a light grey of its brightness.
QImage Greyed(const QImage& image)
{
    QImage result = image;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QColor c = result.pixelColor(x, y);
            if (c == Key)
                continue;
            const int grey = 128 + qGray(c.rgb()) / 3;
            result.setPixelColor(x, y, QColor(grey, grey, grey));
        }
    }
    return result;
}

bool Save(const QImage& image, const QString& file)
{
    if (image.save(file, "BMP"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-dbglyphs <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    for (const Glyph& glyph : Glyphs) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Key);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            glyph.draw(painter);
        }
        const QString name = QString::fromLatin1(glyph.name);
        if (!Save(image, folder.filePath(name + ".bmp")) || !Save(Greyed(image), folder.filePath(name + "D.bmp")))
            return 1;
    }
    return 0;
}
