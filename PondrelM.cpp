// PondrelM: the save-area prefix, the game file's folder and the executable's path; the
// built-in images, the splash, texture diagnostics, screenshots and crash handlers.
#include "PondrelM.h"

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "Files/Base/Common.h"
#include "Files/Font/Font_BuiltinGlyphs.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/os/os_files.h"

namespace
{
// The mappings read the prefix from the asynchronous save and load threads.
std::mutex s_lock;
std::string s_projectName;
// Empty means not computed yet or withdrawn; GetSavePrePend fills it on demand. Guarded by s_lock,
// like the two variables beside it.
std::string s_savePrePend;
// The prefix was handed over by the game that started this one: it stays whatever project
// name this game's own data gives, so that both games work in the same save area.
bool s_prePendGiven = false;

// Turns a project name into a single path component. "../x" becomes ".._x", and ".." becomes "__",
// since a name made of dots alone could still mean the current or the parent folder. Expects a
// non-null string.
std::string SafeFolderName(const char* name)
{
    std::string safe;
    bool onlyDots = true;
    for (const char* p = name; *p; ++p)
    {
        // Without the unsigned cast, the bytes of UTF-8 letters (128 and up) would be negative
        // where char is signed, fall under 32 and be replaced by '_'.
        unsigned char c = static_cast<unsigned char>(*p);
        bool bad = c == '/' || c == '\\' || c < 32 || c == 127;
        safe += bad ? '_' : static_cast<char>(c);
        if (c != '.') onlyDots = false;
    }
    if (onlyDots) safe.assign(safe.size(), '_');
    return safe;
}
} // namespace

std::string GetSavePrePend()
{
    // The mutex is not recursive and stays held through the folder lookup and the console line
    // below, so neither may call back into these save-area functions. The result is returned as a
    // copy, which stays valid after the lock is released.
    std::lock_guard<std::mutex> lock(s_lock);
    // A kept prefix wins even while the project name is empty, which is how a handed-over prefix
    // works before the game's data has been read.
    if (!s_savePrePend.empty() || s_projectName.empty()) return s_savePrePend;
    std::string folder = OS_GetUserDataDirectory();
    // Nothing is kept when the data folder is unknown, so the next call tries again.
    if (folder.empty()) return s_savePrePend;
    if (folder.back() != '/') folder += '/';
    // With a data folder "/data" and a project "Maze" this gives "/data/Maze/". From here on the
    // first test returns the kept value, so the line below is printed once for each computed
    // prefix.
    s_savePrePend = folder + s_projectName + "/";
    StartupConsole->Printf("SavePrePend = %s\n", s_savePrePend.c_str());
    return s_savePrePend;
}

void SaveArea_SetProjectName(const char* name)
{
    std::lock_guard<std::mutex> lock(s_lock);
    // Null and "" both mean that no name is known.
    std::string safe = (name && *name) ? SafeFolderName(name) : std::string();
    // Compares cleaned names, so "a/b" and "a_b" count as the same project and keep the prefix.
    // The test has to come before the assignment below, which overwrites the old name.
    if (safe != s_projectName && !s_prePendGiven) s_savePrePend.clear();
    s_projectName = safe;
}

void SaveArea_SetPrePend(const char* prefix)
{
    std::lock_guard<std::mutex> lock(s_lock);
    // The prefix is a whole path, so it does not go through SafeFolderName. Null or "" withdraws
    // an earlier one, and the next GetSavePrePend then computes a prefix from the project name.
    s_savePrePend = prefix ? prefix : "";
    if (!s_savePrePend.empty() && s_savePrePend.back() != '/') s_savePrePend += '/';
    s_prePendGiven = !s_savePrePend.empty();
}

void SaveArea_Reset()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_projectName.clear();
    s_savePrePend.clear();
    // If this stayed set, a prefix computed for the next game would survive a later change of
    // project name.
    s_prePendGiven = false;
}

std::string GetGameFileDirectory()
{
    const std::string& path = Runner.gameFilePath;
    // "/games/maze/data.bin" is cut to "/games/maze". For "/data.bin" the cut is at 0 and leaves
    // an empty folder, which stands for the root; only an empty path without a separator counts as
    // unknown.
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
    if (folder.empty() && cut == std::string::npos) return std::string();
    // The game file's path is this system's: a backslash in it belongs to a name.
    folder = OS_AbsolutePath(folder.empty() ? "/" : folder.c_str());
    // The root already ends in '/', so this test avoids "//".
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string GetExecutablePath()
{
    // The function-local static is initialised on the first call, and C++ makes that safe against
    // concurrent first calls.
    static const std::string path = OS_GetExecutablePath();
    return path;
}

// ---- Built-in images --------------------------------------------------------------------------

namespace
{
constexpr uint32_t SHAPE_SIZE = 64;
// Each image is a 16-byte header followed by 4 bytes a pixel.
constexpr uint32_t SHAPE_BYTES = 16 + SHAPE_SIZE * SHAPE_SIZE * 4;      // 16400
constexpr uint32_t OVERLAY_W = 256, OVERLAY_H = 128;
constexpr uint32_t OVERLAY_BYTES = 16 + OVERLAY_W * OVERLAY_H * 4;       // 131088
// Rounds up to the next multiple of 128: 16400 becomes 16512, and a multiple stays as it is.
constexpr uint32_t AlignUp(uint32_t n) { return (n + 127u) & ~127u; }
// The directory needs 4 + 18 * 8 = 148 bytes, so it ends before the first block. With blocks
// starting at 256 there is room for 31 entries; a larger EMBEDDED_TEXTURE_COUNT would run into the
// pixels.
constexpr uint32_t FIRST_BLOCK = 0x100;
// 256 + 15 * 16512 = 247936, itself a multiple of 128. The overlay is the last block, so no
// padding follows it.
constexpr uint32_t OVERLAY_AT = FIRST_BLOCK + 15 * AlignUp(SHAPE_BYTES);
constexpr uint32_t TABLE_BYTES = OVERLAY_AT + OVERLAY_BYTES;

// Stores the lowest byte first whatever the machine's byte order: 16400 (0x4010) becomes 10 40 00
// 00. GetU32 is its inverse.
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p)
{
    // Each byte is widened before the shift, because a byte of 128 or more shifted by 24 would
    // overflow a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A small integer hash in [0, 1), for the noisy shapes (the same image on every machine).
double Hash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps by definition, so the products may overflow and still give the
    // same result everywhere.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits and divides by 2 to the 24th, so the result stays below 1.
    return (h & 0xFFFFFF) / 16777216.0;
}

// Smooth value noise over a grid of cell pixels.
double Noise(double x, double y, int cell, int seed)
{
    // With cell 8, x = 10 gives gx = 1.25: grid column 1 and a fraction of 0.25, which the
    // smoothing below turns into 0.15625.
    double gx = x / cell, gy = y / cell;
    int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
    double fx = gx - ix, fy = gy - iy;
    // The curve 3f² - 2f³ is flat at 0 and 1, so neighbouring cells meet without a visible crease.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    // Blends along x on the upper and the lower grid row, then between the two rows along y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// 1 inside radius r, fading to 0 over the edge width e.
double Soft(double d, double r, double e) { return Clamp01((r - d) / e + 0.5); }

// Coverage of particle shape k (pt_shape_pixel 0 .. pt_shape_snow 13) at pixel (px, py).
double ShapeCoverage(int k, int px, int py)
{
    const double half = SHAPE_SIZE / 2.0;
    // Samples at pixel centres, so x runs from -0.984 at px 0 to 0.984 at px 63. No sample falls
    // on the exact centre, where the angle would have no meaning.
    double x = (px + 0.5 - half) / half, y = (py + 0.5 - half) / half; // -1 .. 1
    double r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
    // One pixel in these units, as 64 pixels span 2. Soft is 0.5 at the radius itself and reaches
    // 1 and 0 half a pixel to either side.
    const double e = 2.0 / SHAPE_SIZE;
    switch (k)
    {
    case 0: return Soft(r, 0.12, e);                                    // pixel
    case 1: return Soft(r, 0.95, e);                                    // disk
    case 2: return (std::fabs(x) < 0.9 && std::fabs(y) < 0.9) ? 1 : 0; // square
    // Full strength up to a third of the way out, then a linear fade to 0 at the ends.
    case 3: return Soft(std::fabs(y), 0.06, e) * Clamp01(1.5 - 1.5 * std::fabs(x)); // line
    // The cosine peaks every 72 degrees, giving five tips at radius 0.95 with valleys at 0.4
    // between them. The sixth power narrows the tips.
    case 4: return Soft(r, 0.4 + 0.55 * std::pow(std::fabs(std::cos(2.5 * a)), 6.0), e); // star
    case 5: return Soft(std::fabs(r - 0.88), 0.06, e);                  // circle
    // Brightest at radius 0.65, falling to 0 at 0.35 and 0.95.
    case 6: return Clamp01(1 - std::fabs(r - 0.65) / 0.3);             // ring
    // The height of a unit sphere above the pixel; the r < 1 test keeps the square root's argument
    // positive.
    case 7: return r < 1 ? std::sqrt(1 - r * r) * Soft(r, 0.97, e) : 0; // sphere
    // Full up to a radius of about 0.054, then falls off as 1/r. Subtracting 0.08 brings it to
    // exactly 0 at r = 0.98, so no square border shows.
    case 8: return Clamp01(0.08 / (r + 0.02) - 0.08);                  // flare
    case 9:                                                            // spark
        return Clamp01(std::max(Soft(std::fabs(x), 0.04, e) * (1 - std::fabs(y)),
                                Soft(std::fabs(y), 0.04, e) * (1 - std::fabs(x))) +
                       Clamp01(0.05 / (r + 0.01) - 0.05));
    // 1 - r is negative in the corners, and the clamp turns that into 0. The last argument of
    // Noise is the seed, which gives each noisy shape its own pattern.
    case 10: return Clamp01((1 - r) * (0.6 + 0.8 * Noise(px, py, 8, 10)));  // explosion
    case 11: return Clamp01((1 - r) * 1.6 * Noise(px, py, 16, 11));       // cloud
    case 12: return Clamp01((1 - r) * 1.2 * Noise(px, py, 12, 12)) * 0.8; // smoke
    case 13:                                                             // snow: six arms
    {
        // Zero along six directions 60 degrees apart and growing away from them, so a small value
        // means close to an arm. Multiplying by r keeps the arms from widening outwards.
        double arm = std::fabs(std::sin(3 * a)) * r;
        // The arms and the centre disk overlap, so the sum can exceed 1; BuildTable clamps it
        // before converting to a byte.
        return Soft(arm, 0.05, e) * Soft(r, 0.9, e) + Soft(r, 0.15, e);
    }
    default: return 0;
    }
}

void WriteRawHeader(uint8_t* block, uint32_t w, uint32_t h)
{
    std::memcpy(block, "RAW ", 4);
    PutU32(block + 4, w);
    PutU32(block + 8, h);
    PutU32(block + 12, 0); // 32-bit pixels
}

// Writes the directory and the blocks in one pass. Sizes and offsets come from the constants
// above, which must change together with the entry ranges tested here.
std::unique_ptr<uint8_t[]> BuildTable()
{
    // The trailing () zeroes the buffer, so the gaps between blocks hold zeros rather than
    // leftover memory.
    std::unique_ptr<uint8_t[]> t(new uint8_t[TABLE_BYTES]());
    PutU32(t.get(), EMBEDDED_TEXTURE_COUNT);
    for (uint32_t i = 0; i < EMBEDDED_TEXTURE_COUNT; ++i)
    {
        uint32_t size = 0, offset = 0;
        if (i < 15)
        {
            size = SHAPE_BYTES;
            offset = FIRST_BLOCK + i * AlignUp(SHAPE_BYTES);
        }
        else if (i == 15)
        {
            size = OVERLAY_BYTES;
            offset = OVERLAY_AT;
        }
        PutU32(t.get() + 4 + 8 * i, size);
        PutU32(t.get() + 8 + 8 * i, offset);
        // Entries 16 and 17 get a size and an offset of 0 and have no block to fill.
        if (size == 0) continue;
        uint8_t* block = t.get() + offset;
        uint32_t w = i == 15 ? OVERLAY_W : SHAPE_SIZE, h = i == 15 ? OVERLAY_H : SHAPE_SIZE;
        WriteRawHeader(block, w, h);
        uint8_t* px = block + 16;
        if (i == 15)
        {
            BuiltinGlyphs_PaintOverlay(px, static_cast<int32_t>(w), static_cast<int32_t>(h)); // the overlay's glyphs
            continue;
        }
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x, px += 4)
            {
                double alpha;
                if (i == 0)
                    alpha = 1; // unused: opaque white
                else
                    alpha = Clamp01(ShapeCoverage(static_cast<int>(i) - 1, static_cast<int>(x), static_cast<int>(y)));
                // Colour is white even where alpha is 0, so blending neighbouring texels changes
                // only their alpha.
                px[0] = px[1] = px[2] = 255;
                // Rounds to nearest: a coverage of 0.5 gives 128. The clamp above keeps the value
                // within a byte.
                px[3] = static_cast<uint8_t>(std::lround(alpha * 255));
            }
    }
    return t;
}

// Borrowed, not owned: the table must outlive its registration.
const uint8_t* s_registeredTable = nullptr;
uint32_t s_registeredSize = 0;
} // namespace

const uint8_t* EmbeddedTextures_Table()
{
    static const std::unique_ptr<uint8_t[]> table = BuildTable();
    return table.get();
}

void EmbeddedTextures_Register(const uint8_t* table)
{
    s_registeredTable = table;
    // Starts from 0 so that registering again replaces the sum instead of adding to it. A null
    // table leaves nothing registered.
    s_registeredSize = 0;
    if (!table) return;
    uint32_t count = GetU32(table);
    for (uint32_t i = 0; i < count; ++i)
        s_registeredSize += GetU32(table + 4 + 8 * i);
}

DeviceTexture* CreateEmbeddedTexture(uint32_t index)
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // The count is read from the registered table itself. An index beyond it, or no table at all,
    // goes to the texture call as null data with size 0.
    if (s_registeredTable && index < GetU32(s_registeredTable))
    {
        size = static_cast<int32_t>(GetU32(s_registeredTable + 4 + 8 * index));
        data = s_registeredTable + GetU32(s_registeredTable + 8 + 8 * index);
    }
    GR_TextureInfo info{};
    return GR_D3D_CreateTextureFromImage(data, size, &info, 1, true);
}

bool EmbeddedTextures_Contains(const void* pointer)
{
    if (!s_registeredTable || !pointer) return false;
    // Compares as integers, because ordering pointers into unrelated objects has no defined result
    // in C++.
    auto p = reinterpret_cast<uintptr_t>(pointer), start = reinterpret_cast<uintptr_t>(s_registeredTable);
    return p >= start && p < start + s_registeredSize;
}

// ---- Splash ----------------------------------------------------------------------------------

namespace
{
constexpr const char* SPLASH_FILE = "splash.png";
// Must stay allocated while s_splashTexture exists, since the texture's source refers to it.
// RunnerSplash_Frame loads it and gives it back to MemoryManager.
char* s_splashData = nullptr;
int s_splashSize = 0;
DeviceTexture* s_splashTexture = nullptr;
int32_t s_splashFramesDrawn = 0; // kept across relaunches
} // namespace

bool RunnerSplash_IsAvailable() { return LoadSave_BundleFileExists(SPLASH_FILE); }

int32_t RunnerSplash_FramesDrawn() { return s_splashFramesDrawn; }

SplashRect RunnerSplash_Fit(float W, float H, float w, float h)
{
    SplashRect r{0, 0, W, H};
    // Guards the two divisions below; the image then gets the whole target.
    if (h == 0 || H == 0) return r;
    float d = W / H, ratio = w / h;
    // Target wider than the image: bars left and right. A 640 x 480 image on 1280 x 720 gives m =
    // (1 - 0.75) / 2 = 0.125, so x runs from 160 to 1120. The other branch does the same with bars
    // above and below.
    if (d > ratio)
    {
        float m = (1 - ratio / d) / 2;
        r.x0 = W * m;
        r.x1 = W * (1 - m);
    }
    else if (d < ratio)
    {
        float m = (1 - d / ratio) / 2;
        r.y0 = H * m;
        r.y1 = H * (1 - m);
    }
    return r;
}

// Only the sign of frame matters. A drawing call loads the image when needed and keeps it until a
// negative call; starting, clearing and presenting the frame are left to the caller.
void RunnerSplash_Frame(int32_t frame)
{
    if (frame < 0)
    {
        MemoryManager::Free(s_splashData);
        s_splashData = nullptr;
        s_splashSize = 0;
        if (!s_splashTexture) return;
        // Cleared before the destroy call so that it is not handed a texture with a dangling
        // pointer.
        s_splashTexture->source = nullptr; // the data has just been freed
        s_splashTexture->sourceSize = 0;
        GR_D3D_DestroyTexture(s_splashTexture);
        s_splashTexture = nullptr;
        return;
    }
    if (!s_splashTexture)
    {
        if (!RunnerSplash_IsAvailable()) return;
        // Data read by an earlier call whose texture could not be made is used again instead of
        // being read twice.
        if (!s_splashData)
        {
            s_splashData = LoadSave_ReadBundleFile(SPLASH_FILE, &s_splashSize);
            if (!s_splashData) return;
        }
        GR_TextureInfo info{};
        s_splashTexture = GR_D3D_CreateTextureFromImage(s_splashData, s_splashSize, &info, 1, true);
    }
    float W = static_cast<float>(g_Display.backWidth), H = static_cast<float>(g_Display.backHeight);
    // Stays the full back buffer when no texture could be made.
    SplashRect r{0, 0, W, H};
    if (s_splashTexture)
        r = RunnerSplash_Fit(W, H, static_cast<float>(s_splashTexture->width), static_cast<float>(s_splashTexture->height));

    GR_SetProjectionRecord(true, 1.0f, 32000.0f);
    Matrix4 projection;
    Matrix_BuildOrtho(projection, W, -H, 1.0f, 32000.0f);
    GR_SetMatrix(GR_MATRIX_PROJECTION, projection.m);
    auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLEFAN, s_splashTexture, GR_FORMAT_TEXTURED, 4));
    if (v)
    {
        // The corners go round the rectangle in order, as a triangle fan needs; swapping two of
        // them would fold the quad.
        const float xs[4] = {r.x0, r.x1, r.x1, r.x0}, ys[4] = {r.y0, r.y0, r.y1, r.y1};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            v[i] = GR_VertexTextured{us[i], vs[i], 0xFFFFFFFFu, xs[i], ys[i], 1.0f};
    }
    // The very first frame is not delayed. As the count outlives a relaunch, a later splash waits
    // before its first frame too, unless RunnerSplash_Reset came in between.
    if (s_splashFramesDrawn > 0) Timing_Sleep(500000);
    ++s_splashFramesDrawn;
}

void RunnerSplash_Show()
{
    if (CommandLine.headless || !RunnerSplash_IsAvailable()) return;
    // The splash is drawn scaled, so filtering is switched on for it and the previous setting put
    // back afterwards.
    bool interpolation = GR_GetTextureInterpolation();
    GR_SetTextureInterpolation(true);
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        Start_Frame();
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        RunnerSplash_Frame(frame);
        End_Frame(true);
        ProcessMessages();
    }
    GR_SetTextureInterpolation(interpolation);
    // Frees the image and the texture once the last frame has been presented.
    RunnerSplash_Frame(-1);
}

void RunnerSplash_Reset()
{
    RunnerSplash_Frame(-1);
    s_splashFramesDrawn = 0;
}

// ---- Texture diagnostics ----------------------------------------------------------------------

int32_t TextureDebugMessages = 0;

namespace
{
void LogTexture(const DeviceTexture* t, const char* what)
{
    // An id of -1 gets no line, as there is no number to look up or print.
    if (!t || t->textureId == -1) return;
    if (const TextureGroup* group = TextureGroup_FindByItem(t->textureId))
        ReleaseConsole->Printf("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                               group->name ? group->name : "", t->textureId, t->width, t->height);
    else if (TextureDebugMessages >= 2)
        ReleaseConsole->Printf("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, t->textureId,
                               t->width, t->height);
}
} // namespace

void Texture_LogFlushed(const DeviceTexture* texture) { LogTexture(texture, "flushed"); }
void Texture_LogUnpacked(const DeviceTexture* texture) { LogTexture(texture, "unpacked"); }

// ---- Automated runs ---------------------------------------------------------------------------

bool Png_WriteRGBA(const char* path, const uint8_t* pixels, int32_t width, int32_t height)
{
    return write_png_file_at(path, pixels, width, height);
}

uint8_t* Runner_ReadScreenshot(int32_t* width, int32_t* height)
{
    DeviceTexture* screen = GR_D3D_GetScreenTexture();
    // On failure the caller's width and height are left untouched; they are written only once the
    // pixels have been read.
    if (!screen || screen->width <= 0 || screen->height <= 0) return nullptr;
    int32_t w = screen->width, h = screen->height;
    uint8_t* pixels = GR_ReadScreenPixels(w, h, 0, 0, w, h);
    if (!pixels) return nullptr;
    // The window shows the frame opaque, whatever alpha the drawing left in it.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < count; ++i)
        pixels[i * 4 + 3] = 255;
    *width = w;
    *height = h;
    return pixels;
}

bool Runner_SaveScreenshot(const char* path)
{
    int32_t width = 0, height = 0;
    // The array form of unique_ptr frees with delete[], matching how the pixels were allocated. A
    // null result stops the && below before a file is written.
    std::unique_ptr<uint8_t[]> pixels(Runner_ReadScreenshot(&width, &height));
    return pixels && write_png_file_at(path, pixels.get(), width, height);
}

// ---- Crash handlers ---------------------------------------------------------------------------

namespace
{
// Formats by hand and uses write and _exit, since printf or exit could deadlock on a lock the
// crashed code holds. _exit also skips atexit handlers and leaves buffered stdio output unwritten.
void HeadlessCrash(int signal)
{
    // Only async-signal-safe calls here: the process state is not to be trusted.
    static const char text[] = "\nException detected during headless!\nPSL stack frame is!\n";
    ssize_t written = ::write(STDOUT_FILENO, text, sizeof text - 1);
    (void)written;
    // The digits occupy positions 24 to 31, and the loop fills them from the right: signal 11
    // prints as 0000000b. Changing the wording before them means changing the 31 below.
    char line[] = "Exception happened code=00000000\n";
    unsigned code = static_cast<unsigned>(signal);
    for (int i = 0; i < 8; ++i)
        line[31 - i] = "0123456789abcdef"[(code >> (4 * i)) & 0xF];
    written = ::write(STDOUT_FILENO, line, sizeof line - 1);
    ::_exit(1);
}
} // namespace

void Runner_InstallHeadlessCrashHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = HeadlessCrash;
    sigemptyset(&action.sa_mask);
    // The handler is removed as it is entered, so a second signal of the same kind inside it gets
    // the system's default action instead of recursing.
    action.sa_flags = SA_RESETHAND;
    // SIGABRT brings in abort(), and with it failed asserts and uncaught C++ exceptions.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &action, nullptr);
}
