// The stage controllers' shared frame: the start values, the pause gate, the area-change
// test with its clean-up and area passes, the step count, the scene blocks the stages share
// (approach and camera pan, fight start, skipped dialogue, boss camera), the stage title, the
// stage music, the exits and the draw-begin backdrop and parallax. Each stage's controller
// is its own values over these pieces.
#pragma once

#include <span>

#include "game/runtime/Game_Runtime.h"

// ---- Area passes ----------------------------------------------------------------------------

// A value set on an instance right after it was made. Some depend on which side of a fixed x
// the player stands when the instance is made (strict comparisons: on the threshold the
// player gets the `otherwise` value).
struct StageSetting
{
    enum class Kind
    {
        None,             // no setting (unused slot)
        Value,            // `value`
        PlayerLeft,       // `value` if the player's x < `threshold`, else `otherwise`
        PlayerRight,      // `value` if the player's x > `threshold`, else `otherwise`
        Waypoints,        // the array [`value`, `threshold`, `otherwise`, `last`]
        PlayerBelow,      // `value` if the player's y >= `threshold`, else `otherwise`
        PlayerAbove,      // `value` if the player's y <= `threshold`, else `otherwise`
        List,             // a new array of the elements of `list`
        PlayerHigher,     // `value` if the player's y < `threshold`, else `otherwise`
        PlayerLower,      // `value` if the player's y > `threshold`, else `otherwise`
        PlayerLeftHigher, // `value` if the player's x < `threshold` and y < `last`, else `otherwise`
        Builtin,          // `value` into the built-in variable `builtin`
    };
    Kind kind = Kind::None;
    GameVariable variable{};
    GameBuiltinVariable builtin{};
    double value = 0;
    double threshold = 0;
    double otherwise = 0;
    double last = 0;
    std::span<const double> list{};
};
constexpr StageSetting StageSet(GameVariable variable, double value)
{
    return {StageSetting::Kind::Value, variable, {}, value};
}
constexpr StageSetting StageSetIfPlayerLeft(GameVariable variable, double threshold, double value,
                                            double otherwise)
{
    return {StageSetting::Kind::PlayerLeft, variable, {}, value, threshold, otherwise};
}
constexpr StageSetting StageSetIfPlayerRight(GameVariable variable, double threshold, double value,
                                             double otherwise)
{
    return {StageSetting::Kind::PlayerRight, variable, {}, value, threshold, otherwise};
}
// Settings by the player's height against a fixed y (inclusive: level with it gives `value`).
constexpr StageSetting StageSetIfPlayerBelow(GameVariable variable, double threshold, double value,
                                             double otherwise)
{
    return {StageSetting::Kind::PlayerBelow, variable, {}, value, threshold, otherwise};
}
constexpr StageSetting StageSetIfPlayerAbove(GameVariable variable, double threshold, double value,
                                             double otherwise)
{
    return {StageSetting::Kind::PlayerAbove, variable, {}, value, threshold, otherwise};
}
// The same by strict comparisons: level with the fixed y gives `otherwise`.
constexpr StageSetting StageSetIfPlayerHigher(GameVariable variable, double threshold, double value,
                                              double otherwise)
{
    return {StageSetting::Kind::PlayerHigher, variable, {}, value, threshold, otherwise};
}
constexpr StageSetting StageSetIfPlayerLower(GameVariable variable, double threshold, double value,
                                             double otherwise)
{
    return {StageSetting::Kind::PlayerLower, variable, {}, value, threshold, otherwise};
}
// `value` while the player is both left of `thresholdX` and above `thresholdY` (strict).
constexpr StageSetting StageSetIfPlayerLeftHigher(GameVariable variable, double thresholdX, double thresholdY,
                                                  double value, double otherwise)
{
    return {StageSetting::Kind::PlayerLeftHigher, variable, {}, value, thresholdX, otherwise, thresholdY};
}
// A built-in instance variable (such as `image_alpha`) given a value.
constexpr StageSetting StageSetBuiltin(GameBuiltinVariable builtin, double value)
{
    return {StageSetting::Kind::Builtin, {}, builtin, value};
}
// A flat list of waypoint offsets of any length.
constexpr StageSetting StageSetList(GameVariable variable, std::span<const double> list)
{
    return {StageSetting::Kind::List, variable, {}, 0, 0, 0, 0, list};
}
// A flat list of two waypoint offsets (x0, y0, x1, y1).
constexpr StageSetting StageSetWaypoints(GameVariable variable, double x0, double y0, double x1, double y1)
{
    return {StageSetting::Kind::Waypoints, variable, {}, x0, y0, x1, y1};
}

// One instance an area makes on entry: object, position, creation depth and its settings.
struct StageMake
{
    GameObject object;
    double x;
    double y;
    double depth;
    StageSetting settings[5] = {};
};

// An area's block of one pass: the letter it runs for and what it makes, in order.
struct StageArea
{
    const char* letter;
    std::span<const StageMake> makes;
};
using StagePass = std::span<const StageArea>;

// ---- Exits ----------------------------------------------------------------------------------

// An exit: the circle's centre, the room the fade leads to and the entry point there.
struct StageExit
{
    double x;
    double y;
    int room;
    int entry;
};

// ---- A stage's values -----------------------------------------------------------------------

struct StageControllerValues
{
    int stage;                                // the stage number (its title in the caption table)
    int startColumn, startRow;                // the pause-map cell of the room's top-left screen
    std::span<const GameVariable> sceneFlags; // set to 0 by the create event, in order
    std::span<const GameObject> cleanUp;      // destroyed on every area change, in order
    std::span<const StagePass> passes;        // run on every area change, in order
    int titleFlag;                            // progress element set once the title has shown
    const char* stageTrack;                   // asked for at step 10 of every visit
    std::span<const StageExit> exits;         // tested in order every step
    double parallaxX, parallaxY;              // the far tile layer's factors of the view position
};

// The boss room's shared blocks.
struct StageBossValues
{
    GameObject boss;                // the stage boss
    const char* area;               // the boss room's area letter
    double approachX;               // the approach starts with the player's x past this
    double panTargetX;              // the camera target pans right by 1 a step up to here
    GameVariable panFlag;           // the scene flag that runs the pan
    std::span<const int> bossFlags; // progress elements set at the fight start
    int notsave;                    // `notsave` during this stage's boss fight
    const char* bossTrack;          // the music of the fight
    double blocks[2][2];            // the boss-room blocks, the first one mirrored
    bool windowLock;                // whether the boss camera waits for `window_lock` 0
    bool fromRight = false;         // the boss room lies left: the approach starts with the
                                    // player's x short of `approachX` and the pan goes left
};

// ---- The events' pieces ---------------------------------------------------------------------

// The create event: `room_count`, the start cell, the scene flags, the area, the change mark,
// the camera lock and the depth, in that order.
void StageController_Create(CInstance* self, const StageControllerValues& values);

// Steps 1 to 5 of a step: false when the game is paused (the step ends there); otherwise the
// area-change test, on a change the clean-up and the passes, then `room_count` += 1.
bool StageController_Begin(CInstance* self, CInstance* other, const StageControllerValues& values);
// The same without the count, for a controller whose step runs more before it counts:
// false when paused; otherwise the area-change test and, on a change, the clean-up and passes.
bool StageController_Enter(CInstance* self, CInstance* other, const StageControllerValues& values);

// One area block's makes, in order: each instance made, then its settings written on it.
void StageController_Make(CInstance* self, CInstance* other, std::span<const StageMake> makes);
// Every block of the pass whose letter is the area's.
void StageController_RunPass(CInstance* self, CInstance* other, StagePass pass, const GameValue& area);

// Whether this step is held: the pause, then the player's time stop (both asked every step).
bool StageController_Stopped(CInstance* self, CInstance* other);
// A cloud of the sea of clouds at a random x across the view, `above` pixels below the view's
// top edge (from the view corner the HUD stored).
int32_t StageController_Cloud(CInstance* self, CInstance* other, double above);

// Whether the progress element holds the text "1", and setting it so.
bool StageController_Flag(int index);
void StageController_SetFlag(int index);

// Approach: with the player's x past the boss values' x in the boss room (short of it when the
// room lies left, `fromRight`), the camera taken
// over, the input ignored, the stage music faded out and the pan flag raised (once: while
// `scroll_mode` is 1 nothing is set again).
void StageController_Approach(CInstance* self, CInstance* other, const StageBossValues& boss);
// The pan: with the pan flag raised, the camera target moves right by 1 (left by 1 when
// `fromRight`) while short of the target and false is given; at or past it, true (the scene
// goes on).
bool StageController_Pan(CInstance* self, CInstance* other, const StageBossValues& boss);
// Skipped dialogue: an earlier fight start of this stage that nothing has reset since.
bool StageController_DialogueSkipped(const StageBossValues& boss);
// The fight start: the boss flags, the input back, the boss bar, the fight caption, the boss
// music with its name shown, the fight marker and the two blocks that close the room.
void StageController_FightStart(CInstance* self, CInstance* other, const StageBossValues& boss);
// The boss camera: while the boss exists and raises `camera_vs` (and the camera is not locked),
// the camera target is the midpoint of player and boss, and the player is held in the view.
void StageController_BossCamera(CInstance* self, CInstance* other, const StageBossValues& boss);

// The stage title at `room_count` 60 and its flag at 300 (only while the flag is unset).
void StageController_Title(CInstance* self, CInstance* other, const StageControllerValues& values);
// The stage music at `room_count` 10.
void StageController_Music(CInstance* self, const StageControllerValues& values);
// Every exit whose circle holds the player starts the fade to its room.
void StageController_Exits(CInstance* self, CInstance* other, const StageControllerValues& values);
// One exit: with the player in its circle, the fade to its room, the fast fade-out of the
// music, the entry point and the input ignored (again on every step she stays in it).
void StageController_Exit(CInstance* self, CInstance* other, const StageExit& exit);

// The draw-begin event: the backdrop pinned to the view, the far tile layer at the view
// position times the parallax factors.
void StageController_DrawBegin(CInstance* self, CInstance* other, const StageControllerValues& values);
// What it does, for a stage controller of its own: the "Background" layer at the view's
// corner, the "tile_map3" tiles at the view position times the factors.
void StageController_PinBackdrop(CInstance* self, CInstance* other, double parallaxX, double parallaxY);
