// Dialogue text: the current language's file read line by line onto the end of `txt`, that
// language's fonts and button placeholders, and the player's settings written to config.ini.
#include "game/runtime/Game_Runtime.h"

namespace
{
struct TextLanguage
{
    const char* file;
    int font0x, font5x;
    const char* buttons[4]; // attack, jump, time stop, skill
};

const TextLanguage TEXT_LANGUAGES[] = {
    {"data/dial.txt", 0, 4, {"[アタックボタン]", "[ジャンプボタン]", "[時止めボタン]", "[スキルボタン]"}},
    {"data/dial_e.txt", 0, 4, {"[Attack Button]", "[Jump Button]", "[Stop Time Button.]", "[Skill Button]"}},
    {"data/dial_c.txt", 1, 5, {"[攻击键]", "[跳跃键]", "[时停键]", "[技能键]"}},
    {"data/dial_k.txt", 2, 6, {"[공격 버튼]", "[점프 버튼]", "[시간 정지 버튼]", "[스킬 버튼]"}},
    {"data/dial_f.txt", 3, 7, {"[Attaque]", "[Saut]", "[Arrêt du temps]", "[Compétence]"}},
    {"data/dial_g.txt", 0, 4, {"[Angriffstaste]", "[Sprungtaste]", "[Zeitstopptaste]", "[Skill-Taste]"}},
};
} // namespace

ScriptValue* psl_Script_load_text(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    GameFrame frame;
    GameValue file = -1;
    const GameValue& language = Game_Global(VAR_language);
    for (int i = 0; i < 6; ++i)
    {
        if (language != i) continue;
        const TextLanguage& row = TEXT_LANGUAGES[i];
        const char* name = row.file;
        if (i == 2 && Game_Global(VAR_steam_china)) name = "data/dial_sc.txt";
        file = Game_Call(self, other, FN_file_text_open_read, name);
        Game_Global(VAR_font0x) = row.font0x;
        Game_Global(VAR_font5x) = row.font5x;
        Game_Global(VAR_inst_b) =
            Game_Array(self, other, row.buttons[0], row.buttons[1], row.buttons[2], row.buttons[3]);
        break;
    }

    // A file that did not open is not read: the end-of-file test has no answer for it.
    if (file >= 0)
    {
        while (!Game_Call(self, other, FN_file_text_eof, file))
        {
            GameValue& txt = Game_Global(VAR_txt);
            const GameValue at = Game_Call(self, other, FN_array_length_1d, txt);
            Game_SetElement(txt, at.Int(), Game_Call(self, other, FN_file_text_read_string, file));
            Game_Call(self, other, FN_file_text_readln, file);
        }
        Game_Call(self, other, FN_file_text_close, file);
    }

    // The window settings belong to the boot screen: only its instance writes them.
    Game_Call(self, other, FN_ini_open, "config.ini");
    Game_Call(self, other, FN_ini_write_real, "sound", "master_gain", Game_Global(VAR_sound));
    if (Game_Exists(self, other, OBJ_on_game))
    {
        Game_Call(self, other, FN_ini_write_real, "sound", "vsync", Game_Var(self, VAR_vsync));
        Game_Call(self, other, FN_ini_write_real, "sound", "windoww", Game_Var(self, VAR_select_v));
    }
    Game_Call(self, other, FN_ini_write_real, "sound", "language", Game_Global(VAR_language) + 1);
    Game_Call(self, other, FN_ini_write_real, "gamepad", "vibrate", Game_Global(VAR_vibrate));
    Game_Call(self, other, FN_ini_close);
    return Game_Return(result, 0);
}
