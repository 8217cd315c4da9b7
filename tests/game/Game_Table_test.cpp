// The game library's tables against the lists they come from, its descriptor, and the
// binding of a game-data file to it (code names, then objects by name).
#include "game/Game_Table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestConsole.h"

namespace
{
// The argument lists of the macro calls of one list file, in order ("//" lines skipped).
std::vector<std::vector<std::string>> GameTableListCalls(const char* file, const std::string& macro)
{
    // The lists are read as text from the source tree when the test runs, so a table is compared
    // with what the list says and not with another expansion of the same macros. A file that can't
    // be opened fails the test but doesn't stop it: the loop then reads nothing and the caller
    // gets an empty list.
    std::ifstream in(std::string(PONDREL_SOURCE_DIR) + "/game/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<std::vector<std::string>> calls;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        // A call must start in the first column and end its line with the closing parenthesis. A
        // trailing space, a comment after the call or a second macro in the file is reported with
        // its text, and the line is left out of the result.
        if (line.rfind(macro + "(", 0) != 0 || line.back() != ')')
        {
            ADD_FAILURE() << file << ": " << line;
            continue;
        }
        std::vector<std::string> args;
        // Takes what stands between the parentheses. GAME_OBJECT(player) has 19 characters and a
        // macro name of 11, so this is substr(12, 6), which gives "player".
        std::stringstream inner(line.substr(macro.size() + 1, line.size() - macro.size() - 2));
        std::string arg;
        // The split is at every comma, quoted or not, so a list's text arguments must hold none.
        while (std::getline(inner, arg, ','))
        {
            arg.erase(0, arg.find_first_not_of(' '));
            // Quotes are dropped so that a text argument compares equal to the plain name in the
            // table.
            if (arg.size() >= 2 && arg.front() == '"') arg = arg.substr(1, arg.size() - 2);
            args.push_back(arg);
        }
        calls.push_back(args);
    }
    return calls;
}

// The function name a line of the function list stands for, with its kind.
struct GameTableFunctionLine
{
    std::string name;
    // Decides which of the two pointers of the compiled entry must be set: script when true, event
    // when false.
    bool script;
};
std::vector<GameTableFunctionLine> GameTableFunctionLines()
{
    std::ifstream in(std::string(PONDREL_SOURCE_DIR) + "/game/Game_Functions.def");
    std::vector<GameTableFunctionLine> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        std::string macro = line.substr(0, line.find('('));
        std::string inner = line.substr(macro.size() + 1, line.size() - macro.size() - 2);
        std::vector<std::string> parts;
        std::stringstream s(inner);
        for (std::string part; std::getline(s, part, ',');)
            parts.push_back(part.substr(part.find_first_not_of(' ')));
        // GAME_EVENT(a, b, c) becomes "psl_Object_a_b_c". The part counts are tested first so that
        // parts is never indexed past its end; a known macro with the wrong number of arguments
        // falls through to the failure below.
        if (macro == "GAME_EVENT" && parts.size() == 3)
            lines.push_back({"psl_Object_" + parts[0] + "_" + parts[1] + "_" + parts[2], false});
        else if (macro == "GAME_SCRIPT" && parts.size() == 1)
            lines.push_back({"psl_Script_" + parts[0], true});
        else if (macro == "GAME_ROOMCC" && parts.size() == 2)
            lines.push_back({"psl_RoomCC_" + parts[0] + "_" + parts[1] + "_Create", false});
        else
            ADD_FAILURE() << "Game_Functions.def: " << line;
    }
    return lines;
}
} // namespace

TEST(GameTable, TheCompiledTableFollowsTheFunctionListAndEndsWithNulls)
{
    std::vector<GameTableFunctionLine> lines = GameTableFunctionLines();
    // This has to stop the test, because the loop indexes lines by the table's count.
    ASSERT_EQ(lines.size(), static_cast<size_t>(GAME_FUNCTION_COUNT));
    for (int32_t i = 0; i < GAME_FUNCTION_COUNT; ++i)
    {
        const CompiledCodeEntry& e = Game_Functions[i];
        const GameTableFunctionLine& l = lines[static_cast<size_t>(i)];
        // Stops before the next check, which reads the name's characters through this pointer.
        ASSERT_NE(e.name, nullptr) << i;
        EXPECT_EQ(e.name, l.name) << i;
        // Together with the next check, this means exactly one of the two pointers is set in an
        // entry. Room creation code counts as an event here.
        EXPECT_EQ(e.script != nullptr, l.script) << l.name;
        EXPECT_EQ(e.event != nullptr, !l.script) << l.name;
    }
    // The entry one past the count is the terminator, so the array holds GAME_FUNCTION_COUNT + 1
    // entries.
    const CompiledCodeEntry& last = Game_Functions[GAME_FUNCTION_COUNT];
    EXPECT_EQ(last.name, nullptr);
    EXPECT_EQ(last.event, nullptr);
    EXPECT_EQ(last.script, nullptr);
}

TEST(GameTable, TheOtherTablesFollowTheirListsInOrder)
{
    // Variable-name entries: the game variables, then the built-in variables.
    std::vector<std::string> names;
    for (const auto& call : GameTableListCalls("Game_Variables.def", "GAME_VARIABLE"))
        names.push_back(call.at(0));
    // Appended second because a built-in variable's entry is found at GAME_VARIABLE_COUNT plus its
    // BV_ number.
    for (const auto& call : GameTableListCalls("Game_BuiltinVariables.def", "GAME_BUILTIN_VARIABLE"))
        names.push_back(call.at(0));
    for (size_t i = 0; i < names.size(); ++i)
    {
        // If the table is shorter than the lists, its closing null is met here and ends the test
        // before anything past it is read.
        ASSERT_NE(Game_VariableNames[i], nullptr) << i;
        EXPECT_EQ(Game_VariableNames[i]->name, names[i]) << i;
    }
    // The opposite case: an entry that the lists don't have would stand where the null is
    // expected.
    EXPECT_EQ(Game_VariableNames[names.size()], nullptr);

    // Built-in call slots by their script names ("@@NewPSLArray@@" as a text).
    std::vector<std::vector<std::string>> builtins = GameTableListCalls("Game_Builtins.def", "GAME_BUILTIN");
    for (size_t i = 0; i < builtins.size(); ++i)
    {
        ASSERT_NE(Game_BuiltinSlotList[i], nullptr) << i;
        // The script name is the second argument of the call, hence at(1).
        EXPECT_EQ(Game_BuiltinSlotList[i]->name, builtins[i].at(1)) << i;
    }
    EXPECT_EQ(Game_BuiltinSlotList[builtins.size()], nullptr);
    EXPECT_STREQ(Game_BuiltinSlots[FN_NewPSLArray].name, "@@NewPSLArray@@");

    std::vector<std::vector<std::string>> objects = GameTableListCalls("Game_Objects.def", "GAME_OBJECT");
    // The names are checked by count, with no closing null, so a mismatch must stop the test
    // before the loop.
    ASSERT_EQ(objects.size(), static_cast<size_t>(GAME_OBJECT_COUNT));
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(Game_ObjectNames[i], objects[i].at(0)) << i;
    EXPECT_STREQ(Game_ObjectNames[OBJ_player], "player");
}

TEST(GameTable, TheDescriptorGivesTheCountsTablesAndChainHeadWithEverythingUnbound)
{
    // Bound values left from an earlier load go back to their start.
    Game_BuiltinSlots[0].index = 12;
    // The last entry belongs to a built-in variable, so it has to return to -1 and not to its
    // position.
    Game_VariableNameEntries[GAME_VARIABLE_NAME_COUNT - 1].id = 7;
    Game_ObjectIndex[OBJ_player] = 3;
    CompiledCodeDescriptor d;
    Game_FillDescriptor(&d);
    EXPECT_EQ(d.image, nullptr);
    EXPECT_EQ(d.globalCount, GAME_VARIABLE_COUNT);
    // Both counts cover the game's own variables; the built-in ones are left out.
    EXPECT_EQ(d.instanceCount, GAME_VARIABLE_COUNT);
    EXPECT_EQ(d.functionCount, GAME_FUNCTION_COUNT);
    EXPECT_EQ(d.functions, Game_Functions);
    EXPECT_EQ(d.variableNames, Game_VariableNames);
    EXPECT_EQ(d.slots, Game_BuiltinSlotList);
    EXPECT_EQ(d.stackHead, &Game_ScriptStackTop);
    // A game variable starts with its position as its id, while a built-in one stays at -1 until a
    // load binds it.
    for (int32_t i = 0; i < GAME_VARIABLE_NAME_COUNT; ++i)
        EXPECT_EQ(Game_VariableNameEntries[i].id, i < GAME_VARIABLE_COUNT ? i : -1) << i;
    for (int32_t i = 0; i < GAME_BUILTIN_COUNT; ++i)
        EXPECT_EQ(Game_BuiltinSlots[i].index, -1) << Game_BuiltinSlots[i].name;
    EXPECT_EQ(Game_ObjectIndex[OBJ_player], TARGET_NOONE);
}

TEST(GameBinding, AFileNamingEveryFunctionAndHoldingEveryObjectBindsWithNoMessage)
{
    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    ASSERT_TRUE(game.Load(GameLibraryLoad::Describe())) << trap.LastReport();
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_FALSE(trap.exits.Exited());
    EXPECT_TRUE(CodeBoundCompiled);
    EXPECT_EQ(CompiledCodeTable, Game_Functions);
    // Objects by name, wherever the file puts them.
    for (int32_t i = 0; i < GAME_OBJECT_COUNT; ++i)
        ASSERT_EQ(Game_ObjectIndex[i], GameLibraryLoad::PlacedIndex(i)) << Game_ObjectNames[i];
    // Goes back from the bound index to a name through the loaded objects, which doesn't rely on
    // PlacedIndex.
    EXPECT_EQ(Object_GetName(Game_ObjectIndex[OBJ_player]), std::string("player"));
    // Every built-in the game calls is registered, and the built-in variables are bound.
    for (int32_t i = 0; i < GAME_BUILTIN_COUNT; ++i)
        EXPECT_GE(Game_BuiltinSlots[i].index, 0) << Game_BuiltinSlots[i].name;
    EXPECT_EQ(Game_VariableNameEntries[static_cast<int32_t>(GAME_VARIABLE_COUNT) + BV_x].id, Variable_BuiltIn_Find("x"));
    // Needed beside the equality above, which would also hold if both sides were -1.
    EXPECT_GE(Variable_BuiltIn_Find("x"), 0);
}

TEST(GameBinding, AFileFromAnotherBuildIsRefused)
{
    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    GameDataDescription d = GameLibraryLoad::Describe();
    // One differing name is enough for a refusal; the rest of the description still matches.
    d.codes.back().name = "psl_Script_from_another_build";
    EXPECT_FALSE(game.Load(d));
    // The refusal comes at the code step, unlike a file that lacks objects, where codeLoaded is
    // true.
    EXPECT_FALSE(game.codeLoaded);
    EXPECT_EQ(trap.exits.LastCode(), 1);
    EXPECT_NE(trap.LastReport().find("does not match this runner"), std::string::npos) << trap.LastReport();
}

TEST(GameBinding, AFileLackingObjectsIsRefusedNamingThem)
{
    struct Case
    {
        // The objects taken out of the file, then the pieces of text the report must contain. In
        // the second case the removal order is tap, on_game but the report gives on_game first, so
        // its order doesn't follow the removals.
        std::vector<GameObject> removed;
        std::vector<std::string> named;
    } cases[] = {
        {{OBJ_player}, {"uses: player"}},
        {{OBJ_tap, OBJ_on_game}, {"uses: on_game, tap"}},
        // Ten missing: the first eight by name, then how many more.
        {{static_cast<GameObject>(0), static_cast<GameObject>(1), static_cast<GameObject>(2),
          static_cast<GameObject>(3), static_cast<GameObject>(4), static_cast<GameObject>(5),
          static_cast<GameObject>(6), static_cast<GameObject>(7), static_cast<GameObject>(8),
          static_cast<GameObject>(9)},
         {Game_ObjectNames[0], Game_ObjectNames[7], "and 2 more"}},
    };
    for (const Case& c : cases)
    {
        // A new load and trap for each case, so that the report and exit code checked below come
        // from this case.
        GameLibraryLoad game;
        RuntimeErrorTrap trap;
        GameDataDescription d = GameLibraryLoad::Describe();
        // The entry is marked absent and not erased, so the objects after it keep their places.
        for (GameObject o : c.removed)
            d.objects[static_cast<size_t>(GameLibraryLoad::PlacedIndex(o))].present = false;
        EXPECT_FALSE(game.Load(d));
        // The code names matched, so the refusal comes from the later object step.
        EXPECT_TRUE(game.codeLoaded);
        EXPECT_EQ(trap.exits.LastCode(), 1);
        for (const std::string& name : c.named)
            EXPECT_NE(trap.LastReport().find(name), std::string::npos) << name << ": " << trap.LastReport();
        EXPECT_NE(trap.LastReport().find("lacks objects"), std::string::npos) << trap.LastReport();
    }
}

TEST(GameBinding, BuiltinsThatNoRegistrationProvidesRefuseTheLoadNamingThem)
{
    GameLibraryLoad game(false);
    RuntimeErrorTrap trap;
    EXPECT_FALSE(game.Load(GameLibraryLoad::Describe()));
    EXPECT_EQ(trap.exits.LastCode(), 1);
    const std::string report = trap.LastReport();
    EXPECT_NE(report.find("no function for built-ins"), std::string::npos) << report;
    // The first names in byte order, then how many more.
    for (const char* name : {"abs", "floor", " more"})
        EXPECT_NE(report.find(name), std::string::npos) << name << ": " << report;
    EXPECT_EQ(report.find("instance_exists"), std::string::npos) << report;
    // In byte order "@" sorts before the letters, so this name would be among the first listed if
    // it had no function. Its absence shows that it isn't counted as missing.
    EXPECT_EQ(report.find("@@NewPSLArray@@"), std::string::npos) << report;
}

TEST(GameBinding, FilesWithoutCompiledCodeLoadWithoutTheObjectCheck)
{
    struct Case
    {
        const char* what;
        std::vector<GDCode> codes;
    } cases[] = {
        {"no code", {}},
        {"bytecode", {{"code_a", {0x11111111u}, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        GameLibraryLoad game;
        RuntimeErrorTrap trap;
        GameDataDescription d;
        d.codes = c.codes;
        // Neither object is one the game uses, so the object check would refuse this file if it
        // ran.
        d.objects.resize(2);
        d.objects[0].name = "some_object";
        d.objects[1].name = "another";
        EXPECT_TRUE(game.Load(d)) << c.what << ": " << trap.LastReport();
        EXPECT_FALSE(trap.exits.Exited()) << c.what;
        EXPECT_FALSE(CodeBoundCompiled) << c.what;
        // Earlier tests in the same process may have bound this index, so this also shows that
        // nothing of theirs remains.
        EXPECT_EQ(Game_ObjectIndex[OBJ_player], TARGET_NOONE) << c.what;
    }
}
