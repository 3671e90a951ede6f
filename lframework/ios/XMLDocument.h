#pragma once
// XMLDocument and XMLNode live together.
#include "ios/XMLNode.h"
