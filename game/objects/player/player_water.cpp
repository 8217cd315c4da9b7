// The stopped-knife cap and the water: the oldest knives frozen in place go once the list of
// thrown knives passes 20, the player's box is tested against the bodies of water (resistance,
// the edge crossed, the splash on entering and leaving), and slow motion in water slows the
// step further.
#include "game/objects/player/Player.h"
#include "game/shapes/SoundRequests.h"

namespace
{
// The list of thrown knives keeps this many of the newest before frozen ones are destroyed.
constexpr int KNIFE_KEPT = 20;
// In water the player moves at half speed.
constexpr double WATER_RESISTANCE = 0.5;
// The point compared with the middle of the water body lies this far above the feet.
constexpr int WATER_ENTRY_HEIGHT = 24;
// The lowest pixels of the box that slow motion in water does not count.
constexpr int WATER_SLOW_FEET = 24;
constexpr double WATER_SLOW_X = 0.5;
constexpr double WATER_SLOW_Y = 0.2;
// A splash: one maker and ten droplets at the edge crossed.
constexpr int SPLASH_DEPTH = -10;
constexpr int SPLASH_DROPLETS = 10;

// The first instance of the water object that overlaps the player's box with its bottom at
// `bottom` (not precise), or noone.
GameValue WaterIn(CInstance* self, CInstance* other, const GameValue& bottom, GameObject water)
{
    return Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left),
                     Game_Builtin(self, BV_bbox_top), Game_Builtin(self, BV_bbox_right), bottom, Game_Object(water),
                     false, true);
}

// The body of water the player's box overlaps: a `water_ob` first, else a `water_dummy`.
GameValue WaterBody(CInstance* self, CInstance* other)
{
    const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
    const GameValue water = WaterIn(self, other, bottom, OBJ_water_ob);
    if (water != TARGET_NOONE) return water;
    return WaterIn(self, other, bottom, OBJ_water_dummy);
}

// The splash at the edge last crossed, with the splash sound asked of the sound manager.
void Splash(CInstance* self, CInstance* other)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Var(self, VAR_w_ypos);
    Game_Make(self, other, x, y, SPLASH_DEPTH, OBJ_mizusibuki_maker);
    Game_RequestSound(VAR_loop_audio_40);
    for (int i = 0; i < SPLASH_DROPLETS; ++i)
        Game_Make(self, other, x, y, SPLASH_DEPTH, OBJ_water_sibuki);
}

// Whether an entry of the knife list names a live frozen knife. The list holds knife ids, ""
// where a knife was picked up, and its first value (an object index) until it fills: only a
// value that is itself a live instance's id counts, so a number that names an object is never
// taken for its instances.
bool FrozenKnife(CInstance* self, CInstance* other, const GameValue& entry)
{
    if (entry.Text()) return false;
    if (!Game_Call(self, other, FN_instance_exists, entry)) return false;
    const int32_t target = Game_Target(entry);
    if (Game_BuiltinOf(target, BV_id) != GameValue(target)) return false;
    return Game_BuiltinOf(target, BV_object_index) == Game_Object(OBJ_knife_stop_ob);
}
} // namespace

// Phase 5: the knives from entry 20 of the list on are the oldest; those frozen in place go.
// The list itself is left as it is, and its length is read again before every pass.
void Player_StoppedKnifeCap(CInstance* self, CInstance* other)
{
    const GameValue& list = Game_Var(self, VAR_knife_array);
    if (Game_Call(self, other, FN_array_length_1d, list) < KNIFE_KEPT) return;
    for (GameValue i = 0;
         i < Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_knife_array)) - KNIFE_KEPT; i += 1)
    {
        const GameValue entry = Game_Element(Game_Var(self, VAR_knife_array), (i + KNIFE_KEPT).Int());
        if (FrozenKnife(self, other, entry)) Game_Call(self, other, FN_instance_destroy, entry);
    }
}

// Phase 6: the resistance follows `in_water` (which the water objects write); entering or
// leaving a body of water splashes at the edge crossed, except while time is stopped.
void Player_WaterDetection(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_water_resistance) = Game_Var(self, VAR_in_water) ? GameValue(WATER_RESISTANCE) : 1;
    const GameValue water = WaterBody(self, other);
    if (water != TARGET_NOONE)
    {
        const int32_t body = Game_Target(water);
        const GameValue top = Game_BuiltinOf(body, BV_bbox_top);
        const GameValue bottom = Game_BuiltinOf(body, BV_bbox_bottom);
        if (Game_Builtin(self, BV_y) - WATER_ENTRY_HEIGHT < (top + bottom) / 2)
            Game_Var(self, VAR_w_ypos) = top;
        else
            Game_Var(self, VAR_w_ypos) = bottom;
        if (!Game_Var(self, VAR_on_water))
        {
            if (!Game_Var(self, VAR_pause)) Splash(self, other);
            Game_Var(self, VAR_on_water) = 1;
        }
    }
    else if (Game_Var(self, VAR_on_water))
    {
        if (!Game_Var(self, VAR_pause)) Splash(self, other);
        Game_Var(self, VAR_on_water) = 0;
    }
}

// Phase 7: in slow motion, water over more than the box's lowest 24 pixels (or a wall of water
// anywhere on it) slows this step's motion further.
void Player_WaterSlow(CInstance* self, CInstance* other, PlayerStep& step)
{
    step.water_slow_x = 1;
    step.water_slow_y = 1;
    if (!Game_Var(self, VAR_slow)) return;
    const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
    const struct
    {
        GameObject water;
        int feet;
    } tests[] = {
        {OBJ_water_ob, WATER_SLOW_FEET},
        {OBJ_wall_water_ob, 0},
        {OBJ_water_dummy, WATER_SLOW_FEET},
    };
    for (const auto& t : tests)
    {
        if (WaterIn(self, other, bottom - t.feet, t.water) == TARGET_NOONE) continue;
        step.water_slow_x = WATER_SLOW_X;
        step.water_slow_y = WATER_SLOW_Y;
    }
}
