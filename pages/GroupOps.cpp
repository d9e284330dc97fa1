/*
 * Each helper applies one hide or disable flag to every control the canvas visits for a group, or
 * to the single control found by tag; a tag with no control does nothing.
 */
#include "pages/GroupOps.h"

#include "toolkit/ICanvas.h"

namespace omnar::pages {

void HideGroup(vx::ui::ICanvas& canvas, const char* group, bool hide) {
    canvas.ForEachControlInGroup(group, [hide](vx::ui::IControl* c) { c->Hide(hide); });
}

void DisableGroup(vx::ui::ICanvas& canvas, const char* group, bool disable) {
    canvas.ForEachControlInGroup(group,
                                 [disable](vx::ui::IControl* c) { c->SetDisabled(disable); });
}

void HideTag(vx::ui::ICanvas& canvas, int tag, bool hide) {
    if (vx::ui::IControl* control = canvas.FindControlByTag(tag))
        control->Hide(hide);
}

void DisableTag(vx::ui::ICanvas& canvas, int tag, bool disable) {
    if (vx::ui::IControl* control = canvas.FindControlByTag(tag))
        control->SetDisabled(disable);
}

bool GroupShown(vx::ui::ICanvas& canvas, const char* group) {
    bool shown = false;
    // The visibility of each control is ORed in, so one visible control makes the group shown; a
    // group with no controls gives false.
    canvas.ForEachControlInGroup(group, [&shown](vx::ui::IControl* c) { shown |= !c->IsHidden(); });
    return shown;
}

} // namespace omnar::pages
