// The resource family's registration: which names the game data's version selects, their
// argument counts and order, and the names that share one implementation.
#include "Files/Function/Function_Resource.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Pondrel.h"
#include "tests/support/TestGameData.h"

namespace
{
// Loads generated game data of a chosen version, registers the resource built-ins into a cleared
// table and copies that table into rows the tests can inspect. One test runs this for both
// versions and checks the totals, that names are unique and which names appear or stay away. The
// other uses version-2 data and compares the rows, in table order, with the family's own entry
// list, then checks that paired names share a function.
struct ResRegRow
{
    std::string name;
    BuiltinFunction function;
    // -1 stands for any number of arguments.
    int32_t argumentCount;
};

// Loads writer-made data of the given version (the loader decides the version-2 flag), then
// registers the family alone into an empty table.
std::vector<ResRegRow> ResRegRegister(bool version2)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = version2 ? 2 : 1;
    TestGameData game;
    // An ASSERT macro needs a function returning void, so a failed load is recorded here and the
    // registration still runs.
    EXPECT_TRUE(game.Load(GameData_Write(d)));
    // Clearing comes after the load and before registering, so the row count covers this family
    // alone.
    Function_Clear();
    Function_Resource_Register();
    std::vector<ResRegRow> rows;
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
    {
        BuiltinFunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = 0;
        Function_GetEntry(i, &entry, &function, &count);
        // The row's std::string keeps its own copy of the name, so rows stay readable after the
        // table is cleared.
        rows.push_back({entry->name, function, count});
    }
    Function_Clear();
    Runner.version2Data = false; // the loaded data's flag does not outlive the test
    return rows;
}

// Gives the position in registration order, which lets callers compare neighbours, or -1 when the
// name is not there.
int32_t ResRegIndexOf(const std::vector<ResRegRow>& rows, const char* name)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return static_cast<int32_t>(i);
    return -1;
}
} // namespace

TEST(ResourceRegistration, VersionSelectsItsNamesAndEveryNameIsRegisteredOnce)
{
    struct Case
    {
        bool version2;
        size_t total;
        std::vector<const char*> present, absent;
    };
    // Each case's present names are the other's absent ones, so a name registered for both
    // versions fails. The totals differ by 12, the net effect of the version-specific names.
    const Case cases[] = {
        {true, 209, {"texture_flush", "texturegroup_get_sprites", "room_get_camera", "sprite_get_speed"},
         {"object_get_depth", "object_set_depth", "room_set_view"}},
        {false, 197, {"object_get_depth", "object_set_depth", "room_set_view"},
         {"texture_flush", "texturegroup_get_sprites", "room_get_camera", "sprite_get_speed"}},
    };
    for (const Case& c : cases)
    {
        const std::vector<ResRegRow> rows = ResRegRegister(c.version2);
        EXPECT_EQ(rows.size(), c.total) << "version2 " << c.version2;
        std::set<std::string> names;
        for (const ResRegRow& row : rows)
        {
            EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
            EXPECT_NE(row.function, nullptr) << row.name;
        }
        for (const char* name : c.present)
            EXPECT_GE(ResRegIndexOf(rows, name), 0) << name << " version2 " << c.version2;
        for (const char* name : c.absent)
            EXPECT_EQ(ResRegIndexOf(rows, name), -1) << name << " version2 " << c.version2;
    }
}

TEST(ResourceRegistration, CountsOrderAndSharedImplementations)
{
    const std::vector<ResRegRow> rows = ResRegRegister(true);
    // Every entry follows the list, with script_execute the only one taking any number.
    size_t at = 0;
    for (const ResourceEntry& entry : FunctionResource_Entries())
    {
        // Skipped entries do not advance the row position: after one skip, the third list entry is
        // compared with rows[1].
        if (entry.when == ResourceWhen::NotVersion2) continue;
        ASSERT_LT(at, rows.size());
        EXPECT_EQ(rows[at].name, entry.name);
        EXPECT_EQ(rows[at].argumentCount, entry.argumentCount) << entry.name;
        if (rows[at].name == "script_execute") EXPECT_EQ(rows[at].argumentCount, -1);
        else EXPECT_TRUE(rows[at].argumentCount >= 0 && rows[at].argumentCount <= 16) << entry.name;
        ++at;
    }
    // If this name were missing, cache would be -1 and the next check would expect -2, which the
    // lookup never returns, so absence fails too.
    const int32_t cache = ResRegIndexOf(rows, "font_set_cache_size");
    EXPECT_EQ(ResRegIndexOf(rows, "sprite_set_cache_size_ext"), cache - 1);
    EXPECT_EQ(ResRegIndexOf(rows, "sprite_get_tpe"), cache + 1);

    const char* shared[][2] = {
        {"sprite_name", "sprite_get_name"},         {"background_name", "background_get_name"},
        {"background_create_color", "background_create_colour"},
        {"sound_name", "sound_get_name"},           {"sound_delete", "audio_delete"},
        {"font_name", "font_get_name"},             {"path_name", "path_get_name"},
        {"timeline_name", "timeline_get_name"},     {"object_name", "object_get_name"},
        {"room_name", "room_get_name"},
        {"room_set_background_color", "room_set_background_colour"},
    };
    for (const auto& pair : shared)
    {
        const int32_t a = ResRegIndexOf(rows, pair[0]), b = ResRegIndexOf(rows, pair[1]);
        // Stops the test before a -1 could be used as an index below.
        ASSERT_GE(a, 0) << pair[0];
        ASSERT_GE(b, 0) << pair[1];
        EXPECT_EQ(rows[a].function, rows[b].function) << pair[0] << " and " << pair[1];
    }
}
