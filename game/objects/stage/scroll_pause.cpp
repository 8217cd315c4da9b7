// The pause screen's part of the pause-map object's step: it opens and closes the screen over
// ten steps while the input object pauses the game, keeps the menu caption under the screen,
// runs the counters the draw event animates with, and runs the three-entry pause menu with its
// options sequence and its quit confirmation.
#include "game/objects/stage/Scroll.h"
#include "game/shapes/SplitFlap.h"

namespace
{
// The screen opens over this many steps; the menu takes input only when fully open.
constexpr int PAUSE_OPEN = 10;
// The status panel's phase climbs to this (in degrees) once the screen is open.
constexpr int PANEL_PHASE_END = 90;
constexpr int PANEL_PHASE_STEP = 9;
// The chains slide in from this offset.
constexpr int CHAIN_SLIDE_START = 20;
constexpr int CHAIN_STEP = 9;
constexpr int CHAIN_LOOP = 18;
// The caption rises by this many pixels per opening step, from below the view's bottom.
constexpr int CAPTION_RISE = 8;
constexpr int CAPTION_BIRTH_X = 320 + 147;
constexpr int CAPTION_X = 320 + 146;
constexpr int CAPTION_Y = 360 + 32;
constexpr int CAPTION_DEPTH_ABOVE = 10;
// The menu: three entries, the cursor 12 pixels a step, eased by a fifth a step.
constexpr int MENU_LAST = 2;
constexpr int MENU_PITCH = 12;
constexpr double CURSOR_EASE = 0.2;
constexpr double CURSOR_SNAP = 0.1;
constexpr int QUIT_LAST = 1;
// The options sequence, in steps from the confirmation.
constexpr int OPTIONS_OPEN = 20;
constexpr int OPTIONS_CLOSE = 40;
constexpr int OPTIONS_DONE = 60;
// The title screen's room, where "exit" leads.
constexpr int TITLE_ROOM = 2;
constexpr int SOUND_CONFIRM = 112;
constexpr int SOUND_CURSOR = 116;

struct PauseMenuLabel
{
    const char* text;
    const char* chinese;
};
constexpr PauseMenuLabel PAUSE_MENU_LABELS[MENU_LAST + 1] = {
    {"back", "返回游戏"},
    {"edit", "进行编辑"},
    {"exit", "选择退出"},
};

const char* MenuLabel(int entry)
{
    return Game_Global(VAR_steam_china) ? PAUSE_MENU_LABELS[entry].chinese : PAUSE_MENU_LABELS[entry].text;
}

// The label of the menu's selected entry ("back" when it holds none of the three).
const char* SelectedLabel(const GameValue& selected)
{
    for (int entry = 0; entry <= MENU_LAST; ++entry)
        if (selected == entry) return MenuLabel(entry);
    return MenuLabel(0);
}

// The input object's value; without one every value reads 0.
GameValue Input(GameVariable var)
{
    return Game_FirstVarOr(OBJ_input_task, var, 0);
}
void SetInput(GameVariable var, const GameValue& value)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), var, value);
}
void SetStageTask(GameVariable var, const GameValue& value)
{
    Game_SetVarOn(Game_Object(OBJ_stage_task), var, value);
}

// Step 1: the counters follow whether the pause screen is wanted. True when the warp gate's
// map selection is on: the gate then drives the counters, and the caption and menu keep still.
bool OpenAndClose(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_warp)) return false;
    // A gate that has not set its flag yet has no map open.
    if (Game_FirstVarOr(OBJ_warp, VAR_map_on, 0)) return true;
    GameValue& count = Game_Var(self, VAR_pause_count);
    GameValue& slide = Game_Var(self, VAR_pause_count3);
    if (Input(VAR_pause) && !Input(VAR_outpause) && Input(VAR_outpause_count) == 0)
    {
        if (count < PAUSE_OPEN) count += 1;
        Game_Var(self, VAR_pause_count2) += 2;
        if (slide > 0) slide -= 2;
    }
    else
    {
        if (count > 0) count -= 1;
        Game_Var(self, VAR_pause_count2) = 0;
        if (slide < CHAIN_SLIDE_START) slide += 2;
        if (count <= 0) Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_patapata_anim_s));
    }
    return false;
}

// Steps 2 and 3: the caption is made as the screen passes its first step, follows the view
// from below its bottom edge, and turns to the selected entry's label. The menu keeps its
// entry from one opening to the next (the pause button closes it on any entry), so a new
// caption is born with that entry's label: it would otherwise read "back" over another entry
// until the cursor moved.
void Caption(CInstance* self, CInstance* other, bool warpMap)
{
    const GameValue count = Game_Var(self, VAR_pause_count);
    if (count == 1 && !warpMap)
    {
        const int32_t made = SplitFlap_Make(
            self, other, Game_X(self) + CAPTION_BIRTH_X, Game_Y(self) + CAPTION_Y - count * CAPTION_RISE,
            Game_Builtin(self, BV_depth) - CAPTION_DEPTH_ABOVE, OBJ_patapata_anim_s,
            SelectedLabel(Game_Var(self, VAR_under_select)), 0);
        Game_SetVarOn(made, VAR_skip, 1);
        // The map surface is repainted for this opening.
        Game_Var(self, VAR_surf_true) = 0;
    }
    if (!Game_Exists(self, other, OBJ_patapata_anim_s)) return;
    const int32_t captions = Game_Object(OBJ_patapata_anim_s);
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue viewX = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue viewY = Game_Call(self, other, FN_camera_get_view_y, camera);
    Game_SetBuiltinOn(captions, BV_x, viewX + CAPTION_X);
    Game_SetBuiltinOn(captions, BV_y, viewY + CAPTION_Y - Game_Var(self, VAR_pause_count) * CAPTION_RISE);
    const GameValue selected = Game_Var(self, VAR_under_select);
    if (selected == Game_Var(self, VAR_under_temp)) return;
    for (int entry = 0; entry <= MENU_LAST; ++entry)
        if (selected == entry)
        {
            Game_SetVarOn(captions, VAR_set_string, MenuLabel(entry));
            Game_SetVarOn(captions, VAR_change_string, 1);
        }
    Game_Var(self, VAR_under_temp) = selected;
}

// Steps 4 and 5: the status panel's phase and the chains' loop.
void PanelCounters(CInstance* self)
{
    const GameValue count = Game_Var(self, VAR_pause_count);
    GameValue& phase = Game_Var(self, VAR_pause_count4);
    if (count >= PAUSE_OPEN && phase < PANEL_PHASE_END) phase += PANEL_PHASE_STEP;
    if (count <= 0 && phase > 0) phase -= PANEL_PHASE_STEP;
    GameValue& chain = Game_Var(self, VAR_chain);
    if (Game_Var(self, VAR_pause_count3) > 0) chain += CHAIN_STEP;
    if (chain > CHAIN_LOOP) chain -= CHAIN_LOOP;
}

// The confirm button taken: no other reader acts on the same press.
void TakeConfirm()
{
    SetInput(VAR_systembutton05_count, 2);
}

// Step 6: the menu of the open screen, with its quit confirmation and the cursor's easing.
void Menu(CInstance* self, CInstance* other)
{
    GameValue& selected = Game_Var(self, VAR_under_select);
    GameValue& quitSelect = Game_Var(self, VAR_quit_select);
    const bool idle = !Game_Var(self, VAR_config_mode) && !Game_Var(self, VAR_quit_mode);
    if (idle)
    {
        if (Input(VAR_systembutton_down_count) == 1 || Input(VAR_systembutton_right_count) == 1)
        {
            selected += 1;
            Game_Sound(self, other, SOUND_CURSOR);
        }
        if (Input(VAR_systembutton_up_count) == 1 || Input(VAR_systembutton_left_count) == 1)
        {
            selected -= 1;
            Game_Sound(self, other, SOUND_CURSOR);
        }
    }
    if (selected < 0) selected = MENU_LAST;
    if (selected > MENU_LAST) selected = 0;

    if (idle && Input(VAR_systembutton05_count) == 1)
    {
        if (selected == 0)
        {
            SetInput(VAR_outresume, 1);
            TakeConfirm();
        }
        else if (selected == 1)
        {
            SetStageTask(VAR_blackfade, 1);
            Game_Var(self, VAR_config_mode) = 1;
            Game_Sound(self, other, SOUND_CONFIRM);
            TakeConfirm();
        }
        else if (selected == 2)
        {
            Game_Var(self, VAR_quit_mode) = 1;
            quitSelect = 0;
            Game_Sound(self, other, SOUND_CONFIRM);
            TakeConfirm();
        }
    }

    if (Game_Var(self, VAR_quit_mode))
    {
        if (Input(VAR_systembutton05_count) == 1)
        {
            if (quitSelect == 1)
            {
                SetStageTask(VAR_blackfade, 1);
                SetStageTask(VAR_goto_room, TITLE_ROOM);
                Game_Global(VAR_music_play) = "2";
                Game_Var(self, VAR_quit_true) = 1;
                Game_Sound(self, other, SOUND_CONFIRM);
                TakeConfirm();
            }
            if (quitSelect == 0)
            {
                Game_Var(self, VAR_quit_mode) = 0;
                Game_Sound(self, other, SOUND_CONFIRM);
                TakeConfirm();
            }
        }
        if (Input(VAR_systembutton_left_count) == 1)
        {
            quitSelect += 1;
            Game_Sound(self, other, SOUND_CURSOR);
        }
        if (Input(VAR_systembutton_right_count) == 1)
        {
            quitSelect -= 1;
            Game_Sound(self, other, SOUND_CURSOR);
        }
    }
    if (quitSelect < 0) quitSelect = QUIT_LAST;
    if (quitSelect > QUIT_LAST) quitSelect = 0;

    GameValue& cursor = Game_Var(self, VAR_icon_x);
    const GameValue target = selected * MENU_PITCH;
    cursor += (target - cursor) * CURSOR_EASE;
    if (cursor >= target - CURSOR_SNAP && cursor <= target + CURSOR_SNAP) cursor = target;
}

// Step 7: the options screen over the pause screen, counted in steps from "edit": the fade,
// the opening at 20, a hold at 21 while it is open, the closing at 40 and the reset at 60.
void OptionsSequence(CInstance* self)
{
    GameValue& count = Game_Var(self, VAR_config_count);
    if (Game_Var(self, VAR_config_mode))
    {
        if (Game_Var(self, VAR_config_back))
            count += 1;
        else if (count <= OPTIONS_OPEN)
            count += 1;
    }
    if (count == OPTIONS_OPEN)
    {
        Game_Global(VAR_config) = 1;
        SetStageTask(VAR_blackfade, 0);
    }
    if (count == OPTIONS_CLOSE)
    {
        Game_SetVarOn(Game_Object(OBJ_config_system), VAR_destroy, 1);
        Game_Global(VAR_config) = 0;
        SetInput(VAR_configcount, 0);
        SetStageTask(VAR_blackfade, 0);
    }
    if (count == OPTIONS_DONE)
    {
        count = 0;
        Game_Var(self, VAR_config_back) = 0;
        Game_Var(self, VAR_config_mode) = 0;
    }
}
} // namespace

void Scroll_PauseScreen(CInstance* self, CInstance* other)
{
    const bool warpMap = OpenAndClose(self, other);
    Caption(self, other, warpMap);
    PanelCounters(self);
    if (Game_Var(self, VAR_pause_count) >= PAUSE_OPEN && !warpMap) Menu(self, other);
    OptionsSequence(self);
}
