// Stage 05's closing scene (see Stage05Closing.h). It is a chain of phases, each opened by a
// flag or clock of the controller's: the arrival, the talk, the quake, the departures with the
// first pillars, the boarding, and the flight with the second pillars, particles and stones
// that ends in the white-out.
#include "game/objects/stage/Stage05Closing.h"

#include "game/shapes/HudViewCorner.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"
#include "game/shapes/Travel.h"

namespace
{
// The arrival: the flying actor at step 10, the robot at 450, the other actor at 550 (64
// pixels past the view's right edge).
constexpr int CLOSING_FLYER_AT = 10;
constexpr double CLOSING_FLYER_X = 6150;
constexpr double CLOSING_FLYER_Y = 316;
constexpr double CLOSING_FLYER_DEPTH = 420;
constexpr int CLOSING_ROBOT_AT = 450;
constexpr double CLOSING_ROBOT_X = 5477;
constexpr double CLOSING_ROBOT_Y = 496;
constexpr double CLOSING_ROBOT_DEPTH = 410;
constexpr int CLOSING_VISITOR_AT = 550;
constexpr double CLOSING_VISITOR_DX = 704;
constexpr double CLOSING_VISITOR_DY = 180;
constexpr double CLOSING_VISITOR_DEPTH = 400;
// The player's poses: standing, braced, and looking up at the flying actor.
constexpr int CLOSING_POSE_STAND = 4;
constexpr int CLOSING_POSE_BRACED = 67;
constexpr int CLOSING_POSE_LOOK = 68;
constexpr int CLOSING_TALK_SPRITE = 540;
// The quake: its rumble from step 30, a shake every fourth step after it, the next dialogue at 120.
constexpr int CLOSING_RUMBLE = 172;
constexpr int CLOSING_RUMBLE_AT = 30;
constexpr int CLOSING_TALK_AT = 120;
constexpr int CLOSING_SHAKE_PACE = -3;
constexpr int CLOSING_SHAKE = 2;
// The departures by their clock, and their sound.
constexpr int CLOSING_LEAVE_SOUND = 44;
constexpr int CLOSING_VISITOR_LEAVES = 10;
constexpr int CLOSING_SHOPKEEPER_LEAVES = 60;
constexpr int CLOSING_BOSS_LEAVES = 100;
constexpr int CLOSING_ACTOR_LEAVES = 120;
constexpr int CLOSING_LAST_TALK = 160;
// The pillars: the first ones while their clock is below 300, one every 31 steps; the second
// ones every 30 steps once aboard; both at y 0, spreading out from the view's centre.
constexpr int CLOSING_FIRST_PILLARS_UNTIL = 300;
constexpr int CLOSING_FIRST_PILLAR_PACE = -30;
constexpr double CLOSING_FIRST_PILLAR_DEPTH = 730;
constexpr double CLOSING_SECOND_PILLAR_DEPTH = 570;
constexpr int CLOSING_SECOND_PILLAR_EVERY = 30;
constexpr double CLOSING_PILLAR_SPREAD = 40;
constexpr double CLOSING_PILLAR_JITTER = 32;
constexpr double CLOSING_FIRST_JITTER_RATE = 1333;
constexpr double CLOSING_SECOND_JITTER_RATE = 1666;
constexpr double CLOSING_PILLAR_RANDOM = 180;
// Boarding: within 32 pixels of the flying actor; aboard between its x + 25 and x + 33.
constexpr double CLOSING_BOARD_REACH = 32;
constexpr double CLOSING_SEAT_DX = 29;
constexpr double CLOSING_SEAT_HALF = 4;
constexpr int CLOSING_FLYER_AWAY_SPRITE = 858;
constexpr int CLOSING_FLYER_MOVE_COUNT = 1000;
// After boarding: the second pillars from step 240, stones from 300 (every 9 steps) at y 676,
// particles from 420 (every 3 steps) from the view's bottom edge.
constexpr int CLOSING_SECOND_PILLARS_FROM = 240;
constexpr int CLOSING_STONES_FROM = 300;
constexpr int CLOSING_STONE_PACE = -8;
constexpr double CLOSING_STONE_Y = 676;
constexpr double CLOSING_STONE_DEPTH = 110;
constexpr int CLOSING_PARTICLES_FROM = 420;
constexpr int CLOSING_PARTICLE_STEP = 3;
constexpr double CLOSING_PARTICLE_DEPTH = 560;
constexpr double CLOSING_PARTICLE_FRAMES = 4.9;
// The white-out: the rumble fades from 400, the room changes at 500.
constexpr int CLOSING_FADE_FROM = 400;
constexpr int CLOSING_WHITE_DONE = 500;
constexpr double CLOSING_FADE_RATE = 0.01;
constexpr int CLOSING_NEXT_ROOM = 13;
constexpr double CLOSING_VIEW_W = 640;
constexpr double CLOSING_VIEW_H = 360;
constexpr double CLOSING_VIEW_HALF_W = 320;

GameValue ClosingRandomX(CInstance* self, CInstance* other)
{
    return Game_HudViewX() + Game_Call(self, other, FN_random_range, 0, CLOSING_VIEW_W);
}
bool ClosingPose(std::initializer_list<int> poses)
{
    const GameValue pose = StoryScene_Read(OBJ_player_vision, VAR_sprite_anim);
    for (int p : poses)
        if (pose == GameValue(p)) return true;
    return false;
}
void ClosingPress(GameVariable button)
{
    StoryScene_Set(OBJ_input_task, button, 1);
}
bool ClosingTimeStopped()
{
    return Game_VarOf(Game_Object(OBJ_player), VAR_pause).Bool();
}

// The arrival of the actors, the view on the flying actor and the player turned toward it.
void ClosingArrival(CInstance* self, CInstance* other)
{
    const GameValue& clock = Game_Var(self, VAR_ivent_bool03b);
    if (clock == GameValue(CLOSING_FLYER_AT))
        Game_Make(self, other, CLOSING_FLYER_X, CLOSING_FLYER_Y, CLOSING_FLYER_DEPTH,
                  OBJ_tesvi_stage05_ivent_ostel);
    if (Game_Exists(self, other, OBJ_tesvi_stage05_ivent_ostel))
    {
        const GameValue flyerX = Game_BuiltinOf(Game_Object(OBJ_tesvi_stage05_ivent_ostel), BV_x);
        if (flyerX < Player_X())
        {
            StoryScene_Set(OBJ_scroll, VAR_v_scrollx, (Player_X() + flyerX) / 2);
            if (Game_VarOf(Game_Object(OBJ_player), VAR_player_dir) == GameValue(1) &&
                StoryScene_Is(self, VAR_ivent_bool03g, 0))
            {
                StoryScene_Set(OBJ_player, VAR_fighting_pose, 0);
                StoryScene_Set(OBJ_player, VAR_fighting_true, 0);
                StoryScene_Set(OBJ_player_vision, VAR_sprite_anim, CLOSING_POSE_STAND);
                ClosingPress(VAR_v_button_left);
            }
        }
    }
    if (Game_Var(self, VAR_ivent_bool03b) == GameValue(CLOSING_ROBOT_AT))
    {
        const int32_t robot = Game_Make(self, other, CLOSING_ROBOT_X, CLOSING_ROBOT_Y, CLOSING_ROBOT_DEPTH,
                                        OBJ_tesvi_stage05_ivent_robo);
        Game_SetVarOn(robot, VAR_back_pattern, 1);
    }
    if (Game_Var(self, VAR_ivent_bool03b) == GameValue(CLOSING_VISITOR_AT))
        Game_Make(self, other, Game_HudViewX() + CLOSING_VISITOR_DX, Game_HudViewY() + CLOSING_VISITOR_DY,
                  CLOSING_VISITOR_DEPTH, OBJ_drusk_stage05_ivent);
}

// The talk that leads to the quake.
void ClosingTalk(CInstance* self, CInstance* other)
{
    if (StoryScene_Ended(self, other, "#s67"))
        Game_SetBuiltinOn(Game_Object(OBJ_ostel_stage05_ivent), BV_sprite_index, CLOSING_TALK_SPRITE);
    if (StoryScene_Is(self, VAR_ivent_bool03c, 0) && Game_Exists(self, other, OBJ_ostel_stage05_ivent) &&
        StoryScene_Read(OBJ_ostel_stage05_ivent, VAR_anim_stop0).Bool())
    {
        Game_Var(self, VAR_ivent_bool03c) = 1;
        StoryScene_Message(self, other, "#s68");
    }
    if (StoryScene_Ended(self, other, "#s68")) Game_Var(self, VAR_ivent_bool03d) = 1;
}

// The quake: the rumble (which follows the time stop), the shakes and the next dialogue.
void ClosingQuake(CInstance* self, CInstance* other)
{
    if (!StoryScene_Is(self, VAR_ivent_bool03d, 1)) return;
    Game_Var(self, VAR_ivent_bool03e) += 1;
    const GameValue clock = Game_Var(self, VAR_ivent_bool03e);
    if (clock == GameValue(CLOSING_RUMBLE_AT))
    {
        StoryScene_Music("3");
        Game_Call(self, other, FN_audio_play_sound, CLOSING_RUMBLE, GAME_SOUND_PRIORITY, true);
        Game_Call(self, other, FN_audio_sound_gain, CLOSING_RUMBLE, 1, 20);
        StoryScene_Set(OBJ_player, VAR_fighting_pose, 1);
        StoryScene_Set(OBJ_player_vision, VAR_sprite_anim, CLOSING_POSE_BRACED);
    }
    if (clock > GameValue(CLOSING_RUMBLE_AT))
    {
        Game_Var(self, VAR_ivent_bool03f) += 1;
        if (Game_Var(self, VAR_ivent_bool03f) >= GameValue(1))
        {
            Game_Var(self, VAR_ivent_bool03f) = CLOSING_SHAKE_PACE;
            if (!ClosingTimeStopped()) Game_Script(psl_Script_window_shake, self, other, CLOSING_SHAKE);
        }
        if (ClosingTimeStopped())
        {
            if (Game_Call(self, other, FN_audio_is_playing, CLOSING_RUMBLE).Bool())
                Game_Call(self, other, FN_audio_pause_sound, CLOSING_RUMBLE);
        }
        else if (Game_Call(self, other, FN_audio_is_paused, CLOSING_RUMBLE).Bool())
            Game_Call(self, other, FN_audio_resume_sound, CLOSING_RUMBLE);
    }
    if (clock == GameValue(CLOSING_TALK_AT))
    {
        StoryScene_Music("ivent06");
        StoryScene_Message(self, other, "#s69");
    }
}

// The departures by their clock.
void ClosingDepartures(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_ivent_bool03h) += 1;
    const GameValue clock = Game_Var(self, VAR_ivent_bool03h);
    struct Departure
    {
        int at;
        GameObject who;
        bool sound;
    };
    static constexpr Departure DEPARTURES[] = {
        {CLOSING_VISITOR_LEAVES, OBJ_drusk_stage05_ivent, true},
        {CLOSING_SHOPKEEPER_LEAVES, OBJ_tesvi_stage05_ivent, false},
        {CLOSING_BOSS_LEAVES, OBJ_QVdestroy_0_1a, true},
        {CLOSING_ACTOR_LEAVES, OBJ_ostel_stage05_ivent, true},
    };
    for (const Departure& d : DEPARTURES)
    {
        if (clock != GameValue(d.at)) continue;
        StoryScene_Set(d.who, VAR_back_on, 1);
        if (d.sound) Game_Sound(self, other, CLOSING_LEAVE_SOUND);
    }
    if (clock == GameValue(CLOSING_LAST_TALK)) StoryScene_Message(self, other, "#s70");
}

// A light pillar at y 0: `offset` from the view's centre, its own random number as given.
int32_t ClosingPillar(CInstance* self, CInstance* other, const GameValue& offset, double depth,
                      const GameValue& randomNumber)
{
    const int32_t pillar = Game_Make(self, other, Game_HudViewX() + CLOSING_VIEW_HALF_W + offset, 0, depth,
                                     OBJ_stage05_ending_right);
    Game_SetVarOn(pillar, VAR_random_number, randomNumber);
    return pillar;
}

// The first pillars and the offer to board the flying actor.
void ClosingFirstPillarsAndOffer(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_ivent_bool03l) += 1;
    if (Game_Var(self, VAR_ivent_bool03l) < GameValue(CLOSING_FIRST_PILLARS_UNTIL))
    {
        Game_Var(self, VAR_ivent_bool03m) += 1;
        if (Game_Var(self, VAR_ivent_bool03m) >= GameValue(1))
        {
            Game_Var(self, VAR_ivent_bool03m) = CLOSING_FIRST_PILLAR_PACE;
            const GameValue n = Game_Var(self, VAR_ivent_bool03n);
            const GameValue jitter = Game_Sin360(
                self, other, Game_Var(self, VAR_ivent_bool03l) * GameValue(CLOSING_FIRST_JITTER_RATE));
            const GameValue offset =
                Game_Cos360(self, other, n * GameValue(180)) * (n * GameValue(CLOSING_PILLAR_SPREAD)) +
                jitter * GameValue(CLOSING_PILLAR_JITTER);
            ClosingPillar(self, other, offset, CLOSING_FIRST_PILLAR_DEPTH,
                          GameValue(CLOSING_PILLAR_RANDOM) + jitter * GameValue(CLOSING_PILLAR_RANDOM));
            Game_Var(self, VAR_ivent_bool03n) += 1;
        }
    }
    if (!Game_Exists(self, other, OBJ_tesvi_stage05_ivent_ostel)) return;
    const GameValue flyerX = Game_BuiltinOf(Game_Object(OBJ_tesvi_stage05_ivent_ostel), BV_x);
    const GameValue x = Player_X();
    if (x > flyerX - GameValue(CLOSING_BOARD_REACH) && x < flyerX + GameValue(CLOSING_BOARD_REACH) &&
        Game_VarOf(Game_Object(OBJ_player), VAR_ground_D) == GameValue(0) &&
        StoryScene_Is(self, VAR_ivent_bool03i, 0))
    {
        StoryScene_Set(OBJ_player, VAR_up_vision_on, 1);
        if (Game_VarOf(Game_Object(OBJ_input_task), VAR_button_up_count) == GameValue(1))
        {
            Game_Var(self, VAR_ivent_bool03i) = 1;
            StoryScene_Message(self, other, "#s71");
            StoryScene_Lock(true);
        }
    }
}

// Walking aboard: to the seat at the flying actor's x + 29; once there (in one of the poses
// that allow it) the player is no longer drawn and the actor flies off.
void ClosingBoard(CInstance* self, CInstance* other)
{
    // The flying actor is there from the arrival on; without it there is no seat to walk to.
    if (!Game_Exists(self, other, OBJ_tesvi_stage05_ivent_ostel)) return;
    const GameValue seat =
        Game_BuiltinOf(Game_Object(OBJ_tesvi_stage05_ivent_ostel), BV_x) + GameValue(CLOSING_SEAT_DX);
    const GameValue x = Player_X();
    if (x < seat - GameValue(CLOSING_SEAT_HALF)) ClosingPress(VAR_v_button_right);
    if (x > seat + GameValue(CLOSING_SEAT_HALF)) ClosingPress(VAR_v_button_left);
    if (x >= seat - GameValue(CLOSING_SEAT_HALF) && x <= seat + GameValue(CLOSING_SEAT_HALF) &&
        ClosingPose({CLOSING_POSE_STAND, CLOSING_POSE_BRACED, CLOSING_POSE_LOOK}))
    {
        StoryScene_Set(OBJ_tesvi_stage05_ivent_ostel, VAR_sprite_anim, CLOSING_FLYER_AWAY_SPRITE);
        Game_SetBuiltinOn(Game_Object(OBJ_player_vision), BV_image_alpha, 0);
        StoryScene_Music("1");
        StoryScene_Set(OBJ_tesvi_stage05_ivent_ostel, VAR_move, 1);
        StoryScene_Set(OBJ_tesvi_stage05_ivent_ostel, VAR_move_count, CLOSING_FLYER_MOVE_COUNT);
        Game_Var(self, VAR_ivent_bool03k) = 1;
    }
}

// Aboard: the second pillars, the rising particles and the stones, and once the flying actor
// has gone the white-out and the change of room.
void ClosingFlight(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_ivent_bool03o) += 1;
    Game_Var(self, VAR_ivent_bool03q) += 1;
    const GameValue q = Game_Var(self, VAR_ivent_bool03q);
    if (q >= GameValue(CLOSING_SECOND_PILLARS_FROM))
    {
        if (Game_Var(self, VAR_ivent_bool03o) >= GameValue(CLOSING_SECOND_PILLAR_EVERY))
        {
            Game_Var(self, VAR_ivent_bool03o) = 0;
            const GameValue p = Game_Var(self, VAR_ivent_bool03p);
            const GameValue jitter = Game_Sin360(self, other, q * GameValue(CLOSING_SECOND_JITTER_RATE));
            const GameValue offset =
                GameValue(0) -
                Game_Cos360(self, other, p * GameValue(180)) * (p * GameValue(CLOSING_PILLAR_SPREAD)) -
                jitter * GameValue(CLOSING_PILLAR_JITTER);
            const int32_t pillar =
                ClosingPillar(self, other, offset, CLOSING_SECOND_PILLAR_DEPTH,
                              GameValue(CLOSING_PILLAR_RANDOM) - jitter * GameValue(CLOSING_PILLAR_RANDOM));
            Game_SetVarOn(pillar, VAR_back_mode, 0);
            Game_Var(self, VAR_ivent_bool03p) += 1;
        }
        if (q >= GameValue(CLOSING_PARTICLES_FROM))
        {
            Game_Var(self, VAR_ivent_bool03r) += 1;
            if (Game_Var(self, VAR_ivent_bool03r) >= GameValue(1))
            {
                Game_Var(self, VAR_ivent_bool03r) -= CLOSING_PARTICLE_STEP;
                const int32_t particle = Game_Make(self, other, ClosingRandomX(self, other),
                                                   Game_HudViewY() + GameValue(CLOSING_VIEW_H),
                                                   CLOSING_PARTICLE_DEPTH, OBJ_stage05_ending_par);
                Game_SetBuiltinOn(
                    particle, BV_image_index,
                    Game_Call(self, other, FN_floor,
                              Game_Call(self, other, FN_random_range, 0, CLOSING_PARTICLE_FRAMES)));
            }
        }
        if (q >= GameValue(CLOSING_STONES_FROM))
        {
            Game_Var(self, VAR_ivent_bool03s) += 1;
            if (Game_Var(self, VAR_ivent_bool03s) >= GameValue(1))
            {
                Game_Var(self, VAR_ivent_bool03s) = CLOSING_STONE_PACE;
                Game_Make(self, other, ClosingRandomX(self, other), CLOSING_STONE_Y, CLOSING_STONE_DEPTH,
                          OBJ_stage05_ending_stone);
            }
        }
    }
    if (Game_Exists(self, other, OBJ_tesvi_stage05_ivent_ostel)) return;
    Game_Var(self, VAR_white_count) += 1;
    const GameValue white = Game_Var(self, VAR_white_count);
    if (white >= GameValue(CLOSING_FADE_FROM))
        Game_Call(self, other, FN_audio_sound_gain, CLOSING_RUMBLE,
                  (GameValue(CLOSING_WHITE_DONE) - white) * GameValue(CLOSING_FADE_RATE), 0);
    if (white >= GameValue(CLOSING_WHITE_DONE))
    {
        Game_Global(VAR_mapchange_pos) = 1;
        Game_Call(self, other, FN_room_goto, CLOSING_NEXT_ROOM);
        Game_Call(self, other, FN_audio_stop_sound, CLOSING_RUMBLE);
    }
}
} // namespace

void Stage05_ClosingScene(CInstance* self, CInstance* other)
{
    if (StoryScene_Ended(self, other, "#s66")) Game_Var(self, VAR_ivent_bool03a) = 1;
    if (!StoryScene_Is(self, VAR_ivent_bool03a, 1)) return;
    Game_Var(self, VAR_ivent_bool03b) += 1;
    ClosingArrival(self, other);
    ClosingTalk(self, other);
    ClosingQuake(self, other);
    if (StoryScene_Ended(self, other, "#s69")) Game_Var(self, VAR_ivent_bool03g) = 1;
    if (StoryScene_Is(self, VAR_ivent_bool03g, 1)) ClosingDepartures(self, other);
    if (StoryScene_Ended(self, other, "#s70")) StoryScene_Lock(false);
    if (StoryScene_Is(self, VAR_ivent_bool03g, 1)) ClosingFirstPillarsAndOffer(self, other);
    if (StoryScene_Is(self, VAR_ivent_bool03j, 0) && StoryScene_Is(self, VAR_ivent_bool03i, 1) &&
        ClosingPose({CLOSING_POSE_STAND, CLOSING_POSE_BRACED}))
        StoryScene_Set(OBJ_player_vision, VAR_sprite_anim, CLOSING_POSE_LOOK);
    if (StoryScene_Ended(self, other, "#s71")) Game_Var(self, VAR_ivent_bool03j) = 1;
    if (!StoryScene_Is(self, VAR_ivent_bool03j, 1)) return;
    if (StoryScene_Is(self, VAR_ivent_bool03k, 0))
        ClosingBoard(self, other);
    else
        ClosingFlight(self, other);
}
