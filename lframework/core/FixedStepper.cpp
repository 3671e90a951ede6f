#include "core/FixedStepper.h"

#include <algorithm>
#include <cmath>

namespace LF {

float FixedStepper::clampStep(double dt) {
    if (!(dt > 0.0)) return 0.0f;
    if (dt < 0.1) return float(dt);
    return 0.1f;
}

int FixedStepper::advance(double dt) {
    pending_ += double(clampStep(dt));
    // The tolerance keeps a sum of exact 1/60 frames from falling a hair
    // short of the step it completes.
    int steps = std::min(int(pending_ / kStep + 1e-6), kMaxStepsPerFrame);
    pending_ -= double(steps) * kStep;
    // Whole steps beyond the limit are dropped; the fraction of a step stays.
    if (pending_ >= kStep) pending_ = std::fmod(pending_, kStep);
    if (pending_ < 0.0) pending_ = 0.0;
    return steps;
}

}  // namespace LF
