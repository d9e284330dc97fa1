/*
 * Lays out and draws the parts shared by the vector controls, working from one copy of the style.
 * LayoutRects splits a control's rectangle into label, value and widget areas and stores them, and
 * the drawing methods later read those stored areas. The pushable-shape drawers stack fills in an
 * order chosen by the pressed, emboss, hover and disabled states, with the frame last. The
 * attached owner control provides the blend, the animation check and the text measuring; with no
 * owner, blending is null, no splash is drawn and measuring returns an unmeasured default
 * rectangle.
 */
#include "toolkit/IVectorBase.h"

#include "toolkit/FrameRoom.h"
#include "toolkit/ICanvas.h"
#include "toolkit/IControl.h"

#include <algorithm>
#include <cmath>

namespace vx::ui {

namespace {

// Capital letters stand about this many times their size tall, about the
// middle of their line.
constexpr float kLetterHeight = 0.75f;

// A w x h rectangle around the area's centre; at least 1 wide, square when h <= 0.
IRECT CentredIn(const IRECT& area, float w, float h) {
    // For example, area {0,0,100,20} with w 40 and h 0 gives h 40 and the result {30,-10,70,30},
    // which can stick out past the area vertically.
    w = std::max(1.f, w);
    if (h <= 0.f)
        h = w;
    return {area.MW() - w / 2.f, area.MH() - h / 2.f, area.MW() + w / 2.f, area.MH() + h / 2.f};
}

} // namespace

// The constructor calls SetStyle, and a virtual call made during construction runs IVectorBase's
// own OnAppearanceChanged, not a derived class's override.
IVectorBase::IVectorBase(const IVStyle& s, bool labelInWidget, bool valueInWidget)
    : labelInWidget(labelInWidget), valueInWidget(valueInWidget) {
    SetStyle(s);
}

void IVectorBase::SetStyle(const IVStyle& s) {
    style = s;
    OnAppearanceChanged();
}

// Null when no control is attached, and callers pass it straight on to the canvas.
const IBlendSetting* IVectorBase::OwnerBlend() const {
    return owner ? &owner->GetBlend() : nullptr;
}

// Only an owner with an animation function set draws the click splash.
bool IVectorBase::OwnerAnimating() const {
    return owner && owner->GetAnimationFunction();
}

void IVectorBase::DrawBackground(ICanvas& g, const IRECT& r) {
    g.FillRect(GetColor(kBG), r, OwnerBlend());
}

void IVectorBase::DrawLabel(ICanvas& g) {
    // A zero-height labelBounds means the label is left undrawn.
    if (labelBounds.H() != 0.f && style.showLabel && labelStr.GetLength() > 0)
        g.DrawText(style.labelText, labelStr.Get(), labelBounds, OwnerBlend());
}

void IVectorBase::DrawValue(ICanvas& g, bool mouseOver) {
    // The hover fill covers the whole value area without blending, before the text is drawn over
    // it.
    if (mouseOver)
        g.FillRect(kColorTranslucent, valueBounds, nullptr);
    if (style.showValue && valueStr.GetLength() > 0)
        g.DrawText(style.valueText, valueStr.Get(), valueBounds, OwnerBlend());
}

IRECT IVectorBase::DrawPushableShape(ICanvas& g, EVShape s, const IRECT& r, bool pressed,
                                     bool mouseOver, bool disabled) {
    // Rectangle and AllRounded round all four corners, while EndsRounded rounds only the top two.
    // Ellipse returns an empty rectangle because its drawer returns none, and Triangle turns by
    // style.angle.
    switch (s) {
    case EVShape::Rectangle:
    case EVShape::AllRounded:
        return DrawPushableRectangle(g, r, pressed, mouseOver, disabled);
    case EVShape::EndsRounded:
        return DrawPushableRectangle(g, r, pressed, mouseOver, disabled, true, true, false, false);
    case EVShape::Ellipse:
        DrawPushableEllipse(g, r, pressed, mouseOver, disabled);
        return {};
    case EVShape::Triangle:
        return DrawPushableTriangle(g, r, pressed, mouseOver, disabled, style.angle);
    }
    return {};
}

IRECT IVectorBase::MeasureIn(const char* str, const IText& text) const {
    IRECT t;
    // Text is measured only when the owner has a UI and the string is non-empty; otherwise t stays
    // default-constructed.
    if (owner && owner->GetUI() && str && *str)
        owner->GetUI()->MeasureText(text, str, t);
    return t;
}

IRECT IVectorBase::LayoutLabel(const IRECT& parent) {
    // Clearing labelBounds makes DrawLabel skip the label, and the whole parent stays clickable.
    if (!style.showLabel || labelStr.GetLength() == 0) {
        labelBounds = {};
        return parent;
    }
    const IRECT t = MeasureIn(labelStr.Get(), style.labelText);
    // Position 0 is a top band the label's height, 1 a right strip its width, 2 a bottom band and
    // 3 a left strip, with the label centred in it. For example, parent {0,0,100,100}, label 30x12
    // and position 0 give {35,0,65,12}. Other values keep the old labelBounds.
    switch (style.labelPosition) {
    case 0:
        labelBounds = CentredIn({parent.L, parent.T, parent.R, parent.T + t.H()}, t.W(), t.H());
        break;
    case 1:
        labelBounds = CentredIn({parent.R - t.W(), parent.T, parent.R, parent.B}, t.W(), t.H());
        break;
    case 2:
        labelBounds = CentredIn({parent.L, parent.B - t.H(), parent.R, parent.B}, t.W(), t.H());
        break;
    case 3:
        labelBounds = CentredIn({parent.L, parent.T, parent.L + t.W(), parent.B}, t.W(), t.H());
        break;
    default:
        break;
    }
    // A label wider than its control keeps to the control: the text then
    // shrinks to fit rather than spilling past the clip.
    if (labelBounds.Empty())
        return parent;
    // Only the horizontal extent is clamped, so a label wider than the parent gives up no more
    // than the parent's width.
    labelBounds.L = std::max(labelBounds.L, parent.L);
    labelBounds.R = std::min(labelBounds.R, parent.R);
    IRECT clickable = parent;
    // The clickable area loses the clamped label band on the label's side.
    switch (style.labelPosition) {
    case 0:
        clickable.T += labelBounds.H();
        break;
    case 1:
        clickable.R -= labelBounds.W();
        break;
    case 2:
        clickable.B -= labelBounds.H();
        break;
    case 3:
        clickable.L += labelBounds.W();
        break;
    default:
        break;
    }
    return clickable;
}

// The label is placed first, so the value and widget areas are cut from what it leaves; the
// returned clickable area excludes the label band.
IRECT IVectorBase::LayoutRects(const IRECT& parent, bool hasHandle) {
    IRECT clickable = parent;
    if (!labelInWidget)
        clickable = LayoutLabel(parent);

    const float frac = style.widgetFrac;
    if (style.showValue && !valueInWidget) {
        const IRECT t = MeasureIn(valueStr.Get(), style.valueText);
        // vw is a half-width: text 60 wide at 0.66 gives vw 39.6, so the value spans 79.2 around
        // the centre.
        const float vw = t.W() * valueDisplayFrac;
        const float cx = clickable.MW(), cy = clickable.MH();
        const IRECT& c = clickable;
        // vAlign 1 centres the value over the whole area, 2 puts it in a bottom strip with the
        // widget above, and 0 in a top strip with the widget below. Other values keep the previous
        // bounds.
        switch (style.valueText.vAlign) {
        case 1:
            valueBounds = {cx - vw, cy - t.H() / 2.f, cx + vw, cy + t.H() / 2.f};
            widgetBounds = c.GetScaledAboutCentre(frac);
            break;
        case 2:
            valueBounds = {cx - vw, c.B - t.H(), cx + vw, c.B};
            widgetBounds = IRECT(c.L, c.T, c.R, c.B - t.H()).GetScaledAboutCentre(frac);
            break;
        case 0:
            valueBounds = {cx - vw, c.T, cx + vw, c.T + t.H()};
            widgetBounds = IRECT(c.L, c.T + t.H(), c.R, c.B).GetScaledAboutCentre(frac);
            break;
        default:
            break;
        }
    } else {
        widgetBounds = clickable.GetScaledAboutCentre(frac);
    }
    // A handle overrides the widget area chosen above with the handle area of the whole clickable
    // area, ignoring any value strip.
    if (hasHandle)
        widgetBounds = HandleArea(clickable).GetScaledAboutCentre(frac);
    // In-widget labels and values share the widget area, and LabelRoom can narrow them when drawn.
    if (labelInWidget)
        labelBounds = widgetBounds;
    if (valueInWidget)
        valueBounds = widgetBounds;
    return clickable;
}

IRECT IVectorBase::HandleArea(const IRECT& r) const {
    IRECT h = r;
    // The shrink is half the frame thickness, so a stroke centred on the edge stays inside r.
    if (style.drawFrame)
        h = h.GetPadded(-style.frameThickness / 2.f);
    // Left, right and bottom are trimmed by shadowOffset and the top is left as it is, leaving
    // room for shadows drawn shifted down and right.
    if (style.drawShadows) {
        h.L += style.shadowOffset;
        h.R -= style.shadowOffset;
        h.B -= style.shadowOffset;
    }
    return h;
}

float IVectorBase::CornerRadius(const IRECT& handle) const {
    // For example, a 100x40 handle with roundness 0.5 gives 40/2*0.5 = 10; roundness 1 makes the
    // short sides full semicircles.
    return std::min(handle.W(), handle.H()) / 2.f * style.roundness;
}

IRECT IVectorBase::LabelRoom(const IRECT& widget) const {
    // This is half the capital height: size 16 gives 16*0.75/2 = 6, so the band is the middle ±6
    // of the widget.
    const float band = style.labelText.size * kLetterHeight / 2.f;
    const float top = widget.MH() - band, bottom = widget.MH() + band;
    const float stroke = style.drawFrame ? style.frameThickness : 0.f;
    IRECT room = widget;
    // Rounded shapes measure room inside the handle with the same corner radii the drawer uses,
    // and EndsRounded's bottom corners are square. A triangle keeps the full widget width.
    switch (shape) {
    case EVShape::Rectangle:
    case EVShape::AllRounded:
    case EVShape::EndsRounded: {
        const IRECT handle = HandleArea(widget);
        const float r = CornerRadius(handle);
        const float bottomRadius = shape == EVShape::EndsRounded ? 0.f : r;
        room = RoomInside({handle, {r, r, bottomRadius, bottomRadius}, stroke}, top, bottom);
        break;
    }
    case EVShape::Ellipse:
        room = RoomInsideEllipse(widget, stroke, top, bottom);
        break;
    case EVShape::Triangle:
        break;
    }
    // Only the across extent comes from the room; the height is always the widget's.
    return {room.L, widget.T, room.R, widget.B};
}

IRECT IVectorBase::DrawPushableRectangle(ICanvas& g, const IRECT& r, bool pressed, bool mouseOver,
                                         bool disabled, bool rtl, bool rtr, bool rbl, bool rbr) {
    const float so = style.shadowOffset;
    const IRECT handle = HandleArea(r);
    // centre is the handle inset by the shadow offset, shadow is the handle shifted down and
    // right, and pressedFace moves only the top-left corner in.
    const IRECT centre = handle.GetPadded(-so);
    const IRECT shadow = handle.GetTranslated(so, so);
    const IRECT pressedFace{handle.L + so, handle.T + so, handle.R, handle.B};
    const float radius = CornerRadius(handle);
    const float tl = rtl ? radius : 0.f, tr = rtr ? radius : 0.f;
    const float bl = rbl ? radius : 0.f, br = rbr ? radius : 0.f;
    // Disabled faces get their contrast lowered by 0.25; highlight, shadow and pressed fills
    // without WithContrast are left unchanged.
    const float c = disabled ? -0.25f : 0.f;
    const IBlendSetting* blend = OwnerBlend();
    auto fill = [&](const IColor& color, const IRECT& area, const IBlendSetting* b) {
        g.FillRoundRectCorners(color, area, tl, tr, bl, br, b);
    };

    // Each fill paints over the ones before it, so earlier layers show only where later rectangles
    // are smaller or offset.
    if (pressed) {
        if (style.emboss) {
            fill(GetColor(kPR), handle, blend);
            fill(GetColor(kSH), handle, blend);
            fill(GetColor(kFG).WithContrast(c), pressedFace, nullptr);
            fill(GetColor(kPR), centre, blend);
        } else {
            fill(GetColor(kPR).WithContrast(c), handle, nullptr);
        }
        // The splash is clipped to the handle, so it never spreads past the shape's face.
        if (OwnerAnimating())
            DrawSplash(g, handle);
    } else {
        // The shadow is drawn first, so the face covers all of it except the offset edge.
        if (style.drawShadows)
            fill(GetColor(kSH), shadow, blend);
        if (style.emboss) {
            fill(GetColor(kPR).WithContrast(c), handle, nullptr);
            fill(GetColor(kSH).WithContrast(c), shadow, nullptr);
            fill(GetColor(kFG).WithContrast(c), centre, nullptr);
            if (mouseOver)
                fill(GetColor(kHL), centre, blend);
        } else {
            fill(GetColor(kFG).WithContrast(c), handle, nullptr);
            if (mouseOver)
                fill(GetColor(kHL), handle, blend);
        }
    }
    // The frame goes over every fill, using the same corner radii.
    if (style.drawFrame)
        g.DrawRoundRectCorners(GetColor(kFR), handle, tl, tr, bl, br, blend, style.frameThickness);
    return handle;
}

void IVectorBase::DrawPushableEllipse(ICanvas& g, const IRECT& r, bool pressed, bool mouseOver,
                                      bool disabled) {
    const float so = style.shadowOffset;
    const IRECT centre = r.GetPadded(-so);
    const IRECT shadow = r.GetTranslated(so, so);
    const IRECT pressedFace{r.L + so, r.T + so, r.R, r.B};
    const float c = disabled ? -0.25f : 0.f;
    const IBlendSetting* blend = OwnerBlend();

    // Unlike the rectangle, the ellipse's shadow is skipped when disabled, and it is drawn without
    // blending.
    if (!disabled && !pressed && style.drawShadows)
        g.FillEllipse(GetColor(kSH), shadow, nullptr);
    if (pressed) {
        if (style.emboss) {
            g.FillEllipse(GetColor(kPR), r, blend);
            g.FillEllipse(GetColor(kSH), r, blend);
            g.FillEllipse(GetColor(kFG).WithContrast(c), pressedFace, nullptr);
            g.FillEllipse(GetColor(kPR).WithContrast(c), centre, nullptr);
        } else {
            g.FillEllipse(GetColor(kPR).WithContrast(c), r, nullptr);
        }
        if (OwnerAnimating())
            DrawSplash(g, r);
    } else if (style.emboss) {
        g.FillEllipse(GetColor(kPR).WithContrast(c), r, nullptr);
        g.FillEllipse(GetColor(kSH).WithContrast(c), shadow, nullptr);
        g.FillEllipse(GetColor(kFG).WithContrast(c), centre, nullptr);
        if (mouseOver)
            g.FillEllipse(GetColor(kHL), centre, blend);
    } else {
        g.FillEllipse(GetColor(kFG).WithContrast(c), r, nullptr);
        if (mouseOver)
            g.FillEllipse(GetColor(kHL), r, blend);
    }
    if (style.drawFrame)
        g.DrawEllipse(GetColor(kFR), r, blend, style.frameThickness);
}

IRECT IVectorBase::DrawPushableTriangle(ICanvas& g, const IRECT& r, bool pressed, bool mouseOver,
                                        bool disabled, float angle) {
    const IRECT handle = HandleArea(r);
    const float cx = handle.MW(), cy = handle.MH();
    // Degrees are turned into radians, and the corners turn about the handle centre, starting from
    // an apex at top centre. At 90° the apex (cx,T) moves to (cx+h/2, cy), pointing right.
    const float a = angle / 180.f * 3.14159265f;
    const float ca = std::cos(a), sa = std::sin(a);
    float x[3] = {handle.L, cx, handle.R};
    float y[3] = {handle.B, handle.T, handle.B};
    for (int i = 0; i < 3; ++i) {
        const float dx = x[i] - cx, dy = y[i] - cy;
        x[i] = cx + dx * ca - dy * sa;
        y[i] = cy + dx * sa + dy * ca;
    }
    const float c = disabled ? -0.25f : 0.f;
    const IBlendSetting* blend = OwnerBlend();
    auto fill = [&](const IColor& color, float ox, float oy, const IBlendSetting* b) {
        g.FillTriangle(color, x[0] + ox, y[0] + oy, x[1] + ox, y[1] + oy, x[2] + ox, y[2] + oy, b);
    };

    if (pressed) {
        fill(GetColor(kPR).WithContrast(c), 0.f, 0.f, nullptr);
    } else {
        if (style.drawShadows)
            fill(GetColor(kSH), style.shadowOffset, style.shadowOffset, blend);
        fill(GetColor(kFG).WithContrast(c), 0.f, 0.f, nullptr);
    }
    // Hover highlights the triangle when pressed as well, unlike the rectangle and ellipse
    // drawers.
    if (mouseOver)
        fill(GetColor(kHL), 0.f, 0.f, blend);
    if (pressed && OwnerAnimating())
        DrawSplash(g, IRECT());
    if (style.drawFrame)
        g.DrawTriangle(GetColor(kFR), x[0], y[0], x[1], y[1], x[2], y[2], blend,
                       style.frameThickness);
    return handle;
}

void IVectorBase::DrawSplash(ICanvas& g, const IRECT& clip) {
    // The clip is set to the given rectangle before the highlight circle is filled at the splash
    // point and radius, and then set to a default rectangle.
    g.PathClipToRect(clip);
    g.FillCircle(GetColor(kHL), splashX, splashY, splashRadius, nullptr);
    g.PathClipToRect(IRECT());
}

} // namespace vx::ui
