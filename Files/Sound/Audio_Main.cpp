// Audio_Main: sound tables, voices, playback and the per-frame audio service.
#include "Files/Sound/Audio_Main.h"

#include "Files/Base/Common.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/TBOpenAL/ALu.h"
#include "Files/Support/Support_Console.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Chosen at start-up and cleared by Audio_Init when audio is off; Audio_IsActive needs it set.
bool NewAudioOption = false;

// Four tables of sound records share one id space: Audio_GetSound picks the table by the id's
// range and subtracts that range's base to get the slot. Asset ids are plain indexes.
cARRAY_CLASS<CSound*> g_AudioAssets;
cARRAY_CLASS<char*> g_AudioAssetNames;
cARRAY_CLASS<CSound*> g_AudioBufferSounds;
cARRAY_CLASS<CSound*> g_AudioQueues;
cARRAY_CLASS<CSound*> g_AudioStreams;
// Voices are added at the end and reused in place. Slot i owns source i, so the table must be
// emptied whenever the sources are replaced.
cARRAY_CLASS<CAudioVoice*> g_AudioVoices;
ALuint* g_AudioSources = nullptr;
int32_t g_AudioSourceCount = 128;
int32_t g_AudioVoiceLimit = 127;
// Grows by one with each play, so the id of an earlier play does not match a voice that has since
// been reused.
int32_t g_AudioNextVoiceId = AUDIO_VOICE_BASE + 1;
int32_t g_AudioDefaultListenerMask = 1;
int32_t g_AudioFalloffModel = 0;
// Time of the latest tick, in the microseconds of Timing_Time.
int64_t g_AudioNow = 0;

namespace
{
constexpr float PLAIN_MAX_DISTANCE = 100000.0f;
// Lower than ordinary priorities, so a voice that is fading out in a soft stop is the first to be
// taken when Audio_AllocVoice has to steal one.
constexpr float SOFT_STOP_PRIORITY = -1e9f;

ALuint SourceOf(const CAudioVoice* voice) { return Audio_VoiceSource(voice); }

ALint SourceState(const CAudioVoice* voice) { return TBOpenAL_SourceState(SourceOf(voice)); }

void DetachEmitter(CAudioVoice* voice)
{
    if (voice->emitter) voice->emitter->RemoveVoice(voice);
}

// Every voice of a sound id, or the one voice of a voice id.
template <typename Fn>
void ForVoicesOf(int32_t id, Fn fn)
{
    // Ids from the voice base upwards name a single play; lower ones name a sound, which may have
    // several voices.
    if (id >= AUDIO_VOICE_BASE)
    {
        if (CAudioVoice* voice = Audio_FindVoiceById(id)) fn(voice);
        return;
    }
    // Inactive voices that last played this sound match as well, so `fn` has to test for activity
    // itself, as PauseVoice and ResumeVoice do.
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        if (CAudioVoice* voice = g_AudioVoices.elements[i]; voice && voice->soundId == id) fn(voice);
}

// Linear fade of a gain in time; ends at the target once the end has passed. A gain may be
// infinite (a script's gain past the float range): the fade runs from or to the largest float
// instead, so that it never takes infinity less infinity (or 0 times infinity), whose NaN gain
// would silence what it mixes. Only an end of 0 means no fade: a negative time given early in
// the run puts the end before the clock's zero, and that fade is over at the next tick.
void AdvanceFade(float* gain, float start, float target, int64_t startTime, int64_t* endTime, int64_t now)
{
    // An end time of 0 is the mark for "no fade", and the gain is left as it is.
    if (*endTime == 0) return;
    if (now > *endTime)
    {
        *gain = target;
        *endTime = 0;
        return;
    }
    const double span = static_cast<double>(*endTime - startTime);
    // With a start at 1,000,000, an end at 3,000,000 and now at 1,500,000, t is 0.25, so a fade
    // from 0 to 1 stands at 0.25. A span of 0 goes straight to t = 1 and avoids a division by
    // zero.
    const double t = span > 0 ? static_cast<double>(now - startTime) / span : 1.0;
    const double from = std::min(start, FLT_MAX);
    const double to = std::min(target, FLT_MAX);
    *gain = static_cast<float>(from + (to - from) * t);
}

// The gain a voice's source gets: voice gain x sound gain x emitter gain.
float VoiceOutputGain(const CAudioVoice* voice)
{
    // A voice whose sound can no longer be found counts its sound gain as 1.
    float soundGain = 1.0f;
    if (Audio_IsActive())
        if (CSound* sound = Audio_GetSound(voice->soundId)) soundGain = sound->gain;
    // Example: a voice at 0.5 with a sound at 0.8 gives 0.4, and an emitter at 0.5 brings that
    // down to 0.2.
    float g = voice->gain * soundGain;
    if (voice->emitter) g *= voice->emitter->gain;
    return g;
}

void SendVoiceGain(CAudioVoice* voice)
{
    if (voice->sourceIndex >= 0) alSourcef(SourceOf(voice), AL_GAIN, VoiceOutputGain(voice));
}

bool GroupLoaded(const CSound* sound) { return AudioGroups_IsLoaded(sound->group); }

} // namespace

// A soft stop the voice may still be counting down ends: a streamed voice taken by priority
// keeps its count through the hard stop, and a free voice that last played a queue can be
// given one by a stop; the count would hide the new play from the look-ups by id and hard-stop
// it when it came round.
void Audio_InitVoiceForPlay(CAudioVoice* voice, int32_t soundId, int32_t loops, double priority)
{
    voice->stopCountdown = 0;
    // Each play gets a fresh id, even in a reused voice. A script still holding the old id then
    // finds nothing, instead of controlling somebody else's sound.
    voice->voiceId = g_AudioNextVoiceId++;
    voice->soundId = soundId;
    voice->looping = loops > 0 ? 1 : 0;
    voice->priority = static_cast<float>(priority);
    // The gain starts at 1 and any fade left from the last play is dropped, since a soft stop
    // leaves the gain at 0.
    voice->gain = 1.0f;
    voice->fadeEndTime = 0;
    voice->fadeStartTime = 0;
}

CSound::~CSound() { Release(); }

// Frees the mixer buffer if there is one. Voices must have let go of it first, because a buffer
// still attached to a source cannot be deleted.
void CSound::Release()
{
    if (mixerBuffer > 0 && alIsBuffer(static_cast<ALuint>(mixerBuffer)))
    {
        const ALuint name = static_cast<ALuint>(mixerBuffer);
        alDeleteBuffers(1, &name);
    }
    // A released buffer is marked -1, so a second release does nothing and Audio_StartVoice, which
    // wants a value above 0, will not use it. A sound that had no buffer keeps its value.
    if (mixerBuffer > 0) mixerBuffer = -1;
}

bool Audio_IsActive() { return !AudioOff && NewAudioOption; }

// Gives 0 for a null voice, before the sources are made or after they are deleted, and for an
// index outside the array, so callers need no checks of their own before asking.
ALuint Audio_VoiceSource(const CAudioVoice* voice)
{
    if (!voice || !g_AudioSources || voice->sourceIndex < 0 || voice->sourceIndex >= g_AudioSourceCount) return 0;
    return g_AudioSources[voice->sourceIndex];
}

bool Audio_IsQueueId(int32_t id) { return id >= AUDIO_QUEUE_BASE && id <= 299999; }
bool Audio_IsStreamId(int32_t id) { return id >= AUDIO_STREAM_BASE && id < AUDIO_VOICE_BASE; }

// Finds the record for an asset, buffer sound, queue or stream id. An id outside the tables gives
// null, and so does a slot without a record, so each caller has to test the result.
CSound* Audio_GetSound(int32_t id)
{
    if (id >= 0 && id < g_AudioAssets.length) return g_AudioAssets.elements[id];
    if (id >= AUDIO_BUFFER_SOUND_BASE && id - AUDIO_BUFFER_SOUND_BASE < g_AudioBufferSounds.length)
        return g_AudioBufferSounds.elements[id - AUDIO_BUFFER_SOUND_BASE];
    if (Audio_IsQueueId(id) && id - AUDIO_QUEUE_BASE < g_AudioQueues.length)
        return g_AudioQueues.elements[id - AUDIO_QUEUE_BASE];
    if (Audio_IsStreamId(id) && id - AUDIO_STREAM_BASE < g_AudioStreams.length)
    {
        CSound* stream = g_AudioStreams.elements[id - AUDIO_STREAM_BASE];
        // A stream marked as destroyed counts as gone although its record is still in the table,
        // so it cannot be started again while a voice may still be using it.
        return stream && !stream->destroyed ? stream : nullptr;
    }
    return nullptr;
}

CAudioVoice* Audio_FindVoiceById(int32_t voiceId)
{
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        // A voice in a soft stop is already finished as far as scripts are concerned, so its id no
        // longer finds it during the countdown.
        if (voice && voice->active && voice->stopCountdown == 0 && voice->voiceId == voiceId) return voice;
    }
    return nullptr;
}

// Unlike the look-up by voice id, this one also accepts an inactive voice: a queue can hold a
// voice before it has been started.
CAudioVoice* Audio_FindQueueVoice(int32_t soundId)
{
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        if (voice && voice->stopCountdown == 0 && voice->soundId == soundId) return voice;
    }
    return nullptr;
}

// Finds a voice for a new sound in this order: the voice a queue already has, a free or finished
// voice, a new voice while the limit allows, and last a voice of lower priority. Null means that
// none could be had. The caller must run Audio_InitVoiceForPlay on the result, which still carries
// the data of its last play.
CAudioVoice* Audio_AllocVoice(int32_t soundId, double priority)
{
    CSound* sound = Audio_GetSound(soundId);
    const bool decodedOnPlay = sound && sound->DecodedOnPlay();
    if (sound && sound->isQueue)
        if (CAudioVoice* voice = Audio_FindQueueVoice(soundId)) return voice;

    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        if (Audio_IsQueueId(voice->soundId))
        {
            ALint queued = 0;
            alGetSourcei(SourceOf(voice), AL_BUFFERS_QUEUED, &queued);
            // Buffers still queued belong to that queue even when its voice is not active, so the
            // voice is not given to another sound.
            if (queued > 0) continue;
        }
        if (!voice->active)
        {
            // A voice let go by the emitter pass keeps its last sound's buffer on its stopped
            // source; a queue plays the list of buffers queued on it, in front of which that
            // buffer would play and end the queue.
            if (sound && sound->isQueue) alSourcei(SourceOf(voice), AL_BUFFER, 0);
            return voice;
        }
        if (!voice->streamedVoice)
        {
            const ALint state = SourceState(voice);
            // A plain voice is not told when its sound ends; the stopped source shows it here, and
            // the voice is released and reused on the spot. A paused source is neither state and
            // keeps its voice.
            if (state == AL_STOPPED || state == AL_INITIAL)
            {
                Audio_ReleaseVoice(voice);
                return voice;
            }
            continue;
        }
        // A stopped streamed voice may still be held by the streaming layer, so it goes only to
        // another sound which that layer will play, and not while a soft stop is counting down.
        if (voice->stopped && decodedOnPlay && voice->stopCountdown == 0)
        {
            DetachEmitter(voice);
            return voice;
        }
    }

    if (g_AudioVoices.length < g_AudioVoiceLimit)
    {
        const int32_t index = g_AudioVoices.length;
        if (!g_AudioVoices.SetLength(index + 1)) return nullptr;
        CAudioVoice* voice = new CAudioVoice();
        // The new slot's index doubles as its source index, which pairs each voice with one source
        // for as long as the table lives.
        voice->sourceIndex = index;
        voice->listenerMask = g_AudioDefaultListenerMask;
        g_AudioVoices.elements[index] = voice;
        return voice;
    }

    // Steal the lowest priority below the new one; ties keep the earlier voice.
    float threshold = static_cast<float>(priority);
    CAudioVoice* candidate = nullptr;
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        // The comparison is strict and the threshold drops with each find. With a new priority of
        // 10 and voices at 5, 2 and 2, the second voice is chosen; with a new priority of 2, none
        // is, and the play is refused. Streamed voices are open only to sounds decoded on play.
        if (voice->priority < threshold && (!voice->streamedVoice || decodedOnPlay))
        {
            candidate = voice;
            threshold = voice->priority;
        }
    }
    if (!candidate) return nullptr;
    // A hard stop, because the source is needed for the new sound at once and cannot wait for a
    // countdown.
    Audio_StopVoice(candidate, true);
    // A streamed voice's hard stop leaves it to the streaming layer without releasing it: it
    // leaves its emitter here, or its next sound would follow that emitter's gain and place.
    DetachEmitter(candidate);
    return candidate;
}

// The checks shared by both ways of playing. When it returns null, `refused` holds the value the
// caller should return: 0 for an unknown sound, and the caller's own choice for a group that is
// not loaded.
CSound* Audio_SoundForPlay(int32_t soundId, int32_t groupNotLoaded, int32_t* refused)
{
    CSound* sound = Audio_GetSound(soundId);
    if (!sound)
    {
        DebugConsole->Printf("Error: no sound exists for soundid %d\n", soundId);
        *refused = 0;
        return nullptr;
    }
    if (!GroupLoaded(sound))
    {
        DebugConsole->Printf("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        *refused = groupNotLoaded;
        return nullptr;
    }
    return sound;
}

// The path is looked up on the first play and then kept. When the file is missing the path stays
// empty, so the next play tries again.
void Audio_FindStreamPath(CSound* sound)
{
    if (!sound->streamPath.empty()) return;
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToBundle(path, sizeof path, sound->fileName.c_str());
    if (path[0] && LoadSave_BundleFileExists(sound->fileName.c_str())) sound->streamPath = path;
}

int32_t Audio_PlaySound(int32_t soundId, double priority, int32_t loops)
{
    if (!Audio_IsActive()) return -1;
    int32_t refused = 0;
    CSound* sound = Audio_SoundForPlay(soundId, -1, &refused);
    if (!sound) return refused;
    CAudioVoice* voice = Audio_AllocVoice(soundId, priority);
    if (!voice) return -1;
    // A queue keeps one voice, so a second play while it is sounding is refused. This comes before
    // Audio_InitVoiceForPlay, which would otherwise give the playing voice a new id.
    if (Audio_IsQueueId(soundId) && SourceState(voice) == AL_PLAYING) return -1;

    // Reading the error also clears it, so the check after the start reports only what this play
    // caused.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error before playing sample %d\n", error);
    Audio_InitVoiceForPlay(voice, soundId, loops, priority);
    voice->listenerMask = g_AudioDefaultListenerMask;

    const ALuint source = SourceOf(voice);
    alSourcef(source, AL_MAX_DISTANCE, PLAIN_MAX_DISTANCE);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    // A position of 0, 0, 0 relative to the listener puts the sound at the listener itself, so
    // neither distance nor direction changes it. It also replaces the place left by an earlier
    // positioned play on the same source.
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    Audio_StartVoice(sound, voice);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error playing simple sound %d\n", error);
    return voice->voiceId;
}

// Plays a sound at a place in the world with its own distance falloff. It runs the same steps as
// the plain play, but returns 0 instead of -1 when the sound's group is not loaded.
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double falloffReference,
                          double falloffMaximum, double falloffFactor, int32_t loops, double priority)
{
    if (!Audio_IsActive()) return -1;
    int32_t refused = 0;
    CSound* sound = Audio_SoundForPlay(soundId, 0, &refused);
    if (!sound) return refused;
    CAudioVoice* voice = Audio_AllocVoice(soundId, priority);
    if (!voice) return -1;
    Audio_InitVoiceForPlay(voice, soundId, loops, priority);

    if (alGetError() != AL_NO_ERROR) DebugConsole->Printf("Error prior to playing sample\n");
    const ALuint source = SourceOf(voice);
    // A reused source may still be relative to the listener from a plain play, which would make
    // the coordinates below mean an offset from the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    if (alGetError() != AL_NO_ERROR) DebugConsole->Printf("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, static_cast<float>(falloffMaximum));
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
    if (alGetError() != AL_NO_ERROR) DebugConsole->Printf("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<float>(falloffReference));
    alSourcef(source, AL_ROLLOFF_FACTOR, static_cast<float>(falloffFactor));
    alSource3f(source, AL_POSITION, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    if (alGetError() != AL_NO_ERROR) DebugConsole->Printf("Error updating sample position\n");
    Audio_StartVoice(sound, voice);
    return voice->voiceId;
}

// Starts the sound in one of three ways: a queue plays the buffers already on its source, a sound
// decoded on play goes to the streaming layer, and any other needs a mixer buffer. The voice
// becomes active only if one of them worked, so a failed start leaves it free for the next
// request.
bool Audio_StartVoice(CSound* sound, CAudioVoice* voice)
{
    const ALuint source = SourceOf(voice);
    bool started = false;
    if (sound->isQueue)
    {
        // No buffer is set here: assigning one would replace the list queued on the source.
        alSourcePlay(source);
        started = true;
    }
    else if (sound->DecodedOnPlay())
    {
        // The path must be known before the streaming layer is handed the sound.
        if (sound->streamed) Audio_FindStreamPath(sound);
        started = g_OggAudio.PlaySound(voice->sourceIndex, sound, voice->looping != 0, sound->startOffset,
                                       voice->listenerMask, -1) != -1;
    }
    else if (sound->mixerBuffer > 0)
    {
        alSourcei(source, AL_BUFFER, sound->mixerBuffer);
        alBufferName(static_cast<ALuint>(sound->mixerBuffer), sound->fileName.c_str());
        if (alGetError() != AL_NO_ERROR) DebugConsole->Printf("Error setting sample buffer\n");
        // Looping is written on each play, so a reused source does not keep the setting of its
        // last sound.
        alSourcei(source, AL_LOOPING, voice->looping);
        TBOpenAL_PlayWithMask(source, voice->listenerMask);
        // The offset goes in after the play: starting a source puts it back at its beginning.
        if (sound->startOffset > 0)
        {
            alSourcef(source, AL_SEC_OFFSET, sound->startOffset);
            Audio_CheckError("set track position offset failed");
        }
        started = true;
    }
    if (started)
    {
        voice->stopped = 0;
        // Remembered on the voice because the sound record can go first; Audio_StopVoice then
        // still knows which layer the voice belongs to.
        voice->streamedVoice = sound->DecodedOnPlay() ? 1 : 0;
        voice->active = 1;
    }
    else
        DetachEmitter(voice);
    return started;
}

// Stops a voice softly or at once. A soft stop silences it now and leaves the real stop to
// Audio_Tick; an immediate one ends the source here or hands the voice to the streaming layer.
void Audio_StopVoice(CAudioVoice* voice, bool immediate)
{
    // A queue's voice is let through even when inactive, since it may hold queued buffers without
    // having been started.
    if (!voice || (!voice->active && !Audio_IsQueueId(voice->soundId))) return;
    if (!immediate)
    {
        // A second soft stop must not restart the countdown, or repeated calls could keep the
        // voice from ever ending.
        if (voice->stopCountdown != 0) return;
        // Audio_Tick raises this to 2 on its next run and to 3 on the one after, where the hard
        // stop happens.
        voice->stopCountdown = 1;
        voice->gain = 0.0f;
        voice->priority = SOFT_STOP_PRIORITY;
        alSourcef(SourceOf(voice), AL_GAIN, 0.0f);
        return;
    }
    voice->stopped = 1;
    CSound* sound = Audio_GetSound(voice->soundId);
    // A voice that started on the streaming layer stays with it even when its stream record
    // has gone: the layer frees the voice once its channel ends.
    if ((sound && sound->DecodedOnPlay()) || (!sound && voice->streamedVoice))
    {
        // The voice is not released here and stays active, because the streaming layer is still
        // working with its source.
        g_OggAudio.StopVoice(voice->sourceIndex);
        return;
    }
    alSourceStop(SourceOf(voice));
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error stopping sound %d error code %d\n", voice->soundId, error);
    Audio_ReleaseVoice(voice);
}

// Makes a plain voice free again. The sound id is kept on purpose: Audio_UnbindFreeVoices and the
// check for leftover queue buffers in Audio_AllocVoice still read it.
void Audio_ReleaseVoice(CAudioVoice* voice)
{
    if (!voice) return;
    voice->active = 0;
    voice->stopCountdown = 0;
    voice->stopped = 0;
    DetachEmitter(voice);
    // Queued buffers are dealt with before the source's buffer is cleared, while they can still be
    // told apart as belonging to this sound.
    Audio_UnqueueProcessed(voice, voice->soundId, true);
    alSourcei(SourceOf(voice), AL_BUFFER, 0);
}

void Audio_UnbindFreeVoices(const CSound* sound)
{
    // A voice that ended on an emitter is let go without its source being touched: the
    // stopped source still holds the buffer, and the mixer refuses to delete a held buffer.
    if (!sound || sound->mixerBuffer <= 0) return;
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        // Only inactive voices are unbound here; an active one has to be stopped by the caller
        // before the buffer is deleted.
        if (voice && !voice->active && Audio_GetSound(voice->soundId) == sound)
            alSourcei(SourceOf(voice), AL_BUFFER, 0);
    }
}

void Audio_StopSound(int32_t id)
{
    if (!Audio_IsActive()) return;
    if (id >= AUDIO_VOICE_BASE)
    {
        // The look-up gives null for an id that has ended, and Audio_StopVoice accepts that.
        Audio_StopVoice(Audio_FindVoiceById(id), false);
        return;
    }
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        // A streamed voice that was stopped hard but is still waiting for its layer is skipped, so
        // it does not start a countdown as well.
        if (voice->soundId == id && !voice->stopped) Audio_StopVoice(voice, false);
    }
}

void Audio_StopAll()
{
    if (!Audio_IsActive()) return;
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        Audio_StopVoice(g_AudioVoices.elements[i], false);
}

namespace
{
void PauseVoice(CAudioVoice* voice)
{
    if (!voice->active) return;
    CSound* sound = Audio_GetSound(voice->soundId);
    // Sounds decoded on play are paused through the streaming layer, since their source may not
    // have been started by its worker yet.
    if (sound && sound->DecodedOnPlay())
    {
        g_OggAudio.PauseVoice(voice->sourceIndex);
        return;
    }
    // Only a playing source is paused; one that has ended keeps its stopped state, which
    // Audio_AllocVoice looks for.
    if (SourceState(voice) != AL_PLAYING) return;
    alSourcePause(SourceOf(voice));
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error pausing sound %d error code %d\n", voice->soundId, error);
}

void ResumeVoice(CAudioVoice* voice)
{
    if (!voice->active) return;
    CSound* sound = Audio_GetSound(voice->soundId);
    if (sound && sound->DecodedOnPlay())
    {
        g_OggAudio.ResumeVoice(voice->sourceIndex);
        return;
    }
    // Playing a source that is not paused would start it again from the beginning, so only a
    // paused one is resumed.
    if (SourceState(voice) != AL_PAUSED) return;
    TBOpenAL_PlayWithMask(SourceOf(voice), voice->listenerMask);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error resuming sound %d error code %d\n", voice->soundId, error);
}
} // namespace

void Audio_PauseSound(int32_t id)
{
    if (Audio_IsActive()) ForVoicesOf(id, PauseVoice);
}

void Audio_PauseAll()
{
    if (!Audio_IsActive()) return;
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        PauseVoice(g_AudioVoices.elements[i]);
}

void Audio_ResumeSound(int32_t id)
{
    if (Audio_IsActive()) ForVoicesOf(id, ResumeVoice);
}

void Audio_ResumeAll()
{
    if (!Audio_IsActive()) return;
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        ResumeVoice(g_AudioVoices.elements[i]);
}

// True from the start of a play to its end, pauses included. A voice whose sound has gone does not
// count as playing.
bool Audio_VoicePlays(CAudioVoice* voice)
{
    if (!voice || !voice->active) return false;
    CSound* sound = Audio_GetSound(voice->soundId);
    if (!sound) return false;
    // The source's state says little for these: it may not have started yet, or may have run dry
    // between two buffers. Being active is enough.
    if (sound->DecodedOnPlay()) return true;
    const ALint state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

namespace
{
// Paused, or a streamed voice whose pause waits for the worker to start its source.
bool VoicePaused(CAudioVoice* voice)
{
    if (!voice || !voice->active) return false;
    if (SourceState(voice) == AL_PAUSED) return true;
    return voice->streamedVoice && !voice->stopped && g_OggAudio.IsPausePending(voice->sourceIndex);
}
} // namespace

bool Audio_IsPlaying(int32_t id)
{
    if (!Audio_IsActive()) return false;
    if (id >= AUDIO_VOICE_BASE) return Audio_VoicePlays(Audio_FindVoiceById(id));
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        // One voice that still plays is enough. Voices in a soft stop do not count, so the answer
        // is false right after a stop, before the countdown has ended.
        if (voice->soundId == id && voice->stopCountdown == 0 && Audio_VoicePlays(voice)) return true;
    }
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (!Audio_IsActive()) return false;
    if (id >= AUDIO_VOICE_BASE) return VoicePaused(Audio_FindVoiceById(id));
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        if (voice->soundId == id && VoicePaused(voice)) return true;
    }
    return false;
}

bool Audio_Exists(int32_t id)
{
    if (AudioOff) return false;
    if (id >= AUDIO_VOICE_BASE) return Audio_VoicePlays(Audio_FindVoiceById(id));
    if (Audio_IsStreamId(id) || Audio_IsQueueId(id)) return true;
    if (id >= 0 && id < g_AudioAssets.length) return g_AudioAssets.elements[id] != nullptr;
    return false;
}

int32_t Audio_GetType(int32_t id)
{
    if (AudioOff) return -1;
    CSound* sound = Audio_GetSound(id);
    if (!sound) return -1;
    // 1 for a streamed sound, 0 for one held in memory; -1 above means there is no such sound. A
    // voice id is not translated to its sound here.
    return sound->streamed ? 1 : 0;
}

namespace
{
// Sounds and voices fade alike: a time starts a fade that the tick carries out; no time sets
// the gain at once. True when the new gain must be sent to the voices now.
template <class T>
bool SetGainOrFade(T* target, float gain, int32_t milliseconds)
{
    if (milliseconds != 0)
    {
        // The fade begins at the present gain, so one that interrupts another goes on without a
        // jump: replaced when it has reached 0.5, it continues from 0.5.
        target->fadeStartGain = target->gain;
        target->fadeTargetGain = gain;
        target->fadeStartTime = Timing_Time();
        // The clock counts microseconds: 500 milliseconds add 500,000. The product is taken in 64
        // bits, as 32 would overflow from about 2,147 seconds on.
        target->fadeEndTime = target->fadeStartTime + static_cast<int64_t>(milliseconds) * 1000;
        return false;
    }
    // An equal gain can be ignored only when no fade is running; otherwise the fade would carry it
    // away from the value just asked for.
    if (gain == target->gain && target->fadeEndTime == 0) return false;
    target->gain = gain;
    target->fadeEndTime = 0;
    return true;
}
} // namespace

void Audio_SoundGain(int32_t id, float gain, int32_t milliseconds)
{
    if (!Audio_IsActive()) return;
    // Negative and NaN gains become silence. Infinity is let through, and AdvanceFade limits it
    // when it fades.
    if (gain < 0 || std::isnan(gain)) gain = 0.0f;
    if (id < AUDIO_VOICE_BASE)
    {
        CSound* sound = Audio_GetSound(id);
        if (!sound) return;
        if (!SetGainOrFade(sound, gain, milliseconds)) return;
        // The sound's gain is part of each of its voices' output, so the voices get the new value
        // now instead of at the next tick.
        for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        {
            CAudioVoice* voice = g_AudioVoices.elements[i];
            if (voice->active && voice->stopCountdown == 0 && voice->soundId == id) SendVoiceGain(voice);
        }
        return;
    }
    CAudioVoice* voice = Audio_FindVoiceById(id);
    if (!voice) return;
    if (!SetGainOrFade(voice, gain, milliseconds)) return;
    if (voice->active && voice->stopCountdown == 0) SendVoiceGain(voice);
}

// Returns the sound's or the voice's own gain, not the product sent to the source. During a fade
// it is the value of the latest tick.
float Audio_GetGain(int32_t id)
{
    if (!Audio_IsActive()) return 0.0f;
    if (id < AUDIO_VOICE_BASE)
    {
        CSound* sound = Audio_GetSound(id);
        return sound ? sound->gain : 0.0f;
    }
    CAudioVoice* voice = Audio_FindVoiceById(id);
    return voice ? voice->gain : 0.0f;
}

void Audio_SoundPitch(int32_t id, float pitch)
{
    if (!Audio_IsActive()) return;
    // NaN is replaced first because fmax and fmin return their other argument for a NaN, which
    // would turn it into the lowest pitch.
    if (std::isnan(pitch)) pitch = 1.0f;
    // Limits the pitch to 0.0039 (about 1/256) up to 256: a pitch of 0 becomes 0.0039, one of 1000
    // becomes 256.
    pitch = std::fmin(std::fmax(pitch, 0.0039f), 256.0f);
    if (id < AUDIO_VOICE_BASE)
    {
        CSound* sound = Audio_GetSound(id);
        if (!sound) return;
        sound->pitch = pitch;
        for (int32_t i = 0; i < g_AudioVoices.length; ++i)
        {
            CAudioVoice* voice = g_AudioVoices.elements[i];
            if (!voice->active || voice->stopCountdown != 0 || voice->soundId != id) continue;
            // A voice on an emitter sounds at the product of both pitches: a sound at 1.5 on an
            // emitter at 2 plays at 3.
            alSourcef(SourceOf(voice), AL_PITCH, voice->emitter ? pitch * voice->emitter->pitch : pitch);
        }
        return;
    }
    CAudioVoice* voice = Audio_FindVoiceById(id);
    if (!voice) return;
    voice->pitch = pitch;
    alSourcef(SourceOf(voice), AL_PITCH, pitch);
}

float Audio_GetPitch(int32_t id)
{
    if (!Audio_IsActive()) return 1.0f;
    if (id < AUDIO_VOICE_BASE)
    {
        CSound* sound = Audio_GetSound(id);
        return sound ? sound->pitch : 1.0f;
    }
    CAudioVoice* voice = Audio_FindVoiceById(id);
    return voice ? voice->pitch : 1.0f;
}

// For a sound id this is the offset its next plays start from; for a voice or a queue it is the
// place reached now. Plain sources report it themselves, while for decoded sounds it is counted
// from the buffers used so far.
float Audio_GetTrackPosition(int32_t id)
{
    if (!Audio_IsActive()) return 0.0f;
    CAudioVoice* voice = nullptr;
    if (id >= AUDIO_VOICE_BASE)
        voice = Audio_FindVoiceById(id);
    else if (Audio_IsQueueId(id))
        voice = Audio_FindQueueVoice(id);
    else
    {
        CSound* sound = Audio_GetSound(id);
        return sound ? sound->startOffset : 0.0f;
    }
    if (!voice) return 0.0f;
    CSound* sound = Audio_GetSound(voice->soundId);
    if (!sound || !sound->DecodedOnPlay())
    {
        float seconds = 0.0f;
        alGetSourcef(SourceOf(voice), AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    if (voice->stopped) return 0.0f;
    // The sample rate is needed to turn frames into seconds and may still be unknown, so the
    // stream file is examined first.
    if (sound->sampleRate == 0) g_OggAudio.ResolveStreamFile(sound);
    ALint sampleOffset = 0;
    alGetSourcei(SourceOf(voice), AL_SAMPLE_OFFSET, &sampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    SOggChannel* channel = g_OggAudio.FindChannel(voice->sourceIndex, voice->streamChannel);
    if (!channel || sound->sampleRate <= 0) return 0.0f;
    ALint processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    // With two channels 16384 / (2 * 2) gives 4096 frames per buffer, with one channel 8192. A
    // channel count of 0 is taken as 1 to avoid dividing by zero.
    const int32_t framesPerBuffer = 16384 / (std::max(sound->channels, 1) * 2);
    const int64_t frames = static_cast<int64_t>(channel->refillCount.load() + processed) * framesPerBuffer + sampleOffset;
    // Example in stereo at 44100: 10 refills and 1 processed buffer give 11 * 4096 = 45056 frames,
    // about 1.02 seconds, to which the place of the last seek is added.
    float position = static_cast<float>(frames) / static_cast<float>(sound->sampleRate) + channel->seekSeconds.load();
    if (sound->length > 0 && position > sound->length)
        position = voice->looping ? std::fmod(position, sound->length) : sound->length;
    return position;
}

void Audio_SetTrackPosition(int32_t id, float seconds)
{
    if (!Audio_IsActive()) return;
    // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with
    // the negative values.
    if (!(seconds >= 0)) seconds = 0.0f;
    if (Audio_IsQueueId(id))
    {
        DebugConsole->Printf("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id < AUDIO_VOICE_BASE)
    {
        CSound* sound = Audio_GetSound(id);
        // The offset must lie before the end. An unknown length is -1, so for such a sound the
        // call changes nothing. Voices already playing are not moved.
        if (sound && seconds < Audio_GetLength(id)) sound->startOffset = seconds;
        return;
    }
    CAudioVoice* voice = Audio_FindVoiceById(id);
    if (!voice) return;
    CSound* sound = Audio_GetSound(voice->soundId);
    if (sound && sound->DecodedOnPlay())
    {
        g_OggAudio.SeekVoice(voice->sourceIndex, seconds);
        return;
    }
    // A voice that has ended has no position to move, so the offset is set only while it plays or
    // is paused.
    if (Audio_VoicePlays(voice))
    {
        alSourcef(SourceOf(voice), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
    }
}

float Audio_GetLength(int32_t id)
{
    if (!Audio_IsActive()) return -1.0f;
    if (id >= AUDIO_VOICE_BASE)
    {
        CAudioVoice* voice = Audio_FindVoiceById(id);
        if (!voice) return -1.0f;
        id = voice->soundId;
    }
    CSound* sound = Audio_GetSound(id);
    if (!sound) return -1.0f;
    // A length found once is kept in the record, so the work below is done only on the first
    // request.
    if (sound->length > 0) return sound->length;
    if (sound->DecodedOnPlay())
    {
        g_OggAudio.ResolveStreamFile(sound);
        return sound->length;
    }
    if (sound->mixerBuffer > 0)
    {
        ALint size = 0, bits = 0, channels = 0, frequency = 0;
        const ALuint buffer = static_cast<ALuint>(sound->mixerBuffer);
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_FREQUENCY, &frequency);
        if (alGetError() != AL_NO_ERROR) return -1.0f;
        const uint32_t bytesPerSample = static_cast<uint32_t>(bits) / 8;
        if (channels <= 0 || bytesPerSample == 0 || frequency <= 0) return -1.0f;
        // 176,400 bytes in two channels of 16 bits are 176400 / 2 / 2 = 44100 frames, one second
        // at 44100. The checks above rule out dividing by zero.
        const uint32_t frames = static_cast<uint32_t>(size) / static_cast<uint32_t>(channels) / bytesPerSample;
        sound->length = static_cast<float>(frames) / static_cast<float>(frequency);
    }
    return sound->length;
}

const char* Audio_GetName(int32_t id)
{
    if (!NewAudioOption) return "<undefined>";
    if (id >= AUDIO_VOICE_BASE)
    {
        CAudioVoice* voice = Audio_FindVoiceById(id);
        id = voice ? voice->soundId : -1;
    }
    const char* name = Audio_GetAssetName(id);
    // The result is never null, so it can be used directly in a message; Audio_GetAssetName, in
    // contrast, does return null for an id without a name.
    return name ? name : "<undefined>";
}

const char* Audio_GetAssetName(int32_t index)
{
    if (index < 0 || index >= g_AudioAssetNames.length) return nullptr;
    return g_AudioAssetNames.elements[index];
}

int32_t Audio_GetAssetCount() { return g_AudioAssets.length; }

int32_t Audio_FindByName(const char* name)
{
    if (!name) return -1;
    // The search runs from the end, so of two sounds with the same name the later one is found.
    // Slots without a name are passed over.
    for (int32_t i = g_AudioAssetNames.length - 1; i >= 0; --i)
        if (const char* n = g_AudioAssetNames.elements[i]; n && std::strcmp(n, name) == 0) return i;
    return -1;
}

// Logs and returns the pending error. Reading it clears it, so a call also keeps an old error from
// being blamed on the next step.
ALenum Audio_CheckError(const char* label)
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        if (label)
            DebugConsole->Printf("OpenAL error: %d (%s)\n", error, label);
        else
            DebugConsole->Printf("OpenAL error: %d\n", error);
    }
    return error;
}

// The audio service for one frame. Groups, listener and streaming come first, then sound fades,
// then voices, then emitters, recording and queues. Soft stops and fades advance only here.
void Audio_Tick()
{
    if (!NewAudioOption) return;
    const int64_t now = Timing_Time();
    int64_t expected = 0;
    // Sets the mix time only while it is still 0, so the first tick supplies a starting value and
    // later ones leave it alone.
    g_ALuPreviousMixTime.compare_exchange_strong(expected, now);
    g_AudioNow = now;
    g_AudioTickTime.store(now, std::memory_order_relaxed);

    AudioGroups_Tick();
    Audio_ListenerApply();
    Audio_CheckError("Audio_Tick Start");
    g_OggAudio.Tick(g_AudioVoices);

    // Sound fades (assets, buffer sounds and queues; streams keep their gain).
    for (cARRAY_CLASS<CSound*>* table : {&g_AudioAssets, &g_AudioBufferSounds, &g_AudioQueues})
        for (int32_t i = 0; i < table->length; ++i)
            if (CSound* sound = table->elements[i])
                AdvanceFade(&sound->gain, sound->fadeStartGain, sound->fadeTargetGain, sound->fadeStartTime,
                            &sound->fadeEndTime, now);

    // Runs after the sound fades, so the gains sent below already include this tick's sound gain.
    for (int32_t i = 0; i < g_AudioVoices.length; ++i)
    {
        CAudioVoice* voice = g_AudioVoices.elements[i];
        if (!voice->active) continue;
        if (voice->stopCountdown > 0)
        {
            ++voice->stopCountdown;
            // A soft stop at 1 becomes 2 on the first tick and 3 on the second, when the voice is
            // stopped for good. A plain voice's release sets the count to 0, but a streamed one
            // keeps 3, reaches 4 on the next tick and is cleared there.
            if (voice->stopCountdown == 3)
                Audio_StopVoice(voice, true);
            else if (voice->stopCountdown > 3)
                voice->stopCountdown = 0;
            // Fades are skipped during a soft stop; otherwise one still running would lift the
            // gain from 0 again.
            continue;
        }
        AdvanceFade(&voice->gain, voice->fadeStartGain, voice->fadeTargetGain, voice->fadeStartTime,
                    &voice->fadeEndTime, now);
        // Sent on each tick even without a voice fade, as this is how fading sound gains reach the
        // source.
        SendVoiceGain(voice);
    }

    Audio_EmittersTick();
    Audio_RecordingTick();
    for (int32_t slot = 0; slot < g_AudioQueues.length; ++slot)
    {
        if (!g_AudioQueues.elements[slot]) continue;
        const int32_t queueId = AUDIO_QUEUE_BASE + slot;
        CAudioVoice* found = nullptr;
        for (int32_t i = 0; i < g_AudioVoices.length && !found; ++i)
            if (g_AudioVoices.elements[i]->stopCountdown == 0 && g_AudioVoices.elements[i]->soundId == queueId)
                found = g_AudioVoices.elements[i];
        // Removes the buffers this queue has finished with. `found` is null when no voice
        // currently belongs to the queue.
        Audio_UnqueueProcessed(found, queueId, false);
    }
    Audio_CheckError("Audio_Tick End");
}
