// Game shaders loaded from the "SHDR" chunk the writer makes, on the recording device: the table
// and its indices, selection without needless work, the built-ins' reports, refused programs,
// uniform writes into the constant-buffer copies and input layouts per vertex format.
#include "Files/Graphics_API/ShaderM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_3D/Function_D3D_Family.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/IO_Main.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameImage.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
const char kShaderTestGlsl[] = "#version 330 core\nvoid main() {}\n";

// A vertex program with one constant buffer holding the given uniforms, and the sprite inputs.
GDShaderProgram ShaderTestVertex(std::vector<GDShaderUniform> uniforms, int32_t bufferSize)
{
    GDShaderProgram p;
    p.buffers = {{"vs_cb0", 0, bufferSize}};
    p.uniforms = std::move(uniforms);
    p.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    p.code = kShaderTestGlsl;
    return p;
}

GDShader ShaderTestShader(const char* name, std::vector<GDShaderUniform> uniforms = {}, int32_t bufferSize = 16,
                          int32_t type = 2)
{
    GDShader s;
    s.name = name;
    s.type = type;
    s.vertex = ShaderTestVertex(std::move(uniforms), bufferSize);
    s.pixel.samplers = {{"pn_BaseTexture", 2}};
    s.pixel.code = kShaderTestGlsl;
    return s;
}

// Whether a report is the runtime-error report of the running code (the rule, the place, then
// the message) carrying the message.
::testing::AssertionResult IsRuntimeReport(const std::string& report, const std::string& message)
{
    if (report.rfind("#####", 0) == 0 && report.find("\n\n\n" + message + "\n") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "report: " << report << "\nmessage: " << message;
}

class ShaderTable : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        Shader_RegisterBuiltins();
        VertexFormat_Register();
        VertexFormat_InstallHooks();
    }
    void TearDown() override
    {
        VertexFormat_Reset();
        data.reset();
        Function_Clear();
        RendererTest::TearDown();
    }

    // Loads a game-data file holding the shaders, as the runner does.
    void Load(const std::vector<GDShader>& shaders)
    {
        GameDataDescription d = TestGameData::Describe();
        d.shaders = shaders;
        image = GameData_Write(d);
        data = std::make_unique<TestGameData>();
        ASSERT_TRUE(data->Load(image));
    }

    double Call(const char* name, std::vector<ScriptValue> args = {}, ScriptValue* out = nullptr)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args) pointers.push_back(&a);
        ScriptValue result;
        ScriptValue_SetReal(&result, -1.0);
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
        if (out != nullptr) *out = result;
        return result.real;
    }

    static ScriptValue RowArray(size_t count)
    {
        ScriptValue array = Undefined();
        array.kind = static_cast<uint32_t>(ValueKind::Array);
        array.arr = ValueArray_Create(&array);
        for (size_t i = 0; i < count; ++i)
        {
            ScriptValue v = Real(static_cast<double>(i + 1));
            ValueArray_SetElement(&array, &v, static_cast<int32_t>(i));
        }
        return array;
    }

    // The floats of a uniform's CPU copy.
    std::vector<float> UniformFloats(const char* name, int count)
    {
        CShader* s = Shader_Get(Shader_GetApplied());
        CDeviceShader* d = s ? GR_Shader_Device(s->deviceShader) : nullptr;
        int32_t handle = GR_Shader_FindUniform(s, name);
        std::vector<float> out(static_cast<size_t>(count), -1.0f);
        if (d == nullptr || handle < 0) return out;
        std::memcpy(out.data(), d->UniformData(d->uniforms[handle]), 4 * out.size());
        return out;
    }

    uint64_t Uploads() { return device.inner->Stats().bufferUploads; }

    TestCode code;
    std::unique_ptr<TestGameData> data;
    std::vector<uint8_t> image;
};

TEST_F(ShaderTable, AnEmptyEntryTakesNoIndexAndNamesAreFound)
{
    GDShader empty;
    empty.present = false;
    GDShader b = ShaderTestShader("shd_b");
    b.pixel.samplers.push_back({"sampler__gm_mask", 3}); // found by its name without the prefix
    Load({ShaderTestShader("shd_a"), empty, b});
    EXPECT_EQ(Shader_Count(), 2);
    EXPECT_EQ(Shader_FindByName("shd_b"), 1);
    EXPECT_EQ(Shader_FindByName("shd_c"), -1);
    ScriptValue name;
    Call("shader_get_name", {Real(1)}, &name);
    ASSERT_EQ(name.Kind(), ValueKind::String);
    EXPECT_STREQ(name.str->text, "shd_b");
    ScriptValue_Release(&name);
    EXPECT_EQ(Call("shader_is_compiled", {Real(1)}), 1);
    EXPECT_EQ(Call("shader_get_sampler_index", {Real(0), Str("pn_BaseTexture")}), 2);
    EXPECT_EQ(Shader_Get(0)->baseTextureSampler, 2);
    EXPECT_EQ(Call("shader_get_sampler_index", {Real(1), Str("gm_mask")}), 3);
}

TEST_F(ShaderTable, SettingTheAppliedShaderAgainFlushesAndUploadsNothing)
{
    Load({ShaderTestShader("shd_a", {{"pn_Matrices", 0, 0, 320, 5, 4, 4, 5}}, 320)});
    Shader_Set(0);
    EXPECT_EQ(Shader_GetApplied(), 0);
    Quad(nullptr, 0xFFFFFFFFu);
    const auto draws = GR_Batch_Counters().drawCalls;
    const uint64_t uploads = Uploads();
    Shader_Set(0);
    EXPECT_EQ(GR_Batch_Counters().drawCalls, draws);
    EXPECT_EQ(Uploads(), uploads);
    EXPECT_EQ(GR_Batch_Info().count, 6);
    // The draw goes out with the game shader, its constant buffer uploaded.
    EXPECT_EQ(GR_Shader_Device(0)->buffers[0].dirty, 1);
    Shader_Reset();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vs.id, GR_Shader_Device(0)->vertexShader.id);
    EXPECT_EQ(GR_Shader_Device(0)->buffers[0].dirty, 0);
}

// A matrix that changes while a shader is applied reaches the shader's matrices at once.
TEST_F(ShaderTable, AMatrixSetWhileAShaderIsAppliedReachesItsMatrices)
{
    Load({ShaderTestShader("shd_a", {{"pn_Matrices", 0, 0, 320, 5, 4, 4, 5}}, 320)});
    Function_D3D_Register();
    Call("shader_set", {Real(0)});
    ASSERT_EQ(Shader_GetApplied(), 0);
    Call("matrix_set", {Real(2), RowArray(16)});
    const std::vector<float> matrices = UniformFloats("pn_Matrices", 48);
    EXPECT_EQ(std::vector<float>(matrices.begin() + 32, matrices.end()),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}))
        << "the world matrix, third of the five";
}

TEST_F(ShaderTable, CurrentIsTheRequestedShaderBeforeItIsApplied)
{
    Load({ShaderTestShader("shd_a"), ShaderTestShader("shd_b")});
    Shader_SetPending(Shader_Get(1));
    EXPECT_EQ(Call("shader_current"), 1);
    EXPECT_EQ(Shader_GetApplied(), -1);
    EXPECT_TRUE(Shader_ChangePending());
    Shader_Apply();
    EXPECT_EQ(Shader_GetApplied(), 1);
    Call("shader_reset");
    EXPECT_EQ(Call("shader_current"), -1);
}

// Bad handles, arrays and counts go through the runtime-error report of the running code, not
// fatal: the game goes on.
TEST_F(ShaderTable, BadIndicesAndArraysAreReported)
{
    Load({ShaderTestShader("shd_a", {{"u_mats", 0, 0, 128, 5, 4, 4, 2}}, 128)});
    RuntimeErrorTrap trap;
    const int exitCode = Runner.exitCode;
    Call("shader_set", {Real(1)});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), "Illegal shader handle"));
    EXPECT_EQ(Shader_GetRequested(), -1);
    trap.Next();
    Call("shader_get_name", {Real(7)});
    EXPECT_NE(trap.LastReport().find("Illegal shader index 7"), std::string::npos);
    struct Case
    {
        const char* name;
        double result;
    };
    const Case cases[] = {
        {"shader_is_compiled", 0}, {"shader_get_uniform", -1}, {"shader_get_sampler_index", -1}};
    for (const Case& c : cases)
    {
        trap.Next();
        EXPECT_EQ(Call(c.name, {Real(-3), Str("u_mats")}), c.result) << c.name;
        EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), "Illegal shader handle")) << c.name;
    }

    Call("shader_set", {Real(0)});
    const double handle = Call("shader_get_uniform", {Real(0), Str("u_mats")});
    ASSERT_EQ(handle, 0);
    // 20 numbers write one matrix; the second keeps its zeros.
    trap.Next();
    Call("shader_set_uniform_matrix_array", {Real(handle), RowArray(20)});
    EXPECT_FALSE(trap.Reported());
    std::vector<float> m = UniformFloats("u_mats", 32);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[15], 16.0f);
    EXPECT_EQ(m[16], 0.0f);
    // 15 numbers are too few.
    Call("shader_set_uniform_matrix_array", {Real(handle), RowArray(15)});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), "Illegal array count"));
    trap.Next();
    Call("shader_set_uniform_f_array", {Real(handle), Real(3)});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), "Illegal argument type"));
    trap.Next();
    Call("shader_set_uniform_i_array", {Real(handle), RowArray(0)});
    EXPECT_TRUE(IsRuntimeReport(trap.LastReport(), "Illegal array count"));
    Runner.exitCode = exitCode; // a runtime-error report sets it to 1
}

// The uniform setters of one to four values read the handle before the values, so that the first
// value that is no number is the one the error names. Before, the values were read first.
TEST_F(ShaderTable, UniformSettersReadTheHandleFirst)
{
    Load({ShaderTestShader("shd_a", {}, 16)});
    Call("shader_set", {Real(0)});
    RuntimeErrorTrap trap;
    for (const char* name : {"shader_set_uniform_i", "shader_set_uniform_f"})
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, name, testbuiltins::Numbers({0, 1, 2}), 0);
    Call("shader_reset");
}

TEST_F(ShaderTable, ForeignBytecodeIsRefusedAndReportedWhenApplied)
{
    GDShader foreign = ShaderTestShader("shd_foreign");
    foreign.vertex.code = std::string("DXBC\0\x01\x02\x03", 8);
    GDShader failed; // the build tools' error text in place of the pixel program
    failed.name = "shd_failed";
    failed.hasVertex = false;
    failed.pixelError = "syntax error at line 3";
    GDShader nul = ShaderTestShader("shd_nul"); // program text with a NUL byte in it
    nul.pixel.code = std::string("#version 330 core\nvoid main() {}\n\0", 34);
    Load({foreign, failed, nul});
    EXPECT_EQ(Call("shader_is_compiled", {Real(0)}), 0);
    EXPECT_EQ(Call("shader_is_compiled", {Real(1)}), 0);
    EXPECT_EQ(Call("shader_is_compiled", {Real(2)}), 0);
    EXPECT_EQ(Shader_Get(0)->errorStage, 0);
    EXPECT_EQ(Shader_Get(1)->errorStage, 1);
    RuntimeErrorTrap trap;
    trap.Next();
    Shader_Set(0);
    EXPECT_NE(trap.LastReport().find("Vertex shader not compatible with this device"), std::string::npos);
    EXPECT_TRUE(trap.console.Contains("FATAL ERROR in Vertex Shader compilation\n\nShaderName: shd_foreign"));
    Shader_Reset();
    trap.Next();
    Shader_Set(1);
    EXPECT_NE(trap.LastReport().find("syntax error at line 3"), std::string::npos);
    EXPECT_TRUE(trap.console.Contains("FATAL ERROR in Fragment Shader compilation\n\nShaderName: shd_failed"));
    // The game draws on with the default shaders.
    EXPECT_FALSE(GR_Shader_UserCurrent());
    Quad(nullptr, 0xFFFFFFFFu);
    GR_Batch_Flush();
    EXPECT_EQ(device.draws.size(), 1u);
}

// A broken shader that the game applies every frame is reported the first time only; the
// report leaves the held keys and mouse buttons alone and, like every report, leaves the exit
// code at 1 unless the game ends with a code of its own.
TEST_F(ShaderTable, ABrokenShaderIsReportedOnceKeepsTheInputStateAndLeavesTheExitCodeAt1)
{
    GDShader failed;
    failed.name = "shd_failed";
    failed.hasVertex = false;
    failed.pixelError = "syntax error at line 3";
    Load({failed});
    RuntimeErrorTrap trap;
    Runner.exitCode = 0;
    IO_Reset();
    IO_Update(); // past the first refresh
    IO_OnKeyDown('W', false);
    IO_OnMouseDown(1, 0, 0);
    for (int frame = 0; frame < 3; ++frame)
    {
        trap.Next();
        trap.console.Clear();
        IO_Update();
        Shader_Set(0);
        Quad(nullptr, 0xFFFFFFFFu);
        Shader_Reset();
        EXPECT_EQ(trap.Reported(), frame == 0) << frame;
        EXPECT_EQ(trap.console.Contains("FATAL ERROR in Fragment Shader compilation"), frame == 0) << frame;
        EXPECT_TRUE(IO_KeyDown('W')) << frame;
        EXPECT_TRUE(IO_ButtonDown(1, 0)) << frame;
    }
    EXPECT_EQ(Runner.exitCode, 1);
    Runner.exitCode = 0;
    IO_Reset();
}

// A constant buffer is at most 4096 registers of 16 bytes: a container naming a larger one is
// refused as one that cannot be read, and no copy of that size is made.
TEST_F(ShaderTable, AConstantBufferAboveTheRegisterLimitRefusesTheContainer)
{
    GDShader pixel = ShaderTestShader("shd_pixel_too_large");
    pixel.pixel = ShaderTestVertex({}, 4096 * 16 + 16);
    Load({ShaderTestShader("shd_largest", {}, 4096 * 16),
          ShaderTestShader("shd_too_large", {}, 4096 * 16 + 16),
          ShaderTestShader("shd_huge", {}, 0x7FFFFFF0), pixel});
    EXPECT_EQ(Call("shader_is_compiled", {Real(0)}), 1);
    EXPECT_EQ(Call("shader_is_compiled", {Real(1)}), 0);
    EXPECT_EQ(Call("shader_is_compiled", {Real(2)}), 0);
    EXPECT_EQ(Shader_Get(1)->errorText, "Vertex shader not compatible with this device");
    // A pixel container that cannot be read is the pixel stage's error.
    EXPECT_EQ(Call("shader_is_compiled", {Real(3)}), 0);
    EXPECT_EQ(Shader_Get(3)->errorStage, 1);
    EXPECT_EQ(Shader_Get(3)->errorText, "Pixel shader not compatible with this device");
}

TEST_F(ShaderTable, UniformWritesLandInTheirRegisters)
{
    const std::vector<GDShaderUniform> uniforms = {
        {"u_vec", 0, 0, 16, 3, 4, 1, 0},       // float4
        {"u_arr", 0, 16, 44, 3, 3, 1, 3},      // float3[3]: registers 1..3
        {"u_mat", 0, 64, 64, 5, 4, 4, 0},      // float4x4
        {"_u_prefixed", 0, 128, 4, 3, 1, 1, 0},
        {"u_m3", 0, 144, 36, 5, 3, 3, 1},      // float3x3[1]: no narrow array, copied as it is
        {"u_broken", 0, 188, 8, 3, 2, 1, 0},   // runs past the 192-byte buffer: dropped
    };
    Load({ShaderTestShader("shd_a", uniforms, 192), ShaderTestShader("shd_t", uniforms, 192, 1)});
    Call("shader_set", {Real(0)});
    EXPECT_EQ(Call("shader_get_uniform", {Real(0), Str("u_prefixed")}), 3);
    EXPECT_EQ(Call("shader_get_uniform", {Real(0), Str("u_broken")}), -1);
    EXPECT_EQ(Call("shader_get_uniform", {Real(0), Str(std::string(2000, 'x').c_str())}), -1);

    Call("shader_set_uniform_f", {Real(0), Real(1), Real(2), Real(3), Real(4)});
    // A write marks its buffer for the next upload.
    CDeviceShader* d = GR_Shader_Device(Shader_Get(0)->deviceShader);
    ASSERT_NE(d, nullptr);
    d->buffers[0].dirty = 0;
    Call("shader_set_uniform_f", {Real(0), Real(9), Real(8)});
    EXPECT_EQ(UniformFloats("u_vec", 4), (std::vector<float>{9, 8, 3, 4}));
    EXPECT_EQ(d->buffers[0].dirty, 1);
    Call("shader_set_uniform_i", {Real(0), Real(5), Real(6), Real(7), Real(8)});
    std::vector<int32_t> ints(4);
    std::memcpy(ints.data(), UniformFloats("u_vec", 4).data(), 16);
    EXPECT_EQ(ints, (std::vector<int32_t>{5, 6, 7, 8}));

    Call("shader_set_uniform_f_array", {Real(1), RowArray(7)});
    std::vector<float> regs = UniformFloats("u_arr", 12);
    EXPECT_EQ(regs, (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0, 7, 0, 0, 0}));
    // More than the array holds is refused whole.
    CapturedConsole console;
    Call("shader_set_uniform_f_array", {Real(1), RowArray(13)});
    EXPECT_TRUE(console.Contains("Trying to set too much data for shader uniform u_arr"));
    EXPECT_EQ(UniformFloats("u_arr", 12), regs);
    // Less than one element is refused too.
    Call("shader_set_uniform_f_array", {Real(1), RowArray(2)});
    EXPECT_TRUE(console.Contains("Trying to set too little data for shader uniform u_arr"));
    EXPECT_EQ(UniformFloats("u_arr", 12), regs);
    // As many as the array holds fill it, the last element ending the uniform.
    Call("shader_set_uniform_f_array", {Real(1), RowArray(9)});
    EXPECT_EQ(UniformFloats("u_arr", 12), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}));

    // A matrix is copied as it is, and transposed for a type-1 shader.
    Call("shader_set_uniform_matrix_array", {Real(2), RowArray(16)});
    std::vector<float> m = UniformFloats("u_mat", 16);
    EXPECT_EQ(m[1], 2.0f);
    EXPECT_EQ(m[4], 5.0f);
    Call("shader_set", {Real(1)});
    Call("shader_set_uniform_matrix_array", {Real(2), RowArray(16)});
    m = UniformFloats("u_mat", 16);
    EXPECT_EQ(m[1], 5.0f);
    EXPECT_EQ(m[4], 2.0f);
    EXPECT_EQ(m[15], 16.0f);
    // A second matrix past the uniform's end is not written.
    Call("shader_set_uniform_matrix_array", {Real(2), RowArray(32)});
    EXPECT_EQ(UniformFloats("u_prefixed", 1), std::vector<float>{0});
    // An array of matrices is no array of narrow elements.
    Call("shader_set_uniform_f_array", {Real(4), RowArray(9)});
    EXPECT_EQ(UniformFloats("u_m3", 9), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Applying a shader gives it the lights as the light built-ins keep them for scripts: the ambient
// colour's four bytes as given, directions negated with w = 1, positions with their ranges, the
// colours of disabled lights zero, and the lighting flag.
TEST_F(ShaderTable, AppliedShadersTakeTheLightsOfTheScriptLightTable)
{
    const std::vector<GDShaderUniform> uniforms = {
        {"pn_AmbientColour", 0, 0, 16, 3, 4, 1, 0},     {"pn_Lights_Direction", 0, 16, 128, 3, 4, 1, 8},
        {"pn_Lights_PosRange", 0, 144, 128, 3, 4, 1, 8}, {"pn_Lights_Colour", 0, 272, 128, 3, 4, 1, 8},
        {"pn_LightingEnabled", 0, 400, 4, 2, 1, 1, 0},
    };
    Load({ShaderTestShader("shd_lit", uniforms, 416)});
    // The light built-ins write both light tables; both go back as they were.
    struct Restore
    {
        DeviceLightTable deviceLights = g_DeviceLights;
        ~Restore()
        {
            D3D_Lights_Reset();
            g_DeviceLights = deviceLights;
        }
    } restore;
    Function_D3D_Register();
    Call("draw_light_define_ambient", {Real(0x00402010)}); // no alpha byte
    Call("draw_light_define_direction", {Real(0), Real(0), Real(0), Real(10), Real(0x0000FF)});
    Call("draw_light_enable", {Real(0), Bool(true)});
    Call("draw_light_define_point", {Real(1), Real(3), Real(4), Real(5), Real(50), Real(0x00FF00)});
    Call("draw_set_lighting", {Bool(true)});
    Call("shader_set", {Real(0)});
    ASSERT_EQ(Shader_GetApplied(), 0);

    EXPECT_EQ(UniformFloats("pn_AmbientColour", 4),
              (std::vector<float>{16.0f / 255.0f, 32.0f / 255.0f, 64.0f / 255.0f, 0.0f}));
    const std::vector<float> direction = UniformFloats("pn_Lights_Direction", 8);
    const std::vector<float> posRange = UniformFloats("pn_Lights_PosRange", 8);
    const std::vector<float> colour = UniformFloats("pn_Lights_Colour", 8);
    EXPECT_EQ(direction, (std::vector<float>{0, 0, -1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(posRange, (std::vector<float>{0, 0, 0, 0, 3, 4, 5, 50}));
    EXPECT_EQ(colour, (std::vector<float>{1, 0, 0, 1, 0, 0, 0, 0})); // light 1 is not enabled
    CShader* s = Shader_Get(0);
    CDeviceShader* d = GR_Shader_Device(s->deviceShader);
    int32_t lighting = -1;
    std::memcpy(&lighting, d->UniformData(d->uniforms[GR_Shader_FindUniform(s, "pn_LightingEnabled")]), 4);
    EXPECT_EQ(lighting, 1);
}

std::vector<std::string> s_boxes;
int RecordBox(const char* text)
{
    s_boxes.push_back(text);
    return 0;
}

// A constant buffer the device refuses is reported as every failed device call is, in a message
// box naming the call and its result; the shader is still made.
TEST_F(ShaderTable, ARefusedConstantBufferIsReportedWithTheCallsResult)
{
    s_boxes.clear();
    ShowMessageBox_SetHook(RecordBox);
    device.constantBufferResult = gfx::kErrInvalidArg;
    Load({ShaderTestShader("shd_a")});
    device.constantBufferResult = gfx::kOk;
    ShowMessageBox_SetHook(nullptr);
    ASSERT_EQ(s_boxes.size(), 1u);
    const char* text = "Win32 function failed: HRESULT: 0x80070057\n\nCall: GR_D3D_Device->CreateBuffer at line ";
    EXPECT_EQ(s_boxes[0].rfind(text, 0), 0u) << s_boxes[0];
    EXPECT_NE(s_boxes[0].find("in file /ShaderM_Device.cpp"), std::string::npos) << s_boxes[0];
    EXPECT_EQ(Call("shader_is_compiled", {Real(0)}), 1);
    s_boxes.clear();
}

TEST_F(ShaderTable, InputsAreMatchedByCodeAndLayoutsCachedPerFormat)
{
    GDShader s = ShaderTestShader("shd_a");
    s.vertex.inputs = {{"position", 0}, {"DEPTH", 0}, {"SOMETHING", 1}, {"NORMAL", 0}, {"fog", 0}};
    Load({s});
    CDeviceShader* d = GR_Shader_Device(Shader_Get(0)->deviceShader);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->inputs.size(), 5u);
    EXPECT_EQ(d->inputs[0].semantic, 1);
    EXPECT_EQ(d->inputs[1].semantic, 4); // DEPTH and unknown names are texture coordinates
    EXPECT_EQ(d->inputs[2].semantic, 4);
    EXPECT_EQ(d->inputs[4].semantic, 12); // the last name matched, in any case

    device.layoutsCreated.clear();
    ASSERT_TRUE(d->GetInputLayout(GR_FORMAT_TEXTURED));
    ASSERT_EQ(device.layoutsCreated.size(), 1u);
    const std::vector<RecordedInput>& l = device.layoutsCreated[0];
    ASSERT_EQ(l.size(), 3u); // no normal in the 24-byte vertex
    EXPECT_EQ(l[0].semantic, "POSITION");
    EXPECT_EQ(l[0].offset, 12u);
    EXPECT_EQ(l[1].semantic, "TEXCOORD");
    EXPECT_EQ(l[1].offset, 0u);
    EXPECT_EQ(l[2].semantic, "TEXCOORD");
    EXPECT_EQ(l[2].index, 1u);

    gfx::GfxInputLayout first = d->GetInputLayout(GR_FORMAT_TEXTURED);
    ASSERT_TRUE(d->GetInputLayout(GR_FORMAT_NORMAL));
    EXPECT_EQ(device.layoutsCreated.size(), 2u);
    EXPECT_EQ(d->lastLayout, 1);
    EXPECT_EQ(d->GetInputLayout(GR_FORMAT_TEXTURED).id, first.id);
    EXPECT_EQ(d->lastLayout, 0);
    EXPECT_EQ(device.layoutsCreated.size(), 2u);
}

TEST_F(ShaderTable, UserFormatsGetALayoutEachFoundAgainBySearch)
{
    GDShader s = ShaderTestShader("shd_a");
    s.vertex.inputs = {{"POSITION", 0}, {"DEPTH", 0}, {"COLOR", 0}};
    Load({s});
    // position_3d, texture coordinate; then position, colour, texture coordinate.
    Call("vertex_format_begin");
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_textcoord");
    const int32_t first = static_cast<int32_t>(Call("vertex_format_end"));
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_textcoord");
    const int32_t second = static_cast<int32_t>(Call("vertex_format_end"));
    ASSERT_NE(first, second);

    CDeviceShader* d = GR_Shader_Device(Shader_Get(0)->deviceShader);
    ASSERT_NE(d, nullptr);
    device.layoutsCreated.clear();
    const gfx::GfxInputLayout a = d->GetInputLayout(first);
    ASSERT_TRUE(a);
    ASSERT_EQ(device.layoutsCreated.size(), 1u);
    const std::vector<RecordedInput>& l = device.layoutsCreated[0];
    ASSERT_EQ(l.size(), 2u); // no colour in the first format
    EXPECT_EQ(l[0].semantic, "POSITION");
    EXPECT_EQ(l[0].format, gfx::GfxVertexFormat::Float3);
    EXPECT_EQ(l[1].semantic, "TEXCOORD"); // the DEPTH input, fed by the texture coordinate
    EXPECT_EQ(l[1].offset, 12u);
    EXPECT_EQ(l[1].format, gfx::GfxVertexFormat::Float2);

    ASSERT_TRUE(d->GetInputLayout(second));
    EXPECT_EQ(device.layoutsCreated.size(), 2u);
    EXPECT_EQ(device.layoutsCreated[1].size(), 3u);
    EXPECT_EQ(d->GetInputLayout(first).id, a.id);
    EXPECT_EQ(d->lastLayout, 0);
    EXPECT_EQ(device.layoutsCreated.size(), 2u);

    // Drawing with the user shader and a user format uses the cached layout.
    Call("shader_set", {Real(0)});
    auto* v = static_cast<float*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, first, 3));
    for (int i = 0; i < 15; ++i) v[i] = static_cast<float>(i);
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].stride, 20u);
    EXPECT_EQ(device.layoutsCreated.size(), 2u);
}

TEST_F(ShaderTable, UserFormatElementsFeedTheInputsOfTheirOwnUsage)
{
    GDShader s = ShaderTestShader("shd_a");
    s.vertex.inputs = {{"TEXCOORD", 0}, {"DEPTH", 0}, {"TEXCOORD", 1}};
    Load({s});
    // A depth element (usage 13) and a sample element (14) ahead of the texture coordinate:
    // both texture-coordinate inputs of index 0 are fed by the first texture coordinate, the
    // one of index 1 by the second.
    Call("vertex_format_begin");
    Call("vertex_format_add_custom", {Real(1), Real(13)});
    Call("vertex_format_add_custom", {Real(1), Real(14)});
    Call("vertex_format_add_textcoord");
    Call("vertex_format_add_textcoord");
    const int32_t format = static_cast<int32_t>(Call("vertex_format_end"));

    CDeviceShader* d = GR_Shader_Device(Shader_Get(0)->deviceShader);
    ASSERT_NE(d, nullptr);
    device.layoutsCreated.clear();
    ASSERT_TRUE(d->GetInputLayout(format));
    ASSERT_EQ(device.layoutsCreated.size(), 1u);
    const std::vector<RecordedInput>& l = device.layoutsCreated[0];
    ASSERT_EQ(l.size(), 3u);
    for (size_t i = 0; i < l.size(); ++i)
    {
        EXPECT_EQ(l[i].semantic, "TEXCOORD");
        EXPECT_EQ(l[i].offset, i < 2 ? 8u : 16u);
        EXPECT_EQ(l[i].format, gfx::GfxVertexFormat::Float2);
    }
}

TEST_F(ShaderTable, DefaultShadersDrawUserFormatsThroughTheirPairsLayouts)
{
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    const int32_t format = static_cast<int32_t>(Call("vertex_format_end"));
    device.layoutsCreated.clear();
    for (int round = 0; round < 2; ++round)
    {
        auto* v = static_cast<uint8_t*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, format, 3));
        std::memset(v, 0, 3 * 12);
        GR_Batch_Flush();
    }
    EXPECT_EQ(device.draws.size(), 2u);
    ASSERT_EQ(device.layoutsCreated.size(), 1u); // made once for the colour pair, then found
    EXPECT_EQ(device.layoutsCreated[0][1].semantic, "COLOR");
    EXPECT_EQ(device.layoutsCreated[0][1].offset, 8u);
}

// A pixel uniform's buffer index counts on from the vertex program's buffers, so one of index -1
// names the vertex program's last buffer and is kept there; a vertex uniform of index -1 names
// no buffer and is dropped. Before, the pixel uniform was dropped too.
TEST_F(ShaderTable, APixelUniformOfBufferMinusOneIsKeptInTheLastVertexBuffer)
{
    GDShader s =
        ShaderTestShader("shd_a", {{"u_v", 0, 0, 16, 3, 4, 1, 0}, {"u_none", -1, 0, 16, 3, 4, 1, 0}}, 32);
    s.pixel.buffers = {{"ps_cb0", 0, 16}};
    s.pixel.uniforms = {{"u_p", 0, 0, 16, 3, 4, 1, 0}, {"u_q", -1, 16, 16, 3, 4, 1, 0}};
    GameDataDescription d = TestGameData::Describe();
    d.shaders = {s};
    const std::string source = R"(
.code main
    push.d 0
    conv.d.v
    call.i shader_set 1
    popz.v
    push.d 8
    conv.d.v
    push.d 7
    conv.d.v
    push.d 6
    conv.d.v
    push.d 5
    conv.d.v
)" + CallLinesWithObject("shader_get_uniform", {"0", "\"u_q\""}) +
                               R"(    call.i shader_set_uniform_f 5
    popz.v
)" + CallLinesWithObject("shader_get_uniform", {"0", "\"u_q\""}) +
                               R"(    ret.v
.code none
)" + CallLinesWithObject("shader_get_uniform", {"0", "\"u_none\""}) +
                               "    ret.v\n";
    TestBytecode bc(source, d);
    ASSERT_TRUE(bc.loaded) << bc.error;
    EXPECT_EQ(bc.Run("main").real, 2);
    EXPECT_EQ(bc.Run("none").real, -1);
    CDeviceShader* made = GR_Shader_Device(Shader_Get(0)->deviceShader);
    ASSERT_NE(made, nullptr);
    float written[4] = {};
    std::memcpy(written, made->buffers[0].cpu.data() + 16, sizeof written);
    EXPECT_EQ(std::vector<float>(written, written + 4), (std::vector<float>{5, 6, 7, 8}));
}

TEST_F(ShaderTable, DeviceLossKeepsHandlesAndUploadsWrittenValuesAgain)
{
    Load({ShaderTestShader("shd_a", {{"u_vec", 0, 0, 16, 3, 4, 1, 0}}, 16)});
    Call("shader_set", {Real(0)});
    Call("shader_set_uniform_f", {Real(0), Real(0.25), Real(0.5), Real(0.75), Real(1)});
    Quad(nullptr, 0xFFFFFFFFu);
    GR_Batch_Flush();
    GR_Shader_ReleaseAll();
    EXPECT_EQ(Call("shader_get_uniform", {Real(0), Str("u_vec")}), -1);
    GR_Shader_RecreateAll();
    EXPECT_EQ(Call("shader_get_uniform", {Real(0), Str("u_vec")}), 0);
    EXPECT_EQ(UniformFloats("u_vec", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(GR_Shader_Device(0)->buffers[0].dirty, 1);
    Quad(nullptr, 0xFFFFFFFFu);
    GR_Batch_Flush();
    EXPECT_EQ(GR_Shader_Device(0)->buffers[0].dirty, 0);
}
// The array given to the array uniform built-ins holds a script object whose valueOf grows the
// array (the global that owns it takes element 1000): the built-in reads the values the row held
// when it was called (before, it went on reading the moved row, and past its copy's end).
TEST_F(ShaderTable, AnArrayGrownWhileItsElementsAreConvertedIsReadAsItWas)
{
    const struct
    {
        const char* call;
        int32_t size;
    } cases[] = {{"shader_set_uniform_i_array", 2},
                 {"shader_set_uniform_f_array", 2},
                 {"shader_set_uniform_matrix_array", 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const std::string source = ReplaceAll(ReplaceAll(R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    push.i 1000
    pop.v.v $g$ global []
    push.d 1
    conv.d.v
    ret.v
.code main
    push.d 2
    conv.d.v
    push.i %LAST%
    pop.v.v $g$ global []
)" + PushObjectWithMethod("valueOf") + R"(    push.i 0
    pop.v.v $g$ global []
    push.v $g$ global
    push.d 0
    conv.d.v
    call.i %CALL% 2
    ret.v
)",
                                                         "%LAST%", std::to_string(c.size - 1)),
                                              "%CALL%", c.call);
        JS_RegisterCompilerBuiltins();
        Shader_RegisterBuiltins();
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            RuntimeErrorTrap trap;
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        }
        TestScriptObjects_FreeAll();
    }
}
// texture_set_stage's stage is a script object whose valueOf frees the surface whose texture is
// given: the stage is not given the freed texture (before, it was bound).
TEST_F(ShaderTable, ATextureFreedWhileTheStageIsConvertedIsNotBound)
{
    GR_D3D_InstallTextureHooks();
    Surface_Reset();
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_EQ(surface, 0);
    const std::string source = R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    call.i surface_free 1
    popz.v
    push.d 1
    conv.d.v
    ret.v
.code main
    push.d 0
    conv.d.v
    call.i surface_get_texture 1
)" + PushObjectWithMethod("valueOf") +
                               R"(    call.i texture_set_stage 2
    ret.v
)";
    JS_RegisterCompilerBuiltins();
    Function_Graphics_Register();
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
    }
    TestScriptObjects_FreeAll();
    EXPECT_FALSE(Surface_Exists(surface));
    EXPECT_EQ(GR_D3D_GetStageTexture(1), nullptr);
    Surface_Reset();
    GR_Texture_ClearTable();
}
} // namespace

// The texel built-ins read their texture value whole: a page-entry handle or an id that
// arrives as a pointer value names its texture, and numbers that name nothing answer 1.
TEST_F(ShaderTable, TexelSizesReadTheWholeTextureValue)
{
    GR_Texture_ClearTable();
    DeviceTexture small{}, wide{};
    small.width = small.height = 2;
    wide.width = 8;
    wide.height = 4;
    ASSERT_EQ(GR_Texture_Register(&small, 2, 2), 0);
    const int32_t id = GR_Texture_Register(&wide, 8, 4);
    ASSERT_EQ(id, 1);
    TexturePageEntry entry{};
    entry.tp = static_cast<int16_t>(id);
    const int64_t handle = GR_PageEntry_GetHandle(&entry);
    auto pointer = [](int64_t n)
    {
        ScriptValue v = Kind(ValueKind::Pointer);
        v.i64 = n;
        return v;
    };
    struct Case
    {
        const char* what;
        ScriptValue value;
        double width, height;
    };
    const Case cases[] = {
        {"id", Real(id), 0.125, 0.25},
        {"id as a pointer", pointer(id), 0.125, 0.25},
        {"handle as a pointer", pointer(handle), 0.125, 0.25},
        {"handle", Real(static_cast<double>(handle)), 0.125, 0.25},
        {"2^32 + id", Real(4294967296.0 + id), 1, 1},
        {"not a number", Real(std::nan("")), 1, 1},
        {"none", Real(-1), 1, 1},
    };
    RuntimeErrorTrap trap;
    for (const Case& c : cases)
    {
        EXPECT_EQ(Call("texture_get_texel_width", {c.value}), c.width) << c.what;
        EXPECT_EQ(Call("texture_get_texel_height", {c.value}), c.height) << c.what;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    GR_PageEntry_ReleaseHandle(&entry);
    GR_Texture_ClearTable();
}

namespace
{
// The shader and texture stage built-ins handed one value fewer than they read, in a block of exactly that
// many (as a function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(ShaderTable, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "shader_get_name shader_is_compiled shader_set shader_set_uniform_f_array shader_set_uniform_i_array "
        "shader_set_uniform_matrix shader_set_uniform_matrix_array texture_get_texel_height "
        "texture_get_texel_width texture_set_stage",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The uniform and sampler look-ups handed only the shader (as a function value's call hands over
// its own values), for a shader that exists: the call reports the count and leaves the result
// undefined. Before, they read the name past the passed values.
TEST_F(ShaderTable, LookUpsWithoutTheNameReportTheCountAndDoNothing)
{
    Load({ShaderTestShader("shd_a", {{"u_vec", 0, 0, 16, 3, 4, 1, 0}}, 16)});
    ASSERT_TRUE(Shader_Exists(0));
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "shader_get_uniform shader_get_sampler_index", testvalues::Real(0)));
}
} // namespace

namespace
{
// A shader entry whose record, attribute name, programs, error text or extended fields lie past
// the end of the file fails the load with the entry's fault named; the same record with all its
// fields inside loads. The file ends with a text of the string chunk (which the loader passes
// over), so records and texts put there lie at the file's very end.
TEST_F(ShaderTable, EntriesReachingPastTheEndOfTheFileFailTheLoad)
{
    const std::string filler(120, 'z');
    GameDataDescription d = TestGameData::Describe();
    GDShader s = ShaderTestShader("shd_edge");
    s.attributes = {"in_Position"};
    d.shaders = {s};
    d.strings = {filler};
    const std::vector<uint8_t> written = GameData_Write(d);
    const auto patch = [](std::vector<uint8_t>& image, size_t at, uint32_t v) { std::memcpy(&image[at], &v, 4); };
    const uint32_t size = static_cast<uint32_t>(written.size());
    const size_t fillerAt = std::string(written.begin(), written.end()).rfind(filler);
    ASSERT_NE(fillerAt, std::string::npos);
    ASSERT_EQ(fillerAt, written.size() - filler.size() - 4) << "the filler, its end and three bytes of padding end the file";
    const size_t table = TestChunkData(written, "SHDR");
    ASSERT_NE(table, 0u);
    const uint32_t record = TestImageWord(written, table + 4);

    // A record of the extended form (no name, no programs, no attributes) placed BACK bytes
    // before the end with its version word.
    const auto extendedAtEnd = [&](std::vector<uint8_t>& image, uint32_t back, uint32_t version)
    {
        const uint32_t at = size - back;
        for (uint32_t i = 0; i < 44; i += 4)
            patch(image, at + i, 0);
        patch(image, at + 4, 0x80000002u);
        patch(image, at + 44, version);
        patch(image, table + 4, at);
    };
    const struct
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message; // null: the load succeeds
    } cases[] = {
        {"record near the end", [&](std::vector<uint8_t>& image) { patch(image, table + 4, size - 20); },
         "shader entry 0: its record lies outside the file"},
        {"attribute name", [&](std::vector<uint8_t>& image) { patch(image, record + 44, size + 100); },
         "shader entry 0: an attribute name lies outside the file"},
        {"vertex program", [&](std::vector<uint8_t>& image) { patch(image, record + 32, size + 100); },
         "shader entry 0: a program lies outside the file"},
        {"pixel program", [&](std::vector<uint8_t>& image) { patch(image, record + 36, size); },
         "shader entry 0: a program lies outside the file"},
        {"lone program's text",
         [&](std::vector<uint8_t>& image)
         {
             // The filler's padding after its end: no text of the string chunk.
             patch(image, record + 32, size - 3);
             patch(image, record + 36, 0);
             std::fill(image.end() - 3, image.end(), 'z');
         },
         "shader entry 0: its error text runs past the end of the file"},
        {"version-1 blobs", [&](std::vector<uint8_t>& image) { extendedAtEnd(image, 64, 1); },
         "shader entry 0: its extended fields lie outside the file"},
        {"version-1 blobs inside", [&](std::vector<uint8_t>& image) { extendedAtEnd(image, 80, 1); }, nullptr},
        {"version-2 blobs", [&](std::vector<uint8_t>& image) { extendedAtEnd(image, 88, 2); },
         "shader entry 0: its extended fields lie outside the file"},
        {"version-2 blobs inside", [&](std::vector<uint8_t>& image) { extendedAtEnd(image, 96, 2); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = written;
        c.damage(damaged);
        CapturedConsole console;
        TestGameData game;
        EXPECT_EQ(game.Load(damaged), c.message == nullptr) << console.Text();
        if (c.message)
        {
            EXPECT_TRUE(console.Contains(c.message)) << console.Text();
            EXPECT_TRUE(console.Contains("Chunk SHDR of the game data is damaged")) << console.Text();
        }
        else
            EXPECT_EQ(Shader_Count(), 1);
        Shader_Release();
    }
}

// An entry with neither program nor error text loads as a shader that is not compiled: its
// error is "Invalid shader", said on the debug console at the load, and reported when applied.
TEST_F(ShaderTable, AnEntryWithoutProgramsLoadsAsAnInvalidShader)
{
    GDShader none;
    none.name = "shd_none";
    none.hasVertex = none.hasPixel = false;
    CapturedConsole console;
    Load({ShaderTestShader("shd_a"), none});
    EXPECT_TRUE(console.Contains(
        "Invalid shader (is it marked as incompatible type for this target?) \"shd_none\":\n"))
        << console.Text();
    EXPECT_FALSE(console.Contains("\"shd_a\""));
    EXPECT_EQ(Call("shader_is_compiled", {Real(0)}), 1);
    EXPECT_EQ(Call("shader_is_compiled", {Real(1)}), 0);
    ASSERT_NE(Shader_Get(1), nullptr);
    EXPECT_EQ(Shader_Get(1)->errorText, "Invalid shader");
    EXPECT_EQ(Shader_Get(1)->deviceShader, -1);
    RuntimeErrorTrap trap;
    trap.Next();
    Shader_Set(1);
    EXPECT_NE(trap.LastReport().find("Invalid shader"), std::string::npos) << trap.LastReport();
    EXPECT_FALSE(GR_Shader_UserCurrent());
    Shader_Reset();
}
} // namespace
