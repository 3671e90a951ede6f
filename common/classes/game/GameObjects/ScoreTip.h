#pragma once
// ScoreTip: a floating "+score" or a short text that marks an event on the
// play field. It drifts upwards (between 45 degrees left and right of
// vertical, drawn at creation) and fades out; the play field removes it
// after a fixed time.

#include "visual/BaseElement.h"

class Text;

class ScoreTip : public BaseElement {
public:
    static constexpr float kTextScale = 0.6f;
    static constexpr int kSpeed = 100;

    const char* className() const override { return "ScoreTip"; }
    // "+score" in the small font; autoreleased.
    static ScoreTip* create(int score);
    // The text at 0.6 scale; autoreleased.
    static ScoreTip* createWithText(LString* text);
    virtual ScoreTip* initWithScore(int score);
    virtual ScoreTip* initWithText(LString* text);

    // Alpha units per second of the fade (1 by default).
    void setSpeed(float s) { fadeSpeed_ = s; }
    void update(float dt) override;

    int getScore() const { return score_; }
    // Radians; y grows downwards, so the tip moves up for 225..315 degrees.
    float getDirection() const { return direction_; }
    Text* getText() const { return text_; }
    // The text's current alpha (1 without a text element: nothing drawn).
    float getAlpha() const { return alpha_; }
    float getAge() const { return age_; }
    float* ageRef() { return &age_; }

private:
    void initCommon(LString* text, float scale);

    float targetAlpha_;
    unsigned colour_;
    int verticalSpeed_;
    int horizontalSpeed_;
    float textScale_;
    int score_;
    float direction_;
    Text* text_;  // held as a child
    float fadeSpeed_;
    float age_;
    float alpha_;
};
