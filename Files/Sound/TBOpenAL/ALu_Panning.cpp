// ALu panning: speaker layouts per output format and the 512-direction panning table.
#include "Files/Sound/TBOpenAL/ALCdevice.h"
#include "Files/Sound/TBOpenAL/ALu.h"
#include "Files/Support/Support_Console.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
// Builds the table that tells the mixer how loud a sound from a given direction is on each
// speaker. ALu_InitPanning picks the layout row for the device's format, lets a configured text
// move speakers, then fills 512 directions by fading between the two speakers on either side. That
// search works on angles in ascending order, so the rows are written that way and
// ALu_SetSpeakerLayout sorts again after applying a text. Gains are stored by speaker id; the
// device's speaker map then says which speaker each interleaved output channel is.
constexpr float kPi = 3.1415927f;

struct Layout
{
    ALenum first, last;        // the format range
    int32_t outputChannels;
    int32_t panned;            // speakers that take part in panning
    int32_t map[AL_MAX_SLOTS]; // speaker of each panned entry, by angle
    float degrees[AL_MAX_SLOTS];
    int32_t slots[AL_MAX_SLOTS]; // the device's interleaving order afterwards
};

// Angles are in degrees with 0 in front, negative to the left and positive to the right, ascending
// within each row. LFE appears among the output slots but not among the panned speakers, which is
// why 5.1 has 6 channels and 5 panned entries.
const Layout kLayouts[] = {
    {AL_FORMAT_MONO8, AL_FORMAT_MONO16, 1, 1, {FRONT_CENTER}, {0}, {FRONT_CENTER}},
    {AL_FORMAT_MONO_FLOAT32, AL_FORMAT_MONO_FLOAT32, 1, 1, {FRONT_CENTER}, {0}, {FRONT_CENTER}},
    {AL_FORMAT_STEREO8, AL_FORMAT_STEREO16, 2, 2, {FRONT_LEFT, FRONT_RIGHT}, {-90, 90}, {FRONT_LEFT, FRONT_RIGHT}},
    {AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_STEREO_FLOAT32, 2, 2, {FRONT_LEFT, FRONT_RIGHT}, {-90, 90},
     {FRONT_LEFT, FRONT_RIGHT}},
    {AL_FORMAT_QUAD8, AL_FORMAT_QUAD32, 4, 4, {BACK_LEFT, FRONT_LEFT, FRONT_RIGHT, BACK_RIGHT},
     {-135, -45, 45, 135}, {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}},
    {AL_FORMAT_51CHN8, AL_FORMAT_51CHN32, 6, 5, {BACK_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, BACK_RIGHT},
     {-110, -30, 0, 30, 110}, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT}},
    {AL_FORMAT_61CHN8, AL_FORMAT_61CHN32, 7, 6,
     {SIDE_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_RIGHT, BACK_CENTER}, {-90, -30, 0, 30, 90, 180},
     {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, SIDE_LEFT, SIDE_RIGHT, BACK_CENTER}},
    {AL_FORMAT_71CHN8, AL_FORMAT_71CHN32, 8, 7,
     {BACK_LEFT, SIDE_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_RIGHT, BACK_RIGHT},
     {-150, -90, -30, 0, 30, 90, 150},
     {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, SIDE_LEFT, SIDE_RIGHT, BACK_LEFT, BACK_RIGHT}},
};

struct SpeakerName
{
    const char* shortName;
    const char* longName;
    int32_t speaker;
};

// LFE has no name here, so a layout text that mentions it is logged as an unknown speaker.
const SpeakerName kSpeakerNames[] = {
    {"fl", "front-left", FRONT_LEFT}, {"fr", "front-right", FRONT_RIGHT}, {"fc", "front-center", FRONT_CENTER},
    {"bl", "back-left", BACK_LEFT},   {"br", "back-right", BACK_RIGHT},   {"bc", "back-center", BACK_CENTER},
    {"sl", "side-left", SIDE_LEFT},   {"sr", "side-right", SIDE_RIGHT},
};

void Trim(char** start, char** end)
{
    // The range is half-open, and a name made of spaces alone shrinks to length 0, which matches
    // no known speaker.
    while (*start < *end && **start == ' ')
        ++*start;
    while (*end > *start && (*end)[-1] == ' ')
        --*end;
}

// Applies one "name=value" entry of a layout text.
void ApplyLayoutEntry(const char* key, char* entry, float* angles, int32_t* speakerMap, int32_t count)
{
    char* equals = std::strchr(entry, '=');
    if (!equals)
        return;
    char* nameStart = entry;
    char* nameEnd = equals;
    Trim(&nameStart, &nameEnd);
    const size_t nameLength = static_cast<size_t>(nameEnd - nameStart);
    int32_t speaker = -1;
    for (const SpeakerName& known : kSpeakerNames)
    {
        // Comparing lengths first makes the match exact: strncmp alone would accept "f" as a
        // prefix of "fl".
        if ((std::strlen(known.shortName) == nameLength && std::strncmp(known.shortName, nameStart, nameLength) == 0) ||
            (std::strlen(known.longName) == nameLength && std::strncmp(known.longName, nameStart, nameLength) == 0))
            speaker = known.speaker;
    }
    if (speaker < 0)
    {
        DebugConsole->Printf("Unknown speaker for %s: \"%s\"\n", key, entry);
        return;
    }
    char* valueStart = equals + 1;
    while (*valueStart == ' ')
        ++valueStart;
    errno = 0;
    const long value = std::strtol(valueStart, nullptr, 10);
    if (value < -180 || value > 180 || errno == ERANGE)
    {
        DebugConsole->Printf("Invalid angle for speaker \"%s\": %ld\n", entry, value);
        return;
    }
    // A known speaker that the current layout does not pan, such as "sl" on stereo, falls through
    // this loop without effect.
    for (int32_t i = 0; i < count; ++i)
    {
        if (speakerMap[i] == speaker)
        {
            angles[i] = static_cast<float>(value) * kPi / 180.0f;
            break;
        }
    }
}
} // namespace

const char* AL_ConfigString(const char*, const char* defaultValue) { return defaultValue; }
int32_t AL_ConfigInt(const char*, int32_t defaultValue) { return defaultValue; }

// Maps a table position to an angle in radians, one quarter turn per 128 positions: 0 gives 0, 64
// gives atan(64/64) = 45 degrees, 128 gives 90, then 256 jumps to -180 and 384 gives -90. Within
// 0..511 no divisor reaches 0, because each branch ends before its own upper limit.
float ALu_LUTPosToAngle(int32_t pos)
{
    const float p = static_cast<float>(pos);
    if (pos < 128)
        return std::atan(p / (128.0f - p));
    if (pos < 256)
        return std::atan((p - 128.0f) / (256.0f - p)) + kPi / 2.0f;
    if (pos < 384)
        return std::atan((p - 256.0f) / (384.0f - p)) - kPi;
    return std::atan((p - 384.0f) / (512.0f - p)) - kPi / 2.0f;
}

void ALu_SetSpeakerLayout(const char* key, float* angles, int32_t* speakerMap, int32_t count)
{
    const char* configured = AL_ConfigString(key, "");
    if (!configured || !*configured)
        return;
    // Splitting writes terminators into the text, so it works on a copy; beyond 255 characters the
    // text is cut off.
    char text[256];
    std::strncpy(text, configured, sizeof text - 1);
    text[sizeof text - 1] = '\0';

    char* cursor = text;
    while (*cursor)
    {
        while (*cursor == ' ' || *cursor == ',')
            ++cursor;
        if (!*cursor)
            break;
        char* end = std::strchr(cursor, ',');
        char* next = end ? end + 1 : cursor + std::strlen(cursor);
        if (end)
            *end = '\0';
        ApplyLayoutEntry(key, cursor, angles, speakerMap, count);
        cursor = next;
    }

    // Selection sort by angle; of equal angles the first stays first.
    for (int32_t i = 0; i < count - 1; ++i)
    {
        int32_t lowest = i;
        for (int32_t j = i + 1; j < count; ++j)
            if (angles[j] < angles[lowest])
                lowest = j;
        if (lowest != i)
        {
            // Angle and speaker move as a pair, otherwise a gain would end up on the wrong
            // speaker.
            std::swap(angles[i], angles[lowest]);
            std::swap(speakerMap[i], speakerMap[lowest]);
        }
    }
}

void ALu_InitPanning(ALCdevice_struct* device)
{
    const Layout* layout = nullptr;
    for (const Layout& candidate : kLayouts)
        if (device->format >= candidate.first && device->format <= candidate.last)
            layout = &candidate;
    // Cleared first because the loop below writes at most two speakers per direction; the others,
    // LFE included, must read as 0.
    std::memset(device->panning, 0, sizeof device->panning);
    std::memset(device->speakerMap, 0, sizeof device->speakerMap);
    if (!layout)
    {
        device->outputChannels = 0;
        return;
    }
    device->outputChannels = layout->outputChannels;
    const int32_t n = layout->panned;
    float angles[AL_MAX_SLOTS];
    int32_t map[AL_MAX_SLOTS];
    for (int32_t i = 0; i < n; ++i)
    {
        angles[i] = layout->degrees[i] * kPi / 180.0f;
        map[i] = layout->map[i];
    }
    if (n > 1)
        ALu_SetSpeakerLayout("layout", angles, map, n);

    for (int32_t p = 0; p < 512; ++p)
    {
        float* row = device->panning[p];
        // With one speaker, both gains below would land in the same slot and the sine would
        // overwrite the cosine, giving silence straight ahead.
        if (n == 1)
        {
            row[map[0]] = 1.0f;
            continue;
        }
        float t = ALu_LUTPosToAngle(p);
        bool placed = false;
        for (int32_t s = 0; s + 1 < n; ++s)
        {
            if (angles[s] <= t && t < angles[s + 1])
            {
                // Cosine and sine keep the summed power at 1 across the fade. On stereo at -90 and
                // 90 degrees, position 0 gives alpha = 45 degrees and about 0.707 on both sides.
                const float alpha = (kPi / 2.0f) * (t - angles[s]) / (angles[s + 1] - angles[s]);
                row[map[s]] = std::cos(alpha);
                row[map[s + 1]] = std::sin(alpha);
                placed = true;
                break;
            }
        }
        if (!placed)
        {
            // Between the last speaker and the first, across the back.
            if (t < angles[0])
                t += 2.0f * kPi;
            // On stereo the gap across the back is 360 - 90 - 90 = 180 degrees. Position 320 is
            // -135, which becomes 225, so alpha = 90 * 135 / 180 = 67.5 degrees: about 0.38 right
            // and 0.92 left.
            const float alpha = (kPi / 2.0f) * (t - angles[n - 1]) / (2.0f * kPi + angles[0] - angles[n - 1]);
            row[map[n - 1]] = std::cos(alpha);
            row[map[0]] = std::sin(alpha);
        }
    }
    for (int32_t i = 0; i < layout->outputChannels; ++i)
        device->speakerMap[i] = layout->slots[i];
}
