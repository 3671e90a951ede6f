// A separate process for the preferences tests: runs the commands given as
// arguments against the data folder of its environment and prints one line
// per answer.
//
//   launch                       make and initialise the preferences; prints
//                                the launch count
//   get-int|get-int64|get-string KEY       read through the preferences
//   set-int|set-int64|set-string KEY VALUE save|nosave
//   save                         savePreferences
//   ad-session                   getCurrentAdSession
//   peek-int|peek-string KEY     read the platform store directly
//   kill-before-rename           the next file write kills this process
//                                after the temporary file is written and
//                                before it is renamed
//   load-result                  what reading the file found
//   save-loop KEY N              sets KEY to 1, 2, ... N, saving each time;
//                                prints how many saves failed
//   save-failure                 why the previous run's last save failed
//                                ("none" when it did not)

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "prefs/NativePreferences.h"
#include "prefs/Preferences.h"
#include "prefs/linux/PreferencesFile.h"

namespace {
LString* str(const char* s) { return LString::createWithUtf8(s); }

int fail(const char* what) {
    std::fprintf(stderr, "prefs_probe: %s\n", what);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    Preferences* prefs = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string cmd = argv[i];
        auto need = [&](int n) { return i + n < argc; };
        if (cmd == "launch") {
            prefs = Preferences::alloc();
            prefs->init();
            std::printf("%d\n", prefs->getTimesPlayed());
        } else if (cmd == "get-int" || cmd == "get-int64" || cmd == "get-string") {
            if (!prefs || !need(1)) return fail("get needs launch and a key");
            LString* key = str(argv[++i]);
            if (cmd == "get-int") {
                std::printf("%d\n", prefs->getIntForKey(key));
            } else if (cmd == "get-int64") {
                std::printf("%lld\n", prefs->getInt64ForKey(key));
            } else {
                LString* v = prefs->getStringForKey(key);
                std::printf("%s\n", v ? ("=" + v->asUtf8()).c_str() : "null");
            }
        } else if (cmd == "set-int" || cmd == "set-int64" || cmd == "set-string") {
            if (!prefs || !need(3)) return fail("set needs launch, a key, a value and save|nosave");
            LString* key = str(argv[i + 1]);
            const char* value = argv[i + 2];
            bool save = std::strcmp(argv[i + 3], "save") == 0;
            i += 3;
            if (cmd == "set-int")
                prefs->setIntForKey(std::atoi(value), key, save);
            else if (cmd == "set-int64")
                prefs->setInt64ForKey(std::strtoll(value, nullptr, 10), key, save);
            else
                prefs->setStringForKey(str(value), key, save);
        } else if (cmd == "save") {
            if (!prefs) return fail("save needs launch");
            prefs->savePreferences();
        } else if (cmd == "ad-session") {
            if (!prefs) return fail("ad-session needs launch");
            std::printf("%d\n", prefs->getCurrentAdSession());
        } else if (cmd == "peek-int" || cmd == "peek-string") {
            if (!need(1)) return fail("peek needs a key");
            LString* key = str(argv[++i]);
            if (cmd == "peek-int") {
                std::printf("%d\n", NativePreferences::_getIntForKey(key));
            } else {
                LString* v = NativePreferences::_getStringForKey(key);
                std::printf("%s\n", v ? ("=" + v->asUtf8()).c_str() : "null");
            }
        } else if (cmd == "kill-before-rename") {
            LNative::PreferencesFile::setBeforeRenameHook([](const std::string&) {
                std::fflush(stdout);
                ::kill(::getpid(), SIGKILL);
                ::pause();
            });
        } else if (cmd == "save-loop") {
            if (!prefs || !need(2)) return fail("save-loop needs launch, a key and a count");
            LString* key = str(argv[i + 1]);
            const int n = std::atoi(argv[i + 2]);
            i += 2;
            int failures = 0;
            for (int v = 1; v <= n; ++v) {
                prefs->setIntForKey(v, key, true);
                if (!prefs->lastSaveSucceeded()) ++failures;
            }
            std::printf("%d\n", failures);
        } else if (cmd == "save-failure") {
            if (!prefs) return fail("save-failure needs launch");
            LString* why = prefs->previousSaveFailure();
            std::printf("%s\n", why ? why->asUtf8().c_str() : "none");
        } else if (cmd == "load-result") {
            std::printf("%d\n", static_cast<int>(LNative::PreferencesStore::instance().loadResult()));
        } else {
            return fail(("unknown command " + cmd).c_str());
        }
        std::fflush(stdout);
    }
    if (prefs) prefs->release();
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
