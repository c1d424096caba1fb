// Glow and glass buttons that follow actions, with real mouse input: the action's values,
// Checked as Down, group exclusivity, the release rule of check buttons, the action list's
// images, freeing, Assign, and the JSON round trip of the new classes.
#include "platform/core/Properties.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "support/MemoryDataSet.h"
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodAppStyler.h"
#include "ui/base/VodPersistence.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/DBVodGlowButton.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sets values on actions, moves and clicks real buttons, and reads both sides back. Values go from
// the action through the button's action link to the button, while a click goes the other way and
// ends in the action's OnExecute. A value set before SetAction tests what linking copies; a value
// set afterwards tests what a live link passes on. Where a glyph matters, single-colour image
// lists let the painted pixels tell which list was used. The tests build their buttons on a shown
// form through Fixture, except the JSON test, which never shows its form and depends on global
// persistence settings that it resets itself.
constexpr QRgb Red = 0xFFE01010, Blue = 0xFF1010E0, Green = 0xFF10A010;

// An image list with one solid 16 x 16 picture of the colour.
TImageList* SolidList(TComponent* owner, QRgb colour)
{
    auto* list = new TImageList(owner);
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    bitmap.Image()->fill(colour);
    list->Add(&bitmap, nullptr);
    return list;
}

// Grabs the freshly painted control and scans it row by row until one pixel matches. The mask
// drops the alpha byte, so 0xFFE01010 is compared as 0xE01010. The match is exact: a glyph blended
// with its background at every pixel would not count.
bool Shows(TControl* control, QRgb colour)
{
    control->Repaint();
    const QImage image = control->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// The form owns every component made here, so one Free in the destructor ends them all. The two
// buttons lie side by side (x 10 to 110 and 120 to 220), leaving free space from y 60 and from x
// 230 for the extra buttons some tests add.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 360, 120);
        List = new TActionList(Form);
        Action = new TAction(Form);
        Action->SetName("Action1");
        Action->SetActionList(List);
        Glow = new TVodGlowButton(Form);
        Glow->SetName("Glow1");
        Glow->SetParent(Form);
        Glow->SetBounds(10, 10, 100, 34);
        Glass = new TVodGlassButton(Form);
        Glass->SetName("Glass1");
        Glass->SetParent(Form);
        Glass->SetBounds(120, 10, 100, 34);
        Form->Show();
        // Mouse events and grabs need a window that is really on screen. A timeout here is
        // recorded as a failure but does not stop the test.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    // The point is in the control's own coordinates: with the 100 x 34 buttons used here it lies
    // at mid height, well inside the edge.
    static void Click(TControl* control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(30, 17)); }
    TForm* Form;
    TActionList* List;
    TAction* Action;
    TVodGlowButton* Glow;
    TVodGlassButton* Glass;
};

} // namespace

TEST(ActionButtons, GlowAndGlassFollowTheAction)
{
    Fixture f;
    int runs = 0;
    f.Action->SetCaption("Scan");
    f.Action->SetHint("Scan the bus");
    f.Action->SetImageIndex(2);
    f.Action->SetChecked(true);
    f.Action->SetOnExecute([&](TObject*) { ++runs; });
    f.Glow->SetStyle(bsCheck);
    f.Glass->SetStyle(tasCheck);
    for (TControl* button : {static_cast<TControl*>(f.Glow), static_cast<TControl*>(f.Glass)})
        button->SetAction(f.Action);
    EXPECT_NE(dynamic_cast<TVodGlowButtonActionLink*>(f.Glow->ActionLink()), nullptr);
    EXPECT_NE(dynamic_cast<TVodGlassButtonActionLink*>(f.Glass->ActionLink()), nullptr);
    EXPECT_EQ(f.Glow->Caption(), "Scan");
    EXPECT_EQ(f.Glass->Caption(), "Scan");
    EXPECT_EQ(f.Glow->Hint(), "Scan the bus");
    EXPECT_EQ(f.Glow->ImageIndex(), 2);
    // The glow button takes Checked at once; the glass button only from later changes.
    EXPECT_TRUE(f.Glow->Down());
    EXPECT_FALSE(f.Glass->Down());

    // The action has been checked since before the link, so it goes to false first; that makes the
    // next SetChecked(true) a real change, which is what brings the glass button down.
    f.Action->SetChecked(false);
    EXPECT_FALSE(f.Glow->Down());
    EXPECT_FALSE(f.Glass->Down());
    f.Action->SetChecked(true);
    EXPECT_TRUE(f.Glow->Down());
    EXPECT_TRUE(f.Glass->Down());

    f.Action->SetCaption("Rescan");
    f.Action->SetEnabled(false);
    EXPECT_EQ(f.Glow->Caption(), "Rescan");
    EXPECT_EQ(f.Glass->Caption(), "Rescan");
    EXPECT_FALSE(f.Glow->Enabled());
    EXPECT_FALSE(f.Glass->Enabled());
    f.Action->SetEnabled(true);
    f.Action->SetVisible(false);
    EXPECT_FALSE(f.Glow->Visible());
    EXPECT_FALSE(f.Glass->Visible());
    f.Action->SetVisible(true);
    f.Action->SetImageIndex(4);
    EXPECT_EQ(f.Glow->ImageIndex(), 4);

    // A click executes once.
    f.Action->SetChecked(false);
    Fixture::Click(f.Glow);
    EXPECT_EQ(runs, 1);
    Fixture::Click(f.Glass);
    EXPECT_EQ(runs, 2);

    // Freeing the action clears Action.
    Free(f.Action);
    EXPECT_EQ(f.Glow->Action(), nullptr);
    EXPECT_EQ(f.Glass->Action(), nullptr);
    // No expectation follows these clicks. They exercise both buttons once their action is gone,
    // where a pointer kept to it would be used after the free.
    Fixture::Click(f.Glow);
    Fixture::Click(f.Glass);
}

TEST(ActionButtons, AutoCheckAndGroupsExcludeEachOther)
{
    Fixture f;
    f.Action->SetAutoCheck(true);
    int runs = 0;
    f.Action->SetOnExecute([&](TObject*) { ++runs; });
    f.Glow->SetAction(f.Action);
    Fixture::Click(f.Glow);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(f.Action->Checked());
    Fixture::Click(f.Glow);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(f.Action->Checked());

    // Two glow buttons of actions in group 1.
    auto* second = new TAction(f.Form);
    second->SetActionList(f.List);
    second->SetOnExecute([&](TObject*) { ++runs; });
    for (TAction* action : {f.Action, second}) {
        action->SetGroupIndex(1);
        action->SetAutoCheck(true);
    }
    auto* other = new TVodGlowButton(f.Form);
    other->SetParent(f.Form);
    other->SetBounds(10, 60, 100, 34);
    // The first link was made while the action had no group. Linking anew, after SetGroupIndex(1),
    // lets the button take the group at SetAction, as a button with group 0 does.
    f.Glow->SetAction(nullptr);
    f.Glow->SetAction(f.Action);
    other->SetAction(second);
    EXPECT_EQ(f.Glow->GroupIndex(), 1);
    EXPECT_EQ(other->GroupIndex(), 1);
    Fixture::Click(f.Glow);
    EXPECT_TRUE(f.Action->Checked());
    EXPECT_FALSE(second->Checked());
    EXPECT_TRUE(f.Glow->Down());
    Fixture::Click(other);
    EXPECT_TRUE(second->Checked());
    EXPECT_FALSE(f.Action->Checked());
    EXPECT_TRUE(other->Down());
    EXPECT_FALSE(f.Glow->Down());
    // A second click on the checked member of a group cannot uncheck it, yet it still executes.
    // The count is therefore 2 from the lone button plus 3 from the group, 5 in all.
    Fixture::Click(other);
    EXPECT_TRUE(second->Checked());
    EXPECT_EQ(runs, 5);
}

TEST(ActionButtons, GroupIndexIsCopiedWhenLoadingOrWhenTheButtonHasNone)
{
    struct GroupCase {
        int buttonGroup;
        bool loading;
        int expected;
    };
    // The action's group is always 1. A button in group 2 keeps it on a normal link, but a loading
    // action overrides it, so {2, true} expects 1.
    const GroupCase cases[] = {{0, false, 1}, {2, false, 2}, {2, true, 1}, {0, true, 1}};
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttonGroup << (c.loading ? " loading" : ""));
        // A new fixture for each case keeps the loading state and the group of one case out of the
        // next.
        Fixture f;
        f.Action->SetGroupIndex(1);
        f.Glow->SetGroupIndex(c.buttonGroup);
        f.Glass->SetGroupIndex(c.buttonGroup);
        // It is the action's loading state that decides, not the button's, and it has to be set
        // before SetAction because the group is settled while linking.
        if (c.loading)
            f.Action->BeginLoading();
        f.Glow->SetAction(f.Action);
        f.Glass->SetAction(f.Action);
        EXPECT_EQ(f.Glow->GroupIndex(), c.expected);
        EXPECT_EQ(f.Glass->GroupIndex(), c.expected);
    }
}

TEST(ActionButtons, AGlassButtonsGroupBroadcastLeavesGlowButtonsAlone)
{
    Fixture f;
    f.Glow->SetGroupIndex(1);
    f.Glow->SetDown(true);
    f.Glass->SetGroupIndex(1);
    // Both buttons share a parent and group index 1, so only the difference in class keeps this
    // from raising the glow button.
    f.Glass->SetDown(true);
    EXPECT_TRUE(f.Glow->Down());
    EXPECT_TRUE(f.Glass->Down());
}

TEST(ActionButtons, ACheckButtonTogglesOnlyWhileDownIsAsAtThePress)
{
    Fixture f;
    f.Glow->SetStyle(bsCheck);
    // Without an action the release toggles whatever happened during the press.
    f.Glow->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { f.Glow->SetDown(true); };
    // The press handler sets Down to true and the release toggles it, so the click ends with the
    // button up.
    Fixture::Click(f.Glow);
    EXPECT_FALSE(f.Glow->Down());

    // With a linked action that checked itself during the press, Down stays as the action set it.
    f.Glow->SetAction(f.Action);
    f.Glow->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { f.Action->SetChecked(true); };
    int runs = 0;
    f.Action->SetOnExecute([&](TObject*) { ++runs; });
    // Down is false when the press starts and true by the release, because the link passed Checked
    // on. The release sees the difference and skips its toggle, but the action still executes.
    Fixture::Click(f.Glow);
    EXPECT_TRUE(f.Action->Checked());
    EXPECT_TRUE(f.Glow->Down());
    EXPECT_EQ(runs, 1);

    // Nothing changes Down during the press: the release toggles it.
    f.Glow->OnMouseDown = nullptr;
    Fixture::Click(f.Glow);
    EXPECT_FALSE(f.Glow->Down());
    EXPECT_EQ(runs, 2);
}

TEST(ActionButtons, TheLinkPassesImageIndexWhileTheGroupAgrees)
{
    Fixture f;
    f.Glow->SetAction(f.Action);
    f.Action->SetImageIndex(2);
    EXPECT_EQ(f.Glow->ImageIndex(), 2);
    // The button's own image index differs, the group agrees: the index still passes.
    f.Glow->SetImageIndex(5);
    f.Action->SetImageIndex(4);
    EXPECT_EQ(f.Glow->ImageIndex(), 4);
    // The group differs, the image index agrees: it does not pass.
    f.Glow->SetGroupIndex(3);
    // The button is in group 3 and the action in group 0. Both image indexes are 4 before this
    // line, so the button staying at 4 shows that the group alone blocks the change to 1.
    f.Action->SetImageIndex(1);
    EXPECT_EQ(f.Glow->ImageIndex(), 4);
}

TEST(ActionButtons, ActionListImagesGiveTheGlyph)
{
    Fixture f;
    TImageList* actionImages = SolidList(f.Form, Red);
    TImageList* ownImages = SolidList(f.Form, Blue);
    f.List->SetImages(actionImages);
    f.Action->SetImageIndex(0);
    f.Glow->SetAction(f.Action);
    EXPECT_TRUE(Shows(f.Glow, Red));

    f.Glow->SetImages(ownImages);
    // Both lists now have a picture at index 0, so the colour shown depends on ImageListType alone
    // and not on which index is valid.
    f.Glow->SetImageIndex(0);
    EXPECT_EQ(f.Glow->ImageListType(), ipActionList);
    EXPECT_TRUE(Shows(f.Glow, Red));
    EXPECT_FALSE(Shows(f.Glow, Blue));
    f.Glow->SetImageListType(ipOwnLists);
    EXPECT_TRUE(Shows(f.Glow, Blue));
    EXPECT_FALSE(Shows(f.Glow, Red));

    // An action manager: DisabledImages while disabled, Images otherwise; the button's image
    // index follows the action's.
    auto* manager = new TActionManager(f.Form);
    manager->SetImages(actionImages);
    manager->SetDisabledImages(SolidList(f.Form, Green));
    auto* managed = new TAction(f.Form);
    managed->SetActionList(manager);
    managed->SetImageIndex(0);
    auto* button = new TVodGlowButton(f.Form);
    button->SetParent(f.Form);
    button->SetBounds(10, 60, 100, 34);
    button->SetAction(managed);
    // The manager's lists hold one picture each, so index 7 has nothing to show. Red can only come
    // from the action's index 0, which the button's own index must then read as well.
    button->SetImageIndex(7);
    EXPECT_TRUE(Shows(button, Red));
    EXPECT_EQ(button->ImageIndex(), 0);
    managed->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_TRUE(Shows(button, Green));
    EXPECT_FALSE(Shows(button, Red));

    // The lists may go first.
    Free(manager);
    // The action is owned by the form, not by the manager, yet freeing the manager still ends the
    // button's link to it.
    EXPECT_EQ(button->Action(), nullptr);
    // The glow button's action list still refers to these images, so the list has to drop its
    // reference. The button itself keeps painting, since it was switched to its own lists above.
    Free(actionImages);
    EXPECT_EQ(f.List->Images(), nullptr);
    EXPECT_TRUE(Shows(f.Glow, Blue));
}

TEST(ActionButtons, MeasuringTakesTheActionListImagesOnlyForTheSameIndex)
{
    Fixture f;
    f.List->SetImages(SolidList(f.Form, Red));
    f.Action->SetImageIndex(0);
    f.Action->SetCaption("Go");
    f.Glow->SetAction(f.Action);
    TSize withGlyph{}, withoutGlyph{};
    f.Glow->CalcButtonSize(bsLarge, withGlyph);
    // Index 3 no longer equals the action's 0, so the second measurement leaves the glyph out. The
    // caption is the same in both, which makes the width difference exactly the 16 pixel picture
    // plus the spacing; a spacing of 4 would give 20.
    f.Glow->SetImageIndex(3);
    f.Glow->CalcButtonSize(bsLarge, withoutGlyph);
    EXPECT_EQ(withGlyph.cx - withoutGlyph.cx, 16 + f.Glow->Spacing());
    EXPECT_EQ(f.Glow->ImageIndex(), 3);
}

TEST(ActionButtons, AGroupedGlassButtonUnchecksTheActionOfTheOneItRaises)
{
    Fixture f;
    f.Glass->SetGroupIndex(1);
    f.Glass->SetAction(f.Action);
    f.Glass->SetDown(true);
    // Checked is set by hand after Down, so that both are on before the click. The other button
    // has no action: the unchecking must come from the first button being raised by its group.
    f.Action->SetChecked(true);
    auto* other = new TVodGlassButton(f.Form);
    other->SetParent(f.Form);
    other->SetBounds(230, 10, 100, 34);
    other->SetGroupIndex(1);
    Fixture::Click(other);
    EXPECT_TRUE(other->Down());
    EXPECT_FALSE(f.Glass->Down());
    EXPECT_FALSE(f.Action->Checked());
}

TEST(ActionButtons, AssignCopiesTheAction)
{
    Fixture f;
    f.Action->SetCaption("Scan");
    f.Glow->SetAction(f.Action);
    f.Glow->SetSpacing(6);
    auto* copy = new TVodGlowButton(f.Form);
    copy->SetParent(f.Form);
    copy->Assign(f.Glow);
    EXPECT_EQ(copy->Action(), f.Action);
    EXPECT_EQ(copy->Caption(), "Scan");
    EXPECT_EQ(copy->Spacing(), 6);
    // Equal captions after Assign could be a mere copy of the text. Only a change made afterwards
    // shows that the copy has a live link of its own.
    f.Action->SetCaption("Rescan");
    EXPECT_EQ(copy->Caption(), "Rescan");
    // Other sources are ignored.
    TFont font;
    copy->Assign(&font);
    EXPECT_EQ(copy->Spacing(), 6);
}

TEST(ActionButtons, NewClassesSurviveAJsonRoundTrip)
{
    // The classes are created by name below, so they have to be registered before the first
    // CreateObject.
    RegisterPlatformCoreClasses();
    RegisterPlatformGdiClasses();
    RegisterPlatformGuiClasses();
    RegisterUiBaseStyleClasses();
    RegisterUiBasePictureClasses();
    RegisterUiControlsClasses();
    // The glow button publishes ShowHint and ParentShowHint, and setting ShowHint clears
    // ParentShowHint: a load in name order cannot give both back, so they stay out here.
    PersistenceExcludeProperties = {"ShowHint", "ParentShowHint"};

    // Fresh instances.
    for (const char* name : {"TDataSource", "TAction", "TActionList", "TActionManager", "TDBVodGlowButton",
                             "TVodGlowButton", "TVodGlassButton"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TComponent> original(static_cast<TComponent*>(TVodPersistence::CreateObject(name, QString())));
        std::unique_ptr<TComponent> copy(static_cast<TComponent*>(TVodPersistence::CreateObject(name, QString())));
        // The text of an untouched object is loaded into a second one and written again. Comparing
        // the texts covers every property that is written, without listing them here.
        const QString json = ObjectToJSON(original.get());
        ObjectFromJSON(copy.get(), json);
        EXPECT_EQ(ObjectToJSON(copy.get()).toStdString(), json.toStdString());
    }

    // Instances with values and references among a form's components.
    auto form = std::make_unique<TForm>(nullptr);
    auto* data = new TMemoryDataSet(form.get(), {"a"});
    data->SetName("Data1");
    auto* source = new TDataSource(form.get());
    source->SetName("DataSource1");
    source->SetDataSet(data);
    source->SetEnabled(false);
    auto* list = new TActionList(form.get());
    list->SetName("ActionList1");
    auto* action = new TAction(form.get());
    action->SetName("Action1");
    action->SetActionList(list);
    action->SetCaption("Go");
    action->SetGroupIndex(2);
    action->SetAutoCheck(true);
    action->SetHelpType(htKeyword);
    auto* navigator = new TDBVodGlowButton(form.get());
    navigator->SetName("Nav1");
    navigator->SetDBButtonType(dbDelete);
    navigator->SetConfirmAction(true);
    navigator->SetDataSource(source);
    // drEvent is a bit position, not a mask. The shift turns it into one, and the OR keeps the
    // bits the button starts with.
    navigator->SetDisableControl(navigator->DisableControl() | (1u << drEvent));
    auto* glow = new TVodGlowButton(form.get());
    glow->SetName("Glow1");
    glow->SetImageListType(ipOwnLists);
    glow->SetAction(action);
    auto* glass = new TVodGlassButton(form.get());
    glass->SetName("Glass1");
    glass->SetAction(action);
    // The copies below have no owner, so names such as DataSource1 and Action1 in their JSON must
    // be looked up among the components of this root form.
    PersistenceRootObject = form.get();
    for (TComponent* component : std::initializer_list<TComponent*>{source, action, navigator, glow, glass}) {
        SCOPED_TRACE(component->ClassName().toStdString());
        const QString json = ObjectToJSON(component);
        std::unique_ptr<TComponent> copy(
            static_cast<TComponent*>(TVodPersistence::CreateObject(component->ClassName(), QString())));
        // The copy gets a name of its own, for instance Glow1Copy. The replacement after the load
        // turns it back into Glow1, so that the name does not count as a difference.
        copy->SetName(component->Name() + "Copy");
        ObjectFromJSON(copy.get(), json);
        QString copied = ObjectToJSON(copy.get());
        copied.replace(component->Name() + "Copy", component->Name());
        EXPECT_EQ(copied.toStdString(), json.toStdString());
    }
    // Both settings are global and outlive the test. The root has to be cleared before the form is
    // destroyed at the end of the scope, and a leftover exclusion list would change what later
    // tests write.
    PersistenceRootObject = nullptr;
    PersistenceExcludeProperties.clear();
    // A reference left out on both sides would still pass the comparison above, so these two lines
    // check that the references are really written, and by component name.
    EXPECT_TRUE(ObjectToJSON(navigator).contains("\"DataSource\":\"DataSource1\""));
    EXPECT_TRUE(ObjectToJSON(glow).contains("\"Action\":\"Action1\""));
}
