#pragma once

#include "framework/VxString.h"
#include "framework/host/StandaloneHost.h"
#include "winlayer/WindowApi.h"

#include <optional>
#include <string>

// The application shell: the handler the windowing layer's application
// controller calls, the main window and the preferences dialog. Main thread
// only. The process-wide host is host::StandaloneHost::Current().

// Message 1 makes and starts the host, 2 opens the main window with its menu
// bar, 3 destroys it, 153 forwards a menu command, 256 filters keys.
INT_PTR AppMessageHandler(int message, INT_PTR param1, INT_PTR param2);
INT_PTR MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PreferencesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills every list of the preferences dialog from the host's settings.
void FillPreferencesDialog(host::StandaloneHost& host, HWND dialog);

// The editor's data folder.
void GetAppSupportPath(VxString& out, const char* name);
// True when the home folder lies in a macOS sandbox container.
bool IsSandboxed();

namespace shell {

// From now on SIGTERM, SIGINT and SIGHUP ask the main window to close, on
// the main loop; one that comes before the window closes it once it stands,
// and answers a box the start shows before it, which ends that start.
void HearEndSignals();
// The main window while it lives, else null.
HWND MainWindow();
// Shrinks the panel to the largest scale at which the window fits its
// screen's work area, when it does not, and centres the window there.
void FitOnScreen(HWND window);
// The product's host: OmnarControl, with message boxes for its messages.
host::HostOptions ProductHostOptions();
// Takes the editor's place for its settings folder, for the process's life,
// and brings the main window forward at each later start's call. Empty when
// this start runs; else the exit status it ends with when another editor
// holds the place, or answers at its line where no lock could be taken at
// all: 0 when that one was called forward, 1 when a box said why
// none comes (it does not answer, or it is ending and has not let go); on
// stderr either way, before any port is opened. An editor in its quit is
// waited for, a bounded time. `doubt` is what to tell the user once the
// window shows: how the place was, or could not be, made sure.
std::optional<int> TakeTheOnlyEditorsPlace(std::string& doubt);
// Once the main window stands a later start's call is answered only when the
// window came forward: an editor whose main loop hangs does not answer.
void AnswerCallsOnceForward();
// From the main window's end on a later start's call is no longer taken: it
// waits for this editor's end instead.
void StopTakingCalls();
// Lets the place go once the editor has closed its ports and written its files.
void LetTheEditorsPlaceGo();
// The load message's start: makes the process-wide host on the options,
// starts it and opens its audio, its settings written once at the end.
host::StandaloneHost& StartHost(host::HostOptions options);
// "OmnarControl <version>", the About box's text when the editor shows none.
const char* AboutText();

} // namespace shell
