// The "customizer" scene in process: a first run writes the design layout and leaves the
// toolbar; a customized section in the INI file gives the toolbar its order and a button made
// from a command at the next start. A picture of the scene is kept (customizer-scene.png).
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoForm.h"
#include "support/uidemo/UiDemoScenes.h"

#include "platform/gui/Forms.h"
#include "platform/rtl/IniFiles.h"
#include "support/Artifacts.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for running the scene against an INI file in a temporary folder. SetUp only chooses the
// path and leaves the form unbuilt, so a test can write the file first and then call Start to see
// it loaded.
class UiDemoCustomizer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settings.IniFile = folder.filePath(QStringLiteral("layout.ini"));
    }

    // The assertions here return from Start alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // otherwise a test would go on with a null bar.
    void Start()
    {
        form.reset(FindUiDemoScene(QStringLiteral("customizer"))->Build(settings));
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        bar = dynamic_cast<TVodCustomToolBar*>(form->FindComponent(QStringLiteral("Standard")));
        ASSERT_NE(bar, nullptr);
    }

    // Names in the toolbar's own order, so a comparison checks order as well as content. Needs a
    // successful Start, since bar is null before it.
    QStringList Items() const
    {
        QStringList names;
        for (int i = 0; i < bar->ToolBarControlCount(); ++i)
            names.append(bar->ToolBarControls(i)->Name());
        return names;
    }

    // Declared before form and so destroyed after it: the INI file's folder still exists while the
    // form is torn down.
    QTemporaryDir folder;
    TUiDemoSettings settings;
    std::unique_ptr<TForm, FormDeleter> form;
    // Points into form, which holds the toolbar; not to be used once form is reset.
    TVodCustomToolBar* bar = nullptr;
};

const QStringList kDesign = {QStringLiteral("tbNew"), QStringLiteral("tbOpen"), QStringLiteral("tbPaste"),
    QStringLiteral("tbSep1"), QStringLiteral("gbBold"), QStringLiteral("tbcFind")};

} // namespace

TEST_F(UiDemoCustomizer, AFirstRunWritesTheDesignLayoutAndLeavesTheToolBar)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Items(), kDesign);
    TMemIniFile ini(settings.IniFile);
    // With no file to begin with, only the design section may appear. Customizer1 is the section
    // the other test fills with a customized layout.
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Customizer1Org")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Customizer1")));
    // Six is the length of kDesign; the default of 0 makes a missing key fail.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Customizer1Org"), QStringLiteral("ToolBarItemCount"), 0), 6);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Customizer1Org"), QStringLiteral("DEZCaption"), QString()),
        QStringLiteral("Standard"));
    EXPECT_TRUE(UiDemoFormPicture(form.get()).save(ArtifactsFolder() + QStringLiteral("/customizer-scene.png"), "PNG"));
}

TEST_F(UiDemoCustomizer, ACustomizedLayoutReordersAndAddsACommandsButtonAtTheNextStart)
{
    {
        // The inner scope destroys the QFile, which flushes and closes it before Start reads the
        // same path.
        QFile file(settings.IniFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Four items: two design buttons swapped, one name the design lacks with CommandID=1, and
        // the container. tbPaste, tbSep1 and gbBold are left out and must not show up in Items().
        file.write("[Customizer1]\n"
                   "ToolBarItemCount=4\n"
                   "Name0=tbOpen\nName0.ClassName=ADVTOOLBARBUTTON\n"
                   "Name1=tbNew\nName1.ClassName=ADVTOOLBARBUTTON\n"
                   "Name2=ADVTOOLBARBUTTON1\nName2.ClassName=ADVTOOLBARBUTTON\nName2.CommandID=1\n"
                   "Name2.Caption=Save copy\nName2.ImageIndex=-1\nName2.ForceImageIndex=1\n"
                   "Name3=tbcFind\nName3.ClassName=-1\n");
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Items(),
        (QStringList {QStringLiteral("tbOpen"), QStringLiteral("tbNew"), QStringLiteral("ADVTOOLBARBUTTON1"),
            QStringLiteral("tbcFind")}));
    const auto* added = dynamic_cast<TVodToolBarButton*>(bar->ToolBarControls(2));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Caption(), QStringLiteral("Save copy"));
    EXPECT_EQ(added->CommandID(), 1);
    // The INI text above holds no handler, so a set OnClick shows that one was attached when the
    // button was made.
    EXPECT_TRUE(added->OnClick != nullptr);
    // The design layout was written again from the toolbar as loaded from its resource.
    TMemIniFile ini(settings.IniFile);
    // Still 6 although the customized toolbar has 4 items.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Customizer1Org"), QStringLiteral("ToolBarItemCount"), 0), 6);
}
