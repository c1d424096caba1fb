// The SVG engine against rsvg-convert on the fixtures of tests/ui/base/svg, and the engine's
// robustness on librsvg's own test corpus. Pixels are compared by colour class: each pixel
// of alpha >= 128 takes the nearest colour of the fixtures' palette, and every pixel one side
// puts in a class must lie within 2 pixels of one the other side puts in it. A fixture whose
// meaning here differs from SVG has a twin "name.peer.svg" that says the same in standard
// SVG. A contact sheet of all fixtures is kept as an artifact.
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGDIPlusApi.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/XMLDoc.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsSVGEngine.h"
#include "ui/base/VodGraphicsTypes.h"
#include "ui/base/VodTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include "support/Artifacts.h"

namespace {


// The drawing foundation started as the program starts it; native canvases use the GDI+
// context.
class InteropEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        InitializeVodGraphicsTypes();
        VodGDIPlusApi::LoadGdiplusEntryPoints();
        VodGDIPlusClasses::StartGdiplusSession();
        InitializeVodTypes();
        StartGdiplusStatic();
        RegisterUiBasePictureClasses();
        SetNativeContextClass(GetNativeContextClass());
    }
    void TearDown() override
    {
        StopGdiplusStatic();
        FinalizeVodTypes();
        VodGDIPlusClasses::FinalizeGdiplusClasses();
        VodGDIPlusApi::UnloadGdiplusEntryPoints();
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new InteropEnvironment);

// The colours the fixtures use.
const QList<QColor> Palette = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                               QColor(0, 0, 0),   QColor(255, 0, 255), QColor(255, 165, 0)};

QImage Ours(const QString& file, int side)
{
    TVodSVGBitmap picture;
    picture.LoadFromFile(file);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(side, side);
    target.Image()->fill(Qt::transparent);
    picture.Draw(target.Canvas(), TRect{0, 0, side, side});
    return target.Image()->convertToFormat(QImage::Format_ARGB32);
}

// The fixture's text with the root's children wrapped for the peer: the view transform's
// half unit and the alternate fill rule.
QByteArray WrappedForPeer(const QByteArray& text)
{
    const qsizetype root = text.indexOf("<svg");
    const qsizetype open = text.indexOf('>', root) + 1;
    const qsizetype close = text.lastIndexOf("</svg>");
    return text.left(open) + "<g transform=\"translate(-0.5 -0.5)\" fill-rule=\"evenodd\">" + text.mid(open, close - open)
        + "</g>" + text.mid(close);
}

QImage Peer(const QString& file, int side, const QString& folder)
{
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QString source = folder + "/peer-in.svg";
    const QString output = folder + QStringLiteral("/peer-%1.png").arg(side);
    QFile out(source);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(WrappedForPeer(in.readAll()));
    out.close();
    QProcess process;
    process.start(QStringLiteral("rsvg-convert"), {"-w", QString::number(side), "-h", QString::number(side), source, "-o", output});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage(output).convertToFormat(QImage::Format_ARGB32);
}

// The palette index of each pixel, -1 below alpha 128.
std::vector<int> Classes(const QImage& image)
{
    std::vector<int> classes(size_t(image.width() * image.height()), -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            int best = 0;
            int bestDistance = INT_MAX;
            for (int i = 0; i < Palette.size(); ++i) {
                const int dr = qRed(p) - Palette[i].red(), dg = qGreen(p) - Palette[i].green(),
                          db = qBlue(p) - Palette[i].blue();
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            classes[size_t(y * image.width() + x)] = best;
        }
    return classes;
}

// Pixels of a that have no pixel of the same class in b within 2 pixels.
QList<QPoint> Unmatched(const std::vector<int>& a, const std::vector<int>& b, int side)
{
    QList<QPoint> unmatched;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int c = a[size_t(y * side + x)];
            if (c < 0)
                continue;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    found = nx >= 0 && ny >= 0 && nx < side && ny < side && b[size_t(ny * side + nx)] == c;
                }
            if (!found)
                unmatched << QPoint(x, y);
        }
    return unmatched;
}

QImage OnWhite(const QImage& image)
{
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, image);
    return white;
}

QStringList Fixtures()
{
    QDir folder(QStringLiteral(WL_SVG_FIXTURES));
    QStringList names = folder.entryList({"*.svg"}, QDir::Files, QDir::Name);
    names.removeIf([](const QString& name) { return name.endsWith(".peer.svg"); });
    return names;
}

} // namespace

TEST(SVGInterop, RsvgConvertStretchesEachAxis)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.svg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10' "
            "preserveAspectRatio='none'><rect width='10' height='10' fill='red'/></svg>");
    f.close();
    QProcess process;
    process.start("rsvg-convert", {"-w", "40", "-h", "20", file, "-o", dir.filePath("out.png")});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QImage image(dir.filePath("out.png"));
    EXPECT_EQ(image.size(), QSize(40, 20));
}

TEST(SVGInterop, FixturesMatchRsvgConvert)
{
    const QStringList fixtures = Fixtures();
    ASSERT_FALSE(fixtures.isEmpty());
    QTemporaryDir dir;
    const QString artifacts = ArtifactsFolder();
    ASSERT_TRUE(QDir().mkpath(artifacts));
    constexpr int cell = 144;
    QImage sheet(cell * 2 + 30, (cell + 20) * int(fixtures.size()), QImage::Format_RGB32);
    sheet.fill(QColor(230, 230, 230));
    QPainter painter(&sheet);
    int row = 0;
    for (const QString& name : fixtures) {
        SCOPED_TRACE(name.toStdString());
        const QString file = QStringLiteral(WL_SVG_FIXTURES) + "/" + name;
        const QString twin = QString(file).replace(".svg", ".peer.svg");
        const QString peerFile = QFile::exists(twin) ? twin : file;
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        // Strokes keep device widths here, so they compare at scale 1 only.
        const bool strokes = text.readAll().contains("stroke");
        for (int scale : strokes ? QList<int>{1} : QList<int>{1, 3}) {
            const int side = 48 * scale;
            const QImage ours = Ours(file, side);
            const QImage peer = Peer(peerFile, side, dir.path());
            ASSERT_EQ(peer.size(), QSize(side, side));
            const std::vector<int> a = Classes(ours), b = Classes(peer);
            const QList<QPoint> missing = Unmatched(a, b, side) + Unmatched(b, a, side);
            EXPECT_TRUE(missing.isEmpty()) << "scale " << scale << ": " << missing.size() << " pixels, first at "
                                           << missing.value(0).x() << "," << missing.value(0).y();
            if (!missing.isEmpty()) {
                // Ours, the peer's and ours with the unmatched pixels marked, side by side.
                QImage difference(side * 3, side, QImage::Format_RGB32);
                QPainter sidePainter(&difference);
                sidePainter.drawImage(0, 0, OnWhite(ours));
                sidePainter.drawImage(side, 0, OnWhite(peer));
                QImage marked = OnWhite(ours);
                for (const QPoint& p : missing)
                    marked.setPixel(p, qRgb(0, 255, 255));
                sidePainter.drawImage(side * 2, 0, marked);
                sidePainter.end();
                difference.save(artifacts + "/svg-diff-" + QString(name).replace(".svg", "") + QStringLiteral("-%1.png").arg(scale));
            }
        }
        const QImage ours = OnWhite(Ours(file, cell));
        const QImage peer = OnWhite(Peer(peerFile, cell, dir.path()));
        const int top = row * (cell + 20);
        painter.drawText(4, top + 14, name);
        painter.drawImage(0, top + 20, ours);
        painter.drawImage(cell + 30, top + 20, peer);
        ++row;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(artifacts + "/svg-contact-sheet.png"));
}

namespace {

// Loads each file (an error of the system is a failure, no crash) and draws what loaded at
// 64 x 64 and through GenerateBitmap.
void LoadAndDrawEach(const QStringList& files, int& failures)
{
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TVodGraphicsSVGImport import;
        try {
            import.LoadFromFile(file);
        } catch (const Exception&) {
            ++failures;
            continue;
        }
        TBitmap target;
        target.SetPixelFormat(pf32bit);
        target.SetSize(64, 64);
        import.Draw(target.Canvas(), TRectF{0, 0, 64, 64}, true);
        import.GenerateBitmap(64, 64);
    }
}

} // namespace

// Our hostile documents fail cleanly or draw.
TEST(SVGCorpus, HostileFixturesFailOrDraw)
{
    QDir folder(QStringLiteral(WL_SVG_FIXTURES "/hostile"));
    QStringList files;
    for (const QString& name : folder.entryList({"*.svg"}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    ASSERT_FALSE(files.isEmpty());
    int failures = 0;
    LoadAndDrawEach(files, failures);
    // The entity, nesting and picture cases are refused with an error of their kind.
    struct Refused {
        const char* Name;
        std::function<void(TVodGraphicsSVGImport&, const QString&)> Check;
    };
    const auto xml = [](TVodGraphicsSVGImport& i, const QString& f) { EXPECT_THROW(i.LoadFromFile(f), EXMLParseError); };
    const auto picture = [](TVodGraphicsSVGImport& i, const QString& f) { EXPECT_THROW(i.LoadFromFile(f), EInvalidGraphic); };
    const Refused refused[] = {
        {"billion-laughs.svg", xml},
        {"recursive-entity.svg", xml},
        {"external-entity.svg", xml},
        {"deep-nesting.svg", [](TVodGraphicsSVGImport& i, const QString& f) { EXPECT_THROW(i.LoadFromFile(f), ESVGError); }},
        {"device-image.svg", picture},
        {"bad-base64.svg", picture},
        {"huge-declared-png.svg", picture},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.Name);
        TVodGraphicsSVGImport import;
        r.Check(import, folder.filePath(QString::fromLatin1(r.Name)));
    }
    EXPECT_GE(failures, int(std::size(refused)));
}

// Every SVG of librsvg's test corpus loads (or fails with an error) and draws at 64 x 64.
TEST(SVGCorpus, LibrsvgTestFilesLoadAndDraw)
{
    const QString root = QStringLiteral("/usr/libexec/installed-tests/RSVG/fixtures");
    if (!QDir(root).exists())
        GTEST_SKIP() << "librsvg2-tests is not installed";
    QStringList list;
    QDirIterator it(root, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        list << it.next();
    int failures = 0;
    LoadAndDrawEach(list, failures);
    const int files = int(list.size());
    EXPECT_GT(files, 800);
    RecordProperty("files", files);
    RecordProperty("failures", failures);
}
