// The input object's Step: the keyboard and the listed pads become the thirteen actions
// (held flags and press counters of the gameplay and the system set, the scripted override),
// then the pause flag is run from the pause action and the freeze requests of other objects,
// and last the gameplay set is locked while the player is knocked back, defeated or reading
// a message that stops play.
#include "game/objects/core/InputBindings.h"
#include "game/objects/core/PauseCounters.h"
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/InputActions.h"

namespace
{
// The engine's key and pad codes the update reads.
constexpr int VK_ANYKEY = 1;
constexpr int VK_DEBUG_EXPERIENCE = 49; // "1"
constexpr int VK_DEBUG_GOLD = 50;       // "2"
constexpr int VK_DEBUG_SCROLL = 51;     // "3"
constexpr int GP_PADU = 32781;
constexpr int GP_PADD = 32782;
constexpr int GP_PADL = 32783;
constexpr int GP_PADR = 32784;
constexpr int GP_AXISLH = 32785;
constexpr int GP_AXISLV = 32786;

// Developer keys: experience and gold while "1" and "2" are held, the pause map's mode
// switch on a press of "3".
void InputTask_DebugKeys(CInstance* self, CInstance* other)
{
    if (!Game_Global(VAR_debugmode)) return;
    if (Game_Call(self, other, FN_keyboard_check, VK_DEBUG_EXPERIENCE)) Game_Global(VAR_experience) += 100;
    if (Game_Call(self, other, FN_keyboard_check, VK_DEBUG_GOLD)) Game_Global(VAR_gold) += 100000;
    if (Game_Call(self, other, FN_keyboard_check_pressed, VK_DEBUG_SCROLL))
    {
        const int32_t scroll = Game_Object(OBJ_scroll);
        if (Game_FirstVarOr(OBJ_scroll, VAR_scroll_mode, 0) != 1)
            Game_SetVarOn(scroll, VAR_scroll_mode, 1);
        else
            Game_SetVarOn(scroll, VAR_scroll_mode, 0);
    }
}

// The listed pads: left stick, d-pad and the nine bound buttons only ever set flags, so the
// result is the union over every pad and source.
void InputTask_ReadPads(CInstance* self, CInstance* other)
{
    auto set = [&](int action) { Game_Var(self, GAME_INPUT_ACTION_LIST[action].held) = 1; };
    // A stick direction counts from the threshold, within the engine's comparison tolerance.
    const GameValue half = 0.5;
    const GameValue minusHalf = -0.5;
    const GameValue tolerance = 0.00001;
    const GameValue minusTolerance = -0.00001;
    for (GameValue i = 0; i < Game_Var(self, VAR_total_device); i += 1)
    {
        const GameValue pad = Game_Element(Game_Global(VAR_gp), i.Int());
        const GameValue vertical = Game_Call(self, other, FN_gamepad_axis_value, pad, GP_AXISLV);
        if (half - vertical <= tolerance) set(GAME_ACTION_DOWN);
        if (minusHalf - vertical >= minusTolerance) set(GAME_ACTION_UP);
        const GameValue horizontal = Game_Call(self, other, FN_gamepad_axis_value, pad, GP_AXISLH);
        if (half - horizontal <= tolerance) set(GAME_ACTION_RIGHT);
        if (minusHalf - horizontal >= minusTolerance) set(GAME_ACTION_LEFT);

        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_PADD)) set(GAME_ACTION_DOWN);
        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_PADU)) set(GAME_ACTION_UP);
        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_PADR)) set(GAME_ACTION_RIGHT);
        if (Game_Call(self, other, FN_gamepad_button_check, pad, GP_PADL)) set(GAME_ACTION_LEFT);

        for (int j = 0; j < GAME_INPUT_ACTION_COUNT - GAME_ACTION_FIRST_BUTTON; ++j)
            if (Game_Call(self, other, FN_gamepad_button_check, pad,
                          Game_Element(Game_Var(self, VAR_button), j)))
                set(GAME_ACTION_FIRST_BUTTON + j);
    }
}

// Taking a new pad binding while the options screen waits for one; it comes with the
// options screens.
void InputTask_CapturePadBinding(CInstance* self, CInstance* other)
{
    (void)self;
    (void)other;
}

// The keyboard, looked at only while some key is down: each action follows its key.
void InputTask_ReadKeys(CInstance* self, CInstance* other)
{
    if (!Game_Call(self, other, FN_keyboard_check, VK_ANYKEY)) return;
    for (int k = 0; k < GAME_INPUT_ACTION_COUNT; ++k)
        if (Game_Call(self, other, FN_keyboard_check, Game_Element(Game_Var(self, VAR_key), k)))
            Game_Var(self, GAME_INPUT_ACTION_LIST[k].held) = 1;
}

// Taking a new key binding while the options screen waits for one; it comes with the
// options screens.
void InputTask_CaptureKeyBinding(CInstance* self, CInstance* other)
{
    (void)self;
    (void)other;
}

// One frame of the thirteen actions.
void InputTask_UpdateActions(CInstance* self, CInstance* other)
{
    InputTask_DebugKeys(self, other);
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.held) = 0;
    InputTask_ReadPads(self, other);
    if (Game_Var(self, VAR_change_set_mode)) InputTask_CapturePadBinding(self, other);
    InputTask_ReadKeys(self, other);
    if (Game_Var(self, VAR_change_set_mode)) InputTask_CaptureKeyBinding(self, other);

    // The system set follows the devices before a scripted scene takes the gameplay set.
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.system) = Game_Var(self, a.held) ? 1 : 0;

    if (Game_Var(self, VAR_ignore_A))
    {
        for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
            Game_Var(self, a.held) = 0;
        for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
            Game_Var(self, a.held) = Game_Var(self, a.virtualButton);
        Game_Var(self, VAR_ignore_A_count) += 1;
        if (Game_Var(self, VAR_ignore_A_count) == 1)
            Game_SetVarOn(Game_Object(OBJ_player), VAR_out_world_resume, 1);
    }
    else
        Game_Var(self, VAR_ignore_A_count) = 0;

    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        Game_Var(self, a.virtualButton) = 0;

    Game_Var(self, VAR_press_any_button) = 0;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        if (Game_Var(self, a.held))
        {
            Game_Var(self, a.count) += 1;
            Game_Var(self, VAR_press_any_button) = 1;
        }
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        if (Game_Var(self, a.system)) Game_Var(self, a.systemCount) += 1;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        if (!Game_Var(self, a.held)) Game_Var(self, a.count) = 0;
    for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
        if (!Game_Var(self, a.system)) Game_Var(self, a.systemCount) = 0;
}

// The pause flag: the pause action toggles it while the HUD is up and the options panel is
// not, freeze requests of other objects pause and resume it, and two counters mark the
// first paused and the first running frame.
void InputTask_PauseControl(CInstance* self, CInstance* other)
{
    // While a message box is up, and until the pause action is let go after it, no fresh
    // press of the pause action can be seen.
    if (Game_Exists(self, other, OBJ_textbox)) Game_Var(self, VAR_pause_textbox) = 1;
    if (Game_Var(self, VAR_pause_textbox)) Game_Var(self, VAR_button04_count) = 0;
    if (Game_Var(self, VAR_pause_textbox) && !Game_Var(self, VAR_button04))
        Game_Var(self, VAR_pause_textbox) = 0;

    if (Game_Var(self, VAR_pausestage) && !Game_Var(self, VAR_outpause))
    {
        if ((Game_Var(self, VAR_button04_count) == 1 || Game_Var(self, VAR_outresume)) &&
            Game_Exists(self, other, OBJ_gauge) && !Game_Exists(self, other, OBJ_config_system))
        {
            // The guard lets one request invert the flag exactly once.
            if (!Game_Var(self, VAR_pauserelease) && Game_Var(self, VAR_pause))
            {
                Game_Var(self, VAR_pause) = 0;
                Game_Var(self, VAR_pauserelease) = 1;
            }
            if (!Game_Var(self, VAR_pauserelease) && !Game_Var(self, VAR_pause))
            {
                Game_Var(self, VAR_pause) = 1;
                Game_Var(self, VAR_pauserelease) = 1;
            }
            if (Game_Var(self, VAR_pause))
                Game_Sound(self, other, 0);
            else
                Game_Sound(self, other, 1);
        }
        // A resume request that met no HUD, or met the options panel, is dropped here.
        Game_Var(self, VAR_pauserelease) = 0;
        Game_Var(self, VAR_outresume) = 0;
    }

    // A freeze request pauses in its first frame (its count climbs 0, 1, 2); a release
    // written with count 2 resumes in its first frame (2, 1, 0).
    if (Game_Var(self, VAR_outpause) && Game_Var(self, VAR_outpause_count) < 2)
        Game_Var(self, VAR_outpause_count) += 1;
    if (!Game_Var(self, VAR_outpause) && Game_Var(self, VAR_outpause_count) > 0)
        Game_Var(self, VAR_outpause_count) -= 1;
    if (Game_Var(self, VAR_outpause) && Game_Var(self, VAR_outpause_count) == 1)
        Game_Var(self, VAR_pause) = 1;
    if (!Game_Var(self, VAR_outpause) && Game_Var(self, VAR_outpause_count) == 1)
        Game_Var(self, VAR_pause) = 0;

    Game_CountPauseSteps(self);
}

// The gameplay set is taken away while the player is knocked back or defeated (the pause
// action stays, so the game can still be paused) and while a message that stops play is
// shown (a message id with "r" second leaves play free). The system set is left alone.
void InputTask_InputLock(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_player)) return;
    if (Game_FirstVarOr(OBJ_player, VAR_knock_back, 0) || Game_FirstVarOr(OBJ_player, VAR_destroy, 0))
    {
        for (int a = 0; a < GAME_INPUT_ACTION_COUNT; ++a)
            if (a != GAME_ACTION_PAUSE) Game_Var(self, GAME_INPUT_ACTION_LIST[a].held) = 0;
        for (int a = 0; a < GAME_INPUT_ACTION_COUNT; ++a)
            if (a != GAME_ACTION_PAUSE) Game_Var(self, GAME_INPUT_ACTION_LIST[a].count) = 0;
        return;
    }
    if (Game_Exists(self, other, OBJ_textbox) &&
        Game_Call(self, other, FN_string_char_at, Game_FirstVarOr(OBJ_textbox, VAR_stringserial_H, ""), 2) !=
            "r")
    {
        for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
            Game_Var(self, a.held) = 0;
        for (const GameInputAction& a : GAME_INPUT_ACTION_LIST)
            Game_Var(self, a.count) = 0;
    }
}
} // namespace

void psl_Object_input_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    InputTask_UpdateActions(self, other);
    InputTask_OptionsScreen(self, other);
    InputTask_PauseControl(self, other);
    InputTask_InputLock(self, other);
}
