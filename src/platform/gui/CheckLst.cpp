#include "platform/gui/CheckLst.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"

#include <QListWidget>

TCheckListBox::TCheckListBox(TComponent* owner) : TWidgetControl(owner), FItems(std::make_unique<TStringList>())
{
    FList = new QListWidget;
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 121, 97);
    SetWidget(FList);
    FItems->OnChange = [this](TStrings*) { ItemsChanged(); };
    QObject::connect(FList, &QListWidget::itemChanged, this,
                     [this](QListWidgetItem* item) { GuardedCall([this, item] { WidgetItemChanged(item); }); });
}

TCheckListBox::~TCheckListBox()
{
    FItems->OnChange = nullptr;
}

TStrings* TCheckListBox::Items() const
{
    return FItems.get();
}

void TCheckListBox::SetItems(const TStrings* value)
{
    if (value)
        FItems->Assign(*value);
    else
        FItems->Clear();
}

int TCheckListBox::Count() const
{
    return FItems->Count();
}

void TCheckListBox::Clear()
{
    FItems->Clear();
}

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

int TCheckListBox::ItemIndex() const
{
    return FList->currentRow();
}

void TCheckListBox::SetItemIndex(int value)
{
    FList->setCurrentRow(value >= 0 && value < Count() ? value : -1);
}

void TCheckListBox::ItemsChanged()
{
    FStates.resize(size_t(Count()));
    FSyncing = true;
    FList->clear();
    for (int i = 0; i < Count(); ++i)
        FList->addItem(FItems->Strings(i));
    FSyncing = false;
    for (int i = 0; i < Count(); ++i)
        ShowState(i);
}

void TCheckListBox::ShowState(int index)
{
    QListWidgetItem* item = FList->item(index);
    if (!item)
        return;
    const TItemState& state = FStates[size_t(index)];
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
    if (checked == state.Checked)
        return;
    state.Checked = checked;
    if (OnClickCheck)
        OnClickCheck(this);
}

void RegisterCheckLstClasses()
{
    RegisterClass<TCheckListBox, TWidgetControl>().Component();
}
