#pragma once

// The name of a library or pedal slot file: "001.dat" holds slot (or IR) 0,
// as the editor's library names it.

#include "device/SlotFileName.h"

namespace omnar::test {

using omnar::SlotFileName;

} // namespace omnar::test
