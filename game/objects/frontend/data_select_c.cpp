// The save-slot screen: three slots, a delete-mode row and a return row. A slot is continued
// or started as a new game (in one of three play modes once the game has been completed), a
// slot's file is deleted after a confirmation, or the screen goes back to the title. The
// instance itself is the cursor bar: its `y` and sprite follow the row.
#include <cmath>
#include <cstdlib>

#include "game/objects/frontend/DataSelect.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/GameStart.h"

namespace
{
// Step drives the screen as a small state machine kept in instance variables: `wakeup` while the
// black clears, then free choice, then `gotonext`, `back` or `delete_con`, and at last `goto` for
// the short wait before the room changes. Create loads the three records and derives rooms and
// levels from them; the other functions work on those copies, and a deletion asks for fresh ones
// through `reload`. Within a step the cursor moves first, then the play mode, panels and bar are
// worked out from its row, and confirming comes late, so its effect on the fade and the bar starts
// one step later.
constexpr int DATA_SELECT_ROWS = 5; // the slots, delete mode, return
constexpr int DATA_SELECT_ROW_DELETE = 3, DATA_SELECT_ROW_RETURN = 4;
// The play mode runs from -2 to 0: 0 sets no `ex_mode`, -1 and -2 become 1 and 2 in
// DataSelectStartGame.
constexpr int DATA_SELECT_MODE_MIN = -2;
// A full fade takes 100 / 5 = 20 steps. The black's start must stay a multiple of this step,
// because the opening fade ends on a test for exactly 0.
constexpr double DATA_SELECT_FADE = 5;
constexpr int DATA_SELECT_BLACK = 100;
constexpr int DATA_SELECT_LEAVE_DELAY = 5;
constexpr double DATA_SELECT_SPAN_STEP = 0.1;
constexpr int DATA_SELECT_DELETE_ALPHA_MAX = 10;
constexpr int DATA_SELECT_BACKGROUND_CHINA = 707;

constexpr int SOUND_CURSOR = 116, SOUND_CONFIRM = 112, SOUND_BACK = 73;

// The cursor bar per row: its y, and its sprite in the standard and the Chinese edition, each
// outside and in delete mode.
struct DataSelectRow
{
    int y;
    int sprite, deleting, china, chinaDeleting;
};
// Indexed by cursor row, so it needs one entry per row in row order. The two command rows repeat
// their sprite, since delete mode changes the bar only on the slots.
constexpr DataSelectRow DATA_SELECT_ROW_LOOK[DATA_SELECT_ROWS] = {
    {104, 708, 714, 709, 715}, {160, 708, 714, 709, 715}, {216, 708, 714, 709, 715},
    {254, 710, 710, 711, 711}, {274, 712, 712, 713, 713},
};

int32_t DataSelectInput()
{
    return Game_Object(OBJ_input_task);
}
// Whether the input object's counter shows a fresh press (none without an input object).
bool DataSelectPressed(GameVariable counter)
{
    // A counter of 1 is a fresh press; every other value, such as the 2 that DataSelectConsumeDone
    // writes, is not.
    return Game_FirstVarOr(DataSelectInput(), counter, 0) == 1;
}
// The press of "done" acted on: no later check takes it as fresh.
void DataSelectConsumeDone()
{
    // Only `button05_count` is changed. `systembutton05_count`, which picks a slot in
    // DataSelectConfirm, stays fresh for the rest of the step.
    Game_SetVarOn(DataSelectInput(), VAR_button05_count, 2);
}
bool DataSelectIs(CInstance* self, GameVariable var, int value)
{
    return Game_Var(self, var) == value;
}
// True while a game start, a return or the delete box is under way, which freezes the cursor and
// the play mode. `delete_mode` is left out on purpose of the test: the cursor must still walk to
// the slot to be deleted.
bool DataSelectBusy(CInstance* self)
{
    return !(DataSelectIs(self, VAR_gotonext, 0) && DataSelectIs(self, VAR_delete_con, 0) &&
             DataSelectIs(self, VAR_back, 0));
}
// The slot row under the cursor, -1 on the two command rows.
int32_t DataSelectSlotRow(CInstance* self)
{
    const GameValue& row = Game_Var(self, VAR_verticalpoint);
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
        if (row == n) return n;
    return -1;
}

// The level rule: the first level whose threshold reaches the experience, at most 99 levels
// looked at. `keep` leaves the level as it is when none reaches it.
void DataSelectLevel(CInstance* self, int32_t slot, const GameValue& experience, bool keep)
{
    // With thresholds 0, 10, 30 an experience of 10 gives level 1 and 11 gives level 2. Indexes 0
    // to 98 are tried, so a found level is at most 98 and 99 stands for "past them all".
    const GameValue& thresholds = Game_Global(VAR_exp_list);
    for (int i = 0; i < DATA_SELECT_LEVEL_MAX; ++i)
        if (Game_Element(thresholds, i) >= experience)
        {
            Game_Var(self, DATA_SELECT_LEVELS[slot]) = i;
            return;
        }
    if (!keep) Game_Var(self, DATA_SELECT_LEVELS[slot]) = DATA_SELECT_LEVEL_MAX;
}

// The three slots read again (nothing applied), with their rooms.
void DataSelectLoad(CInstance* self, CInstance* other)
{
    // `next_jump` must already hold an array, as its elements are written in place. It mirrors the
    // room entry of each record, so both have to be refreshed together: the play mode looks at the
    // record, the game start at `next_jump`.
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
        Game_Var(self, DATA_SELECT_RECORDS[n]) = Game_Script(psl_Script_load_save_data, self, other, 0, n, 0, 0, 0);
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
        Game_SetElement(Game_Var(self, VAR_next_jump), n,
                        Game_Element(Game_Var(self, DATA_SELECT_RECORDS[n]), SAVE_ENTRY_ROOM));
}

// Whether config.ini carries the completion unlock.
bool DataSelectAllClear(CInstance* self, CInstance* other)
{
    // Stays 0 when the section is missing, and the key itself defaults to 0 as well, so a new
    // config.ini counts as not unlocked.
    GameValue unlock = 0;
    Game_Call(self, other, FN_ini_open, "config.ini");
    if (Game_Call(self, other, FN_ini_section_exists, "unlock"))
        unlock = Game_Call(self, other, FN_ini_read_real, "unlock", "all_clear", 0);
    Game_Call(self, other, FN_ini_close);
    return unlock == GAME_ALL_CLEAR_MARK;
}

void DataSelectCursor(CInstance* self, CInstance* other)
{
    GameValue& row = Game_Var(self, VAR_verticalpoint);
    if (DataSelectPressed(VAR_button_up_count) && !DataSelectBusy(self))
    {
        row -= 1;
        Game_Sound(self, other, SOUND_CURSOR);
        // A mode picked on one slot must not carry over to the next row.
        Game_Var(self, VAR_horizontalpoint) = 0;
    }
    if (DataSelectPressed(VAR_button_down_count) && !DataSelectBusy(self))
    {
        row += 1;
        Game_Sound(self, other, SOUND_CURSOR);
        Game_Var(self, VAR_horizontalpoint) = 0;
    }
    // Wraps at both ends: up from row 0 gives -1 and lands on 4, down from row 4 gives 5 and lands
    // on 0.
    if (row < 0) row = DATA_SELECT_ROWS - 1;
    if (row > DATA_SELECT_ROWS - 1) row = 0;
}

// The play mode of a new game, chosen with left and right on an empty slot.
void DataSelectModeChoice(CInstance* self, CInstance* other)
{
    const int32_t slot = DataSelectSlotRow(self);
    // Returning while busy also keeps the chosen mode untouched through the fade, until
    // DataSelectStartGame reads it.
    if (!DataSelectIs(self, VAR_is_all_clear, 1) || slot < 0 || DataSelectBusy(self)) return;
    GameValue& mode = Game_Var(self, VAR_horizontalpoint);
    if (DataSelect_SavedRoom(self, other, slot) < 0)
    {
        if (DataSelectPressed(VAR_button_left_count) && mode > DATA_SELECT_MODE_MIN)
        {
            mode -= 1;
            Game_Sound(self, other, SOUND_CURSOR);
        }
        if (DataSelectPressed(VAR_button_right_count) && mode < 0)
        {
            mode += 1;
            Game_Sound(self, other, SOUND_CURSOR);
        }
    }
    else
        mode = 0;
    // At most one flag is 1, that of the slot under the cursor, and only with a negative mode.
    const bool chosen = mode < 0;
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
        Game_Var(self, DATA_SELECT_FLAGS[n]) = chosen && n == slot ? 1 : 0;
}

// Each span follows its flag by 0.1 a step, down towards 0 when set and up towards 1 when clear,
// about ten steps for the whole way. It is not held back by DataSelectBusy, so a movement under
// way continues during the fade.
void DataSelectPanels(CInstance* self)
{
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
    {
        GameValue& span = Game_Var(self, DATA_SELECT_SPANS[n]);
        const GameValue& flag = Game_Var(self, DATA_SELECT_FLAGS[n]);
        if (flag == 1 && span > 0) span -= DATA_SELECT_SPAN_STEP;
        if (flag == 0 && span < 1) span += DATA_SELECT_SPAN_STEP;
    }
}

void DataSelectPlaceCursor(CInstance* self)
{
    const GameValue& row = Game_Var(self, VAR_verticalpoint);
    const bool deleting = DataSelectIs(self, VAR_delete_mode, 1);
    const bool china = Game_Global(VAR_steam_china).Bool();
    for (int r = 0; r < DATA_SELECT_ROWS; ++r)
    {
        if (row != r) continue;
        const DataSelectRow& look = DATA_SELECT_ROW_LOOK[r];
        Game_SetBuiltin(self, BV_y, look.y);
        Game_SetBuiltin(self, BV_sprite_index,
                        china ? (deleting ? look.chinaDeleting : look.china) : (deleting ? look.deleting : look.sprite));
    }
}

// The game start for the slot under the cursor: a slot that names a room continues there, any
// other begins a new game in the chosen play mode.
void DataSelectStartGame(CInstance* self, CInstance* other)
{
    const int32_t slot = DataSelectSlotRow(self);
    if (slot >= 0 && Game_SlotRoom(self, other, Game_Element(Game_Var(self, VAR_next_jump), slot)) >= 0)
    {
        Game_StartFromSave(self, other);
        return;
    }
    // The mode is written after the new-game start, so a chosen one holds whatever that call
    // leaves in `ex_mode`. Two presses of left give mode -2 and so `ex_mode` 2.
    Game_StartNewGame(self, other);
    const GameValue& mode = Game_Var(self, VAR_horizontalpoint);
    if (mode == -1) Game_Global(VAR_ex_mode) = 1;
    if (mode == -2) Game_Global(VAR_ex_mode) = 2;
}

// The room play begins in: the slot's room when it names one, else the new game's room.
int32_t DataSelectDestination(CInstance* self, CInstance* other)
{
    const int32_t slot = DataSelectSlotRow(self);
    const int32_t room =
        slot >= 0 ? Game_SlotRoom(self, other, Game_Element(Game_Var(self, VAR_next_jump), slot)) : -1;
    return room >= 0 ? room : GAME_NEW_GAME_ROOM;
}

// Slots answer to `systembutton05_count`, the two command rows to `button05_count`. Outside delete
// mode a slot only starts the fade here; the game itself is set up once the screen is black.
void DataSelectConfirm(CInstance* self, CInstance* other)
{
    const int32_t slot = DataSelectSlotRow(self);
    if (slot >= 0 && DataSelectPressed(VAR_systembutton05_count))
    {
        if (DataSelectIs(self, VAR_delete_mode, 1))
        {
            if (DataSelectIs(self, VAR_delete_con, 0))
            {
                Game_Var(self, VAR_delete_con) = 1;
                // DataSelectDeleteConfirmation runs later in this same step. Without this, a fresh
                // `button05_count` would answer the box in the step that opens it.
                DataSelectConsumeDone();
            }
        }
        else if (DataSelectIs(self, VAR_gotonext, 0))
        {
            Game_Var(self, VAR_gotonext) = 1;
            Game_Global(VAR_savenumber) = slot;
        }
        Game_Sound(self, other, SOUND_CONFIRM);
    }
    const GameValue& row = Game_Var(self, VAR_verticalpoint);
    if (row == DATA_SELECT_ROW_DELETE && DataSelectPressed(VAR_button05_count))
    {
        Game_Var(self, VAR_delete_mode) = DataSelectIs(self, VAR_delete_mode, 0) ? 1 : 0;
        DataSelectConsumeDone();
        Game_Sound(self, other, SOUND_CONFIRM);
    }
    if (row == DATA_SELECT_ROW_RETURN && DataSelectPressed(VAR_button05_count))
    {
        Game_Var(self, VAR_back) = 1;
        Game_Sound(self, other, SOUND_BACK);
    }
}

// The delete confirmation: right keeps, left deletes; "done" answers.
void DataSelectDeleteConfirmation(CInstance* self, CInstance* other)
{
    GameValue& choice = Game_Var(self, VAR_delete_con_select);
    if (DataSelectPressed(VAR_button_right_count))
    {
        choice = 0;
        Game_Sound(self, other, SOUND_CURSOR);
    }
    if (DataSelectPressed(VAR_button_left_count))
    {
        choice = 1;
        Game_Sound(self, other, SOUND_CURSOR);
    }
    if (!DataSelectPressed(VAR_button05_count)) return;
    if (choice == 1)
    {
        // The row is a slot number here, 0 to 2, since the box opens only on a slot and the cursor
        // stands still meanwhile. Row 1 names game1.sav.
        const GameValue file =
            GameValue("game") + Game_Call(self, other, FN_string, Game_Var(self, VAR_verticalpoint)) + ".sav";
        if (Game_Call(self, other, FN_file_exists, file)) Game_Call(self, other, FN_file_delete, file);
        // Step reads the slots again at the start of its next run, before the play mode is worked
        // out, so the emptied slot is seen as such at once.
        Game_Var(self, VAR_reload) = 1;
    }
    // Either answer ends delete mode too, and the choice returns to 0, so the next box opens on
    // "keep".
    Game_Var(self, VAR_delete_mode) = 0;
    DataSelectConsumeDone();
    Game_Var(self, VAR_delete_con_select) = 0;
    Game_Var(self, VAR_delete_con) = 0;
}
} // namespace

// `slot` must be 0 to 2, as it indexes the record table unchecked, and the records must have been
// loaded by Create.
int32_t DataSelect_SavedRoom(CInstance* self, CInstance* other, int32_t slot)
{
    return Game_SlotRoom(self, other, Game_Element(Game_Var(self, DATA_SELECT_RECORDS[slot]), SAVE_ENTRY_ROOM));
}

GameValue DataSelect_Rounded(CInstance* self, CInstance* other, const GameValue& entry)
{
    double number = 0;
    switch (entry.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64: number = entry.Real(); break;
    case ValueKind::String:
    {
        // The whole text has to be used up and the value finite: "12.4" passes and rounds to 12,
        // while "12abc", "#" and "1e999" leave the 0.
        const char* text = entry.Text();
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end != text && *end == '\0' && std::isfinite(value)) number = value;
        break;
    }
    default: break;
    }
    return Game_Call(self, other, FN_round, number);
}

void psl_Object_data_select_c_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_wakeup) = 1;
    Game_Var(self, VAR_verticalpoint) = 0;
    Game_Var(self, VAR_horizontalpoint) = 0;
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
    {
        Game_Var(self, DATA_SELECT_FLAGS[n]) = 0;
        Game_Var(self, DATA_SELECT_SPANS[n]) = 1;
    }
    Game_Var(self, VAR_blackcount) = DATA_SELECT_BLACK;
    Game_Var(self, VAR_gotonext) = 0;
    // Has to come before DataSelectLoad, which fills the first three elements.
    Game_Var(self, VAR_next_jump) = Game_Array(self, other, 0, 0, 0, 0);
    Game_Var(self, VAR_delete_mode) = 0;
    Game_Var(self, VAR_reload) = 0;
    Game_Var(self, VAR_alpha_round) = 0;
    Game_Var(self, VAR_delete_con) = 0;
    Game_Var(self, VAR_delete_alpha) = 0;
    Game_Var(self, VAR_delete_con_select) = 0;
    Game_Var(self, VAR_back) = 0;

    DataSelectLoad(self, other);
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
    {
        GameValue& record = Game_Var(self, DATA_SELECT_RECORDS[n]);
        const GameValue experience = Game_Element(record, DATA_SELECT_ENTRY_EXPERIENCE);
        // "#" in place of the experience is turned into "0" before the level is worked out. The
        // reload in Step has no such pass and relies on DataSelect_Rounded reading "#" as 0.
        if (experience.Kind() == ValueKind::String && experience == GameValue("#"))
            Game_SetElement(record, DATA_SELECT_ENTRY_EXPERIENCE, "0");
    }
    for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
    {
        const GameValue experience =
            Game_Script(psl_Script_string_to_round, self, other,
                        Game_Element(Game_Var(self, DATA_SELECT_RECORDS[n]), DATA_SELECT_ENTRY_EXPERIENCE));
        DataSelectLevel(self, n, experience, false);
    }
    Game_Var(self, VAR_goto) = 0;
    Game_Var(self, VAR_goto_interval) = 0;
    // Read once, so an unlock written later counts only when the screen is made anew.
    Game_Var(self, VAR_is_all_clear) = DataSelectAllClear(self, other) ? 1 : 0;
    // Clears the mode of an earlier game, as DataSelectStartGame writes `ex_mode` only for a
    // chosen mode.
    Game_Global(VAR_ex_mode) = 0;
    if (Game_Global(VAR_steam_china))
        Game_Call(self, other, FN_layer_background_change,
                  Game_Call(self, other, FN_layer_background_get_id, "Background"), DATA_SELECT_BACKGROUND_CHINA);
}

void psl_Object_data_select_c_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_goto) == 0)
    {
        if (Game_Var(self, VAR_reload))
        {
            DataSelectLoad(self, other);
            // With `keep` set, a slot whose experience is past every threshold holds on to the
            // level it had, instead of being given 99 again.
            for (int32_t n = 0; n < DATA_SELECT_SLOTS; ++n)
                DataSelectLevel(self, n,
                                DataSelect_Rounded(self, other,
                                                   Game_Element(Game_Var(self, DATA_SELECT_RECORDS[n]),
                                                                DATA_SELECT_ENTRY_EXPERIENCE)),
                                true);
            Game_Var(self, VAR_reload) = 0;
        }
        if (DataSelectIs(self, VAR_wakeup, 0)) DataSelectCursor(self, other);
        DataSelectModeChoice(self, other);
        DataSelectPanels(self);
        DataSelectPlaceCursor(self);

        GameValue& black = Game_Var(self, VAR_blackcount);
        if (DataSelectIs(self, VAR_wakeup, 1) && black > 0)
        {
            black -= DATA_SELECT_FADE;
            if (black == 0) Game_Var(self, VAR_wakeup) = 0;
        }
        if (DataSelectIs(self, VAR_gotonext, 1) && black < DATA_SELECT_BLACK) black += DATA_SELECT_FADE;
        // A separate test after the increment, so the game is set up in the very step that reaches
        // 100. Setting `goto` then shuts this whole block, which makes it happen once.
        if (DataSelectIs(self, VAR_gotonext, 1) && black >= DATA_SELECT_BLACK)
        {
            DataSelectStartGame(self, other);
            Game_Var(self, VAR_goto) = 1;
        }
        if (DataSelectIs(self, VAR_back, 1))
        {
            // Needs no cap: the block is shut by `goto` as soon as 100 is reached.
            black += DATA_SELECT_FADE;
            if (black >= DATA_SELECT_BLACK) Game_Var(self, VAR_goto) = 1;
        }
        // Confirm must run before the delete box. The other way round, an answer would clear
        // `delete_con` and `delete_mode` first, and a `systembutton05_count` still fresh would
        // then start the slot's game.
        if (DataSelectIs(self, VAR_wakeup, 0)) DataSelectConfirm(self, other);
        if (DataSelectIs(self, VAR_delete_con, 1)) DataSelectDeleteConfirmation(self, other);

        // Counts 0 to 10, so the box takes ten steps to come and ten to go, and turns back from
        // wherever it is.
        GameValue& box = Game_Var(self, VAR_delete_alpha);
        if (DataSelectIs(self, VAR_delete_con, 1) && box < DATA_SELECT_DELETE_ALPHA_MAX) box += 1;
        if (DataSelectIs(self, VAR_delete_con, 0) && box > 0) box -= 1;
    }
    // Not an else: the step that sets `goto` already counts as the first of the five, so the room
    // changes four steps later.
    if (Game_Var(self, VAR_goto) == 1)
    {
        GameValue& wait = Game_Var(self, VAR_goto_interval);
        wait += 1;
        if (wait >= DATA_SELECT_LEAVE_DELAY)
        {
            const GameValue& black = Game_Var(self, VAR_blackcount);
            if (DataSelectIs(self, VAR_gotonext, 1) && black >= DATA_SELECT_BLACK)
                Game_Call(self, other, FN_room_goto, DataSelectDestination(self, other));
            if (DataSelectIs(self, VAR_back, 1) && black >= DATA_SELECT_BLACK)
                Game_Call(self, other, FN_room_goto_previous);
        }
    }
}

GAME_PRECREATE_INHERITED(data_select_c)
