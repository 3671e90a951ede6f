#pragma once
// Facts about the machine and the build, read from the kernel, the
// environment and the build's own definitions. Plain standard strings; the
// device facade turns them into framework strings.

#include <ctime>
#include <string>

namespace LNative::linux_impl {

// uname's machine field (for example "x86_64"); "unknown" when uname fails.
std::string machineName();
// uname's kernel release (for example "6.1.0-18-amd64"); "" when uname fails.
std::string kernelRelease();

// The user's language from LC_ALL, then LC_MESSAGES, then LANG (the first
// that is set and not empty), as a lower-case language code: "de_DE.UTF-8"
// gives "de", "pt_BR" gives "pt". "C", "POSIX", an unset or unusable value
// give "en".
std::string languageFromEnvironment();
// Same rule over a given locale value (tests).
std::string languageFromLocaleValue(const char* value);

// The local offset from UTC at the given time as sign, hours and minutes:
// "+0100", "-0530", "+0000".
std::string timeZoneOffset(std::time_t when);

// Network status: 0 not reachable, 1 a local or wireless network, 2 a
// mobile broadband link only. LF_NETWORK ("up", "down", "wifi", "cellular")
// overrides the interface probe.
int networkStatus();
// The probe alone: an interface that is up, running and not loopback, with
// an IPv4 or IPv6 address. Interfaces named "wwan*" count as mobile.
int probeInterfaces();

}  // namespace LNative::linux_impl
