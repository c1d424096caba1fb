// Measuring tab and caption texts with real fonts.
#include "ui/ribbon/VodTabMeasurer.h"

int TTabTextMeasurer::TabTextWidth(const QString&, const QString&, TFont*, TAntiAlias) const
{
    return 0;
}

int TTabTextMeasurer::ShadowedTextWidth(const QString&, const QString&, TFont*) const
{
    return 0;
}

int TTabTextMeasurer::CaptionTextWidth(const QString&, TFont*, TAntiAlias) const
{
    return 0;
}
