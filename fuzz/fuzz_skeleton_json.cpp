// Feeds arbitrary text to the skeleton runtime's JSON reader over a small fixed atlas; what it
// accepts is posed through every animation (with its constraints and deform keys), mixed,
// bounded and clipped.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/skeleton/skeleton.h"

namespace
{
// The page states its own size because the atlas is read with an empty texture callback, which
// could not supply one.
const char kAtlas[] = "page.png\nsize: 64,64\nbody\n  xy: 0, 0\n  size: 20, 10\ncape\n  rotate: true\n  xy: 20, 0\n"
                      "  size: 16, 30\nskin\n  xy: 32, 32\n  size: 32, 16\n";

// Animations run first, so the bounds and clipping below work on the pose left by the last step.
void Exercise(skel::SkeletonData& data)
{
    skel::Skeleton skeleton(&data);
    // The skin goes on before the slots are reset, so the setup attachments can be looked up in
    // it.
    if (!data.skins.empty()) skeleton.SetSkin(data.skins.back().get());
    skeleton.SetSlotsToSetupPose();
    skel::AnimationStateData stateData(&data);
    skel::AnimationState state(&stateData);
    int events = 0;
    state.listener = [&](skel::AnimationState&, skel::EventType, skel::TrackEntry&, const skel::Event*) { ++events; };
    for (size_t i = 0; i < data.animations.size() && i < 8; ++i)
    {
        if (i > 0) stateData.SetMix(data.animations[i - 1].get(), data.animations[i].get(), 0.5f);
        // Tracks alternate and every third animation plays once: animation 0 is on track 0 without
        // looping, 1 loops on track 1, and 2 loops on track 0 in place of 0.
        state.SetAnimation(static_cast<int32_t>(i % 2), data.animations[i].get(), i % 3 != 0);
        // The steps cover no time, a step backwards and a long jump, 5.8 in total for each
        // animation.
        for (float step : {0.0f, 0.3f, 0.7f, -0.2f, 5.0f})
        {
            state.Update(step);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
        }
    }
    skel::SkeletonBounds bounds;
    bounds.Update(skeleton, true);
    (void)bounds.ContainsPoint(1.0f, 1.0f);
    (void)bounds.IntersectsSegment(-100.0f, 0.0f, 100.0f, 3.0f);
    skel::SkeletonClipping clipper;
    std::vector<float> world;
    for (skel::Slot* slot : skeleton.drawOrder)
    {
        skel::Attachment* a = slot->attachment;
        if (!a) continue;
        if (a->kind == skel::AttachmentKind::Clipping)
            clipper.ClipStart(*slot, *static_cast<skel::ClippingAttachment*>(a));
        else if (a->kind == skel::AttachmentKind::Mesh)
        {
            auto* mesh = static_cast<skel::MeshAttachment*>(a);
            // Sized before the call, which writes through a bare pointer; the vector's storage is
            // reused from slot to slot.
            world.assign(static_cast<size_t>(mesh->worldVerticesLength), 0.0f);
            mesh->ComputeWorldVertices(*slot, world.data());
            if (clipper.IsClipping())
                clipper.ClipTriangles(world.data(), mesh->worldVerticesLength, mesh->triangles.data(),
                                      static_cast<int32_t>(mesh->triangles.size()), mesh->uvs.data());
        }
        else if (a->kind == skel::AttachmentKind::Region)
        {
            // Four corners, an x and a y for each.
            float quad[8];
            static_cast<skel::RegionAttachment*>(a)->ComputeWorldVertices(*slot->bone, quad);
        }
        else if (a->kind == skel::AttachmentKind::Point)
        {
            auto* point = static_cast<skel::PointAttachment*>(a);
            float x = 0.0f, y = 0.0f;
            point->ComputeWorldPosition(*slot->bone, &x, &y);
            (void)point->ComputeWorldRotation(*slot->bone);
        }
        clipper.ClipEnd(*slot);
    }
    // Closes a clip still open after the last slot.
    clipper.ClipEnd();
    (void)events;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto atlas = skel::Atlas::Read(kAtlas, std::strlen(kAtlas), "", {}, &error);
    if (!atlas) return 0;
    // The setting outlives the call, so each input sets it from its length: 10 bytes give y down,
    // 11 give y up.
    skel::SetYDown(size % 2 == 0);
    // Declared after the atlas, so it is destroyed before it.
    auto skeleton = skel::SkeletonData::ReadJson(reinterpret_cast<const char*>(data), size, atlas.get(), &error);
    if (skeleton) Exercise(*skeleton);
    return 0;
}
