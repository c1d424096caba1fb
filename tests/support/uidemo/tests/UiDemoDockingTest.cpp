// The "docking" scene in process: where its toolbars start, what "state" reports of them,
// the commands' errors, and the layout file written when the form goes.
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoScenes.h"
#include "support/uidemo/UiDemoStateJson.h"

#include "platform/gui/Forms.h"
#include "support/PumpUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Finds the first object with that name in one of the state's arrays. An unknown name gives an
// empty object, so a missing toolbar or panel shows up as failed expectations on its fields.
QJsonObject Named(const QJsonObject& state, const char* array, const char* name)
{
    for (const QJsonValue& entry : state[QLatin1String(array)].toArray())
        if (entry.toObject()[QLatin1String("name")] == QLatin1String(name))
            return entry.toObject();
    return {};
}

} // namespace

TEST(UiDemoDocking, StartsWithItsToolBarsInTheirPanelsAndRowsAndSavesTheLayoutWhenFreed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ini = folder.filePath(QStringLiteral("layout.ini"));
    TUiDemoSettings settings;
    settings.IniFile = ini;
    // A plain pointer, because the test itself frees the form further down and then looks at what
    // that wrote.
    TForm* form = FindUiDemoScene(QStringLiteral("docking"))->Build(settings);
    form->Show();
    TUiDemoCommands commands(form, DockingSceneState);
    // Lets the events queued by Show be handled before the state is read.
    QCoreApplication::processEvents();

    const QJsonDocument document = QJsonDocument::fromJson(commands.Answer(QStringLiteral("state")).toUtf8());
    ASSERT_TRUE(document.isObject());
    const QJsonObject state = document.object();
    const QJsonArray toolBars = state[QLatin1String("toolbars")].toArray();
    // The exact count also rules out extra toolbars, which the lookups by name below would not
    // notice.
    ASSERT_EQ(toolBars.size(), 5);
    const struct {
        const char* Name;
        const char* Panel;
        bool Locked;
    } expected[] = {{"tbFile", "dpTop", false}, {"tbEdit", "dpTop", false}, {"tbView", "dpTop", false},
        {"tbTools", "dpLeft", false}, {"tbLocked", "dpRight", true}};
    for (const auto& bar : expected) {
        SCOPED_TRACE(bar.Name);
        const QJsonObject entry = Named(state, "toolbars", bar.Name);
        EXPECT_EQ(Field(entry, "state"), "docked");
        EXPECT_EQ(Field(entry, "panel"), bar.Panel);
        EXPECT_EQ(entry[QLatin1String("locked")].toBool(), bar.Locked);
        EXPECT_TRUE(entry[QLatin1String("visible")].toBool());
        // A docked toolbar's window is the form itself, so both rectangles must agree.
        EXPECT_EQ(RectOf(entry[QLatin1String("window")]), RectOf(state[QLatin1String("form")]));
        // On the screen inside its panel.
        const QRect panel = RectOf(Named(state, "panels", bar.Panel)[QLatin1String("rect")]);
        const QRect grip = RectOf(entry[QLatin1String("grip")]);
        // Checked apart from the position, so that a toolbar without a grip is reported as such.
        EXPECT_FALSE(grip.isEmpty());
        EXPECT_TRUE(panel.contains(grip)) << grip.x() << "," << grip.y() << " in " << panel.x() << "," << panel.y();
    }
    // toInt gives 0 for a missing entry, so the row comparisons rely on the loop above having
    // found these toolbars.
    const auto row = [&](const char* name) { return Named(state, "toolbars", name)[QLatin1String("row")].toInt(); };
    // All three are in dpTop: tbFile and tbEdit share a row, tbView sits in another.
    EXPECT_EQ(row("tbFile"), row("tbEdit"));
    EXPECT_NE(row("tbFile"), row("tbView"));
    EXPECT_EQ(RectOf(state[QLatin1String("form")]).size(), QSize(640, 400));

    EXPECT_TRUE(commands.Answer(QStringLiteral("fly away")).startsWith(QLatin1String("error unknown command")));
    // Here "shot" comes with nothing after it, and must answer with an error.
    EXPECT_TRUE(commands.Answer(QStringLiteral("shot")).startsWith(QLatin1String("error")));

    // Freeing the form is what writes the layout, so the file can only be read after this.
    Free(form);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no layout written";
    const QByteArray text = file.readAll();
    // Only the section headers are looked for, not their contents. The undocked section is
    // expected even though all five toolbars are docked.
    for (const char* section : {"[dpTop]", "[dpLeft]", "[dpRight]", "[UnDockedVodToolBars]"})
        EXPECT_TRUE(text.contains(section)) << section << " missing in\n" << text.toStdString();
}
