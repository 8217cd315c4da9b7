// Function_Gif: the table of open animations, the frames added from surfaces, the palettes,
// and the writing of the stream into a byte buffer through giflib.
#include "Files/Function/Function_Gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Support/Support_Error.h"

namespace
{
constexpr int32_t GIF_BUFFER_SIZE = 16384;
constexpr int32_t NEUQUANT_MIN_PIXELS = 503;
constexpr int32_t NET_SIZE = 256;
constexpr int32_t RESERVED = 3;
constexpr int32_t BACKGROUND_ENTRY = 2;
constexpr int32_t CYCLES = 100;
constexpr int32_t INIT_BIAS_RADIUS = 2048;
constexpr int32_t RADIUS_BIAS_SHIFT = 6;
constexpr int32_t RADIUS_DECREMENT = 30;
constexpr int32_t INIT_ALPHA = 1024;
constexpr double GAMMA = 1024.0;
constexpr double BETA = 1.0 / 1024.0;
constexpr double BETA_GAMMA = BETA * GAMMA;

std::vector<GifFileType*> s_slots; // open animations by id; null: a free id
int s_gifError = 0;                 // the encoder's last error; nothing reads it

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

int32_t GifSlot_Alloc()
{
    for (size_t i = 0; i < s_slots.size(); ++i)
        if (!s_slots[i]) return static_cast<int32_t>(i);
    size_t first = s_slots.size();
    s_slots.resize(first == 0 ? 1 : first * 2, nullptr);
    return static_cast<int32_t>(first);
}

GifFileType* OpenAnimation(double id)
{
    if (!(id >= 0.0) || id >= static_cast<double>(s_slots.size())) return nullptr;
    return s_slots[static_cast<size_t>(id)];
}

// The output function: appends the bytes to the animation's buffer.
int Gif_WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData)));
    if (!buffer || length <= 0) return 0;
    // The encoder writes in blocks of a few hundred bytes; a growing buffer that grew by each
    // block alone would copy the whole file so far every time. It grows by half its size at
    // the least here, and WriteAnimation gives it back the size the exact growth leaves.
    if (buffer->kind == buffer_grow && static_cast<int64_t>(buffer->position) + length > buffer->size)
    {
        const int64_t needed = static_cast<int64_t>(buffer->position) + length;
        const int64_t grown = std::max<int64_t>(needed, static_cast<int64_t>(buffer->size) * 3 / 2);
        if (grown <= INT32_MAX) buffer->Resize(static_cast<int32_t>(grown));
    }
    return buffer->WriteBytes(bytes, 1, length);
}

// Gif_FixedIndex of byte channels, as the frame loop needs it for every pixel. Scaling a byte
// by 8 / 256 or 4 / 256 in floats is exact (a power of two), so its floor is the byte's top
// three or two bits.
inline GifByteType FixedIndexOfBytes(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<GifByteType>((red >> 5) * 32 + (green >> 5) * 4 + (blue >> 6));
}

void FillFixedPalette(ColorMapObject* map)
{
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b)
            {
                GifColorType& c = map->Colors[(r * 8 + g) * 4 + b];
                c.Red = static_cast<GifByteType>((r + 0.5) * 255 / 8);
                c.Green = static_cast<GifByteType>((g + 0.5) * 255 / 8);
                c.Blue = static_cast<GifByteType>((b + 0.5) * 255 / 4);
            }
}

int32_t FixedIndexOfColour(int32_t colour)
{
    return Gif_FixedIndex(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Gives back the hold an open animation has on its buffer.
void ReleaseBuffer(int32_t buffer)
{
    if (IBuffer* b = Buffer_Get(buffer); b && b->refCount > 0) --b->refCount;
}

// Writes the whole stream into the buffer and frees the encoder; the buffer's id.
int32_t WriteAnimation(int32_t id)
{
    GifFileType* gif = s_slots[static_cast<size_t>(id)];
    s_slots[static_cast<size_t>(id)] = nullptr;
    const int32_t buffer = static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData));
    ReleaseBuffer(buffer);
    // Closing the encoder leaves its frames to their owner: they are freed after the writing.
    // The writing takes copies of the screen's palette and leaves the frames to their owner:
    // both are freed here once the encoder has closed.
    GifFileType frames{};
    frames.SavedImages = gif->SavedImages;
    frames.ImageCount = gif->ImageCount;
    ColorMapObject* palette = gif->SColorMap;
    if (EGifSpew(gif) == GIF_ERROR) s_gifError = E_GIF_ERR_WRITE_FAILED; // EGifSpew frees the encoder either way
    // The buffer's size as growing by each write leaves it: its first size, or the file's end
    // when the file is longer, with the write position at the file's end.
    if (IBuffer* b = Buffer_Get(buffer); b && b->kind == buffer_grow)
    {
        const int32_t exact = std::max(GIF_BUFFER_SIZE, b->usedSize);
        if (b->size > exact)
        {
            const int32_t end = b->position;
            b->Resize(exact);
            b->position = end;
        }
    }
    GifFreeSavedImages(&frames);
    if (palette) GifFreeMapObject(palette);
    return buffer;
}

void FreeFrame(SavedImage* frame)
{
    GifFreeExtensions(&frame->ExtensionBlockCount, &frame->ExtensionBlocks);
    if (frame->ImageDesc.ColorMap) GifFreeMapObject(frame->ImageDesc.ColorMap);
    frame->ImageDesc.ColorMap = nullptr;
    std::free(frame->RasterBits);
    frame->RasterBits = nullptr;
}
} // namespace

int32_t Gif_FixedIndex(int32_t red, int32_t green, int32_t blue)
{
    const int32_t r = static_cast<int32_t>(std::floor(static_cast<float>(red) * 8.0f / 256.0f));
    const int32_t g = static_cast<int32_t>(std::floor(static_cast<float>(green) * 8.0f / 256.0f));
    const int32_t b = static_cast<int32_t>(std::floor(static_cast<float>(blue) * 4.0f / 256.0f));
    return (r * 8 + g) * 4 + b;
}

// ---- The quantiser --------------------------------------------------------------------------------

NeuQuantNet::NeuQuantNet(int32_t samplingFactor) : m_samplingFactor(samplingFactor)
{
    if (samplingFactor < 1 || samplingFactor > 30) VM_RuntimeError("Sample must be 1..30");
}

bool NeuQuantNet::Init(const uint32_t* pixels, int32_t width, int32_t height)
{
    const int64_t n = static_cast<int64_t>(width) * height;
    if (n < NEUQUANT_MIN_PIXELS)
    {
        VM_RuntimeError("Gif too small");
        return false;
    }
    m_pixels.assign(pixels, pixels + n);
    for (int32_t i = 0; i < RESERVED; ++i)
    {
        m_frequency[i] = 1.0 / NET_SIZE;
        m_bias[i] = 0.0;
    }
    for (int32_t c = 0; c < 3; ++c)
    {
        m_network[0][c] = 0.0;
        m_network[1][c] = 255.0;
    }
    for (int32_t i = RESERVED; i < NET_SIZE; ++i)
    {
        const double grey = (i - RESERVED) * 255.0 / (NET_SIZE - RESERVED);
        m_network[i][0] = m_network[i][1] = m_network[i][2] = grey;
        m_frequency[i] = 1.0 / NET_SIZE;
        m_bias[i] = 0.0;
    }
    m_ready = m_samplingFactor >= 1 && m_samplingFactor <= 30;
    return m_ready;
}

void NeuQuantNet::MoveEntry(int32_t i, double factor, double b, double g, double r)
{
    m_network[i][0] -= (m_network[i][0] - b) * factor;
    m_network[i][1] -= (m_network[i][1] - g) * factor;
    m_network[i][2] -= (m_network[i][2] - r) * factor;
}

void NeuQuantNet::MoveNeighbours(double a, int32_t rad, int32_t j, double b, double g, double r)
{
    const int32_t lo = std::max(j - rad, BACKGROUND_ENTRY);
    const int32_t hi = std::min(j + rad, NET_SIZE);
    int32_t k = j + 1;
    int32_t m = j - 1;
    int32_t q = 0;
    while (k < hi || m > lo)
    {
        const double factor = a * (rad * rad - q * q) / (rad * rad);
        ++q;
        if (k < hi) MoveEntry(k++, factor, b, g, r);
        if (m > lo) MoveEntry(m--, factor, b, g, r);
    }
}

int32_t NeuQuantNet::Contest(double b, double g, double r)
{
    double bestDistance = FLT_MAX;
    double bestBiasDistance = FLT_MAX;
    int32_t best = -1;
    int32_t bestBias = -1;
    for (int32_t i = RESERVED; i < NET_SIZE; ++i)
    {
        const double distance =
            std::fabs(m_network[i][0] - b) + std::fabs(m_network[i][1] - g) + std::fabs(m_network[i][2] - r);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
        const double biased = distance - m_bias[i];
        if (biased < bestBiasDistance)
        {
            bestBiasDistance = biased;
            bestBias = i;
        }
        m_frequency[i] -= BETA * m_frequency[i];
        m_bias[i] += BETA_GAMMA * m_frequency[i];
    }
    if (best >= 0)
    {
        m_frequency[best] += BETA;
        m_bias[best] -= BETA_GAMMA;
    }
    return bestBias;
}

void NeuQuantNet::Learn()
{
    if (!m_ready) return;
    const int32_t n = static_cast<int32_t>(m_pixels.size());
    const int32_t samplePixels = n / m_samplingFactor;
    // A delta of at least 1: frames of fewer than 100 samples would divide by zero.
    const int32_t delta = std::max(samplePixels / CYCLES, 1);
    int32_t alpha = INIT_ALPHA;
    const int32_t alphaDecrement = 30 + (m_samplingFactor - 1) / 3;
    int32_t biasRadius = INIT_BIAS_RADIUS;
    int32_t rad = biasRadius >> RADIUS_BIAS_SHIFT;
    if (rad <= 1) rad = 0;
    const int32_t step = n % 499 != 0 ? 499 : n % 491 != 0 ? 491 : n % 487 != 0 ? 487 : 503;
    int32_t pos = 0;
    for (int32_t i = 0; i < samplePixels; ++i)
    {
        const uint32_t p = m_pixels[static_cast<size_t>(pos)];
        const double b = static_cast<double>((p >> 16) & 0xFF);
        const double g = static_cast<double>((p >> 8) & 0xFF);
        const double r = static_cast<double>(p & 0xFF);
        if (i == 0)
        {
            m_network[BACKGROUND_ENTRY][0] = b;
            m_network[BACKGROUND_ENTRY][1] = g;
            m_network[BACKGROUND_ENTRY][2] = r;
        }
        int32_t j = -1;
        for (int32_t k = 0; k < RESERVED && j < 0; ++k)
            if (m_network[k][0] == b && m_network[k][1] == g && m_network[k][2] == r) j = k;
        if (j < 0) j = Contest(b, g, r);
        if (j >= RESERVED)
        {
            const double a = static_cast<double>(alpha) / INIT_ALPHA;
            MoveEntry(j, a, b, g, r);
            if (rad > 0) MoveNeighbours(a, rad, j, b, g, r);
        }
        pos += step;
        while (pos >= n)
            pos -= n;
        if ((i + 1) % delta == 0)
        {
            alpha -= alpha / alphaDecrement;
            biasRadius -= biasRadius / RADIUS_DECREMENT;
            rad = biasRadius >> RADIUS_BIAS_SHIFT;
            if (rad <= 1) rad = 0;
        }
    }
}

void NeuQuantNet::Fix()
{
    for (int32_t i = 0; i < NET_SIZE; ++i)
    {
        for (int32_t c = 0; c < 3; ++c)
        {
            int32_t v = static_cast<int32_t>(m_network[i][c] + 0.5);
            m_colourMap[i][c] = std::clamp(v, 0, 255);
        }
        m_colourMap[i][3] = i;
    }
}

void NeuQuantNet::BuildIndex()
{
    int32_t previous = 0;
    int32_t start = 0;
    for (int32_t i = 0; i < NET_SIZE; ++i)
    {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < NET_SIZE; ++j)
            if (m_colourMap[j][1] < m_colourMap[smallest][1]) smallest = j;
        if (smallest != i)
            for (int32_t c = 0; c < 4; ++c)
                std::swap(m_colourMap[i][c], m_colourMap[smallest][c]);
        const int32_t green = m_colourMap[i][1];
        if (green != previous)
        {
            m_greenIndex[previous] = (start + i) >> 1;
            for (int32_t j = previous + 1; j < green; ++j)
                m_greenIndex[j] = i;
            previous = green;
            start = i;
        }
    }
    m_greenIndex[previous] = (start + NET_SIZE - 1) >> 1;
    for (int32_t j = previous + 1; j < NET_SIZE; ++j)
        m_greenIndex[j] = NET_SIZE - 1;
}

int32_t NeuQuantNet::Map(int32_t b, int32_t g, int32_t r) const
{
    int32_t bestDistance = 1000;
    int32_t best = 0;
    // Looks at one entry whose green lies `distance` from g; false once green alone is too far,
    // which ends the search in that direction.
    auto probe = [&](int32_t index, int32_t distance) {
        if (distance >= bestDistance) return false;
        const int32_t* p = m_colourMap[index];
        if (distance < 0) distance = -distance;
        distance += std::abs(p[0] - b);
        if (distance < bestDistance)
        {
            distance += std::abs(p[2] - r);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = index;
            }
        }
        return true;
    };
    int32_t up = m_greenIndex[std::clamp(g, 0, 255)];
    int32_t down = up - 1;
    while (up < NET_SIZE || down >= 0)
    {
        if (up < NET_SIZE)
        {
            if (probe(up, m_colourMap[up][1] - g))
                ++up;
            else
                up = NET_SIZE;
        }
        if (down >= 0)
        {
            if (probe(down, g - m_colourMap[down][1]))
                --down;
            else
                down = -1;
        }
    }
    return best;
}

// ---- The built-ins --------------------------------------------------------------------------------

void F_gif_open(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (argc < 2)
    {
        // A recoverable problem of the call: the full report around the message, not fatal.
        Error_ReportAction("gif_open: must specify dimensions for gif", false);
        return;
    }
    const int32_t width = Arg_GetInt32(args, 0);
    const int32_t height = Arg_GetInt32(args, 1);
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    // Every frame is width x height pixels, and the learned palette counts and steps through a
    // frame's pixels in 32 bits: a larger screen could take no frame, so it is refused here,
    // before any frame tries to allocate its raster and pixel block.
    if (static_cast<int64_t>(width) * height > INT32_MAX)
    {
        Error_ReportAction("gif_open: gif dimensions too large", false);
        return;
    }
    // The colour is converted before the animation is made: a script object's valueOf run by
    // the conversion may save (and so close) an animation, and must not find the new one.
    const int32_t background = argc >= 3 ? FixedIndexOfColour(Arg_GetInt32(args, 2)) : 0;
    const int32_t slot = GifSlot_Alloc();
    const int32_t buffer = Buffer_Create(GIF_BUFFER_SIZE, buffer_grow, 1);
    int error = 0;
    GifFileType* gif =
        EGifOpen(reinterpret_cast<void*>(static_cast<intptr_t>(buffer)), Gif_WriteToBuffer, &error);
    if (!gif)
    {
        s_gifError = error;
        Buffer_Delete(buffer);
        return;
    }
    s_slots[static_cast<size_t>(slot)] = gif;
    // The animation holds its buffer while it is open: buffer_delete refuses a buffer in use,
    // so a script can neither free the buffer under the encoder nor have a buffer of its own
    // made at the freed id and then written over and deleted by the save.
    if (IBuffer* b = Buffer_Get(buffer)) ++b->refCount;
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->ExtensionBlockCount = 0;
    gif->ExtensionBlocks = nullptr;
    gif->SColorMap = GifMakeMapObject(256, nullptr);
    if (gif->SColorMap) FillFixedPalette(gif->SColorMap);
    gif->SBackGroundColor = background;
    SetReal(result, slot);
}

void F_gif_add_surface(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    SetReal(result, -1.0);
    const double id = Arg_GetReal(args, 0);
    const int32_t surface = Arg_GetInt32(args, 1);
    const int32_t delay = Arg_GetInt32(args, 2);
    int32_t x = 0, y = 0;
    if (argc >= 5)
    {
        x = Arg_GetInt32(args, 3);
        y = Arg_GetInt32(args, 4);
    }
    const bool learned = argc < 6 || Arg_GetInt32(args, 5) != 0;
    GifFileType* gif = OpenAnimation(id);
    if (!gif || !Surface_Exists(surface)) return;

    const int32_t width = gif->SWidth;
    const int32_t height = gif->SHeight;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    SavedImage frame{};
    frame.ImageDesc.Left = 0;
    frame.ImageDesc.Top = 0;
    frame.ImageDesc.Width = width;
    frame.ImageDesc.Height = height;
    frame.ImageDesc.Interlace = false;
    frame.ImageDesc.ColorMap = learned ? GifMakeMapObject(256, nullptr)
                                       : GifMakeMapObject(256, gif->SColorMap ? gif->SColorMap->Colors : nullptr);
    GifAddExtensionBlock(&frame.ExtensionBlockCount, &frame.ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                         reinterpret_cast<unsigned char*>(const_cast<char*>("NETSCAPE2.0")));
    unsigned char loop[3] = {1, 0, 0};
    GifAddExtensionBlock(&frame.ExtensionBlockCount, &frame.ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3, loop);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    EGifGCBToExtension(&control, controlBytes);
    GifAddExtensionBlock(&frame.ExtensionBlockCount, &frame.ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE, 4,
                         controlBytes);
    frame.RasterBits = static_cast<GifByteType*>(std::malloc(count));
    if (!frame.RasterBits || !frame.ImageDesc.ColorMap)
    {
        FreeFrame(&frame);
        return;
    }
    const auto background = static_cast<GifByteType>(gif->SBackGroundColor);
    std::memset(frame.RasterBits, background, count);

    int32_t surfaceWidth = 0, surfaceHeight = 0;
    std::vector<uint8_t> rgba;
    bool read = BufferSurfaces.size && BufferSurfaces.read &&
                BufferSurfaces.size(surface, &surfaceWidth, &surfaceHeight) && surfaceWidth > 0 && surfaceHeight > 0;
    if (read)
    {
        rgba.assign(static_cast<size_t>(surfaceWidth) * static_cast<size_t>(surfaceHeight) * 4, 0);
        read = BufferSurfaces.read(surface, rgba.data());
    }
    if (!read)
    {
        FreeFrame(&frame);
        SetReal(result, 0.0);
        return;
    }
    // The surface pixel of frame pixel (i, j), or null outside the surface.
    auto source = [&](int32_t i, int32_t j) -> const uint8_t*
    {
        const int64_t sx = static_cast<int64_t>(x) + i;
        const int64_t sy = static_cast<int64_t>(y) + j;
        if (sx < 0 || sy < 0 || sx >= surfaceWidth || sy >= surfaceHeight) return nullptr;
        return &rgba[(static_cast<size_t>(sy) * static_cast<size_t>(surfaceWidth) + static_cast<size_t>(sx)) * 4];
    };
    if (!learned)
    {
        // Row by row over the columns that lie on the surface; the others keep the background.
        const int64_t firstColumn = std::max<int64_t>(0, -static_cast<int64_t>(x));
        const int64_t endColumn = std::min<int64_t>(width, static_cast<int64_t>(surfaceWidth) - x);
        for (int32_t j = 0; j < height && firstColumn < endColumn; ++j)
        {
            const uint8_t* p = source(static_cast<int32_t>(firstColumn), j);
            if (!p) continue;
            GifByteType* out = frame.RasterBits + static_cast<size_t>(j) * width;
            for (int64_t i = firstColumn; i < endColumn; ++i, p += 4)
                out[i] = FixedIndexOfBytes(p[0], p[1], p[2]);
        }
    }
    else
    {
        std::vector<uint32_t> block(count, 0);
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
                if (const uint8_t* p = source(i, j))
                    block[static_cast<size_t>(j) * width + i] = static_cast<uint32_t>(p[0]) |
                                                                 static_cast<uint32_t>(p[1]) << 8 |
                                                                 static_cast<uint32_t>(p[2]) << 16 |
                                                                 static_cast<uint32_t>(p[3]) << 24;
        NeuQuantNet net(30);
        if (!net.Init(block.data(), width, height))
        {
            FreeFrame(&frame);
            return;
        }
        net.Learn();
        net.Fix();
        net.BuildIndex();
        for (int32_t i = 0; i < 256; ++i)
        {
            const int32_t* entry = net.ColourMap(i);
            GifColorType& c = frame.ImageDesc.ColorMap->Colors[i];
            c.Red = static_cast<GifByteType>(entry[2]);
            c.Green = static_cast<GifByteType>(entry[1]);
            c.Blue = static_cast<GifByteType>(entry[0]);
        }
        for (size_t k = 0; k < count; ++k)
        {
            const uint32_t p = block[k];
            frame.RasterBits[k] = static_cast<GifByteType>(
                net.Map(static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
                        static_cast<int32_t>(p & 0xFF)));
        }
    }
    // The animation takes the frame over whole: raster, colour map and extension blocks.
    SavedImage* added = GifMakeSavedImage(gif, nullptr);
    if (!added)
    {
        FreeFrame(&frame);
        return;
    }
    *added = frame;
    SetReal(result, 0.0);
}

void F_gif_save(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    SetReal(result, -1.0);
    const double id = Arg_GetReal(args, 0);
    if (!OpenAnimation(id)) return;
    const char* name = Arg_GetString(args, 1);
    // Found again: the name's conversion may run a script object's toString, which may save
    // the animation itself; it is then no longer open.
    if (!OpenAnimation(id)) return;
    const int32_t buffer = WriteAnimation(static_cast<int32_t>(id));
    if (IBuffer* b = Buffer_Get(buffer))
    {
        b->Save(name, 0, -1);
        Buffer_Delete(buffer);
    }
    SetReal(result, 0.0);
}

void F_gif_save_buffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, -1.0);
    const double id = Arg_GetReal(args, 0);
    if (!OpenAnimation(id)) return;
    SetReal(result, WriteAnimation(static_cast<int32_t>(id)));
}

void Gif_Reset()
{
    for (GifFileType*& gif : s_slots)
        if (gif)
        {
            const int32_t buffer = static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData));
            int error = 0;
            GifFileType frames{};
            frames.SavedImages = gif->SavedImages;
            frames.ImageCount = gif->ImageCount;
            EGifCloseFile(gif, &error);
            GifFreeSavedImages(&frames);
            ReleaseBuffer(buffer);
            if (Buffer_Get(buffer)) Buffer_Delete(buffer);
            gif = nullptr;
        }
    s_slots.clear();
}
