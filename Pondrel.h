// Pondrel: the process entry of the runner: the restart loop that runs one game after another,
// the ordered start of every subsystem, the game set-up with its step log, the preparation of
// the loaded game, the shutdown order, the relaunch command line and the '@' file mover.
#pragma once

#include <cstdint>
#include <string>

struct RunnerGlobals
{
    int32_t exitCode = 0;       // process exit code; game_end with an argument sets it
    bool runningFlag = false;   // 1 while the main loop runs
    bool quitReceived = false;
    bool relaunchFlag = false;
    bool childGameFlag = false; // playing a game started by another game
    bool launchedToReturn = false; // "-exit" named a game to return to when this one ends
    bool version2Data = false;     // the game data's major version is 2 or more (kept across relaunches)
    std::string gameFilePath;      // the game-data file: "data.win" beside the executable or "-game"
    std::string firstGameFilePath; // the first game file of the process
    std::string exitGamePath;      // "-exit": the game file to return to when this game ends
    std::string commandLine;       // the whole command line (program first); the relaunch line replaces it
    std::string commandLineCopy;   // the command line as the process was started
    std::string nextGamePath;      // a game that the running game asked to be started ("" none)
    std::string nextExitPath;      // and the game to return to after it ("" none)
    std::string nextSavePrePend;   // the save folder computed for that game
};
extern RunnerGlobals Runner;

// Runs the runner with the process arguments (the entry of the executable); returns the
// process exit code. One process may run several games in turn (relaunch).
int Pondrel_Main(int argc, char** argv);

// The command line of the arguments as one text: each argument that is empty or holds a
// blank, a control byte, a byte of 127 or above (UTF-8 beyond ASCII) or a '"' is put in
// quotes, with each '"' in it doubled, so that the command-line reader gives it back whole.
std::string Runner_BuildCommandLine(int argc, const char* const* argv);

// The step's network events: the network pass (its networking events fire at once), then
// the store's callbacks.
void Runner_NetworkEvents();

// Whether the calling thread is the one that set the game up (the main thread).
bool Runner_IsMainThread();

// One turn of the restart loop in its parts; Pondrel_Main runs them in this order, and a test
// harness runs the same parts with its own work between them.
// The game file (beside the executable or from the command line), the command line's
// switches, the '@' file mover on the first turn and the start of every subsystem; false when
// the subsystems could not start. Runner_Setup comes next, then Runner_Frame while the game
// runs.
bool Runner_BeginTurn(bool firstTurn);
// One turn of the main loop: the pointer table, one frame and the window's messages.
void Runner_Frame();
// After the main loop: the game ends, every subsystem shuts down, the next turn's command
// line is prepared (relaunchFlag) and the per-game globals go back to their start values.
void Runner_EndTurn();

// The start of every subsystem (engine tables and services); true on success.
bool Runner_InitSubsystems();
// The game set-up: each step writes its line to the start-up log console. Stops early when
// the game file could not be read or graphics could not start (the main loop then does not
// run).
void Runner_Setup();
// The set-up in its two parts (Runner_Setup runs both): the game data read (which registers
// the built-ins), the window, graphics, input and interpreter started; false when it stopped
// early. Then the game loaded, prepared and started; the process's exit code becomes 1 when
// that fails.
bool Runner_SetupLoad();
void Runner_SetupStart();
// Loads the game data's resources, prepares them and starts the game; false when any step
// fails (the game is then not started).
bool PrepareGame();
// After the main loop: input recording, sound and profiler work of the ending game.
void Runner_EndRun();
// Releases every subsystem in a fixed order (a relaunch starts them again from scratch).
void Runner_Shutdown();
// Builds the command line of the next turn when a game asked for another game or for the
// game it came from; sets relaunchFlag then.
void Runner_PrepareRelaunch();
// Per-game globals back to their start values between turns.
void Runner_ResetGameGlobals();

// Moves every plain file of the folder (the game's folder) whose name holds '@' into the
// folders the '@'s name there ("a@b@c" goes to "a/b/c"); the game-data file itself stays.
// Returns how many files were moved.
int MoveAtSignFiles(const char* folder);
// Moves one such file of the folder. Names that would leave the folder (an empty, "." or
// ".." part, a '/'), that exceed 2047 bytes, whose file is read-only, hidden or no plain
// file, or whose target exists stay where they are; folders on the way are entered without
// following links. True when the file was moved.
bool MoveAtSignFile(const char* folder, const char* name);

void VM_Init(); // Files/Code/VM_Exec

// Services of later steps that the start-up calls; null until their modules exist.
struct RunnerServices
{
    void (*particleCreateTextures)() = nullptr; // the particle shapes' textures ("Part Create Textures")
    void (*vmInit)() = VM_Init;                 // the interpreter's start ("VM Init")
    void (*audioGameStart)() = nullptr;         // the audio layer's game start, after the game starts
    void (*endRun)() = nullptr;                 // legacy sound and profiler at the end
    void (*releaseServices)() = nullptr;        // gestures, platform services, networking, audio, ...
};
extern RunnerServices RunnerHooks;

// Automated runs: PONDREL_EXIT_AFTER_FRAMES=N ends the game after N frames as game_end
// would; PONDREL_SCREENSHOT=FILE.png saves the last frame shown. Read at each turn's start.
struct RunnerAutomation
{
    int64_t exitAfterFrames = 0; // 0: run until the game ends
    std::string screenshotPath;  // "": none
};
// Reads the two variables; a value that is not a whole number above 0 is reported on the
// debug console and ignored.
RunnerAutomation Runner_ReadAutomation();
