// Showing, following the mouse, answering and the fade state machine.
#include "toolkit/IPopupMenuControl.h"

#include "toolkit/ICanvas.h"
#include "toolkit/IKeyPress.h"

namespace vx::ui {

namespace {

// Fade lengths in milliseconds. FadeAction uses the submenu length only while a submenu is
// appearing.
constexpr int kFadeMs = 100;
constexpr int kSubmenuFadeMs = 200;
// A fading-in submenu stays invisible until this fraction of its fade.
constexpr double kSubmenuShowFraction = 0.9;

// An item is choosable only if it is not disabled, not a title, not a separator, and opens no
// submenu.
bool IsChoosable(const IPopupMenu::Item& item) {
    constexpr int unchoosable = IPopupMenu::kDisabled | IPopupMenu::kTitle | IPopupMenu::kSeparator;
    return !(item.flags & unchoosable) && !item.submenu;
}

// The chosen index is set: the menu's completion runs, then the opener hears of it.
void Deliver(IPopupMenu& menu, ICanvas* graphics) {
    if (const IPopupMenu::CompletionFunc completion = menu.GetCompletion())
        completion(&menu);
    if (graphics)
        graphics->ApplyPopupMenuChoice(&menu);
}

} // namespace

IPopupMenu::Item* IPopupMenuControl::MenuPanel::ItemInCell(int cell) const {
    // Cells index the visible window, so scrollOffset converts them to item indices. A cell
    // outside the window gives null.
    return menu && cell >= 0 && cell < NCells() ? menu->GetItem(cell + scrollOffset) : nullptr;
}

IPopupMenuControl::IPopupMenuControl(int paramIdx, const IText& style, const IRECT& collapsedBounds,
                                     const IRECT& expandedBounds)
    : IControl(collapsedBounds, paramIdx, FadeAction), collapsedBounds(collapsedBounds),
      expandedBounds(expandedBounds) {
    text = style;
    hidden = true;
}

IPopupMenuControl::~IPopupMenuControl() = default;

const IPopupMenuControl::MenuPanel* IPopupMenuControl::GetPanel(int index) const {
    return index >= 0 && index < NPanels() ? panels[static_cast<size_t>(index)].get() : nullptr;
}

int IPopupMenuControl::IndexOf(const MenuPanel* panel) const {
    for (int i = 0; i < NPanels(); ++i)
        if (panels[static_cast<size_t>(i)].get() == panel)
            return i;
    return -1;
}

void IPopupMenuControl::Show(IPopupMenu& request, const IRECT& anchor) {
    // A menu still open or closing cannot take another: the opener gets no
    // choice now rather than waiting for an answer that never comes.
    // A menu without items has nothing to lay out.
    if (state != kCollapsed || request.NItems() == 0) {
        Answer(request);
        return;
    }
    menu = &request;
    // Scans every item to note whether any has a submenu.
    menuHasSubmenus = false;
    for (int i = 0; i < request.NItems(); ++i)
        if (request.GetItem(i)->submenu)
            menuHasSubmenus = true;
    // A zero-width menu area is taken from the canvas bounds; an area already set is kept.
    if (menuArea.W() == 0.f && graphics)
        menuArea = graphics->GetBounds();
    Expand(anchor);
}

// No choice, delivered at once.
void IPopupMenuControl::Answer(IPopupMenu& request) {
    // -1 marks no choice.
    request.SetChosenItemIdx(-1);
    Deliver(request, graphics);
}

void IPopupMenuControl::Forget(const IPopupMenu& gone) {
    // Only the menu being shown is dropped. Nothing is delivered, and the control goes straight to
    // collapsed without fading.
    if (menu != &gone)
        return;
    panels.clear();
    menu = nullptr;
    activePanel = appearingPanel = nullptr;
    highlightedCell = -1;
    submenuCalloutVisible = false;
    state = kCollapsed;
    SetAnimation(nullptr);
    drawRect = targetRect = collapsedBounds;
    Hide(true);
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
    if (!IsExpanded()) {
        IControl::OnMouseDown(x, y, mod);
        return;
    }
    // While open, any click ends the menu. A click on an enabled cell of the active panel chooses
    // it; anywhere else, -1 gives no choice.
    highlightedCell = activePanel ? EnabledCellAt(*activePanel, x, y) : -1;
    OnMenuResult();
}

bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key) {
    constexpr int kEscape = 27;
    if (!IsExpanded() || key.VK != kEscape)
        return false;
    // As a click on no item: the menu answers with no choice.
    highlightedCell = -1;
    OnMenuResult();
    return true;
}

void IPopupMenuControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&) {
    // Drags only move the highlight; the choice is made on a click.
    if (!activePanel)
        return;
    highlightedCell = EnabledCellAt(*activePanel, x, y);
    SetDirty(false, -1);
}

void IPopupMenuControl::OnMouseOut() {
    highlightedCell = -1;
    SetDirty(false, -1);
}

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&) {
    if (!IsExpanded() || !activePanel)
        return;
    highlightedCell = EnabledCellAt(*activePanel, x, y);
    // When the pointer is off the active panel's cells, panels are checked from last to first. The
    // first drawn panel whose shadow holds the point becomes active.
    if (highlightedCell < 0) {
        for (int i = NPanels() - 1; i >= 0; --i) {
            MenuPanel& panel = *panels[static_cast<size_t>(i)];
            if (panel.shouldDraw && panel.shadowRect.ContainsPoint(x, y)) {
                activePanel = &panel;
                highlightedCell = EnabledCellAt(panel, x, y);
                break;
            }
        }
    }
    // Hovering a cell with a non-empty submenu opens it. Hovering any other item closes the
    // submenus opened from this panel.
    if (const IPopupMenu::Item* item = activePanel->ItemInCell(highlightedCell)) {
        if (item->submenu && item->submenu->NItems() > 0)
            OpenSubmenu(IndexOf(activePanel), highlightedCell);
        else
            CloseSubmenusOf(IndexOf(activePanel));
    }
    ScrollAt(*activePanel, x, y);
    SetDirty(false, -1);
}

void IPopupMenuControl::ScrollAt(MenuPanel& panel, float x, float y) {
    if (!panel.scrolls || !panel.menu)
        return;
    const int cell = CellAt(panel, x, y);
    // Hovering the first visible cell scrolls up one item, and hovering the last scrolls down one.
    // Example: 20 items in 8 cells allow offsets 0 to 12.
    const int maxOffset = panel.menu->NItems() - panel.NCells();
    if (cell == 0 && panel.scrollOffset > 0)
        --panel.scrollOffset;
    else if (cell == panel.NCells() - 1 && panel.scrollOffset < maxOffset)
        ++panel.scrollOffset;
}

void IPopupMenuControl::OnMenuResult() {
    // The answer goes to the active panel's menu, which may be a submenu. Without an active panel
    // it goes to the root panel's menu, or to the root menu if there are no panels.
    MenuPanel* panel = activePanel ? activePanel : (panels.empty() ? nullptr : panels[0].get());
    IPopupMenu* result = panel ? panel->menu : menu;
    if (result) {
        // Resetting first means a missing or unchoosable item answers -1.
        result->SetChosenItemIdx(-1);
        if (const IPopupMenu::Item* item = panel ? panel->ItemInCell(highlightedCell) : nullptr)
            if (IsChoosable(*item))
                result->SetChosenItemIdx(highlightedCell + panel->scrollOffset);
        Deliver(*result, graphics);
    }
    submenuCalloutVisible = false;
    activePanel = nullptr;
    // SetDirty(true) runs FadeAction, and each finished fade advances kChosen to kClosing to
    // kCleaningUp to kCollapsed, so closing takes three fades.
    state = kChosen;
    Hide(true);
    SetDirty(true, -1);
}

void IPopupMenuControl::SetAllWeights(float weight) {
    for (const auto& panel : panels)
        panel->blend.weight = weight;
}

void IPopupMenuControl::FadeAction(IControl* caller) {
    auto* self = static_cast<IPopupMenuControl*>(caller);
    self->SetAnimation(FadeAnimation, self->state == kSubmenuAppearing ? kSubmenuFadeMs : kFadeMs);
}

void IPopupMenuControl::FadeAnimation(IControl* caller) {
    auto* self = static_cast<IPopupMenuControl*>(caller);
    const double f = self->AnimationFraction();
    // Past the end of a fade the state machine moves on. Before that, only the appearing panel's
    // weight changes.
    if (f > 1.0) {
        self->OnAnimationFinished();
        return;
    }
    if (!self->appearingPanel)
        return;
    // The root panel fades linearly up to opacity, so at f=0.5 its weight is 0.475. A submenu
    // stays invisible and then appears at once.
    if (self->state == kExpanding)
        self->appearingPanel->blend.weight = static_cast<float>(f) * self->opacity;
    else if (self->state == kSubmenuAppearing)
        self->appearingPanel->blend.weight = f > kSubmenuShowFraction ? self->opacity : 0.f;
}

void IPopupMenuControl::OnAnimationFinished() {
    switch (state) {
    case kExpanding:
    case kSubmenuAppearing:
        SetAllWeights(opacity);
        state = kExpanded;
        IControl::OnAnimationFinished();
        break;
    case kChosen:
        // Each closing step triggers again, starting the next kFadeMs fade instead of ending the
        // animation.
        state = kClosing;
        SetDirty(true, -1);
        break;
    case kClosing:
        targetRect = collapsedBounds;
        state = kCleaningUp;
        highlightedCell = -1;
        anchorRect = IRECT();
        SetDirty(true, -1);
        break;
    case kCleaningUp:
        if (graphics)
            graphics->UpdateTooltips();
        // Panels are freed only here, after the last fade.
        panels.clear();
        appearingPanel = nullptr;
        menu = nullptr;
        drawRect = collapsedBounds;
        state = kCollapsed;
        IControl::OnAnimationFinished();
        break;
    default:
        IControl::OnAnimationFinished();
        break;
    }
}

} // namespace vx::ui
