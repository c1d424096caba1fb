// Draws the pictures of the toolbar customizer's speed buttons: PNG files with an alpha
// channel, each a strip of a normal and a disabled 16 x 16 image (the separator button's a
// single image). Usage: draw-customizerglyphs <folder>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// The colours of a look: the normal image uses its own, the disabled one greys all of them.
struct Palette {
    QColor arrow, plus, cross, line, face, frame, glow, pencil, tip;
};

const Palette Normal {QColor(0x1E, 0x5A, 0xA8), QColor(0x1E, 0x8C, 0x2E), QColor(0xC8, 0x1E, 0x1E),
    QColor(0x50, 0x50, 0x50), QColor(0xF4, 0xF4, 0xF4), QColor(0x70, 0x70, 0x70), QColor(0xF0, 0x9A, 0x1E),
    QColor(0xE8, 0xB0, 0x30), QColor(0x40, 0x40, 0x40)};
const QColor Grey(0x9A, 0x9A, 0x9A);
const Palette Disabled {Grey, Grey, Grey, Grey, QColor(0xF0, 0xF0, 0xF0), Grey, QColor(0xD8, 0xD8, 0xD8), Grey, Grey};

using Painter = std::function<void(QPainter&, const Palette&)>;

QPen Stroke(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled arrow head pointing up (or down) with its tip at (8, tip).
void ArrowHead(QPainter& p, const QColor& colour, double tip, bool up)
{
    const double base = up ? tip + 5 : tip - 5;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(8, tip), QPointF(2.5, base), QPointF(13.5, base)}));
}

void Shaft(QPainter& p, const QColor& colour, double from, double to)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(8, from), QPointF(8, to));
}

void Bar(QPainter& p, const QColor& colour, double y)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(2.5, y), QPointF(13.5, y));
}

void Top(QPainter& p, const Palette& c)
{
    Bar(p, c.arrow, 2);
    ArrowHead(p, c.arrow, 4.5, true);
    Shaft(p, c.arrow, 9, 14);
}

void Up(QPainter& p, const Palette& c)
{
    ArrowHead(p, c.arrow, 2.5, true);
    Shaft(p, c.arrow, 7, 13.5);
}

void Down(QPainter& p, const Palette& c)
{
    Shaft(p, c.arrow, 2.5, 9);
    ArrowHead(p, c.arrow, 13.5, false);
}

void Bottom(QPainter& p, const Palette& c)
{
    Shaft(p, c.arrow, 2, 7);
    ArrowHead(p, c.arrow, 11.5, false);
    Bar(p, c.arrow, 14);
}

// A green plus centred on (cx, cy), 7 units across.
void Plus(QPainter& p, const QColor& colour, double cx, double cy)
{
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(cx - 3.5, cy), QPointF(cx + 3.5, cy));
    p.drawLine(QPointF(cx, cy - 3.5), QPointF(cx, cy + 3.5));
}

// A toolbar button (a framed face) with a plus at its lower right: insert a command.
void Add(QPainter& p, const Palette& c)
{
    p.setPen(QPen(c.frame, 1));
    p.setBrush(c.face);
    p.drawRect(QRectF(1.5, 1.5, 10, 9));
    p.setPen(QPen(c.arrow, 1.4));
    p.drawLine(QPointF(4, 6), QPointF(9, 6));
    Plus(p, c.plus, 11.5, 11.5);
}

// A rounded, glowing button with a plus: insert a glow button.
void AddGlow(QPainter& p, const Palette& c)
{
    QLinearGradient glow(0, 1.5, 0, 10.5);
    glow.setColorAt(0, c.face);
    glow.setColorAt(1, c.glow);
    p.setPen(QPen(c.glow.darker(130), 1));
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(1.5, 1.5, 10, 9), 3, 3);
    Plus(p, c.plus, 11.5, 11.5);
}

// An etched vertical line between two small buttons.
void Separator(QPainter& p, const Palette& c)
{
    p.setPen(QPen(c.frame, 1));
    p.setBrush(c.face);
    p.drawRect(QRectF(1.5, 4.5, 4, 7));
    p.drawRect(QRectF(10.5, 4.5, 4, 7));
    p.setPen(QPen(c.line, 1));
    p.drawLine(QPointF(7.5, 1.5), QPointF(7.5, 14.5));
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(QPointF(8.5, 1.5), QPointF(8.5, 14.5));
}

void Cross(QPainter& p, const QColor& colour, QRectF box, double width)
{
    p.setPen(Stroke(colour, width));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void Delete(QPainter& p, const Palette& c)
{
    Cross(p, c.cross, QRectF(3.5, 3.5, 9, 9), 2.4);
}

// A list whose lines are crossed out: clear every item.
void Clear(QPainter& p, const Palette& c)
{
    p.setPen(QPen(c.line, 1.5, Qt::SolidLine, Qt::FlatCap));
    for (double y : {2.5, 6.0, 9.5, 13.0})
        p.drawLine(QPointF(1.5, y), QPointF(10, y));
    Cross(p, c.cross, QRectF(8.5, 8.5, 6, 6), 2);
}

// A pencil writing down to the left: edit the selected button.
void Edit(QPainter& p, const Palette& c)
{
    p.save();
    p.translate(8, 8);
    p.rotate(45);
    p.setPen(QPen(c.tip, 0.8));
    p.setBrush(c.pencil);
    p.drawRect(QRectF(-2, -6.5, 4, 9.5));
    p.setBrush(c.tip);
    p.drawPolygon(QPolygonF({QPointF(-2, 3), QPointF(2, 3), QPointF(0, 6.5)}));
    p.restore();
}

struct Glyph {
    const char* name;
    Painter draw;
    bool disabledImage; // a second, grey image for the disabled button
};

const Glyph Glyphs[] = {
    {"TopButton", Top, true},
    {"UpButton", Up, true},
    {"DownButton", Down, true},
    {"BottomButton", Bottom, true},
    {"AddButton", Add, true},
    {"AddGlowButton", AddGlow, true},
    {"SeparatorButton", Separator, false},
    {"DeleteButton", Delete, true},
    {"ClearButton", Clear, true},
    {"BtnEdit", Edit, true},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-customizerglyphs <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const Glyph& glyph : Glyphs) {
        QImage image(glyph.disabledImage ? 32 : 16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        glyph.draw(p, Normal);
        if (glyph.disabledImage) {
            p.translate(16, 0);
            glyph.draw(p, Disabled);
        }
        p.end();
        const QString path = folder.filePath(QString::fromLatin1(glyph.name) + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
