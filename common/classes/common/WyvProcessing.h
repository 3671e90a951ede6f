#pragma once
// The game's busy overlay: the dimming overlay with, when it has a
// delegate, a spinning candy and the "processing" caption in the middle of
// the screen.

#include "visual/widgets/Processing.h"

class WyvProcessing : public Processing {
public:
    const char* className() const override { return "WyvProcessing"; }
    static WyvProcessing* create(ProcessingDelegate* delegate);
    Processing* initWith(ProcessingDelegate* delegate) override;
    // A container of the candy's size holding the candy, turning once every
    // 0.8 s, and its highlight. Null when the pictures are missing.
    static BaseElement* generateCandy();
};
