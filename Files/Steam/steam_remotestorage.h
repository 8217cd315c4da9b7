// steam_remotestorage: files in the player's store space and publishing a file to the
// workshop.
#pragma once

#include <cstdint>
#include <string>

void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();

// 1 when written (and marked for every platform), else 0.
int32_t SteamStorage_Write(const char* name, const void* data, int32_t size);
// The local file (save area first, then the game's folder) written whole under the store name.
int32_t SteamStorage_WriteFile(const char* storeName, const char* localFile);
// A new zero-ended copy of the file's bytes (free with delete[]), or null; *size gets the length.
char* SteamStorage_Read(const char* name, int32_t* size);
int32_t SteamStorage_Delete(const char* name);
int32_t SteamStorage_Exists(const char* name);
int32_t SteamStorage_Persisted(const char* name);
int32_t SteamStorage_Size(const char* name);
double SteamStorage_QuotaTotal();
double SteamStorage_QuotaFree();
int32_t SteamStorage_CloudEnabledForAccount();
int32_t SteamStorage_CloudEnabledForApp();
int32_t SteamStorage_Share(const char* name);

int32_t SteamWorkshop_Publish(const char* file, const char* preview, const char* title, const char* description);
// Whether a publish is waiting for its shares or its result.
bool SteamWorkshop_InProgress();

// The save-area path of a name when the file is there, else the game folder's when it is
// there, else "" (the local files that are handed to the store).
std::string Steam_LocalFilePath(const char* name, bool directory);
