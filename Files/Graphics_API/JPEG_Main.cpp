// JPEG_Main: JPEG decoding from memory over libjpeg, with an error handler that returns to
// the decoder instead of ending the process and a source that never reads past the data.
#include "Files/Graphics_API/JPEG_Main.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "Files/Graphics_API/DeviceTextureM.h"

namespace
{
struct JpegError
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool endSupplied = false; // the data ran out and the source gave the end marker
    bool cutShort = false;    // after that, the image data itself was found to be missing
};

void JpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}
void JpegQuiet(j_common_ptr) {}
// Warnings are not shown. One of them matters: the image data stopped short of the last
// block, which the decoder would fill with grey; once the data has run out that means the
// file was cut inside the image.
void JpegQuietLevel(j_common_ptr info, int level)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (level < 0 && error->base.msg_code == JWRN_HIT_MARKER && error->endSupplied) error->cutShort = true;
}

// The whole data is the only buffer. When the decoder asks for more, it gets an end-of-image
// marker that is not part of the data (and no byte past the data is read): a file complete
// but for its final marker then decodes, and one cut anywhere earlier meets the marker where
// data should be and fails.
const JOCTET kJpegEndOfImage[2] = {0xFF, JPEG_EOI};
void JpegSourceNothing(j_decompress_ptr) {}
boolean JpegSourceFill(j_decompress_ptr info)
{
    reinterpret_cast<JpegError*>(info->err)->endSupplied = true;
    info->src->next_input_byte = kJpegEndOfImage;
    info->src->bytes_in_buffer = sizeof kJpegEndOfImage;
    return TRUE;
}
void JpegSourceSkip(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* src = info->src;
    if (count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    if (n > src->bytes_in_buffer)
    {
        src->next_input_byte += src->bytes_in_buffer;
        src->bytes_in_buffer = 0;
    }
    else
    {
        src->next_input_byte += n;
        src->bytes_in_buffer -= n;
    }
}

// What one decode owns: freed whether it ends well or through the error handler.
struct JpegDecode
{
    jpeg_decompress_struct info{};
    JpegError error{};
    jpeg_source_mgr source{};
    bool created = false;
    uint8_t* pixels = nullptr;
    uint8_t* row = nullptr;
    ~JpegDecode()
    {
        if (created) jpeg_destroy_decompress(&info);
        delete[] pixels;
        delete[] row;
    }
};

// The decode itself; the library's errors jump back to JpegRun.
[[gnu::noinline]] bool JpegBody(JpegDecode& d, const void* data, size_t size, int32_t* width, int32_t* height)
{
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.source.next_input_byte = static_cast<const JOCTET*>(data);
    d.source.bytes_in_buffer = size;
    d.source.init_source = JpegSourceNothing;
    d.source.fill_input_buffer = JpegSourceFill;
    d.source.skip_input_data = JpegSourceSkip;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = JpegSourceNothing;
    d.info.src = &d.source;

    int header;
    while ((header = jpeg_read_header(&d.info, TRUE)) == JPEG_HEADER_TABLES_ONLY)
    {
    }
    if (header != JPEG_HEADER_OK) return false;
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    if (d.info.image_width < 1 || d.info.image_height < 1 || d.info.image_width > static_cast<JDIMENSION>(largest) ||
        d.info.image_height > static_cast<JDIMENSION>(largest))
        return false;
    if (!jpeg_start_decompress(&d.info) || d.error.cutShort) return false;
    const int32_t w = static_cast<int32_t>(d.info.output_width), h = static_cast<int32_t>(d.info.output_height);
    const int components = d.info.output_components;
    if (w < 1 || h < 1 || w > largest || h > largest || (components != 1 && components != 3 && components != 4))
        return false;

    d.pixels = new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 4];
    d.row = new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(components)];
    while (d.info.output_scanline < d.info.output_height)
    {
        const int32_t y = static_cast<int32_t>(d.info.output_scanline);
        JSAMPROW rows[1] = {d.row};
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1 || d.error.cutShort) return false;
        uint8_t* out = d.pixels + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t* in = d.row + static_cast<size_t>(x) * components;
            if (components == 1)
                out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = in[0], out[x * 4 + 3] = 255;
            else if (components == 3)
                out[x * 4 + 0] = in[0], out[x * 4 + 1] = in[1], out[x * 4 + 2] = in[2], out[x * 4 + 3] = 255;
            else
                std::memcpy(out + x * 4, in, 4);
        }
    }
    // The rest of the file is read up to its end marker: damaged data after the image fails
    // the decode through the error handler like damage inside it.
    if (!jpeg_finish_decompress(&d.info)) return false;
    *width = w;
    *height = h;
    return true;
}

// Runs the decode; false on any failure. Its frame holds nothing to destroy, so the error
// handler's long jump back into it skips no destructor.
bool JpegRun(JpegDecode& d, const void* data, size_t size, int32_t* width, int32_t* height)
{
    d.info.err = jpeg_std_error(&d.error.base);
    d.error.base.error_exit = JpegErrorExit;
    d.error.base.output_message = JpegQuiet;
    d.error.base.emit_message = JpegQuietLevel;
    if (setjmp(d.error.jump)) return false;
    return JpegBody(d, data, size, width, height);
}
} // namespace

uint8_t* JPEG_Decode(const void* data, size_t size, int32_t* width, int32_t* height)
{
    int32_t w = -1, h = -1;
    if (width) *width = -1;
    if (height) *height = -1;
    if (!data || size == 0) return nullptr;
    auto decode = std::make_unique<JpegDecode>();
    if (!JpegRun(*decode, data, size, &w, &h)) return nullptr;
    uint8_t* pixels = decode->pixels;
    decode->pixels = nullptr;
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}
