// A demo form of the navigator glow buttons, built by a builder function as a form resource
// is played (so Loaded opens the data set and sets glyphs and states), driven by real mouse
// clicks. Pictures at the start, while editing and at the end are kept as artifacts for a
// person to look at.
#include "NavigatorTestSupport.h"

#include "platform/core/Timer.h"
#include "platform/gui/StdCtrls.h"

#include <QCoreApplication>
#include <QDir>
#include <map>
#include "support/Artifacts.h"

using namespace navtest;

namespace {


// Shows the current row of a data source in a label.
class RowLabelLink : public TDataLink {
public:
    explicit RowLabelLink(TLabel* label) : FLabel(label) {}

protected:
    void ActiveChanged() override { Show(); }
    void DataSetChanged() override { Show(); }
    void EditingChanged() override { Show(); }

private:
    void Show()
    {
        auto* data = dynamic_cast<TMemoryDataSet*>(DataSet());
        if (!Active() || !data) {
            FLabel->SetCaption(QStringLiteral("(closed)"));
            return;
        }
        const QString state = data->State() == dsEdit ? QStringLiteral(" - editing")
                              : data->State() == dsInsert ? QStringLiteral(" - inserting")
                                                          : QString();
        FLabel->SetCaption(data->IsEmpty() ? QStringLiteral("(no rows)")
                                           : QStringLiteral("Row %1 of %2: %3%4")
                                                 .arg(data->RecNo() + 1)
                                                 .arg(data->RecordCount())
                                                 .arg(data->CurrentRow(), state));
    }
    TLabel* FLabel;
};

struct Demo {
    TForm* Form = nullptr;
    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TLabel* Row = nullptr;
    std::unique_ptr<RowLabelLink> RowLink;
    std::map<TDBGlowButtonType, TDBVodGlowButton*> Buttons;
};

// Plays the demo form's resource: every component made while loading with its stored
// properties, then Loaded in creation order, then the form's own.
std::unique_ptr<Demo> BuildNavigatorDemo()
{
    auto demo = std::make_unique<Demo>();
    std::vector<TComponent*> made;
    auto make = [&made](TComponent* component, const QString& name) {
        component->BeginLoading();
        component->SetName(name);
        made.push_back(component);
    };
    demo->Form = new TForm(nullptr);
    demo->Form->BeginLoading();
    demo->Form->SetName(QStringLiteral("NavigatorDemo"));
    demo->Form->SetCaption(QStringLiteral("Navigator"));
    demo->Form->SetBounds(0, 0, 11 * 38 + 20, 100);
    demo->Form->SetColor(0xF0F0F0);

    demo->Data = new TMemoryDataSet(demo->Form, {"Alpha", "Bravo", "Charlie"});
    make(demo->Data, QStringLiteral("Data1"));
    demo->Data->SetNewRowText(QStringLiteral("Delta"));
    demo->Data->SetActive(true);
    demo->Source = new TDataSource(demo->Form);
    make(demo->Source, QStringLiteral("DataSource1"));
    demo->Source->SetDataSet(demo->Data);

    const TDBGlowButtonType types[] = {dbFirst, dbPrior,  dbNext, dbLast, dbInsert, dbAppend,
                                       dbDelete, dbEdit, dbPost, dbCancel, dbRefresh};
    int left = 10;
    for (TDBGlowButtonType type : types) {
        auto* button = new TDBVodGlowButton(demo->Form);
        make(button, QStringLiteral("Nav_") + QLatin1String(TypeName(type)));
        button->SetParent(demo->Form);
        button->SetBounds(left, 10, 36, 36);
        button->SetDBButtonType(type);
        button->SetDataSource(demo->Source);
        demo->Buttons[type] = button;
        left += 38;
    }
    demo->Row = new TLabel(demo->Form);
    make(demo->Row, QStringLiteral("RowLabel"));
    demo->Row->SetParent(demo->Form);
    demo->Row->SetBounds(10, 60, 400, 20);

    for (TComponent* component : made)
        component->Loaded();
    demo->Form->Loaded();
    demo->RowLink = std::make_unique<RowLabelLink>(demo->Row);
    demo->RowLink->SetDataSource(demo->Source);
    demo->Form->DoCreate();
    return demo;
}

void Save(TForm* form, const QString& name)
{
    // The pointer rests below the buttons, as a person's would while looking.
    QTest::mouseMove(form, QPoint(300, 80));
    QCoreApplication::processEvents();
    // The glow of the buttons fades to its end, tick by tick.
    for (int i = 0; i < form->ControlCount(); ++i) {
        if (auto* button = dynamic_cast<TVodCustomGlowButton*>(form->Controls(i))) {
            for (int tick = 0; tick < 20 && button->GlowTimer(); ++tick)
                button->GlowTimer()->Timer();
        }
    }
    const QString folder = ArtifactsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    form->Repaint();
    const QImage image = form->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(folder + QStringLiteral("/navigator-") + name + QStringLiteral(".png"), "PNG"));
}

} // namespace

TEST(NavigatorDemo, RealClicksMoveAndEditTheRows)
{
    std::unique_ptr<Demo> demo = BuildNavigatorDemo();
    Demo& d = *demo;
    d.Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.Form));
    auto click = [&d](TDBGlowButtonType type) {
        ASSERT_TRUE(d.Buttons[type]->Enabled()) << TypeName(type);
        QTest::mouseClick(d.Buttons[type], Qt::LeftButton, {}, QPoint(18, 18));
    };

    // Loaded opened the data set and gave every button its glyph and state.
    EXPECT_TRUE(d.Data->Active());
    for (const auto& [type, button] : d.Buttons) {
        ASSERT_NE(button->InternalImages(), nullptr) << TypeName(type);
        EXPECT_EQ(button->ImageIndex(), 0);
    }
    EXPECT_FALSE(d.Buttons[dbFirst]->Enabled());
    EXPECT_TRUE(d.Buttons[dbNext]->Enabled());
    EXPECT_FALSE(d.Buttons[dbPost]->Enabled());
    EXPECT_EQ(d.Row->Caption(), "Row 1 of 3: Alpha");
    Save(d.Form, "start");

    click(dbNext);
    EXPECT_EQ(d.Row->Caption(), "Row 2 of 3: Bravo");
    click(dbEdit);
    EXPECT_EQ(d.Row->Caption(), "Row 2 of 3: Bravo - editing");
    EXPECT_TRUE(d.Buttons[dbPost]->Enabled());
    EXPECT_FALSE(d.Buttons[dbNext]->Enabled());
    Save(d.Form, "editing");
    click(dbPost);
    click(dbAppend);
    click(dbPost);
    EXPECT_EQ(d.Row->Caption(), "Row 4 of 4: Delta");
    click(dbFirst);
    click(dbDelete);
    EXPECT_EQ(d.Row->Caption(), "Row 1 of 3: Bravo");
    click(dbLast);
    EXPECT_EQ(d.Row->Caption(), "Row 3 of 3: Delta");
    EXPECT_FALSE(d.Buttons[dbNext]->Enabled());
    EXPECT_FALSE(d.Buttons[dbLast]->Enabled());
    Save(d.Form, "end");
    EXPECT_EQ(d.Data->Transcript(),
              QStringList({"Open", "Next", "Edit", "Post", "Append", "Post", "First", "Delete", "Last"}));

    d.RowLink.reset();
    Free(d.Form);
}
