// The shell's system icons for the SSYS: and LSYS: pictures of the mini-HTML renderer, taken
// from the desktop's icon theme.
#include "ui/statusbar/HTMLEngine.h"

#include "platform/rtl/FileAttributes.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>

#include <cmath>

namespace {

// Names in the icon theme for the system list's well-known positions.
QString IconNameOfIndex(int index)
{
    switch (index) {
    case 2:
        return QStringLiteral("application-x-executable");
    case 3:
        return QStringLiteral("folder");
    case 4:
        return QStringLiteral("folder-open");
    case 8:
        return QStringLiteral("drive-harddisk");
    default:
        return QStringLiteral("text-x-generic");
    }
}

// The theme icon of a file type, its generic family's, or none.
QIcon ThemeIconOfMimeType(const QMimeType& type)
{
    if (!type.isValid())
        return {};
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

QIcon ThemeIconOf(const QString& name)
{
    bool isNumber = false;
    const int index = name.trimmed().toInt(&isNumber);
    if (isNumber)
        return QIcon::fromTheme(IconNameOfIndex(index));
    if (name.isEmpty())
        return {};
    if (IsDirectoryPath(name))
        return QIcon::fromTheme(QStringLiteral("folder"));
    QMimeDatabase database;
    // An existing file is known by its content as well: its first bytes, as many as the type
    // database looks at, read only from a regular file and without waiting on anything else.
    // Any other name is known by its extension only.
    if (QFileInfo(name).isFile()) {
        constexpr qint64 ContentHead = 16 * 1024;
        try {
            return ThemeIconOfMimeType(
                database.mimeTypeForFileNameAndData(name, ReadRegularFile(name, ContentHead, TFileExtent::Head)));
        } catch (const Exception&) {
            // No longer a regular file: known by its name.
        }
    }
    return ThemeIconOfMimeType(database.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
}

// A plain page with a folded corner and a few text lines, for names the theme has no icon for.
void PaintPlainDocument(QImage& image)
{
    const int s = image.width();
    QPainter painter(&image);
    const int left = s * 3 / 16, right = s * 13 / 16 - 1, top = s / 16, bottom = s * 15 / 16 - 1;
    const int fold = std::max(2, s / 4);
    const QPolygon page({QPoint(left, top), QPoint(right - fold, top), QPoint(right, top + fold),
                         QPoint(right, bottom), QPoint(left, bottom)});
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.drawPolyline(QPolygon({QPoint(right - fold, top), QPoint(right - fold, top + fold),
                                   QPoint(right, top + fold)}));
    painter.setPen(QColor(160, 160, 160));
    for (int y = top + fold + 2; y < bottom - 1; y += std::max(2, s / 8))
        painter.drawLine(left + 2, y, right - 2, y);
}

} // namespace

bool IsDirectoryPath(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void DrawShellIcon(TCanvas* canvas, int x, int y, TSize& size, double scale, bool scaled, bool draw, bool large,
                   const QString& name)
{
    const int side = large ? 32 : 16;
    size.cx = side;
    size.cy = side;
    if (!draw || !canvas)
        return;

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetAlphaFormat(afPremultiplied);
    bitmap.SetSize(side, side);
    QImage* pixels = bitmap.Image();
    pixels->fill(Qt::transparent);
    QIcon icon = ThemeIconOf(name);
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (icon.isNull())
        PaintPlainDocument(*pixels);
    else {
        QPainter painter(pixels);
        icon.paint(&painter, QRect(0, 0, side, side));
    }

    if (!scaled)
        canvas->Draw(x, y, &bitmap);
    else
        canvas->StretchDraw(Rect(x, y, x + int(std::nearbyint(side * scale)), y + int(std::nearbyint(side * scale))),
                            &bitmap);
}
