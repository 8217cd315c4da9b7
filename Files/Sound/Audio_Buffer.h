// Audio_Buffer: sounds the game makes at run time: buffer sounds over the PCM of byte buffers,
// play queues that chain them on one voice and report each finished buffer (event 74), streams
// of Ogg files opened by path, sync groups, and recording from capture devices (event 73).
#pragma once

#include <cstdint>

constexpr int32_t AUDIO_EVENT_RECORDING = 73;
constexpr int32_t AUDIO_EVENT_PLAYBACK = 74;

// Buffer sounds: id 100000 + slot, or -1. The sound owns a copy of the PCM, so the byte buffer
// may be resized or deleted while it plays.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t dataType, int32_t rate, int32_t offset,
                                int32_t length, int32_t channelKind);
// 1, or 0 when the id names no buffer sound.
int32_t Audio_FreeBufferSound(int32_t id);

// Play queues: id 200000 + slot, or -1.
int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t rate, int32_t channelKind);
// Queues the bytes as a new buffer sound on the queue's voice: the voice id, or -1.
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
// 1, or 0 when the id names no queue.
int32_t Audio_FreePlayQueue(int32_t id);
// Drops every queue's hold on its voice: called before the voice records are deleted, so the
// next buffer queued takes a new voice instead of reaching a freed one.
void Audio_QueuesForgetVoices();

// Streams: id 300000 + slot, or -1; destroying gives 1 or -1.
int32_t Audio_CreateStream(const char* name);
int32_t Audio_DestroyStream(int32_t id);

// Sync groups, forwarded to the streaming layer (which has none in this build: every
// operation answers as for a group that does not exist).
int32_t Audio_CreateSyncGroup(bool looping);
void Audio_DestroySyncGroup(int32_t group);
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
void Audio_StartSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
double Audio_SyncGroupGetTrackPos(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
void Audio_SyncGroupDebug(int32_t group);

// Recording.
int32_t Audio_EnumerateRecorders();
int32_t Audio_GetRecorderInfo(int32_t device);
int32_t Audio_StartRecording(int32_t device);
int32_t Audio_StopRecording(int32_t recorder);
// Once per frame: every recording recorder with more than 0.1 s captured hands it over.
void Audio_RecordingTick();
// Stops every recorder slot (shutdown).
void Audio_StopAllRecorders();
