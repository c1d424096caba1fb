// The HTML label: creation defaults, the HTMLText list (joining, repainting), sizing to the
// text inside a scrolling container, anchors (events, and which links are opened), text
// marking and the registry.
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysLocale.h"
#include "ui/base/VodHintInfo.h"
#include "ui/statusbar/HTMLabel.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Counts the paints of a label.
class CountingLabel : public THTMLabel {
public:
    explicit CountingLabel(TComponent* owner) : THTMLabel(owner) {}
    int Paints = 0;
    void Paint() override
    {
        // The count goes up before the inherited painting and is never reset, so a test notes
        // Paints before a change and compares afterwards.
        ++Paints;
        THTMLabel::Paint();
    }
};

// A label shown on a form at (10, 10); its opener records instead of opening.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Label = new CountingLabel(Form);
        Label->SetParent(Form);
        Label->SetBounds(10, 10, 200, 40);
        // The opener stands between a click and the system's link handler: it notes the link in
        // Opened and returns true as if the link had been opened. It captures this, so the fixture
        // has to stay where it was built for as long as the label can be clicked.
        Label->SetAnchorOpener([this](const QString& link) {
            Opened << link;
            return true;
        });
        Form->Show();
        // Painting and mouse clicks need a window that is on screen, so the constructor waits for
        // it. A constructor cannot use the ASSERT macros, which return a value, so a failure here
        // is reported but the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    // Only the form is freed, because the label was created with the form as its owner.
    ~Fixture() { Free(Form); }
    // Fills the list directly instead of through SetHTMLText, then repaints at once, because the
    // callers click on the text or read BackBuffer straight afterwards, without waiting for the
    // event loop.
    void SetText(const QString& html)
    {
        Label->HTMLText()->Clear();
        Label->HTMLText()->Add(html);
        Label->Repaint();
    }
    TForm* Form;
    CountingLabel* Label;
    QStringList Opened;
};

QString LongText(int lines)
{
    QStringList parts;
    for (int i = 0; i < lines; ++i)
        parts << QStringLiteral("line %1 of the news").arg(i + 1);
    return parts.join(QStringLiteral("<br>"));
}

} // namespace

TEST(HTMLabel, CreateGivesTheDocumentedDefaults)
{
    THTMLabel label(nullptr);
    EXPECT_TRUE(label.Transparent());
    EXPECT_EQ(label.Width(), 120);
    EXPECT_TRUE(label.Caption().isEmpty());
    EXPECT_EQ(label.BorderStyle(), bsNone);
    EXPECT_EQ(label.BorderWidth(), 0);
    EXPECT_EQ(label.BevelWidth(), 1);
    EXPECT_EQ(label.URLColor(), 0xFF0000);
    EXPECT_EQ(label.ShadowColor(), 0x808080);
    EXPECT_EQ(label.ShadowOffset(), 2);
    EXPECT_EQ(label.HoverColor(), clNone);
    EXPECT_EQ(label.HoverFontColor(), clNone);
    EXPECT_EQ(label.ColorTo(), clNone);
    EXPECT_EQ(label.BorderColor(), clBlack);
    EXPECT_EQ(label.LineWidth(), 2);
    EXPECT_EQ(label.LineSpacing(), 0);
    EXPECT_EQ(label.UIStyle(), tsCustom);
    EXPECT_EQ(label.HoverHyperLink(), -1);
    EXPECT_FALSE(label.AutoSizing());
    EXPECT_EQ(label.HTMLText()->Count(), 0);
    label.SetVersion("9.9");
    EXPECT_EQ(label.Version(), "2.2.2.1");
}

TEST(HTMLabel, HTMLTextSetterRunsTheLinesTogether)
{
    THTMLabel label(nullptr);
    TStringList lines;
    lines.Add("<b>a</b>");
    lines.Add("b");
    // The setter does not copy the list line by line. It stores one joined line, so two lines go
    // in and Count is 1 afterwards, with nothing put between "</b>" and "b".
    label.SetHTMLText(&lines);
    ASSERT_EQ(label.HTMLText()->Count(), 1);
    EXPECT_EQ(label.HTMLText()->Strings(0), "<b>a</b>b");

    // Inside a tag the line break is white space: the tag keeps its name and its attribute apart.
    TStringList broken;
    broken.Add("<a");
    broken.Add("href=\"x\">link</a>");
    label.SetHTMLText(&broken);
    ASSERT_EQ(label.HTMLText()->Count(), 1);
    // The pattern takes any run of white space between the tag name and the attribute, so a blank
    // and a line break both pass, while the anchors at both ends rule out any other extra text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<a\\s+href=\"x\">link</a>$")).match(label.HTMLText()->Strings(0)).hasMatch())
        << label.HTMLText()->Strings(0).toStdString();
}

TEST(HTMLabel, LinesAddedDirectlyJoinWithABlankExceptBetweenTags)
{
    // Here the list keeps its lines and JoinHTMLLines puts them together on request. The blank is
    // left out only where one line ends with a tag and the next begins with one; a tag on just one
    // side of the join, as in "a" and "<i>b</i>", still gets it.
    struct Case {
        QStringList lines;
        QString joined;
    };
    const Case cases[] = {
        {{"<b>a</b>", "b"}, "<b>a</b> b"},
        {{"<b>a</b>", "<i>b</i>"}, "<b>a</b><i>b</i>"},
        {{"a", "<i>b</i>"}, "a <i>b</i>"},
        {{"one", "two", "three"}, "one two three"},
    };
    for (const Case& c : cases) {
        THTMLabel label(nullptr);
        for (const QString& line : c.lines)
            label.HTMLText()->Add(line);
        EXPECT_EQ(label.HTMLText()->Count(), c.lines.size());
        EXPECT_EQ(label.JoinHTMLLines(), c.joined) << c.lines.join('|').toStdString();
    }
    THTMLabel label(nullptr);
    label.HTMLText()->Add("<b>a</b>");
    label.HTMLText()->Add("b");
    // The blank from joining survives the removal of the tags, so the words of two lines do not
    // run together in the plain text.
    EXPECT_EQ(label.GetPlainText(), "a b");
}

TEST(HTMLabel, EveryChangeOfTheListRepaints)
{
    Fixture f;
    // The first paint after showing the form has to be over before the count is noted, or it could
    // be taken for the paint that Add causes.
    QTRY_VERIFY_WITH_TIMEOUT(f.Label->Paints > 0, 2000);
    int before = f.Label->Paints;
    f.Label->HTMLText()->Add("<b>news</b>");
    QTRY_VERIFY_WITH_TIMEOUT(f.Label->Paints > before, 2000);
    // Noted again so that the paint caused by Add does not count for Delete. Neither step calls
    // Repaint; the list's own change has to bring it about.
    before = f.Label->Paints;
    f.Label->HTMLText()->Strings(0); // reading is no change
    f.Label->HTMLText()->Delete(0);
    QTRY_VERIFY_WITH_TIMEOUT(f.Label->Paints > before, 2000);
}

TEST(HTMLabel, AutoSizingTakesTheTextHeightAndReportsTheNewSizeOnce)
{
    Fixture f;
    int newSizes = 0;
    int reportedHeight = 0;
    f.Label->OnNewSize = [&](TObject*, int, int height) {
        ++newSizes;
        reportedHeight = height;
    };
    f.Label->HTMLText()->Add(LongText(20));
    f.Label->SetAutoSizing(true);
    f.Label->Repaint();
    QTRY_COMPARE_WITH_TIMEOUT(newSizes, 1, 2000);
    // Height is the measured text height + 6; 20 lines are far taller than the 40 pixels set.
    EXPECT_EQ(f.Label->Height(), f.Label->YSize() + 6);
    EXPECT_EQ(reportedHeight, f.Label->Height());
    // At 10 pixels a line or more, 20 lines exceed 200 pixels, which the initial height of 40
    // could not reach.
    EXPECT_GT(f.Label->Height(), 20 * 10);
    EXPECT_EQ(f.Label->Width(), 200); // asVertical keeps the width
    // The height already fits the text, so further paints must not report it again. The event loop
    // runs once more to let a late report show up before the count is checked.
    f.Label->Repaint();
    f.Label->Repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(newSizes, 1);
}

TEST(HTMLabel, AutoSizingLetsAScrollingContainerScrollOverALongText)
{
    QScrollArea area;
    area.resize(220, 120);
    auto* label = new THTMLabel(nullptr);
    // Narrower than the area's 220 pixels, which leaves room for the vertical scroll bar beside
    // the label.
    label->SetWidth(180);
    area.setWidget(label); // the area owns and frees the label
    label->HTMLText()->Add(LongText(40));
    label->SetAutoSizing(true);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // The label's height is waited for first, because the scroll range follows from it: a label
    // 640 high in a viewport of 118 would give a maximum of 522.
    QTRY_VERIFY_WITH_TIMEOUT(label->Height() > 300, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(area.verticalScrollBar()->maximum() > 0, 2000);
    EXPECT_EQ(area.verticalScrollBar()->maximum(), label->Height() - area.viewport()->height());
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    // Scrolling moves the label itself inside the viewport, so at the end of the range its top
    // lies as far above the viewport as the bar's value.
    EXPECT_EQ(label->y(), -area.verticalScrollBar()->maximum());
}

TEST(HTMLabel, ClickRaisesOnAnchorClickForEveryAnchorAndOpensOnlyWebAndMailLinks)
{
    struct Case {
        QString href;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.com/news", true},
        {"https://example.com/", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:support@example.com", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"news.html", false},
        {"x-mailto:a@b.c", false},
    };
    Fixture f;
    for (const Case& c : cases) {
        QStringList clicked;
        // The handler refers to the clicked list of this pass, so each pass has to set a new one
        // before it clicks.
        f.Label->OnAnchorClick = [&](TObject* sender, const QString& anchor) {
            EXPECT_EQ(sender, f.Label);
            clicked << anchor;
        };
        f.Opened.clear();
        f.SetText(QStringLiteral("<a href=\"%1\">link text</a> after").arg(c.href));
        // The point is in the label's own coordinates, and the link stands first in the text, so
        // (6, 6) hits it.
        QTest::mouseClick(f.Label, Qt::LeftButton, {}, QPoint(6, 6));
        // The event and the opener are checked apart: the handler gets every href unchanged, and
        // only the web and mail links go on to the opener.
        EXPECT_EQ(clicked, QStringList{c.href}) << c.href.toStdString();
        EXPECT_EQ(f.Opened, c.opened ? QStringList{c.href} : QStringList{}) << c.href.toStdString();
    }
}

TEST(HTMLabel, ClickBesideAnAnchorOrWithTheRightButtonDoesNothing)
{
    Fixture f;
    int clicks = 0;
    f.Label->OnAnchorClick = [&](TObject*, const QString&) { ++clicks; };
    f.SetText("<a href=\"http://example.com\">link</a>");
    // Each click fails for one reason only: this one uses the left button but lies to the right of
    // and below the short link, the next one hits the link with the wrong button.
    QTest::mouseClick(f.Label, Qt::LeftButton, {}, QPoint(150, 30));
    QTest::mouseClick(f.Label, Qt::RightButton, {}, QPoint(6, 6));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(f.Opened.isEmpty());
}

TEST(HTMLabel, MovingOverAnAnchorEntersAndLeavingItExits)
{
    Fixture f;
    QStringList entered, exited;
    f.Label->OnAnchorEnter = [&](TObject*, const QString& anchor) { entered << anchor; };
    f.Label->OnAnchorExit = [&](TObject*, const QString& anchor) { exited << anchor; };
    f.SetText("<a href=\"http://example.com\">link</a>");
    // Perform hands the message straight to the label, so the real pointer plays no part and the
    // results can be checked on the next line.
    f.Label->Perform(WM_MOUSEMOVE, 0, MakeMousePos(6, 6));
    EXPECT_EQ(entered, QStringList{"http://example.com"});
    EXPECT_EQ(f.Label->Cursor(), crHandPoint);
    // Anchors are counted from 1 here, and -1 stands for no anchor under the pointer.
    EXPECT_EQ(f.Label->HoverHyperLink(), 1);
    f.Label->Perform(WM_MOUSEMOVE, 0, MakeMousePos(7, 6)); // same anchor: no second enter
    EXPECT_EQ(entered.size(), 1);
    f.Label->Perform(WM_MOUSEMOVE, 0, MakeMousePos(150, 30));
    // The exit event is raised once but with an empty string, so a handler that needs the link
    // being left has to remember it from OnAnchorEnter.
    EXPECT_EQ(exited, QStringList{QString()});
    EXPECT_EQ(f.Label->Cursor(), crDefault);
    EXPECT_EQ(f.Label->HoverHyperLink(), -1);
}

TEST(HTMLabel, AnchorHintShowsTheTitleAndHintShowFullThePlainText)
{
    Fixture f;
    f.SetText("<a href=\"http://example.com\" title=\"Example\">link</a> and <b>more</b>");
    f.Label->SetAnchorHint(true);
    f.Label->SetHintShowFull(true);
    // The handler receives the title by reference and may change it before it is shown: "Example"
    // becomes "Example!".
    f.Label->OnAnchorHint = [](TObject*, QString& anchor) { anchor += "!"; };
    THintInfo info;
    info.CursorPos = {6, 6};
    // The message carries the address of info as a number, and the label writes its answer into
    // HintStr there. Both hint options are on, and over an anchor the title wins over the full
    // text.
    f.Label->Perform(CM_HINTSHOW, 0, reinterpret_cast<qintptr>(&info));
    EXPECT_EQ(info.HintStr, "Example!");
    THintInfo away;
    // Away from the link there is no title to show, so the hint falls back to the whole text
    // without its tags.
    away.CursorPos = {190, 35};
    f.Label->Perform(CM_HINTSHOW, 0, reinterpret_cast<qintptr>(&away));
    EXPECT_EQ(away.HintStr, "link and more");
}

TEST(HTMLabel, HilightAndMarkWrapMatchesAndUnwrapThem)
{
    THTMLabel label(nullptr);
    label.HTMLText()->Add("<b>abc</b>");
    label.HilightText("bc", false);
    // Text ends each line with a carriage return and line feed, even when there is only one.
    EXPECT_EQ(label.HTMLText()->Text(), "<b>a<hi>bc</hi></b>\r\n");
    label.UnHilightText();
    EXPECT_EQ(label.HTMLText()->Text(), "<b>abc</b>\r\n");
    label.MarkText("B", true); // case-sensitive: no match
    EXPECT_EQ(label.HTMLText()->Text(), "<b>abc</b>\r\n");
    // Without regard to case "B" finds the letter in "abc" and keeps its lower case. The name of
    // the <b> tag would match too, but only text outside the tags is wrapped.
    label.MarkText("B", false);
    EXPECT_EQ(label.HTMLText()->Text(), "<b>a<e>b</e>c</b>\r\n");
    label.UnMarkText();
    EXPECT_EQ(label.HTMLText()->Text(), "<b>abc</b>\r\n");
}

TEST(HTMLabel, StylesSetTheTextColour)
{
    THTMLabel label(nullptr);
    label.Font()->SetColor(0x123456);
    label.SetComponentStyle(tsCustom);
    EXPECT_EQ(label.Font()->Color(), 0x123456);
    // All cases run on one label, so each style has to overwrite the colour of the one before; the
    // last has to bring clWindowText back after white.
    const std::pair<TVodStyle, TColor> cases[] = {{tsOffice2016Black, 0xC0C0C0}, {tsOffice2019White, 0x444648},
                                                  {tsOffice2019Gray, clWhite},  {tsOffice2019Black, clWhite},
                                                  {tsOffice2010Blue, clWindowText}};
    for (const auto& [style, colour] : cases) {
        label.SetUIStyle(style);
        EXPECT_EQ(label.UIStyle(), style);
        EXPECT_EQ(label.Font()->Color(), colour) << int(style);
    }
}

TEST(HTMLabel, RegistryPublishesTheProperties)
{
    // Access to properties by name depends on the registry, so the classes are registered before
    // the first GetPropValue.
    RegisterPlatformCoreClasses();
    RegisterPlatformGuiClasses();
    RegisterHTMLabel();
    THTMLabel label(nullptr);
    EXPECT_EQ(GetPropValue(&label, "URLColor").toInt(), 0xFF0000);
    EXPECT_EQ(GetPropValue(&label, "Version").toString(), "2.2.2.1");
    SetPropValue(&label, "AutoSizing", true);
    SetPropValue(&label, "VAlignment", "tvaCenter");
    SetPropValue(&label, "AutoSizeType", "asBoth");
    EXPECT_TRUE(label.AutoSizing());
    EXPECT_EQ(label.VAlignment(), tvaCenter);
    EXPECT_EQ(label.AutoSizeType(), asBoth);
    TStringList lines;
    lines.Add("<i>x</i>");
    lines.Add("y");
    // The source is a different string list class from the label's own and is passed as a plain
    // TObject. The published setter still has to read its lines and join them as SetHTMLText does.
    VodHintInfo::TStringList source;
    source.Assign(lines);
    SetPropValue(&label, "HTMLText", QVariant::fromValue<TObject*>(&source));
    EXPECT_EQ(label.HTMLText()->Text(), "<i>x</i>y\r\n");
}

namespace {
// Pixels of the last paint darker than mid-grey (the text).
int DarkPixels(const QImage& image)
{
    // A fully transparent pixel can hold black colour values, so the alpha test keeps an unpainted
    // background from counting as text.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 0)
                ++dark;
    return dark;
}
} // namespace

TEST(HTMLabel, BetweenBeginUpdateAndEndUpdateOnlyTheBackgroundIsPainted)
{
    Fixture f;
    f.Label->SetTransparent(false);
    f.Label->SetColor(clWhite);
    f.Label->Font()->SetColor(clBlack);
    f.Label->BeginUpdate();
    f.SetText("<b>WWWW MMMM</b>");
    const QImage& buffer = f.Label->BackBuffer();
    ASSERT_FALSE(buffer.isNull());
    // The top byte is filled in before comparing, so that only the colour counts and not the alpha
    // stored in the buffer.
    EXPECT_EQ(qRgb(255, 255, 255), buffer.pixel(buffer.width() - 2, buffer.height() - 2) | 0xFF000000u);
    EXPECT_EQ(DarkPixels(buffer), 0);
    f.Label->EndUpdate();
    f.Label->Repaint();
    EXPECT_GT(DarkPixels(f.Label->BackBuffer()), 10);
}

namespace {
// Columns of the label's last paint that hold a pixel of colour (opaque, ignoring alpha).
std::vector<int> ColumnsOf(const QImage& image, QRgb colour)
{
    // The columns come out in ascending order and each at most once, because the inner loop stops
    // at the first hit. Callers can therefore take front() and back() as the left and right edge
    // of the colour.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) && qAlpha(image.pixel(x, y)) == 255) {
                columns.push_back(x);
                break;
            }
    return columns;
}

int TextWidthIn(const TFont* font, const QString& text)
{
    // Nothing is drawn on this bitmap; its canvas only measures, so its small size does not limit
    // the width returned.
    TBitmap scratch;
    scratch.SetSize(10, 10);
    scratch.Canvas()->SetFont(font);
    return scratch.Canvas()->TextWidth(text);
}
} // namespace

TEST(HTMLabel, MarkTextUnderlinesOnlyTheMatches)
{
    Fixture f;
    // Widened so that the sentence fits on one line; the expected position is simply the width of
    // the words before the match.
    f.Label->SetBounds(10, 10, 260, 40);
    f.Label->HTMLText()->Add("The quick brown fox");
    f.Label->MarkText("fox", false);
    f.Label->Repaint();
    const std::vector<int> red = ColumnsOf(f.Label->BackBuffer(), qRgb(255, 0, 0));
    ASSERT_FALSE(red.empty());
    const int start = TextWidthIn(f.Label->Font(), "The quick brown ");
    // Two pixels of tolerance on either side: with a start of 120 and a word 20 wide, red may
    // appear from column 118 to 142.
    EXPECT_GE(red.front(), start - 2);
    EXPECT_LE(red.back(), start + TextWidthIn(f.Label->Font(), "fox") + 2);
}

TEST(HTMLabel, AChangeOfItsImageListRepaints)
{
    Fixture f;
    auto* images = new TImageList(f.Form);
    images->SetWidth(8);
    images->SetHeight(8);
    f.Label->SetImages(images);
    // The text names image 0 while the list is still empty, so the red square can only appear
    // through the later change of the list.
    f.SetText("<IMG src=\"IDX:0\">");
    // Paints still waiting are carried out first, so that the count noted next rises only through
    // AddMasked.
    QCoreApplication::processEvents();
    int before = f.Label->Paints;
    TBitmap square;
    square.SetSize(8, 8);
    square.Canvas()->Brush()->SetColor(clRed);
    square.Canvas()->FillRect(TRect{0, 0, 8, 8});
    images->AddMasked(&square, clNone);
    QTRY_VERIFY_WITH_TIMEOUT(f.Label->Paints > before, 2000);
    EXPECT_FALSE(ColumnsOf(f.Label->BackBuffer(), qRgb(255, 0, 0)).empty());
    // A list the label let go of no longer repaints it.
    f.Label->SetImages(nullptr);
    QCoreApplication::processEvents();
    before = f.Label->Paints;
    images->Delete(0);
    // A paint that must not happen cannot be waited for, so the event loop is run and the count
    // has to be the same afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Label->Paints, before);
}

TEST(HTMLabel, LineGradientsRunFromColorToColorTo)
{
    // 200 pixels wide: 50 bands, the last one 49/50 of the way.
    const struct {
        const char* Name;
        HTMLabel::TGradientType Type;
        TColor ColorTo;
        int Row;
        QRgb Right;
    } cases[] = {
        {"bottom line to the default ColorTo", HTMLabel::gtBottomLine, clNone, 39, qRgb(250, 250, 250)},
        {"top line to red", HTMLabel::gtTopLine, clRed, 0, qRgb(250, 0, 0)},
        {"centre line to blue", HTMLabel::gtCenterLine, clBlue, 19, qRgb(0, 0, 250)},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Label->SetColor(clBlack);
        f.Label->SetGradientType(c.Type);
        f.Label->SetColorTo(c.ColorTo);
        f.Label->Repaint();
        const QImage& image = f.Label->BackBuffer();
        EXPECT_EQ(image.pixel(0, c.Row) | 0xFF000000u, qRgb(0, 0, 0)) << c.Name;
        EXPECT_EQ(image.pixel(199, c.Row) | 0xFF000000u, c.Right) << c.Name;
    }
}

TEST(HTMLabel, BiDiModeIsPublishedAndReachesTheRenderer)
{
    RegisterPlatformCoreClasses();
    RegisterPlatformGuiClasses();
    RegisterHTMLabel();
    Fixture f;
    // The override belongs to no label or form and would reach later tests, so it is cleared at
    // the end. The checks in between are EXPECTs, which let the test run on to that line even when
    // one fails.
    SetSysLocaleRightToLeftOverride(true);
    f.Label->SetTransparent(false);
    f.Label->SetColor(clWhite);
    f.Label->Font()->SetColor(clBlack);
    f.SetText("<b>WW</b>");
    // Judges the alignment by the leftmost black column: the short text begins in the left half
    // when it runs from the left, and wholly in the right half when it is right-aligned. It
    // repaints first, so each call sees the current mode.
    auto inkLeftOfMiddle = [&] {
        f.Label->Repaint();
        const QImage& image = f.Label->BackBuffer();
        const std::vector<int> ink = ColumnsOf(image, qRgb(0, 0, 0));
        return !ink.empty() && ink.front() < image.width() / 2;
    };
    EXPECT_TRUE(f.Label->ParentBiDiMode());
    EXPECT_TRUE(inkLeftOfMiddle());
    // Setting the mode explicitly also ends following the parent, as the check of ParentBiDiMode
    // shows.
    SetPropValue(f.Label, "BiDiMode", "bdRightToLeft");
    EXPECT_EQ(f.Label->BiDiMode(), bdRightToLeft);
    EXPECT_FALSE(f.Label->ParentBiDiMode());
    EXPECT_FALSE(inkLeftOfMiddle());
    // Following the parent again drops the label's own mode at once and takes the form's, which is
    // left to right.
    f.Label->SetParentBiDiMode(true);
    EXPECT_EQ(f.Label->BiDiMode(), bdLeftToRight);
    EXPECT_TRUE(inkLeftOfMiddle());
    SetSysLocaleRightToLeftOverride(std::nullopt);
}

