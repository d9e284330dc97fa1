/*
 * Provides the shell test fixture. A single process-wide log receives entries from the recording
 * product, from the host's message function and from the quit delegate. ShellTest::SetUp clears
 * that log, resets the product's static flags and installs the quit delegate on the test
 * application. StartHost builds the host on the fixture's fake MIDI, audio and JACK states, and
 * Launch and RunPreferences send the application messages that show the main window and open
 * Preferences. TearDown destroys the host and drains queued main-thread work before removing the
 * delegate. The free helpers read and drive the dialog's combo boxes and buttons only through
 * window messages.
 */
#include "tests/app/ShellFixture.h"

#include "app/ShellIds.h"
#include "app/ShellResources.h"
#include "platform/ak/test/AkTest.h"
#include "winlayer/InputRecords.h"
#include "winlayer/window/WindowCalls.h"
#include "winlayer/window/WindowView.h"

namespace shell::test {

// A function-local static, so the log is created on first use and shared by every test in the
// process; SetUp clears it at the start of each test.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

ShellProduct::ShellProduct(const vx::InstanceInfo& info) : HostProduct(info) {
    SetEditorSize(800, 500);
}

ShellProduct::~ShellProduct() {
    // Logged so a test can see when the host lets go of its product, after whatever the product
    // logged before.
    Log().push_back("product deleted");
}

bool ShellProduct::OnHostRequestingAboutBox() {
    Log().push_back("about");
    // The answer comes from a static flag that SetUp resets to false, so unless a test sets it the
    // host is told the request was not handled.
    return handlesAbout;
}

bool ShellProduct::OnHostRequestingManual() {
    Log().push_back("manual");
    return handlesManual;
}

void ShellProduct::OnHostRequestingMessage(int32_t command) {
    Log().push_back("message " + std::to_string(command));
}

void ShellProduct::OnEditorClose() {
    // A fixed seven-byte message handed to SendSysEx with offset 0 and its size taken by sizeof;
    // the log entry records whether the send succeeded.
    static const uint8_t kEditorClosed[] = {0xF0, 0x00, 0x51, 0x21, 0x05, 0x7F, 0xF7};
    Log().push_back(SendSysEx(vx::ISysEx{0, int32_t(sizeof kEditorClosed), kEditorClosed})
                        ? "editor closed, told the device"
                        : "editor closed");
}

bool QuitRecorder::ShouldTerminate() {
    // The entry records whether StandaloneHost::Current() still returned a host at the moment the
    // quit was asked.
    Log().push_back(host::StandaloneHost::Current() ? "quit with the host" : "quit");
    return false;
}

void ShellTest::SetUp() {
    app = ak::test::App();
    // The remaining steps need the application, so a missing one stops SetUp here.
    ASSERT_NE(app, nullptr);
    app->SetDelegate(&quit);
    Log().clear();
    // These flags are static and outlive a test, so each is reset here; otherwise one test's
    // setting would carry into the next.
    ShellProduct::handlesAbout = ShellProduct::handlesManual = false;
    RegisterResources();
}

void ShellTest::TearDown() {
    // The destroy message goes first while the host still exists, then the host itself is
    // destroyed; WaitUntilServed drains work queued by either before the delegate is cleared, so
    // queued work that asks to quit still reaches the recorder.
    AppMessageHandler(AppMsg_Destroy, 0, 0);
    host::StandaloneHost::Destroy();
    ak::test::WaitUntilServed();
    app->SetDelegate(nullptr);
}

host::StandaloneHost& ShellTest::StartHost() {
    host::HostOptions options;
    // Every product the host makes is a ShellProduct, so its callbacks land in Log().
    options.makeProduct = [](const vx::InstanceInfo& info) {
        return std::make_unique<ShellProduct>(info);
    };
    // Messages the host would show are logged as "title: text" instead of being shown.
    options.showMessage = [](const std::string& text, const std::string& title) {
        Log().push_back(title + ": " + text);
    };
    options.midiApiOrder = mApiOrder;
    // Each fake is built from the fixture's state (mMidi, mAudio, mJack), so tests configure that
    // state before calling StartHost.
    options.midi = std::make_shared<host::test::FakeMidiSystem>(mMidi);
    options.audio = std::make_shared<host::test::FakeAudioSystem>(mAudio);
    options.jack = std::make_shared<host::test::FakeJackWatch>(mJack);
    return shell::StartHost(std::move(options));
}

HWND ShellTest::Launch() {
    AppMessageHandler(AppMsg_Launched, 0, 0);
    // A missing main window fails the expectation and returns null without waiting.
    HWND window = MainWindow();
    EXPECT_NE(window, nullptr);
    // Waits only when the handle maps to a toolkit window; a failed wait is an expectation, so the
    // handle is still returned.
    if (ak::Window* shown = window ? winlayer::FindWindow(window) : nullptr) {
        EXPECT_TRUE(ak::test::WaitUntilShown(*shown));
    }
    return window;
}

namespace {

HWND OpenDialog(const char* title) {
    // Returns the handle of the first open window whose title matches exactly, taken from its
    // content view; closed windows are skipped, so a dialog that has ended is not found again.
    for (const auto& window : ak::Window::AllWindows())
        if (!window->IsClosed() && window->Title() == title)
            return winlayer::HandleOf(window->ContentView());
    return nullptr;
}

} // namespace

void ShellTest::RunPreferences(const std::function<void(HWND dialog)>& script) {
    bool ran = false;
    // The script is queued before the menu command because the command runs the dialog's modal
    // loop and does not return until the dialog ends; the queued task runs inside that loop.
    ak::Application::RunOnMainLater([&] {
        HWND dialog = OpenDialog("Preferences");
        ran = dialog != nullptr;
        // An ASSERT inside the lambda returns only from the lambda; ran stays false, so the EXPECT
        // after the modal loop reports it.
        ASSERT_NE(dialog, nullptr) << "no preferences dialog";
        script(dialog);
        // Ends the dialog only when its handle is still valid and a Preferences window is still
        // open, so a script that already pressed OK or Cancel does not end it twice.
        if (IsWindow(dialog) && OpenDialog("Preferences"))
            EndDialog(dialog, -5);
    });
    AppMessageHandler(AppMsg_MenuCommand, kCmdPreferences, 0);
    EXPECT_TRUE(ran);
}

std::vector<std::string> Entries(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> entries;
    const int count = int(SendMessage(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The buffer is one longer than the reported length to hold the terminator; the copy up to
        // the first null leaves no trailing zero in the entry.
        std::string text(size_t(SendMessage(list, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, '\0');
        SendMessage(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        entries.emplace_back(text.c_str());
    }
    return entries;
}

int Selected(HWND dialog, int id) {
    return int(SendMessage(GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0));
}

void Choose(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    SendMessage(list, CB_SETCURSEL, WPARAM(index), 0);
    // Setting the selection by message raises no notification, so the CBN_SELCHANGE a user's pick
    // would produce is sent by hand: code in the high word, control id in the low word, control
    // handle as lParam.
    SendMessage(dialog, WM_COMMAND, (WPARAM(CBN_SELCHANGE) << 16) | WPARAM(id),
                reinterpret_cast<LPARAM>(list));
}

void Press(HWND dialog, int id) {
    // Sends a command with notification code 0 in the high word and the button's id in the low
    // word, which is what a button click delivers.
    SendMessage(dialog, WM_COMMAND, WPARAM(id), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::vector<std::string> CallsSince(host::test::FakeAudioState& audio, size_t mark) {
    // Copies the calls once and returns those from index mark onward; a mark at or past the end
    // gives an empty list.
    const std::vector<std::string> calls = audio.Calls();
    return mark < calls.size() ? std::vector<std::string>(calls.begin() + long(mark), calls.end())
                               : std::vector<std::string>{};
}

} // namespace shell::test
