#pragma once
// The text element lives in visual/text/.
#include "visual/text/Text.h"
