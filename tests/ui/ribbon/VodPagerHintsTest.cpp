// The pager's hint texts and how they reach its buttons.
#include "ui/ribbon/VodPagerHints.h"
#include "RibbonTestSupport.h"
#include "platform/core/Properties.h"
#include "ui/base/VodTypes_JSON.h"
#include "ui/ribbon/VodTabSettings.h"

#include <gtest/gtest.h>

namespace {

// Checks the pager's hint texts, first on the bare object and then on the buttons that show them.
// A setter that changes a text calls OnChange, while Assign copies the texts without calling it.
// On a pager a new text is on its button as soon as the setter returns. The last test also carries
// the texts to a second pager through JSON.
TEST(VodPagerHints, StartTextsAndChangeNotices)
{
    TPagerHints hints;
    EXPECT_EQ(hints.MDICloseBtnHint(), QStringLiteral("Close"));
    EXPECT_EQ(hints.MDIMinimizeBtnHint(), QStringLiteral("Minimize"));
    EXPECT_EQ(hints.MDIMaximizeBtnHint(), QStringLiteral("Maximize"));
    EXPECT_EQ(hints.HelpBtnHint(), QStringLiteral("Help"));

    int changes = 0;
    hints.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &hints);
        ++changes;
    };
    // The text it starts with, so this is no change and gives no notice.
    hints.SetHelpBtnHint(QStringLiteral("Help"));
    EXPECT_EQ(changes, 0);
    hints.SetHelpBtnHint(QString());
    EXPECT_EQ(changes, 1);
    hints.SetHelpBtnHint(QString());
    EXPECT_EQ(changes, 1);
    // The comparison is exact: a change of case is a change.
    hints.SetMDICloseBtnHint(QStringLiteral("close"));
    EXPECT_EQ(changes, 2);
}

TEST(VodPagerHints, AssignCopiesQuietlyAndIgnoresOtherClasses)
{
    TPagerHints source;
    source.SetMDICloseBtnHint(QStringLiteral("Shut"));
    source.SetHelpBtnHint(QString());
    TPagerHints target;
    int changes = 0;
    target.OnChange = [&](TObject*) { ++changes; };

    TATBTabSettings other;
    EXPECT_NO_THROW(target.Assign(&other));
    EXPECT_NO_THROW(target.Assign(nullptr));
    EXPECT_EQ(target.MDICloseBtnHint(), QStringLiteral("Close"));

    target.Assign(&source);
    EXPECT_EQ(target.MDICloseBtnHint(), QStringLiteral("Shut"));
    // An empty text is copied like any other and is not taken as missing, so the target's "Help"
    // is replaced.
    EXPECT_EQ(target.HelpBtnHint(), QString());
    EXPECT_EQ(target.MDIMaximizeBtnHint(), QStringLiteral("Maximize"));
    EXPECT_EQ(changes, 0);
}

TEST(VodPagerHints, ThePagersButtonsFollowTheTextsAndAnEmptyTextTurnsTheHintOff)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    ASSERT_NE(pager->CaptionCloseButton(), nullptr);
    ASSERT_NE(pager->HelpButton(), nullptr);
    EXPECT_EQ(pager->CaptionCloseButton()->Hint(), QStringLiteral("Close"));
    EXPECT_EQ(pager->CaptionMinButton()->Hint(), QStringLiteral("Minimize"));
    EXPECT_EQ(pager->CaptionMaxButton()->Hint(), QStringLiteral("Maximize"));
    EXPECT_EQ(pager->HelpButton()->Hint(), QStringLiteral("Help"));
    EXPECT_TRUE(pager->HelpButton()->ShowHint());

    pager->Hints()->SetMDIMaximizeBtnHint(QStringLiteral("Bigger"));
    EXPECT_EQ(pager->CaptionMaxButton()->Hint(), QStringLiteral("Bigger"));
    pager->Hints()->SetHelpBtnHint(QString());
    EXPECT_FALSE(pager->HelpButton()->ShowHint());

    // Through the published property: stored and copied like the other sub-objects.
    ASSERT_NE(GetPropInfo(pager, QStringLiteral("Hints")), nullptr);
    PagerForm other;
    ObjectFromJSON(other.Pager, ObjectToJSON(pager));
    EXPECT_EQ(other.Pager->Hints()->MDIMaximizeBtnHint(), QStringLiteral("Bigger"));
    // Reading the JSON also brings the second pager's buttons up to date, not just its stored
    // texts.
    EXPECT_EQ(other.Pager->CaptionMaxButton()->Hint(), QStringLiteral("Bigger"));
    // The second pager starts with "Help", so the empty text has to be carried over for the hint
    // to be off there.
    EXPECT_EQ(other.Pager->Hints()->HelpBtnHint(), QString());
    EXPECT_FALSE(other.Pager->HelpButton()->ShowHint());
}

} // namespace
