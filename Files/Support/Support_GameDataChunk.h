// Support_GameDataChunk: opening a game-data chunk that lists its records by offset, as the
// resource loaders (sprites, sounds, fonts, paths, objects, scripts, ...) all read theirs.
#pragma once

#include <cstdint>

#include "Files/Platform/cNAMED_TABLE.h"
#include "Files/Runner/Runner_Form.h"

// A chunk of the loaded image that opens with a count followed by that many record offsets:
// gives the chunk's offset in the image and the count. A chunk that is null or lies before
// the image is refused (false); a count that does not fit the chunk's size, or is above
// maxCount, is refused after the damage note for the chunk.
inline bool GameData_OpenCountedChunk(const uint8_t* chunk, uint32_t size, uint64_t* at, uint32_t* count,
                                      uint32_t maxCount = UINT32_MAX)
{
    const GameDataReader& image = GameDataView;
    if (!chunk || chunk < image.base) return false;
    *at = static_cast<uint64_t>(chunk - image.base);
    return GameData_ChunkCount(image, *at, size, count, maxCount);
}

// Readies a named resource table for a chunk of count records: the slots from count on are
// emptied (shrinking the arrays does not delete what lies past the new length) and the table
// is sized to count. False when the arrays cannot take the new size.
template <typename T>
bool GameData_SizeNamedTable(cNAMED_TABLE<T>& table, uint32_t count)
{
    for (int32_t i = static_cast<int32_t>(count); i < table.Length(); ++i)
        table.EmptySlot(i);
    return table.Resize(static_cast<int32_t>(count));
}
