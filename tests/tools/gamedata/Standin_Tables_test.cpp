// The stand-in's inputs are checked whole before anything is written: a broken table or
// function list stops the generator with file:line and the reason, and writes nothing.
#include "tools/gamedata/Standin_Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/TestStandin.h"
#include "tools/gamedata/Standin_Build.h"
#include "tools/gamedata/Standin_Functions.h"

namespace
{
// Replaces line `line` (1-based) of the file with text, or removes it when remove is set.
void StandinTables_EditLine(const std::string& path, int line, const std::string& text, bool remove)
{
    // The file is read whole before anything is written, because the edited text goes back to the
    // same path at the end.
    std::istringstream in(TestStandin_ReadBytes(path));
    std::string out, current;
    // Counting starts at 1 so that a case's line number is the one an editor shows and the one the
    // loader puts in its messages. A number past the last line leaves the rows as they were.
    for (int n = 1; std::getline(in, current); ++n)
    {
        if (n == line)
        {
            // Skipping the append drops the line together with its line end, so the rows below
            // move up by one. The count still advances, so the lines that follow keep their old
            // numbers while the loop runs.
            if (remove) continue;
            current = text;
        }
        // getline strips the line end, so it is put back here. A last line that had none gains
        // one, and a file that already ends in a line end gets no extra blank line.
        out += current + "\n";
    }
    TestStandin_WriteText(path, out);
}
} // namespace

// Pins the size of the committed tables and a few known rows. The counts are exact, so adding or
// removing a row in one of these tables means changing its number here. The bad-input cases lean
// on the same sizes: object 450 and sprite 1351 are the first indices past the end.
TEST(StandinTables, CommittedTablesHoldEveryResource)
{
    StandinTables tables;
    std::string error;
    // This is an assertion, not an expectation, because the checks below index straight into the
    // loaded vectors and would read past their ends after a failed load.
    ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;
    EXPECT_EQ(tables.objects.size(), 450u);
    EXPECT_EQ(tables.sprites.size(), 1351u);
    EXPECT_EQ(tables.sounds.size(), 200u);
    EXPECT_EQ(tables.fonts.size(), 8u);
    EXPECT_EQ(tables.tileSets.size(), 42u);
    EXPECT_EQ(tables.rooms.size(), 16u);
    EXPECT_EQ(tables.general.instanceIdCounter, 300000u);
    // A sprite's place in the vector is its index in the table, so sprites[95] is the row with
    // index 95. Its glyphs are held as one string per frame.
    EXPECT_EQ(tables.sprites[95].glyphs.size(), 83u);
    EXPECT_EQ(tables.sprites[95].glyphs[2], "'");
    // U+2460 takes three bytes in UTF-8, so this holds only if the glyph text is split by
    // character and not by byte.
    EXPECT_EQ(tables.sprites[696].glyphs[0], "\u2460");
    // The three profiles differ only in their room order.
    ASSERT_EQ(tables.roomOrders.size(), 3u);
    // Each entry pairs a profile name with its list of room indices, and the entries are looked up
    // here by position, so the order of the profiles in the table matters to this test.
    EXPECT_EQ(tables.roomOrders[2].first, "quick-test");
    EXPECT_EQ(tables.roomOrders[2].second[0], 14);
    EXPECT_EQ(tables.roomOrders[2].second[1], 15);
    // Names find their rows' indices; a name no row holds finds -1.
    EXPECT_EQ(tables.ObjectIndex("player"), 7);
    EXPECT_EQ(tables.ObjectIndex("nobody"), -1);
    EXPECT_EQ(tables.RoomIndex("room_boot"), 0);
    EXPECT_EQ(tables.RoomIndex("stage00"), 5);
    EXPECT_EQ(tables.RoomIndex("stage03"), 8);
    EXPECT_EQ(tables.RoomIndex("nowhere"), -1);
    // Loading again into the same tables replaces what they held.
    ASSERT_TRUE(Standin_LoadTables(TestStandin_TablesDir(), &tables, &error)) << error;
    // Had the second load appended to the first, this would be 900 objects, and the room orders
    // below would be 6 instead of 3.
    EXPECT_EQ(tables.objects.size(), 450u);
    EXPECT_EQ(tables.rooms.size(), 16u);
    EXPECT_EQ(tables.roomOrders.size(), 3u);
}

// Each case breaks one line of an otherwise good copy of the tables and runs the whole generator,
// not just the loader. That way it checks both the message and that the output folder was not
// created.
TEST(StandinTables, BadInputStopsWithFileLineAndWritesNothing)
{
    struct Case
    {
        // A file name inside the tables folder, joined to the copy's path when the edit is made.
        const char* file;
        int line;
        // The whole new line with tabs between the cells. It is not used when the line is removed.
        const char* text;
        bool remove;
        // A part of the message, not all of it. One broken row may bring further lines with it,
        // such as rows elsewhere that refer to a name the edit took away.
        const char* expected;
    };
    // objects.tsv: line k + 2 holds object k (index 3 is assigned, index 4 given).
    const Case cases[] = {
        {"objects.tsv", 5, "2\tdup\tgiven\t-1\t-1\t1\t0", false, "objects.tsv:5: index 2 is given twice or out of order"},
        {"objects.tsv", 5, "", true, "objects.tsv:5: fixed index 4 would move: index 3 is missing before it"},
        {"objects.tsv", 9, "7\tplayer\tgiven\t5000\t-1\t1\t0", false, "objects.tsv:9: sprite 5000 is not in sprites.tsv"},
        {"objects.tsv", 9, "7\tplayer\tgiven\t907\t-1\t1", false, "objects.tsv:9: 6 cells, the header has 7"},
        {"objects.tsv", 9, "7\ton_game\tgiven\t907\t-1\t1\t0", false, "objects.tsv:9: object on_game is named twice"},
        {"sprites.tsv", 3, "1\tspr_block_1\tblock\t1\t32\t24\t0\t0\t0\t0\t32\t23", false,
         "sprites.tsv:3: mask_right 32 lies outside 0..31"},
        {"sprite_glyphs.tsv", 2, "82\t012345678", false, "sprite_glyphs.tsv:2: 9 glyphs for sprite 82 of 10 frames"},
        // sprite_masks.tsv: lines 2-4 hold frames 0-2 of sprite 743 (64 x 72).
        {"sprite_masks.tsv", 3, "743\t0\t0,64,63,71", false, "sprite_masks.tsv:3: frame 0 of sprite 743 is given twice"},
        {"sprite_masks.tsv", 3, "", true, "sprite_masks.tsv:2: sprite 743 has no mask for frame 1"},
        {"sprite_masks.tsv", 3, "743\t1\t0,64,64,71", false,
         "sprite_masks.tsv:3: rectangle 0,64,64,71 does not lie inside the 64x72 image"},
        {"sprite_masks.tsv", 3, "743\t1\t0,64,63", false,
         "sprite_masks.tsv:3: rectangle \"0,64,63\" is not left,top,right,bottom in whole pixels"},
        {"sprite_masks.tsv", 3, "743\t1\t9,64,3,71", false,
         "sprite_masks.tsv:3: rectangle 9,64,3,71 does not lie inside the 64x72 image"},
        {"sprite_masks.tsv", 3, "743\t3\t0,64,63,71", false, "sprite_masks.tsv:3: frame 3 lies outside 0..2"},
        {"sprite_masks.tsv", 3, "743\t1\t", false, "sprite_masks.tsv:3: no rectangles"},
        {"sounds.tsv", 4, "2\tsnd_002\tbeep\t80", false, "sounds.tsv:4: kind \"beep\" is not sfx, loop or jingle"},
        {"room15_test_stage_collision.csv", 13, "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1",
         false, "room15_test_stage_collision.csv:13: 41 values, the first row has 40"},
        {"room15_test_stage_collision.csv", 13, "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,31,1",
         false, "room15_test_stage_collision.csv:13: tile value 31 lies outside 0..30"},
        {"room15_test_stage_collision.csv", 34, "", true,
         "room15_test_stage_collision.csv is 40x33 cells, room stage02 needs 40x34"},
        {"room06_stage01_blocks.tsv", 3, "0\t40\t1472\t6336\t224\tcorridor", false,
         "room06_stage01_blocks.tsv:3: the block does not lie on the 32-pixel grid"},
        {"room06_stage01_blocks.tsv", 3, "0\t32\t1472\t6400\t224\tcorridor", false,
         "room06_stage01_blocks.tsv:3: width 6400 lies outside 1..6368"},
        {"room_instances.tsv", 2, "0\t200003\tnobody\t0\t0\tPersistent", false,
         "room_instances.tsv:2: object nobody is not in objects.tsv"},
        {"room_instances.tsv", 2, "0\t200003\taudio_task\t0\t0\tNowhere", false,
         "room_instances.tsv:2: room room_boot has no layer Nowhere"},
        {"room_layers.tsv", 2, "0\tPersistent\ttiles\t-300\t42\t-", false, "room_layers.tsv:2: asset 42 lies outside 0..41"},
        // room_views.tsv: lines 2-4 hold views 1-3 of room 5.
        {"room_views.tsv", 3, "5\t3\t0\t640\t720\t640\t360\t640\t360", false,
         "room_views.tsv:3: view 3 of room stage00 is not its next view 2"},
        {"room_views.tsv", 2, "5\t8\t0\t640\t720\t640\t360\t640\t360", false, "room_views.tsv:2: view 8 lies outside 1..7"},
        {"room_views.tsv", 2, "5\t1\t2\t640\t720\t640\t360\t640\t360", false, "room_views.tsv:2: visible 2 lies outside 0..1"},
        {"room_views.tsv", 2, "16\t1\t0\t640\t720\t640\t360\t640\t360", false, "room_views.tsv:2: room 16 lies outside 0..15"},
        {"room_orders.tsv", 2, "game\t0,2,3,1,5,6,7,8,9,10,11,4,12,13", false,
         "room_orders.tsv:2: the order holds 14 of the 16 rooms"},
        {"general.tsv", 2, "project_name\t", false, "general.tsv:2: value is empty"},
        // general.tsv: lines 2-10 hold its nine keys, steam_app_id last.
        {"general.tsv", 10, "steam_app_id\t0\ngame_speed\t30", false, "general.tsv:11: key game_speed is given twice"},
        {"general.tsv", 10, "steam_app_id\t0\nframe_rate\t30", false, "general.tsv:11: unknown key frame_rate"},
        {"general.tsv", 10, "", true, "general.tsv:1: key steam_app_id is missing"},
        {"general.tsv", 8, "major_version\t3", false, "general.tsv:8: value 3 lies outside 1..2"},
        {"general.tsv", 10, "steam_app_id\t-1", false, "general.tsv:10: value \"-1\" is not a whole number"},
        {"general.tsv", 7, "instance_id_counter\t4294967296", false,
         "general.tsv:7: value \"4294967296\" is not a whole number"},
        {"sounds.tsv", 1, "index\tname\tkind\tlength", false, "sounds.tsv:1: the columns must be: index name kind length_ms"},
        {"objects.tsv", 9, "7\tplayer\tgiven\t907x\t-1\t1\t0", false, "objects.tsv:9: sprite \"907x\" is not a whole number"},
        {"objects.tsv", 5, "3\tQVdestroy_0_0a\tfixed\t903\t-1\t1\t0", false,
         "objects.tsv:5: index_source \"fixed\" is neither given nor assigned"},
        {"objects.tsv", 9, "7\tplayer\tgiven\t907\t450\t1\t0", false, "objects.tsv:9: parent 450 is not another object"},
        {"objects.tsv", 9, "7\tplayer\tgiven\t907\t7\t1\t0", false, "objects.tsv:9: parent 7 is not another object"},
        {"objects.tsv", 9, "7\tplayer\tgiven\t1351\t-1\t1\t0", false, "objects.tsv:9: sprite 1351 is not in sprites.tsv"},
        {"sprites.tsv", 3, "1\tspr_block_1\tblock\t1\t32\t24\t0\t0\t5\t0\t4\t23", false,
         "sprites.tsv:3: mask_right 4 lies outside 5..31"},
        {"sprite_glyphs.tsv", 3, "82\t0123456789", false, "sprite_glyphs.tsv:3: sprite 82 is given twice"},
        {"sprite_masks.tsv", 3, "743\t1\t0,64,63,72", false,
         "sprite_masks.tsv:3: rectangle 0,64,63,72 does not lie inside the 64x72 image"},
        {"sprite_masks.tsv", 3, "743\t1\t0,70,63,64", false,
         "sprite_masks.tsv:3: rectangle 0,70,63,64 does not lie inside the 64x72 image"},
        {"sounds.tsv", 4, "2\tsnd_000\tsfx\t80", false, "sounds.tsv:4: sound snd_000 is named twice"},
        {"fonts.tsv", 2, "0\tfnt_ui\tfonts/DejaVuSans.ttf\t12\t0", false,
         "fonts.tsv:2: face \"fonts/DejaVuSans.ttf\" must be a file name, not a path"},
        {"rooms.tsv", 3, "1\troom_boot\t640\t360\t60\t0\t0\t0\t640\t360\t640\t360", false,
         "rooms.tsv:3: room room_boot is named twice"},
        // room_layers.tsv: line 2 holds room 0's Persistent layer, line 6 room 3's background,
        // line 33 room 7's first use of the test stage's cells, line 82 a tile layer of the
        // ending room (6400 x 720).
        {"room_layers.tsv", 6, "3\tBackground\tbackground\t1000\t1351\t-", false,
         "room_layers.tsv:6: asset 1351 lies outside -1..1350"},
        {"room_layers.tsv", 2, "0\tPersistent\tinstances\t-300\t-\troom15_test_stage_collision.csv", false,
         "room_layers.tsv:2: only a tile layer has cells"},
        {"room_layers.tsv", 3, "0\tPersistent\tinstances\t0\t-\t-", false,
         "room_layers.tsv:3: room room_boot has two layers named Persistent"},
        {"room_layers.tsv", 33, "7\ttile_map1\ttiles\t700\t16\t../room15_test_stage_collision.csv", false,
         "../room15_test_stage_collision.csv: a cell file must be a plain file name in the tables folder"},
        {"room_layers.tsv", 33, "7\ttile_map1\ttiles\t700\t16\tsub/room06_stage01_blocks.tsv", false,
         "room_layers.tsv:33: sub/room06_stage01_blocks.tsv: a cell file must be a plain file name in the tables folder"},
        {"room_layers.tsv", 82, "13\tstage00_back2\ttiles\t900\t40\troom15_test_stage_collision.csv", false,
         "room_layers.tsv:82: room15_test_stage_collision.csv is 40x34 cells, room ending needs 200x23"},
        // The stage01 blocks: 200 x 102 cells (6400 x 3264 pixels).
        {"room06_stage01_blocks.tsv", 3, "0\t32\t1480\t6336\t224\tcorridor", false,
         "room06_stage01_blocks.tsv:3: the block does not lie on the 32-pixel grid"},
        {"room06_stage01_blocks.tsv", 3, "0\t32\t1472\t6336\t1824\tcorridor", false,
         "room06_stage01_blocks.tsv:3: height 1824 lies outside 1..1792"},
        {"room_instances.tsv", 2, "5\t200003\taudio_task\t0\t0\ttile_map1", false,
         "room_instances.tsv:2: layer tile_map1 of room stage00 holds no instances"},
        {"room_instances.tsv", 3, "0\t200003\teffect_draw\t0\t0\tPersistent", false,
         "room_instances.tsv:3: instance id 200003 is placed twice in room room_boot"},
        {"room_orders.tsv", 2, "../game\t0,2,3,1,5,6,7,8,9,10,11,4,12,13,14,15", false,
         "room_orders.tsv:2: profile \"../game\" is not a plain folder name"},
        {"room_orders.tsv", 3, "game\t0,2,3,1,6,5,7,8,9,10,11,4,12,13,14,15", false,
         "room_orders.tsv:3: profile game is given twice"},
        {"room_orders.tsv", 2, "game\t0,0,3,1,5,6,7,8,9,10,11,4,12,13,14,15", false,
         "room_orders.tsv:2: room 0 is in the order twice"},
        {"room_orders.tsv", 2, "game\t0,2,3,1,5,6,7,8,9,10,11,4,12,13,14,16", false,
         "room_orders.tsv:2: room \"16\" is not a room of rooms.tsv"},
        {"fonts.tsv", 2, "0\tfnt_ui\tDejaVuSans.ttf\t3\t0", false, "fonts.tsv:2: size_px 3 lies outside 4..256"},
        {"fonts.tsv", 2, "0\tfnt_ui\tDejaVuSans.ttf\t12\tyes", false, "fonts.tsv:2: bold \"yes\" is not a whole number"},
        {"tilesets.tsv", 2, "0\t\tdebug", false, "tilesets.tsv:2: name is empty"},
        {"rooms.tsv", 2, "0\troom_boot\t640\t360\t0\t0\t0\t0\t640\t360\t640\t360", false,
         "rooms.tsv:2: speed 0 lies outside 1..1000"},
        {"room_layers.tsv", 2, "0\tPersistent\tsprites\t-300\t-\t-", false,
         "room_layers.tsv:2: kind \"sprites\" is not background, instances or tiles"},
        {"room_layers.tsv", 2, "0\t\tinstances\t-300\t-\t-", false, "room_layers.tsv:2: name is empty"},
        {"room_instances.tsv", 2, "0\t0\taudio_task\t0\t0\tPersistent", false,
         "room_instances.tsv:2: instance_id 0 lies outside 1..2147483647"},
        // The cue table of the data/ files is an input too: nothing of any profile is written.
        {"dialogue_cues.tsv", 1, "message\tja\ten", false, "dialogue_cues.tsv:1: the header must be"},
        {"dialogue_cues.tsv", 2, "#x00\ta\tb\tc\td\te\tf", false, "dialogue_cues.tsv:2: \"#x00\" is not a message id"},
    };
    for (const Case& c : cases)
    {
        // Names the case in the output of a failed check, since all cases share the same lines of
        // code.
        SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line));
        // A new scratch folder for each case keeps the edits apart. With a shared one, the second
        // case would still see the first case's broken row.
        StandinScratch scratch;
        const std::string tables = scratch.Root() + "/tables";
        // The edit works on a copy, so the committed tables stay as they are even when a check
        // fails halfway.
        std::filesystem::copy(TestStandin_TablesDir(), tables, std::filesystem::copy_options::recursive);
        StandinTables_EditLine(tables + "/" + c.file, c.line, c.text, c.remove);
        // No function list is set here, so the errors come from the tables alone. The tests
        // further down that need a list set functionsPath themselves.
        StandinOptions options;
        options.tablesDir = tables;
        options.outDir = scratch.Root() + "/out";
        std::string error;
        EXPECT_FALSE(Standin_Generate(options, nullptr, &error));
        // Searching for the text lets other messages stand before or after it. The full error is
        // printed on failure, which shows what was reported instead.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The folder itself must be absent. An empty one would already mean that the generator had
        // begun to write before its checks were done.
        EXPECT_FALSE(std::filesystem::exists(options.outDir));
    }
}

namespace
{
// A copy of the committed tables in a scratch folder, to edit before loading.
struct StandinTablesCopy
{
    // The body runs after all members are set up, so dir already points into the scratch folder
    // when the copy starts. The copy takes subfolders along.
    StandinTablesCopy() { std::filesystem::copy(TestStandin_TablesDir(), dir, std::filesystem::copy_options::recursive); }
    std::string Path(const std::string& file) const { return dir + "/" + file; }
    void Write(const std::string& file, const std::string& text) const { TestStandin_WriteText(Path(file), text); }
    std::string Bytes(const std::string& file) const { return TestStandin_ReadBytes(Path(file)); }
    // Must stay declared above dir. Members are initialised in the order of declaration, and dir's
    // initialiser calls Root() on this one.
    StandinScratch scratch;
    std::string dir = scratch.Root() + "/tables";
};

// Expects text with bare LF line ends. Text that already had CR LF would come out with two CRs
// before each LF.
std::string StandinTables_WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}
} // namespace

// Tables saved with CR LF line ends or with blank lines read as the same rows.
TEST(StandinTables, CrLfLineEndsAndBlankLinesReadAsTheSameRows)
{
    // The four files cover different shapes of input: keys with values, a table of rows, a plain
    // grid without a header and a list of blocks.
    StandinTablesCopy copy;
    for (const char* file : {"general.tsv", "sounds.tsv", "room15_test_stage_collision.csv", "room06_stage01_blocks.tsv"})
        copy.Write(file, StandinTables_WithCrLf(copy.Bytes(file)));
    StandinTables tables;
    std::string error;
    ASSERT_TRUE(Standin_LoadTables(copy.dir, &tables, &error)) << error;
    // The project name is text in the last cell of its line, so a CR left on the line would stay
    // in the value and make this comparison fail.
    EXPECT_EQ(tables.general.projectName, "MorvaneQuillfen");
    EXPECT_EQ(tables.general.steamAppId, 0u);
    EXPECT_EQ(tables.sounds.size(), 200u);
    // length_ms is the last column of sounds.tsv, the one a leftover CR would cling to, so the
    // number reads correctly only once the CR is gone.
    EXPECT_EQ(tables.sounds[0].lengthMs, 80);
    EXPECT_EQ(tables.cells.at("room15_test_stage_collision.csv").height, 34);

    // A blank line between rows and blank lines after the last row or grid line.
    StandinTablesCopy blanks;
    std::string sounds = blanks.Bytes("sounds.tsv");
    // The first search finds the row of snd_010, the second the end of that line. One past it is
    // the start of the next row, so the inserted line end makes an empty line between two rows.
    sounds.insert(sounds.find('\n', sounds.find("snd_010")) + 1, "\n");
    blanks.Write("sounds.tsv", sounds + "\n\n");
    blanks.Write("room15_test_stage_collision.csv", blanks.Bytes("room15_test_stage_collision.csv") + "\n\n");
    // The load goes into the tables already filled above, which works because loading replaces
    // what they held.
    ASSERT_TRUE(Standin_LoadTables(blanks.dir, &tables, &error)) << error;
    EXPECT_EQ(tables.sounds.size(), 200u);
    // Still 34 rows, since the blank lines added after the grid must not count as rows of cells.
    EXPECT_EQ(tables.cells.at("room15_test_stage_collision.csv").height, 34);
}

// The counterpart of the bad-input cases: values just inside the limits must load and come out
// unchanged. All three edits go into one copy and are loaded together, so a refusal of any of them
// fails the one load below.
TEST(StandinTables, ValuesAtTheEdgesOfTheirRangesAreKept)
{
    StandinTablesCopy copy;
    // Tile value 30, the highest, in the test stage's grid (40 columns; line 13 is row 12).
    const std::string grid = copy.Bytes("room15_test_stage_collision.csv");
    std::istringstream in(grid);
    std::string out, line;
    for (int n = 1; std::getline(in, line); ++n)
        out += (n == 13 ? "30" + line.substr(1) : line) + "\n";
    copy.Write("room15_test_stage_collision.csv", out);
    // A glyph of four UTF-8 bytes is one frame's glyph (sprite 82 has ten frames).
    std::string glyphs = copy.Bytes("sprite_glyphs.tsv");
    // The search text has to match the committed row exactly. If the row changes, find returns
    // npos and replace throws, so the test fails here instead of loading an unedited table.
    const std::string digits = "82\t0123456789";
    // The literal is split after \x80 because a hex escape takes in all the hex digits that follow
    // it. Unsplit, the digits 123456789 would become part of the escape. The new glyph replaces
    // the digit 0, so the row still has ten glyphs.
    glyphs.replace(glyphs.find(digits), digits.size(), "82\t\xF0\x9F\x98\x80" "123456789");
    copy.Write("sprite_glyphs.tsv", glyphs);
    // Sprite 743's precise mask (64 x 72): frame 0 no longer starts at the left edge, frame 1
    // still does, so the box still spans the union 0,0 .. 63,71.
    std::string masks = copy.Bytes("sprite_masks.tsv");
    // Rectangles are left, top, right, bottom, counted in pixels with the last one included. In a
    // 64 x 72 image the right edge is therefore 63 and the bottom edge 71.
    const std::string frame0 = "743\t0\t0,64,63,71";
    // Frame 0's rectangle moves in to left 8 and bottom 70. If the box were taken from this
    // rectangle alone, it would no longer reach 0 on the left or 71 at the bottom.
    masks.replace(masks.find(frame0), frame0.size(), "743\t0\t8,64,63,70");
    copy.Write("sprite_masks.tsv", masks);

    StandinTables tables;
    std::string error;
    ASSERT_TRUE(Standin_LoadTables(copy.dir, &tables, &error)) << error;
    const StandinCells& cells = tables.cells.at("room15_test_stage_collision.csv");
    EXPECT_EQ(cells.cells[12u * 40u], 30u);
    // The row's glyph text is 13 bytes long, four for the first glyph and nine for the digits, yet
    // it has to count as ten glyphs for the sprite's ten frames.
    ASSERT_EQ(tables.sprites[82].glyphs.size(), 10u);
    EXPECT_EQ(tables.sprites[82].glyphs[0], "\xF0\x9F\x98\x80");
    EXPECT_EQ(tables.sprites[82].glyphs[1], "1");
    const StandinSpriteRow& s = tables.sprites[743];
    // The mask box has to be the union over the sprite's frames. Taking it from the first frame
    // only would give 8 here.
    EXPECT_EQ(s.maskLeft, 0);
    EXPECT_EQ(s.maskTop, 0);
    EXPECT_EQ(s.maskRight, 63);
    EXPECT_EQ(s.maskBottom, 71);
}

// A block grid starts empty and paints its blocks in table order, the later over the earlier.
TEST(StandinTables, BlocksPaintInOrderOverAnEmptyGrid)
{
    StandinTablesCopy copy;
    // stage01 is 6400 x 3240: 200 x 102 cells.
    copy.Write("room06_stage01_blocks.tsv", "cell\tx\ty\twidth\theight\tnote\n"
                                             "3\t0\t0\t64\t32\tfirst\n"
                                             "5\t32\t0\t64\t64\tover the first\n"
                                             "7\t6368\t3232\t32\t32\tthe last cell\n");
    // The last block ends at y 3232 + 32 = 3264, below the room's 3240 pixels. It is still
    // accepted because blocks are checked against the grid, whose height is rounded up to whole
    // cells.
    StandinTables tables;
    std::string error;
    ASSERT_TRUE(Standin_LoadTables(copy.dir, &tables, &error)) << error;
    const StandinCells& grid = tables.cells.at("room06_stage01_blocks.tsv");
    // The grid's size comes from the room and not from the blocks: 6400 / 32 is 200 columns, and
    // 3240 / 32 is 101.25, rounded up to 102 rows. These are assertions because the lookups below
    // count on a width of 200.
    ASSERT_EQ(grid.width, 200);
    ASSERT_EQ(grid.height, 102);
    const auto at = [&](size_t column, size_t row) { return grid.cells[row * 200u + column]; };
    EXPECT_EQ(at(0, 0), 3u);
    // Column 1 of row 0 lies in both the first block (columns 0 to 1) and the second (columns 1 to
    // 2). It holds 5, so the later row of the table wins.
    EXPECT_EQ(at(1, 0), 5u);
    EXPECT_EQ(at(2, 0), 5u);
    EXPECT_EQ(at(1, 1), 5u);
    // The first block is one cell high and the second starts at column 1, so this cell stays
    // empty. It would be painted if a block's size were rounded up by a cell.
    EXPECT_EQ(at(0, 1), 0u);
    EXPECT_EQ(at(3, 0), 0u);
    EXPECT_EQ(at(199, 101), 7u);
    EXPECT_EQ(at(198, 101), 0u);
    // Six cells are painted: two by the first block, four by the second, one by the last, less the
    // one that the first two share. This total also catches stray cells that the single lookups
    // would miss.
    EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), 0u), 200 * 102 - 6);
}

// A table with a header but no rows reads without a bad line, so it needs a check of its own.
TEST(StandinTables, ARoomOrderTableWithoutProfilesIsRefused)
{
    StandinTablesCopy copy;
    copy.Write("room_orders.tsv", "profile\trooms\n");
    StandinTables tables;
    std::string error;
    EXPECT_FALSE(Standin_LoadTables(copy.dir, &tables, &error));
    EXPECT_EQ(error, "room_orders.tsv:1: no profile");
}

// Checks room_instance_codes.tsv against the two things it refers to: the instances a room places
// and the functions the list names. Room 8 is stage03, as the index lookups above show.
TEST(StandinTables, AnInstanceCodeNamesAPlacedInstanceAndAListedCode)
{
    const struct
    {
        const char* row;
        const char* expected;
    } cases[] = {
        {"8\t999\t4", "room_instance_codes.tsv:2: room stage03 places no instance 999"},
        {"16\t200801\t4", "room_instance_codes.tsv:2: room 16 lies outside 0..15"},
        {"8\t200801\t-1", "room_instance_codes.tsv:2: code -1 lies outside 0..2147483647"},
        {"8\t200801\t4\n8\t200801\t5",
         "room_instance_codes.tsv:3: instance 200801 of room stage03 is given two codes"},
        {"8\t200801\t70", "room_instance_codes.tsv: instance 200801 of room stage03 runs "
                          "psl_RoomCC_stage03_70_Create, which the "
                          "function list lacks"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        StandinScratch scratch;
        const std::string tables = scratch.Root() + "/tables";
        std::filesystem::copy(TestStandin_TablesDir(), tables, std::filesystem::copy_options::recursive);
        TestStandin_WriteText(tables + "/room_instance_codes.tsv",
                              std::string("room\tinstance_id\tcode\n") + c.row + "\n");
        StandinOptions options;
        options.tablesDir = tables;
        options.outDir = scratch.Root() + "/out";
        options.functionsPath = scratch.Root() + "/list.def";
        // The list knows code 4 for stage03 and no other. A row with code 4 thus agrees with it,
        // while code 70 is a valid number whose function is absent. That message carries no line
        // number, only the name of the table.
        TestStandin_WriteText(options.functionsPath,
                              "GAME_EVENT(on_game, Create, 0)\nGAME_ROOMCC(stage03, 4)\n");
        std::string error;
        EXPECT_FALSE(Standin_Generate(options, nullptr, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(options.outDir));
    }
}

// A table the tables folder lacks stops the generator with its path, before anything is written;
// a missing cell file is reported for each layer that names it.
TEST(StandinTables, AMissingTableStopsTheGeneratorWithItsPath)
{
    const struct
    {
        const char* file;
        // How many times the same message is expected, which for a cell file is the number of
        // layers that name it. Adding or removing a layer with such cells in room_layers.tsv means
        // changing the count here.
        size_t reports;
    } cases[] = {{"general.tsv", 1},      {"objects.tsv", 1},     {"sprites.tsv", 1},        {"sprite_glyphs.tsv", 1},
                 {"sprite_masks.tsv", 1}, {"sounds.tsv", 1},      {"fonts.tsv", 1},          {"tilesets.tsv", 1},
                 {"rooms.tsv", 1},        {"room_views.tsv", 1},  {"room_layers.tsv", 1},    {"room_instances.tsv", 1},
                 {"room_instance_codes.tsv", 1},                  {"room_orders.tsv", 1},
                 {"room15_test_stage_collision.csv", 18},         {"room06_stage01_blocks.tsv", 3},
                 {"room05_stage00_blocks.tsv", 3}, {"dialogue_cues.tsv", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        StandinTablesCopy copy;
        // remove returns false when there was nothing to delete, so a misspelt or renamed file
        // stops the test here.
        ASSERT_TRUE(std::filesystem::remove(copy.Path(c.file)));
        StandinOptions options;
        options.tablesDir = copy.dir;
        options.outDir = copy.scratch.Root() + "/out";
        std::string error;
        EXPECT_FALSE(Standin_Generate(options, nullptr, &error));
        // A file that cannot be read is named with its full path, unlike a bad row, which is
        // reported with the bare file name.
        std::string expected = copy.Path(c.file) + ": cannot be read";
        // Starts at 1 because the first report is already in the text. A count of 3 gives three
        // equal lines with two line ends between them and none after the last.
        for (size_t k = 1; k < c.reports; ++k)
            expected += "\n" + copy.Path(c.file) + ": cannot be read";
        // Comparing the whole text also shows that a missing table brings no follow-on errors.
        // Without sprites.tsv, for example, the objects' sprite numbers must not be reported as
        // unknown as well.
        EXPECT_EQ(error, expected);
        EXPECT_FALSE(std::filesystem::exists(options.outDir));
    }
}

TEST(StandinTables, BadFunctionListStopsWithFileAndLine)
{
    const struct
    {
        // The line under test, placed third in the list that each case writes.
        const char* line;
        const char* expected;
    } cases[] = {
        {"GAME_EVENT(player, Jump, 0)", "list.def:3: unknown event kind Jump"},
        {"GAME_EVENT(nobody, Step, 0)", "list.def:3: psl_Object_nobody_Step_0: object nobody is not in objects.tsv"},
        {"GAME_ROOMCC(stage99, 2)", "list.def:3: psl_RoomCC_stage99_2_Create: room stage99 is not in rooms.tsv"},
        {"GAME_EVENT(on_game, Create, 0)", "list.def:3: psl_Object_on_game_Create_0 is listed twice"},
        {"GAME_EVENT(player, Step, x)", "list.def:3: subtype \"x\" is not a whole number"},
        {"GAME_THING(player)", "list.def:3: unknown macro GAME_THING"},
        {"psl_Script_x", "list.def:3: not a GAME_EVENT, GAME_SCRIPT or GAME_ROOMCC line"},
        // The same event under another name (its subtype written with a leading zero).
        {"GAME_EVENT(on_game, Create, 00)", "list.def:3: psl_Object_on_game_Create_00: the event is listed twice"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        StandinScratch scratch;
        StandinOptions options;
        // The committed tables are used directly, with no copy, since these cases change only the
        // function list.
        options.tablesDir = TestStandin_TablesDir();
        options.outDir = scratch.Root() + "/out";
        options.functionsPath = scratch.Root() + "/list.def";
        // A comment line and one good entry come first, so the case's line is number 3. The good
        // entry is also the first listing of on_game's Create event, which the two duplicate cases
        // repeat.
        TestStandin_WriteText(options.functionsPath,
                              std::string("// list\nGAME_EVENT(on_game, Create, 0)\n") + c.line + "\n");
        std::string error;
        EXPECT_FALSE(Standin_Generate(options, nullptr, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(options.outDir));
    }
    // An absent list is an error too (leaving it out is how a file without code is asked for).
    StandinScratch scratch;
    StandinOptions options;
    options.tablesDir = TestStandin_TablesDir();
    options.outDir = scratch.Root() + "/out";
    // The scratch folder exists but this file is not created. Naming a list is enough to require
    // it.
    options.functionsPath = scratch.Root() + "/absent.def";
    std::string error;
    EXPECT_FALSE(Standin_Generate(options, nullptr, &error));
    // Only the end of the path is compared, as the scratch folder in front of it is not fixed.
    EXPECT_NE(error.find("absent.def: cannot be read"), std::string::npos) << error;
}

// The numbers are not positions in this list: they jump from 4 to 7 and from 8 to 12, so each name
// needs its own value. Names match by exact case, which is why "create" gives -1 while "Create"
// gives 0.
TEST(StandinTables, EventNamesMapToTheEngineEventTypes)
{
    const struct
    {
        const char* name;
        int32_t type;
    } cases[] = {{"Create", 0},   {"Destroy", 1}, {"Alarm", 2},   {"Step", 3},     {"Collision", 4},
                 {"Other", 7},    {"Draw", 8},    {"CleanUp", 12}, {"PreCreate", 14}, {"create", -1},
                 {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Standin_EventType(c.name), c.type) << c.name;
}

// Every bad row of a table is reported, one line each, up to 50; the rows around them pass.
TEST(StandinTables, EveryBadRowIsReportedUpToFifty)
{
    StandinScratch scratch;
    const std::string tables = scratch.Root() + "/tables";
    std::filesystem::copy(TestStandin_TablesDir(), tables, std::filesystem::copy_options::recursive);
    // sounds.tsv: line k + 2 holds sound k; three rows with unknown kinds.
    for (const int line : {4, 10, 30})
        StandinTables_EditLine(tables + "/sounds.tsv", line,
                               std::to_string(line - 2) + "\tsnd_" + std::to_string(line) + "\tbeep\t80", false);
    StandinTables loaded;
    std::string error;
    EXPECT_FALSE(Standin_LoadTables(tables, &loaded, &error));
    // The whole text is compared: the messages come in line order with a line end between them and
    // none after the last, and the good rows in between add nothing.
    EXPECT_EQ(error, "sounds.tsv:4: kind \"beep\" is not sfx, loop or jingle\n"
                     "sounds.tsv:10: kind \"beep\" is not sfx, loop or jingle\n"
                     "sounds.tsv:30: kind \"beep\" is not sfx, loop or jingle");

    // Sixty bad rows: the first fifty are reported.
    for (int line = 2; line < 62; ++line)
        StandinTables_EditLine(tables + "/sounds.tsv", line,
                               std::to_string(line - 2) + "\tsnd_" + std::to_string(line) + "\tbeep\t80", false);
    // Empties the text of the first load, so the counts below cover the second load only.
    error.clear();
    EXPECT_FALSE(Standin_LoadTables(tables, &loaded, &error));
    // Fifty messages joined by line ends hold 49 of them. A closing line that told of further
    // errors would make it 50 and fail here.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 49) << error;
    EXPECT_NE(error.find("sounds.tsv:51: kind"), std::string::npos);
    EXPECT_EQ(error.find("sounds.tsv:52: kind"), std::string::npos);
}
