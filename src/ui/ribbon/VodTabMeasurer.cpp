// Measuring tab and caption texts with real fonts.
#include "ui/ribbon/VodTabMeasurer.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// The advance of text in the font, rounded up to whole pixels; 0 for an empty text or no font.
int TextWidth(const QString& Text, const TFont* Font)
{
    if (Text.isEmpty() || !Font)
        return 0;
    return int(std::ceil(QFontMetricsF(QtFontOf(Font)).horizontalAdvance(Text)));
}

} // namespace

int TTabTextMeasurer::TabTextWidth(const QString& Caption, const QString& WideCaption, TFont* Font, TAntiAlias) const
{
    // A tab caption is painted with its accelerator "&" as a prefix (the letter after it
    // underlined), so the mark itself takes no width.
    return TextWidth(StripHotkey(Caption.isEmpty() ? WideCaption : Caption), Font);
}

int TTabTextMeasurer::ShadowedTextWidth(const QString& Caption, const QString& WideCaption, TFont* Font) const
{
    return TextWidth(Caption.isEmpty() ? WideCaption : Caption, Font);
}

int TTabTextMeasurer::CaptionTextWidth(const QString& Text, TFont* Font, TAntiAlias) const
{
    return TextWidth(Text, Font);
}
