// Runs fuzz targets over the files of their corpora, so that each corpus can be replayed as an
// ordinary test with the compiler and sanitizers of the test build. Every target is linked
// into this one program under a name of its own; the first argument picks the target.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define PONDREL_FUZZ_TARGET(name) extern "C" int FuzzReplay_##name(const uint8_t* data, size_t size);
#include "replay_targets.inc"
#undef PONDREL_FUZZ_TARGET

namespace
{
struct ReplayTarget
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

const ReplayTarget kReplayTargets[] = {
#define PONDREL_FUZZ_TARGET(name) {#name, FuzzReplay_##name},
#include "replay_targets.inc"
#undef PONDREL_FUZZ_TARGET
};
} // namespace

int main(int argc, char** argv)
{
    const ReplayTarget* target = nullptr;
    if (argc >= 2)
        for (const ReplayTarget& t : kReplayTargets)
            if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    if (!target)
    {
        std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER...\ntargets:", argv[0]);
        for (const ReplayTarget& t : kReplayTargets)
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int files = 0;
    for (int i = 2; i < argc; ++i)
    {
        std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> inputs;
        if (std::filesystem::is_directory(path))
        {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
        else
        {
            inputs.push_back(path);
        }
        for (const auto& input : inputs)
        {
            std::ifstream in(input, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target->run(bytes.data(), bytes.size());
            ++files;
        }
    }
    std::printf("replayed %d inputs of %s\n", files, target->name);
    return 0;
}
