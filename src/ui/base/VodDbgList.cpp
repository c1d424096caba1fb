// The bounds-checked pointer list of the styled controls.
#include "ui/base/VodDbgList.h"

#include "platform/rtl/SysUtils.h"

namespace {

void CheckIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

void TDbgList::Delete(int index)
{
    CheckIndex(index, Count());
    FItems.erase(FItems.begin() + index);
}

void TDbgList::Remove(void* item)
{
    // IndexOf scans from the front, so of two equal pointers the later one stays.
    const int index = IndexOf(item);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
}

int TDbgList::IndexOf(void* item) const
{
    for (size_t index = 0; index < FItems.size(); ++index)
        if (FItems[index] == item)
            return int(index);
    return -1;
}

void TDbgList::AssignList(const TDbgList& list)
{
    if (&list == this)
        return;
    FItems = list.FItems;
}

void* TDbgList::ItemsEx(int index) const
{
    // The upper bound is tested before CheckIndex so that it gets its own message. With three
    // entries, index 3 raises here, while -1 passes this test and raises EListError below.
    if (index >= Count())
        throw Exception(QStringLiteral("Index out of bounds in list read access"));
    CheckIndex(index, Count());
    return FItems[size_t(index)];
}

void TDbgList::SetItemsEx(int index, void* value)
{
    // Same order as in ItemsEx. Writing replaces an existing entry and does not grow the list; use
    // Add for that.
    if (index >= Count())
        throw Exception(QStringLiteral("Index out of bounds in list write access"));
    CheckIndex(index, Count());
    FItems[size_t(index)] = value;
}
