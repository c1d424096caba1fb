// The picture button: the glyph shown as the Qt button's icon.
#include "platform/gui/Buttons.h"

#include "platform/core/Properties.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), FGlyph(std::make_unique<TBitmap>())
{
    FGlyph->OnChange = [this](TObject*) { GlyphChanged(); };
}

TBitBtn::~TBitBtn()
{
    FGlyph->OnChange = nullptr;
}

void TBitBtn::SetGlyph(const TBitmap* value)
{
    if (value)
        FGlyph->Assign(value);
    else
        FGlyph->SetSize(0, 0);
    // A strip of square images holds as many glyphs as fit (up to four).
    if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
        const int count = FGlyph->Width() / FGlyph->Height();
        if (count >= 1 && count <= 4)
            FNumGlyphs = count;
    }
    GlyphChanged();
}

void TBitBtn::SetNumGlyphs(int value)
{
    FNumGlyphs = std::clamp(value, 1, 4);
    GlyphChanged();
}

void TBitBtn::GlyphChanged()
{
    if (FGlyph->Empty()) {
        PushButton()->setIcon(QIcon());
        return;
    }
    const int width = std::max(1, FGlyph->Width() / FNumGlyphs);
    QImage image = FGlyph->Image()->copy(0, 0, width, FGlyph->Height());
    if (FGlyph->AlphaFormat() == afIgnored) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        const COLORREF transparent = ColorToColorRef(FGlyph->TransparentColor());
        const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = (line[x] & 0xFFFFFF) == (key & 0xFFFFFF) ? 0 : (line[x] | 0xFF000000u);
        }
    }
    PushButton()->setIcon(QIcon(QPixmap::fromImage(image)));
    PushButton()->setIconSize(image.size());
}

void RegisterButtonsClasses()
{
    RegisterStdCtrlsClasses();
    using T = TBitBtn;
    RegisterClass<T, TButton>()
        .Component()
        .Object("Glyph", "TBitmap", &T::Glyph, &T::SetGlyph)
        .Property("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs)
        .Default(1)
        .Enum("Kind", "TBitBtnKind",
              {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry", "bkIgnore",
               "bkAll"},
              &T::Kind, &T::SetKind)
        .Default(int(bkCustom));
}
