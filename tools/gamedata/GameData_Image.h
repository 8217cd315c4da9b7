// The writer's image builder, shared by the chunk writers of tools/gamedata.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/gamedata/GameData_Writer.h"

namespace gdw
{
// A growing little-endian image with deferred text offsets.
class Image
{
  public:
    size_t Size() const { return bytes.size(); }
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        U32(v);
    }
    void Split64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void Set32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint32_t Get32(size_t at) const
    {
        return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
               (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    }
    // A word that will hold the offset of text (0 for no text when optional).
    void Text(const std::string& text, bool optional = false)
    {
        if (optional && text.empty())
        {
            U32(0);
            return;
        }
        texts.emplace_back(Size(), text);
        U32(0);
    }
    void Pad() // to a multiple of 4
    {
        while (bytes.size() % 4)
            U8(0);
    }
    // Chunk header; returns where the size goes.
    size_t BeginChunk(const std::string& tag)
    {
        for (size_t i = 0; i < 4; ++i)
            U8(i < tag.size() ? static_cast<uint8_t>(tag[i]) : ' ');
        size_t at = Size();
        U32(0);
        return at;
    }
    void EndChunk(size_t at) { Set32(at, static_cast<uint32_t>(Size() - at - 4)); }

    // A word that will hold the offset of texture page entry `index` of the description
    // (0 for a negative index).
    void PageEntry(int32_t index)
    {
        if (index >= 0) pageEntryRefs.emplace_back(Size(), index);
        U32(0);
    }

    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, std::string>> texts;
    std::vector<std::pair<size_t, int32_t>> pageEntryRefs;
};


// count, then count offsets; record i written by fn(i) (or offset 0 when absent).
template <typename T, typename Fn>
void WriteList(Image& img, const char* tag, const std::vector<T>& items, Fn fn)
{
    size_t chunk = img.BeginChunk(tag);
    img.U32(static_cast<uint32_t>(items.size()));
    size_t table = img.Size();
    for (size_t i = 0; i < items.size(); ++i)
        img.U32(0);
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!items[i].present) continue;
        img.Set32(table + 4 * i, static_cast<uint32_t>(img.Size()));
        fn(items[i]);
    }
    img.EndChunk(chunk);
}

// The chunk writers of the resource records, each in its own file. Each writes its chunk
// only when the description has something for it.
void WriteOptions(Image& img, const GameDataDescription& d);     // "OPTN"
void WriteLanguages(Image& img, const GameDataDescription& d);   // "LANG"
void WriteExtensions(Image& img, const GameDataDescription& d);  // "EXTN"
void WriteSprites(Image& img, const GameDataDescription& d);     // "SPRT"
void WriteBackgrounds(Image& img, const GameDataDescription& d); // "BGND"
void WritePaths(Image& img, const GameDataDescription& d);       // "PATH"
void WriteSounds(Image& img, const GameDataDescription& d);      // "SOND"
void WriteAudioGroups(Image& img, const GameDataDescription& d); // "AGRP"
void WriteAudio(Image& img, const GameDataDescription& d);       // "AUDO"
void WriteFonts(Image& img, const GameDataDescription& d);       // "FONT"
void WriteRooms(Image& img, const GameDataDescription& d);       // "ROOM"
void WriteShaders(Image& img, const GameDataDescription& d);     // "SHDR"
// "TPAG" then "TXTR"; patches every page-entry reference of the image.
void WriteTexturePages(Image& img, const GameDataDescription& d);
} // namespace gdw
