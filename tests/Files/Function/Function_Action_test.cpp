// The action built-ins' shared rules and the control and question actions: the registration,
// the relative flag across events, the comparison codes, the place questions, the die, the
// grid test and the script and inherited calls.
#include "Files/Function/Function_Action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/InputQuery.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestActions.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestWorld.h"
#include "tools/gamedata/GameData_Writer.h"

using testactions::Act;
using testactions::Answer;
using testactions::Reals;
using testvalues::Real;
using testvalues::Str;

namespace
{
// Indices double as object targets in the actions: ACTQ_WALL passed to action_if_number or
// action_if_object means this object. The child is registered with ACTQ_PARENT as its parent,
// while the parent and the wall have none.
constexpr int32_t ACTQ_PARENT = 0, ACTQ_CHILD = 1, ACTQ_WALL = 2;
// Code numbers that tie a handler to its behaviour: NewEvent binds one to an event, SetAction
// gives it a body, and code.Functions() reports the ones that ran, in order. Each must differ from
// the others for that order to mean anything.
enum ActionQuestionEntry : int32_t
{
    ACTQ_PARENT_STEP = 1,
    ACTQ_CHILD_STEP = 2,
    ACTQ_CREATE = 3,
};

// Members are built before the constructor body and destroyed after the destructor body, so both
// bodies can use the world, the code and the room. The destructor puts the global state back,
// because the next test in the same process would otherwise inherit it.
class ActionQuestions : public ::testing::Test
{
  protected:
    ActionQuestions()
    {
        Variable_BuiltIn_Init();
        parent = world.AddObject(ACTQ_PARENT, "parent");
        child = world.AddObject(ACTQ_CHILD, "child", ACTQ_PARENT);
        world.AddObject(ACTQ_WALL, "wall");
        // Linking comes after all three objects are added, so that the child's parent can be
        // resolved whatever the order they were registered in.
        world.Link();
        CurrentRoom = &room;
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        // One frame with a box whose right and bottom edges are inclusive: 0 to 15 is 16 pixels.
        // With precise off, collisions go by this box and need no pixel mask.
        s->numb = 1;
        s->bboxRight = 15;
        s->bboxBottom = 15;
        s->precise = false;
    }
    ~ActionQuestions() override
    {
        // CurrentRoom points at the room member, which dies right after this body, so the global
        // must let go of it first.
        CurrentRoom = nullptr;
        // The failing script test raises this flag on purpose. Clearing it here also covers a test
        // that stopped early at a failed ASSERT.
        RuntimeErrorPending = false;
        Object_ResetEventGlobals();
        Variable_BuiltIn_ResetGlobals();
        Sprite_Release();
        Script_Release();
    }
    // An instance with the 16 x 16 box at (x, y).
    CInstance* Boxed(int32_t object, float x, float y, bool solid)
    {
        CInstance* i = world.Spawn(object, x, y);
        if (solid) i->instFlags |= INSTANCE_FLAG_SOLID;
        i->SetSpriteIndex(sprite);
        // Marks the box as out of date, so the next collision question works it out from the
        // sprite just given. At x = 100 it then spans 100 to 115.
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    // Reads the flag the way a script would, through the built-in variable and not the C++ global.
    // The -1 for anything but a real number cannot be mistaken for a flag of 0 or 1.
    static double ReadArgumentRelative(CInstance* self)
    {
        ScriptValue out;
        ScriptValue_SetKind(&out, ValueKind::Unset);
        Variable_GetValue(self, Variable_BuiltIn_Find("argument_relative"), ARRAY_INDEX_NONE, &out);
        return out.Is(ValueKind::Real) ? out.real : -1.0;
    }

    testactions::ActionTable table;
    TestWorld world;
    TestCode code;
    CRoom room;
    CObjectPN* parent = nullptr;
    CObjectPN* child = nullptr;
    int32_t sprite = -1;
};
} // namespace

// ---- Registration -------------------------------------------------------------------------------

TEST(ActionRegistration, NamesComeInTheirOrderWithSharedFunctionsAndEmptySlots)
{
    // Dirty the slots first: the -1 checks below then show that building the action table resets
    // them, and not merely that they were never touched.
    ActionParticles.system = 5;
    ActionParticles.types[3] = 7;
    ActionParticles.emitters[15] = 9;
    testactions::ActionTable table;
    EXPECT_EQ(ActionParticles.system, -1);
    for (int i = 0; i < ACTION_PARTICLE_SLOTS; ++i)
    {
        EXPECT_EQ(ActionParticles.types[i], -1) << i;
        EXPECT_EQ(ActionParticles.emitters[i], -1) << i;
    }
    // An ASSERT and not an EXPECT, since the lines below index the first and the last row, which
    // an empty table does not have.
    ASSERT_GT(BuiltinFunctionCount, 0);
    EXPECT_STREQ(BuiltinFunctions[0].name, "action_path_old");
    EXPECT_EQ(BuiltinFunctions[0].argumentCount, 3);
    EXPECT_STREQ(BuiltinFunctions[BuiltinFunctionCount - 1].name, "action_effect");
    EXPECT_EQ(BuiltinFunctions[BuiltinFunctionCount - 1].argumentCount, 6);

    // Finds a row by its exact name with a linear walk. Callers dereference the result at once, so
    // ask only for names that are registered; a missing one is recorded as a failure by name.
    auto row = [](const char* name) -> const BuiltinFunctionEntry*
    {
        for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
            if (std::string(BuiltinFunctions[i].name) == name) return &BuiltinFunctions[i];
        ADD_FAILURE() << name;
        return nullptr;
    };
    const char* nothing[] = {"action_path_old",    "action_draw_font",  "action_draw_font_old",
                             "action_fill_color",  "action_fill_colour", "action_line_color",
                             "action_line_colour", "action_highscore"};
    for (const char* name : nothing)
        EXPECT_EQ(row(name)->function, row("action_path_old")->function) << name;
    EXPECT_EQ(row("action_color")->function, row("action_colour")->function);
    EXPECT_EQ(row("action_sprite_color")->function, row("action_sprite_colour")->function);
    EXPECT_EQ(row("action_parttype_color")->function, row("action_parttype_colour")->function);
    // Without this check the pairs above would also pass if every colour action shared one
    // function.
    EXPECT_NE(row("action_color")->function, row("action_sprite_color")->function);
    EXPECT_EQ(row("action_execute_script")->argumentCount, 6);
    EXPECT_EQ(row("action_highscore_show")->argumentCount, 11);

    // The do-nothing function writes no result.
    ScriptValue r = Act("action_fill_color", nullptr, Reals({255}));
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
}

// ---- The relative flag --------------------------------------------------------------------------

TEST_F(ActionQuestions, RelativeFlagSetInOneEventIsClearInTheNext)
{
    ASSERT_TRUE(parent->AddEvent(EVENT_CREATE, 0, TestCode::NewEvent(ACTQ_CREATE, ACTQ_PARENT)));
    ASSERT_TRUE(parent->AddEvent(EVENT_STEP, 0, TestCode::NewEvent(ACTQ_PARENT_STEP, ACTQ_PARENT)));
    CInstance* self = world.Spawn(ACTQ_PARENT);
    // Starting at -1 makes a handler that never ran show up as a failure, since the checks below
    // expect 1 and 0.
    double inFirst = -1, inSecond = -1;
    code.SetAction(ACTQ_CREATE,
                   [&](CInstance* s, CInstance*)
                   {
                       ScriptValue r = Act("action_set_relative", s, Reals({1}));
                       EXPECT_TRUE(r.Is(ValueKind::Undefined));
                       inFirst = ReadArgumentRelative(s);
                   });
    code.SetAction(ACTQ_PARENT_STEP, [&](CInstance* s, CInstance*) { inSecond = ReadArgumentRelative(s); });
    // Two separate events on the same instance. The create handler sets the flag and reads back 1;
    // the step handler sets nothing and must read 0, so the flag cannot outlive the event that set
    // it.
    PerformEventInst(self, self, EVENT_CREATE, 0);
    PerformEventInst(self, self, EVENT_STEP, 0);
    EXPECT_EQ(inFirst, 1.0);
    EXPECT_EQ(inSecond, 0.0);
    EXPECT_EQ(ArgumentRelative, 0);
}

// ---- Comparisons --------------------------------------------------------------------------------

TEST_F(ActionQuestions, IfVariableComparesWithTheEpsilonByItsFiveCodes)
{
    struct Case
    {
        double a, b;
        int code;
        int yes;
    };
    // Columns are a, b, code and the expected answer. Code 0 is equal, 1 less, 2 greater, 3 at
    // most, 4 at least, and any other code, such as 9, falls back to equal. In doubles 0.1 + 0.2
    // is slightly above 0.3, so the first row answers yes only through the epsilon.
    const Case cases[] = {
        {0.1 + 0.2, 0.3, 0, 1}, {1, 2, 0, 0}, {1, 2, 1, 1}, {2, 1, 1, 0}, {2, 1, 2, 1}, {1, 2, 2, 0},
        {1, 1, 3, 1},           {2, 1, 3, 0}, {1, 1, 4, 1}, {0, 1, 4, 0}, {5, 5, 9, 1}, {5, 6, 9, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Answer("action_if_variable", nullptr, Reals({c.a, c.b, static_cast<double>(c.code)})), c.yes)
            << c.a << " " << c.b << " code " << c.code;
    EXPECT_EQ(Answer("action_if_variable", nullptr, {Str("abc"), Str("abc"), Real(0)}), 1);
    // Strings are ordered as text: "abc" and "abd" first differ at the third letter, so the left
    // one is less.
    EXPECT_EQ(Answer("action_if_variable", nullptr, {Str("abc"), Str("abd"), Real(1)}), 1);
}

TEST_F(ActionQuestions, NumericQuestionsPutTheQuantityOnTheLeft)
{
    // Two walls make the counted quantity 2. Code 1 with the value 3 then asks 2 < 3 and says yes;
    // with the sides swapped it would ask 3 < 2 and say no.
    world.Spawn(ACTQ_WALL);
    world.Spawn(ACTQ_WALL);
    EXPECT_EQ(Answer("action_if_number", nullptr, Reals({ACTQ_WALL, 3, 1})), 1); // 2 < 3
    EXPECT_EQ(Answer("action_if_number", nullptr, Reals({ACTQ_WALL, 3, 2})), 0);
    EXPECT_EQ(Answer("action_if_number", nullptr, Reals({ACTQ_WALL, 2, 0})), 1);
    EXPECT_EQ(Answer("action_if_number", nullptr, Reals({ACTQ_WALL, 2, 7})), 1); // other codes: equal

    BuiltinGlobals.health = 50;
    BuiltinGlobals.lives = 3;
    BuiltinGlobals.score = 100;
    struct Case
    {
        const char* name;
        double value;
        int code;
        int yes;
    };
    // The stored value is on the left here too: health 50 against 60 with code 1 asks 50 < 60,
    // yes, and lives 3 against 4 with code 2 asks 3 > 4, no. Rows with equal values and code 1 or
    // 2 check that those comparisons are strict.
    const Case cases[] = {
        {"action_if_health", 60, 1, 1}, {"action_if_health", 40, 2, 1}, {"action_if_health", 50, 0, 1},
        {"action_if_health", 50, 1, 0}, {"action_if_life", 3, 0, 1},    {"action_if_life", 2, 2, 1},
        {"action_if_life", 4, 2, 0},    {"action_if_score", 101, 1, 1}, {"action_if_score", 100, 5, 1},
        {"action_if_score", 99, 1, 0},  {"action_if_life", 3, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Answer(c.name, nullptr, Reals({c.value, static_cast<double>(c.code)})), c.yes)
            << c.name << " " << c.value << " code " << c.code;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Answer("action_if_health", nullptr, Reals({nan, 0})), 0) << "a NaN is never equal";
}

// The numeric questions read the value before the comparison code, so that the first one that is
// no number is the one the error names. Before, they read them as the arguments of one call, the
// code first in this build.
TEST_F(ActionQuestions, NumericQuestionsReadTheirValuesFirstToLast)
{
    RuntimeErrorTrap trap;
    testbuiltins::ExpectValuesReadInArgumentOrder(trap, "action_if_number",
                                                  testbuiltins::Numbers({ACTQ_WALL, 1, 0}), 0);
    for (const char* name : {"action_if_health", "action_if_score"})
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, name, testbuiltins::Numbers({1, 0}), 0);
}

// ---- Place questions ----------------------------------------------------------------------------

TEST_F(ActionQuestions, EmptyAndCollisionAlwaysDisagree)
{
    // Self's box at (0, 0) ends at 15, well clear of both walls at 100, so only the place asked
    // about decides the answer.
    CInstance* self = Boxed(ACTQ_PARENT, 0, 0, false);
    Boxed(ACTQ_WALL, 100, 0, true);
    Boxed(ACTQ_WALL, 0, 100, false);
    struct Case
    {
        double x, y;
        int all;
        int empty;
    };
    // The third column is the flag that widens the test from solid instances to all of them. At
    // (0, 100) stands only the wall that is not solid: the place is empty with 0 and taken with 1.
    const Case cases[] = {
        {100, 0, 0, 0}, {100, 0, 1, 0}, // the solid wall
        {0, 100, 0, 1}, {0, 100, 1, 0}, // the wall that is not solid
        {300, 300, 0, 1}, {300, 300, 1, 1},
    };
    for (const Case& c : cases)
    {
        const int empty = Answer("action_if_empty", self, Reals({c.x, c.y, static_cast<double>(c.all)}));
        const int collision = Answer("action_if_collision", self, Reals({c.x, c.y, static_cast<double>(c.all)}));
        EXPECT_EQ(empty, c.empty) << c.x << "," << c.y << " all " << c.all;
        EXPECT_EQ(collision, 1 - empty) << c.x << "," << c.y << " all " << c.all;
    }
    // Asking about a place must not leave self standing there.
    EXPECT_EQ(self->x, 0.0f);

    // Relative: the place is self's position plus the arguments.
    self->SetPosition(90, 0);
    // No event runs here to reset the flag, so the test sets and clears it by hand. Self at 90
    // plus the argument 10 gives 100, where the solid wall stands; with the flag off the same 10
    // is an absolute place, and the box from 10 to 25 reaches no wall.
    ArgumentRelative = 1;
    EXPECT_EQ(Answer("action_if_empty", self, Reals({10, 0, 0})), 0);
    EXPECT_EQ(Answer("action_if_object", self, Reals({ACTQ_WALL, 10, 0})), 1);
    ArgumentRelative = 0;
    EXPECT_EQ(Answer("action_if_object", self, Reals({ACTQ_WALL, 10, 0})), 0);
}

// ---- The die and the grid -----------------------------------------------------------------------

TEST_F(ActionQuestions, DiceOfOneSideOrLessAlwaysAnswerYesAndOversizedOnesNo)
{
    // The draw is random, so a single yes or no would prove little; repeating it shows that the
    // answer does not depend on the draw.
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(Answer("action_if_dice", nullptr, Reals({1})), 1);
        EXPECT_EQ(Answer("action_if_dice", nullptr, Reals({0.5})), 1);
        EXPECT_EQ(Answer("action_if_dice", nullptr, Reals({-3})), 1);
        EXPECT_EQ(Answer("action_if_dice", nullptr, Reals({1e12})), 0) << "beyond the int32 range";
    }
    EXPECT_EQ(Answer("action_if_dice", nullptr, Reals({std::numeric_limits<double>::quiet_NaN()})), 0);
    // 1.001 sides draw below 1001: every draw, 1000 included, is at most 1000.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(Answer("action_if_dice", nullptr, Reals({1.001})), 1) << "draw " << i;
}

TEST_F(ActionQuestions, AlignedAllowsAThousandthOffTheGrid)
{
    CInstance* self = world.Spawn(ACTQ_PARENT);
    struct Case
    {
        float x, y;
        double hsnap, vsnap;
        int yes;
    };
    // Columns are x, y, the two grid steps and the expected answer. A step of 0 or less leaves its
    // axis unchecked: x = 5 passes with -1 while y = 20 still has to sit on 10. The tolerance
    // works on both sides of a grid line: 47.9995 counts as 48 although its remainder by 16 is
    // almost 16, and 32.002 is too far off.
    const Case cases[] = {
        {32.0005f, 0, 16, 0, 1}, {32.002f, 0, 16, 0, 0}, {33, 7, 0, 0, 1},     {48, 7, 16, 8, 0},
        {48, 8, 16, 8, 1},       {47.9995f, 8, 16, 8, 1}, {-32, -16, 16, 16, 1}, {5, 20, -1, 10, 1},
    };
    for (const Case& c : cases)
    {
        self->x = c.x;
        self->y = c.y;
        EXPECT_EQ(Answer("action_if_aligned", self, Reals({c.hsnap, c.vsnap})), c.yes)
            << c.x << "," << c.y << " on " << c.hsnap << " x " << c.vsnap;
    }
}

TEST_F(ActionQuestions, MouseQuestionZeroAsksForNoButtonHeld)
{
    IO_Clear();
    EXPECT_EQ(Answer("action_if_mouse", nullptr, Reals({0})), 1) << "no button held";
    EXPECT_EQ(Answer("action_if_mouse", nullptr, Reals({1})), 0);
    // Holding any button turns the answer for 0 into no, so the question is about all buttons and
    // not a button numbered 0.
    IO_SetMouseButton(1, 0);
    EXPECT_EQ(Answer("action_if_mouse", nullptr, Reals({0})), 0);
    IO_Clear();
    IO_Update();
    // Unlike the direct set above, this press arrives as an input message, and the IO_Update after
    // it brings it into the state that the question reads.
    IO_OnMouseDown(3, 0, 0);
    IO_Update();
    EXPECT_EQ(Answer("action_if_mouse", nullptr, Reals({3})), 1) << "button 3 is asked for itself";
    EXPECT_EQ(Answer("action_if_mouse", nullptr, Reals({1})), 0);
    IO_Reset(); // the input state and message bank as a fresh run has them
}

// ---- Control actions ----------------------------------------------------------------------------

TEST_F(ActionQuestions, IfCopiesItsValueIntoTheResult)
{
    ScriptValue r = Act("action_if", nullptr, {Str("yes please")});
    // The value comes back with its own kind and is not turned into 0 or 1: text stays text,
    // undefined stays undefined, and 0 stays a real 0.
    ASSERT_TRUE(r.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "yes please");
    // The test owns the string result, so it is compared first and released before r is reused.
    ScriptValue_Release(&r);
    r = Act("action_if", nullptr, {testvalues::Undefined()});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    r = Act("action_if", nullptr, Reals({0}));
    ASSERT_TRUE(r.Is(ValueKind::Real));
    EXPECT_EQ(r.real, 0.0);
}

TEST_F(ActionQuestions, ExecuteScriptPassesFiveArgumentsAndReportsAFailedRun)
{
    ASSERT_TRUE(Script_SetCount(1));
    auto* script = new CScript("scr_five");
    // Ties script 0 to the test code block that SetAction replaces further down. It is set before
    // the script goes into the table and Script_Prepare runs.
    script->codeIndex = TestCode::Script(0);
    ASSERT_TRUE(Script_Set(0, script));
    ASSERT_TRUE(Script_Prepare());
    // Drops earlier records so that the count below covers this one call.
    code.ClearCalls();
    CInstance* self = world.Spawn(ACTQ_PARENT);
    // Test scripts answer their argument count.
    ScriptValue r = Act("action_execute_script", self, Reals({0, 11, 0, 0, 0, 0}));
    ASSERT_TRUE(r.Is(ValueKind::Real));
    EXPECT_EQ(r.real, 5.0);
    // The first of the six values, 0, picks the script and is not passed on. The other five are,
    // so the script sees 11 as its first argument and an argument count of 5.
    ASSERT_EQ(code.Calls().size(), 1u);
    EXPECT_EQ(code.Calls()[0].argc, 5);
    EXPECT_EQ(code.Calls()[0].firstArgument, 11.0);
    EXPECT_EQ(code.Calls()[0].self, self);

    // A call with fewer arguments than declared passes undefined values for the rest.
    code.ClearCalls();
    r = Act("action_execute_script", self, Reals({0, 3}));
    ASSERT_TRUE(r.Is(ValueKind::Real));
    EXPECT_EQ(r.real, 5.0);
    ASSERT_EQ(code.Calls().size(), 1u);
    EXPECT_EQ(code.Calls()[0].firstArgument, 3.0);

    // The trap has to be in place before the failing run, because the report is made during that
    // call.
    RuntimeErrorTrap trap;
    code.SetAction(TestCode::Script(0),
                   [](CInstance*, CInstance*)
                   {
                       // Fails the way a script error does: the flag marks the run as failed and
                       // the text is what the report must contain.
                       RuntimeErrorPending = true;
                       VM_SetPendingErrorText("the action's script failed");
                   });
    r = Act("action_execute_script", self, Reals({0, 1, 2, 3, 4, 5}));
    EXPECT_NE(trap.LastReport().find("the action's script failed"), std::string::npos) << trap.LastReport();
    ScriptValue_Release(&r);
    RuntimeErrorPending = false;
}

TEST_F(ActionQuestions, InheritedRunsTheParentsHandlerOfTheRunningEvent)
{
    ASSERT_TRUE(parent->AddEvent(EVENT_STEP, 0, TestCode::NewEvent(ACTQ_PARENT_STEP, ACTQ_PARENT)));
    ASSERT_TRUE(child->AddEvent(EVENT_STEP, 0, TestCode::NewEvent(ACTQ_CHILD_STEP, ACTQ_CHILD)));
    // The events were added after the fixture linked the objects, so the world is linked again
    // before anything is spawned or run.
    world.Link();
    CInstance* self = world.Spawn(ACTQ_CHILD);
    code.SetAction(ACTQ_CHILD_STEP,
                   [](CInstance* s, CInstance*)
                   {
                       ScriptValue r = Act("action_inherited", s, {});
                       ScriptValue_Release(&r);
                   });
    PerformEventInst(self, self, EVENT_STEP, 0);
    // The child's handler is listed first because it was already running when it called the
    // parent's. An action that picked the object's own handler would list the child again.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTQ_CHILD_STEP, ACTQ_PARENT_STEP}));

    // Outside an object event, or for an object without a parent: nothing.
    code.ClearCalls();
    Object_ResetEventGlobals();
    // Nothing is cleared between this call and the final check, so a handler wrongly run here
    // would show up there as an extra entry.
    ScriptValue r = Act("action_inherited", self, {});
    ScriptValue_Release(&r);
    CInstance* orphan = world.Spawn(ACTQ_PARENT);
    code.SetAction(ACTQ_PARENT_STEP,
                   [](CInstance* s, CInstance*)
                   {
                       ScriptValue r2 = Act("action_inherited", s, {});
                       ScriptValue_Release(&r2);
                   });
    // The orphan's handler asks for an inherited one itself. A single entry in the list shows that
    // the call neither found a handler nor ran the same one again.
    PerformEventInst(orphan, orphan, EVENT_STEP, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTQ_PARENT_STEP}));
}

// ---- Dialog, sound and room questions -----------------------------------------------------------

namespace
{
// The question dialogs the action opened, answered yes while s_actionQuestionYes is set.
std::vector<DialogShown> s_actionQuestions;
bool s_actionQuestionYes = false;
// Stands in for the user. It keeps a copy of each dialog for later checks and answers from the
// flag, which the test sets before each question; both live at file scope because a plain function
// has nowhere else to keep them.
bool ActionQuestionAnswer(const DialogShown& dialog, DialogReply* reply)
{
    s_actionQuestions.push_back(dialog);
    reply->ok = s_actionQuestionYes;
    return true;
}
} // namespace

TEST_F(ActionQuestions, QuestionShowsItsTextWithoutACaptionAndClearsTheInput)
{
    // The list outlives a test, so leftovers from an earlier run would upset the count of three.
    s_actionQuestions.clear();
    InputQuery_SetAnswerer(ActionQuestionAnswer);
    IO_Reset();
    IO_Services.keyHeld = nullptr; // the keys are what the test presses
    IO_Update();                    // past the first refresh
    // A caption that is not empty, so that the check for an empty one below can tell the two
    // apart.
    DialogCaption = "The game";
    struct Case
    {
        ScriptValue text;
        bool yes;
        const char* shown;
    };
    // A # in the text becomes a line break, and a number is shown as its text: 12 becomes "12".
    const Case cases[] = {{Str("Go on?#Sure"), true, "Go on?\nSure"}, {Str("Stop?"), false, "Stop?"},
                          {Real(12), true, "12"}};
    for (const Case& c : cases)
    {
        // The key has to be held before the question, and the ASSERT confirms it; otherwise the
        // check that the input was cleared would pass without proving anything.
        IO_OnKeyDown('Q', false);
        IO_Update();
        ASSERT_TRUE(IO_KeyDown('Q'));
        s_actionQuestionYes = c.yes;
        EXPECT_EQ(Answer("action_if_question", nullptr, {c.text}), c.yes ? 1 : 0) << c.shown;
        EXPECT_FALSE(IO_KeyDown('Q')) << "the input was cleared";
    }
    // Checked with an ASSERT because the loop below indexes the three entries.
    ASSERT_EQ(s_actionQuestions.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s_actionQuestions[i].kind, DIALOG_KIND_QUESTION);
        EXPECT_TRUE(s_actionQuestions[i].modal);
        EXPECT_EQ(s_actionQuestions[i].caption, "") << "not the game's caption";
        EXPECT_EQ(s_actionQuestions[i].text, cases[i].shown);
    }
    InputQuery_SetAnswerer(nullptr);
    DialogCaption.clear();
    s_actionQuestions.clear();
    IO_Reset();
}

// With the older sound system a sound that does not exist never plays, and asking is no error.
TEST_F(ActionQuestions, SoundQuestionOfAMissingLegacySoundAnswersNo)
{
    // The rule tested holds for the older sound system, so the test stops here if the newer one is
    // switched on.
    ASSERT_FALSE(NewAudioOption);
    RuntimeErrorTrap trap;
    for (double sound : {0.0, 3.0, -1.0})
        EXPECT_EQ(Answer("action_if_sound", nullptr, Reals({sound})), 0) << sound;
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// The room questions follow the room order of the game data, not the room indices.
TEST(ActionRoomQuestions, NextAndPreviousRoomFollowTheRoomOrder)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    // The order differs from the indices on purpose: room 3 comes first and room 2 last, so an
    // answer worked out from the index would be wrong.
    d.general.roomOrder = {3, 1, 2};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    testactions::ActionTable table;
    const int32_t saved = CurrentRoomIndex;
    struct Case
    {
        int32_t room;
        int next, previous;
    };
    // Columns are the current room, next and previous. Room 3 opens the order and has no previous
    // one, room 2 closes it and has no next one, and room 1 has both. Room 0 is not in the order
    // at all and gets yes to both questions, being neither its first nor its last entry.
    const Case cases[] = {{3, 1, 0}, {1, 1, 1}, {2, 0, 1}, {0, 1, 1}};
    for (const Case& c : cases)
    {
        CurrentRoomIndex = c.room;
        EXPECT_EQ(Answer("action_if_next_room", nullptr, {}), c.next) << "room " << c.room;
        EXPECT_EQ(Answer("action_if_previous_room", nullptr, {}), c.previous) << "room " << c.room;
    }
    // CurrentRoomIndex is global and no fixture restores it here, so the test puts back what it
    // found.
    CurrentRoomIndex = saved;
}
