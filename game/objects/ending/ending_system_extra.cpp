// The ending controller's extra ending: clouds at the start of the roll, the black overlay
// that clears for the play and covers the hand-over to the closing event with the robot, the
// feeder that turns the staff page's characters into letters where they would stand, and the
// character the player moves with the bit that trails it and shoots.
#include "game/objects/ending/EndingSystem.h"

namespace
{
// The clouds: three behind and two in front, side by side below the controller.
constexpr int ENDING_CLOUDS_BACK = 3, ENDING_CLOUDS_FRONT = 2;
constexpr int ENDING_CLOUD_LEFT = 256, ENDING_CLOUD_DROP = 128;
constexpr int ENDING_CLOUD_BACK_STEP = 160, ENDING_CLOUD_FRONT_STEP = 192;
constexpr int ENDING_CLOUD_BACK_DEPTH = 20, ENDING_CLOUD_FRONT_DEPTH = 10;
// The overlay: its pace, and the opening interval after which it clears.
constexpr double ENDING_OVERLAY_PACE = 0.01;
constexpr int ENDING_OPENING_INTERVAL = 100;
// The closing event: where the controller and the view stand, the step the robot comes on,
// and the count at which the event's actor ends it.
constexpr int ENDING_EVENT_X = 3520, ENDING_EVENT_Y = 0;
constexpr int ENDING_EVENT_VIEW_X = 3200, ENDING_EVENT_VIEW_Y = 0;
constexpr int ENDING_ROBOT_AT = 100, ENDING_ROBOT_X = 3134, ENDING_ROBOT_Y = 0, ENDING_ROBOT_DEPTH = 450;
constexpr int ENDING_EVENT_OVER = 1000;
// The letters: the column width of the editions, their depth above the controller.
constexpr int ENDING_LETTER_WIDTH = 6, ENDING_LETTER_WIDTH_CHINA = 12, ENDING_LETTER_DEPTH = 10;
// The character's box around the controller, its pace, the bit's easing, and the fire.
constexpr int ENDING_BOX_HALF_WIDTH = 272, ENDING_BOX_TOP = 48, ENDING_BOX_BOTTOM = 312;
constexpr int ENDING_MOVE = 2;
constexpr double ENDING_BIT_EASE = 0.1;
constexpr int ENDING_FIRE_RESTART = -15, ENDING_FIRE_SOUND = 3;

void EndingClouds(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self), depth = Game_Builtin(self, BV_depth);
    for (int i = 0; i < ENDING_CLOUDS_BACK; ++i)
    {
        const int32_t back = Game_Make(self, other, x - ENDING_CLOUD_LEFT + GameValue(ENDING_CLOUD_BACK_STEP * i),
                                       y + ENDING_CLOUD_DROP, depth + ENDING_CLOUD_BACK_DEPTH, OBJ_ending_kumo_back);
        Game_SetVarOn(back, VAR_anim, i);
        if (i >= ENDING_CLOUDS_FRONT) continue;
        const int32_t front =
            Game_Make(self, other, x - ENDING_CLOUD_LEFT + GameValue(ENDING_CLOUD_FRONT_STEP * i),
                      y + ENDING_CLOUD_DROP, depth + ENDING_CLOUD_FRONT_DEPTH, OBJ_ending_kumo_front);
        Game_SetVarOn(front, VAR_anim, i);
    }
}

// The closing event: the overlay clears until the actor ends the event, then covers the view
// again; the controller and the view stand at the event's place; the robot comes on.
void EndingClosingEvent(CInstance* self, CInstance* other)
{
    GameValue& black = Game_Var(self, VAR_tesvi_mode_black);
    GameValue& count = Game_Var(self, VAR_ex_end_count);
    if (count < ENDING_EVENT_OVER)
    {
        if (black > 0) black -= ENDING_OVERLAY_PACE;
    }
    else if (black < 1)
        black += ENDING_OVERLAY_PACE;
    else
        Game_Var(self, VAR_ex_end_ivent) = 0;
    Game_SetBuiltin(self, BV_x, ENDING_EVENT_X);
    Game_SetBuiltin(self, BV_y, ENDING_EVENT_Y);
    Game_Call(self, other, FN_camera_set_view_pos, Game_Builtin(self, BV_view_camera, 0), ENDING_EVENT_VIEW_X,
              ENDING_EVENT_VIEW_Y);
    count += 1;
    if (count == ENDING_ROBOT_AT)
        Game_Make(self, other, ENDING_ROBOT_X, ENDING_ROBOT_Y, ENDING_ROBOT_DEPTH, OBJ_ex_ending_ivent_player_robo);
}

// The overlay: it clears once the opening interval has run, and after the roll it covers the
// play, ends it (every shot goes) and hands over to the closing event, once.
void EndingOverlay(CInstance* self, CInstance* other)
{
    GameValue& black = Game_Var(self, VAR_tesvi_mode_black);
    if (Game_Var(self, VAR_all_end) == 0)
    {
        if (Game_Var(self, VAR_x_interval) >= ENDING_OPENING_INTERVAL && black > 0) black -= ENDING_OVERLAY_PACE;
    }
    else if (Game_Var(self, VAR_ex_end_ivent) == 0)
    {
        if (black < 1)
            black += ENDING_OVERLAY_PACE;
        else if (Game_Var(self, VAR_ex_end_count) == 0)
        {
            Game_Var(self, VAR_ex_end_ivent) = 1;
            Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_ending_tesvi_bullet));
        }
    }
    else
        EndingClosingEvent(self, other);
}

// Takes the next character position of the page, one per released character: a letter where
// the character stands on the page, none for spaces, line ends and the turn past a line's end.
void EndingFeedLetters(CInstance* self, CInstance* other)
{
    const GameValue& staff = Game_Var(self, VAR_staff_txt);
    const GameValue row = Game_Var(self, VAR_read_line) - Game_Var(self, VAR_text_line) + Game_Var(self, VAR_e_text_y);
    if (!(Game_Call(self, other, FN_array_length_1d, staff) > row)) return;
    GameValue& taken = Game_Var(self, VAR_str_count_e);
    if (!(taken < Game_Var(self, VAR_str_count))) return;
    taken += 1;
    const GameValue line = Game_Element(staff, row.Int());
    const GameValue width = Game_Call(self, other, FN_string_width, line);
    GameValue& column = Game_Var(self, VAR_e_text_x);
    GameValue& lineOf = Game_Var(self, VAR_e_text_y);
    const GameValue character = Game_Call(self, other, FN_string_char_at, line, column + 1);
    column += 1;
    if (column > Game_Call(self, other, FN_string_length, line))
    {
        column = 0;
        lineOf += 1;
        Game_Var(self, VAR_friend) += 1;
        if (lineOf >= Game_Var(self, VAR_text_line)) Game_Var(self, VAR_text_end) = 1;
    }
    if (!(Game_Var(self, VAR_text_end) == 0)) return;
    if (character == GameValue(" ") || character == GameValue("\n") || character == GameValue("")) return;
    const int letterWidth = Game_Global(VAR_steam_china) ? ENDING_LETTER_WIDTH_CHINA : ENDING_LETTER_WIDTH;
    const GameValue x = Game_X(self) + Game_Var(self, VAR_x_span) - width / 2 + GameValue(letterWidth) * column;
    const GameValue y = Game_Y(self) + ENDING_TEXT_TOP -
                        Game_Var(self, VAR_text_line) * GameValue(ENDING_LINE_HEIGHT) / GameValue(2) +
                        GameValue(ENDING_LINE_HEIGHT) * lineOf;
    const int32_t letter =
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - ENDING_LETTER_DEPTH, OBJ_ending_moji_enemy);
    Game_SetVarOn(letter, VAR_str, character);
    Game_SetVarOn(letter, VAR_friend, Game_Var(self, VAR_friend));
}

GameValue EndingHeld(GameVariable action)
{
    return Game_FirstVarOr(OBJ_input_task, action, 0);
}

// The character moves within its box (each test before its move, so it may end up to one move
// past a bound); the bit eases after it once it has moved and fires while the button is held.
void EndingMoveAndFire(CInstance* self, CInstance* other)
{
    GameValue& tx = Game_Var(self, VAR_tesvi_x);
    GameValue& ty = Game_Var(self, VAR_tesvi_y);
    GameValue& moved = Game_Var(self, VAR_bit_on);
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (!(Game_Var(self, VAR_enroute_end) == 1))
    {
        if (ty <= y + ENDING_BOX_BOTTOM && EndingHeld(VAR_button_down))
        {
            ty += ENDING_MOVE;
            moved = 1;
        }
        if (tx <= x + ENDING_BOX_HALF_WIDTH && EndingHeld(VAR_button_right))
        {
            tx += ENDING_MOVE;
            moved = 1;
        }
        if (ty >= y + ENDING_BOX_TOP && EndingHeld(VAR_button_up))
        {
            ty -= ENDING_MOVE;
            moved = 1;
        }
        if (tx >= x - ENDING_BOX_HALF_WIDTH && EndingHeld(VAR_button_left))
        {
            tx -= ENDING_MOVE;
            moved = 1;
        }
    }
    if (!(moved == 1)) return;
    GameValue& bx = Game_Var(self, VAR_bit_x);
    GameValue& by = Game_Var(self, VAR_bit_y);
    bx += (tx - bx) * ENDING_BIT_EASE;
    by += (ty - by) * ENDING_BIT_EASE;
    GameValue& fire = Game_Var(self, VAR_bullet_count);
    if (EndingHeld(VAR_button00))
    {
        fire += 1;
        if (fire >= 1)
        {
            fire = ENDING_FIRE_RESTART;
            Game_Make(self, other, bx, by, Game_Builtin(self, BV_depth) - 1, OBJ_ending_tesvi_bullet);
            Game_Sound(self, other, ENDING_FIRE_SOUND);
        }
    }
    else
        fire = 0;
}
} // namespace

void EndingSystem_ExtraStep(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_anim) += 1;
    if (Game_Var(self, VAR_x_interval) == 1) EndingClouds(self, other);
    EndingOverlay(self, other);
    Game_Var(self, VAR_x_alpha) = 0;
    if (Game_Var(self, VAR_text_on) == 1) EndingFeedLetters(self, other);
    if (Game_Var(self, VAR_tesvi_mode_black) <= 0) EndingMoveAndFire(self, other);
}
