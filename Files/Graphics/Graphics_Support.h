// Graphics_Support: turning game colours and alphas into the 32-bit vertex colours of the vertex
// batch; cameras and their manager (the matrices the room's views draw through).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics_API/Graphics_Matrix.h"

class CInstance;
class CRoom;
class IBuffer;
struct CView;

// The alpha clamped to at most 1, then to at least 0, times 255, truncated: 1.5 gives 255, 0.5
// gives 127. Not-a-number gives 0.
int32_t Colour_AlphaToByte(float alpha);

// alpha byte << 24 OR the colour's low 24 bits: the vertex colour word (red in the low byte,
// alpha in the top byte). Only the low 8 bits of the alpha byte survive the shift.
uint32_t Colour_WithAlpha(int32_t colour, int32_t alphaByte);

// --- Cameras -----------------------------------------------------------------------------------

// A camera: view and projection matrices with their product and inverses, the rectangle they
// were built from, follow settings and three optional scripts. Made and owned by the camera
// manager only. Matrices are row-vector matrices ([row][column], translation in row 3).
class CCamera
{
  public:
    CCamera();

    // The per-frame update: the update script when there is one, else following the target;
    // then a rebuild when the rebuild flag is still set.
    void Update();
    // Rebuilds when flagged, records the view area for culling and hands view and projection
    // (the latter with y flipped so that room y grows downwards) to the device.
    void Apply();
    // Rebuilds the matrices around the rectangle's centre: perspective when the projection's
    // [2][3] is non-zero, orthographic otherwise.
    void Rebuild();
    void BuildOrtho(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // Store the matrix and recompute the derived matrices and the 2D flag.
    void SetViewMat(const Matrix4& m);
    void SetProjMat(const Matrix4& m);
    // True while the projection has no perspective or skew terms and the view no z-coupling:
    // drawing can treat the camera as a flat 2D camera (view culling applies).
    bool Is2D() const { return is2D; }
    void RunBeginScript();
    void RunEndScript();
    // Copies the six matrices and x, y, width, height and angle.
    void CopyFrom(const CCamera& other);

    int32_t GetID() const { return id; }
    float GetX() const { return viewX; }
    float GetY() const { return viewY; }
    float GetWidth() const { return viewWidth; }
    float GetHeight() const { return viewHeight; }
    float GetAngle() const { return angle; }
    bool GetRebuild() const { return rebuild; }
    // The setters do not set the rebuild flag.
    void SetX(float v) { viewX = v; }
    void SetY(float v) { viewY = v; }
    void SetWidth(float v) { viewWidth = v; }
    void SetHeight(float v) { viewHeight = v; }
    void SetAngle(float v) { angle = v; }
    const Matrix4& GetProjMat() const { return projMat; }
    const Matrix4& GetViewMat() const { return viewMat; }
    const Matrix4& GetViewProjMat() const { return viewProjMat; }
    const Matrix4& GetInvViewProjMat() const { return invViewProjMat; }

    // The stored form of saved games: the record below the slot word. Write reports whether
    // the buffer took every value; Read whether the buffer held the whole record.
    bool Write(IBuffer* buffer) const;
    bool Read(IBuffer* buffer);

    Matrix4 projMat;        // identity at creation
    Matrix4 viewMat;        // identity at creation
    Matrix4 viewProjMat;    // view x projection
    Matrix4 invProjMat;     // identity at creation
    Matrix4 invViewMat;     // identity at creation
    Matrix4 invViewProjMat; // inverse of view x projection
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float speedX = 0.0f, speedY = 0.0f; // negative: unlimited
    float borderX = 0.0f, borderY = 0.0f;
    float angle = 0.0f; // degrees
    int32_t target = -1; // object index, or instance id from 100000; -1 none
    int32_t id = -1;
    int32_t beginScript = -1, endScript = -1, updateScript = -1;
    bool is2D = true;
    bool rebuild = false;  // the rectangle or angle changed: rebuild before use
    bool roomCopy = false; // the live room's copy of a room-definition camera
    bool keep = false;     // that copy belongs to a persistent room and survives its end

  private:
    void RunScript(int32_t script);
    void Follow();
    void Recompute();
};

// Bytes of one stored camera record (after its slot word).
constexpr int32_t CAMERA_RECORD_BYTES = 4 + 6 * 16 * 4 + 9 * 4 + 6 * 4;
// Read refuses a stored slot count above this many slots (and any that the buffer cannot hold).
constexpr int32_t CAMERA_MAX_STORED_SLOTS = 1 << 20;
// Slots of the view camera table: the default camera, then views 0..7 of the current room.
constexpr int32_t CAMERA_VIEW_TABLE_SLOTS = 9;

// Owns every camera, numbered by its slot in the camera array.
class CCameraManager
{
  public:
    CCameraManager() : cameras(1, nullptr) {}
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    CCamera* CreateCamera();
    // A camera for a stored view: its rectangle, speeds, borders and object, built
    // orthographically around the centre.
    CCamera* CreateFromViewDef(const CView& view);
    // A room copy of camera id (null when unknown).
    CCamera* CopyCamera(int32_t cameraId);
    // By id: the cached slot, the view camera table, then a scan (which caches). Null for -1
    // or an unknown id.
    CCamera* GetCamera(int32_t cameraId);
    CCamera* GetActiveCamera() const { return active; }
    CCamera* SetActive(int32_t cameraId);
    // Takes ownership. Index -1 takes the first free slot; otherwise the camera replaces any
    // camera at index and gets id index. Index below -1: refused (false; the camera is freed).
    bool Insert(CCamera* camera, int32_t index);
    void Remove(int32_t cameraId);
    void BeginRoom();
    void EndRoom();
    // Frees every camera; active, view table and cached index cleared.
    void Clear();
    // The stored form of saved games. Read replaces every camera only when the whole stored
    // form is sound; otherwise nothing changes and it returns false.
    bool Write(IBuffer* buffer) const;
    bool Read(IBuffer* buffer);
    // Game end: every room copy freed, the camera-script instance deleted, no active camera
    // and an empty view table; cameras the game made itself live on.
    void EndGame();
    // Back to the start state: no cameras, one slot, search from slot 0.
    void Reset();

    int32_t GetCapacity() const { return static_cast<int32_t>(cameras.size()); }
    CCamera* GetSlot(int32_t index) const
    {
        return index >= 0 && index < GetCapacity() ? cameras[static_cast<size_t>(index)] : nullptr;
    }
    CCamera* GetViewTableCamera(int32_t slot) const
    {
        return slot >= 0 && slot < CAMERA_VIEW_TABLE_SLOTS ? viewCameras[slot] : nullptr;
    }
    CInstance* GetScriptInstance() const { return scriptInstance; }

    // Set once the game data's rooms are loaded: cameras made later get ids from here on.
    int32_t firstFreeIndex = 0;
    int32_t cachedIndex = -1;

  private:
    void FreeAll();
    int32_t FindFreeSlot();
    CCamera* ScanFor(int32_t cameraId) const;
    void DropReferences(const CCamera* camera);

    CCamera* active = nullptr;
    CInstance* scriptInstance = nullptr;
    std::vector<CCamera*> cameras; // indexed by id; null slots are free
    CCamera* viewCameras[CAMERA_VIEW_TABLE_SLOTS] = {};
};

extern CCameraManager g_CameraManager;
// The default camera's id (-1 before game load makes it).
extern int32_t g_DefaultCameraID;

// The following rule that cameras and the views of rooms without cameras share. The followed
// instance: an instance id from 100000 (live only), otherwise the first live instance of that
// object; null when none.
CInstance* Camera_FollowedInstance(int32_t target);
// One axis: the new view start for view start x, size w, border b and the instance position
// ix, kept inside the room (when there is one) and limited by the speed (negative: none).
float Camera_FollowAxis(float x, float w, float b, float ix, bool haveRoom, float roomSize, float speed);

// Creates a camera and makes its id the default camera id.
void Camera_CreateDefault();
// The end of loading game data: later cameras get ids above the rooms' cameras, and the
// default camera is made.
void Cameras_FinishLoad();
// Installs the camera services that rooms, view events and the pointer use.
void Cameras_InstallHooks();
// Game end and restart: CCameraManager::EndGame.
void Cameras_EndGame();
// Back to the start state of the process (no cameras, default id -1, one slot).
void Cameras_Reset();
