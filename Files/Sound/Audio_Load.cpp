// Audio_Load: the sound and audio-data chunks read into the sound tables, sound preparation,
// and the start-up, channel count and shutdown of the sound system.
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Code/Code_AssetNames.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t ASYNC_EVENT_SYSTEM = 75;
// The last field read from an entry is the 32-bit audio index at offset 32, so an entry ends at 32
// + 4 = 36 bytes.
constexpr uint32_t SOUND_ENTRY_SIZE = 36;

// The three flags of a kind: streamed, compressed, decompress on load.
void SetKindFlags(CSound* sound, int32_t kind)
{
    // Kinds 1 to 100 are streamed and so also compressed. 102 is compressed but not streamed, 103
    // is decoded while loading, and a kind such as 0 or 101 gets no flag and loads as a plain WAV.
    const bool streamed = (kind > 0 && kind < 100) || kind == 100;
    sound->streamed = streamed ? 1 : 0;
    sound->compressed = (streamed || kind == 102) ? 1 : 0;
    sound->decompressOnLoad = kind == 103 ? 1 : 0;
}

char* CopyText(const char* text)
{
    // The count includes the closing zero, so a name of three characters takes four bytes. The
    // name table thus holds its own block, not a pointer into the game data.
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, MM_HERE, false));
    std::memcpy(copy, text, n);
    return copy;
}

// Deletes the sources and the source-name array.
void DeleteSources()
{
    // The pointer is cleared at the end, so a second call, or one made before any sources exist,
    // does nothing.
    if (!g_AudioSources) return;
    // Each source lets go of its buffer before the names are deleted.
    for (int32_t i = 0; i < g_AudioSourceCount; ++i)
        alSourcei(g_AudioSources[i], AL_BUFFER, 0);
    alDeleteSources(g_AudioSourceCount, g_AudioSources);
    MemoryManager::Free(g_AudioSources);
    g_AudioSources = nullptr;
}

// Stops voices at once, without the soft stop's countdown. Inactive voices are passed along too,
// and Audio_StopVoice itself decides which of them to ignore.
void HardStopAll()
{
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        Audio_StopVoice(g_AudioVoices.elements[i], true);
}
} // namespace

// Builds one record per listed sound. The position in the list is the sound's id, so both tables
// keep the length and order of the list. On a damaged entry it returns false and leaves the
// records made so far in the tables.
bool Audio_Load(const uint8_t* chunk, uint32_t size)
{
    ResourceNames_Touch();
    StartupConsole->Printf("Audio_Load()\n");
    const GameDataReader list(chunk, size);
    const GameDataReader& image = GameDataView;
    uint32_t count = 0;
    if (!list.CountedList(0, size, &count))
    {
        GameData_Damaged("the sound count does not fit the chunk");
        return false;
    }
    g_AudioAssets.SetLength(0);
    g_AudioAssetNames.SetLength(0);
    if (count == 0) return true;
    if (!g_AudioAssets.SetLength(static_cast<int>(count)) || !g_AudioAssetNames.SetLength(static_cast<int>(count)))
        return false;
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t entry = 0;
        // The chunk starts with the count, followed by one 32-bit offset per sound: the offset for
        // sound 2 is read at 4 + 4 * 2 = 12.
        list.U32(4 + 4ull * k, &entry);
        // An offset of 0 marks an unused id. Its slot gets no record, and the later sounds keep
        // their numbers, which is why users of the tables test the elements for null.
        if (entry == 0) continue;
        uint32_t nameOffset = 0, fileOffset = 0;
        int32_t kind = 0, group = 0, audioIndex = 0;
        float volume = 1.0f;
        const char* name = nullptr;
        const char* fileName = nullptr;
        // One check of the full entry size covers the field reads below, whose results are not
        // tested one by one.
        if (!image.Has(entry, SOUND_ENTRY_SIZE))
        {
            GameData_Damaged("sound %u: its entry lies outside the game data", k);
            return false;
        }
        image.U32(entry, &nameOffset);
        image.I32(entry + 4, &kind);
        image.U32(entry + 12, &fileOffset);
        image.F32(entry + 20, &volume);
        image.I32(entry + 28, &group);
        image.I32(entry + 32, &audioIndex);
        if (!image.Name(nameOffset, &name))
        {
            GameData_Damaged("sound %u: it has no valid name", k);
            return false;
        }
        if (!image.String(fileOffset, &fileName))
        {
            GameData_Damaged("sound %u (%s): its file name lies outside the game data", k,
                             GameData_Printable(name).c_str());
            return false;
        }
        CSound* sound = new CSound();
        SetKindFlags(sound, kind);
        sound->fileName = fileName ? fileName : "";
        sound->gain = volume;
        sound->pitch = 1.0f;
        sound->mixerBuffer = 0;
        // A length that is not positive means "not known yet"; Audio_GetLength works it out on
        // request.
        sound->length = -1.0f;
        sound->group = group;
        sound->audioDataIndex = audioIndex;
        g_AudioAssets.elements[k] = sound;
        g_AudioAssetNames.elements[k] = CopyText(name);
    }
    return true;
}

// Points the sounds of one group at their bytes inside `file`. Nothing is copied, so the image has
// to stay in memory as long as these sounds can be loaded or decoded from it.
bool Audio_WAVs(const uint8_t* chunk, uint32_t size, const uint8_t* file, size_t fileSize, int32_t group)
{
    StartupConsole->Printf("Audio_WAVs()\n");
    const GameDataReader list(chunk, size);
    const GameDataReader image(file, fileSize);
    uint32_t count = 0;
    if (!list.CountedList(0, size, &count))
    {
        GameData_Damaged("the audio entry count does not fit the chunk");
        return false;
    }
    for (int32_t i = 0; i < g_AudioAssets.length; ++i)
    {
        CSound* sound = g_AudioAssets.elements[i];
        if (!sound) continue;
        // Without a group table everything belongs to group 0, whatever number the entry carried.
        if (g_AudioGroups.empty()) sound->group = 0;
        if (sound->group != group) continue;
        // The old pointer is cleared first, so a sound that turns out to have no data below does
        // not keep one into an earlier image.
        sound->embeddedData = nullptr;
        sound->embeddedSize = 0;
        if (sound->audioDataIndex < 0) continue; // a sound without data of its own (a streamed file)
        if (static_cast<uint32_t>(sound->audioDataIndex) >= count)
        {
            GameData_Damaged("sound %d (%s): audio index %d is beyond the %u audio entries", i,
                             GameData_Printable(Audio_GetAssetName(i)).c_str(), sound->audioDataIndex, count);
            return false;
        }
        uint32_t offset = 0, length = 0;
        list.U32(4 + 4ull * static_cast<uint32_t>(sound->audioDataIndex), &offset);
        if (offset == 0) continue;
        // The length word must be readable before it can be used to check the bytes after it. The
        // 64-bit sum keeps an offset near the 32-bit limit from wrapping round.
        if (!image.U32(offset, &length) || !image.Has(offset + 4ull, length))
        {
            GameData_Damaged("audio entry %d: its data lies outside the file", sound->audioDataIndex);
            return false;
        }
        // The pointer is to the length word, while the size counts only the bytes after it.
        // LoadData therefore adds 4 to reach the audio itself.
        sound->embeddedData = file + offset;
        sound->embeddedSize = length;
    }
    return true;
}

// Prepares a sound in the way its flags ask for: streamed sounds wait for their file, compressed
// ones keep a pointer to the packed bytes, and the others get a mixer buffer. Sounds outside
// `forGroup` are left alone.
void CSound::LoadData(int32_t forGroup)
{
    if (AudioOff || !embeddedData) return;
    if (g_AudioGroups.empty())
        group = 0;
    else if (group != forGroup)
        return;
    if (streamed)
    {
        // Audio_FindStreamPath keeps a path it has already found, so emptying it here makes the
        // next play look for the file again.
        streamPath.clear();
        return;
    }
    if (decompressOnLoad || compressed)
    {
        // These are set before the decoder runs, since DecompressOgg is given only the sound
        // record.
        compressedData = embeddedData + 4;
        // The stored size is unsigned and the target signed: anything above INT32_MAX is cut to
        // that value instead of turning negative.
        compressedLength = static_cast<int32_t>(std::min<uint32_t>(embeddedSize, INT32_MAX));
    }
    if (decompressOnLoad)
    {
        const ALuint buffer = DecompressOgg(this);
        if (buffer != 0)
        {
            mixerBuffer = static_cast<int32_t>(buffer);
            alBufferOwnsData(buffer);
        }
        return;
    }
    // A compressed sound gets no mixer buffer here; its packed bytes are kept for decoding.
    if (compressed) return;
    const ALuint buffer = WAV_LoadBuffer(embeddedData + 4, embeddedSize);
    if (alGetError() == AL_NO_ERROR && buffer != 0) mixerBuffer = static_cast<int32_t>(buffer);
}

void Audio_PrepareSounds()
{
    if (!Audio_IsActive()) return;
    AudioGroups_CollectSounds();
    // Every record is offered, and LoadData turns away those of other groups, which are prepared
    // when their group is loaded.
    for (int32_t i = 0; i < g_AudioAssets.length; ++i)
        if (CSound* sound = g_AudioAssets.elements[i]) sound->LoadData(0);
}

void Audio_ReleaseSounds()
{
    // Audio_StopVoice looks up the sound to choose between the streaming layer and the plain
    // source, so the voices stop while the records are still in the table.
    if (Audio_IsActive()) HardStopAll();
    AudioGroups_Destroy(); // the groups list the records, and their load threads read them
    g_AudioAssets.SetLength(0);
    g_AudioAssetNames.SetLength(0);
}

void Audio_Init(SoundHardware*)
{
    if (AudioOff)
    {
        // Audio_Tick tests this option alone, so clearing it also keeps the tick from running with
        // audio off.
        NewAudioOption = false;
        return;
    }
    if (!NewAudioOption) return;
    Audio_CreateListener();
    // The limit starts at 127, which gives 128 sources.
    Audio_CreateSources(g_AudioVoiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    alListener3f(AL_POSITION, 0, 0, 0);
    // The first three numbers are the direction the listener faces (+z), the last three its up
    // direction (+y).
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    Audio_CheckError("Audio_Init");
}

// Replaces the source array without freeing an earlier one, so a caller that changes the count
// runs DeleteSources first.
void Audio_CreateSources(int32_t count)
{
    g_AudioSourceCount = count;
    g_AudioVoiceLimit = count - 1;
    g_AudioSources = static_cast<ALuint*>(MemoryManager::Alloc(sizeof(ALuint) * static_cast<size_t>(count), MM_HERE, true));
    alGenSources(count, g_AudioSources);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error creating audio sources %d\n", error);
    g_OggAudio.SetThreadCount(4, count);
    // A new voice takes the source with its own table index. With the limit equal to the count,
    // the last voice gets index count - 1, still inside the array.
    g_AudioVoiceLimit = count;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t count)
{
    if (!Audio_IsActive()) return;
    // Rounded in 64 bits: a count near the integer limit would overflow the round-up.
    int64_t m = std::max(count, 2);
    m += m % 4;
    // A count whose round-up passes the largest count cannot be numbered: it is refused and the
    // sources stay.
    if (m > INT32_MAX)
    {
        DebugConsole->Printf("audio_channel_num: %d channels is more than the largest count\n", count);
        return;
    }
    // The comparison uses the adjusted count: a request for 6 becomes 8, and asking for 6 again
    // leaves the playing sounds alone.
    if (m == g_AudioSourceCount) return;
    DebugConsole->Printf("Audio setting channel count to %d\n", static_cast<int32_t>(m));
    // The order matters: voices stop while their sources exist, emitters and queues drop their
    // voice pointers before the voice table is emptied, and the new sources come last. The sound
    // records stay, so sounds can be played again afterwards.
    HardStopAll();
    g_OggAudio.Shutdown();
    Audio_EmittersClearVoices();
    DeleteSources();
    Audio_QueuesForgetVoices();
    g_AudioVoices.SetLength(0);
    Audio_CreateSources(static_cast<int32_t>(m));
}

void Audio_Shutdown()
{
    ResourceNames_Touch();
    if (Audio_IsActive())
    {
        Audio_StopAllRecorders();
        HardStopAll();
        g_OggAudio.Shutdown();
        AudioGroups_Destroy();
        DeleteSources();
    }
    // Records the loader made while audio was then switched off are freed too: they point
    // into the game data, which goes with the run.
    AudioGroups_Destroy();
    Audio_EmittersClearVoices(); // before the voice records go
    Audio_QueuesForgetVoices();
    g_AudioAssets.SetLength(0);
    g_AudioVoices.SetLength(0);
    g_AudioAssetNames.SetLength(0);
    g_AudioBufferSounds.SetLength(0);
    g_AudioQueues.SetLength(0);
    g_AudioStreams.SetLength(0);
    // A relaunch starts again from the start-up values.
    g_AudioVoiceLimit = 127;
    g_AudioSourceCount = 128;
    // Ids restart just above the base; an id at or above the base is what marks a voice rather
    // than a sound.
    g_AudioNextVoiceId = AUDIO_VOICE_BASE + 1;
    g_AudioDefaultListenerMask = 1;
}

void Audio_QueueSystemStatus()
{
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0, "available");
    // A negative map id means there is no map to send, so no event is queued.
    if (map >= 0) AsyncEvent_Queue(map, ASYNC_EVENT_SYSTEM);
}
