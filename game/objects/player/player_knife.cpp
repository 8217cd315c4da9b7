// The attack button and the knives it throws: the charge and slow motion, the throw control
// with its follow-up throws and rapid-fire effect, the release that makes the knives, the
// throw animation, and the afterimage record.
#include "game/objects/player/Player.h"
#include "game/objects/player/Player_Afterimage.h"
#include "game/shapes/GameConstants.h"

#include <span>

namespace
{
// Sounds.
constexpr int SOUND_CHARGE_FULL = 81;
constexpr int SOUND_SLOW_START[] = {9, 121, 165};
constexpr int SOUND_RAPID_START = 126;
constexpr int SOUND_RAPID_REPEAT = 125;
constexpr int SOUND_STUN_KNIFE[] = {20, 53};
constexpr int SOUND_CHAINSAW = 93;
constexpr int SOUND_THROW = 76;

// The charge rises by 2 a step while the attack button is held; the first step asks for a
// throw, 90 is full, slow motion holds it at 80.
constexpr int CHARGE_STEP = 2;
constexpr int CHARGE_FULL = 90;
constexpr int CHARGE_SLOW_CAP = 80;
// Slow motion lasts this many steps at half speed; its red tint rises to 15.
constexpr int SLOW_STEPS = 180;
constexpr double SLOW_SPEED = 0.5;
constexpr int SLOW_RED_MAX = 15;
constexpr int SLOW_SHAKE = 5;
constexpr int MAP_MODE_SLOW = 2;
constexpr int MAP_MODE_NORMAL = 3;

// Throwing: its cost, its length, the follow-up window and the rapid-fire meter.
constexpr int THROW_COST = 3;
constexpr int THROW_LAST_STEP = 23;
constexpr int THROW_FOLLOW_UP_AFTER = 10;
constexpr int THROW_RELEASE_STEP = 4;
constexpr int THROW_TIME_COST = 10;
constexpr int RAPID_EFFECT_AT = 10;
constexpr int RAPID_SOUND_RESTART = -5;
constexpr int REFUSAL_SIGN = 2;
constexpr int STUN_SHAKE = 3;

// Directions of a throw.
constexpr int DIR_RIGHT = 0;
constexpr int DIR_UP = 90;
constexpr int DIR_LEFT = 180;
constexpr int DIR_DOWN = 270;
// A downward knife flies 55 degrees off straight down, towards the facing.
constexpr int DOWN_SLANT = 55;

// Animations of the throws.
constexpr int ANIM_THROW = 10;
constexpr int ANIM_THROW_DOWN = 22;
constexpr int ANIM_THROW_UP = 43;
constexpr int ANIM_AIR_THROW = 21;
constexpr int ANIM_AIR_THROW_UP[] = {44, 46};
// Ground throws by chain position: {moving, standing}.
constexpr int ANIM_GROUND_THROW[][2] = {{60, 10}, {20, 59}, {65, 61}, {22, 62}};
constexpr int ANIM_GROUND_THROW_UP[][2] = {{45, 43}, {46, 46}};

// Afterimages are recorded from this pass of the record on.
constexpr int AFTERIMAGE_FROM = 20;

// A knife slot: where its knife leaves from, as multiples of the facing and offsets.
struct KnifeSlot
{
    int dx; // times the facing
    int dy;
};
constexpr KnifeSlot SLOTS_FORWARD[] = {{32, -27}, {16, -36}, {0, -18}};
constexpr KnifeSlot SLOTS_DOWN[] = {{36, -32}, {36, 0}, {4, -4}};
constexpr KnifeSlot SLOTS_UP[] = {{16, -16}, {0, -24}};
constexpr GameVariable SLOT_FLAGS[] = {VAR_knife_00, VAR_knife_01, VAR_knife_02};

// Where the skill weapons leave from.
constexpr KnifeSlot STUN_AT_FORWARD = {32, -27};
constexpr KnifeSlot STUN_AT_UP_OR_DOWN = {4, -4};
constexpr KnifeSlot CHAINSAW_AT = {16, -24};
constexpr KnifeSlot BOUNCING_AT = {16, -32};
constexpr int SKILL_DEPTH = -10;
// Objects thrown upward are drawn behind the player.
constexpr int BEHIND_PLAYER = 10;

bool Held(CInstance* self, GameVariable button)
{
    return Game_Var(self, button).Bool();
}

// The overlay's animation restarted from its first frame.
void RestartVisionAnim(int anim)
{
    Player_SetVisionAnim(anim);
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_anim_count, 0);
}

// Whether the game ignores the player's input, or a dialogue box or the time stop holds it.
bool SlowMotionHeld(CInstance* self, CInstance* other)
{
    bool held = Game_Exists(self, other, OBJ_textbox);
    if (Game_VarOf(Game_Object(OBJ_input_task), VAR_ignore_A)) held = true;
    if (Game_Var(self, VAR_pause) == 1) held = true;
    return held;
}

void SlowMotionOff(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_slow) = 0;
    Game_Global(VAR_slow_speed) = 1;
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_flash_effect, 1);
    if (Game_Var(self, VAR_pause) != 1)
        Game_Script(psl_Script_map_sprite_change, self, other, MAP_MODE_NORMAL);
}

void SlowMotionOn(CInstance* self, CInstance* other)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    Game_Make(self, other, x, y - 32, -10, OBJ_ring_effect);
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_flash_effect, 1);
    Game_Script(psl_Script_window_shake, self, other, SLOW_SHAKE);
    Game_Var(self, VAR_slow) = 1;
    Game_Global(VAR_slow_speed) = SLOW_SPEED;
    for (int sound : SOUND_SLOW_START)
        Game_Sound(self, other, sound);
    Game_Script(psl_Script_map_sprite_change, self, other, MAP_MODE_SLOW);
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE)
        Game_Script(psl_Script_swc_pad_shake, self, other, 0, 1, 160, 320);
    if (Game_Var(self, VAR_ground_D) == 0)
    {
        const GameValue facing = Game_Var(self, VAR_player_dir);
        const GameValue depth = Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) + 10;
        const int32_t dust = Game_Make(self, other, x - facing * 32, y, depth, OBJ_sunabokori_ob);
        Game_SetBuiltinOn(dust, BV_image_xscale, -facing);
    }
}

// The direction the held buttons and the facing give a throw; down counts only in the air.
void AimThrow(CInstance* self)
{
    GameValue& dir = Game_Var(self, VAR_attack_dir);
    const GameValue facing = Game_Var(self, VAR_player_dir);
    if (Held(self, VAR_p_button_up))
        dir = DIR_UP;
    else if (Game_Var(self, VAR_ground_D) != 0 && Held(self, VAR_p_button_down))
        dir = DIR_DOWN;
    else if (facing == 1)
        dir = DIR_RIGHT;
    else if (facing == -1)
        dir = DIR_LEFT;
}

void TurnToHeldSide(CInstance* self)
{
    if (Held(self, VAR_p_button_left)) Game_Var(self, VAR_player_dir) = -1;
    if (Held(self, VAR_p_button_right)) Game_Var(self, VAR_player_dir) = 1;
}

void ClearSkills(CInstance* self)
{
    Game_Var(self, VAR_skill01) = 0;
    Game_Var(self, VAR_skill03) = 0;
    Game_Var(self, VAR_skill07) = 0;
}
bool AnySkill(CInstance* self)
{
    return Game_Var(self, VAR_skill01) || Game_Var(self, VAR_skill03) || Game_Var(self, VAR_skill07);
}

// The refusal for want of magic, and a fresh throw.
void ThrowStart(CInstance* self, CInstance* other, PlayerStep& step)
{
    if (step.throwRequest && Game_Global(VAR_mp) < THROW_COST && Game_Var(self, VAR_pause) == 0)
    {
        step.throwRequest = false;
        if (!Game_Exists(self, other, OBJ_mini_status))
        {
            const int32_t sign = Game_Make(self, other, Game_Builtin(self, BV_x),
                                           Game_Builtin(self, BV_y) - 80, -500, OBJ_mini_status);
            Game_SetVarOn(sign, VAR_set_index, REFUSAL_SIGN);
        }
    }
    if (!step.throwRequest || Game_Var(self, VAR_attack) != 0 || Game_Var(self, VAR_sliding) != 0 ||
        Game_Var(self, VAR_knife_total) <= 0 || Game_Var(self, VAR_destroy) != 0 ||
        Game_Var(self, VAR_knock_back) != 0)
        return;
    Game_Var(self, VAR_rensya) = 0;
    Game_Var(self, VAR_throw_anim) = 0;
    Game_Var(self, VAR_attack) = 1;
    RestartVisionAnim(ANIM_THROW);
    const GameValue facing = Game_Var(self, VAR_player_dir);
    if (facing == 1) Game_Var(self, VAR_attack_dir) = DIR_RIGHT;
    if (facing == -1) Game_Var(self, VAR_attack_dir) = DIR_LEFT;
    if (Game_Var(self, VAR_ground_D) != 0 && Held(self, VAR_p_button_down))
    {
        RestartVisionAnim(ANIM_THROW_DOWN);
        Game_Var(self, VAR_attack_dir) = DIR_DOWN;
    }
    if (Held(self, VAR_p_button_up))
    {
        RestartVisionAnim(ANIM_THROW_UP);
        Game_Var(self, VAR_attack_dir) = DIR_UP;
    }
}

// The throw's step counter, and its end.
void ThrowTimer(CInstance* self)
{
    if (Game_Var(self, VAR_attack) != 1) return;
    GameValue& count = Game_Var(self, VAR_attack_count_E);
    count += 1;
    if (count <= THROW_LAST_STEP) return;
    Game_Var(self, VAR_attack) = 0;
    count = 0;
    if (Game_Var(self, VAR_ground_D) == 1) Player_SetVisionAnim(ANIM_RISE);
    if (Game_Var(self, VAR_ground_D) == 2) Player_SetVisionAnim(ANIM_FALL);
    ClearSkills(self);
}

// A press late in a throw chains straight into another one.
void FollowUp(CInstance* self, PlayerStep& step)
{
    GameValue& count = Game_Var(self, VAR_attack_count_E);
    if (!(count > THROW_FOLLOW_UP_AFTER && step.throwRequest && Game_Var(self, VAR_knife_total) > 0)) return;
    Game_Var(self, VAR_rensya) += GameValue(THROW_LAST_STEP) - count;
    ClearSkills(self);
    TurnToHeldSide(self);
    Game_Var(self, VAR_throw_anim) += 1;
    count = 0;
    RestartVisionAnim(ANIM_THROW);
    AimThrow(self);
    TurnToHeldSide(self);
    if (Game_Var(self, VAR_ground_D) != 0 && Held(self, VAR_p_button_down))
    {
        RestartVisionAnim(ANIM_THROW_DOWN);
        Game_Var(self, VAR_attack_dir) = DIR_DOWN;
        ClearSkills(self);
    }
    if (Held(self, VAR_p_button_up))
    {
        RestartVisionAnim(ANIM_THROW_UP);
        Game_Var(self, VAR_attack_dir) = DIR_UP;
        ClearSkills(self);
    }
}

// The rapid-fire meter, its effect and its sounds.
void RapidFire(CInstance* self, CInstance* other)
{
    GameValue& rensya = Game_Var(self, VAR_rensya);
    if (Game_Var(self, VAR_ground_D) != 0) rensya = 0;
    if (Game_Var(self, VAR_attack_dir) == DIR_UP) rensya = 0;
    if (rensya >= RAPID_EFFECT_AT && !Game_Exists(self, other, OBJ_knife_ransya_ob))
    {
        const GameValue depth = Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) - 10;
        Game_Make(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y) - 32, depth,
                  OBJ_knife_ransya_ob);
        Game_Sound(self, other, SOUND_RAPID_START);
    }
    if (!(rensya > 0 && Game_Var(self, VAR_attack) == 1) && Game_Exists(self, other, OBJ_knife_ransya_ob))
    {
        CInstance* visited = self;
        CInstance* caller = other;
        Game_With(visited, caller, Game_Object(OBJ_knife_ransya_ob),
                  [&] { Game_Call(visited, caller, FN_instance_destroy); });
        Game_Call(self, other, FN_audio_stop_sound, SOUND_RAPID_START);
        Game_Var(self, VAR_rensya_sound) = 0;
    }
    GameValue& timer = Game_Var(self, VAR_rensya_sound);
    if (Game_Exists(self, other, OBJ_knife_ransya_ob)) timer += Game_Global(VAR_slow_speed);
    if (timer > 1)
    {
        if (Game_Var(self, VAR_attack) == 1) timer = RAPID_SOUND_RESTART;
        Game_Sound(self, other, SOUND_RAPID_REPEAT);
    }
    if (AnySkill(self)) rensya = 0;
}

// A new instance at the player's position moved by the slot (its x part times the facing).
int32_t MakeAt(CInstance* self, CInstance* other, KnifeSlot at, int depth, GameObject object)
{
    const GameValue facing = Game_Var(self, VAR_player_dir);
    return Game_Make(self, other, Game_Builtin(self, BV_x) + facing * at.dx, Game_Builtin(self, BV_y) + at.dy,
                     depth, object);
}
void PutBehindPlayer(CInstance* self, int32_t instance)
{
    Game_SetBuiltinOn(instance, BV_depth, Game_Builtin(self, BV_depth) + BEHIND_PLAYER);
}

// The knives (or the skill weapons) of a throw, the recoil of a downward throw, the
// sound and the flash.
void Release(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_count_E) != THROW_RELEASE_STEP) return;
    const bool skill = AnySkill(self);
    if (!skill && Game_Var(self, VAR_pause) == 0) Game_Global(VAR_mp) -= THROW_COST;
    AimThrow(self);

    const GameValue attackDir = Game_Var(self, VAR_attack_dir);
    const bool up = attackDir == DIR_UP;
    const bool down = attackDir == DIR_DOWN;
    const GameValue facing = Game_Var(self, VAR_player_dir);
    std::span<const KnifeSlot> slots =
        up ? std::span<const KnifeSlot>(SLOTS_UP)
           : (down ? std::span<const KnifeSlot>(SLOTS_DOWN) : std::span<const KnifeSlot>(SLOTS_FORWARD));
    int32_t knives[3] = {TARGET_NOONE, TARGET_NOONE, TARGET_NOONE};
    if (!skill)
    {
        for (size_t i = 0; i < slots.size(); ++i)
        {
            if (Game_Var(self, VAR_knife_total) > 0)
            {
                knives[i] = MakeAt(self, other, slots[i], 0, OBJ_player_bullet);
                Game_Var(self, SLOT_FLAGS[i]) = 1;
                if (up) PutBehindPlayer(self, knives[i]);
            }
            Game_Var(self, VAR_knife_total) -= 1;
        }
        Game_Var(self, VAR_time_decrease) += THROW_TIME_COST;
    }
    else
    {
        if (Game_Var(self, VAR_skill01))
        {
            const KnifeSlot at = up || down ? STUN_AT_UP_OR_DOWN : STUN_AT_FORWARD;
            knives[0] = MakeAt(self, other, at, 0, OBJ_player_bullet_stanknife);
            if (up) PutBehindPlayer(self, knives[0]);
            for (int sound : SOUND_STUN_KNIFE)
                Game_Sound(self, other, sound);
            Game_Script(psl_Script_window_shake, self, other, STUN_SHAKE);
        }
        if (Game_Var(self, VAR_skill03))
        {
            Game_Sound(self, other, SOUND_CHAINSAW);
            const int32_t chainsaw =
                MakeAt(self, other, CHAINSAW_AT, SKILL_DEPTH, OBJ_player_bullet_chainsaw);
            Game_SetVarOn(chainsaw, VAR_dir, facing);
        }
        if (Game_Var(self, VAR_skill07))
        {
            const int32_t bouncing = MakeAt(self, other, BOUNCING_AT, SKILL_DEPTH, OBJ_bounding_knife);
            const GameValue setDir = up ? GameValue(180) - facing * 20 : facing * (down ? 45 : 95);
            Game_SetVarOn(bouncing, VAR_set_dir, setDir);
        }
    }

    if (down)
    {
        const GameValue limit = Game_Var(self, VAR_up_velo_limit);
        GameValue& speed = Game_Var(self, VAR_gravity_C);
        if (limit <= 4) speed = -3;
        if (limit > 1 && limit <= 10) speed = -2.2;
        if (limit > 10 && limit <= 15) speed = -1.8;
        if (limit > 15) speed = -1.2;
        Game_Var(self, VAR_up_velo_limit) += 1;
    }

    GameValue flight = attackDir;
    if (down && facing == 1) flight = attackDir + DOWN_SLANT;
    if (down && facing == -1) flight = attackDir - DOWN_SLANT;
    for (size_t i = 0; i < 3; ++i)
    {
        if (skill ? !(i == 0 && Game_Var(self, VAR_skill01)) : !Game_Var(self, SLOT_FLAGS[i])) continue;
        Game_SetVarOn(knives[i], VAR_dir, flight);
        if (!skill) Game_SetVarOn(knives[i], VAR_velocity_X, Game_Var(self, VAR_velocity_A));
    }
    Game_Sound(self, other, SOUND_THROW);

    GameValue flashAngle = attackDir;
    KnifeSlot flashAt = {30, -20};
    if (down)
    {
        flashAt = {20, -10};
        if (facing == 1) flashAngle = 325;
        if (facing == -1) flashAngle = 215;
    }
    if (up) flashAt = {8, -48};
    const int32_t flash = MakeAt(self, other, flashAt, 0, OBJ_player_bullet_run);
    if (up)
    {
        PutBehindPlayer(self, flash);
        flashAngle = DIR_UP;
    }
    Game_SetBuiltinOn(flash, BV_image_angle, flashAngle);
    if (Game_Var(self, VAR_skill07)) Game_SetBuiltinOn(flash, BV_image_angle, DIR_UP);
}

// Shows the animation unless it shows already; a change carries the frame position over.
void ShowThrow(int anim)
{
    if (Player_VisionAnim() == anim) return;
    Player_SetVisionAnim(anim);
    Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_anim_frame_con, 1);
}

// The animation at the chain position of a table, or none past its end.
template <size_t N> int ChainAnim(const int (&table)[N][2], const GameValue& chain, bool moving)
{
    for (size_t i = 0; i < N; ++i)
        if (chain == static_cast<int>(i)) return table[i][moving ? 0 : 1];
    return -1;
}
} // namespace

// Phase 28: the attack button's charge, the throw request of its first step, the full-charge
// flash, and the release that asks for slow motion.
void Player_Charge(CInstance* self, CInstance* other, PlayerStep& step)
{
    step.throwRequest = false;
    step.slowSwitch = false;
    GameValue& charge = Game_Var(self, VAR_tame);
    const bool held = Held(self, VAR_p_button00);
    if (held) charge += CHARGE_STEP;
    // Only the first held step asks: the step that lets go of a one-step tap still finds the
    // count at 2 and asks for nothing.
    if (held && charge == CHARGE_STEP) step.throwRequest = true;
    if (charge == CHARGE_FULL)
    {
        const int32_t vision = Game_Object(OBJ_player_vision);
        Game_SetVarOn(vision, VAR_make_colors, Game_Call(self, other, FN_make_colour_rgb, 255, 0, 0));
        Game_SetVarOn(vision, VAR_outline_true, 1);
        Game_SetVarOn(vision, VAR_outline, 0);
        Game_Sound(self, other, SOUND_CHARGE_FULL);
    }
    if (held) return;
    if (charge > 0)
    {
        if (Game_Exists(self, other, OBJ_textbox)) charge = 0;
        if (Game_VarOf(Game_Object(OBJ_input_task), VAR_ignore_A)) charge = 0;
        if (Game_Var(self, VAR_pause) == 1) charge = 0;
        if (Game_Var(self, VAR_knock_back) == 1) charge = 0;
        if (Game_Var(self, VAR_landing_stop) == 1) charge = 0;
        if (charge >= CHARGE_FULL) step.slowSwitch = true;
    }
    charge = 0;
}

// Phase 29: slow motion held at a capped charge, its end (time limit, dialogue, ignored
// input, time stop), the switch either way, and its counters.
void Player_SlowMotion(CInstance* self, CInstance* other, PlayerStep& step)
{
    if (Game_Var(self, VAR_slow) == 1)
    {
        step.slowSwitch = false;
        if (Game_Var(self, VAR_tame) >= CHARGE_SLOW_CAP) Game_Var(self, VAR_tame) = CHARGE_SLOW_CAP;
        if (SlowMotionHeld(self, other)) step.slowSwitch = true;
    }
    if (Game_Var(self, VAR_slow_count) >= SLOW_STEPS)
    {
        step.slowSwitch = true;
        Game_Var(self, VAR_slow_count) = 0;
    }
    if (step.slowSwitch)
    {
        if (Game_Var(self, VAR_slow) == 1)
            SlowMotionOff(self, other);
        else
            SlowMotionOn(self, other);
    }
    GameValue& red = Game_Var(self, VAR_slow_red);
    if (Game_Var(self, VAR_slow) == 1)
    {
        Game_Var(self, VAR_slow_count) += 1;
        Game_Var(self, VAR_slowon) += 1;
        Game_Var(self, VAR_slowresume) = 0;
        if (red < SLOW_RED_MAX) red += 1;
    }
    if (Game_Var(self, VAR_slow) == 0)
    {
        Game_Var(self, VAR_slowresume) += 1;
        Game_Var(self, VAR_slowon) = 0;
        Game_Var(self, VAR_slow_count) = 0;
        if (red > 0) red -= 1;
    }
}

// Phase 30: the throw control (refusal, start, timer, follow-up, rapid fire) and the
// release in the throw's fourth step.
void Player_KnifeThrow(CInstance* self, CInstance* other, PlayerStep& step)
{
    ThrowStart(self, other, step);
    ThrowTimer(self);
    FollowUp(self, step);
    RapidFire(self, other);
    Release(self, other);
}

// Phase 34: the chain counter kept in range and the throw's animation.
void Player_ThrowAnimation(CInstance* self, CInstance*)
{
    GameValue& chain = Game_Var(self, VAR_throw_anim);
    const GameValue attackDir = Game_Var(self, VAR_attack_dir);
    const bool airborne = Game_Var(self, VAR_ground_D) != 0;
    if (airborne && attackDir != DIR_UP) chain = 0;
    if (attackDir != DIR_UP && chain > 3) chain = 0;
    if (attackDir == DIR_UP && chain > 1) chain = 0;
    if (Game_Var(self, VAR_attack) != 1) return;

    int anim = -1;
    if (!airborne)
    {
        const bool moving = Game_Var(self, VAR_velocity_A) != 0;
        anim = attackDir == DIR_UP ? ChainAnim(ANIM_GROUND_THROW_UP, chain, moving)
                                   : ChainAnim(ANIM_GROUND_THROW, chain, moving);
    }
    else if (attackDir == DIR_DOWN)
        anim = ANIM_THROW_DOWN;
    else if (attackDir == DIR_UP)
    {
        if (chain == 0) anim = ANIM_AIR_THROW_UP[0];
        if (chain == 1) anim = ANIM_AIR_THROW_UP[1];
    }
    else
        anim = ANIM_AIR_THROW;
    if (anim >= 0) ShowThrow(anim);
}

// Phase 36: counts its passes and records an afterimage from the 20th on.
void Player_AfterimageRecord(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) >= AFTERIMAGE_FROM) Player_RecordAfterimage(self, other);
}
