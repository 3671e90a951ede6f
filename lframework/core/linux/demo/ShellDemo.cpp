// Runs the platform shell with a plain application: an empty root view on an
// opaque black screen. Headless runs are configured through LF_* variables.
#include "core/Application.h"
#include "core/linux/Shell.h"

namespace {
class DemoApplication : public LF::Application {};
}  // namespace

LF::Application* LF::Application::create() { return new DemoApplication; }

int main(int argc, char** argv) { return LF::Linux::runMain(argc, argv); }
