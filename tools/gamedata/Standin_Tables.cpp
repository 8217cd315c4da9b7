// Standin_Tables: reading and checking the stand-in's tables.
#include "tools/gamedata/Standin_Tables.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>

namespace
{
// Highest value a cell may hold in either grid format: LoadCells checks each value against it and
// LoadBlocks limits its cell column with it, so 30 passes and 31 is reported.
constexpr uint32_t MAX_TILE_VALUE = 30;
// Side of a grid cell in room pixels. LoadRooms derives grid sizes from it and LoadBlocks turns
// pixel rectangles into cells with it. The fault text in LoadBlocks spells out 32, so that text
// must change along with this value.
constexpr int32_t CELL_SIZE = 32;
// The views a room record holds.
constexpr int32_t ROOM_VIEWS = 8;
// The most faults one run reports.
constexpr int32_t STANDIN_MAX_FAULTS = 50;

// Builds the prefix that row faults share, such as "rooms.tsv:4: ". The line counts from 1 and is
// the line in the file, not the position in the table's rows.
std::string Where(const std::string& file, int32_t line)
{
    return file + ":" + std::to_string(line) + ": ";
}

// Every fault found is one line of the error text, in the order found.
void Report(std::string* error, const std::string& message)
{
    // A caller may pass no error text. The message is then dropped, and the false returned by the
    // checks is the only sign of a fault.
    if (!error) return;
    // The separator goes before each message but the first, so the text never ends in a line
    // break. Reported relies on this when it counts faults.
    if (!error->empty()) *error += "\n";
    *error += message;
}

// Gets the number of faults from the text itself rather than from a counter: line breaks plus one,
// so "a\nb" gives 2. A message must therefore stay on one line, and text the caller left in the
// string counts towards the limit too.
int32_t Reported(const std::string* error)
{
    // Without a string nothing can be counted, so EachRow never reaches its limit and checks every
    // row.
    if (!error || error->empty()) return 0;
    return static_cast<int32_t>(std::count(error->begin(), error->end(), '\n')) + 1;
}

// Reports one fault and returns false, so that a check can report and reject its row in a single
// return statement.
bool Fail(std::string* error, const std::string& file, int32_t line, const std::string& reason)
{
    Report(error, Where(file, line) + reason);
    return false;
}

// Checks every row of a table: a bad row is reported and the next one checked, until
// STANDIN_MAX_FAULTS faults are reported in all. True when every row checked passed.
template <typename Check> bool EachRow(size_t count, std::string* error, Check check)
{
    // Remembers a failure while the loop goes on, so one run reports the faults of many rows and
    // the caller still learns that the table failed.
    bool passed = true;
    for (size_t r = 0; r < count; ++r)
    {
        // The limit is tested before a row, not within one. A row whose check reports several
        // faults, such as a layer row that loads a bad cell file, can therefore take the total
        // past the limit. The count is of the whole error text, so nested EachRow calls share it.
        if (Reported(error) >= STANDIN_MAX_FAULTS) return false;
        if (!check(r)) passed = false;
    }
    return passed;
}

// The file's lines without their line ends (a CR before the LF is dropped).
bool ReadLines(const std::string& path, std::vector<std::string>* lines, std::string* error)
{
    // Binary mode keeps the bytes the same on every platform; the CR of a CR LF line end is then
    // removed below, whichever platform reads the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        Report(error, path + ": cannot be read");
        return false;
    }
    std::string line;
    while (std::getline(in, line))
    {
        // Only one CR at the very end is dropped. The line is kept even if that leaves it empty,
        // because callers derive line numbers from positions in this list.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
    }
    return true;
}

// Cuts the text at each separator and keeps empty parts, so n separators always give n + 1 parts:
// "a,,b" gives three, "1,2," ends in an empty part, and an empty text gives one empty part. The
// result is never empty, and callers compare its size with the number of columns they expect.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t at = text.find(separator, start);
        // The last part has no separator after it and runs to the end of the text. When the text
        // ends in a separator, start equals its size here, which substr accepts and answers with
        // an empty part.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Reads a whole number, decimal or hexadecimal after 0x, with an optional minus sign: "12", "-5"
// and "-0x10" (-16) pass, while "", "-", "+5", " 7" and "1.5" fail. The value is written only on
// success, so callers keep their initial value otherwise.
bool ParseInt(const std::string& text, int64_t* value)
{
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    bool negative = false;
    if (*begin == '-')
    {
        negative = true;
        ++begin;
    }
    // Needs at least one character after the prefix. A bare "0x" stays decimal, where reading
    // stops at the x and the whole text is refused.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X'))
    {
        begin += 2;
        base = 16;
    }
    uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(begin, end, magnitude, base);
    // The ptr test refuses trailing characters, as in "12px". The magnitude is held to 32 bits, so
    // negating it as int64_t cannot overflow and Unsigned can narrow it without loss. Values above
    // the int32_t range still pass here; RowReader::Int applies its own limits.
    if (ec != std::errc() || ptr != end || begin == end || magnitude > 0xFFFFFFFFull) return false;
    *value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Reads cells of one row as numbers, reporting the column by its name.
class RowReader
{
  public:
    // Keeps references to the table and a pointer to the error text and copies neither, so a
    // reader is made for one row inside a check and must not outlive the table.
    RowReader(const StandinTsv& table, size_t row, std::string* error) : t_(table), row_(row), error_(error) {}

    int32_t Line() const { return t_.lines[row_]; }
    // Indexes without a check. Standin_ReadTsv makes this valid: it accepts only rows with exactly
    // as many cells as there are columns, so any column of the header exists in each row.
    const std::string& Text(size_t column) const { return t_.rows[row_][column]; }
    // Parses a cell and checks it against low..high, both inclusive, writing the result only on
    // success. The bounds are 64 bits wide so that callers can pass a table's size minus one: for
    // an empty table that gives 0..-1, which refuses every value instead of wrapping round. Bounds
    // must stay within int32_t for the final cast to keep the value.
    bool Int(size_t column, int32_t* out, int64_t low = INT32_MIN, int64_t high = INT32_MAX)
    {
        int64_t v = 0;
        if (!ParseInt(Text(column), &v))
            return Fail(error_, t_.file, Line(), t_.header[column] + " \"" + Text(column) + "\" is not a whole number");
        if (v < low || v > high)
            return Fail(error_, t_.file, Line(),
                        t_.header[column] + " " + Text(column) + " lies outside " + std::to_string(low) + ".." +
                            std::to_string(high));
        *out = static_cast<int32_t>(v);
        return true;
    }
    // For fields that use all 32 bits, such as 0xFFFFFFFF, which Int would refuse. No upper test
    // is needed, as ParseInt already refuses anything larger.
    bool Unsigned(size_t column, uint32_t* out)
    {
        int64_t raw = 0;
        if (!ParseInt(Text(column), &raw) || raw < 0)
            return Fail(error_, t_.file, Line(), t_.header[column] + " \"" + Text(column) + "\" is not a whole number");
        *out = static_cast<uint32_t>(raw);
        return true;
    }
    // Accepts only 0 and 1 by way of Int, so words such as "true" are reported as not being a
    // number, and 2 as lying outside 0..1.
    bool Flag(size_t column, bool* out)
    {
        int32_t v = 0;
        if (!Int(column, &v, 0, 1)) return false;
        *out = v != 0;
        return true;
    }
    // Takes the text as it stands, spaces included; only an empty cell is refused.
    bool Name(size_t column, std::string* out)
    {
        if (Text(column).empty()) return Fail(error_, t_.file, Line(), t_.header[column] + " is empty");
        *out = Text(column);
        return true;
    }

  private:
    const StandinTsv& t_;
    size_t row_;
    std::string* error_;
};

// Checks that row r holds index r: indices 0..n-1, each once, in order. A fixed index that
// is not at its place would move.
bool CheckIndex(const StandinTsv& t, size_t row, int32_t index, bool given, std::string* error)
{
    // The position counts the rows kept by Standin_ReadTsv, so blank lines in the file do not
    // shift the expected index.
    const auto expected = static_cast<int32_t>(row);
    if (index == expected) return true;
    // A smaller index has had its place already. With indices 0, 1, 1 the third row is at place 2
    // but holds 1, and it is reported here.
    if (index < expected) return Fail(error, t.file, t.lines[row], "index " + std::to_string(index) + " is given twice or out of order");
    // A larger index means a gap: indices 0, 1, 3 put 3 at place 2. The given flag only chooses
    // the wording; the row fails either way. Because of this check, an index from a loaded table
    // can be used directly as a position in its vector.
    if (given)
        return Fail(error, t.file, t.lines[row],
                    "fixed index " + std::to_string(index) + " would move: index " + std::to_string(expected) +
                        " is missing before it");
    return Fail(error, t.file, t.lines[row], "index " + std::to_string(expected) + " is missing");
}

// Joins folder and file name and hands over to Standin_ReadTsv. The columns listed by each loader
// must equal the file's header in names and order, since the loaders then address the cells by
// column number.
bool Read(const std::string& dir, const std::string& file, const std::vector<std::string>& columns, StandinTsv* t,
          std::string* error)
{
    return Standin_ReadTsv(dir + "/" + file, columns, t, error);
}

// Fills the general settings from key and value rows in any order. Each key must appear exactly
// once: repeated and unknown keys are reported while the rows are read, missing ones afterwards.
bool LoadGeneral(const std::string& dir, StandinGeneral* g, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "general.tsv", {"key", "value"}, &t, error)) return false;
    std::set<std::string> seen;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            const std::string& key = t.rows[r][0];
            // The key is recorded before its value is read, so a second row with the same key is
            // refused even if the first one had a bad value.
            if (!seen.insert(key).second) return Fail(error, t.file, row.Line(), "key " + key + " is given twice");
            int32_t v = 0;
            if (key == "project_name") { if (!row.Name(1, &g->projectName)) return false; }
            else if (key == "display_name") { if (!row.Name(1, &g->displayName)) return false; }
            else if (key == "window_width") { if (!row.Int(1, &g->windowWidth, 1, 16384)) return false; }
            else if (key == "window_height") { if (!row.Int(1, &g->windowHeight, 1, 16384)) return false; }
            else if (key == "game_speed") { if (!row.Int(1, &g->gameSpeed, 1, 1000)) return false; }
            else if (key == "instance_id_counter") { if (!row.Unsigned(1, &g->instanceIdCounter)) return false; }
            else if (key == "major_version") { if (!row.Int(1, &v, 1, 2)) return false; g->majorVersion = static_cast<uint32_t>(v); }
            else if (key == "header_flags") { if (!row.Unsigned(1, &g->headerFlags)) return false; }
            else if (key == "steam_app_id") { if (!row.Unsigned(1, &g->steamAppId)) return false; }
            else return Fail(error, t.file, row.Line(), "unknown key " + key);
            return true;
        }))
        return false;
    // Goes through all keys instead of stopping at the first gap, so one run names each missing
    // key. A new key has to be added both to this list and to the chain of comparisons above, or
    // it is either unknown or never required.
    bool allKeys = true;
    for (const char* key : {"project_name", "display_name", "window_width", "window_height", "game_speed",
                            "instance_id_counter", "major_version", "header_flags", "steam_app_id"})
        if (!seen.count(key))
        {
            Fail(error, t.file, 1, std::string("key ") + key + " is missing");
            allKeys = false;
        }
    return allKeys;
}

// Loads the objects in two passes, because a parent may stand later in the table than its child.
// LoadRooms looks objects up by name, so this has to run before it.
bool LoadObjects(const std::string& dir, StandinTables* tables, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "objects.tsv", {"index", "name", "index_source", "sprite", "parent", "visible", "persistent"}, &t,
              error))
        return false;
    std::set<std::string> names;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            StandinObjectRow o;
            // The file line is stored with the object because the table t is gone by the time
            // Standin_LoadTables checks the sprites and needs a line to report.
            o.line = row.Line();
            const std::string& source = row.Text(2);
            if (source != "given" && source != "assigned")
                return Fail(error, t.file, row.Line(), "index_source \"" + source + "\" is neither given nor assigned");
            o.given = source == "given";
            // Sprite and parent accept -1 as well as an index. Their upper limits cannot be
            // checked yet: sprites are loaded after objects, and the objects are not complete.
            if (!row.Int(0, &o.index, 0) || !row.Name(1, &o.name) || !row.Int(3, &o.sprite, -1) ||
                !row.Int(4, &o.parent, -1) || !row.Flag(5, &o.visible) || !row.Flag(6, &o.persistent))
                return false;
            if (!CheckIndex(t, r, o.index, o.given, error)) return false;
            if (!names.insert(o.name).second) return Fail(error, t.file, row.Line(), "object " + o.name + " is named twice");
            tables->objects.push_back(o);
            return true;
        }))
        return false;
    // Runs only if every row passed, so objects[r] and t.lines[r] belong to the same row. After a
    // failed row the two would be out of step.
    if (!EachRow(tables->objects.size(), error, [&](size_t r) {
            const StandinObjectRow& o = tables->objects[r];
            // With five objects a parent may be -1 or 0 to 4, but not the object's own index.
            if (o.parent >= static_cast<int32_t>(tables->objects.size()) || o.parent == o.index)
                return Fail(error, t.file, t.lines[r], "parent " + std::to_string(o.parent) + " is not another object");
            return true;
        }))
        return false;
    return true;
}

// Precise masks: rows of a sprite, a frame and that frame's rectangles ("left,top,right,bottom"
// in the image's pixels, inclusive, separated by spaces). A sprite named here gets a mask for
// every frame, so every frame needs its row; its box becomes the union of all its rectangles.
bool LoadSpriteMasks(const std::string& dir, StandinTables* tables, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "sprite_masks.tsv", {"sprite", "frame", "rectangles"}, &t, error)) return false;
    // These two lists run in parallel: firstLines[m] is the line on which the sprite masked[m]
    // first appears, kept so that a missing frame can be reported at a useful place.
    std::vector<int32_t> masked; // sprites in the order of their first row
    std::vector<int32_t> firstLines;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            int32_t sprite = 0, frame = 0;
            // Needs the sprites to be loaded already. With no sprites the upper limit is -1 and
            // every row is refused, so the access below stays in range.
            if (!row.Int(0, &sprite, 0, static_cast<int64_t>(tables->sprites.size()) - 1)) return false;
            StandinSpriteRow& s = tables->sprites[static_cast<size_t>(sprite)];
            if (!row.Int(1, &frame, 0, s.frames - 1)) return false;
            // An empty list means this is the sprite's first row. The resize gives one entry per
            // frame, and as frames is at least 1 the list is not empty afterwards, so a sprite
            // enters masked only once.
            if (s.frameMasks.empty())
            {
                s.frameMasks.resize(static_cast<size_t>(s.frames));
                masked.push_back(sprite);
                firstLines.push_back(row.Line());
            }
            auto& rects = s.frameMasks[static_cast<size_t>(frame)];
            // An accepted row leaves at least one rectangle, so an entry that holds something
            // shows the frame had a row before.
            if (!rects.empty())
                return Fail(error, t.file, row.Line(),
                            "frame " + std::to_string(frame) + " of sprite " + std::to_string(sprite) + " is given twice");
            for (const std::string& group : Split(row.Text(2), ' '))
            {
                // Several spaces in a row, or spaces at either end, give empty groups, which are
                // skipped.
                if (group.empty()) continue;
                const std::vector<std::string> parts = Split(group, ',');
                std::array<int32_t, 4> box{};
                bool whole = parts.size() == 4;
                // The loop stops at the first bad number. Negative values and values above 4096
                // count as bad too, so the cast to int32_t keeps each accepted number.
                for (size_t k = 0; whole && k < 4; ++k)
                {
                    int64_t v = 0;
                    whole = ParseInt(parts[k], &v) && v >= 0 && v <= 4096;
                    box[k] = static_cast<int32_t>(v);
                }
                if (!whole)
                    return Fail(error, t.file, row.Line(),
                                "rectangle \"" + group + "\" is not left,top,right,bottom in whole pixels");
                // Edges are inclusive: "3,3,3,3" is a single pixel, and in a 16 pixel wide image
                // the greatest right edge is 15. Left and top need no test of their own against
                // the image, since they are not greater than right and bottom.
                if (box[0] > box[2] || box[1] > box[3] || box[2] >= s.width || box[3] >= s.height)
                    return Fail(error, t.file, row.Line(),
                                "rectangle " + group + " does not lie inside the " + std::to_string(s.width) + "x" +
                                    std::to_string(s.height) + " image");
                rects.push_back(box);
            }
            if (rects.empty()) return Fail(error, t.file, row.Line(), "no rectangles");
            return true;
        }))
        return false;
    // Can run only after all rows are read, because a sprite's frames may be spread over the table
    // in any order. It visits just the sprites that have masks; the others keep the box from
    // sprites.tsv.
    return EachRow(masked.size(), error, [&](size_t m) {
        StandinSpriteRow& s = tables->sprites[static_cast<size_t>(masked[m])];
        for (size_t f = 0; f < s.frameMasks.size(); ++f)
            if (s.frameMasks[f].empty())
                return Fail(error, t.file, firstLines[m],
                            "sprite " + std::to_string(s.index) + " has no mask for frame " + std::to_string(f));
        // Replaces the box read from sprites.tsv. The extreme start values let the first rectangle
        // set all four edges, and the loop above has made sure that there is one. Rectangles
        // 2,2,5,5 and 4,1,9,3 give the box 2,1,9,5.
        s.maskLeft = s.maskTop = INT32_MAX;
        s.maskRight = s.maskBottom = INT32_MIN;
        for (const auto& rects : s.frameMasks)
            for (const auto& box : rects)
            {
                s.maskLeft = std::min(s.maskLeft, box[0]);
                s.maskTop = std::min(s.maskTop, box[1]);
                s.maskRight = std::max(s.maskRight, box[2]);
                s.maskBottom = std::max(s.maskBottom, box[3]);
            }
        return true;
    });
}

// Loads the sprites first and then the two tables that refer to them by index: the glyphs, and the
// masks, which change the box of the sprites they name.
bool LoadSprites(const std::string& dir, StandinTables* tables, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "sprites.tsv",
              {"index", "name", "class", "frames", "width", "height", "x_origin", "y_origin", "mask_left", "mask_top",
               "mask_right", "mask_bottom"},
              &t, error))
        return false;
    std::set<std::string> names;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            StandinSpriteRow s;
            // The order of the reads matters: the mask limits use the width, height, left and top
            // read just before, and the chain stops at the first bad cell, so no limit comes from
            // an unread value. A 16 pixel wide sprite with mask_left 4 accepts a mask_right of 4
            // to 15.
            if (!row.Int(0, &s.index, 0) || !row.Name(1, &s.name) || !row.Name(2, &s.cls) ||
                !row.Int(3, &s.frames, 1, 4096) || !row.Int(4, &s.width, 1, 2048) || !row.Int(5, &s.height, 1, 2048) ||
                !row.Int(6, &s.xOrigin, -4096, 4096) || !row.Int(7, &s.yOrigin, -4096, 4096) ||
                !row.Int(8, &s.maskLeft, 0, s.width - 1) || !row.Int(9, &s.maskTop, 0, s.height - 1) ||
                !row.Int(10, &s.maskRight, s.maskLeft, s.width - 1) || !row.Int(11, &s.maskBottom, s.maskTop, s.height - 1))
                return false;
            if (!CheckIndex(t, r, s.index, true, error)) return false;
            if (!names.insert(s.name).second) return Fail(error, t.file, row.Line(), "sprite " + s.name + " is named twice");
            tables->sprites.push_back(s);
            return true;
        }))
        return false;

    StandinTsv glyphs;
    if (!Read(dir, "sprite_glyphs.tsv", {"sprite", "glyphs"}, &glyphs, error)) return false;
    std::set<int32_t> seen;
    if (!EachRow(glyphs.rows.size(), error, [&](size_t r) {
            RowReader row(glyphs, r, error);
            int32_t sprite = 0;
            if (!row.Int(0, &sprite, 0, static_cast<int64_t>(tables->sprites.size()) - 1)) return false;
            if (!seen.insert(sprite).second)
                return Fail(error, glyphs.file, row.Line(), "sprite " + std::to_string(sprite) + " is given twice");
            StandinSpriteRow& s = tables->sprites[static_cast<size_t>(sprite)];
            // Glyphs are counted as UTF-8 characters, not bytes: "Aé" is three bytes but two
            // glyphs, and so fits a sprite of two frames. The size must equal the frame count,
            // which gives each frame one glyph.
            s.glyphs = Standin_SplitUtf8(row.Text(1));
            if (static_cast<int32_t>(s.glyphs.size()) != s.frames)
                return Fail(error, glyphs.file, row.Line(),
                            std::to_string(s.glyphs.size()) + " glyphs for sprite " + std::to_string(sprite) + " of " +
                                std::to_string(s.frames) + " frames");
            return true;
        }))
        return false;
    return LoadSpriteMasks(dir, tables, error);
}

// Lengths are limited to 1 to 60000 ms. At the rate used by Standin_SoundWav that is from 44
// samples (44100 * 1 / 1000, rounded down) to 2646000.
bool LoadSounds(const std::string& dir, StandinTables* tables, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "sounds.tsv", {"index", "name", "kind", "length_ms"}, &t, error)) return false;
    std::set<std::string> names;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            StandinSoundRow s;
            if (!row.Int(0, &s.index, 0) || !row.Name(1, &s.name) || !row.Int(3, &s.lengthMs, 1, 60000)) return false;
            s.kind = row.Text(2);
            // Kinds are held to three here because Standin_SoundWav does not refuse an unknown
            // kind but makes a plain tone of it, so a misspelt "lop" would go unnoticed. A new
            // kind has to be added in both places.
            if (s.kind != "sfx" && s.kind != "loop" && s.kind != "jingle")
                return Fail(error, t.file, row.Line(), "kind \"" + s.kind + "\" is not sfx, loop or jingle");
            if (!CheckIndex(t, r, s.index, true, error)) return false;
            if (!names.insert(s.name).second) return Fail(error, t.file, row.Line(), "sound " + s.name + " is named twice");
            tables->sounds.push_back(s);
            return true;
        }))
        return false;
    return true;
}

bool LoadFonts(const std::string& dir, StandinTables* tables, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "fonts.tsv", {"index", "name", "face", "size_px", "bold"}, &t, error)) return false;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            StandinFontRow f;
            if (!row.Int(0, &f.index, 0) || !row.Name(1, &f.name) || !row.Name(2, &f.face) ||
                !row.Int(3, &f.sizePx, 4, 256) || !row.Flag(4, &f.bold))
                return false;
            // A face must name a file directly, so any slash is refused, even one that leads to an
            // existing file.
            if (f.face.find('/') != std::string::npos)
                return Fail(error, t.file, row.Line(), "face \"" + f.face + "\" must be a file name, not a path");
            if (!CheckIndex(t, r, f.index, true, error)) return false;
            tables->fonts.push_back(f);
            return true;
        }))
        return false;
    return true;
}

bool LoadTileSets(const std::string& dir, StandinTables* tables, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "tilesets.tsv", {"index", "name", "look"}, &t, error)) return false;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            StandinTileSetRow s;
            if (!row.Int(0, &s.index, 0) || !row.Name(1, &s.name)) return false;
            if (!CheckIndex(t, r, s.index, true, error)) return false;
            tables->tileSets.push_back(s);
            return true;
        }))
        return false;
    return true;
}

// Reads a grid written as comma separated numbers, one line per row of cells, and stores it row by
// row: the cell at column x and row y is cells[y * width + x]. On failure the grid may be partly
// filled, so the caller must discard it.
bool LoadCells(const std::string& dir, const std::string& file, StandinCells* grid, std::string* error)
{
    if (file.find('/') != std::string::npos || file.empty() || file[0] == '.')
    {
        Report(error, file + ": a cell file must be a plain file name in the tables folder");
        return false;
    }
    std::vector<std::string> lines;
    if (!ReadLines(dir + "/" + file, &lines, error)) return false;
    // Empty lines at the end are dropped so that they do not count towards the height. An empty
    // line between rows stays and is reported as a bad row.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty()) return Fail(error, file, 1, "no rows");
    if (!EachRow(lines.size(), error, [&](size_t r) {
            const auto line = static_cast<int32_t>(r + 1);
            std::vector<std::string> values = Split(lines[r], ',');
            // The first row sets the width that the others must match. A trailing comma counts as
            // one more, empty value, and is then refused as not being a number.
            if (r == 0) grid->width = static_cast<int32_t>(values.size());
            if (static_cast<int32_t>(values.size()) != grid->width)
                return Fail(error, file, line,
                            std::to_string(values.size()) + " values, the first row has " + std::to_string(grid->width));
            for (const std::string& v : values)
            {
                int64_t n = 0;
                if (!ParseInt(v, &n)) return Fail(error, file, line, "\"" + v + "\" is not a whole number");
                if (n < 0 || n > MAX_TILE_VALUE)
                    return Fail(error, file, line, "tile value " + v + " lies outside 0.." + std::to_string(MAX_TILE_VALUE));
                grid->cells.push_back(static_cast<uint32_t>(n));
            }
            return true;
        }))
        return false;
    grid->height = static_cast<int32_t>(lines.size());
    return true;
}

// A cell grid described as blocks: rows of a cell value and a rectangle in room pixels (on the
// 32-pixel grid), each painted over the grid in table order, the grid starting empty. Stage
// rooms are drawn this way: the first block fills the room with rock and the next ones carve
// its halls and lay its floors, ledges and steps.
bool LoadBlocks(const std::string& dir, const std::string& file, int32_t columns, int32_t rows, StandinCells* grid,
                std::string* error)
{
    StandinTsv t;
    if (!Read(dir, file, {"cell", "x", "y", "width", "height", "note"}, &t, error)) return false;
    grid->width = columns;
    grid->height = rows;
    // Sized and zeroed before any block is read, so cells that no block covers stay 0. The size
    // comes from the room and not from the file, which is why a block file suits only rooms with
    // the same number of cells.
    grid->cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    return EachRow(t.rows.size(), error, [&](size_t r) {
        RowReader row(t, r, error);
        int32_t cell = 0, x = 0, y = 0, width = 0, height = 0;
        // The limits use the grid's size in whole cells, which may exceed the room. With 20
        // columns, x may be 0 to 640; at x = 64 the width may be 1 to 576. At x = 640 no width
        // remains, so the row is refused at the width. x and y must be read before the sizes that
        // depend on them.
        if (!row.Int(0, &cell, 0, MAX_TILE_VALUE) || !row.Int(1, &x, 0, columns * CELL_SIZE) ||
            !row.Int(2, &y, 0, rows * CELL_SIZE) || !row.Int(3, &width, 1, columns * CELL_SIZE - x) ||
            !row.Int(4, &height, 1, rows * CELL_SIZE - y))
            return false;
        // Each value must be a multiple of 32. As sizes are at least 1, an accepted block covers
        // at least one cell.
        if (x % CELL_SIZE || y % CELL_SIZE || width % CELL_SIZE || height % CELL_SIZE)
            return Fail(error, t.file, row.Line(), "the block does not lie on the 32-pixel grid");
        // The end is exclusive: y = 64 and height = 96 cover the rows 2, 3 and 4. Later blocks
        // overwrite earlier ones, so the order of the table's rows decides the result.
        for (int32_t cy = y / CELL_SIZE; cy < (y + height) / CELL_SIZE; ++cy)
            for (int32_t cx = x / CELL_SIZE; cx < (x + width) / CELL_SIZE; ++cx)
                grid->cells[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] =
                    static_cast<uint32_t>(cell);
        return true;
    });
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first, as the subtraction would wrap round for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Loads the rooms and then five tables that refer to them, in an order that matters: layers check
// sprites and tile sets, instances check objects and the layers of their room, and codes look for
// instances already placed. Each table must pass completely before the next one is read.
bool LoadRooms(const std::string& dir, StandinTables* tables, std::string* error)
{
    StandinTsv t;
    if (!Read(dir, "rooms.tsv",
              {"index", "name", "width", "height", "speed", "colour", "view_x", "view_y", "view_width", "view_height",
               "port_width", "port_height"},
              &t, error))
        return false;
    std::set<std::string> names;
    if (!EachRow(t.rows.size(), error, [&](size_t r) {
            RowReader row(t, r, error);
            StandinRoomRow m;
            if (!row.Int(0, &m.index, 0) || !row.Name(1, &m.name) || !row.Int(2, &m.width, 1, 1 << 20) ||
                !row.Int(3, &m.height, 1, 1 << 20) || !row.Int(4, &m.speed, 1, 1000) || !row.Int(5, &m.colour, 0, 0xFFFFFF) ||
                !row.Int(6, &m.viewX) || !row.Int(7, &m.viewY) || !row.Int(8, &m.viewWidth, 1, 16384) ||
                !row.Int(9, &m.viewHeight, 1, 16384) || !row.Int(10, &m.portWidth, 1, 16384) ||
                !row.Int(11, &m.portHeight, 1, 16384))
                return false;
            if (!CheckIndex(t, r, m.index, true, error)) return false;
            if (!names.insert(m.name).second) return Fail(error, t.file, row.Line(), "room " + m.name + " is named twice");
            tables->rooms.push_back(m);
            return true;
        }))
        return false;

    StandinTsv views;
    if (!Read(dir, "room_views.tsv",
              {"room", "view", "visible", "view_x", "view_y", "view_width", "view_height", "port_width", "port_height"},
              &views, error))
        return false;
    if (!EachRow(views.rows.size(), error, [&](size_t r) {
            RowReader row(views, r, error);
            int32_t room = 0;
            StandinViewRow v;
            if (!row.Int(0, &room, 0, static_cast<int64_t>(tables->rooms.size()) - 1) ||
                !row.Int(1, &v.view, 1, ROOM_VIEWS - 1) || !row.Flag(2, &v.visible) || !row.Int(3, &v.viewX) ||
                !row.Int(4, &v.viewY) || !row.Int(5, &v.viewWidth, 1, 16384) || !row.Int(6, &v.viewHeight, 1, 16384) ||
                !row.Int(7, &v.portWidth, 1, 16384) || !row.Int(8, &v.portHeight, 1, 16384))
                return false;
            StandinRoomRow& m = tables->rooms[static_cast<size_t>(room)];
            // A room's record lists its views from 0 on without gaps.
            const auto next = static_cast<int32_t>(m.views.size()) + 1;
            // The room's own row describes view 0, so the rows here start at 1: the first for a
            // room must be view 1, the next view 2, up to 7. Rows of different rooms may be mixed,
            // since each room keeps its own count.
            if (v.view != next)
                return Fail(error, views.file, row.Line(),
                            "view " + std::to_string(v.view) + " of room " + m.name + " is not its next view " +
                                std::to_string(next));
            m.views.push_back(v);
            return true;
        }))
        return false;

    StandinTsv layers;
    if (!Read(dir, "room_layers.tsv", {"room", "name", "kind", "depth", "asset", "cells"}, &layers, error)) return false;
    if (!EachRow(layers.rows.size(), error, [&](size_t r) {
            RowReader row(layers, r, error);
            int32_t room = 0;
            StandinLayerRow l;
            if (!row.Int(0, &room, 0, static_cast<int64_t>(tables->rooms.size()) - 1) || !row.Name(1, &l.name) ||
                !row.Int(3, &l.depth))
                return false;
            StandinRoomRow& m = tables->rooms[static_cast<size_t>(room)];
            const std::string& kind = row.Text(2);
            const std::string& cells = row.Text(5);
            if (kind == "background")
            {
                l.kind = StandinLayerKind::Background;
                // A background may have no sprite, written as -1, while a tile layer below must
                // name a tile set, so its lower limit is 0.
                if (!row.Int(4, &l.asset, -1, static_cast<int64_t>(tables->sprites.size()) - 1)) return false;
            }
            else if (kind == "tiles")
            {
                l.kind = StandinLayerKind::Tiles;
                if (!row.Int(4, &l.asset, 0, static_cast<int64_t>(tables->tileSets.size()) - 1)) return false;
                // A dash leaves cellsFile empty, and the grid steps below are then skipped for
                // this layer.
                if (cells != "-") l.cellsFile = cells;
            }
            else if (kind == "instances")
                l.kind = StandinLayerKind::Instances;
            else
                return Fail(error, layers.file, row.Line(), "kind \"" + kind + "\" is not background, instances or tiles");
            if (l.kind != StandinLayerKind::Tiles && cells != "-")
                return Fail(error, layers.file, row.Line(), "only a tile layer has cells");
            // Instances name their layer by its text, so a name must be unique within a room. Two
            // rooms may use the same one.
            for (const StandinLayerRow& other : m.layers)
                if (other.name == l.name)
                    return Fail(error, layers.file, row.Line(), "room " + m.name + " has two layers named " + l.name);
            if (!l.cellsFile.empty())
            {
                // Rounds up, so a partly covered cell at the right or bottom edge counts: a room
                // 650 pixels wide needs (650 + 31) / 32 = 21 columns.
                const int32_t columns = (m.width + CELL_SIZE - 1) / CELL_SIZE;
                const int32_t rowsWanted = (m.height + CELL_SIZE - 1) / CELL_SIZE;
                // Grids are kept by file name, so layers that name the same file share one grid
                // and it is read once. Only a grid that loaded without a fault is stored.
                auto found = tables->cells.find(l.cellsFile);
                if (found == tables->cells.end())
                {
                    StandinCells grid;
                    const bool blocks = EndsWith(l.cellsFile, ".tsv");
                    // LoadCells makes its own test of the name, whereas LoadBlocks joins the name
                    // to the folder without one, so the test for block files is made here.
                    if (blocks && l.cellsFile.find('/') != std::string::npos)
                        return Fail(error, layers.file, row.Line(), l.cellsFile + ": a cell file must be a plain file name in the tables folder");
                    if (blocks ? !LoadBlocks(dir, l.cellsFile, columns, rowsWanted, &grid, error)
                               : !LoadCells(dir, l.cellsFile, &grid, error))
                        return false;
                    found = tables->cells.emplace(l.cellsFile, std::move(grid)).first;
                }
                // Also needed for block files: a grid found in the map was painted for the first
                // room that named it, and a second room of another size does not fit it.
                if (found->second.width != columns || found->second.height != rowsWanted)
                    return Fail(error, layers.file, row.Line(),
                                l.cellsFile + " is " + std::to_string(found->second.width) + "x" +
                                    std::to_string(found->second.height) + " cells, room " + m.name + " needs " +
                                    std::to_string(columns) + "x" + std::to_string(rowsWanted));
            }
            m.layers.push_back(l);
            return true;
        }))
        return false;

    StandinTsv placed;
    if (!Read(dir, "room_instances.tsv", {"room", "instance_id", "object", "x", "y", "layer"}, &placed, error))
        return false;
    if (!EachRow(placed.rows.size(), error, [&](size_t r) {
            RowReader row(placed, r, error);
            int32_t room = 0;
            StandinInstanceRow i;
            if (!row.Int(0, &room, 0, static_cast<int64_t>(tables->rooms.size()) - 1) || !row.Int(1, &i.id, 1) ||
                !row.Int(3, &i.x) || !row.Int(4, &i.y) || !row.Name(5, &i.layer))
                return false;
            StandinRoomRow& m = tables->rooms[static_cast<size_t>(room)];
            // Turns the object's name into its index, with -1 for an unknown name. The row keeps
            // the index, so the objects must not be reordered afterwards.
            i.object = tables->ObjectIndex(row.Text(2));
            if (i.object < 0) return Fail(error, placed.file, row.Line(), "object " + row.Text(2) + " is not in objects.tsv");
            bool layerFound = false;
            for (const StandinLayerRow& l : m.layers)
                if (l.name == i.layer)
                {
                    if (l.kind != StandinLayerKind::Instances)
                        return Fail(error, placed.file, row.Line(), "layer " + i.layer + " of room " + m.name + " holds no instances");
                    // Layer names are unique within a room, so at most one layer matches and its
                    // kind alone decides whether the instance may be placed there.
                    layerFound = true;
                }
            if (!layerFound) return Fail(error, placed.file, row.Line(), "room " + m.name + " has no layer " + i.layer);
            // An id has to be unique within its room only. The codes table below finds an instance
            // by room and id together, so a repeated id would make that search ambiguous.
            for (const StandinInstanceRow& other : m.instances)
                if (other.id == i.id)
                    return Fail(error, placed.file, row.Line(),
                                "instance id " + std::to_string(i.id) + " is placed twice in room " + m.name);
            m.instances.push_back(i);
            return true;
        }))
        return false;

    StandinTsv codes;
    if (!Read(dir, "room_instance_codes.tsv", {"room", "instance_id", "code"}, &codes, error)) return false;
    if (!EachRow(codes.rows.size(), error,
                 [&](size_t r)
                 {
                     RowReader row(codes, r, error);
                     int32_t room = 0, id = 0, code = 0;
                     if (!row.Int(0, &room, 0, static_cast<int64_t>(tables->rooms.size()) - 1) ||
                         !row.Int(1, &id, 1) || !row.Int(2, &code, 0))
                         return false;
                     StandinRoomRow& m = tables->rooms[static_cast<size_t>(room)];
                     for (StandinInstanceRow& i : m.instances)
                         if (i.id == id)
                         {
                             // A negative code stands for none. The column accepts only 0 and
                             // above, so a value of 0 or more shows that an earlier row has set
                             // it.
                             if (i.code >= 0)
                                 return Fail(error, codes.file, row.Line(),
                                             "instance " + std::to_string(id) + " of room " + m.name +
                                                 " is given two codes");
                             i.code = code;
                             return true;
                         }
                     // Reached only when the loop has found no instance with this id, since a
                     // match returns from within it.
                     return Fail(error, codes.file, row.Line(),
                                 "room " + m.name + " places no instance " + std::to_string(id));
                 }))
        return false;

    StandinTsv orders;
    if (!Read(dir, "room_orders.tsv", {"profile", "rooms"}, &orders, error)) return false;
    if (!EachRow(orders.rows.size(), error, [&](size_t r) {
            const int32_t line = orders.lines[r];
            const std::string& profile = orders.rows[r][0];
            // An empty name, either kind of slash or any dot is refused, so "." and ".." cannot
            // pass, and neither can a name such as "a.b".
            if (profile.empty() || profile.find_first_of("/\\.") != std::string::npos)
                return Fail(error, orders.file, line, "profile \"" + profile + "\" is not a plain folder name");
            for (const auto& [other, list] : tables->roomOrders)
                if (other == profile) return Fail(error, orders.file, line, "profile " + profile + " is given twice");
            std::vector<int32_t> order;
            std::set<int32_t> seen;
            for (const std::string& item : Split(orders.rows[r][1], ','))
            {
                int64_t v = 0;
                // Each item must be the index of a loaded room. An empty item, as left by a
                // trailing comma, fails in ParseInt.
                if (!ParseInt(item, &v) || v < 0 || v >= static_cast<int64_t>(tables->rooms.size()))
                    return Fail(error, orders.file, line, "room \"" + item + "\" is not a room of rooms.tsv");
                if (!seen.insert(static_cast<int32_t>(v)).second)
                    return Fail(error, orders.file, line, "room " + item + " is in the order twice");
                order.push_back(static_cast<int32_t>(v));
            }
            // With range and repeats checked above, an equal count proves that each room is listed
            // exactly once. With three rooms "2,0,1" passes, "2,0" fails here, and "2,0,0" has
            // already failed as a repeat.
            if (order.size() != tables->rooms.size())
                return Fail(error, orders.file, line,
                            "the order holds " + std::to_string(order.size()) + " of the " +
                                std::to_string(tables->rooms.size()) + " rooms");
            tables->roomOrders.emplace_back(profile, std::move(order));
            return true;
        }))
        return false;
    // A table with only its header passes the row checks, so the need for at least one profile is
    // tested separately.
    if (tables->roomOrders.empty()) return Fail(error, orders.file, 1, "no profile");
    return true;
}
} // namespace

// Goes through the objects in order and compares names exactly, including case. The loader keeps
// names unique, so the first match is the only one. Callers must test for -1 before using the
// result as a position.
int32_t StandinTables::ObjectIndex(const std::string& name) const
{
    for (const StandinObjectRow& o : objects)
        if (o.name == name) return o.index;
    return -1;
}

// Works like ObjectIndex, over the rooms: the index is also the room's position in the vector, and
// -1 means that no room has the name.
int32_t StandinTables::RoomIndex(const std::string& name) const
{
    for (const StandinRoomRow& r : rooms)
        if (r.name == name) return r.index;
    return -1;
}

// Cuts a text into its UTF-8 characters, each returned as a string of one to four bytes. Joined
// together, the parts give the input again, and an empty text gives an empty list.
std::vector<std::string> Standin_SplitUtf8(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so "é" (C3 A9) takes two
        // bytes. A byte that cannot start a character is taken alone, so the loop always moves on.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A character cut off by the end of the text is shortened to the bytes that remain.
        length = std::min(length, text.size() - i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// Reads a tab separated file whose first line must hold exactly the given columns. Rows and their
// line numbers are appended in step, so lines[r] belongs to rows[r]. The table is not emptied
// first, so callers pass a new one.
bool Standin_ReadTsv(const std::string& path, const std::vector<std::string>& columns, StandinTsv* table,
                     std::string* error)
{
    const size_t slash = path.find_last_of('/');
    // Faults name the file without its folder. This is set before anything can fail, because the
    // messages below use it.
    table->file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines, error)) return false;
    if (lines.empty()) return Fail(error, table->file, 1, "the header line is missing");
    table->header = Split(lines[0], '\t');
    // Names, order and number must all match, since the loaders address cells by position. An
    // added or swapped column is refused here instead of being read as another field.
    if (table->header != columns)
    {
        std::string wanted;
        for (const std::string& c : columns)
            wanted += (wanted.empty() ? "" : " ") + c;
        return Fail(error, table->file, 1, "the columns must be: " + wanted);
    }
    if (!EachRow(lines.size() - 1, error, [&](size_t at) {
            const size_t i = at + 1;
            const auto line = static_cast<int32_t>(i + 1);
            // Blank lines are allowed anywhere after the header and give no row, but they still
            // count in the line numbers of later rows.
            if (lines[i].empty()) return true;
            std::vector<std::string> cells = Split(lines[i], '\t');
            if (cells.size() != columns.size())
                return Fail(error, table->file, line,
                            std::to_string(cells.size()) + " cells, the header has " + std::to_string(columns.size()));
            table->rows.push_back(std::move(cells));
            table->lines.push_back(line);
            return true;
        }))
        return false;
    return true;
}

bool Standin_LoadTables(const std::string& dir, StandinTables* tables, std::string* error)
{
    *tables = StandinTables();
    // Each loader runs only if those before it succeeded, so a run reports the faults of the first
    // bad table and not those of later ones. Sprites, objects and tile sets must come before the
    // rooms, which check their indices and names. After a failure the tables are partly filled and
    // must not be used.
    if (!LoadGeneral(dir, &tables->general, error) || !LoadObjects(dir, tables, error) ||
        !LoadSprites(dir, tables, error) || !LoadSounds(dir, tables, error) || !LoadFonts(dir, tables, error) ||
        !LoadTileSets(dir, tables, error) || !LoadRooms(dir, tables, error))
        return false;
    // Every sprite an object names must exist.
    for (const StandinObjectRow& o : tables->objects)
        if (o.sprite >= static_cast<int32_t>(tables->sprites.size()))
        {
            // Built by hand in the form that Where gives, with the line kept in the object's row.
            // This check waits until now because the objects are loaded before the sprites; a
            // sprite of -1 passes it.
            Report(error, "objects.tsv:" + std::to_string(o.line) + ": sprite " + std::to_string(o.sprite) +
                              " is not in sprites.tsv");
            return false;
        }
    return true;
}
