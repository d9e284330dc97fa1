#pragma once

// What the editor's reply fuzz target arms before an input: the input's first
// byte modulo kCount. Its high nibble is the number of messages between
// transfer ticks, less one, so a seed whose first byte is an arm ticks after
// every message.

#include <cstdint>

namespace omnar::test {

enum class ReplyFuzzArm : std::uint8_t {
    kNone,
    kBackup,       // a backup with no file to go to
    kRestore,      // a restore of whatever the bank buffer holds
    kSlotSync,     // a slot sync half way
    kFirmware,     // a firmware image waiting for the loader
    kIRWait,       // IRs 300 and 385 asked for, 300's dump awaited
    kIdentityWait, // the same, 300's dump missed: the pedal asked who it is
    kCount
};

} // namespace omnar::test
