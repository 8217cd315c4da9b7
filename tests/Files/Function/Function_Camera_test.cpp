// The camera and view built-ins, called by name through the built-in table, and their place at
// the start of the table in a real run.
#include "Files/Function/Function_Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Room/Room_Class.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// Each test starts with the camera and view built-ins registered by name and a default room as
// CurrentRoom. Tests reach the built-ins through Call and its two wrappers, and look at
// g_CameraManager or the room directly where a getter would hide the state. Table, manager and
// CurrentRoom are global, so what a test leaves in them would reach the next one without TearDown.
class CameraBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Registration has to come before the first Call, because the helpers find a built-in by
        // its name in the table.
        Function_Camera_Register();
        CurrentRoom = &room;
    }
    void TearDown() override
    {
        // The room is a member of the fixture and dies with it, so the global pointer must not
        // outlive the test.
        CurrentRoom = nullptr;
        Cameras_Reset();
        // Emptying the table lets the next SetUp register into an empty one instead of adding the
        // same names again.
        Function_Clear();
    }

    // Calls the named built-in with the arguments (released afterwards); the caller releases
    // the result.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args)
    {
        // The arguments are moved in and released by the helper, so a value passed here, an array
        // above all, must not be used or released again by the test.
        return testbuiltins::CallBuiltinReleasingArgs(nullptr, name, std::move(args));
    }
    // The result as a real; NaN when it is not one.
    double CallReal(const char* name, std::vector<double> args)
    {
        std::vector<ScriptValue> values;
        for (double d : args)
            values.push_back(Real(d));
        ScriptValue result = Call(name, std::move(values));
        // The kind is tested before the number is read. NaN equals nothing and is not greater than
        // or equal to anything, so an undefined result fails both an EXPECT_EQ and an ASSERT_GE on
        // the id.
        const double d = result.Is(ValueKind::Real) ? result.real : std::nan("");
        ScriptValue_Release(&result);
        return d;
    }
    // The 16 reals of a matrix getter's one-row array (empty when the result is no such array).
    std::vector<double> CallMatrix(const char* name, double camera)
    {
        ScriptValue result = Call(name, {Real(camera)});
        std::vector<double> out;
        // A camera that is not found gives a plain -1 and not an array, which ends up here as an
        // empty vector. Tests that index the result therefore assert a size of 16 first.
        if (result.Is(ValueKind::Array) && result.arr && result.arr->rowCount == 1)
            for (int32_t i = 0; i < result.arr->rows[0].length; ++i)
                out.push_back(ScriptValue::ToReal(&result.arr->rows[0].values[i]));
        // The elements were copied out as doubles above, so the array can be released before the
        // vector is returned.
        ScriptValue_Release(&result);
        return out;
    }
    // An array value of one row holding the reals.
    static ScriptValue RowArray(const std::vector<double>& reals)
    {
        // The value starts undefined and is made an array by hand: kind first, then the storage,
        // then the elements one by one. The caller owns the result; passing it to Call hands it
        // over for release. Length is not limited to 16, so that tests can build rows of 15 and
        // 17.
        ScriptValue array = Undefined();
        array.kind = static_cast<uint32_t>(ValueKind::Array);
        array.arr = ValueArray_Create(&array);
        for (size_t i = 0; i < reals.size(); ++i)
        {
            ScriptValue v = Real(reals[i]);
            ValueArray_SetElement(&array, &v, static_cast<int32_t>(i));
        }
        return array;
    }

    // Default-constructed, and the tests lean on its defaults: the views start invisible and with
    // an xport of 0.
    CRoom room;
};

// A row-major 4 x 4 identity whose second diagonal entry, index 5, is yy. The projection getter
// returns the y column negated, so a projection set as Identity(2) is expected back as
// Identity(-2), while view matrices come back as they were set.
std::vector<double> Identity(double yy)
{
    return {1, 0, 0, 0, 0, yy, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TEST_F(CameraBuiltins, CreateAndCreateViewGiveCamerasWithTheirDefaultsAndMatrices)
{
    // A camera made without arguments has identity matrices; its projection reads as Identity(-1)
    // only because of the getter's y flip.
    const double plain = CallReal("camera_create", {});
    ASSERT_GE(plain, 0.0);
    EXPECT_EQ(CallMatrix("camera_get_proj_mat", plain), Identity(-1.0));
    EXPECT_EQ(CallMatrix("camera_get_view_mat", plain), Identity(1.0));

    const double view = CallReal("camera_create_view", {0, 0, 320, 240});
    ASSERT_GE(view, 0.0);
    EXPECT_NE(view, plain);
    EXPECT_EQ(CallReal("camera_get_view_target", {view}), -1.0);
    EXPECT_EQ(CallReal("camera_get_view_speed_x", {view}), -1.0);
    EXPECT_EQ(CallReal("camera_get_view_speed_y", {view}), -1.0);
    EXPECT_EQ(CallReal("camera_get_view_border_x", {view}), 0.0);
    EXPECT_EQ(CallReal("camera_get_view_angle", {view}), 0.0);
    std::vector<double> projection = CallMatrix("camera_get_proj_mat", view);
    ASSERT_EQ(projection.size(), 16u);
    // Width and height scale the projection: 2 / 320 = 0.00625 across, and 2 / 240 with a minus
    // sign from the y flip down.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 320.0f);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 240.0f);
    // The view matrix looks at the centre: (160, 120) lands on the origin.
    std::vector<double> viewMat = CallMatrix("camera_get_view_mat", view);
    ASSERT_EQ(viewMat.size(), 16u);
    // Points are row vectors here, so x' = x * m[0] + y * m[4] + m[12], with the translation in
    // the last row. The centre of a 320 x 240 area at (0, 0) is (160, 120), and its z of 0 drops
    // out of the sum.
    EXPECT_FLOAT_EQ(160 * viewMat[0] + 120 * viewMat[4] + viewMat[12], 0.0f);
    EXPECT_FLOAT_EQ(160 * viewMat[1] + 120 * viewMat[5] + viewMat[13], 0.0f);

    // Every optional argument given.
    const double full = CallReal("camera_create_view", {10, 20, 300, 200, 45, 7, 4, 5, 16, 24});
    // The ten arguments run in the order x, y, width, height, angle, target, two speeds, two
    // borders. The three scripts cannot be given at creation and stay at -1.
    const struct
    {
        const char* getter;
        double expected;
    } fields[] = {
        {"camera_get_view_x", 10},        {"camera_get_view_y", 20},        {"camera_get_view_width", 300},
        {"camera_get_view_height", 200},  {"camera_get_view_angle", 45},    {"camera_get_view_target", 7},
        {"camera_get_view_speed_x", 4},   {"camera_get_view_speed_y", 5},   {"camera_get_view_border_x", 16},
        {"camera_get_view_border_y", 24}, {"camera_get_update_script", -1}, {"camera_get_begin_script", -1},
        {"camera_get_end_script", -1},
    };
    for (const auto& f : fields)
        EXPECT_EQ(CallReal(f.getter, {full}), f.expected) << f.getter;
}

// Each optional argument counts from the count that first gives it; the later ones keep their
// defaults.
TEST_F(CameraBuiltins, CreateViewTakesEachOptionalArgumentFromItsOwnCount)
{
    const std::vector<double> all = {10, 20, 300, 200, 45, 7, 4, 5, 16, 24};
    const std::vector<double> defaults = {0, -1, -1, -1, 0, 0}; // angle, target, speeds, borders
    const char* getters[] = {"camera_get_view_angle",    "camera_get_view_target",   "camera_get_view_speed_x",
                             "camera_get_view_speed_y",  "camera_get_view_border_x", "camera_get_view_border_y"};
    // Four is the smallest count the built-in accepts, so the loop runs from no optional argument
    // to all six.
    for (size_t count = 4; count <= all.size(); ++count)
    {
        SCOPED_TRACE(count);
        const double id = CallReal("camera_create_view", std::vector<double>(all.begin(), all.begin() + count));
        ASSERT_GE(id, 0.0);
        EXPECT_EQ(CallReal("camera_get_view_height", {id}), 200.0);
        // Optional argument k sits at position 4 + k and is present only when count exceeds that.
        // With count 6, angle (6 > 4) reads 45 and target (6 > 5) reads 7, while speed x (6 > 6
        // fails) keeps its -1.
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(CallReal(getters[k], {id}), count > 4 + k ? all[4 + k] : defaults[k]) << getters[k];
    }
}

TEST_F(CameraBuiltins, EveryNameIsRegisteredWithItsFixedArgumentCount)
{
    // The number is the count stored in the table, not the most a built-in takes:
    // camera_create_view is listed with 4, its minimum, yet accepts up to 10. A new camera or view
    // built-in needs a row here to be covered.
    const struct
    {
        const char* name;
        int32_t count;
    } rows[] = {
        {"camera_create", 0},
        {"camera_create_view", 4},
        {"camera_destroy", 1},
        {"camera_apply", 1},
        {"camera_get_active", 0},
        {"camera_get_default", 0},
        {"camera_set_default", 1},
        {"camera_set_view_mat", 2},
        {"camera_set_proj_mat", 2},
        {"camera_set_update_script", 2},
        {"camera_set_begin_script", 2},
        {"camera_set_end_script", 2},
        {"camera_set_view_pos", 3},
        {"camera_set_view_size", 3},
        {"camera_set_view_speed", 3},
        {"camera_set_view_border", 3},
        {"camera_set_view_angle", 2},
        {"camera_set_view_target", 2},
        {"camera_get_view_mat", 1},
        {"camera_get_proj_mat", 1},
        {"camera_get_update_script", 1},
        {"camera_get_begin_script", 1},
        {"camera_get_end_script", 1},
        {"camera_get_view_x", 1},
        {"camera_get_view_y", 1},
        {"camera_get_view_width", 1},
        {"camera_get_view_height", 1},
        {"camera_get_view_speed_x", 1},
        {"camera_get_view_speed_y", 1},
        {"camera_get_view_border_x", 1},
        {"camera_get_view_border_y", 1},
        {"camera_get_view_angle", 1},
        {"camera_get_view_target", 1},
        {"view_get_camera", 1},
        {"view_get_visible", 1},
        {"view_get_xport", 1},
        {"view_get_yport", 1},
        {"view_get_wport", 1},
        {"view_get_hport", 1},
        {"view_get_surface_id", 1},
        {"view_set_camera", 2},
        {"view_set_visible", 2},
        {"view_set_xport", 2},
        {"view_set_yport", 2},
        {"view_set_wport", 2},
        {"view_set_hport", 2},
        {"view_set_surface_id", 2},
    };
    for (const auto& r : rows)
    {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(r.name, &id)) << r.name;
        // The id indexes BuiltinFunctions on the next line, so a bad one has to end the test
        // rather than be reported and used.
        ASSERT_TRUE(id >= 0 && id < BuiltinFunctionCount) << r.name;
        EXPECT_EQ(BuiltinFunctions[id].argumentCount, r.count) << r.name;
    }
}

TEST_F(CameraBuiltins, SettersStoreWhatGettersReadBack)
{
    const double id = CallReal("camera_create_view", {0, 0, 320, 240});
    // Setters with one value have nullptr as second getter. The inner loop runs over the values
    // and not over the getters, so that nullptr is never called.
    const struct
    {
        const char* setter;
        std::vector<double> values;
        const char* getters[2];
    } cases[] = {
        {"camera_set_view_pos", {12.5, -4}, {"camera_get_view_x", "camera_get_view_y"}},
        {"camera_set_view_size", {640, 480}, {"camera_get_view_width", "camera_get_view_height"}},
        {"camera_set_view_speed", {3, 6}, {"camera_get_view_speed_x", "camera_get_view_speed_y"}},
        {"camera_set_view_border", {8, 9}, {"camera_get_view_border_x", "camera_get_view_border_y"}},
        {"camera_set_view_angle", {30}, {"camera_get_view_angle", nullptr}},
        {"camera_set_view_target", {100001}, {"camera_get_view_target", nullptr}},
        {"camera_set_update_script", {3}, {"camera_get_update_script", nullptr}},
        {"camera_set_begin_script", {4}, {"camera_get_begin_script", nullptr}},
        {"camera_set_end_script", {5}, {"camera_get_end_script", nullptr}},
    };
    for (const auto& c : cases)
    {
        std::vector<double> args{id};
        args.insert(args.end(), c.values.begin(), c.values.end());
        // A camera setter returns -1 on success too, so only the getters below can tell that the
        // value arrived.
        EXPECT_EQ(CallReal(c.setter, args), -1.0) << c.setter;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(CallReal(c.getters[i], {id}), c.values[i]) << c.getters[i];
    }
    // Position, size and angle changes wait for a rebuild, which the matrix getters do first.
    EXPECT_TRUE(g_CameraManager.GetCamera(static_cast<int32_t>(id))->GetRebuild());
    // Reading the matrix carries out the pending rebuild: the width is now 640, giving 2 / 640,
    // and the flag checked at the end is cleared by this one read.
    std::vector<double> projection = CallMatrix("camera_get_proj_mat", id);
    ASSERT_EQ(projection.size(), 16u);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 640.0f);
    EXPECT_FALSE(g_CameraManager.GetCamera(static_cast<int32_t>(id))->GetRebuild());
}

// Each of the position, size and angle setters alone changes the matrix it belongs to at the
// next read; a matrix set while a rebuild is pending is the one read back.
TEST_F(CameraBuiltins, PlacementSettersAloneReachTheMatricesAndSetMatricesStay)
{
    const struct
    {
        const char* setter;
        std::vector<double> values;
        const char* matrix;
    } cases[] = {
        {"camera_set_view_pos", {40, 30}, "camera_get_view_mat"},
        {"camera_set_view_size", {640, 480}, "camera_get_proj_mat"},
        {"camera_set_view_angle", {90}, "camera_get_view_mat"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setter);
        // A new camera for each case keeps one setter's change from showing up in the next case's
        // matrix.
        const double id = CallReal("camera_create_view", {0, 0, 320, 240});
        const std::vector<double> before = CallMatrix(c.matrix, id);
        // An empty result here would differ from any matrix read later and pass for a change made
        // by the setter.
        ASSERT_EQ(before.size(), 16u);
        std::vector<double> args{id};
        args.insert(args.end(), c.values.begin(), c.values.end());
        CallReal(c.setter, args);
        EXPECT_NE(CallMatrix(c.matrix, id), before);
    }
    const std::vector<double> view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    const double id = CallReal("camera_create_view", {0, 0, 320, 240});
    // Moving the camera leaves a rebuild pending. If camera_set_view_mat did not cancel it for the
    // view matrix, the next read would rebuild from (100, 100) and lose the matrix just set.
    CallReal("camera_set_view_pos", {id, 100, 100});
    Call("camera_set_view_mat", {Real(id), RowArray(view)});
    EXPECT_EQ(CallMatrix("camera_get_view_mat", id), view);
    CallReal("camera_set_view_size", {id, 50, 50});
    Call("camera_set_proj_mat", {Real(id), RowArray(Identity(3.0))});
    // The size change must not win over the matrix set after it; 3 was set and -3 is read because
    // of the y flip.
    EXPECT_EQ(CallMatrix("camera_get_proj_mat", id), Identity(-3.0));
}

TEST_F(CameraBuiltins, UnknownCamerasAndWrongCountsLeaveEverythingAlone)
{
    RuntimeErrorTrap trap;
    const double id = CallReal("camera_create_view", {0, 0, 320, 240});
    // Three ways to miss: a negative id, an id no camera has, and 1e12, which does not fit an
    // int32_t.
    for (double unknown : {-1.0, 999.0, 1e12})
    {
        EXPECT_EQ(CallReal("camera_get_view_width", {unknown}), -1.0);
        EXPECT_EQ(CallReal("camera_set_view_size", {unknown, 1, 1}), -1.0);
        EXPECT_EQ(CallReal("camera_destroy", {unknown}), -1.0);
        EXPECT_EQ(CallReal("camera_apply", {unknown}), -1.0);
        // Call is used instead of CallMatrix, which would turn the -1 into an empty vector and
        // hide it.
        ScriptValue matrix = Call("camera_get_view_mat", {Real(unknown)});
        EXPECT_EQ(matrix.real, -1.0);
        ScriptValue_Release(&matrix);
    }
    // An unknown camera is answered with -1 and no error report, unlike a wrong argument count
    // below.
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("camera_get_view_width", {id}), 320.0);

    const struct
    {
        const char* name;
        std::vector<double> args;
        const char* message;
    } cases[] = {
        {"camera_apply", {}, "camera_apply() - wrong number of arguments"},
        {"camera_set_view_size", {id, 1}, "camera_set_view_size() - wrong number of arguments"},
        {"camera_get_view_x", {id, 1}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_get_active", {1}, "camera_get_active() - wrong number of arguments"},
        {"camera_create", {1}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {0, 0, 320}, "camera_create_view() - must have at least 4 arguments"},
        {"view_set_xport", {0}, "view_set_xport() - wrong number of arguments"},
    };
    // Taken before the refused calls, to show afterwards that a camera_create or
    // camera_create_view with bad arguments did not enlarge the manager.
    const int32_t capacity = g_CameraManager.GetCapacity();
    for (const auto& c : cases)
    {
        // Moves the trap on before the call, so that the message checked belongs to this case and
        // not to the one before.
        trap.Next();
        const double result = CallReal(c.name, c.args);
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos)
            << c.name << ": " << trap.LastReport();
        // rfind with position 0 can match only at the start, so this is a prefix test. The view
        // built-in in the table has no -1 to check; that it wrote nothing is seen from view 0's
        // xport after the loop.
        if (std::string(c.name).rfind("camera_", 0) == 0)
        {
            EXPECT_EQ(result, -1.0) << c.name;
        }
    }
    EXPECT_EQ(CallReal("camera_get_view_width", {id}), 320.0);
    EXPECT_EQ(g_CameraManager.GetCapacity(), capacity);
    EXPECT_EQ(room.views[0].xport, 0);
}

TEST_F(CameraBuiltins, DefaultActiveApplyAndDestroy)
{
    // The fixture makes no default camera, so the test creates one before asking for it.
    Camera_CreateDefault();
    const double first = g_DefaultCameraID;
    EXPECT_EQ(CallReal("camera_get_default", {}), first);
    const double other = CallReal("camera_create_view", {100, 50, 200, 100});

    // An unknown id keeps the default; set_default writes no result.
    ScriptValue none = Call("camera_set_default", {Real(4242)});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
    EXPECT_EQ(CallReal("camera_get_default", {}), first);
    Call("camera_set_default", {Real(other)});
    EXPECT_EQ(CallReal("camera_get_default", {}), other);

    // Applying hands the camera's area to the device without making it active.
    EXPECT_EQ(CallReal("camera_get_active", {}), -1.0);
    // A failed camera_apply returns -1 as well, so the view area is what proves that this one took
    // effect.
    EXPECT_EQ(CallReal("camera_apply", {other}), -1.0);
    // The camera covers 100 to 300 across and 50 to 150 down. The tolerance of 1 accepts the exact
    // edges as well as edges widened by a pixel.
    EXPECT_NEAR(GR_GetViewArea().left, 99, 1);
    EXPECT_NEAR(GR_GetViewArea().top, 49, 1);
    EXPECT_NEAR(GR_GetViewArea().right, 300, 1);
    EXPECT_NEAR(GR_GetViewArea().bottom, 150, 1);
    EXPECT_EQ(CallReal("camera_get_active", {}), -1.0);

    // Destroying the active camera leaves none active; the id is gone.
    g_CameraManager.SetActive(static_cast<int32_t>(other));
    EXPECT_EQ(CallReal("camera_get_active", {}), other);
    EXPECT_EQ(CallReal("camera_destroy", {other}), -1.0);
    EXPECT_EQ(CallReal("camera_get_active", {}), -1.0);
    EXPECT_EQ(g_CameraManager.GetCamera(static_cast<int32_t>(other)), nullptr);
    // The destroyed camera was also the default. Nothing takes its place: the default reads -1 and
    // does not fall back to the first camera, which still exists, as the next check shows.
    EXPECT_EQ(CallReal("camera_get_default", {}), -1.0);
    EXPECT_EQ(CallReal("camera_get_view_x", {first}), 0.0);
}

TEST_F(CameraBuiltins, MatrixSettersTakeOneRowOf16AndReportAnythingElse)
{
    RuntimeErrorTrap trap;
    const double id = CallReal("camera_create", {});
    // The entries 0.5 to 15.5 are all different and none is zero, so a transposed, shifted or
    // dropped element changes the comparison. Halves are exact in float, which allows comparing
    // with EXPECT_EQ.
    std::vector<double> m(16);
    for (int i = 0; i < 16; ++i)
        m[static_cast<size_t>(i)] = i + 0.5;

    for (const char* name : {"camera_set_view_mat", "camera_set_proj_mat"})
    {
        const std::string n(name);
        const struct
        {
            // Each value is consumed by its one Call, which releases it. The table is built inside
            // the loop over the names so that the second setter gets arrays of its own.
            ScriptValue value;
            std::string message;
        } bad[] = {
            {Real(3), n + "() - array invalid (has it been created properly?)"},
            {RowArray(std::vector<double>(15, 1.0)), n + "() - must be 16 entries in array"},
            {RowArray(std::vector<double>(17, 1.0)), n + "() - must be 16 entries in array"},
        };
        for (const auto& b : bad)
        {
            trap.Next();
            EXPECT_EQ(Call(name, {Real(id), b.value}).real, -1.0);
            EXPECT_NE(trap.LastReport().find(b.message), std::string::npos) << trap.LastReport();
            // A bad matrix is to be reported as an ordinary error, not a fatal one, and the call
            // still returns -1.
            EXPECT_EQ(trap.LastReport().find("FATAL"), std::string::npos) << trap.LastReport();
        }
    }
    // None of the six refused calls may have touched the matrices, so both still read as those of
    // a new camera.
    EXPECT_EQ(CallMatrix("camera_get_view_mat", id), Identity(1.0));
    EXPECT_EQ(CallMatrix("camera_get_proj_mat", id), Identity(-1.0));

    // Leaves the reports of the refused calls behind, so that the check at the end speaks only for
    // the valid ones.
    trap.Next();
    Call("camera_set_view_mat", {Real(id), RowArray(m)});
    EXPECT_EQ(CallMatrix("camera_get_view_mat", id), m);
    Call("camera_set_proj_mat", {Real(id), RowArray(Identity(2.0))});
    EXPECT_EQ(CallMatrix("camera_get_proj_mat", id), Identity(-2.0));
    // The y flip negates the second column of any projection, not only a diagonal one.
    Call("camera_set_proj_mat", {Real(id), RowArray(m)});
    std::vector<double> flipped = m;
    // Column 1 of the row-major matrix is at indices 1, 5, 9 and 13, so 1.5, 5.5, 9.5 and 13.5 are
    // expected back negated.
    for (size_t row = 0; row < 4; ++row)
        flipped[row * 4 + 1] = -flipped[row * 4 + 1];
    EXPECT_EQ(CallMatrix("camera_get_proj_mat", id), flipped);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(CameraBuiltins, ViewFunctionsReadAndWriteTheRoomsViews)
{
    // Written straight into the room, so that the getters are tested without relying on the
    // setters.
    room.views[3].cameraId = 12;
    room.views[3].surfaceId = 4;
    room.views[3].wport = 800;
    EXPECT_EQ(CallReal("view_get_camera", {3}), 12.0);
    EXPECT_EQ(CallReal("view_get_surface_id", {3}), 4.0);
    EXPECT_EQ(CallReal("view_get_wport", {3}), 800.0);
    EXPECT_EQ(CallReal("view_get_visible", {3}), 0.0);

    // Indices outside 0..7 mean view 0.
    for (double index : {9.0, -1.0, 8.0})
    {
        // Reset on each pass, so that the true checked below comes from this index and not from an
        // earlier one.
        room.views[0].visible = false;
        CallReal("view_set_visible", {index, 1});
        EXPECT_TRUE(room.views[0].visible) << index;
    }
    // Reading follows the same rule as writing: index 100 means view 0, which the loop has just
    // made visible.
    EXPECT_EQ(CallReal("view_get_visible", {100}), 1.0);
    CallReal("view_set_visible", {0, 0.5}); // 0.5 rounds to 0
    EXPECT_FALSE(room.views[0].visible);
    room.views[0].visible = true;
    CallReal("view_set_visible", {0, -1}); // not above 0.5 either
    EXPECT_FALSE(room.views[0].visible);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves round to the even neighbour: 10.5 gives 10 but 11.5 gives 12, and -2.5 gives -2. NaN
    // and numbers outside the int32_t range, such as 1e10, are stored as 0.
    const struct
    {
        double in;
        int32_t stored;
    } rounding[] = {{10.5, 10}, {11.5, 12}, {-2.5, -2}, {7.4, 7}, {nan, 0}, {1e10, 0}, {-1e10, 0}};
    for (const auto& r : rounding)
    {
        ScriptValue none = Call("view_set_xport", {Real(5), Real(r.in)});
        // View setters leave the result undefined, whereas camera setters return -1.
        EXPECT_TRUE(none.Is(ValueKind::Undefined));
        EXPECT_EQ(room.views[5].xport, r.stored) << r.in;
    }
    const struct
    {
        const char* setter;
        // A pointer to member lets one loop check five setters, each against the field it should
        // write.
        int32_t CView::*field;
    } fields[] = {
        {"view_set_yport", &CView::yport},          {"view_set_wport", &CView::wport},
        {"view_set_hport", &CView::hport},          {"view_set_camera", &CView::cameraId},
        {"view_set_surface_id", &CView::surfaceId},
    };
    for (const auto& f : fields)
    {
        CallReal(f.setter, {7, 33.5});
        // 33.5 lies between 33 and 34 and goes to the even one, 34; cutting off the fraction would
        // give 33.
        EXPECT_EQ(room.views[7].*f.field, 34) << f.setter;
    }
    // A new port marks the sprite cull area stale, as every view change does.
    for (const char* setter : {"view_set_xport", "view_set_yport", "view_set_wport", "view_set_hport"})
    {
        // The cull area is brought up to date and asserted fresh before every setter, otherwise a
        // stale mark left by the previous one would pass for this one's.
        GR_UpdateCullRect();
        ASSERT_FALSE(GR_GetCullRect().stale);
        CallReal(setter, {2, 64});
        EXPECT_TRUE(GR_GetCullRect().stale) << setter;
    }
    EXPECT_EQ(CallReal("view_get_yport", {7}), 34.0);
    EXPECT_EQ(CallReal("view_get_hport", {7}), 34.0);
    // View 5 still holds the 0 stored by the last rounding row, -1e10.
    EXPECT_EQ(CallReal("view_get_xport", {5}), 0.0);

    // Without a room there is nothing to read or write.
    CurrentRoom = nullptr;
    ScriptValue none = Call("view_get_camera", {Real(0)});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
    // The result is not looked at; the call only has to return without a room to write to.
    CallReal("view_set_camera", {0, 5});
}

// A plain TEST and not a fixture one, because the fixture's SetUp would register the camera names
// itself and so decide the order being tested.
TEST(CameraBuiltinsInARun, TheCameraAndViewNamesComeFirstInTheTable)
{
    // The run registers the table in its own order into the empty table of a fresh process;
    // built-ins an earlier test of this process registered go first.
    Function_Clear();
    TempFolder folder;
    CapturedConsole console;
    std::vector<std::string> names;
    EXPECT_EQ(TestRunner_RunGame(folder, "CameraNames",
                                 [&]
                                 {
                                     // Names are copied into strings inside the callback, so they
                                     // do not depend on the table after the run. The second bound
                                     // guards against a shorter table, which the size check below
                                     // then turns into a failure.
                                     for (int32_t i = 0; i < 48 && i < BuiltinFunctionCount; ++i)
                                         names.emplace_back(BuiltinFunctions[i].name);
                                 }),
              0);
    ASSERT_EQ(names.size(), 48u);
    // The 33 camera names take indices 0 to 32 and the 14 view names 33 to 46, so checking the
    // ends of both runs and the name after them fixes where each block lies.
    EXPECT_EQ(names[0], "camera_create");
    EXPECT_EQ(names[1], "camera_create_view");
    EXPECT_EQ(names[32], "camera_get_view_target");
    EXPECT_EQ(names[33], "view_get_camera");
    EXPECT_EQ(names[46], "view_set_surface_id");
    EXPECT_EQ(names[47], "move_random"); // the first name of the first group
}
} // namespace

namespace
{
// The id of the camera the first one made after a game's load takes.
int32_t CameraIdFirstMadeAfterALoad()
{
    JS_RegisterCompilerBuiltins();
    Function_Camera_Register();
    TestBytecode probe(".code main\n    ret.v\n");
    return probe.loaded ? g_CameraManager.CreateCamera()->GetID() : -1;
}

// A camera setter's value is a script object whose valueOf destroys the camera: nothing is set.
// Before, the setter wrote into the destroyed camera.
TEST_F(CameraBuiltins, ACameraDestroyedByAConvertedValueIsLeftAlone)
{
    // The object stands first in some rows and second in others, so that a camera lost during
    // either conversion is covered.
    const struct
    {
        const char* call;
        std::vector<std::string> args; // after the camera; OBJ is the object
    } cases[] = {
        {"camera_set_update_script", {"OBJ"}},    {"camera_set_begin_script", {"OBJ"}},
        {"camera_set_end_script", {"OBJ"}},       {"camera_set_view_pos", {"OBJ", "0"}},
        {"camera_set_view_size", {"0", "OBJ"}},   {"camera_set_view_speed", {"OBJ", "0"}},
        {"camera_set_view_border", {"0", "OBJ"}}, {"camera_set_view_angle", {"OBJ"}},
        {"camera_set_view_target", {"OBJ"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        std::vector<std::string> args = {"CAM"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The convert script destroys camera CAM, drops that call's result and returns 1 as the
        // converted number. The main code passes the object to the setter, so the camera
        // disappears while the setter is reading its values.
        std::string source = ".code convert\n.script convert\n    push.d CAM\n    conv.d.v\n"
                             "    call.i camera_destroy 1\n    popz.v\n    push.d 1\n    conv.d.v\n"
                             "    ret.v\n.code main\n";
        source += CallLinesWithObject(c.call, args) + "    ret.v\n";
        const int32_t camera = CameraIdFirstMadeAfterALoad();
        ASSERT_GE(camera, 0);
        JS_RegisterCompilerBuiltins();
        Function_Camera_Register();
        // CAM is replaced once the whole source is put together, so the script and the setter call
        // name the same camera.
        TestBytecode bc(ReplaceAll(source, "CAM", std::to_string(camera)));
        ASSERT_TRUE(bc.loaded) << bc.error;
        // If the new camera had another id, the script would destroy nothing and the case would
        // prove nothing, so the test stops here.
        ASSERT_EQ(g_CameraManager.CreateCamera()->GetID(), camera);
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        // A null camera shows both that the conversion ran and that the setter did not bring the
        // camera back.
        EXPECT_EQ(g_CameraManager.GetCamera(camera), nullptr);
        TestErrors_Forget();
    }
}

// camera_create_view's x or angle is a script object whose valueOf destroys the camera id the
// new camera takes: the arguments are converted before the camera is made, which then has them.
// Before, the camera was made first and filled in after the conversion had destroyed it.
TEST_F(CameraBuiltins, CreateViewConvertsItsArgumentsBeforeMakingTheCamera)
{
    // The object is x among four arguments, then the angle among eight. In both cases x must read
    // 1: in the first that is what the script returns, in the second it is the literal.
    const std::vector<std::vector<std::string>> cases = {{"OBJ", "2", "30", "40"},
                                                         {"1", "2", "30", "40", "OBJ", "-1", "5", "6"}};
    for (const auto& args : cases)
    {
        SCOPED_TRACE(args.size());
        const int32_t camera = CameraIdFirstMadeAfterALoad();
        ASSERT_GE(camera, 0);
        // The script names an id that no camera has yet when the arguments are converted.
        // Destroying it then does nothing, whereas a camera made before the conversion would be
        // lost.
        std::string source = ".code convert\n.script convert\n    push.d " + std::to_string(camera) +
                             "\n    conv.d.v\n    call.i camera_destroy 1\n    popz.v\n    push.d 1\n"
                             "    conv.d.v\n    ret.v\n.code main\n";
        source += CallLinesWithObject("camera_create_view", args) + "    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_Camera_Register();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue r = bc.Run("main");
        // Getting the predicted id proves that the script aimed at the very camera that was
        // created.
        EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == camera) << r.real;
        ScriptValue_Release(&r);
        // Reading x and width back shows that the camera survived and was filled with the
        // converted arguments.
        EXPECT_EQ(CallReal("camera_get_view_x", {double(camera)}), 1.0);
        EXPECT_EQ(CallReal("camera_get_view_width", {double(camera)}), 30.0);
        TestErrors_Forget();
    }
}
} // namespace
