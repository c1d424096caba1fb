#pragma once
// The bounds-checked pointer list the styled controls keep their objects in
// (registered controls of a styler, toolbars of a dock row, items of a popup
// menu). The list owns nothing.
//
// Error model: ItemsEx and SetItemsEx raise Exception "Index out of bounds in
// list read access" / "Index out of bounds in list write access" for an index
// at or beyond Count; a negative index raises EListError "List index out of
// bounds (<index>)". Thread-safety: UI thread only.
#include <vector>

class TDbgList {
public:
    int Count() const { return int(FItems.size()); }
    void Add(void* item) { FItems.push_back(item); }
    void Clear() { FItems.clear(); }
    // Removes the entry at index (EListError when out of range).
    void Delete(int index);
    // Removes the first occurrence; nothing when absent.
    void Remove(void* item);
    int IndexOf(void* item) const;
    // Empties this list and appends every pointer of list, in order.
    void AssignList(const TDbgList& list);
    void* ItemsEx(int index) const;
    void SetItemsEx(int index, void* value);

private:
    std::vector<void*> FItems;
};
