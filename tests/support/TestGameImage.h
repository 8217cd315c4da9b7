// TestGameImage: a written game-data image read and patched as bytes: its little-endian 32-bit
// words, and where a chunk's data lies, found by the chunk's tag.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The little-endian 32-bit word at `at`.
inline uint32_t TestImageWord(const std::vector<uint8_t>& image, size_t at)
{
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
           (static_cast<uint32_t>(image[at + 3]) << 24);
}

// Writes `v` as the little-endian 32-bit word at `at`.
inline void TestSetImageWord(std::vector<uint8_t>& image, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the data of the chunk with the tag begins (0 when there is none), its size into `size`
// when one is given.
inline size_t TestChunkData(const std::vector<uint8_t>& image, const char* tag, uint32_t* size = nullptr)
{
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + TestImageWord(image, at + 4))
        if (std::memcmp(&image[at], tag, 4) == 0)
        {
            if (size) *size = TestImageWord(image, at + 4);
            return at + 8;
        }
    return 0;
}
