// skeleton_pose: bones, slots and attachments in the world: the skeleton's transforms, the
// attachments' world vertices and texture coordinates.
#include "host/skeleton/skeleton.h"

#include <cmath>

namespace skel
{
namespace
{

// Builds bone world matrices from local values, then uses them to place attachment corners, mesh
// vertices and points in the world. In a bone, (a, c) is the world direction and length of its x
// axis, (b, d) that of its y axis, and worldX and worldY its origin. A child reads its parent's
// finished matrix, so bones are updated parents first and attachments are computed after them.
// This flag is shared by every skeleton and read when a root bone takes its placement, so a change
// shows after the next world update.
bool g_yDown = false;

constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979323846f;

float CosDeg(float degrees) { return std::cos(degrees * kDegRad); }
float SinDeg(float degrees) { return std::sin(degrees * kDegRad); }

} // namespace

void SetYDown(bool down) { g_yDown = down; }
bool YDown() { return g_yDown; }

// ---- Bones ---------------------------------------------------------------------------------

void Bone::SetToSetupPose()
{
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

void Bone::UpdateWorldTransform() { UpdateWorldTransformWith(x, y, rotation, scaleX, scaleY, shearX, shearY); }

// A root bone gets the skeleton's placement as a diagonal matrix, with the y scale negated when y
// points down. The parent's values are read as they stand, so the parent must be up to date.
void Bone::ParentTransform(float* pa, float* pb, float* pc, float* pd, float* px, float* py) const
{
    if (parent)
    {
        *pa = parent->a, *pb = parent->b, *pc = parent->c, *pd = parent->d;
        *px = parent->worldX, *py = parent->worldY;
        return;
    }
    *pa = skeleton->scaleX, *pb = 0.0f, *pc = 0.0f, *pd = g_yDown ? -skeleton->scaleY : skeleton->scaleY;
    *px = skeleton->x, *py = skeleton->y;
}

// The values passed in are kept as the applied pose, while the bone's own x, y, rotation and so on
// stay untouched. A caller can therefore pose the bone differently without losing its local
// values.
void Bone::UpdateWorldTransformWith(float lx, float ly, float lrotation, float lscaleX, float lscaleY, float lshearX,
                                    float lshearY)
{
    ax = lx, ay = ly, appliedRotation = lrotation, ascaleX = lscaleX, ascaleY = lscaleY;
    ashearX = lshearX, ashearY = lshearY;
    appliedValid = true;
    // The y axis stands a right angle past the rotation, plus its own shear: rotation 30 with
    // shearY 10 puts it at 130 degrees.
    const float rotationY = lrotation + 90.0f + lshearY;
    const float la = CosDeg(lrotation + lshearX) * lscaleX, lb = CosDeg(rotationY) * lscaleY;
    const float lc = SinDeg(lrotation + lshearX) * lscaleX, ld = SinDeg(rotationY) * lscaleY;
    float pa, pb, pc, pd, px, py;
    ParentTransform(&pa, &pb, &pc, &pd, &px, &py);
    // With pb and pc zero, this is the general product below without its vanishing terms.
    if (!parent)
    {
        // The skeleton's placement scales each axis on its own.
        a = la * pa;
        b = lb * pa;
        c = lc * pd;
        d = ld * pd;
        worldX = lx * pa + px;
        worldY = ly * pd + py;
        return;
    }
    // Parent matrix times local position, plus the parent's origin. With a parent turned 90
    // degrees (pa 0, pb -1, pc 1, pd 0) at (10, 0), a child at (5, 0) lands at (10, 5).
    worldX = pa * lx + pb * ly + px;
    worldY = pc * lx + pd * ly + py;
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

// Works back from the world matrix to applied values, for when the matrix itself was changed. Many
// combinations give the same matrix; this one puts the whole shear into ashearY, so the result can
// differ from the values once passed in and still rebuild the same bone.
void Bone::UpdateAppliedTransform()
{
    // Set before the determinant test, so a bone under a collapsed parent also counts as done,
    // with its old values.
    appliedValid = true;
    float pa, pb, pc, pd, px, py;
    ParentTransform(&pa, &pb, &pc, &pd, &px, &py);
    const float det = pa * pd - pb * pc;
    if (det == 0.0f) return; // a collapsed parent leaves the values as they were
    const float pid = 1.0f / det;
    const float dx = worldX - px, dy = worldY - py;
    // The offset from the parent's origin goes through the inverse parent matrix. For the parent
    // turned 90 degrees at (10, 0), world (10, 5) gives dx 0, dy 5 and det 1, so ax is 5 and ay is
    // 0 again.
    ax = dx * pd * pid - dy * pb * pid;
    ay = dy * pa * pid - dx * pc * pid;
    const float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    // The inverse parent matrix times the world matrix leaves the local one: (ra, rc) is the local
    // x axis and (rb, rd) the local y axis.
    const float ra = ia * a - ib * c, rb = ia * b - ib * d, rc = id * c - ic * a, rd = id * d - ic * b;
    ashearX = 0.0f;
    ascaleX = std::sqrt(ra * ra + rc * rc);
    // An x axis this short has no dependable direction, so the other branch takes the rotation
    // from the y axis instead.
    if (ascaleX > 0.0001f)
    {
        // The y axis's length (negative when the axes are mirrored) and how far its direction
        // turns past the right angle from the x axis: the inverse of UpdateWorldTransformWith.
        const float sign = ra * rd - rb * rc < 0.0f ? -1.0f : 1.0f;
        ascaleY = sign * std::sqrt(rb * rb + rd * rd);
        appliedRotation = std::atan2(rc, ra) * kRadDeg;
        // Each atan2 lies within -180 to 180, so their difference can be a full turn off. An x
        // axis at 170 and a y axis at 260, reported as -100, give -360 where the shear is 0.
        ashearY = WrapLocalDegrees(std::atan2(rd * sign, rb * sign) * kRadDeg - appliedRotation - 90.0f);
    }
    else
    {
        ascaleX = 0.0f;
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearY = 0.0f;
        // The y axis points 90 degrees past the bone's own rotation.
        appliedRotation = WrapLocalDegrees(std::atan2(rd, rb) * kRadDeg - 90.0f);
    }
}

float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadDeg; }
float Bone::WorldRotationY() const { return std::atan2(d, b) * kRadDeg; }
// A length is never negative, so mirroring can't be read from the world scales.
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

// ---- Slots and the skeleton ----------------------------------------------------------------

void Slot::SetToSetupPose()
{
    color = data->color;
    hasDark = data->hasDark;
    dark = data->dark;
    // Deform values belong to the attachment they were made for, so they go together with it. The
    // setup attachment is then looked up through the skeleton's skins, and the same slot data can
    // give another attachment under another skin.
    attachment = nullptr;
    deform.clear();
    deformOwner = nullptr;
    if (!data->attachmentName.empty())
        attachment = bone->skeleton->GetAttachment(data->index, data->attachmentName);
}

// Builds in order of dependence: bones, then the slots that point at them, then constraints, and
// last the slots' setup pose, which looks up attachments through the skeleton. Bones, slots and
// constraints keep pointers into the data, so it must outlive the skeleton and its lists must not
// be reallocated.
Skeleton::Skeleton(SkeletonData* d) : data(d)
{
    for (BoneData& boneData : data->bones)
    {
        auto bone = std::make_unique<Bone>();
        bone->data = &boneData;
        // The bone points back at this object, so the skeleton must stay at one address.
        bone->skeleton = this;
        // Parents come before their children, so the parent exists already.
        if (boneData.parent >= 0) bone->parent = bones[static_cast<size_t>(boneData.parent)].get();
        bone->SetToSetupPose();
        bones.push_back(std::move(bone));
    }
    for (const SlotData& slotData : data->slots)
    {
        auto slot = std::make_unique<Slot>();
        slot->data = &slotData;
        slot->bone = bones[static_cast<size_t>(slotData.bone)].get();
        // The draw order holds plain pointers; the slots list owns the objects, whose addresses
        // stay put as that list grows.
        drawOrder.push_back(slot.get());
        slots.push_back(std::move(slot));
    }
    for (const IkConstraintData& c : data->ikConstraints) ikConstraints.push_back(IkConstraint{&c});
    for (const TransformConstraintData& c : data->transformConstraints)
        transformConstraints.push_back(TransformConstraint{&c});
    for (const PathConstraintData& c : data->pathConstraints) pathConstraints.push_back(PathConstraint{&c});
    for (auto& c : ikConstraints) c.SetToSetupPose();
    for (auto& c : transformConstraints) c.SetToSetupPose();
    for (auto& c : pathConstraints) c.SetToSetupPose();
    for (auto& slot : slots) slot->SetToSetupPose();
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Constraints are reset along with the bones. World matrices are not recomputed here and stay old
// until the next update.
void Skeleton::SetBonesToSetupPose()
{
    for (auto& bone : bones) bone->SetToSetupPose();
    for (auto& c : ikConstraints) c.SetToSetupPose();
    for (auto& c : transformConstraints) c.SetToSetupPose();
    for (auto& c : pathConstraints) c.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose()
{
    for (size_t i = 0; i < slots.size(); ++i)
    {
        drawOrder[i] = slots[i].get();
        slots[i]->SetToSetupPose();
    }
}

Bone* Skeleton::FindBone(const std::string& name)
{
    const int32_t index = data->FindBone(name);
    return index < 0 ? nullptr : bones[static_cast<size_t>(index)].get();
}

Slot* Skeleton::FindSlot(const std::string& name)
{
    const int32_t index = data->FindSlot(name);
    return index < 0 ? nullptr : slots[static_cast<size_t>(index)].get();
}

int32_t Skeleton::FindSlotIndex(const std::string& name) const { return data->FindSlot(name); }

// The current skin wins, and the default skin fills in what it lacks. The result is null when
// neither has the name.
Attachment* Skeleton::GetAttachment(int32_t slot, const std::string& name) const
{
    if (skin)
        if (Attachment* attachment = skin->Get(slot, name)) return attachment;
    return data->defaultSkin ? data->defaultSkin->Get(slot, name) : nullptr;
}

bool Skeleton::SetAttachment(const std::string& slotName, const std::string& name)
{
    Slot* slot = FindSlot(slotName);
    if (!slot) return false;
    if (name.empty())
    {
        slot->attachment = nullptr;
        return true;
    }
    Attachment* attachment = GetAttachment(slot->data->index, name);
    if (!attachment) return false;
    // The slot's deform is left alone; VertexAttachment::ComputeWorldVertices ignores it unless
    // its owner matches the new attachment.
    slot->attachment = attachment;
    return true;
}

bool Skeleton::SetSkinByName(const std::string& name)
{
    if (name.empty())
    {
        SetSkin(nullptr);
        return true;
    }
    const Skin* found = data->FindSkin(name);
    if (!found) return false;
    SetSkin(found);
    return true;
}

// Slots are filled here just when going from no skin to a skin, for those with a setup attachment.
// Between two skins, or back to none, they keep what they show until SetSlotsToSetupPose or
// SetAttachment looks it up again.
void Skeleton::SetSkin(const Skin* newSkin)
{
    if (newSkin == skin) return;
    if (newSkin && !skin)
        for (auto& slot : slots)
            if (!slot->data->attachmentName.empty())
                if (Attachment* attachment = newSkin->Get(slot->data->index, slot->data->attachmentName))
                    slot->attachment = attachment;
    skin = newSkin;
}

// ---- Attachments ---------------------------------------------------------------------------

void RegionAttachment::SetRegion(const AtlasRegion* r, const AtlasPage* p)
{
    region = r;
    page = p;
    // Without a region the old texture coordinates remain.
    if (!r) return;
    if (r->rotate)
    {
        uvs[0] = r->u2, uvs[1] = r->v2; // bottom left
        uvs[2] = r->u, uvs[3] = r->v2;  // top left
        uvs[4] = r->u, uvs[5] = r->v;   // top right
        uvs[6] = r->u2, uvs[7] = r->v;  // bottom right
    }
    else
    {
        uvs[0] = r->u, uvs[1] = r->v2;
        uvs[2] = r->u, uvs[3] = r->v;
        uvs[4] = r->u2, uvs[5] = r->v;
        uvs[6] = r->u2, uvs[7] = r->v2;
    }
}

// Reads the region for trimmed sizes, so it runs after SetRegion and again when size, scale,
// rotation or position changes. Corners come out in the same order as the texture coordinates.
void RegionAttachment::UpdateOffset()
{
    float regionWidth = width, regionHeight = height, originalWidth = width, originalHeight = height;
    float offsetX = 0.0f, offsetY = 0.0f;
    if (region && region->originalWidth > 0 && region->originalHeight > 0)
    {
        regionWidth = static_cast<float>(region->width);
        regionHeight = static_cast<float>(region->height);
        originalWidth = static_cast<float>(region->originalWidth);
        originalHeight = static_cast<float>(region->originalHeight);
        offsetX = region->offsetX;
        offsetY = region->offsetY;
    }
    const float regionScaleX = originalWidth != 0.0f ? width / originalWidth * scaleX : 0.0f;
    const float regionScaleY = originalHeight != 0.0f ? height / originalHeight * scaleY : 0.0f;
    // The trimmed picture is placed inside the full one. Width 100 over an original width of 50
    // doubles the scale; with offsetX 5, a region width of 40 and scaleX 1, the edges are at -40
    // and 40.
    const float localX = -width / 2.0f * scaleX + offsetX * regionScaleX;
    const float localY = -height / 2.0f * scaleY + offsetY * regionScaleY;
    const float localX2 = localX + regionWidth * regionScaleX;
    const float localY2 = localY + regionHeight * regionScaleY;
    const float cosine = CosDeg(rotation), sine = SinDeg(rotation);
    const float localXCos = localX * cosine + x, localXSin = localX * sine;
    const float localYCos = localY * cosine + y, localYSin = localY * sine;
    const float localX2Cos = localX2 * cosine + x, localX2Sin = localX2 * sine;
    const float localY2Cos = localY2 * cosine + y, localY2Sin = localY2 * sine;
    offset[0] = localXCos - localYSin, offset[1] = localYCos + localXSin;     // bottom left
    offset[2] = localXCos - localY2Sin, offset[3] = localY2Cos + localXSin;   // top left
    offset[4] = localX2Cos - localY2Sin, offset[5] = localY2Cos + localX2Sin; // top right
    offset[6] = localX2Cos - localYSin, offset[7] = localYCos + localX2Sin;   // bottom right
}

void RegionAttachment::ComputeWorldVertices(const Bone& bone, float out[8]) const
{
    for (int i = 0; i < 8; i += 2)
    {
        const float ox = offset[i], oy = offset[i + 1];
        out[i] = ox * bone.a + oy * bone.b + bone.worldX;
        out[i + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

void VertexAttachment::ComputeWorldVertices(const Slot& slot, float* out) const
{
    const int32_t count = worldVerticesLength / 2;
    // A deform counts just when it was made for this attachment and has the expected length; a
    // leftover from another one is ignored, not read out of step.
    const bool deformed = slot.deformOwner == deformAttachment && slot.deform.size() == DeformLength() &&
                          !slot.deform.empty();
    if (bones.empty())
    {
        const Bone& bone = *slot.bone;
        // Without weights the deform holds complete positions and replaces the vertices.
        const std::vector<float>& source = deformed ? slot.deform : vertices;
        for (int32_t v = 0; v < count; ++v)
        {
            const float vx = source[2 * static_cast<size_t>(v)], vy = source[2 * static_cast<size_t>(v) + 1];
            out[2 * v] = vx * bone.a + vy * bone.b + bone.worldX;
            out[2 * v + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    const auto& skeletonBones = slot.bone->skeleton->bones;
    // Three cursors run through packed lists: bones holds a count followed by that many indices,
    // vertices holds x, y and weight per pair, and deform holds x and y per pair. For bones {2, 4,
    // 7}, the first vertex reads six floats from vertices and four from deform.
    size_t b = 0, f = 0, offset = 0;
    for (int32_t v = 0; v < count; ++v)
    {
        float wx = 0.0f, wy = 0.0f;
        const int32_t n = bones[b++];
        for (int32_t k = 0; k < n; ++k, ++b, f += 3, offset += 2)
        {
            const Bone& bone = *skeletonBones[static_cast<size_t>(bones[b])];
            float vx = vertices[f], vy = vertices[f + 1];
            const float weight = vertices[f + 2];
            if (deformed)
            {
                // Weighted keys move each vertex-bone pair by an offset.
                vx += slot.deform[offset];
                vy += slot.deform[offset + 1];
            }
            // Weights are used as given, so they should add up to 1. World x values 10 and 20 with
            // weights 0.25 and 0.75 give 17.5.
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[2 * v] = wx;
        out[2 * v + 1] = wy;
    }
}

void PointAttachment::ComputeWorldPosition(const Bone& bone, float* worldX, float* worldY) const
{
    *worldX = x * bone.a + y * bone.b + bone.worldX;
    *worldY = x * bone.c + y * bone.d + bone.worldY;
}

float PointAttachment::ComputeWorldRotation(const Bone& bone) const
{
    const float cosine = CosDeg(rotation), sine = SinDeg(rotation);
    // A direction is turned, not a point, so the bone's origin is left out.
    const float px = cosine * bone.a + sine * bone.b, py = cosine * bone.c + sine * bone.d;
    return std::atan2(py, px) * kRadDeg;
}

void MeshAttachment::UpdateUVs()
{
    uvs.assign(regionUVs.size(), 0.0f);
    if (!region) return;
    const float u = region->u, v = region->v;
    const float w = region->u2 - u, h = region->v2 - v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2)
    {
        if (region->rotate)
        {
            // In a rotated region the mesh's v runs along the page's u, and its u runs backwards
            // along the page's v. With u 0.5, w 0.2, v 0.1 and h 0.4, the point (0.25, 0.5)
            // becomes (0.6, 0.4).
            uvs[i] = u + regionUVs[i + 1] * w;
            uvs[i + 1] = v + h - regionUVs[i] * h;
        }
        else
        {
            uvs[i] = u + regionUVs[i] * w;
            uvs[i + 1] = v + regionUVs[i + 1] * h;
        }
    }
}

// ---- Curves --------------------------------------------------------------------------------

float Curve::Apply(float percent) const
{
    // Zero for the whole span, so a blend by this amount stays at its start until the next key.
    if (kind == Stepped) return 0.0f;
    if (kind == Linear) return percent;
    // Find the curve parameter whose x is the percent by halving, then take its y.
    auto bezier = [](float p1, float p2, float t) {
        const float it = 1.0f - t;
        // The curve runs from 0 to 1, so the start point's term is zero and the end point's is t
        // cubed.
        return 3.0f * it * it * t * p1 + 3.0f * it * t * t * p2 + t * t * t;
    };
    float lo = 0.0f, hi = 1.0f;
    // Halving needs x to rise with t, which holds for cx1 and cx2 within 0 to 1. After 24 rounds
    // the interval is about 0.00000006 wide, near the precision of a float.
    for (int i = 0; i < 24; ++i)
    {
        const float mid = (lo + hi) * 0.5f;
        if (bezier(cx1, cx2, mid) < percent) lo = mid;
        else hi = mid;
    }
    return bezier(cy1, cy2, (lo + hi) * 0.5f);
}

} // namespace skel
