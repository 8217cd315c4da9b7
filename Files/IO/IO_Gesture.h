// IO_Gesture: gesture recognition. Once per step (the start of the mouse pass, version-2
// game data only) the held pointer devices are sampled into touch records, and recognisers
// turn them into gesture events (type 13): tap, double tap, drag start, dragging, drag end,
// flick, pinch start/in/out/end and rotate start/rotating/rotate end, each with a ds_map that
// event_data names while the event runs.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// Gesture event kinds; the instance event's subtype is the kind, the global event's 64 + kind.
enum GestureKind : int32_t
{
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};
constexpr int32_t GESTURE_GLOBAL_SUBTYPE = 64;
constexpr int32_t GESTURE_TOUCH_SAMPLES = 64;

// The settings: distances in inches, speeds in inches per second, times in microseconds,
// angles in degrees.
struct GestureSettingsRecord
{
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f;
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;
    float pinchAngleAway = 45.0f;
    float pinchOppositionAngle = 45.0f; // fixed
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};
extern GestureSettingsRecord GestureSettings;

// The step's recognition (nothing unless the game data is version 2): last step's events and
// their maps freed, the touches sampled, the recognisers updated, their events fired, the
// finished ones deleted and new ones started.
void GestureSystem_Update();
// Deletes every recogniser, touch record and queued event (and the events' maps).
void GestureSystem_Shutdown();
// The shutdown and the settings back to their defaults.
void GestureSystem_Reset();

// The screen's dots per inch the distances are measured in (96 when the system has none).
// Tests install their own; null: the display's.
extern bool (*Gesture_DPI)(float* x, float* y);

// How many touch records and recognisers are alive (both bounded by the ten pointer devices).
int32_t Gesture_TouchCount();
int32_t Gesture_RecogniserCount();

#define GESTURE_BUILTIN(name)                                                                                \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
GESTURE_BUILTIN(gesture_drag_time);
GESTURE_BUILTIN(gesture_drag_distance);
GESTURE_BUILTIN(gesture_flick_speed);
GESTURE_BUILTIN(gesture_double_tap_time);
GESTURE_BUILTIN(gesture_double_tap_distance);
GESTURE_BUILTIN(gesture_pinch_distance);
GESTURE_BUILTIN(gesture_pinch_angle_towards);
GESTURE_BUILTIN(gesture_pinch_angle_away);
GESTURE_BUILTIN(gesture_rotate_time);
GESTURE_BUILTIN(gesture_rotate_angle);
GESTURE_BUILTIN(gesture_tap_count);
GESTURE_BUILTIN(gesture_get_drag_time);
GESTURE_BUILTIN(gesture_get_drag_distance);
GESTURE_BUILTIN(gesture_get_flick_speed);
GESTURE_BUILTIN(gesture_get_double_tap_time);
GESTURE_BUILTIN(gesture_get_double_tap_distance);
GESTURE_BUILTIN(gesture_get_pinch_distance);
GESTURE_BUILTIN(gesture_get_pinch_angle_towards);
GESTURE_BUILTIN(gesture_get_pinch_angle_away);
GESTURE_BUILTIN(gesture_get_rotate_time);
GESTURE_BUILTIN(gesture_get_rotate_angle);
GESTURE_BUILTIN(gesture_get_tap_count);
#undef GESTURE_BUILTIN
