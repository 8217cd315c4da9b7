// The ending controller's cues of the normal ending's eight scenes: at fixed points of a
// scene's progress it sets the room's scenery going (by object, or only the instances whose
// creation code gave them a number), throws and rains gems, sets cubes of the wall going,
// clears the gems and the wall, and in the last scene starts the final animation and closes
// the scene sequence once that has run its course.
#include "game/objects/ending/EndingSystem.h"

namespace
{
// A scenery instance is set going by its `white_on`: it turns white and bursts into gems.
void EndingStartAll(GameObject object)
{
    Game_SetVarOn(Game_Object(object), VAR_white_on, 1);
}

// Sets going only the object's instances whose `number` is n.
void EndingStartNumbered(CInstance* self, CInstance* other, GameObject object, int n)
{
    if (!Game_Exists(self, other, object)) return;
    const int32_t target = Game_Object(object);
    for (int32_t i = 0; GameValue(i) < Game_Call(self, other, FN_instance_number, target); ++i)
    {
        const int32_t instance = Game_Target(Game_Call(self, other, FN_instance_find, target, i));
        if (Game_Call(self, other, FN_variable_instance_get, instance, "number") == GameValue(n))
            Game_SetVarOn(instance, VAR_white_on, 1);
    }
}

// A gem at the point with a random turn and kind (0 to 6); the rains' gems are half size.
enum class EndingGemSize
{
    Full,
    Half,
};

void EndingGemAt(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, int depth,
                 EndingGemSize size)
{
    const int32_t gem = Game_Make(self, other, x, y, depth, OBJ_juel_ending);
    Game_SetVarOn(gem, VAR_angle, Game_Call(self, other, FN_random_range, 0, 360));
    Game_SetVarOn(gem, VAR_juel_number,
                  Game_Call(self, other, FN_floor, Game_Call(self, other, FN_random_range, 0, 6.99)));
    if (size == EndingGemSize::Half)
    {
        Game_SetBuiltinOn(gem, BV_image_xscale, 0.5);
        Game_SetBuiltinOn(gem, BV_image_yscale, 0.5);
    }
}

// Seven gems thrown around a point: x within 32 pixels of it, y within 16 (x drawn first).
constexpr int ENDING_THROW_GEMS = 7;
void EndingThrowGems(CInstance* self, CInstance* other, int x, int y)
{
    for (int i = 0; i < ENDING_THROW_GEMS; ++i)
    {
        const GameValue gx = GameValue(x) + Game_Call(self, other, FN_random_range, -32, 32);
        const GameValue gy = GameValue(y) + Game_Call(self, other, FN_random_range, -16, 16);
        EndingGemAt(self, other, gx, gy, 0, EndingGemSize::Full);
    }
}

// A gem rain: one gem every (1 - restart) steps, its x in [left, left + span), its y around 85.
struct EndingRain
{
    int restart;
    int left;
    int span;
    int depth;
    EndingGemSize size;
};
constexpr EndingRain ENDING_RAIN_4 = {-10, 1680, 150, 1000, EndingGemSize::Half};
constexpr EndingRain ENDING_RAIN_5 = {-6, 2030, 170, 1000, EndingGemSize::Half};
constexpr EndingRain ENDING_RAIN_6 = {-6, 2240, 320, 0, EndingGemSize::Full};
constexpr int ENDING_GEM_Y = 85;

void EndingRainStep(CInstance* self, CInstance* other, const EndingRain& rain)
{
    GameValue& timer = Game_Var(self, VAR_juel_count);
    timer += 1;
    if (!(timer >= 1)) return;
    timer = rain.restart;
    const GameValue x = GameValue(rain.left) + Game_Call(self, other, FN_random_range, 0, rain.span);
    const GameValue y = GameValue(ENDING_GEM_Y) + Game_Call(self, other, FN_random_range, -16, 16);
    EndingGemAt(self, other, x, y, rain.depth, rain.size);
}

// Sets going the wall's cube at the point, if one is there.
void EndingCubeAt(CInstance* self, CInstance* other, int x, int y)
{
    const GameValue cube =
        Game_Call(self, other, FN_collision_point, x, y, Game_Object(OBJ_orrel_cube), false, false);
    if (cube != GameValue(TARGET_NOONE)) Game_SetVarOn(Game_Target(cube), VAR_cube_on, 1);
}

// One cue: at a point of the scene's progress, an object's instances are set going (all of
// them, or those of one number), gems are thrown around a point, or a cube is set going.
enum class EndingCueKind
{
    StartAll,
    StartNumbered,
    ThrowGems,
    Cube,
};
struct EndingCue
{
    int scene;
    double at;
    EndingCueKind kind;
    GameObject object;
    int number; // StartNumbered
    int x, y;   // ThrowGems, Cube
};
constexpr EndingCue All(int scene, double at, GameObject object)
{
    return {scene, at, EndingCueKind::StartAll, object, 0, 0, 0};
}
constexpr EndingCue Numbered(int scene, double at, GameObject object, int number)
{
    return {scene, at, EndingCueKind::StartNumbered, object, number, 0, 0};
}
constexpr EndingCue Gems(int scene, double at, int x, int y)
{
    return {scene, at, EndingCueKind::ThrowGems, OBJ_juel_ending, 0, x, y};
}
constexpr EndingCue Cube(int scene, double at, int x, int y)
{
    return {scene, at, EndingCueKind::Cube, OBJ_orrel_cube, 0, x, y};
}

// In the order they run within a scene's step.
constexpr EndingCue ENDING_CUES[] = {
    Numbered(1, 30, OBJ_ending_tourou_A_ob, 0),
    All(1, 60, OBJ_ending_gagoiru),
    Numbered(1, 80, OBJ_ending_tourou_A_ob, 1),
    All(2, 40, OBJ_ending_bulkan),
    All(2, 65, OBJ_ending_inoshishi),
    All(2, 90, OBJ_ending_tourou_B_ob),
    Numbered(3, 40, OBJ_ending_tourou_C_ob, 0),
    Numbered(3, 50, OBJ_ending_tourou_C_ob, 1),
    Gems(3, 70, 1386, 85),
    Gems(3, 90, 1525, 85),
    All(4, 20, OBJ_ending_haguruma),
    All(4, 80, OBJ_ending_haguruma2),
    Numbered(5, 30, OBJ_ending_book_ob, 0),
    Numbered(5, 40, OBJ_ending_book_ob, 1),
    Numbered(5, 50, OBJ_ending_book_ob, 2),
    Numbered(5, 60, OBJ_ending_book_ob, 3),
    Numbered(5, 70, OBJ_ending_book_ob, 4),
    Cube(6, 10, 2312, 174),
    Cube(6, 60, 2450, 139),
    Numbered(6, 40, OBJ_ending_yousei_A, 0),
    Numbered(6, 60, OBJ_ending_yousei_B, 0),
    Numbered(6, 70, OBJ_ending_yousei_A, 1),
    Numbered(6, 75, OBJ_ending_yousei_B, 1),
    Numbered(7, 60, OBJ_ending_bessi_ob, 0),
    Numbered(7, 90, OBJ_ending_bessi_ob, 1),
    Numbered(7, 100, OBJ_ending_bessi_ob, 2),
};

void EndingRunCue(CInstance* self, CInstance* other, const EndingCue& cue)
{
    switch (cue.kind)
    {
    case EndingCueKind::StartAll: EndingStartAll(cue.object); break;
    case EndingCueKind::StartNumbered: EndingStartNumbered(self, other, cue.object, cue.number); break;
    case EndingCueKind::ThrowGems: EndingThrowGems(self, other, cue.x, cue.y); break;
    case EndingCueKind::Cube: EndingCubeAt(self, other, cue.x, cue.y); break;
    }
}

// The cues of the scene at the progress reached.
void EndingSceneCues(CInstance* self, CInstance* other, int scene)
{
    const GameValue progress = Game_Var(self, VAR_set_x);
    for (const EndingCue& cue : ENDING_CUES)
        if (cue.scene == scene && progress == GameValue(cue.at)) EndingRunCue(self, other, cue);
}

// Scene 7 clears the wall at its start and every gem until its progress reaches 60.
constexpr double ENDING_WALL_CLEAR_AT = 1, ENDING_GEM_CLEAR_UNTIL = 60;
void EndingSceneSevenClears(CInstance* self, CInstance* other)
{
    const GameValue progress = Game_Var(self, VAR_set_x);
    if (progress == ENDING_WALL_CLEAR_AT) Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_orrel_cube));
    if (progress < ENDING_GEM_CLEAR_UNTIL) Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_juel_ending));
}

// Scene 8: the final animation runs, and the scene sequence closes once it has counted past
// its length (a room without the animation never closes it).
constexpr int ENDING_FINAL_LENGTH = 2700;
void EndingFinalScene()
{
    Game_SetVarOn(Game_Object(OBJ_ending_orrel_ob), VAR_anim_start, 1);
}
} // namespace

void EndingSystem_SceneCues(CInstance* self, CInstance* other)
{
    const GameValue scene = Game_Var(self, VAR_x_count);
    for (int n = 1; n <= 7; ++n)
    {
        if (!(scene == n)) continue;
        if (n == 4) EndingRainStep(self, other, ENDING_RAIN_4);
        if (n == 5) EndingRainStep(self, other, ENDING_RAIN_5);
        if (n == 6) EndingRainStep(self, other, ENDING_RAIN_6);
        if (n == 7) EndingSceneSevenClears(self, other);
        EndingSceneCues(self, other, n);
    }
    if (scene == 8)
    {
        EndingFinalScene();
        if (Game_FirstVarOr(OBJ_ending_orrel_ob, VAR_count, 0) > ENDING_FINAL_LENGTH)
            Game_Var(self, VAR_window_end) = 1;
    }
}
