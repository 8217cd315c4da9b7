// skeleton_json: reading skeleton data (bones, slots, skins, events, animations) from JSON text.
#include "host/skeleton/skeleton.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace skel
{
namespace
{

// The most vertices one attachment may have: triangle indices are 16-bit.
constexpr size_t kMaxVertices = 65536;

// An absent key, a key whose value is JSON null and a container that is not an object all give
// nullptr, so callers handle one case. The result is borrowed from `object`, with no reference
// taken, and must not be released by the caller.
json_object* Member(json_object* object, const char* key)
{
    json_object* value = nullptr;
    if (!object || !json_object_is_type(object, json_type_object)) return nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// JSON keeps integers and doubles apart, and an exporter may write 1 or 1.0 for the same value, so
// both types count. A null value is not a number.
bool IsNumber(json_object* value)
{
    return value && (json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int));
}

// A missing, non-numeric or non-finite value gives the fallback, while a finite value too big for
// float is held at the float limit: 1e39 becomes about 3.4e38. The limits are tested on the double
// because converting an out-of-range double to float is undefined.
float Number(json_object* object, const char* key, float fallback)
{
    json_object* value = Member(object, key);
    if (!IsNumber(value)) return fallback;
    const double d = json_object_get_double(value);
    if (!std::isfinite(d)) return fallback;
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

// Fractions are cut toward zero, so 3.7 gives 3 and -3.7 gives -3. Unlike Number, a value outside
// the 32-bit range is not clamped: 3000000000 gives the fallback.
int32_t Integer(json_object* object, const char* key, int32_t fallback)
{
    json_object* value = Member(object, key);
    if (!IsNumber(value)) return fallback;
    const double d = json_object_get_double(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // takes the fallback before the cast.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return fallback;
    return static_cast<int32_t>(d);
}

// The returned text belongs to the JSON tree and lives only until ReadJson releases the root, so
// whatever is kept must be copied. A number or boolean is not turned into text; it gives the
// fallback.
const char* Text(json_object* object, const char* key, const char* fallback)
{
    json_object* value = Member(object, key);
    if (!value || !json_object_is_type(value, json_type_string)) return fallback;
    return json_object_get_string(value);
}

// Accepts both letter cases. The result is 0 to 15, or -1 for another character, including the
// terminating zero.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" (or "RRGGBB" with alpha 1); false when malformed.
bool ParseColor(const char* text, Color* out, bool withAlpha)
{
    const size_t n = std::strlen(text);
    // The length must match exactly: a six-digit colour fails where alpha is expected, and an
    // eight-digit one fails where it is not.
    if (n != (withAlpha ? 8u : 6u)) return false;
    // All parts start at 1, so the fourth one is the alpha when only three pairs are read.
    float parts[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < n / 2; ++i)
    {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Each pair of digits becomes 0 to 1. "FF8000" without alpha gives 255/255 = 1, 128/255 =
        // about 0.502 and 0, with alpha left at 1. `out` is written only after every pair has been
        // read, so a malformed text leaves it untouched.
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out->Set(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

// Holds the state of one load. The Read* methods append to `data` and turn names into indices by
// looking them up in what is already there, so each depends on the sections read before it. A
// failure is recorded once through Fail or Bad and passed up as null or false, which stops the
// load.
class JsonReader
{
  public:
    // Both pointers are borrowed and either may be null. Without an atlas, region and mesh
    // attachments fail because their region cannot be found, while other attachment kinds still
    // load.
    JsonReader(const Atlas* a, std::string* e) : atlas(a), error(e) {}

    std::unique_ptr<SkeletonData> Read(json_object* root)
    {
        if (!root || !json_object_is_type(root, json_type_object)) return Fail("Skeleton JSON is not an object");
        data = std::make_unique<SkeletonData>();
        // The header is optional. Without it the four values stay as SkeletonData sets them; with
        // it, a missing value becomes 0.
        if (json_object* info = Member(root, "skeleton"))
        {
            data->x = Number(info, "x", 0.0f);
            data->y = Number(info, "y", 0.0f);
            data->width = Number(info, "width", 0.0f);
            data->height = Number(info, "height", 0.0f);
        }
        // The order matters. Slots name bones, constraints name bones or slots, skins name slots,
        // and animations name all of these and events too. Linked meshes are resolved before the
        // animations because deform keys need the final vertices. The chain stops at the first
        // failure, so the first message is the one reported.
        if (!ReadBones(Member(root, "bones")) || !ReadSlots(Member(root, "slots")) || !ReadIk(Member(root, "ik")) ||
            !ReadTransformConstraints(Member(root, "transform")) || !ReadPathConstraints(Member(root, "path")) ||
            !ReadSkins(Member(root, "skins")) || !ResolveLinkedMeshes() || !ReadEvents(Member(root, "events")) ||
            !ReadAnimations(Member(root, "animations")))
            return nullptr;
        // This points into data->skins and is null when no skin has that name. The skins are
        // complete by now.
        data->defaultSkin = data->FindSkin("default");
        // `data` is a member, so it is not moved implicitly on return and the std::move is
        // required. Afterwards the reader holds nothing.
        return std::move(data);
    }

  private:
    // Regions and pages found here are stored in attachments as pointers, so the atlas must
    // outlive the skeleton data and keep its pages in place.
    const Atlas* atlas;
    std::string* error;
    std::unique_ptr<SkeletonData> data;

    // Tells the two null results of ReadAttachment apart: an error, which sets this, and a kind
    // that is left out, which does not.
    bool failed = false;

    // Linked meshes wait for every skin: their parent may come later.
    struct PendingLink
    {
        // Borrowed. The skin owns the mesh through a unique_ptr, and moving that pointer into the
        // skin does not move the mesh, so the address still holds when the links are resolved.
        MeshAttachment* mesh;
        std::string skin; // empty: the default skin
        // The slot of the linked mesh itself. The parent is looked up in this same slot, even when
        // it is in another skin.
        int32_t slot;
        std::string parent;
        bool inheritDeform;
    };
    std::vector<PendingLink> links;
    // Set by ReadSkins before it reads the attachments of a slot, and copied into each
    // PendingLink. ReadAttachment gets only the slot's name, so the index reaches it this way.
    int32_t currentSlot = -1;

    // Returning nullptr_t lets one `return Fail(...)` serve functions that return different
    // unique_ptr types. A later call would overwrite the message, so callers return at once.
    std::nullptr_t Fail(const std::string& why)
    {
        failed = true;
        if (error) *error = why;
        return nullptr;
    }
    // The same as Fail for methods that report by bool. It always returns false, which also allows
    // `condition || Bad(...)`.
    bool Bad(const std::string& why)
    {
        Fail(why);
        return false;
    }

    // The one section that must be present and non-empty. A bone's index is its position in the
    // list, and later sections store that index and use it on data->bones directly.
    bool ReadBones(json_object* bones)
    {
        if (!bones || !json_object_is_type(bones, json_type_array) || json_object_array_length(bones) == 0)
            return Bad("Skeleton has no bones");
        const size_t n = json_object_array_length(bones);
        for (size_t i = 0; i < n; ++i)
        {
            json_object* item = json_object_array_get_idx(bones, i);
            BoneData bone;
            bone.index = static_cast<int32_t>(i);
            const char* name = Text(item, "name", nullptr);
            if (!name) return Bad("Bone " + std::to_string(i) + " has no name");
            bone.name = name;
            // Everything refers to bones by name, and FindBone returns the first match, so a
            // second bone of the same name could never be reached.
            if (data->FindBone(bone.name) >= 0) return Bad("Bone name repeated: " + bone.name);
            // Exactly one bone, the first, has no parent. If the first one names a parent the load
            // fails, because no bone has been stored yet to match it.
            if (const char* parent = Text(item, "parent", nullptr))
            {
                // A parent must come before its child, which also rules out cycles.
                bone.parent = data->FindBone(parent);
                // A bone that names itself also ends here, since it is stored only after its own
                // parent has been looked up.
                if (bone.parent < 0) return Bad("Parent bone not found: " + std::string(parent));
            }
            else if (i > 0)
                return Bad("Bone " + bone.name + " has no parent");
            bone.length = Number(item, "length", 0.0f);
            bone.x = Number(item, "x", 0.0f);
            bone.y = Number(item, "y", 0.0f);
            bone.rotation = Number(item, "rotation", 0.0f);
            // Scales default to 1 and the other values to 0, so a bone with only a name and parent
            // sits on its parent unchanged.
            bone.scaleX = Number(item, "scaleX", 1.0f);
            bone.scaleY = Number(item, "scaleY", 1.0f);
            bone.shearX = Number(item, "shearX", 0.0f);
            bone.shearY = Number(item, "shearY", 0.0f);
            data->bones.push_back(bone);
        }
        return true;
    }

    // The section may be absent. A slot's index is its position in the list, and draw order keys
    // count their offsets from these positions.
    bool ReadSlots(json_object* slots)
    {
        if (!slots) return true;
        if (!json_object_is_type(slots, json_type_array)) return Bad("Slots are not a list");
        const size_t n = json_object_array_length(slots);
        for (size_t i = 0; i < n; ++i)
        {
            json_object* item = json_object_array_get_idx(slots, i);
            SlotData slot;
            slot.index = static_cast<int32_t>(i);
            const char* name = Text(item, "name", nullptr);
            const char* bone = Text(item, "bone", nullptr);
            if (!name || !bone) return Bad("Slot " + std::to_string(i) + " lacks its name or bone");
            slot.name = name;
            if (data->FindSlot(slot.name) >= 0) return Bad("Slot name repeated: " + slot.name);
            slot.bone = data->FindBone(bone);
            if (slot.bone < 0) return Bad("Slot bone not found: " + std::string(bone));
            // A missing colour, or one that is not text, keeps the colour SlotData starts with.
            // Text that is present but malformed fails the load.
            if (const char* color = Text(item, "color", nullptr))
                if (!ParseColor(color, &slot.color, true)) return Bad("Bad slot colour: " + std::string(color));
            // The dark colour has six digits and no alpha. `hasDark` records that one was given,
            // so that it can be told apart from a slot that merely holds the initial value.
            if (const char* dark = Text(item, "dark", nullptr))
            {
                if (!ParseColor(dark, &slot.dark, false)) return Bad("Bad slot dark colour: " + std::string(dark));
                slot.hasDark = true;
            }
            // Empty when the slot names no attachment. The name is not checked against the skins,
            // which are read later.
            slot.attachmentName = Text(item, "attachment", "");
            // An unknown blend name falls back to Normal without an error, unlike the path
            // constraint modes, where an unknown name fails the load.
            const std::string blend = Text(item, "blend", "normal");
            if (blend == "additive") slot.blendMode = BlendMode::Additive;
            else if (blend == "multiply") slot.blendMode = BlendMode::Multiply;
            else if (blend == "screen") slot.blendMode = BlendMode::Screen;
            else slot.blendMode = BlendMode::Normal;
            data->slots.push_back(slot);
        }
        return true;
    }

    // Only a real JSON boolean counts. The number 1 or the text "true" gives the fallback.
    static bool Flag(json_object* object, const char* key, bool fallback)
    {
        json_object* value = Member(object, key);
        return value && json_object_is_type(value, json_type_boolean) ? json_object_get_boolean(value) != 0 : fallback;
    }

    // The "bones" names of a constraint: known bones, at least one.
    bool ConstraintBones(json_object* item, const std::string& where, std::vector<int32_t>* out)
    {
        // Indices are appended to `out` in the order of the list. ReadIk relies on that order,
        // taking the first bone as the parent and the second as the child.
        json_object* list = Member(item, "bones");
        if (!list || !json_object_is_type(list, json_type_array) || json_object_array_length(list) == 0)
            return Bad(where + " has no bones");
        const size_t n = json_object_array_length(list);
        for (size_t i = 0; i < n; ++i)
        {
            // An entry that is not text is treated like an unknown name: both give -1 and fail.
            json_object* name = json_object_array_get_idx(list, i);
            const int32_t bone =
                name && json_object_is_type(name, json_type_string) ? data->FindBone(json_object_get_string(name)) : -1;
            if (bone < 0) return Bad(where + " names a bone that is not there");
            out->push_back(bone);
        }
        return true;
    }

    // The constraint's name and order; the list must be a list of objects.
    template <typename Each>
    bool ReadConstraintList(json_object* list, const char* what, Each each)
    {
        // An absent list is fine and adds nothing. For each entry, `each` gets the JSON item, a
        // description for messages, the name and the order; when it returns false it must already
        // have reported why, since nothing is reported here.
        if (!list) return true;
        if (!json_object_is_type(list, json_type_array)) return Bad(std::string(what) + " constraints are not a list");
        const size_t n = json_object_array_length(list);
        for (size_t i = 0; i < n; ++i)
        {
            json_object* item = json_object_array_get_idx(list, i);
            // An item that is not an object fails here as well, because Text then finds no name in
            // it.
            const char* name = Text(item, "name", nullptr);
            if (!name) return Bad(std::string(what) + " constraint " + std::to_string(i) + " has no name");
            if (!each(item, std::string(what) + " constraint " + name, name, Integer(item, "order", 0))) return false;
        }
        return true;
    }

    // For constraints whose target is a bone. Path constraints aim at a slot and look it up
    // themselves. When the lookup fails, *target is left at -1 and Bad supplies the false result.
    bool ConstraintTarget(json_object* item, const std::string& where, int32_t* target)
    {
        const char* name = Text(item, "target", nullptr);
        *target = name ? data->FindBone(name) : -1;
        return *target >= 0 || Bad(where + " has no known target bone");
    }

    bool ReadIk(json_object* list)
    {
        return ReadConstraintList(list, "IK", [&](json_object* item, const std::string& where, const char* name,
                                                  int32_t order) {
            // Built locally and stored only after every check passes, so data->ikConstraints never
            // holds a half-read entry.
            IkConstraintData c;
            c.name = name;
            c.order = order;
            if (!ConstraintBones(item, where, &c.bones) || !ConstraintTarget(item, where, &c.target)) return false;
            if (c.bones.size() > 2) return Bad(where + " has more than two bones");
            // The child of a two-bone chain hangs from the first bone.
            if (c.bones.size() == 2 && data->bones[static_cast<size_t>(c.bones[1])].parent != c.bones[0])
                return Bad(where + " bones are not parent and child");
            // The target must lie outside the chain, since bending a bone that is also the target
            // would move the goal along with it.
            for (int32_t b : c.bones)
                if (b == c.target) return Bad(where + " bends its own target");
            c.mix = Number(item, "mix", 1.0f);
            c.softness = Number(item, "softness", 0.0f);
            // Stored as a sign, 1 or -1. IK timeline keys write the same flag as 1.0 or -1.0.
            c.bendDirection = Flag(item, "bendPositive", true) ? 1 : -1;
            c.compress = Flag(item, "compress", false);
            c.stretch = Flag(item, "stretch", false);
            c.uniform = Flag(item, "uniform", false);
            data->ikConstraints.push_back(std::move(c));
            return true;
        });
    }

    // The offsets default to 0, the scale ones included, unlike a bone's own scale, which defaults
    // to 1. The mixes default to 1.
    bool ReadTransformConstraints(json_object* list)
    {
        return ReadConstraintList(list, "Transform", [&](json_object* item, const std::string& where,
                                                         const char* name, int32_t order) {
            TransformConstraintData c;
            c.name = name;
            c.order = order;
            if (!ConstraintBones(item, where, &c.bones) || !ConstraintTarget(item, where, &c.target)) return false;
            c.offsetRotation = Number(item, "rotation", 0.0f);
            c.offsetX = Number(item, "x", 0.0f);
            c.offsetY = Number(item, "y", 0.0f);
            c.offsetScaleX = Number(item, "scaleX", 0.0f);
            c.offsetScaleY = Number(item, "scaleY", 0.0f);
            c.offsetShearY = Number(item, "shearY", 0.0f);
            c.rotateMix = Number(item, "rotateMix", 1.0f);
            c.translateMix = Number(item, "translateMix", 1.0f);
            c.scaleMix = Number(item, "scaleMix", 1.0f);
            c.shearMix = Number(item, "shearMix", 1.0f);
            c.relative = Flag(item, "relative", false);
            c.local = Flag(item, "local", false);
            data->transformConstraints.push_back(std::move(c));
            return true;
        });
    }

    bool ReadPathConstraints(json_object* list)
    {
        return ReadConstraintList(list, "Path", [&](json_object* item, const std::string& where, const char* name,
                                                    int32_t order) {
            PathConstraintData c;
            c.name = name;
            c.order = order;
            if (!ConstraintBones(item, where, &c.bones)) return false;
            const char* target = Text(item, "target", nullptr);
            // The target is a slot here, not a bone, so it cannot go through ConstraintTarget.
            c.target = target ? data->FindSlot(target) : -1;
            if (c.target < 0) return Bad(where + " has no known target slot");
            // The default names are accepted below but assign nothing: "percent", "length" and
            // "tangent" leave the mode PathConstraintData starts with. If those initial modes
            // change, the meaning of these names changes with them. A misspelt mode fails rather
            // than being taken as the default.
            const std::string position = Text(item, "positionMode", "percent");
            const std::string spacing = Text(item, "spacingMode", "length");
            const std::string rotate = Text(item, "rotateMode", "tangent");
            if (position == "fixed") c.positionMode = PathConstraintData::Position::Fixed;
            else if (position != "percent") return Bad(where + " has an unknown position mode");
            if (spacing == "fixed") c.spacingMode = PathConstraintData::Spacing::Fixed;
            else if (spacing == "percent") c.spacingMode = PathConstraintData::Spacing::Percent;
            else if (spacing != "length") return Bad(where + " has an unknown spacing mode");
            if (rotate == "chain") c.rotateMode = PathConstraintData::Rotate::Chain;
            else if (rotate == "chainScale") c.rotateMode = PathConstraintData::Rotate::ChainScale;
            else if (rotate != "tangent") return Bad(where + " has an unknown rotate mode");
            c.offsetRotation = Number(item, "rotation", 0.0f);
            c.position = Number(item, "position", 0.0f);
            c.spacing = Number(item, "spacing", 0.0f);
            c.rotateMix = Number(item, "rotateMix", 1.0f);
            c.translateMix = Number(item, "translateMix", 1.0f);
            data->pathConstraints.push_back(std::move(c));
            return true;
        });
    }

    // A list of numbers; false when it is not one.
    static bool Floats(json_object* list, std::vector<float>* out)
    {
        // Reading is all or nothing for the caller: on false, `out` may hold the numbers read
        // before the bad one and must not be used.
        out->clear();
        if (!list || !json_object_is_type(list, json_type_array)) return false;
        const size_t n = json_object_array_length(list);
        out->reserve(n);
        for (size_t i = 0; i < n; ++i)
        {
            json_object* v = json_object_array_get_idx(list, i);
            if (!IsNumber(v)) return false;
            const double d = json_object_get_double(v);
            // A value too large for float is refused here, whereas Number clamps it. In a list of
            // vertices or indices a silently changed number would be hard to notice.
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
            out->push_back(static_cast<float>(d));
        }
        return true;
    }

    // Plain (2 * count floats) or weighted vertices; false when they do not fit `count`.
    bool ReadVertices(json_object* item, int32_t count, VertexAttachment* attachment)
    {
        // The JSON does not say which layout it uses, so the size of the list decides. Four plain
        // vertices take 8 floats; weighted ones take at least 5 floats each, so 20 or more, and
        // the two cannot be confused.
        std::vector<float> raw;
        // The count is checked before anything is sized from it. Exactly 65536 vertices are
        // allowed, as their highest index, 65535, still fits in 16 bits.
        if (count < 0 || static_cast<size_t>(count) > kMaxVertices || !Floats(Member(item, "vertices"), &raw))
            return false;
        // Counts floats, not vertices: x and y for each. It is the same for both layouts, however
        // many bones a vertex has.
        attachment->worldVerticesLength = count * 2;
        if (raw.size() == static_cast<size_t>(count) * 2)
        {
            // `bones` stays empty for plain vertices, and ReadDeformTimelines uses that emptiness
            // to tell the layouts apart.
            attachment->vertices = std::move(raw);
            return true;
        }
        // Weighted: per vertex a bone count, then bone index, x, y, weight per bone.
        size_t at = 0;
        for (int32_t v = 0; v < count; ++v)
        {
            if (at >= raw.size()) return false;
            // With one vertex, the list 1, 3, 10, 5, 1 reads as one bone: bone 3, position 10, 5
            // and weight 1. It leaves `bones` as 1, 3 and `vertices` as 10, 5, 1.
            const float boneCountF = raw[at++];
            // The range is tested on the float before the cast, because casting an out-of-range
            // float to an integer is undefined.
            if (!(boneCountF >= 1.0f) || boneCountF > static_cast<float>(data->bones.size())) return false;
            const auto boneCount = static_cast<int32_t>(boneCountF);
            // Refuses a fractional count such as 1.5, which the cast would have cut to 1.
            if (static_cast<float>(boneCount) != boneCountF) return false;
            attachment->bones.push_back(boneCount);
            for (int32_t k = 0; k < boneCount; ++k)
            {
                // `at` never passes the end of the list, so the subtraction cannot wrap. Each bone
                // needs four more floats.
                if (raw.size() - at < 4) return false;
                // Bone indices are checked against the bones already loaded, so later code can
                // index with them. The whole-number test comes last, when the cast is known to be
                // in range.
                const float boneF = raw[at];
                if (!(boneF >= 0.0f) || boneF >= static_cast<float>(data->bones.size()) ||
                    static_cast<float>(static_cast<int32_t>(boneF)) != boneF)
                    return false;
                attachment->bones.push_back(static_cast<int32_t>(boneF));
                attachment->vertices.push_back(raw[at + 1]);
                attachment->vertices.push_back(raw[at + 2]);
                attachment->vertices.push_back(raw[at + 3]);
                at += 4;
            }
        }
        // Leftover floats mean the list and `count` disagree, so the vertices are refused even
        // though each one was read.
        return at == raw.size();
    }

    // Sets both results or neither: without an atlas or a match, the region and *page are null.
    // The page is found through the index kept in the region.
    const AtlasRegion* FindRegion(const std::string& path, const AtlasPage** page)
    {
        const AtlasRegion* region = atlas ? atlas->FindRegion(path) : nullptr;
        *page = region ? &atlas->pages[static_cast<size_t>(region->page)] : nullptr;
        return region;
    }

    // Null has two meanings. With `failed` set the load must stop; without it the attachment is of
    // a kind that is left out. Callers must check `failed` before the pointer.
    std::unique_ptr<Attachment> ReadAttachment(json_object* item, const std::string& key, const std::string& slotName)
    {
        // The key is what the skin files the attachment under. The attachment's own name defaults
        // to that key, and the atlas path further down defaults to the name, so a bare entry uses
        // one word for all three.
        const std::string name = Text(item, "name", key.c_str());
        const std::string type = Text(item, "type", "region");
        const std::string where = "attachment '" + name + "' of slot '" + slotName + "'";
        if (type == "region")
        {
            auto region = std::make_unique<RegionAttachment>(name);
            region->path = Text(item, "path", name.c_str());
            region->x = Number(item, "x", 0.0f);
            region->y = Number(item, "y", 0.0f);
            region->scaleX = Number(item, "scaleX", 1.0f);
            region->scaleY = Number(item, "scaleY", 1.0f);
            region->rotation = Number(item, "rotation", 0.0f);
            region->width = Number(item, "width", 32.0f);
            region->height = Number(item, "height", 32.0f);
            if (const char* color = Text(item, "color", nullptr))
                if (!ParseColor(color, &region->color, true)) return Fail("Bad colour of " + where);
            const AtlasPage* page = nullptr;
            const AtlasRegion* atlasRegion = FindRegion(region->path, &page);
            if (!atlasRegion) return Fail("Region not found in atlas: " + region->path + " (" + where + ")");
            // Done after the placement and size fields are filled, with UpdateOffset last, so that
            // it runs on the finished region.
            region->SetRegion(atlasRegion, page);
            region->UpdateOffset();
            return region;
        }
        if (type == "mesh" || type == "linkedmesh")
        {
            auto mesh = std::make_unique<MeshAttachment>(name);
            mesh->path = Text(item, "path", name.c_str());
            if (const char* color = Text(item, "color", nullptr))
                if (!ParseColor(color, &mesh->color, true)) return Fail("Bad colour of " + where);
            mesh->width = Number(item, "width", 32.0f);
            mesh->height = Number(item, "height", 32.0f);
            if (type == "linkedmesh")
            {
                // Vertices, triangles and texture coordinates come from the parent mesh, once
                // every skin is read; the region is its own.
                const char* parent = Text(item, "parent", nullptr);
                if (!parent) return Fail("Linked mesh without parent: " + where);
                const AtlasPage* page = nullptr;
                // The region is looked up now, but UpdateUVs has to wait until ResolveLinkedMeshes
                // has copied the parent's texture coordinates.
                mesh->region = FindRegion(mesh->path, &page);
                mesh->page = page;
                if (!mesh->region) return Fail("Region not found in atlas: " + mesh->path + " (" + where + ")");
                // An empty skin name stands for the default skin. Deform keys are shared with the
                // parent unless "deform" is false.
                links.push_back(
                    PendingLink{mesh.get(), Text(item, "skin", ""), currentSlot, parent, Flag(item, "deform", true)});
                return mesh;
            }
            // The mesh has no vertex count of its own in the JSON. The number of u, v pairs gives
            // it, so an odd number of floats is an error.
            if (!Floats(Member(item, "uvs"), &mesh->regionUVs) || mesh->regionUVs.size() % 2 != 0)
                return Fail("Bad texture coordinates of " + where);
            // Capped one above the limit so that the cast to 32 bits cannot overflow and
            // ReadVertices still refuses the mesh. With 70000 pairs the count becomes 65537, which
            // is over 65536 and fails.
            const auto count = static_cast<int32_t>(std::min(mesh->regionUVs.size() / 2, kMaxVertices + 1));
            if (!ReadVertices(item, count, mesh.get())) return Fail("Bad vertices of " + where);
            // Read through Floats to reuse its checks. A float holds every whole number up to
            // 65535 exactly, so no index is changed.
            std::vector<float> triangles;
            if (!Floats(Member(item, "triangles"), &triangles) || triangles.size() % 3 != 0)
                return Fail("Bad triangles of " + where);
            for (float t : triangles)
            {
                // Since `count` is at most 65536, an index that passes is at most 65535 and fits
                // the uint16_t below. The whole-number test catches values such as 2.5.
                if (!(t >= 0.0f) || t >= static_cast<float>(count) || static_cast<float>(static_cast<int32_t>(t)) != t)
                    return Fail("Triangle index outside the vertices of " + where);
                mesh->triangles.push_back(static_cast<uint16_t>(t));
            }
            // The JSON counts hull vertices, while hullLength counts floats: a hull of 4 is stored
            // as 8. Values outside 0 to `count` are clamped instead of failing the load.
            mesh->hullLength = std::clamp(Integer(item, "hull", 0), 0, count) * 2;
            const AtlasPage* page = nullptr;
            mesh->region = FindRegion(mesh->path, &page);
            mesh->page = page;
            if (!mesh->region) return Fail("Region not found in atlas: " + mesh->path + " (" + where + ")");
            // Comes last because it needs both the region and the region's texture coordinates to
            // be in place.
            mesh->UpdateUVs();
            return mesh;
        }
        if (type == "boundingbox" || type == "clipping")
        {
            // Held by its base type so that one ReadVertices call serves both kinds.
            std::unique_ptr<VertexAttachment> shape;
            int32_t endSlot = -1;
            if (type == "clipping")
            {
                // Without "end" the slot stays -1. A name that is given must be known.
                if (const char* end = Text(item, "end", nullptr))
                {
                    endSlot = data->FindSlot(end);
                    if (endSlot < 0) return Fail("Clipping end slot not found: " + std::string(end));
                }
                auto clip = std::make_unique<ClippingAttachment>(name);
                clip->endSlot = endSlot;
                shape = std::move(clip);
            }
            else
                shape = std::make_unique<BoundingBoxAttachment>(name);
            // These shapes have no texture coordinates to count, so the JSON must state the number
            // of vertices. Below three there is no area. A missing count reads as 0 and fails.
            const int32_t count = Integer(item, "vertexCount", 0);
            if (count < 3 || !ReadVertices(item, count, shape.get())) return Fail("Bad vertices of " + where);
            return shape;
        }
        if (type == "path")
        {
            auto path = std::make_unique<PathAttachment>(name);
            path->closed = Flag(item, "closed", false);
            path->constantSpeed = Flag(item, "constantSpeed", true);
            const int32_t count = Integer(item, "vertexCount", 0);
            // Per segment three points (in handle, point, out handle); lengths per segment.
            if (count < 3 || count % 3 != 0 || !ReadVertices(item, count, path.get()))
                return Fail("Bad vertices of " + where);
            // One length per three points, whether or not the path is closed: 12 vertices need
            // exactly 4 lengths.
            if (!Floats(Member(item, "lengths"), &path->lengths) || path->lengths.size() != static_cast<size_t>(count / 3))
                return Fail("Bad lengths of " + where);
            return path;
        }
        if (type == "point")
        {
            // Just a position and an angle. It needs neither the atlas nor vertices, so it has no
            // way to fail.
            auto point = std::make_unique<PointAttachment>(name);
            point->x = Number(item, "x", 0.0f);
            point->y = Number(item, "y", 0.0f);
            point->rotation = Number(item, "rotation", 0.0f);
            return point;
        }
        // Kinds this runtime does not know are left out.
        return std::unique_ptr<Attachment>();
    }

    // Each linked mesh takes its parent's vertices, weights, triangles and hull; a parent
    // that is itself linked is resolved first. Deform keys follow the parent unless the link
    // says otherwise.
    bool ResolveLinkedMeshes()
    {
        // Runs in passes over the links, resolving those whose parent is ready. If A links to B
        // and B to a plain mesh, with A listed first, the first pass skips A and resolves B, and
        // the second resolves A.
        std::vector<uint8_t> done(links.size(), 0);
        size_t left = links.size();
        while (left > 0)
        {
            // Counts the links resolved in this pass. Each pass must settle at least one, which
            // bounds the loop; a pass that settles none means the remaining links form a cycle.
            size_t progress = 0;
            for (size_t i = 0; i < links.size(); ++i)
            {
                if (done[i]) continue;
                const PendingLink& link = links[i];
                const Skin* skin = link.skin.empty() ? data->FindSkin("default") : data->FindSkin(link.skin);
                if (!skin) return Bad("Linked mesh skin not found: " + link.skin);
                // Looks in the link's own slot, by the key the parent has in that skin, not by the
                // parent's own name.
                Attachment* found = skin->Get(link.slot, link.parent);
                if (!found || found->kind != AttachmentKind::Mesh)
                    return Bad("Linked mesh parent not found: " + link.parent);
                auto* parent = static_cast<MeshAttachment*>(found);
                bool parentPending = false;
                // The parent may itself be an unresolved link with no vertices to copy yet. A mesh
                // linked to itself is always pending here and so ends in the loop error.
                for (size_t j = 0; j < links.size(); ++j)
                    if (!done[j] && links[j].mesh == parent) parentPending = true;
                if (parentPending) continue;
                MeshAttachment& mesh = *link.mesh;
                // The geometry is copied, not shared, so each mesh owns its vectors.
                mesh.bones = parent->bones;
                mesh.vertices = parent->vertices;
                mesh.worldVerticesLength = parent->worldVerticesLength;
                mesh.regionUVs = parent->regionUVs;
                mesh.triangles = parent->triangles;
                mesh.hullLength = parent->hullLength;
                // Takes the parent's deformAttachment instead of the parent, so in a chain of
                // links that all inherit, every mesh refers to the same one. Without inheritance
                // the mesh refers to itself.
                mesh.deformAttachment = link.inheritDeform ? parent->deformAttachment : &mesh;
                // The texture coordinates are the parent's but the region is this mesh's own, so
                // the final ones are worked out again here.
                mesh.UpdateUVs();
                done[i] = 1;
                --left;
                ++progress;
            }
            if (progress == 0) return Bad("Linked meshes link to each other in a loop");
        }
        return true;
    }

    // Absent skins are fine. Each skin is filled completely before it joins data->skins, and its
    // linked meshes stay without geometry until ResolveLinkedMeshes runs.
    bool ReadSkins(json_object* skins)
    {
        if (!skins) return true;
        if (!json_object_is_type(skins, json_type_array)) return Bad("Skins are not a list");
        const size_t n = json_object_array_length(skins);
        for (size_t i = 0; i < n; ++i)
        {
            json_object* item = json_object_array_get_idx(skins, i);
            const char* name = Text(item, "name", nullptr);
            if (!name) return Bad("Skin " + std::to_string(i) + " has no name");
            if (data->FindSkin(name)) return Bad("Skin name repeated: " + std::string(name));
            auto skin = std::make_unique<Skin>(name);
            json_object* slots = Member(item, "attachments");
            // A skin without an attachments object is kept as an empty skin.
            if (slots && json_object_is_type(slots, json_type_object))
            {
                json_object_object_foreach(slots, slotName, attachments)
                {
                    const int32_t slot = data->FindSlot(slotName);
                    if (slot < 0) return Bad("Skin slot not found: " + std::string(slotName));
                    // The slot name is checked before this, so an unknown slot fails even when its
                    // value would have been skipped.
                    if (!json_object_is_type(attachments, json_type_object)) continue;
                    currentSlot = slot;
                    json_object_object_foreach(attachments, key, value)
                    {
                        auto attachment = ReadAttachment(value, key, slotName);
                        // Must come before the null test below, or an error would be mistaken for
                        // a kind that is left out and the load would go on.
                        if (failed) return false;
                        if (!attachment) continue;
                        // Stored under the JSON key, not attachment->name. Linked meshes and
                        // deform timelines look attachments up by this key.
                        skin->Add(slot, key, std::move(attachment));
                    }
                }
            }
            data->skins.push_back(std::move(skin));
        }
        return true;
    }

    // The values read here are defaults: an event key in an animation that leaves out "int" or
    // "float" takes them from its event.
    bool ReadEvents(json_object* events)
    {
        if (!events) return true;
        if (!json_object_is_type(events, json_type_object)) return Bad("Events are not a map");
        json_object_object_foreach(events, name, item)
        {
            EventData event;
            event.name = name;
            event.intValue = Integer(item, "int", 0);
            event.floatValue = Number(item, "float", 0.0f);
            event.stringValue = Text(item, "string", "");
            data->events.push_back(event);
        }
        return true;
    }

    // A curve comes in three forms: the text "stepped", one number with the other three in "c2" to
    // "c4", or a list of four numbers. No curve, or other text, leaves `curve` as it was
    // constructed. A list of another length, or another type, is an error.
    static bool ReadCurve(json_object* key, Curve* curve)
    {
        json_object* c = Member(key, "curve");
        if (!c) return true;
        if (json_object_is_type(c, json_type_string))
        {
            if (std::strcmp(json_object_get_string(c), "stepped") == 0) curve->kind = Curve::Stepped;
            return true;
        }
        if (IsNumber(c))
        {
            curve->kind = Curve::Bezier;
            // cx1 and cx2 are kept within 0 to 1, while cy1 and cy2 may go beyond, which allows
            // overshoot. A key with "curve" 0.25 and "c3" 0.75 gives 0.25, 0, 0.75, 1.
            curve->cx1 = std::clamp(static_cast<float>(json_object_get_double(c)), 0.0f, 1.0f);
            curve->cy1 = Number(key, "c2", 0.0f);
            curve->cx2 = std::clamp(Number(key, "c3", 1.0f), 0.0f, 1.0f);
            curve->cy2 = Number(key, "c4", 1.0f);
            return true;
        }
        std::vector<float> four;
        if (Floats(c, &four) && four.size() == 4)
        {
            curve->kind = Curve::Bezier;
            curve->cx1 = std::clamp(four[0], 0.0f, 1.0f);
            curve->cy1 = four[1];
            curve->cx2 = std::clamp(four[2], 0.0f, 1.0f);
            curve->cy2 = four[3];
            return true;
        }
        return false;
    }

    // The keys of one timeline, in time order, values read by `values`; a timeline whose keys
    // all read joins the animation.
    template <typename ReadValues>
    bool AddTimeline(json_object* keys, Timeline* timeline, Animation* animation, const std::string& where,
                     ReadValues values)
    {
        // `values` must append the data of one key to this same `timeline`, which the caller's
        // lambda captures by reference. That keeps times, curves and values in step: key i owns
        // `stride` floats starting at i * stride.
        if (!keys || !json_object_is_type(keys, json_type_array)) return Bad("Bad keys of " + where);
        const size_t n = json_object_array_length(keys);
        for (size_t i = 0; i < n; ++i)
        {
            json_object* key = json_object_array_get_idx(keys, i);
            // The first key often carries no time, so a missing one means 0. On a later key that
            // counts as going back, unless the times so far are all 0 or less.
            const float time = Number(key, "time", 0.0f);
            // Equal times are allowed: 0, 0.5, 0.5 is accepted, but 0.4 after 0.5 is refused.
            if (!timeline->times.empty() && time < timeline->times.back())
                return Bad("Keys out of time order in " + where);
            timeline->times.push_back(time);
            Curve curve;
            if (!ReadCurve(key, &curve)) return Bad("Bad curve in " + where);
            timeline->curves.push_back(curve);
            if (!values(key)) return Bad("Bad key in " + where);
            // The animation lasts until the latest key of all its timelines, so each timeline can
            // only extend it.
            animation->duration = std::max(animation->duration, time);
        }
        // The caller's timeline is moved from and must not be used after this. When a key fails,
        // nothing is added to the animation.
        animation->timelines.push_back(std::move(*timeline));
        return true;
    }

    bool ReadBoneTimelines(json_object* bones, Animation* animation)
    {
        if (!bones) return true;
        if (!json_object_is_type(bones, json_type_object)) return Bad("Bone timelines are not a map");
        json_object_object_foreach(bones, boneName, timelines)
        {
            const int32_t bone = data->FindBone(boneName);
            if (bone < 0) return Bad("Bone not found: " + std::string(boneName));
            // A bone's entry that is not an object is skipped, but only after its name has been
            // checked.
            if (!json_object_is_type(timelines, json_type_object)) continue;
            json_object_object_foreach(timelines, kind, keys)
            {
                Timeline timeline;
                timeline.target = bone;
                const std::string k = kind;
                // What a missing "x" or "y" means: 0 for translate and shear, 1 for scale, where 0
                // would collapse the bone.
                float fallback = 0.0f;
                // The stride is the number of floats each key adds and must match the pushes in
                // the lambda below: one for rotate, two for the others.
                if (k == "rotate") timeline.kind = Timeline::Rotate, timeline.stride = 1;
                else if (k == "translate") timeline.kind = Timeline::Translate, timeline.stride = 2;
                else if (k == "scale") timeline.kind = Timeline::Scale, timeline.stride = 2, fallback = 1.0f;
                else if (k == "shear") timeline.kind = Timeline::Shear, timeline.stride = 2;
                else return Bad("Unknown bone timeline: " + k);
                const std::string where = k + " of bone " + boneName;
                bool ok = AddTimeline(keys, &timeline, animation, where, [&](json_object* key) {
                    if (timeline.kind == Timeline::Rotate)
                        timeline.values.push_back(Number(key, "angle", 0.0f));
                    else
                    {
                        timeline.values.push_back(Number(key, "x", fallback));
                        timeline.values.push_back(Number(key, "y", fallback));
                    }
                    return true;
                });
                if (!ok) return false;
            }
        }
        return true;
    }

    bool ReadSlotTimelines(json_object* slots, Animation* animation)
    {
        if (!slots) return true;
        if (!json_object_is_type(slots, json_type_object)) return Bad("Slot timelines are not a map");
        json_object_object_foreach(slots, slotName, timelines)
        {
            const int32_t slot = data->FindSlot(slotName);
            if (slot < 0) return Bad("Slot not found: " + std::string(slotName));
            if (!json_object_is_type(timelines, json_type_object)) continue;
            json_object_object_foreach(timelines, kind, keys)
            {
                Timeline timeline;
                timeline.target = slot;
                const std::string k = kind;
                // Attachment keys go to `names` instead of `values`, so no stride is set for them.
                // A colour takes 4 floats; two colours take 7, as the dark one has no alpha.
                if (k == "attachment") timeline.kind = Timeline::Attachment;
                else if (k == "color") timeline.kind = Timeline::Color, timeline.stride = 4;
                else if (k == "twoColor") timeline.kind = Timeline::TwoColor, timeline.stride = 7;
                else return Bad("Unknown slot timeline: " + k);
                const std::string where = k + " of slot " + slotName;
                bool ok = AddTimeline(keys, &timeline, animation, where, [&](json_object* key) {
                    if (timeline.kind == Timeline::Attachment)
                    {
                        // A missing or null name is stored as empty text, so every key still has
                        // its entry in `names`.
                        timeline.names.push_back(Text(key, "name", ""));
                        return true;
                    }
                    Color light, dark{0, 0, 0, 1};
                    // The light colour is under "color" or "light" depending on the kind. If it is
                    // missing, opaque white is used; if it is malformed, the key fails and
                    // AddTimeline reports it.
                    if (!ParseColor(Text(key, timeline.kind == Timeline::Color ? "color" : "light", "FFFFFFFF"),
                                    &light, true))
                        return false;
                    if (timeline.kind == Timeline::TwoColor && !ParseColor(Text(key, "dark", "000000"), &dark, false))
                        return false;
                    timeline.values.insert(timeline.values.end(), {light.r, light.g, light.b, light.a});
                    if (timeline.kind == Timeline::TwoColor)
                        timeline.values.insert(timeline.values.end(), {dark.r, dark.g, dark.b});
                    return true;
                });
                if (!ok) return false;
            }
        }
        return true;
    }

    // Timelines of constraints by name: "ik" and "transform" map names to keys, "path" maps
    // names to its "position", "spacing" and "mix" keys.
    bool ReadConstraintTimelines(json_object* ik, json_object* transform, json_object* path, Animation* animation)
    {
        // Timelines refer to a constraint by its position in its own list, so index 0 can mean an
        // IK, a transform or a path constraint depending on the timeline's kind.
        auto findIk = [&](const char* name) {
            for (size_t i = 0; i < data->ikConstraints.size(); ++i)
                if (data->ikConstraints[i].name == name) return static_cast<int32_t>(i);
            return -1;
        };
        auto findTransform = [&](const char* name) {
            for (size_t i = 0; i < data->transformConstraints.size(); ++i)
                if (data->transformConstraints[i].name == name) return static_cast<int32_t>(i);
            return -1;
        };
        auto findPath = [&](const char* name) {
            for (size_t i = 0; i < data->pathConstraints.size(); ++i)
                if (data->pathConstraints[i].name == name) return static_cast<int32_t>(i);
            return -1;
        };
        if (ik)
        {
            if (!json_object_is_type(ik, json_type_object)) return Bad("IK timelines are not a map");
            json_object_object_foreach(ik, name, keys)
            {
                Timeline timeline;
                timeline.kind = Timeline::IkConstraint;
                // Five floats per key, in this order: mix, softness, bend direction, compress,
                // stretch. The flags become 1 or 0 so that they fit among the floats.
                timeline.stride = 5;
                timeline.target = findIk(name);
                if (timeline.target < 0) return Bad("IK constraint not found: " + std::string(name));
                // Supplies the fallback for compress and stretch only. A key without mix, softness
                // or bend direction gets 1, 0 and positive, whatever the constraint itself says.
                // The reference stays valid because the constraint list no longer grows at this
                // stage.
                const IkConstraintData& setup = data->ikConstraints[static_cast<size_t>(timeline.target)];
                if (!AddTimeline(keys, &timeline, animation, "IK timeline " + std::string(name), [&](json_object* key) {
                        timeline.values.insert(timeline.values.end(),
                                               {Number(key, "mix", 1.0f), Number(key, "softness", 0.0f),
                                                Flag(key, "bendPositive", true) ? 1.0f : -1.0f,
                                                Flag(key, "compress", setup.compress) ? 1.0f : 0.0f,
                                                Flag(key, "stretch", setup.stretch) ? 1.0f : 0.0f});
                        return true;
                    }))
                    return false;
            }
        }
        if (transform)
        {
            if (!json_object_is_type(transform, json_type_object)) return Bad("Transform timelines are not a map");
            json_object_object_foreach(transform, name, keys)
            {
                Timeline timeline;
                timeline.kind = Timeline::TransformConstraint;
                // Four floats per key: the rotate, translate, scale and shear mixes, each 1 when
                // missing.
                timeline.stride = 4;
                timeline.target = findTransform(name);
                if (timeline.target < 0) return Bad("Transform constraint not found: " + std::string(name));
                if (!AddTimeline(keys, &timeline, animation, "transform timeline " + std::string(name),
                              [&](json_object* key) {
                                  timeline.values.insert(timeline.values.end(),
                                                         {Number(key, "rotateMix", 1.0f), Number(key, "translateMix", 1.0f),
                                                          Number(key, "scaleMix", 1.0f), Number(key, "shearMix", 1.0f)});
                                  return true;
                              }))
                    return false;
            }
        }
        if (path)
        {
            if (!json_object_is_type(path, json_type_object)) return Bad("Path timelines are not a map");
            json_object_object_foreach(path, name, timelines)
            {
                const int32_t target = findPath(name);
                if (target < 0) return Bad("Path constraint not found: " + std::string(name));
                if (!json_object_is_type(timelines, json_type_object)) continue;
                json_object_object_foreach(timelines, kind, keys)
                {
                    Timeline timeline;
                    timeline.target = target;
                    const std::string k = kind;
                    if (k == "position") timeline.kind = Timeline::PathPosition, timeline.stride = 1;
                    else if (k == "spacing") timeline.kind = Timeline::PathSpacing, timeline.stride = 1;
                    else if (k == "mix") timeline.kind = Timeline::PathMix, timeline.stride = 2;
                    else return Bad("Unknown path timeline: " + k);
                    if (!AddTimeline(keys, &timeline, animation, k + " of path " + name, [&](json_object* key) {
                            // For "position" and "spacing" the timeline's name is also the key of
                            // its value, so `k` is used to read it. Only "mix" holds two values
                            // under names of their own.
                            if (timeline.kind == Timeline::PathMix)
                                timeline.values.insert(timeline.values.end(), {Number(key, "rotateMix", 1.0f),
                                                                               Number(key, "translateMix", 1.0f)});
                            else
                                timeline.values.push_back(Number(key, k.c_str(), 0.0f));
                            return true;
                        }))
                        return false;
                }
            }
        }
        return true;
    }

    // "deform": skin -> slot -> attachment -> keys of vertex values from "offset" on; the rest
    // are zero, and for plain vertices the setup positions are added.
    bool ReadDeformTimelines(json_object* deform, Animation* animation)
    {
        if (!deform) return true;
        if (!json_object_is_type(deform, json_type_object)) return Bad("Deform timelines are not a map");
        json_object_object_foreach(deform, skinName, slots)
        {
            const Skin* skin = data->FindSkin(skinName);
            if (!skin) return Bad("Deform skin not found: " + std::string(skinName));
            if (!json_object_is_type(slots, json_type_object)) continue;
            json_object_object_foreach(slots, slotName, attachments)
            {
                const int32_t slot = data->FindSlot(slotName);
                if (slot < 0) return Bad("Deform slot not found: " + std::string(slotName));
                if (!json_object_is_type(attachments, json_type_object)) continue;
                json_object_object_foreach(attachments, attachmentName, keys)
                {
                    // Looked up in the named skin alone, with no fallback to the default skin.
                    // Linked meshes already have their vertices by now.
                    const Attachment* found = skin->Get(slot, attachmentName);
                    // These four kinds are the ones read as VertexAttachment, which is what makes
                    // the static_cast below valid. Region and point attachments have no vertices
                    // to deform.
                    if (!found || (found->kind != AttachmentKind::Mesh && found->kind != AttachmentKind::BoundingBox &&
                                   found->kind != AttachmentKind::Clipping && found->kind != AttachmentKind::Path))
                        return Bad("Deform attachment not found: " + std::string(attachmentName));
                    const auto* vertexAttachment = static_cast<const VertexAttachment*>(found);
                    Timeline timeline;
                    timeline.kind = Timeline::Deform;
                    timeline.target = slot;
                    timeline.deformAttachment = vertexAttachment;
                    // Each key is stored at this full length, whatever part of it the JSON gives.
                    // For plain vertices it also indexes `vertices` below, so it must not exceed
                    // their number.
                    const size_t length = vertexAttachment->DeformLength();
                    const bool weighted = !vertexAttachment->bones.empty();
                    const std::string where = "deform of " + std::string(attachmentName);
                    if (!AddTimeline(keys, &timeline, animation, where, [&](json_object* key) {
                            std::vector<float> values(length, 0.0f);
                            std::vector<float> given;
                            // A key without "vertices" stands for no deformation: zeros for
                            // weighted vertices, the setup positions for plain ones.
                            if (json_object* list = Member(key, "vertices"))
                            {
                                const int32_t offset = Integer(key, "offset", 0);
                                // The offset counts floats, not vertices. It is compared with the
                                // length first, so the subtraction on the next line cannot wrap.
                                // With length 8 and offset 2, the list 5, -5 fills places 2 and 3
                                // and the other six stay 0.
                                if (!Floats(list, &given) || offset < 0 || static_cast<size_t>(offset) > length ||
                                    given.size() > length - static_cast<size_t>(offset))
                                    return false;
                                std::copy(given.begin(), given.end(), values.begin() + offset);
                            }
                            // The stored values differ by layout: plain vertices hold finished
                            // positions, weighted ones hold only the differences. A setup value of
                            // 10 with a key value of 5 is stored as 15 when plain and as 5 when
                            // weighted.
                            if (!weighted)
                                for (size_t i = 0; i < length; ++i) values[i] += vertexAttachment->vertices[i];
                            timeline.deforms.push_back(std::move(values));
                            return true;
                        }))
                        return false;
                }
            }
        }
        return true;
    }

    bool ReadDrawOrder(json_object* keys, Animation* animation)
    {
        if (!keys) return true;
        // Draw order concerns all slots together, so no target is set.
        Timeline timeline;
        timeline.kind = Timeline::DrawOrder;
        const auto slotCount = static_cast<int32_t>(data->slots.size());
        bool ok = AddTimeline(keys, &timeline, animation, "draw order", [&](json_object* key) {
            // Without an offsets list the stored order stays empty, which code using the timeline
            // must tell apart from a full list of slots.
            json_object* offsets = Member(key, "offsets");
            std::vector<int32_t> order;
            if (offsets && json_object_is_type(offsets, json_type_array))
            {
                // Slots named move by their offset; the others keep their relative order.
                order.assign(static_cast<size_t>(slotCount), -1);
                // With four slots and slot 0 moved by 2, slot 0 takes place 2 and slots 1, 2 and 3
                // are unchanged. Filling the free places gives the order 1, 2, 0, 3. Each element
                // is a slot index and its place is the drawing position.
                std::vector<int32_t> unchanged;
                int32_t original = 0;
                const size_t n = json_object_array_length(offsets);
                for (size_t i = 0; i < n; ++i)
                {
                    json_object* entry = json_object_array_get_idx(offsets, i);
                    const int32_t slot = data->FindSlot(Text(entry, "slot", ""));
                    // `original` walks through the slots once, so the entries must be in rising
                    // slot order. A repeated slot, or one listed after a later slot, fails the
                    // key.
                    if (slot < 0 || slot < original) return false;
                    while (original != slot) unchanged.push_back(original++);
                    // Added in 64 bits because a large offset from the JSON could overflow 32. The
                    // range test below then sees the true sum.
                    const int64_t to = static_cast<int64_t>(original) + Integer(entry, "offset", 0);
                    // The new place must exist and still be free; two slots moved to one place
                    // make the key fail.
                    if (to < 0 || to >= slotCount || order[static_cast<size_t>(to)] != -1) return false;
                    order[static_cast<size_t>(to)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                // Filled from the back, taking the unchanged slots from last to first, which keeps
                // their relative order. Every slot is either placed or unchanged, so there are
                // exactly as many free places as slots left.
                size_t next = unchanged.size();
                for (int32_t i = slotCount - 1; i >= 0; --i)
                    if (order[static_cast<size_t>(i)] == -1)
                    {
                        if (next == 0) return false;
                        order[static_cast<size_t>(i)] = unchanged[--next];
                    }
            }
            timeline.orders.push_back(std::move(order));
            return true;
        });
        if (!ok) return false;
        return true;
    }

    bool ReadEventKeys(json_object* keys, Animation* animation)
    {
        if (!keys) return true;
        Timeline timeline;
        timeline.kind = Timeline::Event;
        bool ok = AddTimeline(keys, &timeline, animation, "events", [&](json_object* key) {
            // A missing or unknown name makes the key fail, and AddTimeline reports it as a bad
            // key in the events.
            const int32_t event = data->FindEvent(Text(key, "name", ""));
            if (event < 0) return false;
            const EventData& e = data->events[static_cast<size_t>(event)];
            Timeline::KeyEvent k;
            k.data = event;
            // The key's own numbers override the event's defaults, so each stored key is complete
            // for int and float.
            k.intValue = Integer(key, "int", e.intValue);
            k.floatValue = Number(key, "float", e.floatValue);
            const char* s = Text(key, "string", nullptr);
            // Separates a key that gives an empty string from one that gives none. The event's own
            // string is not copied here, so a reader must go through `data` when this is false.
            k.hasString = s != nullptr;
            k.stringValue = s ? s : "";
            // Must be taken before the push below: the current size is the index the new entry is
            // about to get.
            timeline.events.push_back(static_cast<int32_t>(timeline.keyEvents.size()));
            timeline.keyEvents.push_back(std::move(k));
            return true;
        });
        if (!ok) return false;
        return true;
    }

    bool ReadAnimations(json_object* animations)
    {
        if (!animations) return true;
        if (!json_object_is_type(animations, json_type_object)) return Bad("Animations are not a map");
        json_object_object_foreach(animations, name, item)
        {
            auto animation = std::make_unique<Animation>();
            animation->name = name;
            // Each section is optional, since Member gives null for one that is absent and each
            // reader accepts null. The draw order is accepted under two spellings, and "drawOrder"
            // wins when both are present.
            if (!ReadBoneTimelines(Member(item, "bones"), animation.get()) ||
                !ReadSlotTimelines(Member(item, "slots"), animation.get()) ||
                !ReadConstraintTimelines(Member(item, "ik"), Member(item, "transform"), Member(item, "path"),
                                         animation.get()) ||
                !ReadDeformTimelines(Member(item, "deform"), animation.get()) ||
                !ReadDrawOrder(Member(item, "drawOrder") ? Member(item, "drawOrder") : Member(item, "draworder"),
                               animation.get()) ||
                !ReadEventKeys(Member(item, "events"), animation.get()))
                return false;
            // Joins the data only when every section has been read. A failure in one animation
            // fails the whole load.
            data->animations.push_back(std::move(animation));
        }
        return true;
    }
};

} // namespace

// Returns the finished data or null, never a partial result. The text is read by length and needs
// no terminating zero. `error` may be null. The result keeps pointers into `atlas`, which must
// outlive it.
std::unique_ptr<SkeletonData> SkeletonData::ReadJson(const char* text, size_t length, const Atlas* atlas,
                                                     std::string* error)
{
    // Cleared first so that an old message cannot be taken for one from this call, and so that the
    // emptiness test near the end works.
    if (error) error->clear();
    // The length is passed to the parser as an int, so a larger one is refused here instead of
    // being cut by the cast.
    if (!text || length > static_cast<size_t>(std::numeric_limits<int>::max()))
    {
        if (error) *error = "No skeleton JSON text";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    if (!tokener) return nullptr;
    json_object* root = json_tokener_parse_ex(tokener, text, static_cast<int>(length));
    // Must be read before the tokener is freed. Text that ends in the middle of a value is not a
    // success but a request for more input, so truncated JSON is refused too.
    const bool complete = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    // The JSON value null is represented by a null pointer, so it is also turned away here.
    if (!root || !complete)
    {
        if (root) json_object_put(root);
        if (error) *error = "Skeleton text is not JSON";
        return nullptr;
    }
    JsonReader reader(atlas, error);
    std::unique_ptr<SkeletonData> data = reader.Read(root);
    // Frees the whole tree, and with it every text pointer that Text handed out. The data must
    // hold copies by this point.
    json_object_put(root);
    if (!data && error && error->empty()) *error = "Skeleton JSON is not usable";
    return data;
}

// Returns the first match, or -1. It searches from the start on each call, so code that needs a
// bone often should keep the index. The stored index equals the position in `bones`, and during
// loading only the bones stored so far are found.
int32_t SkeletonData::FindBone(const std::string& name) const
{
    for (const BoneData& bone : bones)
        if (bone.name == name) return bone.index;
    return -1;
}

// Works as FindBone does, and -1 again means not found. Callers must test for it before using the
// result as an index.
int32_t SkeletonData::FindSlot(const std::string& name) const
{
    for (const SlotData& slot : slots)
        if (slot.name == name) return slot.index;
    return -1;
}

// Null when there is no such skin. The skins are held by unique_ptr, so the pointer stays valid
// when the list grows and lasts as long as the skin itself.
const Skin* SkeletonData::FindSkin(const std::string& name) const
{
    for (const auto& skin : skins)
        if (skin->name == name) return skin.get();
    return nullptr;
}

// The pointer is owned by this data and is null when no animation has the name.
const Animation* SkeletonData::FindAnimation(const std::string& name) const
{
    for (const auto& animation : animations)
        if (animation->name == name) return animation.get();
    return nullptr;
}

// ReadEvents stores no index in an event, so the position in the list is returned.
int32_t SkeletonData::FindEvent(const std::string& name) const
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Takes ownership. An entry with the same slot and key is replaced, which destroys the old
// attachment and leaves pointers to it dangling. The same key may be used in several slots.
void Skin::Add(int32_t slot, const std::string& key, std::unique_ptr<Attachment> attachment)
{
    for (Entry& entry : entries)
        if (entry.slot == slot && entry.name == key)
        {
            entry.attachment = std::move(attachment);
            return;
        }
    entries.push_back(Entry{slot, key, std::move(attachment)});
}

// Null when the slot has nothing under this key. The skin keeps ownership, and although the method
// is const, the attachment it returns can be changed.
Attachment* Skin::Get(int32_t slot, const std::string& key) const
{
    for (const Entry& entry : entries)
        if (entry.slot == slot && entry.name == key) return entry.attachment.get();
    return nullptr;
}

} // namespace skel
