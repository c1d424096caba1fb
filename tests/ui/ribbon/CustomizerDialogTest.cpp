// The toolbar customizer's two dialogs on a small toolbar: the resource's bounds and the
// texts from DialogSettings, which buttons show and where they stack, the list actions with
// real input, the lower group box's arrangement, drag and drop, the button dialog's layout
// and edits, the keys, what OK, Cancel and Reset leave in the layout file, and pictures of
// both dialogs.
#include "platform/core/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/IniFiles.h"
#include "support/Artifacts.h"
#include "support/NextModal.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/CustomizerBtnU.h"
#include "ui/ribbon/CustomizerU.h"
#include "ui/ribbon/VodToolBarCustomizer.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A toolbar "Standard" of two image buttons, a separator and a glow button, with a customizer
// of two commands ("Print" with image 2, "Save As" without) writing into a temporary folder.
struct CustomizerFixture {
    CustomizerFixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 500, 120);
        Images = new TImageList(Form);
        // The index in this list decides the colour: 0 is red, 1 green and 2 blue. The picture
        // test recognises the items by these solid fills.
        for (QRgb colour : {qRgb(220, 0, 0), qRgb(0, 170, 0), qRgb(0, 0, 220)}) {
            TBitmap picture;
            picture.SetPixelFormat(pf32bit);
            picture.SetSize(16, 16);
            picture.Image()->fill(QColor::fromRgb(colour));
            Images->Add(&picture, nullptr);
        }
        ToolBar = new TVodToolBar(Form);
        ToolBar->SetName(QStringLiteral("ToolBar1"));
        ToolBar->SetCaption(QStringLiteral("Standard"));
        ToolBar->SetParent(Form);
        ToolBar->SetBounds(10, 10, 400, 26);
        ToolBar->SetImages(Images);
        // The order of these calls is the order on the toolbar, so the tests find Open at 0, Save
        // at 1, the separator at 2 and the glow button at 3.
        Open = AddButton(QStringLiteral("BtnOpen"), QStringLiteral("Open"), 0);
        Save = AddButton(QStringLiteral("BtnSave"), QStringLiteral("Save"), 1);
        Separator = new TVodToolBarSeparator(Form);
        // The number in this name matters: separators added in the dialog must skip it and begin
        // with 2.
        Separator->SetName(QStringLiteral("VodToolBarSeparator1"));
        ToolBar->AddToolBarControl(Separator);
        Glow = new TVodGlowButton(Form);
        Glow->SetName(QStringLiteral("Glow1"));
        Glow->SetCaption(QStringLiteral("Glow"));
        ToolBar->AddToolBarControl(Glow);

        Customizer = new TVodToolBarCustomizer(Form);
        Customizer->SetName(QStringLiteral("Customizer1"));
        // The position in this collection becomes the CommandID of an entry made from it: 0 for
        // Print, 1 for Save As.
        TATBCommand* print = Customizer->Commands()->Add();
        print->SetCaption(QStringLiteral("Print"));
        print->SetItemIndex(2);
        TATBCommand* saveAs = Customizer->Commands()->Add();
        saveAs->SetCaption(QStringLiteral("Save As"));
        // The customizer receives its toolbar and file name last, when the buttons and commands
        // already exist. Setting the file name can already cause a save of the default layout.
        Customizer->SetVodToolBar(ToolBar);
        Customizer->SetFileName(FileName());
    }
    // The destructor body runs before the members are destroyed, so the temporary folder still
    // exists while the form and the customizer go away.
    ~CustomizerFixture() { Free(Form); }
    // A copy would hold the same Form pointer and free it a second time.
    CustomizerFixture(const CustomizerFixture&) = delete;
    CustomizerFixture& operator=(const CustomizerFixture&) = delete;

    // The name is set before the button joins the toolbar, and the image index refers to the
    // fixture's own image list.
    TVodToolBarButton* AddButton(const QString& name, const QString& caption, int imageIndex)
    {
        auto* button = new TVodToolBarButton(Form);
        button->SetName(name);
        button->SetCaption(caption);
        button->SetImageIndex(imageIndex);
        ToolBar->AddToolBarControl(button);
        return button;
    }

    // The main dialog as ShowDialog prepares it, shown (not modal) so that input reaches it.
    std::unique_ptr<TCustomizerForm> Dialog(bool show = true)
    {
        // Configure needs the customizer to be assigned first, and options must be set before this
        // call because the lists and the layout are built here. A test declares the result after
        // its fixture, so the dialog is destroyed while the customizer still exists.
        auto dialog = std::make_unique<TCustomizerForm>(Customizer);
        dialog->SetToolBarCustomizer(Customizer);
        dialog->Configure();
        // Tests that only read state or call handlers pass false and save the wait for a window.
        // Those that send mouse clicks need the dialog on screen.
        if (show) {
            dialog->Show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        return dialog;
    }

    QString FileName() const { return Folder.filePath(QStringLiteral("layout.ini")); }
    QString Read(const QString& section, const QString& key) const
    {
        return TIniFile(FileName()).ReadString(section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir Folder;
    TForm* Form = nullptr;
    TImageList* Images = nullptr;
    TVodToolBar* ToolBar = nullptr;
    TVodToolBarButton* Open = nullptr;
    TVodToolBarButton* Save = nullptr;
    TVodToolBarSeparator* Separator = nullptr;
    TVodGlowButton* Glow = nullptr;
    TVodToolBarCustomizer* Customizer = nullptr;
};

// Clicks a control where the user would: on the deepest widget under point (the list's
// viewport, for instance).
void ClickAt(QWidget* control, QPoint point, Qt::MouseButton button = Qt::LeftButton, bool doubleClick = false)
{
    // childAt returns null where no child covers the point, and then the control itself takes the
    // click. Otherwise the point has to be translated, because QTest sends the event straight to
    // the given widget in that widget's own coordinates.
    QWidget* target = control->childAt(point);
    if (!target)
        target = control;
    const QPoint local = target->mapFrom(control, point);
    if (doubleClick) {
        // The double click ends with its release, as the window system gives it.
        QTest::mouseDClick(target, button, Qt::NoModifier, local);
        QTest::mouseRelease(target, button, Qt::NoModifier, local);
    } else
        QTest::mouseClick(target, button, Qt::NoModifier, local);
    // Work that the click has posted to the event queue is finished here, before the caller checks
    // its effects.
    QApplication::processEvents();
}

QPoint ItemCentre(TListBox* list, int index)
{
    // The result is in the coordinates of the list box, not of its inner viewport. ClickAt does
    // that translation for clicks and ViewportPoint for drags.
    const TRect rect = list->ItemRect(index);
    return QPoint((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
}

// This selects through a real click, so the handlers of the dialog run as they do for a user.
void ClickItem(TListBox* list, int index)
{
    ClickAt(list, ItemCentre(list, index));
}

void Click(TControl* control)
{
    // Qt does not pass mouse input to a disabled widget, so without this check a test would fail
    // later with a less clear message. ASSERT returns from this helper alone: the calling test
    // carries on after the failure.
    ASSERT_TRUE(control->Enabled()) << control->Name().toStdString();
    ClickAt(control, QPoint(control->Width() / 2, control->Height() / 2));
}

QStringList Entries(TListBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->Count(); ++i)
        entries.append(list->Items()->Strings(i));
    return entries;
}

// The positions are relative to the direct parent, so those of a list in a group box count from
// the group box and not from the dialog.
struct ResourceBounds {
    const char* Name;
    int Left, Top, Width, Height;
};

// Answers the message boxes from a script while it lives.
struct ScriptedBoxes {
    // The member initialisers run before this body, so Service exists when it is installed. The
    // service that was active before is kept and put back by the destructor, which stops one
    // test's script from answering boxes in the next.
    ScriptedBoxes() { Previous = SetMessageBoxService(Service); }
    ~ScriptedBoxes() { SetMessageBoxService(Previous); }
    std::shared_ptr<ScriptedMessageBoxService> Service = std::make_shared<ScriptedMessageBoxService>();
    std::shared_ptr<MessageBoxService> Previous;
};

} // namespace

// ---------------------------------------------------------------------------------------
// The resources and the configuration
// ---------------------------------------------------------------------------------------

TEST(CustomizerDialog, ResourceBoundsAndTextsFromTheDialogSettings)
{
    CustomizerFixture f;
    // The settings are changed before the dialog is made, since Configure is what copies the texts
    // into the controls. Three texts are replaced, and the checks further down also cover texts
    // left at their defaults.
    f.Customizer->DialogSettings()->SetCaption(QStringLiteral("Arrange"));
    f.Customizer->DialogSettings()->SetUpHint(QStringLiteral("Higher"));
    f.Customizer->DialogSettings()->SetGlyphPositionBottomCaption(QStringLiteral("Below"));
    auto dialog = f.Dialog();
    EXPECT_EQ(dialog->ClientWidth(), 387);
    EXPECT_EQ(dialog->ClientHeight(), 363);
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Arrange"));
    EXPECT_EQ(dialog->BorderStyle(), bsToolWindow);
    const ResourceBounds resource[] = {{"GroupBox1", 9, 3, 369, 253}, {"LstBxToolBarItems", 7, 26, 162, 219},
        {"TopButton", 173, 26, 23, 22}, {"BottomButton", 173, 92, 23, 22}, {"LstBxCommand", 199, 26, 162, 193},
        {"CmBxIcon", 199, 223, 162, 22}, {"GroupBox2", 9, 258, 369, 65}, {"CmBxGlphPos", 301, 16, 60, 21},
        {"BtnOk", 122, 333, 75, 25}, {"BtnCancel", 197, 333, 75, 25}, {"BtnReset", 303, 334, 75, 24}};
    for (const ResourceBounds& b : resource) {
        auto* control = dialog->findChild<TControl*>(QString::fromLatin1(b.Name));
        // The lookup by object name has to succeed before the bounds are read. The ASSERT ends the
        // test here instead of going on with a null pointer.
        ASSERT_NE(control, nullptr) << b.Name;
        EXPECT_EQ(control->BoundsRect(), QRect(b.Left, b.Top, b.Width, b.Height)) << b.Name;
    }
    EXPECT_EQ(dialog->UpButton->Hint(), QStringLiteral("Higher"));
    EXPECT_EQ(dialog->TopButton->Hint(), QStringLiteral("Move to Top"));
    EXPECT_EQ(dialog->LblToolbarItems->Caption(), QStringLiteral("ToolBar Items:"));
    EXPECT_EQ(dialog->LblCommands->Caption(), QStringLiteral("Commands"));
    EXPECT_EQ(dialog->BtnOk->Caption(), QStringLiteral("&Ok"));
    EXPECT_EQ(dialog->CmBxGlphPos->Items()->Strings(3), QStringLiteral("Below"));
    EXPECT_EQ(dialog->CmBxGlphPos->ItemIndex(), 0) << "the first button's glyph position";
    EXPECT_EQ(dialog->CmBxGlphPos->Text(), QStringLiteral("Left"));
    // The caption edit follows its label, the glyph position label ends before its choice.
    EXPECT_EQ(dialog->EdtCaption->Left(), dialog->LblCaption->Left() + dialog->LblCaption->Width() + 5);
    // The choice keeps its resource position of 301, so the label has to end at 296 whatever its
    // width in the current font.
    EXPECT_EQ(dialog->LblGlphPos->Left() + dialog->LblGlphPos->Width() + 5, dialog->CmBxGlphPos->Left());
    EXPECT_EQ(dialog->EdtCaption->Text(), QStringLiteral("Standard"));
    EXPECT_FALSE(dialog->ChkLargeIcon->Visible()) << "LargeIcon is off and there are no large images";
    // Filling the lists and choosing initial selections must not count as an edit by the user.
    EXPECT_FALSE(dialog->Modified());
}

TEST(CustomizerDialog, ListsTheToolBarItemsCommandsAndIconChoices)
{
    CustomizerFixture f;
    auto dialog = f.Dialog(false);
    EXPECT_EQ(Entries(dialog->LstBxToolBarItems),
        (QStringList {
            QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Separator"), QStringLiteral("Glow")}));
    // A row is as high as an image plus 3 pixels, here 19.
    EXPECT_EQ(dialog->LstBxToolBarItems->ItemHeight(), 16 + 3);
    EXPECT_EQ(dialog->LstBxToolBarItems->ItemIndex(), 0);
    const TATBItemProp* open = dialog->ItemProp(0);
    ASSERT_NE(open, nullptr);
    // An entry for an existing button points to the live control. Entries added from a command
    // have no control yet and hold null there.
    EXPECT_EQ(open->DEZItem, f.Open);
    EXPECT_EQ(open->ImageIndex, 0);
    // The blank in "Save As" shows as an underscore in the list, and the same text is passed on to
    // an entry added from this command.
    EXPECT_EQ(Entries(dialog->LstBxCommand), (QStringList {QStringLiteral("Print"), QStringLiteral("Save_As")}));
    // Three empty picture entries and "None"; the first command's image is chosen.
    EXPECT_EQ(dialog->CmBxIcon->Items()->Count(), 4);
    // "None" follows the pictures, so its index equals the number of images. With three images it
    // is 3.
    EXPECT_EQ(dialog->CmBxIcon->Items()->Strings(3), QStringLiteral("None"));
    EXPECT_EQ(dialog->CmBxIcon->ItemIndex(), 2);
    EXPECT_TRUE(dialog->CmBxIcon->Visible());
}

// Which buttons show for the options, and where the visible ones stack.
TEST(CustomizerDialog, OptionsChooseTheButtonsThatStackUnderTheMoveButtons)
{
    struct Case {
        const char* Name;
        bool ReOrder, DeleteAll, Commands, AddGlowButton;
        // A button missing from this list is expected to be hidden. The tops rise by 22, one
        // button height. With reordering the stack begins at 114, just below BottomButton (92 +
        // 22); without it, it moves up to 26, the place of TopButton.
        std::vector<std::pair<const char*, int>> Tops; // visible action buttons and their tops
    };
    const Case cases[] = {
        {"initial options", true, false, true, true,
            {{"AddButton", 114}, {"AddGlowButton", 136}, {"SeparatorButton", 158}, {"DeleteButton", 180},
                {"BtnEdit", 202}}},
        {"without commands", true, true, false, true,
            {{"AddGlowButton", 114}, {"SeparatorButton", 136}, {"DeleteButton", 158}, {"ClearButton", 180},
                {"BtnEdit", 202}}},
        {"without reordering", false, false, true, false,
            {{"AddButton", 26}, {"SeparatorButton", 48}, {"DeleteButton", 70}, {"BtnEdit", 92}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The options are read when the dialog is configured, so each case starts with its own
        // toolbar, customizer and dialog.
        CustomizerFixture f;
        f.Customizer->Options()->SetReOrder(c.ReOrder);
        f.Customizer->Options()->SetDeleteAll(c.DeleteAll);
        f.Customizer->Options()->SetAddGlowButton(c.AddGlowButton);
        if (!c.Commands)
            f.Customizer->Commands()->Clear();
        auto dialog = f.Dialog(false);
        EXPECT_EQ(dialog->TopButton->Visible(), c.ReOrder);
        EXPECT_EQ(dialog->BottomButton->Visible(), c.ReOrder);
        // Dragging inside the item list is another way of reordering, so it follows the same
        // option as the move buttons.
        EXPECT_EQ(dialog->LstBxToolBarItems->DragMode(), c.ReOrder ? dmAutomatic : dmManual);
        int visible = 0;
        for (const char* name :
            {"AddButton", "AddGlowButton", "SeparatorButton", "DeleteButton", "ClearButton", "BtnEdit"}) {
            auto* button = dialog->findChild<TSpeedButton*>(QString::fromLatin1(name));
            // The names are compared with strcmp because comparing two const char pointers would
            // compare addresses and not text.
            const auto it = std::find_if(
                c.Tops.begin(), c.Tops.end(), [&](const auto& t) { return std::strcmp(t.first, name) == 0; });
            EXPECT_EQ(button->Visible(), it != c.Tops.end()) << name;
            if (it != c.Tops.end()) {
                EXPECT_EQ(button->Top(), it->second) << name;
                ++visible;
            }
        }
        // The count catches an expected name that is not among the buttons looped over, which the
        // checks inside the loop would pass over in silence.
        EXPECT_EQ(visible, int(c.Tops.size()));
    }
}

TEST(CustomizerDialog, EditStaysDisabledWithoutEditableButtonProperties)
{
    CustomizerFixture f;
    // With these four off, no property is left to edit: the Visible property is off unless a test
    // turns it on, as the second half does.
    TButtonProperties* properties = f.Customizer->ButtonProperties();
    properties->SetCaption(false);
    properties->SetShowCaption(false);
    properties->SetHint(false);
    properties->SetGlyph(false);
    auto dialog = f.Dialog();
    for (int i = 0; i < dialog->LstBxToolBarItems->Count(); ++i) {
        ClickItem(dialog->LstBxToolBarItems, i);
        // This confirms that the click reached the row. Otherwise a disabled Edit button could
        // simply belong to the entry selected before.
        EXPECT_EQ(dialog->LstBxToolBarItems->ItemIndex(), i);
        EXPECT_FALSE(dialog->BtnEdit->Enabled()) << i;
    }
    // One editable property is enough, for buttons and glow buttons only.
    dialog.reset();
    // The first dialog is gone by now, and a new one is built because the button properties have
    // to be set before Configure.
    properties->SetVisible(true);
    auto editable = f.Dialog();
    // The false at index 2 is the separator, which has no properties to edit even when some are
    // enabled.
    const bool expected[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        ClickItem(editable->LstBxToolBarItems, i);
        EXPECT_EQ(editable->BtnEdit->Enabled(), expected[i]) << i;
    }
}

// ---------------------------------------------------------------------------------------
// List actions
// ---------------------------------------------------------------------------------------

TEST(CustomizerDialog, MoveButtonsReorderAndWrapAround)
{
    CustomizerFixture f;
    auto dialog = f.Dialog();
    TListBox* list = dialog->LstBxToolBarItems;
    // The moves below form a round trip. Wrapping exchanges the first and last entries and leaves
    // the middle ones in place, while Top and Bottom take one entry out and shift the others.
    // After the last click the list is back at Open, Save, Separator, Glow.
    ClickItem(list, 1);
    EXPECT_TRUE(dialog->TopButton->Enabled());
    Click(dialog->UpButton);
    EXPECT_EQ(Entries(list).mid(0, 2), (QStringList {QStringLiteral("Save"), QStringLiteral("Open")}));
    EXPECT_EQ(list->ItemIndex(), 0);
    // On the first entry the upward buttons are disabled, which is why the wrap-around can be
    // reached only by calling the handler.
    EXPECT_FALSE(dialog->TopButton->Enabled());
    EXPECT_FALSE(dialog->UpButton->Enabled());
    EXPECT_TRUE(dialog->Modified());
    // Up on the first entry (by code: the button is disabled there) exchanges it with the last.
    dialog->UpButtonClick(nullptr);
    EXPECT_EQ(Entries(list),
        (QStringList {
            QStringLiteral("Glow"), QStringLiteral("Open"), QStringLiteral("Separator"), QStringLiteral("Save")}));
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_FALSE(dialog->DownButton->Enabled());
    dialog->DownButtonClick(nullptr);
    EXPECT_EQ(list->Items()->Strings(0), QStringLiteral("Save"));
    EXPECT_EQ(list->ItemIndex(), 0);
    ClickItem(list, 1);
    Click(dialog->BottomButton);
    // Before this click the list was Save, Open, Separator, Glow. Moving Open to the bottom gives
    // Save, Separator, Glow, Open.
    EXPECT_EQ(list->Items()->Strings(3), QStringLiteral("Open"));
    EXPECT_EQ(list->ItemIndex(), 3);
    Click(dialog->TopButton);
    EXPECT_EQ(list->Items()->Strings(0), QStringLiteral("Open"));
}

TEST(CustomizerDialog, MovesWithoutSelectionOnlySelect)
{
    CustomizerFixture f;
    auto dialog = f.Dialog(false);
    TListBox* list = dialog->LstBxToolBarItems;
    const QStringList before = Entries(list);
    // An index of -1 means that nothing is selected. Down then starts at the first entry and Up at
    // the last, index 3 of four, and because nothing has been exchanged the dialog must remain
    // unmodified.
    list->SetItemIndex(-1);
    dialog->DownButtonClick(nullptr);
    EXPECT_EQ(list->ItemIndex(), 0);
    list->SetItemIndex(-1);
    dialog->UpButtonClick(nullptr);
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_EQ(Entries(list), before);
    EXPECT_FALSE(dialog->Modified());
}

TEST(CustomizerDialog, AddInsertsCommandsAfterTheSelection)
{
    CustomizerFixture f;
    auto dialog = f.Dialog();
    TListBox* list = dialog->LstBxToolBarItems;
    // New entries go in directly after the selected one and become the selection themselves, so
    // Print lands at index 1.
    ClickItem(list, 0);
    Click(dialog->AddButton);
    EXPECT_EQ(list->Items()->Strings(1), QStringLiteral("Print"));
    EXPECT_EQ(list->ItemIndex(), 1);
    const TATBItemProp* print = dialog->ItemProp(1);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->IsDEZButton);
    EXPECT_FALSE(print->IsGlowButton);
    // These flags describe a button that is still to be created: no control is attached, the
    // customizer is noted as its maker, and the image index is marked as a deliberate choice.
    EXPECT_TRUE(print->CustomizerCreated);
    EXPECT_TRUE(print->ForceImageIndex);
    EXPECT_EQ(print->DEZItem, nullptr);
    EXPECT_EQ(print->ImageIndex, 2);
    EXPECT_EQ(print->CommandID, 0);
    EXPECT_EQ(print->Caption, QStringLiteral("Print"));
    EXPECT_EQ(print->Hint, QStringLiteral("Print"));

    // A command without image selects "None", which adds a button without image.
    ClickItem(dialog->LstBxCommand, 1);
    // With three images, index 3 is "None". It is stored in the entry as image index -1.
    EXPECT_EQ(dialog->CmBxIcon->ItemIndex(), 3);
    // The list has five entries after the first addition. Selecting the last one makes the
    // insertion after the selection an append, so the new entry is found at Count - 1.
    ClickItem(list, list->Count() - 1);
    Click(dialog->AddGlowButton);
    EXPECT_EQ(list->Items()->Strings(list->Count() - 1), QStringLiteral("Save_As"));
    const TATBItemProp* saveAs = dialog->ItemProp(list->Count() - 1);
    EXPECT_TRUE(saveAs->IsGlowButton);
    EXPECT_EQ(saveAs->ImageIndex, -1);
    EXPECT_EQ(saveAs->CommandID, 1);
    EXPECT_TRUE(dialog->Modified());
}

TEST(CustomizerDialog, SeparatorsAddedTogetherGetNamesApart)
{
    CustomizerFixture f;
    auto dialog = f.Dialog();
    // Entry 0 is selected from the start. The first separator goes to index 1 and is selected, so
    // the second follows it at index 2.
    Click(dialog->SeparatorButton);
    Click(dialog->SeparatorButton);
    TListBox* list = dialog->LstBxToolBarItems;
    EXPECT_EQ(Entries(list).mid(0, 3),
        (QStringList {QStringLiteral("Open"), QStringLiteral("Separator"), QStringLiteral("Separator")}));
    // The toolbar's own separator holds the name with 1.
    EXPECT_EQ(dialog->ItemProp(1)->Caption, QStringLiteral("VodToolBarSeparator2"));
    // Neither new separator is on the toolbar yet, so looking at the existing controls alone would
    // give 2 twice. The names of pending entries have to be taken into account as well.
    EXPECT_EQ(dialog->ItemProp(2)->Caption, QStringLiteral("VodToolBarSeparator3"));
    EXPECT_TRUE(dialog->ItemProp(2)->IsSeparator);
    // The separator just added is the selected entry, and separators cannot be edited.
    EXPECT_FALSE(dialog->BtnEdit->Enabled());
}

TEST(CustomizerDialog, DeleteSelectsTheNextEntryAndClearAsksFirst)
{
    CustomizerFixture f;
    ScriptedBoxes boxes;
    auto dialog = f.Dialog();
    TListBox* list = dialog->LstBxToolBarItems;
    ClickItem(list, 3);
    Click(dialog->DeleteButton);
    EXPECT_EQ(list->Count(), 3);
    // After the last entry is deleted, index 3 no longer exists and the selection falls back to
    // the new last entry. When the first is deleted, the selection stays at 0 and Save moves into
    // that place.
    EXPECT_EQ(list->ItemIndex(), 2);
    ClickItem(list, 0);
    Click(dialog->DeleteButton);
    EXPECT_EQ(Entries(list), (QStringList {QStringLiteral("Save"), QStringLiteral("Separator")}));
    EXPECT_EQ(list->ItemIndex(), 0);

    // The answer is queued before the handler runs, because the message box is answered from the
    // script inside that call.
    boxes.Service->QueueResult(mrNo);
    // The handler is called directly because DeleteAll is off in this fixture and the Clear button
    // is therefore hidden.
    dialog->ClearButtonClick(nullptr);
    ASSERT_EQ(boxes.Service->Calls().size(), 1u);
    EXPECT_EQ(boxes.Service->Calls()[0].Text, QStringLiteral("Are you sure that you want to clear ToolBar?"));
    EXPECT_EQ(list->Count(), 2);
    boxes.Service->QueueResult(mrYes);
    dialog->ClearButtonClick(nullptr);
    EXPECT_EQ(list->Count(), 0);
    // With an empty list there is nothing left to clear or delete, so both buttons have to be
    // disabled.
    EXPECT_FALSE(dialog->ClearButton->Enabled());
    EXPECT_FALSE(dialog->DeleteButton->Enabled());
}

// ---------------------------------------------------------------------------------------
// The lower group box
// ---------------------------------------------------------------------------------------

TEST(CustomizerDialog, CaptionGroupArrangesWhatShows)
{
    struct Case {
        const char* Name;
        bool Caption, GlyphPosition, LargeIcon;
        QPoint LargeIconAt; // where a shown large-icon box goes
    };
    // The large-icon box takes the first free place. With both other parts shown it goes to a
    // second row at (50, 43), with one of them it sits beside it at (200, 19), and with neither it
    // moves to the left edge.
    const Case cases[] = {
        {"all", true, true, true, {50, 43}},
        {"glyph position alone", false, true, true, {200, 19}},
        {"large icon alone", false, false, true, {7, 16}},
        {"caption alone", true, false, true, {200, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CustomizerFixture f;
        // The box needs both the LargeIcon setting and an assigned list of large images. An empty
        // list is enough.
        auto* large = new TImageList(f.Form);
        f.Customizer->SetLargeImages(large);
        f.Customizer->DialogSettings()->SetEditCaption(c.Caption);
        f.Customizer->DialogSettings()->SetEditGlyphPosition(c.GlyphPosition);
        f.Customizer->DialogSettings()->SetLargeIcon(c.LargeIcon);
        auto dialog = f.Dialog(false);
        EXPECT_EQ(dialog->EdtCaption->Visible(), c.Caption);
        EXPECT_EQ(dialog->LblCaption->Visible(), c.Caption);
        EXPECT_EQ(dialog->CmBxGlphPos->Visible(), c.GlyphPosition);
        // The position check below means something only for a box that is shown, so a hidden one
        // ends the test at this point.
        ASSERT_TRUE(dialog->ChkLargeIcon->Visible());
        EXPECT_EQ(dialog->ChkLargeIcon->BoundsRect().topLeft(), c.LargeIconAt);
        if (!c.Caption && c.GlyphPosition) {
            EXPECT_EQ(dialog->LblGlphPos->Left(), 6);
            // With the caption gone, the label starts at 6 and the choice follows 5 pixels after
            // it, whereas otherwise the choice is fixed and the label ends before it.
            EXPECT_EQ(dialog->CmBxGlphPos->Left(), 6 + dialog->LblGlphPos->Width() + 5);
        }
        EXPECT_TRUE(dialog->GroupBox2->Visible());
        // One visible part is enough to keep the group box, and with it the full height of the
        // dialog.
        EXPECT_EQ(dialog->ClientHeight(), 363);
    }
}

TEST(CustomizerDialog, WithoutTheLowerGroupTheDialogIsItsHeightLower)
{
    CustomizerFixture f;
    // The large-icon box is hidden already because the fixture has no large images. Switching off
    // the other two parts leaves the group empty, and everything below it moves up by the group's
    // height of 65.
    f.Customizer->DialogSettings()->SetEditCaption(false);
    f.Customizer->DialogSettings()->SetEditGlyphPosition(false);
    auto dialog = f.Dialog(false);
    EXPECT_FALSE(dialog->GroupBox2->Visible());
    EXPECT_EQ(dialog->ClientHeight(), 363 - 65);
    EXPECT_EQ(dialog->BtnOk->Top(), 333 - 65);
    EXPECT_EQ(dialog->BtnCancel->Top(), 333 - 65);
    EXPECT_EQ(dialog->BtnReset->Top(), 333 - 65);
}

// ---------------------------------------------------------------------------------------
// Drag and drop, double click, keys
// ---------------------------------------------------------------------------------------

namespace {

// A point of a list's viewport over item index (the viewport takes the real input).
QPoint ViewportPoint(TListBox* list, int index)
{
    // A drag sends its events directly to the viewport, so the point is translated from list box
    // coordinates to those of the viewport.
    return list->ListWidget()->viewport()->mapFrom(list, ItemCentre(list, index));
}

// Presses on item from of source, moves past the drag threshold and over item to of target,
// and releases there.
void DragItem(TListBox* source, int from, TListBox* target, int to)
{
    QWidget* start = source->ListWidget()->viewport();
    QTest::mousePress(start, Qt::LeftButton, {}, ViewportPoint(source, from));
    // The 8 pixels are enough to start a drag but still lie in the same row: a row is 19 high and
    // the press was at its centre.
    QTest::mouseMove(start, ViewportPoint(source, from) + QPoint(0, 8));
    QWidget* end = target->ListWidget()->viewport();
    // The second move and the release go to the target's viewport, which may belong to another
    // list. Between two lists this makes the target see the pointer without having received the
    // press.
    QTest::mouseMove(end, ViewportPoint(target, to));
    QTest::mouseRelease(end, Qt::LeftButton, {}, ViewportPoint(target, to));
    QApplication::processEvents();
}

} // namespace

TEST(CustomizerDialog, DraggingAnEntryMovesItAndACommandDropAdds)
{
    CustomizerFixture f;
    auto dialog = f.Dialog();
    TListBox* list = dialog->LstBxToolBarItems;
    // Open is taken out of index 0 and put in at index 2, so Save and Separator each move up by
    // one and Glow stays where it is.
    DragItem(list, 0, list, 2);
    EXPECT_EQ(Entries(list),
        (QStringList {
            QStringLiteral("Save"), QStringLiteral("Separator"), QStringLiteral("Open"), QStringLiteral("Glow")}));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_TRUE(dialog->Modified());

    // The command is dropped over entry 0 but appears at index 3. A drop from the command list
    // adds after the selected entry, which is Open at index 2 here, and does not use the drop
    // position.
    DragItem(dialog->LstBxCommand, 1, list, 0);
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(list->Items()->Strings(3), QStringLiteral("Save_As"));
    EXPECT_TRUE(dialog->ItemProp(3)->IsDEZButton);
}

TEST(CustomizerDialog, EscapeCancelsAndEnterConfirms)
{
    struct Case {
        const char* Name;
        Qt::Key Key;
        int Result;
    };
    for (const Case& c : {Case {"Esc", Qt::Key_Escape, mrCancel}, Case {"Enter", Qt::Key_Return, mrOk}}) {
        SCOPED_TRACE(c.Name);
        CustomizerFixture f;
        auto dialog = f.Dialog(false);
        // The callback has to be registered before ShowModal, since that call does not return
        // until the dialog closes. It may capture locals by reference because it runs while
        // ShowModal is still active.
        OnNextModalOf<TCustomizerForm>([&](TCustomizerForm* shown) {
            // Keys go to the focused widget as real typing would, so the test also covers a
            // control that could take Enter or Escape for itself. The form is the fallback when
            // nothing has focus.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
            QTest::keyClick(focus, c.Key);
        });
        EXPECT_EQ(dialog->ShowModal(), c.Result);
    }
}

// ---------------------------------------------------------------------------------------
// The button dialog
// ---------------------------------------------------------------------------------------

TEST(CustomizerButtonDialog, ResourceAndLabelColumn)
{
    CustomizerFixture f;
    // This makes the check for the button's visibility one of the controls that take part in the
    // layout.
    f.Customizer->ButtonProperties()->SetVisible(true);
    auto dialog = f.Dialog();
    ClickItem(dialog->LstBxToolBarItems, 1);
    // The checks run inside the nested modal loop that the click on BtnEdit starts at the end. The
    // callback must therefore close the form itself, or that click would not return.
    OnNextModalOf<TCusBtnForm>([&](TCusBtnForm* form) {
        EXPECT_EQ(form->Caption(), QStringLiteral("Customize Button"));
        EXPECT_EQ(form->ClientWidth(), 248);
        EXPECT_EQ(form->ClientHeight(), 140);
        EXPECT_EQ(form->EdtBtnCaption->Text(), QStringLiteral("Save"));
        EXPECT_EQ(form->CmBxGlyph->ItemIndex(), 1);
        EXPECT_EQ(form->ChkBtnShowCap->Caption(), QStringLiteral("Show Caption"));
        // The label column is as wide as the widest label; labels end 5 before their edits.
        const int column = std::max({form->LblBtnCaption->Width(), form->LblBtnHint->Width(), form->LblGlyph->Width()});
        for (auto [label, edit] : {std::pair<TLabel*, TControl*> {form->LblBtnCaption, form->EdtBtnCaption},
                 {form->LblBtnHint, form->EdtBtnHint}, {form->LblGlyph, form->CmBxGlyph}}) {
            EXPECT_EQ(edit->Left(), column + 12);
            // The labels are aligned on the right: whatever their widths, they end at column + 7,
            // and the edits begin 5 pixels further on at column + 12.
            EXPECT_EQ(label->Left() + label->Width(), column + 7);
        }
        // The check box keeps its place at 129 while the column is at most 40 wide. From 41 on it
        // moves right with the column: 41 + 73 + 16 = 130.
        EXPECT_EQ(form->ChkBtnShowCap->Left(), std::max(129, column + 73 + 16));
        // The two buttons, each 75 wide, meet at the middle of the form: 248 / 2 - 75 = 49 for OK
        // and 124 for Cancel.
        EXPECT_EQ(form->BtnOk->Left(), form->ClientWidth() / 2 - 75);
        EXPECT_EQ(form->BtnCancel->Left(), form->BtnOk->Left() + 75);
        // The small form opens at a fixed point of the main dialog's client area, so the expected
        // position is converted to screen coordinates and follows the main dialog wherever it
        // stands.
        const TPoint place = dialog->ClientToScreen(TPoint(75, 120));
        EXPECT_EQ(QPoint(form->Left(), form->Top()), QPoint(place.X, place.Y));
        Click(form->BtnCancel);
    });
    Click(dialog->BtnEdit);
    // Opening the button dialog and leaving it with Cancel must not mark the layout as changed.
    EXPECT_FALSE(dialog->Modified());
}

TEST(CustomizerButtonDialog, VisibleCheckTakesTheFreedPlace)
{
    CustomizerFixture f;
    // Hiding the caption check frees its place, and the Visible check is expected to move there
    // instead of leaving a gap.
    f.Customizer->ButtonProperties()->SetShowCaption(false);
    f.Customizer->ButtonProperties()->SetVisible(true);
    auto dialog = f.Dialog();
    OnNextModalOf<TCusBtnForm>([&](TCusBtnForm* form) {
        EXPECT_FALSE(form->ChkBtnShowCap->Visible());
        EXPECT_EQ(form->ChkBtnVis->BoundsRect().topLeft(), QPoint(139, 11));
        Click(form->BtnCancel);
    });
    // No entry is clicked first: the dialog starts with entry 0 selected, which is an editable
    // button.
    Click(dialog->BtnEdit);
}

TEST(CustomizerButtonDialog, DesignedGlowButtonKeepsItsIcon)
{
    CustomizerFixture f;
    auto dialog = f.Dialog();
    ClickItem(dialog->LstBxToolBarItems, 3);
    OnNextModalOf<TCusBtnForm>([&](TCusBtnForm* form) {
        EXPECT_TRUE(form->CmBxGlyph->Visible());
        // The glow button from the design has an icon of its own, outside the image list. The
        // choice is shown but locked, and its index of -1 means that no picture is selected.
        EXPECT_FALSE(form->CmBxGlyph->Enabled());
        EXPECT_EQ(form->CmBxGlyph->ItemIndex(), -1);
        form->EdtBtnCaption->SetText(QStringLiteral("Shine"));
        Click(form->BtnOk);
    });
    Click(dialog->BtnEdit);
    EXPECT_EQ(dialog->LstBxToolBarItems->Items()->Strings(3), QStringLiteral("Shine"));
    EXPECT_EQ(dialog->ItemProp(3)->Caption, QStringLiteral("Shine"));
    // OK stores the new caption but must not mark the image as chosen, because the -1 in the
    // disabled box would then count as a wish for no image.
    EXPECT_FALSE(dialog->ItemProp(3)->ForceImageIndex);
    EXPECT_TRUE(dialog->Modified());
}

TEST(CustomizerButtonDialog, NoneStoresNoImageAndForcesIt)
{
    CustomizerFixture f;
    auto dialog = f.Dialog();
    ClickItem(dialog->LstBxToolBarItems, 0);
    OnNextModalOf<TCusBtnForm>([&](TCusBtnForm* form) {
        EXPECT_EQ(form->CmBxGlyph->ItemIndex(), 0);
        // "None" is the last entry, so it is found by the count and stays correct if the fixture
        // gets more images.
        form->CmBxGlyph->SetItemIndex(form->CmBxGlyph->Items()->Count() - 1);
        form->EdtBtnHint->SetText(QStringLiteral("Open a file"));
        form->ChkBtnShowCap->SetChecked(true);
        // Enter in the inner line edit has to confirm the form just as a click on OK does. Nothing
        // else closes it in this callback.
        QTest::keyClick(form->EdtBtnHint->LineEdit(), Qt::Key_Return);
    });
    // The double-click handler opens the same button dialog as the Edit button. It returns when
    // the callback has closed the form, so the entry can be read right after it.
    dialog->LstBxToolBarItemsDblClick(dialog->LstBxToolBarItems);
    const TATBItemProp* open = dialog->ItemProp(0);
    EXPECT_EQ(open->ImageIndex, -1);
    // The index of -1 alone would be ambiguous, since an entry can also have no picture from the
    // start. The flag records that the user asked for none.
    EXPECT_TRUE(open->ForceImageIndex);
    EXPECT_EQ(open->Hint, QStringLiteral("Open a file"));
    EXPECT_TRUE(open->ShowCaption);
}

// ---------------------------------------------------------------------------------------
// OK, Cancel and Reset through the customizer
// ---------------------------------------------------------------------------------------

TEST(CustomizerDialogFlow, OkWritesEvenUnmodifiedAndTheToolBarFollowsOnlyAChange)
{
    CustomizerFixture f;
    int posts = 0;
    // The event serves as a counter of layouts applied to the toolbar, as distinct from layouts
    // written to the file.
    f.Customizer->OnAfterPost = [&](TObject*) { ++posts; };
    OnNextModalOf<TCustomizerForm>([](TCustomizerForm* dialog) { Click(dialog->BtnOk); });
    f.Customizer->ShowDialog();
    EXPECT_EQ(posts, 0) << "an unmodified layout is not applied";
    // The file holds all four entries although nothing was applied: writing depends on OK alone,
    // applying on OK together with a change.
    EXPECT_EQ(f.Read(QStringLiteral("Customizer1"), QStringLiteral("ToolBarItemCount")), QStringLiteral("4"));
    EXPECT_EQ(f.ToolBar->IndexOfToolBarControl(f.Open), 0);

    OnNextModalOf<TCustomizerForm>([](TCustomizerForm* dialog) {
        // Moving Save up gives Save, Open, Separator, Glow with Save selected. The two new
        // separators follow it, which leaves Open at index 3 and six controls in all.
        ClickItem(dialog->LstBxToolBarItems, 1);
        Click(dialog->UpButton);
        Click(dialog->SeparatorButton);
        Click(dialog->SeparatorButton);
        Click(dialog->BtnOk);
    });
    f.Customizer->ShowDialog();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(f.ToolBar->IndexOfToolBarControl(f.Save), 0);
    EXPECT_EQ(f.ToolBar->IndexOfToolBarControl(f.Open), 3);
    EXPECT_EQ(f.ToolBar->ToolBarControlCount(), 6);
    // The keys count from 0, so Name1 and Name2 are the two separators placed directly after Save.
    const QString first = f.Read(QStringLiteral("Customizer1"), QStringLiteral("Name1"));
    const QString second = f.Read(QStringLiteral("Customizer1"), QStringLiteral("Name2"));
    // Component names that differ only in case count as equal, so the comparison ignores case. Two
    // equal names would make the entries impossible to tell apart when the layout is loaded.
    EXPECT_NE(first.compare(second, Qt::CaseInsensitive), 0) << first.toStdString();
}

TEST(CustomizerDialogFlow, CancelWritesNothingAndResetRestoresTheDesign)
{
    CustomizerFixture f;
    OnNextModalOf<TCustomizerForm>([](TCustomizerForm* dialog) {
        ClickItem(dialog->LstBxToolBarItems, 0);
        Click(dialog->DeleteButton);
        Click(dialog->BtnCancel);
    });
    f.Customizer->ShowDialog();
    // The deletion took place in the dialog's list alone. After Cancel the section has no item
    // count and the toolbar still has its four controls.
    EXPECT_EQ(f.Read(QStringLiteral("Customizer1"), QStringLiteral("ToolBarItemCount")), QStringLiteral("<none>"));
    EXPECT_EQ(f.ToolBar->ToolBarControlCount(), 4);

    OnNextModalOf<TCustomizerForm>([](TCustomizerForm* dialog) {
        ClickItem(dialog->LstBxToolBarItems, 0);
        Click(dialog->DeleteButton);
        Click(dialog->BtnOk);
    });
    f.Customizer->ShowDialog();
    EXPECT_EQ(f.ToolBar->ToolBarControlCount(), 3);
    // Reset closes the dialog as well, since the callback does nothing else and ShowDialog
    // returns.
    OnNextModalOf<TCustomizerForm>([](TCustomizerForm* dialog) { Click(dialog->BtnReset); });
    f.Customizer->ShowDialog();
    EXPECT_EQ(f.ToolBar->ToolBarControlCount(), 4);
    // The search uses the pointer from the fixture, so it is the same button that has returned.
    // Removing an entry from the layout takes a designed button off the toolbar without destroying
    // it.
    EXPECT_EQ(f.ToolBar->IndexOfToolBarControl(f.Open), 0);
}

TEST(CustomizerDialogFlow, AFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    CustomizerFixture f;
    ScriptedBoxes boxes;
    // A folder that is a file: nobody can create the layout file below it.
    QFile blocker(f.Folder.filePath(QStringLiteral("blocker")));
    // Opening for writing creates the file, and closing it leaves an empty one. It then stands
    // where the path of the layout needs a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.Customizer->SetFileName(f.Folder.filePath(QStringLiteral("blocker/layout.ini")));
    boxes.Service->Clear(); // what the default layout's save reported
    bool stillOpen = false;
    OnNextModalOf<TCustomizerForm>([&](TCustomizerForm* dialog) {
        ClickItem(dialog->LstBxToolBarItems, 0);
        Click(dialog->DeleteButton);
        Click(dialog->BtnOk);
        // The state is taken between the failed OK and the Cancel, as it is lost afterwards. A
        // modal result of mrNone means that the modal loop goes on.
        stillOpen = dialog->isVisible() && dialog->ModalResult() == mrNone;
        // The dialog has stayed open, so the callback has to end it by Cancel. Without this
        // ShowDialog would not return.
        Click(dialog->BtnCancel);
    });
    f.Customizer->ShowDialog();
    EXPECT_TRUE(stillOpen);
    // The box for the failed write must appear exactly once. The earlier Clear makes this count
    // cover the dialog alone.
    ASSERT_EQ(boxes.Service->Calls().size(), 1u);
    EXPECT_TRUE(boxes.Service->Calls()[0].Text.contains(QStringLiteral("Unable to write to")));
    // The deletion was made and OK was pressed, but a layout that could not be saved must not
    // reach the toolbar either.
    EXPECT_EQ(f.ToolBar->ToolBarControlCount(), 4);
}

// ---------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------

TEST(CustomizerDialog, ItemListDrawsEachImageBeforeItsText)
{
    CustomizerFixture f;
    auto dialog = f.Dialog();
    TListBox* list = dialog->LstBxToolBarItems;
    // The last entry is selected so that the rows of Open and Save, whose pixels are sampled, are
    // drawn without the selection highlight.
    ClickItem(list, 3);
    QApplication::processEvents();
    const QImage shown = list->grab().toImage();
    // "Open" (image 0, red) and "Save" (image 1, green) at (left + 2, top + 2) of their rows.
    const TRect open = list->ItemRect(0);
    const TRect save = list->ItemRect(1);
    EXPECT_EQ(QColor(shown.pixel(open.Left + 2, open.Top + 2)), QColor(220, 0, 0));
    // An image is 16 pixels wide and starts at offset 2, so offset 17 is its last pixel. Together
    // with the sample at offset 2 this proves both position and full size.
    EXPECT_EQ(QColor(shown.pixel(open.Left + 17, open.Top + 17)), QColor(220, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(save.Left + 10, save.Top + 10)), QColor(0, 170, 0));
    EXPECT_TRUE(dialog->grab().save(QDir(ArtifactsFolder()).filePath(QStringLiteral("customizer-dialog.png"))));
    // The glyph position choice shows its text ("Left"): dark pixels left of its arrow.
    const QImage position = dialog->CmBxGlphPos->grab().toImage();
    // The margins leave out the frame and the arrow at the right, so dark pixels in between can
    // come from the text. The low limit of 10 allows for different fonts and smoothing.
    int dark = 0;
    for (int y = 4; y < position.height() - 4; ++y)
        for (int x = 4; x < position.width() - 22; ++x)
            dark += qGray(position.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

TEST(CustomizerButtonDialog, Picture)
{
    CustomizerFixture f;
    f.Customizer->ButtonProperties()->SetVisible(true);
    auto dialog = f.Dialog();
    ClickItem(dialog->LstBxToolBarItems, 1);
    OnNextModalOf<TCusBtnForm>([&](TCusBtnForm* form) {
        // Pending paint and layout events are handled first, so that the picture shows the
        // finished form.
        QApplication::processEvents();
        EXPECT_TRUE(
            form->grab().save(QDir(ArtifactsFolder()).filePath(QStringLiteral("customizer-button-dialog.png"))));
        // The form has to be closed here because the click on BtnEdit below waits for it.
        Click(form->BtnCancel);
    });
    Click(dialog->BtnEdit);
}
