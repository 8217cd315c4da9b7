// The defeat of boss 0_70, the second fight of the stage-4 arena: the shared explosion chain
// and big explosion (in boss-rush mode the object goes in that step, sending the fight's
// achievement), then a 100-step pause with two more blasts, at whose end the achievement is
// sent and the arena's fight scenery and the first defeat's flames are stopped. The body then
// lies on the floor 256 pixels from the player, on her side towards the arena's middle,
// facing her, under a full-view cover that fades out; after 400 rest steps its dialogue opens
// under the event track. The stage-4 controller carries the story on and, when it sets
// `white_out`, the view fades to white and then to black; the controller leaves the room once
// `white_count` has reached 500. The object never closes the fight: it ends with its room.
#include "game/shapes/DefeatSequence.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr DefeatArena DESTROY70_ARENA = {672, 1888, 672};
constexpr const char* DESTROY70_TITLE = "#t51";
constexpr const char* DESTROY70_MESSAGE = "#s52";
constexpr const char* DESTROY70_ACHIEVEMENT = "morvane_08";
constexpr const char* DESTROY70_EVENT_TRACK = "ivent05";
constexpr double DESTROY70_HOP = -4;
// The rest: on the floor line, 256 pixels from the player; the dialogue on rest step 400.
constexpr int DESTROY70_LYING = 558;
constexpr double DESTROY70_ABOVE_FLOOR = 32, DESTROY70_BESIDE = 256;
constexpr int DESTROY70_TALK_STEP = 400;
// The white-out: white over 200 steps, then black over 200 more from step 300.
constexpr double DESTROY70_WHITE_RATE = 0.005, DESTROY70_BLACK_FROM = 300, DESTROY70_BLACK_RATE = 0.005;
constexpr int DESTROY70_BLACK = 0, DESTROY70_WHITE = 16777215;

const GameStartValue DESTROY70_START_VALUES[] = {
    {VAR_ivent00, 0},   {VAR_ivent01, 0},     {VAR_ivent02, 0},      {VAR_bat_count, 0},
    {VAR_white_out, 0}, {VAR_white_count, 0}, {VAR_not_fighting, 0},
};

// The end of the pause: the rest begins, the fight's scenery stops and the achievement is sent.
void Destroy70PauseEnd(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_drop) = 1;
    Game_Var(self, VAR_gravity_C) = DESTROY70_HOP;
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Script(psl_Script_enemy_direction, self, other);
    for (GameObject scenery : {OBJ_stone_gyokuza_ob, OBJ_stone_ob, OBJ_boss_cloud_ob})
        if (Game_Exists(self, other, scenery)) Game_SetVarOn(Game_Object(scenery), VAR_stop, 1);
    if (Game_Exists(self, other, OBJ_QVdestroy_0_60))
        Game_SetVarOn(Game_Object(OBJ_QVdestroy_0_60), VAR_fire_off, 1);
    Game_Script(psl_Script_ach_send, self, other, DESTROY70_ACHIEVEMENT);
}

// One rest step: on the floor beside the player, both facing each other.
void Destroy70Rest(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_y_set_bottom) - DESTROY70_ABOVE_FLOOR);
    Game_Var(self, VAR_landing_count) += 1;
    Game_SetBuiltin(self, BV_sprite_index, DESTROY70_LYING);
    const GameValue middle = (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / 2;
    const GameValue px = Player_X();
    const bool leftOfMiddle = px < middle;
    Game_SetBuiltin(self, BV_x, leftOfMiddle ? px + DESTROY70_BESIDE : px - DESTROY70_BESIDE);
    Game_SetBuiltin(self, BV_image_xscale, leftOfMiddle ? 1 : -1);
    Defeat_TurnPlayer(self);
    if (Game_Var(self, VAR_landing_count) != GameValue(DESTROY70_TALK_STEP)) return;
    Game_Script(psl_Script_message_create, self, other, DESTROY70_MESSAGE);
    Game_Global(VAR_music_play) = DESTROY70_EVENT_TRACK;
    Defeat_TurnPlayer(self);
}
} // namespace

GAME_PRECREATE_INHERITED(QVdestroy_0_70)

void psl_Object_QVdestroy_0_70_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other, DESTROY70_ARENA, DESTROY70_START_VALUES);
}

void psl_Object_QVdestroy_0_70_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    Defeat_Count(self);
    if (Game_Var(self, VAR_drop))
        Destroy70Rest(self, other);
    else if (Game_Var(self, VAR_interval))
    {
        if (Defeat_LongPause(self, other)) Destroy70PauseEnd(self, other);
    }
    else
    {
        // In boss-rush mode the big explosion is the object's end and sends the achievement.
        if (Defeat_ChainEnding(self) && Game_Var(self, VAR_bosslash_mode))
        {
            Game_Call(self, other, FN_instance_destroy);
            Game_Script(psl_Script_ach_send, self, other, DESTROY70_ACHIEVEMENT);
        }
        Defeat_Chain(self, other, DefeatBody::Position, nullptr);
    }
    Defeat_Caption(self, other, DESTROY70_TITLE, Defeat_TitleShown(self));
    Defeat_MusicFade(self);
    Defeat_KeepInside(self);
    if (Game_Var(self, VAR_white_out)) Game_Var(self, VAR_white_count) += 1;
}

void psl_Object_QVdestroy_0_70_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}

void psl_Object_QVdestroy_0_70_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_Var(self, VAR_bosslash_mode)) Defeat_DrawRestCover(self, other);
    const GameValue white = Game_Var(self, VAR_white_count);
    if (white > GameValue(0)) Defeat_DrawView(self, other, Defeat_Alpha(white * DESTROY70_WHITE_RATE));
    if (!(white > GameValue(DESTROY70_BLACK_FROM))) return;
    Game_Call(self, other, FN_draw_set_colour, DESTROY70_BLACK);
    Defeat_DrawView(self, other, Defeat_Alpha((white - DESTROY70_BLACK_FROM) * DESTROY70_BLACK_RATE));
    Game_Call(self, other, FN_draw_set_colour, DESTROY70_WHITE);
}
