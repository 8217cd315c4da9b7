// The player's skill list: the global array `skill`, whose first `skill_total` entries are in
// use. The item pick-up and the shop add to it the same way.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The entry joins the list at `skill_total`, and the count becomes one more than where it was
// written. A count that a loaded slot left outside the list is held to it: past the list's end
// the entry goes at the end, below 0 at the first entry, so the entry always lands inside the
// list's reach and the count follows the list again.
void SkillList_Append(CInstance* self, CInstance* other, const GameValue& entry);
