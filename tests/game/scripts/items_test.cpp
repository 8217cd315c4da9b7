// Items, gems and the MP hand-out of grazing and sweeping, called as the runner calls
// scripts, with instances in a running room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Function/Function_Math.h"
#include "tests/support/TestGameScripts.h"

namespace
{
// The tests build a small scene of player, enemy or item, call a script by name with that
// instance, and read the outcome from counts of live instances, instance fields and recorded
// draws. Globals that the scripts share, such as the save entries and the skill list, are set up
// anew before each test.
class ItemScripts : public GameScriptsFixture
{
  protected:
    void SetUp() override
    {
        LoadScripts({"item_effect", "item_destroy", "juel_create", "mp_sweeper", "string_to_round",
                     "ach_send", "array_shift"});
        Game_Global(VAR_steam_api) = 1;
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        // The array is filled up to index 1000 before it becomes the global, so entries such as 25
        // and 237 exist as numbers before a test touches them.
        GameValue progress = Game_Array(nullptr, nullptr);
        for (int32_t i = 0; i <= 1000; ++i)
            Game_SetElement(progress, i, 0);
        Game_Global(VAR_save_temp) = progress;
        Game_Global(VAR_skill) = Game_Array(nullptr, nullptr);
        // This instance stays in the room for the whole test; the defeat test later reads the
        // queue length through the object and not through a pointer.
        Game_Var(Make(OBJ_input_task, 0, 0), VAR_ach_len) = 0; // counts queued achievements
    }

    // A player with a 16 x 16 box at (x, y): nothing stopped, not hit, no sweep.
    CInstance* Player(float x, float y)
    {
        CInstance* p = Make(OBJ_player, x, y, true);
        // The flags are written out so that a case has to set just the one it is about, as the
        // graze cases do with playerFlag.
        for (GameVariable v :
             {VAR_pause, VAR_knock_back, VAR_invincible, VAR_destroy, VAR_mp_sweep, VAR_pause_ivent_count})
            Game_Var(p, v) = 0;
        return p;
    }
    CInstance* Enemy(float x, float y, double mp)
    {
        CInstance* e = Make(OBJ_QVenemy_0_01, x, y);
        Game_Var(e, VAR_enemy_mp) = mp;
        return e;
    }
    // The live instances of an object.
    static std::vector<CInstance*> Live(GameObject object)
    {
        std::vector<CInstance*> out;
        // A destroyed instance can still be linked in the list, so the live check is needed for
        // counts taken right after instance_destroy. The object index must match exactly. The
        // result follows the list, which need not be creation order.
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == Game_Object(object)) out.push_back(i);
        return out;
    }
};
} // namespace

TEST_F(ItemScripts, GrazingHandsOutEveryThirdStepWhileTheEnemyHasMP)
{
    struct Case
    {
        const char* what;
        double mp;
        GameVariable playerFlag; // set to 1 on the player (VAR_mp_sq: none)
        // A hand-out costs the enemy one MP. With 100 MP, ten steps give hand-outs at 1, 4, 7 and
        // 10; with 2 MP, step 1 leaves 1 and step 4 leaves 0, so nothing follows at 7 and the
        // graze ends.
        std::vector<int> handOutSteps;
        bool grazeAfter;
    } cases[] = {
        {"rich enemy", 100, VAR_mp_sq, {1, 4, 7, 10}, true},
        {"two MP", 2, VAR_mp_sq, {1, 4}, false},
        {"dry enemy", 0, VAR_mp_sq, {}, false},
        {"player hit", 100, VAR_knock_back, {}, false},
        {"player invincible", 100, VAR_invincible, {}, false},
        {"time stopped", 100, VAR_pause, {}, false},
    };
    for (const Case& c : cases)
    {
        CInstance* player = Player(120, 100);
        if (c.playerFlag != VAR_mp_sq) Game_Var(player, c.playerFlag) = 1;
        CInstance* enemy = Enemy(100, 100, c.mp);
        std::vector<int> steps;
        for (int step = 1; step <= 10; ++step)
        {
            // Comparing the count around the call tells which step handed out. The orbs are left
            // in place during the ten steps, so the total afterwards is four per hand-out: 16 for
            // the rich enemy.
            const int32_t before = Count(OBJ_mp_get_ob);
            Call("mp_sweeper", {48}, enemy);
            if (Count(OBJ_mp_get_ob) != before) steps.push_back(step);
            // The dry enemy has to refuse the graze on the very first call; the check after the
            // loop would miss a graze that started and then ended.
            if (step == 1 && c.mp == 0)
            {
                EXPECT_FALSE(Game_Var(enemy, VAR_graze_on).Bool()) << c.what;
            }
        }
        EXPECT_EQ(steps, c.handOutSteps) << c.what;
        EXPECT_EQ(Count(OBJ_mp_get_ob), 4 * static_cast<int32_t>(c.handOutSteps.size())) << c.what;
        // set_index marks the orbs of a graze. Orbs of the sweep do not have the variable at all,
        // which the sweep test checks.
        for (CInstance* orb : Live(OBJ_mp_get_ob))
            EXPECT_EQ(Game_Var(orb, VAR_set_index).Real(), 1) << c.what;
        EXPECT_EQ(Game_Var(enemy, VAR_graze_on).Bool(), c.grazeAfter) << c.what;
        // Leftover orbs would be counted in the next case, and a second player or enemy would
        // disturb its distances.
        Game_Call(nullptr, nullptr, FN_instance_destroy, Game_Object(OBJ_mp_get_ob));
        delete enemy;
        delete player;
    }
}

TEST_F(ItemScripts, GrazeStaysOnUpToTwiceTheRadius)
{
    // The enemy stands at x = 100, so the player's near edge is 20, then 50, then 70 pixels away.
    // 20 starts the graze, 50 is past the radius of 32 but keeps it going, and 70 passes the limit
    // of 64 and ends it.
    CInstance* player = Player(120, 100);
    CInstance* enemy = Enemy(100, 100, 100);
    Call("mp_sweeper", {32}, enemy);
    EXPECT_TRUE(Game_Var(enemy, VAR_graze_on).Bool());
    MoveTo(player, 150, 100); // outside 32, inside 64
    Call("mp_sweeper", {32}, enemy);
    EXPECT_TRUE(Game_Var(enemy, VAR_graze_on).Bool());
    MoveTo(player, 170, 100); // beyond 64
    Call("mp_sweeper", {32}, enemy);
    EXPECT_FALSE(Game_Var(enemy, VAR_graze_on).Bool());

    // An enemy without MP, or without a player, takes part in nothing.
    CInstance* plain = Make(OBJ_QVenemy_0_01, 120, 100);
    Call("mp_sweeper", {32}, plain);
    // The script must leave an enemy without enemy_mp untouched, so not even the graze_on variable
    // may appear on it.
    EXPECT_EQ(Game_Call(nullptr, nullptr, FN_variable_instance_exists, plain->id, "graze_on").Real(), 0);
    delete player;
    Call("mp_sweeper", {32}, enemy);
    // The four orbs are those of the first call. The second call came too early for another
    // hand-out, the third ended the graze, and the last found no player.
    EXPECT_EQ(Count(OBJ_mp_get_ob), 4);
}

TEST_F(ItemScripts, TheSweepShowsTheMPAndHandsOutWithinItsRadius)
{
    // Showing the MP and handing it out are separate outcomes. One pixel beyond the radius of 320
    // the number is still drawn, but no orbs appear and the MP stays.
    struct Case
    {
        float playerX; // the player's box reaches from here 15 pixels to the right
        double ivent;  // pause_ivent_count
        bool shown, handOut;
    } cases[] = {
        {100 + 320, 40, true, true}, // the circle of 32 + 24 * 12 touches the box's left edge
        {100 + 321, 40, true, false},
        {100 + 100, 39, false, false}, // the sweep has not started yet
    };
    for (const Case& c : cases)
    {
        // Draws add up across calls, so they are cleared to make the count below belong to this
        // case alone.
        GameScriptsDraws().clear();
        CInstance* player = Player(c.playerX, 100);
        Game_Var(player, VAR_mp_sweep) = 1;
        Game_Var(player, VAR_pause_ivent_count) = c.ivent;
        Game_Var(player, VAR_pause) = 1; // the sweep works with time stopped; the graze does not
        CInstance* enemy = Enemy(100, 100, 12.7);
        Call("mp_sweeper", {48}, enemy);
        if (c.shown)
        {
            // An assertion that stops the test is needed here, because the next lines index the
            // two draws.
            ASSERT_EQ(GameScriptsDraws().size(), 2u);
            const GameScriptsDraw& one = GameScriptsDraws()[0];
            const GameScriptsDraw& two = GameScriptsDraws()[1];
            // The digits are drawn one per sprite frame: 12.7 is cut to 12, giving frames 1 and 2.
            // They stand 7 pixels apart, 32 pixels above the enemy.
            EXPECT_EQ(one.sprite, 132);
            EXPECT_EQ(one.frame, 1);
            EXPECT_EQ(two.frame, 2);
            EXPECT_EQ(one.x, 96);
            EXPECT_EQ(two.x, 103);
            EXPECT_EQ(one.y, 68);
        }
        else
            EXPECT_TRUE(GameScriptsDraws().empty()) << c.playerX;
        EXPECT_EQ(Count(OBJ_mp_get_ob), c.handOut ? 4 : 0) << c.playerX;
        // Four orbs cost one MP between them. Exact equality holds because 12.7 and 11.7 both lie
        // between 8 and 16, where doubles are evenly spaced, so subtracting 1 adds no rounding
        // error.
        EXPECT_EQ(Game_Var(enemy, VAR_enemy_mp).Real(), c.handOut ? 11.7 : 12.7);
        for (CInstance* orb : Live(OBJ_mp_get_ob))
            EXPECT_FALSE(
                Game_Call(nullptr, nullptr, FN_variable_instance_exists, orb->id, "set_index").Bool());
        Game_Call(nullptr, nullptr, FN_instance_destroy, Game_Object(OBJ_mp_get_ob));
        delete enemy;
        delete player;
    }
}

TEST_F(ItemScripts, TheSweepHandsOutEveryFourthStep)
{
    CInstance* player = Player(110, 100);
    Game_Var(player, VAR_mp_sweep) = 1;
    Game_Var(player, VAR_pause_ivent_count) = 40;
    // Stopped time rules out the graze, which would otherwise reach a player this close. All
    // hand-outs seen below therefore come from the sweep.
    Game_Var(player, VAR_pause) = 1;
    CInstance* enemy = Enemy(100, 100, 50);
    std::vector<int> steps;
    for (int step = 1; step <= 9; ++step)
    {
        const int32_t before = Count(OBJ_mp_get_ob);
        Call("mp_sweeper", {48}, enemy);
        if (Count(OBJ_mp_get_ob) != before) steps.push_back(step);
    }
    // The parentheses keep the commas of the list from being read as separators of macro
    // arguments.
    EXPECT_EQ(steps, (std::vector<int>{1, 5, 9}));
}

TEST_F(ItemScripts, GemsOfADefeat)
{
    // The draws are random here, so the 25 runs per level check counts and ranges; exact kinds are
    // checked in the next test, where the draws are fixed.
    for (double level : {0, 1, 2, 3, 4})
        for (int run = 0; run < 25; ++run)
        {
            Call("juel_create", {level, 200, 100});
            std::vector<CInstance*> gems = Live(OBJ_juel);
            ASSERT_EQ(gems.size(), level == 4 ? 5u : 4u) << level;
            for (size_t i = 0; i < gems.size(); ++i)
            {
                CInstance* g = gems[i];
                // The position is drawn once per call and shared by the gems. It lies within 16
                // pixels of the given point, with the upper end excluded: 184 up to but not
                // including 216 for x = 200.
                EXPECT_EQ(g->x, gems[0]->x);
                EXPECT_EQ(g->y, gems[0]->y);
                EXPECT_GE(g->x, 184);
                EXPECT_LT(g->x, 216);
                EXPECT_GE(g->y, 84);
                EXPECT_LT(g->y, 116);
                EXPECT_EQ(g->depth, -10);
            }
            // The gems in creation order (the list is by depth, all equal: search the kinds).
            std::vector<double> kinds;
            for (CInstance* g : gems)
                kinds.push_back(Game_Var(g, VAR_juel_number).Real());
            for (double k : kinds)
            {
                EXPECT_GE(k, 0);
                // At level 4 this bound is 7; the cap at kind 6 is checked by the test below.
                EXPECT_LE(k, level + 3);
                EXPECT_EQ(k, std::floor(k));
            }
            Game_Call(nullptr, nullptr, FN_instance_destroy, Game_Object(OBJ_juel));
        }
}

// With every random draw at its low end the bonus is drawn (round of 0 is 0); at its high end
// it is not. Gem 4 is of kind level + 3 with the bonus, but never past kind 6, the highest kind.
TEST_F(ItemScripts, TheBonusGemStaysAmongTheGemKinds)
{
    struct Case
    {
        bool bonus;
        double level;
        // Gem 4 with the bonus shows the cap: level 0 gives 3, level 2 gives 5, level 3 gives 6,
        // and level 4 would give 7 but stays at 6. Level 4 also adds the fifth gem.
        std::vector<double> kinds; // in creation order
    } cases[] = {
        {true, 0, {0, 1, 2, 3}},    {true, 2, {0, 1, 4, 5}},     {true, 3, {0, 1, 5, 6}},
        {true, 4, {0, 1, 6, 6, 4}}, {false, 4, {1, 0, 5, 4, 6}}, {false, 0, {1, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        if (c.bonus)
            Function_Replace("random_range",
                             [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
                             { ScriptValue_SetReal(result, Arg_GetReal(args, 0)); });
        else
            Function_Replace("random_range",
                             [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
                             { ScriptValue_SetReal(result, Arg_GetReal(args, 1) - 1e-3); });
        Call("juel_create", {c.level, 200, 100});
        // The replacement sits in the shared function table, so the real function goes back as
        // soon as the script has run.
        Function_Replace("random_range", F_random_range);
        std::vector<CInstance*> gems = Live(OBJ_juel);
        // The room's list is ordered by depth, not by age. Ids rise as instances are made, so
        // sorting by id restores the order in which the script created the gems.
        std::sort(gems.begin(), gems.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
        std::vector<double> kinds;
        for (CInstance* g : gems)
            kinds.push_back(Game_Var(g, VAR_juel_number).Real());
        EXPECT_EQ(kinds, c.kinds) << "level " << c.level << (c.bonus ? " with" : " without") << " the bonus";
        Game_Call(nullptr, nullptr, FN_instance_destroy, Game_Object(OBJ_juel));
    }
}

TEST_F(ItemScripts, TheHundredthDefeatSendsItsAchievementOnce)
{
    // "#" marks an entry that was never set. The first defeat has to count it as 0 and store the
    // text "1".
    Game_SetElement(Game_Global(VAR_save_temp), 237, "#");
    Call("juel_create", {0, 0, 0});
    EXPECT_STREQ(Game_Element(Game_Global(VAR_save_temp), 237).Text(), "1");
    Game_SetElement(Game_Global(VAR_save_temp), 237, "98");
    for (const char* expected : {"99", "100", "101"})
    {
        trap.console.Clear();
        Call("juel_create", {0, 0, 0});
        EXPECT_STREQ(Game_Element(Game_Global(VAR_save_temp), 237).Text(), expected);
        EXPECT_TRUE(trap.console.Contains(std::string("enemy_destroy_count=") + expected))
            << trap.console.Text();
        // The queue is empty after defeat 99, holds one achievement after 100, and still holds one
        // after 101, which shows that passing the mark does not send it again.
        EXPECT_EQ(Game_VarOf(Game_Object(OBJ_input_task), VAR_ach_len).Real(),
                  std::string(expected) == "99" ? 0 : 1);
    }
    EXPECT_STREQ(Game_Element(Game_Global(VAR_steam_ach), 0).Text(), "morvane_02");
}

TEST_F(ItemScripts, TakenItemsRemoveThemselves)
{
    struct Case
    {
        const char* what;
        double number;
        // Item numbers below 20 are looked up in the skill list and those from 20 in save_temp, so
        // a case fills just the side its number uses. An unset "#" that the script meets is turned
        // into "0", while numbers keep their kind.
        GameValue skill0, skill1; // the skill list (undefined: shorter)
        GameValue stored;         // save_temp[number] for items from 20
        bool destroyed;
        GameValue after; // skill[0] or save_temp[number] afterwards
    } cases[] = {
        {"skill in list as text", 3, "#", "3", GameValue(), true, "0"},
        {"skill in list as number", 3, 3, GameValue(), GameValue(), true, 3},
        {"skill not in list", 4, "#", "3", GameValue(), false, "0"},
        {"no skills", 0, GameValue(), GameValue(), GameValue(), false, GameValue()},
        {"stored item taken", 25, GameValue(), GameValue(), "25", true, "25"},
        {"stored item taken, live", 25, GameValue(), GameValue(), 25, true, 25},
        {"stored item unset", 25, GameValue(), GameValue(), "#", false, "0"},
        {"stored item zero", 25, GameValue(), GameValue(), "0", false, "0"},
        {"stored item never set", 25, GameValue(), GameValue(), 0, false, 0},
    };
    for (const Case& c : cases)
    {
        GameValue skills = Game_Array(nullptr, nullptr);
        // Undefined entries are skipped and not stored, which gives lists of length 0, 1 or 2.
        if (c.skill0.Kind() != ValueKind::Undefined) Game_SetElement(skills, 0, c.skill0);
        if (c.skill1.Kind() != ValueKind::Undefined) Game_SetElement(skills, 1, c.skill1);
        Game_Global(VAR_skill) = skills;
        if (c.number >= 20)
            Game_SetElement(Game_Global(VAR_save_temp), static_cast<int32_t>(c.number), c.stored);
        CInstance* item = Make(OBJ_QVitem_0_00, 50, 50);
        Game_Var(item, VAR_item_number) = c.number;
        Call("item_destroy", {}, item);
        EXPECT_EQ(item->IsLive(), !c.destroyed) << c.what;
        // The entry is read from the side that the item's number selects. For an empty skill list
        // nothing is read, since there is no element 0.
        const GameValue after =
            c.number >= 20
                ? Game_Element(Game_Global(VAR_save_temp), static_cast<int32_t>(c.number))
                : (c.skill0.Kind() != ValueKind::Undefined ? Game_Element(Game_Global(VAR_skill), 0)
                                                           : GameValue());
        // The kind is compared on its own, so a text "3" that came back as the number 3 fails even
        // where the values agree.
        EXPECT_EQ(after.Kind(), c.after.Kind()) << c.what;
        if (after.Kind() == c.after.Kind() && after.Kind() != ValueKind::Undefined)
        {
            EXPECT_TRUE(after == c.after) << c.what;
        }
        // The script marks the item destroyed without freeing it, so IsLive can still be asked
        // above; the memory is released here.
        delete item;
    }
}

TEST_F(ItemScripts, ItemsBobAndSparkle)
{
    CInstance* item = Make(OBJ_QVitem_0_00, 50, 60);
    item->sprite_index = 7;
    // The fraction checks that the animation frame in use is passed on: 2.75 has to be drawn as
    // frame 2.
    item->image_index = 2.75f;
    Game_Var(item, VAR_verticalp) = 0;
    Game_Var(item, VAR_particle_count) = 0;
    for (int draw = 1; draw <= 10; ++draw)
    {
        GameScriptsDraws().clear();
        Call("item_effect", {}, item);
        ASSERT_EQ(GameScriptsDraws().size(), 1u);
        const GameScriptsDraw& d = GameScriptsDraws()[0];
        EXPECT_EQ(d.sprite, 7);
        EXPECT_EQ(std::floor(d.frame), 2);
        EXPECT_EQ(d.x, 50);
        // The draw count drives the bob: the first draw is at 60 + 4 * sin(1/15), about 60.27, and
        // the tenth at about 62.47. The tolerance allows for rounding.
        EXPECT_NEAR(d.y, 60 + 4 * std::sin(draw / 15.0), 1e-5) << draw;
        // The integer division gives 0 for draws 1 to 4, 1 for draws 5 to 9 and 2 at the tenth.
        EXPECT_EQ(Count(OBJ_item_particle_object), draw / 5) << draw;
    }
    for (CInstance* spark : Live(OBJ_item_particle_object))
    {
        EXPECT_EQ(spark->depth, 110);
        // Sparks appear within 12 pixels of the item at (50, 60), and the upper ends are excluded.
        EXPECT_GE(spark->x, 38);
        EXPECT_LT(spark->x, 62);
        EXPECT_GE(spark->y, 48);
        EXPECT_LT(spark->y, 72);
    }
}
