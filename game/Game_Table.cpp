// The game library's tables, made from the lists, and the descriptor that hands them out.
#include "game/Game_Table.h"

#include <cstdio>
#include <string>

#include "Files/Object/Object_Main.h"
#include "Files/Support/Support_Error.h"

const CompiledCodeEntry Game_Functions[GAME_FUNCTION_COUNT + 1] = {
#define GAME_EVENT(object, event, sub)                                                                         \
    {"psl_Object_" #object "_" #event "_" #sub, psl_Object_##object##_##event##_##sub, nullptr},
#define GAME_SCRIPT(name) {"psl_Script_" #name, nullptr, psl_Script_##name},
#define GAME_ROOMCC(room, n) {"psl_RoomCC_" #room "_" #n "_Create", psl_RoomCC_##room##_##n##_Create, nullptr},
#include "game/Game_Functions.def"
#undef GAME_EVENT
#undef GAME_SCRIPT
#undef GAME_ROOMCC
    {nullptr, nullptr, nullptr},
};

VariableNameEntry Game_VariableNameEntries[GAME_VARIABLE_NAME_COUNT + 1] = {
#define GAME_VARIABLE(name) {#name, VAR_##name},
#include "game/Game_Variables.def"
#undef GAME_VARIABLE
#define GAME_BUILTIN_VARIABLE(name) {#name, -1},
#include "game/Game_BuiltinVariables.def"
#undef GAME_BUILTIN_VARIABLE
    {nullptr, 0},
};

BuiltinCallSlot Game_BuiltinSlots[GAME_BUILTIN_COUNT + 1] = {
#define GAME_BUILTIN(identifier, name) {name, -1},
#include "game/Game_Builtins.def"
#undef GAME_BUILTIN
    {nullptr, -1},
};

VariableNameEntry* const Game_VariableNames[GAME_VARIABLE_NAME_COUNT + 1] = {
#define GAME_VARIABLE(name) &Game_VariableNameEntries[VAR_##name],
#include "game/Game_Variables.def"
#undef GAME_VARIABLE
#define GAME_BUILTIN_VARIABLE(name) &Game_VariableNameEntries[static_cast<int32_t>(GAME_VARIABLE_COUNT) + BV_##name],
#include "game/Game_BuiltinVariables.def"
#undef GAME_BUILTIN_VARIABLE
    nullptr,
};

BuiltinCallSlot* const Game_BuiltinSlotList[GAME_BUILTIN_COUNT + 1] = {
#define GAME_BUILTIN(identifier, name) &Game_BuiltinSlots[FN_##identifier],
#include "game/Game_Builtins.def"
#undef GAME_BUILTIN
    nullptr,
};

const char* const Game_ObjectNames[GAME_OBJECT_COUNT] = {
#define GAME_OBJECT(name) #name,
#include "game/Game_Objects.def"
#undef GAME_OBJECT
};

int32_t Game_ObjectIndex[GAME_OBJECT_COUNT];

ScriptStackFrame* Game_ScriptStackTop = nullptr;

void Game_FillDescriptor(CompiledCodeDescriptor* d)
{
    for (int32_t i = 0; i < GAME_VARIABLE_NAME_COUNT; ++i)
        Game_VariableNameEntries[i].id = i < GAME_VARIABLE_COUNT ? i : -1;
    for (int32_t i = 0; i < GAME_BUILTIN_COUNT; ++i)
        Game_BuiltinSlots[i].index = -1;
    for (int32_t& index : Game_ObjectIndex)
        index = -1;
    d->image = nullptr;
    d->imageSize = 0;
    d->globalCount = GAME_VARIABLE_COUNT;
    d->instanceCount = GAME_VARIABLE_COUNT;
    d->functionCount = GAME_FUNCTION_COUNT;
    d->variableNames = Game_VariableNames;
    d->slots = Game_BuiltinSlotList;
    d->functions = Game_Functions;
    d->stackHead = &Game_ScriptStackTop;
}

bool Game_BindObjects()
{
    std::string missing;
    int32_t missingCount = 0;
    for (int32_t i = 0; i < GAME_OBJECT_COUNT; ++i)
    {
        Game_ObjectIndex[i] = Object_Find(Game_ObjectNames[i]);
        if (Game_ObjectIndex[i] >= 0) continue;
        // The first few names say enough; the count tells the rest.
        if (++missingCount <= 8) missing += std::string(missing.empty() ? "" : ", ") + Game_ObjectNames[i];
    }
    if (missingCount == 0) return true;
    if (missingCount > 8) missing += " and " + std::to_string(missingCount - 8) + " more";
    std::string text = "Error on load\nThe game data lacks objects that this runner's game code uses: " + missing + "\n";
    Code_LoadFailure(text.c_str());
    return false;
}

void Game_Install()
{
    CompiledCode_SetFiller(Game_FillDescriptor);
    CompiledCode_SetBinder(Game_BindObjects);
}
