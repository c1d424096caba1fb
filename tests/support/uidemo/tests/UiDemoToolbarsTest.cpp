// The "toolbars" scene in process: it builds for two styles with every item in place, and
// real Qt Test input makes a button hot, pressed and checked. The pictures are kept as
// artifacts (toolbars-<style>.png, toolbars-states.png) for a person to look at.
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoForm.h"

#include "platform/gui/Forms.h"
#include "support/Artifacts.h"
#include "support/ColourProbes.h"
#include "support/PumpUntil.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

TFormHolder BuildScene(const QString& style)
{
    return TFormHolder(FindUiDemoScene(QStringLiteral("toolbars"))->Build({style, {}, {}, {}}));
}

template <class T> T* Find(TForm* form, const char* name)
{
    return form->findChild<T*>(QLatin1String(name));
}

QStringList ItemNames(TVodCustomToolBar* toolBar)
{
    QStringList names;
    for (int i = 0; i < toolBar->ToolBarControlCount(); ++i)
        names << toolBar->ToolBarControls(i)->Name();
    return names;
}

// The control's rectangle in the form's picture.
QRect RectInForm(TForm* form, const QWidget* control)
{
    return QRect(control->mapTo(form, QPoint(0, 0)), control->size());
}

} // namespace

TEST(UiDemoToolbars, BuildsForTwoStylesWithEveryItemInItsPlace)
{
    QImage standardBars[2];
    int index = 0;
    for (const QString& style : {QStringLiteral("bsOffice2007Luna"), QStringLiteral("bsOffice2019Black")}) {
        SCOPED_TRACE(style.toStdString());
        TFormHolder form = BuildScene(style);
        form->Show();
        const QImage picture = UiDemoFormPicture(form.get());
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(ArtifactsFolder() + QStringLiteral("/toolbars-%1.png").arg(style), "PNG"));

        auto* styler = dynamic_cast<TVodToolBarOfficeStyler*>(form->FindComponent(QStringLiteral("Styler")));
        ASSERT_NE(styler, nullptr);
        EXPECT_EQ(styler->Style(), UiDemoStyleNames().indexOf(style));

        auto* standard = Find<TVodToolBar>(form.get(), "StandardBar");
        auto* draw = Find<TVodToolBar>(form.get(), "DrawBar");
        auto* menuBar = Find<TVodToolBar>(form.get(), "MenuBar");
        ASSERT_TRUE(standard && draw && menuBar);
        for (TVodToolBar* toolBar : {standard, draw, menuBar}) {
            EXPECT_EQ(toolBar->ToolBarStyler(), styler) << toolBar->Name().toStdString();
            EXPECT_EQ(toolBar->GetToolBarState(), tsFixed) << toolBar->Name().toStdString();
        }

        // The items in the order they were made, each after the one before it, all within
        // their toolbar's length.
        const QStringList standardItems
            = {QStringLiteral("ButtonNew"), QStringLiteral("ButtonOpen"), QStringLiteral("Separator1"),
                QStringLiteral("ButtonPaste"), QStringLiteral("Separator2"), QStringLiteral("ButtonBold"),
                QStringLiteral("Separator3"), QStringLiteral("ButtonLeft"), QStringLiteral("ButtonCenter"),
                QStringLiteral("ButtonRight"), QStringLiteral("Separator4"), QStringLiteral("FindContainer")};
        EXPECT_EQ(ItemNames(standard), standardItems);
        const QStringList drawItems = {QStringLiteral("ButtonPen"), QStringLiteral("ButtonBrush"),
            QStringLiteral("Separator5"), QStringLiteral("ButtonEraser")};
        EXPECT_EQ(ItemNames(draw), drawItems);
        for (TVodToolBar* toolBar : {standard, draw}) {
            const bool horizontal = toolBar == standard;
            for (int i = 0; i < toolBar->ToolBarControlCount(); ++i) {
                const TControl* item = toolBar->ToolBarControls(i);
                SCOPED_TRACE(item->Name().toStdString());
                // Along the toolbar (a separator is as thick as the toolbar less 4, caption or not).
                if (horizontal)
                    EXPECT_TRUE(item->Left() >= 0 && item->Left() + item->Width() <= toolBar->Width());
                else
                    EXPECT_TRUE(item->Top() >= 0 && item->Top() + item->Height() <= toolBar->Height());
                if (i > 0) {
                    const TControl* before = toolBar->ToolBarControls(i - 1);
                    if (horizontal)
                        EXPECT_GE(item->Left(), before->Left() + before->Width());
                    else
                        EXPECT_GE(item->Top(), before->Top() + before->Height());
                }
            }
        }
        // The caption takes the top of the horizontal toolbar; the vertical one stands on end
        // with its buttons' captions rotated.
        EXPECT_GE(Find<TControl>(form.get(), "ButtonNew")->Top(), standard->CaptionHeight() + 2);
        EXPECT_EQ(draw->Position(), daLeft);
        EXPECT_GT(draw->Height(), draw->Width());
        auto* pen = Find<TVodToolBarButton>(form.get(), "ButtonPen");
        EXPECT_EQ(pen->Position(), daLeft);
        EXPECT_GT(pen->Height(), pen->Width()) << "the caption runs along the toolbar";

        // The main menu's three top-level items became captioned menu buttons.
        ASSERT_EQ(menuBar->ToolBarControlCount(), 3);
        const char* const menuCaptions[] = {"&File", "&Edit", "&Help"};
        for (int i = 0; i < 3; ++i) {
            auto* button = dynamic_cast<TVodToolBarMenuButton*>(menuBar->ToolBarControls(i));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->Caption(), QLatin1String(menuCaptions[i]));
            EXPECT_TRUE(button->ShowCaption());
        }

        // The group: the left alignment button is down, the others up.
        EXPECT_TRUE(Find<TVodToolBarButton>(form.get(), "ButtonLeft")->Down());
        EXPECT_FALSE(Find<TVodToolBarButton>(form.get(), "ButtonCenter")->Down());

        // The container hands its toolbar on and holds the glow button with the styler's look.
        auto* container = Find<TVodToolBarContainer>(form.get(), "FindContainer");
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->VodToolBar(), standard);
        auto* glow = Find<TVodGlowButton>(form.get(), "GlowFind");
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->Appearance()->Color(), styler->GlowButtonAppearance()->Color());

        standardBars[index++] = picture.copy(RectInForm(form.get(), standard));
    }
    EXPECT_NE(standardBars[0], standardBars[1]) << "both styles look alike";
}

// Real input through Qt Test: the pointer over a button makes it hot, a press holds one down
// and a click checks the check button. Each state's picture of the horizontal toolbar goes
// into one strip, with the button's face in the styler's colour of that state.
TEST(UiDemoToolbars, RealInputMakesAButtonHotPressedAndChecked)
{
    TFormHolder form = BuildScene(QStringLiteral("bsOffice2007Luna"));
    form->Show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* standard = Find<TVodToolBar>(form.get(), "StandardBar");
    auto* open = Find<TVodToolBarButton>(form.get(), "ButtonOpen");
    auto* paste = Find<TVodToolBarButton>(form.get(), "ButtonPaste");
    auto* bold = Find<TVodToolBarButton>(form.get(), "ButtonBold");
    ASSERT_TRUE(standard && open && paste && bold);
    const VodToolBar::TButtonAppearance* look = standard->CurrentToolBarStyler()->ButtonAppearance();
    const QRect barRect = RectInForm(form.get(), standard);
    const QImage normal = UiDemoFormPicture(form.get()).copy(barRect);

    struct State {
        const char* Name;
        QImage Bar;
    };
    std::vector<State> states;
    const auto take = [&](const char* name, TVodToolBarButton* button, TColor fill, TColor border) {
        SCOPED_TRACE(name);
        const QImage bar = UiDemoFormPicture(form.get()).copy(barRect);
        const QImage face = bar.copy(QRect(button->mapTo(standard, QPoint(0, 0)), button->size()));
        const QImage before = normal.copy(QRect(button->mapTo(standard, QPoint(0, 0)), button->size()));
        EXPECT_NE(face, before) << "the button looks as it did";
        EXPECT_GT(CountNearColour(face, fill, 8) + CountNearColour(face, border, 2), 0)
            << "no pixel of the state's colours " << std::hex << fill << " " << border;
        states.push_back({name, bar});
    };

    // Hot: the pointer over the button.
    QTest::mouseMove(open, open->rect().center());
    EXPECT_TRUE(PumpUntil([&] { return open->Hot(); }, 2000));
    take("hot", open, look->ColorHot(), look->BorderHotColor());

    // Pressed: the left button held on the button part of the split button.
    QTest::mouseMove(paste, QPoint(4, paste->Height() / 2));
    QTest::mousePress(paste, Qt::LeftButton, Qt::NoModifier, QPoint(4, paste->Height() / 2));
    EXPECT_EQ(paste->State(), absDown);
    take("pressed", paste, look->ColorDown(), look->BorderDownColor());
    QTest::mouseRelease(paste, Qt::LeftButton, Qt::NoModifier, QPoint(4, paste->Height() / 2));
    EXPECT_EQ(paste->State(), absUp);

    // Checked: a click on the check button, then the pointer off the toolbar.
    QTest::mouseClick(bold, Qt::LeftButton, Qt::NoModifier, bold->rect().center());
    EXPECT_TRUE(bold->Down());
    QTest::mouseMove(form.get(), QPoint(form->Width() - 4, form->Height() - 4));
    EXPECT_TRUE(PumpUntil([&] { return !bold->Hot() && !paste->Hot(); }, 2000));
    take("checked", bold, look->ColorChecked(), look->BorderCheckedColor());

    QImage strip(
        barRect.width(), barRect.height() * int(states.size() + 1) + 4 * int(states.size()), QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.drawImage(0, 0, normal);
    for (size_t i = 0; i < states.size(); ++i)
        painter.drawImage(0, int(i + 1) * (barRect.height() + 4), states[i].Bar);
    painter.end();
    EXPECT_TRUE(strip.save(ArtifactsFolder() + QStringLiteral("/toolbars-states.png"), "PNG"));
}
