#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace host {

// One MIDI port's client of the JACK server, through libjack itself, for the
// program's input and output alike: the listing of the other side's ports
// and the one port's making, joining and closing. Its calls wait on the
// server (the host makes them on the JACK worker), all but the listing,
// which reads the process's own map of the server's table.
class JackMidiClient {
public:
    enum class Side { Input, Output };

    JackMidiClient(const JackMidiClient&) = delete;
    JackMidiClient& operator=(const JackMidiClient&) = delete;

    // The server's ports of the other side, listed anew at each call; past
    // the end the name is empty.
    unsigned PortCount();
    std::string PortName(unsigned index);
    // Makes the port and joins the listed port at `index` to it.
    void OpenPort(unsigned index, const std::string& name);
    void OpenVirtualPort(const std::string& name);
    void ClosePort();
    // Whether libjack still holds the client (see JackClients): else the
    // object is kept, never called.
    bool Closable() const;

protected:
    // Opens the client; throws std::runtime_error with the reason.
    JackMidiClient(const std::string& client, Side side);
    ~JackMidiClient();
    // Once the derived object can take its cycles; throws as the open does.
    void Activate(int (*process)(uint32_t frames, void* self), void* self);
    // Ends the client: once it returns no process callback runs or will. The
    // derived object calls it before anything its callback reads goes.
    void Close();
    _jack_port* Port() const { return mPort.load(); }

private:
    std::vector<std::string> OtherSidePorts() const;

    std::string mName;
    Side mSide;
    _jack_client* mClient = nullptr;
    uint64_t mOpened = 0; // the client's open (see JackClients)
    std::atomic<_jack_port*> mPort{nullptr};
};

} // namespace host
