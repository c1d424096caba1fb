// A picture container for the HTML engine's tests, holding one picture by name: a solid image
// saved as a PNG file and loaded from it as the program loads pictures.
#pragma once

#include "ui/base/PictureContainer.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

class TContainerPicture {
public:
    // corner: the colour of the top-left pixel, so each copy of the picture can be counted.
    TContainerPicture(const QString& name, int width, int height, QRgb colour, std::optional<QRgb> corner = {})
    {
        EXPECT_TRUE(Folder.isValid());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        if (corner)
            image.setPixel(0, 0, *corner);
        const QString file = Folder.filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file));
        Picture.LoadFromFile(file);
        EXPECT_FALSE(Picture.Empty());
        TPictureItem* item = Container.Items()->Add();
        item->SetName(name);
        item->SetPicture(&Picture);
    }

private:
    QTemporaryDir Folder;
    THTMLPicture Picture;

public:
    TPictureContainer Container{nullptr};
};
