// The customizer's speed-button pictures: PNG strips of 16 x 16 images.
#include "ui/ribbon/CustomizerGlyphs.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/ExtCtrls.h"

void LoadCustomizerGlyph(TSpeedButton* button, const QString& name)
{
    // The pictures live in this library; a static library's resources register on demand.
    static const bool registered = [] {
        Q_INIT_RESOURCE(CustomizerGlyphs);
        return true;
    }();
    Q_UNUSED(registered);
    TPngImage picture;
    picture.LoadFromFile(QStringLiteral(":/resources/CUSTOMIZER_") + name.toUpper());
    button->SetGlyph(picture.Bitmap());
    button->SetNumGlyphs(picture.Height() > 0 ? picture.Width() / picture.Height() : 1);
}
