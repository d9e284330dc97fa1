#pragma once

// The host end to end on a private JACK server: the real MIDI and audio
// libraries, the editor, and the device simulator on that server.
#include "controls/ITextControl.h"
#include "device/OmnarControl.h"
#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"
#include "framework/host/PortMatch.h"
#include "framework/host/StandaloneHost.h"
#include "platform/ak/RunLoop.h"
#include "tests/devsim/GoldenVectors.h"
#include "tests/devsim/JackServerFixture.h"
#include "tests/framework/PluginFixtures.h"
#include "tests/framework/host/FakeAudioSystem.h"
#include "tests/support/Watchdog.h"
#include "tests/support/Within.h"

#include <gmock/gmock.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace host::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// How long the host's end may take on a loaded machine before it is taken
// for hung: closing its JACK clients waits on the server.
inline constexpr auto kHostEndWait = std::chrono::seconds(120);

// The editor, recording every SysEx that reaches it and the thread it ran on.
class RecordingEditor : public OmnarControl {
public:
    using OmnarControl::mConnected;
    using OmnarControl::OmnarControl;
    void ProcessSysEx(const vx::ISysEx& sysex) override {
        replies.emplace_back(sysex.data, sysex.data + sysex.size);
        threads.push_back(std::this_thread::get_id());
        OmnarControl::ProcessSysEx(sysex);
    }
    void OnIdle() override {
        ++uiTicks;
        OmnarControl::OnIdle();
    }
    // Connected, its exchanges with the pedal over: nothing awaited.
    bool Settled() const {
        return mConnected && mAwaited == decltype(mAwaited){} && !mSlotSyncActive &&
               !mBulkBeginPending;
    }
    // The status row alone, on a recording canvas.
    void OpenStatusRow() {
        SetMakeGraphicsFunc([this] {
            return std::make_unique<vx::test::AttachingCanvas>(*this, mRowEvents, 1920, 1200, 1.f);
        });
        SetLayoutFunc([this](vx::ui::ICanvas* canvas) {
            for (const int tag : {151, 152, 153})
                canvas->AddControl(new vx::ui::ITextControl(vx::ui::IRECT(0, 0, 400, 20)), tag,
                                   "texts");
            mLayoutBuilt = true;
        });
        OpenEditor(nullptr);
    }
    // Its three lines, one a line.
    std::string Row() {
        std::string row;
        for (const int tag : {151, 152, 153}) {
            const auto* line =
                GetGraphics()
                    ? dynamic_cast<vx::ui::ITextControl*>(GetGraphics()->FindControlByTag(tag))
                    : nullptr;
            row += (line ? line->GetString() : std::string("(none)")) + "\n";
        }
        return row;
    }
    std::vector<std::vector<uint8_t>> replies;
    std::vector<std::thread::id> threads;
    int uiTicks = 0;

private:
    std::vector<std::string> mRowEvents;
};

struct Row {
    const char* name;
    bool virtualPorts; // joined by hand instead of opened by name
    bool fakeAudio;    // an audio system with no device at all
    bool defaultOrder; // ALSA first, on a machine where its sequencer cannot open
};

// Sets a variable for the object's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : mName(name) {
        if (const char* old = std::getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

class HostJackTest : public devsim::test::JackServerTest {
protected:
    void TearDown() override {
        mHost.reset(); // its JACK clients go before the server
        // The calls handed to the worker end on this server, not at its end
        // (a server that waits for a client is killed, keeping its row in
        // JACK's table of servers), nor ahead of the next test's calls.
        EXPECT_TRUE(omnar::test::Within(60s, [] { return JackWorker::Idle(); }))
            << "the JACK calls handed to the worker were still under way a minute after the test";
        mNoAlsa.reset();
        mData.reset();
        mConfig.reset();
        JackServerTest::TearDown();
    }

    void Join(const std::string& from, const std::string& to) {
        jack_status_t status;
        jack_client_t* client =
            jack_client_open((mServerName + "-joiner").c_str(), JackNoStartServer, &status);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(jack_connect(client, from.c_str(), to.c_str()), 0) << from << " -> " << to;
        jack_client_close(client);
    }

    // A port of the program's one client, by its full name.
    static std::string ProgramPort(const std::string& port) {
        return std::string(kProgramClientName) + ":" + port;
    }

    // The clients that have ports on the server, each once. Listed by the
    // server's probe: a client opened here to look would share libjack's
    // state with the program's own.
    std::vector<std::string> ClientsWithPorts() { return Owners(PortsOnServer()); }
    static std::vector<std::string> Owners(const std::vector<std::string>& ports) {
        std::vector<std::string> clients;
        for (const std::string& port : ports) {
            const std::string owner = port.substr(0, port.find(':'));
            if (std::find(clients.begin(), clients.end(), owner) == clients.end())
                clients.push_back(owner);
        }
        std::sort(clients.begin(), clients.end());
        return clients;
    }

    // The program's clients on the server, by name: those with ports, and
    // those it ever named (JACK renames one whose name is taken) known to the
    // server with none. One, kProgramClientName, once it has settled.
    std::vector<std::string> ProgramClientsOnServer() const {
        std::vector<std::string> found;
        for (const std::string& client : Owners(PortsOnServer()))
            if (IsProgramClient(client))
                found.push_back(client);
        static const char* const kNames[] = {"OmnarControl",
                                             "OmnarControl-01",
                                             "OmnarControl-02",
                                             "OmnarControl-03",
                                             "OmnarControl Watch",
                                             "OmnarControl MIDI In",
                                             "OmnarControl MIDI In-01",
                                             "OmnarControl MIDI Out",
                                             "RtApiJackInfo"};
        for (const std::string name : kNames)
            if (std::find(found.begin(), found.end(), name) == found.end() &&
                GraphHas("client " + name))
                found.push_back(name);
        std::sort(found.begin(), found.end());
        return found;
    }
    static bool IsProgramClient(const std::string& client) {
        return client == "OmnarControl" || client.starts_with("OmnarControl-") ||
               client.starts_with("OmnarControl ") || client == "RtApiJackInfo";
    }

    // Sends the identity request until the golden reply reaches the editor:
    // JACK drops a cycle's MIDI when the dummy driver overruns on a busy machine,
    // and under a sanitizer on a loaded one a reply can take seconds. A caller
    // that looks the ports up again between tries gives a shorter bound.
    bool ExchangeIdentity(RecordingEditor& editor, std::chrono::seconds within = 30s) {
        const std::vector<uint8_t> golden(std::begin(golden::kIdentityReply),
                                          std::end(golden::kIdentityReply));
        const auto received = [&] {
            return std::find(editor.replies.begin(), editor.replies.end(), golden) !=
                   editor.replies.end();
        };
        const auto giveUp = Clock::now() + within;
        while (!received() && Clock::now() < giveUp) {
            editor.SendIdentityRequest();
            const auto deadline = Clock::now() + 1s;
            while (!received() && Clock::now() < deadline) {
                while (ak::RunLoop::Iterate(false)) {
                }
                std::this_thread::sleep_for(5ms);
            }
        }
        return received();
    }

    // The real libraries and the recording editor, its boxes kept in mMessages.
    HostOptions EditorOptions() {
        HostOptions options;
        options.makeProduct = [](const vx::InstanceInfo& info) {
            return std::make_unique<RecordingEditor>(info);
        };
        options.showMessage = [this](const std::string& text, const std::string&) {
            mMessages.push_back(text);
        };
        return options;
    }
    // The same on JACK's MIDI alone.
    HostOptions JackEditorOptions() {
        HostOptions options = EditorOptions();
        options.midiApiOrder = {MidiApi::Jack};
        return options;
    }

    // The server, devsim and the host on them, settings.ini naming the row's ports.
    void StartHost(const Row& row) {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(StartNamedDevsim());
        ASSERT_NO_FATAL_FAILURE(MakeHost(row));
        ASSERT_TRUE(mHost->StartUp());
        ASSERT_TRUE(mHost->HasMidiObjects());
        if (row.virtualPorts) {
            ASSERT_NO_FATAL_FAILURE(Join(SimOutPort(), ProgramPort(kInputPortName)));
            ASSERT_NO_FATAL_FAILURE(Join(ProgramPort(kOutputPortName), SimInPort()));
        }
        EXPECT_EQ(mHost->ApplyAudioSettings(), !row.fakeAudio);
        EXPECT_EQ(mMessages.size(), row.fakeAudio ? 1u : 0u);
    }

    // The host, not yet started, with settings.ini naming the row's ports.
    void MakeHost(const Row& row, std::shared_ptr<JackSession> session = nullptr) {
        mConfig.emplace("XDG_CONFIG_HOME", (mDir / "config").string());
        mData.emplace("XDG_DATA_HOME", (mDir / "data").string());
        std::filesystem::create_directories(mDir / "config" / "OmnarControl");
        const std::string alsaConfig = (mDir / "empty-alsa.conf").string();
        std::ofstream(alsaConfig).put('\n');
        if (row.defaultOrder)
            mNoAlsa.emplace("ALSA_CONFIG_PATH", alsaConfig);
        std::ofstream(mDir / "config" / "OmnarControl" / "settings.ini")
            << "[audio]\ndriver=2\n[midi]\nindev="
            << (row.virtualPorts ? "virtual input" : SimOutPort())
            << "\noutdev=" << (row.virtualPorts ? "virtual output" : SimInPort()) << "\n";

        HostOptions options = EditorOptions();
        options.jackSession = std::move(session);
        if (!row.defaultOrder)
            options.midiApiOrder = {MidiApi::Jack};
        if (row.fakeAudio)
            options.audio = std::make_shared<host::test::FakeAudioSystem>(
                std::make_shared<host::test::FakeAudioState>());
        mHost = std::make_unique<StandaloneHost>(std::move(options));
    }

    RecordingEditor& Editor() { return static_cast<RecordingEditor&>(mHost->Plugin()); }

    void RunRow(const Row& row) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(StartHost(row));
        auto& editor = Editor();

        ASSERT_TRUE(ExchangeIdentity(editor)) << "no identity reply to five tries of a second each";
        // A patchbay shows the program as one client under its name.
        const std::vector<std::string> ports = PortsOnServer();
        std::vector<std::string> clients = Owners(ports);
        std::erase_if(clients, [&](const std::string& client) {
            return client == "system" || SimOutPort().starts_with(client + ":") ||
                   SimInPort().starts_with(client + ":");
        });
        EXPECT_EQ(clients, std::vector<std::string>{kProgramClientName});
        // And its MIDI ports in it under their own names, however opened.
        for (const char* name : {kInputPortName, kOutputPortName})
            EXPECT_THAT(ports, testing::Contains(ProgramPort(name)));
        for (const std::thread::id thread : editor.threads)
            EXPECT_EQ(thread, std::this_thread::get_id());
        EXPECT_TRUE(editor.mConnected);
        if (!row.fakeAudio) {
            EXPECT_GT(mHost->FramesProcessed(), 0u) << "no audio callback ran";
            EXPECT_EQ(mHost->Settings().audioOutput, "system");
        }
        // Its end is awaited, not timed: a loaded machine may take long.
        omnar::test::EndsWithin(kHostEndWait, "the host's end", [&] { mHost.reset(); });
    }

    std::unique_ptr<StandaloneHost> mHost;
    std::vector<std::string> mMessages;
    std::optional<ScopedVariable> mConfig;
    std::optional<ScopedVariable> mData;
    std::optional<ScopedVariable> mNoAlsa;
};

} // namespace host::test
