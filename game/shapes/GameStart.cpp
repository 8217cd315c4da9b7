// The two ways into play from a save slot, and the room a slot names.
#include "game/shapes/GameStart.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr int32_t NO_ROOM = -1;
// The progress entries a new game clears.
constexpr int32_t SAVE_PROGRESS_ENTRIES = 1000;
constexpr int GAME_START_FULL = 300;

// The number a room entry spells: a number as it is, a text only when all of it reads as one
// finite number; NaN otherwise.
double SlotRoomNumber(const GameValue& entry)
{
    switch (entry.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64: return entry.Real();
    case ValueKind::String:
    {
        const char* text = entry.Text();
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0') return std::nan("");
        return value;
    }
    default: return std::nan("");
    }
}
} // namespace

int32_t Game_SlotRoom(CInstance* self, CInstance* other, const GameValue& entry)
{
    // A text is never compared with a number here: "#" and the number 0 are told apart by kind.
    if (entry.Kind() == ValueKind::String && entry == GameValue("#")) return NO_ROOM;
    const double number = SlotRoomNumber(entry);
    if (!std::isfinite(number)) return NO_ROOM;
    const double room = std::trunc(number);
    if (room < 0 || room > std::numeric_limits<int32_t>::max()) return NO_ROOM;
    const int32_t index = static_cast<int32_t>(room);
    if (index == 0 || !Game_Call(self, other, FN_room_exists, index)) return NO_ROOM;
    return index;
}

void Game_StartFromSave(CInstance* self, CInstance* other)
{
    Game_Global(VAR_skill_total) = 0;
    Game_Global(VAR_skill) = Game_Array(self, other);
    Game_Global(VAR_skilluse) = 0;
    Game_Global(VAR_save_temp) =
        Game_Script(psl_Script_load_save_data, self, other, 0, Game_Global(VAR_savenumber), 0, 0, 1);
    Game_Global(VAR_isload) = 1;
    Game_Global(VAR_hp) = GAME_START_FULL;
    Game_Global(VAR_mp) = GAME_START_FULL;
    Game_Global(VAR_mapchange_pos) = 0;
}

void Game_StartNewGame(CInstance* self, CInstance* other)
{
    Game_Global(VAR_hp) = GAME_START_FULL;
    Game_Global(VAR_mp) = GAME_START_FULL;
    Game_Global(VAR_gold) = 0;
    Game_Global(VAR_skill_total) = 0;
    Game_Global(VAR_skill) = Game_Array(self, other);
    Game_Global(VAR_skilluse) = 0;
    Game_Global(VAR_hpup) = 0;
    Game_Global(VAR_mpup) = 0;
    Game_Global(VAR_experience) = 0;
    Game_Global(VAR_exitem_A) = 0;
    Game_Global(VAR_exitem_B) = 0;
    Game_Global(VAR_exaction) = 0;
    const GameVariable gems[] = {VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03,
                                 VAR_juel04, VAR_juel05, VAR_juel06};
    for (GameVariable gem : gems)
        Game_Global(gem) = 0;
    Game_Global(VAR_extra_array_A) = Game_Array(self, other);
    Game_Global(VAR_mapchange_pos) = 0;
    for (int32_t i = 0; i < SAVE_PROGRESS_ENTRIES; ++i)
        Game_SetElement(Game_Global(VAR_save_temp), i, 0);
}
