// Room_GameSave: saved games: the whole running state of the rooms written at once to a
// buffer or a file, and loads queued for the start of the next step, where the stream is
// checked whole before any of it replaces the live rooms.
#pragma once

#include <cstdint>

class IBuffer;
struct RoomBackground;
struct RoomTile;
struct CView;

// The format version, the first word of the globals and of the virtual-key block.
constexpr int32_t GAME_SAVE_VERSION = 852;
// The save buffer's first size.
constexpr int32_t GAME_SAVE_BUFFER_SIZE = 131072;

// game_save: the stream into a new buffer, written to the file in the save area at once.
bool GameSave_ToFile(const char* fileName);
// game_save_buffer: the stream at the buffer's position; false, writing nothing, for a
// missing buffer.
bool GameSave_ToBuffer(int32_t bufferIndex);
// game_load: reads the file into a new buffer and queues it; false (with its warning) when
// the name is missing, the file is not found or a load from a file is queued already.
bool GameLoad_FromFile(const char* fileName);
// game_load_buffer: queues the buffer (replacing one queued from a buffer in this step).
bool GameLoad_FromBuffer(int32_t bufferIndex);
// Once per step: carries out the queued load, if any. The stream is read from the buffer's
// position and checked whole first; a stream that fails changes nothing and its reason is
// printed. True when a load was carried out.
bool GameSaveLoad_Process();

// The blocks, each at the buffer's position.
void GameSave_WriteGlobals(IBuffer* buffer);
bool GameLoad_ReadGlobals(IBuffer* buffer);
void GameSave_WriteRooms(IBuffer* buffer);
bool GameLoad_ReadRooms(IBuffer* buffer);
// Reads the whole stream from the buffer's position without changing anything (the position
// is put back); false, with the first fault in `problem`, when any part is cut short, out of
// range or inconsistent.
bool GameLoad_Check(IBuffer* buffer, const char** problem);

void RoomBackground_Save(const RoomBackground* background, IBuffer* buffer);
void RoomBackground_Load(RoomBackground* background, IBuffer* buffer);
void RoomTile_Save(const RoomTile* tile, IBuffer* buffer);
void RoomTile_Load(RoomTile* tile, IBuffer* buffer);
void View_Save(const CView* view, IBuffer* buffer);
void View_Load(CView* view, IBuffer* buffer);

// The frame loop's load service.
void GameSaveLoad_InstallHooks();
// Back to idle: no load queued; a buffer a file load made is deleted.
void GameSaveLoad_Reset();
