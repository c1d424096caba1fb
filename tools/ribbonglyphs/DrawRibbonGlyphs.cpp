// Draws the pictures of the ribbon's help and expand/collapse buttons: PNG files with an
// alpha channel, 16 x 16 ("HD": 32 x 32), in three sets: the classic look (blue), the flat
// looks ("F", "2": dark grey, thin) and high resolution; and the two 8 x 8 dialog-launcher
// pictures of the ribbon groups' caption option button. Usage: draw-ribbonglyphs <folder>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

const QColor Classic(0x15, 0x42, 0x8B);
const QColor ClassicFill(0x2B, 0x78, 0xD6);
const QColor Flat(0x44, 0x45, 0x46);
const QColor Disabled(0xA6, 0xA6, 0xA6);

// Every glyph is drawn on a grid (16 units unless it says otherwise); the painter scales it to the
// picture's size.
using Painter = std::function<void(QPainter&)>;

QPen Stroke(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A question mark centred on (8, 8), its hook radius 2.6 units.
void QuestionMark(QPainter& p, const QColor& colour, double width)
{
    QPainterPath hook;
    hook.arcMoveTo(QRectF(5.4, 3.2, 5.2, 5.2), 160);
    hook.arcTo(QRectF(5.4, 3.2, 5.2, 5.2), 160, -250);
    hook.lineTo(8, 9.6);
    p.setPen(Stroke(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(8, 12), width * 0.75, width * 0.75);
}

void HelpClassic(QPainter& p)
{
    p.setPen(QPen(Classic, 1));
    p.setBrush(ClassicFill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QuestionMark(p, Qt::white, 1.6);
}

void HelpFlat(QPainter& p)
{
    p.setPen(QPen(Flat, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QuestionMark(p, Flat, 1.4);
}

// A chevron pointing up or down, 8 units wide.
void Chevron(QPainter& p, bool up, const QColor& colour, double width)
{
    const double tip = up ? 5.5 : 10.5, base = up ? 9.5 : 6.5;
    p.setPen(Stroke(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(4, base), QPointF(8, tip), QPointF(12, base)}));
}

// A push pin seen from the side: head, collar and needle (the floating ribbon pinned).
void Pin(QPainter& p, const QColor& colour, double width)
{
    p.setPen(Stroke(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5.5, 2.5, 5, 6));
    p.drawLine(QPointF(3.5, 8.5), QPointF(12.5, 8.5));
    p.drawLine(QPointF(8, 8.5), QPointF(8, 13.5));
}

// The dialog launcher, pixel by pixel on an 8-pixel grid (too small to anti-alias): the
// top-left corner of a box and an arrow from its middle to the bottom-right corner.
void DialogLauncher(QPainter& p, const QColor& colour)
{
    const auto dot = [&](int x, int y) { p.fillRect(x, y, 1, 1, colour); };
    for (int i = 0; i <= 4; ++i) {
        dot(i, 0); // the corner's top side
        dot(0, i); // its left side
    }
    for (int i = 3; i <= 7; ++i)
        dot(i, i); // the shaft
    for (int i = 4; i <= 6; ++i) {
        dot(i, 7); // the head's bottom
        dot(7, i); // its right side
    }
}

struct Glyph {
    const char* name;
    int size;
    Painter draw;
    int grid = 16; // units per side of the glyph's drawing
};

const Glyph Glyphs[] = {
    {"ATBHELP_BTN", 16, HelpClassic},
    {"ATBHELP_BTN2", 16, HelpFlat},
    {"ATBHELPHD_BTN", 32, HelpFlat},
    {"ATBECUP_BTN", 16, [](QPainter& p) { Chevron(p, true, Classic, 1.6); }},
    {"ATBECDOWN_BTN", 16, [](QPainter& p) { Chevron(p, false, Classic, 1.6); }},
    {"ATBECNCH_BTN", 16, [](QPainter& p) { Pin(p, Classic, 1.2); }},
    {"ATBECUPF_BTN", 16, [](QPainter& p) { Chevron(p, true, Flat, 1.1); }},
    {"ATBECDOWNF_BTN", 16, [](QPainter& p) { Chevron(p, false, Flat, 1.1); }},
    {"ATBECNCHF_BTN", 16, [](QPainter& p) { Pin(p, Flat, 1); }},
    {"ATBECUPHD_BTN", 32, [](QPainter& p) { Chevron(p, true, Flat, 1.1); }},
    {"ATBECDOWNHD_BTN", 32, [](QPainter& p) { Chevron(p, false, Flat, 1.1); }},
    {"ATBECNCHHD_BTN", 32, [](QPainter& p) { Pin(p, Flat, 1); }},
    {"OPTIONIND_PIC", 8, [](QPainter& p) { DialogLauncher(p, Flat); }, 8},
    {"OPTIONIND_PICD", 8, [](QPainter& p) { DialogLauncher(p, Disabled); }, 8},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-ribbonglyphs <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const Glyph& glyph : Glyphs) {
        QImage image(glyph.size, glyph.size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(double(glyph.size) / glyph.grid, double(glyph.size) / glyph.grid);
        glyph.draw(p);
        p.end();
        const QString path = folder.filePath(QString::fromLatin1(glyph.name) + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
