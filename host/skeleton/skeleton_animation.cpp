// skeleton_animation: keyed timelines applied to a skeleton, and the animation state (tracks,
// mixing from one animation into the next, keyed events).
#include "host/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace skel
{
namespace
{

// The key at or before `time` (0 when time is before the first key).
size_t KeyAt(const std::vector<float>& times, float time)
{
    // Finds the first key strictly later than time, then steps back one. With times 0, 1, 1, 2 and
    // time 1 the result is index 2, so the later of two equal keys wins. The times must be in
    // ascending order.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return it == times.begin() ? 0 : static_cast<size_t>(it - times.begin()) - 1;
}

// The keyed values at `time`, interpolated through the key's curve, into out[stride].
void Sample(const Timeline& t, float time, float* out)
{
    // The timeline needs at least one key, and values is flat: with a stride of 2, key 3 starts at
    // element 6.
    const size_t stride = static_cast<size_t>(t.stride);
    const size_t key = KeyAt(t.times, time);
    const float* a = &t.values[key * stride];
    // Before the first key, exactly on a key, or from the last key on, the values are copied
    // without blending. This test also guarantees that key + 1 exists for the reads below.
    if (key + 1 >= t.times.size() || time <= t.times[key])
    {
        std::copy(a, a + stride, out);
        return;
    }
    const float* b = &t.values[(key + 1) * stride];
    const float span = t.times[key + 1] - t.times[key];
    const float percent = span > 0.0f ? std::clamp((time - t.times[key]) / span, 0.0f, 1.0f) : 1.0f;
    const float p = t.curves[key].Apply(percent);
    for (size_t i = 0; i < stride; ++i)
    {
        float to = b[i];
        // Going from 170 to -170 is a difference of -340, which wraps to 20, so the target becomes
        // 190 and the halfway value is 180 instead of 0.
        if (t.kind == Timeline::Rotate)
        {
            // The shorter way round.
            to = a[i] + WrapLocalDegrees(to - a[i]);
        }
        out[i] = a[i] + (to - a[i]) * p;
    }
}

float Mix(float from, float to, float alpha) { return from + (to - from) * alpha; }

// Blends one timeline into the pose the skeleton already holds. An alpha of 1 reaches the keyed
// value, while a lower one keeps part of the earlier pose, and Apply relies on this to mix
// animations. Nothing is reset to the setup pose here, and t.target must be a valid index into the
// list its kind uses.
void ApplyTimeline(const Timeline& t, Skeleton& skeleton, float time, float alpha)
{
    if (t.times.empty()) return;
    // Seven floats fit the widest case read below, TwoColor, with four light and three dark
    // components. A larger stride would make Sample write past the end.
    float v[7] = {};
    switch (t.kind)
    {
    case Timeline::Rotate:
    case Timeline::Translate:
    case Timeline::Scale:
    case Timeline::Shear:
    {
        Bone& bone = *skeleton.bones[static_cast<size_t>(t.target)];
        const BoneData& setup = *bone.data;
        Sample(t, time, v);
        if (t.kind == Timeline::Rotate)
        {
            // Rotation keys are offsets from the setup pose. With setup 10, key 30, a current
            // rotation of 0 and alpha 0.5, the bone turns by 20. Wrapping the difference keeps the
            // blend on the shorter way round.
            bone.rotation += WrapLocalDegrees(setup.rotation + v[0] - bone.rotation) * alpha;
        }
        else if (t.kind == Timeline::Translate)
        {
            bone.x = Mix(bone.x, setup.x + v[0], alpha);
            bone.y = Mix(bone.y, setup.y + v[1], alpha);
        }
        else if (t.kind == Timeline::Scale)
        {
            // Scale keys multiply the setup scale instead of adding to it: setup 2 with key 1.5
            // aims at 3.
            bone.scaleX = Mix(bone.scaleX, setup.scaleX * v[0], alpha);
            bone.scaleY = Mix(bone.scaleY, setup.scaleY * v[1], alpha);
        }
        else
        {
            bone.shearX = Mix(bone.shearX, setup.shearX + v[0], alpha);
            bone.shearY = Mix(bone.shearY, setup.shearY + v[1], alpha);
        }
        break;
    }
    case Timeline::Color:
    case Timeline::TwoColor:
    {
        Slot& slot = *skeleton.slots[static_cast<size_t>(t.target)];
        Sample(t, time, v);
        // Colours are keyed as absolute values, so the slot's setup colour plays no part.
        slot.color.Set(Mix(slot.color.r, v[0], alpha), Mix(slot.color.g, v[1], alpha), Mix(slot.color.b, v[2], alpha),
                       Mix(slot.color.a, v[3], alpha));
        if (t.kind == Timeline::TwoColor)
        {
            slot.hasDark = true;
            slot.dark.Set(Mix(slot.dark.r, v[4], alpha), Mix(slot.dark.g, v[5], alpha), Mix(slot.dark.b, v[6], alpha),
                          1.0f);
        }
        break;
    }
    case Timeline::Attachment:
    {
        // Before its first key an attachment timeline leaves the slot alone, whereas sampled kinds
        // already use their first key. Alpha is ignored, so the swap happens at once even at the
        // start of a mix.
        if (time < t.times[0]) break;
        Slot& slot = *skeleton.slots[static_cast<size_t>(t.target)];
        const std::string& name = t.names[KeyAt(t.times, time)];
        slot.attachment = name.empty() ? nullptr : skeleton.GetAttachment(slot.data->index, name);
        break;
    }
    case Timeline::DrawOrder:
    {
        if (time < t.times[0]) break;
        const std::vector<int32_t>& order = t.orders[KeyAt(t.times, time)];
        // Position i draws slot order[i]. An empty list restores the slots' own order, and any
        // other list needs a valid slot index for every draw position.
        for (size_t i = 0; i < skeleton.drawOrder.size(); ++i)
            skeleton.drawOrder[i] = skeleton.slots[order.empty() ? i : static_cast<size_t>(order[i])].get();
        break;
    }
    case Timeline::IkConstraint:
    {
        IkConstraint& ik = skeleton.ikConstraints[static_cast<size_t>(t.target)];
        Sample(t, time, v);
        ik.mix = Mix(ik.mix, v[0], alpha);
        ik.softness = Mix(ik.softness, v[1], alpha);
        // The switches hold from their key on.
        const float* key = &t.values[KeyAt(t.times, time) * 5];
        // These come straight from the key because v holds interpolated values: halfway between
        // bends of 1 and -1 it would be 0, which is neither direction. The 5 used to find the key
        // must match the timeline's stride.
        ik.bendDirection = key[2] < 0.0f ? -1 : 1;
        ik.compress = key[3] != 0.0f;
        ik.stretch = key[4] != 0.0f;
        break;
    }
    case Timeline::TransformConstraint:
    {
        TransformConstraint& c = skeleton.transformConstraints[static_cast<size_t>(t.target)];
        Sample(t, time, v);
        // Constraint mixes are absolute keyed values, not offsets from setup, and the path
        // constraints below work the same way.
        c.rotateMix = Mix(c.rotateMix, v[0], alpha);
        c.translateMix = Mix(c.translateMix, v[1], alpha);
        c.scaleMix = Mix(c.scaleMix, v[2], alpha);
        c.shearMix = Mix(c.shearMix, v[3], alpha);
        break;
    }
    case Timeline::PathPosition:
    case Timeline::PathSpacing:
    case Timeline::PathMix:
    {
        PathConstraint& c = skeleton.pathConstraints[static_cast<size_t>(t.target)];
        Sample(t, time, v);
        if (t.kind == Timeline::PathPosition) c.position = Mix(c.position, v[0], alpha);
        else if (t.kind == Timeline::PathSpacing) c.spacing = Mix(c.spacing, v[0], alpha);
        else
        {
            c.rotateMix = Mix(c.rotateMix, v[0], alpha);
            c.translateMix = Mix(c.translateMix, v[1], alpha);
        }
        break;
    }
    case Timeline::Deform:
    {
        Slot& slot = *skeleton.slots[static_cast<size_t>(t.target)];
        const Attachment* shown = slot.attachment;
        // The kind is tested before the static_cast below, which is valid only for attachments
        // that derive from VertexAttachment.
        if (!shown || (shown->kind != AttachmentKind::Mesh && shown->kind != AttachmentKind::BoundingBox &&
                       shown->kind != AttachmentKind::Clipping && shown->kind != AttachmentKind::Path))
            break;
        // Only the attachment the keys were made for (or one that takes its keys).
        if (static_cast<const VertexAttachment*>(shown)->deformAttachment != t.deformAttachment) break;
        const VertexAttachment& keyed = *t.deformAttachment;
        const size_t length = keyed.DeformLength();
        // A buffer left by another attachment, or of another length, cannot be blended with these
        // keys. It restarts from the plain vertices when there are no bones, since the keys then
        // hold positions, and from zeros when there are, since they then hold offsets.
        if (slot.deformOwner != t.deformAttachment || slot.deform.size() != length)
        {
            slot.deformOwner = t.deformAttachment;
            if (keyed.bones.empty()) slot.deform = keyed.vertices;
            else slot.deform.assign(length, 0.0f);
        }
        const size_t key = KeyAt(t.times, time);
        const std::vector<float>& from = t.deforms[key];
        float p = 0.0f;
        const std::vector<float>* to = &from;
        if (key + 1 < t.times.size() && time > t.times[key])
        {
            const float span = t.times[key + 1] - t.times[key];
            p = t.curves[key].Apply(span > 0.0f ? std::clamp((time - t.times[key]) / span, 0.0f, 1.0f) : 1.0f);
            to = &t.deforms[key + 1];
        }
        // Two blends in one: p moves between the neighbouring keys, then alpha moves the slot's
        // current values towards that result. Both key arrays need at least length floats.
        for (size_t i = 0; i < length; ++i)
            slot.deform[i] = Mix(slot.deform[i], from[i] + ((*to)[i] - from[i]) * p, alpha);
        break;
    }
    case Timeline::Event: break;
    }
}

// Appends the keys in the window after from, up to and including to. Leaving out the start means
// that consecutive windows such as 0.2 to 0.4 and 0.4 to 0.6 report a key at 0.4 once.
void CollectEvents(const Timeline& t, const SkeletonData& data, float from, float to, float offset,
                   std::vector<Event>* events)
{
    for (size_t i = 0; i < t.times.size(); ++i)
    {
        const float at = t.times[i] + offset;
        if (!(at > from && at <= to) && !(from < 0.0f && at == 0.0f && to >= 0.0f)) continue;
        const Timeline::KeyEvent& key = t.keyEvents[i];
        Event e;
        e.data = &data.events[static_cast<size_t>(key.data)];
        e.time = t.times[i];
        e.intValue = key.intValue;
        e.floatValue = key.floatValue;
        e.stringValue = key.stringValue;
        e.hasString = key.hasString;
        events->push_back(std::move(e));
    }
}

} // namespace

// Poses the skeleton at time and, when events is given, adds the event keys passed since lastTime.
// Both times are unwrapped track times; they are brought into the animation's range here.
void ApplyAnimation(const Animation& animation, Skeleton& skeleton, float lastTime, float time, bool loop,
                    std::vector<Event>* events, float alpha)
{
    const float duration = animation.duration;
    float local = time, localLast = lastTime;
    if (loop && duration > 0.0f)
    {
        // fmod keeps the sign of its input, so with duration 1 a time of -0.25 gives -0.25 and
        // then becomes 0.75.
        local = std::fmod(time, duration);
        if (local < 0.0f) local += duration;
        if (lastTime >= 0.0f)
        {
            localLast = std::fmod(lastTime, duration);
            if (localLast < 0.0f) localLast += duration;
        }
    }
    else if (duration >= 0.0f)
    {
        // Clamping both ends leaves an empty window once a non-looping animation is past its end,
        // so its last events do not repeat.
        local = std::min(time, duration);
        localLast = std::min(lastTime, duration);
    }
    for (const Timeline& t : animation.timelines)
    {
        if (t.kind != Timeline::Event)
        {
            ApplyTimeline(t, skeleton, local, alpha);
            continue;
        }
        // Time running backwards still poses the skeleton but reports no events.
        if (!events || time < lastTime) continue;
        // A negative lastTime means there is no earlier position. Starting the window at -1 lets a
        // key at time 0 fire, which a window starting at 0 would leave out.
        if (lastTime < 0.0f)
        {
            CollectEvents(t, *skeleton.data, -1.0f, local, 0.0f, events);
        }
        else if (loop && duration > 0.0f && time - lastTime >= duration)
        {
            // A whole loop or more at once: each key fires once.
            CollectEvents(t, *skeleton.data, -1.0f, duration, 0.0f, events);
        }
        else if (loop && duration > 0.0f && local < localLast)
        {
            // Wrapped: the rest of this loop, then the start of the next.
            CollectEvents(t, *skeleton.data, localLast, duration, 0.0f, events);
            // With duration 1, moving from 0.9 to 1.1 gives local times 0.9 and 0.1, so the keys
            // after 0.9 up to 1 come first, followed by those from 0 to 0.1.
            CollectEvents(t, *skeleton.data, -1.0f, local, 0.0f, events);
        }
        else
            CollectEvents(t, *skeleton.data, localLast, local, 0.0f, events);
    }
}

// ---- Mixes ---------------------------------------------------------------------------------

void AnimationStateData::SetMixByName(const std::string& from, const std::string& to, float duration)
{
    // An unknown name on either side makes the call do nothing, without reporting it.
    const Animation* a = data->FindAnimation(from);
    const Animation* b = data->FindAnimation(to);
    if (a && b) SetMix(a, b, duration);
}

// Pairs are directed, so a mix from walk to run says nothing about run to walk. Replacing an
// existing pair keeps one entry for each.
void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration)
{
    for (Mix& mix : mixes)
        if (mix.from == from && mix.to == to)
        {
            mix.duration = duration;
            return;
        }
    mixes.push_back(Mix{from, to, duration});
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const
{
    for (const Mix& mix : mixes)
        if (mix.from == from && mix.to == to) return mix.duration;
    return defaultMix;
}

// ---- Tracks --------------------------------------------------------------------------------

float TrackEntry::AnimationTime() const
{
    // Follows the same wrapping and clamping as ApplyAnimation, so the result matches the pose
    // shown at trackTime.
    const float duration = animation ? animation->duration : 0.0f;
    if (loop && duration > 0.0f)
    {
        float t = std::fmod(trackTime, duration);
        return t < 0.0f ? t + duration : t;
    }
    return std::min(trackTime, duration);
}

// Replaces what plays on a track and returns a pointer that the track still owns, or null for a
// negative track or a missing animation. The old entry either lives on inside the new one as
// mixingFrom or is destroyed on replacement.
TrackEntry* AnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop)
{
    if (track < 0 || !animation) return nullptr;
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    std::unique_ptr<TrackEntry>& slot = tracks[track];
    if (slot)
    {
        const float mix = data->GetMix(slot->animation, animation);
        // An entry that was never applied is replaced outright.
        if (slot->applied && mix > 0.0f)
        {
            // Starting C while A is still mixing into B drops A at once, and B alone becomes the
            // source. Interrupt is not sent on this path.
            slot->mixingFrom.reset(); // one level of mixing is kept
            entry->mixDuration = mix;
            entry->mixingFrom = std::move(slot);
        }
        else if (listener)
            listener(*this, EventType::Interrupt, *slot, nullptr);
    }
    slot = std::move(entry);
    if (listener) listener(*this, EventType::Start, *slot, nullptr);
    return slot.get();
}

// The entry is emptied but its key stays in the map, so iterators held by callers remain valid.
// This is why the other loops test for null entries. End is sent first, while the entry still
// exists.
void AnimationState::ClearTrack(int32_t track)
{
    auto found = tracks.find(track);
    if (found == tracks.end()) return;
    std::unique_ptr<TrackEntry>& slot = found->second;
    if (slot && listener) listener(*this, EventType::End, *slot, nullptr);
    slot.reset();
}

void AnimationState::ClearTracks()
{
    // By track number: the listener may add tracks.
    for (auto at = tracks.begin(); at != tracks.end();)
    {
        const int32_t track = at->first;
        ClearTrack(track);
        at = tracks.upper_bound(track);
    }
    tracks.clear();
}

// Null stands for both a track never used and one that was cleared.
TrackEntry* AnimationState::GetCurrent(int32_t track) const
{
    auto found = tracks.find(track);
    return found == tracks.end() ? nullptr : found->second.get();
}

// Only moves the clocks; the pose and the events follow in Apply. The outgoing entry advances too,
// so its motion continues during the mix.
void AnimationState::Update(float delta)
{
    for (auto& item : tracks)
    {
        std::unique_ptr<TrackEntry>& entry = item.second;
        if (!entry) continue;
        entry->trackTime += delta;
        if (TrackEntry* from = entry->mixingFrom.get())
        {
            from->trackTime += delta;
            // The floor at 0 keeps a negative delta from pushing the mix before its start. With
            // mixDuration 0.2 and steps of 0.1, the outgoing entry is freed in the second update.
            entry->mixTime = std::max(0.0f, entry->mixTime + delta);
            if (entry->mixTime >= entry->mixDuration) entry->mixingFrom.reset();
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton)
{
    std::vector<Event> events;
    // By track number, the next one found after each: the listener may add and clear tracks.
    int32_t track = 0;
    for (auto at = tracks.begin(); at != tracks.end(); at = tracks.upper_bound(track))
    {
        track = at->first;
        if (!at->second) continue;
        TrackEntry& entry = *at->second;
        float alpha = 1.0f;
        if (TrackEntry* from = entry.mixingFrom.get())
        {
            // The outgoing animation goes in first at full strength, and the incoming one is then
            // blended over it: values of 10 and 20 at alpha 0.25 give 12.5. Passing nullptr means
            // the outgoing animation reports no events.
            ApplyAnimation(*from->animation, skeleton, from->lastTime, from->trackTime, from->loop, nullptr, 1.0f);
            from->lastTime = from->trackTime;
            alpha = entry.mixDuration > 0.0f ? std::clamp(entry.mixTime / entry.mixDuration, 0.0f, 1.0f) : 1.0f;
        }
        events.clear();
        ApplyAnimation(*entry.animation, skeleton, entry.lastTime, entry.trackTime, entry.loop, &events, alpha);
        // Set after ApplyAnimation, which needs the old value as the start of its event window,
        // and before the listener runs, so that listeners see an up-to-date entry.
        entry.lastTime = entry.trackTime;
        entry.applied = true;
        if (!listener) continue;
        // The listener may change the tracks: stop when this entry went away.
        for (const Event& e : events)
        {
            listener(*this, EventType::Event, entry, &e);
            // The address is only compared here, so the check works even when the listener has
            // destroyed the entry.
            if (GetCurrent(track) != &entry) break;
        }
    }
}

} // namespace skel
