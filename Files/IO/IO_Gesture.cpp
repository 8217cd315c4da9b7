// IO_Gesture: touch records, the gesture recognisers, their events and the settings built-ins.
#include "Files/IO/IO_Gesture.h"

#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Pondrel.h"
#include "host/window/window.h"

// Turns the held pointer devices into gesture events once per step, through GestureSystem_Update.
// Held devices become touch records with a short sample history; recognisers read the pointers or
// those records and queue events, each with its own data map; the queue is then performed on the
// instances. One-finger recognisers hand over to one another (unknown to tap or drag, tap to
// double tap or drag), while pinch and rotate start from the histories of two touches. The
// records, recognisers and queue are shared state of the file, and the order inside the update
// matters. An event's map lives until the next update drops it.
GestureSettingsRecord GestureSettings;
// When set, this replaces the host's display query. Returning false, or a value that is not above
// zero, makes the distances fall back to 96 dots per inch.
bool (*Gesture_DPI)(float* x, float* y) = nullptr;

namespace
{
// Multiplied to report radians as degrees, and divided by to bring the degree settings into
// radians.
constexpr float RADIANS_TO_DEGREES = 57.2957764f;
constexpr double PI = 3.14159265358979323846;

// One pointer position at one time, in microseconds. The inch values are kept beside the pixels so
// that distances and speeds compare with the settings whatever the display's density.
struct Sample
{
    int64_t time = 0;
    int32_t x = 0, y = 0;
    float xi = 0, yi = 0; // inches
    float vx = 0, vy = 0; // inches per second
};

// One press of one device, from down to up, with its newest positions in a ring buffer. Pressing
// the device again makes a new record with a new touchId, so a recogniser that holds an id cannot
// mistake a later press for its own.
struct TouchRecord
{
    int32_t device = 0;
    int32_t touchId = 0;
    // Kept apart from the ring, because a long press overwrites its oldest samples and pinch
    // detection measures the movement since the press began.
    Sample first;
    Sample samples[GESTURE_TOUCH_SAMPLES];
    // writeIndex is the slot the next sample goes to, so the newest sample lies just before it.
    int32_t writeIndex = 0, oldestIndex = 0;
    int32_t count = 0;
    // A released record stays in the list for the rest of that step, so recognisers can still read
    // its last position; the next tracking pass erases it.
    bool released = false;
    int64_t releaseTime = -1;

    // Adding the size before the modulo keeps the index from going negative: with writeIndex 0 it
    // reads the last slot. At least one sample must have been appended.
    const Sample& Latest() const { return samples[(writeIndex + GESTURE_TOUCH_SAMPLES - 1) % GESTURE_TOUCH_SAMPLES]; }
    // The n-th newest sample (0: the latest); n < count.
    const Sample& Back(int32_t n) const
    {
        // The remainder of a negative number is negative in C++, hence the second addition and
        // modulo. With writeIndex 0 and n 2, -3 becomes the size minus 3, the third slot from the
        // end.
        return samples[((writeIndex - 1 - n) % GESTURE_TOUCH_SAMPLES + GESTURE_TOUCH_SAMPLES) % GESTURE_TOUCH_SAMPLES];
    }
    // Stores a copy of the sample with its velocity filled in from the one before it. The first
    // sample of a touch has no predecessor and keeps velocity 0.
    void Append(const Sample& s)
    {
        Sample next = s;
        if (count > 0)
        {
            const Sample& previous = Latest();
            const double seconds = static_cast<double>(next.time - previous.time) / 1e6;
            // Two samples with the same time have no speed; the velocity stays 0 instead of
            // dividing by zero.
            if (seconds != 0)
            {
                next.vx = static_cast<float>((next.xi - previous.xi) / seconds);
                next.vy = static_cast<float>((next.yi - previous.yi) / seconds);
            }
        }
        samples[writeIndex] = next;
        // Once the ring is full, the slot moved to here holds the oldest sample, which the next
        // append overwrites.
        writeIndex = (writeIndex + 1) % GESTURE_TOUCH_SAMPLES;
        if (count == GESTURE_TOUCH_SAMPLES)
            oldestIndex = (oldestIndex + 1) % GESTURE_TOUCH_SAMPLES; // the oldest is dropped
        else
            ++count;
    }
};

// A recognised event waiting for Gesture_FireEvents. It holds instance ids rather than pointers,
// because the code run by an earlier event may destroy an instance that a later one lists. The
// queue is responsible for the map until DropEvents.
struct GestureEvent
{
    int32_t kind;
    int32_t map;
    std::vector<int32_t> instances;
    // The map's serial: a map the game made at its index after destroying it is the game's.
    uint64_t mapSerial;
};

// A list, so that references and pointers to a record stay valid while other records are added or
// erased.
std::list<TouchRecord> s_touches;
// Both id counters run on through shutdown and reset, so an id from before is not handed out again
// at once.
int32_t s_nextTouchId = 0;
int32_t s_nextGestureId = 0;
// Filled while the recognisers update, then performed, but emptied only at the next update or at
// shutdown, which keeps the maps readable in between.
std::vector<GestureEvent> s_events;

// The result is above zero in every case, since callers divide by it: a failed query or a zero,
// negative or NaN density gives 96.
float DpiX()
{
    float x = 96.0f, y = 96.0f;
    bool known = Gesture_DPI ? Gesture_DPI(&x, &y) : hostwin::DisplayGetDPI(&x, &y);
    return known && x > 0 ? x : 96.0f;
}
// Judged separately from the horizontal density, so one axis can fall back to 96 while the other
// keeps its reported value.
float DpiY()
{
    float x = 96.0f, y = 96.0f;
    bool known = Gesture_DPI ? Gesture_DPI(&x, &y) : hostwin::DisplayGetDPI(&x, &y);
    return known && y > 0 ? y : 96.0f;
}

// The length in inches of a distance in window pixels.
float Gesture_DistanceInches(float dx, float dy)
{
    // Each axis is scaled by its own density before the length is taken, so displays with unequal
    // densities measure correctly. At 96 dots per inch, 96 across and 0 down is 1 inch. Given
    // pixels per second, the result is inches per second.
    const float x = dx / DpiX(), y = dy / DpiY();
    return std::sqrt(x * x + y * y);
}

// The velocity is left at 0 here; TouchRecord::Append works it out from the previous sample.
Sample MakeSample(int64_t now, int32_t device)
{
    Sample s;
    s.time = now;
    s.x = Input_GetDeviceWindowX(device);
    s.y = Input_GetDeviceWindowY(device);
    s.xi = static_cast<float>(s.x) / DpiX();
    s.yi = static_cast<float>(s.y) / DpiY();
    return s;
}

// Button 1 of a device stands for a finger on it; the other buttons take no part in gestures.
bool Held(int32_t device)
{
    return IO_ButtonDown(1, device);
}

// Null once the record has been erased, so callers must check. A record found may already be
// released; the pointer holds until tracking erases that record.
TouchRecord* FindTouch(int32_t touchId)
{
    for (TouchRecord& t : s_touches)
        if (t.touchId == touchId) return &t;
    return nullptr;
}

// A window pixel of a float position (the two-finger centre); outside the 32-bit range the
// processor's conversion result, never undefined behaviour.
int32_t WindowPixel(float v)
{
    return Real_TruncToInt32(static_cast<double>(v));
}

// The difference of two window positions, exact wherever in the 32-bit range they lie.
int64_t Difference(int32_t a, int32_t b)
{
    // Widening before the subtraction matters: 2000000000 minus -2000000000 is 4000000000, which
    // does not fit in 32 bits.
    return static_cast<int64_t>(a) - static_cast<int64_t>(b);
}

// Converts a window position to room units, through the given view or, for a negative view,
// through the window as a whole.
void RoomPoint(int32_t view, int32_t ix, int32_t iy, float* roomX, float* roomY)
{
    int32_t rx = 0, ry = 0;
    if (view >= 0)
    {
        // Starts the outputs at the window position, which is what remains if the conversion
        // leaves them unwritten.
        rx = ix, ry = iy;
        View_WindowToRoom(view, ix, iy, &rx, &ry);
    }
    else
    {
        Window_ToRoom(ix, iy, &rx, &ry);
    }
    *roomX = static_cast<float>(rx);
    *roomY = static_cast<float>(ry);
}

// The instances at a window point whose objects list the gesture event (13, subtype), by id;
// without append the list is emptied first, with append ids already there are skipped.
void Gesture_CollectInstances(int32_t subtype, int32_t x, int32_t y, std::vector<int32_t>* list, bool append)
{
    // Appending lets a recogniser gather instances for several event kinds by calling once per
    // kind.
    if (!append) list->clear();
    int32_t rx = 0, ry = 0;
    // The hit test uses the position converted through the whole window, not through the
    // recogniser's own view.
    Window_ToRoom(x, y, &rx, &ry);
    // Takes a fresh stamp from the counter that the other event passes also advance, for the walk
    // below.
    const uint64_t stamp = PassCounter++;
    Events_WalkObjects(EVENT_GESTURE, subtype, stamp,
                       [&](CInstance* instance)
                       {
                           if (!instance->CollisionPoint(static_cast<float>(rx), static_cast<float>(ry), true)) return;
                           for (int32_t id : *list)
                               if (id == instance->id) return;
                           // An instance that handles several of the kinds must appear once, or it
                           // would run the same event once per entry.
                           list->push_back(instance->id);
                       });
}

// Copies the instance list, so later changes to a recogniser's own list do not reach an event
// already queued. The serial has to be read now, while the index still holds the map just made.
void Queue(int32_t kind, int32_t map, const std::vector<int32_t>& instances)
{
    s_events.push_back(GestureEvent{kind, map, instances, DsMap_SerialAt(map)});
}

// The lock covers the creation alone; each Put takes it again for its own key.
int32_t NewMap()
{
    DsMutexGuard guard;
    return DsMap_Create();
}

void Put(int32_t map, const char* key, double value)
{
    DsMutexGuard guard;
    DsMap_AddKeyNumber(map, key, value);
}

// ---- Recognisers -------------------------------------------------------------------------------

class CGesture
{
  public:
    // Recognisers are owned and deleted through pointers to this base, which needs the virtual
    // destructor.
    virtual ~CGesture() = default;
    // Runs once a step for each recogniser. The caller writes lastUpdate afterwards, so during the
    // call it still holds the time of the previous update, or of the creation at the first one.
    virtual void Update(int64_t now) = 0;
    // Asked before a one-finger recogniser is started: a device that any recogniser uses gets no
    // new one.
    virtual bool UsesDevice(int32_t) const { return false; }
    // Asked by PairTaken, which goes by touch ids and not by devices.
    virtual bool UsesTouch(int32_t) const { return false; }
    virtual int32_t FingerCount() const = 0;

    int32_t kind = 0;
    // Taken at construction, so a hand-over to another recogniser also means a new value under the
    // "gesture" key, while repeated events of one recogniser share theirs.
    int32_t gestureId = s_nextGestureId++;
    // The ids chosen at the start of a drag, pinch or rotation, which get its later events even
    // when the pointer has left them. Tap events gather a list of their own in QueueAt instead.
    std::vector<int32_t> instances;
    // -2 is not yet started; the code that creates a recogniser sets 0. -1 is finished and is
    // erased after the step's events have run. Positive values are phases of the particular
    // recogniser.
    int32_t state = -2;
    int64_t startTime = 0, lastUpdate = 0;
};

// Owning pointers, because Update may append here: the vector can reallocate, but the recogniser
// that is running stays where it is.
std::vector<std::unique_ptr<CGesture>> s_gestures;

void Append(std::unique_ptr<CGesture> gesture)
{
    s_gestures.push_back(std::move(gesture));
}

// Base of the recognisers that follow one device. It keeps the current, previous and start
// positions in window pixels and builds the event maps from them.
class CSingleFingerGesture : public CGesture
{
  public:
    bool UsesDevice(int32_t d) const override { return d == device; }
    int32_t FingerCount() const override { return 1; }

    // The pointer's movement since the last update, and the view under it.
    virtual void Track(int64_t now)
    {
        // When the finger is up, everything keeps the values of the last held update. The release
        // handling depends on this: its final position and movement are read from here.
        if (!Held(device)) return;
        // The old position must be saved before the new one is read, or the movement would be 0.
        prevX = curX, prevY = curY;
        curX = Input_GetDeviceWindowX(device);
        curY = Input_GetDeviceWindowY(device);
        moveX = Difference(curX, prevX), moveY = Difference(curY, prevY);
        // A recogniser started earlier in the same step has lastUpdate equal to now, and the test
        // avoids dividing by zero. For example, 48 pixels at 96 dots per inch in 16000
        // microseconds is 0.5 / 0.016 = 31.25 inches per second.
        if (now > lastUpdate)
            speed = Gesture_DistanceInches(static_cast<float>(moveX), static_cast<float>(moveY)) /
                    (static_cast<float>(now - lastUpdate) / 1e6f);
        // The first view found is kept for the rest of the gesture, so all its room positions go
        // through the same view; while none is found the search is repeated.
        if (view == -1) view = Window_FindViewAt(curX, curY);
    }

    // The 20 keys of a one-finger event.
    virtual int32_t FillEventMap(int32_t x, int32_t y, int32_t px, int32_t py, int64_t now)
    {
        (void)now;
        // The event is at x, y, and the difference keys are measured from px, py. Callers pass the
        // same point twice to report no movement.
        const int32_t map = NewMap();
        float rx, ry, prx, pry, srx, sry, gx, gy, pgx, pgy, sgx, sgy;
        RoomPoint(view, x, y, &rx, &ry);
        RoomPoint(view, px, py, &prx, &pry);
        RoomPoint(view, startX, startY, &srx, &sry);
        Window_ToGUI(static_cast<float>(x), static_cast<float>(y), &gx, &gy);
        Window_ToGUI(static_cast<float>(px), static_cast<float>(py), &pgx, &pgy);
        Window_ToGUI(static_cast<float>(startX), static_cast<float>(startY), &sgx, &sgy);
        Put(map, "gesture", gestureId);
        Put(map, "touch", device);
        Put(map, "posX", rx);
        Put(map, "posY", ry);
        Put(map, "rawposX", x);
        Put(map, "rawposY", y);
        Put(map, "guiposX", gx);
        Put(map, "guiposY", gy);
        // Subtracted after both points are converted, so this is in room units. Over a view
        // showing 2 room units per pixel, a move from 100 to 110 gives rawdiffX 10 and diffX 20.
        Put(map, "diffX", rx - prx);
        Put(map, "diffY", ry - pry);
        Put(map, "rawdiffX", static_cast<double>(Difference(x, px)));
        Put(map, "rawdiffY", static_cast<double>(Difference(y, py)));
        Put(map, "guidiffX", gx - pgx);
        Put(map, "guidiffY", gy - pgy);
        Put(map, "rawstartposX", startX);
        Put(map, "rawstartposY", startY);
        Put(map, "guistartposX", sgx);
        Put(map, "guistartposY", sgy);
        // The start point in room units, converted like the others through the recogniser's view,
        // or through the whole window when it has none.
        Put(map, "viewstartposX", srx);
        Put(map, "viewstartposY", sry);
        return map;
    }

    // Moved far enough in this update, or held longer than the drag time.
    bool MovedOrHeld(int64_t now) const
    {
        // Both limits must be exceeded, not just met. The distance is that of one update, so a
        // slow movement does not pass by distance and becomes a drag by time. Callers ask while
        // the finger is down, since the movement is not refreshed after release.
        return now - startTime > GestureSettings.dragTime ||
               Gesture_DistanceInches(static_cast<float>(moveX), static_cast<float>(moveY)) > GestureSettings.dragDistance;
    }

    // A one-finger event of this recogniser at the positions, for the instances there.
    void QueueAt(int32_t eventKind, int32_t x, int32_t y, int32_t px, int32_t py, int64_t now, const char* extraKey = nullptr,
                 double extra = 0)
    {
        // Used for tap events, which choose their instances afresh at the event position. An empty
        // list is queued too, because the global form of the event does not depend on it.
        const int32_t map = FillEventMap(x, y, px, py, now);
        if (extraKey) Put(map, extraKey, extra);
        std::vector<int32_t> list;
        Gesture_CollectInstances(eventKind, x, y, &list, false);
        Queue(eventKind, map, list);
    }

    // A recogniser that takes over this one's pointer. It starts without a view and finds its
    // own under the pointer at its first tracked update, so a drag that begins over another
    // view reports that view's room positions.
    template <typename T> T* Spawn(int64_t now, int32_t x, int32_t y) const
    {
        // The new recogniser gets its own id and an empty instance list. Since it goes to the end
        // of s_gestures, the running update loop reaches it in the same step.
        auto* g = new T;
        g->device = device;
        g->state = 0;
        g->startTime = g->lastUpdate = now;
        g->curX = g->prevX = g->startX = x;
        g->curY = g->prevY = g->startY = y;
        // Ownership passes to s_gestures here; the returned pointer is for setting further fields.
        Append(std::unique_ptr<CGesture>(g));
        return g;
    }

    int32_t device = 0;
    // -1 means no view has been found yet, which makes RoomPoint convert through the whole window.
    int32_t view = -1;
    int32_t curX = 0, curY = 0, prevX = 0, prevY = 0, startX = 0, startY = 0;
    int64_t moveX = 0, moveY = 0;
    float speed = 0;
};

// Follows a held pointer: a start event, a dragging event for each update that moved, then an end
// event and possibly a flick on release.
class CGestureDrag : public CSingleFingerGesture
{
  public:
    CGestureDrag() { kind = 3; }
    void Update(int64_t now) override
    {
        // Runs first in every state, so that the positions below are this step's while the finger
        // is down.
        Track(now);
        if (state == 0)
        {
            // The drag keeps the instances under its start for all its events.
            for (int32_t k = GESTURE_DRAG_START; k <= GESTURE_FLICK; ++k)
                Gesture_CollectInstances(k, startX, startY, &instances, true);
            // Reported at the point where the press began, with zero differences. Dragging events
            // follow from the next update on.
            Queue(GESTURE_DRAG_START, FillEventMap(startX, startY, startX, startY, now), instances);
            state = 1;
            return;
        }
        if (Held(device))
        {
            // A pointer held still queues nothing.
            if (curX != prevX || curY != prevY)
                Queue(GESTURE_DRAGGING, FillEventMap(curX, curY, prevX, prevY, now), instances);
            return;
        }
        // The finger is up, so Track left the positions of the last held update, while lastUpdate
        // is still the previous step's time; together they give the release speed.
        const double seconds = static_cast<double>(now - lastUpdate) / 1e6;
        double vx = 0, vy = 0;
        if (seconds != 0)
        {
            // Whole pixels per second. A last move of 10 pixels over a 16000 microsecond step
            // gives 625, which at 96 dots per inch is about 6.5 inches per second.
            vx = std::trunc(static_cast<double>(Difference(curX, prevX)) / seconds);
            vy = std::trunc(static_cast<double>(Difference(curY, prevY)) / seconds);
        }
        const float releaseSpeed = Gesture_DistanceInches(static_cast<float>(vx), static_cast<float>(vy));
        const bool flick = releaseSpeed > GestureSettings.flickSpeed;
        const int32_t map = FillEventMap(curX, curY, prevX, prevY, now);
        // The end event tells whether a flick follows, so its handler knows before the flick event
        // runs.
        Put(map, "isflick", flick ? 1 : 0);
        Queue(GESTURE_DRAG_END, map, instances);
        if (flick)
        {
            // A flick goes to the instances under the drag's start and also to those under the
            // release point, each once.
            std::vector<int32_t> list = instances;
            Gesture_CollectInstances(GESTURE_FLICK, curX, curY, &list, true);
            // A second map for the same positions: each queued event must have its own, because
            // DropEvents destroys one map per event.
            Queue(GESTURE_FLICK, FillEventMap(curX, curY, prevX, prevY, now), list);
        }
        state = -1;
    }
};

// Takes the second press of a tap pair and waits for it to end. A quick release is a double tap;
// moving or holding on turns the press into a drag.
class CGestureDoubleTap : public CSingleFingerGesture
{
  public:
    CGestureDoubleTap() { kind = 2; }
    void Update(int64_t now) override
    {
        Track(now);
        if (Held(device))
        {
            if (!MovedOrHeld(now)) return;
            // Without tap counting the first tap was held back by CGestureTap, so it is reported
            // now and the drag is started. With counting, the tap recogniser is still alive, has
            // reported that tap and starts the drag itself; doing it here too would double both.
            if (!GestureSettings.tapCount)
            {
                Spawn<CGestureDrag>(now, startX, startY);
                QueueAt(GESTURE_TAP, startX, startY, startX, startY, now, "tapcount", 1);
            }
            state = -1;
            return;
        }
        // Both positions are the same, so the event carries zero differences.
        QueueAt(GESTURE_DOUBLE_TAP, curX, curY, curX, curY, now);
        state = -1;
    }
};

// Takes over after a short press has been released. With tap counting it reports each tap at once;
// without it, the tap waits until the double-tap time has run out.
class CGestureTap : public CSingleFingerGesture
{
  public:
    CGestureTap() { kind = 1; }
    void Update(int64_t now) override
    {
        Track(now);
        // Read at every update, so a change of the setting takes effect on a tap already in
        // progress.
        if (GestureSettings.tapCount)
            Counting(now);
        else
            Single(now);
    }

  private:
    // The distance from the first press, not the movement of one update that moveX holds. The
    // start is not moved by later presses, so a whole series of taps must stay near the first.
    float FromStart() const
    {
        return Gesture_DistanceInches(static_cast<float>(Difference(curX, startX)),
                                      static_cast<float>(Difference(curY, startY)));
    }
    void Counting(int64_t now)
    {
        // State 0 reports the first tap, 1 waits for another press and 2 waits for that press to
        // end. Three quick taps queue tapcount 1, 2 and 3, with a double tap beside the second.
        switch (state)
        {
        case 0:
            tapCount = 1;
            QueueAt(GESTURE_TAP, curX, curY, prevX, prevY, now, "tapcount", tapCount);
            // The double-tap time restarts with each tap, so it limits the gap between taps and
            // not the whole series.
            startTime = now;
            state = 1;
            break;
        case 1:
            if (now - startTime > GestureSettings.doubleTapTime)
            {
                // Nothing is queued when time runs out, since every tap so far has already been
                // reported.
                state = -1;
            }
            else if (Held(device))
            {
                if (FromStart() < GestureSettings.doubleTapDistance)
                {
                    startTime = now;
                    state = 2;
                    // Started for the second press of a series and not for later ones, so a third
                    // tap gives no further double tap.
                    if (tapCount == 1) Spawn<CGestureDoubleTap>(now, curX, curY);
                }
                else
                {
                    // A press too far away ends this series. The finished recogniser is erased
                    // before Gesture_StartOneFinger runs, so the same press gets a fresh
                    // recogniser in this step.
                    state = -1;
                }
            }
            break;
        case 2:
            if (Held(device))
            {
                // From state 2 on, startTime is the time of this press, so the hold limit is not
                // used up by the earlier taps.
                if (MovedOrHeld(now))
                {
                    Spawn<CGestureDrag>(now, startX, startY);
                    state = -1;
                }
            }
            else
            {
                // This recogniser comes before the double-tap one it started, so on the second
                // release the tap event is queued ahead of the double tap.
                ++tapCount;
                QueueAt(GESTURE_TAP, curX, curY, prevX, prevY, now, "tapcount", tapCount);
                startTime = now;
                state = 1;
            }
            break;
        default: break;
        }
    }
    // Without tap counting a single tap is reported only once no second press can follow.
    void Single(int64_t now)
    {
        // startTime is when the first press was released. With a double-tap time of 200000
        // microseconds and no new press, the tap is queued by the first update more than 200000
        // after it.
        if (now - startTime <= GestureSettings.doubleTapTime)
        {
            // No second press so far; keep waiting without reporting.
            if (!Held(device)) return;
            // A second press close by passes the still unreported tap on to the double-tap
            // recogniser. One further away settles the first as a single tap, reported at its
            // start point.
            if (FromStart() < GestureSettings.doubleTapDistance)
                Spawn<CGestureDoubleTap>(now, curX, curY);
            else
                QueueAt(GESTURE_TAP, startX, startY, startX, startY, now, "tapcount", 1);
            state = -1;
            return;
        }
        QueueAt(GESTURE_TAP, curX, curY, prevX, prevY, now, "tapcount", 1);
        state = -1;
    }

    int32_t tapCount = 0;
};

// The first recogniser of a fresh press. It decides what the press becomes: moved or held too long
// is a drag, released before that is a tap.
class CGestureUnknown : public CSingleFingerGesture
{
  public:
    CGestureUnknown() { kind = 0; }
    void Update(int64_t now) override
    {
        Track(now);
        if (Held(device))
        {
            if (!MovedOrHeld(now)) return;
            Spawn<CGestureDrag>(now, startX, startY);
        }
        else
        {
            // Spawn puts all positions at the press point. The current and previous ones are then
            // copied over, so the tap is reported at the release point while later presses are
            // still measured from the start. With the finger up, its own Track does not alter
            // them.
            CGestureTap* tap = Spawn<CGestureTap>(now, startX, startY);
            tap->curX = curX, tap->curY = curY;
            tap->prevX = prevX, tap->prevY = prevY;
        }
        state = -1;
    }
};

// ---- Two fingers ---------------------------------------------------------------------------------

// The angle of the line from a to b: acos(dy / length), 2 pi minus that when dx is negative.
double LineAngle(float ax, float ay, float bx, float by)
{
    // Measured from the direction of growing y, in the range 0 to 2 pi. With b at larger x and
    // equal y the result is pi/2; with b at smaller x it is 2 pi - pi/2 = 3 pi/2.
    const double dx = bx - ax, dy = by - ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Touches at the same point have no direction; 0 stands in and avoids dividing by zero.
    if (length == 0) return 0;
    // Rounding can push the ratio slightly past 1 or -1, where acos gives NaN, so it is clamped
    // first.
    double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, dy / length)));
    if (dx < 0) theta = 2 * PI - theta;
    return theta;
}

double Wrap(double a)
{
    while (a > PI)
        a -= 2 * PI;
    while (a < -PI)
        a += 2 * PI;
    return a;
}

// Base of pinch and rotate. It holds its fingers by touch id and looks the records up at each use,
// since tracking may have erased them.
class CTwoFingerGesture : public CGesture
{
  public:
    bool UsesTouch(int32_t id) const override { return id == touchA || id == touchB; }
    // Keeps Gesture_StartOneFinger from adding recognisers for the two devices. One-finger
    // recognisers already running on them carry on beside this one.
    bool UsesDevice(int32_t d) const override
    {
        const TouchRecord* a = FindTouch(touchA);
        const TouchRecord* b = FindTouch(touchB);
        return (a && a->device == d) || (b && b->device == d);
    }
    int32_t FingerCount() const override { return 2; }
    // The step pinch and rotate share: the first step with both touches down finds the centre,
    // sets the gesture's first values and queues the start event; once a touch has ended it
    // queues the end event; otherwise the gesture's own move step runs.
    void Update(int64_t) override
    {
        TouchRecord *a = nullptr, *b = nullptr;
        const bool live = Touches(&a, &b);
        if (state == 0)
        {
            // The pair was started at the end of an earlier step, so a finger may be up by now.
            // Nothing has been reported yet, so the gesture ends without any event.
            if (!live)
            {
                state = -1;
                return;
            }
            // The order is needed: Begin sets the centre, the view and the instances, Start the
            // first distance or angle, and the start event's map and queue entry use them.
            Begin(*a, *b, startKind, endKind);
            Start(*a, *b);
            Queue(startKind, FillMap(still, still), instances);
            state = 1;
            return;
        }
        if (!live)
        {
            // Sent once, as soon as either finger is up. A finger released in this step still has
            // its record, so the map holds its last position.
            Queue(endKind, FillMap(still, EndAbsolute()), instances);
            state = -1;
            return;
        }
        Move(*a, *b);
    }

  protected:
    CTwoFingerGesture(int32_t startKind_, int32_t endKind_, const char* centreName_, const char* relativeKey_,
                      const char* absoluteKey_, double still_)
        : startKind(startKind_), endKind(endKind_), centreName(centreName_), relativeKey(relativeKey_),
          absoluteKey(absoluteKey_), still(still_)
    {
    }
    // The gesture's first values, set once the centre is known and before the start event.
    virtual void Start(const TouchRecord& a, const TouchRecord& b) = 0;
    // One step with both touches still down.
    virtual void Move(const TouchRecord& a, const TouchRecord& b) = 0;
    // The absolute value the end event carries.
    virtual double EndAbsolute() const { return still; }
    // The two touches, false when one has ended (missing or released).
    bool Touches(TouchRecord** a, TouchRecord** b) const
    {
        *a = FindTouch(touchA);
        *b = FindTouch(touchB);
        // A record just released is still found, so its flag has to be tested as well as its
        // presence.
        return *a && *b && !(*a)->released && !(*b)->released;
    }
    // The 23 keys shared by pinch and rotate events; centreName is "midpoint" or "pivot".
    int32_t FillMap(double relative, double absolute)
    {
        const int32_t map = NewMap();
        Put(map, "gesture", gestureId);
        // Looked up without regard to release, so that an end event can still report positions. A
        // missing record gives device and window position 0.
        TouchRecord* touches[2] = {FindTouch(touchA), FindTouch(touchB)};
        for (int i = 0; i < 2; ++i)
        {
            const char* n = i == 0 ? "1" : "2";
            const TouchRecord* t = touches[i];
            const int32_t x = t ? t->Latest().x : 0, y = t ? t->Latest().y : 0;
            float rx, ry, gx, gy;
            RoomPoint(view, x, y, &rx, &ry);
            Window_ToGUI(static_cast<float>(x), static_cast<float>(y), &gx, &gy);
            const std::string s = n;
            Put(map, ("touch" + s).c_str(), t ? t->device : 0);
            Put(map, ("posX" + s).c_str(), rx);
            Put(map, ("posY" + s).c_str(), ry);
            Put(map, ("rawposX" + s).c_str(), x);
            Put(map, ("rawposY" + s).c_str(), y);
            Put(map, ("guiposX" + s).c_str(), gx);
            Put(map, ("guiposY" + s).c_str(), gy);
        }
        float rx, ry, gx, gy;
        // The centre is the one found by Begin and does not follow the fingers, so these keys keep
        // to the same window point in all events of the gesture.
        RoomPoint(view, WindowPixel(centreX), WindowPixel(centreY), &rx, &ry);
        Window_ToGUI(centreX, centreY, &gx, &gy);
        const std::string c = centreName, C = c == "midpoint" ? "midpoint" : "pivot";
        Put(map, (c + "X").c_str(), rx);
        Put(map, (c + "Y").c_str(), ry);
        Put(map, ("raw" + C + "X").c_str(), centreX);
        Put(map, ("raw" + C + "Y").c_str(), centreY);
        Put(map, ("gui" + C + "X").c_str(), gx);
        Put(map, ("gui" + C + "Y").c_str(), gy);
        // For a pinch the two values are scales, with 1 meaning no change; for a rotation they are
        // degrees, with 0 meaning none.
        Put(map, relativeKey, relative);
        Put(map, absoluteKey, absolute);
        return map;
    }
    // The centre of the two touches, its view and the instances there that handle the kinds.
    void Begin(const TouchRecord& a, const TouchRecord& b, int32_t firstKind, int32_t lastKind)
    {
        // Converted to float before adding, so that two large coordinates cannot overflow an
        // integer sum. Touches at 100 and 201 give 150.5, which the raw key keeps, while hit tests
        // and the view use the whole pixel.
        centreX = (static_cast<float>(a.Latest().x) + static_cast<float>(b.Latest().x)) / 2;
        centreY = (static_cast<float>(a.Latest().y) + static_cast<float>(b.Latest().y)) / 2;
        // Walks every kind between the start and end kinds, so an instance that handles just one
        // of them is listed too. Gesture_FireEvents later tests the exact event.
        for (int32_t k = firstKind; k <= lastKind; ++k)
            Gesture_CollectInstances(k, WindowPixel(centreX), WindowPixel(centreY), &instances, true);
        view = Window_FindViewAt(WindowPixel(centreX), WindowPixel(centreY));
    }
    // Whether a touch has a new position since its previous sample.
    static bool Moved(const TouchRecord& t)
    {
        // Compares whole pixels. A touch with a single sample has no earlier one to compare with
        // and counts as still.
        return t.count > 1 && (t.Back(0).x != t.Back(1).x || t.Back(0).y != t.Back(1).y);
    }

    // The kinds the start and end events are queued as; Begin collects the instances handling
    // every kind from the first to the last.
    const int32_t startKind, endKind;
    // The centre's key stem and the two value keys of the event maps.
    const char* const centreName;
    // The names are kept as pointers and not copied, so a subclass must pass strings that outlive
    // the gesture, such as literals.
    const char* const relativeKey;
    const char* const absoluteKey;
    // The relative value of the start and end events, and the absolute value of the start event.
    const double still;

  public:
    // Touch ids, not device numbers; -1 matches no record, as ids count up from 0.
    int32_t touchA = -1, touchB = -1;
    float centreX = 0, centreY = 0;
    int32_t view = -1;
};

// Reports the distance between the fingers as a scale: relative to the last change and relative to
// the start.
class CGesturePinch : public CTwoFingerGesture
{
  public:
    CGesturePinch()
        : CTwoFingerGesture(GESTURE_PINCH_START, GESTURE_PINCH_END, "midpoint", "relativescale",
                            "absolutescale", 1)
    {
        kind = 4;
    }
    // In inches, so unequal horizontal and vertical densities do not change the scale when the
    // pair turns.
    static float Distance(const TouchRecord& a, const TouchRecord& b)
    {
        const float dx = a.Latest().xi - b.Latest().xi, dy = a.Latest().yi - b.Latest().yi;
        return std::sqrt(dx * dx + dy * dy);
    }
    float startDistance = 0, lastDistance = 0;

  private:
    void Start(const TouchRecord& a, const TouchRecord& b) override
    {
        startDistance = lastDistance = Distance(a, b);
    }
    void Move(const TouchRecord& a, const TouchRecord& b) override
    {
        // Without a new position from either finger the distance is unchanged and nothing is
        // queued.
        if (!Moved(a) && !Moved(b)) return;
        const float d = Distance(a, b);
        // Fingers that began at the same point give no ratio, so the absolute scale stays 1.
        const float absolute = startDistance == 0 ? 1.0f : d / startDistance;
        // No ratio can be formed from a last distance of 0; this distance is stored and the next
        // move is measured against it.
        if (lastDistance == 0)
        {
            lastDistance = d;
            return;
        }
        // Starting at 2 inches, last at 2.5 and now at 3, the relative scale is 1.2 and the
        // absolute one 1.5, queued as GESTURE_PINCH_OUT.
        const float relative = d / lastDistance;
        lastDistance = d;
        // Both fingers moved but kept their distance, which is neither in nor out.
        if (relative == 1.0f) return;
        Queue(relative > 1.0f ? GESTURE_PINCH_OUT : GESTURE_PINCH_IN, FillMap(relative, absolute), instances);
    }
};

// Reports the turning of the line from the first touch to the second, per step and in total.
class CGestureRotate : public CTwoFingerGesture
{
  public:
    CGestureRotate()
        : CTwoFingerGesture(GESTURE_ROTATE_START, GESTURE_ROTATE_END, "pivot", "relativeangle",
                            "absoluteangle", 0)
    {
        kind = 5;
    }
    static double Angle(const TouchRecord& a, const TouchRecord& b)
    {
        return LineAngle(a.Latest().xi, a.Latest().yi, b.Latest().xi, b.Latest().yi);
    }
    // accumulated adds up the wrapped steps instead of comparing with startAngle, so it can grow
    // past a full turn: two turns one way give 720 degrees or -720.
    double startAngle = 0, lastAngle = 0, accumulated = 0;

  private:
    void Start(const TouchRecord& a, const TouchRecord& b) override
    {
        startAngle = lastAngle = Angle(a, b);
        accumulated = 0;
    }
    void Move(const TouchRecord& a, const TouchRecord& b) override
    {
        const double theta = Angle(a, b);
        if (theta == lastAngle) return;
        // From b beside a at larger x (pi/2) to b at larger y (0), the step is -pi/2, reported as
        // -90 degrees.
        const double delta = Wrap(theta - lastAngle);
        accumulated += delta;
        lastAngle = theta;
        Queue(GESTURE_ROTATING, FillMap(delta * RADIANS_TO_DEGREES, accumulated * RADIANS_TO_DEGREES),
              instances);
    }
    // The end event carries the total turn, with a relative angle of 0.
    double EndAbsolute() const override { return accumulated * RADIANS_TO_DEGREES; }
};

// ---- The step ----------------------------------------------------------------------------------

void Gesture_TrackTouches(int64_t now)
{
    for (auto it = s_touches.begin(); it != s_touches.end();)
    {
        // Released in the previous pass and seen by the recognisers since, so the record can go
        // now. Erasing before the search below lets a device pressed again get a new record in
        // this same step.
        if (it->released)
        {
            it = s_touches.erase(it);
            continue;
        }
        if (Held(it->device))
        {
            it->Append(MakeSample(now, it->device));
        }
        else
        {
            // No sample is added on release, so Latest keeps the last position at which the finger
            // was down.
            it->released = true;
            it->releaseTime = now;
        }
        ++it;
    }
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device)
    {
        if (!Held(device)) continue;
        bool known = false;
        for (const TouchRecord& t : s_touches)
            known = known || t.device == device;
        // A device has at most one record at a time; a second would make one finger look like a
        // pair.
        if (known) continue;
        TouchRecord& t = s_touches.emplace_back();
        t.device = device;
        t.touchId = s_nextTouchId++;
        t.Append(MakeSample(now, device));
        // Copied after Append, so the starting point and the first ring sample are the same.
        t.first = t.Latest();
    }
}

void Gesture_StartOneFinger(int64_t now)
{
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device)
    {
        if (!Held(device)) continue;
        bool used = false;
        for (const auto& g : s_gestures)
            used = used || g->UsesDevice(device);
        // Covers two-finger recognisers too, so a finger in a pinch or rotation does not begin a
        // tap or drag of its own.
        if (used) continue;
        auto* g = new CGestureUnknown;
        g->device = device;
        g->state = 0;
        // It is first updated in the next step, because the update loop of this step has already
        // run.
        g->startTime = g->lastUpdate = now;
        g->curX = g->prevX = g->startX = Input_GetDeviceWindowX(device);
        g->curY = g->prevY = g->startY = Input_GetDeviceWindowY(device);
        Append(std::unique_ptr<CGesture>(g));
    }
}

// Whether the pair is taken: a recogniser of the kind uses both, or any two-finger
// recogniser uses exactly one of them.
template <typename Kind> bool PairTaken(int32_t a, int32_t b)
{
    for (const auto& g : s_gestures)
    {
        if (g->FingerCount() != 2) continue;
        const bool usesA = g->UsesTouch(a), usesB = g->UsesTouch(b);
        // A finger already paired with another cannot join a third one, so with three fingers down
        // a second overlapping pair is refused.
        if (usesA != usesB) return true;
        // The kind is compared, so a pinch and a rotation can run on the same two fingers at once.
        if (usesA && usesB && dynamic_cast<Kind*>(g.get())) return true;
    }
    return false;
}

// Leaves the recogniser in state 0; the centre and start event are made at its first update, in
// the next step.
template <typename Kind> void StartPair(const TouchRecord& a, const TouchRecord& b, int64_t now)
{
    auto* g = new Kind;
    g->touchA = a.touchId;
    g->touchB = b.touchId;
    g->state = 0;
    g->startTime = g->lastUpdate = now;
    Append(std::unique_ptr<CGesture>(g));
}

void Gesture_DetectPinch(int64_t now)
{
    // The angle limits become cosines, to compare with products of unit vectors: the smaller the
    // angle between two directions, the nearer the product is to 1.
    const float cosT = std::cos(GestureSettings.pinchAngleTowards / RADIANS_TO_DEGREES);
    const float cosA = std::cos(GestureSettings.pinchAngleAway / RADIANS_TO_DEGREES);
    const float cosO = std::cos(GestureSettings.pinchOppositionAngle / RADIANS_TO_DEGREES);
    for (auto i = s_touches.begin(); i != s_touches.end(); ++i)
        for (auto j = std::next(i); j != s_touches.end(); ++j)
        {
            const TouchRecord& a = *i;
            const TouchRecord& b = *j;
            if (a.released || b.released || PairTaken<CGesturePinch>(a.touchId, b.touchId)) continue;
            // The whole movement since each press, taken from first, so slow pinches add up to the
            // required distance.
            const float dax = a.Latest().xi - a.first.xi, day = a.Latest().yi - a.first.yi;
            const float dbx = b.Latest().xi - b.first.xi, dby = b.Latest().yi - b.first.yi;
            const float la = std::sqrt(dax * dax + day * day), lb = std::sqrt(dbx * dbx + dby * dby);
            // One finger beyond the distance is enough; the other may rest.
            if (la <= GestureSettings.pinchDistance && lb <= GestureSettings.pinchDistance) continue;
            float ax = b.Latest().xi - a.Latest().xi, ay = b.Latest().yi - a.Latest().yi;
            const float axis = std::sqrt(ax * ax + ay * ay);
            // The unit direction from a to b, or zero when they coincide, which then gives no
            // alignment with any movement.
            ax = axis > 0 ? ax / axis : 0, ay = axis > 0 ? ay / axis : 0;
            const float uax = la > 0 ? dax / la : 0, uay = la > 0 ? day / la : 0;
            const float ubx = lb > 0 ? dbx / lb : 0, uby = lb > 0 ? dby / lb : 0;
            // Negated because b moves towards a against the axis. For both fingers a positive
            // value now means towards the other. With a at x 0 moving right and b at x 4 moving
            // left, inA and inB are both 1.
            const float inB = -(ubx * ax + uby * ay);
            const float inA = uax * ax + uay * ay;
            // Close enough to the axis in either sense, with separate limits for closing and for
            // spreading.
            auto along = [&](float in) { return in > cosT || in < -cosA; };
            // A finger that moved less than 0.001 inch has no usable direction, so the other
            // decides alone. When both moved, their directions must also be nearly opposite,
            // within the opposition angle, so two fingers sliding the same way do not pinch.
            bool pinch = false;
            if (la < 0.001f && lb >= 0.001f)
                pinch = along(inB);
            else if (lb < 0.001f && la >= 0.001f)
                pinch = along(inA);
            else if (la >= 0.001f && lb >= 0.001f)
                pinch = uax * ubx + uay * uby < -cosO && (along(inA) || along(inB));
            // Adds to s_gestures and not to the list being walked. PairTaken sees the new pair at
            // once, so a third finger cannot pair with one of these later in the loops.
            if (pinch) StartPair<CGesturePinch>(a, b, now);
        }
}

void Gesture_DetectRotate(int64_t now)
{
    const double threshold = GestureSettings.rotateAngle / RADIANS_TO_DEGREES;
    for (auto i = s_touches.begin(); i != s_touches.end(); ++i)
        for (auto j = std::next(i); j != s_touches.end(); ++j)
        {
            const TouchRecord& a = *i;
            const TouchRecord& b = *j;
            if (a.released || b.released || PairTaken<CGestureRotate>(a.touchId, b.touchId)) continue;
            // Walk both histories back from the newest samples, the newer one stepping first.
            int32_t na = 0, nb = 0;
            // Each record got a sample when it was made, so Back(0) exists for both.
            double previous = LineAngle(a.Back(0).xi, a.Back(0).yi, b.Back(0).xi, b.Back(0).yi);
            double sum = 0;
            bool reached = false;
            // A rotate time past the range (the setter's NaN or huge value) puts the horizon
            // beyond every sample rather than overflowing.
            int64_t horizon = 0;
            if (__builtin_sub_overflow(now, GestureSettings.rotateTime, &horizon))
                horizon = GestureSettings.rotateTime < 0 ? std::numeric_limits<int64_t>::max()
                                                         : std::numeric_limits<int64_t>::min();
            while (true)
            {
                const Sample& sa = a.Back(na);
                const Sample& sb = b.Back(nb);
                // Both histories now reach back past the horizon, so the sum covers the whole
                // rotate time.
                if (sa.time < horizon && sb.time < horizon)
                {
                    reached = true;
                    break;
                }
                // Touches sampled in the same step have equal times and step back together, which
                // keeps the two positions compared close in time.
                const bool stepA = sa.time >= sb.time, stepB = sb.time >= sa.time;
                // Leaves reached false: fingers that have not been down together long enough, or
                // whose ring holds too little history, do not start a rotation.
                if ((stepA && na + 1 >= a.count) || (stepB && nb + 1 >= b.count)) break; // no older sample
                if (stepA) ++na;
                if (stepB) ++nb;
                const double theta = LineAngle(a.Back(na).xi, a.Back(na).yi, b.Back(nb).xi, b.Back(nb).yi);
                // The newer angle minus the older one, so the sum has the same sign as the step
                // angles CGestureRotate reports.
                const double next = sum + Wrap(previous - theta);
                previous = theta;
                // Tests the running total and not each step. From a total of 0.3, a step of -0.1
                // gives 0.2 and goes on, while -0.4 gives -0.1 and stops the search.
                if ((sum > 0 && next < 0) || (sum < 0 && next > 0)) break; // the turn changed its sense
                sum = next;
            }
            // For a rotate angle of 30 degrees the total must exceed about 0.524 radians, in
            // either direction.
            if (reached && std::fabs(sum) > threshold) StartPair<CGestureRotate>(a, b, now);
        }
}

void Gesture_FireEvents()
{
    for (const GestureEvent& event : s_events)
    {
        const int32_t subtype = event.kind;
        // A new stamp per event: instances created by one event's code are left out of that event
        // but can take part in the next.
        const uint64_t stamp = PassCounter++;
        // Lets the event code find its map; it goes back to -1 once the event is done.
        AsyncEventMaps.eventData = event.map;
        for (int32_t id : event.instances)
        {
            // Looked up again for every event, because code run before may have destroyed the
            // instance.
            CInstance* instance = Instance_FindByID(id);
            if (!instance || !instance->IsLive() || instance->passStamp > stamp) continue;
            // Drags, pinches and rotations list instances that handle any of their kinds, so the
            // exact event is tested here.
            if (!instance->objectRec || !instance->objectRec->HasEvent(EVENT_GESTURE, subtype)) continue;
            PerformEventInst(instance, instance, EVENT_GESTURE, subtype);
        }
        // The global form goes to every listed object's instances wherever they are, after the
        // ones at the position and even when there were none.
        Events_WalkObjects(EVENT_GESTURE, GESTURE_GLOBAL_SUBTYPE + event.kind, stamp,
                           [&](CInstance* instance)
                           { PerformEventInst(instance, instance, EVENT_GESTURE, GESTURE_GLOBAL_SUBTYPE + event.kind); });
        AsyncEventMaps.eventData = -1;
    }
}

// The serial makes the destruction apply to the queued map alone, not to another map since created
// at the same index.
void DropEvents()
{
    DsMutexGuard guard;
    for (const GestureEvent& event : s_events)
        DsMap_DestroySlotOf(event.map, event.mapSerial);
    s_events.clear();
}

// A time setter's seconds as whole microseconds; NaN and values outside the range give the
// lowest value, as the processor's truncating conversion does.
int64_t Microseconds(double seconds)
{
    const double us = seconds * 1000000.0;
    // Written as a negated test so that NaN, which fails every comparison, takes the same path as
    // values out of range. The upper bound is 2 to the 63rd, which a double holds exactly and
    // which is itself already too large.
    if (!(us >= -9223372036854775808.0 && us < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(us);
}

// Releases what the result held before overwriting it, so a previous value that owns memory is not
// lost.
void SetReal(ScriptValue* result, double value)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}
} // namespace

void GestureSystem_Update()
{
    // For other game data no touches are tracked and no gesture events arise.
    if (!Runner.version2Data) return;
    // The maps of the last step's events end here, before anything new is queued.
    DropEvents();
    // One time for the whole step: all samples taken in it share it, which rotation detection
    // relies on when it steps two histories back together.
    const int64_t now = Timing_Time();
    // Must come before the recognisers, so that they see this step's positions and releases.
    Gesture_TrackTouches(now);
    // Recognisers appended during the loop are updated in it too, so a hand-over acts at once.
    for (size_t i = 0; i < s_gestures.size(); ++i)
    {
        // A plain pointer to the recogniser itself, since Update may append to the vector and move
        // its elements.
        CGesture* g = s_gestures[i].get();
        g->Update(now);
        // Written after Update, which needs the old value for its speeds.
        g->lastUpdate = now;
    }
    // Performed once all recognisers are done, so game code does not run in the middle of a
    // recogniser's update.
    Gesture_FireEvents();
    // Before new ones are started, because a finished recogniser would still claim its device.
    std::erase_if(s_gestures, [](const std::unique_ptr<CGesture>& g) { return g->state == -1; });
    Gesture_StartOneFinger(now);
    // Detection comes last, working on the samples taken above; a pair found here reports its
    // start in the next step.
    Gesture_DetectPinch(now);
    Gesture_DetectRotate(now);
}

void GestureSystem_Shutdown()
{
    // The queue goes first, destroying the maps it is responsible for.
    DropEvents();
    s_gestures.clear();
    s_touches.clear();
}

// Beyond the shutdown, puts the settings and the density source back to their defaults.
void GestureSystem_Reset()
{
    GestureSystem_Shutdown();
    GestureSettings = GestureSettingsRecord{};
    Gesture_DPI = nullptr;
}

int32_t Gesture_TouchCount()
{
    // Counts touches released in the latest pass as well, since their records are still in the
    // list.
    return static_cast<int32_t>(s_touches.size());
}
int32_t Gesture_RecogniserCount()
{
    return static_cast<int32_t>(s_gestures.size());
}

#define GESTURE_BUILTIN(name)                                                                                \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Defines a setter and getter pair for a time, taken and returned in seconds but stored in
// microseconds: 0.5 is stored as 500000 and read back as 0.5. With a wrong argument count the
// setting stays as it was.
#define GESTURE_TIME(setter, getter, field)                                                                  \
    GESTURE_BUILTIN(setter)                                                                                  \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 1)) return;                                                           \
        (void)self, (void)other, (void)result;                                                               \
        GestureSettings.field = Microseconds(Arg_GetReal(args, 0));                                          \
    }                                                                                                        \
    GESTURE_BUILTIN(getter)                                                                                  \
    {                                                                                                        \
        (void)self, (void)other, (void)argc, (void)args;                                                     \
        SetReal(result, static_cast<double>(GestureSettings.field) / 1000000.0);                             \
    }
#define GESTURE_FLOAT(setter, getter, field)                                                                 \
    GESTURE_BUILTIN(setter)                                                                                  \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 1)) return;                                                           \
        (void)self, (void)other, (void)result;                                                               \
        GestureSettings.field = static_cast<float>(Arg_GetReal(args, 0));                                    \
    }                                                                                                        \
    GESTURE_BUILTIN(getter)                                                                                  \
    {                                                                                                        \
        (void)self, (void)other, (void)argc, (void)args;                                                     \
        SetReal(result, GestureSettings.field);                                                              \
    }
// Distances are in inches, speeds in inches per second and angles in degrees, as the recognisers
// compare them.
GESTURE_TIME(gesture_drag_time, gesture_get_drag_time, dragTime)
GESTURE_FLOAT(gesture_drag_distance, gesture_get_drag_distance, dragDistance)
GESTURE_FLOAT(gesture_flick_speed, gesture_get_flick_speed, flickSpeed)
GESTURE_TIME(gesture_double_tap_time, gesture_get_double_tap_time, doubleTapTime)
GESTURE_FLOAT(gesture_double_tap_distance, gesture_get_double_tap_distance, doubleTapDistance)
GESTURE_FLOAT(gesture_pinch_distance, gesture_get_pinch_distance, pinchDistance)
GESTURE_FLOAT(gesture_pinch_angle_towards, gesture_get_pinch_angle_towards, pinchAngleTowards)
GESTURE_FLOAT(gesture_pinch_angle_away, gesture_get_pinch_angle_away, pinchAngleAway)
GESTURE_TIME(gesture_rotate_time, gesture_get_rotate_time, rotateTime)
GESTURE_FLOAT(gesture_rotate_angle, gesture_get_rotate_angle, rotateAngle)
GESTURE_BUILTIN(gesture_tap_count)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)result;
    // Chooses how CGestureTap and CGestureDoubleTap share the reporting of taps from their next
    // update on.
    GestureSettings.tapCount = Arg_GetBool(args, 0);
}
GESTURE_BUILTIN(gesture_get_tap_count)
{
    (void)self, (void)other, (void)argc, (void)args;
    SetReal(result, GestureSettings.tapCount ? 1 : 0);
}
