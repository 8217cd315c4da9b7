// Animation_SkeletonSlots: attachments made from sprite frames, bone values through ds_maps,
// slot colours, the name lists of a skeleton sprite and the slots under a point.
#include "Files/Animation/Animation_Skeleton.h"

#include <cmath>

#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"

namespace
{

// Packs a colour with red in the low byte and the top byte forced to 255, whatever the alpha.
// Fractions are cut off, not rounded: r 1, g 0.5, b 0 gives 127 for green and 0xFF007FFF in total.
uint32_t ColourWord(const skel::Color& c)
{
    // Clamping works on a copy so that reading a colour leaves the slot's own value alone.
    // Unclamped, a channel of 2.0 would become 510 (0x1FE) and spill into the next byte.
    skel::Color k = c;
    k.Clamp();
    auto byte = [](float v) { return static_cast<uint32_t>(std::trunc(v * 255.0f)); };
    return 0xFF000000u | byte(k.b) << 16 | byte(k.g) << 8 | byte(k.r);
}

// A map's real value for a key when it has one.
bool MapReal(CDS_Map* map, const char* key, float* out)
{
    // The key is a temporary script string, freed right after the lookup and before the early
    // return, so both paths release it. When the key is missing, *out keeps its old value, which
    // lets callers pass maps holding just the fields to change.
    ScriptValue k;
    ScriptValue_MakeString(&k, key);
    CDS_MapEntry* entry = map->Find(&k);
    ScriptValue::Free(&k);
    if (!entry) return false;
    *out = static_cast<float>(ScriptValue::ToReal(&entry->value));
    return true;
}

// Appends one string, finding the list by index again on each call while the lock is held. No list
// pointer is kept between calls, and an index without a list is ignored.
void AddStringToList(int32_t list, const std::string& text)
{
    DsMutexGuard guard;
    CDS_List* l = DsList_Get(list);
    if (!l) return;
    ScriptValue v;
    ScriptValue_MakeString(&v, text.c_str());
    l->Add(&v);
    ScriptValue::Free(&v);
}

// Describes one slot as a new ds_map with the keys name, bone and attachment, then appends the
// map's index to the list as a plain real.
void AddSlotMap(int32_t list, const std::string& slot, const std::string& bone, const std::string& attachment)
{
    int32_t map;
    {
        DsMutexGuard guard;
        map = DsMap_Create();
        DsMap_AddKeyString(map, "name", slot.c_str());
        DsMap_AddKeyString(map, "bone", bone.c_str());
        DsMap_AddKeyString(map, "attachment", attachment.c_str());
    }
    DsMutexGuard guard;
    if (CDS_List* l = DsList_Get(list))
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, static_cast<double>(map));
        l->Add(&v);
    }
}

// Tells by its sign on which side of the line from a to b the point p lies; zero means on the
// line. With a (0,0), b (10,0) and p (5,3) it gives 0*5 - 10*3 = -30.
float Cross(float ax, float ay, float bx, float by, float px, float py)
{
    return (by - ay) * (px - ax) - (bx - ax) * (py - ay);
}

// Whether the point lies over the slot's attachment.
bool SlotHit(const skel::Slot& slot, float px, float py)
{
    // A slot showing nothing cannot be hit, and the kind is read through this pointer below.
    const skel::Attachment* attachment = slot.attachment;
    if (!attachment) return false;
    std::vector<float> w;
    switch (attachment->kind)
    {
    case skel::AttachmentKind::Region:
    {
        // Eight floats are four corners as x,y pairs. The point must be strictly on the negative
        // side of all four edges, so one on an edge misses. For corners (0,0), (10,0), (10,10),
        // (0,10), the point (5,5) gives -50 four times and hits; (12,5) gives +20 on the second
        // edge and misses.
        w.resize(8);
        static_cast<const skel::RegionAttachment*>(attachment)->ComputeWorldVertices(*slot.bone, w.data());
        for (int i = 0; i < 4; ++i)
        {
            // The modulo closes the outline: corner 3 pairs with corner 0.
            const int j = (i + 1) % 4;
            if (!(Cross(w[2 * i], w[2 * i + 1], w[2 * j], w[2 * j + 1], px, py) < 0.0f)) return false;
        }
        return true;
    }
    case skel::AttachmentKind::BoundingBox:
    {
        const auto* box = static_cast<const skel::BoundingBoxAttachment*>(attachment);
        // The length counts floats, not points, hence the halving below: 12 floats make 6 corners.
        w.resize(static_cast<size_t>(box->worldVerticesLength));
        box->ComputeWorldVertices(slot, w.data());
        const size_t n = w.size() / 2;
        // Without this check an empty outline would skip the edge loop and be reported as a hit.
        if (n < 3) return false;
        for (size_t i = 0; i < n; ++i)
        {
            const size_t j = (i + 1) % n;
            if (!(Cross(w[2 * i], w[2 * i + 1], w[2 * j], w[2 * j + 1], px, py) > 0.0f)) return false;
        }
        return true;
    }
    case skel::AttachmentKind::Mesh:
    {
        const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
        w.resize(static_cast<size_t>(mesh->worldVerticesLength));
        mesh->ComputeWorldVertices(slot, w.data());
        // Three indices make a triangle, and each index names an x,y pair, so vertex a starts at
        // w[2 * a]. The t + 2 bound keeps an incomplete last triple from being read. One triangle
        // holding the point is enough for a hit.
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3)
        {
            const int a = mesh->triangles[t], b = mesh->triangles[t + 1], c = mesh->triangles[t + 2];
            if (Cross(w[2 * a], w[2 * a + 1], w[2 * b], w[2 * b + 1], px, py) < 0.0f &&
                Cross(w[2 * b], w[2 * b + 1], w[2 * c], w[2 * c + 1], px, py) < 0.0f &&
                Cross(w[2 * c], w[2 * c + 1], w[2 * a], w[2 * a + 1], px, py) < 0.0f)
                return true;
        }
        return false;
    }
    // Other attachment kinds are not hit-tested and count as a miss.
    default: return false;
    }
}

} // namespace

// ---- Attachments ---------------------------------------------------------------------------

void CSkeletonInstance::CreateAttachment(const char* name, CSprite* s, int32_t f, float xOrigin, float yOrigin,
                                         float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    // Builds a region attachment from one sprite frame and stores it in the created list. It is
    // not put on a slot here; SetAttachment does that later by name.
    if (!skeleton || !s || !name) return;
    if (!s->pageEntries || s->numb <= 0)
    {
        DebugConsole->Printf("ERROR: Sprite '%s' is not valid for use as an attachment\n", s->name ? s->name : "");
        return;
    }
    // Wraps the frame into 0 to numb - 1, negatives included, since % keeps the sign of its left
    // side. With 4 frames, -1 becomes (-1 + 4) % 4 = 3, and 5 becomes 1.
    const int32_t index = ((f % s->numb) + s->numb) % s->numb;
    const TexturePageEntry* entry = s->pageEntries[index];
    if (!entry) return;
    // A size that differs from the original size means the frame was trimmed. This just warns; the
    // attachment is still made, using the trimmed size.
    if (entry->w != entry->ow || entry->h != entry->oh)
        DebugConsole->Printf("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                             s->name ? s->name : "");
    int32_t pageWidth = 0, pageHeight = 0;
    GR_Texture_GetStoredSize(entry->tp, &pageWidth, &pageHeight);
    // A page without a known size divides by 1 instead of 0 when the texture coordinates are
    // worked out.
    const float W = pageWidth > 0 ? static_cast<float>(pageWidth) : 1.0f;
    const float H = pageHeight > 0 ? static_cast<float>(pageHeight) : 1.0f;

    // The attachment gets a one-page atlas of its own. SetRegion is handed pointers into it, so
    // atlas and attachment must live equally long. Both sit behind unique_ptr, so neither object
    // moves when the record is moved or the created vector grows.
    auto atlas = std::make_unique<skel::Atlas>();
    const int32_t page = atlas->AddPage(s->name ? s->name : "", pageWidth, pageHeight, entry->tp);
    skel::AtlasRegion region;
    region.name = name;
    region.page = page;
    region.width = entry->w, region.height = entry->h;
    region.originalWidth = entry->w, region.originalHeight = entry->h;
    // Texture coordinates are fractions of the page: a frame at x 64, 32 wide, on a page 256 wide
    // runs from u 0.25 to u2 0.375.
    region.u = static_cast<float>(entry->x) / W;
    region.v = static_cast<float>(entry->y) / H;
    region.u2 = static_cast<float>(entry->x + entry->w) / W;
    region.v2 = static_cast<float>(entry->y + entry->h) / H;
    const skel::AtlasRegion* made = atlas->AddRegion(region);

    auto attachment = std::make_unique<skel::RegionAttachment>(name);
    attachment->path = name;
    attachment->SetRegion(made, &atlas->pages[static_cast<size_t>(page)]);
    attachment->width = entry->w;
    attachment->height = entry->h;
    // The frame's own offset is taken off the requested origin: origin 10 with offset 3 places the
    // attachment at 7.
    attachment->x = xOrigin - entry->xOffset;
    attachment->y = yOrigin - entry->yOffset;
    attachment->scaleX = xscale;
    attachment->scaleY = yscale;
    attachment->rotation = angle;
    // Red is the low byte of the colour, matching ColourWord. Alpha is a separate argument, so the
    // top byte of the colour is ignored.
    attachment->color.Set(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((colour >> 16) & 0xFF) / 255.0f, alpha);
    // Must follow the size, position, scale and rotation set above, because the corner offsets are
    // worked out from them.
    attachment->UpdateOffset();
    CreatedAttachment c{std::move(attachment),
                        std::move(atlas),
                        name,
                        s->index,
                        f,
                        xOrigin,
                        yOrigin,
                        xscale,
                        yscale,
                        angle,
                        colour,
                        alpha};
    created.push_back(std::move(c));
}

// Clears the texture of created attachments whose sprite no longer exists or no longer has a frame
// on that texture. The attachment objects stay in place, so slots pointing at them keep valid
// pointers.
void CSkeletonInstance::DropAttachmentsOfGoneSprites()
{
    for (CreatedAttachment& c : created)
    {
        skel::AtlasPage& page = c.atlas->pages[0];
        // A page already cleared is skipped, and nothing in this loop gives it a texture again.
        if (page.texture < 0) continue;
        const CSprite* s = Sprite_Get(c.spriteIndex);
        bool held = false;
        // The sprite is looked up by index and may be null; the loop then does not run and held
        // stays false. Otherwise one frame on the same texture page is enough to keep it.
        for (int32_t i = 0; s && s->pageEntries && i < s->numb && !held; ++i)
            held = s->pageEntries[i] && s->pageEntries[i]->tp == page.texture;
        if (!held) page.texture = -1;
    }
}

void CSkeletonInstance::SetAttachment(const char* slotName, const char* name, bool createdOnly)
{
    if (!skeleton || !slotName) return;
    skel::Slot* slot = skeleton->FindSlot(slotName);
    if (!slot) return;
    // A null name empties the slot, whereas a name that is not found leaves the current attachment
    // showing.
    if (!name)
    {
        slot->attachment = nullptr;
        return;
    }
    const int32_t index = slot->data->index;
    skel::Attachment* found = nullptr;
    if (!createdOnly)
    {
        // The current skin comes first, so its version of a name wins over those in other skins.
        // The remaining skins are then tried in order, until the first match.
        if (skeleton->skin) found = skeleton->skin->Get(index, name);
        for (size_t i = 0; !found && i < skeletonData->skins.size(); ++i)
            found = skeletonData->skins[i]->Get(index, name);
    }
    // Created attachments come last, unless createdOnly skipped the skins. They match by name
    // alone, so they fit whichever slot was asked for, and the earliest record wins when a name
    // repeats.
    for (size_t i = 0; !found && i < created.size(); ++i)
        if (created[i].name == name) found = created[i].attachment.get();
    if (found) slot->attachment = found;
}

const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* name) const
{
    // Checks whether the name could be found for this slot, in a skin or among the created
    // attachments. On success it returns the caller's own pointer, which lives just as long as the
    // caller's string.
    if (!skeleton || !slotName || !name) return nullptr;
    const int32_t index = skeletonData->FindSlot(slotName);
    if (index < 0) return nullptr;
    for (const auto& skin : skeletonData->skins)
        if (skin->Get(index, name)) return name;
    for (const CreatedAttachment& c : created)
        if (c.name == name) return name;
    return nullptr;
}

std::string CSkeletonInstance::GetAttachment(const char* slotName) const
{
    if (!skeleton || !slotName) return std::string();
    const int32_t index = skeletonData->FindSlot(slotName);
    if (index < 0) return std::string();
    // The index found in the shared data also addresses the live slots, so both arrays must keep
    // the same order. An unknown slot and an empty one both give an empty string.
    const skel::Attachment* shown = skeleton->slots[static_cast<size_t>(index)]->attachment;
    return shown ? shown->name : std::string();
}

// ---- Bones ---------------------------------------------------------------------------------

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t mapIndex) const
{
    if (!skeleton || !boneName) return false;
    const int32_t b = skeletonData->FindBone(boneName);
    // The lock is taken before the map is looked up and held until the last key is written.
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (b < 0 || !map) return false;
    const skel::BoneData& bone = skeletonData->bones[static_cast<size_t>(b)];
    // Clearing waits until both the bone and the map are known, so a failed call leaves the map as
    // it was.
    map->Clear();
    DsMap_AddKeyReal(mapIndex, "length", bone.length);
    DsMap_AddKeyReal(mapIndex, "x", bone.x);
    DsMap_AddKeyReal(mapIndex, "y", bone.y);
    DsMap_AddKeyReal(mapIndex, "angle", bone.rotation);
    DsMap_AddKeyReal(mapIndex, "xscale", bone.scaleX);
    DsMap_AddKeyReal(mapIndex, "yscale", bone.scaleY);
    // A root bone gets an empty parent string here, while GetBoneState leaves the key out.
    DsMap_AddKeyString(mapIndex, "parent",
                       bone.parent >= 0 ? skeletonData->bones[static_cast<size_t>(bone.parent)].name.c_str() : "");
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* boneName, int32_t mapIndex)
{
    // Reports the live bone, not the setup data. The world values are read as they stand; nothing
    // here recomputes them.
    if (!skeleton || !boneName) return false;
    skel::Bone* bone = skeleton->FindBone(boneName);
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (!bone || !map) return false;
    map->Clear();
    DsMap_AddKeyReal(mapIndex, "x", bone->x);
    DsMap_AddKeyReal(mapIndex, "y", bone->y);
    DsMap_AddKeyReal(mapIndex, "angle", bone->rotation);
    DsMap_AddKeyReal(mapIndex, "xscale", bone->scaleX);
    DsMap_AddKeyReal(mapIndex, "yscale", bone->scaleY);
    DsMap_AddKeyReal(mapIndex, "worldX", bone->worldX);
    DsMap_AddKeyReal(mapIndex, "worldY", bone->worldY);
    DsMap_AddKeyReal(mapIndex, "worldAngleX", bone->WorldRotationX());
    DsMap_AddKeyReal(mapIndex, "worldAngleY", bone->WorldRotationY());
    DsMap_AddKeyReal(mapIndex, "worldScaleX", bone->WorldScaleX());
    DsMap_AddKeyReal(mapIndex, "worldScaleY", bone->WorldScaleY());
    DsMap_AddKeyReal(mapIndex, "appliedAngle", bone->appliedRotation);
    if (bone->parent) DsMap_AddKeyString(mapIndex, "parent", bone->parent->data->name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t mapIndex)
{
    // Changes just the fields whose keys are in the map, so a map filled by GetBoneData can be
    // edited and passed back. Its parent key is ignored: the hierarchy cannot be changed this way.
    if (!skeleton || !boneName) return false;
    const int32_t b = skeletonData->FindBone(boneName);
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (b < 0 || !map) return false;
    // The setup data is the sprite's: every instance of the sprite sees the change.
    skel::BoneData& bone = skeletonData->bones[static_cast<size_t>(b)];
    MapReal(map, "length", &bone.length);
    MapReal(map, "x", &bone.x);
    MapReal(map, "y", &bone.y);
    MapReal(map, "angle", &bone.rotation);
    MapReal(map, "xscale", &bone.scaleX);
    MapReal(map, "yscale", &bone.scaleY);
    return true;
}

bool CSkeletonInstance::SetBoneState(const char* boneName, int32_t mapIndex)
{
    // Writes local values only. World and applied keys from a GetBoneState map are ignored, and
    // the bone's world values are not updated here.
    if (!skeleton || !boneName) return false;
    skel::Bone* bone = skeleton->FindBone(boneName);
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (!bone || !map) return false;
    MapReal(map, "x", &bone->x);
    MapReal(map, "y", &bone->y);
    MapReal(map, "angle", &bone->rotation);
    MapReal(map, "xscale", &bone->scaleX);
    MapReal(map, "yscale", &bone->scaleY);
    return true;
}

// ---- Slots ---------------------------------------------------------------------------------

uint32_t CSkeletonInstance::GetSlotColour(const char* slotName) const
{
    // An unknown slot or a missing skeleton reads as opaque white, just as GetSlotAlpha answers 1.
    const skel::Slot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    return slot ? ColourWord(slot->color) : 0xFFFFFFFFu;
}

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const
{
    const skel::Slot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    return slot ? slot->color.a : 1.0f;
}

void CSkeletonInstance::SetSlotColour(const char* slotName, uint32_t colour)
{
    // The top byte of the colour is ignored and the slot's alpha is left alone; SetSlotAlpha
    // changes that, storing its value without clamping.
    skel::Slot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    if (!slot) return;
    slot->color.r = static_cast<float>(colour & 0xFF) / 255.0f;
    slot->color.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    slot->color.b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

void CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha)
{
    skel::Slot* slot = skeleton && slotName ? skeleton->FindSlot(slotName) : nullptr;
    if (slot) slot->color.a = alpha;
}

// Lists what the live slots show now, including attachments swapped in by SetAttachment, while the
// sprite's version reports the setup attachments.
void CSkeletonInstance::ListSlotData(int32_t list) const
{
    if (!skeleton) return;
    for (const auto& slot : skeleton->slots)
        AddSlotMap(list, slot->data->name, slot->bone->data->name,
                   slot->attachment ? slot->attachment->name : std::string("(none)"));
}

// ---- Per sprite ----------------------------------------------------------------------------

void CSkeletonSprite::ListAnimations(int32_t list) const
{
    // Like the other listing methods here, this appends without clearing, so entries already in
    // the list stay ahead of the new names.
    if (!skeletonData) return;
    for (const auto& animation : skeletonData->animations) AddStringToList(list, animation->name);
}

void CSkeletonSprite::ListSkins(int32_t list) const
{
    if (!skeletonData) return;
    for (const auto& skin : skeletonData->skins) AddStringToList(list, skin->name);
}

void CSkeletonSprite::ListBones(int32_t list) const
{
    if (!skeletonData) return;
    for (const auto& bone : skeletonData->bones) AddStringToList(list, bone.name);
}

void CSkeletonSprite::ListSlots(int32_t list) const
{
    if (!skeletonData) return;
    for (const auto& slot : skeletonData->slots) AddStringToList(list, slot.name);
}

void CSkeletonSprite::ListSlotData(int32_t list) const
{
    // In the setup data a slot refers to its bone by index, where a live slot holds a pointer.
    if (!skeletonData) return;
    for (const auto& slot : skeletonData->slots)
        AddSlotMap(list, slot.name, skeletonData->bones[static_cast<size_t>(slot.bone)].name,
                   slot.attachmentName.empty() ? std::string("(none)") : slot.attachmentName);
}

void CSkeletonSprite::FindSlots(CInstance* instance, const char* animation, const char* skin, float frame, float x,
                                float y, float xscale, float yscale, float angle, float px, float py, int32_t list)
{
    {
        // The list is emptied before anything can return early, so old hits do not survive a call
        // that finds nothing. The inner scope releases the lock before the posing work.
        DsMutexGuard guard;
        if (CDS_List* l = DsList_Get(list)) l->Clear();
    }
    CSkeletonInstance* record = instance ? instance->GetSkeleton() : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (record && record->skeleton)
    {
        // The instance's own record is used directly, so an animation or skin given here stays set
        // on it after the call. Null leaves the current choice.
        if (animation) record->SetAnimation(animation);
        if (skin) record->SetSkin(skin);
    }
    else
    {
        // Without a usable record, a temporary one is posed from this sprite and destroyed on
        // return. It has no earlier state, so a null animation means the first one and a null skin
        // means the default skin.
        temporary = std::make_unique<CSkeletonInstance>(this);
        record = temporary.get();
        if (!record->skeleton) return;
        record->SetAnimation(animation ? animation
                                       : (skeletonData->animations.empty() ? nullptr
                                                                            : skeletonData->animations[0]->name.c_str()));
        record->SetSkin(skin ? skin : (skeletonData->defaultSkin ? skeletonData->defaultSkin->name.c_str() : ""));
    }
    SkeletonHold hold(record);
    // Posing must come before the hit tests, which read world positions from the bones.
    record->Pose(frame, x, y, xscale, yscale, angle, instance, nullptr);
    // Draw order runs from back to front, so hits are gathered first and then read backwards. If
    // body, arm and hat are drawn in that order and the point is over body and hat, the list
    // receives hat, then body.
    std::vector<std::string> hits;
    for (const skel::Slot* slot : record->skeleton->drawOrder)
        if (SlotHit(*slot, px, py)) hits.push_back(slot->data->name);
    // The topmost (last drawn) first.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) AddStringToList(list, *it);
}
