// The workshop character's shared parts: start values, gate, flight, shake, ground smoke,
// frame sounds, meeting pieces and shop ticket, the craft's blend, animation and draw.
#include "game/shapes/WorkshopCharacter.h"

#include <cmath>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StageObjectDraw.h"

namespace
{
// Rows are constants except `collision_Tiles`, which Game_StartCollisionMap computes when the
// table is applied. The table leaves out `move_down`, `fall`, `landing` and `sound_on`;
// Workshop_StartMeeting sets those after it, and the shared flight reads the first and the third
// only when its options ask for them.
constexpr GameStartValue WORKSHOP_START_VALUES[] = {
    {VAR_move, 0},
    {VAR_move_count, 0},
    {VAR_move_left, 0},
    {VAR_move_right, 0},
    {VAR_move_up, 0},
    {VAR_x_velo, 0},
    {VAR_y_velo, 0},
    {VAR_up_velo, 0},
    {VAR_tesvi_shake, 0},
    {VAR_shake_count, 0},
    {VAR_air_smoke, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_sprite_anim, WORKSHOP_POSE_LANDED},
    {VAR_anim, WORKSHOP_POSE_LANDED},
    {VAR_temp_anim, WORKSHOP_POSE_LANDED},
    {VAR_animbool, 0},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};

// How far outside the view her step still runs.
constexpr int GATE_HMARGIN = 320;
constexpr int GATE_VMARGIN = 180;

// The drives' rates and the right drive's limit (pixels a step).
constexpr double SIDE_RATE = 0.05;
constexpr double RIGHT_LIMIT = 4;
constexpr double UP_RATE = 0.02;
constexpr double DOWN_RATE = 0.05;
constexpr double VERTICAL_BRAKE = 0.02;
constexpr double LIFT = 0.2;
constexpr double DRIFT = 1;

// One shake every fifth step.
constexpr int SHAKE_EVERY = 4;
constexpr int SHAKE_STRENGTH = 1;

// The ground search: samples from 48 pixels below her, 16 apart, seven of them; the surface
// climbs 4 pixels at a time, five tries; the puffs sit 6 pixels above it, 5 to each side.
constexpr int GROUND_FIRST = 48;
constexpr int GROUND_SPACING = 16;
constexpr int GROUND_SAMPLES = 7;
constexpr int SURFACE_STEP = 4;
constexpr int SURFACE_TRIES = 5;
constexpr int PUFF_ABOVE = 6;
constexpr int PUFF_SIDE = 5;
constexpr int PUFF_DEPTH = 330;
constexpr double PUFF_SCALE = 0.5;
// The smoke is blown only right of this x, every sixth step.
constexpr double SMOKE_FROM_X = 400;
constexpr int SMOKE_EVERY = 5;

// The meeting: the take-off frame, the long animation's start after landing, the boarding
// after the message, and her object beside her.
constexpr int TAKE_OFF_FRAME = 4;
constexpr int WORK_AFTER_LANDING = 60;
constexpr int BOARD_AFTER = 30;
constexpr int BOARDING_CLOCK = 1000;
constexpr double PROP_BELOW = 16;
constexpr int PROP_IN_FRONT = 10;

// The shop ticket, right of her object.
constexpr double TICKET_RIGHT = 32;

// The blend between background and foreground, and how it greys and shrinks her.
constexpr double PAN_RATE = 0.025;
constexpr double PAN_FRONT_BELOW = 0.5;
constexpr int BACK_DEPTH = 661;
constexpr double BACK_DARKEN = 128;
constexpr double BACK_SHRINK = 0.2;

// The drop and its landing.
constexpr double FALL_SPEED = 10;
constexpr int LANDING_SHAKE = 5;
constexpr int LANDING_SOUNDS[] = {16, 60};

// The table as a 2-D array variable: an empty array, then the rows cell by cell.
template <class Row, class Cells>
void SetTable(CInstance* self, CInstance* other, GameVariable var, std::span<const Row> rows, Cells cells)
{
    // Starting from a fresh array means no cells of an earlier table survive, and empty `rows`
    // still leave the variable holding an array.
    Game_Var(self, var) = Game_Array(self, other);
    int32_t row = 0;
    for (const Row& r : rows)
    {
        int32_t column = 0;
        for (int cell : cells(r))
            Game_SetElement(Game_Var(self, var), Game_Index(row, column++), cell);
        ++row;
    }
}

// TestCollision reads the map in `collision_Tiles`, so Workshop_Start must have run on this
// instance before the ground search uses this.
bool Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}
} // namespace

void Workshop_Start(CInstance* self, CInstance* other, const WorkshopTables& tables)
{
    Game_SetStartValues(self, other, WORKSHOP_START_VALUES);
    // The order inside the returned array fixes the column numbers the animation script reads: the
    // loop {4, 7, 10} becomes cells [0, 0] = 4, [0, 1] = 7 and [0, 2] = 10.
    SetTable(self, other, VAR_animloop, tables.loops,
             [](const WorkshopLoop& loop) {
                 return std::array{loop.sprite, loop.loopFrame, loop.speed};
             });
    // Column 0 is the finished pose and column 1 its successor, so the first meeting chain is
    // stored as [0, 0] = 826 and [0, 1] = 827.
    SetTable(self, other, VAR_animchan, tables.chains,
             [](const WorkshopChain& chain) {
                 return std::array{chain.from, chain.to};
             });
}

bool Workshop_Gate(CInstance* self, CInstance* other, bool timeStopHolds)
{
    // The tests that end the step come before slow_motion, so a step that is refused leaves
    // without that script having run.
    if (Game_Script(psl_Script_frameout, self, other, GATE_HMARGIN, GATE_VMARGIN)) return false;
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    if (timeStopHolds && Game_Script(psl_Script_theworld, self, other)) return false;
    Game_Script(psl_Script_slow_motion, self, other);
    return true;
}

void Workshop_Fly(CInstance* self, CInstance* other, const WorkshopFlight& flight)
{
    GameValue& xVelo = Game_Var(self, VAR_x_velo);
    const bool left = Game_Var(self, VAR_move_left).Bool();
    const bool right = Game_Var(self, VAR_move_right).Bool();
    // The limit is tested before the change, so it stops further acceleration but does not pull
    // back a velocity already beyond it: with a left limit of -4, an `x_velo` of -5 stays at -5
    // while the left drive is on. With both drives set and the velocity between the limits, the
    // two changes cancel.
    if (left && xVelo > flight.leftLimit) xVelo -= SIDE_RATE;
    if (right && xVelo < RIGHT_LIMIT) xVelo += SIDE_RATE;
    // Braking needs both horizontal drives off. A drive that has reached its limit therefore still
    // holds the speed, and a scene must clear the drive to let her slow down.
    if (flight.brakes && !left && !right)
    {
        if (xVelo > 0) xVelo -= SIDE_RATE;
        if (xVelo < 0) xVelo += SIDE_RATE;
    }

    GameValue& yVelo = Game_Var(self, VAR_y_velo);
    const bool up = Game_Var(self, VAR_move_up).Bool();
    if (up && yVelo > flight.upLimit) yVelo -= UP_RATE;
    if (flight.brakes)
    {
        // `move_down` is read inside the braking branch because the shared start values do not set
        // it; a scene whose flight brakes has to give it a value first, as Workshop_StartMeeting
        // does.
        const bool down = Game_Var(self, VAR_move_down).Bool();
        if (down && yVelo < flight.downLimit) yVelo += DOWN_RATE;
        if (!up && !down)
        {
            if (yVelo < 0) yVelo += VERTICAL_BRAKE;
            if (yVelo > 0) yVelo -= VERTICAL_BRAKE;
        }
    }

    // This switches the lift on and nothing in this function switches it off, so leaving the
    // flying pose keeps her rising until a landing or a flight cue clears `up_velo`.
    if (flight.poseLifts && Game_Var(self, VAR_sprite_anim) == WORKSHOP_POSE_FLYING)
        Game_Var(self, VAR_up_velo) = 1;
    if (Game_Var(self, VAR_up_velo)) Game_SetBuiltin(self, BV_y, Game_Y(self) - LIFT);
    if (flight.drifts && Game_Var(self, VAR_right_velo)) Game_SetBuiltin(self, BV_x, Game_X(self) + DRIFT);

    // Landing blocks the motion but not the drives above, so `x_velo` and `y_velo` go on changing
    // while she stands and take effect once `landing` is cleared. The lift is outside this test
    // too; in the meeting scenes Workshop_Ground puts her back on the line afterwards.
    if (!(flight.landingStops && Game_Var(self, VAR_landing)))
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_x_velo));
        Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_y_velo));
    }
    // The shake is part of the flight step, so a scene that calls Workshop_Fly must not also call
    // Workshop_Shake, or `shake_count` would advance twice a step.
    Workshop_Shake(self, other);
}

void Workshop_Shake(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_shake_count);
    // With the shake off the count is kept, not cleared, so a later shake carries on from where it
    // stopped.
    if (Game_Var(self, VAR_tesvi_shake)) count += 1;
    if (count > SHAKE_EVERY)
    {
        count = 0;
        Game_Script(psl_Script_window_shake, self, other, SHAKE_STRENGTH);
    }
}

bool Workshop_GroundSmoke(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self);
    const GameValue below = Game_Y(self) + GROUND_FIRST;
    for (int i = 0; i < GROUND_SAMPLES; ++i)
    {
        const GameValue ground = below + GROUND_SPACING * i;
        // The first solid sample decides; deeper ones are not looked at. With her y at 200 the
        // samples are 248, 264, 280 and so on to 344.
        if (!Solid(self, other, x, ground)) continue;
        // The pass with j = 0 tests the solid sample itself again, so the real climb is 4, 8, 12
        // and 16 pixels. If 264 is solid and 256 is the first clear point, the puffs are made at y
        // 250.
        for (int j = 0; j < SURFACE_TRIES; ++j)
        {
            const GameValue surface = ground - SURFACE_STEP * j;
            if (Solid(self, other, x, surface)) continue;
            const GameValue puffY = surface - PUFF_ABOVE;
            const int32_t right = Game_Make(self, other, x + PUFF_SIDE, puffY, PUFF_DEPTH, OBJ_tracing_smoke);
            Game_SetVarOn(right, VAR_set_dir, 0);
            const int32_t left = Game_Make(self, other, x - PUFF_SIDE, puffY, PUFF_DEPTH, OBJ_tracing_smoke);
            Game_SetVarOn(left, VAR_set_dir, 1);
            for (int32_t puff : {right, left})
            {
                Game_SetBuiltinOn(puff, BV_image_xscale, PUFF_SCALE);
                Game_SetBuiltinOn(puff, BV_image_yscale, PUFF_SCALE);
            }
            return true;
        }
        // A climb of 16 pixels reaches the sample before, which was already found clear, so this
        // exit is for the first sample: solid at 48 pixels below her and still solid at 32.
        return false;
    }
    return false;
}

void Workshop_BlowSmoke(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_tesvi_shake)) return;
    GameValue& count = Game_Var(self, VAR_air_smoke);
    count += 1;
    // Left of the line the count keeps growing without a limit, so the first shaking step past x
    // 400 blows smoke at once if more than five steps have been counted.
    if (Game_X(self) > SMOKE_FROM_X && count > SMOKE_EVERY)
    {
        // The result is ignored: the count restarts even when no ground was found, and the next
        // search waits another six steps.
        Workshop_GroundSmoke(self, other);
        Game_Var(self, VAR_air_smoke) = 0;
    }
}

void Workshop_Fall(CInstance* self, CInstance* other, double groundY, bool stopsClock)
{
    if (!Game_Var(self, VAR_fall)) return;
    if (Game_Y(self) < groundY) Game_SetBuiltin(self, BV_y, Game_Y(self) + FALL_SPEED);
    // The height is read again after the move, so the step that crosses the line also lands her.
    // With the line at 300 and her y at 285, one step gives 295, the next 305, and she is set back
    // to 300. If she starts on or below the line she lands without falling.
    if (Game_Y(self) < groundY) return;
    Game_SetBuiltin(self, BV_y, groundY);
    if (stopsClock) Game_Var(self, VAR_move) = 0;
    Game_Var(self, VAR_up_velo) = 0;
    // The pose must change in the same step as the lift is cleared: if she stayed in the flying
    // pose, the next Workshop_Fly with `poseLifts` would switch the lift on again.
    Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_LANDING;
    Game_Script(psl_Script_window_shake, self, other, LANDING_SHAKE);
    for (int sound : LANDING_SOUNDS)
        Game_Sound(self, other, sound);
    // Clearing `fall` makes the landing happen once; left set, the shake and both sounds would
    // repeat on each later step.
    Game_Var(self, VAR_fall) = 0;
    Game_Var(self, VAR_landing) = 1;
    Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_round, Game_X(self)));
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
}

void Workshop_FrameSounds(CInstance* self, CInstance* other, int pose,
                          std::span<const WorkshopFrameSound> sounds)
{
    if (Game_Var(self, VAR_sprite_anim) != pose) return;
    const GameValue frame = Game_Call(self, other, FN_round, Game_Builtin(self, BV_image_index));
    for (const WorkshopFrameSound& row : sounds)
    {
        // One latch serves the whole list, so after one row has sounded no other row can until
        // some row's clear frame comes. Rows run in order, so a clear frame can open the latch for
        // a later row in the same step.
        if (frame == row.frame && !Game_Var(self, VAR_sound_on))
        {
            Game_Var(self, VAR_sound_on) = 1;
            Game_Sound(self, other, row.sound);
        }
        if (frame == row.clearFrame) Game_Var(self, VAR_sound_on) = 0;
    }
}

void Workshop_StartRowLatches(CInstance* self, CInstance* other, size_t rows)
{
    GameValue latches = Game_Array(self, other);
    for (size_t row = 0; row < rows; ++row)
        Game_SetElement(latches, static_cast<int32_t>(row), 0);
    // Here `sound_on` becomes an array, while Workshop_FrameSounds treats it as a single flag, so
    // one object can use just one of the two sound functions.
    Game_Var(self, VAR_sound_on) = latches;
}

void Workshop_StartMeeting(CInstance* self, CInstance* other, const WorkshopTables& tables, size_t rows)
{
    Workshop_Start(self, other, tables);
    // This has to follow Workshop_Start, whose table sets `move` to 0; the other order would leave
    // the scene clock standing.
    Game_Var(self, VAR_move) = 1;
    Game_Var(self, VAR_move_down) = 0;
    Game_Var(self, VAR_fall) = 0;
    Game_Var(self, VAR_landing) = 0;
    Game_Var(self, VAR_landing_count) = 0;
    // `rows` must cover the sound table later given to Workshop_RowSounds, because a row's index
    // there is also its latch's index.
    Workshop_StartRowLatches(self, other, rows);
    Game_Var(self, VAR_back_ivent) = 0;
    Game_Var(self, VAR_back_ivent_count) = 0;
}

void Workshop_RowSounds(CInstance* self, CInstance* other, std::span<const WorkshopRowSound> rows,
                        void (*played)(CInstance* self, CInstance* other, const WorkshopRowSound& row))
{
    // Pose and frame are taken once before the loop, so a `played` callback that changes the pose
    // does not alter which later rows match in this step.
    const GameValue pose = Game_Var(self, VAR_sprite_anim);
    const GameValue frame = Game_Call(self, other, FN_round, Game_Builtin(self, BV_image_index));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const WorkshopRowSound& row = rows[i];
        if (pose != row.pose) continue;
        const auto index = static_cast<int32_t>(i);
        if (frame == row.frame && !Game_Element(Game_Var(self, VAR_sound_on), index))
        {
            Game_SetElement(Game_Var(self, VAR_sound_on), index, 1);
            Game_Sound(self, other, row.sound);
            if (played) played(self, other, row);
        }
        // The latch opens on exactly the next rounded frame: a row on frame 4 sounds at 4, stays
        // shut while 4 lasts, and is cleared at 5.
        if (frame == row.frame + 1) Game_SetElement(Game_Var(self, VAR_sound_on), index, 0);
    }
}

void Workshop_TakeOff(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_sprite_anim) != WORKSHOP_POSE_TAKE_OFF) return;
    if (Game_Call(self, other, FN_round, Game_Builtin(self, BV_image_index)) != TAKE_OFF_FRAME) return;
    // Clearing `landing` does two things: Workshop_Fly applies the velocities again, and
    // Workshop_Ground stops setting her y to the ground line.
    Game_Var(self, VAR_landing) = 0;
    Game_Var(self, VAR_tesvi_shake) = 1;
}

void Workshop_Ground(CInstance* self, double groundY)
{
    if (!Game_Var(self, VAR_landing)) return;
    GameValue& count = Game_Var(self, VAR_landing_count);
    count += 1;
    Game_SetBuiltin(self, BV_y, groundY);
    // The equality asks for the pose a single time as the count passes 60. A test for 60 or more
    // would force pose 830 back on later steps and keep the chain from reaching 831 and 832.
    if (count == WORK_AFTER_LANDING) Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_WORK;
}

void Workshop_Boarding(CInstance* self, CInstance* other, const char* message)
{
    // `back_ivent` remembers that the end was seen, so the count continues even if the script does
    // not report it again.
    if (Game_Script(psl_Script_message_end, self, other, message)) Game_Var(self, VAR_back_ivent) = 1;
    if (!Game_Var(self, VAR_back_ivent)) return;
    GameValue& count = Game_Var(self, VAR_back_ivent_count);
    count += 1;
    if (count != BOARD_AFTER) return;
    Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_tesvi_ob));
    // Leaving the final pose in the step that removes her object matters: Workshop_MeetingStart
    // runs later in the same step and would otherwise find pose 832 without the object and begin
    // the meeting again.
    Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_BOARD;
    Game_Global(VAR_music_play) = "1";
    Game_Var(self, VAR_move) = 1;
    // The landing stopped the clock; the jump to 1000 separates the way out from the arrival, and
    // cue times between the stop and 1000 are passed over.
    Game_Var(self, VAR_move_count) = BOARDING_CLOCK;
}

void Workshop_MeetingStart(CInstance* self, CInstance* other, double dx, double facing, const char* message)
{
    // The object's presence is the guard against a second start, so the message and the track are
    // requested once while it stays in the room.
    if (Game_Var(self, VAR_sprite_anim) != WORKSHOP_POSE_FINAL || Game_Exists(self, other, OBJ_tesvi_ob))
        return;
    const int32_t prop = Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + PROP_BELOW,
                                   Game_Builtin(self, BV_depth) - PROP_IN_FRONT, OBJ_tesvi_ob);
    Game_SetBuiltinOn(prop, BV_image_xscale, facing);
    Game_Script(psl_Script_message_create, self, other, message);
    Game_Global(VAR_music_play) = "ivent03";
}

void Workshop_Ticket(CInstance* self, CInstance* other, std::span<const char* const> lines,
                     const char* message)
{
    if (Game_Var(self, VAR_item_on)) return;
    for (const char* line : lines)
    {
        if (!(Game_Script(psl_Script_dial_find, self, other, line, message) > 0.5)) continue;
        const int32_t prop = Game_Object(OBJ_tesvi_ob);
        Game_Make(self, other, Game_BuiltinOf(prop, BV_x) + TICKET_RIGHT, Game_BuiltinOf(prop, BV_y), 0,
                  OBJ_QVitem_0_89);
        Game_Var(self, VAR_item_on) = 1;
        // Leaving at the first match keeps a message that fits several of the lines from making
        // several tickets.
        return;
    }
}

void Workshop_Blend(CInstance* self, int frontDepth, double shakesUntil)
{
    GameValue& pan = Game_Var(self, VAR_back_pan);
    if (Game_Var(self, VAR_back_mode))
    {
        // A full change takes about 40 steps (1 / 0.025), and the switch of depth falls about
        // halfway, after some 20.
        if (pan < 1) pan += PAN_RATE;
    }
    else if (pan > 0)
        pan -= PAN_RATE;
    if (Game_Var(self, VAR_back_pan) < PAN_FRONT_BELOW)
    {
        Game_SetBuiltin(self, BV_depth, frontDepth);
        // The foreground side only switches the shake on. Once the clock reaches `shakesUntil` the
        // flag is left as it stands, so another part of the scene has to clear it.
        if (Game_Var(self, VAR_move_count) < shakesUntil) Game_Var(self, VAR_tesvi_shake) = 1;
    }
    else
    {
        Game_SetBuiltin(self, BV_depth, BACK_DEPTH);
        Game_Var(self, VAR_tesvi_shake) = 0;
    }
}

void Workshop_DrawBlended(CInstance* self, CInstance* other)
{
    Game_StageObjectDraw(self, other,
                         [&]
                         {
                             const double pan = Game_Var(self, VAR_back_pan).Real();
                             // At `back_pan` 0.5 the channels are 255 - 64 = 191 and the scale is
                             // 0.9; at 1 they are 127 and 0.8. The scale multiplies her own
                             // scales, so a mirrored -1 stays mirrored.
                             const double grey = std::trunc(255 - BACK_DARKEN * pan);
                             const GameValue colour =
                                 Game_Call(self, other, FN_make_colour_rgb, grey, grey, grey);
                             const double scale = 1 - BACK_SHRINK * pan;
                             Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                                       Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self),
                                       Game_Builtin(self, BV_image_xscale) * scale,
                                       Game_Builtin(self, BV_image_yscale) * scale,
                                       Game_Builtin(self, BV_image_angle), colour, 1);
                         });
}

void Workshop_Animate(CInstance* self, CInstance* other)
{
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

void Workshop_Draw(CInstance* self, CInstance* other)
{
    Game_StageObjectDrawSelf(self, other);
}

void Workshop_FlightCues(CInstance* self, CInstance* other, const WorkshopFlightCues& cues)
{
    constexpr double ARRIVAL_PUSH = -5;
    constexpr int HUM_SOUND = 41;
    constexpr int TURN_SOUND = 47;
    constexpr int QUIET_PRIORITY = 0;
    // Cues match on equality and are tested independently, so cues sharing a time run together in
    // the order written. The fall cue stops the clock on its own time; the caller must therefore
    // skip this function while `move` is 0, or that cue would set `fall` again on each step.
    const GameValue clock = Game_Var(self, VAR_move_count);
    if (clock == cues.arrive)
    {
        // With the craft's left limit of -4 this push is already past what the left drive reaches.
        // The drive adds nothing, but being set it keeps the brakes off, so she holds 5 pixels a
        // step until the turn.
        Game_Var(self, VAR_x_velo) = ARRIVAL_PUSH;
        Game_Var(self, VAR_move_left) = 1;
        Game_Var(self, cues.arrivalDrive) = 1;
        Game_Sound(self, other, HUM_SOUND);
    }
    if (clock == cues.level) Game_Var(self, cues.arrivalDrive) = 0;
    if (clock == cues.turn)
    {
        // From -5 the right drive needs about 100 steps to bring her to a stop and about 80 more
        // to reach 4, so she slides on to the left for a while after turning.
        Game_Var(self, VAR_move_right) = 1;
        Game_Var(self, VAR_move_left) = 0;
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
        Game_Call(self, other, FN_audio_play_sound, TURN_SOUND, QUIET_PRIORITY, false);
    }
    if (clock == cues.sink) Game_Var(self, VAR_move_down) = 1;
    if (clock == cues.drift)
    {
        // With the right and downward drives cleared, the brakes can wear down the speed left from
        // the sink while the lift raises her.
        Game_Var(self, VAR_move_right) = 0;
        Game_Var(self, VAR_move_down) = 0;
        Game_Var(self, VAR_up_velo) = 1;
    }
    if (clock == cues.fall)
    {
        // If the flying pose is still wanted, Workshop_Fly with `poseLifts` sets the lift again in
        // the same step, and the drop is then 9.8 pixels a step, apart from her velocities.
        Game_Var(self, VAR_up_velo) = 0;
        Game_Var(self, VAR_fall) = 1;
        Game_Var(self, VAR_tesvi_shake) = 0;
        Game_Var(self, VAR_move) = 0;
    }
    if (clock == cues.depart)
    {
        // While `landing` is still set this builds up `x_velo` without moving her; she leaves when
        // Workshop_TakeOff clears it.
        Game_Var(self, VAR_move_right) = 1;
        Game_Sound(self, other, HUM_SOUND);
    }
    if (clock == cues.turnAway)
    {
        Game_Var(self, VAR_move_right) = 0;
        Game_Var(self, VAR_move_left) = 1;
        Game_Var(self, VAR_move_up) = 1;
        if (cues.turnAwayFreesCamera) Game_Var(self, VAR_camera_vs) = 0;
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
    }
}

void Workshop_MeetingStep(CInstance* self, CInstance* other, const WorkshopMeeting& meeting)
{
    // The order carries state within one step: the drop corrects the height the flight gave, the
    // ground count includes the landing step itself, and the take-off sets the shake before the
    // smoke reads it. The sounds are tested on the frame shown before the animation script runs.
    Workshop_Fly(self, other, meeting.flight);
    Workshop_Fall(self, other, meeting.groundY, true);
    Workshop_Ground(self, meeting.groundY);
    Workshop_RowSounds(self, other, meeting.sounds);
    Workshop_TakeOff(self, other);
    Workshop_BlowSmoke(self, other);
    Workshop_Boarding(self, other, meeting.message);
    Workshop_Ticket(self, other, meeting.ticketLines, meeting.message);
    Workshop_Animate(self, other);
    Workshop_MeetingStart(self, other, meeting.propDx, -1, meeting.message);
}

void Workshop_EndScene(CInstance* self, CInstance* other, const char* track)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 0);
    // Without an argument the call destroys the calling instance, so it comes after the
    // controllers are released, and what follows writes only a global.
    Game_Call(self, other, FN_instance_destroy);
    Game_Global(VAR_music_play) = track;
}
