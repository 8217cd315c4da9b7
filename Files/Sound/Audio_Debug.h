// Audio_Debug: the audio debug view drawn over the game: one row per mixer source with its
// buffers, and the canvas it and the sync-group view draw on.
#pragma once

#include <cstdint>

// Where the views draw: the debug overlay's text and rectangles by default; tests record.
struct AudioDebugCanvas
{
    virtual ~AudioDebugCanvas() = default;
    virtual void Text(float x, float y, uint32_t outline, uint32_t colour, const char* text) = 0;
    virtual void Rect(float x, float y, float w, float h, uint32_t colour) = 0;
    virtual int32_t TextWidth(const char* text) = 0;
};

// The canvas over the debug overlay (DebugOverlay_Printf, _FillRect, _TextWidth).
AudioDebugCanvas* AudioDebug_OverlayCanvas();
// The line height of the views.
constexpr float AUDIO_DEBUG_LINE = 14.0f;
// Formats and draws one text on the canvas.
void AudioDebug_Printf(AudioDebugCanvas* canvas, float x, float y, uint32_t outline, uint32_t colour,
                       const char* format, ...) __attribute__((format(printf, 6, 7)));

// The mixer's sources, under the context's lock; nothing without a context. Null draws on
// the overlay.
void Audio_DrawDebug(AudioDebugCanvas* canvas = nullptr);
