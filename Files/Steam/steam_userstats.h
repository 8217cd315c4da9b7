// steam_userstats: the player's store statistics and achievements (read once, changed by the
// game, stored at the next step) and the leaderboard traffic: finding boards by name, uploads
// with detail values and downloads that reach the game as asynchronous events.
#pragma once

#include <cstdint>
#include <string>

#include "host/steam/steam_client.h"

struct HttpRequestContext;

// Names of boards are kept to this many characters.
constexpr int32_t STEAM_NAME_CHARS = 128;
constexpr int32_t STEAM_DOWNLOAD_ENTRIES = 100;
constexpr int32_t STEAM_ENTRY_DETAILS = 64;
constexpr int32_t STEAM_UPLOAD_DETAIL_BYTES = 256;
constexpr int32_t STEAM_EVENT_SUBTYPE = 69;

void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
void SteamUserStats_StoreIfPending();

// Setters: 1 when the client took the change (the store follows at the next step), 0 without
// a call while the statistics have not arrived.
int32_t SteamStats_SetAchievement(const char* name);
int32_t SteamStats_ClearAchievement(const char* name);
int32_t SteamStats_SetInt(const char* name, int32_t value);
int32_t SteamStats_SetFloat(const char* name, float value);
int32_t SteamStats_SetAvgRate(const char* name, float count, double seconds);
int32_t SteamStats_ResetAll(bool achievementsToo);
// Getters: 0 while the statistics have not arrived or when the client refuses.
int32_t SteamStats_GetAchievement(const char* name);
int32_t SteamStats_GetInt(const char* name);
float SteamStats_GetFloat(const char* name);
int32_t SteamStats_Ready();

// Boards.
int32_t SteamLeaderboard_Create(const char* name, int32_t sort, int32_t display);
// Request type 0 global range, 1 around the user, 2 friends. The request id, or -1.
int32_t SteamLeaderboard_Download(const char* name, int32_t type, int32_t start, int32_t end);
// The upload id, or -1. A buffer index of 0 or more sends that buffer's bytes up to its
// position (at most 256) as detail values.
int32_t steam_upload_score_buffer(const char* name, int32_t score, int32_t buffer, bool force);
// The completion of a download request: builds async_load and returns the event subtype.
int32_t SteamLeaderboard_DownloadEvent(HttpRequestContext* request, void* userData, int32_t* asyncLoad);

// The JSON text of downloaded entries (for the event; exposed for tests of the escaping).
struct SteamDownloadedEntry
{
    const char* name;
    int32_t score;
    int32_t rank;
    const int32_t* details;
    int32_t detailCount;
};
void SteamLeaderboard_AppendEntriesJson(std::string* out, const SteamDownloadedEntry* entries, int32_t count);
