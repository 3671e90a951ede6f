// Runs the platform shell with a plain application: an empty root view on an
// opaque black screen. Headless runs are configured through LF_* variables.
// The application writes its lifecycle to the standard output, one line per
// event, so that a run can be followed from outside.
#include <cstdio>

#include "core/Application.h"
#include "shell/linux/Shell.h"

namespace {

void say(const char* what) {
    std::printf("demo: %s\n", what);
    std::fflush(stdout);
}

class DemoApplication : public LF::Application {
public:
    ~DemoApplication() override { say("deleted"); }
    void onApplicationDidFinishLaunching(float width, float height) override {
        LF::Application::onApplicationDidFinishLaunching(width, height);
        say("launched");
    }
    void onApplicationWillResignActive() override { say("resign"); }
    void onApplicationDidEnterBackground() override { say("background"); }
    void onApplicationWillEnterForeground() override {
        LF::Application::onApplicationWillEnterForeground();
        say("foreground");
    }
    void onApplicationDidBecomeActive() override { say("active"); }
    void onApplicationWillTerminate() override { say("terminate"); }
};

}  // namespace

int main(int argc, char** argv) {
    LF::Application::setFactory([]() -> LF::Application* { return new DemoApplication; });
    return LF::Linux::runMain(argc, argv);
}
