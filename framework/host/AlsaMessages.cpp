/*
 * Points the ALSA library's error handler at a function that does nothing, so every message it
 * reports is dropped.
 */
#include "framework/host/AlsaMessages.h"

#include <alsa/asoundlib.h>

namespace host {

namespace {

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void RouteAlsaMessages() {
    snd_lib_error_set_handler(&DropAlsaMessage);
}

} // namespace host
