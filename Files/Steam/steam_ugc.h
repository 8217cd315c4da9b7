// steam_ugc: workshop items: create, update, subscribe, query, download and install state,
// the item notices, and the installed items' folders added to the file-access whitelist.
#pragma once

#include <cstdint>
#include <vector>

#include "host/steam/steam_client.h"

void Steam_UGC_Init();
void Steam_UGC_Shutdown();

// Calls that return a request id (the event carries it).
int32_t SteamUGC_CreateItem(steam::AppId app, int32_t fileType);
int32_t SteamUGC_SubmitItemUpdate(steam::UGCUpdateHandle update, const char* note);
int32_t SteamUGC_SubscribeItem(steam::PublishedFileId item);
int32_t SteamUGC_UnsubscribeItem(steam::PublishedFileId item);
int32_t SteamUGC_RequestItemDetails(steam::PublishedFileId item, uint32_t maxAge);
int32_t SteamUGC_SendQuery(steam::UGCQueryHandle query);
int32_t SteamUGC_Download(steam::UGCHandle file, const char* destination);

steam::UGCUpdateHandle SteamUGC_StartItemUpdate(steam::AppId app, steam::PublishedFileId item);
int32_t SteamUGC_SetItemTitle(steam::UGCUpdateHandle update, const char* title);
int32_t SteamUGC_SetItemDescription(steam::UGCUpdateHandle update, const char* text);
int32_t SteamUGC_SetItemVisibility(steam::UGCUpdateHandle update, int32_t visibility);
int32_t SteamUGC_SetItemTags(steam::UGCUpdateHandle update, const std::vector<const char*>& tags);
int32_t SteamUGC_SetItemContent(steam::UGCUpdateHandle update, const char* folder);
int32_t SteamUGC_SetItemPreview(steam::UGCUpdateHandle update, const char* file);
int32_t SteamUGC_GetItemUpdateProgress(steam::UGCUpdateHandle update, int32_t map);

int32_t SteamUGC_NumSubscribedItems();
int32_t SteamUGC_GetSubscribedItems(int32_t list);
int32_t SteamUGC_GetItemInstallInfo(steam::PublishedFileId item, int32_t map);
int32_t SteamUGC_GetItemUpdateInfo(steam::PublishedFileId item, int32_t map);

// Queries: the handle (0 without the interface).
steam::UGCQueryHandle SteamUGC_CreateQueryUser(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                               steam::AppId creatorApp, steam::AppId consumerApp, uint32_t page);
steam::UGCQueryHandle SteamUGC_CreateQueryAll(int32_t queryType, int32_t matching, steam::AppId creatorApp,
                                              steam::AppId consumerApp, uint32_t page);
