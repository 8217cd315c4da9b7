// Gamepads over SDL's virtual joysticks: one step's poll plus 16 gamepad_button_check and 4
// gamepad_axis_value calls per pad for 4 Xbox-type pads, against reading the same buttons and
// axes straight from SDL; and the mapping parser's speed on a 1 MB text.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Gamepad.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "host/input/input.h"

namespace
{
// Both step benchmarks compare this count with the pads found and skip unless the two are equal.
// It also bounds the pad numbers 0 to 3 handed to the script functions.
constexpr int PADS = 4;

// Four virtual Xbox-type pads attached and the gamepad layer started over them.
struct GamepadBenchPads
{
    GamepadBenchPads()
    {
        // The layer's start-up lines (the pad count it sets) would land in the middle of the
        // results on the standard output.
        Console_SetStdoutWriter([](const char*, size_t) {});
        MemoryManager::Init();
        // Every bit is set, so no test of an option in this mask can find its bit clear while the
        // benchmarks run.
        GameInfoOptionMask = ~0ull;
        Gamepad_RegisterBuiltins();
        for (int i = 0; i < PADS; ++i)
        {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            // Six axes (two sticks with two each, and two triggers) and fifteen buttons, which are
            // SDL's controller button codes 0 (A) to 14 (D-pad right). A smaller count would leave
            // some of the reads below without an input behind them.
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = 15;
            desc.vendor_id = 0x045E;
            desc.product_id = 0x028E;
            desc.name = "Bench pad";
            // The result is not looked at here. A pad that fails to attach shows later as a device
            // count other than PADS, and the step benchmarks then skip.
            SDL_JoystickAttachVirtualEx(&desc);
        }
        DInput_CreateSlotPool();
        DInput_Init();
        // This runs after DInput_Init, so that the list holds what the layer found.
        // SDL_GameControllerFromInstanceID returns a controller that is already open and takes no
        // reference, so these pointers are borrowed and nothing here closes them. A real pad
        // plugged into the machine can raise the count to five, which also makes the benchmarks
        // skip.
        for (const hostinput::DeviceInfo& d : hostinput::Active().Devices())
            controllers.push_back(SDL_GameControllerFromInstanceID(d.id));
        int32_t index = -1, count = 0;
        BuiltinFunctionEntry* entry = nullptr;
        // A name that is not found leaves its function pointer null, which GamepadStep_Ours tests
        // before its loop. The entry and the count are only there to receive the other results.
        if (Function_Find("gamepad_button_check", &index)) Function_GetEntry(index, &entry, &buttonCheck, &count);
        if (Function_Find("gamepad_axis_value", &index)) Function_GetEntry(index, &entry, &axisValue, &count);
    }
    std::vector<SDL_GameController*> controllers;
    BuiltinFunction buttonCheck = nullptr;
    BuiltinFunction axisValue = nullptr;
};

GamepadBenchPads& Pads()
{
    // Built on the first call and shared by both step benchmarks, so the pads are attached once
    // per process. Each benchmark calls this before its loop, which keeps the set-up out of the
    // timing.
    static GamepadBenchPads pads;
    return pads;
}

void GamepadStep_Ours(benchmark::State& state)
{
    GamepadBenchPads& pads = Pads();
    if (pads.controllers.size() != PADS || !pads.buttonCheck || !pads.axisValue)
    {
        state.SkipWithError("virtual pads unavailable");
        return;
    }
    ScriptValue args[2];
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    double sum = 0;
    for (auto _ : state)
    {
        // One poll serves all the reads of a step: 4 pads with 16 button and 4 axis calls each
        // make 80 calls.
        Gamepad_Update();
        for (int pad = 0; pad < PADS; ++pad)
        {
            ScriptValue_SetReal(&args[0], pad);
            for (int b = 0; b < 16; ++b)
            {
                // The button codes run from 32769 (b = 0) to 32784 (b = 15), and the axis codes
                // follow on from 32785 to 32788.
                ScriptValue_SetReal(&args[1], 32769 + b);
                pads.buttonCheck(&result, nullptr, nullptr, 2, args);
                sum += result.real;
            }
            for (int a = 0; a < 4; ++a)
            {
                ScriptValue_SetReal(&args[1], 32785 + a);
                pads.axisValue(&result, nullptr, nullptr, 2, args);
                sum += result.real;
            }
        }
    }
    // Adding up the results and handing over the sum keeps the compiler from dropping the reads as
    // unused.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(GamepadStep_Ours)->Name("gamepad_step/ours");

void GamepadStep_Sdl(benchmark::State& state)
{
    GamepadBenchPads& pads = Pads();
    if (pads.controllers.size() != PADS)
    {
        state.SkipWithError("virtual pads unavailable");
        return;
    }
    // The order follows the script codes: entry b stands for 32769 + b, so entry 4 is the left
    // shoulder and entry 12 is D-pad up. Entries 6 and 7 only fill their places, because the loop
    // reads the triggers for those two.
    static const SDL_GameControllerButton buttons[16] = {
        SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,           SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_START,       SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
        SDL_CONTROLLER_BUTTON_DPAD_UP,     SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    double sum = 0;
    for (auto _ : state)
    {
        SDL_GameControllerUpdate();
        for (SDL_GameController* c : pads.controllers)
        {
            // The triggers are read as axes, as the two shoulder-button codes read them.
            for (int b = 0; b < 16; ++b)
            {
                // A trigger axis goes from 0 to 32767, so it counts as pressed past about half
                // way. The comparison adds 0 or 1, as a button does.
                if (b == 6 || b == 7)
                    sum += SDL_GameControllerGetAxis(c, b == 6 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                                               : SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384;
                else
                    sum += SDL_GameControllerGetButton(c, buttons[b]);
            }
            // SDL's axes 0 to 3 are left x, left y, right x and right y. The division brings
            // -32768 to 32767 into the range from -1 to just under 1.
            for (int a = 0; a < 4; ++a) sum += SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a)) / 32768.0;
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(GamepadStep_Sdl)->Name("gamepad_step/peer-sdl");

// About 1 MB of mapping lines in the usual form, each with its own GUID.
std::string MappingText()
{
    std::string text = "# bench\n";
    // The size is tested before each line is added, so the text ends with a whole line and passes
    // 1,048,576 bytes by less than one line.
    for (int i = 0; text.size() < (1u << 20); ++i)
    {
        char guid[40];
        // Eight hex digits from i and 24 fixed ones make the 32 digits of a GUID, which fit in the
        // 40 bytes with the closing zero. For i = 26 the text starts with 0000001a.
        std::snprintf(guid, sizeof guid, "%08x000000000000504944564944", static_cast<unsigned>(i));
        text += guid;
        text += ",Bench Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,"
                "leftshoulder:b4,leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,"
                "righttrigger:b7,rightx:a2,righty:-a3,start:b9,x:b0,y:b3,platform:Windows,\n";
    }
    return text;
}

void GamepadDbParse(benchmark::State& state)
{
    // Needed here too, since this benchmark does not go through Pads() and may be the only one
    // chosen to run.
    MemoryManager::Init();
    const std::string text = MappingText();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GamepadDB_Parse(text.data(), text.size()));
        // The clearing is kept out of the timing, and it must come between two parses so that a
        // pass does not start with the mappings of the one before.
        state.PauseTiming();
        GamepadDB_Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(GamepadDbParse)->Name("gamepad_db_parse")->Unit(benchmark::kMillisecond);
} // namespace

PONDREL_BENCHMARK_MAIN();
