// The "styles" scene in process: a row per style, and its picture kept as an
// artifact (toolbar-styles.png) for a person to look at.
#include "support/uidemo/UiDemo.h"

#include "platform/gui/Forms.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString ArtifactsFolder()
{
    QString folder = qEnvironmentVariable("WIRELOOK_ARTIFACTS_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder;
}

struct FormDeleter {
    void operator()(TForm* form) const { Free(form); }
};
using TFormHolder = std::unique_ptr<TForm, FormDeleter>;

TFormHolder BuildScene(const TUiDemoSettings& settings)
{
    return TFormHolder(FindUiDemoScene(QStringLiteral("styles"))->Build(settings));
}

} // namespace

TEST(UiDemoStyles, ShowsARowPerStyleAndKeepsThePicture)
{
    TFormHolder form = BuildScene({});
    form->Show();
    const QImage picture = UiDemoFormPicture(form.get());
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(ArtifactsFolder() + QStringLiteral("/toolbar-styles.png"), "PNG"));
    EXPECT_EQ(picture.size(), QSize(form->Width(), form->Height()));
    for (const QString& style : UiDemoStyleNames())
        EXPECT_NE(form->findChild<TControl*>(QStringLiteral("Row_") + style), nullptr) << style.toStdString();
}

TEST(UiDemoStyles, OneStyleMakesOneRowAndTheSizeIsTheFormSize)
{
    TFormHolder form = BuildScene({QStringLiteral("bsWindows7"), QSize(500, 120)});
    EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(500, 120));
    EXPECT_NE(form->findChild<TControl*>(QStringLiteral("Row_bsWindows7")), nullptr);
    EXPECT_EQ(form->findChild<TControl*>(QStringLiteral("Row_bsOffice2003Blue")), nullptr);
}
