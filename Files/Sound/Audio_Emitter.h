// Audio_Emitter: emitters (moving points with falloff, gain, pitch and a listener mask that
// voices play on), the one listener with the master gain, the falloff model and the masks.
#pragma once

#include "Files/Sound/TBOpenAL/TBOpenAL.h"

#include <cstdint>
#include <vector>

struct CAudioVoice;

struct CAudioEmitter
{
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    uint8_t active = 0;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    int32_t listenerMask = 1;
    std::vector<CAudioVoice*> voices; // a slot may be empty or hold a finished voice

    // Back to the defaults, with the current default listener mask and no voices.
    void Reset();
    void AddVoice(CAudioVoice* voice);
    void RemoveVoice(CAudioVoice* voice);
};

struct CAudioListener
{
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    float atX = 0, atY = 0, atZ = 1;
    float upX = 0, upY = 1, upZ = 0;
    float gain = 1.0f;

    void Apply() const;
};

// The emitter table (slots hold a record or null) and the listener (null before start-up).
extern std::vector<CAudioEmitter*> g_AudioEmitters;
extern CAudioListener* g_AudioListener;

int32_t Audio_CreateEmitter();
bool Audio_EmitterExists(int32_t number);
void Audio_FreeEmitter(int32_t number);
void Audio_EmitterPosition(int32_t number, float x, float y, float z);
void Audio_EmitterVelocity(int32_t number, float vx, float vy, float vz);
void Audio_EmitterFalloff(int32_t number, float reference, float maximum, float factor);
void Audio_EmitterGain(int32_t number, float gain);
void Audio_EmitterPitch(int32_t number, float pitch);
float Audio_EmitterGetGain(int32_t number);
float Audio_EmitterGetPitch(int32_t number);
void Audio_EmitterGetPosition(int32_t number, float* x, float* y, float* z);
void Audio_EmitterGetVelocity(int32_t number, float* vx, float* vy, float* vz);
int32_t Audio_EmitterGetMask(int32_t number);
void Audio_EmitterSetMask(int32_t number, int32_t mask);
int32_t Audio_PlaySoundOn(int32_t emitter, int32_t soundId, int32_t loops, double priority);
int32_t Audio_CountEmitters();

void Audio_ListenerPosition(int32_t listener, float x, float y, float z);
void Audio_ListenerVelocity(int32_t listener, float vx, float vy, float vz);
void Audio_ListenerOrientation(int32_t listener, float atX, float atY, float atZ, float upX, float upY, float upZ);
void Audio_SetMasterGain(int32_t listener, float gain);
double Audio_GetMasterGain(int32_t listener);
int32_t Audio_GetListenerData(int32_t listener);
int32_t Audio_GetListenerInfo(int32_t listener);
int32_t Audio_ListenerCount();

int32_t Audio_GetDefaultMask();
void Audio_SetDefaultMask(int32_t mask);
int32_t Audio_VoiceGetMask(int32_t voiceId);
void Audio_VoiceSetMask(int32_t voiceId, int32_t mask);

void Audio_SetFalloffModel(int32_t number);
ALenum Audio_GetFalloffModel();

// Makes the listener record when there is none (start-up).
void Audio_CreateListener();
// Sends the listener's position, velocity and orientation (the tick's step 4).
void Audio_ListenerApply();
// Refreshes emitter voices' positions and drops finished ones (the tick's step 9).
void Audio_EmittersTick();
// Empties every emitter's voice list (shutdown).
void Audio_EmittersClearVoices();
// Deletes every emitter and the listener (process end and tests).
void Audio_EmittersFree();
