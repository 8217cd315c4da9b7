// CDAudio: the CD drive through media commands ("open cdaudio", "status cdaudio ..."). With
// no drive or no disc the commands fail quietly and the queries answer 0 or false.
#pragma once

#include <cstdint>

uint32_t CDAudio_Init();      // the reply code of the last command
bool CDAudio_IsPresent();     // a disc is in the drive
int32_t CDAudio_TrackCount(); // 0 without a disc
bool CDAudio_IsPlaying();
bool CDAudio_IsPaused();                    // paused or stopped
int32_t CDAudio_CurrentTrack();             // 0 without a disc
int32_t CDAudio_Length();                   // ms
int32_t CDAudio_TrackLength(int32_t track); // ms; 0 outside 1..count
int32_t CDAudio_Position();                 // ms
int32_t CDAudio_TrackPosition();            // ms within the current track
void CDAudio_Play(int32_t first, int32_t last);
void CDAudio_Stop();
void CDAudio_Pause();
void CDAudio_Resume();
void CDAudio_SetPosition(int32_t ms);
void CDAudio_SetTrackPosition(int32_t ms);
void CDAudio_OpenDoor();
void CDAudio_CloseDoor();
