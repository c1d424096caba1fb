// Draws the board's basic schematic (the picture of the "Basic schematic" window) as an
// 889 x 663 PNG: ATmega32 with its crystal, the FT232R USB-serial adapter, a 16x2 character
// LCD with its contrast pot, the I2C header with its pull-ups and the LCD enable switch.
//
// Usage: draw-schematic <output.png>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>

namespace {

// Renders one fixed picture with Qt's painter and writes it to the path given on the command line.
// main prepares an offscreen application, a white image and a painter, then DrawSchematic places
// the parts through SchematicPainter, which turns symbols such as resistors, grounds and labels
// into lines, shapes and text. Coordinates are absolute image pixels, with y growing downwards and
// no scaling. The painter is the one piece of shared state: later drawing covers earlier drawing,
// and pen, brush and font carry over from call to call.
const QColor LineColor(0, 0, 0);
const QColor LabelColor(0, 51, 204);
constexpr double WireWidth = 1.6;
constexpr double OutlineWidth = 2.2;

// Keeps no drawing state of its own. The methods set the pen, brush or font they depend on and
// don't restore the old ones, so a new method must do the same before it draws. After Supply, for
// instance, the pen is left in the label colour.
class SchematicPainter {
public:
    explicit SchematicPainter(QPainter& painter) : P(painter) {}

    // A wire through the given points (orthogonal segments).
    void Wire(std::initializer_list<QPointF> points)
    {
        // Flat caps end a wire exactly at its last point, so it meets a box edge without reaching
        // further in; mitred joins keep the right-angled bends square.
        P.setPen(QPen(LineColor, WireWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        P.setBrush(Qt::NoBrush);
        P.drawPolyline(QPolygonF(QList<QPointF>(points)));
    }

    // Marks a junction where three or more conductors meet. A plain bend gets no dot.
    void Dot(QPointF at)
    {
        P.setPen(Qt::NoPen);
        P.setBrush(LineColor);
        P.drawEllipse(at, 3.6, 3.6);
    }

    void Box(const QRectF& rect)
    {
        // The outline is centred on the rectangle's edge, 1.1 pixels to either side, so a wire
        // that ends on the edge coordinate touches it. Without a fill, anything already drawn
        // inside stays visible.
        P.setPen(QPen(LineColor, OutlineWidth));
        P.setBrush(Qt::NoBrush);
        P.drawRect(rect);
    }

    // Text in the label colour; flags place it in rect.
    void Label(const QRectF& rect, const QString& text, int flags, int pixelSize = 12, bool bold = false)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        // A size in pixels rather than points keeps the text in proportion to the fixed
        // coordinates, whatever resolution the image reports.
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        P.setFont(font);
        P.setPen(LabelColor);
        P.drawText(rect, flags, text);
    }
    // Text left of, right of, above or below a point.
    void LabelLeft(QPointF at, const QString& text, int size = 12, bool bold = false)
    {
        // The point is the middle of the text's right edge: the 300 x 20 rectangle ends at at.x()
        // and reaches 10 pixels above and below at.y(). The text is thus centred on a wire at the
        // same y.
        Label(QRectF(at.x() - 300, at.y() - 10, 300, 20), text, Qt::AlignRight | Qt::AlignVCenter, size, bold);
    }
    void LabelRight(QPointF at, const QString& text, int size = 12, bool bold = false)
    {
        Label(QRectF(at.x(), at.y() - 10, 300, 20), text, Qt::AlignLeft | Qt::AlignVCenter, size, bold);
    }
    void LabelAbove(QPointF at, const QString& text, int size = 12, bool bold = false)
    {
        // Here the point is the bottom centre of the text's rectangle; LabelBelow mirrors this
        // with the top centre.
        Label(QRectF(at.x() - 150, at.y() - 20, 300, 20), text, Qt::AlignHCenter | Qt::AlignBottom, size, bold);
    }
    void LabelBelow(QPointF at, const QString& text, int size = 12, bool bold = false)
    {
        Label(QRectF(at.x() - 150, at.y(), 300, 20), text, Qt::AlignHCenter | Qt::AlignTop, size, bold);
    }

    // Ground symbol hanging below at (a wire comes down into it).
    void Ground(QPointF at)
    {
        // The symbol takes up 14 pixels below the point: a lead of 6, then bars 18, 12 and 6 wide,
        // 4 apart. At (455, 592) the bars lie at y 598, 602 and 606.
        P.setPen(QPen(LineColor, WireWidth));
        P.drawLine(at, at + QPointF(0, 6));
        const double y = at.y() + 6;
        P.drawLine(QPointF(at.x() - 9, y), QPointF(at.x() + 9, y));
        P.drawLine(QPointF(at.x() - 6, y + 4), QPointF(at.x() + 6, y + 4));
        P.drawLine(QPointF(at.x() - 3, y + 8), QPointF(at.x() + 3, y + 8));
    }

    // Supply flag: a bar with "VCC" above (up) or below (down) the wire end at.
    void Supply(QPointF at, bool up = true)
    {
        P.setPen(QPen(LineColor, WireWidth));
        // The bar sits 6 pixels from the wire end and the text starts one pixel beyond it. For a
        // wire ending at y 100 the bar is at 94 and the text's bottom at 93; pointing down from
        // 552 they are at 558 and 559.
        const double y = at.y() + (up ? -6 : 6);
        P.drawLine(at, QPointF(at.x(), y));
        P.setPen(QPen(LineColor, OutlineWidth));
        P.drawLine(QPointF(at.x() - 9, y), QPointF(at.x() + 9, y));
        if (up)
            LabelAbove(QPointF(at.x(), y - 1), QStringLiteral("VCC"), 11);
        else
            LabelBelow(QPointF(at.x(), y + 1), QStringLiteral("VCC"), 11);
    }

    // Resistor from a to b (vertical or horizontal); the body is length long in the middle.
    void Resistor(QPointF a, QPointF b, double length = 30)
    {
        // The exact comparison relies on callers passing the same x for both ends of a vertical
        // part. Ends that differ even slightly in x are drawn by the horizontal branch.
        const bool vertical = a.x() == b.x();
        // The body is centred between the ends, so length must be shorter than their distance. The
        // pot from y 78 to 140 has its middle at 109 and, with length 36, a body from 91 to 127.
        const QPointF middle = (a + b) / 2;
        P.setPen(QPen(LineColor, WireWidth));
        P.setBrush(Qt::white);
        if (vertical) {
            P.drawLine(a, QPointF(a.x(), middle.y() - length / 2));
            P.drawLine(QPointF(a.x(), middle.y() + length / 2), b);
            P.drawRect(QRectF(middle.x() - 5, middle.y() - length / 2, 10, length));
        } else {
            P.drawLine(a, QPointF(middle.x() - length / 2, a.y()));
            P.drawLine(QPointF(middle.x() + length / 2, a.y()), b);
            P.drawRect(QRectF(middle.x() - length / 2, middle.y() - 5, length, 10));
        }
    }

    // Capacitor from a to b (vertical or horizontal), plates in the middle.
    void Capacitor(QPointF a, QPointF b)
    {
        const bool vertical = a.x() == b.x();
        // Pass the upper or left end as a. With the ends swapped, each lead would run through the
        // gap to the far plate and the symbol would look shorted.
        const QPointF middle = (a + b) / 2;
        // gap is half the plate distance and plate is half the plate length. C3, from x 250 to 380
        // at y 300, gets plates at x 311.5 and 318.5, running from y 290 to 310.
        const double gap = 3.5, plate = 10;
        P.setPen(QPen(LineColor, WireWidth));
        if (vertical) {
            P.drawLine(a, QPointF(a.x(), middle.y() - gap));
            P.drawLine(QPointF(a.x(), middle.y() + gap), b);
            P.setPen(QPen(LineColor, 2.4));
            P.drawLine(QPointF(middle.x() - plate, middle.y() - gap), QPointF(middle.x() + plate, middle.y() - gap));
            P.drawLine(QPointF(middle.x() - plate, middle.y() + gap), QPointF(middle.x() + plate, middle.y() + gap));
        } else {
            P.drawLine(a, QPointF(middle.x() - gap, a.y()));
            P.drawLine(QPointF(middle.x() + gap, a.y()), b);
            P.setPen(QPen(LineColor, 2.4));
            P.drawLine(QPointF(middle.x() - gap, middle.y() - plate), QPointF(middle.x() - gap, middle.y() + plate));
            P.drawLine(QPointF(middle.x() + gap, middle.y() - plate), QPointF(middle.x() + gap, middle.y() + plate));
        }
    }

    // Crystal from a down to b: two plates with the quartz between them.
    void Crystal(QPointF a, QPointF b)
    {
        // Handles only a vertical crystal with a above b. Between y 420 and 480 the middle is 450,
        // the plates are at 440 and 460, and the body fills 444 to 456, leaving a gap of 4 on each
        // side.
        const QPointF middle = (a + b) / 2;
        P.setPen(QPen(LineColor, WireWidth));
        P.drawLine(a, QPointF(a.x(), middle.y() - 10));
        P.drawLine(QPointF(a.x(), middle.y() + 10), b);
        P.setPen(QPen(LineColor, 2.4));
        P.drawLine(QPointF(middle.x() - 10, middle.y() - 10), QPointF(middle.x() + 10, middle.y() - 10));
        P.drawLine(QPointF(middle.x() - 10, middle.y() + 10), QPointF(middle.x() + 10, middle.y() + 10));
        P.setPen(QPen(LineColor, WireWidth));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(middle.x() - 7, middle.y() - 6, 14, 12));
    }

    // Arrow head on a horizontal wire at, pointing right or left.
    void Arrow(QPointF at, bool right)
    {
        // The sign mirrors the triangle about the point, which is its centre: the tip lies 5
        // pixels ahead and the base 5 behind.
        const double d = right ? 1 : -1;
        P.setPen(Qt::NoPen);
        P.setBrush(LineColor);
        P.drawPolygon(QPolygonF({at + QPointF(5 * d, 0), at + QPointF(-5 * d, -4.5), at + QPointF(-5 * d, 4.5)}));
    }

    // Switch between a and b on a horizontal wire, open.
    void Switch(QPointF a, QPointF b)
    {
        P.setPen(QPen(LineColor, WireWidth));
        P.setBrush(Qt::white);
        // The contacts are circles of radius 3 centred on the ends, so connecting wires must stop
        // 3 pixels short. With ends at 580 and 616 they stop at 577 and start again at 619.
        P.drawEllipse(a, 3, 3);
        P.drawEllipse(b, 3, 3);
        // The lever ends 13 pixels above the second contact, which is what shows the switch as
        // open.
        P.drawLine(a + QPointF(2.5, -1.5), b + QPointF(-3, -13));
    }

    QPainter& P;
};

// Parts are placed by local constants, but many labels, bends and arrows use plain numbers that
// don't follow them. When moving a part, check those too; the arrows at x 315, for example, are
// halfway between ftRight at 250 and mcuLeft at 380.
void DrawSchematic(QPainter& painter)
{
    SchematicPainter s(painter);

    // Title.
    s.Label(QRectF(24, 14, 500, 30), QStringLiteral("WIRELOOK - basic schematic"), Qt::AlignLeft | Qt::AlignVCenter,
            22, true);
    s.Label(QRectF(24, 46, 500, 20), QStringLiteral("F_CPU: 11,0592 MHz"), Qt::AlignLeft | Qt::AlignVCenter, 14);

    // ATmega32.
    const double mcuLeft = 380, mcuRight = 530, mcuTop = 130, mcuBottom = 575, mcuCentre = 455;
    s.Box(QRectF(mcuLeft, mcuTop, mcuRight - mcuLeft, mcuBottom - mcuTop));
    s.Label(QRectF(mcuLeft, 330, mcuRight - mcuLeft, 24), QStringLiteral("ATmega32"), Qt::AlignCenter, 16, true);
    s.Label(QRectF(mcuLeft, 354, mcuRight - mcuLeft, 20), QStringLiteral("U1"), Qt::AlignCenter, 12);
    s.Label(QRectF(mcuCentre - 30, mcuTop + 3, 60, 16), QStringLiteral("VCC"), Qt::AlignCenter, 11);
    s.Label(QRectF(mcuCentre - 30, mcuBottom - 19, 60, 16), QStringLiteral("GND"), Qt::AlignCenter, 11);
    s.Wire({{mcuCentre, mcuTop}, {mcuCentre, 100}});
    s.Supply({mcuCentre, 100});
    s.Wire({{mcuCentre, mcuBottom}, {mcuCentre, 592}});
    s.Ground({mcuCentre, 592});
    // The pin helpers write inside the chip, 5 pixels from its edge. Names on the left edge
    // therefore use LabelRight and run inwards, and those on the right edge use LabelLeft.
    auto pinLeft = [&](double y, const QString& name) { s.LabelRight({mcuLeft + 5, y}, name, 11); };
    auto pinRight = [&](double y, const QString& name) { s.LabelLeft({mcuRight - 5, y}, name, 11); };

    // FT232R USB-serial adapter with its USB connector.
    const double usbLeft = 30, usbRight = 76, ftLeft = 140, ftRight = 250;
    s.Box(QRectF(usbLeft, 165, usbRight - usbLeft, 110));
    s.LabelAbove({(usbLeft + usbRight) / 2, 162}, QStringLiteral("USB"), 12, true);
    s.Box(QRectF(ftLeft, 160, ftRight - ftLeft, 175));
    s.LabelAbove({(ftLeft + ftRight) / 2, 157}, QStringLiteral("USB-serial adapter"), 12, true);
    s.Label(QRectF(ftLeft, 300, ftRight - ftLeft, 30), QStringLiteral("FT232R"), Qt::AlignCenter, 15, true);
    const struct {
        double y;
        const char* usb;
        const char* ft;
    } usbLines[] = {{185, "VBUS", "VCC"}, {210, "D-", "USBDM"}, {235, "D+", "USBDP"}, {260, "GND", "GND"}};
    // One y per row places both names and the wire, so the rows stay straight and aligned.
    for (const auto& line : usbLines) {
        s.LabelLeft({usbRight - 4, line.y}, QString::fromLatin1(line.usb), 10);
        s.LabelRight({ftLeft + 5, line.y}, QString::fromLatin1(line.ft), 11);
        s.Wire({{usbRight, line.y}, {ftLeft, line.y}});
    }
    // Taps the GND row at x 108, halfway between the two boxes, and so depends on that row staying
    // at y 260.
    s.Wire({{108, 260}, {108, 292}});
    s.Dot({108, 260});
    s.Ground({108, 292});
    // TXD and RXD crossed: each side's output goes to the other's input.
    s.LabelLeft({ftRight - 5, 215}, QStringLiteral("TXD"), 11);
    s.LabelLeft({ftRight - 5, 245}, QStringLiteral("RXD"), 11);
    s.LabelLeft({ftRight - 5, 300}, QStringLiteral("DTR"), 11);
    pinLeft(215, QStringLiteral("PD0/RXD"));
    pinLeft(245, QStringLiteral("PD1/TXD"));
    pinLeft(300, QStringLiteral("RESET"));
    s.Wire({{ftRight, 215}, {mcuLeft, 215}});
    s.Arrow({315, 215}, true);
    s.Wire({{ftRight, 245}, {mcuLeft, 245}});
    s.Arrow({315, 245}, false);
    // DTR pulses RESET through 100 nF (automatic reset for the bootloader).
    s.Capacitor({ftRight, 300}, {mcuLeft, 300});
    s.LabelAbove({315, 287}, QStringLiteral("C3 100nF"), 11);

    // Crystal with its two load capacitors.
    const double xtal2 = 420, xtal1 = 480, crystalX = 335, c1X = 230, c2X = 285, groundY = 548;
    pinLeft(xtal2, QStringLiteral("XTAL2"));
    pinLeft(xtal1, QStringLiteral("XTAL1"));
    // The upper wire goes to the farther capacitor. If the two columns were exchanged, the XTAL2
    // wire coming down at x 285 would cross the XTAL1 wire at y 480.
    s.Wire({{mcuLeft, xtal2}, {c1X, xtal2}, {c1X, 495}});
    s.Wire({{mcuLeft, xtal1}, {c2X, xtal1}, {c2X, 495}});
    // Both wires pass x 335 on their way left, so the crystal bridges them there without wires of
    // its own.
    s.Crystal({crystalX, xtal2}, {crystalX, xtal1});
    s.Dot({crystalX, xtal2});
    s.Dot({crystalX, xtal1});
    // The text ends at x 323, just clear of the crystal's plates, which begin at 325.
    s.Label(QRectF(crystalX - 100, 431, 88, 16), QStringLiteral("Q1"), Qt::AlignRight | Qt::AlignVCenter, 11);
    s.Label(QRectF(crystalX - 100, 445, 88, 16), QStringLiteral("11.0592 MHz"), Qt::AlignRight | Qt::AlignVCenter,
            11);
    s.Capacitor({c1X, 495}, {c1X, groundY});
    s.Capacitor({c2X, 495}, {c2X, groundY});
    s.LabelLeft({c1X - 14, 514}, QStringLiteral("C1"), 11);
    s.LabelLeft({c1X - 14, 528}, QStringLiteral("22pF"), 11);
    s.LabelRight({c2X + 14, 514}, QStringLiteral("C2"), 11);
    s.LabelRight({c2X + 14, 528}, QStringLiteral("22pF"), 11);
    s.Wire({{c1X, groundY}, {c2X, groundY}});
    s.Dot({(c1X + c2X) / 2, groundY});
    s.Wire({{(c1X + c2X) / 2, groundY}, {(c1X + c2X) / 2, 560}});
    s.Ground({(c1X + c2X) / 2, 560});

    // 16x2 character LCD in 4-bit mode; RW is driven by the microcontroller.
    const double lcdLeft = 690, lcdRight = 800, lcdTop = 130, lcdBottom = 335;
    s.Box(QRectF(lcdLeft, lcdTop, lcdRight - lcdLeft, lcdBottom - lcdTop));
    // The 35 pixels left free on this side hold the names of the signal pins.
    s.Label(QRectF(lcdLeft + 35, 215, lcdRight - lcdLeft - 35, 22), QStringLiteral("LCD"), Qt::AlignCenter, 15, true);
    s.Label(QRectF(lcdLeft + 35, 237, lcdRight - lcdLeft - 35, 20), QStringLiteral("16x2"), Qt::AlignCenter, 13);
    const struct {
        double y;
        const char* port;
        const char* lcd;
    } lcdLines[] = {{170, "PB0", "RS"}, {195, "PB1", "RW"}, {220, "PB2", "E"},  {245, "PB4", "D4"},
                    {270, "PB5", "D5"}, {295, "PB6", "D6"}, {320, "PB7", "D7"}};
    for (const auto& line : lcdLines) {
        pinRight(line.y, QString::fromLatin1(line.port));
        s.LabelRight({lcdLeft + 5, line.y}, QString::fromLatin1(line.lcd), 11);
        s.Wire({{mcuRight, line.y}, {lcdLeft, line.y}});
    }
    const double vssX = 712, vddX = 745, v0X = 778;
    s.Label(QRectF(vssX - 20, lcdTop + 2, 40, 14), QStringLiteral("VSS"), Qt::AlignCenter, 10);
    s.Label(QRectF(vddX - 20, lcdTop + 2, 40, 14), QStringLiteral("VDD"), Qt::AlignCenter, 10);
    s.Label(QRectF(v0X - 20, lcdTop + 2, 40, 14), QStringLiteral("V0"), Qt::AlignCenter, 10);
    // Ground symbols hang downwards and the LCD lies directly below this pin, so the wire goes up
    // and left to x 660, outside the box.
    s.Wire({{vssX, lcdTop}, {vssX, 110}, {660, 110}, {660, 122}});
    s.Ground({660, 122});
    s.Wire({{vddX, lcdTop}, {vddX, 102}});
    s.Supply({vddX, 102});
    // Contrast pot: its wiper drives V0.
    const double potX = 842;
    s.Resistor({potX, 78}, {potX, 140}, 36);
    s.Supply({potX, 78});
    s.Ground({potX, 140});
    // The wiper runs at y 109, the middle of the pot's body. The wire stops at x 830 and the
    // arrow's tip reaches 837, the body's left edge.
    s.Wire({{v0X, lcdTop}, {v0X, 109}, {potX - 12, 109}});
    s.Arrow({potX - 10, 109}, true);
    s.LabelRight({potX + 9, 98}, QStringLiteral("R3"), 10);
    s.LabelRight({potX + 9, 111}, QStringLiteral("10k"), 10);
    s.LabelRight({potX + 9, 124}, QStringLiteral("pot"), 10);
    s.Label(QRectF(580, 342, 300, 18), QStringLiteral("LCD pin RW must be connected to uC !"),
            Qt::AlignRight | Qt::AlignVCenter, 12, true);

    // I2C header with its pull-ups.
    const double hdrLeft = 790, hdrRight = 848, vccY = 405, gndY = 435, sdaY = 465, sclY = 495;
    s.Box(QRectF(hdrLeft, 390, hdrRight - hdrLeft, 120));
    s.LabelAbove({(hdrLeft + hdrRight) / 2, 387}, QStringLiteral("I2C"), 12, true);
    const struct {
        double y;
        const char* name;
    } hdrPins[] = {{vccY, "VCC"}, {gndY, "GND"}, {sdaY, "SDA"}, {sclY, "SCL"}};
    for (const auto& pin : hdrPins)
        s.LabelRight({hdrLeft + 5, pin.y}, QString::fromLatin1(pin.name), 11);
    const double r1X = 650, r2X = 705;
    // The header's VCC pin and the top of R1 share the supply flag at r1X.
    s.Wire({{hdrLeft, vccY}, {r1X, vccY}});
    s.Dot({r1X, vccY});
    s.Wire({{r1X, vccY}, {r1X, vccY - 4}});
    s.Supply({r1X, vccY - 4});
    // The short drop to y 440 puts the lowest ground bar at 454, above the SDA wire at 465.
    s.Wire({{hdrLeft, gndY}, {755, gndY}, {755, 440}});
    s.Ground({755, 440});
    pinRight(sdaY, QStringLiteral("PC1/SDA"));
    pinRight(sclY, QStringLiteral("PC0/SCL"));
    s.Wire({{mcuRight, sdaY}, {hdrLeft, sdaY}});
    s.Wire({{mcuRight, sclY}, {hdrLeft, sclY}});
    s.Resistor({r1X, vccY}, {r1X, sdaY}, 30);
    s.Dot({r1X, sdaY});
    s.LabelRight({r1X + 10, 428}, QStringLiteral("R1"), 10);
    s.LabelRight({r1X + 10, 441}, QStringLiteral("4.7k"), 10);
    // R2 hangs below SCL and has its own upside-down supply flag, since a path upwards would cross
    // the SDA wire.
    s.Resistor({r2X, sclY}, {r2X, 552}, 30);
    s.Dot({r2X, sclY});
    s.Supply({r2X, 552}, false);
    s.LabelRight({r2X + 10, 516}, QStringLiteral("R2"), 10);
    s.LabelRight({r2X + 10, 529}, QStringLiteral("4.7k"), 10);

    // LCD enable switch on PC2.
    const double swY = 540;
    pinRight(swY, QStringLiteral("PC2"));
    s.Wire({{mcuRight, swY}, {577, swY}});
    s.Switch({580, swY}, {616, swY});
    // Closing the switch would connect PC2 to this ground.
    s.Wire({{619, swY}, {668, swY}, {668, 556}});
    s.Ground({668, 556});
    s.LabelBelow({598, swY + 6}, QStringLiteral("S1"), 10);
    s.LabelBelow({598, swY + 19}, QStringLiteral("LCD enable switch"), 10);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-schematic <output.png>\n");
        return 2;
    }
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. The offscreen plugin lets the tool run without a display; a platform already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text needs a QGuiApplication for the font system, so it must exist before the
    // painter is used.
    QGuiApplication application(argc, argv);

    QImage image(889, 663, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the background must be filled before drawing.
    image.fill(Qt::white);
    {
        // The inner block destroys the painter, and so ends painting, before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        DrawSchematic(painter);
    }
    // The format is given explicitly, so PNG is written whatever the file's extension. A failed
    // save returns 1, a wrong number of arguments 2.
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "draw-schematic: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
