// What the front end needs of the stand-in: the rooms' placements, the profiles' room orders,
// the logos' and slot pictures' frame counts, the title picture's small mark away from the
// texts the title screen draws and the slot screen's two labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestStandin.h"
#include "tools/gamedata/Standin_Assets.h"
#include "tools/gamedata/Standin_Tables.h"

namespace
{
const char* const FRONT_END_STANDIN_FONTS = "/usr/share/fonts/truetype/dejavu";

struct FrontEndPlacement
{
    std::string object;
    int32_t x, y;
    bool operator==(const FrontEndPlacement&) const = default;
};
void PrintTo(const FrontEndPlacement& p, std::ostream* out)
{
    *out << p.object << " at (" << p.x << ", " << p.y << ")";
}

class StandinFrontEnd : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;
    }
    std::vector<FrontEndPlacement> Placed(int32_t room)
    {
        std::vector<FrontEndPlacement> placed;
        for (const StandinInstanceRow& i : tables.rooms.at(static_cast<size_t>(room)).instances)
            placed.push_back({tables.objects.at(static_cast<size_t>(i.object)).name, i.x, i.y});
        return placed;
    }
    const std::vector<int32_t>& Order(const std::string& profile)
    {
        for (const auto& [name, rooms] : tables.roomOrders)
            if (name == profile) return rooms;
        ADD_FAILURE() << "no profile " << profile;
        return empty;
    }
    // The room after (step 1) or before (step -1) the room in the profile's order, -1 none.
    int32_t Beside(const std::string& profile, int32_t room, int step)
    {
        const std::vector<int32_t>& rooms = Order(profile);
        const auto at = std::find(rooms.begin(), rooms.end(), room);
        if (at == rooms.end()) return -1;
        const long k = (at - rooms.begin()) + step;
        if (k < 0 || k >= static_cast<long>(rooms.size())) return -1;
        return rooms[static_cast<size_t>(k)];
    }

    StandinTables tables;
    std::vector<int32_t> empty;
};

// The summed alpha of a rectangle of an image.
int64_t FrontEndInk(const StandinImage& image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    int64_t sum = 0;
    for (int32_t yy = std::max(0, y); yy < std::min(image.height, y + h); ++yy)
        for (int32_t xx = std::max(0, x); xx < std::min(image.width, x + w); ++xx)
            sum += image.rgba[(static_cast<size_t>(yy) * image.width + xx) * 4 + 3];
    return sum;
}
// How many pixels of a rectangle are dark (text in black on a light picture).
int64_t FrontEndDark(const StandinImage& image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    int64_t n = 0;
    for (int32_t yy = y; yy < y + h; ++yy)
        for (int32_t xx = x; xx < x + w; ++xx)
        {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(yy) * image.width + xx) * 4];
            if (p[3] > 0 && p[0] + p[1] + p[2] < 200) ++n;
        }
    return n;
}
} // namespace

TEST_F(StandinFrontEnd, TheFrontEndRoomsPlaceTheirControllers)
{
    using P = FrontEndPlacement;
    const std::pair<int32_t, std::vector<P>> rooms[] = {
        {0, {{"audio_task", 0, 0}, {"effect_draw", 0, 0}, {"tap", 0, 0}, {"on_game", 0, 0}}},
        {1, {{"collision_load", 0, 0}}},
        {2, {{"title_c", 320, 300}}},
        {3, {{"data_select_c", 320, 104}}},
        {4, {{"gameover_system", 0, 0}}},
        {12, {{"tobecontinued_ob", 0, 0}}},
        // The quick-test boot room: its boot controller makes the one input object.
        {14, {{"audio_task", 0, 0}, {"effect_draw", 0, 0}, {"tap", 0, 0}, {"on_game", 0, 0}, {"collision_load", 0, 0}}},
    };
    for (const auto& [room, placed] : rooms)
        EXPECT_EQ(Placed(room), placed) << "room " << room;
    // The screen capture is one persistent instance of one id in every stage room.
    for (int32_t room = 5; room <= 11; ++room)
    {
        int found = 0;
        for (const StandinInstanceRow& i : tables.rooms.at(static_cast<size_t>(room)).instances)
            if (i.object == tables.ObjectIndex("capture_screen"))
            {
                ++found;
                EXPECT_EQ(i.id, 200001) << room;
                EXPECT_EQ(i.layer, "Persistent") << room;
            }
        EXPECT_EQ(found, 1) << "room " << room;
    }
}

TEST_F(StandinFrontEnd, TheRoomOrdersLeadThroughTheFrontEnd)
{
    EXPECT_EQ(Order("game").front(), 0);
    EXPECT_EQ(Beside("game", 2, 1), 3);  // title -> slots
    EXPECT_EQ(Beside("game", 3, -1), 2); // slots -> back to the title
    EXPECT_EQ(Beside("game", 1, 1), 5);  // a new game -> stage 00
    EXPECT_EQ(Order("play-test").front(), 0);
    EXPECT_EQ(Beside("play-test", 1, 1), 6);
    EXPECT_EQ(Beside("play-test", 2, 1), 3);
    EXPECT_EQ(Beside("play-test", 3, -1), 2);
}

TEST_F(StandinFrontEnd, TheFrontEndSpritesHaveTheirFrameCounts)
{
    const std::pair<int32_t, int32_t> counts[] = {{685, 75}, {686, 75}, {683, 67}, {684, 192},
                                                  {682, 1},  {174, 7},  {699, 85}};
    for (const auto& [sprite, frames] : counts)
        EXPECT_EQ(tables.sprites.at(static_cast<size_t>(sprite)).frames, frames) << "sprite " << sprite;
}

// The title picture carries only a small mark in its top-left corner, clear of the name the
// title screen types at (108, 126), its credit and its menu; the slot screen's background
// carries its two labels at y 254 and 274.
TEST_F(StandinFrontEnd, TheTitlePictureKeepsClearOfTheTitleTexts)
{
    StandinArt art;
    std::string error;
    ASSERT_TRUE(art.Open(FRONT_END_STANDIN_FONTS, &error)) << error;
    auto frame = [&](int32_t index)
    {
        const StandinSpriteRow& row = tables.sprites.at(static_cast<size_t>(index));
        return art.SpriteFrame({row.index, row.cls, row.frames, row.width, row.height, row.xOrigin, row.yOrigin, {}}, 0);
    };
    const StandinImage title = frame(1290);
    ASSERT_EQ(title.width, 640);
    ASSERT_EQ(title.height, 360);
    const int64_t all = FrontEndInk(title, 0, 0, 640, 360);
    const int64_t corner = FrontEndInk(title, 0, 0, 80, 26);
    EXPECT_GT(corner, 0);
    EXPECT_EQ(all, corner);

    const StandinImage slots = frame(1349);
    for (int32_t y : {254, 274})
    {
        EXPECT_GT(FrontEndDark(slots, 280, y - 7, 80, 14), 20) << "label at " << y;
        EXPECT_EQ(FrontEndDark(slots, 280, y + 8, 80, 4), 0) << "below the label at " << y;
    }
}
