/*
 * Holds a control's rectangles, its value slots (each a parameter index plus a normalised value)
 * and its hover, gesture, animation and highlight state, and sends value changes outward. Value
 * setters store into a slot and then call SetDirty. SetDirty clamps the touched slots to 0..1 and
 * marks the control and canvas dirty. When asked to trigger, it also passes each touched slot's
 * value to the delegate and canvas through NotifyChange, then runs the action function.
 * Editor-side updates never trigger, so the delegate does not hear its own change back. Parameters
 * are looked up through the delegate by the slot's parameter index.
 */
#include "toolkit/IControl.h"

#include "framework/IParam.h"
#include "toolkit/ICanvas.h"
#include "toolkit/IEditorDelegate.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vx::ui {

// The single-parameter form always makes one slot, with its value starting at 0. A paramIdx of -1
// gives a slot bound to no parameter.
IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction action)
    : drawRect(bounds), targetRect(bounds),
      actionFunc(std::move(action)), valueSlots{{paramIdx, 0.0}} {}

// Makes one slot per listed index, in list order. An empty list leaves no slots, so BindParam
// throws for any index.
IControl::IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction action)
    : drawRect(bounds), targetRect(bounds), actionFunc(std::move(action)) {
    for (int paramIdx : params)
        valueSlots.push_back({paramIdx, 0.0});
}

// Delegates with -1, so the control still has one slot, but GetParam for it yields null.
IControl::IControl(const IRECT& bounds, IActionFunction action)
    : IControl(bounds, -1, std::move(action)) {}

IControl::~IControl() = default;

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
    // ValueSlotAtPoint returns -1 unless the control has exactly one slot, and OpenValueEntry
    // ignores -1.
    if (mod.R)
        OpenValueEntry(ValueSlotAtPoint(x, y));
    SetDirty(false, -1);
}

void IControl::OnMouseDoubleClick(float x, float y, const IMouseMod&) {
    ResetValueToDefault(ValueSlotAtPoint(x, y));
}

void IControl::OnMouseOver(float, float, const IMouseMod&) {
    // Redraws only on the transition into hover, not on every move.
    if (!mouseIsOver) {
        mouseIsOver = true;
        SetDirty(false, -1);
    }
}

void IControl::OnMouseOut() {
    const bool wasOver = mouseIsOver;
    mouseIsOver = false;
    // Redraws only when a hovered control is left.
    if (wasOver)
        SetDirty(false, -1);
}

void IControl::OnDropMultiple(const std::vector<const char*>& paths) {
    // Only the first path is passed on; the rest are dropped.
    if (!paths.empty())
        OnDrop(paths.front());
}

bool IControl::OnGesture(const IGestureInfo& info) {
    const auto it = gestureFuncs.find(info.kind);
    // An unregistered kind returns false so the caller treats the gesture as unhandled.
    // lastGesture is recorded before the handler runs, so the handler can read it.
    if (it == gestureFuncs.end())
        return false;
    lastGesture = info.kind;
    const IGestureFunc func = it->second; // the handler may replace itself
    func(this, info);
    return true;
}

void IControl::OnMenuChoice(IPopupMenu* menu, int valIdx) {
    const IParam* param = valIdx >= 0 ? GetParam(valIdx) : nullptr;
    // A negative slot, no menu, no parameter, or disabled text entry all leave the value
    // untouched. The chosen item index is treated as a plain parameter value.
    if (!menu || !param || textEntryDisabled)
        return;
    // ToNormalised steps, clamps to the range, maps and clamps to 0..1.
    SetValueFromTypedEntry(param->ToNormalised(menu->GetChosenItemIdx()), valIdx);
}

void IControl::DrawHighlightDot(ICanvas& g) {
    // Draws a small dot 5 pixels in from the target rectangle's top-right corner.
    if (highlight)
        g.FillCircle(highlightColor, targetRect.R - 5.f, targetRect.T + 5.f, 2.f, nullptr);
}

void IControl::BindParam(int paramIdx, int valIdx) {
    // Throws rather than growing the slot list. Only the slot's parameter index changes; its
    // stored value stays.
    if (valIdx < 0 || valIdx >= NVals())
        throw std::out_of_range("IControl::BindParam: no such value slot");
    valueSlots[static_cast<size_t>(valIdx)].paramIdx = paramIdx;
    SetDirty(false, -1);
}

int IControl::ValueSlotAtPoint(float, float) const {
    // Returns 0 for a single-slot control and -1 otherwise, which callers treat as no single slot.
    return NVals() == 1 ? 0 : -1;
}

void IControl::SetValueFromEditorSide(double value, int valIdx) {
    // While the canvas reports this control captured, editor values are dropped so they do not
    // overwrite the value being set from the UI.
    if (graphics && graphics->ControlIsCaptured(this))
        return;
    // An equal value skips the redraw. Because SetDirty runs without triggering, nothing goes back
    // to the delegate.
    if (IsValidSlot(valIdx) && value != GetValue(valIdx)) {
        SetValue(value, valIdx);
        SetDirty(false, -1);
    }
}

void IControl::SetValueFromTypedEntry(double value, int valIdx) {
    // Unlike the editor path this triggers, so the delegate and the action hear the new value. An
    // equal value does nothing.
    if (IsValidSlot(valIdx) && value != GetValue(valIdx)) {
        SetValue(value, valIdx);
        SetDirty(true, valIdx);
    }
}

void IControl::ResetValueToDefault(int valIdx) {
    valIdx = EffectiveSlot(valIdx);
    // A negative resolved slot resets every slot. Slots whose parameter cannot be found keep their
    // value, but the trigger still covers them.
    for (int i = 0; i < NVals(); ++i) {
        if (valIdx >= 0 && i != valIdx)
            continue;
        if (const IParam* param = GetParam(i))
            SetValue(param->GetDefaultNormalised(), i);
    }
    SetDirty(true, valIdx);
}

void IControl::SetValue(double value, int valIdx) {
    // Only stores the value; clamping, redraw and notification happen in SetDirty.
    if (IsValidSlot(valIdx))
        valueSlots[static_cast<size_t>(valIdx)].value = value;
}

void IControl::SetPosition(float x, float y) {
    // Clamps the new position to non-negative and keeps the size. Example: a 30x20 control at
    // (10,10) moved to (-5,40) gets drawRect (0,40,30,60), and targetRect shifts by (-10,+30).
    x = std::max(x, 0.f);
    y = std::max(y, 0.f);
    const float dx = x - drawRect.L, dy = y - drawRect.T;
    drawRect = {x, y, x + drawRect.W(), y + drawRect.H()};
    mouseIsOver = false;
    // OnResize sees the new drawRect while targetRect is still at its old place. Any targetRect it
    // sets is then shifted by the same offset.
    OnResize();
    targetRect = targetRect.GetTranslated(dx, dy);
    mouseIsOver = false;
}

void IControl::SetSize(float w, float h) {
    w = std::max(w, 0.f);
    h = std::max(h, 0.f);
    // Unlike SetPosition, this resets targetRect to equal drawRect, discarding any separate hit
    // area.
    drawRect = targetRect = {drawRect.L, drawRect.T, drawRect.L + w, drawRect.T + h};
    mouseIsOver = false;
    OnResize();
}

void IControl::Hide(bool hide) {
    hidden = hide;
    SetDirty(false, -1);
}

void IControl::SetDisabled(bool disable) {
    // A disabled control draws at a quarter of full weight through its blend.
    blend.weight = disable ? 0.25f : 1.f;
    disabled = disable;
    SetDirty(false, -1);
}

bool IControl::ContainsPoint(float x, float y) const {
    // Hit testing uses targetRect, which can differ from drawRect.
    return targetRect.ContainsPoint(x, y);
}

void IControl::NotifyChange(int slot) {
    const int paramIdx = GetParamIdx(slot);
    // Slots bound to no parameter send nothing. Otherwise the delegate gets the slot's normalised
    // value, then the canvas is told via UpdatePeers.
    if (paramIdx < 0)
        return;
    if (delegate)
        delegate->SetParamValueFromUI(paramIdx, GetValue(slot));
    if (graphics)
        graphics->UpdatePeers(this, slot);
}

void IControl::SetDirty(bool triggerAction, int valIdx) {
    valIdx = EffectiveSlot(valIdx);
    // Every control on every parameter change: the slot's value is read in
    // place, not through the bounds-checked GetValue.
    for (int i = 0; i < NVals(); ++i)
        if (valIdx < 0 || i == valIdx)
            SetValue(std::clamp(valueSlots[static_cast<size_t>(i)].value, 0.0, 1.0), i);
    // The canvas hears of the redraw even when nothing is triggered.
    dirty = true;
    if (graphics)
        graphics->NoteControlDirty();
    if (!triggerAction)
        return;
    for (int i = 0; i < NVals(); ++i)
        if (valIdx < 0 || i == valIdx)
            NotifyChange(i);
    if (actionFunc) {
        const IActionFunction action = actionFunc; // the action may replace itself
        action(this);
    }
}

void IControl::SetValueFromPointer(float x, float y, EDirection dir, const IRECT& bounds,
                                   int valIdx, double lo, double hi) {
    // A track without length measures no position; the division would send NaN to the parameter.
    const float span = dir == EDirection::Horizontal ? bounds.W() : bounds.H();
    if (!(span > 0.f))
        return;
    // Clamps the pointer into the track, so dragging past an end gives 0 or 1.
    x = std::clamp(x, bounds.L, bounds.R);
    y = std::clamp(y, bounds.T, bounds.B);
    // Vertical tracks grow upward, so y at the top gives 1. Example: a horizontal track with L=100
    // and R=300 and x=150 gives 0.25.
    double v = dir == EDirection::Horizontal ? (x - bounds.L) / (bounds.R - bounds.L)
                                             : 1.0 - (y - bounds.T) / (bounds.B - bounds.T);
    // Rounds to steps of 0.001 and then limits to lo..hi, so 0.12345 becomes 0.123.
    v = std::round(v / 0.001) * 0.001;
    v = std::min(std::max(v, lo), hi);
    // A valIdx of -1 writes the same value into every slot.
    for (int i = 0; i < NVals(); ++i)
        if (valIdx < 0 || i == valIdx)
            SetValue(v, i);
    SetDirty(true, valIdx);
}

void IControl::OnAnimationFinished() {
    // Clears the animation before the end function runs, so that function can start a new one.
    SetAnimation(nullptr);
    SetDirty(false, -1);
    if (animationEndFunc) {
        const IActionFunction end = animationEndFunc;
        end(this);
    }
}

const IParam* IControl::GetParam(int valIdx) const {
    const int paramIdx = GetParamIdx(valIdx);
    return paramIdx >= 0 && delegate ? delegate->GetParam(paramIdx) : nullptr;
}

int IControl::GetParamIdx(int valIdx) const {
    return IsValidSlot(valIdx) ? valueSlots[static_cast<size_t>(valIdx)].paramIdx : -1;
}

double IControl::GetValue(int valIdx) const {
    return IsValidSlot(valIdx) ? valueSlots[static_cast<size_t>(valIdx)].value : 0.0;
}

int IControl::GetValueIdxForParamIdx(int paramIdx) const {
    // The first matching slot wins when a parameter is bound to several slots. Returns -1 when
    // none matches.
    for (int i = 0; i < NVals(); ++i)
        if (valueSlots[static_cast<size_t>(i)].paramIdx == paramIdx)
            return i;
    return -1;
}

void IControl::OpenValueEntry(int valIdx) {
    const IParam* param = valIdx >= 0 ? GetParam(valIdx) : nullptr;
    if (!param || textEntryDisabled || !graphics)
        return;
    const float cx = drawRect.MW(), cy = drawRect.MH();
    // A parameter with display texts gets an entry over the whole control. Otherwise it gets a
    // 40x16 box centred on the control.
    const IRECT rect =
        param->DisplayTextCount() > 0 ? drawRect : IRECT{cx - 20.f, cy - 8.f, cx + 20.f, cy + 8.f};
    graphics->OpenValueEntry(this, rect, valIdx);
    SetDirty(false, -1);
}

void IControl::OpenValueEntryInRect(const IRECT& bounds, int valIdx) {
    // Makes the same checks as OpenValueEntry but uses the caller's rectangle and does not redraw.
    if (valIdx >= 0 && GetParam(valIdx) && !textEntryDisabled && graphics)
        graphics->OpenValueEntry(this, bounds, valIdx);
}

void IControl::StartAnimation(int durationMs) {
    // AnimationFraction divides the milliseconds elapsed since this start by the duration. Half
    // the duration gives 0.5, and the fraction exceeds 1 once the duration has passed.
    animationStart = MonotonicMs();
    animationDuration = durationMs;
}

double IControl::AnimationFraction() const {
    if (!animationFunc)
        return 0.0;
    return (MonotonicMs() - animationStart) / animationDuration;
}

void IControl::Animate() {
    if (animationFunc) {
        // A copy runs, so the animation may remove or replace itself.
        const IAnimationFunction step = animationFunc;
        step(this);
    }
}

void IControl::SetAnimation(IAnimationFunction f) {
    // The previous function moves into f and is released with it, after animationFunc already
    // holds the new one.
    std::swap(animationFunc, f);
    if (animationFunc && graphics) // an animating control is dirty every frame
        graphics->NoteControlDirty();
}

void IControl::SetAnimation(IAnimationFunction f, int durationMs) {
    SetAnimation(std::move(f));
    StartAnimation(durationMs);
}

void IControl::AddGestureHandler(int kind, IGestureFunc func) {
    // try_emplace keeps an existing handler, so a second registration for a kind is ignored but is
    // still reported to the canvas.
    gestureFuncs.try_emplace(kind, std::move(func));
    if (graphics)
        graphics->AddToIntList(kind);
}

void IControl::SetHighlight(bool on, int colourKind) {
    // Indices 0 to 3 pick red, blue, green or yellow. Any other index keeps the current colour but
    // still sets the highlight flag.
    static constexpr IColor kinds[] = {kColorRed, kColorBlue, kColorGreen, kColorYellow};
    if (colourKind >= 0 && colourKind < 4)
        highlightColor = kinds[colourKind];
    highlight = on;
    SetDirty(false, -1);
}

void IControl::ParamDisplayTextWithUnit(const IParam* param, VxString& out, bool withDisplayText) {
    // A null parameter leaves out unchanged. Otherwise the current value is formatted, then a
    // space and the unit label are appended if the label is non-empty.
    if (!param)
        return;
    param->FormatDisplay(param->CurrentValue(), false, out, withDisplayText);
    const char* label = param->UnitLabel();
    if (label && *label) {
        out.AppendBounded(" ");
        out.AppendBounded(label);
    }
}

} // namespace vx::ui
