// steam_friends: screenshots handed to the store's library, the overlay, and the player's
// identity and names.
#pragma once

#include <cstdint>
#include <string>

#include "host/steam/steam_client.h"

void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();

// 1 once after the client asked for a screenshot, else 0.
int32_t SteamScreenshots_TakeRequest();
// The screenshot handle, or -1 when the file is in neither the save area nor the game folder.
int64_t steam_send_screenshot(const char* file, int32_t width, int32_t height);

int32_t SteamOverlay_IsActive();
int32_t SteamOverlay_IsEnabled();
// Dialog index 0..5; 0 for another index or without the friends interface.
int32_t SteamOverlay_Activate(int32_t dialog);
int32_t SteamOverlay_ActivateWebPage(const char* address);
int32_t SteamOverlay_ActivateStore(steam::AppId app);
int32_t SteamOverlay_ActivateUser(const char* dialog, steam::SteamId user);

std::string SteamFriends_GetPersonaName();
int32_t SteamFriends_GetUserName(steam::SteamId user);
