// Every way a picture is loaded by name reads the file only when it is a regular file or a
// link to one: a FIFO, a link to it, a folder and devices are no picture, at once, and nothing
// opens the FIFO (markup that names one comes from the update server as well as from the
// program). The regular file still loads through every way.
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodGraphicsSVGEngine.h"
#include "ui/base/VodTypes.h"

#include "PictureTestSupport.h"
#include "support/SpecialFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace PictureTest;

TEST(PictureFiles, OnlyRegularFilesAreReadByEveryLoader)
{
    QTemporaryDir folder;
    const TSpecialFiles raster(folder.path(), Encode(Solid(6, 4, qRgb(0, 0, 255)), "PNG"), QStringLiteral(".png"));
    const TSpecialFiles svg(folder.path(),
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
                            "<rect width=\"6\" height=\"4\" fill=\"blue\"/></svg>",
                            QStringLiteral(".svg"));
    const TSpecialFiles bmp(folder.path(), Encode(Solid(6, 4, qRgb(0, 0, 255)), "BMP"), QStringLiteral(".bmp"));
    const TFifoWatch rasterWatch(raster.Fifo), svgWatch(svg.Fifo), bmpWatch(bmp.Fifo);
    // Each loader: whether it took a picture from the name.
    const struct {
        const char* Way;
        const TSpecialFiles& Files;
        std::function<bool(const QString&)> Loads;
    } loaders[] = {
        {"HTML picture from a file URL", raster,
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromURL(QStringLiteral("file://") + name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"HTML picture from a file", svg,
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromFile(name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"GDI+ picture from a file URL", raster,
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromURL(QStringLiteral("FILE://") + name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"GDI+ picture from an SVG file", svg,
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromFile(name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"SVG bitmap from a file", svg,
         [](const QString& name) {
             TVodSVGBitmap bitmap;
             try {
                 bitmap.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             return !bitmap.Empty();
         }},
        {"SVG document from a file", svg,
         [](const QString& name) {
             TVodGraphicsSVGImport import;
             try {
                 import.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             return import.HasElements();
         }},
        {"picture by its extension's class", bmp,
         [](const QString& name) {
             TPicture picture;
             try {
                 picture.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             return !IsPictureEmpty(&picture);
         }},
        {"picture file named by markup or SVG", raster,
         [](const QString& name) {
             TPicture picture;
             return LoadPictureFile(&picture, name);
         }},
    };
    for (const auto& loader : loaders) {
        for (const QString& name : loader.Files.Refused())
            EXPECT_FALSE(loader.Loads(name)) << loader.Way << ": " << name.toStdString();
        for (const QString& name : loader.Files.Read())
            EXPECT_TRUE(loader.Loads(name)) << loader.Way << ": " << name.toStdString();
    }
    EXPECT_EQ(rasterWatch.Readers(), 0);
    EXPECT_EQ(svgWatch.Readers(), 0);
    EXPECT_EQ(bmpWatch.Readers(), 0);
}

} // namespace
