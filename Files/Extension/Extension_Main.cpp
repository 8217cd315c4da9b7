// Extensions: the packages of native functions that game code calls by name.
#include "Files/Extension/Extension_Main.h"

// No package is loaded until the game data's extension chunk is read.
int32_t Extension_FindFunction(const char*)
{
    return -1;
}

bool Extension_Call(int32_t, int, ScriptValue*, ScriptValue*)
{
    return false;
}
