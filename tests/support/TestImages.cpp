// Test images made in memory with the codec libraries' encoders.
#include "tests/support/TestImages.h"

#include <png.h>
#include <gif_lib.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Encodes images in memory with libpng, giflib and libjpeg, and reads a PNG file back as RGBA. The
// PNG and GIF writers give their library a callback that appends to a byte vector, while the JPEG
// writer lets the library allocate a buffer and copies it at the end. Pixels come in as packed
// rows from top to bottom, so callers must supply whole rows for the size they state.
void TestImagesPngWrite(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Nothing is buffered here, but the callback must exist: given null, libpng falls back to its own
// flush, which treats the io pointer as a FILE.
void TestImagesPngFlush(png_structp) {}

// Kept out of line so that its locals do not share the frame that calls setjmp. An error inside
// libpng leaves this body by jumping back to TestImages_Png.
[[gnu::noinline]] void TestImagesPngBody(png_structp png, png_infop info, int width, int height, int colourType,
                                         int bitDepth, const std::vector<uint8_t>& rows,
                                         const std::vector<uint8_t>& palette, const std::vector<uint8_t>& trns)
{
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // An incomplete last triple is dropped: 7 bytes give 2 colours.
    for (size_t i = 0; i + 2 < palette.size(); i += 3) colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!trns.empty())
    {
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
        else
        {
            // Without a palette, tRNS names a single transparent colour instead of a list of
            // alphas. One byte gives the gray level, three give red, green and blue.
            png_color_16 value{};
            value.gray = static_cast<png_uint_16>(trns[0]);
            if (trns.size() >= 3) value.red = trns[0], value.green = trns[1], value.blue = trns[2];
            png_set_tRNS(png, info, nullptr, 0, &value);
        }
    }
    // Writes the header chunks, so the palette and transparency have to be set before it.
    png_write_info(png, info);
    // The row length comes from the data, which also fits packed depths: 10 pixels at 1 bit take 2
    // bytes, so two rows are 4 bytes and the stride is 2. The height must not be zero.
    const size_t stride = rows.size() / static_cast<size_t>(height);
    for (int y = 0; y < height; ++y) png_write_row(png, rows.data() + stride * static_cast<size_t>(y));
    png_write_end(png, nullptr);
}
} // namespace

std::vector<uint8_t> TestImages_Png(int width, int height, int colourType, int bitDepth,
                                    const std::vector<uint8_t>& rows, const std::vector<uint8_t>& palette,
                                    const std::vector<uint8_t>& trns)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the direct pass and nonzero when libpng reports an error. The partial
    // output is then cleared, so an empty result means failure.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &out, TestImagesPngWrite, TestImagesPngFlush);
        TestImagesPngBody(png, info, width, height, colourType, bitDepth, rows, palette, trns);
    }
    else
        out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> TestImages_PngRGBA(int width, int height, const std::vector<uint8_t>& rgba)
{
    return TestImages_Png(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
}

namespace
{
int TestImagesGifWrite(GifFileType* gif, const GifByteType* data, int n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    // giflib compares this with the length it asked for and takes any other number as a write
    // error.
    return n;
}
} // namespace

std::vector<uint8_t> TestImages_Gif(int screenWidth, int screenHeight, const std::vector<uint8_t>& palette,
                                    const std::vector<TestImagesGifFrame>& frames)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, TestImagesGifWrite, &error);
    if (!gif) return out;
    auto makeMap = [](const std::vector<uint8_t>& triples) -> ColorMapObject*
    {
        if (triples.empty()) return nullptr;
        // giflib accepts only powers of two as colour counts, so the count is rounded up: 5
        // colours (15 bytes) go 2, 4, 8, and the 3 spare entries stay black.
        int count = 2;
        while (count * 3 < static_cast<int>(triples.size())) count *= 2;
        std::vector<GifColorType> colours(static_cast<size_t>(count));
        for (size_t i = 0; i * 3 + 2 < triples.size(); ++i)
            colours[i] = {triples[i * 3], triples[i * 3 + 1], triples[i * 3 + 2]};
        return GifMakeMapObject(count, colours.data());
    };
    ColorMapObject* map = makeMap(palette);
    // Graphic control extensions belong to GIF89a. The version goes into the file's signature, so
    // it is chosen before the screen descriptor is written.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    for (const TestImagesGifFrame& f : frames)
    {
        if (f.control)
        {
            // The flags, a two-byte delay of zero and the transparent index. The block applies to
            // the image that follows, hence its place before the image descriptor.
            const GifByteType block[4] = {f.controlFlags, 0, 0, f.transparent};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        ColorMapObject* local = makeMap(f.localPalette);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
        // giflib has made its own copy of the map by now, so this one can go.
        if (local) GifFreeMapObject(local);
        std::vector<int> order;
        if (f.interlace)
        {
            // giflib writes lines in the order it is given them, so interlacing is done here in
            // four passes. For a height of 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5,
            // 7, 9.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass]) order.push_back(y);
        }
        else
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        std::vector<GifPixelType> line(static_cast<size_t>(f.width));
        for (int y : order)
        {
            std::memcpy(line.data(), f.indices.data() + static_cast<size_t>(y) * f.width, line.size());
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    EGifCloseFile(gif, &error);
    if (map) GifFreeMapObject(map);
    return out;
}

std::vector<uint8_t> TestImages_Jpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                                     bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // Set before the compressor is created, since creation can already report errors. The standard
    // handler ends the process on a fatal error, so this function has no failure result.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one and enlarges it as needed. It stays the
    // caller's to free, even after jpeg_destroy_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and progressive
    // mode then adjust them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // The library's row type is not const, though the samples are only read. next_scanline is
        // advanced by the write call, which is what ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() +
                                            static_cast<size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last bytes and sets the final buffer and size, so the copy is taken only
    // afterwards.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Returns an empty vector when the file cannot be read, and then leaves *width and *height
// untouched.
std::vector<uint8_t> TestImages_ReadPng(const std::string& path, uint32_t* width, uint32_t* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    // Asks libpng to convert whatever the file holds to 4 bytes per pixel. The size below is
    // computed from this format, so it must be set first: 3 by 2 pixels need 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        pixels.clear();
        return pixels;
    }
    *width = image.width;
    *height = image.height;
    return pixels;
}
