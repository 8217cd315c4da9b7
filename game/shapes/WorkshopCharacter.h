// The workshop character's shared parts, used by each of her scene objects: her poses, the
// start values they all set, her step gate, the drives, lift, motion and screen shake that fly
// her, the search for ground below her that she blows smoke onto, the sounds tied to frames of
// a pose, her meetings' pieces (landing, boarding, her object beside her, the shop ticket), her
// craft's blend between the stage's background and foreground with its draw, the animation
// through her sprite tables and the stage objects' draw.
//
// Her variables: `move` switches the scene clock `move_count` on; `move_left`, `move_right`,
// `move_up` (and, where she brakes, `move_down`) accelerate her; `x_velo`, `y_velo` are her
// velocity in pixels a step; `up_velo` is a constant lift of 0.2 pixel a step, switched on by
// the flying pose; `tesvi_shake` shakes the screen (one shake of strength 1 every fifth step,
// counted in `shake_count`) and blows smoke onto the ground (counted in `air_smoke`).
#pragma once

#include <span>

#include "game/runtime/Game_Runtime.h"

// Her poses, sprites of the game data named by their use.
constexpr int WORKSHOP_POSE_LANDED = 825;   // after landing; her start value
constexpr int WORKSHOP_POSE_TAKE_OFF = 826; // before lift-off
constexpr int WORKSHOP_POSE_FLYING = 827;   // flying: it switches the lift on
constexpr int WORKSHOP_POSE_TURN = 828;     // set at each turn
constexpr int WORKSHOP_POSE_LANDING = 829;  // the heavy landing
constexpr int WORKSHOP_POSE_WORK = 830;     // the long animation with frame sounds
constexpr int WORKSHOP_POSE_WORK_END = 831; // its closing animation
constexpr int WORKSHOP_POSE_FINAL = 832;    // the final pose
constexpr int WORKSHOP_POSE_CLIMB = 838;    // climbing in, before the take-off
constexpr int WORKSHOP_POSE_BOARD = 840;    // boarding after her meeting

// A row of `animloop`: a sprite animated by the script, the frame it wraps to after its last
// frame, and its speed in sixtieths of a frame a step (times the slow-motion rate).
struct WorkshopLoop
{
    int sprite, loopFrame, speed;
};
// A row of `animchan`: the sprite that, once shown to its last frame, hands over to the next.
struct WorkshopChain
{
    int from, to;
};
// Her sprite tables; an empty `loops` leaves every sprite to the engine's animation.
struct WorkshopTables
{
    std::span<const WorkshopLoop> loops;
    std::span<const WorkshopChain> chains;
};

// Her craft in the scenes that fly it: its one counted loop (sprite 4, never asked for), and
// the chains of her meeting scenes (the one-shot poses through landing, work and final pose,
// then boarding, climbing in and take-off).
inline constexpr WorkshopLoop WORKSHOP_CRAFT_LOOPS[] = {{4, 7, 10}};
inline constexpr WorkshopChain WORKSHOP_MEETING_CHAINS[] = {
    {WORKSHOP_POSE_TAKE_OFF, WORKSHOP_POSE_FLYING}, {WORKSHOP_POSE_TURN, WORKSHOP_POSE_FLYING},
    {WORKSHOP_POSE_LANDING, WORKSHOP_POSE_LANDED},  {WORKSHOP_POSE_WORK, WORKSHOP_POSE_WORK_END},
    {WORKSHOP_POSE_WORK_END, WORKSHOP_POSE_FINAL},  {WORKSHOP_POSE_BOARD, WORKSHOP_POSE_CLIMB},
    {WORKSHOP_POSE_CLIMB, WORKSHOP_POSE_TAKE_OFF},
};
inline constexpr WorkshopTables WORKSHOP_MEETING_TABLES = {WORKSHOP_CRAFT_LOOPS, WORKSHOP_MEETING_CHAINS};

// The start values every scene object of hers sets, in this order: the clock and its switch,
// the three shared drives, the velocities, the lift, the shake and its counter, the smoke
// counter, the room's collision map (`collision_Tiles`, read by TestCollision), the animation
// state on pose 825 (`sprite_anim`, `anim`, `temp_anim`) with the driver's counters at 0, and
// her tables as `animloop` and `animchan`. Variables of one object alone are set by it.
void Workshop_Start(CInstance* self, CInstance* other, const WorkshopTables& tables);

// Her step gate: false when the step ends here, because her box grown by 320 pixels left and
// right and 180 up and down lies wholly outside the view, the game is paused, or (with
// `timeStopHolds`) the player's time stop is on. Otherwise slow_motion has set her
// `image_speed` and the step goes on. The props' step uses it too.
bool Workshop_Gate(CInstance* self, CInstance* other, bool timeStopHolds);

// How her flight differs between scenes.
struct WorkshopFlight
{
    // She has the downward drive (`move_down`: + 0.05 while `y_velo` is below the down limit)
    // and brakes: with neither horizontal drive set `x_velo` eases by 0.05 towards 0 (first
    // down if above 0, then up if below), with neither vertical drive `y_velo` by 0.02 (first
    // up if below 0, then down if above).
    bool brakes = false;
    // `landing` set stops her velocities from moving her.
    bool landingStops = false;
    // How far each drive takes her velocity (pixels a step).
    double leftLimit = -2.5;
    double upLimit = -5;
    double downLimit = 1;
    // The flying pose wanted switches the lift on.
    bool poseLifts = true;
    // `right_velo` set drifts her right by 1 pixel a step, after the lift.
    bool drifts = false;
};

// Her craft's usual flight: it brakes, is held while landed, and its drives reach -4 left,
// -3 up and 3 down.
inline constexpr WorkshopFlight WORKSHOP_CRAFT_FLIGHT = {
    .brakes = true, .landingStops = true, .leftLimit = -4, .upLimit = -3, .downLimit = 3};

// One step of flight, in order: the drives (left: - 0.05 while `x_velo` is above the left
// limit; right: + 0.05 while `x_velo` < 4; up: - 0.02 while `y_velo` is above the up limit;
// then what `flight` adds), the lift (pose 827 wanted switches `up_velo` on; with it `y` -
// 0.2), the motion by the velocities, and the screen shake.
void Workshop_Fly(CInstance* self, CInstance* other, const WorkshopFlight& flight);
// The screen shake alone: while `tesvi_shake` is set `shake_count` counts; past 4 it restarts
// at 0 with a shake of strength 1.
void Workshop_Shake(CInstance* self, CInstance* other);

// The ground below her: the first solid point 48 pixels below her and then every 16 pixels,
// down to 144 below; from it the first clear point climbing 4 pixels at a time (at most 16).
// Found, two `tracing_smoke` puffs are made at depth 330, 6 pixels above that clear point,
// 5 pixels right of her (`set_dir` 0) and 5 left (`set_dir` 1), both at half scale; true then.
// The counter `air_smoke` is the caller's.
bool Workshop_GroundSmoke(CInstance* self, CInstance* other);

// While she shakes, `air_smoke` counts her steps; right of x 400 every sixth of them blows
// smoke onto the ground below her (Workshop_GroundSmoke) and starts the count again.
void Workshop_BlowSmoke(CInstance* self, CInstance* other);

// The drop while `fall` is set: 10 pixels a step down to the ground line `groundY`; the step
// that reaches it lands her on it (the landing pose 829, a screen shake of 5, sounds 16 and
// 60, `fall` and the lift off, `landing` on, her place rounded to whole pixels). With
// `stopsClock` the landing also stops her scene clock (`move`).
void Workshop_Fall(CInstance* self, CInstance* other, double groundY, bool stopsClock);

// A sound tied to a frame of a pose: reaching `frame` plays `sound` once (the latch
// `sound_on`), reaching `clearFrame` opens the latch again.
struct WorkshopFrameSound
{
    int frame, sound, clearFrame;
};
// While `sprite_anim` is `pose`: the frame shown (`image_index` rounded) is tested against
// every row in order; a sound frame plays its sound (priority 10, no loop) when `sound_on` is
// clear and sets it, a clear frame clears it. So each sound plays once when its frame is
// reached, however many steps the frame lasts.
void Workshop_FrameSounds(CInstance* self, CInstance* other, int pose,
                          std::span<const WorkshopFrameSound> sounds);

// A sound of her scenes' table of frame sounds, each row with a latch of its own (the elements
// of the array `sound_on`): while `sprite_anim` is `pose`, the row plays `sound` (priority 10,
// no loop) on a step whose frame (`image_index` rounded) is `frame` with its latch clear and
// sets the latch; the frame after clears it. So each row sounds once each pass of its pose
// through its frame, and rows on one frame or on neighbouring frames each sound.
struct WorkshopRowSound
{
    int pose, frame, sound;
};
// The latches, all clear, one per row.
void Workshop_StartRowLatches(CInstance* self, CInstance* other, size_t rows);
// The start values of her meeting scenes: Workshop_Start with her tables, her clock running,
// the downward drive, the fall and the landing off, `rows` clear sound latches and the
// boarding count at 0.
void Workshop_StartMeeting(CInstance* self, CInstance* other, const WorkshopTables& tables, size_t rows);
// The rows in order; `played` (when given) runs right after a row's sound.
void Workshop_RowSounds(CInstance* self, CInstance* other, std::span<const WorkshopRowSound> rows,
                        void (*played)(CInstance* self, CInstance* other,
                                       const WorkshopRowSound& row) = nullptr);
// The take-off: while she shows frame 4 of pose 826 her velocities move her again and she
// shakes.
void Workshop_TakeOff(CInstance* self, CInstance* other);
// On the ground (`landing`): `landing_count` counts her steps and holds her on the ground line;
// its 60th step starts the long animation (pose 830).
void Workshop_Ground(CInstance* self, double groundY);
// Her boarding after her meeting's message: once the message has ended (`back_ivent`), its
// 30th step (`back_ivent_count`, the step the end was seen counted) removes her object, asks
// for the boarding pose 840 and the music's fade-out, and runs her clock on from 1000.
void Workshop_Boarding(CInstance* self, CInstance* other, const char* message);
// Her meeting's start in her final pose (832) while her object is not in the room: her object
// at (`dx`, 16) from her, in front of her and facing by `facing`, the message and the event
// track "ivent03".
void Workshop_MeetingStart(CInstance* self, CInstance* other, double dx, double facing, const char* message);

// The shop ticket of her meeting, once (`item_on`): while the message shows a line that begins
// with one of `lines` (the ticket line in each language), a `QVitem_0_89` is made at depth 0,
// 32 pixels right of her object.
void Workshop_Ticket(CInstance* self, CInstance* other, std::span<const char* const> lines,
                     const char* message);

// The blend of her craft between the stage's background and its foreground: `back_pan` moves
// 0.025 a step towards 1 (background) while `back_mode` is set, else towards 0. Past the middle
// towards the background she is put on depth 661 and stops shaking; on the foreground side on
// `frontDepth`, and she shakes while her clock is below `shakesUntil`.
void Workshop_Blend(CInstance* self, int frontDepth, double shakesUntil);
// The blended craft's draw, as the stage objects' draw (out of the widened view nothing, the
// time-stop shader while time is stopped): greyer and smaller the further into the background,
// her colour's channels the whole part of 255 - 128 `back_pan`, her scales times 1 - 0.2
// `back_pan`, at full alpha.
void Workshop_DrawBlended(CInstance* self, CInstance* other);

// The cues of the flight her craft flies in her meeting scenes, by her clock (`move_count`):
// the arrival (pushed left at 5 pixels a step, driving left and `arrivalDrive`, with its hum),
// the drive's end, the turn back right (mirrored, with its quiet sound), the sink, the drift
// up, the drop to the ground, and on her way out the departure right (the hum again) and the
// last turn up and left (which also lets the camera go when `turnAwayFreesCamera`).
struct WorkshopFlightCues
{
    int arrive, level, turn, sink, drift, fall, depart, turnAway;
    GameVariable arrivalDrive;
    bool turnAwayFreesCamera;
};
void Workshop_FlightCues(CInstance* self, CInstance* other, const WorkshopFlightCues& cues);

// The rest of a meeting scene's step after her clock's cues, in order: her flight, the drop to
// and the stay on the ground line, the frame sounds, the take-off, the smoke, the boarding
// after the message, the shop ticket, the animation and the meeting's start beside her object
// `propDx` to her right, facing left.
struct WorkshopMeeting
{
    const WorkshopFlight& flight;
    double groundY;
    std::span<const WorkshopRowSound> sounds;
    const char* message;
    std::span<const char* const> ticketLines;
    double propDx;
};
void Workshop_MeetingStep(CInstance* self, CInstance* other, const WorkshopMeeting& meeting);

// The end of a scene of her craft: the player's buttons and the view handed back (`ignore_A`
// and `scroll_mode` 0), the craft gone and `track` asked for.
void Workshop_EndScene(CInstance* self, CInstance* other, const char* track);

// The animation driver over her tables (cnc_animation at the slow-motion rate).
void Workshop_Animate(CInstance* self, CInstance* other);

// The stage objects' draw, hers and her props': nothing while the box grown by 128 pixels on
// every side lies wholly outside the view; otherwise the own sprite, frame, place, scales and
// angle in white at full alpha, through the time-stop shader while the time stop is on.
void Workshop_Draw(CInstance* self, CInstance* other);
