// skeleton_atlas: reading atlas texts (pages with their settings, regions inside them).
#include "host/skeleton/skeleton.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace skel
{
namespace
{

// Returns a view into the same memory, so the text must outlive it. Stripping '\r' lets lines with
// Windows endings parse like the others.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "a, b, c" into up to four whole numbers; false when a part is not a number.
bool ReadInts(std::string_view value, int32_t* out, int32_t count)
{
    // Expects exactly count numbers: "4, 8" passes for 2, while "4" and "4, 8, 1" fail. Numbers
    // already read stay in out after a failure, so callers should use it only on success.
    for (int32_t i = 0; i < count; ++i)
    {
        size_t comma = value.find(',');
        std::string_view part = Trim(value.substr(0, comma));
        if (part.empty()) return false;
        const char* first = part.data();
        // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
        if (*first == '+') ++first;
        auto [end, ec] = std::from_chars(first, part.data() + part.size(), out[i]);
        // Requiring the whole part to be consumed rejects "12px", and ec rejects numbers too large
        // for int32_t.
        if (ec != std::errc() || end != part.data() + part.size()) return false;
        if (i + 1 < count)
        {
            if (comma == std::string_view::npos) return false;
            value.remove_prefix(comma + 1);
        }
        else if (comma != std::string_view::npos)
            return false;
    }
    return true;
}

struct Reader
{
    const Atlas* atlas;
    std::string* error;
    bool Fail(const std::string& why)
    {
        if (error) *error = why;
        return false;
    }
};

// Checks a completed region against its page, derives its texture coordinates and stores a copy in
// the atlas. The page's size must be known by now, or any region with an area is refused.
bool FinishRegion(Atlas& atlas, AtlasRegion& region, std::string* error)
{
    const AtlasPage& page = atlas.pages[static_cast<size_t>(region.page)];
    // The sides swap for a rotated region, as width and height describe it upright: 30 by 50
    // covers 50 by 30 on the page. The 64-bit type keeps x + w from overflowing in the bounds
    // test.
    const int64_t w = region.rotate ? region.height : region.width;
    const int64_t h = region.rotate ? region.width : region.height;
    if (region.x < 0 || region.y < 0 || region.width < 0 || region.height < 0 ||
        region.x + w > page.width || region.y + h > page.height)
    {
        if (error) *error = "Region '" + region.name + "' lies outside its page";
        return false;
    }
    // Without an original size, the region counts as untrimmed and uses its packed size.
    if (region.originalWidth <= 0 && region.originalHeight <= 0)
        region.originalWidth = region.width, region.originalHeight = region.height;
    if (page.width > 0 && page.height > 0)
    {
        // On a page 256 wide, x 64 and w 32 give u 0.25 and u2 0.375. A page with a zero side
        // skips this, which avoids dividing by zero.
        region.u = static_cast<float>(region.x) / static_cast<float>(page.width);
        region.v = static_cast<float>(region.y) / static_cast<float>(page.height);
        region.u2 = static_cast<float>(region.x + w) / static_cast<float>(page.width);
        region.v2 = static_cast<float>(region.y + h) / static_cast<float>(page.height);
    }
    atlas.regions.push_back(std::make_unique<AtlasRegion>(region));
    return true;
}

} // namespace

void Color::Clamp()
{
    r = std::clamp(r, 0.0f, 1.0f);
    g = std::clamp(g, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    a = std::clamp(a, 0.0f, 1.0f);
}

Atlas::~Atlas()
{
    // The hook is optional and runs once for each page, while the pages still exist.
    if (disposeTexture)
        for (AtlasPage& page : pages) disposeTexture(page);
}

int32_t Atlas::AddPage(const std::string& name, int32_t width, int32_t height, int32_t texture)
{
    AtlasPage page;
    page.name = name;
    page.width = width;
    page.height = height;
    page.texture = texture;
    pages.push_back(page);
    // The result is the index that AtlasRegion::page refers to.
    return static_cast<int32_t>(pages.size()) - 1;
}

// Stores the region as given, without the bounds check or the texture coordinates that
// FinishRegion provides, so the caller fills those in. Each region has its own allocation, so the
// returned pointer survives later additions.
AtlasRegion* Atlas::AddRegion(const AtlasRegion& region)
{
    regions.push_back(std::make_unique<AtlasRegion>(region));
    return regions.back().get();
}

const AtlasRegion* Atlas::FindRegion(const std::string& name) const
{
    // When several regions share a name, the first one added is returned.
    for (const auto& region : regions)
        if (region->name == name) return region.get();
    return nullptr;
}

// The text is made of pages: a blank line, the page's file name, its "key: value" settings,
// then its regions, each a name line followed by indented "key: value" lines.
std::unique_ptr<Atlas> Atlas::Read(const char* text, size_t length, const std::string& directory,
                                   const PageTextureHook& createTexture, std::string* error)
{
    auto atlas = std::make_unique<Atlas>();
    // A null text is read as an empty one and ends in the "no pages" error.
    if (!text) length = 0;
    std::string_view all(text ? text : "", length);
    enum
    {
        WantPage,
        InPage,
        InRegion
    } state = WantPage;
    bool pageOpen = false; // the page's texture is asked for once its settings are read
    bool regionOpen = false;
    AtlasRegion region;

    // Clearing pageOpen first means the hook runs at most once per page, however many regions
    // follow.
    auto openPage = [&]() {
        if (!pageOpen) return;
        pageOpen = false;
        AtlasPage& page = atlas->pages.back();
        if (createTexture) createTexture(page, directory + page.name);
    };
    // A region is checked only when something ends it: the next name, a blank line or the end of
    // the text. Its settings can therefore come in any order.
    auto closeRegion = [&]() -> bool {
        if (!regionOpen) return true;
        regionOpen = false;
        return FinishRegion(*atlas, region, error);
    };

    size_t at = 0;
    int32_t lineNumber = 0;
    // Using <= lets a last line without a newline through, and gives empty text one pass as a
    // blank line. Since at becomes end + 1, the loop then stops.
    while (at <= all.size())
    {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        std::string_view raw = all.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Taken from the raw line, because Trim removes the indentation that separates page
        // settings from region settings.
        const bool indented = !raw.empty() && (raw.front() == ' ' || raw.front() == '\t');
        std::string_view line = Trim(raw);
        if (line.empty())
        {
            if (!closeRegion()) return nullptr;
            openPage();
            state = WantPage;
            continue;
        }
        const size_t colon = line.find(':');
        if (state == WantPage)
        {
            // After the first page, a line with a colon here is a setting cut off from its region
            // by a blank line, so it is refused. The very first page name may contain a colon.
            if (colon != std::string_view::npos && !atlas->pages.empty())
            {
                if (error) *error = "Atlas line " + std::to_string(lineNumber) + " is not a page name";
                return nullptr;
            }
            AtlasPage page;
            page.name = std::string(line);
            atlas->pages.push_back(page);
            pageOpen = true;
            state = InPage;
            continue;
        }
        if (colon == std::string_view::npos)
        {
            // A region name.
            if (!closeRegion()) return nullptr;
            // The first region name marks the end of the page's settings, so the texture hook sees
            // the size already read.
            openPage();
            region = AtlasRegion();
            region.name = std::string(line);
            region.page = static_cast<int32_t>(atlas->pages.size()) - 1;
            regionOpen = true;
            state = InRegion;
            continue;
        }
        std::string_view key = Trim(line.substr(0, colon));
        std::string_view value = Trim(line.substr(colon + 1));
        int32_t v[4] = {};
        auto bad = [&]() {
            if (error) *error = "Atlas line " + std::to_string(lineNumber) + " has a bad value for '" + std::string(key) + "'";
            return nullptr;
        };
        // Indentation matters only before the first region. After that, a "size" line sets the
        // region's size, indented or not.
        if (state == InPage && !indented)
        {
            AtlasPage& page = atlas->pages.back();
            if (key == "size")
            {
                if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return bad();
                page.width = v[0];
                page.height = v[1];
            }
            // format, filter, repeat and pma change nothing here.
            continue;
        }
        if (state != InRegion)
        {
            if (error) *error = "Atlas line " + std::to_string(lineNumber) + " belongs to no region";
            return nullptr;
        }
        if (key == "rotate")
        {
            // Both spellings are accepted, but other angles such as 180 are an error and not
            // silently ignored.
            if (value == "true" || value == "90") region.rotate = true;
            else if (value == "false" || value == "0") region.rotate = false;
            else return bad();
        }
        else if (key == "xy")
        {
            // Negative positions parse here and are refused later by FinishRegion, whereas a
            // negative offset is kept.
            if (!ReadInts(value, v, 2)) return bad();
            region.x = v[0], region.y = v[1];
        }
        else if (key == "size")
        {
            if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return bad();
            region.width = v[0], region.height = v[1];
        }
        else if (key == "orig")
        {
            if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return bad();
            region.originalWidth = v[0], region.originalHeight = v[1];
        }
        else if (key == "offset")
        {
            if (!ReadInts(value, v, 2)) return bad();
            region.offsetX = static_cast<float>(v[0]), region.offsetY = static_cast<float>(v[1]);
        }
        else if (key == "index")
        {
            if (!ReadInts(value, v, 1)) return bad();
            region.index = v[0];
        }
        // split and pad (nine-patch settings) change nothing here.
    }
    // Text that ends without a blank line still has its last region open, and a page without
    // regions still awaits its texture. Both are completed here.
    if (!closeRegion()) return nullptr;
    openPage();
    if (atlas->pages.empty())
    {
        if (error) *error = "Atlas has no pages";
        return nullptr;
    }
    return atlas;
}

} // namespace skel
