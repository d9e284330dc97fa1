// Control list, tags, groups, special-control slots and removal.
#include "toolkit/ICanvas.h"

#include "framework/IParam.h"
#include "toolkit/IContainerBase.h"

#include <cassert>
#include <cstring>

namespace vx::ui {

// Compares the calling thread with mainThread; the check runs only in builds where assert is
// enabled.
void ICanvas::AssertMainThread() const {
    assert(std::this_thread::get_id() == mainThread && "graphics context used off its thread");
}

// The caller gives up ownership in every case. On a duplicate tag or a failed list insert the
// control is deleted and nullptr is returned. A negative tag leaves the control out of tagMap.
IControl* ICanvas::AddControl(IControl* control, int tag, const char* group) {
    AssertMainThread();
    if (!control)
        return nullptr;
    // try_emplace never overwrites an existing entry. Adding two controls under tag 5 keeps the
    // first, deletes the second and returns nullptr.
    if (tag >= 0 && !tagMap.try_emplace(tag, control).second) {
        delete control;
        return nullptr;
    }
    // delegate and graphics are set before OnInit, so the init hooks can already reach the
    // context.
    control->delegate = &delegate;
    control->graphics = this;
    NoteControlDirty(); // a new control starts dirty
    control->OnInit();
    control->OnResize();
    control->OnRescale();
    // A null group is stored as an empty string, which ForEachControlInGroup never matches.
    control->group.SetBounded(group ? group : "");
    // The tag is erased before the delete so tagMap never keeps a pointer to a freed control.
    if (!controls.Add(control)) {
        // Out of memory: a control left out of the list would be lost.
        if (tag >= 0)
            tagMap.erase(tag);
        delete control;
        return nullptr;
    }
    // Runs only once the control is in the list, so the hook can find it there.
    control->OnAddedToGraphics();
    return control;
}

// Shared setup for slot controls. They never enter the control list or tagMap, so tag lookups,
// FindControlByParam and UpdatePeers skip them; only ForEveryControl reaches them.
void ICanvas::AttachSpecial(IControl* control) {
    control->delegate = &delegate;
    control->graphics = this;
    NoteControlDirty();
    control->OnInit();
    control->OnResize();
    control->OnRescale();
}

// Only one corner resizer is kept and a second is deleted. It does not go through AttachSpecial,
// so OnInit, OnResize and OnRescale are not called here.
void ICanvas::AttachCornerResizer(ICornerResizerControl* control, int mode, bool layoutOnResize) {
    if (cornerResizer) {
        delete control;
        return;
    }
    cornerResizer = control;
    control->delegate = &delegate;
    control->graphics = this;
    NoteControlDirty();
    resizerMode = mode;
    this->layoutOnResize = layoutOnResize;
    // The size is divided by drawScale. With size 20, drawScale 2 and a 400 by 300 view, s is 10
    // and the rect is {390, 290, 400, 300}, the bottom-right corner.
    const float s = control->GetSize() / drawScale;
    control->drawRect =
        control->targetRect = {float(width) - s, float(height) - s, float(width), float(height)};
    control->mouseIsOver = false;
    // Existing non-empty initial panel bounds are kept.
    if (control->GetInitialPanelBounds().Empty())
        control->SetInitialPanelBounds(GetBounds());
}

void ICanvas::AttachBubbleControl(IBubbleControl* control) {
    AttachSpecial(control);
    // On a failed insert the control is deleted, so the caller must not use the pointer
    // afterwards.
    if (!bubbleControls.Add(control))
        delete control;
}

void ICanvas::AttachPopupMenuControl(IPopupMenuControl* control) {
    if (popupMenuControl) {
        delete control;
        return;
    }
    AttachSpecial(control);
    popupMenuControl = control;
}

// Deleting nullptr does nothing, so this also works with an empty slot, as RemoveAllControls
// relies on.
void ICanvas::RemovePopupMenuControl() {
    if (popupMenuControl) // a capture or an open menu must not outlive it
        DetachFromLinks(popupMenuControl);
    delete popupMenuControl;
    popupMenuControl = nullptr;
}

void ICanvas::AttachTextEntryControl(ITextEntryControl* control) {
    if (textEntryControl) {
        delete control;
        return;
    }
    AttachSpecial(control);
    textEntryControl = control;
}

void ICanvas::RemoveTextEntryControl() {
    if (textEntryControl) // its edit menu may be the open one
        DetachFromLinks(textEntryControl);
    delete textEntryControl;
    textEntryControl = nullptr;
}

void ICanvas::AttachFrameRateDisplay(IFPSDisplayControl* control) {
    if (fpsDisplay) {
        delete control;
        return;
    }
    AttachSpecial(control);
    fpsDisplay = control;
    MarkAllControlsDirty();
}

// Disabling resets the hover state whichever control was under the pointer. Both branches redraw
// everything so the area beneath the display is repainted.
void ICanvas::ToggleFrameRateDisplay(bool enable) {
    if (enable) {
        if (!fpsDisplay) {
            // The default rect spans 200 by 50 at offset 10,10 and is used only when no rect was
            // set before.
            if (fpsRect.Empty())
                fpsRect = {10.f, 10.f, 210.f, 60.f};
            AttachSpecial(fpsDisplay = new IFPSDisplayControl(fpsRect, 0, "Frame Time"));
        }
    } else {
        if (fpsDisplay) // a click on it may still hold the pointer
            DetachFromLinks(fpsDisplay);
        delete fpsDisplay;
        fpsDisplay = nullptr;
        mouseOverControl = nullptr;
        mouseOverIdx = -1;
    }
    MarkAllControlsDirty();
}

IControl* ICanvas::FindControlByTag(int tag) const {
    AssertMainThread();
    const auto it = tagMap.find(tag);
    return it == tagMap.end() ? nullptr : it->second;
}

// Searches the listed controls in list order and returns the first one bound to paramIdx.
IControl* ICanvas::FindControlByParam(int paramIdx) const {
    for (int i = 0; i < controls.GetSize(); ++i)
        if (controls.Get(i)->GetValueIdxForParamIdx(paramIdx) >= 0)
            return controls.Get(i);
    return nullptr;
}

void ICanvas::ForEveryListedControl(const ControlFunc& func) {
    for (int i = 0; i < controls.GetSize(); ++i)
        func(controls.Get(i));
}

void ICanvas::ForEveryControl(const ControlFunc& func) {
    ForEveryListedControl(func);
    for (IControl* special :
         {static_cast<IControl*>(fpsDisplay), static_cast<IControl*>(cornerResizer),
          static_cast<IControl*>(textEntryControl), static_cast<IControl*>(popupMenuControl)})
        if (special)
            func(special);
    for (int i = 0; i < bubbleControls.GetSize(); ++i)
        func(bubbleControls.Get(i));
}

void ICanvas::ForEachControlOfParam(int paramIdx, const ControlFunc& func) {
    for (int i = 0; i < controls.GetSize(); ++i)
        if (controls.Get(i)->GetValueIdxForParamIdx(paramIdx) >= 0)
            func(controls.Get(i));
}

// A control bound to several listed params is visited once per match. With params {1, 2} and a
// control bound to both, func runs twice for it.
void ICanvas::ForEachControlOfParam(const std::vector<int>& params, const ControlFunc& func) {
    for (int i = 0; i < controls.GetSize(); ++i)
        for (int paramIdx : params)
            if (controls.Get(i)->GetValueIdxForParamIdx(paramIdx) >= 0)
                func(controls.Get(i));
}

void ICanvas::ForEachControlInGroup(const char* group, const ControlFunc& func) {
    AssertMainThread();
    // A null or empty group name visits nothing.
    if (!group || !*group)
        return;
    for (int i = 0; i < controls.GetSize(); ++i) {
        IControl* control = controls.Get(i);
        // The first letter settles most controls without a call to strcmp.
        const char* name = control->group.Get();
        // The match is exact and case-sensitive.
        if (name[0] == group[0] && std::strcmp(name, group) == 0)
            func(control);
    }
}

void ICanvas::MarkAllControlsDirty() {
    ForAllControls(&IControl::SetDirty, false, -1);
}

void ICanvas::MarkAllControlsClean() {
    ForAllControls(&IControl::SetClean);
}

void ICanvas::HideControl(int paramIdx, bool hide) {
    ForMatchingControls(&IControl::Hide, paramIdx, hide);
}

void ICanvas::DisableControl(int paramIdx, bool disable) {
    ForMatchingControls(&IControl::SetDisabled, paramIdx, disable);
}

void ICanvas::HighlightParamControls(int paramIdx, bool on, int colourChoice) {
    ForMatchingControls(&IControl::SetHighlight, paramIdx, on, colourChoice);
}

// Disabling tooltips leaves mouseOverEnabled as it was.
void ICanvas::SetTooltipsEnabled(bool enable) {
    tooltipsEnabled = enable;
    if (enable)
        mouseOverEnabled = true;
}

// Only the param of value 0 is used. Controls without one keep their current tooltip.
void ICanvas::AssignParamNameToolTips() {
    ForEveryListedControl([](IControl* control) {
        if (const IParam* param = control->GetParam(0))
            control->SetTooltip(param->Name());
    });
}

// Pushes the sender's value to every other listed control bound to the same param, at the peer's
// own value slot. A sender value with no param returns at once.
void ICanvas::UpdatePeers(IControl* sender, int valIdx) {
    const int paramIdx = sender->GetParamIdx(valIdx);
    if (paramIdx < 0)
        return;
    const double value = sender->GetValue(valIdx);
    for (int i = 0; i < controls.GetSize(); ++i) {
        IControl* peer = controls.Get(i);
        const int slot = peer->GetValueIdxForParamIdx(paramIdx);
        if (peer != sender && slot >= 0)
            peer->SetValueFromEditorSide(value, slot);
    }
}

// A hidden control moves without forcing a redraw of the view.
void ICanvas::SetControlPosition(IControl* control, float x, float y) {
    control->SetPosition(x, y);
    if (!control->IsHidden())
        MarkAllControlsDirty();
}

void ICanvas::SetControlSize(IControl* control, float w, float h) {
    control->SetSize(w, h);
    if (!control->IsHidden())
        MarkAllControlsDirty();
}

// Writes both rects directly instead of going through SetPosition or SetSize, then lets the
// control relayout in OnResize.
void ICanvas::SetControlBounds(IControl* control, const IRECT& r) {
    control->drawRect = control->targetRect = r;
    control->mouseIsOver = false;
    control->OnResize();
    if (!control->IsHidden())
        MarkAllControlsDirty();
}

// Drops every reference the context holds to a control about to go.
void ICanvas::DetachFromLinks(IControl* control) {
    // One capture by this control on any touch clears every capture.
    for (const auto& [touch, captured] : capturedMap) {
        if (captured == control) {
            ClearMouseCapture();
            break;
        }
    }
    if (mouseOverControl == control) {
        mouseOverControl = nullptr;
        mouseOverIdx = -1;
    }
    if (inTextEntry == control)
        inTextEntry = nullptr;
    if (inPopupMenu == control)
        inPopupMenu = nullptr;
    for (int i = 0; i < bubbleControls.GetSize(); ++i)
        if (bubbleControls.Get(i)->caller == control)
            bubbleControls.Get(i)->caller = nullptr;
    // erase returns the next iterator, so every entry pointing at the control is removed, not just
    // the first.
    for (auto it = tagMap.begin(); it != tagMap.end();) {
        it = it->second == control ? tagMap.erase(it) : std::next(it);
    }
}

// Takes a control out of the list and of its family, then deletes it.
void ICanvas::ForgetControl(IControl* control) {
    // A pointer not in the list, such as a special-slot control, is neither removed nor deleted
    // here.
    const int index = controls.Find(control);
    if (index < 0)
        return;
    controls.Delete(index);
    // The cast yields null when there is no parent or the parent is not a container.
    if (auto* container = dynamic_cast<IContainerBase*>(control->parent))
        container->ForgetChild(control);
    // Children of a removed container must not point at freed memory.
    for (int i = 0; i < controls.GetSize(); ++i)
        if (controls.Get(i)->parent == control)
            controls.Get(i)->parent = nullptr;
    control->parent = nullptr;
    // Keeps the hover index on the same control after the shift. Removing index 2 while hovering
    // index 5 leaves 4.
    if (mouseOverIdx > index)
        --mouseOverIdx;
    delete control;
}

// A null control still triggers a full redraw.
void ICanvas::RemoveControl(IControl* control) {
    AssertMainThread();
    if (control) {
        DetachFromLinks(control);
        ForgetControl(control);
    }
    MarkAllControlsDirty();
}

void ICanvas::RemoveControlAt(int index) {
    // When Get yields null nothing is removed, but the redraw still happens.
    if (IControl* control = controls.Get(index)) {
        RemoveControl(control);
        return;
    }
    MarkAllControlsDirty();
}

void ICanvas::RemoveControlsFrom(int index) {
    // Walking down from the end keeps lower indices valid after each delete. A negative index is
    // stopped by i >= 0, which empties the whole list.
    for (int i = controls.GetSize() - 1; i >= index && i >= 0; --i) {
        IControl* control = controls.Get(i);
        DetachFromLinks(control);
        ForgetControl(control);
    }
    MarkAllControlsDirty();
}

// Detaching erases the tag with the control's other links.
void ICanvas::RemoveControlWithTag(int tag) {
    RemoveControl(FindControlByTag(tag));
}

// All links and tags are cleared up front, so the final loop only unlinks families and deletes,
// with no DetachFromLinks per control.
void ICanvas::RemoveAllControls() {
    ClearMouseCapture();
    mouseOverControl = nullptr;
    mouseOverIdx = -1;
    inTextEntry = nullptr;
    inPopupMenu = nullptr;
    RemovePopupMenuControl();
    RemoveTextEntryControl();
    delete cornerResizer;
    cornerResizer = nullptr;
    delete fpsDisplay;
    fpsDisplay = nullptr;
    bubbleControls.Empty(true);
    tagMap.clear();
    // Children first would be the reverse of attach order; parents are nulled as each goes.
    while (controls.GetSize() > 0)
        ForgetControl(controls.Get(controls.GetSize() - 1));
}

} // namespace vx::ui
