/*
 * Makes the floating tips. Both factories allocate, run an initialiser and release the object
 * instead of returning it when init fails. Both initialisers share initCommon, which resets the
 * motion and fade state, draws a direction and adds a centred Text child when there is text. Each
 * update then moves the tip along that direction at kSpeed per second and eases alpha toward 0,
 * copying it onto the text.
 */
#include "classes/game/GameObjects/ScoreTip.h"

#include <cmath>

#include "math/LMath.h"
#include "math/LRandom.h"
#include "visual/text/Text.h"

namespace {
// Small font of the catalogue.
constexpr int kTipFont = 3;
constexpr float kPi = 3.14159265358979f;
}  // namespace

ScoreTip* ScoreTip::create(int score) {
    ScoreTip* t = LAlloc<ScoreTip>();
    if (!t->initWithScore(score)) {
        t->release();
        return nullptr;
    }
    return LAutorelease(t);
}

ScoreTip* ScoreTip::createWithText(LString* text) {
    ScoreTip* t = LAlloc<ScoreTip>();
    if (!t->initWithText(text)) {
        t->release();
        return nullptr;
    }
    return LAutorelease(t);
}

void ScoreTip::initCommon(LString* text, float scale) {
    targetAlpha_ = 0.0f;
    colour_ = 0xFFFFFF;
    verticalSpeed_ = kSpeed;
    horizontalSpeed_ = kSpeed;
    textScale_ = kTextScale;
    fadeSpeed_ = 1.0f;
    age_ = 0.0f;
    alpha_ = 1.0f;
    // Upwards, at most 45 degrees from vertical (y grows downwards).
    direction_ = float(int(LRandom::uniformBelow(91)) + 225) * kPi / 180.0f;
    text_ = text ? Text::createWithFontandString(kTipFont, text) : nullptr;
    if (text_) {
        text_->setAnchors(ANCHOR_CENTER);
        text_->color = RGBAColor{float((colour_ >> 16) & 0xFF) / 255.0f, float((colour_ >> 8) & 0xFF) / 255.0f,
                                 float(colour_ & 0xFF) / 255.0f, 1.0f};
        // Score tips keep scale 1; text tips are shrunk to kTextScale.
        if (scale != 1.0f) text_->setScale(scale);
        addChild(text_);
    }
}

ScoreTip* ScoreTip::initWithScore(int score) {
    if (!BaseElement::init()) return nullptr;
    score_ = score;
    initCommon(LString::stringWithFormat(LString::createWithUtf8("+%d"), {score}), 1.0f);
    return this;
}

ScoreTip* ScoreTip::initWithText(LString* text) {
    if (!BaseElement::init()) return nullptr;
    initCommon(text, kTextScale);
    return this;
}

void ScoreTip::update(float dt) {
    BaseElement::update(dt);
    x += float(horizontalSpeed_) * dt * std::cos(direction_);
    y += float(verticalSpeed_) * dt * std::sin(direction_);
    // Alpha falls from 1 toward 0 at fadeSpeed_ per second: 1 s at the default rate, about 1.5 s
    // at 0.65.
    moveVariableToTarget(&alpha_, targetAlpha_, fadeSpeed_, dt);
    if (text_) text_->color.a = alpha_;
}
