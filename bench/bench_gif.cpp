// GIF recording: 60 frames of 320 x 240 read from a surface and mapped to the fixed palette
// through gif_add_surface, then encoded by gif_save_buffer, against giflib writing the same
// indexed frames (with the same screen, loop and frame blocks) line by line with EGifPutLine.
#include "bench/BenchGLTarget.h"
#include "bench/BenchMain.h"

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Gif.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

namespace
{
constexpr int32_t GIF_BENCH_WIDTH = 320;
constexpr int32_t GIF_BENCH_HEIGHT = 240;
constexpr int32_t GIF_BENCH_FRAMES = 60;
// GIF counts delays in hundredths of a second, so 2 is 20 ms a frame. Both sides write this same
// value.
constexpr int32_t GIF_BENCH_DELAY = 2;

// The picture of every frame as red, green, blue, alpha bytes: ramps across and down with a
// pattern, so that the frame holds many palette entries and runs of several lengths.
std::vector<uint8_t> GifBenchPicture()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(GIF_BENCH_WIDTH) * GIF_BENCH_HEIGHT * 4);
    for (int32_t y = 0; y < GIF_BENCH_HEIGHT; ++y)
        for (int32_t x = 0; x < GIF_BENCH_WIDTH; ++x)
        {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * GIF_BENCH_WIDTH + x) * 4];
            // Dividing by the width less one makes the ramp reach both ends: x = 0 gives 0 and x =
            // 319 gives 255. Green does the same down the 240 rows.
            p[0] = static_cast<uint8_t>(x * 255 / (GIF_BENCH_WIDTH - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (GIF_BENCH_HEIGHT - 1));
            // Blue is constant within each 16 x 16 tile. The product can pass 255 and the cast
            // keeps its low byte: at x = 272, y = 0 it is 17 * 16 = 272, stored as 16.
            p[2] = static_cast<uint8_t>(((x / 16) ^ (y / 16)) * 16);
            p[3] = 255;
        }
    return rgba;
}

// Calls a script function by its name with number arguments and returns the number in its result.
// The look-up by name is part of each call, so the timed loop pays for it 62 times a pass: one
// open, 60 frames and one save.
double GifBenchCall(const char* name, std::initializer_list<double> reals)
{
    int32_t id = -1;
    Function_Find(name, &id);
    // Sized in full before any address is taken. Growing it in the loop could move the values and
    // leave the pointers handed to the call dangling.
    std::vector<ScriptValue> values(reals.size());
    std::vector<ScriptValue*> pointers;
    size_t i = 0;
    for (double d : reals)
    {
        ScriptValue_SetReal(&values[i], d);
        pointers.push_back(&values[i++]);
    }
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(pointers.size()), id, pointers.data());
    // The number is copied out before the result is released.
    double d = result.real;
    ScriptValue_Release(&result);
    return d;
}

// The surface on the offscreen GL device, each frame read back from it as the game's are.
void BM_Gif_Ours(benchmark::State& state)
{
    // The library may enter this function several times while it settles on an iteration count.
    // The static initialiser makes this part of the set-up run only once.
    static bool ready = []
    {
        MemoryManager::Init();
        // Static because ReleaseConsole goes on pointing to it after the lambda has returned.
        static DummyConsole quiet;
        ReleaseConsole = &quiet;
        return true;
    }();
    (void)ready;
    BenchGLTarget target;
    const std::vector<uint32_t> white(4, 0xFFFFFFFFu);
    if (!target.Open(state, GIF_BENCH_WIDTH, GIF_BENCH_HEIGHT, white, 2)) return;
    GR_D3D_InstallTextureHooks();
    Surface_Reset();
    Surface_InstallHooks();
    // Global state, set back to false after the loop so that whatever runs next in the process
    // does not inherit it.
    Runner.version2Data = true;
    Function_Misc_Register();
    const int32_t surface = Surface_Create(GIF_BENCH_WIDTH, GIF_BENCH_HEIGHT, -1);
    const std::vector<uint8_t> picture = GifBenchPicture();
    // The surface is filled once, before the loop, and nothing in the loop draws, so all 60 frames
    // have the same pixels.
    GR_D3D_WriteTextureRect(picture.data(), GR_Texture_Get(Surface_GetTexture(surface)), 0, 0, GIF_BENCH_WIDTH,
                            GIF_BENCH_HEIGHT);
    size_t bytes = 0;
    for (auto _ : state)
    {
        const double gif = GifBenchCall("gif_open", {GIF_BENCH_WIDTH, GIF_BENCH_HEIGHT});
        for (int32_t frame = 0; frame < GIF_BENCH_FRAMES; ++frame)
            if (GifBenchCall("gif_add_surface", {gif, double(surface), GIF_BENCH_DELAY, 0, 0, 0}) != 0)
            {
                state.SkipWithError("gif_add_surface failed");
                break;
            }
        const int32_t buffer = static_cast<int32_t>(GifBenchCall("gif_save_buffer", {gif}));
        IBuffer* saved = Buffer_Get(buffer);
        if (!saved)
        {
            state.SkipWithError("gif_save_buffer made no buffer");
            break;
        }
        // The size is read before the buffer is deleted. The delete belongs to each pass, as
        // otherwise the saved files would pile up over the iterations.
        bytes = static_cast<size_t>(saved->usedSize);
        Buffer_Delete(buffer);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    // The error cases in the loop leave it with break and not with return, so this clean-up runs
    // for them too. The device is closed last, after the surfaces, the texture table and the hooks
    // that relate to it are dealt with.
    Gif_Reset();
    Function_Clear();
    Runner.version2Data = false;
    Surface_Reset();
    GR_Texture_ClearTable();
    GR_Texture_SetDeviceHooks({});
    GR_D3D_TexturesReset();
    target.Close();
}
BENCHMARK(BM_Gif_Ours)->Name("gif/60x320x240/ours")->Unit(benchmark::kMillisecond);

// The output callback for giflib: UserData is the vector given to EGifOpen, and the bytes are
// appended to it. Returning the full length tells giflib that the write succeeded.
int GifBenchWrite(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// The frames indexed once beforehand with the same palette; the stream written with the fixed
// palette as the screen's and each frame's colour map, the loop block and a delay per frame.
void BM_Gif_Giflib(benchmark::State& state)
{
    const std::vector<uint8_t> picture = GifBenchPicture();
    std::vector<GifByteType> indexed(static_cast<size_t>(GIF_BENCH_WIDTH) * GIF_BENCH_HEIGHT);
    // The alpha byte is left out. As this runs before the loop, the peer's time holds no palette
    // mapping, while ours includes reading the surface and mapping it.
    for (size_t k = 0; k < indexed.size(); ++k)
        indexed[k] = static_cast<GifByteType>(Gif_FixedIndex(picture[k * 4], picture[k * 4 + 1], picture[k * 4 + 2]));
    GifColorType colours[256];
    // Eight levels of red, eight of green and four of blue fill the 256 entries, each with the
    // middle of its level. For r = 1, g = 2, b = 3 the index is (8 + 2) * 4 + 3 = 43 and the
    // colour is 47, 79, 223.
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b)
                colours[(r * 8 + g) * 4 + b] = {static_cast<GifByteType>((r + 0.5) * 255 / 8),
                                                static_cast<GifByteType>((g + 0.5) * 255 / 8),
                                                static_cast<GifByteType>((b + 0.5) * 255 / 4)};
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::vector<uint8_t> out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, GifBenchWrite, &error);
        ColorMapObject* screenMap = GifMakeMapObject(256, colours);
        // Selects the GIF89a header, which the extension blocks below belong to. It has to come
        // before the screen descriptor, because that call writes the header.
        EGifSetGifVersion(gif, true);
        bool ok = EGifPutScreenDesc(gif, GIF_BENCH_WIDTH, GIF_BENCH_HEIGHT, 8, 0, screenMap) == GIF_OK;
        for (int32_t frame = 0; ok && frame < GIF_BENCH_FRAMES; ++frame)
        {
            // The loop block's data: the sub-block number 1, then the repeat count as two bytes,
            // low byte first. A count of 0 means repeat for ever.
            unsigned char loop[3] = {1, 0, 0};
            ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                 EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
                 EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSAL_UNSPECIFIED;
            control.DelayTime = GIF_BENCH_DELAY;
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType controlBytes[4];
            EGifGCBToExtension(&control, controlBytes);
            // A graphics control block applies to the image that follows it, so it is written
            // before the image descriptor.
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, controlBytes) == GIF_OK;
            // giflib copies the map it is given, so this one stays ours and is freed at the end of
            // every pass of the frame loop, also when a write has failed.
            ColorMapObject* frameMap = GifMakeMapObject(256, colours);
            ok = ok && EGifPutImageDesc(gif, 0, 0, GIF_BENCH_WIDTH, GIF_BENCH_HEIGHT, false, frameMap) == GIF_OK;
            for (int32_t y = 0; ok && y < GIF_BENCH_HEIGHT; ++y)
                ok = EGifPutLine(gif, &indexed[static_cast<size_t>(y) * GIF_BENCH_WIDTH], GIF_BENCH_WIDTH) == GIF_OK;
            GifFreeMapObject(frameMap);
        }
        // The close stands first in the condition so that it runs even after a failure; it frees
        // the gif. It also writes the end of the stream, so the size is taken only after it.
        ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
        GifFreeMapObject(screenMap);
        if (!ok)
        {
            state.SkipWithError("giflib failed to write");
            break;
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Gif_Giflib)->Name("gif/60x320x240/peer-giflib")->Unit(benchmark::kMillisecond);
} // namespace

PONDREL_BENCHMARK_MAIN();
