// Variable_BuiltIn: the engine's built-in variables (their table rows, getters and setters),
// the globals that only they keep, and the working folder that `working_directory` reports.
#pragma once

#include <cstdint>
#include <string>

struct SharedString;

// Fills the built-in variable table: a new name map (capacity 128), the 500 rows cleared,
// then the instance-scope names, the global-scope names and the six platform names, so
// that each name's slot is its place in that order.
void Variable_BuiltIn_Init();

// The slots of the first and last names of the two lists.
constexpr int32_t BUILTIN_SLOT_X = 0;
constexpr int32_t BUILTIN_INSTANCE_COUNT = 87;
constexpr int32_t BUILTIN_GLOBAL_COUNT = 120;
constexpr int32_t BUILTIN_PLATFORM_COUNT = 6;
constexpr int32_t BUILTIN_FIRST_GLOBAL = BUILTIN_INSTANCE_COUNT; // argument_relative

// Whether the name, compared byte by byte, is a global-scope built-in name (the global
// list, the platform names, `pondrel_version` and `transition_color`). Instances of games
// with the generational collector mirror every other built-in as an accessor property.
bool GlobalVariableNames_Contains(const char* name);

// Globals that only the built-in variables keep, with their start values.
struct BuiltinVariableGlobals
{
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    int32_t cursorSprite = -1;
    bool showScore = true, showLives = false, showHealth = false;
    bool showScoreSetByGame = false; // the game wrote show_score itself
    int32_t transitionKind = 0;      // room transitions are not supported: always 0 after a write
    int32_t fontTexturePageSize = 1024; // also where run-time fonts size their cache texture from
    // The caption records of caption_score, caption_lives and caption_health (null: no text).
    SharedString* captionScore = nullptr;
    SharedString* captionLives = nullptr;
    SharedString* captionHealth = nullptr;
};
extern BuiltinVariableGlobals BuiltinGlobals;
// Back to the start values, releasing the caption records.
void Variable_BuiltIn_ResetGlobals();

// Keeps the game file's folder (up to and including its last '/', else its last '\') as the
// working folder, once: nothing happens when it is already set.
void Variable_SetWorkingDirectory();
// The working folder; "" until the game file is known.
std::string Variable_GetWorkingDirectory();
void Variable_ResetWorkingDirectory();
