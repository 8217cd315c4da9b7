// The game library's tables, made from the lists, and the descriptor that hands them out.
#include "game/Game_Table.h"

#include <cstdio>
#include <string>

#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"
#include "Files/Support/Support_Error.h"

// Events and room creation code fill the second field and scripts the third, since their
// signatures differ; the field a row does not use stays null. GameFunctionIndex is made from the
// same list, so a row added here by hand would shift every later code index.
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

// The two lists must be expanded in this order, because a built-in variable is reached at
// GAME_VARIABLE_COUNT plus its BV value. With 100 game variables, the built-in whose BV value is 3
// is entry 103.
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

// These pointers lead into Game_BuiltinSlots, so an index written through this list is the one
// Game_BindAfterWalk reads from the array.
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

int32_t Game_ObjectIndex[GAME_OBJECT_COUNT] = {
#define GAME_OBJECT(name) TARGET_NOONE,
#include "game/Game_Objects.def"
#undef GAME_OBJECT
};

ScriptStackFrame* Game_ScriptStackTop = nullptr;

// The resets matter when data is loaded again: a slot index left from an earlier load would pass
// the check in Game_BindAfterWalk even if this load bound nothing to it.
void Game_FillDescriptor(CompiledCodeDescriptor* d)
{
    for (int32_t i = 0; i < GAME_VARIABLE_NAME_COUNT; ++i)
        Game_VariableNameEntries[i].id = i < GAME_VARIABLE_COUNT ? i : -1;
    for (int32_t i = 0; i < GAME_BUILTIN_COUNT; ++i)
        Game_BuiltinSlots[i].index = -1;
    for (int32_t& index : Game_ObjectIndex)
        index = TARGET_NOONE;
    d->image = nullptr;
    d->imageSize = 0;
    d->globalCount = GAME_VARIABLE_COUNT;
    d->instanceCount = GAME_VARIABLE_COUNT;
    d->functionCount = GAME_FUNCTION_COUNT;
    d->variableNames = Game_VariableNames;
    d->slots = Game_BuiltinSlotList;
    d->functions = Game_Functions;
    // The descriptor gets the address of the head, not its present value, so a reader sees later
    // pushes and pops.
    d->stackHead = &Game_ScriptStackTop;
}

namespace
{
// "a, b, c and N more": the first few names say enough, the count tells the rest.
class NameList
{
  public:
    void Add(const char* name)
    {
        // The count rises before the test, so the first name gets no comma, and names past the
        // eighth are counted but not stored. Ten names give eight of them and " and 2 more".
        if (++m_count <= SHOWN) m_text += std::string(m_count > 1 ? ", " : "") + name;
    }
    bool Empty() const { return m_count == 0; }
    std::string Text() const
    {
        return m_count > SHOWN ? m_text + " and " + std::to_string(m_count - SHOWN) + " more" : m_text;
    }

  private:
    static constexpr int32_t SHOWN = 8;
    std::string m_text;
    int32_t m_count = 0;
};

// Gives false whatever the names are, so that a caller can report and return in one statement.
bool Refuse(const char* what, const NameList& names)
{
    std::string text = std::string("Error on load\n") + what + names.Text() + "\n";
    Code_LoadFailure(text.c_str());
    return false;
}
} // namespace

// Each check gathers all its failing names before it refuses, so one report covers them. Missing
// objects end the function before the slots are looked at.
bool Game_BindAfterWalk()
{
    NameList missing;
    for (int32_t i = 0; i < GAME_OBJECT_COUNT; ++i)
    {
        const int32_t index = Object_Find(Game_ObjectNames[i]);
        // Index 0 is a valid object, so only a negative result counts as missing.
        Game_ObjectIndex[i] = index >= 0 ? index : TARGET_NOONE;
        if (index < 0) missing.Add(Game_ObjectNames[i]);
    }
    if (!missing.Empty()) return Refuse("The game data lacks objects that this runner's game code uses: ", missing);
    // A call through an unbound slot would fail in the middle of the game: refuse now.
    NameList unbound;
    for (int32_t i = 0; i < GAME_BUILTIN_COUNT; ++i)
        if (Game_BuiltinSlots[i].index < 0) unbound.Add(Game_BuiltinSlots[i].name);
    if (!unbound.Empty()) return Refuse("This runner provides no function for built-ins its game code calls: ", unbound);
    return true;
}

void Game_Install()
{
    CompiledCode_SetFiller(Game_FillDescriptor);
    CompiledCode_SetBinder(Game_BindAfterWalk);
}
