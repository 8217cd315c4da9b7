// Room_Events: the engine-driven event passes of one step.
#include "Files/Room/Room_Events.h"

#include <cmath>
#include <optional>

#include "Files/Base/Thread.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"

void (*AsyncPendingCallbacksHook)() = nullptr;
RoomEventServices RoomEvents;

namespace
{
// Takes the pass's serial and advances the counter: instances made from now on are newer.
uint64_t TakeSerial()
{
    return PassCounter++;
}

// The walk of Events_WalkObjects with each object's handler run on its instances as one run
// (the previous object's run is left before the next one is entered). An event that rebuilt
// the per-event lists (a parent change) may have given the object another handler or none: the
// walk tells the object again, and the run is made again, so that the object's later instances
// run the handler it has now.
void FireOn(int32_t type, int32_t subtype)
{
    std::optional<EventRun> run;
    Events_WalkObjectsBy(
        type, subtype, TakeSerial(), [&](int32_t objectIndex) { run.emplace(objectIndex, type, subtype); },
        [&](CInstance* instance) { run->Perform(instance); });
}

// ---- Timelines -------------------------------------------------------------------------

float LastMomentTime(const CTimeLine* timeline)
{
    return static_cast<float>(timeline->GetMomentTime(timeline->GetMomentCount() - 1));
}

void RunTimeline(CInstance* instance)
{
    InstancePathTimelineState* state = instance->pathState;
    const int32_t index = state->timeline_index;
    CTimeLine* timeline = TimeLine_Get(index);
    if (!timeline || timeline->GetMomentCount() <= 0) return;
    const float p = state->timeline_position;
    const float v = state->timeline_speed;
    const float target = p + v;
    // A moment may delete its timeline (or one before it, which moves it down an index): the
    // moments left to run are this timeline's, so the walk ends once another one, or none,
    // sits at the index, and no loop is applied for it.
    const uint64_t identity = timeline->Identity();
    auto run = [&](int32_t moment)
    {
        PerformTimelineMoment(instance, instance, index, moment);
        timeline = TimeLine_Get(index);
        if (timeline && timeline->Identity() != identity) timeline = nullptr;
        return timeline != nullptr;
    };
    // A moment may also take moments of its timeline out or put new ones in, which moves the
    // later ones to other indices: when the moment that ran no longer sits at its index, the
    // next one is found by its time, so that no due moment is skipped or run twice.
    auto moved = [&](int32_t moment, TimeLineEntry entry, int32_t time)
    { return timeline->GetMoment(moment) != entry || timeline->GetMomentTime(moment) != time; };
    if (v < 0.0f)
    {
        int32_t m = timeline->LastMomentAtOrBefore(p);
        while (m > timeline->LastMomentAtOrBefore(target))
        {
            const TimeLineEntry entry = timeline->GetMoment(m);
            const int32_t time = timeline->GetMomentTime(m);
            if (!run(m)) break;
            m = moved(m, entry, time) ? timeline->LastMomentAtOrBefore(static_cast<double>(time) - 1.0)
                                      : m - 1;
        }
    }
    else
    {
        const float start = v == 0.0f ? state->timelinePrevPosition : p;
        int32_t m = timeline->FirstMomentAtOrAfter(start);
        while (m < timeline->FirstMomentAtOrAfter(target))
        {
            const TimeLineEntry entry = timeline->GetMoment(m);
            const int32_t time = timeline->GetMomentTime(m);
            if (!run(m)) break;
            m = moved(m, entry, time) ? timeline->FirstMomentAtOrAfter(static_cast<double>(time) + 1.0)
                                      : m + 1;
        }
    }
    state = instance->pathState; // still the instance's record: nothing deletes it
    if (state->timeline_position == p) state->timeline_position = target;
    state->timelinePrevPosition = p;
    if (!(instance->instFlags & INSTANCE_FLAG_TIMELINE_LOOP) || !timeline || timeline->GetMomentCount() <= 0)
        return;
    if (v < 0.0f)
    {
        if (state->timeline_position < 0.0f) state->timeline_position = LastMomentTime(timeline);
    }
    else if (state->timeline_position > LastMomentTime(timeline))
    {
        state->timeline_position = 0.0f;
    }
}

// ---- Rooms and views -------------------------------------------------------------------

bool HasSpriteOrMask(const CInstance* instance)
{
    return Sprite_Get(instance->sprite_index) || Sprite_Get(instance->mask_index);
}

// The instance's box, brought up to date when it is flagged out of date.
void RefreshBox(CInstance* instance)
{
    if (instance->instFlags & INSTANCE_FLAG_BBOX_DIRTY) Compute_BoundingBox(instance, true);
}

// Conversions to int32 that keep out-of-range values (and NaN) defined.
int32_t Truncate(double v)
{
    return Real_SaturateToInt32(v);
}
int32_t RoundEven(double v)
{
    return Real_SaturateToInt32(std::nearbyint(v));
}

struct ViewArea
{
    bool active = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool rotated = false;
    double cx[4] = {}, cy[4] = {};
    double inner = 0.0; // the sign of the cross product on the quad's inner side

    double Cross(int k, double px, double py) const
    {
        int n = (k + 1) & 3;
        double ex = cx[n] - cx[k], ey = cy[n] - cy[k];
        return ex * (py - cy[k]) - ey * (px - cx[k]);
    }
    // On the outer side of edge k (not on its line).
    bool Outer(int k, double px, double py) const { return Cross(k, px, py) * inner < 0.0; }
    bool OuterOrOn(int k, double px, double py) const { return Cross(k, px, py) * inner <= 0.0; }

    void SetFromCorners()
    {
        double minX = cx[0], maxX = cx[0], minY = cy[0], maxY = cy[0];
        for (int k = 1; k < 4; ++k)
        {
            minX = std::fmin(minX, cx[k]);
            maxX = std::fmax(maxX, cx[k]);
            minY = std::fmin(minY, cy[k]);
            maxY = std::fmax(maxY, cy[k]);
        }
        left = Truncate(minX);
        top = Truncate(minY);
        right = Truncate(maxX);
        bottom = Truncate(maxY);
        FindInnerSide();
    }
    void FindInnerSide()
    {
        double mx = (cx[0] + cx[1] + cx[2] + cx[3]) / 4.0, my = (cy[0] + cy[1] + cy[2] + cy[3]) / 4.0;
        double c = Cross(0, mx, my);
        inner = c > 0.0 ? 1.0 : (c < 0.0 ? -1.0 : 0.0);
    }
    // Whether all four corners of the box lie on the outer side of one edge or on its line.
    bool BoxOutsideSomeEdge(const CInstance* i) const
    {
        const double bx[4] = {double(i->bbox_left), double(i->bbox_right), double(i->bbox_right),
                              double(i->bbox_left)};
        const double by[4] = {double(i->bbox_top), double(i->bbox_top), double(i->bbox_bottom),
                              double(i->bbox_bottom)};
        for (int k = 0; k < 4; ++k)
        {
            bool all = true;
            for (int c = 0; c < 4 && all; ++c)
                all = OuterOrOn(k, bx[c], by[c]);
            if (all) return true;
        }
        return false;
    }
    bool AnyBoxCornerOuter(const CInstance* i) const
    {
        const double bx[4] = {double(i->bbox_left), double(i->bbox_right), double(i->bbox_right),
                              double(i->bbox_left)};
        const double by[4] = {double(i->bbox_top), double(i->bbox_top), double(i->bbox_bottom),
                              double(i->bbox_bottom)};
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 4; ++c)
                if (Outer(k, bx[c], by[c])) return true;
        return false;
    }
    bool BoxMissesRect(const CInstance* i) const
    {
        return i->bbox_right < left || i->bbox_left > right || i->bbox_bottom < top || i->bbox_top > bottom;
    }
};

ViewArea BuildViewArea(const CView& view)
{
    ViewArea area;
    area.active = true;
    if (g_CameraMode)
    {
        float m[16];
        if (!RoomEvents.cameraInverseViewProjection ||
            !RoomEvents.cameraInverseViewProjection(view.cameraId, m))
            return area; // rectangle (0, 0, 0, 0), not rotated
        const double xx = m[0], xy = m[1], yx = m[4], yy = m[5], tx = m[12], ty = m[13];
        area.cx[0] = tx + yx - xx, area.cy[0] = ty + yy - xy;
        area.cx[1] = tx + yx + xx, area.cy[1] = ty + yy + xy;
        area.cx[2] = tx - yx + xx, area.cy[2] = ty - yy + xy;
        area.cx[3] = tx - yx - xx, area.cy[3] = ty - yy - xy;
        area.rotated = true;
        area.SetFromCorners();
        return area;
    }
    if (view.angle > 0.0001f)
    {
        const float a = view.angle * -0.017453292f;
        const double s = std::sin(static_cast<double>(a)), c = std::cos(static_cast<double>(a));
        const double hw = view.wview / 2.0, hh = view.hview / 2.0;
        const double mx = view.xview + hw, my = view.yview + hh;
        area.cx[0] = mx - hw * c + hh * s, area.cy[0] = my + hw * s + hh * c;
        area.cx[1] = mx + hw * c + hh * s, area.cy[1] = my - hw * s + hh * c;
        area.cx[2] = mx + hw * c - hh * s, area.cy[2] = my - hw * s - hh * c;
        area.cx[3] = mx - hw * c - hh * s, area.cy[3] = my + hw * s - hh * c;
        area.rotated = true;
        area.SetFromCorners();
        return area;
    }
    area.left = RoundEven(view.xview);
    area.top = RoundEven(view.yview);
    area.right = RoundEven(static_cast<double>(view.xview) + view.wview);
    area.bottom = RoundEven(static_cast<double>(view.yview) + view.hview);
    area.cx[0] = area.left, area.cy[0] = area.top;
    area.cx[1] = area.right, area.cy[1] = area.top;
    area.cx[2] = area.right, area.cy[2] = area.bottom;
    area.cx[3] = area.left, area.cy[3] = area.bottom;
    area.FindInnerSide();
    return area;
}

bool OutsideView(CInstance* instance, const ViewArea& v)
{
    if (!HasSpriteOrMask(instance))
    {
        const double x = instance->x, y = instance->y;
        if (x < v.left || x > v.right || y < v.top || y > v.bottom) return true;
        if (!v.rotated) return false;
        for (int k = 0; k < 4; ++k)
            if (v.Outer(k, x, y)) return true;
        return false;
    }
    RefreshBox(instance);
    if (v.BoxMissesRect(instance)) return true;
    return v.rotated && v.BoxOutsideSomeEdge(instance);
}

bool OnViewBoundary(CInstance* instance, const ViewArea& v)
{
    if (!HasSpriteOrMask(instance)) return false;
    RefreshBox(instance);
    if (v.BoxMissesRect(instance)) return false;
    if (!v.rotated)
        return instance->bbox_right >= v.right || instance->bbox_left <= v.left ||
               instance->bbox_bottom >= v.bottom || instance->bbox_top <= v.top;
    if (v.BoxOutsideSomeEdge(instance)) return false;
    return v.AnyBoxCornerOuter(instance);
}

// Frees the map handed to the event, known by its serial taken before the event ran: a game
// that destroyed it during the event and made a map, which took the same index, keeps that map.
void DestroyAsyncMap(uint64_t handedSerial)
{
    if (AsyncEventMaps.asyncLoad >= 0) DsMap_DestroySlotOf(AsyncEventMaps.asyncLoad, handedSerial);
    AsyncEventMaps.asyncLoad = -1;
}
} // namespace

void HandleStep(int32_t kind)
{
    FireOn(EVENT_STEP, kind);
}

void HandleAlarm()
{
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k)
    {
        Events_WalkObjects(EVENT_ALARM, k, TakeSerial(),
                    [k](CInstance* instance)
                    {
                        if (instance->GetAlarm(k) >= 0) instance->SetAlarm(k, instance->GetAlarm(k) - 1);
                        if (instance->GetAlarm(k) == 0) PerformEventInst(instance, instance, EVENT_ALARM, k);
                    });
    }
}

void HandleTimelines()
{
    const uint64_t serial = TakeSerial();
    CInstance* next = nullptr;
    for (CInstance* instance = RoomInstanceList.first; instance; instance = next)
    {
        next = instance->listNext;
        if (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE) continue;
        if (instance->passStamp > serial) continue;
        if (!(instance->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING)) continue;
        if (!instance->pathState || instance->pathState->timeline_index < 0) continue;
        RunTimeline(instance);
    }
}

void HandleOther()
{
    CRoom* room = CurrentRoom;
    if (!room) return;
    const double width = room->width, height = room->height;

    Events_WalkObjects(EVENT_OTHER, OTHER_OUTSIDE_ROOM, TakeSerial(),
                [&](CInstance* instance)
                {
                    bool outside;
                    if (!HasSpriteOrMask(instance))
                    {
                        outside = instance->x < 0.0 || instance->x > width || instance->y < 0.0 ||
                                  instance->y > height;
                    }
                    else
                    {
                        RefreshBox(instance);
                        outside = instance->bbox_right < 0 || instance->bbox_left > room->width ||
                                  instance->bbox_bottom < 0 || instance->bbox_top > room->height;
                    }
                    if (!outside)
                    {
                        instance->instFlags &= ~INSTANCE_FLAG_OUTSIDE_ROOM;
                        return;
                    }
                    if (!(instance->instFlags & INSTANCE_FLAG_OUTSIDE_ROOM))
                        PerformEventInst(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_ROOM);
                    instance->instFlags |= INSTANCE_FLAG_OUTSIDE_ROOM;
                });

    Events_WalkObjects(EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, TakeSerial(),
                [&](CInstance* instance)
                {
                    bool crosses;
                    if (!HasSpriteOrMask(instance))
                    {
                        crosses = instance->x < 0.0 || instance->x > width || instance->y < 0.0 ||
                                  instance->y > height;
                    }
                    else
                    {
                        RefreshBox(instance);
                        crosses = instance->bbox_left < 0 || instance->bbox_right > room->width ||
                                  instance->bbox_top < 0 || instance->bbox_bottom > room->height;
                    }
                    if (crosses) PerformEventInst(instance, instance, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY);
                });

    if (!room->viewsEnabled) return;
    ViewArea areas[ROOM_VIEW_SLOTS];
    for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
        if (room->views[i].visible) areas[i] = BuildViewArea(room->views[i]);

    uint64_t serial = TakeSerial();
    for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
    {
        if (!areas[i].active || ObjectLists_Count(EVENT_OTHER, OTHER_OUTSIDE_VIEW_0 + i) == 0) continue;
        const ViewArea& area = areas[i];
        Events_WalkObjects(EVENT_OTHER, OTHER_OUTSIDE_VIEW_0 + i, serial,
                    [&](CInstance* instance)
                    {
                        if (OutsideView(instance, area))
                            PerformEventInst(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_VIEW_0 + i);
                    });
    }
    serial = TakeSerial();
    for (int32_t i = 0; i < ROOM_VIEW_SLOTS; ++i)
    {
        if (!areas[i].active || ObjectLists_Count(EVENT_OTHER, OTHER_BOUNDARY_VIEW_0 + i) == 0) continue;
        const ViewArea& area = areas[i];
        Events_WalkObjects(EVENT_OTHER, OTHER_BOUNDARY_VIEW_0 + i, serial,
                    [&](CInstance* instance)
                    {
                        if (OnViewBoundary(instance, area))
                            PerformEventInst(instance, instance, EVENT_OTHER, OTHER_BOUNDARY_VIEW_0 + i);
                    });
    }
}

int32_t HttpProgress_BuildMap(HttpRequestContext* request, void*, int32_t* asyncLoad)
{
    const char* const none = nullptr; // a number entry
    *asyncLoad = DsMap_CreateFromPairs(5, "id", static_cast<double>(request->id), none, "status", 1.0, none,
                                       "url", 0.0, request->url ? request->url : "", "contentLength",
                                       static_cast<double>(request->contentLength), none, "sizeDownloaded",
                                       static_cast<double>(request->received), none);
    return 62;
}

void HandleAsyncCompletions()
{
    if (AsyncPendingCallbacksHook) AsyncPendingCallbacksHook();
    HttpThread_Reap();
    HttpRequests_Lock();
    DsMutex_Lock();
    HttpRequestContext* previous = nullptr;
    HttpRequestContext* request = HttpRequests;
    while (request)
    {
        if (!request->active)
        {
            previous = request;
            request = request->next;
            continue;
        }
        if (request->preCallback) request->preCallback(request);
        uint64_t handed = 0; // the serial of the map handed to the event
        if (request->status == HTTP_STATUS_IN_PROGRESS)
        {
            AsyncEventMaps.asyncLoad = -1;
            if (request->process)
            {
                int32_t subtype = HttpProgress_BuildMap(request, request->userData, &AsyncEventMaps.asyncLoad);
                handed = DsMap_SerialAt(AsyncEventMaps.asyncLoad);
                if (subtype >= 60) AsyncEvent_Fire(subtype);
            }
            DestroyAsyncMap(handed);
            previous = request;
            request = request->next;
        }
        else if (request->status == HTTP_STATUS_COMPLETE)
        {
            if (previous)
                previous->next = request->next;
            else
                HttpRequests = request->next;
            AsyncEventMaps.asyncLoad = -1;
            if (request->process)
            {
                int32_t subtype = request->process(request, request->userData, &AsyncEventMaps.asyncLoad);
                handed = DsMap_SerialAt(AsyncEventMaps.asyncLoad);
                if (subtype >= 60) AsyncEvent_Fire(subtype);
            }
            DestroyAsyncMap(handed);
            if (request->cleanup) request->cleanup(request);
            delete request;
            // The callbacks may have changed the list, so the walk starts again from its head;
            // a request in progress ahead of this one so reports its progress once more.
            previous = nullptr;
            request = HttpRequests;
        }
        else
        {
            previous = request;
            request = request->next;
        }
    }
    DsMutex_Unlock();
    HttpRequests_Unlock();
}

void AsyncEvent_Fire(int32_t subtype)
{
    if (subtype < 60 || subtype > 75 || subtype == 65) return;
    Events_WalkObjects(EVENT_OTHER, subtype, TakeSerial(),
                [subtype](CInstance* instance)
                { PerformEvent(instance, instance, instance->object_index, EVENT_OTHER, subtype); });
}

void RoomEvents_Reset()
{
    HttpRequests_DropAll();
    HttpClient_Reset();
    AsyncPendingCallbacksHook = nullptr;
    RoomEvents = RoomEventServices{};
}
