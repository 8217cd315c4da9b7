// The defeat of the first phase of boss 0_0a: the shared explosion chain, big explosion (no
// achievement) and caption; at the end of its 40-step pause it bursts into twenty paper shards
// and puts the second phase in its place, unseen at first, with the arena bounds and the
// boss-rush flag it was given, and removes itself. It opens no dialogue, leaves the music
// alone and keeps the controls taken: the second phase gives them back after its entrance.
// Its title is left out in boss-rush mode and once the story has reached the second phase.
#include "game/shapes/DefeatSequence.h"

namespace
{
constexpr DefeatArena DESTROY0A_ARENA = {5152, 6368, 640};
constexpr int DESTROY0A_PAUSE_STEPS = 40;
constexpr int DESTROY0A_SHARDS = 20;
constexpr double DESTROY0A_SHARD_SCALE = 0.5;
// The story progress that the second phase's entrance sets.
constexpr int DESTROY0A_SECOND_PHASE_SEEN = 8;
constexpr const char* DESTROY0A_TITLE = "#t63";

// The pause and the hand-over: no boss-rush end here, the second phase follows in every mode.
void Destroy0aHandOver(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_interval_count) += 1;
    if (!(Game_Var(self, VAR_interval_count) >= GameValue(DESTROY0A_PAUSE_STEPS))) return;
    Game_Var(self, VAR_drop) = 1;
    const GameValue x = Game_X(self), y = Game_Y(self), depth = Game_Builtin(self, BV_depth);
    for (int i = 0; i < DESTROY0A_SHARDS; ++i)
    {
        const int32_t shard = Game_Make(self, other, x, y, depth, OBJ_nusa_hahen);
        Game_SetBuiltinOn(shard, BV_image_xscale, DESTROY0A_SHARD_SCALE);
        Game_SetBuiltinOn(shard, BV_image_yscale, DESTROY0A_SHARD_SCALE);
    }
    const int32_t second = Game_Make(self, other, x, y, depth, OBJ_QVenemy_0_1a);
    Game_SetBuiltinOn(second, BV_image_alpha, 0);
    Game_SetVarOn(second, VAR_bosslash_mode, Game_Var(self, VAR_bosslash_mode));
    Game_SetVarOn(second, VAR_x_set_left, Game_Var(self, VAR_x_set_left));
    Game_SetVarOn(second, VAR_x_set_right, Game_Var(self, VAR_x_set_right));
    Game_SetVarOn(second, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    Game_Call(self, other, FN_instance_destroy);
}
} // namespace

GAME_PRECREATE_INHERITED(QVdestroy_0_0a)

void psl_Object_QVdestroy_0_0a_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other, DESTROY0A_ARENA);
}

void psl_Object_QVdestroy_0_0a_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    Defeat_Count(self);
    if (!Game_Var(self, VAR_drop))
    {
        if (!Game_Var(self, VAR_interval))
            Defeat_Chain(self, other, DefeatBody::Position, nullptr);
        else
            Destroy0aHandOver(self, other);
    }
    const bool titleShown =
        Game_Global(VAR_notsave) != GameValue(DESTROY0A_SECOND_PHASE_SEEN) && Defeat_TitleShown(self);
    Defeat_Caption(self, other, DESTROY0A_TITLE, titleShown);
}

void psl_Object_QVdestroy_0_0a_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
