#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace omnar {

// The one door for what the editor sends. A message that changes what a
// pedal stores goes only while one pedal answered alone in this connection
// and no other transfer holds it; one that changes what it plays goes while
// one pedal answered alone; requests always go, and the loader's messages
// also to a pedal that answered only in its loader. Two pedals on the ports
// would both take a write, and no pedal takes none: an action whose message
// is refused sends nothing and says why in its own words.
class PedalGate {
public:
    enum class Kind {
        Request, // asks or tells, changes nothing: identity, dumps, names
        Play,    // the edit buffer: a value, a preset selected, the panel sent
        Store,   // a store, settings, a factory reset, an IR or a restore's write
        Loader,  // the firmware loader's
    };
    enum class Link {
        OnePedal,   // one pedal answered alone and the connection holds
        TwoPedals,  // another serial answered the last request
        None,       // no pedal answered alone in this connection
        Busy,       // another transfer holds the one pedal
        OtherPedal, // another serial, alone, answered the last question
    };

    // By the message's header and command; what it cannot tell is a Store.
    static Kind KindOf(std::span<const std::uint8_t> message);
    // Null when a message of the kind may go over the link; else why not,
    // in words that follow an action's own ("... was not sent: why").
    static const char* Refusal(Kind kind, Link link);

    // Whether the message may go now; a refusal keeps its words, with
    // `busyWith` saying what holds the pedal when the link is busy.
    bool Pass(std::span<const std::uint8_t> message, Link link, const char* busyWith = nullptr);
    // Why the last message refused was refused; empty before any was.
    const std::string& LastRefusal() const { return mLastRefusal; }

    // What the pedals say of themselves, and nothing else: the serial of
    // this connection's pedal, and whether it, and no other, answered the
    // last identity question. A new question counts its answers anew; the
    // pedal stays alone until another serial answers or the connection ends.
    void Asked();
    void Answered(const std::string& serial);
    // The pedal that answered alone is this connection's from now on.
    void Connected(const std::string& serial);
    // The connection ended: its pedal answers nothing until it is made again.
    void Lost();
    const std::optional<std::string>& Pedal() const { return mPedal; }
    bool PedalAlone() const { return mPedal && mAlone; }
    // Another serial answered the last question, and this connection's pedal did not.
    bool OtherPedalAlone() const { return mPedal && mOtherAnswered && !mPedalAnswered; }

private:
    std::string mLastRefusal;
    std::optional<std::string> mPedal;
    bool mAlone = false;
    bool mPedalAnswered = false; // to the last question
    bool mOtherAnswered = false; // to the last question
};

} // namespace omnar
