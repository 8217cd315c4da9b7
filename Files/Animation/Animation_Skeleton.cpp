// Animation_Skeleton: loading skeleton sprites, the per-instance skeleton state, posing from an
// image index, frame counts, animation events and the collision tests against bounding polygons.
#include "Files/Animation/Animation_Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace
{

// Both numbers go to PerformEventInst with EVENT_OTHER. Pose runs this one between applying the
// animation and rebuilding the world transforms; the next one is run by the animation listener.
constexpr int32_t EVENT_OTHER_ANIMATION_UPDATE = 58;
constexpr int32_t EVENT_OTHER_ANIMATION_EVENT = 59;

// The pages given with stored skeleton data, handed out in order as the atlas asks for them.
struct PendingPage
{
    int32_t width, height;
    // Borrowed pointer into the loader's bytes. The loaders clear the list before they return, so
    // an entry does not outlive the data it points to.
    const uint8_t* image;
    int32_t length;
};
// Also works as a switch: while it holds entries the texture hook takes pages from here, and when
// it is empty the hook reads image files by path. LoadFromFile therefore clears it before reading
// its atlas.
std::vector<PendingPage> s_pendingPages;
size_t s_pendingAt = 0;
// Page textures are freed only while a skeleton sprite is being destroyed.
bool s_disposing = false;
// The page textures made while one atlas text is read: a text refused part way has no atlas
// left to dispose of them, so the reader frees them itself.
std::vector<int32_t> s_madeTextures;
// Instances whose animation-update event is running from a pose: a pose asked for inside that
// event (the instance's bounding box, the slots under a point) does not run it again, which
// would repeat without end.
std::vector<const CInstance*> s_inUpdateEvent;

// The runtime's page-texture hooks.
void SkeletonAtlas_CreatePageTexture(skel::AtlasPage& page, const std::string& path)
{
    // The path is ignored in this branch; pages are matched to the atlas by the order in which
    // they are asked for.
    if (!s_pendingPages.empty())
    {
        const PendingPage& p = s_pendingPages[s_pendingAt];
        page.width = p.width;
        page.height = p.height;
        // The stored bytes are passed on undecoded, with zero for width and height and their byte
        // length; the page's own size comes from the stored record instead.
        page.texture = GR_Texture_CreateFromData(0, 0, p.image, p.length);
        if (page.texture >= 0) s_madeTextures.push_back(page.texture);
        // The index stops at the last entry, so an atlas asking for more pages than were stored
        // gets the last image again: with two stored, three requests use entries 0, 1 and 1.
        if (s_pendingAt + 1 < s_pendingPages.size()) ++s_pendingAt;
        return;
    }
    int size = 0;
    char* file = LoadSave_ReadSaveFile(path.c_str(), &size);
    // The save area is tried first, so a file there takes the place of one with the same name in
    // the game's own files.
    if (!file) file = LoadSave_ReadBundleFile(path.c_str(), &size);
    if (!file) return;
    int32_t w = 0, h = 0;
    uint8_t* pixels = GR_Texture_DecodePng(file, size, true, &w, &h);
    MemoryManager::Free(file);
    if (!pixels) return;
    page.width = w;
    page.height = h;
    // The product is formed in 64 bits because w * h * 4 must fit the int32_t length. The limit is
    // 536870911 pixels: 16384 by 16384 passes, 32768 by 16384 is one pixel too many and gets no
    // texture here.
    if (w > 0 && h > 0 && static_cast<int64_t>(w) * h <= INT32_MAX / 4)
        page.texture = GR_Texture_CreateFromData(w, h, pixels, w * h * 4);
    if (page.texture >= 0) s_madeTextures.push_back(page.texture);
    // The decoded pixels are an array released with delete[], unlike the file buffer above, which
    // goes back to MemoryManager. Mixing the two up would corrupt the heap.
    delete[] pixels;
}

// The atlas text read with its page textures; null (the textures it made freed) when refused.
std::unique_ptr<skel::Atlas> ReadAtlas(const std::string& text, const std::string& directory,
                                       std::string* error)
{
    // Starts from an empty list, so that a refusal frees just the textures made during this read.
    s_madeTextures.clear();
    std::unique_ptr<skel::Atlas> atlas =
        skel::Atlas::Read(text.data(), text.size(), directory, SkeletonAtlas_CreatePageTexture, error);
    if (!atlas)
        for (int32_t texture : s_madeTextures)
            GR_Texture_Free(texture);
    // On success the textures now belong to the atlas pages, and the list must forget them.
    s_madeTextures.clear();
    return atlas;
}

void SkeletonAtlas_DisposePageTexture(skel::AtlasPage& page)
{
    // Acts only while the CSkeletonSprite destructor has the flag raised. Setting the texture to
    // -1 afterwards makes a second call for the same page do nothing.
    if (!s_disposing || page.texture < 0) return;
    GR_Texture_Free(page.texture);
    page.texture = -1;
}

float Wrap(float value, float length) { return Sprite_WrapAnimationPosition(value, length); }

// A whole file read from the save area, else from the game's own files.
bool ReadText(const std::string& name, std::string* out)
{
    int size = 0;
    char* file = LoadSave_ReadSaveFile(name.c_str(), &size);
    if (!file) file = LoadSave_ReadBundleFile(name.c_str(), &size);
    if (!file) return false;
    // A negative size is taken as zero, since the cast to size_t would turn it into a huge length.
    // An empty file still counts as read.
    out->assign(file, static_cast<size_t>(std::max(size, 0)));
    MemoryManager::Free(file);
    return true;
}

} // namespace

// ---- The scramble --------------------------------------------------------------------------

void Skeleton_Unscramble(uint8_t* text, size_t length)
{
    // The key sequence depends on the seed and the position, not on the text, so both directions
    // walk through the same keys. Bytes wrap modulo 256: with a key of 200, byte 100 is stored as
    // 44, and 44 - 200 wraps back to 100.
    uint8_t key = SKELETON_SCRAMBLE_SEED;
    for (size_t i = 0; i < length; ++i)
    {
        // The key is stepped before it is used, so the first byte already takes the stepped key
        // and not the seed. Skeleton_Scramble has to keep the same order or the two no longer undo
        // each other.
        key = Skeleton_ScrambleStep(key);
        text[i] = static_cast<uint8_t>(text[i] - key);
    }
}

void Skeleton_Scramble(uint8_t* text, size_t length)
{
    // Seed, step and order must stay the same as in Skeleton_Unscramble; the one difference is
    // that the key is added here.
    uint8_t key = SKELETON_SCRAMBLE_SEED;
    for (size_t i = 0; i < length; ++i)
    {
        key = Skeleton_ScrambleStep(key);
        text[i] = static_cast<uint8_t>(text[i] + key);
    }
}

// Frames per second used to turn track seconds into frame numbers and back. It can be zero when
// the room speed is, so a caller that divides by it has to test first, as SetFrame does.
float Skeleton_FrameRate()
{
    if (Runner.version2Data) return static_cast<float>(Timing_GetFPS());
    return CurrentRoom ? static_cast<float>(CurrentRoom->speed) : 30.0f;
}

// ---- CSkeletonSprite -----------------------------------------------------------------------

CSkeletonSprite::~CSkeletonSprite()
{
    // The skeleton data was read against the atlas and goes before it. The flag is raised just
    // around the atlas reset, because the dispose hook frees page textures in that window and
    // ignores calls outside it.
    skeletonData.reset();
    clipper.reset();
    s_disposing = true;
    atlas.reset();
    s_disposing = false;
}

// Reads the header and picks the layout. Both start with the version, the JSON length and the
// atlas length at offsets 0, 4 and 8. Version 2 has a page count at 12 and the texts from 16;
// versions 0 and 1 have one image's length, width and height at 12, 16 and 20 and the texts from
// 24.
bool CSkeletonSprite::LoadFromGameData(const GameDataReader& image, uint64_t at)
{
    uint32_t version = 0;
    int32_t j = 0, a = 0;
    if (!image.U32(at, &version) || !image.I32(at + 4, &j) || !image.I32(at + 8, &a)) return false;
    // Negative lengths are refused here, before the casts to unsigned below would turn them into
    // huge values.
    if (version > 2 || j < 0 || a < 0) return false;
    if (version == 2)
    {
        int32_t n = 0;
        if (!image.I32(at + 12, &n) || n < 0) return false;
        const uint64_t texts = at + 16;
        // The sum is taken in 64 bits, where two int32_t lengths cannot overflow. The page records
        // after the texts are checked one by one in LoadFromData.
        if (!image.Has(texts, static_cast<uint64_t>(j) + static_cast<uint64_t>(a))) return false;
        // The pages start straight after both texts: with j = 100 and a = 50 the first page record
        // lies 166 bytes past the start of the header.
        return LoadFromData(image.base + texts, j, image.base + texts + j, a, image, texts + j + a, n);
    }
    int32_t l = 0, w = 0, h = 0;
    if (!image.I32(at + 12, &l) || !image.I32(at + 16, &w) || !image.I32(at + 20, &h) || l < 0) return false;
    const uint64_t texts = at + 24;
    const uint64_t total = static_cast<uint64_t>(j) + static_cast<uint64_t>(a) + static_cast<uint64_t>(l);
    if (!image.Has(texts, total)) return false;
    return LoadFromDataOld(image.base + texts, j, image.base + texts + j, a, image.base + texts + j + a, l, w, h);
}

// Builds the whole page list before the atlas is read, because the texture hook takes its pages
// from that list while ReadTexts runs. A page count of zero leaves the list empty, and the hook
// then looks for image files.
bool CSkeletonSprite::LoadFromData(const uint8_t* jsonBytes, int32_t jsonLength, const uint8_t* atlasBytes,
                                   int32_t atlasLength, const GameDataReader& pages, uint64_t pagesAt, int32_t pageCount)
{
    SetTexts(jsonBytes, jsonLength, atlasBytes, atlasLength);
    s_pendingPages.clear();
    s_pendingAt = 0;
    uint64_t at = pagesAt;
    for (int32_t i = 0; i < pageCount; ++i)
    {
        int32_t w = 0, h = 0, l = 0;
        // A page record is width, height and length, 12 bytes in all, followed by the image bytes.
        // The header and the bytes must both lie inside the data before a pointer to them is kept.
        if (!pages.I32(at, &w) || !pages.I32(at + 4, &h) || !pages.I32(at + 8, &l) || l < 0 ||
            !pages.Has(at + 12, static_cast<uint64_t>(l)))
        {
            // Dropped on failure too, or a later atlas read could pick up pages that belong to
            // this one.
            s_pendingPages.clear();
            return false;
        }
        s_pendingPages.push_back(PendingPage{w, h, pages.base + at + 12, l});
        // With l = 1000 the next record starts 1012 bytes further on. The position is 64-bit, so
        // adding lengths does not wrap as an int32_t would.
        at += 12 + static_cast<uint64_t>(l);
    }
    const bool ok = ReadTexts("");
    s_pendingPages.clear();
    return ok;
}

// The older layout has a single page, so a list of one entry serves each page the atlas asks for.
// The ranges are taken as given; LoadFromGameData has checked them before calling.
bool CSkeletonSprite::LoadFromDataOld(const uint8_t* jsonBytes, int32_t jsonLength, const uint8_t* atlasBytes,
                                      int32_t atlasLength, const uint8_t* page, int32_t pageLength, int32_t width,
                                      int32_t height)
{
    SetTexts(jsonBytes, jsonLength, atlasBytes, atlasLength);
    s_pendingPages.assign(1, PendingPage{width, height, page, pageLength});
    s_pendingAt = 0;
    const bool ok = ReadTexts("");
    s_pendingPages.clear();
    return ok;
}

// The stored texts are copied out of the game data and unscrambled there, so that the
// image itself stays as it was read.
void CSkeletonSprite::SetTexts(const uint8_t* jsonBytes, int32_t jsonLength, const uint8_t* atlasBytes,
                               int32_t atlasLength)
{
    jsonText.assign(reinterpret_cast<const char*>(jsonBytes), static_cast<size_t>(jsonLength));
    atlasText.assign(reinterpret_cast<const char*>(atlasBytes), static_cast<size_t>(atlasLength));
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(jsonText.data()), jsonText.size());
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(atlasText.data()), atlasText.size());
}

// The atlas has to be read first, because the JSON reader is given it to work with. If the JSON is
// then refused, the atlas stays with the record and goes when the record is destroyed.
bool CSkeletonSprite::ReadTexts(const char* directory)
{
    atlas = ReadAtlas(atlasText, directory, &error);
    if (!atlas) return false;
    // Set only once the atlas exists; the textures of a refused atlas have already been freed in
    // ReadAtlas.
    atlas->SetDisposeHook(SkeletonAtlas_DisposePageTexture);
    json = true;
    skeletonData = skel::SkeletonData::ReadJson(jsonText.data(), jsonText.size(), atlas.get(), &error);
    return skeletonData != nullptr;
}

// Takes the directory and bare name from the path and reads name.atlas and name.json from there,
// whatever extension was given. For "chars/hero.json" the directory is "chars/" and the name
// "hero".
bool CSkeletonSprite::LoadFromFile(const char* path)
{
    s_pendingPages.clear();
    s_pendingAt = 0;
    const std::string p = path ? path : "";
    const size_t cut = p.find_last_of("./\\");
    size_t separator = p.find_last_of("/\\");
    const std::string directory = separator == std::string::npos ? "" : p.substr(0, separator + 1);
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    // A dot ends the name only when it comes after the last separator. In "dir.v2/hero" the last
    // match is the slash, so the dot in the folder name is ignored and the name is "hero".
    const size_t nameEnd = cut != std::string::npos && cut >= nameStart && p[cut] == '.' ? cut : p.size();
    const std::string name = p.substr(nameStart, nameEnd - nameStart);
    if (!ReadText(directory + name + ".atlas", &atlasText) || !ReadText(directory + name + ".json", &jsonText))
        return false;
    atlas = ReadAtlas(atlasText, directory, &error);
    if (!atlas)
    {
        DebugConsole->Printf("Error: %s\n", error.c_str());
        return false;
    }
    atlas->SetDisposeHook(SkeletonAtlas_DisposePageTexture);
    if (!atlas->regions.empty())
        DebugConsole->Printf("First region name: %s, x: %d, y: %d\n", atlas->regions[0]->name.c_str(),
                             atlas->regions[0]->x, atlas->regions[0]->y);
    DebugConsole->Printf("First page name: %s, size: %d, %d\n", atlas->pages[0].name.c_str(), atlas->pages[0].width,
                         atlas->pages[0].height);
    json = true;
    skeletonData = skel::SkeletonData::ReadJson(jsonText.data(), jsonText.size(), atlas.get(), &error);
    if (skeletonData)
        DebugConsole->Printf("Default skin name: %s\n",
                             skeletonData->defaultSkin ? skeletonData->defaultSkin->name.c_str() : "");
    else
        DebugConsole->Printf("Error: %s\n", error.c_str());
    return skeletonData != nullptr;
}

int32_t CSkeletonSprite::GetAtlasPageCount() const { return atlas ? static_cast<int32_t>(atlas->pages.size()) : 0; }

int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t page) const
{
    if (!atlas || atlas->pages.empty()) return -1;
    // An index outside the atlas falls back to page 0 instead of failing; -1 is returned here when
    // there is no atlas or it has no pages.
    if (page < 0 || static_cast<size_t>(page) >= atlas->pages.size()) page = 0;
    return atlas->pages[static_cast<size_t>(page)].texture;
}

// ---- CSkeletonInstance ---------------------------------------------------------------------

namespace
{

// Turns an event keyed in an animation into a game event on the instance in Instance_DrawingSelf,
// with the details in a temporary map. When no instance is set there, the event is dropped.
void Skeleton_AnimationListener(skel::AnimationState&, skel::EventType type, skel::TrackEntry& entry,
                                const skel::Event* event)
{
    if (type != skel::EventType::Event || !event || !Instance_DrawingSelf) return;
    CInstance* self = Instance_DrawingSelf;
    int32_t map;
    {
        // The lock is taken in short blocks and is not held while the event below runs, since that
        // event can use maps itself.
        DsMutexGuard guard;
        map = DsMap_Create();
    }
    // A string carried by the keyed event wins over the default in the event's data.
    const std::string& string = event->hasString ? event->stringValue : event->data->stringValue;
    {
        DsMutexGuard guard;
        DsMap_AddKeyString(map, "name", event->data->name.c_str());
        DsMap_AddKeyReal(map, "track", entry.trackIndex);
        DsMap_AddKeyReal(map, "integer", event->intValue);
        DsMap_AddKeyReal(map, "float", event->floatValue);
        DsMap_AddKeyString(map, "string", string.c_str());
    }
    const uint64_t serial = DsMap_SerialAt(map);
    // The event finds its map through this global, which is valid for the length of the call and
    // goes back to -1 afterwards.
    AsyncEventMaps.eventData = map;
    PerformEventInst(self, self, EVENT_OTHER, EVENT_OTHER_ANIMATION_EVENT);
    // Only the map handed over goes: the event may have destroyed it and made another there.
    DsMap_DestroySlotOf(map, serial);
    AsyncEventMaps.eventData = -1;
}

} // namespace

// With a hold open, a method further up the call stack is still using the record, so it is marked
// and not deleted. Without one it is deleted at once, and the caller must not touch it again.
void Skeleton_Release(CSkeletonInstance* record)
{
    if (!record) return;
    if (record->holds > 0)
        record->released = true;
    else
        delete record;
}

// Follows the same rule for the sprite's shared data: marked while held, deleted otherwise.
void Skeleton_ReleaseData(CSkeletonSprite* data)
{
    if (!data) return;
    if (data->holds > 0)
        data->released = true;
    else
        delete data;
}

SkeletonErrorRecord SkeletonErrors;

// The first value handed out is 1, so it cannot be confused with the 0 that an instance record
// stores when it has no sprite.
uint64_t Skeleton_NextSerial()
{
    static uint64_t last = 0;
    return ++last;
}

// Without loaded data the record stays empty, with no skeleton, state or bounds; the other methods
// test for that and return a neutral result.
CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* s) : sprite(s), spriteSerial(s ? s->serial : 0)
{
    if (s && s->skeletonData) Init(s->skeletonData.get());
}

// The runtime objects are owned by this record and point at one another, so they are rebuilt by
// CopyFrom and not copied member by member.
CSkeletonInstance::CSkeletonInstance(const CSkeletonInstance& other)
    : sprite(other.sprite), spriteSerial(other.spriteSerial)
{
    CopyFrom(other);
}

CSkeletonInstance::~CSkeletonInstance()
{
    // The state was built on a pointer to stateData and so has to go before it.
    state.reset();
    stateData.reset();
    bounds.reset();
    skeleton.reset();
    created.clear();
}

// Builds the runtime objects for the given data. Afterwards a non-null skeleton means that state,
// stateData and bounds exist too, which lets Pose and the collision tests check the skeleton
// alone.
void CSkeletonInstance::Init(skel::SkeletonData* data)
{
    skeletonData = data;
    if (!data) return;
    skeleton = std::make_unique<skel::Skeleton>(data);
    // The root's setup scale is saved because Pose overwrites the bone's scale and needs the
    // original factor each time: a setup scale of 0.5 drawn at xscale 2 gives 1.
    if (skel::Bone* root = skeleton->RootBone()) rootScaleX = root->scaleX, rootScaleY = root->scaleY;
    stateData = std::make_unique<skel::AnimationStateData>(data);
    state = std::make_unique<skel::AnimationState>(stateData.get());
    state->userData = this;
    state->listener = Skeleton_AnimationListener;
    if (!data->animations.empty())
    {
        // The first animation starts looping on track 0, and currentAnimation is kept in step with
        // it because Pose uses its duration to turn frames into seconds.
        state->SetAnimation(0, data->animations[0].get(), true);
        frame = 0.0f;
        currentAnimation = data->animations[0].get();
    }
    if (data->defaultSkin)
    {
        skeleton->SetSkinByName(data->defaultSkin->name);
        // Must follow the skin, so that the slots pick up the attachments the chosen skin
        // supplies.
        skeleton->SetSlotsToSetupPose();
    }
    bounds = std::make_unique<skel::SkeletonBounds>();
}

// Rebuilds this record from the same skeleton data and then replays the other's state: animation,
// skin, made attachments, shown attachments, mixes and pose. Of the animation tracks only track 0
// is carried over.
void CSkeletonInstance::CopyFrom(const CSkeletonInstance& other)
{
    sprite = other.sprite;
    spriteSerial = other.spriteSerial;
    Init(other.skeletonData);
    if (!skeleton || !other.skeleton) return;
    if (!other.state->tracks.empty())
    {
        const skel::TrackEntry* entry = other.state->GetCurrent(0);
        // Tracks may exist while track 0 is empty; the first animation then stands in for it.
        const skel::Animation* animation =
            entry ? entry->animation : (skeletonData->animations.empty() ? nullptr : skeletonData->animations[0].get());
        if (animation)
        {
            state->SetAnimation(0, animation, true);
            currentAnimation = animation;
        }
    }
    const skel::Skin* skin = other.skeleton->skin ? other.skeleton->skin : skeletonData->defaultSkin;
    skeleton->SetSkinByName(skin ? skin->name : "");
    // Resetting the slots has to come before the attachments are restored below, or it would undo
    // them.
    skeleton->SetSlotsToSetupPose();
    // Made attachments are created again before the slots are filled, because a slot may be
    // showing one of them by name. An attachment whose sprite no longer resolves is passed over.
    for (const CreatedAttachment& c : other.created)
        if (CSprite* from = Sprite_Get(c.spriteIndex))
            CreateAttachment(c.name.c_str(), from, c.frame, c.xOrigin, c.yOrigin, c.xscale, c.yscale, c.angle,
                             c.colour, c.alpha);
    // Both skeletons come from the same data, so slot i here is slot i there.
    for (size_t i = 0; i < skeletonData->slots.size(); ++i)
        if (const skel::Attachment* shown = other.skeleton->slots[i]->attachment)
            SetAttachment(skeletonData->slots[i].name.c_str(), shown->name.c_str(), false);
    for (const auto& mix : other.stateData->mixes)
        stateData->SetMixByName(mix.from->name, mix.to->name, mix.duration);
    drawCollision = other.drawCollision;
    skeleton->x = -other.skeleton->x;
    const skel::Bone* root = other.skeleton->bones.empty() ? nullptr : other.skeleton->bones[0].get();
    // Pose stores its angle negated, so the root's rotation is negated on the way in: a root at
    // -30 is passed as 30 and ends at -30 again. The null instance means that no update event runs
    // for a copy.
    Pose(other.frame, other.skeleton->x, other.skeleton->y, root ? root->scaleX : 1.0f, root ? root->scaleY : 1.0f,
         root ? -root->rotation : 0.0f, nullptr, nullptr);
    // Clears the remembered direction, so the next Pose does not take a smaller frame number for a
    // forward wrap.
    direction = 0;
    dirty = false;
}

// Length of the track's animation in frames, unrounded: 0.55 seconds at 30 gives 16.5. With
// version 2 data the sprite's playbackSpeed is the rate unless speedType is 1 or no sprite is
// given, which can differ from Skeleton_FrameRate.
float CSkeletonInstance::GetAnimationFrameCount(const CSprite* s, int32_t track) const
{
    const skel::TrackEntry* entry = state ? state->GetCurrent(track) : nullptr;
    if (!entry || !entry->animation) return 0.0f;
    float rate;
    if (Runner.version2Data)
        rate = s && s->speedType != 1 ? s->playbackSpeed : static_cast<float>(Timing_GetFPS());
    else
        rate = CurrentRoom ? static_cast<float>(CurrentRoom->speed) : 30.0f;
    // No animation gives 0 above, and a zero rate gives 0 here; Pose takes that as a sign to leave
    // the animation time alone.
    return entry->animation->duration * rate;
}

// Moves the animation from the stored frame to f, applies it, places the root, lets the instance's
// update event run, and then rebuilds world transforms and bounds. The collision tests read those
// bounds, so they call this first. A null instance skips the update event.
void CSkeletonInstance::Pose(float f, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
                             CSprite* s)
{
    if (!skeleton) return;
    SkeletonHold hold(this); // the events may take the record from its instance
    // This is a setting of the runtime and not of one skeleton, so it is set again before anything
    // here is computed.
    skel::SetYDown(true);
    const float sx = rootScaleX * xscale, sy = rootScaleY * yscale;
    // The scale is split: its size goes to the root bone and its sign to the skeleton. With a
    // setup scale of 1, an xscale of -2 gives root->scaleX = 2 and skeleton->scaleX = -1.
    const float fx = sx < 0.0f ? -1.0f : 1.0f, fy = sy < 0.0f ? -1.0f : 1.0f;
    const float rotation = -angle;
    skel::Bone* root = skeleton->RootBone();
    // A record never posed has no earlier pose to keep, whatever values it starts with.
    const bool unchanged = posed && !dirty && f == frame && x == skeleton->x && y == skeleton->y && root &&
                           std::fabs(sx) == root->scaleX && std::fabs(sy) == root->scaleY && fx == skeleton->scaleX &&
                           fy == skeleton->scaleY && rotation == root->rotation;
    // With the same arguments and no instance, the bounds from the last call still hold, which
    // keeps repeated collision tests cheap. With an instance the code goes on, because the update
    // event still has to run and may move bones.
    if (unchanged && !instance) return;
    if (!unchanged)
    {
        // The sprite is needed only for its playback rate in GetAnimationFrameCount.
        if (!s && instance) s = Sprite_Get(instance->sprite_index);
        const float count = GetAnimationFrameCount(s, 0);
        if (count > 0.0f)
        {
            // b is the new frame and a the one last posed, both brought into the loop. Time is
            // then advanced by their difference, so the runtime sees a movement and not a jump to
            // a position.
            float b = Wrap(f, count);
            const float a = Wrap(frame, count);
            const float d = std::fabs(b - a);
            int32_t dir = b > a ? 1 : (b < a ? -1 : 0);
            // A change of half the loop or more does not tell which way playback runs, so it is
            // stored as no direction.
            if (!(d < count / 2.0f)) dir = 0;
            // After forward movement a smaller frame means the loop has come round. With 60
            // frames, going from 58 to 2 makes b = 62 and moves on 4 frames, not back 56. The
            // first step back after moving forward is treated alike: 10 to 8 becomes 58 frames on,
            // ending at the same place in the loop.
            if (direction > 0 && a > b) b += count;
            // Catches a wrap from the last frame to the start when no forward direction is known:
            // with 60 frames, 59 to 0 is a difference of 59, so b becomes 60 and time moves on one
            // frame.
            if (a - b >= count - 1.0f) b += count;
            const float duration = currentAnimation ? currentAnimation->duration : 0.0f;
            // Frames become seconds here: 4 of 60 frames in a 2-second animation is about 0.133
            // seconds.
            state->Update((b - a) / count * duration);
            direction = dir;
        }
        // Comes before the root is placed, because the animation may key the root bone and would
        // otherwise overwrite the instance's scale and rotation.
        state->Apply(*skeleton);
        frame = f;
        skeleton->x = x;
        skeleton->y = y;
        skeleton->scaleX = fx;
        skeleton->scaleY = fy;
        if (root)
        {
            root->scaleX = std::fabs(sx);
            root->scaleY = std::fabs(sy);
            root->rotation = rotation;
        }
        dirty = false;
        posed = true;
    }
    // The event runs after the animation is applied and before the world transforms, so bones it
    // changes still count in this pose. The whole list is searched because events of other
    // instances may be nested inside this one.
    if (instance &&
        std::find(s_inUpdateEvent.begin(), s_inUpdateEvent.end(), instance) == s_inUpdateEvent.end())
    {
        // Removes the entry however the block is left. Nested events finish in reverse order, so
        // the last entry is the one pushed here.
        struct Running
        {
            explicit Running(const CInstance* i) { s_inUpdateEvent.push_back(i); }
            ~Running() { s_inUpdateEvent.pop_back(); }
        } running(instance);
        PerformEventInst(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_UPDATE);
    }
    // Runs on the unchanged path as well, since the event may have altered bones. The hold taken
    // at the top keeps the skeleton alive even if that event released the record.
    skeleton->UpdateWorldTransform();
    bounds->Update(*skeleton, true);
}

// Converts a time in seconds to the nearest frame and poses there without an update event. At 30
// frames a second, 0.5 seconds into a 2-second animation is 0.25 * 60 = frame 15. A zero duration
// gives frame 0.
void CSkeletonInstance::PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle)
{
    if (!skeleton) return;
    const skel::TrackEntry* entry = state->GetCurrent(0);
    const float duration = currentAnimation ? currentAnimation->duration : 0.0f;
    const float trackDuration = entry && entry->animation ? entry->animation->duration : 0.0f;
    float f = 0.0f;
    if (duration > 0.0f) f = std::trunc(time / duration * (trackDuration * Skeleton_FrameRate()) + 0.5f);
    Pose(f, x, y, xscale, yscale, angle, nullptr, nullptr);
}

// Converts the track's running time to frames and wraps it: 2.5 seconds at 30 is 75, which in a
// 60-frame loop gives 15.
float CSkeletonInstance::GetFrame(int32_t track) const
{
    const skel::TrackEntry* entry = state ? state->GetCurrent(track) : nullptr;
    if (!entry || !entry->animation) return 0.0f;
    const float rate = Skeleton_FrameRate();
    return Wrap(entry->trackTime * rate, entry->animation->duration * rate);
}

// The reverse of GetFrame: the frame is wrapped to the loop and stored as seconds. A zero rate is
// refused because it would be the divisor.
void CSkeletonInstance::SetFrame(int32_t track, float f)
{
    skel::TrackEntry* entry = state ? state->GetCurrent(track) : nullptr;
    const float rate = Skeleton_FrameRate();
    if (!entry || !entry->animation || rate == 0.0f) return;
    entry->trackTime = Wrap(f, entry->animation->duration * rate) / rate;
    // Pose compares only its own arguments with the last pose and cannot see that the track time
    // moved; without this mark it would keep the old picture.
    dirty = true;
}

// Starts the named animation looping on track 0. An unknown or null name leaves the current one
// playing.
void CSkeletonInstance::SetAnimation(const char* name)
{
    if (!skeleton) return;
    const skel::Animation* animation = name ? skeletonData->FindAnimation(name) : nullptr;
    if (!animation) return;
    state->SetAnimation(0, animation, true);
    currentAnimation = animation;
}

skel::TrackEntry* CSkeletonInstance::SetAnimationExt(const char* name, int32_t track)
{
    if (!skeleton || !name) return nullptr;
    const skel::Animation* animation = skeletonData->FindAnimation(name);
    if (!animation) return nullptr;
    skel::TrackEntry* entry = state->SetAnimation(track, animation, true);
    // Only track 0 drives the frame arithmetic in Pose, so an animation on another track leaves
    // currentAnimation alone.
    if (entry && track == 0) currentAnimation = animation;
    return entry;
}

void CSkeletonInstance::ClearTrack(int32_t track)
{
    if (state) state->ClearTrack(track);
}

void CSkeletonInstance::SetSkin(const char* name)
{
    if (!skeleton) return;
    skeleton->SetSkinByName(name ? name : "");
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration)
{
    if (stateData && from && to) stateData->SetMixByName(from, to, duration);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const
{
    const skel::TrackEntry* entry = state ? state->GetCurrent(track) : nullptr;
    return entry && entry->animation ? entry->animation->name : std::string();
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const skel::Animation* animation = skeletonData && name ? skeletonData->FindAnimation(name) : nullptr;
    if (!animation)
    {
        DebugConsole->Printf("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0.0f;
    }
    return animation->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const
{
    const skel::Animation* animation = skeletonData && name ? skeletonData->FindAnimation(name) : nullptr;
    if (!animation)
    {
        DebugConsole->Printf("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Adds a half and cuts the fraction, so 16.5 frames give 17, whereas GetAnimationFrameCount
    // keeps the fraction.
    const float v = std::trunc(Skeleton_FrameRate() * animation->duration + 0.5f);
    // Converting a float outside the int32_t range is undefined, so the range is tested first; a
    // NaN fails the test too and gives INT32_MIN. The upper test is strict because 2147483647 has
    // no exact float.
    return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : INT32_MIN;
}

std::string CSkeletonInstance::GetSkin() const
{
    return skeleton && skeleton->skin ? skeleton->skin->name : std::string();
}

// Rebuilds transforms and bounds from the bones as they stand, without advancing or applying the
// animation, so bone values set directly are kept.
void CSkeletonInstance::UpdateBounds()
{
    if (!skeleton) return;
    skel::SetYDown(true);
    skeleton->UpdateWorldTransform();
    bounds->Update(*skeleton, true);
}

// Poses the skeleton and returns the rounded box around its bounding polygons as left, top, right,
// bottom. It passes Instance_DrawingSelf to Pose, so the update event can run from here, unlike
// from the collision tests.
bool CSkeletonInstance::GetBoundingBox(float f, float x, float y, float xscale, float yscale, float angle,
                                       int32_t box[4])
{
    // Looks at the bounds from the last update, before posing; on false the box is left untouched.
    if (!bounds || bounds->polygons.empty()) return false;
    SkeletonHold hold(this);
    Pose(f, x, y, xscale, yscale, angle, Instance_DrawingSelf, nullptr);
    auto round = [](float v) {
        // Adds a half and cuts toward zero: 2.6 gives 3 and -2.6 gives -2.
        const float r = std::trunc(v + 0.5f);
        return r >= -2147483648.0f && r < 2147483648.0f ? static_cast<int32_t>(r) : INT32_MIN;
    };
    box[0] = round(bounds->minX);
    box[1] = round(bounds->minY);
    box[2] = round(bounds->maxX);
    box[3] = round(bounds->maxY);
    return true;
}

// Gives the box of the last update unrounded and does not pose, so the values are as old as that
// update.
bool CSkeletonInstance::GetMinMax(float out[4]) const
{
    if (!bounds || bounds->polygons.empty()) return false;
    out[0] = bounds->minX, out[1] = bounds->minY, out[2] = bounds->maxX, out[3] = bounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetNumBounds() const { return bounds ? static_cast<int32_t>(bounds->polygons.size()) : 0; }

// Hands out one polygon of the last update with its name. Coordinates lie as x, y pairs, so 8
// floats make a count of 4. The outputs are written only when the index is valid.
bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, int32_t* count, std::vector<float>* points) const
{
    if (!bounds || index < 0 || static_cast<size_t>(index) >= bounds->polygons.size()) return false;
    const std::vector<float>& polygon = bounds->polygons[static_cast<size_t>(index)];
    *name = bounds->boundingBoxes[static_cast<size_t>(index)]->name;
    *count = static_cast<int32_t>(polygon.size() / 2);
    *points = polygon;
    return true;
}

bool CSkeletonInstance::CollisionPoint(float f, float x, float y, float xscale, float yscale, float angle, float px,
                                       float py)
{
    if (!skeleton) return false;
    // Held even though no instance is passed: advancing the animation can still reach the
    // listener, whose event may release this record.
    SkeletonHold hold(this);
    Pose(f, x, y, xscale, yscale, angle, nullptr, nullptr);
    return bounds->ContainsPoint(px, py) != nullptr;
}

bool CSkeletonInstance::CollisionLine(float f, float x, float y, float xscale, float yscale, float angle, float x1,
                                      float y1, float x2, float y2)
{
    if (!skeleton) return false;
    SkeletonHold hold(this);
    Pose(f, x, y, xscale, yscale, angle, nullptr, nullptr);
    return bounds->IntersectsSegment(x1, y1, x2, y2) != nullptr;
}

// Tests the diagonal from (x1, y1) to (x2, y2) and then the four sides, ending at the first
// segment that meets a polygon. The corners may come in any order.
bool CSkeletonInstance::CollisionRectangle(float f, float x, float y, float xscale, float yscale, float angle,
                                           float x1, float y1, float x2, float y2)
{
    if (!skeleton) return false;
    SkeletonHold hold(this);
    Pose(f, x, y, xscale, yscale, angle, nullptr, nullptr);
    const float segments[5][4] = {{x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2},
                                  {x1, y2, x1, y1}};
    for (const auto& s : segments)
        if (bounds->IntersectsSegment(s[0], s[1], s[2], s[3])) return true;
    return false;
}

// Walks the whole pixels where the ellipse's box and the skeleton's box overlap, and succeeds at
// the first one that lies inside both the ellipse and a polygon.
bool CSkeletonInstance::CollisionEllipse(float f, float x, float y, float xscale, float yscale, float angle, float x1,
                                         float y1, float x2, float y2)
{
    if (!skeleton) return false;
    SkeletonHold hold(this);
    Pose(f, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (bounds->polygons.empty()) return false;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float rx = std::fabs(x2 - x1) / 2.0f, ry = std::fabs(y2 - y1) / 2.0f;
    // The radii are divisors below, so an ellipse without width or height is refused.
    if (rx <= 0.0f || ry <= 0.0f) return false;
    const float left = std::max(std::min(x1, x2), bounds->minX), right = std::min(std::max(x1, x2), bounds->maxX);
    const float top = std::max(std::min(y1, y2), bounds->minY), bottom = std::min(std::max(y1, y2), bounds->maxY);
    // Written as a negated test so that a NaN edge also ends here.
    if (!(left <= right && top <= bottom)) return false;
    // Whole-pixel positions only; the overlap is at most the skeleton's box. Counted in doubles:
    // past 2^24 a float no longer steps by one pixel, and the walk would stand still.
    for (double py = std::ceil(static_cast<double>(top)); py <= bottom; py += 1.0)
        for (double px = std::ceil(static_cast<double>(left)); px <= right; px += 1.0)
        {
            const float fx = static_cast<float>(px), fy = static_cast<float>(py);
            const float dx = (fx - cx) / rx, dy = (fy - cy) / ry;
            // For the box 0,0 to 20,10 the radii are 10 and 5: (16, 8) gives 0.36 + 0.36 = 0.72
            // and is inside, (19, 9) gives 0.81 + 0.64 = 1.45 and is outside. The cheap ellipse
            // test comes first, sparing the polygon search for points outside.
            if (dx * dx + dy * dy <= 1.0f && bounds->ContainsPoint(fx, fy)) return true;
        }
    return false;
}

// Tests the edges of the other's polygons against this record's. It poses neither, so the caller
// has to bring both up to date first, as HookInstance does.
bool CSkeletonInstance::CollisionSkeleton(const CSkeletonInstance& other) const
{
    if (!bounds || !other.bounds) return false;
    for (const std::vector<float>& polygon : other.bounds->polygons)
    {
        const size_t n = polygon.size();
        for (size_t i = 0; i + 1 < n; i += 2)
        {
            // The index wraps to close the polygon: with 8 floats the edge from i = 6 ends at 0.
            const size_t j = (i + 2) % n;
            if (bounds->IntersectsSegment(polygon[i], polygon[i + 1], polygon[j], polygon[j + 1])) return true;
        }
    }
    return false;
}

// Compares the bounds as last posed with another sprite's mask, pixel by pixel over the overlap of
// the two boxes. The caller poses the skeleton first.
bool CSkeletonInstance::CollisionMask(CSprite* sprite, int32_t frame, const int32_t box[4], int32_t x, int32_t y,
                                      float xscale, float yscale, float angle) const
{
    if (!bounds || bounds->polygons.empty() || !sprite || sprite->numb <= 0) return false;
    const double left = std::max(static_cast<double>(bounds->minX), static_cast<double>(box[0]));
    const double right = std::min(static_cast<double>(bounds->maxX), static_cast<double>(box[2]));
    const double top = std::max(static_cast<double>(bounds->minY), static_cast<double>(box[1]));
    const double bottom = std::min(static_cast<double>(bounds->maxY), static_cast<double>(box[3]));
    if (!(left <= right && top <= bottom)) return false;
    // Brings a negative or large frame into range: with 4 frames, -1 becomes 3. The sum is made in
    // 64 bits so that it cannot overflow, and numb was checked above to be positive.
    const int32_t wrapped = static_cast<int32_t>(((static_cast<int64_t>(frame) % sprite->numb) + sprite->numb) % sprite->numb);
    // Whole-pixel positions only; the overlap lies inside the skeleton's box.
    for (double py = std::ceil(top); py <= bottom; py += 1.0)
        for (double px = std::ceil(left); px <= right; px += 1.0)
        {
            if (!bounds->ContainsPoint(static_cast<float>(px), static_cast<float>(py))) continue;
            // A sprite without precise masks counts as filling its box, so one polygon pixel
            // inside the overlap is enough.
            if (!sprite->precise) return true;
            if (sprite->PreciseCollisionPoint(wrapped, box, x, y, xscale, yscale, angle, static_cast<int32_t>(px),
                                              static_cast<int32_t>(py)))
                return true;
        }
    return false;
}

// ---- Hooks ---------------------------------------------------------------------------------

namespace
{

// On success the caller receives the new record and owns it. On failure the record is deleted,
// valid is false, and the reason is kept in SkeletonErrors.
CSkeletonSprite* HookLoad(const GameDataReader& image, uint64_t at, bool* valid)
{
    auto* record = new CSkeletonSprite();
    *valid = record->LoadFromGameData(image, at) && record->IsValid();
    if (*valid) return record;
    ++SkeletonErrors.count;
    SkeletonErrors.last = record->error.empty() ? "the skeleton data is not valid" : record->error;
    delete record; // no skeleton data
    return nullptr;
}

void HookDraw(CSprite* sprite, float position, float x, float y, float xscale, float yscale, float angle,
              int32_t colour, float alpha)
{
    if (sprite && sprite->skeletonData) sprite->skeletonData->Draw(position, x, y, xscale, yscale, angle, colour, alpha);
}

float HookFrames(CInstance* instance)
{
    CSkeletonInstance* skeleton = instance ? instance->GetSkeleton() : nullptr;
    return skeleton ? skeleton->GetAnimationFrameCount(Sprite_Get(instance->sprite_index), 0) : 0.0f;
}

bool HookLoadFile(CSprite* sprite, const char* path)
{
    // Loaded into a separate record first, so a failed load leaves the sprite as it was.
    auto record = std::make_unique<CSkeletonSprite>();
    if (!record->LoadFromFile(path) || !record->IsValid()) return false;
    // The skeleton replaces whatever the sprite held (an earlier image's frames, textures,
    // page entries and masks, or vector data), keeping its name and index.
    sprite->ClearKeepingName();
    // Ownership passes to the sprite, after the clearing above has removed its earlier contents.
    sprite->skeletonData = record.release();
    sprite->kind = SPRITE_KIND_SKELETON;
    sprite->numb = SPRITE_SKELETON_FRAME_COUNT;
    return true;
}

// The instance's pose for a collision test: its frame, position, scales and angle.
struct InstancePose
{
    float frame, x, y, xscale, yscale, angle;
};
// Gathers the pose from the instance's own variables. The image index is wrapped to the loop of
// track 0, so 62.5 in a 60-frame animation poses as 2.5.
InstancePose PoseOf(CInstance* self, CSkeletonInstance* skeleton)
{
    CSprite* sprite = Sprite_Get(self->sprite_index);
    const float count = skeleton->GetAnimationFrameCount(sprite, 0);
    return InstancePose{Wrap(self->image_index, count), self->x, self->y, self->image_xscale, self->image_yscale,
                        self->image_angle};
}

// Shape 2 is a line and 1 an ellipse; any other value is tested as a rectangle. An instance
// without a skeleton gives false.
bool HookShape(CInstance* self, int32_t shape, float x1, float y1, float x2, float y2)
{
    CSkeletonInstance* s = self->GetSkeleton();
    if (!s) return false;
    const InstancePose p = PoseOf(self, s);
    if (shape == 2) return s->CollisionLine(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, x1, y1, x2, y2);
    if (shape == 1) return s->CollisionEllipse(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, x1, y1, x2, y2);
    return s->CollisionRectangle(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, x1, y1, x2, y2);
}

bool HookPoint(CInstance* self, float x, float y)
{
    CSkeletonInstance* s = self->GetSkeleton();
    if (!s) return false;
    const InstancePose p = PoseOf(self, s);
    return s->CollisionPoint(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, x, y);
}

bool HookInstance(CInstance* self, CInstance* other)
{
    CSkeletonInstance* s = self->GetSkeleton();
    CSkeletonInstance* o = other->GetSkeleton();
    if (!s) return false;
    // Both records are held before the first pose, since an event run while posing one may release
    // either of them.
    SkeletonHold holdSelf(s), holdOther(o);
    const InstancePose p = PoseOf(self, s);
    if (!o)
    {
        // Against the other's sprite mask, at its frame and placement.
        s->Pose(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, nullptr, nullptr);
        int32_t box[4] = {other->bbox_left, other->bbox_top, other->bbox_right, other->bbox_bottom};
        // Cut toward zero and not wrapped here; CollisionMask brings it into the sprite's frame
        // range.
        const int32_t frame = Real_TruncToInt32(std::trunc(static_cast<double>(other->image_index)));
        return s->CollisionMask(Instance_CollisionSprite(other), frame, box, Collision_RoundPosition(other->x),
                                Collision_RoundPosition(other->y), other->image_xscale, other->image_yscale,
                                other->image_angle);
    }
    const InstancePose q = PoseOf(other, o);
    s->Pose(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, nullptr, nullptr);
    // Both poses must be finished before the comparison, because CollisionSkeleton reads nothing
    // but the stored bounds.
    o->Pose(q.frame, q.x, q.y, q.xscale, q.yscale, q.angle, nullptr, nullptr);
    return s->CollisionSkeleton(*o);
}

// Goes through GetBoundingBox, so asking for the box can run an animation-update event; the list
// of running events stops that from repeating inside itself.
bool HookBox(CInstance* self, int32_t box[4])
{
    CSkeletonInstance* s = self->GetSkeleton();
    if (!s) return false;
    const InstancePose p = PoseOf(self, s);
    return s->GetBoundingBox(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, box);
}

// The atlas pages the texture groups list after their texture pages.
int32_t HookGroupPageCount(int32_t index)
{
    // An index that does not name a skeleton sprite gives 0 pages here and texture -1 in the next
    // function.
    const CSprite* sprite = Sprite_Get(index);
    return sprite && sprite->kind == SPRITE_KIND_SKELETON && sprite->skeletonData
               ? sprite->skeletonData->AtlasPageCount()
               : 0;
}

int32_t HookGroupPageTexture(int32_t index, int32_t page)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite && sprite->kind == SPRITE_KIND_SKELETON && sprite->skeletonData
               ? sprite->skeletonData->AtlasPageTexture(page)
               : -1;
}

} // namespace

// The hook functions above are local to this file, so other code reaches them through the pointers
// set here; this has to run before skeleton sprites are loaded, drawn or tested through those
// tables.
void SpriteSkeleton_InstallHooks()
{
    SpriteHooks.loadSkeleton = HookLoad;
    SpriteHooks.drawSkeleton = HookDraw;
    SpriteHooks.skeletonAnimationFrames = HookFrames;
    SpriteFileHooks.loadSkeletonFile = HookLoadFile;
    InstancePrecise.skeletonShape = HookShape;
    InstancePrecise.skeletonPoint = HookPoint;
    InstancePrecise.skeletonBox = HookBox;
    InstancePrecise.skeletonInstance = HookInstance;
    TextureGroup_SetSkeletonHooks(GR_TextureGroupSkeletonHooks{HookGroupPageCount, HookGroupPageTexture});
}
