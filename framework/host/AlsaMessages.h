#pragma once

namespace host {

// Takes the ALSA library's own messages off stderr. It says one for every
// card and control it does not find while the audio and MIDI libraries probe
// (eight at each listing on a machine without a sound card), and none of
// them is the user's business: a device that fails reaches the user in the
// program's words, from the library that failed. Process-wide, idempotent.
void RouteAlsaMessages();

} // namespace host
