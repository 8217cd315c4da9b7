// The defeat of boss 0_1a, the second phase of the stage-5 fight: the shared explosion chain
// and big explosion (no achievement there), the music faded at step 20 in every mode, then a
// 100-step pause with two more blasts that ends with the fight's achievement (and, in
// boss-rush mode, with the object). The body then lies on the arena floor: for its first 399
// rest steps the player is held at the arena's middle facing right, with the body 148 pixels to
// her right and the camera on the middle, under a full-view cover that fades out; on the 400th
// its dialogue opens under the event track. When the stage-5 controller sets `back_on` the body
// rises out of the view, faster and faster, and nothing else of the sequence runs any more;
// the object ends with its room.
#include "game/shapes/DefeatSequence.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr DefeatArena DESTROY1A_ARENA = {672, 1888, 672};
constexpr const char* DESTROY1A_TITLE = "#t65";
constexpr const char* DESTROY1A_MESSAGE = "#s66";
constexpr const char* DESTROY1A_ACHIEVEMENT = "morvane_09";
constexpr const char* DESTROY1A_EVENT_TRACK = "ivent05";
constexpr int DESTROY1A_MUSIC_STEP = 20;
// The rest: on the floor line, 148 pixels right of the held player; the dialogue on step 400.
constexpr int DESTROY1A_LYING = 607;
constexpr double DESTROY1A_BESIDE = 148;
constexpr int DESTROY1A_TALK_STEP = 400;
// The rise: 0.05 pixels a step faster each step, up to 8.
constexpr int DESTROY1A_RISING = 596;
constexpr double DESTROY1A_RISE_GAIN = 0.05, DESTROY1A_RISE_MAX = 8;

const GameStartValue DESTROY1A_START_VALUES[] = {
    {VAR_ivent00, 0},   {VAR_ivent01, 0},      {VAR_ivent02, 0},
    {VAR_bat_count, 0}, {VAR_not_fighting, 0}, {VAR_back_on, 0},
};

// The end of the pause: the rest begins and the achievement is sent.
void Destroy1aPauseEnd(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_bosslash_mode)) Game_Call(self, other, FN_instance_destroy);
    Game_Var(self, VAR_drop) = 1;
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Script(psl_Script_enemy_direction, self, other);
    Game_Script(psl_Script_ach_send, self, other, DESTROY1A_ACHIEVEMENT);
}

// One rest step: on the floor; until the dialogue the player and the camera are held at the
// arena's middle with the body on her right.
void Destroy1aRest(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_y_set_bottom));
    Game_Var(self, VAR_landing_count) += 1;
    Game_SetBuiltin(self, BV_sprite_index, DESTROY1A_LYING);
    const GameValue rested = Game_Var(self, VAR_landing_count);
    if (rested < GameValue(DESTROY1A_TALK_STEP))
    {
        const GameValue middle = (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / 2;
        const int32_t player = Game_Object(OBJ_player);
        Game_SetBuiltinOn(player, BV_x, middle);
        Game_SetBuiltin(self, BV_x, Player_X() + DESTROY1A_BESIDE);
        Game_SetVarOn(player, VAR_player_dir, 1);
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, middle);
    }
    if (rested != GameValue(DESTROY1A_TALK_STEP)) return;
    Game_Script(psl_Script_message_create, self, other, DESTROY1A_MESSAGE);
    Game_Global(VAR_music_play) = DESTROY1A_EVENT_TRACK;
    Defeat_TurnPlayer(self);
}
} // namespace

GAME_PRECREATE_INHERITED(QVdestroy_0_1a)

void psl_Object_QVdestroy_0_1a_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other, DESTROY1A_ARENA, DESTROY1A_START_VALUES);
}

void psl_Object_QVdestroy_0_1a_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    if (Game_Var(self, VAR_back_on))
    {
        GameValue& speed = Game_Var(self, VAR_gravity_C);
        if (speed < GameValue(DESTROY1A_RISE_MAX)) speed += DESTROY1A_RISE_GAIN;
        Game_SetBuiltin(self, BV_y, Game_Y(self) - speed);
        Game_SetBuiltin(self, BV_sprite_index, DESTROY1A_RISING);
        return;
    }
    Defeat_Count(self);
    if (Game_Var(self, VAR_drop))
        Destroy1aRest(self, other);
    else if (Game_Var(self, VAR_interval))
    {
        if (Defeat_LongPause(self, other)) Destroy1aPauseEnd(self, other);
    }
    else
        Defeat_Chain(self, other, DefeatBody::Position, nullptr);
    Defeat_Caption(self, other, DESTROY1A_TITLE, Defeat_TitleShown(self));
    // Unlike the shared fade, this one also runs in boss-rush mode.
    if (Defeat_StepIs(self, DESTROY1A_MUSIC_STEP)) Game_Global(VAR_music_play) = "0";
    Defeat_KeepInside(self);
}

void psl_Object_QVdestroy_0_1a_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}

void psl_Object_QVdestroy_0_1a_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_DrawRestCover(self, other);
}
