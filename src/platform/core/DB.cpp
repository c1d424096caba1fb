// The data set, data source and data link.
#include "platform/core/DB.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"

#include <algorithm>
#include <exception>

namespace {

// Compares addresses only and never reads through item, so it can be asked about an object that
// may already have been freed.
template <class T>
bool Holds(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool IsEditState(TDataSetState state) { return state == dsEdit || state == dsInsert; }

} // namespace

// ---- TDataSet ---------------------------------------------------------------------------------

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet()
{
    Destroying();
    *FAlive = false;
    // The descendant's hooks are gone by now: the links only learn that the data set closed.
    const bool wasActive = Active();
    FState = dsInactive;
    FRecNo = -1;
    FBof = FEof = true;
    // The member list is emptied first and each source's FDataSet is cleared before its links are
    // told, so they do not read their state back from this data set.
    const std::vector<TDataSource*> sources = FDataSources;
    FDataSources.clear();
    for (TDataSource* source : sources) {
        source->FDataSet = nullptr;
        if (wasActive)
            GuardedCall([source] {
                if (std::exception_ptr error = source->NotifyLinks(TEvent::StateChange))
                    std::rethrow_exception(error);
            });
    }
}

void TDataSet::SetActive(bool value)
{
    // During loading the value is only remembered, because the other stored properties may not be
    // set yet. Loaded applies it.
    if (IsLoading()) {
        FStreamedActive = value;
        return;
    }
    if (value == Active())
        return;
    if (value) {
        DoBeforeOperation(doOpen);
        InternalOpen();
        // The state changes only after InternalOpen returns, so an exception there leaves FState
        // untouched. With three rows the cursor starts at 0 with only FBof set; with none it is -1
        // and both flags are set.
        FState = dsBrowse;
        const int count = InternalRecordCount();
        FRecNo = count > 0 ? 0 : -1;
        FBof = true;
        FEof = count == 0;
    } else {
        DoBeforeOperation(doClose);
        // Closing drops a pending edit or insert instead of posting it.
        if (IsEditState(FState))
            InternalCancel();
        InternalClose();
        FState = dsInactive;
        FRecNo = -1;
        FBof = FEof = true;
    }
    DataEvent(TEvent::StateChange);
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    // The base Loaded has to run first: it clears csLoading, without which SetActive would only
    // store the value again.
    if (FStreamedActive)
        SetActive(true);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckCanModify() const
{
    if (!GetCanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Moving off a row, inserting or refreshing therefore saves pending changes first. If Post
    // throws, the calling operation stops before it has changed anything.
    if (IsEditState(FState))
        Post();
}

void TDataSet::SettleOnRow(int recNo)
{
    const int count = InternalRecordCount();
    if (count == 0) {
        FRecNo = -1;
        FBof = FEof = true;
        return;
    }
    // With five rows, deleting row 4 leaves four, and the 4 passed in settles on 3.
    FRecNo = std::clamp(recNo, 0, count - 1);
    // The flags are cleared even when the row is the first or last, since they tell that a move
    // ran into an end, not where the cursor stands.
    FBof = FEof = false;
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeOperation(doFirst);
    const int count = InternalRecordCount();
    FRecNo = count > 0 ? 0 : -1;
    FBof = true;
    FEof = count == 0;
    DataEvent(TEvent::Scroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeOperation(doLast);
    const int count = InternalRecordCount();
    // An empty data set gives -1 here, the same "no row" value used elsewhere.
    FRecNo = count - 1;
    FEof = true;
    FBof = count == 0;
    DataEvent(TEvent::Scroll);
}

void TDataSet::Next()
{
    CheckBrowseMode();
    DoBeforeOperation(doNext);
    const int count = InternalRecordCount();
    if (count == 0) {
        FRecNo = -1;
        FBof = FEof = true;
    } else if (FRecNo < count - 1) {
        ++FRecNo;
        FBof = FEof = false;
    } else {
        // Reaching the last row leaves FEof false; only a further Next from there sets it, with
        // FRecNo unchanged. A loop that runs until FEof thus still handles the last row.
        FEof = true;
        FBof = false;
    }
    DataEvent(TEvent::Scroll);
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    DoBeforeOperation(doPrior);
    const int count = InternalRecordCount();
    if (count == 0) {
        FRecNo = -1;
        FBof = FEof = true;
    } else if (FRecNo > 0) {
        --FRecNo;
        FBof = FEof = false;
    } else {
        FBof = true;
        FEof = false;
    }
    DataEvent(TEvent::Scroll);
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeOperation(doInsert);
    // The new row goes in at the current position. On an empty data set FRecNo is -1, which
    // becomes 0.
    const int index = std::max(FRecNo, 0);
    InternalInsert(index, false);
    FAppending = false;
    // FRecNo keeps the old row during the insert. Post uses FInsertIndex instead, and Cancel can
    // go back to where the cursor was.
    FInsertIndex = index;
    FState = dsInsert;
    FBof = FEof = false;
    DataEvent(TEvent::StateChange);
}

void TDataSet::Append()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeOperation(doAppend);
    // One past the last row: with rows 0 to 3 the index is 4.
    const int index = InternalRecordCount();
    InternalInsert(index, true);
    FAppending = true;
    FInsertIndex = index;
    FState = dsInsert;
    FBof = FEof = false;
    DataEvent(TEvent::StateChange);
}

void TDataSet::Edit()
{
    CheckActive();
    if (IsEditState(FState))
        return;
    // There is no row to edit, so this turns into an insert, with Insert making its own checks and
    // DoBeforeOperation call.
    if (InternalRecordCount() == 0) {
        Insert();
        return;
    }
    CheckCanModify();
    DoBeforeOperation(doEdit);
    InternalEdit(FRecNo);
    FState = dsEdit;
    DataEvent(TEvent::StateChange);
}

void TDataSet::Post()
{
    CheckActive();
    if (!IsEditState(FState))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    DoBeforeOperation(doPost);
    // The index returned by InternalPost decides the current row, so a descendant may report
    // another place than the one passed in. If it throws, FState stays in edit or insert and the
    // user's changes are still pending.
    const int index = InternalPost(FState, FState == dsInsert ? FInsertIndex : FRecNo, FAppending);
    FState = dsBrowse;
    SettleOnRow(index);
    DataEvent(TEvent::StateChange);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (!IsEditState(FState))
        return;
    DoBeforeOperation(doCancel);
    InternalCancel();
    FState = dsBrowse;
    // After a cancelled insert FRecNo is still the row that was current before it, so the cursor
    // returns there.
    SettleOnRow(FRecNo);
    DataEvent(TEvent::StateChange);
}

void TDataSet::Delete()
{
    CheckActive();
    // A row not yet posted is only discarded: doCancel is announced rather than doDelete, and
    // InternalDelete is not called.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (InternalRecordCount() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    DoBeforeOperation(doDelete);
    if (FState == dsEdit)
        InternalCancel();
    InternalDelete(FRecNo);
    FState = dsBrowse;
    // The same index now names the row that followed the deleted one. Only when the last row was
    // deleted does the cursor step back.
    SettleOnRow(FRecNo);
    DataEvent(TEvent::StateChange);
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoBeforeOperation(doRefresh);
    InternalRefresh();
    // Keeps the position, not the record: a cursor at 7 settles on 4 when the refreshed data has
    // five rows.
    SettleOnRow(std::max(FRecNo, 0));
    DataEvent(TEvent::DataSetChange);
}

void TDataSet::DataEvent(TEvent event)
{
    // A link's handler may free this data set, a data source or another link: every step
    // checks that what it reaches still exists.
    const std::shared_ptr<bool> alive = FAlive;
    std::exception_ptr first;
    // Walks a copy because handlers may attach or detach sources. One attached during the walk is
    // not told of this event.
    const std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources) {
        // Tested before FDataSources is read, since that member is gone once a handler has freed
        // the data set.
        if (!*alive)
            break;
        if (!Holds(FDataSources, source))
            continue;
        std::exception_ptr error = source->NotifyLinks(event);
        if (error && !first)
            first = error;
    }
    // An error does not keep the remaining sources from being told; the first one is raised at the
    // end. No member is touched after the loop, so this also works when the data set no longer
    // exists.
    if (first)
        std::rethrow_exception(first);
}

void TDataSet::AddDataSource(TDataSource* source)
{
    if (!Holds(FDataSources, source))
        FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source), FDataSources.end());
}

// ---- TDataSource ------------------------------------------------------------------------------

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    Destroying();
    *FAlive = false;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    const std::vector<TDataLink*> links = FDataLinks;
    FDataLinks.clear();
    for (TDataLink* link : links) {
        link->FDataSource = nullptr;
        // With its source cleared, the link computes dsInactive, so one that was active gets
        // ActiveChanged and, if it was editing, EditingChanged.
        GuardedCall([link] { link->UpdateState(); });
    }
}

void TDataSource::SetDataSet(TDataSet* value)
{
    if (value == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = value;
    if (value)
        value->AddDataSource(this);
    // Sent after both registrations have changed, so links read the new data set's state. Links
    // that stay active still get DataSetChanged, as the rows are now different ones.
    if (std::exception_ptr error = NotifyLinks(TDataSet::TEvent::StateChange))
        std::rethrow_exception(error);
}

void TDataSource::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    if (std::exception_ptr error = NotifyLinks(TDataSet::TEvent::StateChange))
        std::rethrow_exception(error);
}

std::exception_ptr TDataSource::NotifyLinks(TDataSet::TEvent event)
{
    // This copy keeps the flag readable after the data source itself has been freed by a handler.
    const std::shared_ptr<bool> alive = FAlive;
    std::exception_ptr first;
    const std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* link : links) {
        if (!*alive)
            break;
        // Skips a link that an earlier handler freed or moved to another source.
        if (!Holds(FDataLinks, link))
            continue;
        try {
            switch (event) {
            case TDataSet::TEvent::StateChange:
                link->UpdateState();
                // UpdateState runs the link's handlers, which may free the link or this source, so
                // both are checked again before the link is used.
                if (*alive && Holds(FDataLinks, link) && link->Active())
                    link->DataSetChanged();
                break;
            case TDataSet::TEvent::DataSetChange:
                if (link->Active())
                    link->DataSetChanged();
                break;
            case TDataSet::TEvent::Scroll:
                if (link->Active())
                    link->DataSetScrolled();
                break;
            }
        } catch (...) {
            // Errors are returned rather than thrown, which lets TDataSet::DataEvent go on to its
            // other sources before raising the first.
            if (!first)
                first = std::current_exception();
        }
    }
    return first;
}

// ---- TDataLink --------------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    // The link is taken out directly instead of through SetDataSource, so no ActiveChanged or
    // EditingChanged runs while it is being destroyed.
    FActive = FEditing = false;
    if (FDataSource) {
        auto& links = FDataSource->FDataLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    FDataSource = nullptr;
}

void TDataLink::SetDataSource(TDataSource* value)
{
    if (value == FDataSource)
        return;
    if (FDataSource) {
        auto& links = FDataSource->FDataLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    FDataSource = value;
    if (value)
        value->FDataLinks.push_back(this);
    // The state is compared once, after both lists are changed, so moving between two active
    // sources does not report an inactive moment in between.
    UpdateState();
}

void TDataLink::UpdateState()
{
    const TDataSetState state = FDataSource ? FDataSource->State() : dsInactive;
    const bool active = state != dsInactive;
    const bool editing = active && IsEditState(state);
    const bool activeChanged = active != FActive;
    const bool editingChanged = editing != FEditing;
    // Both fields are stored before either handler runs, so ActiveChanged already sees the new
    // editing state. Going from dsBrowse to dsEdit calls only EditingChanged; going from dsEdit to
    // dsInactive calls ActiveChanged and then EditingChanged.
    FActive = active;
    FEditing = editing;
    if (activeChanged)
        ActiveChanged();
    if (editingChanged)
        EditingChanged();
}

// ---- Registration -----------------------------------------------------------------------------

void RegisterDBClasses()
{
    // Active is set through SetActive, so a value stored during loading takes effect in Loaded.
    RegisterClass<TDataSet, TComponent>().Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
    RegisterClass<TDataSource, TComponent>()
        .Component()
        .Object("DataSet", "TDataSet", &TDataSource::DataSet, &TDataSource::SetDataSet)
        .Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled)
        .Default(true);
}
