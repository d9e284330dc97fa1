#pragma once

#include "framework/host/AudioSystem.h"
#include "framework/host/JackMaking.h"
#include "framework/host/JackMidiReader.h"
#include "framework/host/JackMidiWriter.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A program's one client of the JACK server: every port it has there, one
// process callback that serves them all and counts the server's cycles, one
// end callback and the server's news. libjack keeps one state for all the
// clients of a process and frees them all at the next open once one heard
// its server end, so a program of several clients came back from a server's
// return split, part of it forgotten. This one is made, ended and made again
// as a whole, on the JACK worker: the client of a gone server is closed there
// before the next is opened. libjack is called only on the worker and in the
// client's own callbacks.
class JackSession {
public:
    enum class Side { Input, Output };

    explicit JackSession(std::string clientName);
    // The client closes on the worker; waited for up to the worker's patience.
    ~JackSession();
    // The client closes, whatever still holds the session (a port kept
    // uncalled until the process ends), and none is made again: the
    // program's end closes it before anything its callbacks reach goes.
    void End();
    // The program's end has begun: its ports stay until the client's close
    // takes them. libjack's own thread walks the client's ports unlocked
    // for each latency notice the server sends after a graph change, and a
    // port let go meanwhile frees what it walks.
    void Ending();
    JackSession(const JackSession&) = delete;
    JackSession& operator=(const JackSession&) = delete;

    // Whether the client is on a server that has not ended. Opens it when it
    // has none, letting go of one whose server ended first; an open that
    // outruns the worker's patience goes on, and a later call takes it.
    bool Reach();
    // Reach, and whether the client reached is on the server the one before
    // it was on: a server that threw the client out, or dropped it, runs on
    // and takes the next at once; one that ended does not.
    bool ReachedRunningOn();
    // Why the last open failed: libjack's status in words; empty after one
    // that succeeded.
    const std::string& Failure() const { return mFailure; }
    // Whether the last open failed for want of a server.
    bool NoServer() const { return mNoServer; }
    // Whether a running server refused the last open, or to activate it.
    bool Refused() const { return mRefused; }
    // The client's name on its server, which may differ from the one asked
    // for when that was taken.
    const std::string& Name() const { return mName; }

    // How often a server of this session's clients ended, and how much news
    // (a port or client come or gone, an end) they heard; any thread.
    uint64_t Departures() const;
    uint64_t News() const;
    // Cycles the process callback ran, over every client made; any thread.
    uint64_t CyclesRun() const;
    // Clients made so far: a port or stream belongs to the one it was made on.
    uint64_t Generation() const;
    bool OpenUnderWay() const { return mMaking.UnderWay(); }
    // How long libjack's open of a client has been under way on the worker:
    // a server stopped, or one that never answers, holds it; zero while no
    // open runs. Any thread.
    std::chrono::milliseconds OpenHeldFor() const;

    // ---- The server's cycles as the client's own callback saw them ----
    // How long they stood still: since the last began, or the wait that one
    // ended when longer (a graph held between its cycles), or since the
    // server began holding the client's making, before the first; with no
    // client, since a running server holds its making (an open or
    // activation under way or refused); else zero.
    std::chrono::milliseconds StillFor() const;
    // How long they have followed each other within kJackStallBound, from
    // the first of that run to the last; nothing before the first.
    std::optional<std::chrono::milliseconds> RegularFor() const;
    // Whether two cycles began after the time: one may have been under way.
    bool CycledSince(std::chrono::steady_clock::time_point time) const;
    // The server's period and rate, as the last client saw them.
    uint32_t Period() const;
    uint32_t SampleRate() const;

    // What the input port delivers and the output port sends; they outlive
    // every client, so a return keeps their settings.
    JackMidiReader& Input();
    JackMidiWriter& Output();
    // Registers the side's MIDI port as `own` on the client reached, joined
    // to the server's port `other` unless it is empty; throws
    // std::runtime_error with the reason, JackNoAnswer when the worker did
    // not answer in time. An open port stays as it is.
    void OpenMidiPort(Side side, const std::string& own, const std::string& other = {});
    void CloseMidiPort(Side side);
    // Joins the side's open port again to the server's port it was opened
    // on, when something else (a patchbay) cut them apart; true when it did.
    // Throws JackNoAnswer when the worker did not answer in time.
    bool RejoinMidiPort(Side side);
    // The server's ports of a type and flags, by full name, in its order;
    // `pattern` as libjack's (a regular expression), null for every port.
    std::vector<std::string> Ports(const char* type, unsigned long flags,
                                   const char* pattern = nullptr);

    // ---- The audio stream: its ports on the client, served by its callback ----
    struct AudioSide {
        std::string device; // the JACK client whose ports are joined
        unsigned channels = 0;
        unsigned firstChannel = 0;
    };
    // Registers the stream's ports and joins them to the device's; `frames`
    // becomes the server's period. Throws as OpenMidiPort.
    void OpenAudio(const AudioSide& output, const AudioSide* input, unsigned sampleRate,
                   unsigned& frames, AudioCallback callback, void* user);
    // The callback runs only while started; a stopped stream sounds silence.
    void RunAudio(bool running);
    void CloseAudio();
    bool AudioOpen() const;
    // Whether the stream's first port is still on the server: one under load
    // may drop a client and tell it nothing. Only a listing of a server that
    // still lists its own ports tells a drop: a client gone with its server,
    // or one whose dying server lists nothing of its own, counts as listed.
    bool AudioListed();
    // Whether the server still lists its own (`system`) ports to the client
    // in hand: false once it went, or while its listing is a dying server's.
    bool ServerListsItsOwnPorts();

    // What the worker's calls and the client's callbacks share: it lives
    // until the last of them is done with it.
    struct Core;
    struct Client;
    struct Audio;

private:
    void LetGo();
    // The stream's callback leaves the client's cycles here, without
    // libjack: whatever it reaches may go once this returns.
    void DetachAudio();
    bool AudioOnClient() const;

    const std::string mAsked;
    std::string mName;
    std::string mFailure;
    bool mNoServer = false;
    bool mEnded = false;
    bool mRefused = false;
    std::shared_ptr<Core> mCore;
    // Only the worker's calls hold a client besides this: its last owner
    // lets go on the worker, so no client closes after a later open.
    std::shared_ptr<Client> mClient;
    // The stream as the main thread runs it, and the client its ports are
    // on (by its making's number, never a hold on it).
    std::shared_ptr<Audio> mAudio;
    uint64_t mAudioOn = 0;
    std::string mJoinedTo[2]; // by side: the server's port each MIDI port was opened on
    JackMaking<Client> mMaking;
};

} // namespace host
