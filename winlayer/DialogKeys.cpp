/*
 * Chooses what a key-down does in a dialog by trying rules in a fixed order, where the first match
 * wins: FCONTROL clipboard keys in text, Escape, FCONTROL with W, Return, then Tab. Any other key
 * passes on.
 */
#include "winlayer/DialogKeys.h"

#include "winlayer/draw/Keyboard.h"

namespace winlayer {
namespace {

constexpr int kEscape = 27;
constexpr int kReturn = 13;
constexpr int kTab = 9;

// True only when FCONTROL is the sole flag besides FVIRTKEY, so Shift+Control+C is not a copy.
bool CommandAlone(int flags) {
    return (flags & ~FVIRTKEY) == FCONTROL;
}

} // namespace

DialogKey ChooseDialogKey(int key, int flags, KeyFocus focus) {
    const bool text = focus == KeyFocus::OneLineText || focus == KeyFocus::MultiLineText;
    if (CommandAlone(flags) && text) {
        if (key == 'C')
            return DialogKey::Copy;
        if (key == 'X')
            return DialogKey::Cut;
        if (key == 'V')
            return DialogKey::Paste;
    }
    if (key == kEscape && (flags & ~(FSHIFT | FVIRTKEY)) == 0) {
        const bool shift = (flags & FSHIFT) != 0;
        // In text, Shift+Escape drops the focus, and so does plain Escape in multi-line text;
        // everywhere else Escape cancels.
        if (text && (shift || focus == KeyFocus::MultiLineText))
            return DialogKey::DropFocus;
        return DialogKey::Cancel;
    }
    if (CommandAlone(flags) && key == 'W')
        return DialogKey::Cancel;
    // The keypad's Enter reports its flag above the low byte and counts too.
    if (key == kReturn && (flags & 0xFF & ~FVIRTKEY) == 0 && focus != KeyFocus::MultiLineText &&
        focus != KeyFocus::PushButton)
        return DialogKey::DefaultButton;
    // A multi-line text takes its Tab as text.
    if (key == kTab && (flags & ~(FSHIFT | FVIRTKEY)) == 0 && focus != KeyFocus::MultiLineText)
        return (flags & FSHIFT) ? DialogKey::PreviousControl : DialogKey::NextControl;
    return DialogKey::PassOn;
}

} // namespace winlayer
