#include "app/AppShell.h"

#include "app/ShellIds.h"
#include "winlayer/window/WindowCalls.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace shell {

namespace {

using Held = std::vector<std::pair<std::string, std::string>>;

Held& HeldMessages() {
    static Held held;
    return held;
}

} // namespace

// A start's messages come before the main window: they wait for it, each
// said once, instead of standing alone on an empty screen.
void ShowOrHoldMessage(const std::string& text, const std::string& title) {
    if (HWND window = MainWindow()) {
        MessageBox(window, text.c_str(), title.c_str(), MB_OK);
        return;
    }
    Held& held = HeldMessages();
    const std::pair<std::string, std::string> message{text, title};
    if (std::find(held.begin(), held.end(), message) == held.end())
        held.push_back(message);
}

void ShowHeldMessages() {
    Held held = std::exchange(HeldMessages(), {});
    for (const auto& [text, title] : held)
        ShowOrHoldMessage(text, title);
}

} // namespace shell
