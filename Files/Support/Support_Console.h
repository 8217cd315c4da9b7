// Consoles: the logging interface and the three console globals every module writes to.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagIConsole
{
    virtual ~tagIConsole() = default;
    virtual bool Output(const char* text) = 0;
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Writes every text to the standard output and, by its file flag, to the "-debugoutput"
// file (flag set) or the "-output" file (flag clear).
struct TConsole : tagIConsole
{
    bool fileFlag;
    constexpr explicit TConsole(bool withFileFlag) : fileFlag(withFileFlag) {}
    bool Output(const char*) override { return true; }
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// Drops everything.
struct DummyConsole : tagIConsole
{
    bool Output(const char*) override { return true; }
    void Printf(const char*, ...) override __attribute__((format(printf, 2, 3))) {}
};

extern tagIConsole* DebugConsole;   // engine warnings and errors
extern tagIConsole* ReleaseConsole; // the player's log (show_debug_message, error lines)
extern tagIConsole* StartupConsole; // set-up step lines; dropped unless "-debugoutput"

// "-debugoutput": the start-up log console starts writing like the debug console.
void Console_EnableStartupLog();
// Back to the start-up state (start-up log dropped, no files, debugger output off).
void Console_Reset();

// Files named by "-output" and "-debugoutput" (owned copies, null when not given).
void Console_SetOutputFile(const char* path);
void Console_SetDebugOutputFile(const char* path);
// The debug command "OutputDebugOn" / "OutputDebugOff".
void Console_SetDebuggerOutput(bool on);
// Game data of format version 2 or later: line breaks are normalised to LF.
void Console_SetVersion2(bool on);

// Where console text reaches the standard output; tests capture it.
using ConsoleWriter = void (*)(const char* text, size_t length);
void Console_SetStdoutWriter(ConsoleWriter writer); // null restores the real output

// ---- Runner state -------------------------------------------------------------------------------

// Once while the subsystems start: the running, debugger-pause and quit flags cleared, the
// frame loop's room-switch code at its start value, and the health caption record holding
// "Health: " (the score and lives captions start without text).
void Runner_ResetState();

// ---- Debug overlay ------------------------------------------------------------------------------
// Timing bars of the profiled regions of a frame, the frame-rate line and a small header panel
// opened by tapping a sequence of cells. Its flags are the command line's debugOverlayFlags:
// 1 header shown, 2 bars and fps line shown, 8 header expanded, 0x10 and 0x20 audio displays.

constexpr int32_t DEBUG_OVERLAY_MAX_BARS = 1024;
constexpr uint32_t DEBUG_OVERLAY_TOTAL_COLOUR = 0xFF000080u;

struct DebugOverlayBar
{
    int64_t start, end; // microseconds (Timing_Time)
    uint32_t colour;
    const char* name;
};

struct DebugOverlayState
{
    double barScale = 66666.664;           // microseconds across the full width
    DebugOverlayBar bars[DEBUG_OVERLAY_MAX_BARS] = {};
    int32_t stack[DEBUG_OVERLAY_MAX_BARS] = {}; // indices of the open bars
    int32_t depth = 0, count = 0;
    int64_t frameStart = 0;
    bool started = false;
    int32_t fps = 0;   // the last frame's rate (shown in the next frame)
    int32_t fpsShown = 0;
    int32_t fpsMin = 0x7FFFFFFF, fpsMax = 0, fpsAverage = 0;
    int64_t frames = 0;
    int32_t lineHeight = 0;
    int32_t openStep = 0, expandStep = 0; // progress of the two tap sequences
};
extern DebugOverlayState DebugOverlay;

// The graphics layer's per-frame counters and the services the overlay draws with; the
// counters are zeroed by DebugOverlay_StartFrame. The font texture is null until the embedded
// textures exist (text is then measured but not drawn).
struct DebugOverlayServices
{
    struct DeviceTexture* (*fontTexture)();
    int64_t (*presentTime)(); // microseconds the last present took
    int32_t (*textureBindings)();
    int32_t (*batchFlushes)();
    void (*resetCounters)();
};
void DebugOverlay_SetServices(const DebugOverlayServices& services);

void DebugOverlay_Init();
void DebugOverlay_StartFrame();
void DebugOverlay_BeginTiming(uint32_t colour, const char* name);
void DebugOverlay_EndTiming();
void DebugOverlay_EndFrame();
// A click on the overlay in overlay coordinates (the flags change as the panel says); each
// frame's end takes a release of mouse device 0's left button as a click.
void DebugOverlay_HandleClick(int32_t x, int32_t y);
// The overlay's window-pixel drawing mode: the batch flushed, the view and projection saved and
// a projection over the back buffer's pixels set; EndDraw flushes and puts them back.
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();
void DebugOverlay_FillRect(float x, float y, float w, float h, uint32_t colour);
int32_t DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int32_t maxChars);
void DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void DebugOverlay_PrintCentred(float y, int32_t width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int32_t DebugOverlay_Printf(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxChars);
// Back to the start state (services kept).
void DebugOverlay_Reset();
