// Save slots: "game<slot>.sav" holds entries 0 to 999 of the progress array `save_temp`, one
// per line, each entry's text Base64-encoded. A handful of entries are filled from named
// globals before writing and copied back into them after reading.
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"

namespace
{
constexpr int SAVE_LINES = 1000;
// Entries 0 to 17 hold the skills; entry 18 their count.
constexpr int SAVE_SKILLS_MAX = 18;

// Two digits: the last two characters of "0" and the number.
GameValue SaveTwoDigits(CInstance* self, CInstance* other, const GameValue& number)
{
    return Game_Script(psl_Script_string_right, self, other,
                       GameValue("0") + Game_Call(self, other, FN_string, number), 2);
}

// An entry restored into a global: its rounded number. A slot file is outside input, so an
// entry that is not a number (empty, damaged) reads as 0 and is named on the debug console
// rather than stopping the game with the rounding's argument error.
GameValue SaveNumber(CInstance* self, CInstance* other, const GameValue& entry, int index,
                     std::string& damaged)
{
    if (entry.Kind() != ValueKind::String) return Game_Call(self, other, FN_round, entry);
    const char* text = entry.Text();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    while (end && end != text && (*end == ' ' || *end == '\t'))
        ++end;
    if (!end || end == text || *end != '\0' || !std::isfinite(value))
    {
        damaged += (damaged.empty() ? "" : ", ") + std::to_string(index);
        return 0;
    }
    return Game_Call(self, other, FN_round, value);
}

// Whether the file holds exactly the lines written (a write that failed or stopped short
// does not).
bool SaveWrittenIntact(CInstance* self, CInstance* other, const GameValue& name, const GameValue& lines)
{
    if (!Game_Call(self, other, FN_file_exists, name)) return false;
    const GameValue file = Game_Call(self, other, FN_file_text_open_read, name);
    if (file < 0) return false;
    bool intact = true;
    for (int k = 0; k < SAVE_LINES && intact; ++k)
    {
        if (Game_Call(self, other, FN_file_text_eof, file) ||
            Game_Call(self, other, FN_file_text_read_string, file) != Game_Element(lines, k))
            intact = false;
        Game_Call(self, other, FN_file_text_readln, file);
    }
    if (!Game_Call(self, other, FN_file_text_eof, file)) intact = false;
    Game_Call(self, other, FN_file_text_close, file);
    return intact;
}

void SaveWrite(CInstance* self, CInstance* other, const GameValue& name, const GameValue& a,
               const GameValue& b)
{
    const GameValue now = Game_Call(self, other, FN_date_current_datetime);
    const GameValue date = SaveTwoDigits(self, other, Game_Call(self, other, FN_date_get_hour, now)) + ":" +
                           SaveTwoDigits(self, other, Game_Call(self, other, FN_date_get_minute, now)) + " " +
                           SaveTwoDigits(self, other, Game_Call(self, other, FN_date_get_day, now)) + "/" +
                           SaveTwoDigits(self, other, Game_Call(self, other, FN_date_get_month, now)) + "/" +
                           Game_Call(self, other, FN_string, Game_Call(self, other, FN_date_get_year, now));

    GameValue& data = Game_Global(VAR_save_temp);
    const GameValue& skill = Game_Global(VAR_skill);
    const GameValue n = Game_Call(self, other, FN_array_length_1d, skill);
    for (GameValue k = 0; k < n; k += 1)
        Game_SetElement(data, k.Int(), Game_Element(skill, k.Int()));
    Game_SetElement(data, 18, n);
    Game_SetElement(data, 19, Game_Global(VAR_skilluse));
    Game_SetElement(data, 100, a);
    Game_SetElement(data, 101, b);
    Game_SetElement(data, 102, Game_Builtin(self, BV_room));
    // The player's facing; a save made with no player in the room (a room controller's request)
    // still goes through, with 0 there.
    Game_SetElement(data, 103, Game_FirstVarOr(OBJ_player, VAR_player_dir, 0));
    Game_SetElement(data, 104, Game_Global(VAR_hpup));
    Game_SetElement(data, 105, Game_Global(VAR_mpup));
    Game_SetElement(data, 106, Game_Call(self, other, FN_floor, Game_Global(VAR_experience)));
    Game_SetElement(data, 107, date);
    Game_SetElement(data, 108, Game_Global(VAR_exitem_A));
    Game_SetElement(data, 109, Game_Global(VAR_exitem_B));
    const GameVariable gems[] = {VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03,
                                 VAR_juel04, VAR_juel05, VAR_juel06};
    for (int i = 0; i < 7; ++i)
        Game_SetElement(data, 110 + i, Game_Global(gems[i]));
    Game_SetElement(data, 117, Game_Global(VAR_exaction));
    Game_SetElement(data, 118, Game_Global(VAR_gold));
    Game_SetElement(data, 119, Game_Global(VAR_skill_total));
    Game_SetElement(data, 120,
                    Game_Script(psl_Script_one_line_array, self, other, 0, Game_Global(VAR_extra_array_A)));
    Game_SetElement(data, 241, Game_Global(VAR_ex_mode));

    // The new slot goes to a file beside the old one and replaces it only once it is all on
    // disk: a write that fails leaves the old slot as it was.
    const GameValue temporary = name + ".tmp";
    const GameValue file = Game_Call(self, other, FN_file_text_open_write, temporary);
    if (file < 0) return;
    GameValue lines = Game_Array(self, other);
    for (int k = 0; k < SAVE_LINES; ++k)
    {
        Game_SetElement(lines, k,
                        Game_Call(self, other, FN_base64_encode,
                                  Game_Call(self, other, FN_string, Game_Element(data, k))));
        Game_Call(self, other, FN_file_text_write_string, file, Game_Element(lines, k));
        Game_Call(self, other, FN_file_text_writeln, file);
    }
    Game_Call(self, other, FN_file_text_close, file);
    if (SaveWrittenIntact(self, other, temporary, lines) &&
        Game_Call(self, other, FN_file_rename, temporary, name))
        return;
    Game_Call(self, other, FN_file_delete, temporary);
    Game_Call(self, other, FN_show_debug_message,
              GameValue("Save slot not written, the old one is kept: ") + name);
}

GameValue SaveRead(CInstance* self, CInstance* other, const GameValue& name, const GameValue& apply)
{
    GameValue d;
    Game_SetElement(d, 1000, "#");
    if (!Game_Call(self, other, FN_file_exists, name)) return d;
    const GameValue file = Game_Call(self, other, FN_file_text_open_read, name);
    if (file < 0) return d;
    for (int k = 0; k < SAVE_LINES; ++k)
    {
        Game_SetElement(
            d, k,
            Game_Call(self, other, FN_base64_decode, Game_Call(self, other, FN_file_text_read_string, file)));
        Game_Call(self, other, FN_file_text_readln, file);
    }
    Game_Call(self, other, FN_file_text_close, file);
    if (!apply) return d;

    std::string damaged;
    auto number = [&](int index) { return SaveNumber(self, other, Game_Element(d, index), index, damaged); };
    // At most the 18 skill entries, whatever count the file claims.
    GameValue count = number(18);
    if (count > SAVE_SKILLS_MAX) count = SAVE_SKILLS_MAX;
    for (GameValue k = 0; k < count; k += 1)
        Game_SetElement(Game_Global(VAR_skill), k.Int(), number(k.Int()));
    Game_Global(VAR_skilluse) = number(19);
    Game_Global(VAR_hpup) = number(104);
    Game_Global(VAR_mpup) = number(105);
    Game_Global(VAR_experience) = number(106);
    Game_Global(VAR_exitem_A) = number(108);
    Game_Global(VAR_exitem_B) = number(109);
    const GameVariable gems[] = {VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03,
                                 VAR_juel04, VAR_juel05, VAR_juel06};
    for (int i = 0; i < 7; ++i)
        Game_Global(gems[i]) = number(110 + i);
    Game_Global(VAR_exaction) = number(117);
    Game_Global(VAR_gold) = number(118);
    Game_Global(VAR_skill_total) = number(119);
    // A damaged line (empty, or too many fields) gives no array: the flags start empty then,
    // as in a new game, so that later reads of them find an array.
    GameValue extra = Game_Script(psl_Script_one_line_array, self, other, 1, Game_Element(d, 120));
    if (extra.Kind() != ValueKind::Array)
    {
        extra = Game_Array(self, other);
        damaged += (damaged.empty() ? "" : ", ") + std::string("120");
    }
    Game_Global(VAR_extra_array_A) = extra;
    Game_Global(VAR_ex_mode) = number(241);
    if (!damaged.empty())
        Game_Call(self, other, FN_show_debug_message,
                  GameValue("Save slot ") + name +
                      GameValue((" has damaged entries, read as 0 or empty: " + damaged).c_str()));
    return d;
}
} // namespace

// Mode 0 reads the slot (applying it to the globals when asked) and gives its 1001 entries;
// mode 1 writes it from the current state, with a and b as the save point's position; any
// other mode only commits the console platform's save data.
ScriptValue* psl_Script_load_save_data(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    GameFrame frame;
    const GameValue& mode = Game_Arg(argc, args, 0);
    const GameValue name =
        GameValue("game") + Game_Call(self, other, FN_string, Game_Arg(argc, args, 1)) + ".sav";
    if (mode == 0) return Game_Return(result, SaveRead(self, other, name, Game_Arg(argc, args, 4)));
    if (mode == 1) SaveWrite(self, other, name, Game_Arg(argc, args, 2), Game_Arg(argc, args, 3));
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE) Game_Call(self, other, FN_switch_save_data_commit);
    return Game_Return(result, 0);
}
