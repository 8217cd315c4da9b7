// Rewards: collectible items that bob and sparkle and stay gone once taken, the gems a
// defeated enemy scatters, and the magic points (MP) an enemy hands out to a player who
// grazes it or sweeps it.
#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_Runtime.h"

namespace
{
// The sprite of the MP digits shown over a swept enemy.
constexpr int MP_DIGIT_SPRITE = 132;
// The progress entry counting defeated enemies, and the count that earns an achievement.
constexpr int DEFEAT_COUNT_ENTRY = 237;
constexpr int DEFEATS_FOR_ACHIEVEMENT = 100;
// Item numbers below this are skill items.
constexpr int FIRST_STORED_ITEM = 20;
// The highest gem kind: kinds 0 to 6 each have a frame and a counter that picking one up raises.
constexpr int HIGHEST_GEM_KIND = 6;

// Whether a progress entry holds the unset mark "#". Only a text can: a number is never
// compared with the mark (that comparison is a runtime error in the engine).
bool IsUnsetMark(const GameValue& entry)
{
    return entry.Kind() == ValueKind::String && entry == GameValue("#");
}

// Creates four MP orbs at the enemy; set_index 1 marks orbs from grazing.
void CreateOrbs(CInstance* self, CInstance* other, bool fromGraze)
{
    for (int i = 0; i < 4; ++i)
    {
        const int32_t orb =
            Game_Make(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y), 0, OBJ_mp_get_ob);
        if (fromGraze) Game_SetVarOn(orb, VAR_set_index, 1);
    }
}

// Whether the player touches the circle around the caller (not precise, not the caller).
bool PlayerInCircle(CInstance* self, CInstance* other, const GameValue& radius)
{
    return Game_CollisionCircle(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y), radius,
                                Game_Object(OBJ_player), false, true) != GameValue(-4);
}
} // namespace

// Draws the calling item bobbing 4 pixels about its place and makes a sparkle every fifth
// Draw.
ScriptValue* psl_Script_item_effect(CInstance* self, CInstance* other, ScriptValue* result, int,
                                    ScriptValue**)
{
    GameFrame frame;
    Game_Var(self, VAR_verticalp) += 1;
    GameValue bob = Game_Call(self, other, FN_sin, Game_Var(self, VAR_verticalp) / 15) * 4;
    Game_Call(self, other, FN_draw_sprite, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_Builtin(self, BV_x), Game_Builtin(self, BV_y) + bob);
    Game_Var(self, VAR_particle_count) += 1;
    if (Game_Var(self, VAR_particle_count) > 4)
    {
        Game_Var(self, VAR_particle_count) = 0;
        GameValue r1 = Game_Call(self, other, FN_random_range, 0, 24);
        GameValue r2 = Game_Call(self, other, FN_random_range, 0, 24);
        Game_Make(self, other, Game_Builtin(self, BV_x) + r1 - 12, Game_Builtin(self, BV_y) + r2 - 12, 110,
                  OBJ_item_particle_object);
    }
    return result;
}

// Destroys the calling item when it was taken: a skill item whose number stands in `skill`,
// any other whose `save_temp` entry holds its number. Unset marks "#" met on the way become
// "0". Only entries the arrays hold are read.
ScriptValue* psl_Script_item_destroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                     ScriptValue**)
{
    GameFrame frame;
    const GameValue number = Game_Var(self, VAR_item_number);
    if (number < FIRST_STORED_ITEM)
    {
        for (GameValue i = 0; i < Game_Call(self, other, FN_array_length_1d, Game_Global(VAR_skill)); i += 1)
        {
            if (IsUnsetMark(Game_Element(Game_Global(VAR_skill), i.Int())))
                Game_SetElement(Game_Global(VAR_skill), i.Int(), "0");
            if (number == Game_Call(self, other, FN_round, Game_Element(Game_Global(VAR_skill), i.Int())))
                Game_Call(self, other, FN_instance_destroy);
        }
        return result;
    }
    // A number with no entry in `save_temp` (set by creation code, or a short array) is not
    // recorded as taken: the item stays, and nothing is read or written past the end.
    const GameValue& saved = Game_Global(VAR_save_temp);
    if (saved.Kind() != ValueKind::Array || number >= Game_Call(self, other, FN_array_length_1d, saved))
        return result;
    if (IsUnsetMark(Game_Element(Game_Global(VAR_save_temp), number.Int())))
        Game_SetElement(Game_Global(VAR_save_temp), number.Int(), "0");
    if (number == Game_Script(psl_Script_string_to_round, self, other,
                              Game_Element(Game_Global(VAR_save_temp), number.Int())))
        Game_Call(self, other, FN_instance_destroy);
    return result;
}

// The gems of a defeated enemy of the level (0 to 4) at (x, y): four, five at level 4, all
// at one point near it, each of a kind 0 to 6; then the defeat is counted in save_temp[237], and the 100th
// sends its achievement.
ScriptValue* psl_Script_juel_create(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    const GameValue& level = Game_Arg(argc, args, 0);
    GameValue px = Game_Arg(argc, args, 1) + Game_Call(self, other, FN_random_range, -16, 16);
    GameValue py = Game_Arg(argc, args, 2) + Game_Call(self, other, FN_random_range, -16, 16);
    GameValue pattern = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 4));
    GameValue bonus = 0;
    if (Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 50)) == 0) bonus = 3;
    auto gem = [&](const GameValue& kind)
    { Game_SetVarOn(Game_Make(self, other, px, py, -10, OBJ_juel), VAR_juel_number, kind); };
    gem(pattern == 4 ? 1 : 0);
    gem(pattern <= 2 ? 1 : 0);
    gem(level + 2 - Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1)));
    // The rare bonus raises gem 4 by three kinds, but never past the highest kind: a level-4
    // enemy's bonus gem is of kind 6, not of a kind that no gem has (which gave nothing).
    GameValue bonusKind = level + bonus;
    if (bonusKind > HIGHEST_GEM_KIND) bonusKind = HIGHEST_GEM_KIND;
    gem(bonusKind);
    if (level == 4)
        gem(Game_Call(self, other, FN_floor, Game_Call(self, other, FN_random_range, 4.75, 6.75)));

    if (IsUnsetMark(Game_Element(Game_Global(VAR_save_temp), DEFEAT_COUNT_ENTRY)))
        Game_SetElement(Game_Global(VAR_save_temp), DEFEAT_COUNT_ENTRY, "0");
    GameValue count = Game_Script(psl_Script_string_to_round, self, other,
                                  Game_Element(Game_Global(VAR_save_temp), DEFEAT_COUNT_ENTRY)) +
                      1;
    Game_SetElement(Game_Global(VAR_save_temp), DEFEAT_COUNT_ENTRY, Game_Call(self, other, FN_string, count));
    Game_Call(self, other, FN_show_debug_message,
              GameValue("enemy_destroy_count=") + Game_Call(self, other, FN_string, count));
    if (count == DEFEATS_FOR_ACHIEVEMENT) Game_Script(psl_Script_ach_send, self, other, "morvane_02");
    return result;
}

// Run once per Step by an enemy that has `enemy_mp`, while a player exists. The sweep (the
// player's mp_sweep on, pause_ivent_count at least 40) shows the enemy's MP and hands out
// four orbs every fourth step while the player is within 32 + 24 per MP. The graze (the
// player's time not stopped) comes on within the radius unless the player is hit, hands out
// four orbs every third step while on, and goes off beyond twice the radius or when the
// enemy runs dry.
ScriptValue* psl_Script_mp_sweeper(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args)
{
    GameFrame frame;
    const GameValue& radius = Game_Arg(argc, args, 0);
    const int32_t player = Game_Object(OBJ_player);
    if (!Game_OwnVarExists(self, other, VAR_enemy_mp)) return result;
    if (!Game_Exists(self, other, OBJ_player)) return result;
    if (!Game_OwnVarExists(self, other, VAR_mp_sq)) Game_Var(self, VAR_mp_sq) = 0;
    if (!Game_OwnVarExists(self, other, VAR_graze_on)) Game_Var(self, VAR_graze_on) = 0;
    // The caller's own variables, held for the whole script (the caller outlives it).
    GameValue& mp = Game_Var(self, VAR_enemy_mp);
    GameValue& counter = Game_Var(self, VAR_mp_sq);
    GameValue& graze = Game_Var(self, VAR_graze_on);

    if (Game_VarOf(player, VAR_mp_sweep) && Game_VarOf(player, VAR_pause_ivent_count) >= 40)
    {
        GameValue digits = Game_Call(self, other, FN_string, Game_Call(self, other, FN_floor, mp));
        for (GameValue k = 1; k <= Game_Call(self, other, FN_string_length, digits); k += 1)
            Game_Call(self, other, FN_draw_sprite, MP_DIGIT_SPRITE,
                      Game_Call(self, other, FN_round, Game_Call(self, other, FN_string_char_at, digits, k)),
                      Game_Builtin(self, BV_x) - 4 + GameValue(7) * (k - 1), Game_Builtin(self, BV_y) - 32);
        if (PlayerInCircle(self, other, GameValue(32) + GameValue(24) * Game_Call(self, other, FN_floor, mp)))
        {
            counter += 1;
            if (counter >= 1 && mp >= 1)
            {
                CreateOrbs(self, other, false);
                mp -= 1;
                counter = -3;
            }
        }
        else
            counter = 0;
    }

    if (!Game_VarOf(player, VAR_pause))
    {
        if (PlayerInCircle(self, other, radius))
        {
            graze = true;
            if (Game_VarOf(player, VAR_knock_back) || Game_VarOf(player, VAR_invincible) ||
                Game_VarOf(player, VAR_destroy))
                graze = false;
        }
        if (graze)
        {
            counter += 1;
            if (counter >= 1)
            {
                if (mp >= 1)
                {
                    CreateOrbs(self, other, true);
                    mp -= 1;
                    counter = -2;
                }
                else
                {
                    graze = false;
                    counter = 0;
                }
            }
        }
        if (!PlayerInCircle(self, other, radius * 2)) graze = false;
    }
    return result;
}
