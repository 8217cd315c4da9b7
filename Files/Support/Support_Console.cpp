// Consoles: the debug, release and start-up log consoles and where their text goes.
#include "Files/Support/Support_Console.h"

#include "Files/Debug/Debug_NetworkInterface.h"

#include "Files/Base/Common.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_BuiltinGlyphs.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Debug.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
// The debug and start-up log consoles share a set file flag, so both append to the "-debugoutput"
// file, while the release console appends to the "-output" file.
TConsole s_debugConsole(true);
TConsole s_releaseConsole(false);
TConsole s_startupLogConsole(true);
DummyConsole s_dummyConsole;

// Paths of the "-output" and "-debugoutput" files. Set on the main thread while the
// command line is read; consoles on other threads only read them.
std::mutex s_pathLock;
std::string s_outputFile;
std::string s_debugOutputFile;
std::atomic<bool> s_debuggerOutput{false};
std::atomic<bool> s_version2{false};
std::atomic<ConsoleWriter> s_writer{nullptr};

// A set writer replaces the standard output entirely. It is loaded once, so a change on another
// thread between the test and the call cannot leave a null pointer to call.
void WriteStdout(const char* text, size_t length)
{
    if (ConsoleWriter writer = s_writer.load())
    {
        writer(text, length);
        return;
    }
    std::fwrite(text, 1, length, stdout);
    // Flushing after every text keeps console output visible up to the last message even if the
    // process ends abruptly.
    std::fflush(stdout);
}

// The file is opened and closed for each text, so nothing stays buffered between messages. An
// empty path means no file was named, and a file that cannot be opened drops the text silently.
void AppendToFile(bool fileFlag, const char* text)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_pathLock);
        // The path is copied under the lock and used after it, so slow file work never holds up a
        // thread that sets or reads the paths.
        path = fileFlag ? s_debugOutputFile : s_outputFile;
    }
    if (path.empty()) return;
    if (FILE* f = LoadSave_fopen(path.c_str(), "a+"))
    {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// Each CR LF or LF CR pair becomes a single LF.
size_t NormaliseLineBreaks(const char* in, char* out)
{
    // The output never grows, so a buffer as large as the input is enough. Pairs are taken from
    // the left: "a\r\n\r\nb" gives "a\n\nb", and "\n\r\n" gives two LFs, the first from the pair
    // and the second copied alone.
    size_t n = 0;
    for (size_t i = 0; in[i]; ++i)
    {
        char c = in[i];
        if ((c == '\r' && in[i + 1] == '\n') || (c == '\n' && in[i + 1] == '\r'))
        {
            out[n++] = '\n';
            ++i;
        }
        else
        {
            out[n++] = c;
        }
    }
    out[n] = '\0';
    return n;
}
} // namespace

tagIConsole* DebugConsole = &s_debugConsole;
tagIConsole* ReleaseConsole = &s_releaseConsole;
// This is the one console pointer that changes at run time. Pointing at the dummy rather than null
// lets callers print without testing it.
tagIConsole* StartupConsole = &s_dummyConsole;

void TConsole::Printf(const char* format, ...)
{
    if (!format) return;
    // Longer output is cut to 4095 bytes and a NUL by vsnprintf. Every destination below receives
    // this same cut text.
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    // A connected remote debugger collects the console output too.
    if (Debug_MirrorOutput()) Debug_AppendOutput(text);
    // Read once, so the two tests of it agree and each text reaches the standard output exactly
    // once, even if the setting changes meanwhile. Only the standard output gets normalised
    // breaks; the file and the error stream get the text as formatted.
    bool version2 = s_version2.load();
    if (!version2) WriteStdout(text, std::strlen(text));
    // The platform has no debugger output channel; with it switched on the text also
    // goes to the standard error stream.
    if (s_debuggerOutput.load()) std::fputs(text, stderr);
    AppendToFile(fileFlag, text);
    if (version2)
    {
        char normalised[sizeof text];
        size_t n = NormaliseLineBreaks(text, normalised);
        WriteStdout(normalised, n);
    }
}

void Console_EnableStartupLog() { StartupConsole = &s_startupLogConsole; }

void Console_Reset()
{
    // The version 2 setting and the standard output writer are left as they are.
    StartupConsole = &s_dummyConsole;
    Console_SetOutputFile(nullptr);
    Console_SetDebugOutputFile(nullptr);
    s_debuggerOutput = false;
}

void Console_SetOutputFile(const char* path)
{
    std::lock_guard<std::mutex> lock(s_pathLock);
    // Null is stored as an empty path, which AppendToFile takes as "no file".
    s_outputFile = path ? path : "";
}

void Console_SetDebugOutputFile(const char* path)
{
    std::lock_guard<std::mutex> lock(s_pathLock);
    s_debugOutputFile = path ? path : "";
}

void Console_SetDebuggerOutput(bool on) { s_debuggerOutput = on; }
void Console_SetVersion2(bool on) { s_version2 = on; }
void Console_SetStdoutWriter(ConsoleWriter writer) { s_writer = writer; }

// ---- Runner state -------------------------------------------------------------------------------

void Runner_ResetState()
{
    Runner.runningFlag = false;
    Runner.quitReceived = false;
    DebuggerPaused = false;
    RoomSwitchCode = ROOM_SWITCH_NONE;
    // The earlier caption's reference is given up first, so calling this again does not leak it.
    if (BuiltinGlobals.captionHealth) SharedString_Release(BuiltinGlobals.captionHealth);
    static const char health[] = "Health: ";
    // The length passed is 8: the array's 9 bytes without the closing NUL.
    BuiltinGlobals.captionHealth = SharedString_Create(health, sizeof health - 1);
}

// ---- Debug overlay ------------------------------------------------------------------------------

DebugOverlayState DebugOverlay;

namespace
{
// Starts with all pointers null, so each use tests its service first and the overlay runs before
// any are set.
DebugOverlayServices s_overlay{};

// The overlay font: the runner's glyph table of 256 entries on the 256 x 128 font texture.
using Glyph = BuiltinGlyphRect;
Glyph GlyphOf(unsigned char c) { return BuiltinGlyphs_Overlay(c); }

// The tap sequences that open and expand the header: {column, row, tolerance} on a 10 x 10
// grid over the window's base size.
struct Tap
{
    uint8_t column, row, tolerance;
};
// With tolerance 1 a cell also accepts its neighbours: {5, 5, 1} takes columns and rows 4 to 6,
// and {9, 0, 1} takes columns 8 and 9 in rows 0 and 1.
const Tap OPEN_SEQUENCE[7] = {{0, 0, 1}, {9, 0, 1}, {0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1}, {5, 5, 1}};
const Tap EXPAND_SEQUENCE[8] = {{0, 9, 1}, {9, 9, 1}, {0, 9, 1}, {9, 9, 1}, {0, 0, 1}, {9, 0, 1}, {5, 5, 1}, {5, 5, 1}};

int32_t& Flags() { return CommandLine.debugOverlayFlags; }

// Returns true only on the tap that completes the sequence. A tap on a wrong cell starts the
// sequence over and is not itself tried as the first tap.
bool AdvanceSequence(const Tap* taps, int32_t length, int32_t* step, int32_t x, int32_t y)
{
    const int32_t bw = Window_GetBaseWidth(), bh = Window_GetBaseHeight();
    if (bw <= 0 || bh <= 0) return false;
    // On a base size of 640 x 480, a tap at (600, 20) falls in column 9, row 0. The product is
    // 64-bit so that large coordinates cannot overflow.
    const int64_t column = static_cast<int64_t>(x) * 10 / bw, row = static_cast<int64_t>(y) * 10 / bh;
    // The signs of x and y are tested separately because division truncates towards zero: -5 * 10
    // / 640 is column 0. Such taps leave the progress unchanged.
    if (x < 0 || y < 0 || column > 9 || row > 9) return false; // outside the grid
    const Tap& next = taps[*step];
    const int64_t dc = column - next.column, dr = row - next.row;
    if (dc <= next.tolerance && -dc <= next.tolerance && dr <= next.tolerance && -dr <= next.tolerance)
    {
        if (++*step < length) return false;
        *step = 0;
        return true;
    }
    *step = 0;
    return false;
}

void HandleInput()
{
    if (!IO_ButtonReleased(1, 0)) return;
    int32_t x = InputState.mouseWindowX, y = InputState.mouseWindowY;
    // Without a room or a back buffer size the window position is used unscaled; the size tests
    // also keep the divisions below from dividing by zero.
    if (CurrentRoom && g_Display.backWidth > 0 && g_Display.backHeight > 0)
    {
        int64_t w = CurrentRoom->width, h = CurrentRoom->height;
        if (CurrentRoom->viewsEnabled && CurrentRoom->views[0].visible)
        {
            w = CurrentRoom->views[0].wport;
            h = CurrentRoom->views[0].hport;
        }
        // The mouse position is scaled from the back buffer to the room or to view 0's port: with
        // a port 640 wide on a back buffer of 1280, x = 800 becomes 400.
        x = static_cast<int32_t>(x * w / g_Display.backWidth);
        y = static_cast<int32_t>(y * h / g_Display.backHeight);
    }
    DebugOverlay_HandleClick(x, y);
}

// One solid quad (a strip of 4 vertices) into the vertex batch at the given depth.
void FillRectAtDepth(float x, float y, float w, float h, uint32_t colour, float depth)
{
    auto* v =
        static_cast<GR_VertexColour*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, nullptr, GR_FORMAT_COLOUR, 4));
    if (!v) return;
    // Strip order: top left, top right, bottom left, bottom right. The last two vertices share the
    // diagonal of the first triangle.
    v[0] = {x, y, depth, colour};
    v[1] = {x + w, y, depth, colour};
    v[2] = {x, y + h, depth, colour};
    v[3] = {x + w, y + h, depth, colour};
}

// There is one saved pair, so begin and end calls must not nest: a second begin would overwrite
// the matrices that the outer end has to restore.
float s_savedView[16], s_savedProjection[16];

void BeginRender()
{
    // Vertices batched earlier must be drawn with the matrices they were meant for, before the
    // projection changes.
    GR_Batch_Flush();
    GR_GetMatrix(GR_MATRIX_VIEW, s_savedView);
    GR_GetMatrix(GR_MATRIX_PROJECTION, s_savedProjection);
    GR_SetProjectionOrtho(0, 0, static_cast<float>(g_Display.backWidth), static_cast<float>(g_Display.backHeight), 0);
}

void EndRender()
{
    // The overlay's own vertices have to go out while its projection is still set.
    GR_Batch_Flush();
    GR_SetMatrix(GR_MATRIX_VIEW, s_savedView);
    GR_SetMatrix(GR_MATRIX_PROJECTION, s_savedProjection);
}

void DrawBars()
{
    if (DebuggerPaused) return;
    // At the default scale a region of 16,666 microseconds covers a quarter of the width, 160 of
    // 640 pixels, so each quarter tick stands for about one frame at 60 per second.
    const double w = Window_GetBaseWidth(), scale = DebugOverlay.barScale;
    const DebugOverlayBar& total = DebugOverlay.bars[0];
    auto bar = [&](double x0, double x1, uint32_t colour)
    { DebugOverlay_FillRect(static_cast<float>(x0), 10, static_cast<float>(x1 - x0), 10, colour); };
    // The total is drawn from the left edge by its length alone; the loop places every bar, the
    // total included, by its offset from the frame's start.
    bar(0, (total.end - total.start) / scale * w, 0xFFFFFFFFu);
    for (int32_t i = 0; i < DebugOverlay.count; ++i)
    {
        const DebugOverlayBar& b = DebugOverlay.bars[i];
        bar((b.start - DebugOverlay.frameStart) / scale * w, (b.end - DebugOverlay.frameStart) / scale * w, b.colour);
    }
    // The quarter ticks lie in front of the bars.
    for (int i = 0; i <= 4; ++i) FillRectAtDepth(static_cast<float>(w * i / 4), 8, 1, 12, 0xFFFFFFFFu, 0.4f);
}

void DrawHeader()
{
    // The label positions here pair with the click rectangles in DebugOverlay_HandleClick: moving
    // a label means moving its rectangle too.
    const int32_t w = Window_GetBaseWidth();
    DebugOverlay_FillRect(0, 0, static_cast<float>(w), 100, 0xC0000000u);
    DebugOverlay_PrintCentred(40, w, 0xFFFFFFFFu, "Tobrin Games Runner v%d.%d(%d)[%s]%c", 1, 0, 999, "local",
                              SpriteTopBitSeen ? '*' : ' '); // the object loader met the marker bit
    if (GameInfo.read)
        // The game's file name from the general information, with the version of its options.
        DebugOverlay_PrintCentred(54, w, 0xFFFFFFFFu, "Game : %s v%d.%d",
                                  GameInfo.fileName ? GameInfo.fileName : "", GameOptions.versionMajor,
                                  GameOptions.versionMinor);
    DebugOverlay_Print(static_cast<float>(w - 80), 80, 0xFFFFFFFFu, "CLOSE");
    if (Flags() & 8)
    {
        DebugOverlay_Print(10, 10, 0xFFFFFFFFu, "FPS : %s", (Flags() & 2) ? "ON" : "OFF");
        DebugOverlay_Print(10, 30, 0xFFFFFFFFu, "AUDIO : %s", (Flags() & 0x10) ? "ON" : "OFF");
    }
}
} // namespace

void DebugOverlay_BeginDraw() { BeginRender(); }
void DebugOverlay_EndDraw() { EndRender(); }

void DebugOverlay_SetServices(const DebugOverlayServices& services) { s_overlay = services; }

void DebugOverlay_Init()
{
    DebugOverlay.barScale = 66666.664;
    DebugOverlay.depth = 0;
    DebugOverlay.started = false;
    DebugOverlay.lineHeight = GlyphOf(0).height + 2;
}

void DebugOverlay_StartFrame()
{
    DebugOverlay.depth = 0;
    DebugOverlay.count = 0;
    // Must be set before the BeginTiming call below, which starts a frame itself when none is
    // started and would otherwise recurse without end.
    DebugOverlay.started = true;
    DebugOverlay.frameStart = Timing_Time();
    if (s_overlay.resetCounters) s_overlay.resetCounters();
    // With the count just zeroed, the total always takes bar 0, which DrawBars and EndFrame rely
    // on.
    DebugOverlay_BeginTiming(DEBUG_OVERLAY_TOTAL_COLOUR, "Total");
}

// Regions nest: each opened bar's index goes on the stack, and EndTiming closes the innermost. The
// name is kept as a pointer, so its text must outlive the frame.
void DebugOverlay_BeginTiming(uint32_t colour, const char* name)
{
    if (!DebugOverlay.started) DebugOverlay_StartFrame();
    if (DebugOverlay.count >= DEBUG_OVERLAY_MAX_BARS) return;
    int32_t i = DebugOverlay.count++;
    DebugOverlay.bars[i] = DebugOverlayBar{Timing_Time(), 0, colour, name};
    // A bar that is never closed thus has no length, rather than an end of 0 far before its start.
    DebugOverlay.bars[i].end = DebugOverlay.bars[i].start;
    DebugOverlay.stack[DebugOverlay.depth++] = i;
}

void DebugOverlay_EndTiming()
{
    // An end without an open region is ignored.
    if (DebugOverlay.depth <= 0) return;
    DebugOverlay.bars[DebugOverlay.stack[--DebugOverlay.depth]].end = Timing_Time();
}

void DebugOverlay_EndFrame()
{
    // A frame in which nothing was timed still needs bar 0 for the figures below.
    if (!DebugOverlay.started) DebugOverlay_StartFrame();
    // One call closes only the innermost bar, so profiled regions must already be closed for this
    // to end the total.
    if (DebugOverlay.depth > 0) DebugOverlay_EndTiming();
    const int64_t frameTime = DebugOverlay.bars[0].end - DebugOverlay.bars[0].start;
    const int64_t fullTime = frameTime + (s_overlay.presentTime ? s_overlay.presentTime() : 0);
    // A frame measured as taking no time has no rate: the figures keep their values.
    if (DebugOverlay.frames > 100 && fullTime > 0)
    {
        // The lowest, highest and average rates include the last present's time: 20,000
        // microseconds in all gives 50. The first 101 frames are left out, so start-up does not
        // distort them.
        int32_t fps = static_cast<int32_t>(1000000 / fullTime);
        DebugOverlay.fpsMin = std::min(DebugOverlay.fpsMin, fps);
        DebugOverlay.fpsMax = std::max(DebugOverlay.fpsMax, fps);
        // The newest frame weighs half: from 0, frames at a steady 60 give 30, 45, then 52.
        DebugOverlay.fpsAverage = static_cast<int32_t>((static_cast<int64_t>(fps) + DebugOverlay.fpsAverage) / 2);
    }
    ++DebugOverlay.frames;
    // Clicks are handled before the flags are read for drawing, so a toggle shows in this same
    // frame.
    HandleInput();
    // Flag 8 is absent because the expanded part is drawn only inside the header, under flag 1.
    const bool draw = (Flags() & (1 | 2 | 16 | 32)) != 0;
    if (draw) BeginRender();
    // Taken before the new rate is computed, so the line shows the previous frame's. Unlike the
    // minimum and maximum, this rate excludes the present time.
    DebugOverlay.fpsShown = DebugOverlay.fps;
    if (frameTime > 0) DebugOverlay.fps = static_cast<int32_t>(1000000 / frameTime);
    if (Flags() & 2)
    {
        DrawBars();
        DebugOverlay_Printf(0, 0, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)", DebugOverlay.fpsShown,
                            s_overlay.textureBindings ? s_overlay.textureBindings() : 0,
                            s_overlay.batchFlushes ? s_overlay.batchFlushes() : 0);
    }
    if (Flags() & 1) DrawHeader();
    if (Flags() & 16) Audio_DrawDebug();
    if (Flags() & 32) g_OggAudio.DrawSyncDebug();
    if (draw) EndRender();
    // The next BeginTiming then opens a new frame even without a StartFrame call.
    DebugOverlay.started = false;
}

void DebugOverlay_HandleClick(int32_t x, int32_t y)
{
    int32_t& flags = Flags();
    const int32_t w = Window_GetBaseWidth();
    // While the header is hidden, clicks only feed the opening sequence. The tap that completes it
    // does nothing else.
    if (!(flags & 1))
    {
        if (AdvanceSequence(OPEN_SEQUENCE, 7, &DebugOverlay.openStep, x, y)) flags |= 1;
        return;
    }
    // CLOSE hides and collapses the panel; the click then counts like any other click on
    // the collapsed panel (it goes on to the expanding tap sequence).
    if (x > w - 80 && x < w - 16 && y >= 81 && y <= 95) flags &= ~(1 | 8);
    if (flags & 8)
    {
        // This is the inside of a 64 x 16 box at (10, 10), written with inclusive bounds; the
        // audio switch below uses the same box 20 pixels lower.
        if (x >= 11 && x <= 73 && y >= 11 && y <= 25)
            flags ^= 2;
        else if (x > 10 && x < 10 + 64 && y > 30 && y < 30 + 16)
            flags ^= 0x10;
    }
    else if (AdvanceSequence(EXPAND_SEQUENCE, 8, &DebugOverlay.expandStep, x, y))
    {
        flags |= 8;
    }
}

void DebugOverlay_FillRect(float x, float y, float w, float h, uint32_t colour)
{
    FillRectAtDepth(x, y, w, h, colour, 0.5f);
}

// Sums unscaled glyph widths. A tab counts as its glyph's width here, whereas DrawText moves it to
// a tab stop, so the two differ for text with tabs.
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxChars)
{
    int32_t width = 0;
    for (int32_t i = 0; text && text[i] && i < maxChars; ++i) width += GlyphOf(static_cast<unsigned char>(text[i])).width;
    return width;
}

// The pen advances the same way with or without a font texture, so the returned width holds even
// when nothing is drawn.
int32_t DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int32_t maxChars)
{
    if (!text || maxChars <= 0) return 0;
    int32_t n = 0;
    while (n < maxChars && text[n]) ++n;
    DeviceTexture* font = s_overlay.fontTexture ? s_overlay.fontTexture() : nullptr;
    GR_VertexTextured* v = nullptr;
    // Room is reserved for the worst case, two triangles for each character; spaces, tabs and
    // codes above 136 use none, and the unused tail is given back after the loop.
    if (font && n > 0) v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, font, GR_FORMAT_TEXTURED, n * 6));
    const float start = static_cast<float>(static_cast<int32_t>(x));
    float pen = start;
    int32_t used = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const Glyph g = GlyphOf(c);
        if (c == '\t')
        {
            // Tab stops are multiples of 64 pixels from the origin, not from the text's start: a
            // pen at 10 moves to 64, and one at 64 moves to 128.
            pen = static_cast<float>((static_cast<int32_t>(pen) / 64 + 1) * 64);
            continue;
        }
        const float w = g.width * sx;
        if (c != ' ' && c <= 136 && v)
        {
            // Glyph rectangles are in texels of the 256 x 128 texture, so dividing by its size
            // gives coordinates from 0 to 1.
            const float u0 = g.x / 256.0f, v0 = g.y / 128.0f, u1 = (g.x + g.width) / 256.0f, v1 = (g.y + g.height) / 128.0f;
            const float x1 = pen + w, y1 = y + g.height * sy;
            GR_VertexTextured* q = v + used;
            q[0] = {u0, v0, colour, pen, y, 0.7f};
            q[1] = {u1, v0, colour, x1, y, 0.7f};
            q[2] = {u0, v1, colour, pen, y1, 0.7f};
            q[3] = {u1, v0, colour, x1, y, 0.7f};
            q[4] = {u1, v1, colour, x1, y1, 0.7f};
            q[5] = {u0, v1, colour, pen, y1, 0.7f};
            used += 6;
        }
        pen += w;
    }
    if (v && used < n * 6) GR_Batch_Unreserve(n * 6 - used);
    return static_cast<int32_t>(pen - start);
}

void DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugOverlay_DrawText(x, y, 1, 1, colour, text, static_cast<int32_t>(sizeof text));
}

void DebugOverlay_PrintCentred(float y, int32_t width, uint32_t colour, const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const int32_t tw = DebugOverlay_TextWidth(text, static_cast<int32_t>(sizeof text));
    // For a width of 640 and text 101 wide, the start is (641 - 101) / 2 = 270.
    DebugOverlay_DrawText(static_cast<float>((width + 1 - tw) / 2), y, 1, 1, colour, text, static_cast<int32_t>(sizeof text));
}

int32_t DebugOverlay_Printf(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const int32_t max = static_cast<int32_t>(sizeof text);
    // Four copies in the outline colour, shifted one pixel along each diagonal, go first and the
    // text itself last. Each copy holds its own vertices, so a line costs five times those of a
    // plain Print.
    DebugOverlay_DrawText(x - 1, y - 1, 1, 1, outline, text, max);
    DebugOverlay_DrawText(x + 1, y - 1, 1, 1, outline, text, max);
    DebugOverlay_DrawText(x - 1, y + 1, 1, 1, outline, text, max);
    DebugOverlay_DrawText(x + 1, y + 1, 1, 1, outline, text, max);
    // The extra 2 allows for the outline's pixel on each side.
    return DebugOverlay_DrawText(x, y, 1, 1, colour, text, max) + 2;
}

void DebugOverlay_Reset()
{
    DebugOverlay.depth = DebugOverlay.count = 0;
    DebugOverlay.started = false;
    DebugOverlay.fps = DebugOverlay.fpsShown = 0;
    // The highest int32 value lets the first measured frame set the minimum.
    DebugOverlay.fpsMin = 0x7FFFFFFF;
    DebugOverlay.fpsMax = DebugOverlay.fpsAverage = 0;
    DebugOverlay.frames = 0;
    DebugOverlay.openStep = DebugOverlay.expandStep = 0;
    // Restores the scale and line height. The display flags stay as they are, since they live in
    // the command line's record.
    DebugOverlay_Init();
}
