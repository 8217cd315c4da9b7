// skeleton_pose: bones, slots and attachments in the world: the skeleton's transforms, the
// attachments' world vertices and texture coordinates.
#include "host/skeleton/skeleton.h"

#include <cmath>

namespace skel
{
namespace
{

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

void Bone::UpdateWorldTransform()
{
    appliedRotation = rotation;
    const float rotationY = rotation + 90.0f + shearY;
    const float la = CosDeg(rotation + shearX) * scaleX, lb = CosDeg(rotationY) * scaleY;
    const float lc = SinDeg(rotation + shearX) * scaleX, ld = SinDeg(rotationY) * scaleY;
    if (!parent)
    {
        const float sx = skeleton->scaleX;
        const float sy = g_yDown ? -skeleton->scaleY : skeleton->scaleY;
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton->x;
        worldY = y * sy + skeleton->y;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadDeg; }
float Bone::WorldRotationY() const { return std::atan2(d, b) * kRadDeg; }
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

// ---- Slots and the skeleton ----------------------------------------------------------------

void Slot::SetToSetupPose()
{
    color = data->color;
    hasDark = data->hasDark;
    dark = data->dark;
    attachment = nullptr;
    if (!data->attachmentName.empty())
        attachment = bone->skeleton->GetAttachment(data->index, data->attachmentName);
}

Skeleton::Skeleton(SkeletonData* d) : data(d)
{
    for (BoneData& boneData : data->bones)
    {
        auto bone = std::make_unique<Bone>();
        bone->data = &boneData;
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
        drawOrder.push_back(slot.get());
        slots.push_back(std::move(slot));
    }
    for (auto& slot : slots) slot->SetToSetupPose();
}

void Skeleton::UpdateWorldTransform()
{
    for (auto& bone : bones) bone->UpdateWorldTransform();
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (auto& bone : bones) bone->SetToSetupPose();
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
    if (bones.empty())
    {
        const Bone& bone = *slot.bone;
        for (int32_t v = 0; v < count; ++v)
        {
            const float vx = vertices[2 * static_cast<size_t>(v)], vy = vertices[2 * static_cast<size_t>(v) + 1];
            out[2 * v] = vx * bone.a + vy * bone.b + bone.worldX;
            out[2 * v + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    const auto& skeletonBones = slot.bone->skeleton->bones;
    size_t b = 0, f = 0;
    for (int32_t v = 0; v < count; ++v)
    {
        float wx = 0.0f, wy = 0.0f;
        const int32_t n = bones[b++];
        for (int32_t k = 0; k < n; ++k, ++b, f += 3)
        {
            const Bone& bone = *skeletonBones[static_cast<size_t>(bones[b])];
            const float vx = vertices[f], vy = vertices[f + 1], weight = vertices[f + 2];
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[2 * v] = wx;
        out[2 * v + 1] = wy;
    }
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
    if (kind == Stepped) return 0.0f;
    if (kind == Linear) return percent;
    // Find the curve parameter whose x is the percent by halving, then take its y.
    auto bezier = [](float p1, float p2, float t) {
        const float it = 1.0f - t;
        return 3.0f * it * it * t * p1 + 3.0f * it * t * t * p2 + t * t * t;
    };
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 24; ++i)
    {
        const float mid = (lo + hi) * 0.5f;
        if (bezier(cx1, cx2, mid) < percent) lo = mid;
        else hi = mid;
    }
    return bezier(cy1, cy2, (lo + hi) * 0.5f);
}

} // namespace skel
