// The path table: loading the "PATH" chunk written by the writer, names and lookups, the
// table operations, and malformed records failing the load without reading outside the file.
#include "Files/Path/Path_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Files/Path/Path_Class.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameImage.h"

namespace
{
// Four slots with fixed places the tests rely on: the square at 0, a gap at 1, the curve at 2 and
// the odd path at 3. The gap shows that a missing record keeps its index and does not move the
// later paths down.
GameDataDescription Paths()
{
    GameDataDescription d = TestGameData::Describe();
    GDPath square;
    square.name = "path_square";
    square.points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 50}, {0, 10, 100}};
    GDPath curve;
    curve.name = "path_curve";
    curve.kind = 1;
    curve.closed = false;
    curve.precision = 6;
    // These fractions are exact in binary floating point, so the values can be compared for
    // equality after the round trip.
    curve.points = {{1.5f, -2.25f, 100}, {300, 40, 25.5f}};
    GDPath odd; // values are taken as they are
    odd.name = "path_odd";
    odd.kind = 5;
    // The setters of CPath would store 8 for 12 and 0 for kind 5. Reading them back unchanged
    // shows that loading does not apply those limits.
    odd.precision = 12;
    GDPath empty;
    empty.present = false;
    d.paths = {square, empty, curve, odd};
    return d;
}

} // namespace

TEST(PathMain, WrittenPathsLoadAndReadBackAsWritten)
{
    TestCode code;
    TestGameData data;
    GameDataDescription d = Paths();
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    // The count covers all slots, with the gap included, so it is the upper bound for indices. The
    // next line counts only the slots that hold a path.
    ASSERT_EQ(Path_Count(), 4);
    EXPECT_EQ(Path_CountExisting(), 3);
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    for (int32_t i : {0, 2, 3})
    {
        const GDPath& w = d.paths[static_cast<size_t>(i)];
        CPath* p = Path_Get(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Path_GetName(i), w.name);
        EXPECT_EQ(Path_Find(w.name.c_str()), i);
        EXPECT_EQ(p->GetKind(), w.kind);
        EXPECT_EQ(p->GetClosed(), w.closed);
        EXPECT_EQ(p->GetPrecision(), w.precision);
        ASSERT_EQ(p->GetCount(), static_cast<int32_t>(w.points.size()));
        for (int32_t k = 0; k < p->GetCount(); ++k)
        {
            EXPECT_EQ(p->GetPoint(k).x, w.points[static_cast<size_t>(k)].x);
            EXPECT_EQ(p->GetPoint(k).y, w.points[static_cast<size_t>(k)].y);
            EXPECT_EQ(p->GetPoint(k).speed, w.points[static_cast<size_t>(k)].speed);
        }
    }
    // The loader must also build the polyline: the four corners and the closing copy are there
    // without any edit having been made.
    EXPECT_EQ(Path_Get(0)->GetComputedCount(), 5);
    EXPECT_FLOAT_EQ(Path_Get(0)->GetLength(), 40);
    EXPECT_EQ(Path_Find("path_none"), -1);
    EXPECT_EQ(Path_Find(nullptr), -1);
    // With four slots, 4 is the first index past the end.
    EXPECT_EQ(Path_Get(4), nullptr);
    EXPECT_EQ(Path_Get(-1), nullptr);
}

TEST(PathMain, AHugePrecisionFromTheFileIsKeptButDividesNoDeeperThanEight)
{
    TestCode code;
    TestGameData data;
    GameDataDescription d = TestGameData::Describe();
    GDPath far;
    far.name = "far";
    far.kind = 1;
    far.precision = 1000000;
    // The legs are so long that even after eight halvings they are far above the 4 pixels at which
    // splitting stops, so only the depth limit can end the division.
    far.points = {{0, 0, 100}, {1e30f, 0, 100}, {1e30f, 1e30f, 100}};
    d.paths = {far, far};
    // The second path is the yardstick: it asks for 8 outright, and the first must come out with
    // the same number of points.
    d.paths[1].precision = 8;
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    EXPECT_EQ(Path_Get(0)->GetPrecision(), 1000000);
    EXPECT_EQ(Path_Get(0)->GetComputedCount(), Path_Get(1)->GetComputedCount());
    // Eight levels give 2^8 - 1 = 255 points for each of the three corners, plus the closing copy:
    // 766.
    EXPECT_EQ(Path_Get(0)->GetComputedCount(), 3 * 255 + 1);
}

TEST(PathMain, AddDuplicateDeleteAndAssign)
{
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(Paths())));
    int32_t added = Path_Add();
    EXPECT_EQ(added, 4);
    // The name is made from the new index. A duplicate is named the same way and does not take
    // over the name of its source.
    EXPECT_STREQ(Path_GetName(added), "__newpath4");
    EXPECT_EQ(Path_Get(added)->GetCount(), 0);

    int32_t copy = Path_Duplicate(0);
    EXPECT_EQ(copy, 5);
    EXPECT_STREQ(Path_GetName(copy), "__newpath5");
    EXPECT_EQ(Path_Get(copy)->GetCount(), 4);
    // Slot 1 is empty, so there is nothing to copy and no slot is added, as the later index 6
    // confirms.
    EXPECT_EQ(Path_Duplicate(1), -1);

    // Deleting empties the slot for good: the name is gone and indices are not reused.
    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Delete(0));
    EXPECT_EQ(Path_Find("path_square"), -1);
    EXPECT_STREQ(Path_GetName(0), "<undefined>");
    // Slots 0 and 1 are both empty here, yet the new path goes to the end.
    EXPECT_EQ(Path_Add(), 6);
    EXPECT_EQ(Path_Count(), 7);

    // Assign into an empty slot makes the path there; a missing source or a bad index fails.
    EXPECT_TRUE(Path_Assign(1, 2));
    EXPECT_EQ(Path_Get(1)->GetKind(), 1);
    EXPECT_EQ(Path_Get(1)->GetCount(), 2);
    EXPECT_FALSE(Path_Assign(3, 0));
    EXPECT_FALSE(Path_Assign(7, 2));
    EXPECT_FALSE(Path_Assign(-1, 2));
}

TEST(PathMain, AssigningAPathToItselfIsReported)
{
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(Paths())));
    // The trap has to be in place before the call, so that the error is caught and its text can be
    // read.
    RuntimeErrorTrap trap;
    EXPECT_FALSE(Path_Assign(2, 2));
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("ERROR: Can not assign a path to itself!"), std::string::npos);
    // The points must survive the refused call. Clearing the target before copying would have
    // emptied the source as well.
    EXPECT_EQ(Path_Get(2)->GetCount(), 2);
}

TEST(PathMain, ALaterFileReplacesTheTableAndReleaseEmptiesIt)
{
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(Paths())));
    GameDataDescription one = TestGameData::Describe();
    GDPath p;
    p.name = "only";
    one.paths = {p};
    ASSERT_TRUE(data.Load(GameData_Write(one)));
    EXPECT_EQ(Path_Count(), 1);
    EXPECT_EQ(Path_Find("path_curve"), -1);
    // Loading must empty the table even when the new file brings no paths, or those of the
    // previous file would stay reachable.
    ASSERT_TRUE(data.Load(GameData_Write(TestGameData::Describe()))); // no path chunk at all
    EXPECT_EQ(Path_Count(), 0);
}

TEST(PathMain, MalformedRecordsFailTheLoadWithAMessage)
{
    struct Case
    {
        const char* what;
        // Gets the whole image and the offset of the chunk's data. There, word 0 is the record
        // count and the word at +4 is the offset of the first record. In a record, word 0 is the
        // name's offset and the word at +16 the point count. Values near 2^32 test bounds checks
        // that add: 0xFFFFFFFC + 4 wraps to 0 in 32 bits.
        std::function<void(std::vector<uint8_t>&, size_t chunk)> damage;
    } cases[] = {
        {"chunk count past its end",
         [](std::vector<uint8_t>& im, size_t c) { TestSetImageWord(im, c, 1000); }},
        {"record outside the file", [](std::vector<uint8_t>& im, size_t c)
         { TestSetImageWord(im, c + 4, static_cast<uint32_t>(im.size()) - 8); }},
        {"record offset at the very end",
         [](std::vector<uint8_t>& im, size_t c) { TestSetImageWord(im, c + 4, 0xFFFFFFFCu); }},
        {"name outside the file", [](std::vector<uint8_t>& im, size_t c)
         { TestSetImageWord(im, TestImageWord(im, c + 4), 0xFFFFFF00u); }},
        {"point count past the file", [](std::vector<uint8_t>& im, size_t c)
         { TestSetImageWord(im, TestImageWord(im, c + 4) + 16, 0x10000000u); }},
        {"point count of 2^32 - 1", [](std::vector<uint8_t>& im, size_t c)
         { TestSetImageWord(im, TestImageWord(im, c + 4) + 16, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases)
    {
        TestCode code;
        TestGameData data;
        // A fresh image for every case, so that each load meets one kind of damage only.
        std::vector<uint8_t> image = GameData_Write(Paths());
        size_t chunk = TestChunkData(image, "PATH");
        // With an offset of 0 the damage would hit the start of the file and not the path chunk.
        ASSERT_NE(chunk, 0u);
        c.damage(image, chunk);
        CapturedConsole console;
        EXPECT_FALSE(data.Load(image)) << c.what;
        // Returning false is not enough: the message must name the chunk, so a load that fails for
        // some other reason does not pass.
        EXPECT_TRUE(console.Contains("Chunk PATH of the game data is damaged")) << c.what << console.Text();
    }
}
