// The text and array utility scripts, called by their script ids through the call by index
// as the runner calls them, in a file bound to the game library.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Script/Script_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
// Scripts are found by name, called by id through Call, and their results compared as text through
// Show, so that one table can mix numbers, texts and arrays. The runtime error trap is checked
// after each call.
class UtilityScripts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        for (const char* name :
             {"string_left", "string_right", "string_to_round", "array_shift", "array_delete", "array_find",
              "one_line_array", "instance_search", "patapata_number"})
            d.scripts.push_back({true, name, CodeOf(name)});
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        ASSERT_TRUE(Script_Prepare());
    }

    // Turns a script name into its index in Game_Functions, the code number a script entry needs.
    // An unknown name is a non-fatal failure, because the fatal assertions of gtest cannot be used
    // in a function that returns a value.
    static int32_t CodeOf(const std::string& name)
    {
        for (int32_t i = 0; i < GAME_FUNCTION_COUNT; ++i)
            if (Game_Functions[i].name == "psl_Script_" + name) return i;
        ADD_FAILURE() << name;
        return -1;
    }

    // The arguments are taken by value, so the pointers handed to the script point into this
    // call's own vector. That vector must not grow once they are collected.
    GameValue Call(const char* script, std::vector<GameValue> arguments)
    {
        std::vector<ScriptValue*> pointers;
        for (GameValue& a : arguments)
            pointers.push_back(&a.v);
        GameValue result;
        const int32_t id = Script_Find(script);
        EXPECT_GE(id, 0) << script;
        VM_CallBuiltin(nullptr, nullptr, &result.v, static_cast<int>(arguments.size()),
                       FUNCTION_ID_SCRIPT_BASE + id, pointers.data());
        EXPECT_FALSE(trap.Reported()) << script << ": " << trap.LastReport();
        return result;
    }

    static GameValue Numbers(std::vector<double> elements)
    {
        GameValue array = Game_Array(nullptr, nullptr);
        for (size_t i = 0; i < elements.size(); ++i)
            Game_SetElement(array, static_cast<int32_t>(i), elements[i]);
        return array;
    }
    static GameValue Texts(std::vector<const char*> elements)
    {
        GameValue array = Game_Array(nullptr, nullptr);
        for (size_t i = 0; i < elements.size(); ++i)
            Game_SetElement(array, static_cast<int32_t>(i), elements[i]);
        return array;
    }

    // A value as text: numbers by %g, texts quoted, arrays as [a, b]; anything else "?".
    static std::string Show(const GameValue& value)
    {
        // Elements are shown by the same function, so nested arrays work and an empty one gives
        // "[]".
        if (value.Kind() == ValueKind::Array)
        {
            std::string out = "[";
            const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, value).Int();
            for (int32_t i = 0; i < n; ++i)
                out += (i ? ", " : "") + Show(Game_Element(value, i));
            return out + "]";
        }
        // The quotes keep the text "3" apart from the number 3 in a comparison.
        if (value.Kind() == ValueKind::String) return std::string("\"") + value.Text() + "\"";
        if (value.Kind() == ValueKind::Real || value.Kind() == ValueKind::Bool)
        {
            char text[64];
            // %g keeps six significant digits, so 2.000001 shows as 2; smaller differences than
            // that do not fail a test. A Bool shows as 1 or 0.
            std::snprintf(text, sizeof text, "%g", value.Real());
            return text;
        }
        // Two values of such kinds would compare as equal here, whatever they hold.
        return "?";
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(UtilityScripts, LeftAndRightPartsOfTexts)
{
    // The count is in characters, not bytes: 2 from the right of "äöü" gives "öü", although each
    // letter takes two bytes in UTF-8. A count past the end gives the whole text, and zero or less
    // gives an empty one.
    struct Case
    {
        const char* script;
        const char* text;
        double n;
        const char* expected;
    } cases[] = {
        {"string_right", "abcdef", 2, "ef"}, {"string_right", "abcdef", 0, ""},
        {"string_right", "abc", 5, "abc"},   {"string_right", "äöü", 2, "öü"},
        {"string_left", "abc", 5, "abc"},    {"string_left", "abcdef", 2, "ab"},
        {"string_left", "abc", 0, ""},       {"string_left", "abc", -1, ""},
        {"string_left", "äöü", 1, "ä"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Call(c.script, {c.text, c.n})), Show(c.expected))
            << c.script << " " << c.text << " " << c.n;
}

TEST_F(UtilityScripts, NumericTextsToWholeNumbers)
{
    // The text is cut at its first point, not rounded, and what is no digit drops out: "1.2.3"
    // gives 1, "x4y2" joins to 42, and "-3" loses its sign. Real numbers are accepted as well.
    struct Case
    {
        GameValue text;
        double expected;
    } cases[] = {
        {"12.75", 12}, {"-3", 3},    {"007", 7},   {"", 0},  {"abc", 0},
        {".5", 0},     {"1.2.3", 1}, {"x4y2", 42}, {25, 25}, {12.5, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Call("string_to_round", {c.text})), Show(c.expected)) << Show(c.text);
}

TEST_F(UtilityScripts, GapsOpenedAndClosedInArraysLeaveTheCallersArray)
{
    // For array_shift the limit is the last index written: opening index 1 of {1, 2, 3} with limit
    // 2 gives {1, 2, 2}, and the 3 falls off. The opened slot keeps its old value. For
    // array_delete elements move down from indexes below the limit, so limit 3 moves the 3 but not
    // the 4. The length stays, which leaves the last value doubled when the whole tail moves.
    struct Case
    {
        const char* script;
        std::vector<double> array;
        double index, limit;
        std::vector<double> expected;
    } cases[] = {
        {"array_shift", {1, 2, 3}, 1, 10, {1, 2, 2, 3}},
        {"array_shift", {1, 2, 3}, 1, 2, {1, 2, 2}},
        {"array_shift", {1, 2, 3}, 0, 3, {1, 1, 2, 3}},
        {"array_shift", {1, 2, 3}, 3, 10, {1, 2, 3}},
        {"array_delete", {1, 2, 3, 4}, 1, 10, {1, 3, 4, 4}},
        {"array_delete", {1, 2, 3, 4}, 1, 3, {1, 3, 3, 4}},
        {"array_delete", {1, 2, 3, 4}, 3, 10, {1, 2, 3, 4}},
        {"array_delete", {1, 2, 3, 4}, 0, 10, {2, 3, 4, 4}},
    };
    for (const Case& c : cases)
    {
        GameValue array = Numbers(c.array);
        EXPECT_EQ(Show(Call(c.script, {array, c.index, c.limit})), Show(Numbers(c.expected)))
            << c.script << " at " << c.index << " limit " << c.limit;
        EXPECT_EQ(Show(array), Show(Numbers(c.array))); // the caller's array is its own
    }
}

TEST_F(UtilityScripts, FindAnswersTheFirstEqualIndex)
{
    // Numbers match within a small tolerance, so 2.000001 is found at the 2. The text "3" matches
    // the number 3, while texts differ by case. No match, or an empty array, gives -1.
    struct Case
    {
        GameValue array, value;
        double expected;
    } cases[] = {
        {Numbers({4, 7, 7}), 7, 1},     {Numbers({4, 7, 7}), 5, -1},         {Numbers({}), 0, -1},
        {Numbers({1, 2}), 2.000001, 1}, {Texts({"a", "bc", "bc"}), "bc", 1}, {Texts({"a"}), "A", -1},
        {Texts({"3"}), 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Call("array_find", {c.array, c.value})), Show(c.expected))
            << Show(c.array) << " " << Show(c.value);
}

TEST_F(UtilityScripts, ArraysToOneLineAndBack)
{
    // Mode 0 joins and mode 1 splits. A comma follows each element, the last included, and the way
    // back depends on it, since a field counts when its comma is reached.
    GameValue line = Call("one_line_array", {0, Texts({"a", "bc"})});
    EXPECT_EQ(Show(line), Show("a,bc,"));
    EXPECT_TRUE(trap.console.Contains("a,bc,"));
    // Otherwise the "a,bc," printed by the joining call would satisfy the check on the splitting
    // call.
    trap.console.Clear();
    EXPECT_EQ(Show(Call("one_line_array", {1, line})), Show(Texts({"a", "bc"})));
    for (const char* piece : {"a,bc,", "a\n", "bc\n"})
        EXPECT_TRUE(trap.console.Contains(piece)) << piece << " in " << trap.console.Text();

    // Two empty answers must be told apart: an empty array to join, an empty line or an unknown
    // mode gives the number 0, while a line without a usable field gives an empty array.
    struct Case
    {
        double mode;
        GameValue value;
        GameValue expected;
    } cases[] = {
        {0, Numbers({}), 0},
        {0, Texts({"1"}), "1,"},
        {1, "", 0},
        {1, "a,b,c", Texts({"a", "b"})}, // a trailing part without a comma is dropped
        {1, ",a,b,", Texts({})},         // an empty first field ends the reading
        {1, "a,,b,", Texts({"a"})},
        {1, "no commas", Texts({})},
        {2, "a,", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Call("one_line_array", {c.mode, c.value})), Show(c.expected))
            << c.mode << " " << Show(c.value);
}

TEST_F(UtilityScripts, LinesStopAtAThousandFields)
{
    // Field i holds the text of i, so 999 fields run from "0" to "998" and the last index can be
    // checked by its content.
    std::string line;
    for (int i = 0; i < 999; ++i)
        line += std::to_string(i) + ",";
    GameValue fields = Call("one_line_array", {1, line.c_str()});
    // Fatal, because the length and element reads below need an array and a refused line gives a
    // number.
    ASSERT_EQ(fields.Kind(), ValueKind::Array);
    EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, fields).Real(), 999);
    EXPECT_EQ(Show(Game_Element(fields, 998)), Show("998"));
    // A thousand fields and more give 0, as does a long line of them.
    EXPECT_EQ(Show(Call("one_line_array", {1, (line + "999,").c_str()})), Show(0));
    // Three times 999 is 2997 fields, far past the limit and not just one over it.
    EXPECT_EQ(Show(Call("one_line_array", {1, (line + line + line).c_str()})), Show(0));
}

TEST_F(UtilityScripts, InstanceSearchByNameAndTheInertScript)
{
    // The object name alone is not enough: the search answers for live instances, so "player" is
    // found while this one exists.
    CInstance* player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 0, 0);
    struct Case
    {
        GameValue name;
        bool expected;
    } cases[] = {
        {"player", true},
        {"QVenemy_0_01", false},
        {"no_such_object", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("instance_search", {c.name}).Bool(), c.expected) << Show(c.name);
    // With the instance gone the same name must no longer be found.
    delete player;
    EXPECT_FALSE(Call("instance_search", {"player"}).Bool());
    // The argument has no effect on the answer, which is the number 0 and not undefined; that
    // would show as "?".
    EXPECT_EQ(Show(Call("patapata_number", {"12"})), Show(0));
}
