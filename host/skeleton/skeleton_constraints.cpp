// skeleton_constraints: the world transform of a skeleton with its constraints: bones bent
// towards a target (IK), bones taking on part of another bone's transform, bones laid along a
// path; each constraint in its order, the bones below the ones it moved posed again after it.
#include "host/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace skel
{
namespace
{

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegRad = kPi / 180.0f;
constexpr float kRadDeg = 180.0f / kPi;

// An angle in degrees brought into [-180, 180].
float WrapDegrees(float degrees)
{
    // Only one turn is added or taken off, so the input must lie within [-540, 540]; 270 becomes
    // -90.
    if (degrees > 180.0f) degrees -= 360.0f;
    else if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

// An angle in radians brought into [-pi, pi].
float WrapRadians(float radians)
{
    if (radians > kPi) radians -= 2.0f * kPi;
    else if (radians < -kPi) radians += 2.0f * kPi;
    return radians;
}

// Turns one bone so that it points at the target, stretching or squashing it when asked.
void ApplyIkOne(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha)
{
    // ApplyTransform and ApplyPath write the world matrix directly and clear appliedValid. The
    // applied values used below have to be brought up to date first.
    if (!bone.appliedValid) bone.UpdateAppliedTransform();
    float pa, pb, pc, pd, px, py;
    bone.ParentTransform(&pa, &pb, &pc, &pd, &px, &py);
    const float det = pa * pd - pb * pc;
    // A parent matrix without an inverse cannot bring the target into local space, so the bone is
    // left as it is.
    if (det == 0.0f) return;
    const float id = 1.0f / det;
    const float x = targetX - px, y = targetY - py;
    // The target in the parent's space, measured from the bone's origin: the inverse of the 2x2
    // parent matrix applied to the world offset.
    const float tx = (x * pd - y * pb) * id - bone.ax, ty = (y * pa - x * pc) * id - bone.ay;
    // What remains is the turn still needed from the present rotation, so that alpha can take a
    // share of it at the end.
    float rotation = std::atan2(ty, tx) * kRadDeg - bone.ashearX - bone.appliedRotation;
    // With a negative x scale the bone points backwards along its axis, which a half turn makes up
    // for.
    if (bone.ascaleX < 0.0f) rotation += 180.0f;
    rotation = WrapDegrees(rotation);
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch)
    {
        // Both values are in the parent's space and can be compared. A negative sx makes length
        // negative, and the test below then leaves the scale alone.
        const float length = bone.data->length * sx, distance = std::sqrt(tx * tx + ty * ty);
        if (((compress && distance < length) || (stretch && distance > length)) && length > 0.0001f)
        {
            // Blends from 1 to the full ratio: length 100, distance 150 and alpha 0.5 give 1.25.
            // The y scale follows only when uniform is set.
            const float s = (distance / length - 1.0f) * alpha + 1.0f;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    bone.UpdateWorldTransformWith(bone.ax, bone.ay, bone.appliedRotation + rotation * alpha, sx, sy, bone.ashearX,
                                  bone.ashearY);
}

// Bends a parent and its child so that the child's tip reaches the target, the elbow on the
// side of the bend direction; softness eases the last stretch of the reach.
void ApplyIkTwo(Bone& parent, Bone& child, float targetX, float targetY, int32_t bendDir, bool stretch, float softness,
                float alpha)
{
    // With no mix nothing is solved: the child is posed afresh and the parent is not touched.
    if (alpha == 0.0f)
    {
        child.UpdateWorldTransform();
        return;
    }
    if (!parent.appliedValid) parent.UpdateAppliedTransform();
    if (!child.appliedValid) child.UpdateAppliedTransform();
    const float px = parent.ax, py = parent.ay;
    float psx = parent.ascaleX, sx = psx, psy = parent.ascaleY, csx = child.ascaleX;
    float os1, os2;
    int32_t s2;
    // The solver works with positive scales. The signs are kept apart: os1 and os2 hold a half
    // turn for a negative x scale, and s2 is -1 when exactly one of the parent's scales is
    // negative, which mirrors the child's angles.
    if (psx < 0.0f)
    {
        psx = -psx;
        os1 = 180.0f;
        s2 = -1;
    }
    else
    {
        os1 = 0.0f;
        s2 = 1;
    }
    if (psy < 0.0f)
    {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0.0f)
    {
        csx = -csx;
        os2 = 180.0f;
    }
    else
        os2 = 0.0f;
    const float cx = child.ax;
    float cy, cwx, cwy;
    float a = parent.a, b = parent.b, c = parent.c, d = parent.d;
    // With equal parent scales the child's tip moves on a circle, which has a direct solution.
    // Otherwise the child's y offset is dropped, so that the elbow lies on the parent's x axis, as
    // the ellipse solution needs.
    const bool u = std::fabs(psx - psy) <= 0.0001f;
    if (!u)
    {
        cy = 0.0f;
        cwx = a * cx + parent.worldX;
        cwy = c * cx + parent.worldY;
    }
    else
    {
        cy = child.ay;
        cwx = a * cx + b * cy + parent.worldX;
        cwy = c * cx + d * cy + parent.worldY;
    }
    float ppx, ppy;
    // a to d change meaning here: they held the parent's own matrix and now hold that of the space
    // the parent sits in. The elbow and the target are both brought into that space.
    parent.ParentTransform(&a, &b, &c, &d, &ppx, &ppy);
    const float det = a * d - b * c;
    if (det == 0.0f) return;
    const float id = 1.0f / det;
    float x = cwx - ppx, y = cwy - ppy;
    float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child.data->length * csx;
    // The elbow sits on the parent's origin, so there is no triangle to solve. The parent alone
    // aims at the target and the child gets rotation 0.
    if (l1 < 0.0001f)
    {
        ApplyIkOne(parent, targetX, targetY, false, stretch, false, alpha);
        child.UpdateWorldTransformWith(cx, cy, 0.0f, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
        return;
    }
    x = targetX - ppx;
    y = targetY - ppy;
    float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    float dd = tx * tx + ty * ty;
    if (softness != 0.0f)
    {
        // Brings softness to the scale of the solving space, using the parent's x scale and the
        // mean of the child's x scale and 1.
        softness *= psx * (csx + 1.0f) / 2.0f;
        // sd tells how far the target has come into the soft zone, which begins `softness` before
        // the full reach l1 + l2 * psy. At or below zero the target stays where it is.
        const float td = std::sqrt(dd), sd = td - l1 - l2 * psy + softness;
        if (sd > 0.0f && td > 0.0f)
        {
            // Draws the target back towards the parent, so the arm straightens gradually. With
            // reach 100 and softness 10, a target at 100 gives p = -0.5 and then 0.025, so it is
            // solved as if at 97.5; one at 110 is solved at 100, the full reach.
            float p = std::min(1.0f, sd / (softness * 2.0f)) - 1.0f;
            p = (sd - softness * (1.0f - p * p)) / td;
            tx -= p * tx;
            ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    float a1 = 0.0f, a2 = 0.0f;
    if (u)
    {
        l2 *= psy;
        // The law of cosines gives the child's angle against the parent. Lengths 3 and 4 with a
        // target at distance 5 give cosine 0, a right angle. A child without length counts as
        // straight.
        float cosine = l2 != 0.0f ? (dd - l1 * l1 - l2 * l2) / (2.0f * l1 * l2) : 1.0f;
        if (cosine < -1.0f) cosine = -1.0f;
        else if (cosine > 1.0f)
        {
            // Out of reach: the arm is laid straight, and with stretch the parent's x scale grows
            // by the ratio of distance to reach, weighted by alpha.
            cosine = 1.0f;
            if (stretch && l1 + l2 > 0.0f) sx *= (std::sqrt(dd) / (l1 + l2) - 1.0f) * alpha + 1.0f;
        }
        a2 = std::acos(cosine) * static_cast<float>(bendDir);
        a = l1 + l2 * cosine;
        b = l2 * std::sin(a2);
        // (a, b) is where the tip would be with the parent at angle 0, so a1 is the turn from
        // there to the target. With lengths 3 and 4, bend direction 1 and the target at (5, 0),
        // (a, b) is (3, 4) and a1 about -53 degrees.
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    }
    else
    {
        // Unequal parent scales: the child's tip moves on an ellipse around the elbow.
        a = psx * l2;
        b = psy * l2;
        // a and b are now the half axes of the tip's ellipse around (l1, 0). Setting it equal to
        // the circle of radius sqrt(dd) around the parent gives c2 * x * x + c1 * x + c = 0 for
        // the tip's x; d is the discriminant.
        const float aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        c = bb * l1 * l1 + aa * dd - aa * bb;
        const float c1 = -2.0f * bb * l1, c2 = bb - aa;
        d = c1 * c1 - 4.0f * c2 * c;
        bool solved = false;
        if (d >= 0.0f && c2 != 0.0f)
        {
            float q = std::sqrt(d);
            // Giving q the sign of c1 avoids subtracting nearly equal numbers. The second root
            // then comes from c / q instead of the usual formula.
            if (c1 < 0.0f) q = -q;
            q = -(c1 + q) / 2.0f;
            const float r0 = q / c2, r1 = q != 0.0f ? c / q : r0;
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // The root is an x on a circle of radius sqrt(dd), so it is usable only if it does not
            // exceed that radius; otherwise y would be the root of a negative number.
            if (r * r <= dd)
            {
                y = std::sqrt(dd - r * r) * static_cast<float>(bendDir);
                a1 = ta - std::atan2(y, r);
                // Dividing by the parent's scales takes the tip back into the parent's unscaled
                // space, where the child's rotation is measured.
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved)
        {
            // No crossing was found, so the tip goes to the point of the ellipse nearest to the
            // parent or farthest from it. The two ends on the x axis, l1 - a and l1 + a, are the
            // first candidates.
            float minAngle = kPi, minX = l1 - a, minDist = minX * minX, minY = 0.0f;
            float maxAngle = 0.0f, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0.0f;
            // The cosine at which the distance to the parent may have another extreme. The value 2
            // stands for none, since the range test below turns it away.
            c = aa != bb ? -a * l1 / (aa - bb) : 2.0f;
            if (c >= -1.0f && c <= 1.0f)
            {
                c = std::acos(c);
                x = a * std::cos(c) + l1;
                y = b * std::sin(c);
                d = x * x + y * y;
                if (d < minDist) minAngle = c, minDist = d, minX = x, minY = y;
                if (d > maxDist) maxAngle = c, maxDist = d, maxX = x, maxY = y;
            }
            const auto bend = static_cast<float>(bendDir);
            // The middle between the two squared distances decides whether the target counts as
            // too near or too far.
            if (dd <= (minDist + maxDist) / 2.0f)
            {
                a1 = ta - std::atan2(minY * bend, minX);
                a2 = minAngle * bend;
            }
            else
            {
                a1 = ta - std::atan2(maxY * bend, maxX);
                a2 = maxAngle * bend;
            }
        }
    }
    // The solution assumed the elbow on the parent's x axis. os is the angle by which the child's
    // offset departs from it: for cx = cy = 3 it is 45 degrees. It is taken from the parent's turn
    // and given back to the child's.
    const float os = std::atan2(cy, cx) * static_cast<float>(s2);
    float rotation = parent.appliedRotation;
    a1 = WrapDegrees((a1 - os) * kRadDeg + os1 - rotation);
    // The parent keeps its position and y scale, takes the possibly stretched sx, and loses its
    // shear: both shears are passed as 0.
    parent.UpdateWorldTransformWith(px, py, rotation + a1 * alpha, sx, parent.ascaleY, 0.0f, 0.0f);
    rotation = child.appliedRotation;
    // As with the parent, this is the difference from the present rotation, wrapped so that alpha
    // blends along the shorter way round.
    a2 = WrapDegrees(((a2 + os) * kRadDeg - child.ashearX) * static_cast<float>(s2) + os2 - rotation);
    child.UpdateWorldTransformWith(cx, cy, rotation + a2 * alpha, child.ascaleX, child.ascaleY, child.ashearX,
                                   child.ashearY);
}

void ApplyIk(Skeleton& skeleton, const IkConstraint& ik)
{
    const IkConstraintData& data = *ik.data;
    const Bone& target = *skeleton.bones[static_cast<size_t>(data.target)];
    Bone& first = *skeleton.bones[static_cast<size_t>(data.bones[0])];
    // bones[0] must exist, and with a pair it is the parent and bones[1] the child. Compress and
    // uniform have an effect for one bone only; bend direction and softness for two only.
    if (data.bones.size() == 1)
        ApplyIkOne(first, target.worldX, target.worldY, ik.compress, ik.stretch, data.uniform, ik.mix);
    else
        ApplyIkTwo(first, *skeleton.bones[static_cast<size_t>(data.bones[1])], target.worldX, target.worldY,
                   ik.bendDirection, ik.stretch, ik.softness, ik.mix);
}

// In the bones' own (local) values: each takes the target's local rotation, position, scale
// and shear plus the offsets, by its mix; relative adds them to its own.
void ApplyTransformLocal(Skeleton& skeleton, const TransformConstraint& constraint)
{
    const TransformConstraintData& data = *constraint.data;
    // Not const, because the target's applied values may have to be rebuilt before they are read.
    Bone& target = *skeleton.bones[static_cast<size_t>(data.target)];
    if (!target.appliedValid) target.UpdateAppliedTransform();
    for (int32_t index : data.bones)
    {
        Bone& bone = *skeleton.bones[static_cast<size_t>(index)];
        if (!bone.appliedValid) bone.UpdateAppliedTransform();
        float rotation = bone.appliedRotation, x = bone.ax, y = bone.ay;
        float scaleX = bone.ascaleX, scaleY = bone.ascaleY, shearY = bone.ashearY;
        if (data.relative)
        {
            rotation += (target.appliedRotation + data.offsetRotation) * constraint.rotateMix;
            x += (target.ax + data.offsetX) * constraint.translateMix;
            y += (target.ay + data.offsetY) * constraint.translateMix;
            // Relative scale works as a factor around 1: a target scale of 1.5, no offset and a
            // mix of 0.5 multiply the bone's scale by 1.25.
            scaleX *= (target.ascaleX - 1.0f + data.offsetScaleX) * constraint.scaleMix + 1.0f;
            scaleY *= (target.ascaleY - 1.0f + data.offsetScaleY) * constraint.scaleMix + 1.0f;
            shearY += (target.ashearY + data.offsetShearY) * constraint.shearMix;
        }
        else
        {
            // Only the difference is mixed, so a mix of 1 reaches the target's value plus the
            // offset. The wrap makes the bone turn the shorter way: from 170 to -170 degrees is
            // 20, not -340.
            rotation +=
                WrapLocalDegrees(target.appliedRotation - rotation + data.offsetRotation) * constraint.rotateMix;
            x += (target.ax - x + data.offsetX) * constraint.translateMix;
            y += (target.ay - y + data.offsetY) * constraint.translateMix;
            scaleX += (target.ascaleX - scaleX + data.offsetScaleX) * constraint.scaleMix;
            scaleY += (target.ascaleY - scaleY + data.offsetScaleY) * constraint.scaleMix;
            shearY += WrapLocalDegrees(target.ashearY - shearY + data.offsetShearY) * constraint.shearMix;
        }
        // The x shear is handed back unchanged; the shear mix affects the y shear only.
        bone.UpdateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone.ashearX, shearY);
    }
}

// The bones take on the target's world rotation, position, scale and shear (plus the offsets),
// each by its mix; relative adds the target's to the bone's own.
void ApplyTransform(Skeleton& skeleton, const TransformConstraint& constraint)
{
    const TransformConstraintData& data = *constraint.data;
    if (data.local)
    {
        ApplyTransformLocal(skeleton, constraint);
        return;
    }
    const Bone& target = *skeleton.bones[static_cast<size_t>(data.target)];
    const float ta = target.a, tb = target.b, tc = target.c, td = target.d;
    // In a mirrored target matrix angles run the other way, so the offsets, given in degrees,
    // change sign on their way to radians.
    const float reflect = ta * td - tb * tc > 0.0f ? kDegRad : -kDegRad;
    const float offsetRotation = data.offsetRotation * reflect, offsetShearY = data.offsetShearY * reflect;
    for (int32_t index : data.bones)
    {
        Bone& bone = *skeleton.bones[static_cast<size_t>(index)];
        bool modified = false;
        if (constraint.rotateMix != 0.0f)
        {
            const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
            // Relative adds the target's whole direction. Absolute takes the difference between
            // the two x axes, so that a mix of 1 makes them agree, apart from the offset.
            float r = data.relative ? std::atan2(tc, ta) + offsetRotation
                                    : WrapRadians(std::atan2(tc, ta) - std::atan2(c, a) + offsetRotation);
            r = WrapRadians(r) * constraint.rotateMix;
            const float cosine = std::cos(r), sine = std::sin(r);
            // Both axes turn by the same angle, which keeps the bone's scale and shear. The old
            // values were copied first because each result needs two of them.
            bone.a = cosine * a - sine * c;
            bone.b = cosine * b - sine * d;
            bone.c = sine * a + cosine * c;
            bone.d = sine * b + cosine * d;
            modified = true;
        }
        if (constraint.translateMix != 0.0f)
        {
            // The offsets are given along the target's own axes, so they turn and scale with it.
            const float tx = data.offsetX * ta + data.offsetY * tb + target.worldX;
            const float ty = data.offsetX * tc + data.offsetY * td + target.worldY;
            if (data.relative)
            {
                bone.worldX += tx * constraint.translateMix;
                bone.worldY += ty * constraint.translateMix;
            }
            else
            {
                bone.worldX += (tx - bone.worldX) * constraint.translateMix;
                bone.worldY += (ty - bone.worldY) * constraint.translateMix;
            }
            modified = true;
        }
        // Scale and shear need a positive mix, while rotation and translation above also act on a
        // negative one.
        if (constraint.scaleMix > 0.0f)
        {
            // s is first the length of the bone's x axis and then the factor for it. In the
            // absolute case a length of 2, a target of 3 and a mix of 0.5 give 1.25, so the axis
            // becomes 2.5 long. An axis of almost no length keeps factor 1, which avoids the
            // division.
            float s = std::sqrt(bone.a * bone.a + bone.c * bone.c);
            const float tsx = std::sqrt(ta * ta + tc * tc);
            if (data.relative)
                s = (tsx - 1.0f + data.offsetScaleX) * constraint.scaleMix + 1.0f;
            else if (s > 0.00001f)
                s = (s + (tsx - s + data.offsetScaleX) * constraint.scaleMix) / s;
            else
                s = 1.0f;
            bone.a *= s;
            bone.c *= s;
            s = std::sqrt(bone.b * bone.b + bone.d * bone.d);
            const float tsy = std::sqrt(tb * tb + td * td);
            if (data.relative)
                s = (tsy - 1.0f + data.offsetScaleY) * constraint.scaleMix + 1.0f;
            else if (s > 0.00001f)
                s = (s + (tsy - s + data.offsetScaleY) * constraint.scaleMix) / s;
            else
                s = 1.0f;
            bone.b *= s;
            bone.d *= s;
            modified = true;
        }
        if (constraint.shearMix > 0.0f)
        {
            const float b = bone.b, d = bone.d;
            // Shear turns the y axis alone and keeps its length. In the absolute case r is the
            // difference between the target's and the bone's angle from x axis to y axis.
            const float by = std::atan2(d, b);
            float r = data.relative ? std::atan2(td, tb) - std::atan2(tc, ta)
                                    : std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(bone.c, bone.a));
            r = WrapRadians(r);
            // Unsheared axes stand at a right angle, so only the target's departure from it is
            // added: axes 120 degrees apart add 30.
            if (data.relative) r -= kPi / 2.0f;
            r = by + (r + offsetShearY) * constraint.shearMix;
            const float s = std::sqrt(b * b + d * d);
            bone.b = std::cos(r) * s;
            bone.d = std::sin(r) * s;
            modified = true;
        }
        // The world matrix no longer matches the applied values. Clearing the flag makes the next
        // constraint that needs them rebuild them first.
        if (modified) bone.appliedValid = false;
    }
}

// ---- Paths ---------------------------------------------------------------------------------

constexpr float kEpsilon = 0.00001f;

// A position on a closed path, wrapped into 0..its length.
float WrapAround(float p, float pathLength)
{
    // fmod keeps the sign of p, so a negative remainder is moved up by one length: -30 on a path
    // of 100 becomes 70.
    p = pathLength != 0.0f ? std::fmod(p, pathLength) : 0.0f;
    if (p < 0.0f) p += pathLength;
    return p;
}

void AddBeforePosition(float p, const float* temp, size_t i, float* out)
{
    // Continues the path's opening direction, from its first point to the handle after it, as a
    // straight line. p is negative here and therefore leads backwards from the first point.
    const float x1 = temp[i], y1 = temp[i + 1], dx = temp[i + 2] - x1, dy = temp[i + 3] - y1;
    const float r = std::atan2(dy, dx);
    out[0] = x1 + p * std::cos(r);
    out[1] = y1 + p * std::sin(r);
    out[2] = r;
}

void AddAfterPosition(float p, const float* temp, size_t i, float* out)
{
    // Here the pair is the last handle and the last point, and p is the distance past that point.
    const float x1 = temp[i + 2], y1 = temp[i + 3], dx = x1 - temp[i], dy = y1 - temp[i + 1];
    const float r = std::atan2(dy, dx);
    out[0] = x1 + p * std::cos(r);
    out[1] = y1 + p * std::sin(r);
    out[2] = r;
}

// The point at parameter p of a cubic bezier, and with tangents its direction.
void AddCurvePosition(float p, const float* c, float* out, bool tangents)
{
    const float x1 = c[0], y1 = c[1], cx1 = c[2], cy1 = c[3], cx2 = c[4], cy2 = c[5], x2 = c[6], y2 = c[7];
    // At the very start, or for a p that is not a number, the start point is used. The direction
    // is then written even when tangents were not asked for.
    if (p < kEpsilon || std::isnan(p))
    {
        out[0] = x1;
        out[1] = y1;
        out[2] = std::atan2(cy1 - y1, cx1 - x1);
        return;
    }
    // The four weights of the curve's points, which add up to 1: at p = 0.5 they are 0.125, 0.375,
    // 0.375 and 0.125.
    const float tt = p * p, ttt = tt * p, u = 1.0f - p, uu = u * u, uuu = uu * u;
    const float ut = u * p, ut3 = ut * 3.0f, uut3 = u * ut3, utt3 = ut3 * p;
    const float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt, y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[0] = x;
    out[1] = y;
    if (!tangents) return;
    if (p < 0.001f) out[2] = std::atan2(cy1 - y1, cx1 - x1);
    else
        out[2] = std::atan2(y - (y1 * uu + cy1 * ut * 2.0f + cy2 * tt), x - (x1 * uu + cx1 * ut * 2.0f + cx2 * tt));
}

// The index of the first of `ends` (rising) at or past p, within [0, count - 1], and p made
// the fraction of the way through that piece.
size_t FindPiece(const float* ends, size_t count, size_t from, float* p)
{
    // The search only moves forward from `from`, and count must be at least 1. With ends 10 and
    // 30, p = 20 stops at piece 1 and becomes 0.5.
    size_t i = std::min(from, count - 1);
    while (i + 1 < count && *p > ends[i]) ++i;
    if (i == 0) *p = ends[0] != 0.0f ? *p / ends[0] : 0.0f;
    else
    {
        const float span = ends[i] - ends[i - 1];
        *p = span != 0.0f ? (*p - ends[i - 1]) / span : 0.0f;
    }
    return i;
}

// Positions (x, y, direction) along the path for each space; false when the path is too
// short to hold a curve.
bool PathPositions(const PathConstraint& constraint, const PathAttachment& path, const std::vector<float>& vertices,
                   std::vector<float>& spaces, bool tangents, std::vector<float>* out)
{
    const PathConstraintData& data = *constraint.data;
    const bool percentPosition = data.positionMode == PathConstraintData::Position::Percent;
    const bool percentSpacing = data.spacingMode == PathConstraintData::Spacing::Percent;
    const size_t spacesCount = spaces.size();
    float position = constraint.position;
    // Three floats for each space and two spare ones. In tangent mode ApplyPath reads an x and y
    // past its last bone's entry, and these two keep that read inside the array.
    out->assign(spacesCount * 3 + 2, 0.0f);
    const bool closed = path.closed;
    size_t verticesLength = vertices.size();
    // A path point takes six floats: the handle before it, the point, the handle after it. A curve
    // therefore starts at the second pair of a path point.
    const size_t n = verticesLength / 6;
    // Values no curve index reaches. They record which control points `world` holds, so that
    // neighbouring spaces on the same piece do not copy them again.
    constexpr size_t kNone = static_cast<size_t>(-1), kBefore = static_cast<size_t>(-2),
                     kAfter = static_cast<size_t>(-3);
    size_t prevCurve = kNone;
    if (!path.constantSpeed)
    {
        // The stored lengths give each curve's end.
        if (n < (closed ? 1u : 2u)) return false;
        // In this branch curveCount is the index of the last curve, one less than their number: an
        // open path of 4 points has 3 curves and curveCount 2. In the constant speed branch it is
        // the number itself.
        const size_t curveCount = n - (closed ? 1 : 2);
        const float pathLength = path.lengths[curveCount];
        if (percentPosition) position *= pathLength;
        // The first space is 0, since the first bone sits at the position itself, so scaling
        // starts at 1.
        if (percentSpacing)
            for (size_t i = 1; i < spacesCount; ++i) spaces[i] *= pathLength;
        float world[8];
        size_t curve = 0;
        for (size_t i = 0, o = 0; i < spacesCount; ++i, o += 3)
        {
            const float space = spaces[i];
            position += space;
            float p = position;
            if (closed)
            {
                p = WrapAround(p, pathLength);
                // Wrapping can put p on an earlier curve than the last one, so the search starts
                // again at the beginning.
                curve = 0;
            }
            else if (p < 0.0f)
            {
                if (prevCurve != kBefore)
                {
                    prevCurve = kBefore;
                    std::copy(vertices.begin() + 2, vertices.begin() + 6, world);
                }
                AddBeforePosition(p, world, 0, out->data() + o);
                continue;
            }
            else if (p > pathLength)
            {
                if (prevCurve != kAfter)
                {
                    prevCurve = kAfter;
                    std::copy(vertices.end() - 6, vertices.end() - 2, world);
                }
                AddAfterPosition(p - pathLength, world, 0, out->data() + o);
                continue;
            }
            curve = FindPiece(path.lengths.data(), curveCount + 1, curve, &p);
            if (curve != prevCurve)
            {
                prevCurve = curve;
                // The closing curve is stored in two places: the last point and the handle after
                // it at the end, the first handle and first point at the start.
                if (closed && curve == curveCount)
                {
                    std::copy(vertices.end() - 4, vertices.end(), world);
                    std::copy(vertices.begin(), vertices.begin() + 4, world + 4);
                }
                else
                    std::copy(vertices.begin() + static_cast<ptrdiff_t>(curve * 6 + 2),
                              vertices.begin() + static_cast<ptrdiff_t>(curve * 6 + 10), world);
            }
            // With a space of 0 two positions coincide and no angle can be taken between them;
            // ApplyPath then reads the direction stored here, so it has to be computed.
            AddCurvePosition(p, world, out->data() + o, tangents || (i > 0 && space == 0.0f));
        }
        return true;
    }

    // Constant speed: the curves measured in the world.
    std::vector<float> world;
    size_t curveCount;
    if (closed)
    {
        curveCount = n;
        // Keeps verticesLength equal to the size of `world`. The leading handle moves to the end
        // and the first point is repeated after it, so `world` is one point followed by six floats
        // per curve.
        verticesLength += 2;
        world.assign(vertices.begin() + 2, vertices.end());
        world.insert(world.end(), vertices.begin(), vertices.begin() + 2);
        world.push_back(world[0]);
        world.push_back(world[1]);
    }
    else
    {
        if (n < 2) return false;
        curveCount = n - 1;
        verticesLength -= 4;
        world.assign(vertices.begin() + 2, vertices.begin() + 2 + static_cast<ptrdiff_t>(verticesLength));
    }
    std::vector<float> curves(curveCount);
    float pathLength = 0.0f;
    float x1 = world[0], y1 = world[1];
    for (size_t i = 0, w = 2; i < curveCount; ++i, w += 6)
    {
        const float cx1 = world[w], cy1 = world[w + 1], cx2 = world[w + 2], cy2 = world[w + 3];
        const float x2 = world[w + 4], y2 = world[w + 5];
        // Steps along the curve at quarters by forward differences and adds up the four chords.
        // For evenly spaced control points on a line, 0, 1, 2 and 3, each step is 0.75 and the sum
        // is 3.
        const float tmpx = (x1 - cx1 * 2.0f + cx2) * 0.1875f, tmpy = (y1 - cy1 * 2.0f + cy2) * 0.1875f;
        const float dddfx = ((cx1 - cx2) * 3.0f - x1 + x2) * 0.09375f;
        const float dddfy = ((cy1 - cy2) * 3.0f - y1 + y2) * 0.09375f;
        float ddfx = tmpx * 2.0f + dddfx, ddfy = tmpy * 2.0f + dddfy;
        float dfx = (cx1 - x1) * 0.75f + tmpx + dddfx * 0.16666667f;
        float dfy = (cy1 - y1) * 0.75f + tmpy + dddfy * 0.16666667f;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx + dddfx;
        dfy += ddfy + dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        // The running total, not the curve's own length, because FindPiece looks for rising ends.
        curves[i] = pathLength;
        x1 = x2;
        y1 = y2;
    }
    if (percentPosition) position *= pathLength;
    else
    {
        // A fixed position is meant for the stored length, so it is scaled to the measured one: 50
        // on a stored length of 200 becomes 75 when the path measures 300.
        const float stored = path.lengths[curveCount - 1];
        position *= stored != 0.0f ? pathLength / stored : 0.0f;
    }
    if (percentSpacing)
        for (size_t i = 1; i < spacesCount; ++i) spaces[i] *= pathLength;
    float segments[10] = {};
    float curveLength = 0.0f;
    float bezier[8] = {};
    size_t curve = 0, segment = 0;
    for (size_t i = 0, o = 0; i < spacesCount; ++i, o += 3)
    {
        const float space = spaces[i];
        position += space;
        float p = position;
        if (closed)
        {
            p = WrapAround(p, pathLength);
            curve = 0;
        }
        else if (p < 0.0f)
        {
            AddBeforePosition(p, world.data(), 0, out->data() + o);
            continue;
        }
        else if (p > pathLength)
        {
            AddAfterPosition(p - pathLength, world.data(), verticesLength - 4, out->data() + o);
            continue;
        }
        curve = FindPiece(curves.data(), curveCount, curve, &p);
        if (curve != prevCurve)
        {
            // The curve measured in ten pieces.
            prevCurve = curve;
            // `world` has no leading handle, so curve k begins at float k * 6, without the shift
            // by 2 that the other branch needs.
            std::copy(world.begin() + static_cast<ptrdiff_t>(curve * 6),
                      world.begin() + static_cast<ptrdiff_t>(curve * 6 + 8), bezier);
            const float bx1 = bezier[0], by1 = bezier[1], cx1 = bezier[2], cy1 = bezier[3];
            const float cx2 = bezier[4], cy2 = bezier[5], bx2 = bezier[6], by2 = bezier[7];
            // The same forward differences as above, now in tenths. The running totals of the ten
            // chords serve as a table from distance to curve parameter.
            const float tmpx = (bx1 - cx1 * 2.0f + cx2) * 0.03f, tmpy = (by1 - cy1 * 2.0f + cy2) * 0.03f;
            const float dddfx = ((cx1 - cx2) * 3.0f - bx1 + bx2) * 0.006f;
            const float dddfy = ((cy1 - cy2) * 3.0f - by1 + by2) * 0.006f;
            float ddfx = tmpx * 2.0f + dddfx, ddfy = tmpy * 2.0f + dddfy;
            float dfx = (cx1 - bx1) * 0.3f + tmpx + dddfx * 0.16666667f;
            float dfy = (cy1 - by1) * 0.3f + tmpy + dddfy * 0.16666667f;
            curveLength = std::sqrt(dfx * dfx + dfy * dfy);
            segments[0] = curveLength;
            for (int ii = 1; ii < 8; ++ii)
            {
                dfx += ddfx;
                dfy += ddfy;
                ddfx += dddfx;
                ddfy += dddfy;
                curveLength += std::sqrt(dfx * dfx + dfy * dfy);
                segments[ii] = curveLength;
            }
            dfx += ddfx;
            dfy += ddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments[8] = curveLength;
            dfx += ddfx + dddfx;
            dfy += ddfy + dddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments[9] = curveLength;
            // The table now belongs to another curve, so the place kept from the old one no longer
            // applies.
            segment = 0;
        }
        // Even steps along the curve's length.
        p *= curveLength;
        segment = FindPiece(segments, 10, segment, &p);
        // Piece number plus fraction, in tenths of the parameter. With a curve length of 50 and p
        // halfway, 25 falls between the totals 20 and 30 of pieces 3 and 4, giving 4.5 and thus
        // the parameter 0.45.
        p += static_cast<float>(segment);
        AddCurvePosition(p * 0.1f, bezier, out->data() + o, tangents || (i > 0 && space == 0.0f));
    }
    return true;
}

// Lays the bones along the target slot's path: positions by the translate mix, directions
// (along the path, or chained bone to bone) by the rotate mix.
void ApplyPath(Skeleton& skeleton, const PathConstraint& constraint)
{
    const PathConstraintData& data = *constraint.data;
    const Slot& target = *skeleton.slots[static_cast<size_t>(data.target)];
    // The slot's attachment decides on each call; while it holds no path, the bones stay as they
    // are.
    if (!target.attachment || target.attachment->kind != AttachmentKind::Path) return;
    const auto& path = *static_cast<const PathAttachment*>(target.attachment);
    const float rotateMix = constraint.rotateMix, translateMix = constraint.translateMix;
    const bool translate = translateMix > 0.0f, rotate = rotateMix > 0.0f;
    if (!translate && !rotate) return;
    const bool lengthSpacing = data.spacingMode == PathConstraintData::Spacing::Length;
    const bool tangents = data.rotateMode == PathConstraintData::Rotate::Tangent;
    const bool scale = data.rotateMode == PathConstraintData::Rotate::ChainScale;
    // In tangent mode each bone needs its own position only. The other modes aim a bone at the
    // next position, so the last bone needs one more.
    const size_t boneCount = data.bones.size(), spacesCount = tangents ? boneCount : boneCount + 1;
    std::vector<float> spaces(spacesCount, 0.0f), lengths(scale ? boneCount : 0, 0.0f);
    const float spacing = constraint.spacing;
    if (scale || lengthSpacing)
    {
        for (size_t i = 0; i + 1 < spacesCount; ++i)
        {
            const Bone& bone = *skeleton.bones[static_cast<size_t>(data.bones[i])];
            const float setupLength = bone.data->length;
            // A bone with almost no length gets no space after it, which also keeps setupLength
            // out of the division below.
            if (setupLength < kEpsilon)
            {
                if (scale) lengths[i] = 0.0f;
                spaces[i + 1] = 0.0f;
                continue;
            }
            const float x = setupLength * bone.a, y = setupLength * bone.c;
            const float length = std::sqrt(x * x + y * y);
            if (scale) lengths[i] = length;
            // The spacing is scaled like the bone itself: setup length 50, spacing 10 and a world
            // length of 100 give 60 * 100 / 50 = 120.
            spaces[i + 1] = (lengthSpacing ? setupLength + spacing : spacing) * length / setupLength;
        }
    }
    else
        for (size_t i = 1; i < spacesCount; ++i) spaces[i] = spacing;

    std::vector<float> vertices(static_cast<size_t>(path.worldVerticesLength));
    path.ComputeWorldVertices(target, vertices.data());
    std::vector<float> positions;
    if (!PathPositions(constraint, path, vertices, spaces, tangents, &positions)) return;

    float boneX = positions[0], boneY = positions[1], offsetRotation = data.offsetRotation;
    bool tip;
    // Chain mode without an offset places each next bone at the real tip of the one before, not at
    // its path position.
    if (offsetRotation == 0.0f) tip = data.rotateMode == PathConstraintData::Rotate::Chain;
    else
    {
        tip = false;
        const Bone& p = *target.bone;
        // The offset becomes radians, with its sign turned when the matrix of the target slot's
        // bone is mirrored.
        offsetRotation *= p.a * p.d - p.b * p.c > 0.0f ? kDegRad : -kDegRad;
    }
    for (size_t i = 0, p = 3; i < boneCount; ++i, p += 3)
    {
        Bone& bone = *skeleton.bones[static_cast<size_t>(data.bones[i])];
        bone.worldX += (boneX - bone.worldX) * translateMix;
        bone.worldY += (boneY - bone.worldY) * translateMix;
        const float x = positions[p], y = positions[p + 1], dx = x - boneX, dy = y - boneY;
        if (scale && lengths[i] != 0.0f)
        {
            // Stretches the x axis so that the bone spans the gap to the next position: a length
            // of 50 and a gap of 75 give 1.5 at full rotate mix.
            const float s = (std::sqrt(dx * dx + dy * dy) / lengths[i] - 1.0f) * rotateMix + 1.0f;
            bone.a *= s;
            bone.c *= s;
        }
        // The next position is carried over to the following bone; dx and dy already hold the gap
        // that the rotation below uses.
        boneX = x;
        boneY = y;
        if (rotate)
        {
            const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
            float r;
            // p points at the entry of the next position, so p - 1 is the direction stored for
            // this bone's own position and p + 2 the one for the next.
            if (tangents) r = positions[p - 1];
            else if (spaces[i + 1] == 0.0f) r = positions[p + 2];
            else r = std::atan2(dy, dx);
            r -= std::atan2(c, a);
            if (tip)
            {
                const float cosine = std::cos(r), sine = std::sin(r), length = bone.data->length;
                // At full mix this replaces the path position by the bone's origin plus its turned
                // length, so the chain stays joined even where the path bends; a smaller mix goes
                // part of the way.
                boneX += (length * (cosine * a - sine * c) - dx) * rotateMix;
                boneY += (length * (sine * a + cosine * c) - dy) * rotateMix;
            }
            else
                r += offsetRotation;
            // Wrapped before mixing, so that a partial mix turns the shorter way.
            r = WrapRadians(r) * rotateMix;
            const float cosine = std::cos(r), sine = std::sin(r);
            bone.a = cosine * a - sine * c;
            bone.b = cosine * b - sine * d;
            bone.c = sine * a + cosine * c;
            bone.d = sine * b + cosine * d;
        }
        bone.appliedValid = false;
    }
}

} // namespace

void IkConstraint::SetToSetupPose()
{
    // Only the values that can vary on the constraint itself are reset. The bones, the target, the
    // order and uniform are read from the shared data directly.
    mix = data->mix;
    softness = data->softness;
    bendDirection = data->bendDirection;
    compress = data->compress;
    stretch = data->stretch;
}

void TransformConstraint::SetToSetupPose()
{
    rotateMix = data->rotateMix;
    translateMix = data->translateMix;
    scaleMix = data->scaleMix;
    shearMix = data->shearMix;
}

void PathConstraint::SetToSetupPose()
{
    position = data->position;
    spacing = data->spacing;
    rotateMix = data->rotateMix;
    translateMix = data->translateMix;
}

void Skeleton::UpdateWorldTransform()
{
    // First the pose without constraints. The steps below then change it in turn, each building on
    // the results of those before it.
    for (auto& bone : bones) bone->UpdateWorldTransform();
    if (ikConstraints.empty() && transformConstraints.empty() && pathConstraints.empty()) return;

    // Every constraint in its order (IK before transform before path at equal orders).
    struct Step
    {
        int32_t order;
        int32_t kind;
        size_t index;
    };
    std::vector<Step> steps;
    for (size_t i = 0; i < ikConstraints.size(); ++i) steps.push_back({ikConstraints[i].data->order, 0, i});
    for (size_t i = 0; i < transformConstraints.size(); ++i)
        steps.push_back({transformConstraints[i].data->order, 1, i});
    for (size_t i = 0; i < pathConstraints.size(); ++i) steps.push_back({pathConstraints[i].data->order, 2, i});
    // Constraints of equal order and kind keep their place in their list, because the sort is
    // stable.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& x, const Step& y) {
        return x.order != y.order ? x.order < y.order : x.kind < y.kind;
    });
    std::vector<uint8_t> moved(bones.size());
    for (const Step& step : steps)
    {
        // The marks count for one step only; bones moved by an earlier constraint must not cause
        // another update here.
        std::fill(moved.begin(), moved.end(), uint8_t{0});
        const std::vector<int32_t>* constrained = nullptr;
        if (step.kind == 0)
        {
            constrained = &ikConstraints[step.index].data->bones;
            ApplyIk(*this, ikConstraints[step.index]);
        }
        else if (step.kind == 1)
        {
            constrained = &transformConstraints[step.index].data->bones;
            ApplyTransform(*this, transformConstraints[step.index]);
        }
        else
        {
            constrained = &pathConstraints[step.index].data->bones;
            ApplyPath(*this, pathConstraints[step.index]);
        }
        // The constrained bones are marked even if the constraint changed nothing. The mark also
        // keeps the loop below from posing them again, which would overwrite the constraint's
        // result.
        for (int32_t b : *constrained) moved[static_cast<size_t>(b)] = 1;
        // Parents come first: the bones below a moved one follow it.
        for (size_t i = 0; i < bones.size(); ++i)
        {
            Bone& bone = *bones[i];
            // Marks are found through the parent's data index, which must therefore equal its
            // place in `bones`. Marking each updated bone in turn lets one forward pass reach
            // descendants at any depth.
            if (moved[i] || !bone.parent || !moved[static_cast<size_t>(bone.parent->data->index)]) continue;
            bone.UpdateWorldTransform();
            moved[i] = 1;
        }
    }
}

} // namespace skel
