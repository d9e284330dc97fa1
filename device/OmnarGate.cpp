#include "device/OmnarControl.h"

// What the gate is told of the pedal. Two serials to the last identity
// request are two pedals, whatever the connection; another serial alone is
// another pedal than the panel's; no pedal answered alone until this
// connection's did (the gate's own fact, never the connection flag, which
// the firmware page sets with no pedal found). A transfer's own messages go while it holds the
// pedal; another action's writes wait for its end. Replies held until the pedals say who answers
// hold nothing: the player's settings go meanwhile, as his knobs do, and the pedal takes them after
// what it sent.
omnar::PedalGate::Link OmnarControl::GateLink(bool forTransfer) const {
    using Link = omnar::PedalGate::Link;
    if (mTwoPedals || mOtherSerialAnswered)
        return Link::TwoPedals;
    if (mGate.OtherPedalAlone())
        return Link::OtherPedal;
    if (!mGate.PedalAlone())
        return Link::None;
    if (!forTransfer && PedalBusyWith())
        return Link::Busy;
    return Link::OnePedal;
}

bool OmnarControl::SendTransferWrite(std::span<const uint8_t> write, std::string& why) {
    if (!mGate.Pass(write, GateLink(true)))
        why = mGate.LastRefusal();
    else if (!SendSysEx({0, int(write.size()), write.data()}))
        why = "the MIDI port did not take it";
    else
        return true;
    return false;
}

bool OmnarControl::SendOrWhy(const omnar::DeviceMessage& message, std::string& why,
                             bool forTransfer) {
    if (!mGate.Pass(message.Bytes(), GateLink(forTransfer), PedalBusyWith()))
        why = mGate.LastRefusal();
    else if (!Send(message, forTransfer))
        why = "the MIDI port did not take it";
    else
        return true;
    return false;
}

bool OmnarControl::SendOrSay(const omnar::DeviceMessage& message, const std::string& refused) {
    std::string why;
    if (SendOrWhy(message, why))
        return true;
    ShowMessage((refused + ": " + why + ".").c_str());
    return false;
}

// An action that needs the one pedal, refused before it sends anything:
// two pedals are said as such, whatever else is missing.
const char* OmnarControl::NoPedalWords() const {
    return omnar::PedalGate::Refusal(omnar::PedalGate::Kind::Store,
                                     GateLink(false) == omnar::PedalGate::Link::TwoPedals
                                         ? omnar::PedalGate::Link::TwoPedals
                                         : omnar::PedalGate::Link::None);
}
