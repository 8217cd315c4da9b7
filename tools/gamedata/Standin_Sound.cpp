// Standin_Sound: the stand-in's sounds, computed tones: short effects, seamless loops and
// three-note jingles, as 16-bit mono WAVE files.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/gamedata/GameData_Sounds.h"
#include "tools/gamedata/Standin_Assets.h"

namespace
{
constexpr int32_t RATE = 44100;
constexpr double AMPLITUDE = 8000.0;
constexpr int32_t FADE_SAMPLES = RATE / 100; // 10 ms

// The pitch of sound k: two octaves of semitones from 220 Hz, repeating every 24 sounds.
double Pitch(int32_t index)
{
    const int32_t step = ((index % 24) + 24) % 24;
    return 220.0 * std::pow(2.0, step / 12.0);
}

int16_t Sample(double value)
{
    return static_cast<int16_t>(std::lround(std::clamp(value, -32767.0, 32767.0)));
}

// A sine of the given frequency over samples [from, to), faded in and out over 10 ms (or a
// third of the tone when it is shorter), so that it starts and ends without a click.
void Tone(std::vector<int16_t>* out, size_t from, size_t to, double frequency)
{
    const int64_t length = static_cast<int64_t>(to - from);
    const int64_t fade = std::min<int64_t>(FADE_SAMPLES, length / 3);
    for (int64_t i = 0; i < length; ++i)
    {
        double gain = 1.0;
        if (fade > 0 && i < fade) gain = static_cast<double>(i) / fade;
        if (fade > 0 && length - 1 - i < fade) gain = std::min(gain, static_cast<double>(length - 1 - i) / fade);
        (*out)[from + static_cast<size_t>(i)] =
            Sample(AMPLITUDE * gain * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / RATE));
    }
}

// A loop: a whole number of periods fills the sound exactly, so that the sample after the last
// is the first again and the loop has no seam. The pitch moves to the nearest such frequency.
void Loop(std::vector<int16_t>* out, double frequency)
{
    const size_t length = out->size();
    if (length == 0) return;
    const double periods =
        std::max(1.0, std::round(frequency * static_cast<double>(length) / RATE)); // at least one period
    for (size_t i = 0; i < length; ++i)
        (*out)[i] = Sample(AMPLITUDE * std::sin(2.0 * std::numbers::pi * periods * static_cast<double>(i) /
                                                static_cast<double>(length)));
}
} // namespace

std::vector<uint8_t> Standin_SoundWav(int32_t index, const std::string& kind, int32_t lengthMs)
{
    const size_t count = static_cast<size_t>(static_cast<int64_t>(RATE) * std::max(0, lengthMs) / 1000);
    std::vector<int16_t> samples(count);
    const double frequency = Pitch(index);
    if (kind == "loop")
        Loop(&samples, frequency);
    else if (kind == "jingle")
    {
        // Root, major third and fifth, each a third of the length.
        const double notes[] = {frequency, frequency * std::pow(2.0, 4.0 / 12.0), frequency * std::pow(2.0, 7.0 / 12.0)};
        for (size_t n = 0; n < 3; ++n)
            Tone(&samples, count * n / 3, count * (n + 1) / 3, notes[n]);
    }
    else // "sfx", and any other kind a table may name
        Tone(&samples, 0, count, frequency);
    return GameData_MakeWav(samples, 1, RATE);
}
