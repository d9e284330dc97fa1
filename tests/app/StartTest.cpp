// The load message's own start on the host's fakes: what it writes to
// settings.ini, and when a settings problem it met reaches the user.
#include "app/ShellIds.h"
#include "platform/ak/test/AkTest.h"
#include "tests/app/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace shell::test {
namespace {

namespace fs = std::filesystem;

using ShellStart = ShellTest;

// A first start stores its thirteen keys in one rewrite of the file, not one
// a key, though its MIDI ports turn "off" and its audio devices are chosen
// one after another.
TEST_F(ShellStart, AStartRewritesTheFileOnce) {
    const fs::path folder = fs::path(SettingsPath()).parent_path();
    fs::create_directories(folder);
    mAudio->devices = {host::test::Device("Card", 2, 2, true, true)};
    mAudio->callbackThread = false;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Each write stages its own temporary; counting those, each under a name
    // of its own, no two events can be merged into one.
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
    StartHost();
    const host::HostSettings saved = host::ReadHostSettings(SettingsPath());
    EXPECT_EQ(saved.midiInput, "off");
    EXPECT_EQ(saved.audioOutput, "Card");
    const std::string text = SettingsText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), 13) << text;
    int writes = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            writes +=
                event->len > 0 && std::string(event->name).starts_with(".settings.ini.omnar-tmp-");
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_EQ(writes, 1);
}

// A box at the start would stand alone before the window: the problem waits
// for the main window, comes once, and Preferences confirmed later do not
// bring it back.
TEST_F(ShellStart, ASettingsProblemWaitsForTheMainWindowAndIsSaidOnce) {
    std::string text = "[midi]\nindev=A\n[notes]\n";
    while (text.size() <= (1u << 20))
        text += "line=some text that makes the file large\n";
    WriteSettings(text);
    const auto said = [] {
        return std::count_if(Log().begin(), Log().end(), [](const std::string& entry) {
            return entry.find("is larger than 1 MiB and was not read") != std::string::npos;
        });
    };
    StartHost();
    EXPECT_EQ(said(), 0) << "said before the main window";
    ASSERT_NE(Launch(), nullptr);
    EXPECT_TRUE(ak::test::PumpUntil([&] { return said() > 0; })) << "never said";
    RunPreferences([](HWND dialog) { Press(dialog, kOk); });
    EXPECT_TRUE(ak::test::WaitUntilServed());
    EXPECT_EQ(said(), 1);
    EXPECT_EQ(SettingsText(), text);
}

} // namespace
} // namespace shell::test
