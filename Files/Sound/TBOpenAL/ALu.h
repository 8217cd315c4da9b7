// ALu: the mixer. Playing sources are resampled with a 14-bit fixed-point step, given one gain
// per output slot from distance, cone, Doppler and panning, and summed into the device's block.
// The speaker layouts and the panning table the mixer reads are set up here too.
#pragma once

#include "Files/Sound/TBOpenAL/TBOpenAL.h"

#include <atomic>
#include <cstdint>

struct ALCdevice_struct;

// Speaker ids.
enum ALuSpeaker : int32_t
{
    FRONT_LEFT = 0,
    FRONT_RIGHT = 1,
    FRONT_CENTER = 2,
    LFE = 3,
    BACK_LEFT = 4,
    BACK_RIGHT = 5,
    BACK_CENTER = 6,
    SIDE_LEFT = 7,
    SIDE_RIGHT = 8,
};

// Time of the previous mix in microseconds (0 before the first); every mix rewrites it and the
// audio service sets it once when it finds it still 0.
extern std::atomic<int64_t> g_ALuPreviousMixTime;

void ALu_Mix(ALCdevice_struct* device, void* output, int32_t frames);
void ALu_Advance(ALCdevice_struct* device, int32_t frames);
// params: gains of output slots 0..8, then the Doppler pitch ratio.
void ALu_CalcSourceParams(SALSource* source, ALCcontext_struct* context, ALCdevice_struct* device, float gain,
                          float params[10]);
void ALu_ApplyGains(int32_t sourceChannels, const float* source, int32_t outputChannels, float* output,
                    const float* previousGains, const float* newGains, int32_t rampLength, int32_t count);
float ALu_StereoWeight(int32_t outputChannels, int32_t sourceChannel, int32_t slot);
// The resampling step for the source's current buffer on the device, in 1/16384 frames.
uint32_t ALu_Step(const SALSource* source, const ALCdevice_struct* device);

// Resamplers: read from the source's position without moving it; return the frames written.
using ALuResampler = int32_t (*)(float* out, int32_t frames, SALBuffer* buffer, SALSource* source,
                                 ALCdevice_struct* device);
int32_t ALu_ResampleMono8(float*, int32_t, SALBuffer*, SALSource*, ALCdevice_struct*);
int32_t ALu_ResampleMono16(float*, int32_t, SALBuffer*, SALSource*, ALCdevice_struct*);
int32_t ALu_ResampleMonoFloat(float*, int32_t, SALBuffer*, SALSource*, ALCdevice_struct*);
int32_t ALu_ResampleStereo8(float*, int32_t, SALBuffer*, SALSource*, ALCdevice_struct*);
int32_t ALu_ResampleStereo16(float*, int32_t, SALBuffer*, SALSource*, ALCdevice_struct*);
int32_t ALu_ResampleStereoFloat(float*, int32_t, SALBuffer*, SALSource*, ALCdevice_struct*);

// Speaker layouts and the panning table.
void ALu_InitPanning(ALCdevice_struct* device);
void ALu_SetSpeakerLayout(const char* key, float* angles, int32_t* speakerMap, int32_t count);
float ALu_LUTPosToAngle(int32_t pos);

// The layer's configuration hook: both always answer with the default.
const char* AL_ConfigString(const char* key, const char* defaultValue);
int32_t AL_ConfigInt(const char* key, int32_t defaultValue);
