// Animation_SkeletonDraw: a posed skeleton into the vertex batch, slot by slot in draw order
// (colour factors, per-slot blend modes, the tint-black uniform, clipping), the skeleton
// sprite's draw entry points and the outline of its bounding polygons.
#include "Files/Animation/Animation_Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"

namespace
{

// The blend factors, as the bm_ constants.
constexpr int32_t BM_ONE = 2, BM_INV_SRC_COLOUR = 4, BM_SRC_ALPHA = 5, BM_INV_SRC_ALPHA = 6, BM_DEST_COLOUR = 9;

// The tint-black cache: the shader it was looked up for, the uniform, the last values sent.
struct TintBlackCache
{
    // Compared by pointer with the applied shader on every DrawSlots call. Null means no shader
    // was applied, and the tint step is then skipped.
    const CShader* shader = nullptr;
    int32_t uniform = -1;
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Set whenever the shader changes, so the first values go out even if they equal the ones
    // remembered from the previous shader.
    bool force = true;
};
// Shared by every skeleton sprite: the cache belongs to the applied shader, not to the skeleton
// being drawn.
TintBlackCache s_tint;

// World vertices of the attachment being drawn; grown to the next power of two, never shrunk.
std::vector<float> s_worldVertices;
// Two triangles over the four corners of a region, 0-1-2 and 2-3-0, sharing the edge between
// corners 0 and 2.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// Returns the shared scratch buffer with room for at least this many floats. A later call may
// reallocate it, so a pointer is good only until the next call; DrawSlots uses up one attachment's
// vertices before it asks again.
float* WorldVertices(size_t floats)
{
    if (s_worldVertices.size() < floats)
    {
        // Doubling from 1 gives, for example, 128 for a request of 100 floats, while 8 stays 8.
        // The old contents need not survive, so assign simply refills the buffer.
        size_t size = 1;
        while (size < floats) size <<= 1;
        s_worldVertices.assign(size, 0.0f);
    }
    return s_worldVertices.data();
}

uint32_t ColourByte(float v)
{
    const float b = std::trunc(v * 255.0f);
    return b <= 0.0f ? 0u : (b >= 255.0f ? 255u : static_cast<uint32_t>(b));
}

// The animation on track 0 for drawing: a given name unless it plays already, else the first.
void SetDrawAnimation(CSkeletonInstance& record, const char* animation, bool always)
{
    if (!record.skeleton) return;
    if (animation)
    {
        // Without `always`, an animation that is already on track 0 is left alone, so a repeated
        // draw does not start it again. Fresh records and copies pass true and skip the
        // comparison.
        if (always || record.GetAnimationName(0) != animation) record.SetAnimation(animation);
    }
    else if (!record.skeletonData->animations.empty())
        record.SetAnimation(record.skeletonData->animations[0]->name.c_str());
}

// Chooses the skin the same way: the given one, else the data's default skin, else the empty name.
// With `always` false, a given skin that is already worn returns early and keeps the slots as they
// are.
void SetDrawSkin(CSkeletonInstance& record, const char* skin, bool always)
{
    if (!record.skeleton) return;
    if (skin)
    {
        if (!always && record.GetSkin() == skin) return;
        record.SetSkin(skin);
    }
    else
        record.SetSkin(record.skeletonData->defaultSkin ? record.skeletonData->defaultSkin->name.c_str() : "");
    // The slots still hold attachments from before the change of skin. Going back to the setup
    // pose drops them, which is why DrawInstance has to put the source's made attachments back
    // afterwards.
    record.skeleton->SetSlotsToSetupPose();
}

void OutlineLine(float x1, float y1, float x2, float y2)
{
    // Without an applied shader the plain line call does the work. With one, the line goes into
    // the batch as two textured vertices on the white texture, in the same vertex format DrawSlots
    // uses.
    if (Shader_GetApplied() < 0)
    {
        GR_Draw_Line(x1, y1, x2, y2);
        return;
    }
    auto* v = static_cast<GR_VertexTextured*>(
        GR_Batch_Reserve(GR_PRIM_LINELIST, GR_Texture_Get(GR_GetWhiteTexture()), GR_FORMAT_TEXTURED, 2));
    // No room in the batch: this line is left out and the caller goes on with the next one.
    if (!v) return;
    const uint32_t colour = GR_GetDrawColour();
    const float z = GR_GetDrawDepth();
    v[0] = GR_VertexTextured{0.0f, 0.0f, colour, x1, y1, z};
    v[1] = GR_VertexTextured{0.0f, 0.0f, colour, x2, y2, z};
}

} // namespace

// Looks up the source and destination factors by blend mode, in the table's order from 0 (normal)
// to 3 (screen). A mode outside 0 to 3, such as -1 or 4, is treated as normal. Both pointers are
// written unconditionally, so neither may be null.
void Skeleton_GetBlendFactors(int32_t blendMode, int32_t* source, int32_t* destination)
{
    static const struct
    {
        int32_t source, destination;
    } kFactors[] = {
        {BM_SRC_ALPHA, BM_INV_SRC_ALPHA}, // normal
        {BM_SRC_ALPHA, BM_ONE},           // additive
        {BM_DEST_COLOUR, BM_INV_SRC_ALPHA}, // multiply
        {BM_ONE, BM_INV_SRC_COLOUR},      // screen
    };
    const auto& f = blendMode >= 0 && blendMode < 4 ? kFactors[blendMode] : kFactors[0];
    *source = f.source;
    *destination = f.destination;
}

// Walks the draw order and turns each slot's attachment into triangles in the batch. The skeleton
// must be posed already, as the world vertices are computed from its bones here. The clipper
// belongs to this sprite record and is reused from draw to draw.
void CSkeletonSprite::DrawSlots(skel::Skeleton* skeleton, int32_t colour, float alpha)
{
    if (!skeleton) return;
    // Read once, so that saving the blend states, setting them per slot and restoring them all
    // follow the same choice. When it is off, the slots' blend modes are ignored and the current
    // blend state applies.
    const bool blendSwitch = SkeletonBlendModesSwitch;
    int32_t kept[4] = {};
    if (blendSwitch)
    {
        kept[0] = GR_RenderState_Get(GR_RS_SRCBLEND);
        kept[1] = GR_RenderState_Get(GR_RS_DESTBLEND);
        kept[2] = GR_RenderState_Get(GR_RS_SRCBLENDALPHA);
        kept[3] = GR_RenderState_Get(GR_RS_DESTBLENDALPHA);
    }
    // The draw colour holds red in the lowest byte, then green, then blue: 0x0080FF gives r = 1, g
    // = 128/255 and b = 0. Its top byte is not read; the alpha comes separately.
    const float r = static_cast<float>(colour & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;

    const CShader* shader = Shader_GetApplied() >= 0 ? Shader_AppliedShader() : nullptr;
    if (shader != s_tint.shader)
    {
        s_tint.shader = shader;
        // A shader without this uniform leaves -1, and the per-slot tint step is then skipped.
        s_tint.uniform = shader ? GR_Shader_FindUniform(shader, "pn_SpineTintBlackColour") : -1;
        s_tint.force = true;
    }
    const float z = GR_GetDrawDepth();

    // The draw order, not the slot order, decides what covers what, and it also decides which
    // slots fall inside a clip.
    for (skel::Slot* slot : skeleton->drawOrder)
    {
        skel::Attachment* attachment = slot->attachment;
        if (!attachment) continue;
        if (blendSwitch)
        {
            int32_t source = 0, destination = 0;
            Skeleton_GetBlendFactors(static_cast<int32_t>(slot->data->blendMode), &source, &destination);
            GR_RenderState_Set(GR_RS_SRCBLEND, source);
            GR_RenderState_Set(GR_RS_DESTBLEND, destination);
            // The alpha channel gets the same pair of factors as the colour channels.
            GR_RenderState_Set(GR_RS_SRCBLENDALPHA, source);
            GR_RenderState_Set(GR_RS_DESTBLENDALPHA, destination);
        }
        skel::Color attachmentColour;
        if (attachment->kind == skel::AttachmentKind::Region)
            attachmentColour = static_cast<skel::RegionAttachment*>(attachment)->color;
        else if (attachment->kind == skel::AttachmentKind::Mesh)
            attachmentColour = static_cast<skel::MeshAttachment*>(attachment)->color;
        const skel::Color& sc = skeleton->color;
        const skel::Color& lc = slot->color;
        // Each channel is the product of skeleton, slot, attachment and draw colour, packed in the
        // draw colour's byte order with alpha on top. With all factors 1 except a draw alpha of
        // 0.5, the result is 0x7FFFFFFF.
        const uint32_t vertexColour = ColourByte(sc.r * lc.r * attachmentColour.r * r) |
                                      ColourByte(sc.g * lc.g * attachmentColour.g * g) << 8 |
                                      ColourByte(sc.b * lc.b * attachmentColour.b * b) << 16 |
                                      ColourByte(sc.a * lc.a * attachmentColour.a * alpha) << 24;

        if (s_tint.shader && s_tint.uniform >= 0)
        {
            // A slot without a dark colour sends black. The dark colour's own alpha is not used:
            // the fourth value sent is the draw alpha.
            const skel::Color dark = slot->hasDark ? slot->dark : skel::Color{0.0f, 0.0f, 0.0f, 1.0f};
            const float values[4] = {dark.r * r, dark.g * g, dark.b * b, alpha};
            if (s_tint.force || std::memcmp(values, s_tint.values, sizeof values) != 0)
            {
                // Triangles already in the batch belong to the old tint, so they have to be drawn
                // before the uniform changes. Comparing with the last values sent avoids a flush
                // for every slot that shares a tint.
                GR_Batch_Flush();
                std::memcpy(s_tint.values, values, sizeof values);
                s_tint.force = false;
                GR_Shader_SetUniformF(s_tint.uniform, 4, values);
            }
        }

        const float* vertices = nullptr;
        int32_t vertexFloats = 0;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        int32_t indexCount = 0;
        const skel::AtlasPage* page = nullptr;
        switch (attachment->kind)
        {
        case skel::AttachmentKind::Region:
        {
            auto* region = static_cast<skel::RegionAttachment*>(attachment);
            // Four corners of x and y each.
            float* out = WorldVertices(8);
            region->ComputeWorldVertices(*slot->bone, out);
            vertices = out;
            vertexFloats = 8;
            uvs = region->uvs;
            indices = kQuadIndices;
            indexCount = 6;
            page = region->page;
            break;
        }
        case skel::AttachmentKind::Mesh:
        {
            auto* mesh = static_cast<skel::MeshAttachment*>(attachment);
            float* out = WorldVertices(static_cast<size_t>(mesh->worldVerticesLength));
            mesh->ComputeWorldVertices(*slot, out);
            vertices = out;
            vertexFloats = mesh->worldVerticesLength;
            uvs = mesh->uvs.data();
            indices = mesh->triangles.data();
            indexCount = static_cast<int32_t>(mesh->triangles.size());
            page = mesh->page;
            break;
        }
        case skel::AttachmentKind::Clipping:
            // Made only when a skeleton actually has a clipping attachment; until then the clipper
            // checks below cost one null test.
            if (!clipper) clipper = std::make_unique<skel::SkeletonClipping>();
            clipper->ClipStart(*slot, *static_cast<skel::ClippingAttachment*>(attachment));
            // A clipping attachment draws nothing itself. The jump also passes over ClipEnd(*slot)
            // at the foot of the loop, so the slot that opens a clip is not reported as finished
            // at once.
            continue;
        default: break;
        }

        if (clipper && clipper->IsClipping() && vertices)
        {
            clipper->ClipTriangles(vertices, vertexFloats, indices, indexCount, uvs);
            // The clipped geometry replaces all three arrays together, as the new indices count
            // into the clipped vertices and not the original ones. The arrays belong to the
            // clipper and are copied into the batch before it clips again. Nothing left inside the
            // clip gives empty arrays, which the next test passes over.
            vertices = clipper->clippedVertices.data();
            vertexFloats = static_cast<int32_t>(clipper->clippedVertices.size());
            uvs = clipper->clippedUVs.data();
            indices = clipper->clippedTriangles.data();
            indexCount = static_cast<int32_t>(clipper->clippedTriangles.size());
        }

        if (vertices && vertexFloats > 0 && indexCount > 0 && page && page->texture >= 0)
        {
            DeviceTexture* texture = GR_Texture_Get(page->texture);
            // Rounded down to whole triangles so that no triangle is split between two
            // reservations. With room for 1000 vertices, 2400 indices go out as 999, 999 and 402.
            const int32_t most = GR_Batch_GetMaxVertices() / 3 * 3;
            for (int32_t start = 0; start < indexCount; start += most)
            {
                const int32_t n = std::min(most, indexCount - start);
                auto* v = static_cast<GR_VertexTextured*>(
                    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, n));
                // Gives up on the rest of this attachment only; the clip bookkeeping and the
                // remaining slots still follow.
                if (!v) break;
                for (int32_t k = 0; k < n; ++k)
                {
                    // The batch takes an unindexed triangle list, so every index becomes a full
                    // vertex and shared corners are written more than once.
                    const int32_t i = indices[start + k];
                    v[k] = GR_VertexTextured{uvs[2 * i], uvs[2 * i + 1], vertexColour, vertices[2 * i],
                                             vertices[2 * i + 1], z};
                }
            }
        }
        if (clipper) clipper->ClipEnd(*slot);
    }
    // Closes a clip that is still open after the last slot, so that it does not reach into the
    // next skeleton drawn with this clipper.
    if (clipper) clipper->ClipEnd();
    if (blendSwitch)
    {
        GR_RenderState_Set(GR_RS_SRCBLEND, kept[0]);
        GR_RenderState_Set(GR_RS_DESTBLEND, kept[1]);
        GR_RenderState_Set(GR_RS_SRCBLENDALPHA, kept[2]);
        GR_RenderState_Set(GR_RS_DESTBLENDALPHA, kept[3]);
    }
}

// Draws the box around all the bounds first, then each polygon, as closed outlines in world
// coordinates. The bounds must be up to date with the pose.
void CSkeletonSprite::DrawBoundsOutline(const skel::SkeletonBounds* bounds)
{
    if (!bounds) return;
    const float x1 = bounds->minX, y1 = bounds->minY, x2 = bounds->maxX, y2 = bounds->maxY;
    OutlineLine(x1, y1, x1, y2);
    OutlineLine(x1, y2, x2, y2);
    OutlineLine(x2, y2, x2, y1);
    OutlineLine(x2, y1, x1, y1);
    for (const std::vector<float>& polygon : bounds->polygons)
    {
        const size_t n = polygon.size();
        for (size_t i = 0; i + 1 < n; i += 2)
        {
            // Wraps back to the first point to close the polygon: a triangle holds 6 floats, and
            // its last edge runs from index 4 to index 0. An empty polygon never enters the loop,
            // so the remainder by n is never taken with n = 0.
            const size_t j = (i + 2) % n;
            OutlineLine(polygon[i], polygon[i + 1], polygon[j], polygon[j + 1]);
        }
    }
}

// Draws with the drawing instance's own skeleton when it has one, so its animations, skin and made
// attachments show; otherwise a plain pose is drawn through DrawSkeleton.
void CSkeletonSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                           float alpha)
{
    // A setting of the skeleton library as a whole rather than of one skeleton, so each draw entry
    // point sets it before it poses anything.
    skel::SetYDown(true);
    CInstance* self = Instance_DrawingSelf;
    CSkeletonInstance* skeleton = self ? self->GetSkeleton() : nullptr;
    if (skeleton && skeleton->skeleton)
    {
        // The pose runs the instance's skeleton events, which may delete or replace this sprite
        // as well (another skeleton sprite than the instance's own, drawn in its draw event):
        // this data then stays until the draw is done.
        struct DataHold
        {
            CSkeletonSprite* data;
            explicit DataHold(CSkeletonSprite* d) : data(d) { ++data->holds; }
            ~DataHold()
            {
                if (--data->holds == 0 && data->released) delete data;
            }
            DataHold(const DataHold&) = delete;
            DataHold& operator=(const DataHold&) = delete;
        } holdThis(this);
        // Declared after holdThis and therefore let go first: this data, whose clipper DrawSlots
        // uses, is the last thing to be released.
        SkeletonHold hold(skeleton);
        skeleton->Pose(frame, x, y, xscale, yscale, angle, self, nullptr);
        // Has to come after the pose, whose events may delete sprites, and before DrawSlots, which
        // reads the attachments' textures.
        skeleton->DropAttachmentsOfGoneSprites();
        DrawSlots(skeleton->skeleton.get(), colour, alpha);
        if (skeleton->drawCollision) DrawBoundsOutline(skeleton->bounds.get());
        return;
    }
    DrawSkeleton(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
}

// Poses the instance's skeleton if one is given and live, else a temporary made from this data.
// With an instance, the animation and skin chosen here stay on its record after the draw.
void CSkeletonSprite::DrawSkeleton(const char* animation, const char* skin, float frame, float x, float y,
                                   float xscale, float yscale, float angle, int32_t colour, float alpha,
                                   CInstance* instance)
{
    skel::SetYDown(true);
    CSkeletonInstance* own = instance ? instance->GetSkeleton() : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (!own || !own->skeleton)
    {
        temporary = std::make_unique<CSkeletonInstance>(this);
        own = temporary.get();
    }
    if (!own->skeleton) return;
    // Declared after `temporary`, so the hold ends before the temporary is destroyed. A temporary
    // is never marked released, which leaves its unique_ptr as its only owner.
    SkeletonHold hold(own);
    SetDrawAnimation(*own, animation, false);
    SetDrawSkin(*own, skin, false);
    own->Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    own->DropAttachmentsOfGoneSprites();
    DrawSlots(own->skeleton.get(), colour, alpha);
}

// Like DrawSkeleton, but positioned by time instead of by frame, and with a record of its own that
// lives only for this call. No instance is touched.
void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                               float yscale, float angle, int32_t colour, float alpha)
{
    skel::SetYDown(true);
    CSkeletonInstance record(this);
    if (!record.skeleton) return;
    SetDrawAnimation(record, animation, true);
    SetDrawSkin(record, skin, true);
    record.PoseAtTime(time, x, y, xscale, yscale, angle);
    DrawSlots(record.skeleton.get(), colour, alpha);
}

void CSkeletonSprite::DrawInstance(CSkeletonInstance* source, const char* animation, const char* skin, float frame,
                                   float x, float y, float xscale, float yscale, float angle, int32_t colour,
                                   float alpha)
{
    skel::SetYDown(true);
    if (!source || !source->skeleton) return;
    SkeletonHold hold(source);
    // Animation, skin and pose are changed on a copy, so the source instance looks the same after
    // the draw as before it.
    CSkeletonInstance copy(*source);
    if (!copy.skeleton) return;
    SetDrawAnimation(copy, animation, true);
    SetDrawSkin(copy, skin, true);
    // Posed before the source's attachments are carried over, so that they are set last, after the
    // slot reset in SetDrawSkin and after whatever the animation sets.
    copy.Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // What the source shows from sprites is shown in the copy as well.
    for (const auto& slot : source->skeleton->slots)
        if (slot->attachment)
            copy.SetAttachment(slot->data->name.c_str(), slot->attachment->name.c_str(), true);
    DrawSlots(copy.skeleton.get(), colour, alpha);
}

// Poses a throwaway record and draws only its bounds, not its attachments. The skin is left as the
// new record has it.
void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale,
                                    float angle, int32_t, CSprite* sprite)
{
    skel::SetYDown(true);
    CSkeletonInstance record(this);
    if (!record.skeleton) return;
    SetDrawAnimation(record, animation, true);
    record.Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    DrawBoundsOutline(record.bounds.get());
}
