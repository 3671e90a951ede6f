// These tests run without an application object: the game's widgets that
// ask for one (busy overlays, popups) find none.
#include "core/Application.h"

LF::Application* LF::Application::create() { return nullptr; }
