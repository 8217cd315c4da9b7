// The input object's End Step, its per-step poll of the platform services: the queued
// achievements handed to the store one at a time (and the last one granted once the other 21
// are held), the store overlay's screenshot requests saved and sent, and on the console the
// pad in use found and its rumble driven.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"

namespace
{
// Steps spent on each queued id before it is dropped, granted or not.
constexpr int INPUT_END_ACHIEVEMENT_STEPS = 60;
// The achievements the game queues itself; the next one is granted for holding them all.
constexpr int INPUT_END_QUEUED_ACHIEVEMENTS = 21;
constexpr const char* INPUT_END_LAST_ACHIEVEMENT = "morvane_22";
// The console's pad slots looked at for the pad in use.
constexpr int INPUT_END_PAD_SLOTS = 8;
// A rumble runs on until its count has fallen this low.
constexpr int INPUT_END_RUMBLE_END = -10;

// "morvane_" and the number in two digits.
GameValue InputEnd_AchievementId(CInstance* self, CInstance* other, const GameValue& number)
{
    return GameValue("morvane_") + Game_Script(psl_Script_string_right, self, other,
                                               GameValue("0") + Game_Call(self, other, FN_string, number), 2);
}

// The oldest pending id is asked for in each of its steps, then dropped; each drop checks
// whether the last achievement is earned. A count beyond the stored ids asks for nothing in
// its steps (the queue holds six ids at most), so no entry past the queue's end is read.
void InputEnd_Achievements(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_ach_len) >= 1)) return;
    Game_Var(self, VAR_ach_count) += 1;
    const GameValue pending = Game_Var(self, VAR_ach_len);
    const GameValue queue = Game_Global(VAR_steam_ach);
    if (pending <= Game_Call(self, other, FN_array_length_1d, queue))
    {
        const GameValue id = Game_Element(queue, (pending - 1).Int());
        if (!Game_Call(self, other, FN_steam_get_achievement, id))
            Game_Call(self, other, FN_steam_set_achievement, id);
    }
    if (!(Game_Var(self, VAR_ach_count) >= INPUT_END_ACHIEVEMENT_STEPS)) return;
    Game_Var(self, VAR_ach_len) -= 1;
    Game_Var(self, VAR_ach_count) = 0;
    GameValue held = 0;
    for (GameValue m = 1; m <= INPUT_END_QUEUED_ACHIEVEMENTS; m += 1)
        if (Game_Call(self, other, FN_steam_get_achievement, InputEnd_AchievementId(self, other, m)))
            held += 1;
    if (held >= INPUT_END_QUEUED_ACHIEVEMENTS)
        Game_Call(self, other, FN_steam_set_achievement, INPUT_END_LAST_ACHIEVEMENT);
}

// An overlay's request is answered with the screen saved under the run's next number; the
// file goes to the overlay even when it could not be written.
void InputEnd_Screenshot(CInstance* self, CInstance* other)
{
    if (!Game_Call(self, other, FN_steam_is_screenshot_requested)) return;
    const GameValue name = GameValue("Snare_The_Vellum_") +
                           Game_Call(self, other, FN_string, Game_Global(VAR_scrn_num)) + ".png";
    Game_Call(self, other, FN_screen_save, name);
    Game_Call(self, other, FN_steam_send_screenshot, name, Game_Call(self, other, FN_window_get_width),
              Game_Call(self, other, FN_window_get_height));
    Game_Global(VAR_scrn_num) += 1;
}

// The highest slot whose pad moved this step becomes the pad in use; a requested rumble
// plays on both of its motors (while the player has rumble on) and counts down to its end.
void InputEnd_Rumble(CInstance* self, CInstance* other)
{
    for (GameValue i = 0; i < INPUT_END_PAD_SLOTS; i += 1)
        if (!Game_Call(self, other, FN_switch_controller_is_at_rest, i)) Game_Var(self, VAR_focus_pad) = i;
    if (Game_Var(self, VAR_swc_shake))
    {
        if (Game_Var(self, VAR_focus_pad) != -1 && Game_Global(VAR_vibrate))
        {
            for (int motor = 0; motor < 2; ++motor)
                Game_Call(self, other, FN_switch_controller_vibrate_hd, Game_Var(self, VAR_focus_pad), motor,
                          Game_Var(self, VAR_swc_shake_size), Game_Var(self, VAR_swc_shake_min),
                          Game_Var(self, VAR_swc_shake_size), Game_Var(self, VAR_swc_shake_max));
        }
        Game_Var(self, VAR_swc_shake_count) -= 1;
    }
    if (Game_Var(self, VAR_swc_shake_count) <= INPUT_END_RUMBLE_END)
    {
        Game_Var(self, VAR_swc_shake) = 0;
        Game_Var(self, VAR_swc_shake_count) = 0;
    }
}
} // namespace

void psl_Object_input_task_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Global(VAR_steam_api))
    {
        InputEnd_Achievements(self, other);
        InputEnd_Screenshot(self, other);
    }
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE) InputEnd_Rumble(self, other);
}
