// Instance motion: the speed/direction and hspeed/vspeed pairs kept in step, position and
// image setters, friction and gravity, and following a path.
#include <cmath>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Sprite/Sprite_Main.h"

namespace
{
// Keeps two descriptions of an instance's motion in agreement: direction and speed, and the
// components hspeed and vspeed, with angles counter-clockwise from the right and y growing
// downwards. A setter stores one side, ComputeHVSpeed or ComputeSpeedDirection derives the other,
// and the box is then marked dirty and the collision tree told. Path following works on the state
// behind pathState: StartPath fills it, and UpdatePath advances it by one step and turns the
// result into a position. ApplyFrictionGravity changes the same motion fields through the same two
// conversions.
constexpr float PI_F = 3.1415927f;

// Degrees to radians in single precision, as motion angles are converted.
double Radians(float degrees)
{
    return static_cast<double>(degrees * PI_F / 180.0f);
}

// A value within 0.0001 of a whole number becomes that number (halves to even).
float Snap(float v)
{
    double n = std::nearbyint(static_cast<double>(v));
    // 2.00005 becomes 2, while 2.0002 is returned unchanged. This removes the small residue that
    // sines, cosines and roots leave around whole numbers.
    return std::fabs(static_cast<double>(v) - n) < 0.0001 ? static_cast<float>(n) : v;
}

// Into 0..1; a value that is not a number becomes 0, as the instance copy and the saved game's
// load clamp it.
float Clamp01(float v)
{
    return std::fmin(std::fmax(v, 0.0f), 1.0f);
}
} // namespace

void CInstance::MarkMoved()
{
    // The flag defers the work: the box stays stale until someone who needs it recomputes it, as
    // Save does before writing the edges.
    instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    CollisionTree_MarkMoved(this);
}

void CInstance::ComputeSpeedDirection()
{
    // Vertical motion is answered without the arc tangent, and an instance with both components 0
    // gets direction 0 whatever it faced before.
    if (hspeed == 0.0f)
        direction = vspeed > 0.0f ? 270.0f : (vspeed < 0.0f ? 90.0f : 0.0f);
    else
    {
        // atan2 turns towards positive y, which is downwards, so the angle is mirrored: hspeed 3
        // and vspeed 4 give 53.13 and a direction of 306.87, while hspeed 3 and vspeed -3 give -45
        // and a direction of 45.
        double a = std::atan2(static_cast<double>(vspeed), static_cast<double>(hspeed)) * 180.0 /
                   static_cast<double>(PI_F);
        direction = static_cast<float>(a > 0.0 ? 360.0 - a : -a);
    }
    // Snapping can turn 359.99995 into 360, so the remainder is taken afterwards to bring that
    // back to 0.
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(static_cast<float>(std::sqrt(static_cast<double>(hspeed) * hspeed + static_cast<double>(vspeed) * vspeed)));
    MarkMoved();
}

void CInstance::ComputeHVSpeed()
{
    // Direction 90 at speed 4 gives a cosine product of about -0.0000002, which Snap makes 0, and
    // a vspeed of -4. Direction and speed stay as given, so a negative speed keeps its sign and
    // moves the instance backwards.
    double a = Radians(direction);
    hspeed = Snap(static_cast<float>(std::cos(a) * speed));
    vspeed = Snap(static_cast<float>(-std::sin(a) * speed));
    MarkMoved();
}

void CInstance::SetDirection(float value)
{
    // fmod keeps the sign of its argument: 450 becomes 90, but -90 stays -90.
    direction = std::fmod(value, 360.0f);
    ComputeHVSpeed();
}

void CInstance::SetSpeed(float value)
{
    if (value == speed) return;
    speed = value;
    ComputeHVSpeed();
}

void CInstance::SetHSpeed(float value)
{
    if (value == hspeed) return;
    hspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetVSpeed(float value)
{
    if (value == vspeed) return;
    vspeed = value;
    ComputeSpeedDirection();
}

void CInstance::AddMotion(float dir, float amount)
{
    double a = Radians(dir);
    // The components are not snapped here, only the speed and direction derived from them. hspeed
    // 3 with an amount of 4 at 90 degrees ends near vspeed -4, speed 5 and direction 53.13.
    hspeed = static_cast<float>(hspeed + std::cos(a) * amount);
    vspeed = static_cast<float>(vspeed - std::sin(a) * amount);
    ComputeSpeedDirection();
}

void CInstance::SetPosition(float newX, float newY)
{
    // The early return is for instances without a skeleton; one with a skeleton is marked as moved
    // even when its position is unchanged.
    if (!skeleton && newX == x && newY == y) return;
    instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    x = newX;
    y = newY;
    CollisionTree_MarkMoved(this);
}

void CInstance::SetMaskIndex(int32_t index)
{
    if (index == mask_index) return;
    mask_index = index;
    MarkMoved();
}

void CInstance::UpdateSimpleDraw()
{
    // The flag caches this test, so it goes stale when one of the five fields changes without a
    // call here.
    bool simple = image_xscale == 1.0f && image_yscale == 1.0f && image_angle == 0.0f && image_blend == 0xffffffu &&
                  image_alpha == 1.0f;
    if (simple)
        instFlags |= INSTANCE_FLAG_SIMPLE_DRAW;
    else
        instFlags &= ~INSTANCE_FLAG_SIMPLE_DRAW;
}

void CInstance::SetImageXScale(float value)
{
    if (value == image_xscale) return;
    image_xscale = value;
    UpdateSimpleDraw();
    MarkMoved();
}

void CInstance::SetImageYScale(float value)
{
    if (value == image_yscale) return;
    image_yscale = value;
    UpdateSimpleDraw();
    MarkMoved();
}

void CInstance::SetImageAngle(float value)
{
    if (value == image_angle) return;
    image_angle = value;
    UpdateSimpleDraw();
    MarkMoved();
}

namespace
{
// The frame count of the instance's image: the current animation's for a skeleton sprite (0
// while the skeleton runtime is not installed), else the sprite's.
float FrameCount(CInstance* instance, const CSprite* sprite)
{
    if (sprite->kind != SPRITE_KIND_SKELETON) return static_cast<float>(sprite->numb);
    return SpriteHooks.skeletonAnimationFrames ? SpriteHooks.skeletonAnimationFrames(instance) : 0.0f;
}
} // namespace

// When the skeleton's animation changed length since the last read, image_index (and the
// frame the skeleton was last posed at) keep their place in it: both scale by new / old.
float CInstance::GetImageIndex()
{
    if (!skeleton) return image_index;
    const CSprite* sprite = Sprite_Get(sprite_index);
    if (!sprite) return image_index;
    const float n = FrameCount(this, sprite);
    // When the animation grows from 10 to 20 frames, an image_index of 4 becomes 8. A count of 0
    // or below on either side means there is nothing to scale from, which is also how Load's -1
    // suppresses the first rescale.
    if (n > 0.0f && skeletonFrameCount > 0.0f && n != skeletonFrameCount)
    {
        const float factor = n / skeletonFrameCount;
        image_index *= factor;
        skeleton->frame = std::trunc(skeleton->frame * factor);
    }
    // Stored even when it is 0, so the next read with a known count starts afresh instead of
    // rescaling.
    skeletonFrameCount = n;
    return image_index;
}

int32_t CInstance::GetImageNumber()
{
    CSprite* sprite = Sprite_Get(sprite_index);
    return sprite ? Real_TruncToInt32(static_cast<double>(FrameCount(this, sprite))) : 0;
}

int32_t CInstance::GetAlarm(int32_t index) const
{
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? alarm[index] : -1;
}

void CInstance::SetAlarm(int32_t index, int32_t value)
{
    if (index >= 0 && index < INSTANCE_ALARM_COUNT) alarm[index] = value;
}

void CInstance::SetPathIndex(int32_t index)
{
    // StartPath dereferences pathState right after calling this, so PathTimelineState() has to
    // leave that pointer set.
    PathTimelineState().path_index = index;
}
void CInstance::SetPathSpeed(float value)
{
    PathTimelineState().path_speed = value;
}
void CInstance::SetPathScale(float value)
{
    PathTimelineState().path_scale = value;
}
void CInstance::SetPathOrientation(float value)
{
    PathTimelineState().path_orientation = value;
}
void CInstance::SetPathEndAction(int32_t value)
{
    PathTimelineState().path_endaction = value;
}
void CInstance::SetPathXStart(float value)
{
    PathTimelineState().pathXStart = value;
}
void CInstance::SetPathYStart(float value)
{
    PathTimelineState().pathYStart = value;
}
void CInstance::SetPathPosition(float value)
{
    // UpdatePath advances through this setter too, so a step that overshoots lands on exactly 0 or
    // 1.
    PathTimelineState().path_position = Clamp01(value);
}
void CInstance::SetPathPositionPrevious(float value)
{
    PathTimelineState().path_positionprevious = Clamp01(value);
}
void CInstance::SetTimelineIndex(int32_t index)
{
    PathTimelineState().timeline_index = index;
}
float CInstance::GetTimelinePosition() const
{
    // Without a path state the answer is -1, and reading does not go through PathTimelineState()
    // as the setters do.
    return pathState ? pathState->timeline_position : -1.0f;
}
float CInstance::GetTimelineSpeed() const
{
    return pathState ? pathState->timeline_speed : -1.0f;
}
void CInstance::SetTimelinePosition(float value)
{
    PathTimelineState().timeline_position = value;
}
void CInstance::SetTimelinePrevPosition(float value)
{
    PathTimelineState().timelinePrevPosition = value;
}

void CInstance::StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative, int32_t endAction)
{
    SetPathIndex(path);
    if (path < 0) return;
    InstancePathTimelineState& state = *pathState;
    CPath* p = Path_Get(path);
    // The negated comparison also refuses a length that is not a number, which would otherwise
    // reach the division in UpdatePath.
    if (!p || !(p->GetLength() > 0.0f))
    {
        state.path_index = -1;
        return;
    }
    state.path_speed = pathSpeed;
    state.path_position = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    state.path_positionprevious = state.path_position;
    state.path_scale = scale;
    // Speed, position and scale are already stored at this point; the index of -1 is what cancels
    // the path.
    if (scale < 0.0f)
    {
        state.path_index = -1;
        return;
    }
    state.path_orientation = orientation;
    state.path_endaction = endAction;
    // A relative path is anchored where the instance stands. An absolute one moves the instance
    // onto the path, to its end when the speed is negative, and is anchored at the path's own
    // first point.
    if (relative)
    {
        state.pathXStart = x;
        state.pathYStart = y;
        return;
    }
    float at = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    SetPosition(p->GetX(at), p->GetY(at));
    state.pathXStart = p->GetX(0.0f);
    state.pathYStart = p->GetY(0.0f);
}

bool CInstance::UpdatePath()
{
    if (!pathState) return false;
    InstancePathTimelineState& state = *pathState;
    CPath* p = Path_Get(state.path_index);
    if (!p) return false;
    const float length = p->GetLength();
    if (!(length > 0.0f)) return false;

    float px, py, factor;
    p->GetPosition(state.path_position, &px, &py, &factor);
    // A factor of 100 leaves the speed as it is. Speed 4 on a path of length 200 advances the
    // position by 0.02 at scale 1, and by 0.01 at scale 2, because the scaled path is twice as
    // long.
    const float scaledFactor = factor / (state.path_scale * 100.0f);
    SetPathPosition(state.path_position + state.path_speed * scaledFactor / length);

    const double o = Radians(state.path_orientation);
    const float so = static_cast<float>(std::sin(o)), co = static_cast<float>(std::cos(o));
    bool ended = false;
    // A reference into the state, so the end actions below change the stored position.
    float& pos = state.path_position;
    if (pos >= 1.0f || pos <= 0.0f)
    {
        // Reaching an end counts as ended only while the path has speed; one resting at 0 or 1
        // reports nothing.
        ended = state.path_speed != 0.0f;
        const bool atStartBackwards = pos <= 0.0f && state.path_speed < 0.0f;
        const bool atEndForwards = pos >= 1.0f && state.path_speed > 0.0f;
        switch (state.path_endaction)
        {
        case 0:
            if (pos < 0.0f || atStartBackwards)
            {
                pos = 0.0f;
                state.path_index = -1;
            }
            else if (pos > 1.0f || atEndForwards)
            {
                pos = 1.0f;
                state.path_index = -1;
            }
            break;
        case 1:
            // The clamped position is exactly 0 or 1 here, so wrapping takes it to the opposite
            // end.
            if (atStartBackwards)
                pos += 1.0f;
            else if (atEndForwards)
                pos -= 1.0f;
            break;
        case 2: {
            float dx = p->GetX(1.0f) - p->GetX(0.0f), dy = p->GetY(1.0f) - p->GetY(0.0f);
            // The vector from the path's first to its last point, rotated and scaled as the path
            // is. Moving the anchor by it joins the next lap to this one: a path from (0,0) to
            // (100,0) at scale 1 shifts the anchor by (100,0), or by about (0,-100) with
            // orientation 90.
            float rx = (so * dy + co * dx) * state.path_scale, ry = (co * dy - so * dx) * state.path_scale;
            if (atStartBackwards)
            {
                pos += 1.0f;
                state.pathXStart -= rx;
                state.pathYStart -= ry;
            }
            else if (atEndForwards)
            {
                pos -= 1.0f;
                state.pathXStart += rx;
                state.pathYStart += ry;
            }
            break;
        }
        case 3:
            // The position stays at the end it reached and the speed changes sign, so the next
            // update travels back.
            if (atStartBackwards)
            {
                pos = -pos;
                state.path_speed = std::fabs(state.path_speed);
            }
            else if (atEndForwards)
            {
                pos = 2.0f - pos;
                state.path_speed = -std::fabs(state.path_speed);
            }
            break;
        default:
            pos = 1.0f;
            state.path_index = -1;
            break;
        }
    }

    // The point is taken relative to the path's first point, so orientation and scale act around
    // the anchor.
    p->GetPosition(pos, &px, &py, &factor);
    px -= p->GetX(0.0f);
    py -= p->GetY(0.0f);
    const float newX = (so * py + co * px) * state.path_scale + state.pathXStart;
    const float newY = (co * py - so * px) * state.path_scale + state.pathYStart;
    // The displacement is put into hspeed and vspeed just to derive the direction. Moving from
    // (10,10) to (13,6) gives 3 and -4, hence direction 53.13. With no movement and no speed
    // neither test holds, and the old direction stays.
    if (hspeed != newX - x)
    {
        hspeed = newX - x;
        ComputeSpeedDirection();
    }
    if (vspeed != newY - y)
    {
        vspeed = newY - y;
        ComputeSpeedDirection();
    }
    // Clearing the speed also zeroes hspeed and vspeed through ComputeHVSpeed, while the direction
    // just derived survives.
    if (speed != 0.0f)
    {
        speed = 0.0f;
        ComputeHVSpeed();
    }
    SetPosition(newX, newY);
    return ended;
}

void CInstance::ApplyFrictionGravity()
{
    if (friction != 0.0f)
    {
        const float s = speed;
        const float next = s > 0.0f ? s - friction : s + friction;
        // Friction stops at zero instead of reversing the motion: speed 2 with friction 3 would
        // give -1 and becomes 0, while speed -5 with friction 2 becomes -3.
        if ((s > 0.0f && next < 0.0f) || (s < 0.0f && next > 0.0f))
        {
            speed = 0.0f;
            ComputeHVSpeed();
        }
        else if (s != 0.0f && next != s)
        {
            speed = next;
            ComputeHVSpeed();
        }
    }
    if (gravity != 0.0f)
    {
        double a = Radians(gravity_direction);
        // Added after friction, so friction does not reduce the gravity gained in this step.
        hspeed = static_cast<float>(hspeed + std::cos(a) * gravity);
        vspeed = static_cast<float>(vspeed - std::sin(a) * gravity);
        ComputeSpeedDirection();
    }
}
