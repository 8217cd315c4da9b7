// The ending room's controller: it chooses the normal or the extra ending from the entry
// position, reads the staff roll from the staff file, builds the cube wall, shows the roll
// page by page, pans the normal ending's view through its scenes, and closes either ending with
// its mark, message and achievement (or lets a player who finished it before cut it short),
// then records the result in the saved set and leaves for the room after the ending.
#include "game/objects/ending/EndingSystem.h"

namespace
{
// The opening, in steps counted from the room's start.
constexpr int ENDING_PLACE_AT = 1;
constexpr int ENDING_MUSIC_AT = 10;
constexpr int ENDING_ROLL_AT = 180;
constexpr int ENDING_START_X = 320, ENDING_START_Y = 180;
constexpr int ENDING_DEPTH = -100;
// The saved set's entries: the retried-from-its-room mark that withholds the first
// achievement, the completion marks and the extra ending's high score.
constexpr int ENDING_SAVE_RETRIED = 240;
constexpr int ENDING_SAVE_NORMAL_SEEN = 228;
constexpr int ENDING_SAVE_NORMAL_DONE = 239;
constexpr int ENDING_SAVE_EXTRA_DONE = 234;
constexpr int ENDING_SAVE_HIGH_SCORE = 238;
constexpr const char* ENDING_FIRST_ACHIEVEMENT = "morvane_17";
// The staff files of the editions, and the text that ends a page.
constexpr const char* ENDING_STAFF_FILE = "data/staff.txt";
constexpr const char* ENDING_STAFF_FILE_CHINA = "data/staff_c.txt";
constexpr const char* ENDING_PAGE_END = "##";
// Characters released per step, and the steps a finished page is held.
constexpr double ENDING_TEXT_PACE = 0.2, ENDING_TEXT_PACE_CHINA = 0.09;
constexpr int ENDING_PAGE_HOLD = 300;
constexpr double ENDING_PAGE_FADE = 0.01;
// The cube wall: five blocks of 8 x 16 cells of 8 pixels, each block's left edge, the offset
// of its cubes' timing numbers and its sprite (-1: the cube's own).
constexpr int ENDING_CUBES_PER_BLOCK = 128, ENDING_CUBE_COLUMNS = 8, ENDING_CUBE_SIZE = 8;
constexpr int ENDING_CUBE_TOP = 132, ENDING_CUBE_DEPTH = 500;
struct EndingCubeBlock
{
    int left;
    int timing;
    int sprite;
};
constexpr EndingCubeBlock ENDING_CUBE_BLOCKS[] = {
    {2244, 0, -1}, {2308, 128, -1}, {2372, 256, 888}, {2436, 382, -1}, {2500, 510, -1},
};
// The scene track: the black interval's steps, the scene's progress, the fades, and the
// controller's place (the scene's start plus its progress, one view width a scene).
constexpr int ENDING_INTERVAL = 100;
constexpr double ENDING_SCENE_LENGTH = 128, ENDING_SCENE_PACE = 0.25;
constexpr int ENDING_LAST_SCENE = 8;
constexpr double ENDING_FADE_IN = 0.025, ENDING_FADE_OUT_FROM = 113, ENDING_FADE_OUT_RATE = 0.06666;
constexpr double ENDING_CLOSE_FADE = 0.005;
constexpr int ENDING_TRACK_X = 576, ENDING_SCENE_WIDTH = 320, ENDING_TRACK_Y = 16;
// The view stands half a view left of the controller and 16 pixels below it.
constexpr int ENDING_VIEW_HALF = 320, ENDING_VIEW_DROP = 16;
// The exit: the cut-short fade, the countdown after the roll, the closing sequence's
// animation, mark, message and the steps after the message.
constexpr double ENDING_ENROUTE_FADE = 0.01;
constexpr int ENDING_COUNTDOWN = 450;
constexpr double ENDING_ANIM_PACE = 0.2, ENDING_ANIM_WRAP = 19.5, ENDING_ANIM_LOOP = 16;
constexpr int ENDING_MARK_AT = 1, ENDING_MARK_DROP = 244, ENDING_MESSAGE_AT = 60, ENDING_LEAVE_AFTER = 200;
constexpr int ENDING_NEXT_POSITION = 2;
// What differs between the endings at their close.
struct EndingClose
{
    int doneEntry;
    const char* music;
    const char* message;
    const char* achievement;
    int room;
};
constexpr EndingClose ENDING_NORMAL = {ENDING_SAVE_NORMAL_DONE, "end", "#s73", "morvane_10", 9};
constexpr EndingClose ENDING_EXTRA = {ENDING_SAVE_EXTRA_DONE, "end2", "#s74", "morvane_11", 10};

bool EndingNormal(CInstance* self)
{
    return Game_Var(self, VAR_ending_pattern) == 0;
}

const EndingClose& EndingCloseOf(CInstance* self)
{
    return EndingNormal(self) ? ENDING_NORMAL : ENDING_EXTRA;
}

bool EndingSaved(int entry)
{
    return Game_Element(Game_Global(VAR_save_temp), entry) == GameValue("1");
}

void EndingSetSaved(int entry)
{
    Game_SetElement(Game_Global(VAR_save_temp), entry, "1");
}

void EndingAchievement(CInstance* self, CInstance* other, const char* id)
{
    Game_Script(psl_Script_ach_send, self, other, id);
}

// Reads the staff file line by line into `staff_txt`. A file that cannot be opened has been
// reported by the open; the roll then stays empty rather than reading from no file.
void EndingLoadStaff(CInstance* self, CInstance* other)
{
    const char* name = Game_Global(VAR_steam_china) ? ENDING_STAFF_FILE_CHINA : ENDING_STAFF_FILE;
    const GameValue file = Game_Call(self, other, FN_file_text_open_read, name);
    if (!file.IsNumber() || file.Real() < 1) return;
    while (!Game_Call(self, other, FN_file_text_eof, file))
    {
        const GameValue line = Game_Call(self, other, FN_file_text_read_string, file);
        GameValue& staff = Game_Var(self, VAR_staff_txt);
        Game_SetElement(staff, Game_Call(self, other, FN_array_length_1d, staff).Int(), line);
        Game_Call(self, other, FN_file_text_readln, file);
    }
    Game_Call(self, other, FN_file_text_close, file);
}

void EndingBuildCubes(CInstance* self, CInstance* other)
{
    for (int k = 0; k < ENDING_CUBES_PER_BLOCK; ++k)
    {
        const int column = k % ENDING_CUBE_COLUMNS, row = k / ENDING_CUBE_COLUMNS;
        for (const EndingCubeBlock& block : ENDING_CUBE_BLOCKS)
        {
            const int32_t cube =
                Game_Make(self, other, block.left + ENDING_CUBE_SIZE * column,
                          ENDING_CUBE_TOP + ENDING_CUBE_SIZE * row, ENDING_CUBE_DEPTH, OBJ_orrel_cube);
            Game_SetBuiltinOn(cube, BV_image_index, k);
            Game_SetVarOn(cube, VAR_random_r, k + block.timing);
            if (block.sprite >= 0) Game_SetBuiltinOn(cube, BV_sprite_index, block.sprite);
        }
    }
}

// Block 1: the opening cues.
void EndingOpening(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    Game_SetBuiltin(self, BV_depth, ENDING_DEPTH);
    if (count == ENDING_PLACE_AT)
    {
        Game_SetBuiltin(self, BV_x, ENDING_START_X);
        Game_SetBuiltin(self, BV_y, ENDING_START_Y);
    }
    if (count == ENDING_MUSIC_AT)
    {
        Game_Global(VAR_music_play) = EndingCloseOf(self).music;
        if (!EndingSaved(ENDING_SAVE_RETRIED)) EndingAchievement(self, other, ENDING_FIRST_ACHIEVEMENT);
    }
    if (count == ENDING_ROLL_AT)
    {
        Game_Var(self, VAR_text_on) = 1;
        Game_Var(self, VAR_read_on) = 1;
    }
}

// Reads the next page: `read_line` moves to the page's end line (or the roll's end) and
// `text_line` counts the page's lines. With nothing left the roll is over.
void EndingReadPage(CInstance* self, CInstance* other)
{
    GameValue& readLine = Game_Var(self, VAR_read_line);
    GameValue& textLine = Game_Var(self, VAR_text_line);
    textLine = 0;
    if (Game_Var(self, VAR_window_end) == 1) Game_Var(self, VAR_x_span) = 0;
    const GameValue& staff = Game_Var(self, VAR_staff_txt);
    const int32_t length = Game_Call(self, other, FN_array_length_1d, staff).Int();
    if (readLine < length)
    {
        for (int32_t scan = 0; scan < length && readLine < length; ++scan)
        {
            const GameValue line = Game_Element(staff, readLine.Int());
            if (Game_Script(psl_Script_string_left, self, other, line, 2) == GameValue(ENDING_PAGE_END)) break;
            readLine += 1;
            textLine += 1;
        }
    }
    else
    {
        Game_Global(VAR_music_play) = "0";
        Game_Var(self, VAR_all_end) = 1;
    }
    Game_Var(self, VAR_read_on) = 0;
}

// Block 2: the page machine, while the roll runs.
void EndingPages(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_read_on) == 1) EndingReadPage(self, other);
    Game_Var(self, VAR_str_count) += Game_Global(VAR_steam_china) ? ENDING_TEXT_PACE_CHINA : ENDING_TEXT_PACE;
    if (!(Game_Var(self, VAR_text_end) == 1)) return;
    GameValue& held = Game_Var(self, VAR_end_interval);
    if (held < ENDING_PAGE_HOLD)
    {
        held += 1;
        return;
    }
    // The extra ending's letters still standing leave while the page fades.
    if (Game_Var(self, VAR_ending_pattern) == 1 && Game_Exists(self, other, OBJ_ending_moji_enemy))
        Game_SetVarOn(Game_Object(OBJ_ending_moji_enemy), VAR_end_on, 1);
    GameValue& alpha = Game_Var(self, VAR_text_alpha);
    if (alpha <= 0)
    {
        Game_Var(self, VAR_text_end) = 0;
        Game_Var(self, VAR_str_count) = 0;
        Game_Var(self, VAR_read_on) = 1;
        alpha = 1;
        Game_Var(self, VAR_read_line) += 1;
        held = 0;
        Game_Var(self, VAR_str_count_e) = 1;
        Game_Var(self, VAR_e_text_y) = 0;
        Game_Var(self, VAR_e_text_x) = 0;
    }
    else
        alpha -= ENDING_PAGE_FADE;
}

// The normal ending's scene: the fade in, the progress, the end of the scene, the fade out.
void EndingScenePlays(CInstance* self, CInstance* other)
{
    GameValue& alpha = Game_Var(self, VAR_x_alpha);
    GameValue& progress = Game_Var(self, VAR_set_x);
    if (alpha > 0) alpha -= ENDING_FADE_IN;
    if (progress < ENDING_SCENE_LENGTH)
    {
        if (Game_Var(self, VAR_x_count) < ENDING_LAST_SCENE) progress += ENDING_SCENE_PACE;
    }
    else
    {
        progress = 0;
        Game_Var(self, VAR_x_interval) = 0;
        alpha = 1;
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_juel_ending));
    }
    if (progress >= ENDING_FADE_OUT_FROM)
        alpha = GameValue(1) - (GameValue(ENDING_SCENE_LENGTH) - progress) * ENDING_FADE_OUT_RATE;
    if (alpha >= 1) alpha = 1;
    if (alpha <= 0) alpha = 0;
}

// Block 3: the scene track, while the roll runs. The extra ending only counts its opening
// interval.
void EndingTrack(CInstance* self, CInstance* other)
{
    GameValue& interval = Game_Var(self, VAR_x_interval);
    if (!EndingNormal(self))
    {
        if (interval < ENDING_INTERVAL) interval += 1;
        return;
    }
    if (interval < ENDING_INTERVAL)
    {
        interval += 1;
        Game_Var(self, VAR_x_alpha) = 1;
        if (interval >= ENDING_INTERVAL) Game_Var(self, VAR_x_count) += 1;
    }
    else if (Game_Var(self, VAR_window_end) == 1)
    {
        GameValue& alpha = Game_Var(self, VAR_x_alpha);
        if (alpha < 1) alpha += ENDING_CLOSE_FADE;
    }
    else
        EndingScenePlays(self, other);
    Game_SetBuiltin(self, BV_x,
                    GameValue(ENDING_TRACK_X) + Game_Var(self, VAR_set_x) +
                        GameValue(ENDING_SCENE_WIDTH) * Game_Var(self, VAR_x_count));
    Game_SetBuiltin(self, BV_y, ENDING_TRACK_Y);
}

// Block 4: the view follows the controller.
void EndingCamera(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_camera_set_view_pos, Game_Builtin(self, BV_view_camera, 0),
              Game_X(self) - ENDING_VIEW_HALF, Game_Y(self) + ENDING_VIEW_DROP);
}

// The extra ending's high score: replaced only by a greater score.
void EndingStoreHighScore(CInstance* self, CInstance* other)
{
    const GameValue stored = Game_Script(psl_Script_string_to_round, self, other,
                                         Game_Element(Game_Global(VAR_save_temp), ENDING_SAVE_HIGH_SCORE));
    const GameValue score = Game_Var(self, VAR_e_score);
    if (stored < score)
        Game_SetElement(Game_Global(VAR_save_temp), ENDING_SAVE_HIGH_SCORE, Game_Call(self, other, FN_string, score));
}

void EndingLeave(CInstance* self, CInstance* other)
{
    Game_Global(VAR_mapchange_pos) = ENDING_NEXT_POSITION;
    Game_Call(self, other, FN_room_goto, EndingCloseOf(self).room);
}

// The three exits: cut short by the player, completed, and the quiet one of a player who
// finished the ending before. Each writes its records in its own order.
enum class EndingExit
{
    CutShort,
    Completed,
    FinishedBefore,
};

void EndingExitBy(CInstance* self, CInstance* other, EndingExit exit)
{
    const bool normal = EndingNormal(self);
    if (exit == EndingExit::FinishedBefore)
    {
        EndingLeave(self, other);
        return;
    }
    if (normal)
    {
        if (exit == EndingExit::CutShort) EndingLeave(self, other);
        EndingSetSaved(ENDING_SAVE_NORMAL_SEEN);
        EndingSetSaved(ENDING_SAVE_NORMAL_DONE);
        if (exit == EndingExit::Completed) EndingLeave(self, other);
        return;
    }
    if (exit == EndingExit::CutShort)
    {
        EndingLeave(self, other);
        EndingSetSaved(ENDING_SAVE_EXTRA_DONE);
        EndingStoreHighScore(self, other);
        return;
    }
    EndingSetSaved(ENDING_SAVE_EXTRA_DONE);
    Game_Global(VAR_mapchange_pos) = ENDING_NEXT_POSITION;
    EndingStoreHighScore(self, other);
    Game_Call(self, other, FN_room_goto, EndingCloseOf(self).room);
}

// The closing sequence of a first completion: the animation counter, the mark, the closing
// message and its achievement, and the exit some steps after the message was read.
void EndingClosing(CInstance* self, CInstance* other)
{
    const EndingClose& close = EndingCloseOf(self);
    GameValue& anim = Game_Var(self, VAR_draw_anim);
    anim += ENDING_ANIM_PACE;
    if (anim >= ENDING_ANIM_WRAP) anim -= ENDING_ANIM_LOOP;
    GameValue& steps = Game_Var(self, VAR_last_count);
    steps += 1;
    if (steps == ENDING_MARK_AT)
        Game_Make(self, other, Game_X(self), Game_Y(self) + ENDING_MARK_DROP, 0, OBJ_mark00);
    if (steps == ENDING_MESSAGE_AT) Game_Script(psl_Script_message_create, self, other, close.message);
    if (Game_Script(psl_Script_message_end, self, other, close.message))
    {
        Game_Var(self, VAR_ivent_end) = 1;
        EndingAchievement(self, other, close.achievement);
    }
    if (Game_Var(self, VAR_ivent_end) == 1)
    {
        GameValue& after = Game_Var(self, VAR_ivent_end_count);
        after += 1;
        if (after >= ENDING_LEAVE_AFTER) EndingExitBy(self, other, EndingExit::Completed);
    }
}

// Block 6: cutting short, the countdown after the roll, the closing sequence and the exits.
void EndingExitStep(CInstance* self, CInstance* other)
{
    const bool finishedBefore = EndingSaved(EndingCloseOf(self).doneEntry);
    GameValue& enroute = Game_Var(self, VAR_enroute_end);
    if (Game_Var(self, VAR_count) > ENDING_ROLL_AT && finishedBefore &&
        Game_FirstVarOr(OBJ_input_task, VAR_button04_count, 0) == 1 && Game_Var(self, VAR_all_end) == 0 &&
        enroute == 0)
    {
        enroute = 1;
        Game_Global(VAR_music_play) = "1";
    }
    if (enroute == 1)
    {
        GameValue& fade = Game_Var(self, VAR_enroute_count);
        if (fade < 1)
            fade += ENDING_ENROUTE_FADE;
        else
            EndingExitBy(self, other, EndingExit::CutShort);
    }
    if (enroute == 0 && Game_Var(self, VAR_ex_end_ivent) == 0 && Game_Var(self, VAR_all_end) == 1)
    {
        GameValue& countdown = Game_Var(self, VAR_all_end_count);
        countdown += 1;
        if (countdown == ENDING_COUNTDOWN) Game_Var(self, VAR_last_ivent) = 1;
    }
    if (!(Game_Var(self, VAR_last_ivent) == 1)) return;
    if (EndingSaved(EndingCloseOf(self).doneEntry))
        EndingExitBy(self, other, EndingExit::FinishedBefore);
    else
        EndingClosing(self, other);
}

} // namespace

void psl_Object_ending_system_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_ending_pattern) = Game_Global(VAR_mapchange_pos);
    for (GameVariable v : {VAR_count, VAR_text_on, VAR_read_on, VAR_text_line, VAR_read_line})
        Game_Var(self, v) = 0;
    Game_Var(self, VAR_staff_txt) = Game_Array(self, other);
    for (GameVariable v : {VAR_all_end, VAR_all_end_count, VAR_str_count, VAR_text_end, VAR_end_interval})
        Game_Var(self, v) = 0;
    Game_Var(self, VAR_text_alpha) = 1;
    Game_Var(self, VAR_x_span) = 128;
    Game_Var(self, VAR_enroute_end) = 0;
    Game_Var(self, VAR_enroute_count) = 0;
    Game_Var(self, VAR_x_interval) = 0;
    Game_Var(self, VAR_x_alpha) = 1;
    for (GameVariable v : {VAR_set_x, VAR_x_count, VAR_juel_count, VAR_window_end, VAR_last_ivent, VAR_last_count,
                           VAR_draw_anim, VAR_ivent_end, VAR_ivent_end_count, VAR_anim})
        Game_Var(self, v) = 0;
    Game_Var(self, VAR_tesvi_mode_black) = 1;
    Game_Var(self, VAR_e_text_y) = 0;
    Game_Var(self, VAR_e_text_x) = 0;
    Game_Var(self, VAR_str_count_e) = 1;
    Game_Var(self, VAR_tesvi_x) = Game_X(self) - 197;
    Game_Var(self, VAR_tesvi_y) = (Game_Y(self) + 180) + 11;
    Game_Var(self, VAR_bit_on) = 0;
    Game_Var(self, VAR_bit_x) = -64;
    Game_Var(self, VAR_bit_y) = 180;
    for (GameVariable v : {VAR_bullet_count, VAR_e_score, VAR_friend, VAR_ex_end_ivent, VAR_ex_end_count})
        Game_Var(self, v) = 0;
    EndingLoadStaff(self, other);
    EndingBuildCubes(self, other);
}

// No pause or time-stop gate: the ending runs on every step of its room.
void psl_Object_ending_system_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EndingOpening(self, other);
    if (Game_Var(self, VAR_text_on) == 1)
    {
        EndingPages(self, other);
        EndingTrack(self, other);
    }
    if (Game_Var(self, VAR_ex_end_ivent) == 0) EndingCamera(self, other);
    if (EndingNormal(self))
        EndingSystem_SceneCues(self, other);
    else
        EndingSystem_ExtraStep(self, other);
    EndingExitStep(self, other);
}

// The scenes' black overlay, the normal ending's staff page, the extra ending's overlay and
// the fade of an ending cut short.
GAME_PRECREATE_INHERITED(ending_system)
