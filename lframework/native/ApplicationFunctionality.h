#pragma once
// The application's dealings with the system: alerts, URLs and store pages,
// versions, the folder for the application's own files, notifications.

#include <string>

#include "ios/LObject.h"
#include "ios/LString.h"

namespace LNative {

class ApplicationFunctionality {
public:
    // An alert with the title, the text and the single button "OK", shown
    // inside the game window; nobody is told the answer.
    static void showPopup(LString* title, LString* text);
    // Asks the platform shell to end the program as if its window were
    // closed (resign, background, terminate: preferences are saved). The
    // shell sees the request before its next frame. Any thread.
    static void exit();
    // The same for a program that cannot go on: the process then ends with
    // this status (0 for exit).
    static void exitWithStatus(int status);
    // Whether exit was asked for, and with which status; clearRequestedExit
    // forgets both (tests, and a shell that starts again in the same
    // process).
    static bool isExitRequested();
    static int requestedExitStatus();
    static void clearRequestedExit();
    // "lk:app:<id>" opens the store page of that id and gives true.
    // Otherwise an http or https address is handed to the desktop's opener;
    // every other scheme, and any address with a control character, is
    // refused with false and nothing is started.
    static bool openURL(LString* url);
    // Opens the store's web page of the application with that store id.
    static bool openStore(LString* appId);
    // The short version; with withBuild, " (<build>)" is appended when the
    // build version is set and is not "Unversioned directory".
    static LString* getVersion(bool withBuild);
    // Which of the maker's other applications are installed: this system
    // offers no way to tell, so the answer is always an empty array.
    static LArray<LString>* getInstalledApps(LArray<LString>* codes);
    static void sendInstalledAppsOL(LString* apps);
    // The folder of the application's own files, ending with "/":
    // $XDG_CACHE_HOME/nibblo/ (created 0700), computed once; safe from
    // any thread.
    static LString* getInternalRoot();
    // The internal root followed by the name.
    static LString* getInternalPath(LString* name);
    // No remote notifications or badges on this system: both do nothing.
    static void registerForRemoteNotifications();
    static void removeAllNotifications();

    // ---- parts, exposed for tests ----
    // The store page address for an id: the configured template with the id
    // percent-encoded in place of "%@".
    static std::string storePageUrl(const std::string& appId);
    static std::string composeVersion(const std::string& shortVersion, const std::string& buildVersion,
                                      bool withBuild);
};

}  // namespace LNative
