// PNG_Main: PNG decoding from memory with the texture scale's reduction, and PNG writing.
#include "Files/Graphics_API/PNG_Main.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "host/os/os_files.h"

int32_t g_TextureGlobalScale = 1;

namespace
{
// One decode: the source cursor and the libpng structures, freed by its destructor.
struct PngReadState
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t cursor = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    uint8_t* pixels = nullptr;  // a block of this decode's own, freed unless handed out
    PNG_Block* reuse = nullptr; // or the caller's block, which keeps its memory
    png_bytep* rows = nullptr;

    ~PngReadState()
    {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
        delete[] pixels;
        delete[] rows;
    }
};

void PngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (count > state->size - state->cursor) png_error(png, "read past the end of the data");
    std::memcpy(out, state->data + state->cursor, count);
    state->cursor += count;
}

// libpng's messages stay quiet: the engine prints its own line on failure.
void PngQuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuietWarning(png_structp, png_const_charp) {}

bool PngSizeAllowed(png_uint_32 w, png_uint_32 h)
{
    const png_uint_32 largest = static_cast<png_uint_32>(GR_D3D_GetMaxTextureSize());
    return w >= 1 && h >= 1 && w <= largest && h <= largest;
}

// Creates the read structures and reads the header: false on any failure. Called inside the
// caller's long-jump guard.
bool PngBegin(PngReadState& s, const void* data, size_t size)
{
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
    {
        DebugConsole->Printf("%s", "Not a PNG");
        return false;
    }
    s.data = static_cast<const uint8_t*>(data);
    s.size = size;
    s.cursor = 8;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    s.end = png_create_info_struct(s.png);
    return s.info && s.end;
}

// Halves the image while the scale allows, in place; width and height follow.
void PngReduce(uint8_t* pixels, int32_t* width, int32_t* height)
{
    int32_t scale = g_TextureGlobalScale;
    while (scale >= 2 && *width >= 2 && *height >= 2)
    {
        const int32_t w = *width / 2, h = *height / 2;
        Image_BoxHalve(w, h, pixels, *width, *height, pixels);
        *width = w;
        *height = h;
        scale /= 2;
    }
}

[[gnu::noinline]] uint8_t* PngDecodeRows(PngReadState& s, int32_t* width, int32_t* height)
{
    png_structp png = s.png;
    png_set_read_fn(png, &s, PngRead);
    png_set_sig_bytes(png, 8);
    // Each chunk's CRC-32 already guards the compressed bytes; the stream's own Adler-32 over
    // every decoded byte would cost about a tenth of the decode again.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, s.info);
    const png_uint_32 w = png_get_image_width(png, s.info), h = png_get_image_height(png, s.info);
    if (!PngSizeAllowed(w, h)) return nullptr;

    // Every colour type and bit depth becomes 8-bit red, green, blue, alpha.
    const int type = png_get_color_type(png, s.info);
    const int depth = png_get_bit_depth(png, s.info);
    // Palettes expand to RGB, their transparency chunk becoming alpha; grey below 8 bits
    // expands to 8. The transparency chunk of a grey or RGB image (a colour key) is not read:
    // those images take an alpha of 255 everywhere.
    const bool palette = type == PNG_COLOR_TYPE_PALETTE;
    const bool transparency = palette && png_get_valid(png, s.info, PNG_INFO_tRNS) != 0;
    if (palette)
        png_set_palette_to_rgb(png);
    else if (depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!transparency && !(type & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, s.info);
    const size_t rowBytes = png_get_rowbytes(png, s.info);
    if (rowBytes != static_cast<size_t>(w) * 4) return nullptr;

    const size_t bytes = rowBytes * h;
    uint8_t* out = nullptr;
    if (s.reuse)
    {
        if (s.reuse->size < bytes)
        {
            PNG_FreeBlock(s.reuse);
            s.reuse->bytes = new uint8_t[bytes];
            s.reuse->size = bytes;
        }
        out = s.reuse->bytes;
    }
    else
        out = s.pixels = new uint8_t[bytes];
    s.rows = new png_bytep[h];
    for (png_uint_32 y = 0; y < h; ++y) s.rows[y] = out + rowBytes * y;
    png_read_image(png, s.rows);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    s.pixels = nullptr;
    return out;
}

// The long-jump guard lives in a frame of its own that holds nothing to destroy.
uint8_t* PngGuardedDecode(PngReadState& s, int32_t* width, int32_t* height)
{
    if (setjmp(png_jmpbuf(s.png))) return nullptr;
    return PngDecodeRows(s, width, height);
}

bool PngGuardedSize(PngReadState& s, int32_t* width, int32_t* height)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, PngRead);
    png_set_sig_bytes(s.png, 8);
    png_read_info(s.png, s.info);
    *width = static_cast<int32_t>(png_get_image_width(s.png, s.info));
    *height = static_cast<int32_t>(png_get_image_height(s.png, s.info));
    return *width > 0 && *height > 0;
}
} // namespace

uint8_t* PNG_Decode(const void* data, size_t size, int32_t* width, int32_t* height, bool reduce)
{
    return PNG_DecodeInto(data, size, width, height, reduce, nullptr);
}

uint8_t* PNG_DecodeInto(const void* data, size_t size, int32_t* width, int32_t* height, bool reduce, PNG_Block* reuse)
{
    int32_t w = -1, h = -1;
    uint8_t* pixels = nullptr;
    {
        PngReadState state;
        state.reuse = reuse;
        if (PngBegin(state, data, size))
        {
            pixels = PngGuardedDecode(state, &w, &h);
            if (!pixels) DebugConsole->Printf("%s", "ReadPNG :: a PNG error occured");
        }
    }
    if (pixels && reduce) PngReduce(pixels, &w, &h);
    if (!pixels) w = h = -1;
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

void PNG_Release() {}

void PNG_FreeBlock(PNG_Block* block)
{
    if (!block) return;
    delete[] block->bytes;
    block->bytes = nullptr;
    block->size = 0;
}

bool PNG_ReadSize(const void* data, size_t size, int32_t* width, int32_t* height)
{
    int32_t w = -1, h = -1;
    bool ok = false;
    {
        PngReadState state;
        if (PngBegin(state, data, size)) ok = PngGuardedSize(state, &w, &h);
    }
    if (!ok) w = h = -1;
    if (width) *width = w;
    if (height) *height = h;
    return ok;
}

void Image_BoxHalve(int32_t newWidth, int32_t newHeight, const uint8_t* source, int32_t sourceWidth,
                    int32_t sourceHeight, uint8_t* destination)
{
    if (newWidth < 1 || newHeight < 1 || sourceWidth < 2 || sourceHeight < 2) return;
    const int64_t stepX = static_cast<int64_t>(sourceWidth) * 65536 / newWidth;
    const int64_t stepY = static_cast<int64_t>(sourceHeight) * 65536 / newHeight;
    // Rows are written top to bottom; each new row reads source rows at or below its own
    // index, so halving in place never reads a pixel already overwritten.
    for (int32_t y = 0; y < newHeight; ++y)
    {
        const int64_t sy = std::min<int64_t>((y * stepY) >> 16, sourceHeight - 2);
        const uint8_t* row0 = source + sy * sourceWidth * 4;
        const uint8_t* row1 = row0 + static_cast<int64_t>(sourceWidth) * 4;
        uint8_t* out = destination + static_cast<int64_t>(y) * newWidth * 4;
        for (int32_t x = 0; x < newWidth; ++x)
        {
            const int64_t sx = std::min<int64_t>((x * stepX) >> 16, sourceWidth - 2);
            const uint8_t* a = row0 + sx * 4;
            const uint8_t* b = row1 + sx * 4;
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = static_cast<uint8_t>((a[c] + a[4 + c] + b[c] + b[4 + c]) / 4);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace
{
void PngWrite(png_structp png, png_bytep data, png_size_t count)
{
    auto* file = static_cast<OS_FileReplacement*>(png_get_io_ptr(png));
    if (!OS_WriteReplacement(file, data, count)) png_error(png, "write failed");
}
void PngFlush(png_structp) {}

// One stage of writing, guarded by its own long jump: false (with the stage's message) when
// libpng failed inside it.
template <typename Stage> bool PngStage(png_structp png, const char* message, Stage stage)
{
    if (setjmp(png_jmpbuf(png)))
    {
        DebugConsole->Printf("%s", message);
        return false;
    }
    stage();
    return true;
}

bool PngWriteStages(png_structp png, png_infop info, OS_FileReplacement* file, const uint8_t* rgba,
                    int32_t width, int32_t height, png_bytep* rows)
{
    if (!PngStage(png, "[write_png_file] Error during init_io\n",
                  [&] { png_set_write_fn(png, file, PngWrite, PngFlush); }))
        return false;
    if (!PngStage(png, "[write_png_file] Error during writing header\n", [&] {
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
        }))
        return false;
    for (int32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    if (!PngStage(png, "[write_png_file] Error during writing bytes", [&] { png_write_image(png, rows); }))
        return false;
    return PngStage(png, "[write_png_file] Error during end of write", [&] { png_write_end(png, nullptr); });
}
} // namespace

bool write_png_file_at(const char* path, const uint8_t* rgba, int32_t width, int32_t height)
{
    if (!path || !*path || !rgba || width < 1 || height < 1) return false;
    if (static_cast<int64_t>(width) * height > (int64_t{1} << 30) / 4) return false;
    // The bytes go to a file of their own beside the path as libpng hands them on; the
    // finished image then takes the place of the earlier one in one rename.
    OS_FileReplacement* file = OS_BeginReplaceFile(path, nullptr);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
    if (!png)
    {
        DebugConsole->Printf("%s", "[write_png_file] png_create_write_struct failed\n");
        OS_EndReplaceFile(file, false, nullptr);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (!info)
        DebugConsole->Printf("%s", "[write_png_file] png_create_info_struct failed\n");
    else
    {
        std::unique_ptr<png_bytep[]> rows(new png_bytep[static_cast<size_t>(height)]);
        ok = PngWriteStages(png, info, file, rgba, width, height, rows.get());
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Kept only when every stage succeeded; otherwise the part written is removed.
    return OS_EndReplaceFile(file, ok, nullptr);
}

bool write_png_file(const char* fileName, const uint8_t* rgba, int32_t width, int32_t height)
{
    if (!fileName) return false;
    char path[2048];
    if (LoadSave_MapToSave(path, sizeof path, fileName) != 0 || path[0] == '\0') return false;
    File_CreateParentDirectory(path);
    return write_png_file_at(path, rgba, width, height);
}
