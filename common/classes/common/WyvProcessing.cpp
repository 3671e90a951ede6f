/*
 * Builds the busy overlay's content: a screen-sized centred container holding a looping, spinning
 * candy with its glint, and a caption placed from the processing atlas layout. initWith uses
 * generateCandy for the candy, and create returns null when initWith fails.
 */
#include "classes/common/WyvProcessing.h"

#include "classes/common/Factory.h"
#include "gfx/ScreenSizeMgr.h"
#include "res_gen/Resources.h"
#include "visual/Timeline.h"
#include "visual/text/Text.h"
#include "visual/images/Image.h"

WyvProcessing* WyvProcessing::create(ProcessingDelegate* delegate) {
    WyvProcessing* p = LAlloc<WyvProcessing>();
    if (!p->initWith(delegate)) {
        // A failed init releases the fresh object, so it is not leaked, and null comes back.
        p->release();
        return nullptr;
    }
    return LAutorelease(p);
}

BaseElement* WyvProcessing::generateCandy() {
    Image* candy = Image::createWithQuad(IMG_PROCESSING_candy);
    if (!candy) return nullptr;
    // The container is what rotates, so the centred candy turns about its own middle and the glint
    // turns with it.
    BaseElement* c = BaseElement::create();
    c->setSize(candy->getSize());
    candy->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    c->addChild(candy);
    Timeline* spin = Timeline::createWithMaxKeyFramesOnTrack(2);
    spin->addKeyFrame(KeyFrame::makeRotation(0.0f, 0.0f));
    spin->addKeyFrame(KeyFrame::makeRotation(0.8f, 360.0f));
    // TIMELINE_REPLAY restarts from 0 degrees after each 0.8 s turn, giving an endless spin.
    spin->setTimelineLoopType(TIMELINE_REPLAY);
    c->addAndPlayTimeline(spin);
    if (Image* top = Image::createWithQuad(IMG_PROCESSING_glint)) {
        top->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        top->setPos(getRelativeQuadOffset(IMG_PROCESSING_candy, IMG_PROCESSING_glint));
        c->addChild(top);
    }
    return c;
}

Processing* WyvProcessing::initWith(ProcessingDelegate* d) {
    if (!Processing::initWith(d)) return nullptr;
    // Without a delegate the overlay stays bare, with no candy or caption.
    if (!d) return this;
    BaseElement* content = BaseElement::create();
    content->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    content->setSize(ScreenSizeMgr::SCREEN);
    addChild(content);
    if (BaseElement* candy = generateCandy()) {
        candy->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        setElementPositionWithQuadOffset(candy, IMG_PROCESSING_candy);
        content->addChild(candy);
        // The caption is made only when the candy exists, because it is placed relative to it: at
        // the label quad's centre measured from the candy quad's corner.
        if (Text* caption = Text::createWithFontandString(RES_FNT_BIG_FONT, Factory::string(STR_STRINGS_PLEASE_WAIT))) {
            caption->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
            caption->setPos(getRelativeQuadCenter(IMG_PROCESSING_candy, IMG_PROCESSING_label));
            candy->addChild(caption);
        }
    }
    return this;
}
