// Colour tones and the HSV colour routines of the style vocabulary.
#include "ui/base/VodStyleIF.h"

#include <algorithm>
#include <cmath>

namespace {

// A TColor keeps red in the low byte, green in the next and blue in the third, so these shifts
// must match the multipliers in MakeColor.
int RedOf(TColor rgb)
{
    return rgb & 0xFF;
}

int GreenOf(TColor rgb)
{
    return (rgb >> 8) & 0xFF;
}

int BlueOf(TColor rgb)
{
    return (rgb >> 16) & 0xFF;
}

// The channels are added without masking, so each must already lie in 0..255 or it carries into
// its neighbour. Red 255, green 128 and blue 0 give 255 + 32768 = 33023, which is 0x0080FF.
TColor MakeColor(int red, int green, int blue)
{
    return red + green * 256 + blue * 65536;
}

TColorTone Tone(TColor brush, TColor border, TColor text)
{
    return TColorTone{brush, border, text};
}

} // namespace

TColorTones SystemColorTones()
{
    TColorTones tones;
    tones.Background = Tone(clWindow, clHighlight, clWindowText);
    tones.Foreground = Tone(0xC0C0C0, 0xC0C0C0, 0x000000);
    tones.Selected = Tone(clHighlight, clHighlight, clHighlightText);
    tones.Hover = Tone(0x808080, 0x808080, 0xFFFFFF);
    tones.Disabled = Tone(clWindow, 0xC0C0C0, 0xC0C0C0);
    return tones;
}

TColorTones ClearColorTones()
{
    const TColorTone none = Tone(clNone, clNone, clNone);
    return TColorTones{none, none, none, none, none};
}

// Tests the Background tone alone: a set whose other tones are filled in still counts as unset
// while Background is all clNone.
bool ColorTonesUnset(const TColorTones& ATones)
{
    return ATones.Background.BrushColor == clNone && ATones.Background.BorderColor == clNone &&
           ATones.Background.TextColor == clNone;
}

TColorTones TonesFromColor(bool Light, TColor Accent, TColor /*TextColor*/)
{
    TColorTones tones;
    tones.Background = Light ? Tone(0xFFFFFF, Accent, 0x000000) : Tone(0x000000, Accent, 0xFFFFFF);
    tones.Foreground = Tone(0xC0C0C0, 0xC0C0C0, 0x000000);
    tones.Selected = Tone(Accent, Accent, 0xFFFFFF);
    const TColor hover = DarkenColorByPercent(Accent, 20);
    tones.Hover = Tone(hover, hover, 0xFFFFFF);
    tones.Disabled = Tone(0xC0C0C0, 0x808080, 0x808080);
    return tones;
}

TColor DarkenColorByPercent(TColor Color, int Percent)
{
    // Symbolic colours such as clWindow have to be resolved to real channels before the bytes are
    // taken apart. A channel of 200 darkened by 20 percent becomes 200 * 80 / 100 = 160.
    const TColor rgb = ColorToRGB(Color);
    // A percentage above 100 would give negative channels: keep every channel in 0..255.
    auto scale = [Percent](int channel) {
        return int(std::clamp<qint64>(Round(channel * (100 - Percent) / 100.0), 0, 255));
    };
    return MakeColor(scale(RedOf(rgb)), scale(GreenOf(rgb)), scale(BlueOf(rgb)));
}

// V keeps the scale of the input, S is 0..1 and H is in degrees. (200, 100, 50) has delta 150, so
// V = 200, S = 0.75 and H = 60 * 50 / 150 = 20.
void RGBToHSV(double R, double G, double B, double& H, double& S, double& V)
{
    V = std::max({R, G, B});
    const double delta = V - std::min({R, G, B});
    S = V != 0 ? delta / V : 0;
    // A grey has no hue. NaN marks that, and returning here avoids dividing by a zero delta below.
    if (S == 0) {
        H = std::nan("");
        return;
    }
    if (R == V)
        H = 60 * (G - B) / delta;
    else if (G == V)
        H = 120 + 60 * (B - R) / delta;
    else
        H = 240 + 60 * (R - G) / delta;
    // Reds leaning to blue come out negative: (200, 50, 100) gives -20, stored as 340.
    if (H < 0)
        H += 360;
}

void HSVtoRGB(double H, double S, double V, double& R, double& G, double& B)
{
    // S = 0 and a NaN hue must come together, as RGBToHSV delivers them; a grey with a hue throws.
    if (S == 0) {
        if (!std::isnan(H))
            throw Exception(QStringLiteral("HSVtoRGB: S = 0 and H has a value"));
        R = V;
        G = V;
        B = V;
        return;
    }
    // 360 would select sector 6, which the switch does not handle and which would leave R, G and B
    // unassigned.
    if (H == 360)
        H = 0;
    const double f = H / 60;
    const int i = int(std::trunc(f));
    const double r = f - i;
    const double p = V * (1 - S);
    const double q = V * (1 - S * r);
    const double t = V * (1 - S * (1 - r));
    switch (i) {
    case 0: R = V; G = t; B = p; break;
    case 1: R = q; G = V; B = p; break;
    case 2: R = p; G = V; B = t; break;
    case 3: R = p; G = q; B = V; break;
    case 4: R = t; G = p; B = V; break;
    case 5: R = V; G = p; B = q; break;
    default: break;
    }
}

TColor AdjustColorBrightness(TColor Color, int Percent)
{
    const TColor rgb = ColorToRGB(Color);
    double h = 0;
    double s = 0;
    double v = 0;
    RGBToHSV(RedOf(rgb), GreenOf(rgb), BlueOf(rgb), h, s, v);
    // Value and saturation stay in their ranges (0..255, 0..1): beyond them the channels
    // would leave 0..255 and wrap around.
    if (v < 255 || std::isnan(v))
        v = std::clamp(v + v * Percent / 100, 0.0, 255.0);
    else
        s = std::clamp(s + s * Percent / 100, 0.0, 1.0);
    // The clamp can bring a coloured input down to S = 0 while h still holds its old hue, and
    // HSVtoRGB would throw on that pair.
    if (s == 0)
        h = std::nan("");
    double red = 0;
    double green = 0;
    double blue = 0;
    HSVtoRGB(h, s, v, red, green, blue);
    auto channel = [](double value) { return int(Round(value) & 0xFF); };
    return MakeColor(channel(red), channel(green), channel(blue));
}

void VclStyleColorTones(TColorTones& /*Tones*/)
{
    // The active style is always the default "Windows" style here.
}

QString DefaultUIFontName()
{
    return IsVistaOrLater() ? QStringLiteral("Segoe UI") : QStringLiteral("Tahoma");
}
