#pragma once

#include "framework/host/StandaloneHost.h"
#include "winlayer/WindowApi.h"

#include <string>

// The steps of filling the preferences dialog, which its procedure repeats
// when a choice changes what the other lists offer.
namespace shell {

// The device lists, channel lists and sample rates (steps 2 to 4).
void FillDeviceLists(host::StandaloneHost& host, HWND dialog);
// The eleven buffer sizes, the stored one selected.
void FillBufferSizes(host::StandaloneHost& host, HWND dialog);
void FillDriverList(host::StandaloneHost& host, HWND dialog);
void FillMidiLists(host::StandaloneHost& host, HWND dialog);
// A list's entry of a stored device or MIDI port that is not listed now.
std::string MissingEntry(const std::string& stored);
// The device or port a list's entry names: the listed one, or the stored one
// it shows as missing.
std::string ChosenName(const std::string& entry, const std::string& stored);
// Enables "Config..." when a sound settings tool is on the PATH.
void FillConfigButton(HWND dialog);

} // namespace shell
