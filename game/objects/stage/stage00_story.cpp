// Stage 00's story blocks in their order, and the blocks of this file: the step count, the
// opening (mist, fade, the player's landing and the first message), the opening dialogue with
// the area title, the conversation with the stage character, the three save-point scenes (one
// routine over a table) and the shop visits. A scene locks the input, asks for its music, shows its
// messages and writes its progress entry so that it never plays again.
#include <span>

#include "game/objects/stage/Stage00Story.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// ---- The opening ------------------------------------------------------------------------------

constexpr int STAGE00_OPENING_SEEN = 202; // the opening's first message has opened
constexpr int STAGE00_EX_ITEM = 84;       // the item extra mode starts with
constexpr double STAGE00_EX_SKILL_TOTAL = 7;

// The mist layers of the opening: depth, speed and timer, made in this order.
struct Stage00Mist
{
    double depth;
    double speed;
    double timer;
};
constexpr Stage00Mist STAGE00_MISTS[] = {
    {-600, 1, 50}, {0, 1, 60}, {200, 0.8, 100}, {600, 0.6, 140}, {700, 0.4, 180}, {800, 0.2, 220},
};

constexpr double STAGE00_FADE_FROM = 20;   // the black overlay fades after this step
constexpr double STAGE00_FADE_RATE = 0.25; // percent a step
constexpr double STAGE00_LANDING_AT = 320; // the player comes into view
constexpr double STAGE00_FIRST_MESSAGE = 450;
constexpr double STAGE00_SEEN_MUSIC_AT = 10; // a seen opening: the stage music on this step
constexpr double STAGE00_LANDING_ANIM = 54;
constexpr double STAGE00_DUST_DX = 32;
constexpr double STAGE00_DUST_DEPTH = 500;
constexpr double STAGE00_RING_DY = -24;
constexpr int STAGE00_LANDING_SOUNDS[] = {22, 23, 8};
constexpr double STAGE00_LANDING_SHAKE = 10;

// The line of the opening dialogue while which the music fades out.
constexpr StoryPhrases STAGE00_SIGH = {"やれやれ", "Sigh", "哎呀哎呀", "이런……", "Pff...*Je sens", "Herrje."};
// The area title after the opening dialogue: centred in the view, low.
constexpr double STAGE00_TITLE_DX = 320;
constexpr double STAGE00_TITLE_DY = 300;
constexpr double STAGE00_TITLE_DEPTH = -1000;
constexpr int STAGE00_TITLE_LEN = 30;
constexpr int STAGE00_TITLE_TIMER = 180;

// ---- The conversation and the save points -----------------------------------------------------

// The conversation has started; it starts once the character stands left of the player's x + 128.
constexpr int STAGE00_MET = 200;
constexpr double STAGE00_MEETING_REACH = 128;

// A save-point scene: where it plays, what marks it seen, its flags, and what it does.
struct Stage00SavePointScene
{
    int column, row;      // the player's map cell
    int entry;            // progress entry set at the start
    GameVariable running; // the scene runs
    GameVariable counter; // its step count
    bool endsTimeStop;    // a time stop on the point ends as the player enters it
    const char* music;    // asked for at the start
    bool characterSaves;  // the stage character is told the game was saved
    const char* message;  // shown when the count reaches `messageAt`
    int messageAt;
    GameObject goneAtEnd; // every instance goes at the end (GAME_OBJECT_COUNT: nothing)
};
constexpr Stage00SavePointScene STAGE00_SAVE_A = {
    6, 13, 205, VAR_ivent_bool04a, VAR_ivent_bool04b, false, "ivent04", true, "#s02", 60, GAME_OBJECT_COUNT,
};
constexpr Stage00SavePointScene STAGE00_SAVE_B = {
    9, 14, 206, VAR_ivent_bool05a, VAR_ivent_bool05b, true, "ivent03", false, "#s03", 30, OBJ_mark01,
};
constexpr Stage00SavePointScene STAGE00_SAVE_C = {
    16, 13, 212, VAR_ivent_bool07a, VAR_ivent_bool07b, true, "ivent03", false, "#s16", 60, GAME_OBJECT_COUNT,
};
constexpr double STAGE00_SAVE_REACH = 128; // the point looked for around the player
constexpr double STAGE00_SAVE_ABOVE = 32;  // the circle's centre above the player's feet
constexpr double STAGE00_SAVE_HALF = 16;   // the point's column where a time stop ends
constexpr double STAGE00_SAVE_TALL = 96;
constexpr int STAGE00_SAVE_SOUND = 120;
constexpr double STAGE00_SAVE_MIN_STEPS = 30; // a scene ends no earlier than this

// ---- The shop ---------------------------------------------------------------------------------

constexpr int STAGE00_SHOP_OPENS = 206;   // save-point scene B has started: the shop can open
constexpr int STAGE00_SHOP_GREETED = 211; // its first message has ended
constexpr int STAGE00_SHOP_COLUMN = 6, STAGE00_SHOP_ROW = 11;
constexpr double STAGE00_SHOP_SIDE = 4240;  // the shop opens left of this
constexpr double STAGE00_SHOP_LEAVE = 4304; // the player walks right past this afterwards

// ---- Block 2: the opening ---------------------------------------------------------------------

// Extra mode starts with every skill and the first extra item.
void Stage00ExtraMode(CInstance* self, CInstance* other)
{
    Game_Global(VAR_skill) = Game_Array(self, other, 2, 3, 4, 1, 5, 6, 7);
    Game_Global(VAR_skill_total) = STAGE00_EX_SKILL_TOTAL;
    Game_Script(psl_Script_ach_send, self, other, "morvane_13");
    Game_SetElement(Game_Global(VAR_save_temp), STAGE00_EX_ITEM,
                    Game_Call(self, other, FN_string, STAGE00_EX_ITEM));
}

// The player lands: shown again, two dust clouds, a flash, three sounds, a ring and a shake.
void Stage00Landing(CInstance* self, CInstance* other)
{
    const int32_t vision = Game_Object(OBJ_player_vision);
    Game_SetBuiltinOn(vision, BV_image_alpha, 1);
    Game_SetVarOn(vision, VAR_sprite_anim, STAGE00_LANDING_ANIM);
    const GameValue x = Player_X();
    const GameValue y = Player_Y();
    for (const double side : {1.0, -1.0})
    {
        const int32_t dust =
            Game_Make(self, other, x + STAGE00_DUST_DX * side, y, STAGE00_DUST_DEPTH, OBJ_sunabokori_ob);
        Game_SetBuiltinOn(dust, BV_image_xscale, side);
    }
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_flash_effect, 1);
    for (const int sound : STAGE00_LANDING_SOUNDS)
        Game_Sound(self, other, sound);
    Game_Make(self, other, x, y + STAGE00_RING_DY, 0, OBJ_ring_effect);
    StoryScene_Music("ivent01");
    Game_Script(psl_Script_window_shake, self, other, STAGE00_LANDING_SHAKE);
}

void Stage00Opening(CInstance* self, CInstance* other)
{
    const GameValue count = Game_Var(self, VAR_room_count);
    if (StageController_Flag(STAGE00_OPENING_SEEN))
    {
        if (count == GameValue(1)) Game_Var(self, VAR_blackcount) = 0;
        if (count == GameValue(STAGE00_SEEN_MUSIC_AT)) StoryScene_Music("bgm00");
        return;
    }
    if (count == GameValue(1))
    {
        if (Game_Global(VAR_ex_mode) == GameValue(1)) Stage00ExtraMode(self, other);
        for (const Stage00Mist& mist : STAGE00_MISTS)
        {
            const int32_t made =
                Game_Make(self, other, Game_X(self), Game_Y(self), mist.depth, OBJ_stage00_ivent_mist);
            Game_SetVarOn(made, VAR_set_speed, mist.speed);
            Game_SetVarOn(made, VAR_timer, mist.timer);
        }
        StoryScene_Lock(true);
        StoryScene_Music("ivent00");
        Game_SetBuiltinOn(Game_Object(OBJ_player_vision), BV_image_alpha, 0);
    }
    GameValue& black = Game_Var(self, VAR_blackcount);
    if (count > GameValue(STAGE00_FADE_FROM) && black > GameValue(0)) black -= STAGE00_FADE_RATE;
    if (count == GameValue(STAGE00_LANDING_AT)) Stage00Landing(self, other);
    if (count == GameValue(STAGE00_FIRST_MESSAGE))
    {
        StoryScene_Message(self, other, "#s00");
        StageController_SetFlag(STAGE00_OPENING_SEEN);
        Game_Var(self, VAR_ivent_bool00) = 1;
    }
}

// ---- Block 3: the opening dialogue and the area title -----------------------------------------

void Stage00OpeningDialogue(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_ivent_bool00)) return;
    if (StoryScene_LineFound(self, other, STAGE00_SIGH, "#s00")) StoryScene_Music("1");
    if (!StoryScene_Ended(self, other, "#s00")) return;
    Game_Var(self, VAR_ivent_bool00) = 0;
    StoryScene_Music("bgm00");
    StoryScene_Lock(false);
    const SplitFlapStageTitle& title = SPLIT_FLAP_STAGE_TITLES[0];
    SplitFlap_Make(self, other, StoryScene_Read(OBJ_gauge, VAR_xx) + STAGE00_TITLE_DX,
                   StoryScene_Read(OBJ_gauge, VAR_yy) + STAGE00_TITLE_DY, STAGE00_TITLE_DEPTH,
                   OBJ_patapata_anim_j, Game_Global(VAR_steam_china) ? title.chinese : title.japanese,
                   STAGE00_TITLE_LEN, STAGE00_TITLE_TIMER);
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_audio_name_true, 1);
    Game_Script(psl_Script_ach_send, self, other, "morvane_01");
}

// ---- Block 5: the conversation with the stage character ---------------------------------------

void Stage00Meeting(CInstance* self, CInstance* other)
{
    const int32_t character = Game_Object(OBJ_bessim_ob);
    if (!StageController_Flag(STAGE00_MET) && !Game_VarOf(character, VAR_kaiwa_on).Bool() &&
        Game_BuiltinOf(character, BV_x) < Player_X() + STAGE00_MEETING_REACH)
    {
        Game_SetVarOn(character, VAR_kaiwa_on, 1);
        StoryScene_Message(self, other, "#s04");
        StageController_SetFlag(STAGE00_MET);
        StoryScene_Music("ivent04");
    }
    if (StoryScene_Ended(self, other, "#s04"))
    {
        StoryScene_Music("bgm00");
        StoryScene_DestroyAll(self, other, OBJ_mark00);
    }
}

// ---- Blocks 6, 8 and 14: the save-point scenes ------------------------------------------------

// The save point around the player (noone when none meets the circle).
GameValue Stage00SavePointNear(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_collision_circle, Player_X(),
                     Player_Y() - STAGE00_SAVE_ABOVE, STAGE00_SAVE_REACH, Game_Object(OBJ_save_object),
                     false, true);
}

void Stage00SavePoint(CInstance* self, CInstance* other, const Stage00SavePointScene& scene)
{
    if (StoryScene_InCell(scene.column, scene.row) && !StageController_Flag(scene.entry) &&
        Game_Exists(self, other, OBJ_save_object))
    {
        const GameValue point = Stage00SavePointNear(self, other);
        if (point != GameValue(TARGET_NOONE))
        {
            const int32_t id = point.Int();
            if (scene.endsTimeStop)
            {
                const GameValue px = Game_BuiltinOf(id, BV_x), py = Game_BuiltinOf(id, BV_y);
                const int32_t player = Game_Object(OBJ_player);
                if (Game_Call(self, other, FN_collision_rectangle, px - STAGE00_SAVE_HALF,
                              py - STAGE00_SAVE_TALL, px + STAGE00_SAVE_HALF, py, player, true,
                              true) != GameValue(TARGET_NOONE) &&
                    Game_VarOf(player, VAR_pause).Bool())
                    Game_SetVarOn(player, VAR_out_world_resume, 1);
            }
            if (Game_VarOf(id, VAR_save_count) == GameValue(1))
            {
                Game_Var(self, scene.running) = 1;
                StoryScene_Lock(true);
                StageController_SetFlag(scene.entry);
                Game_Sound(self, other, STAGE00_SAVE_SOUND);
                StoryScene_Music(scene.music);
                if (scene.characterSaves) Game_SetVarOn(Game_Object(OBJ_bessim_ob), VAR_save, 1);
            }
        }
    }
    if (!Game_Var(self, scene.running)) return;
    // The point cannot save while the scene runs.
    const GameValue point = Stage00SavePointNear(self, other);
    if (point != GameValue(TARGET_NOONE)) Game_SetVarOn(point.Int(), VAR_save_count, 0);
    GameValue& counter = Game_Var(self, scene.counter);
    counter += 1;
    if (counter == GameValue(scene.messageAt)) StoryScene_Message(self, other, scene.message);
    if (counter > GameValue(STAGE00_SAVE_MIN_STEPS) && StoryScene_Ended(self, other, scene.message))
    {
        counter = 0;
        Game_Var(self, scene.running) = 0;
        StoryScene_Lock(false);
        StoryScene_Music("bgm00");
        if (scene.goneAtEnd != GAME_OBJECT_COUNT) StoryScene_DestroyAll(self, other, scene.goneAtEnd);
    }
}

// ---- Block 13: the shop visits ----------------------------------------------------------------

void Stage00Shop(CInstance* self, CInstance* other)
{
    const int32_t input = Game_Object(OBJ_input_task);
    if (Game_Var(self, VAR_ivent_bool06) && !Game_Exists(self, other, OBJ_purchase))
    {
        // The shop was closed: the player walks right, out of the shop's reach.
        if (Player_X() <= GameValue(STAGE00_SHOP_LEAVE))
        {
            Game_SetVarOn(input, VAR_v_button_right, 1);
            StoryScene_Music("1");
        }
        if (Player_X() > GameValue(STAGE00_SHOP_LEAVE))
        {
            StoryScene_Lock(false);
            Game_SetVarOn(input, VAR_v_button_right, 0);
            Game_Var(self, VAR_ivent_bool06) = 0;
            StoryScene_Music("bgm00");
        }
    }
    else if (!Game_Var(self, VAR_ivent_bool06) && StoryScene_InCell(STAGE00_SHOP_COLUMN, STAGE00_SHOP_ROW) &&
             StageController_Flag(STAGE00_SHOP_OPENS) &&
             Player_X() < GameValue(STAGE00_SHOP_SIDE))
    {
        if (!StageController_Flag(STAGE00_SHOP_GREETED))
        {
            StoryScene_Message(self, other, "#s13");
            StoryScene_Music("ivent03");
        }
        else
        {
            Game_Make(self, other, 0, 0, 0, OBJ_purchase);
            Game_Var(self, VAR_ivent_bool06) = 1;
            StoryScene_Lock(true);
            StoryScene_Music("ivent03");
        }
    }
    if (StoryScene_Ended(self, other, "#s13")) StageController_SetFlag(STAGE00_SHOP_GREETED);
}
} // namespace

void Stage00_Story(CInstance* self, CInstance* other)
{
    // The controller's own step count, paused steps not counted: the first step sees 1.
    Game_Var(self, VAR_room_count) += 1;
    Stage00Opening(self, other);
    Stage00OpeningDialogue(self, other);
    Stage00_StoryFlight(self, other);
    Stage00Meeting(self, other);
    Stage00SavePoint(self, other, STAGE00_SAVE_A);
    Stage00_StoryWorkshop(self, other);
    Stage00SavePoint(self, other, STAGE00_SAVE_B);
    Stage00_StoryBoss(self, other);
    Stage00Shop(self, other);
    Stage00SavePoint(self, other, STAGE00_SAVE_C);
    Stage00_StoryLate(self, other);
}
