// Audio_Debug: the source view of the audio debug overlay.
#include "Files/Sound/Audio_Debug.h"

#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "Files/Support/Support_Console.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

namespace
{
// Draws a text row for each playing, paused or stopped source of the current mixer context,
// followed by one box per buffer in its queue. Audio_DrawDebug walks the source list under the
// context's lock, sending text through AudioDebug_Printf and boxes straight to the canvas. The
// canvas is an interface, so the same view can draw on the overlay or on a canvas the caller
// supplies. Column positions are built from the canvas's own text widths.
struct OverlayCanvas final : AudioDebugCanvas
{
    void Text(float x, float y, uint32_t outline, uint32_t colour, const char* text) override
    {
        // Passing the text through "%s" keeps a percent sign in a buffer's debug name from being
        // read as a conversion.
        DebugOverlay_Printf(x, y, outline, colour, "%s", text);
    }
    void Rect(float x, float y, float w, float h, uint32_t colour) override { DebugOverlay_FillRect(x, y, w, h, colour); }
    int32_t TextWidth(const char* text) override
    {
        return DebugOverlay_TextWidth(text, std::numeric_limits<int32_t>::max());
    }
};

constexpr uint32_t OUTLINE = 0x0FF00000u;

// The row colour of a source by its state; 0 for a source that takes no row.
uint32_t RowColour(ALenum state)
{
    switch (state)
    {
    case AL_PLAYING: return 0xFFFFFFFFu;
    case AL_PAUSED: return 0xFF00FFFFu;
    case AL_STOPPED: return 0xFF0000FFu;
    // AL_INITIAL ends up here, so a source that has not yet been played is left out.
    default: return 0;
    }
}

// The gain column: the gain in 1/65536 steps, truncated; a gain past the integer range shows the
// nearest end of it instead of whatever the conversion happens to give.
int32_t GainColumn(float gain)
{
    // A gain of 0.5 shows as 32768 and a gain of 1 as 65536.
    const float scaled = gain * 65536.0f;
    // Only NaN differs from itself; it would pass both range tests below and reach a cast that is
    // undefined for it.
    if (!(scaled == scaled)) return 0;
    if (scaled >= 2147483648.0f) return 2147483647;
    if (scaled <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(scaled);
}

bool SourceHasVoice(const SALSource* source)
{
    // Source names start at 1 and voice slots at 0, so name 1 looks at slot 0. The 64-bit
    // subtraction turns name 0 into -1, which the range test rejects.
    const int64_t index = static_cast<int64_t>(source->name) - 1;
    if (index < 0 || index >= g_AudioVoices.length) return false;
    const CAudioVoice* voice = g_AudioVoices.elements[index];
    return voice && voice->active;
}
} // namespace

AudioDebugCanvas* AudioDebug_OverlayCanvas()
{
    static OverlayCanvas canvas;
    return &canvas;
}

void AudioDebug_Printf(AudioDebugCanvas* canvas, float x, float y, uint32_t outline, uint32_t colour,
                       const char* format, ...)
{
    // Text beyond 511 characters is cut, and vsnprintf still terminates it.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    canvas->Text(x, y, outline, colour, text);
}

void Audio_DrawDebug(AudioDebugCanvas* canvas)
{
    if (!canvas) canvas = AudioDebug_OverlayCanvas();
    const float w3 = static_cast<float>(canvas->TextWidth("MMM"));
    const float w5 = static_cast<float>(canvas->TextWidth("MMMMM"));
    const float w8 = static_cast<float>(canvas->TextWidth("MMMMMMMM"));
    ALCcontext_struct* context = alcGetCurrentContext();
    if (!context) return;
    // The lock covers the whole walk over sources and queues, so a return added before the Unlock
    // below would leave it held.
    context->lock.Lock();
    const float line = AUDIO_DEBUG_LINE;
    AudioDebug_Printf(canvas, 10, 100, OUTLINE, 0xFFFFFFFFu, "Audio Debug!");
    AudioDebug_Printf(canvas, 10, 100 + line, OUTLINE, 0xFFFFFFFFu, "Active Sources");
    float y = 100 + 2 * line;
    for (SALSource* source = context->sourceHead; source; source = source->next)
    {
        const uint32_t colour = RowColour(source->state);
        if (colour == 0) continue;
        // Without an active voice the row shows -1 and "none", while the queue's boxes are still
        // drawn.
        const SALBuffer* current = SourceHasVoice(source) ? source->currentBuffer : nullptr;
        AudioDebug_Printf(canvas, 10, y, OUTLINE, colour, "%d", static_cast<int32_t>(source->name));
        AudioDebug_Printf(canvas, 10 + w3, y, OUTLINE, colour, "%d", current ? static_cast<int32_t>(current->name) : -1);
        AudioDebug_Printf(canvas, 10 + 2 * w3, y, OUTLINE, colour, "%d", source->buffersProcessed);
        AudioDebug_Printf(canvas, 10 + 3 * w3, y, OUTLINE, colour, "%d", source->buffersQueued);
        AudioDebug_Printf(canvas, 10 + 4 * w3, y, OUTLINE, colour, "%d", GainColumn(source->appliedGain));
        AudioDebug_Printf(canvas, 10 + 4 * w3 + w5, y, OUTLINE, colour, "%-10s",
                          current ? (current->debugName ? current->debugName : "") : "none");
        AudioDebug_Printf(canvas, 10 + 4 * w3 + w5 + 2 * w8, y, OUTLINE, colour, "%08x", source->samplePosition);
        float x0 = 10 + 4 * w3 + w5 + 3 * w8;
        // Boxes are 100 wide and start 105 apart. One unit is thus one percent of the buffer:
        // position 11025 of 44100 frames puts the mark at x0 + 25.
        for (const SALBuffer* b = source->queueHead; b; b = b->queueNext, x0 += 105)
        {
            canvas->Rect(x0, y, 100, line, colour);
            AudioDebug_Printf(canvas, x0 + 40, y, 0, 0xFFFF0000u, "%d", static_cast<int32_t>(b->name));
            // The product is taken in 64 bits: a position past 42,949,672 frames times 100 passes 32 bits.
            if (b == source->currentBuffer && b->frames > 0)
                canvas->Rect(x0 + static_cast<float>(static_cast<uint64_t>(source->samplePosition) * 100u /
                                                     static_cast<uint32_t>(b->frames)),
                             y, 1, line, 0xFFFF0000u);
        }
        y += line;
    }
    context->lock.Unlock();
}
