// Pondrel: the process entry of the runner, the restart loop, start-up, set-up, preparation,
// shutdown and relaunch, and the '@' file mover.
#include "Pondrel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "Files/Javascript/JS_Object.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/Checksum.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Base/Common.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Profiler.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Camera.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Gif.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/Function_Gamepad.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_Network.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Function/Function_Win8.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/Function/Tobrin_Services.h"
#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/IO/IO_Gesture.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/Steam/Steam_Functions.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Room/Room_GameSave.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Score.h"
#include "Files/Room/Room_DrawTilemap.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Particle/Function_Particle.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Mask.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Win32/Support_DLLM.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "host/os/os_files.h"
#include "host/os/os_process.h"

RunnerGlobals Runner;
RunnerServices RunnerHooks;

namespace
{
constexpr int RUNNER_MAJOR = 1, RUNNER_MINOR = 0, RUNNER_BUILD = 999, RUNNER_REVISION = 0;
constexpr size_t AT_SIGN_NAME_MAX = 2047;

// The exit code of a process ended by SIGTERM while the game loaded (128 + the signal).
constexpr int EXIT_CODE_TERMINATED = 143;

thread_local bool t_isMainThread = false; // the set-up marks the thread that runs the game
int64_t s_startTime = 0;                  // seconds, when the game was set up

// Placeholders of the set-up steps "Create Error Form" and "Create Score Form".
struct RunnerForm
{
};
RunnerForm* s_errorForm = nullptr;
RunnerForm* s_scoreForm = nullptr;

void Call(void (*service)())
{
    if (service) service();
}

// Outside quotes the command-line reader ends a token at every byte outside 33..127, which
// includes each byte of a UTF-8 character beyond ASCII; inside quotes it keeps them all.
bool NeedsQuotes(const char* text)
{
    if (!*text) return true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 33 || *p >= 127 || *p == '"') return true;
    return false;
}

// The argument in quotes, each '"' in it doubled (the reader gives a doubled quote inside
// quotes back as one '"').
void AppendQuoted(std::string& line, const char* text)
{
    line += '"';
    for (const char* p = text; *p; ++p)
    {
        if (*p == '"') line += '"';
        line += *p;
    }
    line += '"';
}

// The built-in families in their groups (the order fixes their function indices).
void RegisterBuiltinGroups()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    InitPSLFunctions_Add(0, HighScore_Register);                  // "HighScore.."
    InitPSLFunctions_Add(1, Function_Game_Register);              // "Game.."
    InitPSLFunctions_Add(2, Function_Math_Register);              // "Math.."
    InitPSLFunctions_Add(3, Function_Graphics_Register);          // "Graphic.."
    InitPSLFunctions_Add(4, Function_Action_Register);            // "Action.."
    InitPSLFunctions_Add(5, Function_File_Register);              // "File.."
    InitPSLFunctions_Add(6, Function_Resource_Register);          // "Resource.."
    InitPSLFunctions_Add(7, Function_Interaction_Register);       // "Interaction.."
    InitPSLFunctions_Add(8, Function_D3D_Register);               // "3D.."
    InitPSLFunctions_Add(9, Particle_RegisterBuiltins);           // "Particle.."
    InitPSLFunctions_Add(10, Function_Misc_Register);             // "Misc.."
    InitPSLFunctions_Add(11, Function_Data_Structures_Register);  // "DS.."
    InitPSLFunctions_Add(12, Audio_RegisterBuiltins);             // "Sound.."
    InitPSLFunctions_Add(13, Physics_RegisterBuiltins);           // "Physics.."
    InitPSLFunctions_Add(14, Gamepad_RegisterBuiltins);           // "Gamepad.."
    InitPSLFunctions_Add(15, Buffer_RegisterBuiltins);            // "Buffers.."
    InitPSLFunctions_Add(15, VertexBuffer_Register);              // "Buffers.."
    InitPSLFunctions_Add(16, Function_Network_Register);          // "Networking.."
    InitPSLFunctions_Add(17, Shader_RegisterBuiltins);            // "Shaders.."
    InitPSLFunctions_Add(17, VertexFormat_Register);              // "Shaders.."
    InitPSLFunctions_Add(17, Steam_RegisterBuiltins);             // "Shaders.." (starts the store first)
    InitPSLFunctions_Add(17, Push_RegisterBuiltins);              // "Shaders.."
    InitPSLFunctions_Add(18, Tobrin_Functions_Register);          // "Tobrin.."
    InitPSLFunctions_Add(18, Win8_RegisterBuiltins);              // "Tobrin.."
    InitPSLFunctions_Add(18, RoomLayers_Register);                // "Tobrin.."
}

// A window side from the game data as the window and the device take it: 0 makes no window
// and is 1; a side past the int range stays the largest int (not a negative one), which the
// window and the device then hold to what the screen and the device can make.
int32_t WindowSide(uint32_t stored)
{
    if (stored == 0) return 1;
    return stored > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(stored);
}

bool CreateDevice(uint32_t width, uint32_t height, uint32_t flags)
{
    return GR_D3D_Init(g_WindowHandle, WindowSide(width), WindowSide(height), flags);
}

// A whole number above 0, or 0 (with a line on the debug console) for anything else.
int64_t PositiveNumber(const char* name, const char* text)
{
    if (!text || !*text) return 0;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n <= 0)
    {
        DebugConsole->Printf("%s: \"%.64s\" is not a whole number above 0; ignored\n", name, text);
        return 0;
    }
    return n;
}

// The game-end work after the main loop: the last room ends with its game-end events and
// every live room and instance is deleted.
void EndTheGame()
{
    if (CurrentRoom)
        EndGame();
    else
        Room_ReleaseLive();
}

// A fatal error or a refused file ends the process at once, without the turn's shutdown: the
// gamepads and the audio groups, which live in tables of the engine's own, are freed first.
void FreeBeforeEarlyExit()
{
    if (IO_Services.gamepadShutdown) IO_Services.gamepadShutdown();
    AudioGroups_Destroy();
}

// The game could not be set up and never starts: the process ends with exit code 1 so that
// the failure does not read as a game that ended well. A game started by another game ends
// quietly instead, and the game that started it goes on (as when its file cannot be read).
void SetupFailed()
{
    if (!Runner.childGameFlag) Runner.exitCode = 1;
}

// Ends a stretch of loading that watched for SIGTERM; true (after the line, with the game
// stopped and the exit code of a terminated process) when one came.
bool EndLoadWatch()
{
    if (!OS_EndTerminationWatch()) return false;
    DebugConsole->Printf("Loading stopped: the process was asked to end\n");
    Runner.runningFlag = false;
    Runner.exitCode = EXIT_CODE_TERMINATED;
    return true;
}

// One turn of the restart loop; false when the subsystems could not start.
bool RunOneTurn(bool firstTurn)
{
    if (!Runner_BeginTurn(firstTurn)) return false;
    Runner_Setup();

    RunnerAutomation automation = Runner_ReadAutomation();
    int64_t frames = 0;
    while (Runner.runningFlag)
    {
        Runner_Frame();
        ++frames;
        if (automation.exitAfterFrames > 0 && frames >= automation.exitAfterFrames && Runner.runningFlag)
        {
            Game_EndDirect(0, nullptr);
            Runner.runningFlag = false;
        }
    }
    if (!automation.screenshotPath.empty())
    {
        if (Runner_SaveScreenshot(automation.screenshotPath.c_str()))
            DebugConsole->Printf("Saved the last frame to %s\n", automation.screenshotPath.c_str());
        else
            DebugConsole->Printf("Could not save the last frame to %s\n", automation.screenshotPath.c_str());
    }
    Runner_EndTurn();
    return true;
}
} // namespace

std::string Runner_BuildCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i)
    {
        const char* arg = argv[i] ? argv[i] : "";
        if (i > 0) line += ' ';
        if (NeedsQuotes(arg))
            AppendQuoted(line, arg);
        else
            line += arg;
    }
    return line;
}

void Runner_NetworkEvents()
{
    Network_Process();
    Steam_Update();
}

bool Runner_IsMainThread()
{
    return t_isMainThread;
}

RunnerAutomation Runner_ReadAutomation()
{
    RunnerAutomation a;
    a.exitAfterFrames = PositiveNumber("PONDREL_EXIT_AFTER_FRAMES", std::getenv("PONDREL_EXIT_AFTER_FRAMES"));
    if (const char* path = std::getenv("PONDREL_SCREENSHOT")) a.screenshotPath = path;
    return a;
}

bool Runner_BeginTurn(bool firstTurn)
{
    Runner.relaunchFlag = false;
    Window_ResetQuit();
    // A fatal report of the game before ended that game only: the game this turn runs
    // (the one returned to, or the one launched) reports its own errors again.
    Error_Reset();

    // "data.win" beside the executable; a game file on the command line replaces it.
    std::string exe = GetExecutablePath();
    size_t cut = exe.find_last_of('/');
    if (cut != std::string::npos)
    {
        std::string beside = exe.substr(0, cut + 1) + "data.win";
        if (FILE* f = OS_OpenFile(beside.c_str(), "rb"))
        {
            std::fclose(f);
            Runner.gameFilePath = beside;
        }
    }
    ParseCommandLine(Runner.commandLine.c_str());
    if (CommandLine.headless) Runner_InstallHeadlessCrashHandlers();
    if (!Runner.gameFilePath.empty()) Runner.gameFilePath = OS_AbsolutePath(Runner.gameFilePath.c_str());
    // The '@' files of the game's folder, once per process (the game's folder is the working
    // folder of the game, wherever the runner was started from).
    if (firstTurn) MoveAtSignFiles(GetGameFileDirectory().c_str());

    return Runner_InitSubsystems();
}

void Runner_Frame()
{
    IO_CopyPointerTable();
    Mainloop_Process();
    ProcessMessages();
}

void Runner_EndTurn()
{
    EndTheGame();
    Runner_EndRun();
    Window_PostQuit();
    Runner_Shutdown();
    Runner_PrepareRelaunch();
    Runner_ResetGameGlobals();
}

int Pondrel_Main(int argc, char** argv)
{
    // The engine's globals exist before the entry runs; the memory manager comes first.
    MemoryManager::Init();
    Runner.exitCode = 0;
    Runner.commandLine = Runner_BuildCommandLine(argc, argv);
    Runner.commandLineCopy = Runner.commandLine;
    bool firstTurn = true;
    bool ran = true;
    do
    {
        ran = RunOneTurn(firstTurn);
        firstTurn = false;
    } while (ran && Runner.relaunchFlag);
    if (ran) return Runner.exitCode;
    // A turn whose start failed never shut down: its early-exit cleanup goes here.
    OS_SetExitCleanup(nullptr);
    return 0;
}

bool Runner_InitSubsystems()
{
    OS_SetExitCleanup(FreeBeforeEarlyExit);
    MemoryManager::SetAllocationFailureCallback(VM_AllocationFailed);
    EmbeddedTextures_Register(EmbeddedTextures_Table());
    Timing_Init();
    CRC32_InitTable();
    IO_Clear();
    LoadSave_Startup();
    InitTempDirectory();   // the temporary folder that temp_directory reports
    Tobrin_InstallHooks(); // the platform constants and the machine identity
    Constant_RegisterBuiltIns();
    View_InitSnapshots(); // no view drawn yet: a game run before in this process leaves none
    Runner_ResetState(); // the runner's flags and the caption texts
    Variable_BuiltIn_Init();
    Path_Init();
    HighScore_Reset();
    GestureSystem_Reset();
    Mainloop_Reset();
    Run_Command_Reset();

    // The services the engine's modules offer each other.
    GR_Display_InstallHooks();
    GR_Texture_InstallHooks(); // texture pages of the game data and their PNG decoding
    GR_DisplayServices display = GR_Display_Services();
    display.overlayFrameStart = DebugOverlay_StartFrame; // the debug overlay times every frame
    display.overlayFrameEnd = DebugOverlay_EndFrame;
    display.surfaceFreeAllTextures = Surface_FreeAllTextures;
    display.shadersRecreateAll = GR_Shader_RecreateAll; // the game shaders' device objects
    display.shadersRelease = GR_Shader_ReleaseAll;
    GR_Display_SetServices(display);
    GR_SetupServices setup{};
    setup.initDebugOverlay = DebugOverlay_Init;
    setup.surfacesFreeAllTextures = Surface_FreeAllTextures;
    setup.vertexBuffersFree = VertexBuffer_ReleaseDeviceCopies;
    setup.profilerActive = [] { return ProfilerActive; };
    setup.profilerPush = [](int32_t group, int32_t label, const char*) { Profiler::Push(group, label); };
    setup.profilerPop = Profiler::Pop;
    GR_RenderState_SetSetupServices(setup);
    DebugOverlay_SetServices(Text_OverlayServices()); // its font texture and the batch's counters
    RoomLayers_InstallHooks();
    RoomDrawTilemap_InstallHooks();
    Cameras_InstallHooks();
    Surface_InstallHooks(); // the buffers' surface copies
    SpriteMask_InstallHooks(); // collision masks and the pixel-exact collision tests
    SpriteRuntime_InstallHooks(); // bitmaps of sprites and sprites loaded from image files
    Background_InstallHooks(); // stretched backgrounds of stored rooms
    GR_Primitives_InstallHooks(); // draw colour and alpha, circle tables, the recorder
    VertexFormat_InstallHooks();  // strides and usage masks of user formats for the batch
    VertexBuffer_InstallHooks();  // the byte buffers' copies of vertex buffers
    Function_Graphics_ResetSwitches();
    GameDataServices.createDevice = CreateDevice;
    Mainloop.inputUpdate = IO_Update;
    GameSaveLoad_InstallHooks(); // queued game loads at the start of each step
    Mainloop.soundTick = SoundTick;
    Mainloop.networkEvents = Runner_NetworkEvents; // the network pass, then the store's callbacks
    Mainloop.debugService = []
    {
        Debug_ReapplyBreakpoints();
        Debug_Service();
    };
    RunnerHooks.endRun = Sound_StopDevice; // the sound device stops when the run ends
    RunnerHooks.audioGameStart = Audio_QueueSystemStatus;
    GameHooks.stopAllSounds = Sound_StopAll;
    Input_InstallHooks();
    IO_Record_InstallHooks();      // "-record" and "-playback"
    IO_VirtualKeys_InstallHooks(); // the virtual-key table, its touch test and drawing
    Gamepad_InstallHooks(); // gamepad slots: window creation, device changes, the step's poll
    // A restart announces the connected gamepads again and gives a connected debugger's
    // breakpoints back to the code before the first room starts anew.
    Mainloop.restartDevices = []
    {
        Gamepad_AnnounceAll();
        Debug_ReapplyBreakpoints();
    };
    Tobrin_Services_InstallHooks(); // the pause event, the step services, the pending script calls
    RoomFrame_InstallHooks(); // the frame: DrawRoom, the views and the camera cache
    Particle_ResetTables();
    Particle_InstallHooks(); // the particle pass, depth moves, room changes, shape textures
    InputEvents.windowVisible = [] { return Window_Visible; }; // gates the mouse pass
    Function_Camera_Register(); // first: the camera and view names hold built-in indices 0-46
    RegisterBuiltinGroups();

    ProcessMessages();
    return true;
}

void Runner_Setup()
{
    if (Runner_SetupLoad()) Runner_SetupStart();
}

bool Runner_SetupLoad()
{
    StartupConsole->Printf("Create Error Form\n");
    s_errorForm = new RunnerForm();
    StartupConsole->Printf("\n***************************************\n*     Tobrin Games Runner v%d.%d(%d)[r%d]    *\n"
                           "***************************************\t \n",
                           RUNNER_MAJOR, RUNNER_MINOR, RUNNER_BUILD, RUNNER_REVISION);
    MemoryManager::InitMutex();
    t_isMainThread = true;
    // The window and its message loop come after the first pass: until then a SIGTERM is noted
    // and ends the load.
    OS_BeginTerminationWatch();
    RunnerLoadGame();
    // With debugging on ("-debug", or "Debug" in the options file that the load has just read),
    // failed conditions of the particle layer become runtime errors.
    if (CommandLine.debugConditionHandler) Physics_SetAssertHandler();
    // Without game data (a file that could not be read) there is nothing to set up.
    if (!GameDataImage)
    {
        EndLoadWatch();
        return false;
    }
    s_startTime = static_cast<int64_t>(std::time(nullptr));

    StartupConsole->Printf("Get Resolution\n");
    const bool codeLoaded = Code_Load(GameDataImage, GameDataSize);
    if (EndLoadWatch() || !codeLoaded) return false;
    StartupConsole->Printf("Create Window\n");
    Window_Create(WindowSide(GameInfo.width), WindowSide(GameInfo.height));
    StartupConsole->Printf("Init Graphics\n");
    if (!Graphics_Start())
    {
        SetupFailed();
        return false;
    }
    StartupConsole->Printf("IO Init\n");
    IO_Init();
    StartupConsole->Printf("Process Messages\n");
    ProcessMessages();
    StartupConsole->Printf("Splash!\n");
    RunnerSplash_Show();
    StartupConsole->Printf("Start Frame\n");
    Start_Frame();
    StartupConsole->Printf("Part Create Textures\n");
    Call(RunnerHooks.particleCreateTextures);
    StartupConsole->Printf("Debug Init Remote Interface\n");
    StartupConsole->Printf("VM Init\n");
    Call(RunnerHooks.vmInit);
    StartupConsole->Printf("Create Score Form\n");
    s_scoreForm = new RunnerForm();
    StartupConsole->Printf("Create Load Form\n");
    return true;
}

void Runner_SetupStart()
{
    StartupConsole->Printf("Do The Work\n");
    // The chunk walk reads no window messages either: a SIGTERM meanwhile ends it.
    OS_BeginTerminationWatch();
    const bool prepared = PrepareGame();
    if (EndLoadWatch()) return;
    // Skeleton sprites that could not be read end the game: one report for all of them.
    if (SkeletonErrors.count > 0)
    {
        const std::string text = "Spine Errors Detected: " + std::to_string(SkeletonErrors.count) +
                                 " errors found - last error:\n" + SkeletonErrors.last +
                                 "\n see console output for further errors";
        Error_Report(text.c_str(), true);
    }
    if (!prepared) SetupFailed();
}

bool PrepareGame()
{
    SkeletonErrors = SkeletonErrorRecord{};
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CRC32_InitTable();
    if (!LoadGameData())
    {
        if (!GameData_LoadStopped()) DebugConsole->Printf("Failed to load the game\n");
        return false;
    }
    // A game whose room order starts outside the room table would run frames with no room for
    // ever: like a file without general information, there is no game to run.
    const int32_t first = Room_First();
    if (first < 0 || first >= Room_Count())
    {
        char text[160];
        std::snprintf(text, sizeof text, "Error on load\nCannot start room %d: the room order names no room of the game\n",
                      static_cast<int>(first));
        Code_LoadFailure(text);
        return false;
    }
    Variable_Global_InitFlags();
    if (GameInfo.noDebugger == 0)
        Profiler::Init(CommandLine.profileDumpFile.empty() ? nullptr : CommandLine.profileDumpFile.c_str(),
                       CommandLine.profileDumpCount);
    // The remote debugger listens on loopback only, and only for game data that allows it.
    // The game then waits, paused, for the debugger to connect and resume it.
    if (CommandLine.debuggerPort >= 0 && GameInfo.noDebugger == 0 && Debug_StartServer(CommandLine.debuggerPort))
    {
        WaitingForDebugger = true;
        DebuggerPaused = true;
    }
    IO_LoadVirtualButtons(RunnerOptionsIni);
    StartupConsole->Printf("PrepareGame()\n");
    if (!PrepareResources()) return false;
    StartupConsole->Printf("Run_Start\n");
    Mainloop_Prepare();
    Call(RunnerHooks.audioGameStart);
    return true;
}

void Runner_EndRun()
{
    IO_End(); // gamepads and the input recording or playback file
    Call(RunnerHooks.endRun);
    // The last report comes after the game-end work, so the room-end and game-end events are
    // in it.
    Profiler::DumpIfEnabled();
}

void Runner_Shutdown()
{
    Call(RunnerHooks.releaseServices);
    GestureSystem_Shutdown(); // the gesture events' maps, before the data structures go
    Debug_Shutdown(); // the debugger's server and client go before the other sockets
    Network_Reset(); // every socket and server closed while the buffers and maps still exist
    HttpThread_StopAll(); // running requests end before the maps they fill go
    AchievementQueue_OnGameEnd(); // before the Steam shutdown
    GC_FreeAllObjects();
    GC_Reset();
    DS_FreeAll();
    Steam_Shutdown(); // after the platform services wrote the achievement cache
    HighScore_Save();
    Constant_Release();
    Function_Clear();
    Room_ReleaseLive();
    Room_Release();
    Motion_Release(); // the motion-planning grids and their search queue
    PhysicsFixture_DeleteAll(); // the fixture definitions the game made and never deleted
    GameSaveLoad_Reset(); // a queued load and its buffer
    Particle_Shutdown(); // systems, types and the shape textures, before the device ends
    Model3D_DestroyAll(); // the models and their static vertex buffers
    PendingLists_Clear();
    ObjectLists_Free();
    Object_Release();
    Sprite_Release();
    Shader_Release();
    GR_Shader_DeleteAll();
    VertexFormat_DeleteAll();
    GR_D3D_End();
    Background_FreeAll();
    GR_Texture_FreeAll();
    Script_Release();
    Variable_FreeBuiltInTable();
    Font_Release();
    Text_Shutdown(); // the text-drawing caches: the default font, the overlay's font texture
    // The corner-id switch and the handle numbers scripts hold last for the turn: a restart
    // inside it keeps them, as the sprites and fonts they name stay.
    GR_Quad_Reset();
    File_CloseAll();
    Profiler::Destroy();
    TimeLine_Release();
    GameData_Release();
    // The native libraries the game's extensions and external calls loaded, with the records
    // of their functions: a relaunched game defines its own again.
    DLL_Reset();
    Sound_FreeAll(); // legacy sounds
    JS_Reset(); // the exception state and the well-known objects of the script-object runtime
    Code_Variable_Reset();
    VM_Reset(); // the interpreter's stack pool, its string handles and its collector roots: no code runs after this
    Window_Destroy(g_WindowHandle);
    delete s_errorForm;
    delete s_scoreForm;
    s_errorForm = s_scoreForm = nullptr;
    // Byte buffers still allocated go last: everything before may still hold their indices.
    Gif_Reset(); // open animations and the buffers they write into
    AsyncBuffer_Reset();
    VertexBuffer_FreeAll();
    Buffer_FreeAll();
    // The turn's things are freed: an exit from here on (of a host that goes on, such as a
    // test, or before the next turn starts) has none of them to free first.
    OS_SetExitCleanup(nullptr);
}

void Runner_PrepareRelaunch()
{
    if (!Runner.nextGamePath.empty())
    {
        std::string line = "-game ";
        AppendQuoted(line, Runner.nextGamePath.c_str());
        if (!Runner.nextExitPath.empty())
        {
            line += " -exit ";
            AppendQuoted(line, Runner.nextExitPath.c_str());
            std::printf("%s\n", line.c_str());
        }
        Runner.commandLine = line;
        Runner.childGameFlag = true;
        Runner.relaunchFlag = true;
        Runner.nextGamePath.clear();
        Runner.nextExitPath.clear();
        SaveArea_SetPrePend(Runner.nextSavePrePend.c_str());
        Runner.nextSavePrePend.clear();
    }
    else if (!Runner.exitGamePath.empty())
    {
        std::string line = "-game ";
        AppendQuoted(line, Runner.exitGamePath.c_str());
        Runner.commandLine = line;
        Runner.childGameFlag = false;
        Runner.relaunchFlag = true;
        Runner.exitGamePath.clear();
        Runner.launchedToReturn = false;
        SaveArea_Reset();
        LoadSave_SetLauncherFolder(nullptr); // back in the game that started the other one
    }
}

void Runner_ResetGameGlobals()
{
    Tobrin_Functions_Reset();
    Variable_BuiltIn_ResetGlobals();
    Variable_ResetWorkingDirectory();
    Run_ResetState();
    Surface_Reset();
    Variable_Global_DeleteObject();
    Window_Reset();
    RoomFrame_Reset();
    Shader_ResetSelection();
    Runner.gameFilePath.clear();
    Runner.runningFlag = false;
    Runner.quitReceived = false;
}

// ---- The '@' file mover ------------------------------------------------------------------------

namespace
{
bool UsablePart(const std::string& part)
{
    return !part.empty() && part != "." && part != ".." && part.find('\\') == std::string::npos;
}

// The folder entry of the given folder (never a link), made when missing; -1 when it is
// not a real folder or cannot be made.
int OpenOrMakeFolder(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool CollectName(void* context, const char* name, bool isDirectory)
{
    if (!isDirectory && std::strchr(name, '@')) static_cast<std::vector<std::string>*>(context)->push_back(name);
    return true;
}
} // namespace

bool MoveAtSignFile(const char* folder, const char* name)
{
    if (!folder || !*folder || !name) return false;
    size_t length = strnlen(name, AT_SIGN_NAME_MAX + 1);
    if (length == 0 || length > AT_SIGN_NAME_MAX || !std::strchr(name, '@') || std::strchr(name, '/')) return false;
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = name; *p; ++p)
    {
        if (*p == '@')
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part += *p;
        }
    }
    parts.push_back(part);
    for (const std::string& each : parts)
        if (!UsablePart(each)) return false;

    int base = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return false;
    // A plain file that is neither read-only nor hidden (no link, folder or device).
    struct stat st;
    bool moved = false;
    if (::fstatat(base, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) &&
        name[0] != '.')
    {
        // Each folder is entered without following links, so the file stays inside the folder.
        int at = base;
        for (size_t i = 0; i + 1 < parts.size() && at >= 0; ++i)
        {
            int next = OpenOrMakeFolder(at, parts[i]);
            if (at != base) ::close(at);
            at = next;
        }
        if (at >= 0)
        {
            const char* target = parts.back().c_str();
            // Never replaces a file.
            if (::fstatat(at, target, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
                moved = ::renameat(base, name, at, target) == 0;
            if (at != base) ::close(at);
        }
    }
    ::close(base);
    return moved;
}

int MoveAtSignFiles(const char* folder)
{
    if (!folder || !*folder) return 0;
    std::vector<std::string> names;
    OS_ListDirectory(folder, CollectName, &names);
    // The game-data file itself stays where the game was told to find it.
    std::string gameFile = Runner.gameFilePath;
    size_t cut = gameFile.find_last_of('/');
    if (cut != std::string::npos) gameFile.erase(0, cut + 1);
    int moved = 0;
    for (const std::string& name : names)
        if (name != gameFile && MoveAtSignFile(folder, name.c_str())) ++moved;
    return moved;
}
