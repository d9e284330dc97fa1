#include "device/OmnarControl.h"

// What the gate is told of the pedal. Two serials to the last identity
// request are two pedals, whatever the connection; none is connected until
// one answered alone. A transfer's own messages go while it holds the pedal;
// another action's writes wait for its end. Replies held until the pedals
// say who answers hold nothing: the player's settings go meanwhile, as his
// knobs do, and the pedal takes them after what it sent.
omnar::PedalGate::Link OmnarControl::GateLink(bool forTransfer) const {
    using Link = omnar::PedalGate::Link;
    if (mTwoPedals || mOtherSerialAnswered)
        return Link::TwoPedals;
    if (!mConnected)
        return Link::None;
    if (!forTransfer && PedalBusyWith())
        return Link::Busy;
    return Link::OnePedal;
}

bool OmnarControl::SendTransferWrite(std::span<const uint8_t> write) {
    if (!mGate.Pass(write, GateLink(true)))
        return false;
    return SendSysEx({0, int(write.size()), write.data()});
}

bool OmnarControl::SendOrSay(const omnar::DeviceMessage& message, const std::string& refused) {
    const char* why = nullptr;
    if (!mGate.Pass(message.Bytes(), GateLink(false), PedalBusyWith()))
        why = mGate.LastRefusal().c_str();
    else if (!Send(message))
        why = "the MIDI port did not take it";
    if (!why)
        return true;
    ShowMessage((refused + ": " + why + ".").c_str());
    return false;
}
