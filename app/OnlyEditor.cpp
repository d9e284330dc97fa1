// One editor per settings folder: two would both talk to the pedal, each
// asking its own questions and taking the other's answers, and both would
// write the same library and settings.ini.
#include "app/AppShell.h"

#include "platform/sys/Folders.h"
#include "platform/sys/InstanceCall.h"
#include "platform/sys/Log.h"
#include "platform/sys/ProcessLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace shell {

namespace {

void BringMainWindowForward() {
    if (HWND window = MainWindow()) {
        ShowWindow(window, SW_SHOW);
        sys::HarnessTrace("raised: main window");
    }
}

} // namespace

bool TakeTheOnlyEditorsPlace() {
    sys::FolderError error;
    const std::string folder = sys::ConfigFolder(&error);
    const std::string line = folder + "editor.sock";
    // settings.ini.lock is held only across one write of the file, by every
    // writer of it: the editor's own place is a file of its own.
    const sys::ProcessLock lock = sys::LockForProcessLife(folder + "editor.lock");
    if (lock.result == sys::ProcessLockResult::Taken) {
        if (!sys::ListenForCalls(line, &BringMainWindowForward))
            std::fprintf(stderr, "OmnarControl: a later start cannot call this one at %s: %s\n",
                         line.c_str(), std::strerror(errno));
        return true;
    }
    if (lock.result == sys::ProcessLockResult::Failed) {
        // A folder that cannot hold the lock holds no settings either; the
        // start says so itself and runs on.
        std::fprintf(stderr, "OmnarControl: cannot take %seditor.lock: %s\n", folder.c_str(),
                     std::strerror(lock.error));
        return true;
    }
    if (sys::CallRunningInstance(line)) {
        std::fprintf(stderr,
                     "OmnarControl: already running with the settings in %s; its window is "
                     "brought to the front\n",
                     folder.c_str());
        return false;
    }
    const std::string text = "OmnarControl is already running with the settings in " + folder +
                             ". Only one program at a time should talk to the pedal: this one "
                             "ends without opening a port.";
    std::fprintf(stderr, "OmnarControl: %s\n", text.c_str());
    MessageBox(nullptr, text.c_str(), "OmnarControl", MB_OK);
    return false;
}

} // namespace shell
