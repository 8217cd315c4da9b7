// The game's five lists (game/*.def), read as text the way the stand-in generator reads the
// function list: each sorted and unique, every function name of a known form and event kind,
// the objects those of the stand-in's table, and the stand-in's code chunk the function list
// entry by entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/TestStandin.h"
#include "tools/gamedata/Standin_Assets.h"
#include "tools/gamedata/Standin_Build.h"

namespace
{
std::string StandinLists_Path(const char* file)
{
    return std::string(PONDREL_SOURCE_DIR) + "/game/" + file;
}

// The sort key of each entry line of a list whose lines are `macro(args)`: the text between
// the first quotes when there are quotes, else the first argument.
std::vector<std::string> StandinLists_Keys(const std::string& path, const std::string& macro)
{
    std::vector<std::string> keys;
    std::istringstream in(TestStandin_ReadBytes(path));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        const std::string open = macro + "(";
        if (line.rfind(open, 0) != 0 || line.back() != ')')
        {
            ADD_FAILURE() << path << ":" << n << ": not a " << macro << " line: " << line;
            continue;
        }
        const std::string inner = line.substr(open.size(), line.size() - open.size() - 1);
        const size_t quote = inner.find('"');
        if (quote != std::string::npos)
            keys.push_back(inner.substr(quote + 1, inner.find('"', quote + 1) - quote - 1));
        else
            keys.push_back(inner.substr(0, inner.find(',')));
    }
    return keys;
}

void StandinLists_ExpectSortedUnique(const std::vector<std::string>& keys, const std::string& what)
{
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LT(keys[i - 1], keys[i]) << what << ": entry " << i << " is out of order or repeated";
}
} // namespace

TEST(StandinLists, GameListsAreSortedUniqueAndAgreeWithTheStandin)
{
    const std::string functionsPath = StandinLists_Path("Game_Functions.def");
    if (!std::filesystem::exists(functionsPath)) GTEST_SKIP() << "game/Game_Functions.def is not in this tree yet";

    std::vector<StandinFunction> functions;
    std::string error;
    ASSERT_TRUE(Standin_ReadFunctions(functionsPath, &functions, &error)) << error;
    std::vector<std::string> names;
    for (const StandinFunction& f : functions)
        names.push_back(f.name);
    StandinLists_ExpectSortedUnique(names, "Game_Functions.def");

    const struct
    {
        const char* file;
        const char* macro;
    } lists[] = {{"Game_Variables.def", "GAME_VARIABLE"},
                 {"Game_BuiltinVariables.def", "GAME_BUILTIN_VARIABLE"},
                 {"Game_Builtins.def", "GAME_BUILTIN"},
                 {"Game_Objects.def", "GAME_OBJECT"}};
    StandinTables tables;
    ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;
    for (const auto& list : lists)
    {
        SCOPED_TRACE(list.file);
        ASSERT_TRUE(std::filesystem::exists(StandinLists_Path(list.file)));
        const std::vector<std::string> keys = StandinLists_Keys(StandinLists_Path(list.file), list.macro);
        StandinLists_ExpectSortedUnique(keys, list.file);
        if (std::string(list.file) == "Game_Objects.def")
        {
            std::set<std::string> table;
            for (const StandinObjectRow& o : tables.objects)
                table.insert(o.name);
            EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), table);
        }
    }

    // The stand-in's code chunk names the list's functions in order.
    StandinArt art;
    ASSERT_TRUE(art.Open("/usr/share/fonts/truetype/dejavu", &error)) << error;
    GameDataDescription d;
    ASSERT_TRUE(Standin_Describe(tables, functions, functionsPath, art, &d, nullptr, &error)) << error;
    ASSERT_EQ(d.codes.size(), functions.size());
    for (size_t i = 0; i < functions.size(); ++i)
        EXPECT_EQ(d.codes[i].name, functions[i].name) << i;
}
