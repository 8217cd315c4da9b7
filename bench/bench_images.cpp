// Image decoding: a 2048 x 2048 RGBA texture page decoded by PNG_Decode against libpng's
// simplified API (png_image_finish_read into RGBA) on the same file in memory.
//
// Recorded (3 repetitions, shared machine): ours/libpng = 1.01 (31.9 ms against 31.7 ms).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <png.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Graphics_API/PNG_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
// Even, so the ramps in the page divide exactly: 2048 / 8 gives the 256 values of a byte.
constexpr int kSide = 2048;

// A page of smooth gradients with some hard-edged shapes, as sprite pages look.
const std::vector<uint8_t>& BenchImagesPage()
{
    // Encoded once, on the first call. Both benchmarks call this before their timed loops, so
    // neither figure includes the encoding and both decode the same bytes.
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
                // Tiles of 64 pixels in diagonal bands: at y = 0, x 0..63 gives 0 (shape), x
                // 64..191 gives 1 and 2 (gradient), x 192 gives 3 (shape again).
                const bool shape = ((x / 64) + (y / 64)) % 3 == 0;
                // 2047 / 8 = 255, so the ramp crosses the page once without wrapping, while the
                // alpha below wraps every 256 pixels.
                p[0] = static_cast<uint8_t>(x / 8);
                p[1] = static_cast<uint8_t>(y / 8);
                p[2] = shape ? 255 : static_cast<uint8_t>((x ^ y) & 0x3F);
                p[3] = shape ? 255 : static_cast<uint8_t>((x + y) & 0xFF);
            }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports the size needed; the second call writes the file
        // and sets size to the bytes written. A row stride of 0 means tightly packed rows.
        png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
        out.resize(size);
        return out;
    }();
    return file;
}

void BM_PngDecodeOurs(benchmark::State& state)
{
    MemoryManager::Init();
    const std::vector<uint8_t>& file = BenchImagesPage();
    for (auto _ : state)
    {
        int32_t w = 0, h = 0;
        // The caller owns the returned array; it is freed inside the iteration, so the timing
        // includes that, as on the libpng side.
        std::unique_ptr<uint8_t[]> pixels(PNG_Decode(file.data(), file.size(), &w, &h, false));
        if (!pixels || w != kSide) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.get());
    }
}
// The part of the name before the role matches the libpng benchmark's, which pairs the two.
BENCHMARK(BM_PngDecodeOurs)->Name("png_decode_2048/ours")->Unit(benchmark::kMillisecond);

void BM_PngDecodePeer(benchmark::State& state)
{
    const std::vector<uint8_t>& file = BenchImagesPage();
    for (auto _ : state)
    {
        // Zeroed for each pass, since begin allocates read state in it that finish releases.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        {
            state.SkipWithError("begin failed");
            break;
        }
        // Must follow begin, which fills in the file's own format, and precede PNG_IMAGE_SIZE,
        // which depends on it: 2048 * 2048 * 4 = 16,777,216 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
        // No background colour is needed because the output keeps its alpha.
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) state.SkipWithError("finish failed");
        benchmark::DoNotOptimize(pixels.get());
    }
}
BENCHMARK(BM_PngDecodePeer)->Name("png_decode_2048/peer-libpng")->Unit(benchmark::kMillisecond);
} // namespace

PONDREL_BENCHMARK_MAIN();
