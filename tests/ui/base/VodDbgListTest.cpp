// The bounds-checked pointer list.
#include "ui/base/VodDbgList.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Gives an empty string when the action raises nothing, so comparing with a non-empty message also
// fails if the exception is missing.
QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

TEST(DbgList, IndexesAtOrBeyondCountRaiseTheListMessages)
{
    TDbgList list;
    int x = 0;
    list.Add(&x);
    EXPECT_EQ(list.ItemsEx(0), &x);
    EXPECT_EQ(MessageOf([&] { list.ItemsEx(1); }), QStringLiteral("Index out of bounds in list read access"));
    EXPECT_EQ(MessageOf([&] { list.SetItemsEx(1, nullptr); }),
              QStringLiteral("Index out of bounds in list write access"));
    EXPECT_THROW(list.ItemsEx(-1), EListError);
    EXPECT_THROW(list.SetItemsEx(-1, nullptr), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    // Null is an ordinary item: the bounds check looks at the index, not at the stored pointer.
    list.SetItemsEx(0, nullptr);
    EXPECT_EQ(list.ItemsEx(0), nullptr);
}

TEST(DbgList, AssignListCopiesInOrderAndAnEmptyListEmpties)
{
    int a = 0, b = 0, c = 0;
    TDbgList source;
    source.Add(&a);
    source.Add(&b);
    // The pointer is added twice so that the copy must keep duplicates as well as order.
    source.Add(&a);
    TDbgList target;
    target.Add(&c);
    target.AssignList(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.ItemsEx(0), &a);
    EXPECT_EQ(target.ItemsEx(1), &b);
    EXPECT_EQ(target.ItemsEx(2), &a);
    // Assigning a list to itself must not empty it before its items are copied.
    target.AssignList(target);
    EXPECT_EQ(target.Count(), 3);
    // Remove drops the first occurrence only.
    target.Remove(&a);
    EXPECT_EQ(target.ItemsEx(0), &b);
    // Removing from a, b, a leaves b, a, so the second a has moved from index 2 to 1.
    EXPECT_EQ(target.IndexOf(&a), 1);
    target.AssignList(TDbgList());
    EXPECT_EQ(target.Count(), 0);
}

} // namespace
