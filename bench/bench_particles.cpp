// Particles and matrices: the frame's particle pass over 20,000 particles against the same
// arithmetic over a plain std::vector of structs; drawing them offscreen against SDL2's
// renderer drawing the same quads (SDL_RenderGeometry); the transform build and the 4x4
// product against GLM; and matrix_build / matrix_multiply through the built-in table against
// an empty built-in that returns a 16-value array.
//
// Recorded (release flags, shared 15-core machine, one repetition, CPU time): update
// ours/plain = 1.11, drawing ours/sdl = 0.97 (rasterizing in the drawing thread), transform
// ours/glm = 0.63, product 0.98,
// matrix_build ours/empty = 1.64, matrix_multiply 1.07.
// On a 15-core AMD EPYC machine the product measured 1.52 in a whole bench/compare run
// (1.20-1.37 run directly, medians of 3, at load 10 to 14): the function is called out of line
// where the peer's product is inlined into the loop, and it built its rows in a block on the
// stack and copied the block out. Each row of the product is now stored where it belongs as
// soon as it is formed (row i needs only a's row i, and b's rows are read first, so out may
// still be a or b): 16.1-17.6 us against 18.0-20.7 us for the same 4096 products, 1.07-1.16
// of the peer run in turn.
#include <benchmark/benchmark.h>

#include "bench/BenchGLTarget.h"
#include "bench/BenchMain.h"
#include "bench/BenchSDLPeer.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#define GLM_FORCE_PURE
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Particle/Particle_Main.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "Pondrel.h"

namespace
{
constexpr int kParticles = 20000;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

float QuadX(int i) { return float((i * 37) % (kWidth - 32)); }
float QuadY(int i) { return float((i * 53) % (kHeight - 32)); }

// A system of 20,000 long-lived particles that move, fall, grow and fade.
int32_t MakeSystem(bool spread)
{
    Particle_ResetTables();
    Random_SetSeed(1);
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, 2);
    ParticleType_SetLife(type, 1000000000, 1000000000);
    ParticleType_SetSpeed(type, 0.5f, 1.5f, 0.001f, 0.2f);
    ParticleType_SetDirection(type, 0.0f, 360.0f, 0.1f, 5.0f);
    ParticleType_SetGravity(type, 0.01f, 270.0f);
    ParticleType_SetSize(type, 0.5f, 0.5f, 0.0f, 0.0f);
    ParticleType_SetAlpha3(type, 1.0f, 0.8f, 0.5f);
    const int32_t system = ParticleSystem_Create(-1, true);
    for (int i = 0; i < kParticles; ++i)
        ParticleSystem_CreateParticles(system, spread ? QuadX(i) + 16 : 0, spread ? QuadY(i) + 16 : 0, type, 1);
    return system;
}

void UpdateOurs(benchmark::State& state)
{
    MakeSystem(false);
    for (auto _ : state)
        ParticleSystem_UpdateAll();
    state.SetItemsProcessed(state.iterations() * kParticles);
    Particle_ResetTables();
}

// The same record and the same steps, written as a plain loop.
struct PlainParticle
{
    int32_t age, life, phase;
    float x, y, xprevious, yprevious, speed, direction, orientation, alpha, size;
};

float Tri(float t) { return (t > 2.0f ? 4.0f - t : t) - 1.0f; }
float Rad(float d) { return d * 3.1415927f / 180.0f; }

void UpdatePeer(benchmark::State& state)
{
    Random_SetSeed(1);
    std::vector<PlainParticle> ps(kParticles);
    for (PlainParticle& p : ps)
        p = PlainParticle{0, 1000000000, Random_Int(100000), 0, 0, 0, 0, 1.0f, float(Random_Real(360)), 0, 1, 0.5f};
    const float speedInc = 0.001f, dirInc = 0.1f, dirWiggle = 5.0f, speedWiggle = 0.2f, gravity = 0.01f;
    const float gdir = 270.0f, a1 = 1.0f, a2 = 0.8f, a3 = 0.5f;
    for (auto _ : state)
    {
        for (PlainParticle& p : ps)
            ++p.age;
        for (PlainParticle& p : ps)
        {
            p.xprevious = p.x;
            p.yprevious = p.y;
            p.speed += speedInc;
            if (p.speed < 0) p.speed = 0;
            p.direction += dirInc;
            const float d = Rad(p.direction), g = Rad(gdir);
            const float vx = std::cos(d) * p.speed + std::cos(g) * gravity;
            const float vy = -std::sin(d) * p.speed - std::sin(g) * gravity;
            float a = float(std::atan2(double(vy), double(vx)) * 180.0 / 3.141592653589793);
            float dir = a <= 0 ? -a : 360 - a;
            p.direction = dir - std::floor(dir / 360.0f) * 360.0f;
            p.speed = std::sqrt(vx * vx + vy * vy);
            const float wd = Tri(float((p.age + 3 * int64_t(p.phase)) % 24) / 6.0f);
            const float ws = Tri(float((p.age + 4 * int64_t(p.phase)) % 20) / 5.0f);
            const float dd = Rad(p.direction + dirWiggle * wd), s = p.speed + speedWiggle * ws;
            p.x += std::cos(dd) * s;
            p.y -= std::sin(dd) * s;
        }
        for (PlainParticle& p : ps)
        {
            p.size += 0.0f;
            if (p.size < 0) p.size = 0;
            const float f = 2.0f * float(p.age) / float(p.life);
            p.alpha = f < 1 ? (1 - f) * a1 + f * a2 : (2 - f) * a2 + (f - 1) * a3;
        }
        benchmark::DoNotOptimize(ps.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void DrawOurs(benchmark::State& state)
{
    BenchGLTarget gl;
    if (!gl.Open(state, kWidth, kHeight, std::vector<uint32_t>(32 * 32, 0xFF8040C0u), 32)) return;
    EmbeddedTextures_Register(EmbeddedTextures_Table());
    Particle_CreateShapeTextures();
    const int32_t system = MakeSystem(true);
    for (auto _ : state)
    {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        ParticleSystem_Draw(system);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        gl.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    Particle_Shutdown();
    gl.Close();
}

void DrawPeer(benchmark::State& state)
{
    BenchSDLPeer peer;
    if (!peer.Open(state, kWidth, kHeight, "no SDL renderer", "no SDL renderer")) return;
    SDL_Renderer* renderer = peer.renderer;
    SDL_Texture* texture = peer.Texture(std::vector<uint32_t>(64 * 64, 0xFFFFFFFFu), 64);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> vertices(static_cast<size_t>(kParticles) * 4);
    std::vector<int> indices(static_cast<size_t>(kParticles) * 6);
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < kParticles; ++i)
        {
            const float x = QuadX(i), y = QuadY(i);
            const SDL_Color white{255, 255, 255, 255};
            SDL_Vertex* v = &vertices[size_t(i) * 4];
            v[0] = {{x, y}, white, {0, 0}};
            v[1] = {{x + 32, y}, white, {1, 0}};
            v[2] = {{x, y + 32}, white, {0, 1}};
            v[3] = {{x + 32, y + 32}, white, {1, 1}};
            int* ix = &indices[size_t(i) * 6];
            const int b = i * 4;
            ix[0] = b, ix[1] = b + 1, ix[2] = b + 3, ix[3] = b + 3, ix[4] = b + 2, ix[5] = b;
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), kParticles * 4, indices.data(), kParticles * 6);
        peer.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    peer.Close();
}

// ---- Matrices ---------------------------------------------------------------------------------
constexpr int kMatrices = 1024;

void BuildOurs(benchmark::State& state)
{
    Matrix4 m;
    for (auto _ : state)
        for (int i = 0; i < kMatrices; ++i)
        {
            const float a = float(i) * 0.001f;
            Matrix_BuildTransform(m, 1, 2, 3, a, a * 2, a * 3, 1, 2, 3);
            benchmark::DoNotOptimize(m);
        }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void BuildPeer(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kMatrices; ++i)
        {
            const float a = float(i) * 0.001f;
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
            m = glm::rotate(m, a * 3, glm::vec3(0, 0, 1));
            m = glm::rotate(m, a, glm::vec3(1, 0, 0));
            m = glm::rotate(m, a * 2, glm::vec3(0, 1, 0));
            m = glm::scale(m, glm::vec3(1, 2, 3));
            benchmark::DoNotOptimize(m);
        }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void MultiplyOurs(benchmark::State& state)
{
    Matrix4 a, b, out;
    Matrix_BuildTransform(a, 1, 2, 3, 0.1f, 0.2f, 0.3f, 1, 2, 3);
    Matrix_BuildTransform(b, 3, 2, 1, 0.3f, 0.2f, 0.1f, 2, 1, 1);
    for (auto _ : state)
        for (int i = 0; i < kMatrices; ++i)
        {
            benchmark::DoNotOptimize(a);
            Matrix_Multiply(out, a, b);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void MultiplyPeer(benchmark::State& state)
{
    glm::mat4 a = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 0, 1));
    glm::mat4 b = glm::rotate(glm::mat4(1.0f), 0.1f, glm::vec3(1, 0, 0));
    for (auto _ : state)
        for (int i = 0; i < kMatrices; ++i)
        {
            benchmark::DoNotOptimize(a);
            glm::mat4 out = b * a;
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

// ---- Matrix built-ins through the table -------------------------------------------------------
void EmptyArrayBuiltin(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    static const double zeros[16] = {};
    ScriptValue_Release(result);
    Value_MakeRealArray(result, 16, zeros);
}

int32_t Find(const char* name)
{
    int32_t id = -1;
    Function_Find(name, &id);
    return id;
}

struct Init
{
    Init()
    {
        MemoryManager::Init();
        Function_D3D_Register();
        Function_Add("bench_empty_matrix", EmptyArrayBuiltin, -1, false);
    }
} s_init;

void CallBuiltinLoop(benchmark::State& state, const char* name, int argc, ScriptValue* values)
{
    const int32_t id = Find(name);
    if (id < 0)
    {
        state.SkipWithError("the built-in is not registered");
        return;
    }
    ScriptValue* args[9];
    for (int i = 0; i < argc; ++i)
        args[i] = &values[i];
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state)
    {
        VM_CallBuiltin(nullptr, nullptr, &result, argc, id, args);
        ScriptValue_Release(&result);
        ScriptValue_SetUndefined(&result);
    }
}

void BuiltinBuild(benchmark::State& state, const char* name)
{
    ScriptValue values[9];
    const double numbers[9] = {1, 2, 3, 10, 20, 30, 1, 2, 3};
    for (int i = 0; i < 9; ++i)
        ScriptValue_SetReal(&values[i], numbers[i]);
    CallBuiltinLoop(state, name, 9, values);
}

void BuiltinMultiply(benchmark::State& state, const char* name)
{
    ScriptValue values[2];
    const double a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    Value_MakeRealArray(&values[0], 16, a);
    Value_MakeRealArray(&values[1], 16, a);
    CallBuiltinLoop(state, name, 2, values);
    ScriptValue_Release(&values[0]);
    ScriptValue_Release(&values[1]);
}
} // namespace

BENCHMARK(UpdateOurs)->Name("particles/update/20000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdatePeer)->Name("particles/update/20000/peer-plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildOurs)->Name("matrix/transform/ours");
BENCHMARK(BuildPeer)->Name("matrix/transform/peer-glm");
BENCHMARK(MultiplyOurs)->Name("matrix/product/ours");
BENCHMARK(MultiplyPeer)->Name("matrix/product/peer-glm");
BENCHMARK_CAPTURE(BuiltinBuild, ours, "matrix_build")->Name("matrix_build/ours");
BENCHMARK_CAPTURE(BuiltinBuild, peer, "bench_empty_matrix")->Name("matrix_build/peer-empty");
BENCHMARK_CAPTURE(BuiltinMultiply, ours, "matrix_multiply")->Name("matrix_multiply/ours");
BENCHMARK_CAPTURE(BuiltinMultiply, peer, "bench_empty_matrix")->Name("matrix_multiply/peer-empty");

int main(int argc, char** argv)
{
    // As for sprite batching: the software rasterizer draws in the drawing thread unless the
    // caller asks for threads, and then real time is compared.
    setenv("LP_NUM_THREADS", "0", 0);
    const bool threaded = std::strcmp(getenv("LP_NUM_THREADS"), "0") != 0;
    auto* ours = benchmark::RegisterBenchmark("particles/draw/20000/ours", DrawOurs);
    auto* peer = benchmark::RegisterBenchmark("particles/draw/20000/peer-sdl", DrawPeer);
    for (auto* b : {ours, peer})
    {
        b->Unit(benchmark::kMicrosecond);
        if (threaded) b->UseRealTime();
    }
    return Bench_Main(argc, argv);
}
