/*
 * Counts only the non-null slots up to lastIndex; a missing children array counts as zero.
 */
#include "classes/game/GameObjects/WYVBaseElement.h"

WYVBaseElement* WYVBaseElement::create() { return LCreate<WYVBaseElement>(); }

int WYVBaseElement::childrenCount() {
    if (!children) return 0;
    int n = 0;
    for (int i = 0; i <= children->lastIndex(); ++i)
        if (children->objectAtIndex(i)) ++n;
    return n;
}
