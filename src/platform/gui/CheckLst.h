#pragma once
// TCheckListBox: a list box whose items carry a check box, over QListWidget.
//
// Items is a string list with an object per item; changing it from code shows the new list
// at once. Each item has its own Checked and ItemEnabled state, kept by index; adding or
// removing items through Items keeps the states of the items that stay at their index. A
// disabled item cannot be toggled by the user (code still can). A user toggle runs
// OnClickCheck.
//
// Error model: an index out of range raises EListError "List index out of bounds (n)".
// Thread-safety: UI thread only.
#include "platform/gui/StdCtrls.h"

#include <memory>
#include <vector>

class QListWidget;
class QListWidgetItem;

class TCheckListBox : public TWidgetControl {
    Q_OBJECT
    WL_CLASS(TCheckListBox, TWidgetControl)
public:
    explicit TCheckListBox(TComponent* owner);
    ~TCheckListBox() override;

    // The items (owned by the control).
    TStrings* Items() const;
    void SetItems(const TStrings* value);
    int Count() const;
    void Clear();

    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool value);
    // -1 without a selected item.
    int ItemIndex() const;
    void SetItemIndex(int value);

    // After the user toggled an item's check box.
    TNotifyEvent OnClickCheck;

    QListWidget* ListWidget() const { return FList; }

private:
    struct TItemState {
        bool Checked = false;
        bool Enabled = true;
    };
    void CheckIndex(int index) const;
    void ItemsChanged();
    void ShowState(int index);
    void WidgetItemChanged(QListWidgetItem* item);

    QListWidget* FList = nullptr;
    std::unique_ptr<TStringList> FItems;
    std::vector<TItemState> FStates;
    bool FSyncing = false;
};

void RegisterCheckLstClasses();
