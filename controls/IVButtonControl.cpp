/*
 * Draws and hit-tests a push button in the vector style: the constructor takes the style's value
 * text and the chosen shape, attaches itself to the vector base, and sets the label. Draw paints
 * the background, the pushable body, the label and the value in that order.
 */
#include "controls/IVButtonControl.h"

#include "toolkit/ICanvas.h"

namespace vx::ui {

IVButtonControl::IVButtonControl(const IRECT& bounds, IActionFunction action, const char* label,
                                 const IVStyle& s, bool labelInButton, bool valueInButton,
                                 EVShape buttonShape)
    : IButtonControlBase(bounds, std::move(action)), IVectorBase(s, labelInButton, valueInButton) {
    text = style.valueText;
    shape = buttonShape;
    AttachIControl(this);
    SetLabelStr(label);
}

void IVButtonControl::Draw(ICanvas& g) {
    DrawBackground(g, drawRect);
    DrawControlBody(g);
    DrawLabel(g);
    DrawValue(g, false);
}

void IVButtonControl::DrawControlBody(ICanvas& g) {
    // The body is drawn pressed whenever the first value is nonzero, and it shows hover and
    // disabled states.
    DrawPushableShape(g, shape, widgetBounds, GetValue(0) != 0.0, mouseIsOver, disabled);
}

// The label fits inside the frame, not the widget the frame is drawn in.
void IVButtonControl::OnResize() {
    targetRect = LayoutRects(drawRect, true);
    if (labelInWidget)
        labelBounds = LabelRoom(widgetBounds);
    // A resize clears hover, so a pointer that was over the old bounds does not leave the button
    // lit.
    mouseIsOver = false;
    SetDirty(false);
}

bool IVButtonControl::ContainsPoint(float x, float y) const {
    // Only the widget area takes clicks; a label drawn outside it does not press the button.
    return widgetBounds.ContainsPoint(x, y);
}

} // namespace vx::ui
