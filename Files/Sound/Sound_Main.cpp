// Sound_Main: the legacy sound resources, start-up, tick and quit.
#include "Files/Sound/Sound_Main.h"
#include "Files/Code/Code_AssetNames.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_GameDataChunk.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace
{
// Keeps the legacy sounds in one table whose index is the sound's number. Sound_Init fills it from
// the game data, then Wave_Init points each sound at its audio bytes, so the two run in that
// order; Sound_Add appends sounds from files. A CSoundLegacy turns its bytes into a hardware slot
// either when Sound_Prepare preloads it or when GetHardwareId first asks for the slot. Closing the
// hardware resets every slot number but keeps the sounds, so they can load again. Entries own
// their object by plain pointer, and copying an entry does not copy the sound.
struct SoundEntry
{
    CSoundLegacy* object = nullptr;
    std::string name;
    bool named = false;
};
std::vector<SoundEntry> s_sounds;

void FreeText(char** text)
{
    // Takes the address of the pointer so it can be nulled; Reset may then run repeatedly without
    // freeing a text twice.
    MemoryManager::Free(*text);
    *text = nullptr;
}

// The stored text at offset into the image (0: none). False when it lies outside the image.
bool ReadText(const GameDataReader& image, uint32_t offset, char** out)
{
    const char* text = nullptr;
    if (!image.String(offset, &text)) return false;
    *out = text ? Text_Duplicate(text) : nullptr;
    return true;
}

// Reads one 36-byte entry. On failure a text may already be held by the sound; the caller deletes
// the sound, whose destructor frees it.
bool LoadFromChunk(CSoundLegacy* sound, const GameDataReader& image, uint32_t entry, const char** problem)
{
    sound->Reset();
    uint32_t extension = 0, fileName = 0;
    int32_t kind = 0, effects = 0, preload = 0, audioIndex = -1;
    float volume = 1.0f, pan = 0.0f;
    // One check covers every field: the last one starts at 32 and is 4 bytes long, ending at 36.
    // That is why the reads below ignore their results. Word 0 is the name offset, which
    // Sound_Init reads itself.
    if (!image.Has(entry, 36))
    {
        *problem = "its entry lies outside the game data";
        return false;
    }
    image.I32(entry + 4, &kind);
    image.U32(entry + 8, &extension);
    image.U32(entry + 12, &fileName);
    image.I32(entry + 16, &effects);
    image.F32(entry + 20, &volume);
    image.F32(entry + 24, &pan);
    image.I32(entry + 28, &preload);
    image.I32(entry + 32, &audioIndex);
    if (!ReadText(image, extension, &sound->extension) || !ReadText(image, fileName, &sound->fileName))
    {
        *problem = "a text lies outside the game data";
        return false;
    }
    sound->kind = kind;
    sound->effects = effects;
    sound->volume = volume;
    sound->pan = pan;
    sound->preload = preload != 0;
    sound->audioIndex = audioIndex;
    return true;
}

// Deleting the object runs Reset, which also frees its hardware slot. The entry's name is left
// alone, and Sound_Replace relies on that to keep the old name.
void DeleteEntry(SoundEntry& entry)
{
    delete entry.object;
    entry.object = nullptr;
}

bool ValidIndex(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(s_sounds.size());
}

bool FileFound(const char* file)
{
    return file && (LoadSave_SaveFileExists(file) || LoadSave_BundleFileExists(file));
}
} // namespace

// ---- CSoundLegacy ------------------------------------------------------------------------------

CSoundLegacy::~CSoundLegacy()
{
    Reset();
}

void CSoundLegacy::Reset()
{
    // Must come before the stream is deleted below, because a loaded sample still reads the
    // stream's bytes. waveData is only nulled, since it points into the game data and is not owned
    // here.
    Discard();
    FreeText(&extension);
    FreeText(&fileName);
    delete stream;
    stream = nullptr;
    kind = -1;
    volume = 1.0;
    pan = 0.0;
    effects = 0;
    preload = true;
    waveData = nullptr;
    audioIndex = -1;
}

bool CSoundLegacy::LoadFromFile(const char* file, int32_t newKind, bool newPreload)
{
    if (!FileFound(file)) return false;
    // Runs after the existence check, so a missing file leaves the sound as it was. The file
    // argument must not be this sound's own fileName, which is freed here before it is used.
    Reset();
    extension = GetFileExtension(file);
    fileName = GetFileName(file);
    stream = new CStream();
    stream->LoadFromFile(file, 0);
    kind = newKind;
    preload = newPreload;
    // Comes last because LoadHardware uses the kind, extension, file name and stream set above.
    // Its result is not checked: true means the file was found, not that a slot was obtained.
    if (preload) LoadHardware();
    return true;
}

int32_t CSoundLegacy::LoadHardware()
{
    LegacySound_SetCurrentName(fileName);
    // Compares the first four characters with case, so ".mp3" matches but ".MP3" does not. An mp3
    // of kind 0 is not treated as music and goes on to the sample branch below.
    const bool mp3 = extension && std::strncmp(extension, ".mp3", 4) == 0;
    if (kind != 0 && mp3)
    {
        // Music plays by name: the slot has no sample, and no volume is set.
        slot = LegacySound_LoadSlotFromMemory(nullptr, kind);
        return slot;
    }
    if (kind >= 0 && kind <= 2)
    {
        // An empty file still has a stream: its load fails with the message of a bad image.
        if (!waveData && !stream) return slot;
        // Game data bytes win over a file stream. A sound of kind -1 reaches neither branch and
        // keeps the slot it had.
        slot = waveData ? LegacySound_LoadSlotFromMemory(waveData, kind)
                        : LegacySound_LoadSlotFromStream(stream, kind);
    }
    else if (kind == 3)
    {
        slot = LegacySound_LoadSlotFromMemory(nullptr, kind);
    }
    if (slot >= 0)
    {
        if (effects > 0) LegacySound_SetEffects(slot, effects);
        LegacySound_SetVolume(slot, static_cast<float>(volume), 0);
        LegacySound_SetPan(slot, static_cast<float>(pan));
    }
    return slot;
}

void CSoundLegacy::PrepareIfPreload()
{
    if (preload) LoadHardware();
}

int32_t CSoundLegacy::GetHardwareId()
{
    // A failed load leaves -1, so the next call tries again.
    if (slot == -1) LoadHardware();
    return slot;
}

int32_t CSoundLegacy::Discard()
{
    int32_t old = slot;
    // The sample reads the sound's own bytes: it is stopped and freed with them.
    if (slot >= 0) LegacySound_FreeSlot(slot);
    // The returned number is only informative, as its slot has already been freed.
    slot = -1;
    return old;
}

// ---- The resource table ------------------------------------------------------------------------

bool Sound_Init(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    ResourceNames_Touch();
    DebugConsole->Printf("Sound_Init()\n");
    Sound_Clear();
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    // Sized up front so a sound's index equals its position in the chunk; a zero offset leaves an
    // entry with no object and no name.
    s_sounds.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t entry = 0, nameOffset = 0;
        // The count word sits at the start and the offsets follow it: for i = 2 the offset is read
        // at + 12.
        image.U32(at + 4 + 4ull * i, &entry);
        if (entry == 0) continue;
        const char* name = nullptr;
        if (!image.U32(entry, &nameOffset) || !image.Name(nameOffset, &name))
        {
            GameData_Damaged("sound %u: its name lies outside the game data or is missing", i);
            return false;
        }
        auto* sound = new CSoundLegacy();
        const char* problem = "";
        if (!LoadFromChunk(sound, image, entry, &problem))
        {
            GameData_Damaged("sound %u (%s): %s", i, GameData_Printable(name).c_str(), problem);
            // The sound is not in the table yet, so it is deleted here. Entries filled before the
            // failure stay until Sound_Clear.
            delete sound;
            return false;
        }
        s_sounds[i].object = sound;
        s_sounds[i].name = name;
        s_sounds[i].named = true;
    }
    return true;
}

bool Wave_Init(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    DebugConsole->Printf("Wave_Init()\n");
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    for (size_t i = 0; i < s_sounds.size(); ++i)
    {
        CSoundLegacy* sound = s_sounds[i].object;
        // Sounds without an audio index keep a null waveData. Skipping negatives also makes the
        // unsigned comparison below valid.
        if (!sound || sound->audioIndex < 0) continue;
        if (static_cast<uint32_t>(sound->audioIndex) >= count)
        {
            GameData_Damaged("sound %zu (%s): its audio index %d is not below the count %u", i,
                             GameData_Printable(s_sounds[i].name.c_str()).c_str(), sound->audioIndex, count);
            return false;
        }
        uint32_t entry = 0, length = 0;
        image.U32(at + 4 + 4ull * static_cast<uint32_t>(sound->audioIndex), &entry);
        if (entry == 0)
        {
            sound->waveData = nullptr;
            continue;
        }
        // With entry 1000 and length 500, the count word is at 1000 and bytes 1004 to 1503 must
        // exist.
        if (!image.U32(entry, &length) || !image.Has(entry + 4ull, length))
        {
            GameData_Damaged("audio entry %d lies outside the game data", sound->audioIndex);
            return false;
        }
        // Points at the count word, not at the WAV image, because LegacySound_LoadSlotFromMemory
        // expects the count first. The game data must stay in memory while the sound uses it, and
        // several sounds may share one entry.
        sound->waveData = image.base + entry;
    }
    return true;
}

int32_t Sound_Add(const char* file, int32_t kind, bool preload)
{
    // Called by each function here that changes the table; a new one that alters names or objects
    // needs it too.
    ResourceNames_Touch();
    SoundEntry entry;
    entry.name = file ? file : "";
    entry.named = true;
    entry.object = new CSoundLegacy();
    s_sounds.push_back(entry);
    const auto index = static_cast<int32_t>(s_sounds.size() - 1);
    // A file that cannot be loaded leaves the slot holding its sound, unloaded.
    if (!s_sounds.back().object->LoadFromFile(file, kind, preload)) return -1;
    return index;
}

bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload)
{
    ResourceNames_Touch();
    if (!ValidIndex(index)) return false;
    SoundEntry& entry = s_sounds[static_cast<size_t>(index)];
    DeleteEntry(entry);
    entry.object = new CSoundLegacy();
    return entry.object->LoadFromFile(file, kind, preload);
}

bool Sound_Delete(int32_t index)
{
    ResourceNames_Touch();
    if (!ValidIndex(index) || !s_sounds[static_cast<size_t>(index)].object) return false;
    SoundEntry& entry = s_sounds[static_cast<size_t>(index)];
    DeleteEntry(entry);
    // The entry is emptied rather than erased, so the indices of later sounds do not shift.
    entry.name.clear();
    entry.named = false;
    return true;
}

CSoundLegacy* Sound_Data(int32_t index)
{
    return ValidIndex(index) ? s_sounds[static_cast<size_t>(index)].object : nullptr;
}

bool Sound_Exists(int32_t index)
{
    return Sound_Data(index) != nullptr;
}

int32_t Sound_Find(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < s_sounds.size(); ++i)
        if (s_sounds[i].named && s_sounds[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

const char* Sound_GetName(int32_t index)
{
    if (!ValidIndex(index) || !s_sounds[static_cast<size_t>(index)].named) return "<undefined>";
    // The pointer belongs to the table, so it lasts only until this entry is renamed or removed,
    // or the table grows.
    return s_sounds[static_cast<size_t>(index)].name.c_str();
}

int32_t Sound_Count()
{
    return static_cast<int32_t>(s_sounds.size());
}

void Sound_Clear()
{
    ResourceNames_Touch();
    for (SoundEntry& entry : s_sounds)
        DeleteEntry(entry);
    s_sounds.clear();
}

void Sound_FreeAll()
{
    Sound_Clear();
}

void Sound_PrepareAll()
{
    for (SoundEntry& entry : s_sounds)
        if (entry.object) entry.object->PrepareIfPreload();
}

// ---- Start-up, tick and quit -------------------------------------------------------------------

void LegacySound_Init()
{
    if (!g_SoundHardware) g_SoundHardware = new SoundHardware();
    g_SoundHardware->masterVolume = 1.0f;
    g_SoundHardware->Init();
    LegacySound_ClearSlots();
    // Receives the hardware pointer, so the hardware must exist and be initialised by this point.
    Audio_Init(g_SoundHardware);
}

bool LegacySound_Quit()
{
    if (!g_SoundHardware) return true;
    g_SoundHardware->Quit();
    // With audio off the hardware never started the sound system; its records still go.
    if (AudioOff) Audio_Shutdown();
    // The mixer layer is closed: the samples go, and every sound loads again on next use.
    for (SoundEntry& entry : s_sounds)
        if (entry.object) entry.object->slot = -1;
    SoundHardware_ResetState();
    delete g_SoundHardware;
    g_SoundHardware = nullptr;
    return true;
}

bool Sound_Prepare()
{
    // LegacySound_Quit nulls the pointer, so the first preparation after Sound_StopDevice starts
    // the hardware again.
    if (!g_SoundHardware) LegacySound_Init();
    Sound_PrepareAll();
    return true;
}

void Sound_StopDevice()
{
    LegacySound_Quit();
}

void SoundTick()
{
    if (g_SoundHardware) g_SoundHardware->Tick();
    Audio_Tick();
}

void Sound_StopAll()
{
    LegacySound_StopAll();
    if (Audio_IsActive()) Audio_StopAll();
}
