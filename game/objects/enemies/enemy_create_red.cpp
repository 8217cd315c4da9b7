// The boss rush's spawner: the boss's appearance sprite (chosen by the controller through
// `sprite_index`) rises from its bottom edge as a pulsing additive glow while a looping sound
// plays, the boss's own look fades in over it, and then the spawner makes the boss at its
// place with the boss-rush set-up (arena bounds, the boss-rush flag, the fight camera, the
// state of its entrance, its companions), raises the HUD's boss bar where the boss needs it
// and removes itself. Pause and time stop hold it; the room's end silences its sound.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int SPAWNER_SOUND = 188;
constexpr int SPAWNER_RISE_FULL = 100;
constexpr double SPAWNER_FADE_STEP = 0.05;
// The glow's alpha swings 0.75 +- 0.25 with a period of 12 steps of `rot`.
constexpr double SPAWNER_GLOW_ALPHA = 0.75;
constexpr double SPAWNER_GLOW_SWING = 0.25;
constexpr double SPAWNER_GLOW_PACE = 30;
constexpr int SPAWNER_WHITE = 16777215;
constexpr int SPAWNER_BLEND_NORMAL = 0;
constexpr int SPAWNER_BLEND_ADD = 1;
// Bosses stand just behind the player.
constexpr double SPAWNER_BEHIND_PLAYER = 10;
constexpr double SPAWNER_TWIN_DEPTH = 450;

// ---- Access -----------------------------------------------------------------------------------

void SpawnerSet(int32_t target, GameVariable var, const GameValue& value)
{
    Game_SetVarOn(target, var, value);
}
GameValue SpawnerPlayer(GameBuiltinVariable var)
{
    return Game_BuiltinOf(Game_Object(OBJ_player), var);
}
GameValue SpawnerBossDepth()
{
    return SpawnerPlayer(BV_depth) + SPAWNER_BEHIND_PLAYER;
}
void SpawnerArena(int32_t boss, double left, double right, double bottom)
{
    SpawnerSet(boss, VAR_x_set_left, left);
    SpawnerSet(boss, VAR_x_set_right, right);
    SpawnerSet(boss, VAR_y_set_bottom, bottom);
}
// The anchor at the object's first instance's position (the boss just made).
void SpawnerAnchorAtObject(int32_t boss, GameObject object)
{
    SpawnerSet(boss, VAR_temp_x, Game_BuiltinOf(Game_Object(object), BV_x));
    SpawnerSet(boss, VAR_temp_y, Game_BuiltinOf(Game_Object(object), BV_y));
}
GameValue SpawnerFilled8(CInstance* self, CInstance* other, const GameValue& v)
{
    return Game_Array(self, other, v, v, v, v, v, v, v, v);
}
void SpawnerBossBar()
{
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_boss_mode, 1);
}

// ---- The set-up of each boss ----------------------------------------------------------------------

void SpawnBoss0_08(CInstance* self, CInstance* other)
{
    const int32_t boss =
        Game_Make(self, other, Game_X(self), Game_Y(self), SpawnerBossDepth(), OBJ_QVenemy_0_08);
    SpawnerSet(boss, VAR_appearance, 1);
    SpawnerArena(boss, 1312, 2528, 672);
    SpawnerSet(boss, VAR_bosslash_mode, 1);
    SpawnerBossBar();
}

void SpawnBoss0_12(CInstance* self, CInstance* other)
{
    constexpr int CROUCH_SPRITE = 307;
    const int32_t boss =
        Game_Make(self, other, Game_X(self), Game_Y(self), SpawnerBossDepth(), OBJ_QVenemy_0_12);
    SpawnerSet(boss, VAR_appearance, 1);
    SpawnerArena(boss, 2592, 3808, 640);
    SpawnerSet(boss, VAR_bosslash_mode, 1);
    SpawnerSet(boss, VAR_camera_vs, 1);
    SpawnerAnchorAtObject(boss, OBJ_QVenemy_0_12);
    SpawnerSet(boss, VAR_appearance_stop, 1);
    const GameValue crouch = Game_VarOf(boss, VAR_sprite_down);
    SpawnerSet(boss, VAR_sprite_anim, crouch);
    Game_SetBuiltinOn(boss, BV_sprite_index, crouch);
    SpawnerSet(boss, VAR_free_move, 1);
    SpawnerSet(boss, VAR_move_dis_y, 640 - 64);
    SpawnerSet(boss, VAR_move_dis_x, SpawnerPlayer(BV_x) + 160);
    SpawnerSet(boss, VAR_move_x, 15);
    SpawnerSet(boss, VAR_move_y, 0);
    SpawnerSet(boss, VAR_afterarray_index,
               Game_Array(self, other, CROUCH_SPRITE, CROUCH_SPRITE, CROUCH_SPRITE, CROUCH_SPRITE));
    SpawnerBossBar();
}

void SpawnBoss0_28(CInstance* self, CInstance* other)
{
    const int32_t boss =
        Game_Make(self, other, Game_X(self), Game_Y(self), SpawnerBossDepth(), OBJ_QVenemy_0_28);
    // Its own entrance plays on from here: only its events from the count of 60 on happen.
    SpawnerSet(boss, VAR_appearance_count, 59);
    SpawnerArena(boss, 3872, 5088, 672);
    SpawnerSet(boss, VAR_move_dis_x, 4480);
    SpawnerSet(boss, VAR_bosslash_mode, 1);
    SpawnerSet(boss, VAR_camera_vs, 1);
    SpawnerAnchorAtObject(boss, OBJ_QVenemy_0_28);
}

void SpawnBoss0_46(CInstance* self, CInstance* other)
{
    constexpr int BODY_SPRITE = 439;
    const int32_t boss =
        Game_Make(self, other, Game_X(self), Game_Y(self), SpawnerBossDepth(), OBJ_QVenemy_0_46);
    SpawnerSet(boss, VAR_appearance, 1);
    SpawnerSet(boss, VAR_appearance_count, 15);
    SpawnerArena(boss, 5152, 6368, 672);
    SpawnerSet(boss, VAR_move_dis_x, 5760);
    SpawnerSet(boss, VAR_bosslash_mode, 1);
    SpawnerSet(boss, VAR_camera_vs, 1);
    SpawnerAnchorAtObject(boss, OBJ_QVenemy_0_46);
    SpawnerSet(boss, VAR_sprite_anim, BODY_SPRITE);
    Game_SetBuiltinOn(boss, BV_sprite_index, BODY_SPRITE);
    SpawnerSet(boss, VAR_hontai_on, 1);
    SpawnerSet(boss, VAR_hontai_visible, 1);
    SpawnerSet(boss, VAR_invincible, 1);
    // Its wisp starts past its own opening and homes on the boss.
    const int32_t bossObject = Game_Object(OBJ_QVenemy_0_46);
    const int32_t wisp = Game_Make(self, other, Game_BuiltinOf(bossObject, BV_x),
                                   Game_BuiltinOf(bossObject, BV_y), SpawnerBossDepth(), OBJ_QVenemy_0_47);
    SpawnerSet(wisp, VAR_move_start, 1);
    SpawnerSet(wisp, VAR_span_on, 0);
    SpawnerSet(wisp, VAR_hontai_back, 1);
    SpawnerSet(wisp, VAR_hontai_on, 0);
    SpawnerSet(wisp, VAR_move_count, 170);
}

// One option unit of the gun boss, made on the spawner's depth with its trail at its place.
int32_t SpawnUnit(CInstance* self, CInstance* other, int32_t boss, int side)
{
    const int32_t unit = Game_Make(self, other, Game_BuiltinOf(boss, BV_x), Game_BuiltinOf(boss, BV_y),
                                   Game_Builtin(self, BV_depth), OBJ_tesvi_bit_ob);
    SpawnerSet(unit, VAR_set_dir, side);
    SpawnerSet(unit, VAR_afterarray_x, SpawnerFilled8(self, other, Game_BuiltinOf(unit, BV_x)));
    SpawnerSet(unit, VAR_afterarray_y, SpawnerFilled8(self, other, Game_BuiltinOf(unit, BV_y)));
    return unit;
}

void SpawnBoss0_60(CInstance* self, CInstance* other)
{
    const int32_t boss =
        Game_Make(self, other, Game_X(self), Game_Y(self), SpawnerBossDepth(), OBJ_QVenemy_0_60);
    SpawnerArena(boss, 6432, 7648, 672);
    SpawnerSet(boss, VAR_afterarray_x, SpawnerFilled8(self, other, Game_BuiltinOf(boss, BV_x)));
    SpawnerSet(boss, VAR_afterarray_y, SpawnerFilled8(self, other, Game_BuiltinOf(boss, BV_y)));
    SpawnerSet(boss, VAR_huwahuwa_mode, 1);
    SpawnerSet(boss, VAR_move_dis_x, SpawnerPlayer(BV_x) + 320);
    SpawnerSet(boss, VAR_move_dis_y, 672 - 128);
    SpawnerSet(boss, VAR_camera_vs, 1);
    SpawnerSet(boss, VAR_right_bit, SpawnUnit(self, other, boss, 0));
    SpawnerSet(boss, VAR_left_bit, SpawnUnit(self, other, boss, 1));
    SpawnerSet(boss, VAR_appearance, 0);
    SpawnerSet(boss, VAR_attack_number, 1);
    SpawnerSet(boss, VAR_attack_interval, 200);
    SpawnerSet(boss, VAR_appearance_count, 1000);
    SpawnerSet(boss, VAR_first_gravity, 90);
    SpawnerSet(boss, VAR_bosslash_mode, 1);
    SpawnerBossBar();
}

void SpawnBoss0_70(CInstance* self, CInstance* other)
{
    const int32_t boss =
        Game_Make(self, other, Game_X(self), Game_Y(self), SPAWNER_TWIN_DEPTH, OBJ_QVenemy_0_70);
    SpawnerArena(boss, 6432, 7648, 672);
    SpawnerSet(boss, VAR_move_dis_y, 672 - 200);
    SpawnerSet(boss, VAR_appearance, 1);
    SpawnerSet(boss, VAR_appearance_count, 50);
    SpawnerSet(boss, VAR_bosslash_mode, 1);
    SpawnerSet(boss, VAR_invincible, 1);
}

void SpawnBoss0_0a(CInstance* self, CInstance* other)
{
    const int32_t boss =
        Game_Make(self, other, Game_X(self), Game_Y(self), SpawnerBossDepth(), OBJ_QVenemy_0_0a);
    SpawnerArena(boss, 7712, 8928, 640);
    SpawnerSet(boss, VAR_bosslash_mode, 1);
    SpawnerSet(boss, VAR_camera_vs, 1);
    SpawnerBossBar();
}

struct SpawnRow
{
    int sprite;
    void (*spawn)(CInstance* self, CInstance* other);
};
constexpr SpawnRow SPAWN_ROWS[] = {
    {648, SpawnBoss0_08}, {649, SpawnBoss0_12}, {650, SpawnBoss0_28}, {651, SpawnBoss0_46},
    {652, SpawnBoss0_60}, {653, SpawnBoss0_70}, {654, SpawnBoss0_0a},
};
} // namespace

void psl_Object_enemy_create_red_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_alpha) = 0;
    Game_Var(self, VAR_rot) = 0;
}

void psl_Object_enemy_create_red_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other).Bool()) return;
    if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    GameValue& count = Game_Var(self, VAR_count);
    if (count < GameValue(SPAWNER_RISE_FULL))
    {
        if (count == GameValue(0))
            Game_Call(self, other, FN_audio_play_sound, SPAWNER_SOUND, GAME_SOUND_PRIORITY, true);
        count += Game_Global(VAR_slow_speed);
        if (count == GameValue(SPAWNER_RISE_FULL)) Game_Call(self, other, FN_audio_stop_sound, SPAWNER_SOUND);
    }
    else if (Game_Var(self, VAR_alpha) < GameValue(1))
        Game_Var(self, VAR_alpha) += SPAWNER_FADE_STEP;
    else
    {
        const GameValue sprite = Game_Builtin(self, BV_sprite_index);
        for (const SpawnRow& row : SPAWN_ROWS)
            if (sprite == GameValue(row.sprite))
            {
                row.spawn(self, other);
                break;
            }
        Game_Call(self, other, FN_instance_destroy);
    }
    Game_Var(self, VAR_rot) += Game_Global(VAR_slow_speed);
}

void psl_Object_enemy_create_red_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_audio_stop_sound, SPAWNER_SOUND);
}

void psl_Object_enemy_create_red_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue sprite = Game_Builtin(self, BV_sprite_index);
    const GameValue width = Game_Builtin(self, BV_sprite_width);
    const GameValue height = Game_Builtin(self, BV_sprite_height);
    // The revealed rows: the glow is cut from the frame's bottom edge, h rows tall, each row
    // where it lies when the sprite is centred on the spawner.
    const GameValue h = height / 100 * Game_Var(self, VAR_count);
    const GameValue glow =
        GameValue(SPAWNER_GLOW_ALPHA) +
        GameValue(SPAWNER_GLOW_SWING) *
            Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_rot) * SPAWNER_GLOW_PACE);
    Game_Call(self, other, FN_gpu_set_blendmode, SPAWNER_BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_part_ext, sprite, 0, 0, height - h, width, height,
              Game_X(self) - width / 2, Game_Y(self) + height / 2 - h, 1, 1, SPAWNER_WHITE, glow);
    Game_Call(self, other, FN_gpu_set_blendmode, SPAWNER_BLEND_NORMAL);
    Game_Call(self, other, FN_draw_sprite_ext, sprite, 1, Game_X(self), Game_Y(self), 1, 1, 0, SPAWNER_WHITE,
              Game_Var(self, VAR_alpha));
}

GAME_PRECREATE_INHERITED(enemy_create_red)
