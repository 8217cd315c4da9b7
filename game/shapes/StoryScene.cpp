// The story scenes' shared small jobs.
#include "game/shapes/StoryScene.h"

void StoryScene_Lock(bool locked)
{
    // Game_Object turns the object into a target for the setter, so the lock reaches its live
    // instances.
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, locked ? 1 : 0);
}

void StoryScene_Music(const char* track)
{
    Game_Global(VAR_music_play) = track;
}

GameValue StoryScene_Read(GameObject object, GameVariable var)
{
    // A result of 0 cannot be told apart from a variable that really holds 0.
    return Game_FirstVarOr(object, var, 0);
}

void StoryScene_Set(GameObject object, GameVariable var, const GameValue& value)
{
    Game_SetVarOn(Game_Object(object), var, value);
}

bool StoryScene_Is(CInstance* self, GameVariable var, int value)
{
    return Game_Var(self, var) == GameValue(value);
}

bool StoryScene_InCell(int column, int row)
{
    // If no scroll object exists both reads give 0, so cell (0, 0) then counts as a match.
    return StoryScene_Read(OBJ_scroll, VAR_map_point_x) == GameValue(column) &&
           StoryScene_Read(OBJ_scroll, VAR_map_point_y) == GameValue(row);
}

bool StoryScene_LineFound(CInstance* self, CInstance* other, const StoryPhrases& phrases, const char* message)
{
    // Stops at the first phrase found, so the remaining languages are not searched.
    for (const char* phrase : phrases)
        if (Game_Script(psl_Script_dial_find, self, other, phrase, message).Bool()) return true;
    return false;
}

void StoryScene_Message(CInstance* self, CInstance* other, const char* message)
{
    Game_Script(psl_Script_message_create, self, other, message);
}

bool StoryScene_Ended(CInstance* self, CInstance* other, const char* message)
{
    return Game_Script(psl_Script_message_end, self, other, message).Bool();
}

void StoryScene_DestroyAll(CInstance* self, CInstance* other, GameObject object)
{
    // The false skips the destroy event, unlike the area-change clean-up, which leaves that
    // argument out and lets the event run.
    Game_Call(self, other, FN_instance_destroy, Game_Object(object), false);
}
