// Graphics_Support: turning game colours and alphas into the 32-bit vertex colours of the vertex batch.
#include "Files/Graphics/Graphics_Support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Files/Buffer/Buffer_Record.h"
#include "Files/Code/Code_GC.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Script/Script_Main.h"

int32_t Colour_AlphaToByte(float alpha)
{
    // Written so that a not-a-number fails both range tests and ends at 0 rather than reaching
    // an undefined conversion.
    if (alpha > 1.0f) alpha = 1.0f;
    if (!(alpha >= 0.0f)) alpha = 0.0f;
    return static_cast<int32_t>(alpha * 255.0f);
}

// The casts to unsigned come before the shift, so an alpha of 128 or more fills the sign bit
// without signed overflow. Whatever the colour holds above its low 24 bits is masked off: colour
// 0x0000FF with alpha byte 127 gives 0x7F0000FF. The alpha byte is not clamped here, so it has to
// arrive in 0..255.
uint32_t Colour_WithAlpha(int32_t colour, int32_t alphaByte)
{
    return (static_cast<uint32_t>(alphaByte) << 24) | (static_cast<uint32_t>(colour) & 0xFFFFFFu);
}

// --- Cameras -----------------------------------------------------------------------------------

CCameraManager g_CameraManager;
// -1 stands for no default camera; ScanFor answers null for it, which leaves view camera 0 empty.
int32_t g_DefaultCameraID = -1;

namespace
{
constexpr float kTwoPi = 6.2831855f;

// Exactly zero; a not-a-number counts as non-zero.
bool IsZero(float v) { return v == 0.0f; }

// Emits the elements in storage order with no header, so ReadMatrix has to walk the same array in
// the same order.
void WriteMatrix(BufferRecordWriter& w, const Matrix4& m)
{
    for (float v : m.m)
        w.Float(v);
}

void ReadMatrix(BufferRecordReader& r, Matrix4& m)
{
    for (float& v : m.m)
        v = r.Float();
}
} // namespace

// The instance a camera follows: an instance id from 100000 (live only), otherwise the first
// live instance of that object, the walk ending at an empty entry.
CInstance* Camera_FollowedInstance(int32_t target)
{
    // Instance ids and object indices share one number range, split at 100000: 100005 names a
    // single instance, 12 names object 12. A dead instance gives null, so the camera stays put.
    if (target >= 100000)
    {
        CInstance* instance = Instance_FindByID(target);
        return instance && instance->IsLive() ? instance : nullptr;
    }
    CObjectPN* object = Object_FindByIndex(target);
    if (!object) return nullptr;
    for (auto* node = object->instances.first; node; node = node->next)
    {
        if (!node->item) break;
        if (node->item->IsLive()) return node->item;
    }
    return nullptr;
}

// One axis of the follow rule: the new view position for view start x, size w, border b and
// the instance position ix, then clamped to the room size and limited by the speed.
float Camera_FollowAxis(float x, float w, float b, float ix, bool haveRoom, float roomSize, float speed)
{
    float n;
    // The two borders meet or overlap, so no free zone is left and the instance is centred.
    // Otherwise the view moves just enough to put the instance back on the border. With x 0, w
    // 640, b 200 and ix 500, the right test 700 > 640 holds and n becomes 60.
    if (2.0f * b >= w)
        n = ix - w / 2.0f;
    else if (x > ix - b)
        n = ix - b;
    else if (ix + b > x + w)
        n = ix + b - w;
    else
        n = x;
    if (haveRoom)
    {
        // The far edge is checked last and therefore wins when the room is smaller than the view:
        // room 500 and view 640 give n = -140, not 0.
        n = std::max(0.0f, n);
        if (n + w > roomSize) n = roomSize - w;
    }
    // A negative speed means no limit, and 0 holds the view still. The limit follows the room
    // clamp, so a view that starts outside the room moves back in steps instead of jumping: a
    // target of 60 from x 0 with speed 5 gives 5.
    if (speed >= 0.0f)
    {
        if (x > n && x - n > speed) n = x - speed;
        if (n > x && n - x > speed) n = x + speed;
    }
    return n;
}

// The six matrices start as a consistent set, since the identity is its own inverse and product.
// Element (2,3) of the projection is 0, so Rebuild treats a fresh camera as orthographic.
CCamera::CCamera()
{
    Matrix_SetIdentity(projMat);
    Matrix_SetIdentity(viewMat);
    Matrix_SetIdentity(viewProjMat);
    Matrix_SetIdentity(invProjMat);
    Matrix_SetIdentity(invViewMat);
    Matrix_SetIdentity(invViewProjMat);
}

void CCamera::Update()
{
    // An update script takes the place of the built-in follow rule; the target is ignored while
    // one is set.
    if (updateScript != -1)
    {
        // The script may destroy this camera (camera_destroy): it is looked up again by its
        // id, and nothing more is done when it is gone.
        const int32_t cameraId = id;
        RunScript(updateScript);
        CCamera* camera = g_CameraManager.GetCamera(cameraId);
        if (camera && camera->rebuild) camera->Rebuild();
        return;
    }
    // Follow ends in Rebuild, which clears the flag, so the next line has work left just when
    // there is no target or no live instance to follow.
    if (target >= 0) Follow();
    if (rebuild) Rebuild();
}

void CCamera::Follow()
{
    CInstance* instance = Camera_FollowedInstance(target);
    if (!instance) return;
    if (instance->instFlags & INSTANCE_FLAG_BBOX_DIRTY) Compute_BoundingBox(instance, true);
    // Whole positions keep the view from shifting with sub-pixel movement: 10.2 and 10.7 both
    // count as 10.
    const float ix = std::floor(instance->x), iy = std::floor(instance->y);
    const CRoom* room = CurrentRoom;
    const bool haveRoom = room != nullptr;
    viewX = Camera_FollowAxis(viewX, viewWidth, borderX, ix, haveRoom, haveRoom ? static_cast<float>(room->width) : 0.0f,
                       speedX);
    viewY = Camera_FollowAxis(viewY, viewHeight, borderY, iy, haveRoom,
                       haveRoom ? static_cast<float>(room->height) : 0.0f, speedY);
    Rebuild();
}

// Element (2,3) of the current projection tells the two kinds apart: non-zero means w depends on
// depth, which is perspective. The kind survives a rebuild, but matrices set by hand are replaced
// by ones derived from the view rectangle and angle.
void CCamera::Rebuild()
{
    const float cx = viewX + viewWidth / 2.0f, cy = viewY + viewHeight / 2.0f;
    if (!IsZero(projMat(2, 3)))
        BuildPerspective(cx, cy);
    else
        BuildOrtho(cx, cy);
}

void CCamera::BuildOrtho(float cx, float cy)
{
    // The view is turned by tilting the camera's up vector about z; angle 0 gives (0, 1, 0).
    const float a = -angle * kMatrix_DegToRad;
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, Vector3{cx, cy, -16000.0f}, Vector3{cx, cy, 0.0f},
                       Vector3{Matrix_Sin(a), Matrix_Cos(a), 0.0f});
    // With the eye at z -16000 and a depth range of 0 to 32000, things from z -16000 to 16000 are
    // in view.
    Matrix_BuildOrtho(projection, viewWidth, viewHeight, 0.0f, 32000.0f);
    // Each setter recomputes the products, so after this call the new view is briefly paired with
    // the old projection. The second setter brings everything into step.
    SetViewMat(view);
    SetProjMat(projection);
    rebuild = false;
}

void CCamera::BuildPerspective(float cx, float cy)
{
    const float a = -angle * kMatrix_DegToRad;
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, Vector3{cx, cy, -viewWidth}, Vector3{cx, cy, 0.0f},
                       Vector3{Matrix_Sin(a), Matrix_Cos(a), 0.0f});
    // The near plane at distance 1 is 1 wide, and the eye stands viewWidth away from z 0, so that
    // plane shows exactly the view rectangle. For 640 by 480 the near plane is 1 by 0.75, which
    // grows to 640 by 480 at distance 640. The negative height flips y.
    Matrix_BuildPerspective(projection, 1.0f, -(viewHeight / viewWidth), 1.0f, 32000.0f);
    SetViewMat(view);
    SetProjMat(projection);
    rebuild = false;
}

// Has to run after each change of viewMat or projMat, as both setters do; otherwise the combined
// matrices and is2D go stale.
void CCamera::Recompute()
{
    Matrix_Multiply(viewProjMat, viewMat, projMat);
    invViewProjMat = viewProjMat;
    Matrix_Invert(invViewProjMat); // a singular product stays as it is
    // 2D means that depth does not mix with x or y and the projection has no cross terms. Rotation
    // about z sits in view elements that are not tested, so a turned camera still counts as 2D.
    is2D = IsZero(projMat(2, 3)) && IsZero(projMat(1, 0)) && IsZero(projMat(2, 0)) && IsZero(projMat(0, 1)) &&
           IsZero(projMat(2, 1)) && IsZero(projMat(0, 2)) && IsZero(projMat(1, 2)) && IsZero(viewMat(0, 2)) &&
           IsZero(viewMat(1, 2));
}

// The rebuild flag is left alone: if it is set, the next Update or Apply can replace this matrix
// with a derived one.
void CCamera::SetViewMat(const Matrix4& m)
{
    viewMat = m;
    invViewMat = m;
    Matrix_Invert(invViewMat);
    Recompute();
}

void CCamera::SetProjMat(const Matrix4& m)
{
    projMat = m;
    invProjMat = m;
    Matrix_Invert(invProjMat);
    Recompute();
}

void CCamera::Apply()
{
    if (rebuild) Rebuild();
    float x, y, w, h, degrees;
    if (!IsZero(projMat(2, 3)))
    {
        // A perspective view has no single rectangle in the room, so the whole room is reported as
        // the view area, or 1 by 1 when there is no room.
        const CRoom* room = CurrentRoom;
        x = y = degrees = 0.0f;
        w = room ? static_cast<float>(room->width) : 1.0f;
        h = room ? static_cast<float>(room->height) : 1.0f;
    }
    else
    {
        const Matrix4& m = invViewProjMat;
        // Clip space runs from -1 to 1, so the length of a row of the inverse is half the view's
        // extent in the room. A 640 wide view gives a row length of 320 and w = 640, and the
        // length stays the same when the view is turned.
        const float row0 = std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2));
        const float row1 = std::sqrt(m(1, 0) * m(1, 0) + m(1, 1) * m(1, 1) + m(1, 2) * m(1, 2));
        w = 2.0f * row0;
        h = 2.0f * row1;
        // Row 3 of the inverse view matrix holds the eye position, which is the view's centre;
        // half the size is taken off to reach the corner.
        x = invViewMat(3, 0) - w / 2.0f;
        y = invViewMat(3, 1) - h / 2.0f;
        // The clamp keeps a rounding result such as 1.0000001 from turning acos into a
        // not-a-number. acos covers just the half turn from 0 to 180 degrees, so the sign of m(1,
        // 0) picks the other half: a result of 90 with a negative sign becomes 270.
        float a = std::acos(std::clamp(m(1, 1) / row1, -1.0f, 1.0f));
        if (m(1, 0) / row1 < 0.0f) a = kTwoPi - a;
        degrees = a / kTwoPi * 360.0f;
    }
    GR_SetViewArea(x, y, w, h, degrees);
    // Room y grows downwards on screen: the projection is handed over with y flipped.
    Matrix4 flip, projection;
    Matrix_SetIdentity(flip);
    flip(1, 1) = -1.0f;
    // The flip goes into a local copy. projMat and its inverses stay unflipped, and those are what
    // CameraMatrix hands out.
    Matrix_Multiply(projection, projMat, flip);
    GR_SetMatrices(nullptr, viewMat.m, projection.m);
    GR_InvalidateCullRect();
}

void CCamera::RunScript(int32_t script)
{
    if (script == -1) return;
    // Games with the generational collector run camera scripts on the global instance, as
    // they do layer scripts; the others on the camera-script instance, when there is one.
    std::unique_ptr<CInstance> global;
    CInstance* self = nullptr;
    if (GC_Enabled)
    {
        global.reset(Script_NewGlobalStandIn());
        self = global.get();
    }
    else
        self = g_CameraManager.GetScriptInstance();
    // With no instance to act as self, the script is skipped without an error.
    if (!self) return;
    const int32_t savedObject = CurrentEventObject;
    // While the script runs, the current event object carries the camera's id; the old value is
    // put back so that an event in progress continues unchanged. No member is used after the call,
    // because the script may have destroyed this camera.
    CurrentEventObject = id;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    Script_Perform(script, self, self, 0, &result, nullptr);
    ScriptValue_Release(&result);
    CurrentEventObject = savedObject;
}

void CCamera::RunBeginScript() { RunScript(beginScript); }
void CCamera::RunEndScript() { RunScript(endScript); }

// Takes over the matrices, view rectangle and angle. The id, follow settings, scripts and flags of
// this camera stay its own.
void CCamera::CopyFrom(const CCamera& other)
{
    projMat = other.projMat;
    viewMat = other.viewMat;
    viewProjMat = other.viewProjMat;
    invProjMat = other.invProjMat;
    invViewMat = other.invViewMat;
    invViewProjMat = other.invViewProjMat;
    viewX = other.viewX;
    viewY = other.viewY;
    viewWidth = other.viewWidth;
    viewHeight = other.viewHeight;
    angle = other.angle;
}

// The record has no tags, so the order of fields is the format: the id, six matrices, nine floats,
// then six integers. A change here needs the same change in Read. roomCopy and keep are not
// stored.
bool CCamera::Write(IBuffer* buffer) const
{
    if (!buffer) return false;
    BufferRecordWriter w(buffer);
    w.Int(id);
    WriteMatrix(w, projMat);
    WriteMatrix(w, viewMat);
    WriteMatrix(w, viewProjMat);
    WriteMatrix(w, invProjMat);
    WriteMatrix(w, invViewMat);
    WriteMatrix(w, invViewProjMat);
    for (float v : {viewX, viewY, viewWidth, viewHeight, speedX, speedY, borderX, borderY, angle})
        w.Float(v);
    w.Int(target);
    w.Int(beginScript);
    w.Int(endScript);
    w.Int(updateScript);
    w.Int(is2D ? 1 : 0);
    w.Int(rebuild ? 1 : 0);
    return w.Ok();
}

// Fields are overwritten as they are read, so a failure leaves the camera partly filled. The
// manager therefore reads into new cameras and discards them on failure.
bool CCamera::Read(IBuffer* buffer)
{
    if (!buffer) return false;
    BufferRecordReader r(buffer);
    id = r.Int();
    ReadMatrix(r, projMat);
    ReadMatrix(r, viewMat);
    ReadMatrix(r, viewProjMat);
    ReadMatrix(r, invProjMat);
    ReadMatrix(r, invViewMat);
    ReadMatrix(r, invViewProjMat);
    for (float* v : {&viewX, &viewY, &viewWidth, &viewHeight, &speedX, &speedY, &borderX, &borderY, &angle})
        *v = r.Float();
    target = r.Int();
    beginScript = r.Int();
    endScript = r.Int();
    updateScript = r.Int();
    is2D = r.Int() != 0;
    rebuild = r.Int() != 0;
    return r.Ok();
}

// --- The manager ---------------------------------------------------------------------------------

CCameraManager::~CCameraManager()
{
    // The cameras array owns the cameras; viewCameras and active merely point into it and are not
    // deleted.
    for (CCamera*& camera : cameras)
    {
        delete camera;
        camera = nullptr;
    }
}

int32_t CCameraManager::FindFreeSlot()
{
    const int32_t count = GetCapacity();
    // Slots below firstFreeIndex are passed over even when empty, which keeps the range used up to
    // load time apart from cameras made later.
    for (int32_t i = std::max(firstFreeIndex, 0); i < count; ++i)
        if (!cameras[static_cast<size_t>(i)]) return i;
    // None free: the array doubles and the first new slot is used.
    cameras.resize(static_cast<size_t>(count) * 2 + (count == 0 ? 1 : 0), nullptr);
    // The old size is the index of the first new slot: 4 slots grow to 8 and 4 is returned. An
    // empty array grows to 1 and 0 is returned.
    return count;
}

CCamera* CCameraManager::CreateCamera()
{
    const int32_t slot = FindFreeSlot();
    auto* camera = new CCamera();
    camera->id = slot;
    cameras[static_cast<size_t>(slot)] = camera;
    // Besides speeding up the next lookup, this leaves the index of the newest camera for
    // Cameras_FinishLoad.
    cachedIndex = slot;
    return camera;
}

CCamera* CCameraManager::CreateFromViewDef(const CView& view)
{
    CCamera* camera = CreateCamera();
    camera->viewX = view.xview;
    camera->viewY = view.yview;
    camera->viewWidth = view.wview;
    camera->viewHeight = view.hview;
    camera->speedX = static_cast<float>(view.hspeed);
    camera->speedY = static_cast<float>(view.vspeed);
    camera->borderX = static_cast<float>(view.hborder);
    camera->borderY = static_cast<float>(view.vborder);
    camera->angle = 0.0f;
    camera->target = view.object;
    // The matrices are built from the centre of the view rectangle, so the fields above must be
    // filled first.
    camera->BuildOrtho(camera->viewX + camera->viewWidth / 2.0f, camera->viewY + camera->viewHeight / 2.0f);
    return camera;
}

CCamera* CCameraManager::CopyCamera(int32_t cameraId)
{
    const CCamera* source = GetCamera(cameraId);
    if (!source) return nullptr;
    // Creating the copy may grow the array, but that moves just the pointers, so source stays
    // valid.
    CCamera* camera = CreateCamera();
    camera->viewX = source->viewX;
    camera->viewY = source->viewY;
    camera->viewWidth = source->viewWidth;
    camera->viewHeight = source->viewHeight;
    camera->speedX = source->speedX;
    camera->speedY = source->speedY;
    camera->borderX = source->borderX;
    camera->borderY = source->borderY;
    camera->angle = source->angle;
    camera->target = source->target;
    camera->beginScript = source->beginScript;
    camera->endScript = source->endScript;
    camera->updateScript = source->updateScript;
    // Going through the setters rebuilds the inverses, the product and is2D for the copy.
    camera->SetViewMat(source->viewMat);
    camera->SetProjMat(source->projMat);
    // Marks the copy for deletion by EndRoom unless keep is set.
    camera->roomCopy = true;
    camera->keep = source->keep;
    return camera;
}

// A plain search that leaves cachedIndex untouched, unlike GetCamera.
CCamera* CCameraManager::ScanFor(int32_t cameraId) const
{
    if (cameraId == -1) return nullptr;
    for (CCamera* camera : cameras)
        if (camera && camera->id == cameraId) return camera;
    return nullptr;
}

CCamera* CCameraManager::GetCamera(int32_t cameraId)
{
    // Looks in the cached slot, then the view cameras, then all slots; just the last search moves
    // the cache. The shortcuts hold because DropReferences clears them before a camera is deleted.
    if (CCamera* cached = GetSlot(cachedIndex); cached && cached->id == cameraId) return cached;
    for (CCamera* camera : viewCameras)
        if (camera && camera->id == cameraId) return camera;
    if (cameraId == -1) return nullptr;
    for (size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i] && cameras[i]->id == cameraId)
        {
            cachedIndex = static_cast<int32_t>(i);
            return cameras[i];
        }
    return nullptr;
}

CCamera* CCameraManager::SetActive(int32_t cameraId)
{
    // An unknown id makes the active camera null rather than keeping the previous one.
    active = GetCamera(cameraId);
    return active;
}

// Takes ownership of the camera: a bad index deletes it, so the caller must not use it after
// false. An index of -1 picks a free slot, and a camera already in the slot is deleted and
// replaced.
bool CCameraManager::Insert(CCamera* camera, int32_t index)
{
    if (!camera) return false;
    if (index < -1 || index >= CAMERA_MAX_STORED_SLOTS)
    {
        delete camera;
        return false;
    }
    if (index == -1) index = FindFreeSlot();
    const int32_t count = GetCapacity();
    if (index >= count)
    {
        // Doubling is used when it reaches the index, otherwise 16 spare places are added: with 4
        // slots, index 5 grows to 8 and index 20 grows to 36.
        int32_t grown = count * 2;
        if (grown <= index) grown = index + 16;
        cameras.resize(static_cast<size_t>(grown), nullptr);
    }
    if (CCamera* old = cameras[static_cast<size_t>(index)])
    {
        DropReferences(old);
        delete old;
    }
    camera->id = index;
    cameras[static_cast<size_t>(index)] = camera;
    return true;
}

// Forgets the camera everywhere without deleting it, so callers run this first and delete
// afterwards. The cache test reads the slot's content and therefore comes before the slots are
// emptied.
void CCameraManager::DropReferences(const CCamera* camera)
{
    if (active == camera) active = nullptr;
    if (GetSlot(cachedIndex) == camera) cachedIndex = -1;
    for (CCamera*& slot : viewCameras)
        if (slot == camera) slot = nullptr;
    for (CCamera*& slot : cameras)
        if (slot == camera) slot = nullptr;
}

void CCameraManager::Remove(int32_t cameraId)
{
    CCamera* camera = GetCamera(cameraId);
    if (!camera) return;
    DropReferences(camera);
    delete camera;
}

void CCameraManager::BeginRoom()
{
    if (!scriptInstance)
    {
        // An instance with no object: the self and other of camera scripts.
        scriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
        ScriptHostInstances[SCRIPT_HOST_CAMERA] = scriptInstance;
    }
    // Emptied first so that no camera of the previous room stays when there is no current room.
    for (CCamera*& slot : viewCameras)
        slot = nullptr;
    // Entry 0 is the default camera and room view i sits at i + 1, so the array needs one entry
    // more than the room has views.
    viewCameras[0] = ScanFor(g_DefaultCameraID);
    if (const CRoom* room = CurrentRoom)
        for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
            viewCameras[i + 1] = ScanFor(room->views[i].cameraId);
}

void CCameraManager::EndRoom()
{
    // The shared entry is cleared before the instance is deleted, so that it does not point at
    // freed memory.
    ScriptHostInstances[SCRIPT_HOST_CAMERA] = nullptr;
    delete scriptInstance;
    scriptInstance = nullptr;
    // Slots below firstFreeIndex, filled during loading, are not examined. From there on, room
    // copies without keep are deleted.
    for (size_t i = static_cast<size_t>(std::max(firstFreeIndex, 0)); i < cameras.size(); ++i)
    {
        CCamera* camera = cameras[i];
        if (!camera || !camera->roomCopy || camera->keep) continue;
        DropReferences(camera);
        delete camera;
    }
    // Kept cameras lose their view entry too; BeginRoom finds them again by id.
    for (CCamera*& slot : viewCameras)
        slot = nullptr;
}

// Empties the slots but keeps their number, firstFreeIndex and the script instance.
void CCameraManager::FreeAll()
{
    for (CCamera*& camera : cameras)
    {
        delete camera;
        camera = nullptr;
    }
    for (CCamera*& slot : viewCameras)
        slot = nullptr;
    active = nullptr;
    cachedIndex = -1;
}

void CCameraManager::Clear()
{
    FreeAll();
    // A room's end deletes the camera-script instance; one still held here belongs to a room
    // that was released without ending (a relaunch), and goes with the cameras.
    if (ScriptHostInstances[SCRIPT_HOST_CAMERA] == scriptInstance) ScriptHostInstances[SCRIPT_HOST_CAMERA] = nullptr;
    delete scriptInstance;
    scriptInstance = nullptr;
}

// Stores the slot count, then a 1 or 0 for each slot, with the camera's record after each 1.
// Camera, gap, camera becomes 3, 1, record, 0, 1, record.
bool CCameraManager::Write(IBuffer* buffer) const
{
    if (!buffer) return false;
    BufferRecordWriter w(buffer);
    w.Int(GetCapacity());
    bool ok = true;
    for (const CCamera* camera : cameras)
    {
        w.Int(camera ? 1 : 0);
        // Write stands before ok in the test, so later cameras are still written after one has
        // failed.
        if (camera) ok = camera->Write(buffer) && ok;
    }
    return w.Ok() && ok;
}

bool CCameraManager::Read(IBuffer* buffer)
{
    if (!buffer) return false;
    // Everything is read and checked before any camera changes: a stored form that is cut
    // short or names impossible slots leaves the cameras as they are.
    BufferRecordReader r(buffer);
    const int32_t count = r.Count(4);
    if (!r.Ok() || count > CAMERA_MAX_STORED_SLOTS) return false;
    std::vector<CCamera*> read;
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i)
    {
        BufferRecordReader slot(buffer);
        const int32_t present = slot.Int();
        if (!slot.Ok())
        {
            ok = false;
            break;
        }
        if (present == 0) continue;
        auto* camera = new CCamera();
        // Listed before its data is read, so the clean-up below also frees a camera that fails
        // halfway.
        read.push_back(camera);
        // A camera id outside the stored slots cannot be one of them.
        ok = buffer->BytesLeft() >= CAMERA_RECORD_BYTES && camera->Read(buffer) && camera->id >= 0 &&
             camera->id < count;
    }
    if (!ok)
    {
        for (CCamera* camera : read)
            delete camera;
        return false;
    }
    FreeAll();
    // Insert takes over each camera. The ids were checked against count, so the slot range cannot
    // be refused; if two records share an id, the later one replaces and deletes the earlier.
    for (CCamera* camera : read)
        Insert(camera, camera->id);
    return true;
}

void Camera_CreateDefault()
{
    g_DefaultCameraID = g_CameraManager.CreateCamera()->id;
}

void Cameras_FinishLoad()
{
    // If loading made cameras 0 to 2, the cached index is 2 and the search starts there; slot 2 is
    // taken, so the default camera gets 3. With no cameras, -1 becomes 0.
    g_CameraManager.firstFreeIndex = std::max(g_CameraManager.cachedIndex, 0);
    Camera_CreateDefault();
}

namespace
{
// The matrices of a camera for the view events and the pointer, rebuilt first when stale.
bool CameraMatrix(int32_t cameraId, float out[16], bool inverse)
{
    // An unknown id returns false and leaves out unwritten.
    CCamera* camera = g_CameraManager.GetCamera(cameraId);
    if (!camera) return false;
    if (camera->rebuild) camera->Rebuild();
    std::memcpy(out, inverse ? camera->invViewProjMat.m : camera->viewProjMat.m, sizeof(float) * 16);
    return true;
}

void CamerasBeginRoom(CRoom*) { g_CameraManager.BeginRoom(); }

void CamerasEndRoom(CRoom* room)
{
    // The persistent flag is passed to the room's cameras before EndRoom, which reads keep to
    // decide what to delete.
    if (room)
        for (const CView& view : room->views)
            if (view.cameraId != -1)
                if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->keep = room->persistent;
    g_CameraManager.EndRoom();
}
} // namespace

void Cameras_InstallHooks()
{
    RoomHooks.camerasBeginRoom = CamerasBeginRoom;
    RoomHooks.camerasEndRoom = CamerasEndRoom;
    // Room events and the pointer get their matrices by camera id through these hooks, so they
    // hold no camera pointers that could go stale.
    RoomEvents.cameraInverseViewProjection = [](int32_t id, float m[16]) { return CameraMatrix(id, m, true); };
    PointerCameras.viewProjection = [](int32_t id, float m[16]) { return CameraMatrix(id, m, false); };
    PointerCameras.inverseViewProjection = [](int32_t id, float m[16]) { return CameraMatrix(id, m, true); };
}

void CCameraManager::EndGame()
{
    // The room copies belong to rooms that no longer exist, kept ones included.
    for (CCamera* camera : cameras)
        if (camera && camera->roomCopy) camera->keep = false;
    // Clearing keep first lets the ordinary room end delete these copies as well.
    EndRoom();
    active = nullptr;
}

void CCameraManager::Reset()
{
    Clear();
    // One empty slot remains, so the first camera created afterwards gets id 0.
    cameras.assign(1, nullptr);
    firstFreeIndex = 0;
}

void Cameras_EndGame() { g_CameraManager.EndGame(); }

void Cameras_Reset()
{
    g_CameraManager.Reset();
    // The default camera was deleted by the reset, so its id must not match a new camera that
    // takes the same slot.
    g_DefaultCameraID = -1;
}
