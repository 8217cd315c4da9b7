// PondrelM: the platform side of the runner: the per-user save-area prefix, the game file's
// folder and the executable's path, the built-in images and the splash, the texture
// diagnostics, the screenshot of automated runs and the headless crash handlers.
#pragma once

#include <cstdint>
#include <string>

// The save-area prefix: the per-user data folder, the game's project name and a '/'; it
// always ends in '/'. "" while the project name is not known. Computed once per game and
// kept; "SavePrePend = %s\n" goes to the start-up log console when it is computed.
std::string GetSavePrePend();

// The game's project name from its general information; the game-data loader sets it once
// the header is read. Characters that would leave the data folder ('/', '\', control
// bytes, a name of dots only) become '_'. Forgets a prefix computed for another name, but
// not one that SaveArea_SetPrePend handed over.
void SaveArea_SetProjectName(const char* name);
// Replaces the kept prefix (a relaunch into a game whose save folder is already known: the
// game started by another game works in the save area of that game). The prefix stays until
// SaveArea_Reset, whatever project name the game's data gives.
void SaveArea_SetPrePend(const char* prefix);
// Forgets the project name and the prefix (between games).
void SaveArea_Reset();

// The game file's folder with a trailing '/' ("" when no game file is known); follows the
// current game-file path.
std::string GetGameFileDirectory();
// The executable's path; computed once.
std::string GetExecutablePath();

// ---- Built-in images --------------------------------------------------------------------------
// The runner's own images: a table of "RAW " image blocks (entry 0 unused, 1..14 the particle
// shapes by pt_shape_* + 1, 15 the debug overlay's picture, 16 and 17 empty). Layout: u32
// count, count x {u32 size, u32 offset from the table start}, blocks from 0x100 on 128-byte
// boundaries; each block {"RAW ", u32 width, u32 height, u32 format (1 = 16-bit), pixels}.
constexpr uint32_t EMBEDDED_TEXTURE_COUNT = 18;
// The program's table (built on first use, then read-only for the life of the process).
const uint8_t* EmbeddedTextures_Table();
// Keeps the table and the sum of its entries' sizes; called once per process turn.
void EmbeddedTextures_Register(const uint8_t* table);
struct DeviceTexture;
// A device texture made from entry index (none for an index outside the table or an empty
// entry). The image data stays in the table.
DeviceTexture* CreateEmbeddedTexture(uint32_t index);
// Whether the pointer lies inside the registered table (such data is never freed).
bool EmbeddedTextures_Contains(const void* pointer);

// ---- Splash ----------------------------------------------------------------------------------
// Whether "splash.png" exists in the game's folder.
bool RunnerSplash_IsAvailable();
// The set-up's splash: five frames showing "splash.png" letterboxed on black (skipped when
// headless or without the file).
void RunnerSplash_Show();
// Draws splash frame n (n >= 0), or frees the splash image and texture (n = -1).
void RunnerSplash_Frame(int32_t frame);
// Splash frames drawn since the process started (relaunches keep the count).
int32_t RunnerSplash_FramesDrawn();
// The process's start state: the image freed and no frame drawn yet.
void RunnerSplash_Reset();
// The letterbox rectangle of a w x h image on a W x H back buffer.
struct SplashRect
{
    float x0, y0, x1, y1;
};
SplashRect RunnerSplash_Fit(float backWidth, float backHeight, float imageWidth, float imageHeight);

// ---- Texture diagnostics ----------------------------------------------------------------------
// texture_debug_messages: 0 silent, 1 textures of a group, 2 or more every texture.
extern int32_t TextureDebugMessages;
// "Texture flushed - ..." / "Texture unpacked - ..." lines for a device texture.
void Texture_LogFlushed(const DeviceTexture* texture);
void Texture_LogUnpacked(const DeviceTexture* texture);

// ---- Automated runs ---------------------------------------------------------------------------
// Writes the screen texture (the last frame drawn) as an 8-bit RGBA PNG, opaque as the
// window shows it; false when there is no frame to read or the file cannot be written.
bool Runner_SaveScreenshot(const char* path);
// The last frame drawn as opaque RGBA pixels (new uint8_t[], the caller frees with delete[]);
// null when there is no frame to read.
uint8_t* Runner_ReadScreenshot(int32_t* width, int32_t* height);
// Writes width x height RGBA pixels (top row first) as a PNG file (write_png_file_at).
bool Png_WriteRGBA(const char* path, const uint8_t* pixels, int32_t width, int32_t height);

// ---- Crash handlers ---------------------------------------------------------------------------
// "-headless": a crash prints what is known to the standard output and ends with exit code 1
// instead of leaving a core dump to the system.
void Runner_InstallHeadlessCrashHandlers();
