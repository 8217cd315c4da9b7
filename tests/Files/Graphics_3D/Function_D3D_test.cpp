// The GPU state built-ins: blend modes, fog, sampler ranges and stages, the whole block through a
// ds_map, the colour write mask, argument reports; and the registration of the 3D family by the
// version of the game data the runner loads.
#include "Files/Graphics_3D/Function_D3D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDebugger.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// Calls a built-in as the built-in call does: the result starts undefined.
ScriptValue D3DCall(BuiltinFunction f, std::vector<ScriptValue> args = {})
{
    ScriptValue result = Undefined();
    f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (ScriptValue& a : args)
        ScriptValue_Release(&a);
    return result;
}

double CallReal(BuiltinFunction f, std::vector<ScriptValue> args = {})
{
    ScriptValue result = D3DCall(f, std::move(args));
    EXPECT_TRUE(result.Is(ValueKind::Real));
    return result.Is(ValueKind::Real) ? result.real : -99999.0;
}

// The reals of an array result's first row (the result is released).
std::vector<double> CallArray(BuiltinFunction f, std::vector<ScriptValue> args = {})
{
    ScriptValue result = D3DCall(f, std::move(args));
    std::vector<double> out;
    if (result.Is(ValueKind::Array) && result.arr && result.arr->rowCount > 0)
        for (int32_t i = 0; i < result.arr->rows[0].length; ++i)
            out.push_back(result.arr->rows[0].values[i].real);
    ScriptValue_Release(&result);
    return out;
}

// An array value of one row of reals.
ScriptValue D3DArray(std::vector<double> values)
{
    ScriptValue a = Kind(ValueKind::Array);
    a.arr = ValueArray_Create(&a);
    for (size_t i = 0; i < values.size(); ++i)
    {
        ScriptValue v = Real(values[i]);
        ValueArray_SetElement(&a, &v, static_cast<int32_t>(i));
    }
    return a;
}

// Every requested value of the block.
struct Block
{
    int32_t render[GR_RENDER_STATE_COUNT];
    int32_t sampler[GR_SAMPLER_STATE_COUNT];
    bool operator==(const Block& o) const
    {
        return std::memcmp(render, o.render, sizeof render) == 0 && std::memcmp(sampler, o.sampler, sizeof sampler) == 0;
    }
};
Block Snapshot()
{
    Block b;
    std::memcpy(b.render, g_RenderStates.requestedRender, sizeof b.render);
    std::memcpy(b.sampler, g_RenderStates.requestedSampler, sizeof b.sampler);
    return b;
}

// Whether the last report is the runtime-error report of the running code (the rule, the place,
// then the message) carrying the message.
::testing::AssertionResult IsRuntimeReport(const std::string& report, const std::string& message)
{
    if (report.rfind("#####", 0) == 0 && report.find("\n\n\n" + message + "\n") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "report: " << report << "\nmessage: " << message;
}

class GpuBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TestDisplay_Reset();
        exitCode = Runner.exitCode;
    }
    void TearDown() override
    {
        TestDisplay_Reset();
        DS_FreeAll();               // the maps gpu_get_state and the tests made
        Runner.exitCode = exitCode; // a runtime-error report sets it to 1
    }
    RuntimeErrorTrap trap;
    int exitCode = 0;
};
} // namespace

TEST_F(GpuBuiltins, BlendModeReadsBackOnlyForMatchingColourAndAlphaFactors)
{
    D3DCall(F_gpu_set_blendmode_ext, {Real(5), Real(6)});
    EXPECT_EQ(CallReal(F_gpu_get_blendmode), 0.0);
    D3DCall(F_gpu_set_blendmode_ext_sepalpha, {Real(5), Real(6), Real(1), Real(1)});
    EXPECT_EQ(CallReal(F_gpu_get_blendmode), -1.0);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_SEPARATEALPHABLEND), 1);
    EXPECT_EQ(CallArray(F_gpu_get_blendmode_ext_sepalpha), (std::vector<double>{5, 6, 1, 1}));
    // Two factors set both pairs and turn separate alpha off again.
    D3DCall(F_gpu_set_blendmode_ext, {D3DArray({5, 2})});
    EXPECT_EQ(CallReal(F_gpu_get_blendmode), 1.0);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_SEPARATEALPHABLEND), 0);

    // Each preset reads back as itself, and turns separate alpha off again.
    struct Case
    {
        double mode, expected;
    };
    for (Case c : {Case{1, 1}, {2, 2}, {3, 3}, {0, 0}, {7, 0}})
    {
        D3DCall(F_gpu_set_blendmode_ext_sepalpha, {D3DArray({2, 2, 2, 2})});
        EXPECT_EQ(CallReal(F_gpu_set_blendmode, {Real(c.mode)}), -1.0);
        EXPECT_EQ(CallReal(F_gpu_get_blendmode), c.expected) << c.mode;
        EXPECT_EQ(GR_RenderState_Get(GR_RS_SEPARATEALPHABLEND), 0);
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(GpuBuiltins, FogOffChangesOnlyTheEnableState)
{
    D3DCall(F_gpu_set_fog, {Real(1), Real(0x123456), Real(10), Real(200.5)});
    std::vector<double> fog = CallArray(F_gpu_get_fog);
    ASSERT_EQ(fog.size(), 4u);
    EXPECT_EQ(fog[0], 1.0);
    EXPECT_EQ(fog[1], static_cast<double>(0xFF123456u)); // alpha byte 255
    EXPECT_EQ(fog[2], 10.0);
    EXPECT_EQ(fog[3], 200.5);

    Block before = Snapshot();
    D3DCall(F_gpu_set_fog, {D3DArray({0, 0x654321, 1, 2})});
    Block after = Snapshot();
    EXPECT_EQ(after.render[GR_RS_FOGENABLE], 0);
    after.render[GR_RS_FOGENABLE] = before.render[GR_RS_FOGENABLE];
    EXPECT_TRUE(after == before);

    // A short array or a wrong count changes nothing.
    D3DCall(F_gpu_set_fog, {D3DArray({1, 2, 3})});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), "gpu_set_fog() - invalid array (must be 4 values)"));
    D3DCall(F_gpu_set_fog, {Real(1), Real(2)});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(),
                                "gpu_set_fog() - wrong number of parameters "
                                "(parameters are (enable, color, start, end))"));
    EXPECT_EQ(GR_RenderState_Get(GR_RS_FOGENABLE), 0);
}

TEST_F(GpuBuiltins, MaxAnisotropyOutsideOneToSixteenIsRefusedWithALine)
{
    const char* line = "gpu_set_tex_max_aniso() - value must be between 1 and 16";
    Block start = Snapshot();
    trap.console.Clear();
    D3DCall(F_gpu_set_tex_max_aniso, {Real(0)});
    EXPECT_EQ(trap.console.Text(), line); // the text alone, no line end of its own
    D3DCall(F_gpu_set_tex_max_aniso_ext, {Real(2), Real(17)});
    EXPECT_TRUE(Snapshot() == start);

    trap.console.Clear();
    D3DCall(F_gpu_set_tex_max_aniso_ext, {Real(9), Real(4)}); // a stage that does not exist
    EXPECT_TRUE(Snapshot() == start);
    EXPECT_FALSE(trap.console.Contains(line));

    D3DCall(F_gpu_set_tex_max_aniso_ext, {Real(2), Real(4)});
    for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MAXANISO), stage == 2 ? 4 : 16) << stage;
    EXPECT_EQ(CallReal(F_gpu_get_tex_max_aniso_ext, {Real(2)}), 4.0);
    EXPECT_EQ(CallReal(F_gpu_get_tex_max_aniso), 16.0);
    D3DCall(F_gpu_set_tex_max_aniso, {Real(8)});
    for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MAXANISO), 8) << stage;
    D3DCall(F_gpu_set_tex_max_aniso_ext, {Real(5), Real(16)}); // both ends of the range are taken
    D3DCall(F_gpu_set_tex_max_aniso_ext, {Real(6), Real(1)});
    EXPECT_EQ(GR_SamplerState_Get(5, GR_SS_MAXANISO), 16);
    EXPECT_EQ(GR_SamplerState_Get(6, GR_SS_MAXANISO), 1);
    EXPECT_FALSE(trap.console.Contains(line));
    EXPECT_FALSE(trap.Reported());
}

TEST_F(GpuBuiltins, SamplerGettersOfAStageOutsideZeroToSevenGiveThePreset)
{
    D3DCall(F_gpu_set_tex_mip_bias_ext, {Real(7), Real(0.25)});
    EXPECT_EQ(CallReal(F_gpu_get_tex_mip_bias_ext, {Real(7)}), 0.25);
    EXPECT_EQ(CallReal(F_gpu_get_tex_mip_bias_ext, {Real(8)}), -1.0);
    EXPECT_EQ(CallReal(F_gpu_get_tex_mip_bias_ext, {Real(-1)}), -1.0);
    EXPECT_EQ(CallReal(F_gpu_get_texfilter_ext, {Real(8)}), 0.0);

    // Filter and repeat read as yes-or-no of the stage's first state.
    D3DCall(F_gpu_set_texfilter_ext, {Real(3), Real(0)});
    D3DCall(F_gpu_set_texrepeat, {Bool(true)});
    EXPECT_EQ(GR_SamplerState_Get(3, GR_SS_MINFILTER), 0);
    EXPECT_EQ(CallReal(F_gpu_get_texfilter_ext, {Real(3)}), 0.0);
    EXPECT_EQ(CallReal(F_gpu_get_texfilter), 1.0);
    EXPECT_EQ(GR_SamplerState_Get(6, GR_SS_ADDRESSV), 0);
    EXPECT_EQ(CallReal(F_gpu_get_texrepeat_ext, {Real(6)}), 1.0);

    // Only filter 1 (linear) and address 0 (wrap) read as yes: anisotropic and mirror are no.
    int32_t states = DsMap_Create();
    DsMap_AddKeyNumber(states, "magfilter4", 2);
    DsMap_AddKeyNumber(states, "addressu4", 2);
    D3DCall(F_gpu_set_state, {Real(states)});
    EXPECT_EQ(CallReal(F_gpu_get_texfilter_ext, {Real(4)}), 0.0);
    EXPECT_EQ(CallReal(F_gpu_get_texrepeat_ext, {Real(4)}), 0.0);

    // A plain setter writes all eight stages; a plain getter reads stage 0 whatever the others hold.
    D3DCall(F_gpu_set_tex_mip_filter, {Real(2)});
    for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
        EXPECT_EQ(CallReal(F_gpu_get_tex_mip_filter_ext, {Real(stage)}), 2.0) << stage;
    D3DCall(F_gpu_set_tex_mip_filter_ext, {Real(1), Real(1)});
    EXPECT_EQ(CallReal(F_gpu_get_tex_mip_filter), 2.0);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(GpuBuiltins, TheStateMapRestoresTheBlockAndAppliesOnlyTheKeysItHolds)
{
    D3DCall(F_gpu_set_fog, {Real(1), Real(0xABCDEF), Real(-3.5), Real(99)});
    D3DCall(F_gpu_set_tex_mip_bias_ext, {Real(5), Real(-0.75)});
    D3DCall(F_gpu_set_blendmode_ext_sepalpha, {Real(2), Real(3), Real(4), Real(5)});
    Block saved = Snapshot();

    int32_t map = static_cast<int32_t>(CallReal(F_gpu_get_state));
    ASSERT_NE(DsMap_Get(map), nullptr);
    EXPECT_EQ(DsMap_Get(map)->Size(), 18 + 10 * GR_SAMPLER_STAGES);
    // The map holds each value as game code reads it: the fog range and the bias as numbers.
    const struct
    {
        const char* key;
        double value;
    } held[] = {{"fogstart", -3.5}, {"fogend", 99}, {"fogcolor", static_cast<double>(0xFFABCDEFu)},
                {"mipbias5", -0.75}, {"srcblendalpha", 4}, {"sepalphaenable", 1}};
    for (const auto& h : held)
    {
        ScriptValue key = Str(h.key);
        const CDS_MapEntry* found = DsMap_Get(map)->Find(&key);
        ScriptValue_Release(&key);
        ASSERT_NE(found, nullptr) << h.key;
        EXPECT_EQ(found->value.real, h.value) << h.key;
    }
    EXPECT_EQ(CallReal(F_gpu_set_state, {Real(map)}), -1.0);
    EXPECT_TRUE(Snapshot() == saved);

    // After other changes the map brings every state back.
    D3DCall(F_gpu_set_blendmode, {Real(0)});
    D3DCall(F_gpu_set_tex_max_aniso, {Real(3)});
    D3DCall(F_gpu_set_fog, {Real(0), Real(0), Real(0), Real(0)});
    D3DCall(F_gpu_set_state, {Real(map)});
    EXPECT_TRUE(Snapshot() == saved);

    // A stage suffix names one stage; none is stage 0; other keys are passed over.
    int32_t partial = DsMap_Create();
    DsMap_AddKeyNumber(partial, "maxaniso3", 4);
    DsMap_AddKeyNumber(partial, "magfilter", 0);
    DsMap_AddKeyNumber(partial, "mipbias9", 2);
    DsMap_AddKeyNumber(partial, "nothing", 1);
    ScriptValue numberKey = Real(12), value = Real(0);
    DsMap_Get(partial)->Add(&numberKey, &value);
    D3DCall(F_gpu_set_state, {Real(partial)});
    Block changed = Snapshot();
    EXPECT_EQ(changed.sampler[3 * GR_SAMPLER_STATES_PER_STAGE + GR_SS_MAXANISO], 4);
    EXPECT_EQ(changed.sampler[0 * GR_SAMPLER_STATES_PER_STAGE + GR_SS_MAGFILTER], 0);
    changed.sampler[3 * GR_SAMPLER_STATES_PER_STAGE + GR_SS_MAXANISO] =
        saved.sampler[3 * GR_SAMPLER_STATES_PER_STAGE + GR_SS_MAXANISO];
    changed.sampler[GR_SS_MAGFILTER] = saved.sampler[GR_SS_MAGFILTER];
    EXPECT_TRUE(changed == saved);
    EXPECT_FALSE(trap.Reported());

    D3DCall(F_gpu_set_state, {Real(map + 100)});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), "gpu_set_state() - ds_map index is invalid"));
}

TEST_F(GpuBuiltins, ColourWriteMaskFromFourValuesOrAnArray)
{
    D3DCall(F_gpu_set_colourwriteenable, {D3DArray({1, 0, 1, 0})});
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), 5);
    EXPECT_EQ(CallArray(F_gpu_get_colorwriteenable), (std::vector<double>{1, 0, 1, 0}));
    D3DCall(F_gpu_set_colourwriteenable, {Real(0), Real(1), Real(0), Real(1)});
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), 10);
    EXPECT_FALSE(trap.Reported());

    D3DCall(F_gpu_set_colourwriteenable, {D3DArray({1, 1})});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(),
                                "gpu_set_colourwriteenable() - invalid array (must be 4 values)"));
    D3DCall(F_gpu_set_colourwriteenable, {Real(1)});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(),
                                "gpu_set_colourwriteenable() - invalid array (must be 4 values)"));
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), 10);
}

// The setters of four values read them first to last, one by one or out of an array: with the
// second and the fourth unreadable, the error that ends the game names the second. Before, the
// blend factors and the colour mask were read as the arguments of one call, in whatever order
// the compiler chose, and both builds read them last to first.
TEST_F(GpuBuiltins, FourValueSettersReadTheirValuesFirstToLast)
{
    const struct
    {
        const char* name;
        BuiltinFunction f;
    } setters[] = {
        {"gpu_set_blendmode_ext_sepalpha", F_gpu_set_blendmode_ext_sepalpha},
        {"gpu_set_colourwriteenable", F_gpu_set_colourwriteenable},
    };
    for (const auto& s : setters)
    {
        for (bool asArray : {false, true})
        {
            SCOPED_TRACE(std::string(s.name) + (asArray ? " (array)" : ""));
            std::vector<ScriptValue> values = {Real(1), Str("x"), Real(2), Str("y")};
            std::vector<ScriptValue> args;
            if (asArray)
            {
                ScriptValue a = Kind(ValueKind::Array);
                a.arr = ValueArray_Create(&a);
                for (size_t i = 0; i < values.size(); ++i)
                    ValueArray_SetElement(&a, &values[i], static_cast<int32_t>(i));
                for (ScriptValue& v : values)
                    ScriptValue_Release(&v);
                args.push_back(a);
            }
            else
                args = std::move(values);
            trap.Next();
            D3DCall(s.f, std::move(args));
            EXPECT_NE(trap.LastReport().find("argument 2 incorrect type (string)"),
                      std::string::npos)
                << trap.LastReport();
        }
    }
}

TEST_F(GpuBuiltins, AWrongArgumentCountReportsAndLeavesThePreset)
{
    struct Case
    {
        BuiltinFunction f;
        int argc;
        double preset;
        const char* message;
    };
    const Case cases[] = {
        {F_gpu_get_blendmode, 1, -1, "gpu_get_blendmode() - shouldn't take any arguments"},
        {F_gpu_get_zfunc, 2, 0, "gpu_get_zfunc() - shouldn't take any arguments"},
        {F_gpu_get_colorwriteenable, 1, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {F_gpu_get_tex_mip_bias_ext, 0, -1,
         "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
        {F_gpu_set_zwriteenable, 0, -1,
         "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"},
        {F_gpu_set_texfilter_ext, 1, -1,
         "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {F_gpu_set_blendmode_ext, 3, -1, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {F_gpu_set_state, 0, -1, "gpu_set_state() - wrong number of arguments - should take ds_map"},
    };
    Block start = Snapshot();
    for (const Case& c : cases)
    {
        trap.Next();
        std::vector<ScriptValue> args;
        for (int i = 0; i < c.argc; ++i)
            args.push_back(Real(1));
        EXPECT_EQ(CallReal(c.f, args), c.preset) << c.message;
        EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), c.message));
    }
    EXPECT_TRUE(Snapshot() == start);
}

TEST_F(GpuBuiltins, AlphaBlendSwitchAndTheStateStack)
{
    D3DCall(F_gpu_push_state);
    D3DCall(F_draw_enable_alphablend, {Real(0)});
    D3DCall(F_gpu_set_zfunc, {Real(7)});
    EXPECT_EQ(CallReal(F_gpu_get_blendenable), 0.0);
    EXPECT_EQ(CallReal(F_gpu_get_zfunc), 7.0);
    D3DCall(F_gpu_pop_state);
    EXPECT_EQ(CallReal(F_gpu_get_blendenable), 1.0);
    EXPECT_EQ(CallReal(F_gpu_get_zfunc), 4.0);
    EXPECT_EQ(CallReal(F_draw_texture_flush), 0.0);
}

void Debug_WriteMessages(IBuffer* b); // the debugger's message queue, written and emptied

// Dropping the textures' device copies is told to the remote debugger whenever debug messages
// reach it: with version-2 game data that does not switch the debugger off.
TEST_F(GpuBuiltins, TextureFlushTellsTheDebuggerWhenItsMessagesAreOn)
{
    struct Case
    {
        bool version2;
        uint8_t noDebugger;
        bool told;
    };
    DebuggerOutputSettings settings;
    for (Case c : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 0, false}})
    {
        settings.Set(c.version2, c.noDebugger);
        Buffer_Standard before(64, buffer_grow, 1);
        Debug_WriteMessages(&before);
        EXPECT_EQ(CallReal(F_draw_texture_flush), 0.0);
        ASSERT_EQ(Debug_MessageCount(), c.told ? 1 : 0) << c.version2 << int(c.noDebugger);
        Buffer_Standard sent(64, buffer_grow, 1);
        Debug_WriteMessages(&sent);
        if (!c.told) continue;
        // One message of kind 4 with its text and NUL.
        const char text[] = "Flushed all textures";
        const uint8_t head[8] = {1, 0, 4, 0, sizeof text, 0, 0, 0};
        ASSERT_EQ(sent.position, static_cast<int32_t>(sizeof head + sizeof text));
        EXPECT_EQ(std::memcmp(sent.data, head, sizeof head), 0);
        EXPECT_EQ(std::memcmp(sent.data + sizeof head, text, sizeof text), 0);
    }
    EXPECT_FALSE(trap.Reported());
}

// ---- Registration by the version of the loaded game data ------------------------------------

namespace
{
constexpr int32_t ROOM_CREATION = 3;

gfx::GfxDevice* MakeNull()
{
    gfx::NullDeviceOptions options;
    options.refreshRate = 60.0f;
    return gfx::CreateNullDevice(options);
}

int NoBox(const char*) { return 0; }

// What the game's first room saw of a legacy name and of a name every version has.
struct Seen
{
    bool legacyFound = false;
    bool matrixFound = false;
    bool gpuFound = false;
    std::string report;
};
Seen g_seen;

void LookAtTheNames(CInstance* self, CInstance*)
{
    int32_t id = -1;
    g_seen.gpuFound = Function_Find("gpu_set_blendmode", &id);
    g_seen.matrixFound = Function_Find("matrix_build_identity", &id);
    g_seen.legacyFound = Function_Find("d3d_draw_block", &id);
    if (!g_seen.legacyFound) return;
    ScriptValue result, args[9];
    ScriptValue* pointers[9];
    for (int i = 0; i < 9; ++i)
    {
        ScriptValue_SetReal(&args[i], 0.0);
        pointers[i] = &args[i];
    }
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(self, self, &result, 9, id, pointers);
    g_seen.report = (error_last && error_last->text) ? error_last->text : "";
}

// Runs the runner in this process on a written game of the given major version.
class D3DRegistration : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("PONDREL_EXIT_AFTER_FRAMES", "2", 1);
        TestDisplay_Reset();
        GR_Display_SetDeviceFactory(MakeNull, false);
        ShowMessageBox_SetHook(NoBox);
        Runner = RunnerGlobals{};
        CommandLine_Reset();
        g_seen = Seen{};
        code.SetAction(ROOM_CREATION, LookAtTheNames);
    }
    void TearDown() override
    {
        unsetenv("PONDREL_EXIT_AFTER_FRAMES");
        ShowMessageBox_SetHook(nullptr);
        TestDisplay_Reset();
        Console_Reset();
        CommandLine_Reset();
        Runner = RunnerGlobals{};
    }

    void RunGame(uint32_t major)
    {
        GameDataDescription d = TestGameData::DescribeOneRoom(64, 48, "rm_only", ROOM_CREATION);
        d.general.major = major;
        std::vector<uint8_t> image = GameData_Write(d);
        std::string path = folder.Game() + "/data.win";
        TempFolder::Write(path, std::string(image.begin(), image.end()));
        std::string program = "pondrel", flag = "-game";
        char* argv[] = {program.data(), flag.data(), path.data()};
        EXPECT_EQ(Pondrel_Main(3, argv), 0);
        TestRunner_ResetAfterRun();
    }

    TempFolder folder;
    TestCode code;
    CapturedConsole console;
    ExitRecorder exits;
    TestGameData game;
};
} // namespace

TEST_F(D3DRegistration, LegacyNamesExistOnlyBelowVersionTwoAndDraw)
{
    RunGame(1);
    EXPECT_TRUE(g_seen.gpuFound);
    EXPECT_TRUE(g_seen.matrixFound);
    ASSERT_TRUE(g_seen.legacyFound);
    EXPECT_EQ(g_seen.report, "") << "a block of zero size draws without a report";
    EXPECT_FALSE(exits.Exited());
}

TEST_F(D3DRegistration, VersionTwoDataHasNoLegacyNames)
{
    RunGame(2);
    EXPECT_TRUE(g_seen.gpuFound);
    EXPECT_TRUE(g_seen.matrixFound);
    EXPECT_FALSE(g_seen.legacyFound);
    EXPECT_FALSE(exits.Exited());
}

// The array given to the setters that take one holds a script object whose valueOf grows the
// array (the global that owns it takes element 1000) and then fills a new array of 7s, which
// takes the place of the moved row: the setter reads the values the array held when it was
// called (before, it read the rest from the moved row, and so got the 7s).
TEST_F(GpuBuiltins, AnArrayGrownWhileItsFirstValueIsReadGivesTheValuesItHeld)
{
    const struct
    {
        const char* call;
        int32_t count;
        int state;
        int32_t expected; // the state set from the array's last value, 1
    } cases[] = {
        {"gpu_set_fog", 4, GR_RS_FOGEND, GR_FloatBits(1.0f)},
        {"gpu_set_blendmode_ext", 2, GR_RS_DESTBLEND, 1},
        {"gpu_set_blendmode_ext_sepalpha", 4, GR_RS_DESTBLENDALPHA, 1},
        {"gpu_set_colourwriteenable", 4, GR_RS_COLORWRITEENABLE, 0xF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        std::string source = ".code convert\n.script convert\n    push.d 0\n    conv.d.v\n    push.i 1000\n"
                             "    pop.v.v $g$ global []\n";
        for (int32_t i = 3; i >= 0; --i)
            source += "    push.d 7\n    conv.d.v\n    push.i " + std::to_string(i) +
                      "\n    pop.v.v $h$ global []\n";
        source += "    push.d 1\n    conv.d.v\n    ret.v\n.code main\n";
        for (int32_t i = c.count - 1; i > 0; --i)
            source += "    push.d 1\n    conv.d.v\n    push.i " + std::to_string(i) +
                      "\n    pop.v.v $g$ global []\n";
        source += PushObjectWithMethod("valueOf") +
                  "    push.i 0\n    pop.v.v $g$ global []\n    push.v $g$ global\n"
                  "    call.i " +
                  c.call + " 1\n    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_D3D_Register();
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            GR_RenderState_Set(c.state, 0);
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
            EXPECT_EQ(GR_RenderState_Get(c.state), c.expected);
        }
        TestScriptObjects_FreeAll();
        Function_Clear();
    }
}

// The state map given to gpu_set_state holds a script object whose valueOf destroys the map:
// the states are applied from the entries the map held (before, the walk went on through the
// destroyed map).
TEST_F(GpuBuiltins, AStateMapDestroyedWhileAValueIsConvertedIsNotWalkedAfterwards)
{
    std::string source =
        ".code convert\n.script convert\n    push.v $m$ global\n    call.i ds_map_destroy 1\n"
        "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n.code main\n"
        "    call.i ds_map_create 0\n    pop.v.v $m$ global\n";
    auto add = [&](const std::string& key, const std::string& value)
    {
        source += value + "    push.s \"" + key +
                  "\"\n    conv.s.v\n    push.v $m$ global\n    call.i ds_map_add 3\n    popz.v\n";
    };
    // More entries than one bucket holds, and a state besides the object's.
    for (int i = 0; i < 40; ++i)
        add("k" + std::to_string(i), "    push.d 1\n    conv.d.v\n");
    add("alphatestref", "    push.d 77\n    conv.d.v\n");
    add("blendenable", PushObjectWithMethod("valueOf"));
    source +=
        "    push.v $m$ global\n    call.i gpu_set_state 1\n    popz.v\n    push.v $m$ global\n    ret.v\n";
    JS_RegisterCompilerBuiltins();
    Function_D3D_Register();
    Function_Data_Structures_Register();
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        GR_RenderState_Set(GR_RS_BLENDENABLE, 0);
        ScriptValue r = bc.Run("main");
        EXPECT_EQ(DsMap_Get(static_cast<int32_t>(r.real)), nullptr);
        ScriptValue_Release(&r);
        EXPECT_EQ(GR_RenderState_Get(GR_RS_BLENDENABLE), 1);
        EXPECT_EQ(GR_RenderState_Get(GR_RS_ALPHAREF), 77);
    }
    TestScriptObjects_FreeAll();
    Function_Clear();
}

namespace
{
// The alpha-blend switch under both its names called with no value, in a block of exactly that
// many (as a function value's call hands it over): the call reports the count, leaves the result
// undefined and changes no state. Before, it read the switch past the block.
TEST_F(GpuBuiltins, AlphaBlendSwitchWithNoValueReportsTheCountAndChangesNoState)
{
    Function_D3D_Register();
    const Block start = Snapshot();
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "draw_enable_alphablend Tobrin_EnableAlphaBlend", Real(0)));
    EXPECT_TRUE(Snapshot() == start);
    Function_Clear();
}
} // namespace

namespace
{
// The four boolean setters called by game code with no value report their message with a
// form-feed character where the backslash of "true\false" stands, the "f" after it being that
// character: "true", form feed, "alse". Before, the message went on with a whole "false".
TEST_F(GpuBuiltins, BooleanSettersReportTheirCountWithTheFormFeedMessage)
{
    const char* const names[] = {"gpu_set_blendenable", "gpu_set_ztestenable", "gpu_set_zwriteenable",
                                 "gpu_set_alphatestenable"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        Function_D3D_Register();
        TestBytecode bc(std::string(".code main\n    call.i ") + name + " 0\n    ret.v\n");
        ASSERT_TRUE(bc.loaded) << bc.error;
        trap.Next();
        ScriptValue r = bc.Run("main");
        EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == -1.0);
        ScriptValue_Release(&r);
        EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), std::string(name) +
                                                           "() - wrong number of parameters (takes a single "
                                                           "true\x0c"
                                                           "alse parameter)"));
    }
    Function_Clear();
}
} // namespace

namespace
{
// Calls a GPU built-in by name through the built-in table with reals; the real it gives back
// (-99999 when it gives no real).
double GpuCallByName(const char* name, std::vector<double> values = {})
{
    std::vector<ScriptValue> args;
    for (double v : values)
        args.push_back(Real(v));
    ScriptValue r = testbuiltins::CallBuiltinReleasingArgs(nullptr, name, std::move(args));
    const double out = r.Is(ValueKind::Real) ? r.real : -99999.0;
    ScriptValue_Release(&r);
    return out;
}

// The reals of the first row of the array a GPU built-in gives back.
std::vector<double> GpuArrayByName(const char* name)
{
    ScriptValue r = testbuiltins::CallBuiltinReleasingArgs(nullptr, name, {});
    std::vector<double> out;
    if (r.Is(ValueKind::Array) && r.arr && r.arr->rowCount > 0)
        for (int32_t i = 0; i < r.arr->rows[0].length; ++i)
            out.push_back(r.arr->rows[0].values[i].real);
    ScriptValue_Release(&r);
    return out;
}

// Game code sets each render state through its setter's name and reads it back through its
// getter's: the setter leaves -1, the state holds the value, the getter reads it (on or off for
// the switches, the number for the others).
TEST_F(GpuBuiltins, EachRenderStateGetterReadsWhatItsSetterWrote)
{
    Function_D3D_Register();
    const struct
    {
        const char* setter;
        const char* getter;
        int state;
        double value;
        int32_t word;
        double reads;
    } cases[] = {
        {"gpu_set_ztestenable", "gpu_get_ztestenable", GR_RS_ZENABLE, 1, 1, 1},
        {"gpu_set_zwriteenable", "gpu_get_zwriteenable", GR_RS_ZWRITEENABLE, 0, 0, 0},
        {"gpu_set_cullmode", "gpu_get_cullmode", GR_RS_CULLMODE, 2, 2, 2},
        {"gpu_set_alphatestenable", "gpu_get_alphatestenable", GR_RS_ALPHATESTENABLE, 1, 1, 1},
        {"gpu_set_alphatestref", "gpu_get_alphatestref", GR_RS_ALPHAREF, 77, 77, 77},
        {"gpu_set_alphatestfunc", "gpu_get_alphatestfunc", GR_RS_ALPHAFUNC, 3, 3, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setter);
        ASSERT_NE(GR_RenderState_Get(c.state), c.word) << "the value must be a change";
        EXPECT_EQ(GpuCallByName(c.setter, {c.value}), -1.0);
        EXPECT_EQ(GR_RenderState_Get(c.state), c.word);
        EXPECT_EQ(GpuCallByName(c.getter), c.reads);
    }
    // A switch reads as on for any word but 0.
    for (const int32_t word : {5, -1})
    {
        GR_RenderState_Set(GR_RS_ZENABLE, word);
        EXPECT_EQ(GpuCallByName("gpu_get_ztestenable"), 1.0) << word;
    }
    // The switches that take a truth value store 1 for any true one; the alpha-blend switch
    // stores the number it is given.
    const struct
    {
        const char* setter;
        int state;
        double value;
        int32_t word;
    } stored[] = {
        {"gpu_set_zwriteenable", GR_RS_ZWRITEENABLE, 3, 1},
        {"gpu_set_alphatestenable", GR_RS_ALPHATESTENABLE, 2, 1},
        {"gpu_set_alphatestenable", GR_RS_ALPHATESTENABLE, 0.75, 1},
        {"draw_enable_alphablend", GR_RS_BLENDENABLE, 2, 2},
        {"gpu_set_blendenable", GR_RS_BLENDENABLE, 3, 3},
    };
    for (const auto& c : stored)
    {
        GpuCallByName(c.setter, {c.value});
        EXPECT_EQ(GR_RenderState_Get(c.state), c.word) << c.setter << " " << c.value;
    }

    // The blend factors read back one by one and as the pair of colour factors.
    GpuCallByName("gpu_set_blendmode_ext_sepalpha", {2, 3, 4, 5});
    EXPECT_EQ(GpuCallByName("gpu_get_blendmode_src"), 2.0);
    EXPECT_EQ(GpuCallByName("gpu_get_blendmode_dest"), 3.0);
    EXPECT_EQ(GpuCallByName("gpu_get_blendmode_srcalpha"), 4.0);
    EXPECT_EQ(GpuCallByName("gpu_get_blendmode_destalpha"), 5.0);
    EXPECT_EQ(GpuArrayByName("gpu_get_blendmode_ext"), (std::vector<double>{2, 3}));
    GpuCallByName("gpu_set_blendmode_ext", {7, 8});
    EXPECT_EQ(GpuArrayByName("gpu_get_blendmode_ext"), (std::vector<double>{7, 8}));
    EXPECT_EQ(GpuCallByName("gpu_get_blendmode_srcalpha"), 7.0);
    EXPECT_EQ(GpuCallByName("gpu_get_blendmode_destalpha"), 8.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    Function_Clear();
}

// The plain sampler setters write every stage and the plain getters read stage 0; the _ext
// setters write only the stage given (none outside 0 to 7) and the _ext getters read it.
TEST_F(GpuBuiltins, EachSamplerStateSetterWritesItsStagesAndItsGetterReadsThem)
{
    Function_D3D_Register();
    const struct
    {
        const char* name; // the setters and getters are gpu_set_NAME, gpu_set_NAME_ext, ...
        int state;
        bool isFloat;
        double all, one;
    } cases[] = {
        {"tex_mip_bias", GR_SS_MIPBIAS, true, 0.5, -1.25},
        {"tex_min_mip", GR_SS_MINMIP, true, 1, 3},
        {"tex_max_mip", GR_SS_MAXMIP, true, 4, 2.5},
        {"tex_mip_enable", GR_SS_MIPENABLE, false, 1, 2},
        {"tex_mip_filter", GR_SS_MIPFILTER, false, 2, 0},
    };
    auto word = [](bool isFloat, double v) { return isFloat ? GR_FloatBits(static_cast<float>(v)) : static_cast<int32_t>(v); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string set = std::string("gpu_set_") + c.name, get = std::string("gpu_get_") + c.name;
        const std::string setExt = set + "_ext", getExt = get + "_ext";
        for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
            ASSERT_NE(GR_SamplerState_Get(stage, c.state), word(c.isFloat, c.all)) << "the value must be a change";

        EXPECT_EQ(GpuCallByName(set.c_str(), {c.all}), -1.0);
        for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
            EXPECT_EQ(GR_SamplerState_Get(stage, c.state), word(c.isFloat, c.all)) << stage;
        EXPECT_EQ(GpuCallByName(get.c_str()), c.all);

        EXPECT_EQ(GpuCallByName(setExt.c_str(), {3, c.one}), -1.0);
        for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
            EXPECT_EQ(GR_SamplerState_Get(stage, c.state), word(c.isFloat, stage == 3 ? c.one : c.all)) << stage;
        EXPECT_EQ(GpuCallByName(getExt.c_str(), {3}), c.one);
        EXPECT_EQ(GpuCallByName(getExt.c_str(), {2}), c.all);
        EXPECT_EQ(GpuCallByName(get.c_str()), c.all) << "the plain getter reads stage 0";
        EXPECT_EQ(GpuCallByName(getExt.c_str(), {8}), -1.0);

        const Block before = Snapshot();
        GpuCallByName(setExt.c_str(), {8, c.one});
        GpuCallByName(setExt.c_str(), {-1, c.one});
        EXPECT_TRUE(Snapshot() == before) << "a stage outside 0 to 7 changes nothing";
    }

    // Repeat under both names: off for all, then on for stage 5 alone (wrap is address 0).
    GpuCallByName("gpu_set_tex_repeat", {0});
    EXPECT_EQ(GpuCallByName("gpu_get_texrepeat"), 0.0);
    EXPECT_NE(GR_SamplerState_Get(0, GR_SS_ADDRESSU), 0);
    GpuCallByName("gpu_set_texrepeat_ext", {5, 1});
    EXPECT_EQ(GR_SamplerState_Get(5, GR_SS_ADDRESSU), 0);
    EXPECT_EQ(GR_SamplerState_Get(5, GR_SS_ADDRESSV), 0);
    EXPECT_NE(GR_SamplerState_Get(4, GR_SS_ADDRESSU), 0);
    EXPECT_EQ(GpuCallByName("gpu_get_tex_repeat_ext", {5}), 1.0);
    EXPECT_EQ(GpuCallByName("gpu_get_tex_repeat"), 0.0);
    GpuCallByName("gpu_set_tex_repeat_ext", {0, 1});
    EXPECT_EQ(GpuCallByName("gpu_get_texrepeat"), 1.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    Function_Clear();
}

// Every getter and setter called with a wrong count reports its own message and leaves its
// preset (0 for the switch and render-state getters, -1 for the others); no state changes.
TEST_F(GpuBuiltins, EveryGetterAndSetterReportsItsOwnCountMessage)
{
    Function_D3D_Register();
    const struct
    {
        const char* name;
        int argc;
        double preset;
        const char* message;
    } cases[] = {
        {"gpu_get_ztestenable", 1, 0, "gpu_get_ztestenable() - shouldn't take any arguments"},
        {"gpu_get_zwriteenable", 1, 0, "gpu_get_zwriteenable() - shouldn't take any arguments"},
        {"gpu_get_cullmode", 1, 0, "gpu_get_cullmode() - shouldn't take any arguments"},
        {"gpu_get_blendmode_ext", 1, -1, "gpu_get_blendmode_ext() - shouldn't take any arguments"},
        {"gpu_get_blendmode_src", 1, 0, "gpu_get_blendmode_src() - shouldn't take any arguments"},
        {"gpu_get_blendmode_dest", 1, 0, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
        {"gpu_get_blendmode_srcalpha", 1, 0, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
        {"gpu_get_blendmode_destalpha", 1, 0, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
        {"gpu_get_alphatestenable", 1, 0, "gpu_get_alphatestenable() - shouldn't take any arguments"},
        {"gpu_get_alphatestref", 1, 0, "gpu_get_alphatestref() - shouldn't take any arguments"},
        {"gpu_get_alphatestfunc", 1, 0, "gpu_get_alphatestfunc() - shouldn't take any arguments"},
        {"gpu_get_texrepeat", 1, 0, "gpu_get_texrepeat() - shouldn't take any arguments"},
        {"gpu_get_tex_mip_bias", 1, -1, "gpu_get_texmipbias() - shouldn't take any parameters"},
        {"gpu_get_tex_min_mip", 1, -1, "gpu_get_texminmip() - shouldn't take any parameters"},
        {"gpu_get_tex_min_mip_ext", 0, -1,
         "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_max_mip", 1, -1, "gpu_get_texmaxmip() - shouldn't take any parameters"},
        {"gpu_get_tex_max_mip_ext", 2, -1, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_get_tex_mip_enable", 1, -1, "gpu_get_texmipenable() - shouldn't take any parameters"},
        {"gpu_get_tex_mip_enable_ext", 0, -1, "gpu_get_texmipenable_ext() - should take stage index"},
        {"gpu_set_alphatestfunc", 0, -1, "gpu_set_alphatestfunc() - should be passed a single parameter"},
        {"gpu_set_texrepeat_ext", 1, -1,
         "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
        {"gpu_set_tex_mip_bias", 2, -1, "gpu_set_texmipbias() - should be passed a single parameter"},
        {"gpu_set_tex_min_mip", 0, -1, "gpu_set_texminmip() - should be passed a single parameter"},
        {"gpu_set_tex_min_mip_ext", 1, -1,
         "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
        {"gpu_set_tex_max_mip", 0, -1, "gpu_set_texmaxmip() - should be passed a single parameter"},
        {"gpu_set_tex_max_mip_ext", 3, -1,
         "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
        {"gpu_set_tex_mip_enable_ext", 1, -1,
         "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
    };
    const Block start = Snapshot();
    for (const auto& c : cases)
    {
        trap.Next();
        EXPECT_EQ(GpuCallByName(c.name, std::vector<double>(static_cast<size_t>(c.argc), 1.0)), c.preset) << c.name;
        EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), c.message)) << c.name;
    }
    EXPECT_TRUE(Snapshot() == start);
    Function_Clear();
}
} // namespace
