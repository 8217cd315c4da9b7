// pondrel-standin: writes the stand-in game data (three profiles, each a data.win and its
// data/ folder) from the tables of tools/gamedata/standin and the game's function list.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gamedata/Standin_Build.h"

namespace
{
// Returns the exit code 2, so main can end with "return Usage()"; failures of the generation
// itself return 1.
int Usage()
{
    std::fprintf(stderr, "usage: pondrel-standin --tables DIR [--functions LIST] --out DIR [--music] [--fonts DIR]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    StandinOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        // An option that needs a value matches only when another argument follows, so a trailing
        // "--out" falls through to Usage. The ++i in a matching branch consumes the value, which
        // keeps the loop from reading it as an option.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--tables") == 0 && hasValue)
            options.tablesDir = argv[++i];
        else if (std::strcmp(a, "--functions") == 0 && hasValue)
            options.functionsPath = argv[++i];
        else if (std::strcmp(a, "--out") == 0 && hasValue)
            options.outDir = argv[++i];
        else if (std::strcmp(a, "--fonts") == 0 && hasValue)
            options.fontDir = argv[++i];
        else if (std::strcmp(a, "--music") == 0)
            options.music = true;
        else
            return Usage();
    }
    // An empty string passed as a value counts as a missing option here.
    if (options.tablesDir.empty() || options.outDir.empty()) return Usage();
    std::vector<std::string> notes;
    std::string error;
    const bool written = Standin_Generate(options, &notes, &error);
    // Notes are printed before the result is checked, so they appear on a failed run too.
    for (const std::string& note : notes)
        std::fprintf(stderr, "pondrel-standin: note: %s\n", note.c_str());
    if (!written)
    {
        // One line a fault (the tables report every bad row, up to 50).
        size_t start = 0;
        // Prints the text before each newline; what follows the last one is left to the call after
        // the loop. For "a\nb", end is 1, "a" is printed, start becomes 2, and "b" comes out
        // below.
        for (size_t end; (end = error.find('\n', start)) != std::string::npos; start = end + 1)
            std::fprintf(stderr, "pondrel-standin: %s\n", error.substr(start, end - start).c_str());
        std::fprintf(stderr, "pondrel-standin: %s\n", error.substr(start).c_str());
        return 1;
    }
    if (options.functionsPath.empty())
        std::fprintf(stderr, "pondrel-standin: note: no function list given: the files hold no code\n");
    std::printf("pondrel-standin: wrote the stand-in game data to %s\n", options.outDir.c_str());
    return 0;
}
