// Standin_Assets: the texture pages of the stand-in game data (a shelf packer writing PNG).
#include "tools/gamedata/Standin_Assets.h"

#include <png.h>

#include <algorithm>

namespace
{
constexpr int32_t PAGE_SIZE = 2048;
constexpr int32_t PADDING = 1;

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
    // Fixed settings and no time or text chunks: the same pixels always give the same bytes.
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgba.data() + static_cast<size_t>(y) * image.width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
} // namespace

int32_t StandinPacker::Add(GameDataDescription* description, const StandinImage& image)
{
    // An image that no page can hold (or whose pixels do not match its size) gets no entry.
    if (image.width < 0 || image.height < 0 || image.width > PAGE_SIZE || image.height > PAGE_SIZE ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return -1;
    // The padding keeps neighbours apart; the last image of a shelf or a page may end at its edge.
    if (!pages_.empty() && shelfX_ + image.width > PAGE_SIZE)
    {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + image.height > PAGE_SIZE)
    {
        StandinImage page;
        page.width = page.height = PAGE_SIZE;
        page.rgba.assign(static_cast<size_t>(PAGE_SIZE) * PAGE_SIZE * 4, 0);
        pages_.push_back(std::move(page));
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    StandinImage& page = pages_.back();
    for (int32_t y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.data() + static_cast<size_t>(y) * image.width * 4, static_cast<size_t>(image.width) * 4,
                    page.rgba.data() + (static_cast<size_t>(shelfY_ + y) * PAGE_SIZE + shelfX_) * 4);
    // Untrimmed: the whole image is on the page, drawn at offset 0, 0 of its own size.
    GDPageEntry entry;
    entry.sourceX = static_cast<int16_t>(shelfX_);
    entry.sourceY = static_cast<int16_t>(shelfY_);
    entry.sourceWidth = entry.targetWidth = entry.untrimmedWidth = static_cast<int16_t>(image.width);
    entry.sourceHeight = entry.targetHeight = entry.untrimmedHeight = static_cast<int16_t>(image.height);
    entry.page = static_cast<int16_t>(pages_.size() - 1);
    description->pageEntries.push_back(entry);
    shelfX_ += image.width + PADDING;
    shelfHeight_ = std::max(shelfHeight_, image.height + PADDING);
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
