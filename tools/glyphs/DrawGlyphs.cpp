// Draws the six glyphs of the canvas-drawn buttons as PNG files with alpha: the close cross
// and four chevrons (16 x 16, two-pixel black strokes) and the drop-down triangle (7 x 7,
// one-pixel rows, the top two dark grey, the rest black).
//
// Usage: draw-glyphs <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <cstdio>
#include <initializer_list>

namespace {

// Lines through pixel centres, as the buttons draw their adapted glyphs.
QImage Strokes(std::initializer_list<QLineF> lines)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QLineF& line : lines)
        painter.drawLine(line.translated(0.5, 0.5));
    return image;
}

QImage DropDown()
{
    QImage image(7, 7, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const struct {
        int Y, From, To;
    } rows[] = {{1, 0, 6}, {2, 0, 6}, {3, 1, 5}, {4, 2, 4}, {5, 3, 3}};
    for (const auto& row : rows)
        for (int x = row.From; x <= row.To; ++x)
            image.setPixel(x, row.Y, row.Y <= 2 ? qRgba(64, 64, 64, 255) : qRgba(0, 0, 0, 255));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-glyphs <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char* Name;
        QImage Image;
    } glyphs[] = {
        {"close.png", Strokes({{3, 3, 12, 12}, {3, 12, 12, 3}})},
        {"down.png", Strokes({{5, 6, 8, 9}, {8, 9, 11, 6}})},
        {"up.png", Strokes({{5, 9, 8, 6}, {8, 6, 11, 9}})},
        {"right.png", Strokes({{6, 5, 9, 8}, {9, 8, 6, 11}})},
        {"left.png", Strokes({{9, 5, 6, 8}, {6, 8, 9, 11}})},
        {"expand.png", DropDown()},
    };
    for (const auto& glyph : glyphs) {
        const QString path = folder.filePath(QString::fromLatin1(glyph.Name));
        if (!glyph.Image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
