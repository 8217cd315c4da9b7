// TestStandin: the stand-in generator run into a temporary folder, and reading its tables.
#pragma once

#include <string>
#include <vector>

// The committed tables of the stand-in.
std::string TestStandin_TablesDir();

// A temporary folder removed with everything in it when the object goes (the current folder
// and XDG_DATA_HOME are left alone).
class StandinScratch
{
  public:
    StandinScratch();
    ~StandinScratch();
    StandinScratch(const StandinScratch&) = delete;
    StandinScratch& operator=(const StandinScratch&) = delete;
    const std::string& Root() const { return root; }

  private:
    std::string root;
};

// Writes text to path (creating folders).
void TestStandin_WriteText(const std::string& path, const std::string& text);
// The file's bytes ("" when it does not open).
std::string TestStandin_ReadBytes(const std::string& path);
// A small function list: two on_game events, a player step, a room code and a script, sorted
// by function name.
std::string TestStandin_SmallFunctionList();
