// CDAudio: CD audio through media command strings; replies are compared and read as numbers.
#include "Files/Sound/CDAudio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/mci/mci.h"

namespace
{
char s_answer[20]; // every command's reply

uint32_t Send(const char* command)
{
    return mci::SendString(command, s_answer, sizeof s_answer);
}

bool AnswerIs(const char* text)
{
    return std::strcmp(s_answer, text) == 0;
}

int32_t AnswerNumber()
{
    return std::atoi(s_answer);
}

// Two decimal digits of the reply from position at, when the reply is long enough (else 0).
int32_t AnswerField(size_t at)
{
    if (std::strlen(s_answer) < at + 2) return 0;
    char digits[3] = {s_answer[at], s_answer[at + 1], '\0'};
    return std::atoi(digits);
}

// The reply to "status cdaudio position" in tmsf form (empty without a disc).
bool TmsfPosition()
{
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!CDAudio_IsPresent()) return false;
    Send("status cdaudio position");
    return true;
}
} // namespace

bool CDAudio_IsPresent()
{
    Send("open cdaudio");
    Send("status cdaudio media present");
    return AnswerIs("true");
}

uint32_t CDAudio_Init()
{
    Send("close cdaudio");
    return Send("open cdaudio");
}

void CDAudio_OpenDoor()
{
    Send("open cdaudio");
    Send("set cdaudio door open");
}

void CDAudio_CloseDoor()
{
    Send("open cdaudio");
    Send("set cdaudio door closed");
}

int32_t CDAudio_TrackCount()
{
    Send("open cdaudio");
    if (!CDAudio_IsPresent()) return 0;
    Send("status cdaudio number of tracks");
    return AnswerNumber();
}

int32_t CDAudio_Length()
{
    Send("open cdaudio");
    Send("set cdaudio time format ms wait");
    int32_t length = 0;
    if (CDAudio_IsPresent())
    {
        Send("status cdaudio length wait");
        length = AnswerNumber();
    }
    Send("set cdaudio time format tmsf wait");
    return length;
}

int32_t CDAudio_TrackLength(int32_t track)
{
    Send("open cdaudio");
    if (track <= 0) return 0;
    Send("open cdaudio");
    int32_t count = CDAudio_IsPresent() ? CDAudio_TrackCount() : 0;
    if (track > count) return 0;
    Send("set cdaudio time format milliseconds wait");
    int32_t length = 0;
    if (CDAudio_IsPresent())
    {
        char command[64];
        std::snprintf(command, sizeof command, "status cdaudio length track %d", track);
        Send(command);
        length = AnswerNumber();
    }
    Send("set cdaudio time format tmsf wait");
    return length;
}

int32_t CDAudio_Position()
{
    Send("open cdaudio");
    Send("set cdaudio time format milliseconds wait");
    int32_t position = 0;
    if (CDAudio_IsPresent())
    {
        Send("status cdaudio position");
        position = AnswerNumber();
    }
    Send("set cdaudio time format tmsf wait");
    return position;
}

int32_t CDAudio_CurrentTrack()
{
    if (!TmsfPosition()) return 0;
    // The number in the first two characters, however short the reply.
    const char digits[3] = {s_answer[0], s_answer[0] ? s_answer[1] : '\0', '\0'};
    return std::atoi(digits);
}

int32_t CDAudio_TrackPosition()
{
    if (!TmsfPosition()) return 0;
    return (AnswerField(3) * 60 + AnswerField(6)) * 1000;
}

bool CDAudio_IsPlaying()
{
    Send("open cdaudio");
    if (!CDAudio_IsPresent()) return false;
    Send("status cdaudio mode");
    return AnswerIs("playing");
}

bool CDAudio_IsPaused()
{
    Send("open cdaudio");
    if (!CDAudio_IsPresent()) return false;
    Send("status cdaudio mode");
    return AnswerIs("paused") || AnswerIs("stopped");
}

void CDAudio_Play(int32_t first, int32_t last)
{
    if (!CDAudio_IsPresent()) return;
    Send("set cdaudio time format tmsf wait");
    if (last < first) return;
    if (first <= 0) first = 1;
    char command[64];
    if (last < CDAudio_TrackCount())
        std::snprintf(command, sizeof command, "play cdaudio from %d to %d", first, last + 1);
    else
        std::snprintf(command, sizeof command, "play cdaudio from %d", first);
    Send(command);
}

void CDAudio_Stop()
{
    if (CDAudio_IsPresent()) Send("stop cdaudio");
}

void CDAudio_Pause()
{
    if (CDAudio_IsPresent()) Send("pause cdaudio");
}

void CDAudio_Resume()
{
    if (CDAudio_IsPresent()) Send("play cdaudio");
}

void CDAudio_SetPosition(int32_t ms)
{
    if (!CDAudio_IsPresent()) return;
    Send("set cdaudio time format milliseconds wait");
    std::string command =
        (CDAudio_IsPlaying() ? "play cdaudio from " : "seek cdaudio to ") + std::to_string(ms);
    Send(command.c_str());
    Send("set cdaudio time format tmsf");
}

void CDAudio_SetTrackPosition(int32_t ms)
{
    if (!CDAudio_IsPresent()) return;
    int32_t track = CDAudio_CurrentTrack();
    if (track <= 0) return;
    char position[64];
    std::snprintf(position, sizeof position, "%d:%d:%d", track, ms / 60000, ms % 60000 / 1000);
    Send("set cdaudio time format tmsf wait");
    std::string command =
        (CDAudio_IsPlaying() ? "play cdaudio from " : "seek cdaudio to ") + std::string(position);
    Send(command.c_str());
    Send("set cdaudio time format tmsf");
}
