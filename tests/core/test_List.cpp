/*
 * Checks the core containers: which ones may be copied, and how CList reuses freed nodes from its
 * blocks. It also covers how list positions behave at the ends, out of range and when taken from
 * another list, how COwnedPtrList deletes or hands back its elements, and how CArray grows by its
 * step. Items flattens a list so whole lists compare in one expectation. SCounted tracks live
 * objects through a shared counter, so a leak or a double delete shows up as a wrong count.
 */
#include "core/CArray.h"
#include "core/CList.h"
#include "core/COwnedPtrList.h"
#include "core/CStr.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

// These fail the build if copying becomes possible: lists and arrays must be passed by reference,
// while CStr copies are expected to be deep.
static_assert(!std::is_copy_constructible<CList<int>>::value, "lists are not copied");
static_assert(!std::is_copy_assignable<CList<int>>::value, "lists are not copied");
static_assert(!std::is_copy_constructible<COwnedPtrList<int>>::value, "owning lists are not copied");
static_assert(!std::is_copy_constructible<CArray<int>>::value, "arrays are not copied");
static_assert(std::is_copy_constructible<CStr>::value, "strings are copied deeply");

namespace {

// Walks the list with range-for, so the order is head to tail.
std::vector<int> Items(const CList<int>& list)
{
    std::vector<int> out;
    for (int n : list) out.push_back(n);
    return out;
}

// Raises the shared counter when built and lowers it when destroyed; the counter must outlive
// every instance.
struct SCounted {
    explicit SCounted(int* pLive) : m_pLive(pLive) { ++*m_pLive; }
    ~SCounted() { --*m_pLive; }
    int* m_pLive;
};

} // namespace

TEST(List, RemovedNodesAreReusedWithoutNewBlocks)
{
    CList<int> list;
    list.InitPreallocated(4, 3);
    EXPECT_EQ(list.GetBlockCount(), 1);
    for (int i = 0; i < 10; ++i) list.AddTail(i);
    // 10 items fill the first block of 4 and two later blocks of 3 exactly: 4 + 3 + 3 = 10.
    const int nBlocks = list.GetBlockCount(); // 4 up front, then 3 + 3
    EXPECT_EQ(nBlocks, 3);
    // Emptying and refilling with the same count must reuse freed nodes, so the block count has to
    // stay at 3 each round.
    for (int round = 0; round < 3; ++round) {
        while (list.GetCount() > 0) list.RemoveHead();
        for (int i = 0; i < 10; ++i) list.AddHead(i);
        EXPECT_EQ(list.GetBlockCount(), nBlocks) << "round " << round;
    }
    list.RemoveAll();
    EXPECT_EQ(list.GetBlockCount(), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(List, InsertRemoveAndPositions)
{
    CList<int> list;
    // The last argument picks before (0) or after (1); with the end position, before means the
    // head and after means the tail.
    list.Insert(2, list.End(), 0); // end position, before: at the head
    list.Insert(3, list.End(), 1); // end position, after: at the tail
    list.Insert(1, list.Begin(), 0);
    // Position 1 holds 2, so 9 goes after it, giving 1 2 9 3; valid indices run 0 to count - 1.
    list.Insert(9, list.GetPosAt(1), 1);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 9, 3}));
    EXPECT_FALSE(list.GetPosAt(4).IsValid());
    EXPECT_FALSE(list.GetPosAt(-1).IsValid());
    EXPECT_EQ(list.GetHead(), 1);
    EXPECT_EQ(list.GetTail(), 3);

    list.RemoveAt(list.End()); // does nothing
    EXPECT_EQ(list.GetCount(), 4);
    CList<int> other;
    other.AddTail(1);
    list.RemoveAt(other.Begin()); // a position of another list does nothing
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(other.GetCount(), 1);
    list.Insert(8, other.Begin(), 1); // a foreign position: at the tail, the other list untouched
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 9, 3, 8}));
    EXPECT_EQ(Items(other), (std::vector<int>{1}));
    list.RemoveTail();

    // Remove answers how many elements matched; once 9 is gone the second call finds none.
    EXPECT_EQ(list.Remove(9), 1);
    EXPECT_EQ(list.Remove(9), 0);
    list.RemoveTail();
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
    // Stepping back past the head gives an invalid position whose payload is null.
    CListPos<int> pos = list.Last();
    pos.Prev();
    EXPECT_EQ(*pos.GetPayload(), 1);
    pos.Prev();
    EXPECT_FALSE(pos.IsValid());
    EXPECT_EQ(pos.GetPayload(), nullptr);

    // The list is 1 2 here, so the third RemoveHead and the RemoveTail hit an empty list; the list
    // stays usable afterwards.
    list.RemoveHead();
    list.RemoveHead();
    list.RemoveHead(); // empty: nothing
    list.RemoveTail();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.Begin().IsValid());
    list.AddTail(5);
    EXPECT_EQ(Items(list), (std::vector<int>{5}));
}

TEST(List, OwnedPtrListDeletesItsElements)
{
    int nLive = 0;
    {
        COwnedPtrList<SCounted> owned(2);
        for (int i = 0; i < 5; ++i) owned.Add(new SCounted(&nLive));
        EXPECT_EQ(nLive, 5);
        owned.DeleteAt(owned.GetList().Begin());
        EXPECT_EQ(nLive, 4);
        SCounted* pKept = owned.GetList().GetTail();
        // Detach hands the pointer back without deleting it, so the caller must delete it.
        EXPECT_EQ(owned.Detach(pKept), pKept);
        delete pKept;
        EXPECT_EQ(nLive, 3);

        COwnedPtrList<SCounted> stranger;
        stranger.Add(new SCounted(&nLive));
        owned.DeleteAt(stranger.GetList().Begin()); // not ours: nothing happens
        EXPECT_EQ(nLive, 4);
        EXPECT_EQ(stranger.GetCount(), 1);
    }
    // Zero means both lists deleted what they still held when they went out of scope.
    EXPECT_EQ(nLive, 0);
}

TEST(List, ArrayGrowsByItsStep)
{
    CArray<int> array;
    EXPECT_EQ(array.Begin(), -1);
    // Extend answers the index of its first new element; on an empty array with step 0 the
    // capacity becomes exactly the new count.
    EXPECT_EQ(array.Extend(3), 0);
    EXPECT_EQ(array.GetCapacity(), 3) << "capacity 0 and step 0: exactly the count";
    array[2] = 7;
    CArray<int> stepped(4);
    stepped.Add(1);
    // After one Add with step 4 the capacity is 5, so the later Extend(2) to count 3 fits without
    // growing.
    EXPECT_EQ(stepped.GetCapacity(), 5);
    EXPECT_EQ(stepped.Extend(2), 1);
    EXPECT_EQ(stepped[2], 0) << "new elements are zero";
    EXPECT_EQ(stepped.GetCapacity(), 5);
    int nSum = 0, nVisited = 0;
    // Visits indices 0 to 2; only index 0 holds a nonzero value, so the sum is 1.
    for (CArrayPos<int> pos(&stepped, stepped.Begin()); pos.IsValid(); pos.Next()) {
        nSum += pos.Get();
        ++nVisited;
    }
    EXPECT_EQ(nVisited, 3);
    EXPECT_EQ(nSum, 1);
    CArrayPos<int> last(&stepped, 2);
    last.Next();
    EXPECT_EQ(last.GetIndex(), -1) << "behind the last element is the end position";
    stepped.RemoveAll();
    EXPECT_EQ(stepped.GetCount(), 0);
    EXPECT_FALSE(CArrayPos<int>(&stepped, stepped.Begin()).IsValid());
}
