#pragma once
// The game's clock, shared by the platform shell and by tests that step the
// game as the shell does.

namespace LF {

// The game's clock: the time of each drawn frame accumulates and the game
// advances in steps of exactly 1/60 s, so that its rules (some of which
// count frames) run at the same pace on every display. A frame's time is
// clamped to 0.1 s first, so a frame runs at most kMaxStepsPerFrame steps
// and a stall does not make the game race afterwards.
class FixedStepper {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 6;

    // The time a frame may count: 0 for a negative, zero or NaN
    // difference, at most 0.1 s.
    static float clampStep(double dt);

    // Adds one frame's time (clamped) and returns the number of steps to
    // run now.
    int advance(double dt);
    void reset() { pending_ = 0.0; }
    // Time accumulated and not yet stepped.
    double pending() const { return pending_; }

private:
    double pending_ = 0.0;
};

}  // namespace LF
