/*
 * Wisp_vOmnarControl_treeview shows a tree of TreeItem records held in its model_ through an
 * outline view, acting as its own data source with the root level standing for the null item. User
 * actions go to the parent window as WM_NOTIFY records. Changes made to the model come back
 * through Changed, which rebuilds the outline and sets syncing_ so the outline's selection action
 * does not notify the parent again. A control-key left click can stand in for a right click,
 * tracked by fakeRightMouse_ from press to release. Item drags go on only while the parent holds
 * the mouse capture, and the parent's answers to forwarded mouse messages choose the drop place.
 */
#include "winlayer/listviews/TreeView.h"

#include "winlayer/Runtime.h"
#include "winlayer/lists/ListRecords.h"
#include "winlayer/listviews/Cursor.h"
#include "winlayer/window/WindowCalls.h"

#include <algorithm>
#include <cmath>

namespace {

using winlayer::TreeItem;

constexpr std::uint32_t kTreeControlKey = 0x40000;
constexpr UINT kTreeContextMenu = 0x7B;
// The one column is this wide at least.
constexpr double kTreeColumnBase = 300;

const TreeItem* ItemOf(ak::OutlineItem item) {
    return static_cast<const TreeItem*>(item);
}

} // namespace

Wisp_vOmnarControl_treeview::Wisp_vOmnarControl_treeview(ak::Rect frame, int style)
    : ak::OutlineView(frame), style_(style) {
    // The column width is rounded up to a whole point.
    AddColumn("tree", "", std::ceil(std::max(kTreeColumnBase, frame.size.width)));
    SetHeaderVisible(false);
    SetDataSource(this);
    SetAction([this](ak::Control&) { wispSelectionChanged(); });
    // Before the user or a call opens or closes an item.
    SetWillExpand([this](ak::OutlineItem item) {
        // Both hooks send the same expanding code before storing the new state, so the model's
        // flag matches what the outline shows and Changed can restore it.
        notifyParent(TVN_ITEMEXPANDING, const_cast<TreeItem*>(ItemOf(item)));
        const_cast<TreeItem*>(ItemOf(item))->expanded = true;
    });
    SetWillCollapse([this](ak::OutlineItem item) {
        notifyParent(TVN_ITEMEXPANDING, const_cast<TreeItem*>(ItemOf(item)));
        const_cast<TreeItem*>(ItemOf(item))->expanded = false;
    });
    SetDragBegin([this](ak::OutlineView&, ak::OutlineItem item) { return beginDrag(item); });
    SetDropValidate([this](ak::OutlineView&, const ak::OutlineDrop& proposed) {
        return validateDrop(proposed);
    });
    SetDrop([this](ak::OutlineView&, const ak::OutlineDrop&) { sendButtonUp(); });
    SetDragEnded([this](ak::OutlineView&) { sendButtonUp(); });
}

// A null item is the root, whose children are the model's top level.
int Wisp_vOmnarControl_treeview::NumberOfChildren(ak::OutlineView&, ak::OutlineItem item) {
    return static_cast<int>(item ? ItemOf(item)->children.size() : model_.TopLevel().size());
}

ak::OutlineItem Wisp_vOmnarControl_treeview::Child(ak::OutlineView&, ak::OutlineItem item,
                                                   int index) {
    const auto& children = item ? ItemOf(item)->children : model_.TopLevel();
    // An index outside the children gives null.
    return index >= 0 && index < static_cast<int>(children.size()) ? children[index].get()
                                                                   : nullptr;
}

bool Wisp_vOmnarControl_treeview::IsExpandable(ak::OutlineView&, ak::OutlineItem item) {
    // The root is always expandable; an item goes by its hasChildren flag and not by its loaded
    // children, so it can show as expandable while having none.
    return !item || ItemOf(item)->hasChildren;
}

std::string Wisp_vOmnarControl_treeview::TextAt(ak::OutlineView&, const std::string&,
                                                ak::OutlineItem item) {
    // An item with no text set shows as empty.
    return item ? ItemOf(item)->text.value_or("") : std::string();
}

// The bool is ignored. The record carries the item handle and its data, with 0 data when there is
// no item, and the parent's answer to the send is returned.
LRESULT Wisp_vOmnarControl_treeview::notifyParent(int code, TreeItem* item, bool) {
    NMTREEVIEW record{};
    record.hdr.hwndFrom = Handle();
    record.hdr.idFrom = static_cast<std::uint64_t>(Tag());
    record.hdr.code = code;
    record.itemNew.hItem = item;
    record.itemNew.lParam = item ? item->data : 0;
    return SendMessage(GetParent(Handle()), WM_NOTIFY, static_cast<WPARAM>(Tag()),
                       reinterpret_cast<LPARAM>(&record));
}

void Wisp_vOmnarControl_treeview::SelectionChanged(TreeItem* item) {
    Changed();
    notifyParent(TVN_SELCHANGED, item);
}

// The outline shows the model: its items, expansion and selection, without
// telling the parent again.
void Wisp_vOmnarControl_treeview::Changed() {
    // syncing_ stays set to the end, so SelectItem below does not report the selection back to the
    // parent.
    syncing_ = true;
    ReloadData();
    // Only expanded items are walked into, because closed items' children have no rows to set; the
    // lambda passes itself in so it can recurse.
    const auto sync = [this](const auto& self, const auto& items) -> void {
        for (const auto& item : items) {
            if (item->expanded && !IsItemExpanded(item.get()))
                ExpandItem(item.get());
            else if (!item->expanded && IsItemExpanded(item.get()))
                CollapseItem(item.get());
            if (item->expanded)
                self(self, item->children);
        }
    };
    sync(sync, model_.TopLevel());
    SelectItem(model_.Selection());
    syncing_ = false;
}

// Selections the outline reports while Changed runs come from the model and are skipped.
void Wisp_vOmnarControl_treeview::wispSelectionChanged() {
    if (syncing_)
        return;
    auto* item = const_cast<TreeItem*>(ItemOf(SelectedItem()));
    // The model is updated without notifying, so the parent hears of the change only once, here.
    model_.SetSelectionQuietly(item);
    notifyParent(TVN_SELCHANGED, item);
}

bool Wisp_vOmnarControl_treeview::MouseDownOnRows(const ak::RowMouse& mouse) {
    if (mouse.button == 1)
        return true; // a right press leaves the selection to the release
    // Buttons other than left and right are left to other handlers.
    if (mouse.button != 0)
        return false;
    // With the control key held and right-click emulation on, the left press is marked as a right
    // one and swallowed, so it neither selects nor starts a drag.
    if ((mouse.event.modifierFlags & kTreeControlKey) && winlayer::RightClickEmulation()) {
        fakeRightMouse_ = true;
        return true;
    }
    // The parent hears NM_CLICK, with no item, before the outline moves the selection.
    notifyParent(NM_CLICK, nullptr);
    fakeRightMouse_ = false;
    // The outline's own press handling arms its item drags.
    return ak::OutlineView::MouseDownOnRows(mouse);
}

bool Wisp_vOmnarControl_treeview::MouseUpOnRows(const ak::RowMouse& mouse) {
    if (mouse.button != 0)
        return false;
    // The control key held at release also counts as a right click, even when the press was not
    // marked.
    if (fakeRightMouse_ || (mouse.event.modifierFlags & kTreeControlKey)) {
        rightRelease();
        return true;
    }
    return ak::OutlineView::MouseUpOnRows(mouse);
}

void Wisp_vOmnarControl_treeview::RightMouseUpOnRows(const ak::RowMouse&) {
    rightRelease();
}

void Wisp_vOmnarControl_treeview::rightRelease() {
    // kTreeContextMenu is sent only when the parent answers 0 to NM_RCLICK, and it carries the
    // tree's handle and the cursor's place on screen.
    if (notifyParent(NM_RCLICK, nullptr) == 0)
        SendMessage(GetParent(Handle()), kTreeContextMenu, reinterpret_cast<WPARAM>(Handle()),
                    winlayer::CursorOnScreenParam());
    fakeRightMouse_ = false;
}

bool Wisp_vOmnarControl_treeview::parentHasCapture() {
    const HWND parent = GetParent(Handle());
    return parent && GetCapture() == parent;
}

bool Wisp_vOmnarControl_treeview::beginDrag(ak::OutlineItem dragged) {
    // Dragging is refused when the style bars it or the tree has no parent.
    if ((style_ & TVS_DISABLEDRAGDROP) || !GetParent(Handle()))
        return false;
    auto* item = const_cast<TreeItem*>(ItemOf(dragged));
    // A dragged item that is still in the model becomes the selection before the parent hears of
    // it; an item not found there gives way to the current selection.
    if (item && model_.Find(item) && model_.Selection() != item)
        model_.Select(item);
    else if (!item || !model_.Find(item))
        item = static_cast<TreeItem*>(model_.Selection());
    notifyParent(TVN_BEGINDRAG, item);
    // The drag goes on only if the parent took the capture while handling TVN_BEGINDRAG.
    return parentHasCapture();
}

std::optional<ak::OutlineDrop>
Wisp_vOmnarControl_treeview::validateDrop(const ak::OutlineDrop& proposed) {
    if (!parentHasCapture())
        return std::nullopt;
    // The parent's answer to the forwarded mouse move picks the drop. -1 refuses it, -2 drops at
    // the end of the tree, a value above 0xFFFF names an item, and anything else keeps the
    // outline's proposal.
    const LRESULT answer = SendMessage(GetParent(Handle()), WM_MOUSEMOVE, 0,
                                       winlayer::CursorInClientParam(GetParent(Handle())));
    if (answer == -1)
        return std::nullopt;
    if (answer == -2) {
        // After the last child of the deepest last item that has children.
        const TreeItem* target = nullptr;
        const auto* level = &model_.TopLevel();
        while (!level->empty() && !level->back()->children.empty()) {
            target = level->back().get();
            level = &target->children;
        }
        // When the last top-level item has no children there is no such target, and the proposal
        // stands.
        if (!target)
            return proposed;
        return ak::OutlineDrop{target, static_cast<int>(target->children.size())};
    }
    if (answer > 0xFFFF) {
        const auto handle = reinterpret_cast<HTREEITEM>(answer);
        // The drop goes into the named item's parent at the item's own index, before it; a
        // top-level item has no parent, so the proposal stands.
        if (const auto place = model_.Find(handle); place && place->parent)
            return ak::OutlineDrop{place->parent, static_cast<int>(place->index)};
    }
    return proposed;
}

// Called both after a drop and when a drag ends; the parent gets the release only while it still
// holds the capture.
void Wisp_vOmnarControl_treeview::sendButtonUp() {
    if (!parentHasCapture())
        return;
    SendMessage(GetParent(Handle()), WM_LBUTTONUP, 0,
                winlayer::CursorInClientParam(GetParent(Handle())));
}

namespace winlayer {

HWND CreateTreeView(HWND parent, ak::Rect frame, int id, int style) {
    ak::View* view = FindView(parent);
    // A parent handle with no view behind it gives no tree.
    if (!view)
        return nullptr;
    auto tree = ak::MakeRef<Wisp_vOmnarControl_treeview>(frame, style);
    tree->SetTag(id);
    tree->SetHidden((style & winlayer::kHiddenStyle) != 0);
    view->AddSubview(tree.Get());
    // The action calls back through the raw view pointer instead of capturing the reference.
    tree->SetAction([raw = tree.Get()](ak::Control&) { raw->wispSelectionChanged(); });
    return tree->Handle();
}

} // namespace winlayer
