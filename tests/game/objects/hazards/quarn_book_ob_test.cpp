// The book boss's flying books on the time-stop stage, beside the boss held still where the
// test makes it: the slot of each side, the glide that speeds up by at most a tenth a step and
// stops at the arena's bound, the bob and the grow-in, the flap cycle with an open request
// waiting for its end, the opening held at its last frame and the closing that clears both
// requests, the glow's flash and growing rim that run on in a time stop, and the book ending
// itself without its boss.
#include <cmath>
#include <vector>

#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double BOOK_BOSS_X = 7600, BOOK_BOSS_Y = 900, BOOK_BOSS_DEPTH = 300;
constexpr double BOOK_FLAP = 383, BOOK_OPENING = 384;
constexpr double DEG = 0.0174532925199433;

class BookStage : public TestShotStage
{
  protected:
    void SetUp() override
    {
        BootShots();
        if (HasFatalFailure()) return;
        for (const char* builtin : {"draw_surface_ext", "gpu_set_fog", "surface_create"})
            harness.Record(builtin);
    }
    // The boss out of the player's way, held still: past its entrance, with its bob not grown
    // and its target where it stands, it stays where it was made while no fight runs.
    int32_t Boss(double x = BOOK_BOSS_X, double y = BOOK_BOSS_Y)
    {
        boss = harness.Create("QVenemy_0_28", x, y, BOOK_BOSS_DEPTH);
        SetOf(boss, "appearance", 1);
        return boss;
    }
    // A book as the boss makes it: at its position, 15 in front, with its side and its arena.
    int32_t Book(double side)
    {
        const int32_t book =
            harness.Create("quarn_book_ob", RealOf(boss, "x"), RealOf(boss, "y"), BOOK_BOSS_DEPTH - 15);
        SetOf(book, "set_dir", side);
        SetOf(book, "x_set_left", 7168);
        SetOf(book, "x_set_right", 8192);
        SetOf(book, "y_set_bottom", 1056);
        return book;
    }
    int32_t boss = NOONE;
};

TEST_F(BookStage, EachSideHasItsSlotAndTheFirstStepStartsTheGlideBobAndGrowIn)
{
    struct
    {
        double side, dx, dy;
    } const cases[] = {{0, 128, 0}, {1, -128, 0}, {2, 192, 64}, {3, -192, 64}, {4, 0, 64}};
    Boss();
    for (const auto& c : cases)
    {
        const int32_t book = Book(c.side);
        EXPECT_EQ(RealOf(book, "outline"), 0);
        Step();
        EXPECT_EQ(RealOf(book, "move_dis_x"), BOOK_BOSS_X + c.dx) << c.side;
        EXPECT_EQ(RealOf(book, "move_dis_y"), BOOK_BOSS_Y + c.dy) << c.side;
        EXPECT_EQ(RealOf(book, "depth"), BOOK_BOSS_DEPTH - 20) << c.side;
        // From rest the speed rises by the step's bound toward the share of the way; a zero
        // share is taken at once.
        const double vx = c.dx > 0 ? 0.1 : c.dx < 0 ? -0.1 : 0;
        const double vy = c.dy > 0 ? 0.05 : 0;
        EXPECT_NEAR(RealOf(book, "move_x"), vx, 1e-9) << c.side;
        EXPECT_NEAR(RealOf(book, "move_y"), vy, 1e-9) << c.side;
        EXPECT_NEAR(RealOf(book, "x"), BOOK_BOSS_X + vx + std::sin(DEG) * 5 * 0.1, 1e-3) << c.side;
        EXPECT_NEAR(RealOf(book, "y"), BOOK_BOSS_Y + vy + std::cos(2 * DEG) * 10 * 0.1, 1e-3) << c.side;
        EXPECT_NEAR(RealOf(book, "image_xscale"), 0.1, 1e-5) << c.side;
        EXPECT_NEAR(RealOf(book, "image_yscale"), 0.1, 1e-5) << c.side;
        EXPECT_EQ(RealOf(book, "sprite_index"), BOOK_FLAP) << c.side;
        EXPECT_EQ(RealOf(book, "image_index"), 1) << c.side;
        harness.Destroy(book);
    }
}

TEST_F(BookStage, TheGlideStopsAtTheArenaBoundAndTheGrowInTakesTenStepsAlsoInSlowMotion)
{
    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    Boss(8150, BOOK_BOSS_Y);
    const int32_t book = Book(2);
    Step(10);
    EXPECT_NEAR(RealOf(book, "image_xscale"), 1, 1e-5);
    EXPECT_NEAR(RealOf(book, "huwahuwa_span"), 1, 1e-9);
    // The flap and the spawn clock at half rate.
    EXPECT_NEAR(RealOf(book, "anim_count"), 5, 1e-9);
    EXPECT_NEAR(RealOf(book, "anim"), 2.5, 1e-9);
    Step(1000);
    EXPECT_NEAR(RealOf(book, "temp_x"), 8192, 0.5);
    EXPECT_NEAR(RealOf(book, "temp_y"), BOOK_BOSS_Y + 64, 0.5);
    EXPECT_LE(std::fabs(RealOf(book, "x") - 8192), 5.5);
}

TEST_F(BookStage, AnOpenRequestWaitsForTheCycleEndThenTheBookOpensHoldsAndCloses)
{
    Boss();
    const int32_t book = Book(0);
    Step(10);
    SetOf(book, "open", 1);
    // The flap cycle is two halves of 49 frames; the second half is drawn mirrored.
    Step(40);
    EXPECT_LT(RealOf(book, "image_yscale"), 0);
    int opened = 10 + 40;
    while (RealOf(book, "sprite_index") != BOOK_OPENING && opened < 200)
    {
        Step();
        ++opened;
    }
    EXPECT_EQ(opened, 98);
    EXPECT_EQ(RealOf(book, "open_on"), 1);
    EXPECT_EQ(RealOf(book, "open_anim"), 1);
    EXPECT_EQ(RealOf(book, "depth"), 330);
    Step(30);
    EXPECT_EQ(RealOf(book, "open_anim"), 21);
    EXPECT_EQ(RealOf(book, "image_index"), 21);
    EXPECT_EQ(RealOf(book, "image_yscale"), 1);

    SetOf(book, "open_end", 1);
    Step(20);
    EXPECT_EQ(RealOf(book, "open_anim"), 1);
    EXPECT_EQ(RealOf(book, "sprite_index"), BOOK_OPENING);
    Step();
    // Closed with both requests set: both are cleared and the flap starts over.
    EXPECT_EQ(RealOf(book, "open_anim"), 0);
    EXPECT_EQ(RealOf(book, "open"), 0);
    EXPECT_EQ(RealOf(book, "open_end"), 0);
    EXPECT_EQ(RealOf(book, "anim_count"), 0);
    Step();
    EXPECT_EQ(RealOf(book, "sprite_index"), BOOK_FLAP);
    EXPECT_EQ(RealOf(book, "image_index"), 1);
}

TEST_F(BookStage, TheGlowFlashesGrowsAndFadesOverFiftyFramesAndRunsOnInATimeStop)
{
    Boss();
    const int32_t book = Book(1);
    Step(20);
    SetOf(book, "make_colors", 65280);
    SetOf(book, "outline_true", 1);
    const int64_t before = harness.Frame();
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double x = RealOf(book, "x"), y = RealOf(book, "y");
    const int64_t last = harness.Frame();
    EXPECT_EQ(RealOf(book, "outline"), last - before);
    for (int64_t frame = before + 1; frame <= last; ++frame)
    {
        const double k = static_cast<double>(frame - before);
        // The flash on the glow's frames 1 and 6, then the rim's eight neighbours and its
        // blacked-out centre.
        EXPECT_EQ(SpriteDrawsIn(BOOK_FLAP, frame).size(), (k == 1 || k == 6) ? 10u : 9u) << k;
        std::vector<GameHarnessCall> glows;
        for (const GameHarnessCall& call : harness.Calls("draw_surface_ext"))
            if (call.frame == frame) glows.push_back(call);
        ASSERT_EQ(glows.size(), 1u) << k;
        EXPECT_NEAR(glows[0].args.at(3).real, 1 + k * 0.01, 1e-9) << k;
        EXPECT_NEAR(glows[0].args.at(1).real, x - 64 * (1 + k * 0.01), 1e-3) << k;
        EXPECT_NEAR(glows[0].args.at(7).real, 1 - k * 0.02, 1e-9) << k;
    }
    // The time stop holds the book itself while the glow runs out.
    Step(50);
    EXPECT_EQ(RealOf(book, "x"), x);
    EXPECT_EQ(RealOf(book, "y"), y);
    EXPECT_EQ(RealOf(book, "outline"), 0);
    EXPECT_EQ(RealOf(book, "outline_true"), 0);
    for (const GameHarnessCall& call : harness.Calls("draw_surface_ext"))
        EXPECT_LE(call.frame, before + 50);
}

TEST_F(BookStage, ThePauseMenuHoldsTheBookAndItsGlowWhileItIsStillDrawn)
{
    Boss();
    const int32_t book = Book(2);
    Step(3);
    SetOf(book, "outline_true", 1);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    const double x = RealOf(book, "x"), y = RealOf(book, "y"), clock = RealOf(book, "outline");
    const double flap = RealOf(book, "anim_count");
    const int64_t from = harness.Frame();
    Step(5);
    EXPECT_EQ(RealOf(book, "x"), x);
    EXPECT_EQ(RealOf(book, "y"), y);
    EXPECT_EQ(RealOf(book, "outline"), clock);
    EXPECT_EQ(RealOf(book, "anim_count"), flap);
    for (const GameHarnessCall& call : harness.Calls("draw_surface_ext"))
        EXPECT_LE(call.frame, from);
    // The spawn effect still shows at the birthplace.
    EXPECT_EQ(CallsWith("draw_sprite", 337).back().frame, harness.Frame());
}

TEST_F(BookStage, WithoutItsBossABookEndsItselfInItsNextStep)
{
    Boss();
    const int32_t open = Book(0), closed = Book(3);
    Step(5);
    SetOf(open, "open_on", 1);
    Step();
    harness.Destroy(boss);
    ASSERT_TRUE(Alive(open));
    Step();
    EXPECT_FALSE(Alive(open));
    EXPECT_FALSE(Alive(closed));
}
} // namespace
#endif
