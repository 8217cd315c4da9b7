// Function_Camera: the camera and view built-ins.
#include "Files/Function/Function_Camera.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Room/Room_Class.h"
#include "Files/Support/Support_Error.h"

// Gives every built-in here the same signature under the name F_ plus the script name. Parameters
// a body does not use are cast to void in it.
#define CAMERA_BUILTIN(name)                                                                                 \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

namespace
{
// The built-ins call this twice on success, first with -1 and then with the answer. Whatever the
// result held is released before it is overwritten.
void SetResultReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The common start of the camera built-ins: the result is -1, the count must match and the
// first argument must name a camera. Null when the built-in has nothing more to do.
CCamera* CameraArg(ScriptValue* result, const char* name, int expected, int argc, ScriptValue* args)
{
    // Setting -1 before the checks means that a wrong count and an unknown id both leave -1, and
    // that a setter which succeeds returns -1 as well.
    SetResultReal(result, -1.0);
    if (!Function_ArgCountIs(name, expected, argc)) return nullptr;
    // The pointer is good only until another script can run. A caller that converts more arguments
    // has to look the camera up again by its id.
    return g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
}

// Cameras store floats, so a script's double loses precision here: 16777217 arrives as 16777216.
float RealArg(ScriptValue* args, int n)
{
    return static_cast<float>(Arg_GetReal(args, n));
}

// The result becomes a new array of one row holding the matrix's 16 entries, row by row.
void MatrixResult(ScriptValue* result, const Matrix4& m)
{
    // The array builder takes doubles, so the float entries are widened first. Entry i of the
    // array is m.m[i], the same order in which MatrixArg reads them back.
    double entries[16];
    for (int32_t i = 0; i < 16; ++i) entries[i] = static_cast<double>(m.m[i]);
    Value_MakeRealArray(result, 16, entries);
}

// Reads the 16 reals of the array argument's first row. False, with a runtime error reported
// (without aborting), when the argument is not an array or the row does not hold 16 entries.
bool MatrixArg(const char* name, const ScriptValue* arg, Matrix4& out)
{
    // The argument is not converted. A value of another kind and an array value without storage
    // both end up null and get the same report.
    const ValueArray* array = arg->Is(ValueKind::Array) ? arg->arr : nullptr;
    if (!array)
    {
        Error_ReportAction((std::string(name) + "() - array invalid (has it been created properly?)").c_str(),
                           false);
        return false;
    }
    // The order of the tests matters: the row count and the row pointer are checked before rows[0]
    // is touched. Rows of 15 or 17 entries are refused, while rows after the first are ignored.
    if (array->rowCount < 1 || !array->rows || array->rows[0].length != 16 || !array->rows[0].values)
    {
        Error_ReportAction((std::string(name) + "() - must be 16 entries in array").c_str(), false);
        return false;
    }
    // out is written only after every check has passed, so a refused argument leaves the caller's
    // matrix as it was.
    for (int32_t i = 0; i < 16; ++i)
        out.m[i] = static_cast<float>(ScriptValue::ToReal(&array->rows[0].values[i]));
    return true;
}

// camera_set_view_mat and camera_set_proj_mat: the matrix argument checked first, then any
// pending rebuild, then the new matrix.
void SetMatrix(ScriptValue* result, const char* name, int argc, ScriptValue* args, bool projection)
{
    CCamera* camera = CameraArg(result, name, 2, argc, args);
    if (!camera) return;
    Matrix4 m;
    // A bad matrix ends the call before the camera is touched, so a pending rebuild stays pending.
    if (!MatrixArg(name, &args[1], m)) return;
    // A rebuild left pending would run at the next matrix read, after the given matrix had been
    // stored. For example, camera_set_view_pos raises the flag, and a following
    // camera_set_view_mat has to settle it before storing its own matrix.
    if (camera->GetRebuild()) camera->Rebuild();
    if (projection)
        camera->SetProjMat(m);
    else
        camera->SetViewMat(m);
}

// The view record at the first argument's index (outside 0..7: view 0) of the running room;
// null without a room or with the wrong argument count.
CView* ViewArg(const char* name, int expected, int argc, ScriptValue* args)
{
    // Unlike CameraArg this does not touch the result, so a view getter that gets null here leaves
    // the result as it came in.
    if (!Function_ArgCountIs(name, expected, argc)) return nullptr;
    CRoom* room = CurrentRoom;
    if (!room) return nullptr;
    int32_t index = Arg_GetInt32(args, 0);
    // Getters and setters share this fallback: with 8 slots, a setter called with index 8 or -1
    // changes view 0.
    if (index < 0 || index >= ROOM_VIEW_SLOTS) index = 0;
    // The pointer leads into the room's own array, so a setter changes the running room directly.
    // The four port setters call GR_InvalidateCullRect after writing through it; the setters of
    // the camera, the visibility and the surface id do not.
    return &room->views[index];
}
} // namespace

// ---- Cameras -----------------------------------------------------------------------------------

CAMERA_BUILTIN(camera_create)
{
    (void)self, (void)other, (void)args;
    SetResultReal(result, -1.0);
    // The count is tested here and not through Function_ArgCountIs, because this built-in gives
    // its own message. The result is already -1 at this point.
    if (argc != 0)
    {
        Error_Report("camera_create() - doesn't take any arguments", false);
        return;
    }
    SetResultReal(result, g_CameraManager.CreateCamera()->GetID());
}

CAMERA_BUILTIN(camera_create_view)
{
    (void)self, (void)other;
    SetResultReal(result, -1.0);
    // Only the lower limit is checked. Arguments 0 to 3 are read without further tests, while each
    // later one is tested against argc by itself.
    if (argc < 4)
    {
        Error_Report("camera_create_view() - must have at least 4 arguments", false);
        return;
    }
    // Every argument is converted before the camera is made: a script object's valueOf run by a
    // conversion could otherwise destroy the new camera while it is being filled in.
    const float x = RealArg(args, 0), y = RealArg(args, 1), width = RealArg(args, 2),
                height = RealArg(args, 3);
    // Each optional argument falls back alone. A call with 7 arguments gives the angle, the target
    // and speedX, while speedY stays -1 and both borders stay 0.
    const float angle = argc > 4 ? RealArg(args, 4) : 0.0f;
    const int32_t target = argc > 5 ? Arg_GetInt32(args, 5) : -1;
    const float speedX = argc > 6 ? RealArg(args, 6) : -1.0f, speedY = argc > 7 ? RealArg(args, 7) : -1.0f;
    const float borderX = argc > 8 ? RealArg(args, 8) : 0.0f, borderY = argc > 9 ? RealArg(args, 9) : 0.0f;
    // No script can run from here to the end, so the pointer stays good while the fields are
    // filled in.
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->viewX = x;
    camera->viewY = y;
    camera->viewWidth = width;
    camera->viewHeight = height;
    camera->angle = angle;
    camera->target = target;
    camera->speedX = speedX;
    camera->speedY = speedY;
    camera->borderX = borderX;
    camera->borderY = borderY;
    // Writing the fields does not raise the rebuild flag, so the rebuild is run directly, once the
    // whole rectangle and the angle are in place.
    camera->Rebuild();
    SetResultReal(result, camera->GetID());
}

CAMERA_BUILTIN(camera_destroy)
{
    (void)self, (void)other;
    // The camera is removed by its id and the pointer is not used afterwards. The result stays -1
    // even when a camera was destroyed.
    if (CCamera* camera = CameraArg(result, "camera_destroy", 1, argc, args))
        g_CameraManager.Remove(camera->GetID());
}

CAMERA_BUILTIN(camera_apply)
{
    (void)self, (void)other;
    if (CCamera* camera = CameraArg(result, "camera_apply", 1, argc, args)) camera->Apply();
}

CAMERA_BUILTIN(camera_get_active)
{
    (void)self, (void)other, (void)args;
    SetResultReal(result, -1.0);
    if (!Function_ArgCountIs("camera_get_active", 0, argc)) return;
    // Without an active camera the result keeps its -1.
    if (const CCamera* camera = g_CameraManager.GetActiveCamera()) SetResultReal(result, camera->GetID());
}

CAMERA_BUILTIN(camera_get_default)
{
    (void)self, (void)other, (void)args;
    SetResultReal(result, -1.0);
    if (!Function_ArgCountIs("camera_get_default", 0, argc)) return;
    // The stored id is looked up before it is returned, so a default camera that has since been
    // destroyed reads as -1 and not as a stale id.
    if (g_CameraManager.GetCamera(g_DefaultCameraID)) SetResultReal(result, g_DefaultCameraID);
}

// No count check and no result; without an argument there is nothing to read.
CAMERA_BUILTIN(camera_set_default)
{
    (void)result, (void)self, (void)other;
    if (argc < 1) return;
    // An id that names no camera leaves the previous default in place, without changing the
    // result.
    if (const CCamera* camera = g_CameraManager.GetCamera(Arg_GetInt32(args, 0)))
        g_DefaultCameraID = camera->GetID();
}

CAMERA_BUILTIN(camera_set_view_mat)
{
    (void)self, (void)other;
    SetMatrix(result, "camera_set_view_mat", argc, args, false);
}

CAMERA_BUILTIN(camera_set_proj_mat)
{
    (void)self, (void)other;
    SetMatrix(result, "camera_set_proj_mat", argc, args, true);
}

// Setters of one or two fields from the arguments after the camera id. The values are
// converted after the camera's check and the camera is found again by its id: a script
// object's valueOf run by a conversion may have destroyed it, and then nothing is set.
namespace
{
// The general template has no body: only the int32_t and float forms below exist, so a CAMERA_SET1
// with another type would not link. Scripts and targets are read as integers, and positions,
// sizes, speeds, borders and angles as floats.
template <class T> T CameraValue(ScriptValue* args, int n);
template <> int32_t CameraValue<int32_t>(ScriptValue* args, int n)
{
    return Arg_GetInt32(args, n);
}
template <> float CameraValue<float>(ScriptValue* args, int n)
{
    return RealArg(args, n);
}
} // namespace

// count includes the camera id, so argument n lands in v[n - 1]: with a count of 3, arguments 1
// and 2 fill v[0] and v[1]. v has two slots, which limits count to 3. The statement may use the
// names camera and v from this body, and runs only when the second lookup still finds the camera.
#define CAMERA_SET1(name, count, T, statement)                                                               \
    CAMERA_BUILTIN(name)                                                                                     \
    {                                                                                                        \
        (void)self, (void)other;                                                                             \
        const CCamera* checked = CameraArg(result, #name, count, argc, args);                                \
        if (!checked) return;                                                                                \
        const int32_t id = checked->GetID();                                                                 \
        T v[2] = {};                                                                                         \
        for (int n = 1; n < (count); ++n)                                                                    \
            v[n - 1] = CameraValue<T>(args, n);                                                              \
        CCamera* camera = g_CameraManager.GetCamera(id);                                                     \
        if (!camera) return;                                                                                 \
        statement;                                                                                           \
    }

// Position, size and angle raise the rebuild flag so that the matrices are made again before they
// are next read; scripts, speeds, borders and the target leave it alone. Assignments joined by
// commas need their outer parentheses, or the preprocessor would split them into extra macro
// arguments.
CAMERA_SET1(camera_set_update_script, 2, int32_t, camera->updateScript = v[0])
CAMERA_SET1(camera_set_begin_script, 2, int32_t, camera->beginScript = v[0])
CAMERA_SET1(camera_set_end_script, 2, int32_t, camera->endScript = v[0])
CAMERA_SET1(camera_set_view_pos, 3, float,
            (camera->viewX = v[0], camera->viewY = v[1], camera->rebuild = true))
CAMERA_SET1(camera_set_view_size, 3, float,
            (camera->viewWidth = v[0], camera->viewHeight = v[1], camera->rebuild = true))
CAMERA_SET1(camera_set_view_speed, 3, float, (camera->speedX = v[0], camera->speedY = v[1]))
CAMERA_SET1(camera_set_view_border, 3, float, (camera->borderX = v[0], camera->borderY = v[1]))
CAMERA_SET1(camera_set_view_angle, 2, float, (camera->angle = v[0], camera->rebuild = true))
CAMERA_SET1(camera_set_view_target, 2, int32_t, camera->target = v[0])

CAMERA_BUILTIN(camera_get_view_mat)
{
    (void)self, (void)other;
    CCamera* camera = CameraArg(result, "camera_get_view_mat", 1, argc, args);
    if (!camera) return;
    // Without this, a read straight after camera_set_view_pos would return the matrix of the old
    // position.
    if (camera->GetRebuild()) camera->Rebuild();
    // The array replaces the -1 that CameraArg put into the result.
    MatrixResult(result, camera->GetViewMat());
}

// The projection as the device gets it: with y flipped so that room y grows downwards.
CAMERA_BUILTIN(camera_get_proj_mat)
{
    (void)self, (void)other;
    CCamera* camera = CameraArg(result, "camera_get_proj_mat", 1, argc, args);
    if (!camera) return;
    // Settles field changes first, as in the view matrix getter.
    if (camera->GetRebuild()) camera->Rebuild();
    // flip is the identity with -1 at (1, 1). The product goes into a separate matrix, so the
    // camera's own projection stays unflipped. An identity projection therefore reads back with -1
    // at (1, 1) and 1 in the other diagonal places.
    Matrix4 flip;
    Matrix_SetIdentity(flip);
    flip(1, 1) = -1.0f;
    Matrix4 m;
    Matrix_Multiply(m, camera->GetProjMat(), flip);
    MatrixResult(result, m);
}

// Getters of one field, as a real.
#define CAMERA_GET(name, field)                                                                              \
    CAMERA_BUILTIN(name)                                                                                     \
    {                                                                                                        \
        (void)self, (void)other;                                                                             \
        if (const CCamera* camera = CameraArg(result, #name, 1, argc, args))                                 \
            SetResultReal(result, static_cast<double>(camera->field));                                       \
    }

// These read the plain fields, so a pending rebuild makes no difference to them. Floats are
// widened to double without rounding back: an angle set to 0.1 reads as about 0.1000000015.
CAMERA_GET(camera_get_update_script, updateScript)
CAMERA_GET(camera_get_begin_script, beginScript)
CAMERA_GET(camera_get_end_script, endScript)
CAMERA_GET(camera_get_view_x, viewX)
CAMERA_GET(camera_get_view_y, viewY)
CAMERA_GET(camera_get_view_width, viewWidth)
CAMERA_GET(camera_get_view_height, viewHeight)
CAMERA_GET(camera_get_view_speed_x, speedX)
CAMERA_GET(camera_get_view_speed_y, speedY)
CAMERA_GET(camera_get_view_border_x, borderX)
CAMERA_GET(camera_get_view_border_y, borderY)
CAMERA_GET(camera_get_view_angle, angle)
CAMERA_GET(camera_get_view_target, target)

// ---- Views -------------------------------------------------------------------------------------

#define VIEW_GET(name, value)                                                                                \
    CAMERA_BUILTIN(name)                                                                                     \
    {                                                                                                        \
        (void)self, (void)other;                                                                             \
        if (const CView* view = ViewArg(#name, 1, argc, args))                                               \
            SetResultReal(result, static_cast<double>(value));                                               \
    }
// Setters round arg 1 to the nearest integer; `after` runs once the field is written.
#define VIEW_SET(name, statement, after)                                                                     \
    CAMERA_BUILTIN(name)                                                                                     \
    {                                                                                                        \
        (void)result, (void)self, (void)other;                                                               \
        CView* view = ViewArg(#name, 2, argc, args);                                                         \
        if (!view) return;                                                                                   \
        const int32_t value = CView::IntField(Arg_GetReal(args, 1));                                         \
        statement;                                                                                           \
        after;                                                                                               \
    }

VIEW_GET(view_get_camera, view->cameraId)
VIEW_GET(view_get_visible, view->visible ? 1 : 0)
VIEW_GET(view_get_xport, view->xport)
VIEW_GET(view_get_yport, view->yport)
VIEW_GET(view_get_wport, view->wport)
VIEW_GET(view_get_hport, view->hport)
VIEW_GET(view_get_surface_id, view->surfaceId)
VIEW_SET(view_set_camera, view->cameraId = value, (void)0)
VIEW_SET(view_set_visible, view->visible = value >= 1, (void)0)
VIEW_SET(view_set_xport, view->xport = value, GR_InvalidateCullRect())
VIEW_SET(view_set_yport, view->yport = value, GR_InvalidateCullRect())
VIEW_SET(view_set_wport, view->wport = value, GR_InvalidateCullRect())
VIEW_SET(view_set_hport, view->hport = value, GR_InvalidateCullRect())
VIEW_SET(view_set_surface_id, view->surfaceId = value, (void)0)

void Function_Camera_Register()
{
#define ROW BUILTIN_ROW
    // The number beside each name is its argument count, and the order of the rows is the order of
    // registration. A new name therefore has to go where it does not shift the indices that others
    // rely on.
    static const BuiltinRow rows[] = {
        ROW(camera_create, 0),
        ROW(camera_create_view, 4), // takes 4 to 10; it checks for at least 4 itself
        ROW(camera_destroy, 1),
        ROW(camera_apply, 1),
        ROW(camera_get_active, 0),
        ROW(camera_get_default, 0),
        ROW(camera_set_default, 1),
        ROW(camera_set_view_mat, 2),
        ROW(camera_set_proj_mat, 2),
        ROW(camera_set_update_script, 2),
        ROW(camera_set_begin_script, 2),
        ROW(camera_set_end_script, 2),
        ROW(camera_set_view_pos, 3),
        ROW(camera_set_view_size, 3),
        ROW(camera_set_view_speed, 3),
        ROW(camera_set_view_border, 3),
        ROW(camera_set_view_angle, 2),
        ROW(camera_set_view_target, 2),
        ROW(camera_get_view_mat, 1),
        ROW(camera_get_proj_mat, 1),
        ROW(camera_get_update_script, 1),
        ROW(camera_get_begin_script, 1),
        ROW(camera_get_end_script, 1),
        ROW(camera_get_view_x, 1),
        ROW(camera_get_view_y, 1),
        ROW(camera_get_view_width, 1),
        ROW(camera_get_view_height, 1),
        ROW(camera_get_view_speed_x, 1),
        ROW(camera_get_view_speed_y, 1),
        ROW(camera_get_view_border_x, 1),
        ROW(camera_get_view_border_y, 1),
        ROW(camera_get_view_angle, 1),
        ROW(camera_get_view_target, 1),
        ROW(view_get_camera, 1),
        ROW(view_get_visible, 1),
        ROW(view_get_xport, 1),
        ROW(view_get_yport, 1),
        ROW(view_get_wport, 1),
        ROW(view_get_hport, 1),
        ROW(view_get_surface_id, 1),
        ROW(view_set_camera, 2),
        ROW(view_set_visible, 2),
        ROW(view_set_xport, 2),
        ROW(view_set_yport, 2),
        ROW(view_set_wport, 2),
        ROW(view_set_hport, 2),
        ROW(view_set_surface_id, 2),
    };
#undef ROW
    // Stops the build when a row is added or lost without this total being changed too: 33 camera
    // names and 14 view names make 47.
    static_assert(sizeof rows / sizeof rows[0] == 47);
    Function_AddRows(rows);
}
