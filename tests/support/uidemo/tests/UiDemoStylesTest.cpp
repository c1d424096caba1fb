// The "styles" scene in process: a row per style, and its picture kept as an
// artifact (toolbar-styles.png) for a person to look at.
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoForm.h"

#include "platform/gui/Forms.h"
#include "support/Artifacts.h"
#include "support/ColourProbes.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace {

TFormHolder BuildScene(const TUiDemoSettings& settings)
{
    return TFormHolder(FindUiDemoScene(QStringLiteral("styles"))->Build(settings));
}

} // namespace

TEST(UiDemoStyles, PaintsEachRowFromItsOwnStylerAndKeepsThePicture)
{
    TFormHolder form = BuildScene({});
    form->Show();
    const QImage picture = UiDemoFormPicture(form.get());
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(ArtifactsFolder() + QStringLiteral("/toolbar-styles.png"), "PNG"));
    EXPECT_EQ(picture.size(), QSize(form->Width(), form->Height()));

    const QStringList styles = UiDemoStyleNames();
    ASSERT_EQ(styles.size(), 28);
    QSet<QByteArray> looks;
    for (const QString& style : styles) {
        SCOPED_TRACE(style.toStdString());
        auto* row = form->findChild<TControl*>(QStringLiteral("Row_") + style);
        auto* styler = dynamic_cast<TVodToolBarOfficeStyler*>(form->FindComponent(QStringLiteral("Styler_") + style));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(styler, nullptr);
        EXPECT_EQ(styler->Style(), styles.indexOf(style));
        // The row starts with the dock colour of its style.
        const TColor dock = styler->DockColor()->Color();
        if (dock != clNone) {
            EXPECT_TRUE(NearColour(picture.pixel(1, row->Top() + 1), dock)) << std::hex << dock;
        }
        // The glow buttons wear the styler's glow-button look.
        for (const char* state : {"Normal", "Hot", "Checked"}) {
            auto* button
                = form->findChild<TVodGlowButton*>(QStringLiteral("Glow%1_%2").arg(QLatin1String(state), style));
            ASSERT_NE(button, nullptr) << state;
            EXPECT_EQ(button->Appearance()->Color(), styler->GlowButtonAppearance()->Color());
            EXPECT_EQ(button->Appearance()->ColorChecked(), styler->GlowButtonAppearance()->ColorChecked());
        }
        // What the row shows right of the name column.
        const QImage samples
            = picture.copy(row->Width() / 5, row->Top(), row->Width() - row->Width() / 5, row->Height());
        looks.insert(QByteArray(reinterpret_cast<const char*>(samples.constBits()), samples.sizeInBytes()));
    }
    // Styles look different; only the two pairs that share one colour branch (Windows XP and
    // Office XP, Windows 8 and 10) may look alike.
    EXPECT_GE(looks.size(), 26);
}

TEST(UiDemoStyles, OneStyleMakesOneRowAndTheSizeIsTheFormSize)
{
    TFormHolder form = BuildScene({QStringLiteral("bsWindows7"), QSize(500, 120), {}, {}});
    EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(500, 120));
    EXPECT_NE(form->findChild<TControl*>(QStringLiteral("Row_bsWindows7")), nullptr);
    EXPECT_EQ(form->findChild<TControl*>(QStringLiteral("Row_bsOffice2003Blue")), nullptr);
}
