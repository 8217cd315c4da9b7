// The sound chunk writers: "SOND", "AGRP" and "AUDO".
#include "tools/gamedata/GameData_Sounds.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WriteSounds(Image& img, const GameDataDescription& d)
{
    // No sounds means no chunk, not an empty one.
    if (d.sounds.empty()) return;
    WriteList(img, "SOND", d.sounds, [&](const GDSound& s) {
        // Nine words in a fixed order, with each text taking one word.
        img.Text(s.name);
        img.I32(s.kind);
        img.Text(s.extension, true);
        img.Text(s.fileName, true);
        img.I32(s.effects);
        img.F32(s.volume);
        img.F32(s.pan);
        img.I32(s.group);
        img.I32(s.audioIndex);
    });
}

void WriteAudioGroups(Image& img, const GameDataDescription& d)
{
    if (d.audioGroups.empty()) return;
    // Audio groups are plain texts in the description. This wrapper gives them the present member
    // that the items of the other lists have, and it is true for each group.
    struct Named
    {
        bool present = true;
        const std::string* name;
    };
    std::vector<Named> groups;
    // The loop variable must stay a reference: the address kept is that of the text inside the
    // description. With a copy, the pointers would dangle before WriteList uses them.
    for (const std::string& name : d.audioGroups)
        groups.push_back({true, &name});
    WriteList(img, "AGRP", groups, [&](const Named& g) { img.Text(*g.name); });
}

// Shared by the main file and the separate group files. It writes the chunk even for an empty
// list, so leaving it out is up to the caller.
void WriteAudioEntries(Image& img, const std::vector<GDAudio>& audio)
{
    WriteList(img, "AUDO", audio, [&](const GDAudio& a) {
        // The length counts the data alone. Five bytes of data are stored with a length of 5,
        // whatever padding follows.
        img.U32(static_cast<uint32_t>(a.data.size()));
        for (uint8_t b : a.data)
            img.U8(b);
        img.Pad();
    });
}

void WriteAudio(Image& img, const GameDataDescription& d)
{
    // Unlike a group file, the main file has no AUDO chunk when there are no entries.
    if (!d.audio.empty()) WriteAudioEntries(img, d.audio);
}
} // namespace gdw

std::vector<uint8_t> GameData_WriteAudioGroup(const std::vector<GDAudio>& audio)
{
    gdw::Image img;
    // The returned value has to be handed to EndChunk once the contents are written, so the inner
    // chunk lies wholly between the two calls.
    const size_t size = img.BeginChunk("FORM");
    gdw::WriteAudioEntries(img, audio);
    img.EndChunk(size);
    return std::move(img.bytes);
}

// Builds a 44-byte header followed by 16-bit samples. For more than one channel the samples must
// be interleaved, and their number should be a multiple of channels to give whole frames.
std::vector<uint8_t> GameData_MakeWav(const std::vector<int16_t>& samples, int32_t channels, int32_t rate)
{
    gdw::Image img;
    // Two bytes for each sample value, counted over all channels together.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    for (char c : std::string("RIFF"))
        img.U8(static_cast<uint8_t>(c));
    // The RIFF size leaves out its own first 8 bytes, so 44 - 8 = 36 is added to the data. 100
    // samples give 200 data bytes, a size of 236 and a file of 244 bytes.
    img.U32(36 + dataBytes);
    for (char c : std::string("WAVEfmt "))
        img.U8(static_cast<uint8_t>(c));
    // The length of the format block, which is the six fields below: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    img.U32(16);
    img.U16(1); // PCM
    img.U16(static_cast<uint16_t>(channels));
    img.U32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: stereo at 44100 gives 176400 and 4.
    img.U32(static_cast<uint32_t>(rate * channels * 2));
    img.U16(static_cast<uint16_t>(channels * 2));
    img.U16(16);
    for (char c : std::string("data"))
        img.U8(static_cast<uint8_t>(c));
    img.U32(dataBytes);
    // The cast keeps the bit pattern, so a sample of -1 is stored as 0xFFFF. The data length is
    // always even, so the RIFF chunk needs no pad byte.
    for (int16_t s : samples)
        img.U16(static_cast<uint16_t>(s));
    return std::move(img.bytes);
}

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
// "sounds": [{"name", "kind", "extension", "fileName", "effects", "volume", "pan", "group",
// "audioIndex"}, null], "audio": [{"hex"}, null], "audioGroups": ["name", ...],
// "groupAudio": [[], [{"hex"}, null], ...] (group k's own file entries)
bool ReadSounds(Reader& r, const JsonValue& root, GameDataDescription* d)
{
    // The four keys are read one after another and each may be missing.
    if (const JsonValue* ss = r.List(root, "sounds"))
        for (size_t i = 0; i < ss->items.size(); ++i)
        {
            const std::string at = "sounds[" + std::to_string(i) + "]";
            const JsonValue& s = ss->items[i];
            GDSound sound;
            // Null keeps the entry's place, so later sounds hold their index.
            if (s.kind == JsonValue::NUL)
                sound.present = false;
            else if (s.kind != JsonValue::OBJECT)
                return r.Fail(at, "expected an object or null");
            else if (!r.Text(s, "name", at, &sound.name) || !r.Field(s, "kind", at, &sound.kind) ||
                     !r.Text(s, "extension", at, &sound.extension) || !r.Text(s, "fileName", at, &sound.fileName) ||
                     !r.Field(s, "effects", at, &sound.effects) || !r.Real(s, "volume", at, &sound.volume) ||
                     !r.Real(s, "pan", at, &sound.pan) || !r.Field(s, "group", at, &sound.group) ||
                     !r.Field(s, "audioIndex", at, &sound.audioIndex))
                return false;
            d->sounds.push_back(std::move(sound));
        }
    // A null from List may be a missing key or a failure. Testing the error after each section
    // stops a failure from being passed over by the next one.
    if (!r.error.empty()) return false;
    if (const JsonValue* as = r.List(root, "audio"))
        for (size_t i = 0; i < as->items.size(); ++i)
        {
            const std::string at = "audio[" + std::to_string(i) + "]";
            const JsonValue& a = as->items[i];
            GDAudio audio;
            if (a.kind == JsonValue::NUL)
                audio.present = false;
            else if (a.kind != JsonValue::OBJECT)
                return r.Fail(at, "expected an object or null");
            else if (a.Find("hex") && !r.Hex(a, "hex", at, &audio.data))
                return false;
            d->audio.push_back(std::move(audio));
        }
    if (!r.error.empty()) return false;
    if (const JsonValue* gs = r.List(root, "audioGroups"))
        for (size_t i = 0; i < gs->items.size(); ++i)
        {
            const JsonValue& g = gs->items[i];
            // Unlike sounds and audio, a group cannot be null: each entry must be a name.
            if (g.kind != JsonValue::STRING) return r.Fail("audioGroups[" + std::to_string(i) + "]", "expected a text");
            d->audioGroups.push_back(g.text);
        }
    if (!r.error.empty()) return false;
    if (const JsonValue* files = r.List(root, "groupAudio"))
        for (size_t k = 0; k < files->items.size(); ++k)
        {
            const std::string at = "groupAudio[" + std::to_string(k) + "]";
            const JsonValue& list = files->items[k];
            // Group k is the k-th inner list, so a group without entries needs an empty list to
            // hold its place.
            if (list.kind != JsonValue::ARRAY) return r.Fail(at, "expected a list");
            std::vector<GDAudio> entries;
            for (size_t i = 0; i < list.items.size(); ++i)
            {
                const std::string entryAt = at + "[" + std::to_string(i) + "]";
                const JsonValue& a = list.items[i];
                GDAudio audio;
                if (a.kind == JsonValue::NUL)
                    audio.present = false;
                else if (a.kind != JsonValue::OBJECT)
                    return r.Fail(entryAt, "expected an object or null");
                else if (a.Find("hex") && !r.Hex(a, "hex", entryAt, &audio.data))
                    return false;
                entries.push_back(std::move(audio));
            }
            // Added even when empty, which keeps the position equal to the group number.
            d->groupAudio.push_back(std::move(entries));
        }
    // Catches a failure of the last List call, which would otherwise just skip the loop and look
    // like a missing key.
    return r.error.empty();
}
} // namespace gdj
