// Standin_Assets: the generated assets of the stand-in game data.
#include "tools/gamedata/Standin_Assets.h"

#include <png.h>

#include <algorithm>
#include <cmath>

#include "tools/gamedata/GameData_Sounds.h"

namespace
{
constexpr int32_t PAGE_SIZE = 2048;
constexpr int32_t PADDING = 1;

uint32_t HashColour(int32_t index)
{
    uint32_t h = static_cast<uint32_t>(index) * 2654435761u;
    h ^= h >> 15;
    return h | 0x404040u;
}

StandinImage Filled(int32_t width, int32_t height, uint32_t rgb)
{
    StandinImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        image.rgba[i] = static_cast<uint8_t>(rgb >> 16);
        image.rgba[i + 1] = static_cast<uint8_t>(rgb >> 8);
        image.rgba[i + 2] = static_cast<uint8_t>(rgb);
        image.rgba[i + 3] = 255;
    }
    return image;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

std::vector<uint8_t> EncodePng(const StandinImage& image)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgba.data() + static_cast<size_t>(y) * image.width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
} // namespace

struct StandinArt::Faces
{
};

StandinArt::StandinArt() = default;
StandinArt::~StandinArt() = default;

bool StandinArt::Open(const std::string&, std::string*)
{
    return true;
}

StandinImage StandinArt::SpriteFrame(const StandinSpriteArt& sprite, int32_t) const
{
    return Filled(std::max(1, sprite.width), std::max(1, sprite.height), HashColour(sprite.index));
}

StandinImage StandinArt::TileSet(int32_t index) const
{
    return Filled(256, 128, HashColour(index + 100000));
}

bool StandinArt::Font(const std::string&, int32_t, bool, GDFont*, StandinImage*, std::string* error) const
{
    if (error) *error = "font rasterising is not built yet";
    return false;
}

int32_t StandinPacker::Add(GameDataDescription* description, const StandinImage& image)
{
    int32_t w = image.width + PADDING, h = image.height + PADDING;
    if (pages_.empty() || shelfX_ + w > PAGE_SIZE)
    {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h > PAGE_SIZE)
    {
        StandinImage page;
        page.width = page.height = PAGE_SIZE;
        page.rgba.assign(static_cast<size_t>(PAGE_SIZE) * PAGE_SIZE * 4, 0);
        pages_.push_back(std::move(page));
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    StandinImage& page = pages_.back();
    for (int32_t y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.data() + static_cast<size_t>(y) * image.width * 4, image.width * 4,
                    page.rgba.data() + (static_cast<size_t>(shelfY_ + y) * PAGE_SIZE + shelfX_) * 4);
    GDPageEntry entry;
    entry.sourceX = static_cast<int16_t>(shelfX_);
    entry.sourceY = static_cast<int16_t>(shelfY_);
    entry.sourceWidth = entry.targetWidth = entry.untrimmedWidth = static_cast<int16_t>(image.width);
    entry.sourceHeight = entry.targetHeight = entry.untrimmedHeight = static_cast<int16_t>(image.height);
    entry.page = static_cast<int16_t>(pages_.size() - 1);
    description->pageEntries.push_back(entry);
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return static_cast<int32_t>(description->pageEntries.size() - 1);
}

void StandinPacker::Finish(GameDataDescription* description)
{
    for (const StandinImage& page : pages_)
    {
        GDTexture texture;
        texture.data = EncodePng(page);
        description->textures.push_back(std::move(texture));
    }
    pages_.clear();
}

std::vector<uint8_t> Standin_SoundWav(int32_t index, const std::string&, int32_t lengthMs)
{
    const int32_t rate = 44100;
    int32_t count = rate / 1000 * std::max(0, lengthMs);
    double frequency = 220.0 * std::pow(2.0, (index % 24) / 12.0);
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
    return GameData_MakeWav(samples, 1, rate);
}

bool Standin_WriteDataFiles(const std::string&, const std::string&, std::string*)
{
    return true;
}
