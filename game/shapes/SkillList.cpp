// The player's skill list: one entry added after those in use.
#include "game/shapes/SkillList.h"

void SkillList_Append(CInstance* self, CInstance* other, const GameValue& entry)
{
    GameValue& list = Game_Global(VAR_skill);
    GameValue at = Game_Global(VAR_skill_total);
    if (list.Kind() == ValueKind::Array)
    {
        const GameValue length = Game_Call(self, other, FN_array_length_1d, list);
        if (at > length) at = length;
    }
    // Written below 0 the entry would be refused and lost, and the count would stay negative.
    if (at < 0) at = 0;
    Game_SetElement(list, at.Int(), entry);
    Game_Global(VAR_skill_total) = at + 1;
}
