// The data set rules: cursor flags after each operation, states, errors, notifications of
// the data links, and freeing in any order.
#include "platform/core/DB.h"
#include "support/MemoryDataSet.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Labels count from 1 while RecNo counts from 0: Rows(3) holds "row 1" to "row 3", and RecNo 1
// stands on "row 2". Rows(0) gives an empty list, which the cases for an empty data set use.
QStringList Rows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("row %1").arg(i);
    return rows;
}

// A link that records what it hears.
class RecordingLink : public TDataLink {
public:
    // The counters run from the link's creation and are not reset, so a test compares either the
    // total or the difference to a value it saved before.
    int ActiveChanges = 0, EditingChanges = 0, DataSetChanges = 0, Scrolls = 0;
    // Runs after the counter has gone up, so a handler that throws still leaves its notification
    // counted.
    std::function<void()> OnAny;

protected:
    void ActiveChanged() override { ++ActiveChanges; Hook(); }
    void EditingChanged() override { ++EditingChanges; Hook(); }
    void DataSetChanged() override { ++DataSetChanges; Hook(); }
    // There is no Hook call here because the base method goes on to DataSetChanged, which calls
    // it. One move therefore raises both Scrolls and DataSetChanges by one, and leaving out the
    // base call would silence OnAny for moves.
    void DataSetScrolled() override { ++Scrolls; TDataLink::DataSetScrolled(); }

private:
    void Hook()
    {
        if (OnAny)
            OnAny();
    }
};

using Op = std::function<void(TDataSet&)>;
const Op kOpen = [](TDataSet& d) { d.Open(); };
const Op kFirst = [](TDataSet& d) { d.First(); };
const Op kPrior = [](TDataSet& d) { d.Prior(); };
const Op kNext = [](TDataSet& d) { d.Next(); };
const Op kLast = [](TDataSet& d) { d.Last(); };
const Op kInsert = [](TDataSet& d) { d.Insert(); };
const Op kAppend = [](TDataSet& d) { d.Append(); };
const Op kDelete = [](TDataSet& d) { d.Delete(); };
const Op kEdit = [](TDataSet& d) { d.Edit(); };
const Op kPost = [](TDataSet& d) { d.Post(); };
const Op kCancel = [](TDataSet& d) { d.Cancel(); };
const Op kRefresh = [](TDataSet& d) { d.Refresh(); };

// One row of the cursor table: the starting rows, the operations to run in order, and what the
// data set must report afterwards.
struct CursorCase {
    const char* name;
    int rows;
    std::vector<Op> ops;
    // Zero-based, and -1 when there is no current row. That includes a pending insert into an
    // empty set, as in "edit on empty inserts".
    int recNo;
    // The flags tell how the cursor got there, not just where it is. With a single row, Open gives
    // RecNo 0 with only Bof set; Next cannot move, so RecNo stays 0 but Bof clears and Eof sets.
    bool bof, eof;
    TDataSetState state;
    // A pending row does not count until it is posted: after Insert on three rows this is still 3,
    // and after Post it is 4.
    int rowsAfter;
};

} // namespace

TEST(DataSet, CursorFlagsAndStatesFollowTheRules)
{
    // Edit, Insert, Post, Cancel, Delete and Refresh clear both flags unless the set ends up empty
    // in browse mode. "edit then cancel" shows it: Last sets Eof on row 2, and after Edit and
    // Cancel the cursor is still on 2 with Eof false. Deleting keeps the position if a row follows
    // and steps back otherwise, so removing row 2 of 0..2 leaves RecNo 1.
    const CursorCase cases[] = {
        {"open three", 3, {kOpen}, 0, true, false, dsBrowse, 3},
        {"open one", 1, {kOpen}, 0, true, false, dsBrowse, 1},
        {"open empty", 0, {kOpen}, -1, true, true, dsBrowse, 0},
        {"next from first", 3, {kOpen, kNext}, 1, false, false, dsBrowse, 3},
        {"next on last stays", 3, {kOpen, kNext, kNext, kNext}, 2, false, true, dsBrowse, 3},
        {"next on the only row", 1, {kOpen, kNext}, 0, false, true, dsBrowse, 1},
        {"prior on first stays", 3, {kOpen, kNext, kPrior, kPrior}, 0, true, false, dsBrowse, 3},
        {"prior from second", 3, {kOpen, kNext, kNext, kPrior}, 1, false, false, dsBrowse, 3},
        {"last", 3, {kOpen, kLast}, 2, false, true, dsBrowse, 3},
        {"last on empty", 0, {kOpen, kLast}, -1, true, true, dsBrowse, 0},
        {"first after last", 3, {kOpen, kLast, kFirst}, 0, true, false, dsBrowse, 3},
        {"next on empty", 0, {kOpen, kNext}, -1, true, true, dsBrowse, 0},
        {"edit", 3, {kOpen, kNext, kEdit}, 1, false, false, dsEdit, 3},
        {"edit then post", 3, {kOpen, kEdit, kPost}, 0, false, false, dsBrowse, 3},
        {"edit then cancel", 3, {kOpen, kLast, kEdit, kCancel}, 2, false, false, dsBrowse, 3},
        {"insert", 3, {kOpen, kNext, kInsert}, 1, false, false, dsInsert, 3},
        {"insert then post", 3, {kOpen, kNext, kInsert, kPost}, 1, false, false, dsBrowse, 4},
        {"append then post", 3, {kOpen, kAppend, kPost}, 3, false, false, dsBrowse, 4},
        {"insert then cancel", 3, {kOpen, kInsert, kCancel}, 0, false, false, dsBrowse, 3},
        {"insert on empty then post", 0, {kOpen, kInsert, kPost}, 0, false, false, dsBrowse, 1},
        {"append on empty then cancel", 0, {kOpen, kAppend, kCancel}, -1, true, true, dsBrowse, 0},
        {"edit on empty inserts", 0, {kOpen, kEdit}, -1, false, false, dsInsert, 0},
        {"delete the middle row", 3, {kOpen, kNext, kDelete}, 1, false, false, dsBrowse, 2},
        {"delete the last row", 3, {kOpen, kLast, kDelete}, 1, false, false, dsBrowse, 2},
        {"delete the only row", 1, {kOpen, kDelete}, -1, true, true, dsBrowse, 0},
        {"delete while inserting cancels", 3, {kOpen, kInsert, kDelete}, 0, false, false, dsBrowse, 3},
        {"delete while editing", 3, {kOpen, kEdit, kDelete}, 0, false, false, dsBrowse, 2},
        {"refresh keeps the row", 3, {kOpen, kLast, kRefresh}, 2, false, false, dsBrowse, 3},
        {"refresh on empty", 0, {kOpen, kRefresh}, -1, true, true, dsBrowse, 0},
        {"move while editing posts", 3, {kOpen, kEdit, kNext}, 1, false, false, dsBrowse, 3},
        {"cancel in browse does nothing", 3, {kOpen, kNext, kCancel}, 1, false, false, dsBrowse, 3},
    };
    // Each case gets a fresh data set, so no case depends on the ones before it, and the trace
    // puts the case's name into a failure message.
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryDataSet data(nullptr, Rows(c.rows));
        for (const Op& op : c.ops)
            op(data);
        EXPECT_EQ(data.RecNo(), c.recNo);
        EXPECT_EQ(data.Bof(), c.bof);
        EXPECT_EQ(data.Eof(), c.eof);
        EXPECT_EQ(data.State(), c.state);
        EXPECT_EQ(data.RecordCount(), c.rowsAfter);
        // Bof and Eof together mean empty, in browse mode.
        if (c.state == dsBrowse) {
            // Limited to browse mode because a pending insert into an empty set has both flags
            // false while it still counts zero rows.
            EXPECT_EQ(c.bof && c.eof, data.IsEmpty());
        }
    }
}

// Insert places the new row before the current one, Append after the last. Next moves to "row 2"
// at index 1, so the inserted row takes index 1 and "row 2" shifts to 2. After each Post the
// cursor stands on the new row.
TEST(DataSet, PostedRowsLandWhereTheCursorWas)
{
    TMemoryDataSet data(nullptr, Rows(3));
    data.SetNewRowText("inserted");
    data.Open();
    data.Next();
    data.Insert();
    data.Post();
    EXPECT_EQ(data.Rows(), QStringList({"row 1", "inserted", "row 2", "row 3"}));
    EXPECT_EQ(data.CurrentRow(), "inserted");
    data.SetNewRowText("appended");
    data.Append();
    data.Post();
    EXPECT_EQ(data.Rows().last(), "appended");
    EXPECT_EQ(data.CurrentRow(), "appended");
    // The transcript lists the operations in call order; setting the text for new rows leaves no
    // entry.
    EXPECT_EQ(data.Transcript(), QStringList({"Open", "Next", "Insert", "Post", "Append", "Post"}));
}

TEST(DataSet, RefusedOperationsRaiseAndChangeNothing)
{
    // The open field decides whether Open is called before the operation, so a case can meet a
    // closed data set or an open one that refuses for another reason.
    struct ErrorCase {
        const char* name;
        int rows;
        bool open, readOnly;
        Op op;
        QString message;
    };
    const QString closed = "Cannot perform this operation on a closed dataset";
    const QString readOnly = "Cannot modify a read-only dataset";
    const ErrorCase cases[] = {
        {"first closed", 3, false, false, kFirst, closed},
        {"next closed", 3, false, false, kNext, closed},
        {"insert closed", 3, false, false, kInsert, closed},
        {"edit closed", 3, false, false, kEdit, closed},
        {"post closed", 3, false, false, kPost, closed},
        {"cancel closed", 3, false, false, kCancel, closed},
        {"delete closed", 3, false, false, kDelete, closed},
        {"refresh closed", 3, false, false, kRefresh, closed},
        {"insert read-only", 3, true, true, kInsert, readOnly},
        {"append read-only", 3, true, true, kAppend, readOnly},
        {"edit read-only", 3, true, true, kEdit, readOnly},
        {"delete read-only", 3, true, true, kDelete, readOnly},
        {"delete empty", 0, true, false, kDelete, "Cannot perform this operation on an empty dataset"},
        {"post in browse", 3, true, false, kPost, "Dataset not in edit or insert mode"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryDataSet data(nullptr, Rows(c.rows));
        data.SetReadOnly(c.readOnly);
        if (c.open)
            data.Open();
        // Taken after the optional Open, so the checks below compare against the moment just
        // before the refused call. Clearing the transcript removes the entry for Open as well.
        const TDataSetState state = data.State();
        const int recNo = data.RecNo();
        data.ClearTranscript();
        try {
            c.op(data);
            // Records the failure without leaving the loop, so the state checks below still run
            // for a case that raised nothing.
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
        EXPECT_EQ(data.State(), state);
        EXPECT_EQ(data.RecNo(), recNo);
        // A closed data set reports 0 records even though three rows were given to it.
        EXPECT_EQ(data.RecordCount(), c.open ? c.rows : 0);
        // An empty transcript shows that the refusal comes before the operation is logged.
        EXPECT_TRUE(data.Transcript().isEmpty());
    }
}

TEST(DataSet, AFailingPostKeepsTheEdit)
{
    TMemoryDataSet data(nullptr, Rows(2));
    data.Open();
    data.Append();
    data.SetFailing("Post");
    EXPECT_THROW(data.Post(), EDatabaseError);
    // The data set stays in insert mode after the error, so the user's row is not lost and can be
    // posted again.
    EXPECT_EQ(data.State(), dsInsert);
    EXPECT_EQ(data.RecordCount(), 2);
    data.SetFailing({});
    // No second Append is needed: the pending row from before the failure is posted, taking the
    // count from 2 to 3.
    data.Post();
    EXPECT_EQ(data.RecordCount(), 3);
}

TEST(DataSet, LinksHearEveryChangeAndOnlyRealStateChanges)
{
    TMemoryDataSet data(nullptr, Rows(3));
    // Two sources on one data set, each with its own link, so that a change to one source can be
    // told apart from a change to the data set.
    TDataSource first(nullptr), second(nullptr);
    first.SetDataSet(&data);
    second.SetDataSet(&data);
    RecordingLink a, b;
    a.SetDataSource(&first);
    b.SetDataSource(&second);
    EXPECT_FALSE(a.Active());
    // Attaching to a closed data set is no change of activity, so nothing is reported yet.
    EXPECT_EQ(a.ActiveChanges, 0);

    data.Open();
    for (RecordingLink* link : {&a, &b}) {
        EXPECT_TRUE(link->Active());
        EXPECT_EQ(link->ActiveChanges, 1);
        EXPECT_GE(link->DataSetChanges, 1);
    }
    // Opening promises at least one DataSetChanged but no exact number, so the move below is
    // measured from this baseline.
    const int changes = a.DataSetChanges;
    data.Next();
    EXPECT_EQ(a.Scrolls, 1);
    EXPECT_EQ(a.DataSetChanges, changes + 1);
    EXPECT_EQ(b.Scrolls, 1);

    data.Edit();
    EXPECT_TRUE(a.Editing());
    EXPECT_EQ(a.EditingChanges, 1);
    data.Post();
    EXPECT_FALSE(a.Editing());
    // Entering and leaving edit mode each count once. The Refresh that follows stays in browse
    // mode and must add nothing.
    EXPECT_EQ(a.EditingChanges, 2);
    data.Refresh();
    EXPECT_EQ(a.EditingChanges, 2);
    EXPECT_EQ(a.ActiveChanges, 1);

    // A disabled source shows an inactive data set; disabling it twice changes nothing.
    first.SetEnabled(false);
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(first.State(), dsInactive);
    // One change from Open and one from disabling the source, although the data set itself is
    // still open.
    EXPECT_EQ(a.ActiveChanges, 2);
    first.SetEnabled(false);
    EXPECT_EQ(a.ActiveChanges, 2);
    EXPECT_TRUE(b.Active());
    first.SetEnabled(true);
    EXPECT_TRUE(a.Active());

    data.Close();
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    // Only Open and Close reached b; switching the first source off and on did not.
    EXPECT_EQ(b.ActiveChanges, 2);
}

TEST(DataSet, ALinkThatRaisesDoesNotSilenceTheOthers)
{
    TMemoryDataSet data(nullptr, Rows(3));
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    RecordingLink failing, quiet;
    failing.SetDataSource(&source);
    quiet.SetDataSource(&source);
    data.Open();
    // Set only after Open, so the first notification that throws is the one for the move.
    failing.OnAny = [] { throw std::runtime_error("handler failed"); };
    const int before = quiet.Scrolls;
    EXPECT_THROW(data.Next(), std::runtime_error);
    // The failing link was attached first, yet the quiet one is still told once; the exception
    // reaches the caller of Next without cutting the round short.
    EXPECT_EQ(quiet.Scrolls, before + 1);
    // The move itself happened.
    EXPECT_EQ(data.RecNo(), 1);
}

TEST(DataSet, FreeingInAnyOrderClearsEveryReference)
{
    {
        // The data set first: the links become inactive, the source forgets it.
        auto data = std::make_unique<TMemoryDataSet>(nullptr, Rows(3));
        TDataSource source(nullptr);
        source.SetDataSet(data.get());
        RecordingLink link;
        link.SetDataSource(&source);
        data->Open();
        data.reset();
        EXPECT_EQ(source.DataSet(), nullptr);
        EXPECT_FALSE(link.Active());
        // One change from Open, one from losing the data set.
        EXPECT_EQ(link.ActiveChanges, 2);
        EXPECT_EQ(link.DataSet(), nullptr);
    }
    {
        // The source first: the link loses it and the data set forgets it.
        TMemoryDataSet data(nullptr, Rows(3));
        auto source = std::make_unique<TDataSource>(nullptr);
        source->SetDataSet(&data);
        RecordingLink link;
        link.SetDataSource(source.get());
        data.Open();
        source.reset();
        EXPECT_EQ(link.DataSource(), nullptr);
        EXPECT_FALSE(link.Active());
        EXPECT_TRUE(data.DataSources().empty());
        // Moving with no source attached must work without reaching for the freed one.
        data.Next();
    }
    {
        // The link first: the source forgets it.
        TMemoryDataSet data(nullptr, Rows(3));
        TDataSource source(nullptr);
        source.SetDataSet(&data);
        auto link = std::make_unique<RecordingLink>();
        link->SetDataSource(&source);
        data.Open();
        link.reset();
        EXPECT_TRUE(source.DataLinks().empty());
        // The source is still attached but has no links left, so the move must not notify the
        // freed link.
        data.Next();
    }
    {
        // A link's handler frees the data set while it is being told of a move.
        auto* data = new TMemoryDataSet(nullptr, Rows(3));
        TDataSource source(nullptr);
        source.SetDataSet(data);
        RecordingLink freeing, later;
        freeing.SetDataSource(&source);
        later.SetDataSource(&source);
        data->Open();
        freeing.OnAny = [&] {
            freeing.OnAny = nullptr;
            delete data;
            data = nullptr;
        };
        // Control has to come back here although the object whose method is running was deleted
        // during the notification.
        data->Next();
        // Shows that the handler really ran, since nothing else clears the pointer.
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(source.DataSet(), nullptr);
        // This link comes after the freeing one, and it too must end up without an active data
        // set.
        EXPECT_FALSE(later.Active());
    }
}

TEST(DataSet, ActiveStoredInAFormOpensOnLoaded)
{
    TMemoryDataSet data(nullptr, Rows(2));
    // While loading, SetActive only remembers the request, since other properties may not have
    // been read yet. Loaded then carries it out.
    data.BeginLoading();
    data.SetActive(true);
    EXPECT_FALSE(data.Active());
    data.Loaded();
    EXPECT_TRUE(data.Active());
}
