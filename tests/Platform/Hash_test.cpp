// Hash: the chained integer-keyed map: bucket order, removal, clearing modes.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Hash.h"

namespace
{
// Each destruction bumps a counter owned by the test, so that counter must outlive every instance.
struct Counted
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};
} // namespace

TEST(Hash, KeysSharingABucketKeepInsertionOrderAndRemoveFindsTheFirst)
{
    Hash<int> hash(8);
    int a = 1, b = 2, c = 3;
    hash.Insert(3, &a);
    hash.Insert(11, &b); // the same bucket as 3
    hash.Insert(3, &c);  // a second node under key 3
    EXPECT_EQ(hash.Count(), 3);
    EXPECT_EQ(hash.Find(3), &a);
    // Takes out only the older node under key 3, so the next Find reaches &c.
    EXPECT_TRUE(hash.Remove(3));
    EXPECT_EQ(hash.Find(3), &c);
    EXPECT_EQ(hash.Find(11), &b);
    // Key and value must both match: 11 is present but holds &b.
    EXPECT_FALSE(hash.RemoveValue(11, &a));
    EXPECT_TRUE(hash.RemoveValue(11, &b));
    EXPECT_FALSE(hash.Remove(11));
    EXPECT_EQ(hash.Count(), 1);
}

TEST(Hash, NegativeKeysAndARoundedBucketCount)
{
    Hash<int> hash(500);
    // 500 rounds up to 512, a power of two, giving mask 511.
    EXPECT_EQ(hash.Mask(), 511);
    int v = 0;
    hash.Insert(-5, &v);
    EXPECT_EQ(hash.Find(-5), &v);
    EXPECT_EQ(hash.Find(5), nullptr);
}

TEST(Hash, ClearDeletesValuesOnlyWhenAsked)
{
    int deaths = 0;
    std::vector<Counted*> kept;
    {
        // Six keys in four buckets force some chaining, so Clear has to handle nodes beyond a
        // bucket's first.
        Hash<Counted> hash(4);
        for (int i = 0; i < 6; ++i)
        {
            kept.push_back(new Counted(&deaths));
            hash.Insert(i, kept.back());
        }
        // Mode 0 leaves the values alive, which lets the loop below insert the same pointers
        // again.
        hash.Clear(0);
        EXPECT_EQ(hash.Count(), 0);
        EXPECT_EQ(deaths, 0);
        for (int i = 0; i < 6; ++i)
            hash.Insert(i, kept[i]);
        // Deletes all six values, so the pointers in kept dangle from here on.
        hash.Clear(1);
        EXPECT_EQ(deaths, 6);
    }
}
