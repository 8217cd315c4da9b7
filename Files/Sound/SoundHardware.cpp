// SoundHardware: the legacy sound player, its slot table and music through media commands.
#include "Files/Sound/SoundHardware.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Stream.h"
#include "PondrelM.h"
#include "host/mci/mci.h"

SoundHardware* g_SoundHardware = nullptr;
LegacyMusicState LegacyMusic;

namespace
{
std::vector<LegacySoundSlot> s_slots;
std::string s_currentName;   // the file name of the sound being loaded (buffer names)
std::string s_slotMusicName; // the music name the slot functions last played
bool s_slotMusicSet = false;

constexpr uint32_t MCI_ANSWER_SIZE = 1024;

void CheckError()
{
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) DebugConsole->Printf("AL Error : %08x(%d)\n", error, error);
}

// Sends a media command; on an error prints the message with the command's error text
// (format takes the given argument first, when there is one, then the text).
bool SendCommand(const char* command, char* answer, uint32_t answerSize, const char* errorFormat,
                 const char* argument)
{
    uint32_t code = mci::SendString(command, answer, answerSize);
    if (code == 0) return true;
    char text[MCI_ANSWER_SIZE];
    mci::GetErrorString(code, text, sizeof text);
    if (argument)
        DebugConsole->Printf(errorFormat, argument, text);
    else
        DebugConsole->Printf(errorFormat, text);
    return false;
}

// Whether the name ends with the suffix, ignoring case.
bool EndsWith(const char* name, const char* suffix)
{
    if (!name) return false;
    size_t n = std::strlen(name), m = std::strlen(suffix);
    return n >= m && strcasecmp(name + n - m, suffix) == 0;
}

bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < static_cast<int32_t>(s_slots.size());
}

int32_t AllocSlot(int32_t kind)
{
    int32_t index = 0;
    while (index < static_cast<int32_t>(s_slots.size()) && s_slots[static_cast<size_t>(index)].inUse)
        ++index;
    if (index == static_cast<int32_t>(s_slots.size())) s_slots.emplace_back();
    LegacySoundSlot& slot = s_slots[static_cast<size_t>(index)];
    slot.inUse = true;
    slot.sample = nullptr;
    slot.kind = kind == 3 ? 1 : kind;
    return index;
}

// The frame rate fades are counted in: the game speed in game-speed mode, else the room's.
int32_t FadeFrameRate()
{
    int32_t fps = 30;
    if (g_CameraMode)
    {
        double speed = Timing_GetFPS();
        fps = speed >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(speed);
    }
    else if (CurrentRoom)
    {
        fps = CurrentRoom->speed;
    }
    return std::max(fps, 1);
}
} // namespace

// ---- SoundHardware -----------------------------------------------------------------------------

void SoundHardware::Init()
{
    if (AudioOff) return;
    alGetError();
    LegacyMusic.initialised = true;
    LegacyMusic.name[0] = '\0';
    TBOpenAL_Open();
    CheckError();
}

void SoundHardware::Quit()
{
    if (AudioOff || !LegacyMusic.initialised) return;
    Audio_Shutdown();
    TBOpenAL_Close();
    MCI_StopMP3();
    LegacyMusic.initialised = false;
}

SoundHardwareSample* SoundHardware::Load(const void* data, int64_t size)
{
    if (AudioOff) return nullptr;
    // No bytes are a WAV image that fails to load, reported as any other.
    ALuint buffer = WAV_LoadBuffer(data, size);
    if (buffer == 0)
    {
        DebugConsole->Printf("error on loading sfx\n");
        return nullptr;
    }
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        DebugConsole->Printf("AL error on load %08x(%d)\n", error, error);
        alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    auto* sample = new SoundHardwareSample();
    sample->buffer = buffer;
    alGenSources(SOUND_HARDWARE_SOURCES, sample->sources);
    CheckError();
    for (ALuint source : sample->sources)
    {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        CheckError();
    }
    if (!s_currentName.empty()) alBufferName(buffer, s_currentName.c_str());
    return sample;
}

void SoundHardware::Free(SoundHardwareSample* sample)
{
    if (!sample) return;
    if (TBOpenAL_IsOpen())
    {
        alDeleteSources(SOUND_HARDWARE_SOURCES, sample->sources);
        alDeleteBuffers(1, &sample->buffer);
        alGetError();
    }
    delete sample;
}

void SoundHardware::Play(SoundHardwareSample* sample, bool loop)
{
    if (AudioOff || !sample) return;
    ALuint source = sample->sources[sample->next];
    sample->next = sample->next == SOUND_HARDWARE_SOURCES - 1 ? 0 : sample->next + 1;
    alSourcef(source, AL_GAIN, sample->volume * masterVolume);
    CheckError();
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    CheckError();
    alSourcePlay(source);
    CheckError();
}

void SoundHardware::Stop(SoundHardwareSample* sample)
{
    if (AudioOff || !sample) return;
    for (ALuint source : sample->sources)
    {
        alSourceStop(source);
        CheckError();
    }
}

bool SoundHardware::Playing(SoundHardwareSample* sample)
{
    if (AudioOff || !sample) return false;
    bool playing = false;
    for (ALuint source : sample->sources)
    {
        const ALint state = TBOpenAL_SourceState(source);
        CheckError();
        if (state == AL_PLAYING) playing = true;
    }
    return playing;
}

void SoundHardware::PlayMP3(const char* name, bool loop)
{
    if (AudioOff || !name) return;
    if (LegacyMusic.name[0]) StopMusic();
    std::snprintf(LegacyMusic.name, sizeof LegacyMusic.name, "%s", name);
    // The kept name may be cut; the file opened is the one named, whatever its length.
    MCI_PlayMP3File(name, loop);
}

void SoundHardware::PlayMIDI(const char* name, bool loop)
{
    if (AudioOff || !name) return;
    if (LegacyMusic.name[0]) StopMusic();
    // The extension after the last dot becomes "mp3" (".mid" and ".midi" alike).
    std::string copy(name, strnlen(name, sizeof LegacyMusic.name - 1));
    size_t dot = copy.find_last_of('.');
    size_t slash = copy.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = copy.size();
    copy.replace(dot, std::string::npos, ".mp3");
    std::snprintf(LegacyMusic.name, sizeof LegacyMusic.name, "%s", copy.c_str());
    MCI_PlayMP3File(LegacyMusic.name, loop);
}

bool SoundHardware::PlayingMP3()
{
    if (AudioOff) return false;
    char command[64];
    std::snprintf(command, sizeof command, "status MediaFile%d mode", LegacyMusic.alias);
    char answer[MCI_ANSWER_SIZE];
    if (!SendCommand(command, answer, sizeof answer, "error getting mp3 status - %s\n", nullptr))
        return false;
    return strcasecmp(answer, "playing") == 0;
}

void SoundHardware::StopMusic()
{
    if (AudioOff) return;
    LegacyMusic.name[0] = '\0';
    MCI_StopMP3();
}

void SoundHardware::SetMasterVolume(float volume)
{
    masterVolume = volume;
}

void SoundHardware::SetVolume(SoundHardwareSample* sample, float volume, int32_t ms)
{
    if (AudioOff) return;
    int32_t frameMs = std::max(1, 1000 / FadeFrameRate());
    int32_t steps = std::max(1, ms / frameMs);
    if (!sample)
    {
        LegacyMusic.fadeStepsLeft = steps;
        LegacyMusic.fadeStep = (volume - LegacyMusic.volume) / static_cast<float>(steps);
        return;
    }
    sample->fadeStepsLeft = steps;
    sample->fadeStep = (volume - sample->volume) / static_cast<float>(steps);
}

void SoundHardware::Tick()
{
    if (AudioOff) return;
    Audio_CheckError("SoundHardware::Tick");
    for (LegacySoundSlot& slot : s_slots)
    {
        SoundHardwareSample* sample = slot.sample;
        if (!slot.inUse || !sample || sample->fadeStepsLeft <= 0) continue;
        sample->volume = std::clamp(sample->volume + sample->fadeStep, 0.0f, 1.0f);
        --sample->fadeStepsLeft;
        for (ALuint source : sample->sources)
        {
            if (TBOpenAL_SourceState(source) == AL_PLAYING) alSourcef(source, AL_GAIN, masterVolume * sample->volume);
            CheckError();
        }
    }
    if (LegacyMusic.fadeStepsLeft >= 1)
    {
        --LegacyMusic.fadeStepsLeft;
        LegacyMusic.volume += LegacyMusic.fadeStep;
        MCI_SetMP3Volume(LegacyMusic.volume);
    }
}

// ---- Slots -------------------------------------------------------------------------------------

int32_t LegacySound_SlotCount()
{
    return static_cast<int32_t>(s_slots.size());
}

const LegacySoundSlot* LegacySound_GetSlot(int32_t slot)
{
    return ValidSlot(slot) ? &s_slots[static_cast<size_t>(slot)] : nullptr;
}

void LegacySound_SetCurrentName(const char* name)
{
    s_currentName = name ? name : "";
}

int32_t LegacySound_LoadSlotFromMemory(const uint8_t* data, int32_t kind)
{
    if (AudioOff) return -1;
    int32_t index = AllocSlot(kind);
    LegacySoundSlot& slot = s_slots[static_cast<size_t>(index)];
    if (slot.kind != 1 && data && g_SoundHardware)
    {
        uint32_t size = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                        (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
        slot.sample = g_SoundHardware->Load(data + 4, size);
    }
    return index;
}

int32_t LegacySound_LoadSlotFromStream(CStream* stream, int32_t kind)
{
    if (AudioOff) return -1;
    int32_t index = AllocSlot(kind);
    if (stream && g_SoundHardware)
        s_slots[static_cast<size_t>(index)].sample =
            g_SoundHardware->Load(stream->GetBuffer(), stream->GetSize());
    return index;
}

void LegacySound_FreeSlot(int32_t slot)
{
    if (!ValidSlot(slot)) return;
    LegacySoundSlot& s = s_slots[static_cast<size_t>(slot)];
    if (g_SoundHardware && TBOpenAL_IsOpen())
    {
        g_SoundHardware->Stop(s.sample);
        g_SoundHardware->Free(s.sample);
    }
    else
    {
        delete s.sample;
    }
    s = LegacySoundSlot();
}

void LegacySound_ClearSlots()
{
    for (int32_t i = 0; i < static_cast<int32_t>(s_slots.size()); ++i)
        LegacySound_FreeSlot(i);
    s_slots.clear();
}

void LegacySound_Play(const char* name, int32_t slot, bool loop)
{
    if (AudioOff || !g_SoundHardware) return;
    if (EndsWith(name, ".mp3"))
    {
        s_slotMusicName = name;
        s_slotMusicSet = true;
        g_SoundHardware->PlayMP3(name, loop);
    }
    else if (EndsWith(name, ".mid") || EndsWith(name, ".midi"))
    {
        s_slotMusicName = name;
        s_slotMusicSet = true;
        g_SoundHardware->PlayMIDI(name, loop);
    }
    else if (ValidSlot(slot))
    {
        g_SoundHardware->Play(s_slots[static_cast<size_t>(slot)].sample, loop);
    }
}

void LegacySound_Stop(const char* name, int32_t slot)
{
    if (AudioOff || !g_SoundHardware) return;
    if (s_slotMusicSet && name && s_slotMusicName == name)
    {
        g_SoundHardware->StopMusic();
        s_slotMusicSet = false;
        s_slotMusicName.clear();
    }
    else if (ValidSlot(slot))
    {
        g_SoundHardware->Stop(s_slots[static_cast<size_t>(slot)].sample);
    }
}

bool LegacySound_IsPlaying(const char* name, int32_t slot)
{
    if (AudioOff || !g_SoundHardware) return false;
    if (s_slotMusicSet && name && s_slotMusicName == name) return g_SoundHardware->PlayingMP3();
    if (!ValidSlot(slot)) return false;
    return g_SoundHardware->Playing(s_slots[static_cast<size_t>(slot)].sample);
}

void LegacySound_SetVolume(int32_t slot, float volume, int32_t ms)
{
    if (AudioOff || !g_SoundHardware || !ValidSlot(slot)) return;
    const LegacySoundSlot& s = s_slots[static_cast<size_t>(slot)];
    if (s.kind == 1)
        g_SoundHardware->SetVolume(nullptr, volume, ms);
    else if (s.sample)
        g_SoundHardware->SetVolume(s.sample, volume, ms);
}

void LegacySound_StopAll()
{
    if (AudioOff || !g_SoundHardware) return;
    for (LegacySoundSlot& slot : s_slots)
        g_SoundHardware->Stop(slot.sample);
    g_SoundHardware->StopMusic();
}

void LegacySound_SetMasterVolume(float volume)
{
    if (g_SoundHardware) g_SoundHardware->SetMasterVolume(volume);
}

void LegacySound_SetEffects(int32_t, int32_t) {}
void LegacySound_SetPan(int32_t, float) {}
void LegacySound_SetSearchDirectory(const char*) {}

// ---- Music through media commands --------------------------------------------------------------

void MCI_PlayMP3File(const char* name, bool loop)
{
    if (!name) return;
    std::string path =
        (name[0] == '\\' || name[0] == '/') ? std::string(name) : GetGameFileDirectory() + name;
    LegacyMusic.alias += 1;
    const int alias = LegacyMusic.alias;
    char answer[MCI_ANSWER_SIZE];
    // A quote in the name would end the quoted path and let the rest be read as command words.
    if (path.find('"') != std::string::npos)
    {
        DebugConsole->Printf("error opening mp3 file %s - %s\n", name, "the file name holds a quote");
        return;
    }
    // Every command is sent in turn, each refusal reported on its own: a device that cannot take
    // one of the settings still plays the file.
    std::string command = "open \"" + path + "\" type mpegvideo alias MediaFile" + std::to_string(alias);
    SendCommand(command.c_str(), answer, sizeof answer, "error opening mp3 file %s - %s\n", name);
    command = "set MediaFile" + std::to_string(alias) + " time format milliseconds";
    SendCommand(command.c_str(), answer, sizeof answer, "error opening set file time format for %s - %s\n",
                name);
    command = "set MediaFile" + std::to_string(alias) + " seek exactly on";
    SendCommand(command.c_str(), answer, sizeof answer, "error opening set file seek exactly for %s - %s\n",
                name);
    command = "play MediaFile" + std::to_string(alias) + (loop ? " repeat" : "");
    SendCommand(command.c_str(), answer, sizeof answer, "error playing file for %s - %s\n", name);
    MCI_SetMP3Volume(LegacyMusic.volume);
}

void MCI_SetMP3Volume(float volume)
{
    if (LegacyMusic.alias == 0) return;
    // Thousandths, truncated; a volume past the integer range asks for the nearest end of it.
    const float scaled = volume * 1000.0f;
    const int level = !(scaled == scaled)        ? 0
                      : scaled >= 2147483648.0f  ? 2147483647
                      : scaled <= -2147483648.0f ? -2147483647 - 1
                                                 : static_cast<int>(scaled);
    char command[96];
    std::snprintf(command, sizeof command, "setaudio MediaFile%d volume to %d", LegacyMusic.alias, level);
    char answer[MCI_ANSWER_SIZE];
    uint32_t code = mci::SendString(command, answer, sizeof answer);
    if (code == 0) return;
    char text[MCI_ANSWER_SIZE];
    mci::GetErrorString(code, text, sizeof text);
    DebugConsole->Printf("error setting mp3 volume to %g(%d) - %s\n", static_cast<double>(volume), level,
                         text);
}

bool MCI_MP3IsPlaying()
{
    char command[64];
    std::snprintf(command, sizeof command, "status MediaFile%d mode", LegacyMusic.alias);
    char answer[MCI_ANSWER_SIZE];
    if (!SendCommand(command, answer, sizeof answer, "error getting mp3 status - %s\n", nullptr))
        return false;
    return strcasecmp(answer, "playing") == 0 || strcasecmp(answer, "paused") == 0;
}

void MCI_StopMP3()
{
    if (LegacyMusic.alias == 0 || !MCI_MP3IsPlaying()) return;
    const int alias = LegacyMusic.alias;
    char command[64];
    char answer[MCI_ANSWER_SIZE];
    std::snprintf(command, sizeof command, "seek MediaFile%d to start", alias);
    SendCommand(command, answer, sizeof answer, "error stopping mp3 file seeking - %s\n", nullptr);
    std::snprintf(command, sizeof command, "stop MediaFile%d", alias);
    SendCommand(command, answer, sizeof answer, "error stopping mp3 - %s\n", nullptr);
    std::snprintf(command, sizeof command, "close MediaFile%d", alias);
    SendCommand(command, answer, sizeof answer, "error closing mp3 - %s\n", nullptr);
    LegacyMusic.alias = 0;
}

void SoundHardware_ResetState()
{
    LegacySound_ClearSlots();
    LegacyMusic = LegacyMusicState();
    s_currentName.clear();
    s_slotMusicName.clear();
    s_slotMusicSet = false;
}
