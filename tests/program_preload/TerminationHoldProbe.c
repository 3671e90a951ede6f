/* Preloaded into the nibblo program (LD_PRELOAD) by the launch's SIGTERM
 * test (tests/program/TerminationDuringLaunchTest.cpp). The dynamic loader
 * runs a preloaded library's initialiser after the executable's
 * pre-initialisers and before the executable's own initialisers (its static
 * constructors, then main). This one writes to standard error whether
 * SIGTERM and SIGINT are held at that point, then sends SIGTERM to its
 * process: a program that does not hold the signal yet ends by it there.
 *
 * Built without sanitizer instrumentation and with nothing but the C
 * library, so that a sanitizer build's runtime can still come first among
 * the program's libraries. */
#include <signal.h>
#include <string.h>
#include <unistd.h>

static void say(const char* text) {
    ssize_t left = (ssize_t)strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, text, (size_t)left);
        if (n <= 0) return;
        text += n;
        left -= n;
    }
}

__attribute__((constructor)) static void probeTerminationHold(void) {
    sigset_t held;
    sigemptyset(&held);
    sigprocmask(SIG_BLOCK, NULL, &held);
    say("termination hold probe: SIGTERM=");
    say(sigismember(&held, SIGTERM) == 1 ? "held" : "free");
    say(" SIGINT=");
    say(sigismember(&held, SIGINT) == 1 ? "held" : "free");
    say("\n");
    kill(getpid(), SIGTERM);
}
