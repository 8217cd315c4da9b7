// The bosses' shared defeat on their own depth, histories, after-images and hover.
#include "game/shapes/BossFrame.h"

#include "game/shapes/BossStepFrame.h"
#include "game/shapes/HoverPoint.h"

namespace
{
// The history keeps elements 0 to 15.
constexpr int BOSS_HISTORY_LIMIT = 15;
constexpr int BOSS_WHITE = 16777215;
constexpr double BOSS_AFTER_ALPHAS[3] = {0.25, 0.5, 0.75};
} // namespace

void Boss_Defeat(CInstance* self, CInstance* other, const BossDefeat& defeat)
{
    // The boss's own cleanup runs before the explosion and the sequence are made, so it cannot
    // remove anything this defeat creates.
    if (defeat.clearFirst) defeat.clearFirst(self, other);
    const GameValue x = Game_X(self), y = Game_Y(self);
    Game_Make(self, other, x, y, 0, OBJ_bomb_maker);
    // The sequence takes the boss's own depth here, where Boss_MakeDefeatSequence uses the
    // player's depth plus 10.
    const int32_t sequence = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth), defeat.sequence);
    Game_SetBuiltinOn(sequence, BV_image_xscale, Game_Builtin(self, BV_image_xscale));
    if (defeat.handsArena)
        for (GameVariable arena : {VAR_x_set_left, VAR_x_set_right, VAR_y_set_bottom})
            Game_SetVarOn(sequence, arena, Game_Var(self, arena));
    Game_SetVarOn(sequence, VAR_bosslash_mode, Game_Var(self, VAR_bosslash_mode));
    // The handover above comes first because this call destroys the boss. `breaksWalls` is passed
    // explicitly since the parameter defaults to true, while a BossDefeat defaults to false.
    Boss_FinishDefeat(self, other, defeat.breaksWalls);
}

void Boss_HalfHealthMessage(CInstance* self, CInstance* other, const char* message)
{
    // The flag is set in the boss rush too, where no message opens. It is not tested here, so the
    // caller has to test it for the message to come only once.
    Game_Var(self, VAR_hp_herf_message) = 1;
    if (!Game_Var(self, VAR_bosslash_mode)) Game_Script(psl_Script_message_create, self, other, message);
}

void Boss_TellStage(CInstance* self, CInstance* other, GameObject stage, GameVariable flag)
{
    // Without the stage controller in the room, `camera_vs` stays as it was too.
    if (!Game_Exists(self, other, stage)) return;
    Game_SetVarOn(Game_Object(stage), flag, 1);
    Game_Var(self, VAR_camera_vs) = 1;
}

void Boss_RecordHistory(CInstance* self, CInstance* other, GameVariable history, const GameValue& now,
                        int last)
{
    GameValue& array = Game_Var(self, history);
    // The shift must come before the write: element 0 moves to 1 and frees its place for `now`. In
    // the other order the previous step's value would be lost. With `last` 15 the history ends at
    // element 15.
    array = Game_Script(psl_Script_array_shift, self, other, array, 0, last);
    Game_SetElement(Game_Var(self, history), 0, now);
}

void Boss_RecordAfterImages(CInstance* self, CInstance* other)
{
    // All five histories are recorded in the same call, so one age names the same past step in
    // each of them. `afterarray_yscale` is not among them; a boss that draws with `yScaled`
    // records it separately.
    const auto record = [&](GameVariable history, GameBuiltinVariable now)
    { Boss_RecordHistory(self, other, history, Game_Builtin(self, now), BOSS_HISTORY_LIMIT); };
    record(VAR_afterarray_index, BV_sprite_index);
    record(VAR_afterarray_image, BV_image_index);
    record(VAR_afterarray_x, BV_x);
    record(VAR_afterarray_y, BV_y);
    record(VAR_afterarray_xscale, BV_image_xscale);
}

void Boss_DrawAfterImages(CInstance* self, CInstance* other, const int (&ages)[3], bool yScaled)
{
    for (int i = 0; i < 3; ++i)
    {
        const int age = ages[i];
        // Only the sprite history's length is tested, and it stands for the others, which must be
        // as long. An age of 5 is drawn once the length is 6.
        if (Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_index)) <= age) continue;
        Game_Call(self, other, FN_draw_sprite_ext, Game_Element(Game_Var(self, VAR_afterarray_index), age),
                  Game_Element(Game_Var(self, VAR_afterarray_image), age),
                  Game_Element(Game_Var(self, VAR_afterarray_x), age),
                  Game_Element(Game_Var(self, VAR_afterarray_y), age),
                  Game_Element(Game_Var(self, VAR_afterarray_xscale), age),
                  yScaled ? Game_Element(Game_Var(self, VAR_afterarray_yscale), age) : GameValue(1), 0,
                  BOSS_WHITE, BOSS_AFTER_ALPHAS[i]);
    }
}

void Boss_ReleaseAfterImages(CInstance* self)
{
    // `afterarray_yscale` is not released here, so a boss that records it must release it itself.
    for (GameVariable history : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x,
                                 VAR_afterarray_y, VAR_afterarray_xscale})
        Game_Var(self, history) = 0;
}

void Boss_ReleaseTrail(CInstance* self)
{
    Game_Var(self, VAR_afterarray_x) = 0;
    Game_Var(self, VAR_afterarray_y) = 0;
}

void Boss_Hover(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    // The phase advances before the bob is read, so the body uses this step's phase. At a rate of
    // 0.5, a `move_x` of 4 moves the base point by 2.
    Game_Var(self, VAR_huwahuwa_round) += slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
    const GameValue span = Game_Var(self, VAR_huwahuwa_span);
    // The position is rebuilt from the base point each step, so the bob never accumulates. For the
    // same reason a direct change to `x` or `y` is lost at the next hover; move `temp_x` and
    // `temp_y` instead.
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + HoverPoint_BobX(self, other) * span);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_temp_y) + HoverPoint_BobY(self, other) * span);
}
