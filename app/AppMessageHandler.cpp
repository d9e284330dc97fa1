#include "app/AppShell.h"

#include "app/ShellIds.h"
#include "app/ShellResources.h"
#include "device/OmnarControl.h"
#include "platform/ak/ModalPrompt.h"
#include "platform/sys/EndSignals.h"
#include "render/vg/VGImage.h"
#include "toolkit/ResourcePath.h"
#include "winlayer/InputRecords.h"
#include "winlayer/window/WindowCalls.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int kVirtualKeyFlag = 1;
constexpr int kExtendedKeyFlag = 0x1000000;
constexpr WPARAM kEscape = 27;
constexpr WPARAM kReturn = 13;

// Plain Return and Escape aimed at a view that is no text view go straight
// to it, so the dialog key routing never turns them into commands of the
// main window (with no default button there, Return would take the keyboard
// from the panel); every other key passes on. The keypad's Enter is Return:
// its extended flag names the key, not a modifier.
INT_PTR FilterKey(const MSG* msg, const void* platformEvent) {
    if (!msg || !msg->hwnd || msg->message != WM_KEYDOWN || WISP_IsTextView(msg->hwnd))
        return 0;
    if (msg->wParam != kEscape && msg->wParam != kReturn)
        return 0;
    if ((msg->lParam & ~LPARAM(kVirtualKeyFlag | kExtendedKeyFlag)) != 0)
        return 0;
    WISP_DeliverKeyDown(msg->hwnd, platformEvent);
    return 1;
}

// A signal that came while the start had no window yet: the window ends as
// soon as it stands, rather than the signal being lost and the program left
// running.
bool gEndAskedBeforeTheWindow = false;

// A signal asking the program to end is the window's close request: Quit,
// over a box, a chooser or Preferences too. After the window the quit is
// under way. Before it, a box of the start's own (another editor that does
// not answer) is answered as its OK answers it: nobody may be there to see it.
void EndAsAsked() {
    if (HWND window = shell::MainWindow()) {
        SendMessage(window, WM_CLOSE, 0, 0);
        return;
    }
    gEndAskedBeforeTheWindow = true;
    ak::DismissModalPrompt();
}

void Launch() {
    HMENU menu = WISP_LoadMenu(shell::MenuResources(), shell::kMainMenu);
    HWND window = WISP_CreateDialog(shell::DialogResources(), shell::kMainWindowDialog, nullptr,
                                    &MainWindowProc, 0);
    if (!window || !menu)
        return;
    SetMenu(window, menu);
    WISP_SetDefaultModalWindowMenu(menu);
    // The bar makes the window taller.
    shell::FitOnScreen(window);
    shell::AnswerCallsOnceForward();
    if (gEndAskedBeforeTheWindow)
        PostMessage(window, WM_CLOSE, 0, 0);
}

} // namespace

namespace shell {

void HearEndSignals() {
    sys::OnEndSignals(&EndAsAsked);
}

host::HostOptions ProductHostOptions() {
    host::HostOptions options;
    options.makeProduct = [](const vx::InstanceInfo& info) -> std::unique_ptr<vx::IStandaloneApp> {
        return CreatePlugInstance(info);
    };
    options.showMessage = [](const std::string& text, const std::string& title) {
        MessageBox(MainWindow(), text.c_str(), title.c_str(), MB_OK);
    };
    options.wakeLater = [] {
        if (HWND window = MainWindow())
            PostMessage(window, WM_COMMAND, WPARAM(kCmdSayLaterMessages), 0);
    };
    return options;
}

host::StandaloneHost& StartHost(host::HostOptions options) {
    host::StandaloneHost& host = host::StandaloneHost::Make(std::move(options));
    host.HoldMessagesUntilShown();
    const host::StandaloneHost::StartBatch once(host);
    host.StartUp();
    host.ApplyAudioSettings();
    return host;
}

} // namespace shell

INT_PTR AppMessageHandler(int message, INT_PTR param1, INT_PTR param2) {
    switch (message) {
    case AppMsg_Load: {
        std::string doubt;
        if (const std::optional<int> end = shell::TakeTheOnlyEditorsPlace(doubt))
            std::exit(*end);
        // The panel's background is by far the largest image of the first
        // frame: it decodes while the audio and MIDI devices are opened.
        if (VxString background; vx::FindResourcePath("background.png", "png", background))
            vg_prefetch_image_file(background.Get());
        host::StandaloneHost& host = shell::StartHost(shell::ProductHostOptions());
        // The settings folder's own trouble (settings.ini not written, say)
        // and how the place was made sure there are said in one box.
        if (!doubt.empty())
            host.TellBeside(doubt);
        return 0;
    }
    case AppMsg_Launched:
        Launch();
        return 0;
    case AppMsg_Destroy:
        if (HWND window = shell::MainWindow())
            DestroyWindow(window);
        return 0;
    case AppMsg_MenuCommand:
        if (HWND window = shell::MainWindow(); window && (param1 & 0xFFFF) != 0)
            SendMessage(window, WM_COMMAND, WPARAM(param1 & 0xFFFF), 0);
        return 0;
    case AppMsg_KeyEvent:
        return FilterKey(reinterpret_cast<const MSG*>(param1),
                         reinterpret_cast<const void*>(param2));
    default:
        return 0;
    }
}
