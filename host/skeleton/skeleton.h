// skeleton: a small skeletal-animation runtime (atlas text, JSON skeleton data, posing,
// animation tracks with mixing, bounding polygons and triangle clipping).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skel
{

// An angle in degrees brought within half a turn of zero: the shorter way round.
inline float WrapLocalDegrees(float degrees) { return degrees - std::ceil(degrees / 360.0f - 0.5f) * 360.0f; }

struct Color
{
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    void Set(float red, float green, float blue, float alpha) { r = red, g = green, b = blue, a = alpha; }
    void Clamp();
};

// ---- Atlas ---------------------------------------------------------------------------------

struct AtlasPage
{
    std::string name;
    int32_t width = 0, height = 0;
    int32_t texture = -1; // the renderer's texture id; -1 for none
};

struct AtlasRegion
{
    std::string name;
    int32_t page = 0; // index into the atlas's pages
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    float offsetX = 0.0f, offsetY = 0.0f;
    bool rotate = false;
    int32_t index = -1;
    float u = 0.0f, v = 0.0f, u2 = 0.0f, v2 = 0.0f;
};

// Called for every page once its header is read: sets the page's texture and, when the text
// gave no size, its width and height.
using PageTextureHook = std::function<void(AtlasPage& page, const std::string& path)>;
using PageDisposeHook = std::function<void(AtlasPage& page)>;

class Atlas
{
  public:
    // Reads an atlas text; null (with the reason in *error) when it is malformed or a region
    // lies outside its page.
    static std::unique_ptr<Atlas> Read(const char* text, size_t length, const std::string& directory,
                                       const PageTextureHook& createTexture, std::string* error);
    Atlas() = default;
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Built by hand (attachments made at run time): one page, then its regions.
    int32_t AddPage(const std::string& name, int32_t width, int32_t height, int32_t texture);
    AtlasRegion* AddRegion(const AtlasRegion& region);

    const AtlasRegion* FindRegion(const std::string& name) const;
    void SetDisposeHook(PageDisposeHook hook) { disposeTexture = std::move(hook); }

    std::vector<AtlasPage> pages;
    std::vector<std::unique_ptr<AtlasRegion>> regions;

  private:
    PageDisposeHook disposeTexture;
};

// ---- Setup data ----------------------------------------------------------------------------

enum class BlendMode : int32_t
{
    Normal = 0,
    Additive = 1,
    Multiply = 2,
    Screen = 3
};

struct BoneData
{
    int32_t index = 0;
    std::string name;
    int32_t parent = -1; // always an earlier bone, so the tree has no cycle
    float length = 0.0f, x = 0.0f, y = 0.0f, rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
};

// Constraints: each acts, in its order among all constraints, on the world transforms of its
// bones after their parents are posed.
struct IkConstraintData
{
    std::string name;
    int32_t order = 0;
    std::vector<int32_t> bones; // one or two (parent, then child)
    int32_t target = -1;        // bone
    int32_t bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
    float mix = 1.0f, softness = 0.0f;
};

struct TransformConstraintData
{
    std::string name;
    int32_t order = 0;
    std::vector<int32_t> bones;
    int32_t target = -1; // bone
    float rotateMix = 1.0f, translateMix = 1.0f, scaleMix = 1.0f, shearMix = 1.0f;
    float offsetRotation = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
    float offsetScaleX = 0.0f, offsetScaleY = 0.0f, offsetShearY = 0.0f;
    bool relative = false, local = false;
};

struct PathConstraintData
{
    enum class Position : uint8_t
    {
        Fixed,
        Percent
    };
    enum class Spacing : uint8_t
    {
        Length,
        Fixed,
        Percent
    };
    enum class Rotate : uint8_t
    {
        Tangent,
        Chain,
        ChainScale
    };
    std::string name;
    int32_t order = 0;
    std::vector<int32_t> bones;
    int32_t target = -1; // slot showing the path
    Position positionMode = Position::Percent;
    Spacing spacingMode = Spacing::Length;
    Rotate rotateMode = Rotate::Tangent;
    float offsetRotation = 0.0f, position = 0.0f, spacing = 0.0f, rotateMix = 1.0f, translateMix = 1.0f;
};

struct SlotData
{
    int32_t index = 0;
    std::string name;
    int32_t bone = 0;
    Color color;
    bool hasDark = false;
    Color dark{0.0f, 0.0f, 0.0f, 1.0f};
    std::string attachmentName; // empty: none
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData
{
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

enum class AttachmentKind
{
    Region,
    BoundingBox,
    Mesh,
    Clipping,
    Path,
    Point
};

class Slot;

struct Attachment
{
    explicit Attachment(AttachmentKind k, std::string n) : kind(k), name(std::move(n)) {}
    virtual ~Attachment() = default;
    AttachmentKind kind;
    std::string name;
};

struct RegionAttachment : Attachment
{
    explicit RegionAttachment(std::string n) : Attachment(AttachmentKind::Region, std::move(n)) {}
    std::string path;
    float x = 0.0f, y = 0.0f, scaleX = 1.0f, scaleY = 1.0f, rotation = 0.0f, width = 0.0f, height = 0.0f;
    Color color;
    const AtlasRegion* region = nullptr;
    const AtlasPage* page = nullptr;
    float offset[8] = {};
    float uvs[8] = {};

    // Takes the region's texture coordinates and page.
    void SetRegion(const AtlasRegion* r, const AtlasPage* p);
    // Recomputes the four corners from position, scale, rotation, size and region.
    void UpdateOffset();
    // The corners bottom-left, top-left, top-right, bottom-right through the bone.
    void ComputeWorldVertices(const struct Bone& bone, float out[8]) const;
};

// Vertices either plain (x, y pairs in the slot's bone) or weighted (for each vertex: a bone
// count, then per bone its index, x, y and weight).
struct VertexAttachment : Attachment
{
    using Attachment::Attachment;
    std::vector<int32_t> bones; // weighted form; empty when plain
    std::vector<float> vertices;
    int32_t worldVerticesLength = 0; // 2 * vertex count
    // The attachment whose deform keys this one takes: itself, or a linked mesh's parent.
    const VertexAttachment* deformAttachment = this;

    // Through the slot's deformed vertices when the slot holds keys for this attachment.
    void ComputeWorldVertices(const Slot& slot, float* out) const;
    // The number of floats a deform key holds: 2 per vertex, or 2 per vertex-bone pair.
    size_t DeformLength() const { return bones.empty() ? vertices.size() : vertices.size() / 3 * 2; }
};

struct MeshAttachment : VertexAttachment
{
    explicit MeshAttachment(std::string n) : VertexAttachment(AttachmentKind::Mesh, std::move(n)) {}
    std::string path;
    Color color;
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
    float width = 0.0f, height = 0.0f;
    const AtlasRegion* region = nullptr;
    const AtlasPage* page = nullptr;
    void UpdateUVs();
};

// A curve through the slot's bone(s): for each bezier segment its control points, as
// (in handle, point, out handle) triples; `lengths` holds each segment's end distance.
struct PathAttachment : VertexAttachment
{
    explicit PathAttachment(std::string n) : VertexAttachment(AttachmentKind::Path, std::move(n)) {}
    bool closed = false, constantSpeed = true;
    std::vector<float> lengths;
};

// A position and direction on the slot's bone.
struct PointAttachment : Attachment
{
    explicit PointAttachment(std::string n) : Attachment(AttachmentKind::Point, std::move(n)) {}
    float x = 0.0f, y = 0.0f, rotation = 0.0f;
    void ComputeWorldPosition(const struct Bone& bone, float* worldX, float* worldY) const;
    float ComputeWorldRotation(const struct Bone& bone) const;
};

struct BoundingBoxAttachment : VertexAttachment
{
    explicit BoundingBoxAttachment(std::string n) : VertexAttachment(AttachmentKind::BoundingBox, std::move(n)) {}
};

struct ClippingAttachment : VertexAttachment
{
    explicit ClippingAttachment(std::string n) : VertexAttachment(AttachmentKind::Clipping, std::move(n)) {}
    int32_t endSlot = -1;
};

class Skin
{
  public:
    explicit Skin(std::string n) : name(std::move(n)) {}
    void Add(int32_t slot, const std::string& name, std::unique_ptr<Attachment> attachment);
    Attachment* Get(int32_t slot, const std::string& name) const;
    std::string name;
    struct Entry
    {
        int32_t slot;
        std::string name; // the key in the skin, which may differ from the attachment's path
        std::unique_ptr<Attachment> attachment;
    };
    std::vector<Entry> entries;
};

// One keyed value curve: linear, stepped or a cubic bezier between two keys.
struct Curve
{
    enum Kind : uint8_t
    {
        Linear,
        Stepped,
        Bezier
    } kind = Linear;
    float cx1 = 0.0f, cy1 = 0.0f, cx2 = 1.0f, cy2 = 1.0f;
    float Apply(float percent) const;
};

struct Timeline
{
    enum Kind : uint8_t
    {
        Rotate,
        Translate,
        Scale,
        Shear,
        Color,
        TwoColor,
        Attachment,
        DrawOrder,
        Event,
        IkConstraint,        // per key mix, softness, bend direction, compress, stretch
        TransformConstraint, // per key rotate, translate, scale and shear mixes
        PathPosition,
        PathSpacing,
        PathMix, // per key rotate and translate mixes
        Deform
    } kind;
    int32_t target = -1; // bone or slot index
    std::vector<float> times;
    // Per key, `stride` values (rotate 1, translate/scale/shear 2, colour 4, two colours 7).
    int32_t stride = 0;
    std::vector<float> values;
    std::vector<struct Curve> curves;
    std::vector<std::string> names;             // attachment keys ("" clears)
    std::vector<std::vector<int32_t>> orders;   // draw order keys (empty: setup order)
    std::vector<int32_t> events;                // event keys: index into `keyEvents`
    struct KeyEvent
    {
        int32_t data;
        int32_t intValue;
        float floatValue;
        std::string stringValue;
        bool hasString;
    };
    std::vector<KeyEvent> keyEvents;
    // Deform keys: the attachment (in the slot `target`) and per key its full vertex values
    // (positions for plain vertices, offsets for weighted ones).
    const VertexAttachment* deformAttachment = nullptr;
    std::vector<std::vector<float>> deforms;
};

struct Animation
{
    std::string name;
    float duration = 0.0f;
    std::vector<Timeline> timelines;
};

class SkeletonData
{
  public:
    // Reads skeleton JSON text; null (with the reason in *error) when it is not JSON, lacks what
    // it needs or names bones, slots, regions or indices that are not there.
    static std::unique_ptr<SkeletonData> ReadJson(const char* text, size_t length, const Atlas* atlas,
                                                  std::string* error);

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    const Skin* FindSkin(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
    int32_t FindEvent(const std::string& name) const;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// ---- Posed skeleton ------------------------------------------------------------------------

struct Bone
{
    BoneData* data = nullptr; // the setup data, shared by every skeleton of the data
    Bone* parent = nullptr;
    class Skeleton* skeleton = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // The local values the world transform was last made from; recomputed from the world
    // transform when a constraint changed it directly (appliedValid false).
    float ax = 0, ay = 0, appliedRotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    bool appliedValid = true;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    void SetToSetupPose();
    void UpdateWorldTransform();
    void UpdateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                  float shearY);
    // The applied values from the world transform and the parent's.
    void UpdateAppliedTransform();
    // The parent's world transform; for the root, the skeleton's placement.
    void ParentTransform(float* pa, float* pb, float* pc, float* pd, float* px, float* py) const;
    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
};

struct IkConstraint
{
    const IkConstraintData* data = nullptr;
    int32_t bendDirection = 1;
    bool compress = false, stretch = false;
    float mix = 1.0f, softness = 0.0f;
    void SetToSetupPose();
};

struct TransformConstraint
{
    const TransformConstraintData* data = nullptr;
    float rotateMix = 1.0f, translateMix = 1.0f, scaleMix = 1.0f, shearMix = 1.0f;
    void SetToSetupPose();
};

struct PathConstraint
{
    const PathConstraintData* data = nullptr;
    float position = 0.0f, spacing = 0.0f, rotateMix = 1.0f, translateMix = 1.0f;
    void SetToSetupPose();
};

class Slot
{
  public:
    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    Color color;
    bool hasDark = false;
    Color dark{0.0f, 0.0f, 0.0f, 1.0f};
    Attachment* attachment = nullptr;
    // Deformed vertices keyed for `deformOwner` (empty: none).
    std::vector<float> deform;
    const VertexAttachment* deformOwner = nullptr;
    void SetToSetupPose();
};

// The y axis of every skeleton points down when set (screen coordinates).
void SetYDown(bool down);
bool YDown();

class Skeleton
{
  public:
    explicit Skeleton(SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    void UpdateWorldTransform();
    void SetToSetupPose();
    // Bones and constraints.
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    Bone* FindBone(const std::string& name);
    Slot* FindSlot(const std::string& name);
    int32_t FindSlotIndex(const std::string& name) const;
    // The current skin first, then the default skin.
    Attachment* GetAttachment(int32_t slot, const std::string& name) const;
    // False when the slot or (for a non-empty name) the attachment is unknown.
    bool SetAttachment(const std::string& slot, const std::string& name);
    // An unknown name leaves the skin; the empty name clears it. When the skeleton had no
    // skin, every slot shows the new skin's setup attachment.
    bool SetSkinByName(const std::string& name);
    void SetSkin(const Skin* skin);
    Bone* RootBone() { return bones.empty() ? nullptr : bones[0].get(); }

    SkeletonData* data;
    std::vector<std::unique_ptr<Bone>> bones;
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> drawOrder;
    std::vector<IkConstraint> ikConstraints;
    std::vector<TransformConstraint> transformConstraints;
    std::vector<PathConstraint> pathConstraints;
    const Skin* skin = nullptr;
    Color color;
    float x = 0.0f, y = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
};

// ---- Animation state -----------------------------------------------------------------------

struct Event
{
    const EventData* data = nullptr;
    float time = 0.0f;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool hasString = false;
};

// Applies an animation at a time; alpha 1 replaces the pose, less mixes from it. Events
// keyed in (lastTime, time] go to `events` when given.
void ApplyAnimation(const Animation& animation, Skeleton& skeleton, float lastTime, float time, bool loop,
                    std::vector<Event>* events, float alpha);

class AnimationStateData
{
  public:
    explicit AnimationStateData(SkeletonData* d) : data(d) {}
    // Nothing when either name is unknown.
    void SetMixByName(const std::string& from, const std::string& to, float duration);
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;
    SkeletonData* data;
    float defaultMix = 0.0f;
    struct Mix
    {
        const Animation* from;
        const Animation* to;
        float duration;
    };
    std::vector<Mix> mixes;
};

struct TrackEntry
{
    const Animation* animation = nullptr;
    int32_t trackIndex = 0;
    bool loop = true;
    float trackTime = 0.0f;
    float lastTime = -1.0f; // the track time of the previous apply; -1 before the first
    std::unique_ptr<TrackEntry> mixingFrom;
    float mixTime = 0.0f, mixDuration = 0.0f;
    bool applied = false;
    // The time within the animation (looped or held at the end).
    float AnimationTime() const;
};

enum class EventType
{
    Start,
    Interrupt,
    End,
    Complete,
    Dispose,
    Event
};

class AnimationState
{
  public:
    using Listener = std::function<void(AnimationState&, EventType, TrackEntry&, const Event*)>;
    explicit AnimationState(AnimationStateData* d) : data(d) {}

    // Tracks up to `track` exist afterwards; a negative track gives null.
    TrackEntry* SetAnimation(int32_t track, const Animation* animation, bool loop);
    void ClearTrack(int32_t track);
    void ClearTracks();
    TrackEntry* GetCurrent(int32_t track) const;
    void Update(float delta);
    void Apply(Skeleton& skeleton);

    AnimationStateData* data;
    // By track number, only the tracks set so far (an empty entry is a cleared track): a
    // track number anywhere in the int range costs one entry, not a list that long.
    std::map<int32_t, std::unique_ptr<TrackEntry>> tracks;
    Listener listener;
    void* userData = nullptr;
};

// ---- Bounding polygons and clipping ---------------------------------------------------------

class SkeletonBounds
{
  public:
    // The polygons of every bounding-box attachment shown; with updateBox their box as well.
    void Update(const Skeleton& skeleton, bool updateBox);
    bool AabbContainsPoint(float x, float y) const;
    // The first polygon's attachment that holds the point (even-odd rule), or null.
    const BoundingBoxAttachment* ContainsPoint(float x, float y) const;
    const BoundingBoxAttachment* IntersectsSegment(float x1, float y1, float x2, float y2) const;
    static bool PolygonContainsPoint(const std::vector<float>& polygon, float x, float y);
    static bool PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

    std::vector<const BoundingBoxAttachment*> boundingBoxes;
    std::vector<std::vector<float>> polygons; // x, y pairs
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

// Clips triangles against the polygon of a clipping attachment from its slot up to its end
// slot in draw order.
class SkeletonClipping
{
  public:
    void ClipStart(const Slot& slot, const ClippingAttachment& clip);
    void ClipEnd(const Slot& slot);
    void ClipEnd();
    bool IsClipping() const { return clipAttachment != nullptr; }
    // vertices and uvs are x, y pairs; the results replace clippedVertices, clippedUVs and
    // clippedTriangles.
    void ClipTriangles(const float* vertices, int32_t vertexFloats, const uint16_t* triangles, int32_t indexCount,
                       const float* uvs);

    std::vector<float> clippedVertices;
    std::vector<float> clippedUVs;
    std::vector<uint16_t> clippedTriangles;

  private:
    const ClippingAttachment* clipAttachment = nullptr;
    std::vector<std::vector<float>> convexParts; // triangles of the clip polygon, counter-clockwise
};

} // namespace skel
