// Standin_Art: the stand-in's placeholder art, drawn with FreeType and the DejaVu faces:
// labelled sprite frames, glyph strips, player bodies, screens, tile sets of the collision
// shapes and font resources with their atlas.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string_view>
#include <tuple>

#include "tools/gamedata/Standin_Assets.h"

namespace
{
// Face slots of the glyph cache: the two faces Open loads, then the font files Font opens.
constexpr int32_t FACE_SANS = 0;
constexpr int32_t FACE_MONO = 1;

constexpr int32_t LABEL_PX = 8;   // the frame labels: DejaVu Sans Mono 8 px
constexpr int32_t SCREEN_PX = 16; // the labels of 640x360 screens
constexpr uint32_t WHITE = 0xFFFFFFu;
constexpr uint32_t BLACK = 0x000000u;

// One rasterised glyph: coverage rows of width bytes, placed left/top from the pen on the
// baseline, and the pen's advance.
struct GlyphBitmap
{
    bool present = false;
    int32_t width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

// The line metrics of a face at a pixel size, rounded outwards.
struct LineMetrics
{
    int32_t ascender = 0, descender = 0; // both >= 0; the line is ascender + descender high
};

uint32_t HashColour(int32_t index)
{
    uint32_t h = static_cast<uint32_t>(index) * 2654435761u;
    h ^= h >> 15;
    return (h & 0xFFFFFFu) | 0x404040u;
}

uint8_t Channel(uint32_t rgb, int shift)
{
    return static_cast<uint8_t>(rgb >> shift);
}

uint32_t Rgb(int32_t r, int32_t g, int32_t b)
{
    auto c = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

// Moves each channel amount/256 of the way to white.
uint32_t Lighten(uint32_t rgb, int32_t amount)
{
    auto l = [&](int shift) { return Channel(rgb, shift) + (255 - Channel(rgb, shift)) * amount / 256; };
    return Rgb(l(16), l(8), l(0));
}

uint32_t Darken(uint32_t rgb)
{
    return Rgb(Channel(rgb, 16) * 3 / 5, Channel(rgb, 8) * 3 / 5, Channel(rgb, 0) * 3 / 5);
}

// Black on light colours, white on dark ones.
uint32_t InkFor(uint32_t rgb)
{
    int32_t luma = (Channel(rgb, 16) * 299 + Channel(rgb, 8) * 587 + Channel(rgb, 0) * 114) / 1000;
    return luma >= 140 ? BLACK : WHITE;
}

StandinImage Blank(int32_t width, int32_t height)
{
    StandinImage image;
    image.width = std::max(1, width);
    image.height = std::max(1, height);
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    return image;
}

uint8_t* Pixel(StandinImage& image, int32_t x, int32_t y)
{
    return image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
}

void Put(StandinImage& image, int32_t x, int32_t y, uint32_t rgb, uint8_t alpha = 255)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = Pixel(image, x, y);
    p[0] = Channel(rgb, 16);
    p[1] = Channel(rgb, 8);
    p[2] = Channel(rgb, 0);
    p[3] = alpha;
}

// Source-over with straight alpha, in integers so that every machine gives the same bytes.
void Blend(StandinImage& image, int32_t x, int32_t y, uint32_t rgb, uint32_t alpha)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha == 0) return;
    uint8_t* p = Pixel(image, x, y);
    const uint32_t below = p[3] * (255 - alpha) / 255;
    const uint32_t out = alpha + below;
    for (int c = 0; c < 3; ++c)
    {
        const uint32_t src = Channel(rgb, 16 - 8 * c);
        p[c] = static_cast<uint8_t>((src * alpha + p[c] * below + out / 2) / out);
    }
    p[3] = static_cast<uint8_t>(out);
}

void FillRect(StandinImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb)
{
    for (int32_t y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            Put(image, x, y, rgb);
}

// A 1-px outline just inside the rectangle x0..x1-1, y0..y1-1.
void Outline(StandinImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb)
{
    for (int32_t x = x0; x < x1; ++x)
    {
        Put(image, x, y0, rgb);
        Put(image, x, y1 - 1, rgb);
    }
    for (int32_t y = y0; y < y1; ++y)
    {
        Put(image, x0, y, rgb);
        Put(image, x1 - 1, y, rgb);
    }
}

// The origin mark: a cross 3 pixels across.
void Cross(StandinImage& image, int32_t x, int32_t y, uint32_t rgb)
{
    Put(image, x, y, rgb);
    Put(image, x - 1, y, rgb);
    Put(image, x + 1, y, rgb);
    Put(image, x, y - 1, rgb);
    Put(image, x, y + 1, rgb);
}

// The next code point of UTF-8 text; a malformed byte stands for itself.
uint32_t NextCode(std::string_view text, size_t* at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint32_t c = byte(*at);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (*at + extra >= text.size() + (extra ? 0 : 1)) extra = 0;
    uint32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (int i = 1; i <= extra; ++i)
    {
        if ((byte(*at + i) & 0xC0) != 0x80)
        {
            ++*at;
            return c;
        }
        code = code << 6 | (byte(*at + i) & 0x3F);
    }
    *at += 1 + extra;
    return code;
}

int32_t Ceil64(FT_Pos value)
{
    return static_cast<int32_t>((value + 63) >> 6);
}

// The shape of collision tile k as a test of the point (lx, ly) inside its 32x32 cell.
using ShapeTest = bool (*)(double lx, double ly);
constexpr std::array<ShapeTest, 31> COLLISION_SHAPES = {
    [](double, double) { return false; },                     // 0 empty
    [](double, double) { return true; },                      // 1 full block
    [](double lx, double ly) { return ly >= lx * 0.5; },      // 2
    [](double lx, double ly) { return ly >= lx * 0.5 + 16; }, // 3
    [](double lx, double ly) { return ly >= 32 - lx * 0.5; }, // 4
    [](double lx, double ly) { return ly >= 16 - lx * 0.5; }, // 5
    [](double lx, double ly) { return ly >= lx; },            // 6
    [](double lx, double ly) { return ly >= 32 - lx; },       // 7
    [](double lx, double ly) { return ly >= lx * 0.25; },     // 8
    [](double lx, double ly) { return ly >= lx * 0.25 + 8; }, // 9
    [](double lx, double ly) { return ly >= lx * 0.25 + 16; },
    [](double lx, double ly) { return ly >= lx * 0.25 + 24; },
    [](double lx, double ly) { return ly >= 32 - lx * 0.25; },
    [](double lx, double ly) { return ly >= 24 - lx * 0.25; },
    [](double lx, double ly) { return ly >= 16 - lx * 0.25; },
    [](double lx, double ly) { return ly >= 8 - lx * 0.25; },
    [](double, double ly) { return ly >= 16; },                          // 16 lower half
    [](double, double ly) { return ly >= 8; },                           // 17
    [](double, double ly) { return ly <= 16; },                          // 18 upper half
    [](double lx, double ly) { return ly <= 32 - lx; },                  // 19
    [](double lx, double ly) { return ly <= lx; },                       // 20
    [](double lx, double ly) { return lx <= ly && ly < lx + 16; },       // 21 band
    [](double lx, double ly) { return 32 - lx <= ly && ly < 48 - lx; }, // 22 band
    [](double lx, double ly) { return ly <= lx - 16; },                  // 23
    [](double lx, double ly) { return ly <= 16 - lx; },                  // 24
    [](double lx, double) { return lx >= 16; },                         // 25 right half
    [](double lx, double) { return lx <= 16; },                          // 26 left half
    [](double lx, double ly) { return ly >= 48 - lx; },                  // 27
    [](double lx, double ly) { return ly >= lx + 16; },                  // 28
    [](double lx, double ly) { return ly >= 16 - lx; },                  // 29
    [](double lx, double ly) { return ly >= lx - 16; },                  // 30
};

constexpr int32_t TILE = 32;
constexpr int32_t TILE_COLUMNS = 8, TILE_ROWS = 4;

// The code points every font resource holds when its face has them.
std::vector<uint32_t> FontCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (uint32_t c = 160; c <= 255; ++c)
        codes.push_back(c);
    codes.push_back(0x2014);
    for (uint32_t c = 0x2018; c <= 0x201D; ++c)
        codes.push_back(c);
    codes.push_back(0x2026);
    for (uint32_t c = 0x2460; c <= 0x2473; ++c)
        codes.push_back(c);
    return codes;
}
} // namespace

namespace standin_art
{
// The faces, their glyph cache and the text drawing every picture uses.
struct FaceSet
{
    FT_Library library = nullptr;
    std::string fontDir;
    std::vector<FT_Face> faces;               // FACE_SANS, FACE_MONO, then font files
    std::map<std::string, int32_t> fontFiles; // font file (with its weight) -> face slot
    // Glyphs already rasterised, by face slot, pixel size and code point: the generator draws
    // thousands of labelled frames from a few dozen glyphs.
    std::map<std::tuple<int32_t, int32_t, uint32_t>, GlyphBitmap> glyphs;

    ~FaceSet()
    {
        for (FT_Face face : faces)
            FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    bool Load(const std::string& file, bool embolden, std::string* error)
    {
        const std::string key = file + (embolden ? "#bold" : "");
        if (fontFiles.count(key)) return true;
        const std::string path = fontDir + "/" + file;
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        {
            if (error) *error = "cannot open the font face " + path;
            return false;
        }
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        {
            FT_Done_Face(face);
            if (error) *error = "the font face " + path + " has no Unicode character map";
            return false;
        }
        fontFiles[key] = static_cast<int32_t>(faces.size());
        faces.push_back(face);
        return true;
    }

    bool Has(int32_t slot, uint32_t code) const
    {
        return FT_Get_Char_Index(faces[static_cast<size_t>(slot)], code) != 0;
    }

    LineMetrics Metrics(int32_t slot, int32_t px) const
    {
        FT_Face face = faces[static_cast<size_t>(slot)];
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        return LineMetrics{Ceil64(face->size->metrics.ascender), Ceil64(-face->size->metrics.descender)};
    }

    const GlyphBitmap& Glyph(int32_t slot, int32_t px, uint32_t code, bool embolden = false)
    {
        auto key = std::make_tuple(slot, px, code);
        auto found = glyphs.find(key);
        if (found != glyphs.end()) return found->second;
        GlyphBitmap& g = glyphs[key];
        FT_Face face = faces[static_cast<size_t>(slot)];
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return g;
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        g.present = true;
        g.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g; // no ink in another mode
        g.width = static_cast<int32_t>(bitmap.width);
        g.rows = static_cast<int32_t>(bitmap.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int32_t y = 0; y < g.rows; ++y)
        {
            const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch
                                                         : bitmap.buffer + static_cast<ptrdiff_t>(g.rows - 1 - y) *
                                                                               -bitmap.pitch;
            std::copy_n(row, g.width, g.coverage.data() + static_cast<size_t>(y) * g.width);
        }
        return g;
    }

    // Blends a glyph's coverage in rgb with its pen at (x, baseline).
    void DrawGlyph(StandinImage& image, const GlyphBitmap& g, int32_t x, int32_t baseline, uint32_t rgb)
    {
        for (int32_t y = 0; y < g.rows; ++y)
            for (int32_t gx = 0; gx < g.width; ++gx)
                Blend(image, x + g.left + gx, baseline - g.top + y, rgb,
                      g.coverage[static_cast<size_t>(y) * g.width + gx]);
    }

    int32_t TextWidth(int32_t slot, int32_t px, std::string_view text)
    {
        int32_t width = 0;
        for (size_t at = 0; at < text.size();)
            width += Glyph(slot, px, NextCode(text, &at)).advance;
        return width;
    }

    void DrawText(StandinImage& image, int32_t slot, int32_t px, int32_t x, int32_t baseline, std::string_view text,
                  uint32_t rgb)
    {
        for (size_t at = 0; at < text.size();)
        {
            const GlyphBitmap& g = Glyph(slot, px, NextCode(text, &at));
            DrawGlyph(image, g, x, baseline, rgb);
            x += g.advance;
        }
    }

    // Draws text centred on x, its line centred on y.
    void DrawCentred(StandinImage& image, int32_t slot, int32_t px, int32_t x, int32_t y, std::string_view text,
                     uint32_t rgb)
    {
        const LineMetrics m = Metrics(slot, px);
        DrawText(image, slot, px, x - TextWidth(slot, px, text) / 2, y - (m.ascender + m.descender) / 2 + m.ascender,
                 text, rgb);
    }

    // The frame's label in its top left corner, when it fits inside the border.
    void Label(StandinImage& image, const std::string& text, int32_t px, int32_t inset, uint32_t rgb)
    {
        const LineMetrics m = Metrics(FACE_MONO, px);
        if (TextWidth(FACE_MONO, px, text) + 2 * inset > image.width || m.ascender + m.descender + 2 * inset - 1 >
                                                                              image.height)
            return;
        DrawText(image, FACE_MONO, px, inset, inset - 1 + m.ascender, text, rgb);
    }
};
} // namespace standin_art

struct StandinArt::Faces : standin_art::FaceSet
{
};

namespace
{
using Faces = standin_art::FaceSet;

std::string FrameLabel(int32_t index, int32_t frame)
{
    return std::to_string(index) + ":" + std::to_string(frame);
}

// The fill of frame k: the sprite's colour, a little lighter with each frame (in a cycle of 16).
uint32_t FrameColour(int32_t index, int32_t frame)
{
    return Lighten(HashColour(index), (std::max(0, frame) % 16) * 8);
}

// Filled rectangle, darker border, "<index>:<frame>" when it fits, cross at the origin.
StandinImage LabelledFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame, const std::string& label)
{
    StandinImage image = Blank(sprite.width, sprite.height);
    const uint32_t fill = FrameColour(sprite.index, frame);
    FillRect(image, 0, 0, image.width, image.height, fill);
    Outline(image, 0, 0, image.width, image.height, Darken(fill));
    faces.Label(image, label, LABEL_PX, 2, InkFor(fill));
    Cross(image, sprite.xOrigin, sprite.yOrigin, InkFor(fill));
    return image;
}

constexpr uint32_t CIRCLED_FIRST = 0x2460, CIRCLED_LAST = 0x2473; // the circled numbers 1..20

// A circled number the faces lack: its digits inside a ring, white on transparent.
StandinImage CircledNumber(Faces& faces, StandinImage image, uint32_t code)
{
    const int32_t w = image.width, h = image.height, size = std::min(w, h);
    // In doubled coordinates so that the centre of an even frame lies between pixels.
    const int64_t outer = size - 1, inner = size - 4;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const int64_t dx = 2 * x + 1 - w, dy = 2 * y + 1 - h, d = dx * dx + dy * dy;
            if (d <= outer * outer && d > inner * inner) Put(image, x, y, WHITE);
        }
    faces.DrawCentred(image, FACE_SANS, std::max(4, size / 2), w / 2, h / 2,
                      std::to_string(code - CIRCLED_FIRST + 1), WHITE);
    return image;
}

// A glyph strip's frame: the glyph in white on transparent (the game tints it), its ink
// centred across the frame and its baseline as low as the face's descent allows. A glyph too
// big for the frame is drawn smaller; one that neither face has leaves the frame empty, but
// for the circled numbers of the pad glyphs, which are drawn by hand.
StandinImage GlyphFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    StandinImage image = Blank(sprite.width, sprite.height);
    if (frame < 0 || static_cast<size_t>(frame) >= sprite.glyphs.size() || sprite.glyphs[frame].empty())
        return image;
    size_t at = 0;
    const uint32_t code = NextCode(sprite.glyphs[frame], &at);
    const int32_t slot = faces.Has(FACE_MONO, code) ? FACE_MONO : faces.Has(FACE_SANS, code) ? FACE_SANS : -1;
    if (slot < 0 && code >= CIRCLED_FIRST && code <= CIRCLED_LAST) return CircledNumber(faces, image, code);
    if (slot < 0) return image;
    for (int32_t px = image.height; px >= 4; --px)
    {
        const GlyphBitmap& g = faces.Glyph(slot, px, code);
        const int32_t baseline = image.height - faces.Metrics(slot, px).descender;
        const bool fits = g.width <= image.width && baseline - g.top >= 0 && baseline - g.top + g.rows <= image.height;
        if (!fits && px > 4) continue;
        faces.DrawGlyph(image, g, (image.width - g.width) / 2 - g.left, baseline, WHITE);
        break;
    }
    return image;
}

// A player animation frame: a 16x48 body standing with its feet on the bottom row, centred
// across the frame, with the frame number on its chest.
StandinImage PlayerFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    StandinImage image = Blank(sprite.width, sprite.height);
    const uint32_t fill = FrameColour(sprite.index, frame);
    const int32_t x0 = image.width / 2 - 8, y0 = image.height - 48;
    FillRect(image, x0, y0, x0 + 16, image.height, fill);
    Outline(image, x0, y0, x0 + 16, image.height, Darken(fill));
    const std::string number = std::to_string(frame);
    const LineMetrics m = faces.Metrics(FACE_MONO, LABEL_PX);
    faces.DrawText(image, FACE_MONO, LABEL_PX, x0 + 8 - faces.TextWidth(FACE_MONO, LABEL_PX, number) / 2,
                   y0 + 2 + m.ascender, number, InkFor(fill));
    return image;
}

// A full-screen picture: a light colour so that dark text drawn over it reads, its label in a
// larger size, the origin cross.
StandinImage ScreenFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    StandinImage image = Blank(sprite.width, sprite.height);
    const uint32_t fill = Lighten(FrameColour(sprite.index, frame), 160);
    FillRect(image, 0, 0, image.width, image.height, fill);
    Outline(image, 0, 0, image.width, image.height, Darken(fill));
    faces.Label(image, FrameLabel(sprite.index, frame), SCREEN_PX, 8, BLACK);
    Cross(image, sprite.xOrigin, sprite.yOrigin, BLACK);
    return image;
}

// The title picture: transparent but for a small mark away from the texts drawn over it.
StandinImage TitleFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t)
{
    // Only a small mark in the top-left corner: the title screen types the game's name, the
    // credit and the menu over this picture itself.
    StandinImage image = Blank(sprite.width, sprite.height);
    faces.DrawCentred(image, FACE_SANS, 12, 36, 12, "stand-in", 0x202040u);
    return image;
}

// The slot screen's background: three panel frames for the save slots and the two labels
// below them, which no draw event draws.
StandinImage SlotScreenFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    StandinImage image = ScreenFrame(faces, sprite, frame);
    for (int32_t n = 0; n < 3; ++n)
    {
        Outline(image, 40, 90 + 56 * n, 600, 127 + 56 * n, 0x303030u);
        Outline(image, 41, 91 + 56 * n, 599, 126 + 56 * n, 0x303030u);
    }
    faces.DrawCentred(image, FACE_SANS, 12, image.width / 2, 254, "DELETE", BLACK);
    faces.DrawCentred(image, FACE_SANS, 12, image.width / 2, 274, "RETURN", BLACK);
    return image;
}

// A nine-slice plate: light inside, a dark 2-px rim with cut corners, so that the 16-px cells
// stretch into a box of any size.
StandinImage NineSliceFrame(Faces&, const StandinSpriteArt& sprite, int32_t frame)
{
    StandinImage image = Blank(sprite.width, sprite.height);
    const uint32_t fill = Lighten(FrameColour(sprite.index, frame), 200), rim = Darken(HashColour(sprite.index));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            const int32_t dx = std::min(x, image.width - 1 - x), dy = std::min(y, image.height - 1 - y);
            if (dx + dy < 3) continue; // the cut corner stays transparent
            Put(image, x, y, dx < 2 || dy < 2 || dx + dy < 5 ? rim : fill);
        }
    return image;
}

using FrameDrawer = StandinImage (*)(Faces&, const StandinSpriteArt&, int32_t);

StandinImage DefaultFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    return LabelledFrame(faces, sprite, frame, FrameLabel(sprite.index, frame));
}

// A split-flap half: small, so it carries its frame number only.
StandinImage FlapFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    return LabelledFrame(faces, sprite, frame, std::to_string(frame));
}

// A split-flap half that spells its glyph: the glyph drawn white on a dark card twice the
// half's height, cut at the hinge, so that the two halves of a resting cell read as the glyph.
StandinImage FlapHalf(Faces& faces, const StandinSpriteArt& sprite, int32_t frame, bool upper)
{
    StandinSpriteArt card = sprite;
    card.height = sprite.height * 2;
    StandinImage whole = Blank(card.width, card.height);
    FillRect(whole, 0, 0, card.width, card.height, 0x202020u);
    const StandinImage glyph = GlyphFrame(faces, card, frame);
    for (size_t i = 3; i < glyph.rgba.size(); i += 4)
    {
        const uint32_t a = glyph.rgba[i];
        for (size_t c = 1; c <= 3; ++c)
            whole.rgba[i - c] = static_cast<uint8_t>((glyph.rgba[i - c] * a + whole.rgba[i - c] * (255 - a)) / 255);
    }
    StandinImage half = Blank(sprite.width, sprite.height);
    const size_t row = static_cast<size_t>(sprite.width) * 4;
    const size_t from = upper ? 0 : static_cast<size_t>(sprite.height) * row;
    std::copy(whole.rgba.begin() + static_cast<std::ptrdiff_t>(from),
              whole.rgba.begin() + static_cast<std::ptrdiff_t>(from + half.rgba.size()), half.rgba.begin());
    return half;
}
StandinImage FlapUpperFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    return FlapHalf(faces, sprite, frame, true);
}
StandinImage FlapLowerFrame(Faces& faces, const StandinSpriteArt& sprite, int32_t frame)
{
    return FlapHalf(faces, sprite, frame, false);
}

// The classes whose art differs from the labelled rectangle. The object-default classes
// ("obj-default:screen", ...) draw as the class after the colon.
struct ClassDrawer
{
    const char* cls;
    FrameDrawer draw;
};
constexpr ClassDrawer CLASS_DRAWERS[] = {
    {"font-strip", GlyphFrame}, {"player-anim", PlayerFrame}, {"screen", ScreenFrame},
    {"flap", FlapFrame},        {"nineslice", NineSliceFrame}, {"flap-upper", FlapUpperFrame},
    {"flap-lower", FlapLowerFrame},
};

// Sprites whose picture carries what the rooms need beyond a placeholder.
struct IndexDrawer
{
    int32_t index;
    FrameDrawer draw;
};
constexpr IndexDrawer INDEX_DRAWERS[] = {{1290, TitleFrame}, {1349, SlotScreenFrame}};
} // namespace

StandinArt::StandinArt() = default;
StandinArt::~StandinArt() = default;

bool StandinArt::Open(const std::string& fontDir, std::string* error)
{
    faces_ = std::make_unique<Faces>();
    faces_->fontDir = fontDir;
    if (FT_Init_FreeType(&faces_->library) != 0)
    {
        if (error) *error = "FreeType cannot start";
        faces_.reset();
        return false;
    }
    if (!faces_->Load("DejaVuSans.ttf", false, error) || !faces_->Load("DejaVuSansMono.ttf", false, error))
    {
        faces_.reset();
        return false;
    }
    return true;
}

StandinImage StandinArt::SpriteFrame(const StandinSpriteArt& sprite, int32_t frame) const
{
    if (!faces_) return Blank(sprite.width, sprite.height);
    for (const IndexDrawer& d : INDEX_DRAWERS)
        if (d.index == sprite.index) return d.draw(*faces_, sprite, frame);
    std::string_view cls = sprite.cls;
    if (cls.rfind("obj-default:", 0) == 0) cls.remove_prefix(12);
    for (const ClassDrawer& d : CLASS_DRAWERS)
        if (cls == d.cls) return d.draw(*faces_, sprite, frame);
    return DefaultFrame(*faces_, sprite, frame);
}

StandinImage StandinArt::TileSet(int32_t index) const
{
    StandinImage image = Blank(TILE * TILE_COLUMNS, TILE * TILE_ROWS);
    const bool collisionSet = index <= 1; // set 1 is a copy of the collision set
    const uint32_t fill = collisionSet ? 0xFF00FFu : HashColour(index + 0x10000);
    const uint32_t edge = Darken(fill);
    for (int32_t k = 0; k < static_cast<int32_t>(COLLISION_SHAPES.size()); ++k)
    {
        const ShapeTest solid = COLLISION_SHAPES[static_cast<size_t>(k)];
        const int32_t cx = k % TILE_COLUMNS * TILE, cy = k / TILE_COLUMNS * TILE;
        const auto inside = [&](int32_t lx, int32_t ly)
        { return lx >= 0 && ly >= 0 && lx < TILE && ly < TILE && solid(lx, ly); };
        for (int32_t ly = 0; ly < TILE; ++ly)
            for (int32_t lx = 0; lx < TILE; ++lx)
            {
                if (!solid(lx, ly)) continue;
                // A solid pixel with an empty neighbour inside the cell is the shape's edge.
                const bool rim = (lx > 0 && !inside(lx - 1, ly)) || (lx < TILE - 1 && !inside(lx + 1, ly)) ||
                                 (ly > 0 && !inside(lx, ly - 1)) || (ly < TILE - 1 && !inside(lx, ly + 1));
                Put(image, cx + lx, cy + ly, rim ? edge : fill);
            }
    }
    if (collisionSet && faces_)
    {
        // The shape numbers, drawn over each tile's top left corner.
        const LineMetrics m = faces_->Metrics(FACE_MONO, LABEL_PX);
        for (int32_t k = 1; k < static_cast<int32_t>(COLLISION_SHAPES.size()); ++k)
            faces_->DrawText(image, FACE_MONO, LABEL_PX, k % TILE_COLUMNS * TILE + 2,
                             k / TILE_COLUMNS * TILE + 1 + m.ascender, std::to_string(k), WHITE);
    }
    return image;
}

bool StandinArt::Font(const std::string& faceFile, int32_t sizePx, bool bold, GDFont* font, StandinImage* atlas,
                      std::string* error) const
{
    if (!faces_)
    {
        if (error) *error = "the font faces are not open";
        return false;
    }
    if (sizePx < 1 || sizePx > 256)
    {
        if (error) *error = "font size " + std::to_string(sizePx) + " is outside 1..256";
        return false;
    }
    // A bold font takes the face's bold file when there is one, else emboldens the outlines.
    std::string file = faceFile;
    bool embolden = false;
    if (bold)
    {
        const size_t dot = faceFile.rfind('.');
        const std::string boldFile = faceFile.substr(0, dot) + "-Bold" + (dot == std::string::npos ? "" : faceFile.substr(dot));
        if (std::FILE* probe = std::fopen((faces_->fontDir + "/" + boldFile).c_str(), "rb"))
        {
            std::fclose(probe);
            file = boldFile;
        }
        else
            embolden = true;
    }
    if (!faces_->Load(file, embolden, error)) return false;
    const int32_t slot = faces_->fontFiles.at(file + (embolden ? "#bold" : ""));
    const LineMetrics m = faces_->Metrics(slot, sizePx);
    const int32_t cellHeight = m.ascender + m.descender;

    // Shelves of one line each, in code order, 1 px apart.
    const int32_t atlasWidth = sizePx > 24 ? 1024 : 256;
    std::vector<GDGlyph> glyphs;
    std::vector<const GlyphBitmap*> bitmaps;
    int32_t x = 0, y = 0;
    for (uint32_t code : FontCodes())
    {
        if (!faces_->Has(slot, code)) continue;
        const GlyphBitmap& g = faces_->Glyph(slot, sizePx, code, embolden);
        if (!g.present) continue;
        const int32_t width = std::min(g.width, atlasWidth);
        if (x + width > atlasWidth)
        {
            x = 0;
            y += cellHeight + 1;
        }
        GDGlyph glyph;
        glyph.code = static_cast<uint16_t>(code);
        glyph.x = static_cast<int16_t>(x);
        glyph.y = static_cast<int16_t>(y);
        glyph.w = static_cast<int16_t>(width);
        glyph.h = static_cast<int16_t>(cellHeight);
        glyph.shift = static_cast<int16_t>(g.advance);
        glyph.offset = static_cast<int16_t>(g.left);
        glyphs.push_back(glyph);
        bitmaps.push_back(&g);
        x += width + 1;
    }
    if (glyphs.empty())
    {
        if (error) *error = "the font face " + file + " has none of the font's characters";
        return false;
    }

    // White ink, coverage in alpha: the game colours text as it draws it. Each glyph's cell
    // runs from the line's top (the ascender) to its bottom, the bitmap at its baseline.
    StandinImage image = Blank(atlasWidth, y + cellHeight);
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const GDGlyph& glyph = glyphs[i];
        const GlyphBitmap& g = *bitmaps[i];
        for (int32_t row = 0; row < g.rows; ++row)
        {
            const int32_t cellRow = m.ascender - g.top + row;
            if (cellRow < 0 || cellRow >= cellHeight) continue;
            for (int32_t col = 0; col < glyph.w; ++col)
                Put(image, glyph.x + col, glyph.y + cellRow, WHITE,
                    g.coverage[static_cast<size_t>(row) * g.width + col]);
        }
    }

    font->fontName = faces_->faces[static_cast<size_t>(slot)]->family_name
                         ? faces_->faces[static_cast<size_t>(slot)]->family_name
                         : file;
    font->size = static_cast<float>(sizePx);
    font->bold = bold;
    font->first = glyphs.front().code;
    font->last = glyphs.back().code;
    font->glyphs = std::move(glyphs);
    *atlas = std::move(image);
    return true;
}
