// The two ways into play from a save slot and the room a slot names, in the stand-in game with
// a slot written by the game's save script in stage 01's room.
#include "game/shapes/GameStart.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Every test starts from the booted front end. Global hands back a reference, so a test plants a
// value and later reads the result through the same storage.
class GameStartShape : public TestFrontEnd
{
  protected:
    void SetUp() override { BootFrontEnd(); }
    static GameValue& Global(GameVariable var) { return Game_Global(var); }
    // The length comes from the runtime's own array function, called with no self or other
    // instance.
    static int32_t GameStartLength(const GameValue& array)
    {
        return Game_Call(nullptr, nullptr, FN_array_length_1d, array).Int();
    }
};
} // namespace

TEST_F(GameStartShape, ASlotNamesARoomOnlyWhenItIsOneOfTheGamesRooms)
{
    Step();
    CInstance* self = Instance("on_game");
    ASSERT_NE(self, nullptr);
    struct Case
    {
        GameValue entry;
        int32_t room;
    };
    // Each entry is paired with the room it must give, -1 meaning none. Rooms 1 to 15 pass, as
    // text or as number, and a fraction is dropped, so "6.5" gives 6. Zero, 16, negatives, text
    // with trailing letters and values too large for a room number all give -1.
    const Case cases[] = {
        {0, -1},        {"#", -1},     {"0", -1},      {"6", 6},        {6, 6},          {"15", 15},
        {"6.5", 6},     {"16", -1},    {"99", -1},     {-3, -1},        {"abc", -1},     {"6abc", -1},
        {"", -1},       {"1e400", -1}, {"nan", -1},    {" ", -1},       {1e300, -1},
    };
    for (const Case& c : cases)
    {
        const GameValue text = Game_Call(self, self, FN_string, c.entry);
        EXPECT_EQ(Game_SlotRoom(self, self, c.entry), c.room) << text.Text();
    }
    Step(); // a runtime error of the calls fails the test here
}

TEST_F(GameStartShape, ANewGameClearsTheProgressAndTheFirstThousandEntries)
{
    Step();
    CInstance* self = Instance("on_game");
    ASSERT_NE(self, nullptr);
    // Each global gets a value unlike its expected one, so a reset that skips one of them shows
    // up.
    Global(VAR_hp) = 12;
    Global(VAR_mp) = 34;
    Global(VAR_gold) = 560;
    Global(VAR_experience) = 99;
    Global(VAR_juel03) = 1;
    Global(VAR_exaction) = 2;
    Global(VAR_mapchange_pos) = 3;
    Game_SetElement(Global(VAR_skill), 0, 4);
    Game_SetElement(Global(VAR_extra_array_A), 2, 1);
    // Entry 240 lies inside the cleared range of 0 to 999, and 1001 lies past the mark at 1000.
    Game_SetElement(Global(VAR_save_temp), 240, "1");
    Game_SetElement(Global(VAR_save_temp), 1001, "kept");

    Game_StartNewGame(self, self);
    EXPECT_EQ(Global(VAR_hp).Real(), 300);
    EXPECT_EQ(Global(VAR_mp).Real(), 300);
    EXPECT_EQ(Global(VAR_gold).Real(), 0);
    EXPECT_EQ(Global(VAR_experience).Real(), 0);
    EXPECT_EQ(Global(VAR_juel03).Real(), 0);
    EXPECT_EQ(Global(VAR_exaction).Real(), 0);
    EXPECT_EQ(Global(VAR_mapchange_pos).Real(), 0);
    // The arrays must end up empty, not merely filled with zeros.
    EXPECT_EQ(GameStartLength(Global(VAR_skill)), 0);
    EXPECT_EQ(GameStartLength(Global(VAR_extra_array_A)), 0);
    const GameValue& progress = Global(VAR_save_temp);
    for (int i : {0, 240, 999})
        EXPECT_EQ(Game_Element(progress, i), GameValue(0)) << i;
    EXPECT_STREQ(Game_Element(progress, 1000).Text(), "#");
    // The survival of entry 1001 shows that the progress array is cleared in place and not
    // replaced by a new one.
    EXPECT_STREQ(Game_Element(progress, 1001).Text(), "kept");
    Step();
}

TEST_F(GameStartShape, ContinuingReadsTheSlotAgainAndRefillsHealth)
{
    // These must be set before the save, because the slot is what brings them back after they are
    // overwritten below.
    Global(VAR_gold) = 777;
    Global(VAR_experience) = 40;
    Global(VAR_ex_mode) = 2;
    SaveSlotIn(ROOM_STAGE01, 1, 900, 991);
    // Another game's state in between.
    Global(VAR_gold) = 1;
    Global(VAR_experience) = 2;
    Global(VAR_ex_mode) = 0;
    Global(VAR_hp) = 5;
    Global(VAR_isload) = 0;
    Global(VAR_mapchange_pos) = 9;
    // This picks the slot that Game_StartFromSave reads, so it must match the slot saved above.
    Global(VAR_savenumber) = 1;
    CInstance* self = Instance("player");
    ASSERT_NE(self, nullptr);

    EXPECT_EQ(Game_SlotRoom(self, self, Game_Element(SlotRecord(1), SAVE_ENTRY_ROOM)), ROOM_STAGE01);
    Game_StartFromSave(self, self);
    EXPECT_EQ(Global(VAR_gold).Real(), 777);
    EXPECT_EQ(Global(VAR_experience).Real(), 40);
    EXPECT_EQ(Global(VAR_ex_mode).Real(), 2);
    EXPECT_EQ(Global(VAR_hp).Real(), 300);
    EXPECT_EQ(Global(VAR_mp).Real(), 300);
    EXPECT_EQ(Global(VAR_isload).Real(), 1);
    EXPECT_EQ(Global(VAR_mapchange_pos).Real(), 0);
    const GameValue& progress = Global(VAR_save_temp);
    // Entries 0 to 1000 make 1001, the last being the "#" mark. The 900 and 991 given to the save
    // return as text in entries 100 and 101.
    EXPECT_EQ(GameStartLength(progress), 1001);
    EXPECT_STREQ(Game_Element(progress, 100).Text(), "900");
    EXPECT_STREQ(Game_Element(progress, 101).Text(), "991");
    EXPECT_STREQ(Game_Element(progress, 1000).Text(), "#");

    // A slot whose file has gone: nothing is restored, the record is the empty one.
    Global(VAR_savenumber) = 2;
    Game_StartFromSave(self, self);
    // The gold is still the 777 of the first load, since the failed read leaves it alone.
    EXPECT_EQ(Global(VAR_gold).Real(), 777);
    EXPECT_EQ(Game_Element(Global(VAR_save_temp), 102), GameValue(0));
    EXPECT_STREQ(Game_Element(Global(VAR_save_temp), 1000).Text(), "#");
    Step();
}
#endif
