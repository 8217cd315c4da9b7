// The achievement queue and the boss-rush rank. ach_send does not call the store: it puts
// the id at the front of `steam_ach`, and `input_task` hands the pending ids (`ach_len` of
// them, oldest at ach_len - 1) to the store one at a time in its end step.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The queue keeps this many entries at most once the shift has run.
constexpr int ACHIEVEMENT_QUEUE_SHIFT_LIMIT = 5;
} // namespace

// Queues an achievement id for the store. Nothing happens without the store, or when the
// same id is already at the front. The pending count stays within the queue's length: more
// than six pending ids drop the oldest.
ScriptValue* psl_Script_ach_send(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                 ScriptValue** args)
{
    GameFrame frame;
    const GameValue& id = Game_Arg(argc, args, 0);
    if (Game_Global(VAR_steam_api) == 0) return Game_Return(result, 0);
    if (Game_Element(Game_Global(VAR_steam_ach), 0) == id) return Game_Return(result, 0);
    GameValue queue = Game_Script(psl_Script_array_shift, self, other, Game_Global(VAR_steam_ach), 0,
                                  ACHIEVEMENT_QUEUE_SHIFT_LIMIT);
    Game_SetElement(queue, 0, id);
    Game_Global(VAR_steam_ach) = queue;
    const int32_t task = Game_Object(OBJ_input_task);
    GameValue pending = Game_VarOf(task, VAR_ach_len) + 1;
    GameValue length = Game_Call(self, other, FN_array_length_1d, queue);
    if (pending > length) pending = length;
    Game_SetVarOn(task, VAR_ach_len, pending);
    return Game_Return(result, 0);
}

// The rank of a boss-rush time in steps: 0 (best) below 21600, then 25200, 28800, 36000,
// 46800, 61200 and 79200 mark the lower bounds of ranks 1 to 7.
ScriptValue* psl_Script_rank_judgment(CInstance*, CInstance*, ScriptValue* result, int argc,
                                      ScriptValue** args)
{
    GameFrame frame;
    const GameValue& t = Game_Arg(argc, args, 0);
    const GameValue base = 14400;
    if (t < base + 7200) return Game_Return(result, 0);
    if (t < base + 10800) return Game_Return(result, 1);
    if (t < base + 14400) return Game_Return(result, 2);
    if (t < base + 21600) return Game_Return(result, 3);
    if (t < base + 32400) return Game_Return(result, 4);
    if (t < base + 46800) return Game_Return(result, 5);
    if (t < base + 64800) return Game_Return(result, 6);
    return Game_Return(result, 7);
}
