// Audio_Emitter: emitters, the listener, the master gain, falloff models and listener masks.
#include "Files/Sound/Audio_Emitter.h"

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/Support_Console.h"

#include <cmath>

// Keeps the emitters that voices play on and the single listener, and passes their settings to
// OpenAL. An emitter is known by its index in this table, and its record stays in place after it
// is freed so that the index can be given out again. Positions and velocities are only stored by
// their setters and reach OpenAL through Audio_EmittersTick and Audio_ListenerApply, whereas
// falloff, pitch and master gain are sent at once. Emitter and voice point at each other, but a
// reused slot can leave its former voice still pointing here, so code compares the voice's pointer
// before clearing it.
std::vector<CAudioEmitter*> g_AudioEmitters;
CAudioListener* g_AudioListener = nullptr;

namespace
{
// The position in this array is the model number callers use, so the order matters, and the 0 to 6
// range tests below must match its length.
constexpr ALenum FALLOFF_MODELS[7] = {AL_NONE,
                                      AL_INVERSE_DISTANCE,
                                      AL_INVERSE_DISTANCE_CLAMPED,
                                      AL_LINEAR_DISTANCE,
                                      AL_LINEAR_DISTANCE_CLAMPED,
                                      AL_EXPONENT_DISTANCE,
                                      AL_EXPONENT_DISTANCE_CLAMPED};

// The emitter at number when the system runs and the slot holds a record.
CAudioEmitter* Emitter(int32_t number)
{
    // A freed emitter's record is still returned, so a caller that needs a live one must test
    // active itself. The table also holds null slots, because it grows in blocks.
    if (!Audio_IsActive() || number < 0 || number >= static_cast<int32_t>(g_AudioEmitters.size())) return nullptr;
    return g_AudioEmitters[static_cast<size_t>(number)];
}

// The listener for listener number 0 while the system runs.
CAudioListener* Listener(int32_t listener)
{
    // Even number 0 can give null, as long as Audio_CreateListener has not run.
    if (!Audio_IsActive() || listener != 0) return nullptr;
    return g_AudioListener;
}

bool VoiceAlive(CAudioVoice* voice) { return Audio_VoicePlays(voice); }
} // namespace

// Leaves the active flag alone; Audio_CreateEmitter sets it after the reset.
void CAudioEmitter::Reset()
{
    x = y = z = 0;
    vx = vy = vz = 0;
    falloffReference = 100.0f;
    falloffMaximum = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    // The default is copied here, so a later Audio_SetDefaultMask does not change emitters already
    // made.
    listenerMask = g_AudioDefaultListenerMask;
    // A finished voice can stay listed here after it has started again on another emitter, and
    // that newer link must survive.
    for (CAudioVoice* voice : voices)
        if (voice && voice->emitter == this) voice->emitter = nullptr;
    voices.clear();
}

void CAudioEmitter::AddVoice(CAudioVoice* voice)
{
    voice->emitter = this;
    // The voice takes the mask as it is now; Audio_EmitterSetMask does not pass later changes on
    // to it.
    voice->listenerMask = listenerMask;
    // The first slot that is empty or holds an inactive voice is reused, so the list grows only
    // when every slot holds an active voice.
    for (CAudioVoice*& slot : voices)
        if (!slot || !slot->active)
        {
            slot = voice;
            return;
        }
    voices.push_back(voice);
}

void CAudioEmitter::RemoveVoice(CAudioVoice* voice)
{
    // The slot is emptied rather than erased, so a loop running over the list at that moment keeps
    // valid iterators.
    for (CAudioVoice*& slot : voices)
        if (slot == voice)
        {
            voice->emitter = nullptr;
            slot = nullptr;
            return;
        }
    // A voice that points here but lost its slot (reused by another voice) is detached too.
    if (voice->emitter == this) voice->emitter = nullptr;
}

// Sends position, velocity and orientation but not the gain, which Audio_SetMasterGain sends
// itself.
void CAudioListener::Apply() const
{
    if (!alcGetCurrentContext()) return;
    alListener3f(AL_POSITION, x, y, z);
    // alGetError also clears the error it returns, so testing after each call ties a message to
    // the call that failed.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, vx, vy, vz);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error setting listener velocity %d\n", error);
    // OpenAL expects the six values in this order: the "at" vector first, then the "up" vector.
    const float orientation[6] = {atX, atY, atZ, upX, upY, upZ};
    alListenerfv(AL_ORIENTATION, orientation);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error setting listener orientation %d\n", error);
}

int32_t Audio_CreateEmitter()
{
    if (!Audio_IsActive()) return -1;
    // The lowest index without an active emitter wins, and null slots get their record here on
    // first use.
    for (size_t i = 0; i < g_AudioEmitters.size(); ++i)
    {
        if (!g_AudioEmitters[i]) g_AudioEmitters[i] = new CAudioEmitter();
        CAudioEmitter* emitter = g_AudioEmitters[i];
        if (!emitter->active)
        {
            // The reset also cuts the links to voices left from the emitter that used this index
            // before.
            emitter->Reset();
            emitter->active = 1;
            return static_cast<int32_t>(i);
        }
    }
    const size_t first = g_AudioEmitters.size();
    // Growing an empty table gives 8 slots: index 0 is returned and slots 1 to 7 stay null until
    // later calls fill them.
    g_AudioEmitters.resize(first + 8, nullptr);
    CAudioEmitter* emitter = new CAudioEmitter();
    emitter->Reset();
    emitter->active = 1;
    g_AudioEmitters[first] = emitter;
    return static_cast<int32_t>(first);
}

bool Audio_EmitterExists(int32_t number)
{
    CAudioEmitter* emitter = Emitter(number);
    return emitter && emitter->active;
}

void Audio_FreeEmitter(int32_t number)
{
    CAudioEmitter* emitter = Emitter(number);
    if (!emitter) return;
    // Voices that are already counting down to a stop, or have no source, are not stopped again.
    for (CAudioVoice* voice : emitter->voices)
        if (voice && voice->active && voice->stopCountdown == 0 && voice->sourceIndex >= 0)
            Audio_StopSound(voice->voiceId);
    // The record, its settings and its voice list remain until Audio_CreateEmitter reuses the
    // index.
    emitter->active = 0;
}

void Audio_EmitterPosition(int32_t number, float x, float y, float z)
{
    // Only stored here; the next Audio_EmittersTick sends it to the sources.
    if (CAudioEmitter* e = Emitter(number))
    {
        e->x = x;
        e->y = y;
        e->z = z;
    }
}

void Audio_EmitterVelocity(int32_t number, float vx, float vy, float vz)
{
    if (CAudioEmitter* e = Emitter(number))
    {
        e->vx = vx;
        e->vy = vy;
        e->vz = vz;
    }
}

void Audio_EmitterFalloff(int32_t number, float reference, float maximum, float factor)
{
    CAudioEmitter* e = Emitter(number);
    if (!e) return;
    e->falloffReference = reference;
    e->falloffMaximum = maximum;
    e->falloffFactor = factor;
    // The stored values serve later plays; voices already playing get them here, because the tick
    // refreshes only position and velocity.
    for (CAudioVoice* voice : e->voices)
    {
        if (!voice || !VoiceAlive(voice)) continue;
        const ALuint source = Audio_VoiceSource(voice);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        if (alGetError() != AL_NO_ERROR) DebugConsole->Printf("Error updating emitter\n");
    }
}

void Audio_EmitterGain(int32_t number, float gain)
{
    CAudioEmitter* e = Emitter(number);
    // The gain is only stored here; Audio_PlaySoundOn multiplies it into the source's gain when a
    // sound starts.
    if (e && gain >= 0) e->gain = gain; // negative and NaN are ignored
}

void Audio_EmitterPitch(int32_t number, float pitch)
{
    CAudioEmitter* e = Emitter(number);
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // negative values.
    if (!e || !(pitch >= 0)) return;
    e->pitch = pitch;
    for (CAudioVoice* voice : e->voices)
    {
        if (!voice || !voice->active || voice->stopCountdown != 0 || voice->sourceIndex < 0) continue;
        CSound* sound = Audio_GetSound(voice->soundId);
        // The product starts from the sound's own pitch each time, so repeated calls do not build
        // up: a sound at 1.5 on an emitter at 2 plays at 3.
        if (sound) alSourcef(Audio_VoiceSource(voice), AL_PITCH, sound->pitch * pitch);
    }
}

float Audio_EmitterGetGain(int32_t number)
{
    CAudioEmitter* e = Emitter(number);
    return e ? e->gain : 0.0f;
}

float Audio_EmitterGetPitch(int32_t number)
{
    CAudioEmitter* e = Emitter(number);
    // 1 is the neutral factor, so an unknown emitter reads as unchanged pitch, while its gain
    // reads as 0.
    return e ? e->pitch : 1.0f;
}

void Audio_EmitterGetPosition(int32_t number, float* x, float* y, float* z)
{
    // All three outputs are written even without a record, as zeros, so none of the pointers may
    // be null.
    CAudioEmitter* e = Emitter(number);
    *x = e ? e->x : 0;
    *y = e ? e->y : 0;
    *z = e ? e->z : 0;
}

void Audio_EmitterGetVelocity(int32_t number, float* vx, float* vy, float* vz)
{
    CAudioEmitter* e = Emitter(number);
    *vx = e ? e->vx : 0;
    *vy = e ? e->vy : 0;
    *vz = e ? e->vz : 0;
}

int32_t Audio_EmitterGetMask(int32_t number)
{
    CAudioEmitter* e = Emitter(number);
    return e ? e->listenerMask : 1;
}

void Audio_EmitterSetMask(int32_t number, int32_t mask)
{
    if (CAudioEmitter* e = Emitter(number)) e->listenerMask = mask;
}

int32_t Audio_PlaySoundOn(int32_t number, int32_t soundId, int32_t loops, double priority)
{
    if (!Audio_IsActive()) return -1;
    // Reading the error also clears it, so one left by earlier code is not blamed on this play.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error prior to playing sample 2 %d\n", error);
    if (number < 0 || number >= static_cast<int32_t>(g_AudioEmitters.size())) return -1;
    CAudioEmitter* emitter = g_AudioEmitters[static_cast<size_t>(number)];
    if (!emitter || !emitter->active)
    {
        DebugConsole->Printf("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", number);
        return -1;
    }
    int32_t refused = 0;
    CSound* sound = Audio_SoundForPlay(soundId, 0, &refused);
    // The sound is checked before a voice is allocated, so a refused sound takes no voice; the
    // caller gets the value Audio_SoundForPlay put in refused.
    if (!sound) return refused;
    CAudioVoice* voice = Audio_AllocVoice(soundId, priority);
    if (!voice) return -1;
    Audio_InitVoiceForPlay(voice, soundId, loops, priority);
    emitter->AddVoice(voice);

    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        DebugConsole->Printf("Error prior to playing sample %d\n", error);
    const ALuint source = Audio_VoiceSource(voice);
    // With relative off, the position below is in world coordinates rather than an offset from the
    // listener.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMaximum);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
    // Sound and emitter gains multiply: 0.5 on an emitter at 0.5 gives the source 0.25.
    alSourcef(source, AL_GAIN, sound->gain * emitter->gain);
    alSourcef(source, AL_PITCH, sound->pitch * emitter->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
    alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
    // Started only after the source has its position, gain and falloff, so that nothing is heard
    // with the values of an earlier sound.
    Audio_StartVoice(sound, voice);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) DebugConsole->Printf("Error playing sample %d\n", error);
    return voice->voiceId;
}

int32_t Audio_CountEmitters()
{
    int32_t n = 0;
    // Counts records, so a freed emitter is included and a slot that was never filled is not.
    for (CAudioEmitter* e : g_AudioEmitters)
        if (e) ++n;
    return n;
}

void Audio_ListenerPosition(int32_t listener, float x, float y, float z)
{
    if (CAudioListener* l = Listener(listener))
    {
        l->x = x;
        l->y = y;
        l->z = z;
    }
}

void Audio_ListenerVelocity(int32_t listener, float vx, float vy, float vz)
{
    if (CAudioListener* l = Listener(listener))
    {
        l->vx = vx;
        l->vy = vy;
        l->vz = vz;
    }
}

void Audio_ListenerOrientation(int32_t listener, float atX, float atY, float atZ, float upX, float upY, float upZ)
{
    if (CAudioListener* l = Listener(listener))
    {
        l->atX = atX;
        l->atY = atY;
        l->atZ = atZ;
        l->upX = upX;
        l->upY = upY;
        l->upZ = upZ;
    }
}

void Audio_SetMasterGain(int32_t listener, float gain)
{
    CAudioListener* l = Listener(listener);
    if (!l) return;
    // NaN fails the comparison too and becomes 0. Unlike Audio_EmitterGain, which keeps the old
    // value, a bad gain here silences the output.
    if (!(gain >= 0)) gain = 0.0f;
    l->gain = gain;
    alListenerf(AL_GAIN, gain);
}

double Audio_GetMasterGain(int32_t listener)
{
    CAudioListener* l = Listener(listener);
    return l ? l->gain : 0.0;
}

int32_t Audio_GetListenerData(int32_t listener)
{
    CAudioListener* l = Listener(listener);
    if (!l) return -1;
    // Each entry is a key, a number and a string, with a null string for numeric values. The
    // leading 12 must equal the number of such triples, since the compiler cannot check a variadic
    // list.
    return DsMap_CreateFromPairs(12, "x", double{l->x}, nullptr, "y", double{l->y}, nullptr, "z", double{l->z},
                                 nullptr, "vx", double{l->vx}, nullptr, "vy", double{l->vy}, nullptr, "vz",
                                 double{l->vz}, nullptr, "lookat_x", double{l->atX}, nullptr, "lookat_y",
                                 double{l->atY}, nullptr, "lookat_z", double{l->atZ}, nullptr, "up_x",
                                 double{l->upX}, nullptr, "up_y", double{l->upY}, nullptr, "up_z", double{l->upZ},
                                 nullptr);
}

int32_t Audio_GetListenerInfo(int32_t listener)
{
    if (!Listener(listener)) return -1;
    return DsMap_CreateFromPairs(3, "name", 0.0, "default", "mask", 1.0, nullptr, "index", 0.0, nullptr);
}

// Fixed at 1 to agree with Listener, which accepts number 0 alone.
int32_t Audio_ListenerCount() { return 1; }

int32_t Audio_GetDefaultMask() { return g_AudioDefaultListenerMask; }
// Set only while the sound system runs; a game on the legacy layer keeps the default.
void Audio_SetDefaultMask(int32_t mask)
{
    // Reaches only emitters that are reset after this call.
    if (Audio_IsActive()) g_AudioDefaultListenerMask = mask;
}

int32_t Audio_VoiceGetMask(int32_t voiceId)
{
    // Ids below AUDIO_VOICE_BASE are answered without a search, with the same 1 that an unknown
    // voice gets.
    if (voiceId < AUDIO_VOICE_BASE) return 1;
    CAudioVoice* voice = Audio_FindVoiceById(voiceId);
    return voice ? voice->listenerMask : 1;
}

void Audio_VoiceSetMask(int32_t voiceId, int32_t mask)
{
    if (voiceId < AUDIO_VOICE_BASE) return;
    CAudioVoice* voice = Audio_FindVoiceById(voiceId);
    if (!voice) return;
    voice->listenerMask = mask;
    // The record and the source are changed together, so that Audio_VoiceGetMask reports what the
    // mixer was given.
    alSourceListenerMask(Audio_VoiceSource(voice), mask);
}

void Audio_SetFalloffModel(int32_t number)
{
    if (!Audio_IsActive()) return; // the legacy layer's context keeps its model
    g_AudioFalloffModel = number;
    if (number >= 0 && number <= 6)
        alDistanceModel(FALLOFF_MODELS[number]);
    else
        DebugConsole->Printf("Attempting to set audio falloff to unknown model\n");
}

ALenum Audio_GetFalloffModel()
{
    if (g_AudioFalloffModel >= 0 && g_AudioFalloffModel <= 6) return FALLOFF_MODELS[g_AudioFalloffModel];
    DebugConsole->Printf("Audio falloff is an unknown model\n");
    return -1;
}

void Audio_CreateListener()
{
    // An existing listener is kept with its settings, so calling this twice does no harm.
    if (!g_AudioListener) g_AudioListener = new CAudioListener();
}

void Audio_ListenerApply()
{
    if (g_AudioListener) g_AudioListener->Apply();
}

void Audio_EmittersTick()
{
    for (CAudioEmitter* emitter : g_AudioEmitters)
    {
        if (!emitter || !emitter->active) continue;
        // Taken by reference so that the slot itself can be emptied below.
        for (CAudioVoice*& slot : emitter->voices)
        {
            CAudioVoice* voice = slot;
            if (!voice) continue;
            // A voice that still plays follows its emitter; any other falls through to the
            // clean-up.
            if (VoiceAlive(voice))
            {
                const ALuint source = Audio_VoiceSource(voice);
                alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
                alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
                if (alGetError() != AL_NO_ERROR) DebugConsole->Printf("Error updating emitter\n");
                continue;
            }
            // Both sides of the link are cleared in the same pass, so the slot can be reused and
            // the voice no longer points at this emitter.
            voice->active = 0;
            voice->stopCountdown = 0;
            voice->stopped = 0;
            voice->emitter = nullptr;
            slot = nullptr;
        }
    }
}

void Audio_EmittersClearVoices()
{
    for (CAudioEmitter* emitter : g_AudioEmitters)
    {
        if (!emitter) continue;
        // Same test as in Reset: a listed voice may by now belong to another emitter.
        for (CAudioVoice* voice : emitter->voices)
            if (voice && voice->emitter == emitter) voice->emitter = nullptr;
        emitter->voices.clear();
    }
}

void Audio_EmittersFree()
{
    // Listed voices are detached first, since their emitter pointers would dangle once the records
    // are deleted.
    Audio_EmittersClearVoices();
    for (CAudioEmitter* emitter : g_AudioEmitters)
        delete emitter;
    g_AudioEmitters.clear();
    delete g_AudioListener;
    g_AudioListener = nullptr;
    // Model number 0 stands for AL_NONE in FALLOFF_MODELS; only the stored number changes here,
    // with no call to OpenAL.
    g_AudioFalloffModel = 0;
}
