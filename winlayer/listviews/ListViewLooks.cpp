// The list view's columns, header, image list, extended styles, colours and
// scrolling calls, and the colour calls the tree view shares.
#include "winlayer/draw/Gdi.h"
#include "winlayer/listviews/ListView.h"
#include "winlayer/listviews/TreeView.h"
#include "winlayer/listviews/ViewOfHandle.h"
#include "winlayer/window/WindowCalls.h"

#include <algorithm>
#include <cmath>

namespace {

using winlayer::List;
using winlayer::Tree;

// The extended style bits this layer acts on; any other bits in the mask are ignored.
constexpr DWORD kExSubItemImages = 0x2;
constexpr DWORD kExGridLines = 0x1;
constexpr DWORD kExHeaderDragDrop = 0x10;

} // namespace

namespace winlayer {

// Reads the value as 0xRRGGBB, with red in bits 16 to 23 and blue in the low byte: 0x336699 gives
// 0.2, 0.4, 0.6, fully opaque.
ak::Color RgbColor(int value) {
    return ak::Color{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                     (value & 0xFF) / 255.0, 1};
}

} // namespace winlayer

// The model takes the new column record, and the view reshows its columns from it.
void ListView_SetColumn(HWND handle, int column, const LVCOLUMN* info) {
    if (auto* list = List(handle); list && info) {
        list->model().SetColumn(column, *info);
        list->showColumns();
    }
}

void ListView_GetColumn(HWND handle, int column, LVCOLUMN* info) {
    if (auto* list = List(handle); list && info)
        list->model().GetColumn(column, *info);
}

// Only bits present in the mask change; a style bit outside the mask has no effect.
void ListView_SetExtendedListViewStyleEx(HWND handle, DWORD mask, DWORD style) {
    auto* list = List(handle);
    if (!list)
        return;
    if (mask & kExSubItemImages)
        list->model().SetSubItemImages((style & kExSubItemImages) != 0);
    if (mask & kExGridLines) {
        const bool on = (style & kExGridLines) != 0;
        // Both arguments get the same switch, so grid lines go on or off together.
        list->SetGridLines(on, on);
    }
    if (mask & kExHeaderDragDrop)
        list->SetAllowsColumnReordering((style & kExHeaderDragDrop) != 0);
}

// Columns are reshown after the image list changes.
void ListView_SetImageList(HWND handle, void* images, int kind) {
    if (auto* list = List(handle)) {
        list->model().SetImageList(images, kind);
        list->showColumns();
    }
}

// The row range is ignored, and the whole list is redrawn from its model.
void ListView_RedrawItems(HWND handle, int, int) {
    if (auto* list = List(handle))
        list->Changed();
}

// The list stands as its own header, so Header_ calls given this handle resolve to the same list
// view.
HWND ListView_GetHeader(HWND handle) {
    return List(handle) ? handle : nullptr;
}

int Header_GetItemCount(HWND handle) {
    auto* list = List(handle);
    return list ? list->model().ColumnCount() : 0;
}

BOOL Header_GetItem(HWND handle, int column, HDITEM* item) {
    auto* list = List(handle);
    if (!list || !item || column < 0 || column >= list->model().ColumnCount())
        return FALSE;
    // Only the format is answered; fmt is replaced by the sort bit alone, which clears any other
    // format bits the caller set.
    if (item->mask & HDI_FORMAT) {
        const ak::SortIndicator sort = list->SortIndicatorOf(list->columnId(column));
        item->fmt = sort == ak::SortIndicator::Ascending    ? HDF_SORTUP
                    : sort == ak::SortIndicator::Descending ? HDF_SORTDOWN
                                                            : 0;
    }
    return TRUE;
}

BOOL Header_SetItem(HWND handle, int column, const HDITEM* item) {
    auto* list = List(handle);
    if (!list || !item || column < 0 || column >= list->model().ColumnCount())
        return FALSE;
    if (item->mask & HDI_FORMAT) {
        // When both sort bits are set, up wins; with neither set, the indicator is turned off.
        const bool up = (item->fmt & HDF_SORTUP) != 0;
        const bool down = !up && (item->fmt & HDF_SORTDOWN) != 0;
        list->SetSortIndicator(list->columnId(column), up || down, up);
    }
    return TRUE;
}

void ListView_SetBkColor(HWND handle, int color) {
    if (auto* list = List(handle))
        list->SetBackgroundColor(winlayer::RgbColor(color));
}

void ListView_SetTextColor(HWND handle, int color) {
    if (auto* list = List(handle))
        list->SetTextColor(winlayer::RgbColor(color));
}

// Cells take no background of their own here.
void ListView_SetTextBkColor(HWND, int) {}

void ListView_SetGridColor(HWND handle, int color) {
    if (auto* list = List(handle))
        list->SetGridColor(winlayer::RgbColor(color));
}

// Colours are converted before the handle is resolved, and a null array or a count of zero or less
// gives an empty set. A list view is tried first and then a tree view; any other handle drops the
// colours.
void ListView_SetSelColors(HWND handle, const int* colors, int count) {
    std::vector<ak::Color> made;
    for (int i = 0; colors && i < count; ++i)
        made.push_back(winlayer::RgbColor(colors[i]));
    if (auto* list = List(handle))
        list->SetSelectionColors(std::move(made));
    else if (auto* tree = Tree(handle))
        tree->SetSelectionColors(std::move(made));
}

void TreeView_SetBkColor(HWND handle, int color) {
    if (auto* tree = Tree(handle))
        tree->SetBackgroundColor(winlayer::RgbColor(color));
}

void TreeView_SetTextColor(HWND handle, int color) {
    if (auto* tree = Tree(handle))
        tree->SetTextColor(winlayer::RgbColor(color));
}

int ListView_GetTopIndex(HWND handle) {
    auto* list = List(handle);
    if (!list)
        return -1;
    // Points are the view's own: the rows in sight start below the header.
    return list->RowAtPoint(ak::Point{0, list->HeaderHeight()});
}

// Counts only whole rows, measured by the first row: a visible height of 100 points with 18-point
// rows gives 5.
int ListView_GetCountPerPage(HWND handle) {
    auto* list = List(handle);
    if (!list || list->NumberOfRows() == 0)
        return 0;
    const double rowHeight = list->RectOfRow(0).size.height;
    return rowHeight > 0 ? static_cast<int>(list->VisibleRect().size.height / rowHeight) : 0;
}

// The list is scrolled by bringing a target row and column into view, not by moving an offset.
BOOL ListView_Scroll(HWND handle, int dx, int dy) {
    auto* list = List(handle);
    if (!list)
        return FALSE;
    const int rows = list->model().RowCount();
    const int columns = list->model().ColumnCount();
    if (rows == 0 || columns == 0)
        return TRUE;
    const ak::Rect visible = list->VisibleRect();
    const double header = list->HeaderHeight();
    // The probe point sits at the far edge in the direction of the scroll: the last visible point
    // for positive steps, the first for zero or negative ones.
    const double x = dx > 0 ? visible.size.width - 1 : 0;
    const double y = header + (dy > 0 ? visible.size.height - 1 : 0);
    const int row = std::clamp(list->RowAtPoint(ak::Point{x, y}), 0, rows - 1);
    int column = -1;
    for (int i = 0; i < columns; ++i)
        if (list->columnId(i) == list->ColumnAtPoint(ak::Point{x, y}))
            column = i;
    // A probe that lands on no column falls back to column 0.
    column = std::clamp(column, 0, columns - 1);
    const ak::Rect cell = list->RectOfCell(row, list->columnId(column));
    // dy in points becomes whole rows, truncated toward zero: dy 40 with 18-point rows moves 2
    // rows, and dy 10 moves none.
    if (dy != 0 && cell.size.height > 0)
        list->ScrollRowToVisible(
            std::clamp(row + static_cast<int>(dy / cell.size.height), 0, rows - 1));
    // A zero-width cell (a hidden column) moves no columns.
    if (dx != 0 && cell.size.width > 0) {
        // The step is counted in display order and mapped back to a logical column, so reordered
        // columns scroll in the order they are shown.
        const int position = std::clamp(list->model().DisplayPosition(column) +
                                            static_cast<int>(dx / cell.size.width),
                                        0, columns - 1);
        list->ScrollColumnToVisible(list->columnId(list->model().LogicalColumn(position)));
    }
    return TRUE;
}
