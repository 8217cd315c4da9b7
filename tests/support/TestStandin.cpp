// TestStandin: the stand-in generator run into a temporary folder, and reading its tables.
#include "tests/support/TestStandin.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string TestStandin_TablesDir()
{
    return std::string(PONDREL_SOURCE_DIR) + "/tools/gamedata/standin";
}

StandinScratch::StandinScratch()
{
    std::string pattern = ::testing::TempDir();
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern += "pondrel-standin-XXXXXX";
    // mkdtemp rewrites the six X's in place, so it needs a writable, null-terminated buffer; the
    // iterator copy leaves the terminator out.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // ADD_FAILURE rather than a fatal assertion, which returns from the function and so cannot be
    // used in a constructor.
    if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
    root = buffer.data();
}

StandinScratch::~StandinScratch()
{
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing a filesystem error out of
    // the destructor.
    std::filesystem::remove_all(root, ignored);
}

void TestStandin_WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string TestStandin_ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that did not open and an empty one both give "", so callers cannot tell them apart.
    text << in.rdbuf();
    return text.str();
}

std::string TestStandin_SmallFunctionList()
{
    // Entry order sets the code index, so inserting an entry renumbers those after it.
    return "// code index = line order\n"
           "GAME_EVENT(on_game, Create, 0)\n"
           "GAME_EVENT(on_game, PreCreate, 0)\n"
           "\n"
           "GAME_EVENT(player, Step, 0)\n"
           "GAME_ROOMCC(stage01, 1)\n"
           "GAME_SCRIPT(load_text)\n";
}
