// The resource-name object: after the chunk walk of a game with the generational collector
// on, the global variable "resource" holds an object naming every existing resource.
#include "Files/Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestWorld.h"

namespace
{
constexpr uint32_t RESNAMES_COLLECTOR_FLAG = 0x8000;

// One resource of every kind; sprite slot 1 is empty, "both" names object 1 and sprite 2.
GameDataDescription ResNamesSample(uint32_t flags)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.flags = flags;
    for (const char* name : {"spr_a", "", "both"})
    {
        GDSprite s;
        s.present = *name != 0;
        s.name = name;
        s.width = s.height = 16;
        d.sprites.push_back(s);
    }
    TestGameData::AddNamedResources(d);
    GDPath secondPath;
    secondPath.name = "pth_b";
    d.paths.push_back(secondPath);
    return d;
}

// Audio switched off while it lives (as the command line switches it).
struct ResNamesAudioOff
{
    ResNamesAudioOff() { AudioOff = true; }
    ~ResNamesAudioOff() { AudioOff = false; }
};

class RunnerFormResourceNames : public RendererTest
{
  protected:
    // The global variable "resource" as game code reads it: by the slot its name has on the
    // global object.
    void ReadResourceGlobal(ScriptValue* out)
    {
        const int32_t n = Code_Variable_FindSlot(GlobalObject, "resource");
        if (n < 0) return;
        Variable_Global_Get(VARIABLE_SLOT_GAME_BASE + n, ARRAY_INDEX_NONE, out);
    }

    TestCode code;
    CapturedConsole console;
};
} // namespace

TEST_F(RunnerFormResourceNames, CollectorGamesNameEveryExistingResourceByIndex)
{
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(ResNamesSample(RESNAMES_COLLECTOR_FLAG)))) << console.Text();
    ScopedValue names;
    ReadResourceGlobal(&names.v);
    ASSERT_TRUE(names.v.Is(ValueKind::Object)) << static_cast<int>(names.v.Kind());
    TBObjectBase* object = names.v.obj;
    struct Case
    {
        const char* name;
        double index;
    } cases[] = {
        {"obj_a", 0}, {"spr_a", 0}, {"snd_a", 0}, {"bg_a", 0}, {"pth_a", 0}, {"pth_b", 1}, {"fnt_a", 0},
        {"tl_a", 0},  {"scr_a", 0}, {"rm_a", 0},  {"shd_a", 0},
        // An object and a sprite of one name: the sprite, the later kind, gives the index.
        {"both", 2},
    };
    for (const Case& c : cases)
    {
        const int32_t slot = Code_Variable_FindSlot(object, c.name);
        ASSERT_GE(slot, 0) << c.name;
        ScopedValue value;
        ASSERT_TRUE(Variable_GetValue(object, VARIABLE_SLOT_GAME_BASE + slot, ARRAY_INDEX_NONE, &value.v)) << c.name;
        ASSERT_TRUE(value.v.Is(ValueKind::Real)) << c.name;
        EXPECT_EQ(value.v.real, c.index) << c.name;
    }
    // Nothing else: the empty sprite slot adds no property.
    EXPECT_EQ(object->MapCount(), 12);
}

TEST_F(RunnerFormResourceNames, WithoutTheCollectorThereIsNoResourceObject)
{
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(ResNamesSample(0x20)))) << console.Text();
    ScopedValue names;
    ReadResourceGlobal(&names.v);
    EXPECT_FALSE(names.v.Is(ValueKind::Object));
}

TEST_F(RunnerFormResourceNames, TheObjectIsAPlainObjectWhoseNamesScriptsCannotChange)
{
    TestGameData game;
    ASSERT_TRUE(game.Load(GameData_Write(ResNamesSample(RESNAMES_COLLECTOR_FLAG)))) << console.Text();
    ScopedValue names;
    ReadResourceGlobal(&names.v);
    ASSERT_TRUE(names.v.Is(ValueKind::Object));
    TBObjectBase* object = names.v.obj;
    ASSERT_NE(JS_ObjectPrototype, nullptr);
    EXPECT_EQ(object->prototype, JS_ObjectPrototype);
    ScriptValue global;
    JS_GetOwnProperty(GlobalObject, &global, "resource");
    EXPECT_EQ(global.flags & JS_PROP_ALL, JS_PROP_ENUMERABLE);

    ScriptValue changed;
    ScriptValue_SetReal(&changed, 99);
    JS_Put(object, &changed, "rm_a", false);
    ScriptValue room;
    JS_GetPropertyValue(object, &room, "rm_a");
    EXPECT_EQ(room.real, 0.0);

    // Object.keys lists every name: they are enumerable.
    ScriptValue objectConstructor, keysFunction;
    JS_GetProperty(GlobalObject, &objectConstructor, "Object");
    ASSERT_TRUE(objectConstructor.Is(ValueKind::Object));
    JS_GetProperty(objectConstructor.obj, &keysFunction, "keys");
    ScopedValue keys;
    ScriptValue argument = names.v;
    ASSERT_EQ(JS_CallValue(nullptr, &keys.v, &keysFunction, 1, &argument), 0);
    ScriptValue count;
    JS_GetPropertyValue(keys.v.obj, &count, "length");
    EXPECT_EQ(count.real, 12.0);
}

TEST_F(RunnerFormResourceNames, WithAudioOffOnlyTheLegacySoundsAreNamed)
{
    for (const bool legacy : {false, true})
    {
        GameDataDescription d = ResNamesSample(RESNAMES_COLLECTOR_FLAG);
        d.writeOptions = true; // the options chunk chooses the sound layer
        if (legacy)
            d.options.flags &= ~(1ull << 2);
        else
            d.options.flags |= 1ull << 2;
        ResNamesAudioOff off;
        TestGameData game;
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        ScopedValue names;
        ReadResourceGlobal(&names.v);
        ASSERT_TRUE(names.v.Is(ValueKind::Object));
        ScriptValue sound, room;
        JS_GetOwnProperty(names.v.obj, &sound, "snd_a");
        JS_GetOwnProperty(names.v.obj, &room, "rm_a");
        EXPECT_EQ(sound.kind != VALUE_KIND_UNSET, legacy) << (legacy ? "legacy" : "audio asset");
        EXPECT_NE(room.kind, VALUE_KIND_UNSET);
    }
}
