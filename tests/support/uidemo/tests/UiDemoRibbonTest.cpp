// The "ribbon" scene in process: how it starts (five pages, the tab group, ten groups, the
// quick access toolbar), what "state" reports of it, the groups reducing as the form narrows
// and growing back, and a compact group's popup (with colour tones, painting as its group did on
// the page). Pictures
// of each look at 1100, 700 and 400 pixels are kept as artifacts (ribbon-<look>-<width>.png)
// for a person to look at. The "ribbonform" scene: the ribbon on a ribbon form that keeps its
// collapsed state in its INI file, with pictures of each look (ribbonform-<look>.png).
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoForm.h"
#include "support/uidemo/UiDemoScenes.h"
#include "support/uidemo/UiDemoStateJson.h"

#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "support/Artifacts.h"
#include "support/PumpUntil.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

QJsonObject Named(const QJsonObject& state, const char* array, const char* key, const QString& name)
{
    for (const QJsonValue& entry : state[QLatin1String(array)].toArray())
        if (entry.toObject()[QLatin1String(key)].toString() == name)
            return entry.toObject();
    return {};
}

const char* const kHomeGroups[] = {"rgClipboard", "rgFont", "rgParagraph", "rgInsert", "rgEditing"};

void Keep(const QImage& picture, const QString& name)
{
    EXPECT_TRUE(picture.save(ArtifactsFolder() + QStringLiteral("/ribbon-%1.png").arg(name), "PNG"))
        << name.toStdString();
}

class UiDemoRibbon : public ::testing::Test {
protected:
    void Start(const QString& tones, const QString& scene = QStringLiteral("ribbon"))
    {
        settings.Tones = tones;
        form.reset(FindUiDemoScene(scene)->Build(settings));
        form->Show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        pager = FindOnForm<TVodToolBarPager>(form.get(), "Pager");
        ASSERT_NE(pager, nullptr);
        commands = std::make_unique<TUiDemoCommands>(form.get(), FindUiDemoScene(scene)->State);
    }

    void TearDown() override
    {
        commands.reset();
        form.reset();
    }

    QJsonObject State() { return QJsonDocument::fromJson(commands->Answer(QStringLiteral("state")).toUtf8()).object(); }

    void SetWidth(int width)
    {
        form->SetBounds(form->Left(), form->Top(), width, 260);
        QCoreApplication::processEvents();
    }

    TUiDemoSettings settings;
    TFormHolder form;
    std::unique_ptr<TUiDemoCommands> commands;
    TVodToolBarPager* pager = nullptr;
};

class UiDemoRibbonLooks : public UiDemoRibbon, public ::testing::WithParamInterface<const char*> { };

std::string Text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

TEST_F(UiDemoRibbon, StartsWithFivePagesTheTabGroupLargeGroupsAndTheQuickAccessToolBar)
{
    ASSERT_NO_FATAL_FAILURE(Start(QString()));
    const QJsonObject state = State();
    EXPECT_EQ(Field(state, "activePage"), "pgHome");
    const QJsonArray tabs = state[QLatin1String("tabs")].toArray();
    ASSERT_EQ(tabs.size(), 5) << Field(state, "tabs");
    int lastRight = 0;
    for (const QJsonValue& tab : tabs) {
        // Side by side, left to right, on the form.
        const QRect rect = RectOf(tab.toObject()[QLatin1String("rect")]);
        EXPECT_FALSE(rect.isEmpty()) << Field(tab.toObject(), "page");
        EXPECT_GE(rect.left(), lastRight) << Field(tab.toObject(), "page");
        lastRight = rect.right();
    }
    ASSERT_EQ(pager->TabGroups()->Count(), 1);
    EXPECT_TRUE(pager->PageInTabGroup(pager->VodPages(3)));
    EXPECT_TRUE(pager->PageInTabGroup(pager->VodPages(4)));
    EXPECT_FALSE(pager->PageInTabGroup(pager->VodPages(2)));
    // The group's header shows in the caption bar, and the quick access toolbar ends before it.
    const TRect header = pager->GetTabGroupRect(0);
    EXPECT_GE(header.Left, 0);
    EXPECT_LE(pager->GetQATRect().Right, header.Left);

    // Ten groups; the home page's five show side by side, every button at its largest.
    ASSERT_EQ(state[QLatin1String("groups")].toArray().size(), 10);
    int right = 0;
    for (const char* name : kHomeGroups) {
        const QJsonObject group = Named(state, "groups", "name", QLatin1String(name));
        SCOPED_TRACE(name);
        EXPECT_TRUE(group[QLatin1String("visible")].toBool());
        EXPECT_TRUE(group[QLatin1String("expanded")].toBool()) << Field(group, "buttons");
        const QRect bounds = RectOf(group[QLatin1String("bounds")]);
        EXPECT_GT(bounds.left(), right);
        right = bounds.right();
    }
    EXPECT_LT(right, form->width());
    EXPECT_FALSE(Named(state, "groups", "name", QStringLiteral("rgStyles"))[QLatin1String("visible")].toBool());

    // The quick access toolbar shows its five glow buttons and its toolbar button, none in its
    // overflow.
    const QJsonObject qat = state[QLatin1String("qat")].toObject();
    EXPECT_EQ(qat[QLatin1String("shown")].toArray().size(), 6) << Field(qat, "shown");
    EXPECT_TRUE(qat[QLatin1String("overflow")].toArray().isEmpty());
    EXPECT_TRUE(state[QLatin1String("popups")].toArray().isEmpty());
}

TEST_F(UiDemoRibbon, NarrowingOnlyReducesTheGroupsAndWideningMakesThemLargeAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start(QString()));
    std::map<QString, int> last = RibbonButtonRanks(State());
    bool compact = false;
    for (int width = 1080; width >= 400; width -= 20) {
        SetWidth(width);
        const QJsonObject state = State();
        const std::map<QString, int> now = RibbonButtonRanks(state);
        for (const auto& [name, rank] : now)
            EXPECT_LE(rank, last[name]) << name.toStdString() << " grew at width " << width;
        last = now;
        for (const char* name : kHomeGroups)
            compact = compact || Named(state, "groups", "name", QLatin1String(name))[QLatin1String("compact")].toBool();
    }
    EXPECT_TRUE(compact) << "no group compact at 400 pixels";
    SetWidth(1100);
    const QJsonObject state = State();
    for (const char* name : kHomeGroups)
        EXPECT_TRUE(Named(state, "groups", "name", QLatin1String(name))[QLatin1String("expanded")].toBool())
            << name << ": " << Field(Named(state, "groups", "name", QLatin1String(name)), "buttons");
}

TEST_F(UiDemoRibbon, ACompactGroupsButtonOpensItsPopup)
{
    ASSERT_NO_FATAL_FAILURE(Start(QString()));
    SetWidth(400);
    QJsonObject state = State();
    // The last home group compact: its one visible glow button opens the popup.
    TVodCustomToolBar* compactGroup = nullptr;
    for (const char* name : kHomeGroups)
        if (Named(state, "groups", "name", QLatin1String(name))[QLatin1String("compact")].toBool())
            compactGroup = FindOnForm<TVodCustomToolBar>(form.get(), name);
    ASSERT_NE(compactGroup, nullptr) << Field(state, "groups");
    TVodCustomGlowButton* button = nullptr;
    for (TVodCustomGlowButton* child : compactGroup->findChildren<TVodCustomGlowButton*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            button = child;
    ASSERT_NE(button, nullptr);
    QTest::mouseMove(button, button->rect().center());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    ASSERT_TRUE(PumpUntil([] { return !UiDemoOpenPopups().empty(); }, 2000)) << "no compact popup";
    state = State();
    ASSERT_EQ(state[QLatin1String("popups")].toArray().size(), 1) << Field(state, "popups");
    EXPECT_FALSE(state[QLatin1String("popups")].toArray()[0].toObject()[QLatin1String("entries")].toArray().isEmpty())
        << Field(state, "popups");
    Keep(UiDemoPictureWithPopups(form.get()), QStringLiteral("compact-popup"));
    // (An outside click closing it needs the window system's pointer: the Xvfb cases.)
    UiDemoOpenPopups().back()->close();
    QCoreApplication::processEvents();
}

TEST_F(UiDemoRibbon, ACollapsedGroupsPopupPaintsInThePagersTones)
{
    ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("tones")));
    // Every home group as it paints on the page, and its first glow button's face.
    std::map<QString, QImage> onPage;
    std::map<QString, TColor> faces;
    for (const char* name : kHomeGroups) {
        auto* group = FindOnForm<TVodCustomToolBar>(form.get(), name);
        ASSERT_NE(group, nullptr) << name;
        onPage[QLatin1String(name)] = group->grab().toImage();
        faces[QLatin1String(name)]
            = dynamic_cast<TVodCustomGlowButton*>(group->ToolBarControls(0))->Appearance()->Color();
    }
    SetWidth(400);
    TVodCustomToolBar* group = nullptr;
    for (const char* name : kHomeGroups)
        if (auto* candidate = FindOnForm<TVodCustomToolBar>(form.get(), name); candidate->Compact())
            group = candidate;
    ASSERT_NE(group, nullptr) << "no group compact at 400 pixels";
    group->CompactButton()->Click();
    ASSERT_TRUE(PumpUntil([&] { return group->CompactWindow() && group->CompactWindow()->isVisible(); }, 2000));
    TVodCustomToolBar* clone = group->SelfClone();
    ASSERT_NE(clone, nullptr);
    Keep(UiDemoPictureWithPopups(form.get()), QStringLiteral("tones-compact-popup"));

    // The glow buttons moved into the popup keep the tones' face.
    auto* first = dynamic_cast<TVodCustomGlowButton*>(clone->ToolBarControls(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Appearance()->Color(), faces[group->Name()]);
    // The caption band below the buttons (off its centred text) as on the page.
    const QImage page = onPage[group->Name()];
    const QImage popup = clone->grab().toImage();
    // (Rows counted from the bottom: the popup's clone may be a row shorter than the group.)
    auto colour = [](const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).name().toStdString(); };
    for (const int up : {4, 8})
        for (const int x : {4, 8}) {
            const int y = popup.height() - up, pageY = page.height() - up;
            EXPECT_EQ(colour(popup, x, y), colour(page, x, pageY)) << x << ", -" << up;
            EXPECT_EQ(colour(popup, popup.width() - 9 - x, y), colour(page, page.width() - 9 - x, pageY))
                << "right " << x << ", -" << up;
        }
    group->HideCompactWindow();
}

// The toolbar button read onto the quick access toolbar belongs to it: it is the toolbar's
// image and 4 pixels wide and as high as the item area less 1, and it draws the toolbar's
// image, in every look.
TEST_P(UiDemoRibbonLooks, TheQuickAccessToolBarButtonTakesTheToolBarsSizingAndImage)
{
    ASSERT_NO_FATAL_FAILURE(Start(QLatin1String(GetParam())));
    auto* qat = FindOnForm<TVodQuickAccessToolBar>(form.get(), "QAT");
    auto* pen = FindOnForm<TVodToolBarButton>(form.get(), "qaPen");
    ASSERT_TRUE(qat && pen);
    EXPECT_TRUE(
        State()[QLatin1String("qat")].toObject()[QLatin1String("qaPen")].toObject()[QLatin1String("linked")].toBool());
    TCustomImageList* images = qat->Images();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(pen->Width(), images->Width() + 4);
    const TRect area = qat->GetControlsRect();
    EXPECT_EQ(pen->Height(), area.Height() - 1);

    // The image's opaque pixels (the same on black and on white) show in the button, centred.
    QImage onBlack, onWhite;
    for (auto [picture, background] : {std::pair {&onBlack, clBlack}, std::pair {&onWhite, clWhite}}) {
        TBitmap sheet;
        sheet.SetPixelFormat(pf32bit);
        sheet.SetSize(images->Width(), images->Height());
        sheet.Canvas()->Brush()->SetColor(background);
        sheet.Canvas()->FillRect(TRect {0, 0, images->Width(), images->Height()});
        images->Draw(sheet.Canvas(), 0, 0, glPen, true);
        *picture = sheet.Image()->convertToFormat(QImage::Format_RGB32);
    }
    QCoreApplication::processEvents();
    const QImage shown = pen->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at((pen->Width() - images->Width()) / 2, (pen->Height() - images->Height()) / 2);
    int opaque = 0, differing = 0;
    for (int y = 0; y < onBlack.height(); ++y)
        for (int x = 0; x < onBlack.width(); ++x)
            if (onBlack.pixel(x, y) == onWhite.pixel(x, y)) {
                ++opaque;
                differing += shown.pixel(at + QPoint(x, y)) != onBlack.pixel(x, y);
            }
    EXPECT_GT(opaque, 10);
    EXPECT_EQ(differing, 0) << "of " << opaque << " opaque pixels";
}

// Each look at three widths, kept for a person to look at.
TEST_P(UiDemoRibbonLooks, KeepsPicturesOfItsLookAtThreeWidths)
{
    ASSERT_NO_FATAL_FAILURE(Start(QLatin1String(GetParam())));
    for (int width : {1100, 700, 400}) {
        SetWidth(width);
        Keep(UiDemoFormPicture(form.get()), QStringLiteral("%1-%2").arg(QLatin1String(GetParam())).arg(width));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, UiDemoRibbonLooks, ::testing::Values("classic", "tones", "office2013", "office2019"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Every group's caption option button shows the pager's dialog launcher, in every look, and
// the grey one while the group is disabled.
TEST_P(UiDemoRibbonLooks, GroupsShowTheDialogLauncherGreyWhenDisabled)
{
    ASSERT_NO_FATAL_FAILURE(Start(QLatin1String(GetParam())));
    auto* group = FindOnForm<TVodCustomToolBar>(form.get(), "rgClipboard");
    ASSERT_NE(group, nullptr);
    const TRect O = group->GetCaptionOptionButtonRect();
    ASSERT_GE(O.Left, 0);
    // The pixels inside the button in the colour of the picture's opaque pixels.
    auto glyphPixels = [&](const char* resource) {
        const QImage glyph = QImage(QStringLiteral(":/resources/%1").arg(QLatin1String(resource)));
        QRgb colour = 0;
        int opaque = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (qAlpha(glyph.pixel(x, y)) == 255) {
                    colour = glyph.pixel(x, y);
                    ++opaque;
                }
        EXPECT_GT(opaque, 0) << resource;
        const QImage shown = group->grab().toImage();
        int count = 0;
        for (int y = O.Top; y < O.Bottom; ++y)
            for (int x = O.Left; x < O.Right; ++x)
                count += std::abs(qGray(shown.pixel(x, y)) - qGray(colour)) <= 2
                        && std::abs(qRed(shown.pixel(x, y)) - qRed(colour)) <= 2
                        && std::abs(qBlue(shown.pixel(x, y)) - qBlue(colour)) <= 2;
        return std::pair(count, opaque);
    };
    const auto [enabled, enabledOpaque] = glyphPixels("OPTIONIND_PIC");
    EXPECT_EQ(enabled, enabledOpaque);
    group->SetEnabled(false);
    const auto [disabled, disabledOpaque] = glyphPixels("OPTIONIND_PICD");
    EXPECT_EQ(disabled, disabledOpaque);
    Keep(UiDemoFormPicture(form.get()), QStringLiteral("%1-disabled-group").arg(QLatin1String(GetParam())));
}

TEST_F(UiDemoRibbon, TheRibbonFormComesBackCollapsedFromItsIniFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    settings.IniFile = folder.filePath(QStringLiteral("ribbonform.ini"));
    ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("classic"), QStringLiteral("ribbonform")));
    QJsonObject state = State();
    EXPECT_TRUE(state[QLatin1String("expanded")].toBool()) << Text(state);
    EXPECT_EQ(state[QLatin1String("windowState")].toString(), QStringLiteral("normal"));
    EXPECT_FALSE(state[QLatin1String("hideState")].toBool());
    EXPECT_TRUE(state[QLatin1String("gripShown")].toBool());
    const QJsonObject buttons = state[QLatin1String("captionButtons")].toObject();
    for (const char* button : {"minimize", "maximize", "close"})
        EXPECT_FALSE(RectOf(buttons[QLatin1String(button)]).isEmpty()) << button;

    pager->Collaps();
    // The pager saves its state on its way out.
    commands.reset();
    form.reset();
    ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("classic"), QStringLiteral("ribbonform")));
    state = State();
    EXPECT_FALSE(state[QLatin1String("expanded")].toBool()) << Text(state);
    Keep(UiDemoFormPicture(form.get()), QStringLiteral("form-collapsed"));
}

// The ribbon form in each look, kept for a person to look at.
TEST_P(UiDemoRibbonLooks, KeepsAPictureOfTheRibbonFormInItsLook)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    settings.IniFile = folder.filePath(QStringLiteral("ribbonform.ini"));
    ASSERT_NO_FATAL_FAILURE(Start(QLatin1String(GetParam()), QStringLiteral("ribbonform")));
    Keep(UiDemoFormPicture(form.get()), QStringLiteral("form-%1").arg(QLatin1String(GetParam())));
}
