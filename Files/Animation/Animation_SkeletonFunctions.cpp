// Animation_SkeletonFunctions: the skeleton built-ins: animations, skins, attachments, bones
// and slots of the acting instance's skeleton, the name lists of a skeleton sprite, and the
// skeleton draw calls.
#include "Files/Animation/Animation_SkeletonFunctions.h"

#include <cmath>
#include <string>
#include <vector>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"

namespace
{
// Releases what the result holds before overwriting it. Built-ins rely on this to answer twice: a
// failure value first, then the real answer once the work is done.
void AnswerReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void AnswerText(ScriptValue* result, const std::string& text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text.c_str());
}

// The skeleton of the acting instance, or null when self is not an instance (it may be a script
// object), has no skeleton record, or has a record whose skeleton was not made. A non-null answer
// therefore also means that self may be used as an instance.
CSkeletonInstance* SkeletonOf(CInstance* self)
{
    CSkeletonInstance* s = Instance_IsInstance(self) ? self->GetSkeleton() : nullptr;
    return s && s->skeleton ? s : nullptr;
}

// The three argument readers give 0, 0.0 or the empty text for an argument that was not passed, so
// a short call never reads past the end of args.
int32_t IntArg(const ScriptValue* args, int argc, int n) { return n < argc ? Arg_GetInt32(args, n) : 0; }
float RealArg(const ScriptValue* args, int argc, int n) { return n < argc ? Arg_GetFloat(args, n) : 0.0f; }
// Returns its own copy of the text, so it stays usable while later arguments are converted, which
// may run game code.
std::string TextArg(const ScriptValue* args, int argc, int n)
{
    const char* t = n < argc ? Arg_GetString(args, n) : nullptr;
    return t ? t : "";
}

// The skeleton sprite at a sprite index, or null.
CSprite* SkeletonSprite(int32_t index)
{
    CSprite* sprite = Sprite_Get(index);
    // All three must hold before the record is used: the sprite's kind, the record itself, and the
    // skeleton data read from its texts.
    return sprite && sprite->kind == SPRITE_KIND_SKELETON && sprite->skeletonData &&
                   sprite->skeletonData->skeletonData
               ? sprite
               : nullptr;
}

// A list index that names a live list; reports the missing structure otherwise.
bool ListExists(int32_t list)
{
    // The lock covers this lookup only and is let go on return. Callers therefore pass on the list
    // index, not a pointer to the list.
    DsMutexGuard guard;
    return DsList_FromIndex(list) != nullptr;
}

// A text argument, or null for the empty text (no name given).
const char* Named(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
} // namespace

// Declares a built-in with the common signature under the name F_ plus its script name. Rows for
// aliases use that full function name directly.
#define SKELETON_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Every built-in converts its arguments before it looks up the skeleton or the sprite: a
// conversion may run a script object's valueOf or toString, which may delete or replace the
// sprite (and so its skeleton data) or give the instance another sprite.
SKELETON_BUILTIN(skeleton_animation_set)
{
    (void)other;
    const std::string name = TextArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s)
    {
        // This one answers 0 without a skeleton, where most of the other setters answer -1.
        AnswerReal(result, 0.0);
        return;
    }
    s->SetAnimation(name.c_str());
    // The instance's frame position and the track's are reset together, so the new animation
    // starts from its beginning and the two agree.
    self->image_index = 0.0f;
    s->SetFrame(0, 0.0f);
    AnswerReal(result, 1.0);
}

// Sets an animation on a chosen track, so that several can play at once. The answer is 1 whenever
// there is a skeleton, whatever entry SetAnimationExt returns.
SKELETON_BUILTIN(skeleton_animation_set_ext)
{
    (void)other;
    // The failure answer goes in first, so every early return below leaves -1 without setting it
    // again.
    AnswerReal(result, -1.0);
    const std::string name = TextArg(args, argc, 0);
    const int32_t track = IntArg(args, argc, 1);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    s->SetAnimationExt(name.c_str(), track);
    // Only track 0 is tied to the instance's image_index. Setting an animation on track 1, for
    // example, leaves image_index and the main animation's position alone.
    if (track == 0)
    {
        self->image_index = 0.0f;
        s->SetFrame(0, 0.0f);
    }
    AnswerReal(result, 1.0);
}

// Also skeleton_animation_get_ext (with the track).
SKELETON_BUILTIN(skeleton_animation_get)
{
    (void)other;
    // Called under its plain name without arguments it reads track 0; under the _ext name the
    // first argument picks the track.
    const int32_t track = argc > 0 ? IntArg(args, argc, 0) : 0;
    CSkeletonInstance* s = SkeletonOf(self);
    AnswerText(result, s ? s->GetAnimationName(track) : std::string());
}

// Sets how long the change from one named animation to another is blended. The pair is directed:
// from and to are passed on in that order.
SKELETON_BUILTIN(skeleton_animation_mix)
{
    (void)other;
    AnswerReal(result, -1.0);
    const std::string from = TextArg(args, argc, 0), to = TextArg(args, argc, 1);
    const float duration = RealArg(args, argc, 2);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    s->SetMix(from.c_str(), to.c_str(), duration);
    AnswerReal(result, 1.0);
}

// Answers 0 whether or not there was a skeleton whose track could be cleared.
SKELETON_BUILTIN(skeleton_animation_clear)
{
    (void)other;
    const int32_t track = IntArg(args, argc, 0);
    if (CSkeletonInstance* s = SkeletonOf(self)) s->ClearTrack(track);
    AnswerReal(result, 0.0);
}

SKELETON_BUILTIN(skeleton_animation_get_frame)
{
    (void)other;
    const int32_t track = IntArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    // -1 stands for no skeleton, which keeps it apart from frame 0.
    AnswerReal(result, s ? s->GetFrame(track) : -1.0);
}

SKELETON_BUILTIN(skeleton_animation_set_frame)
{
    (void)other;
    const int32_t track = IntArg(args, argc, 0);
    const float frame = RealArg(args, argc, 1);
    // Only the track's frame is set here. Unlike skeleton_animation_set, image_index is not
    // touched, not even for track 0.
    if (CSkeletonInstance* s = SkeletonOf(self)) s->SetFrame(track, frame);
    AnswerReal(result, 0.0);
}

// The animation is looked up by name and need not be the one playing. Without a skeleton the
// duration is 0.
SKELETON_BUILTIN(skeleton_animation_get_duration)
{
    (void)other;
    const std::string name = TextArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    AnswerReal(result, s ? s->GetAnimationDuration(name.c_str()) : 0.0);
}

SKELETON_BUILTIN(skeleton_animation_get_frames)
{
    (void)other;
    const std::string name = TextArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    AnswerReal(result, s ? s->GetAnimationFrames(name.c_str()) : 0.0);
}

// Changes the skin on the instance's own record, so it lasts beyond the next draw. SetDrawSkin
// above in the draw code is a separate path used by the draw calls.
SKELETON_BUILTIN(skeleton_skin_set)
{
    (void)other;
    AnswerReal(result, -1.0);
    const std::string name = TextArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    s->SetSkin(name.c_str());
    AnswerReal(result, 1.0);
}

SKELETON_BUILTIN(skeleton_skin_get)
{
    (void)other, (void)args, (void)argc;
    CSkeletonInstance* s = SkeletonOf(self);
    // The empty text stands for no skeleton here, since a text result has no room for -1.
    AnswerText(result, s ? s->GetSkin() : std::string());
}

// Puts an attachment into a slot, given either by name or by a sprite index. A sprite is turned
// into an attachment the first time and found again by its name after that.
SKELETON_BUILTIN(skeleton_attachment_set)
{
    (void)other;
    AnswerReal(result, -1.0);
    // The second argument's kind is read straight from args below, not through the bounds-checked
    // readers, so both arguments must be present.
    if (argc < 2) return;
    const std::string slot = TextArg(args, argc, 0);
    // Only a real string counts as a name. A number is taken as a sprite index, even though it
    // could be converted to text.
    const bool named = args[1].Kind() == ValueKind::String;
    const std::string name = named ? TextArg(args, argc, 1) : std::string();
    const int32_t spriteIndex = named ? -1 : Arg_GetInt32(args, 1);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    if (named)
    {
        // The last argument is false, so the name may be one from the skeleton data as well as one
        // made at run time.
        s->SetAttachment(slot.c_str(), name.c_str(), false);
        AnswerReal(result, 1.0);
        return;
    }
    // A sprite names an attachment after itself, made from its frame 0 at its origin.
    CSprite* sprite = Sprite_Get(spriteIndex);
    // An index without a sprite, such as -1, sets the slot with a null name instead of failing,
    // and the answer is still 1.
    if (!sprite || !sprite->name)
    {
        s->SetAttachment(slot.c_str(), nullptr, false);
        AnswerReal(result, 1.0);
        return;
    }
    // Setting the same sprite again finds the attachment made earlier, so repeated calls do not
    // pile up copies in the record. The fixed values are scales of 1, angle 0, white and alpha 1.
    if (!s->FindAttachment(slot.c_str(), sprite->name))
        s->CreateAttachment(sprite->name, sprite, 0, static_cast<float>(sprite->xOrigin),
                            static_cast<float>(sprite->yOrigin), 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
    s->SetAttachment(slot.c_str(), sprite->name, false);
    AnswerReal(result, 1.0);
}

SKELETON_BUILTIN(skeleton_attachment_get)
{
    (void)other;
    // Copied to a string first, then looked up; a skeleton-less self gives the empty text.
    const std::string slot = TextArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    AnswerText(result, s ? s->GetAttachment(slot.c_str()) : std::string());
}

namespace
{
// With `coloured`, the colour and alpha follow the eight common values; else white, alpha 1.
void CreateAttachment(ScriptValue* result, CInstance* self, int argc, ScriptValue* args, bool coloured)
{
    // Stays the answer on each refusal below: no skeleton, no such sprite, a negative frame, or a
    // sprite that is not a bitmap.
    AnswerReal(result, -1.0);
    const std::string name = TextArg(args, argc, 0);
    const int32_t spriteIndex = IntArg(args, argc, 1);
    const int32_t subimg = IntArg(args, argc, 2);
    // Arguments 3 to 7 are the x and y origin, the x and y scale and the angle. Braces evaluate
    // from left to right, so conversions that run game code happen in argument order.
    const float values[5] = {RealArg(args, argc, 3), RealArg(args, argc, 4), RealArg(args, argc, 5),
                             RealArg(args, argc, 6), RealArg(args, argc, 7)};
    // Every bit set: white, the same value skeleton_attachment_set uses. The plain form never
    // reads arguments 8 and 9, even if a call passes them.
    uint32_t colour = 0xFFFFFFFFu;
    float alpha = 1.0f;
    if (coloured)
    {
        colour = static_cast<uint32_t>(IntArg(args, argc, 8));
        alpha = RealArg(args, argc, 9);
    }
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    CSprite* sprite = Sprite_Get(spriteIndex);
    // The sprite is looked up only after all conversions, so one that a conversion deleted is
    // noticed here.
    if (!sprite || subimg < 0) return;
    // The attachment is a textured region cut from one frame, so a skeleton sprite or any other
    // kind is refused with a console message rather than an error.
    if (sprite->kind != SPRITE_KIND_BITMAP)
    {
        DebugConsole->Printf("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                             sprite->name ? sprite->name : "");
        return;
    }
    s->CreateAttachment(name.c_str(), sprite, subimg, values[0], values[1], values[2], values[3], values[4],
                        colour, alpha);
    AnswerReal(result, 1.0);
}
} // namespace

// The attachment is only made and kept on the instance's record; skeleton_attachment_set is what
// puts it into a slot.
SKELETON_BUILTIN(skeleton_attachment_create)
{
    (void)other;
    CreateAttachment(result, self, argc, args, false);
}

SKELETON_BUILTIN(skeleton_attachment_create_colour)
{
    (void)other;
    CreateAttachment(result, self, argc, args, true);
}

// Sets the flag that CSkeletonSprite::Draw reads after posing the instance, to outline its bounds
// over the skeleton. A call without arguments turns it off.
SKELETON_BUILTIN(skeleton_collision_draw_set)
{
    (void)other;
    AnswerReal(result, -1.0);
    const bool enable = argc > 0 && Arg_GetBool(args, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    s->drawCollision = enable;
    AnswerReal(result, 1.0);
}

// Body of a bone reader that fills the map from the named bone. It tells three outcomes apart: -1
// without a skeleton, 0 when the method reports failure, 1 when it succeeds.
#define SKELETON_BONE_GET(name, Method)                                                                      \
    SKELETON_BUILTIN(name)                                                                                   \
    {                                                                                                        \
        (void)other;                                                                                         \
        const std::string bone = TextArg(args, argc, 0);                                                     \
        const int32_t map = IntArg(args, argc, 1);                                                           \
        CSkeletonInstance* s = SkeletonOf(self);                                                             \
        if (!s) return AnswerReal(result, -1.0);                                                             \
        AnswerReal(result, s->Method(bone.c_str(), map) ? 1.0 : 0.0);                                        \
    }
// Body of a bone writer that takes its values from the map. Unlike the readers it does not pass on
// the method's result: 1 means only that there was a skeleton to call it on.
#define SKELETON_BONE_SET(name, Method)                                                                      \
    SKELETON_BUILTIN(name)                                                                                   \
    {                                                                                                        \
        (void)other;                                                                                         \
        AnswerReal(result, -1.0);                                                                            \
        const std::string bone = TextArg(args, argc, 0);                                                     \
        const int32_t map = IntArg(args, argc, 1);                                                           \
        CSkeletonInstance* s = SkeletonOf(self);                                                             \
        if (!s) return;                                                                                      \
        s->Method(bone.c_str(), map);                                                                        \
        AnswerReal(result, 1.0);                                                                             \
    }
// The data pair and the state pair differ only in the method called. The macros are undefined
// straight after, so later built-ins cannot pick them up by accident.
SKELETON_BONE_GET(skeleton_bone_data_get, GetBoneData)
SKELETON_BONE_GET(skeleton_bone_state_get, GetBoneState)
SKELETON_BONE_SET(skeleton_bone_data_set, SetBoneData)
SKELETON_BONE_SET(skeleton_bone_state_set, SetBoneState)
#undef SKELETON_BONE_GET
#undef SKELETON_BONE_SET

SKELETON_BUILTIN(skeleton_slot_colour_set)
{
    (void)other;
    AnswerReal(result, -1.0);
    const std::string slot = TextArg(args, argc, 0);
    // The cast keeps the bits as they are: an argument read as -1 becomes 0xFFFFFFFF.
    const auto colour = static_cast<uint32_t>(IntArg(args, argc, 1));
    const float alpha = RealArg(args, argc, 2);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    // The skeleton record takes colour and alpha through separate setters, so both calls are
    // needed to set the slot completely.
    s->SetSlotColour(slot.c_str(), colour);
    s->SetSlotAlpha(slot.c_str(), alpha);
    AnswerReal(result, 1.0);
}

SKELETON_BUILTIN(skeleton_slot_colour_get)
{
    (void)other;
    const std::string slot = TextArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    // Converted from unsigned, so a colour with its top bit set stays positive: 0xFFFFFFFF gives
    // 4294967295. That leaves -1 free to mean no skeleton.
    AnswerReal(result, s ? static_cast<double>(s->GetSlotColour(slot.c_str())) : -1.0);
}

SKELETON_BUILTIN(skeleton_slot_alpha_get)
{
    (void)other;
    const std::string slot = TextArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    AnswerReal(result, s ? s->GetSlotAlpha(slot.c_str()) : -1.0);
}

// Lists the slots of the instance's live skeleton, where skeleton_slot_data works on a sprite's
// stored data and needs no instance.
SKELETON_BUILTIN(skeleton_slot_data_instance)
{
    (void)other;
    AnswerReal(result, -1.0);
    const int32_t list = IntArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    // Tested before the list, so a missing list goes unmentioned when there is no skeleton to
    // list.
    if (!s) return;
    if (!ListExists(list)) return;
    s->ListSlotData(list);
    AnswerReal(result, 1.0);
}

// Always gives an array of four numbers, so a script can index it without checking first. It is
// all zeros without a skeleton or without bounds.
SKELETON_BUILTIN(skeleton_get_minmax)
{
    (void)other, (void)argc, (void)args;
    CSkeletonInstance* s = SkeletonOf(self);
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (s)
    {
        // Bones or attachments may have changed since the last pose, so the bounds are brought up
        // to date before they are read.
        s->UpdateBounds();
        // Cleared again on failure, as the call may have written some of the values before it gave
        // up.
        if (!s->GetMinMax(box)) box[0] = box[1] = box[2] = box[3] = 0.0f;
    }
    Value_MakeRealArray(result, {box[0], box[1], box[2], box[3]});
}

SKELETON_BUILTIN(skeleton_get_num_bounds)
{
    (void)other, (void)argc, (void)args;
    CSkeletonInstance* s = SkeletonOf(self);
    if (s) s->UpdateBounds();
    AnswerReal(result, s ? s->GetNumBounds() : 0.0);
}

// Gives one bounding polygon as an array: the count, the name, then the points as plain numbers.
// An unknown index and a missing skeleton both give the two-item array of 0 and an empty text.
SKELETON_BUILTIN(skeleton_get_bounds)
{
    (void)other;
    const int32_t index = IntArg(args, argc, 0);
    CSkeletonInstance* s = SkeletonOf(self);
    std::string name;
    int32_t count = 0;
    std::vector<float> points;
    // Must run before GetBounds, which is const and only reads the polygons as they stand.
    if (s) s->UpdateBounds();
    if (!s || !s->GetBounds(index, &name, &count, &points))
    {
        // An item with a null text is a number; one with a text is that text, and its number is
        // ignored.
        const MixedArrayItem items[2] = {{0.0, nullptr}, {0.0, ""}};
        Value_MakeMixedArray(result, 2, items);
        return;
    }
    std::vector<MixedArrayItem> items;
    items.push_back({static_cast<double>(count), nullptr});
    // The item only points into `name`, which must therefore stay unchanged and alive until the
    // array has been built.
    items.push_back({0.0, name.c_str()});
    // Appended flat in the order GetBounds gives them: a polygon with 6 floats makes an array of 8
    // items.
    for (float p : points) items.push_back({p, nullptr});
    Value_MakeMixedArray(result, static_cast<int32_t>(items.size()), items.data());
}

// The slots under the point go into the list; the result is -1 (nothing to release).
SKELETON_BUILTIN(skeleton_find_slot)
{
    (void)other;
    AnswerReal(result, -1.0);
    const float px = RealArg(args, argc, 0), py = RealArg(args, argc, 1);
    const int32_t list = IntArg(args, argc, 2);
    CSkeletonInstance* s = SkeletonOf(self);
    if (!s) return;
    if (!ListExists(list)) return;
    // The search runs on the data of the sprite the instance shows now, while the frame count
    // comes from its skeleton record.
    CSprite* sprite = Sprite_Get(self->sprite_index);
    if (!sprite || !sprite->skeletonData) return;
    // The instance's position is brought into the range of track 0's frame count before the pose,
    // since image_index itself can run past it.
    const float frame = Sprite_WrapAnimationPosition(self->image_index, s->GetAnimationFrameCount(sprite, 0));
    // Null for animation and skin means no names are given. The instance's own position, scales
    // and angle place the skeleton, so the point is in the same coordinates as x and y.
    sprite->skeletonData->FindSlots(self, nullptr, nullptr, frame, self->x, self->y, self->image_xscale,
                                    self->image_yscale, self->image_angle, px, py, list);
}

namespace
{
// The list built-ins: a sprite that is not a skeleton and a missing list are reported.
template <typename List>
void SpriteList(ScriptValue* result, int argc, ScriptValue* args, const char* notSkeleton, double done, List list)
{
    // Shared body of the sprite-based list built-ins. Callers supply the error text, the answer on
    // success and the method that fills the list. The sprite is tested before the list, so only
    // the first problem is reported.
    AnswerReal(result, -1.0);
    const int32_t spriteIndex = IntArg(args, argc, 0);
    const int32_t index = IntArg(args, argc, 1);
    CSprite* sprite = SkeletonSprite(spriteIndex);
    if (!sprite)
    {
        // Reported as a script error, unlike the wrong sprite kind in CreateAttachment, which only
        // prints to the console.
        Error_ReportAction(notSkeleton, false);
        return;
    }
    if (!ListExists(index)) return;
    list(sprite->skeletonData, index);
    AnswerReal(result, done);
}
} // namespace

SKELETON_BUILTIN(skeleton_animation_list)
{
    (void)self, (void)other;
    // The success value is also -1, so the answer does not tell whether it worked; the filled list
    // is the real result. The skin, bone and slot lists behave the same way.
    SpriteList(result, argc, args, "skeleton_animation_list: Sprite is not a Skeleton", -1.0,
               [](CSkeletonSprite* s, int32_t l) { s->ListAnimations(l); });
}

SKELETON_BUILTIN(skeleton_skin_list)
{
    (void)self, (void)other;
    SpriteList(result, argc, args, "skeleton_skin_list: Sprite is not a Skeleton", -1.0,
               [](CSkeletonSprite* s, int32_t l) { s->ListSkins(l); });
}

SKELETON_BUILTIN(skeleton_bone_list)
{
    (void)self, (void)other;
    SpriteList(result, argc, args, "skeleton_bone_list: Sprite is not a Skeleton", -1.0,
               [](CSkeletonSprite* s, int32_t l) { s->ListBones(l); });
}

SKELETON_BUILTIN(skeleton_slot_list)
{
    (void)self, (void)other;
    SpriteList(result, argc, args, "skeleton_slot_list: Sprite is not a Skeleton", -1.0,
               [](CSkeletonSprite* s, int32_t l) { s->ListSlots(l); });
}

SKELETON_BUILTIN(skeleton_slot_data)
{
    (void)self, (void)other;
    // The one user of SpriteList that answers 1 on success, so here -1 does mean that nothing was
    // listed.
    SpriteList(result, argc, args, "skeleton_slot_map: Sprite is not a Skeleton", 1.0,
               [](CSkeletonSprite* s, int32_t l) { s->ListSlotData(l); });
}

namespace
{
// The drawing arguments that follow the sprite (or instance), the animation and the skin:
// frame, x, y, xscale, yscale, angle, colour, alpha.
struct DrawArgs
{
    // Owns the texts: the pointers that Named takes from them last as long as the DrawArgs object,
    // which covers the whole draw call.
    std::string animation, skin;
    // draw_skeleton_time passes the frame field on as a time; draw_skeleton_instance passes it as
    // a frame.
    float frame, x, y, xscale, yscale, angle;
    int32_t colour;
    float alpha;
};
// Argument 0, the sprite or instance, is left to the caller, so reading starts at 1. Arguments
// that are missing come out as zero, scales and alpha included.
DrawArgs ReadDrawArgs(const ScriptValue* args, int argc)
{
    DrawArgs d;
    d.animation = TextArg(args, argc, 1);
    d.skin = TextArg(args, argc, 2);
    d.frame = RealArg(args, argc, 3);
    d.x = RealArg(args, argc, 4);
    d.y = RealArg(args, argc, 5);
    d.xscale = RealArg(args, argc, 6);
    d.yscale = RealArg(args, argc, 7);
    d.angle = RealArg(args, argc, 8);
    d.colour = IntArg(args, argc, 9);
    d.alpha = RealArg(args, argc, 10);
    return d;
}
} // namespace

SKELETON_BUILTIN(draw_skeleton)
{
    (void)other;
    // Remains the answer whether or not anything is drawn.
    AnswerReal(result, -1.0);
    const int32_t index = IntArg(args, argc, 0);
    const std::string animation = TextArg(args, argc, 1), skin = TextArg(args, argc, 2);
    // The frame is read as a whole number.
    const auto frame = static_cast<float>(IntArg(args, argc, 3));
    const float x = RealArg(args, argc, 4), y = RealArg(args, argc, 5), xscale = RealArg(args, argc, 6),
                yscale = RealArg(args, argc, 7), angle = RealArg(args, argc, 8);
    const int32_t colour = IntArg(args, argc, 9);
    const float alpha = RealArg(args, argc, 10);
    CSprite* sprite = SkeletonSprite(index);
    if (!sprite) return;
    // Only an instance drawing its own sprite poses its own skeleton (a script object has none).
    CInstance* instance = Instance_IsInstance(self) && self->sprite_index == index ? self : nullptr;
    // With an instance, its own record is posed and keeps the chosen animation and skin. With
    // null, DrawSkeleton works on a temporary, so drawing another sprite does not disturb the
    // caller's skeleton.
    sprite->skeletonData->DrawSkeleton(Named(animation), Named(skin), frame, x, y, xscale, yscale, angle,
                                       colour, alpha, instance);
}

SKELETON_BUILTIN(draw_skeleton_time)
{
    (void)self, (void)other;
    AnswerReal(result, -1.0);
    const int32_t index = IntArg(args, argc, 0);
    // Read before the sprite is looked up, as a conversion could delete the sprite.
    const DrawArgs d = ReadDrawArgs(args, argc);
    CSprite* sprite = SkeletonSprite(index);
    if (!sprite) return;
    sprite->skeletonData->DrawTime(Named(d.animation), Named(d.skin), d.frame, d.x, d.y, d.xscale, d.yscale,
                                   d.angle, d.colour, d.alpha);
}

SKELETON_BUILTIN(draw_skeleton_instance)
{
    (void)self, (void)other;
    AnswerReal(result, -1.0);
    const int32_t id = IntArg(args, argc, 0);
    const DrawArgs d = ReadDrawArgs(args, argc);
    // The instance is looked up after every argument has been converted, so the pointer is not
    // held across game code run by a conversion.
    CInstance* instance = Instance_FindByID(id);
    if (!instance)
    {
        DebugConsole->Printf("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* s = SkeletonOf(instance);
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    // Both halves are needed: the instance's record supplies the pose and attachments to copy, and
    // its current sprite's data does the drawing.
    if (!s || !sprite || !sprite->skeletonData)
    {
        DebugConsole->Printf("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // DrawInstance works on a copy of this record, so the named instance keeps its own animation,
    // skin and frame.
    sprite->skeletonData->DrawInstance(s, Named(d.animation), Named(d.skin), d.frame, d.x, d.y, d.xscale,
                                       d.yscale, d.angle, d.colour, d.alpha);
}

SKELETON_BUILTIN(draw_skeleton_collision)
{
    (void)self, (void)other;
    AnswerReal(result, -1.0);
    const int32_t index = IntArg(args, argc, 0);
    const std::string animation = TextArg(args, argc, 1);
    // There is no skin argument here, so everything after the animation sits one place earlier
    // than in the other draw calls (frame at 2, not 3), and ReadDrawArgs does not fit.
    const float frame = RealArg(args, argc, 2), x = RealArg(args, argc, 3), y = RealArg(args, argc, 4),
                xscale = RealArg(args, argc, 5), yscale = RealArg(args, argc, 6),
                angle = RealArg(args, argc, 7);
    const int32_t colour = IntArg(args, argc, 8);
    CSprite* sprite = SkeletonSprite(index);
    if (!sprite) return;
    sprite->skeletonData->DrawCollision(Named(animation), frame, x, y, xscale, yscale, angle, colour, sprite);
}

// Registers the general and the drawing built-ins. A function above can be reached under a script
// name only through a row in this table or the next, so a new one needs both a body and a row.
void SkeletonFunctions_AddRows()
{
    // Rows written out in braces give a second script name to an existing function, such as the
    // color spelling beside colour. Both names then run the same code.
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(skeleton_animation_set, 1),
        BUILTIN_ROW(skeleton_animation_get, 0),
        BUILTIN_ROW(skeleton_animation_mix, 3),
        BUILTIN_ROW(skeleton_animation_set_ext, 2),
        {"skeleton_animation_get_ext", F_skeleton_animation_get, 1},
        BUILTIN_ROW(skeleton_animation_get_duration, 1),
        BUILTIN_ROW(skeleton_animation_get_frames, 1),
        BUILTIN_ROW(skeleton_animation_clear, 1),
        BUILTIN_ROW(skeleton_skin_set, 2),
        BUILTIN_ROW(skeleton_skin_get, 2),
        BUILTIN_ROW(skeleton_attachment_set, 2),
        BUILTIN_ROW(skeleton_attachment_get, 2),
        BUILTIN_ROW(skeleton_attachment_create, 8),
        BUILTIN_ROW(skeleton_attachment_create_colour, 10),
        {"skeleton_attachment_create_color", F_skeleton_attachment_create_colour, 10},
        BUILTIN_ROW(skeleton_collision_draw_set, 1),
        BUILTIN_ROW(skeleton_bone_data_get, 2),
        BUILTIN_ROW(skeleton_bone_data_set, 2),
        BUILTIN_ROW(skeleton_bone_state_get, 2),
        BUILTIN_ROW(skeleton_bone_state_set, 2),
        BUILTIN_ROW(draw_skeleton, 11),
        BUILTIN_ROW(draw_skeleton_time, 11),
        BUILTIN_ROW(draw_skeleton_instance, 4),
        BUILTIN_ROW(draw_skeleton_collision, 9),
    };
    Function_AddRows(rows);
}

// Registers the built-ins for lists, slots, track frames and bounds in a separate step, in the
// same way as the table above.
void SkeletonFunctions_AddListRows()
{
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(skeleton_animation_list, 2),
        BUILTIN_ROW(skeleton_skin_list, 2),
        BUILTIN_ROW(skeleton_bone_list, 2),
        BUILTIN_ROW(skeleton_slot_list, 2),
        BUILTIN_ROW(skeleton_slot_data, 2),
        BUILTIN_ROW(skeleton_slot_data_instance, 1),
        BUILTIN_ROW(skeleton_slot_colour_set, 3),
        {"skeleton_slot_color_set", F_skeleton_slot_colour_set, 3},
        BUILTIN_ROW(skeleton_slot_colour_get, 1),
        {"skeleton_slot_color_get", F_skeleton_slot_colour_get, 1},
        BUILTIN_ROW(skeleton_slot_alpha_get, 1),
        BUILTIN_ROW(skeleton_animation_get_frame, 1),
        BUILTIN_ROW(skeleton_animation_set_frame, 2),
        BUILTIN_ROW(skeleton_get_minmax, 0),
        BUILTIN_ROW(skeleton_get_num_bounds, 0),
        BUILTIN_ROW(skeleton_get_bounds, 1),
        BUILTIN_ROW(skeleton_find_slot, 3),
    };
    Function_AddRows(rows);
}
