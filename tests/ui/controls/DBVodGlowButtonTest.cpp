// The data-aware navigator glow button with real mouse input: the enabled table driven by
// the data set's notifications, one click per type, AutoDisable and the enabled events,
// the glyphs, confirmation, the action events, faults of handlers and freeing in any order.
#include "NavigatorTestSupport.h"

#include "platform/gui/ImgList.h"
#include "platform/rtl/Classes.h"

#include <QImage>
#include <stdexcept>

using namespace navtest;

namespace {

// The default DisableControl of each type, as the button's documentation gives it (the
// reference model of the enabled table).
unsigned ReferenceDisable(TDBGlowButtonType type)
{
    // Each reason becomes one bit, so a type's reasons can be or-ed into one mask and tested
    // against the current state with a single &.
    const unsigned bof = 1u << drBOF, eof = 1u << drEOF, ro = 1u << drReadonly, notEditing = 1u << drNotEditing,
                   editing = 1u << drEditing, empty = 1u << drEmpty;
    switch (type) {
    case dbFirst: case dbPrior: return bof | editing | empty;
    case dbNext: case dbLast: return eof | editing | empty;
    case dbInsert: case dbAppend: return ro | editing;
    case dbDelete: case dbEdit: return ro | editing | empty;
    case dbPost: case dbCancel: return notEditing;
    case dbRefresh: return editing;
    // An empty mask means no state of an open data set disables this type; only the loss of an
    // active data set does.
    case dbCustom: return 0;
    }
    return 0;
}

// One row of the enabled table: drive brings a new navigator into the state, and the flags say by
// hand what that state should be. They are not read back from the data set.
struct Situation {
    const char* name;
    int rows;
    std::function<void(Navigator&)> drive;
    // These are filled by position, so a swapped pair in the table still compiles. Emptiness has
    // no flag, because the test derives it from bof and eof together.
    bool active, bof, eof, readOnly, editing;
};

// Records what reaches Application->HandleException while it lives.
struct ExceptionRecorder {
    // The handler captures this, so a recorder must stay where it was built. A copy would leave
    // the handler writing to the first object.
    ExceptionRecorder()
    {
        Application->OnException = [this](TObject*, const std::exception& error) {
            Messages.push_back(ExceptionText(error));
        };
    }
    // The handler is set to null, not back to an earlier one, so the lifetimes of two recorders
    // should not overlap.
    ~ExceptionRecorder() { Application->OnException = nullptr; }
    std::vector<QString> Messages;
};

// The pixels a glyph resource should give in the list: fuchsia transparent, the rest opaque.
QImage ExpectedGlyph(const QString& resource)
{
    TResourceStream stream(resource);
    QImage bmp;
    bmp.loadFromData(reinterpret_cast<const uchar*>(stream.Memory()), int(stream.Size()), "BMP");
    QImage expected = bmp.convertToFormat(QImage::Format_ARGB32);
    // The mask 0xFFFFFF drops alpha before the comparison with fuchsia. Matching pixels become 0,
    // which clears colour as well as alpha, because the later image comparison looks at whole ARGB
    // values.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((expected.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                expected.setPixel(x, y, 0);
    return expected;
}

QImage ListGlyph(TCustomImageList* list, int index)
{
    TBitmap bitmap;
    list->GetBitmap(index, &bitmap);
    // The format is the same as in ExpectedGlyph because QImage's == also compares formats; equal
    // pixels in different formats would count as unequal.
    return bitmap.Image()->convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(DBGlowButton, EnabledStatesFollowTheDataSet)
{
    // BOF and EOF are more than positions. With one row, Open gives bof without eof, and only the
    // Next that finds no further row sets eof. So a single row never looks empty here, while zero
    // rows set both at once.
    const Situation situations[] = {
        {"three rows after Open", 3, [](Navigator& n) { n.Data->Open(); }, true, true, false, false, false},
        {"three rows after Next", 3, [](Navigator& n) { n.Data->Open(); n.Data->Next(); }, true, false, false, false, false},
        {"three rows after Last", 3, [](Navigator& n) { n.Data->Open(); n.Data->Last(); }, true, false, true, false, false},
        {"one row after Open", 1, [](Navigator& n) { n.Data->Open(); }, true, true, false, false, false},
        {"one row after Next", 1, [](Navigator& n) { n.Data->Open(); n.Data->Next(); }, true, false, true, false, false},
        {"editing", 3, [](Navigator& n) { n.Data->Open(); n.Data->Next(); n.Data->Edit(); }, true, false, false, false, true},
        {"inserting", 3, [](Navigator& n) { n.Data->Open(); n.Data->Insert(); }, true, false, false, false, true},
        {"empty", 0, [](Navigator& n) { n.Data->Open(); }, true, true, true, false, false},
        {"read-only", 3, [](Navigator& n) { n.Data->SetReadOnly(true); n.Data->Open(); n.Data->Next(); },
         true, false, false, true, false},
        {"closed", 3, [](Navigator& n) { n.Data->Open(); n.Data->Close(); }, false, false, false, false, false},
        {"no data source", 3,
         [](Navigator& n) {
             // The data set stays open here. The active flag of this row is false because the
             // buttons have lost their way to it, which must disable them just as closing does.
             n.Data->Open();
             for (TDBVodGlowButton* b : n.Buttons)
                 b->SetDataSource(nullptr);
         },
         false, false, false, false, false},
        {"data source not enabled", 3, [](Navigator& n) { n.Data->Open(); n.Source->SetEnabled(false); },
         false, false, false, false, false},
    };
    // Every situation gets its own navigator, so no state is carried over from the row before.
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        Navigator n(s.rows);
        s.drive(n);
        unsigned state = 0;
        if (s.bof)
            state |= 1u << drBOF;
        if (s.eof)
            state |= 1u << drEOF;
        if (s.readOnly)
            state |= 1u << drReadonly;
        if (s.bof && s.eof)
            state |= 1u << drEmpty;
        // Exactly one of the two editing bits is set. Post and Cancel rely on drNotEditing to be
        // off while browsing, the movers on drEditing to be off while editing.
        state |= 1u << (s.editing ? drEditing : drNotEditing);
        for (TDBGlowButtonType type : AllTypes) {
            // A type is enabled when its mask and the state share no bit. After Open with three
            // rows the state is drBOF and drNotEditing: dbFirst shares drBOF and is off, dbPost
            // shares drNotEditing and is off, dbNext shares nothing and is on. When not active,
            // even dbCustom with its mask of 0 is off.
            const bool expected = s.active && (ReferenceDisable(type) & state) == 0;
            EXPECT_EQ(n[type]->Enabled(), expected) << TypeName(type);
        }
    }

    // The consequences the navigator's user sees.
    Navigator n(3);
    n.Data->Open();
    n.Data->Last();
    EXPECT_FALSE(n[dbNext]->Enabled());
    EXPECT_FALSE(n[dbLast]->Enabled());
    EXPECT_TRUE(n[dbFirst]->Enabled());
    EXPECT_TRUE(n[dbPrior]->Enabled());
    n.Data->Edit();
    for (TDBGlowButtonType type : AllTypes)
        EXPECT_EQ(n[type]->Enabled(), type == dbPost || type == dbCancel || type == dbCustom) << TypeName(type);
    // The edit has to end first, since drEditing would keep Insert, Append and Refresh off
    // whatever the rows are.
    n.Data->Cancel();
    // With no rows, drBOF, drEOF and drEmpty are all set, which leaves on just the types whose
    // masks name none of them.
    n.Data->SetRows({});
    n.Data->Refresh();
    for (TDBGlowButtonType type : AllTypes)
        EXPECT_EQ(n[type]->Enabled(), type == dbInsert || type == dbAppend || type == dbRefresh || type == dbCustom)
            << TypeName(type);
}

TEST(DBGlowButton, EachClickPerformsItsOperationOnce)
{
    // recNo counts from 0, and the last three fields describe the data set after the click.
    struct ClickCase {
        TDBGlowButtonType type;
        bool editFirst;
        QStringList transcript;
        int recNo;
        TDataSetState state;
        int rows;
    };
    // The clicks start on the middle row, index 1 of 0 to 2, so Prior and Next both have room to
    // move. Insert and Append leave the count at 3 because the new row is not yet posted; Delete
    // leaves index 1, now the last of 2 rows.
    const ClickCase cases[] = {
        {dbCustom, false, {}, 1, dsBrowse, 3},
        {dbFirst, false, {"First"}, 0, dsBrowse, 3},
        {dbPrior, false, {"Prior"}, 0, dsBrowse, 3},
        {dbNext, false, {"Next"}, 2, dsBrowse, 3},
        {dbLast, false, {"Last"}, 2, dsBrowse, 3},
        {dbInsert, false, {"Insert"}, 1, dsInsert, 3},
        {dbAppend, false, {"Append"}, 1, dsInsert, 3},
        {dbDelete, false, {"Delete"}, 1, dsBrowse, 2},
        {dbEdit, false, {"Edit"}, 1, dsEdit, 3},
        {dbPost, true, {"Post"}, 1, dsBrowse, 3},
        {dbCancel, true, {"Cancel"}, 1, dsBrowse, 3},
        {dbRefresh, false, {"Refresh"}, 1, dsBrowse, 3},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(TypeName(c.type));
        Navigator n(3);
        n.Show();
        n.Data->Open();
        n.Data->Next();
        // Post and Cancel are disabled while browsing, so without the edit the check of Enabled
        // below would stop the test.
        if (c.editFirst)
            n.Data->Edit();
        // The set-up calls Open, Next and perhaps Edit are dropped, so the transcript holds what
        // the click alone caused. A doubled operation would show as a second entry.
        n.Data->ClearTranscript();
        ASSERT_TRUE(n[c.type]->Enabled());
        n.Click(c.type);
        EXPECT_EQ(n.Data->Transcript(), c.transcript);
        EXPECT_EQ(n.Data->RecNo(), c.recNo);
        EXPECT_EQ(n.Data->State(), c.state);
        EXPECT_EQ(n.Data->RecordCount(), c.rows);
    }
}

TEST(DBGlowButton, AutoDisableAndTheEnabledEvents)
{
    Navigator n(3);
    TDBVodGlowButton* next = n[dbNext];
    int changes = 0;
    // Attached before Open, so the change from disabled (closed) to enabled is counted as the
    // first event.
    next->OnEnabledChanged = [&](TObject*) { ++changes; };
    n.Data->Open();
    EXPECT_TRUE(next->Enabled());
    EXPECT_EQ(changes, 1);
    n.Data->Next(); // still enabled: no event
    EXPECT_EQ(changes, 1);
    n.Data->Last();
    EXPECT_FALSE(next->Enabled());
    EXPECT_EQ(changes, 2);

    // Without AutoDisable the button keeps what it has.
    next->SetAutoDisable(false);
    // The first row would normally enable Next again; that it stays disabled shows the
    // notification was ignored.
    n.Data->First();
    EXPECT_FALSE(next->Enabled());
    // With AutoDisable off, a value set by hand holds, even through the following Last, which
    // would otherwise disable the button.
    next->SetEnabled(true);
    n.Data->Last();
    EXPECT_TRUE(next->Enabled());

    // With drEvent, OnGetEnabled decides.
    TDBVodGlowButton* custom = n[dbCustom];
    bool allow = false;
    // This replaces the whole mask, so the handler's answer is the only thing besides an active
    // data set that can decide.
    custom->SetDisableControl(1u << drEvent);
    custom->OnGetEnabled = [&](TObject*, bool& enabled) { enabled = allow; };
    n.Data->First();
    EXPECT_FALSE(custom->Enabled());
    // Changing the variable alone does nothing; the button asks again at the next notification,
    // here from Next.
    allow = true;
    n.Data->Next();
    EXPECT_TRUE(custom->Enabled());
    // Without drEvent the handler is not asked.
    custom->SetDisableControl(0);
    allow = false;
    n.Data->Next();
    EXPECT_TRUE(custom->Enabled());

    // An enabled change from outside is checked against the data set again.
    n.Data->Last();
    // AutoDisable is still on for this button, so the last row wins over the value set by hand,
    // unlike for the Next button above.
    n[dbLast]->SetEnabled(true);
    EXPECT_FALSE(n[dbLast]->Enabled());
}

TEST(DBGlowButton, GlyphsComeFromTheResourcesOfTheType)
{
    Navigator n(3);
    n.Show();
    n.Data->Open();
    TDBVodGlowButton* next = n[dbNext];
    ASSERT_NE(next->InternalImages(), nullptr);
    EXPECT_EQ(next->ImageIndex(), 0);
    // The list holds one glyph for the current state. A change of state replaces the picture at
    // index 0 and does not move ImageIndex, so the check after Last reads index 0 again.
    EXPECT_EQ(next->InternalImages()->Count(), 1);
    EXPECT_EQ(ListGlyph(next->InternalImages(), 0), ExpectedGlyph("DBIMGNEXT"));
    n.Data->Last();
    ASSERT_FALSE(next->Enabled());
    EXPECT_EQ(ListGlyph(next->InternalImages(), 0), ExpectedGlyph("DBIMGNEXTD"));
    // If both resources held the same picture, the two comparisons above could not tell a swapped
    // glyph from an unchanged one.
    EXPECT_NE(ExpectedGlyph("DBIMGNEXT"), ExpectedGlyph("DBIMGNEXTD"));
    // Insert and append share a glyph; custom has none.
    EXPECT_EQ(ListGlyph(n[dbInsert]->InternalImages(), 0), ExpectedGlyph("DBIMGINSERT"));
    EXPECT_EQ(ListGlyph(n[dbAppend]->InternalImages(), 0), ExpectedGlyph("DBIMGINSERT"));
    EXPECT_EQ(n[dbCustom]->InternalImages(), nullptr);
    for (TDBGlowButtonType type : AllTypes) {
        if (type == dbCustom)
            continue;
        // A resource that fails to decode gives a null image of size 0 x 0, so this also catches
        // unreadable glyphs for either state.
        for (bool enabled : {true, false})
            EXPECT_EQ(ExpectedGlyph(GlyphResourceName(type, enabled)).size(), QSize(16, 16)) << TypeName(type);
    }

    // The glyph is painted: the arrow's dark blue shows on the enabled first button.
    n.Data->Next();
    n[dbFirst]->Repaint();
    const QImage face = n[dbFirst]->grab().toImage();
    bool arrow = false;
    // One pixel of exactly this colour is enough, and both loops stop at the first hit.
    for (int y = 0; y < face.height() && !arrow; ++y)
        for (int x = 0; x < face.width() && !arrow; ++x)
            arrow = (face.pixel(x, y) & 0xFFFFFF) == 0x1F3F7F;
    EXPECT_TRUE(arrow);

    // A button with its own Images keeps them; no glyph is loaded.
    Navigator own(3);
    TImageList images(nullptr);
    auto* button = new TDBVodGlowButton(own.Form);
    // The images are set before the type and the data source, so they are already there when a
    // glyph would be chosen. The list is empty, yet index 3 must come through unchanged.
    button->SetImages(&images);
    button->SetImageIndex(3);
    button->SetDBButtonType(dbNext);
    button->SetDataSource(own.Source);
    own.Data->Open();
    own.Data->Last();
    EXPECT_EQ(button->InternalImages(), nullptr);
    EXPECT_EQ(button->ImageIndex(), 3);
    EXPECT_EQ(button->Images(), &images);
    // The form would free the button only after the local image list is gone, because own was
    // declared before images. Freeing it here keeps the button from outliving the list it points
    // to.
    Free(button);
}

TEST(DBGlowButton, DeleteAsksFirstWhenTold)
{
    Navigator n(3);
    n.Show();
    n.Data->Open();
    TDBVodGlowButton* del = n[dbDelete];
    // The question is already there from the type, although ConfirmAction is still off.
    EXPECT_EQ(del->ConfirmActionString(), "Delete record?");
    auto boxes = Boxes();
    ASSERT_TRUE(boxes);

    // Without ConfirmAction: no question.
    n.Click(dbDelete);
    EXPECT_TRUE(boxes->Calls().empty());
    EXPECT_EQ(n.Data->RecordCount(), 2);

    del->SetConfirmAction(true);
    // The answer has to be queued before the click, since the box is asked and answered while the
    // click is handled.
    boxes->QueueResult(IDCANCEL);
    n.Click(dbDelete);
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, "Delete record?");
    EXPECT_EQ(boxes->Calls()[0].Caption, "Confirm");
    EXPECT_EQ(boxes->Calls()[0].Flags, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(n.Data->RecordCount(), 2);

    boxes->QueueResult(IDOK);
    n.Click(dbDelete);
    EXPECT_EQ(n.Data->RecordCount(), 1);

    // OnGetConfirm may change the text and the buttons; Yes counts as OK.
    QString asked;
    // The handler gets the default question by reference, so asked keeps the old text before it is
    // replaced. mbYesNo then shows up as MB_YESNO in the flags, and the answer to queue is IDYES
    // instead of IDOK.
    del->OnGetConfirm = [&](TObject*, QString& question, TMsgDlgButtons& buttons, int&) {
        asked = question;
        question = "Really delete this row?";
        buttons = mbYesNo;
    };
    boxes->Clear();
    boxes->QueueResult(IDYES);
    n.Click(dbDelete);
    EXPECT_EQ(asked, "Delete record?");
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, "Really delete this row?");
    EXPECT_EQ(boxes->Calls()[0].Flags, MB_YESNO | MB_ICONQUESTION);
    // The count over the whole test runs 3, 2 without a question, 2 after Cancel, 1 after OK and 0
    // after Yes.
    EXPECT_EQ(n.Data->RecordCount(), 0);

    // A type set later keeps an existing question.
    TDBVodGlowButton* custom = n[dbCustom];
    custom->SetConfirmActionString("Own question");
    // dbDelete brings its own default question, which must fill in only where no text was set.
    custom->SetDBButtonType(dbDelete);
    EXPECT_EQ(custom->ConfirmActionString(), "Own question");
}

TEST(DBGlowButton, BeforeAndAfterActionEvents)
{
    Navigator n(3);
    n.Show();
    n.Data->Open();
    n.Data->ClearTranscript();

    // dbCustom told to act: no operation, OnAfterAction(False) once.
    std::vector<bool> after;
    n[dbCustom]->OnBeforeAction = [](TObject*, bool& doAction) { doAction = true; };
    n[dbCustom]->OnAfterAction = [&](TObject*, bool& show) { after.push_back(show); };
    n.Click(dbCustom);
    EXPECT_TRUE(n.Data->Transcript().isEmpty());
    EXPECT_EQ(after, std::vector<bool>({false}));

    // A type told not to act: no operation and no OnAfterAction.
    after.clear();
    n[dbNext]->OnBeforeAction = [](TObject*, bool& doAction) { doAction = false; };
    n[dbNext]->OnAfterAction = [&](TObject*, bool& show) { after.push_back(show); };
    n.Click(dbNext);
    EXPECT_TRUE(n.Data->Transcript().isEmpty());
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(n.Data->RecNo(), 0);

    // A failing Post: OnAfterAction(True) once; left True, one stop box through the guard.
    auto boxes = Boxes();
    n.Data->Edit();
    n.Data->SetFailing("Post");
    // Captured by reference, so the same handler serves both clicks: it first leaves the error to
    // be shown and later suppresses it.
    bool showIt = true;
    int afterPost = 0;
    n[dbPost]->OnAfterAction = [&](TObject*, bool& show) {
        ++afterPost;
        EXPECT_TRUE(show);
        show = showIt;
    };
    n.Click(dbPost);
    EXPECT_EQ(afterPost, 1);
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, "Post failed");
    EXPECT_EQ(boxes->Calls()[0].Flags & MB_ICONSTOP, MB_ICONSTOP);
    // The failed Post leaves the edit open, which also keeps the Post button enabled for the
    // second click.
    EXPECT_EQ(n.Data->State(), dsEdit);

    // Set False: swallowed.
    boxes->Clear();
    showIt = false;
    n.Click(dbPost);
    EXPECT_EQ(afterPost, 2);
    EXPECT_TRUE(boxes->Calls().empty());
}

TEST(DBGlowButton, HandlersThatRaiseOrMoveOrFreeTheDataSet)
{
    {
        // An enabled event that raises: the guard gets it, the next notification updates again.
        Navigator n(3);
        n.Show();
        ExceptionRecorder recorder;
        n.Data->Open();
        int raised = 0;
        // Only the first call throws. The counter goes up before the throw, so it still counts
        // every event.
        n[dbFirst]->OnEnabledChanged = [&](TObject*) {
            if (raised++ == 0)
                throw Exception("enabled handler failed");
        };
        // Leaving row 0 enables the First button, which fires the raising handler in the middle of
        // the click. The row must still have moved to 1.
        n.Click(dbNext);
        EXPECT_EQ(recorder.Messages, std::vector<QString>({"enabled handler failed"}));
        EXPECT_EQ(n.Data->RecNo(), 1);
        n.Data->First();
        EXPECT_FALSE(n[dbFirst]->Enabled());
        EXPECT_EQ(raised, 2);
        n[dbFirst]->OnGetEnabled = [](TObject*, bool&) { throw Exception("get enabled failed"); };
        // The bit is added to the default mask, so drBOF and the other reasons go on working
        // beside the handler.
        n[dbFirst]->SetDisableControl(n[dbFirst]->DisableControl() | (1u << drEvent));
        n.Click(dbLast);
        EXPECT_EQ(recorder.Messages.back(), "get enabled failed");
        // drEvent stays set with no handler behind it, so the remaining bits decide: Prior goes
        // from row 2 to row 1, which is not BOF, and the button is enabled.
        n[dbFirst]->OnGetEnabled = nullptr;
        n.Data->Prior();
        EXPECT_TRUE(n[dbFirst]->Enabled());
    }
    {
        // OnAfterAction moves the data set again: one more move, no recursion.
        Navigator n(5);
        n.Show();
        n.Data->Open();
        int calls = 0;
        // The handler moves the data set directly and not through the button, so it is not called
        // again. With five rows there is room for both moves, 0 to 1 to 2.
        n[dbNext]->OnAfterAction = [&](TObject*, bool&) {
            ++calls;
            n.Data->Next();
        };
        n.Data->ClearTranscript();
        n.Click(dbNext);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(n.Data->Transcript(), QStringList({"Next", "Next"}));
        EXPECT_EQ(n.Data->RecNo(), 2);
    }
    {
        // OnAfterAction frees the data set: every reference to it is cleared.
        Navigator n(3);
        n.Show();
        n.Data->Open();
        // The data set goes away while the button's click is still running, so nothing after the
        // handler may use it. The pointer is nulled so that the test does not keep a dangling one.
        n[dbNext]->OnAfterAction = [&](TObject*, bool&) {
            Free(n.Data);
            n.Data = nullptr;
        };
        n.Click(dbNext);
        EXPECT_EQ(n.Data, nullptr);
        EXPECT_EQ(n.Source->DataSet(), nullptr);
        for (TDBVodGlowButton* button : n.Buttons)
            EXPECT_FALSE(button->Enabled());
    }
}

TEST(DBGlowButton, FreeingInAnyOrderClearsEveryReference)
{
    {
        Navigator n(3);
        n.Data->Open();
        Free(n.Source);
        for (TDBVodGlowButton* button : n.Buttons) {
            EXPECT_EQ(button->DataSource(), nullptr);
            EXPECT_FALSE(button->Enabled());
        }
        // The data set must still move when the source that listened to it is gone.
        n.Data->Next();
    }
    {
        Navigator n(3);
        n.Data->Open();
        Free(n.Data);
        EXPECT_EQ(n.Source->DataSet(), nullptr);
        EXPECT_FALSE(n[dbNext]->Enabled());
    }
    {
        Navigator n(3);
        n.Data->Open();
        // Taken by reference to the pointer, so the null is written into the navigator's own array
        // and not into a copy.
        for (TDBVodGlowButton*& button : n.Buttons) {
            Free(button);
            button = nullptr;
        }
        EXPECT_TRUE(n.Source->DataLinks().empty());
        // With no links left, this notification must reach none of the freed buttons.
        n.Data->Last();
    }
    {
        // The form frees everything in reverse order of creation: buttons, source, data set.
        Navigator n(3);
        n.Data->Open();
        // Set after Open, because Open itself enables Next and would fire the event. From here on,
        // an event can come only from the teardown at the end of the block.
        n[dbNext]->OnEnabledChanged = [](TObject*) { ADD_FAILURE() << "a destroyed button changed"; };
    }
}
