// The demo's shared pieces: the image list's glyphs and the click printer.
#include "support/uidemo/UiDemoScenes.h"

#include "platform/core/Component.h"
#include "platform/gui/ImgList.h"

#include <QPainter>

#include <cstdio>

namespace {

// Keeps a log of clicked components and paints the demo's image list. Click handlers in the scenes
// lead to PrintUiDemoClick, which adds the sender's name to one list shared for the whole process
// and prints it; UiDemoClicks hands out that same list. MakeUiDemoImages paints the glyphs in enum
// order, because the scenes pass a TUiDemoGlyph value directly as an image index.
QStringList& Clicks()
{
    static QStringList clicks;
    return clicks;
}

} // namespace

void PrintUiDemoClick(TObject* sender)
{
    const auto* component = dynamic_cast<TComponent*>(sender);
    // A null sender, or one that is not a TComponent, is logged as "?".
    const QString name = component ? component->Name() : QStringLiteral("?");
    Clicks().append(name);
    std::printf("click %s\n", qPrintable(name));
    // Piped output is usually block-buffered, so without the flush a reading process would see the
    // click late.
    std::fflush(stdout);
}

// Returns a reference, not a copy: clicks made later show up in it.
const QStringList& UiDemoClicks()
{
    return Clicks();
}

namespace {

// One 16 x 16 glyph, drawn with simple shapes on a transparent ground.
void PaintGlyph(QPainter& p, TUiDemoGlyph glyph)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0x58, 0x58, 0x58);
    p.setPen(ink);
    switch (glyph) {
    case glNew:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
        p.drawLine(10, 1, 10, 4);
        p.drawLine(10, 4, 13, 4);
        break;
    case glOpen:
        p.setBrush(QColor(0xF0, 0xC8, 0x40));
        p.drawRect(1, 4, 13, 9);
        p.setBrush(QColor(0xF8, 0xE0, 0x80));
        p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
        break;
    case glPaste:
        p.setBrush(QColor(0xA0, 0x70, 0x30));
        p.drawRect(2, 2, 10, 12);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 8, 9);
        p.setBrush(QColor(0x80, 0x80, 0x80));
        p.drawRect(5, 1, 4, 2);
        break;
    case glBold: {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        // Blue, to read on dark styles as on light ones.
        p.setPen(QColor(0x20, 0x50, 0xC0));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("B"));
        break;
    }
    case glAlignLeft:
    case glAlignCenter:
    case glAlignRight: {
        p.setPen(QColor(0x30, 0x70, 0xE0));
        const int widths[] = {12, 8, 12, 6};
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            // The lines share the span from x = 2 to 13. For w = 8, left is 2, 6 or 4 for left,
            // right and center; the end is left + w - 1 because drawLine includes its end point.
            const int left = glyph == glAlignLeft ? 2 : glyph == glAlignRight ? 14 - w : 8 - w / 2;
            p.drawLine(left, 3 + i * 3, left + w - 1, 3 + i * 3);
        }
        break;
    }
    case glPen:
        p.setBrush(QColor(0x30, 0x60, 0xD0));
        p.drawPolygon(QPolygon({{11, 1}, {14, 4}, {5, 13}, {2, 14}, {3, 10}}));
        break;
    case glBrush:
        p.setBrush(QColor(0x90, 0x60, 0x30));
        p.drawRect(9, 1, 3, 8);
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.drawEllipse(5, 8, 8, 7);
        break;
    case glEraser:
        p.setBrush(QColor(0xF0, 0x90, 0xB0));
        p.drawPolygon(QPolygon({{8, 2}, {14, 8}, {8, 14}, {2, 8}}));
        break;
    case glFind:
        p.setBrush(QColor(0xC0, 0xE0, 0xFF));
        p.drawEllipse(2, 2, 8, 8);
        p.setPen(QPen(ink, 2));
        p.drawLine(9, 9, 14, 14);
        break;
    case glGlyphCount: break;
    }
}

} // namespace

void MakeUiDemoImages(TImageList* images, int size)
{
    images->SetWidth(size);
    images->SetHeight(size);
    for (int i = 0; i < glGlyphCount; ++i) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(size, size);
        // Pixels the glyph leaves unpainted must be transparent, not undefined.
        bitmap.Image()->fill(Qt::transparent);
        QPainter painter(bitmap.Image());
        // PaintGlyph works in 16 x 16 coordinates; a size of 24 scales them by 1.5.
        painter.scale(size / 16.0, size / 16.0);
        PaintGlyph(painter, TUiDemoGlyph(i));
        // Painting must end before the list reads the bitmap.
        painter.end();
        images->Add(&bitmap, nullptr);
    }
}
