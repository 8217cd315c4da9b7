// Game shaders: 10,000 rotated and scaled 32x32 sprites per frame drawn between shader_set(1)
// and shader_reset with the stand-in game's time-stop grey, against the same sprites drawn with
// the default shader, offscreen on the GL device (the work of the sprites benchmark otherwise).
// The ratio is ours (shader 1) over the default shader's time; target: at most 1.2.
//
// Recorded (3 repetitions, shared machine, processor time of the drawing thread): ours/default
// = 1.05. Both sides fill the same rotated quads; the game shader adds its uniform upload and
// a program switch per frame.
#include <benchmark/benchmark.h>

#include "bench/BenchGLTarget.h"
#include "bench/BenchSpriteScene.h"
#include "bench/BenchMain.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Draw.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_device.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
using namespace benchsprites;

// A game-data image holding the stand-in shaders (0 plain, 1 the time-stop grey).
std::vector<uint8_t> ShaderImage()
{
    GameDataDescription d;
    d.shaders = GameData_StandInShaders();
    return GameData_Write(d);
}

// Reads the image's "SHDR" chunk into the shader table, as the loader does.
bool LoadShaders(std::vector<uint8_t>& image)
{
    GameDataView = GameDataReader(image.data(), image.size());
    for (size_t at = 8; at + 8 <= image.size();)
    {
        uint32_t size = 0;
        GameDataView.U32(at + 4, &size);
        if (std::memcmp(image.data() + at, "SHDR", 4) == 0) return Shader_LoadChunk(image.data() + at + 8, size);
        at += 8 + size;
    }
    return false;
}

void RunWith(benchmark::State& state, int32_t shader)
{
    BenchGLTarget gl;
    if (!gl.Open(state, kWidth, kHeight, PagePixels(), kPage)) return;
    // The view the sprites are culled against: the whole target.
    GR_SetViewArea(0, 0, kWidth, kHeight, 0);
    GR_InvalidateCullRect();

    const int32_t page = GR_Texture_Register(BenchGLTarget::Texture(), kPage, kPage);
    const int32_t sprite = MakeSprite(page);
    std::vector<Placement> placements;
    for (int i = 0; i < kSprites; ++i) placements.push_back(Place(i));
    std::vector<uint8_t> image = ShaderImage();
    if (!LoadShaders(image) || (shader >= 0 && !GR_Shader_Device(Shader_Get(shader)->deviceShader)))
    {
        state.SkipWithError("the stand-in shaders did not load");
        return;
    }
    for (auto _ : state)
    {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        if (shader >= 0) Shader_Set(shader);
        for (const Placement& p : placements)
            Draw_SpriteExt(nullptr, sprite, p.frame, p.x, p.y, p.scale, p.scale, p.angle, 0xFFFFFF, 1.0f);
        if (shader >= 0) Shader_Reset();
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        gl.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    Shader_Release();
    GR_Shader_DeleteAll();
    GameDataView = GameDataReader();
    Sprite_Release();
    GR_Texture_ClearTable();
    GR_Quad_Reset();
    gl.Close();
}

void RunOurs(benchmark::State& state) { RunWith(state, 1); }
void RunDefault(benchmark::State& state) { RunWith(state, -1); }
} // namespace

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "0", 0); // keeps a value the caller set
    const bool threaded = std::strcmp(getenv("LP_NUM_THREADS"), "0") != 0;
    const std::string base = "shaders/sprites_shader_1/" + std::to_string(kSprites);
    auto* ours = benchmark::RegisterBenchmark((base + "/ours").c_str(), RunOurs);
    auto* peer = benchmark::RegisterBenchmark((base + "/peer-default").c_str(), RunDefault);
    for (auto* b : {ours, peer})
    {
        b->Unit(benchmark::kMicrosecond);
        if (threaded) b->UseRealTime();
    }
    return Bench_Main(argc, argv);
}
