// A separate process for the loader tests: starts an asynchronous GET of
// the address given, waits the given number of milliseconds and returns
// from main without waiting for the answer, as a program closed while a
// download runs does.
//
//   exit_probe URL DELAY_MS

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "net/Loader.h"

namespace {
struct Silent : LoaderDelegate {
    void loaderFinished(LData*, LString*, bool) override {}
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: exit_probe URL DELAY_MS\n");
        return 2;
    }
    static Silent delegate;
    Loader* loader = Loader::create();
    loader->delegate = &delegate;
    loader->async = true;
    loader->loadUrl(LString::createWithUtf8(argv[1]));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    return 0;
}
