#pragma once
// TCheckListBox: a list box whose items carry a check box.
//
// Each item has its own Checked and ItemEnabled state, kept by index; adding or removing
// items through Items keeps the states of the items that stay at their index. A disabled
// item cannot be toggled by the user (code still can). A user toggle runs OnClickCheck.
//
// Error model: an index out of range raises EListError "List index out of bounds (n)".
// Thread-safety: UI thread only.
#include "platform/gui/StdCtrls.h"

#include <memory>
#include <vector>

class QListWidgetItem;

class TCheckListBox : public TCustomListBox {
    Q_OBJECT
    WL_CLASS(TCheckListBox, TCustomListBox)
public:
    explicit TCheckListBox(TComponent* owner);
    ~TCheckListBox() override;

    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool value);

    // After the user toggled an item's check box.
    TNotifyEvent OnClickCheck;

protected:
    void ItemsChanged() override;

private:
    struct TItemState {
        bool Checked = false;
        bool Enabled = true;
    };
    void CheckIndex(int index) const;
    void ShowState(int index);
    void WidgetItemChanged(QListWidgetItem* item);

    std::vector<TItemState> FStates;
};

void RegisterCheckLstClasses();
