/*
 * Keeps a checked and an enabled flag for each list item in FStates and mirrors them into the
 * check boxes of the Qt list. FStates is the master copy: calls from code write it first and
 * ShowState then pushes the entry to the widget, while a user's toggle comes back through
 * itemChanged into WidgetItemChanged. FSyncing separates the two directions, so the widget's
 * answer to ShowState is not taken for a click.
 */
#include "platform/gui/CheckLst.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"

#include <QListWidget>

TCheckListBox::TCheckListBox(TComponent* owner)
    : TCustomListBox(owner)
{
    QObject::connect(FList, &QListWidget::itemChanged, this,
                     [this](QListWidgetItem* item) { GuardedCall([this, item] { WidgetItemChanged(item); }); });
}

TCheckListBox::~TCheckListBox() = default;

void TCheckListBox::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

bool TCheckListBox::Checked(int index) const
{
    CheckIndex(index);
    return FStates[size_t(index)].Checked;
}

void TCheckListBox::SetChecked(int index, bool value)
{
    CheckIndex(index);
    FStates[size_t(index)].Checked = value;
    ShowState(index);
}

bool TCheckListBox::ItemEnabled(int index) const
{
    CheckIndex(index);
    return FStates[size_t(index)].Enabled;
}

void TCheckListBox::SetItemEnabled(int index, bool value)
{
    CheckIndex(index);
    FStates[size_t(index)].Enabled = value;
    ShowState(index);
}

void TCheckListBox::ItemsChanged()
{
    // The resize keeps the entries by index and gives added items the defaults, unchecked and
    // enabled.
    FStates.resize(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        ShowState(i);
}

void TCheckListBox::ShowState(int index)
{
    QListWidgetItem* item = FList->item(index);
    if (!item)
        return;
    const TItemState& state = FStates[size_t(index)];
    // setFlags, setCheckState and setForeground can each emit itemChanged, which must not reach
    // OnClickCheck.
    FSyncing = true;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (state.Enabled)
        flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    item->setCheckState(state.Checked ? Qt::Checked : Qt::Unchecked);
    // A disabled item keeps its check mark visible but greyed.
    item->setForeground(state.Enabled ? FList->palette().brush(QPalette::Text)
                                      : FList->palette().brush(QPalette::Disabled, QPalette::Text));
    FSyncing = false;
}

void TCheckListBox::WidgetItemChanged(QListWidgetItem* item)
{
    if (FSyncing)
        return;
    const int index = FList->row(item);
    if (index < 0 || index >= Count())
        return;
    TItemState& state = FStates[size_t(index)];
    const bool checked = item->checkState() == Qt::Checked;
    if (!state.Enabled) {
        ShowState(index);
        return;
    }
    // itemChanged also reports changes other than the check mark; those end here.
    if (checked == state.Checked)
        return;
    // Stored before the event, so that a handler calling Checked reads the new value.
    state.Checked = checked;
    if (OnClickCheck)
        OnClickCheck(this);
}

void RegisterCheckLstClasses()
{
    RegisterClass<TCheckListBox, TCustomListBox>().Component();
}
