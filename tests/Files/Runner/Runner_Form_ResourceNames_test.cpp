// The resource-name object: after the chunk walk of a game with the generational collector
// on, the global variable "resource" holds an object naming every existing resource.
#include "Files/Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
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
    GDObject first, second;
    first.name = "obj_a";
    second.name = "both";
    d.objects = {first, second};
    GDSound sound;
    sound.name = "snd_a";
    sound.audioIndex = -1;
    d.sounds = {sound};
    GDBackground background;
    background.name = "bg_a";
    background.format = 1;
    d.backgrounds = {background};
    GDPath firstPath, secondPath;
    firstPath.name = "pth_a";
    secondPath.name = "pth_b";
    d.paths = {firstPath, secondPath};
    GDFont font;
    font.name = "fnt_a";
    d.fonts = {font};
    GDTimeline timeline;
    timeline.name = "tl_a";
    d.timelines = {timeline};
    d.scripts.push_back(GDScript{true, "scr_a", TestCode::Script(0)});
    GDRoom room;
    room.name = "rm_a";
    d.rooms = {room};
    GDShader shader;
    shader.name = "shd_a";
    shader.type = 2;
    shader.vertex.code = shader.pixel.code = "#version 330 core\nvoid main() {}\n";
    d.shaders = {shader};
    return d;
}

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
