#pragma once
// The least data-set layer that data-aware controls need: a data set with a cursor and an
// edit state, a data source that connects data sets to controls, and the data link through
// which a control hears of the data set's changes.
//
// TDataSet keeps the cursor (the current row, Bof, Eof) and the state; a descendant keeps the
// rows and fills the virtual hooks (InternalOpen, InternalRecordCount, InternalPost...).
// The rules of the cursor flags:
// - after Open or First, Bof is True, and Eof is True only when there are no rows;
// - Next on the last row stays there with Eof True and Bof False; Prior on the first row
//   stays with Bof True and Eof False; Last sets Eof (and Bof only when empty);
// - every other successful move clears both, and so do Insert, Append, Post, Cancel, Delete
//   and Refresh unless no row is left (then both are True). So Bof and Eof together mean
//   empty.
// States: Open enters dsBrowse, Close dsInactive; Insert and Append enter dsInsert, Edit
// dsEdit (on an empty data set Edit inserts, as the class library does); Post and Cancel
// return to dsBrowse. A move, Insert, Append or Refresh while editing posts first; Edit
// while editing does nothing; Delete while inserting cancels the insert, while editing it
// drops the edit and deletes the row; Cancel in dsBrowse does nothing.
//
// Notifications: every change of state, position or rows reaches the links of each data
// source: DataSetChanged (DataSetScrolled for moves, which calls DataSetChanged unless a
// link overrides it); ActiveChanged and EditingChanged only when the link's value really
// changes. A link that raises does not keep the other links from hearing of the change;
// the first exception passes on to the caller once all were told.
//
// Error model: EDatabaseError with the class library's texts: any operation on a closed
// data set ("Cannot perform this operation on a closed dataset"); Insert, Append, Edit or
// Delete on a data set that cannot be modified ("Cannot modify a read-only dataset");
// Delete on an empty one ("Cannot perform this operation on an empty dataset"); Post
// outside dsEdit and dsInsert ("Dataset not in edit or insert mode"). A failed operation
// leaves state, cursor and rows as they were. The hooks' own exceptions pass on the same way.
//
// Lifetime: freeing a data set closes it and detaches it from its data sources (a
// descendant closes itself in its own destructor so that InternalClose runs; the base's can
// only mark the data set closed); freeing a data source detaches its data set and its links
// (which become inactive); freeing a link detaches it without notifying it. So they can be
// freed in any order, also from a link's handler while the data set notifies.
//
// Thread-safety: UI thread only.
#include "platform/core/Component.h"

#include <exception>
#include <memory>
#include <vector>

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The operations a descendant hears of before they change anything (DoBeforeOperation).
enum TDataSetOperation { doOpen, doClose, doFirst, doPrior, doNext, doLast, doInsert, doAppend,
                         doDelete, doEdit, doPost, doCancel, doRefresh };

class TDataSource;
class TDataLink;

class TDataSet : public TComponent {
    WL_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* owner);
    // Closes the data set (the links become inactive) and detaches its data sources.
    ~TDataSet() override;

    bool Active() const { return FState != dsInactive; }
    // While loading, the value is kept and applied by Loaded.
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    // Whether rows can be inserted, edited and deleted (GetCanModify of the descendant).
    bool CanModify() const { return GetCanModify(); }
    // The current row, 0-based; -1 when closed or empty.
    int RecNo() const { return FRecNo; }
    // The number of rows (0 when closed).
    int RecordCount() const { return Active() ? InternalRecordCount() : 0; }
    bool IsEmpty() const { return RecordCount() == 0; }

    void First();
    void Prior();
    void Next();
    void Last();
    // Starts a new row before the current one (Insert) or after the last (Append).
    void Insert();
    void Append();
    // Removes the current row; the cursor stays at its index, or moves to the new last row.
    void Delete();
    void Edit();
    void Post();
    void Cancel();
    // Reads the rows again and keeps the cursor at its index (at most the last row).
    void Refresh();

    // The data sources connected to this data set.
    const std::vector<TDataSource*>& DataSources() const { return FDataSources; }

    void Loaded() override;

protected:
    // Called before each operation has changed anything (after the checks above); raising
    // stops the operation.
    virtual void DoBeforeOperation(TDataSetOperation) {}
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() const = 0;
    virtual bool GetCanModify() const { return true; }
    // A new row is being inserted at index (append: at the end).
    virtual void InternalInsert(int, bool) {}
    // The current row is being edited.
    virtual void InternalEdit(int) {}
    // Stores the row being edited (dsEdit) or inserted (dsInsert, at index, or at the end
    // when appending); returns the stored row's index.
    virtual int InternalPost(TDataSetState state, int index, bool append) = 0;
    virtual void InternalCancel() {}
    virtual void InternalDelete(int index) = 0;
    virtual void InternalRefresh() {}

private:
    friend class TDataSource;
    enum class TEvent { StateChange, DataSetChange, Scroll };
    void CheckActive() const;
    void CheckCanModify() const;
    void CheckBrowseMode();
    void SetState(TDataSetState value);
    // Bof and Eof after an operation that leaves the cursor on a row (both when empty).
    void SettleOnRow(int recNo);
    void DataEvent(TEvent event);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

    TDataSetState FState = dsInactive;
    bool FBof = true;
    bool FEof = true;
    int FRecNo = -1;
    bool FAppending = false;
    int FInsertIndex = 0;
    bool FStreamedActive = false;
    std::vector<TDataSource*> FDataSources;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TDataSource : public TComponent {
    WL_CLASS(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* owner);
    // Detaches the data set and every link (each link becomes inactive).
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    // A disabled data source shows its links an inactive data set.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // The data set's state while there is one and the source is enabled, else dsInactive.
    TDataSetState State() const { return FDataSet && FEnabled ? FDataSet->State() : dsInactive; }

    const std::vector<TDataLink*>& DataLinks() const { return FDataLinks; }

private:
    friend class TDataSet;
    friend class TDataLink;
    // Tells every link; returns the first exception a link raised (after telling all).
    std::exception_ptr NotifyLinks(TDataSet::TEvent event);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    std::vector<TDataLink*> FDataLinks;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A control's connection to a data source. Active: the source's state is not dsInactive;
// Editing: active and in dsEdit or dsInsert.
class TDataLink : public TPersistent {
    WL_CLASS(TDataLink, TPersistent)
public:
    TDataLink() = default;
    // Detaches from the data source without notifications.
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void EditingChanged() {}

private:
    friend class TDataSource;
    // Active and Editing follow the data source; the changed ones are announced.
    void UpdateState();

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
};

// Registers TDataSet (Active) and TDataSource (DataSet, Enabled) with the property registry.
void RegisterDBClasses();
