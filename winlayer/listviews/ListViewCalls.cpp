// The Win32 list-view calls over Wisp_vOmnarControl_listview. Each checks
// its handle's class and answers the failure value otherwise.
#include "winlayer/listviews/ListView.h"
#include "winlayer/listviews/ViewOfHandle.h"

#include "winlayer/window/WindowCalls.h"

#include <cmath>

namespace {

using winlayer::List;

// Rounds halves upward rather than away from zero: 2.5 gives 3, and -2.5 gives -2.
int Round(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

RECT ToRect(const ak::Rect& r) {
    return RECT{Round(r.origin.x), Round(r.origin.y), Round(r.origin.x + r.size.width),
                Round(r.origin.y + r.size.height)};
}

// The table answers nothing past its last row; the row after it lies one row
// height below.
ak::Rect RowRect(Wisp_vOmnarControl_listview& list, int row) {
    if (row < list.NumberOfRows())
        return list.RectOfRow(row);
    // This case is reached only when the view has no rows at all; the answer is a zero-height
    // strip as wide as the frame, starting right under the header.
    if (row == 0)
        return ak::Rect{{0, list.HeaderHeight()}, {list.Frame().size.width, 0}};
    // Otherwise the previous row's rectangle is moved down by its own height;
    // ListView_GetSubItemRect passes a row no greater than the model's row count.
    ak::Rect last = list.RectOfRow(row - 1);
    last.origin.y += last.size.height;
    return last;
}

} // namespace

// A null column record is ignored, as is a handle of another class.
void ListView_InsertColumn(HWND handle, int position, const LVCOLUMN* column) {
    if (auto* list = List(handle); list && column)
        list->insertColumn(position, *column);
}

BOOL ListView_DeleteColumn(HWND handle, int column) {
    auto* list = List(handle);
    return list && list->deleteColumn(column) ? TRUE : FALSE;
}

// The width goes into the model first, and showColumns then brings the view in line with it.
void ListView_SetColumnWidth(HWND handle, int column, int width) {
    if (auto* list = List(handle)) {
        list->model().SetColumnWidth(column, width);
        list->showColumns();
    }
}

int ListView_GetColumnWidth(HWND handle, int column) {
    auto* list = List(handle);
    return list ? list->model().ColumnWidth(column) : 0;
}

BOOL ListView_GetColumnOrderArray(HWND handle, int count, int* order) {
    auto* list = List(handle);
    return list && list->model().GetColumnOrder(count, order) ? TRUE : FALSE;
}

// Columns are reshown only when the model accepts the order; a refused order leaves the view as it
// was.
BOOL ListView_SetColumnOrderArray(HWND handle, int count, const int* order) {
    auto* list = List(handle);
    if (!list || !list->model().SetColumnOrder(count, order))
        return FALSE;
    list->showColumns();
    return TRUE;
}

// The model returns the new row's index, or -1 when the handle is no list view.
int ListView_InsertItem(HWND handle, const LVITEM* item) {
    auto* list = List(handle);
    return list ? list->model().InsertItem(item) : -1;
}

void ListView_SetItemText(HWND handle, int row, int column, const char* text) {
    if (auto* list = List(handle))
        list->model().SetItemText(row, column, text);
}

BOOL ListView_SetItem(HWND handle, LVITEM* item) {
    auto* list = List(handle);
    return list && list->model().SetItem(item) ? TRUE : FALSE;
}

BOOL ListView_GetItem(HWND handle, LVITEM* item) {
    auto* list = List(handle);
    return list && list->model().GetItem(item) ? TRUE : FALSE;
}

// Goes through ListView_GetItem with a text-only request, so the buffer is filled as that call
// fills it. Its result is dropped, and the buffer is left untouched when the handle is no list
// view.
void ListView_GetItemText(HWND handle, int row, int column, char* buffer, int size) {
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = size;
    ListView_GetItem(handle, &item);
}

BOOL ListView_SetItemState(HWND handle, int row, UINT state, UINT mask) {
    auto* list = List(handle);
    return list && list->model().SetItemState(row, state, mask) ? TRUE : FALSE;
}

UINT ListView_GetItemState(HWND handle, int row, UINT mask) {
    auto* list = List(handle);
    return list ? list->model().GetItemState(row, mask) : 0;
}

void ListView_DeleteItem(HWND handle, int row) {
    if (auto* list = List(handle))
        list->model().DeleteItem(row);
}

void ListView_DeleteAllItems(HWND handle) {
    if (auto* list = List(handle))
        list->model().DeleteAllItems();
}

void ListView_SetItemCount(HWND handle, int count) {
    if (auto* list = List(handle))
        list->model().SetItemCount(count);
}

int ListView_GetItemCount(HWND handle) {
    auto* list = List(handle);
    return list ? list->model().RowCount() : 0;
}

int ListView_GetNextItem(HWND handle, int start, UINT flags) {
    auto* list = List(handle);
    return list ? list->model().GetNextItem(start, flags) : -1;
}

int ListView_GetSelectedCount(HWND handle) {
    auto* list = List(handle);
    return list ? list->model().SelectedCount() : 0;
}

// The selection mark is the model's current row; with no list the answer is 0, not -1.
int ListView_GetSelectionMark(HWND handle) {
    auto* list = List(handle);
    return list ? list->model().CurrentRow() : 0;
}

void ListView_SortItems(HWND handle, PFNLVCOMPARE compare, LPARAM sortParam) {
    if (auto* list = List(handle))
        list->model().SortItems(compare, sortParam);
}

// The third argument is ignored. An out-of-range row is clamped first: row 50 in a 10-row list
// scrolls to row 9, and -3 scrolls to row 0.
void ListView_EnsureVisible(HWND handle, int row, BOOL) {
    auto* list = List(handle);
    if (!list || list->model().RowCount() == 0)
        return;
    list->ScrollRowToVisible(std::clamp(row, 0, list->model().RowCount() - 1));
}

// The int before the rectangle is ignored. The row may equal the row count, which gives the empty
// row just past the end; column -1 asks for the whole row.
BOOL ListView_GetSubItemRect(HWND handle, int row, int column, int, RECT* rect) {
    auto* list = List(handle);
    if (!list || !rect || row < 0 || row > list->model().RowCount() ||
        column >= list->model().ColumnCount())
        return FALSE;
    ak::Rect frame = RowRect(*list, row);
    // Only a column with a display position narrows the frame to its cell; any other column keeps
    // the full row width.
    if (column >= 0 && list->model().DisplayPosition(column) >= 0) {
        const ak::Rect cell =
            list->RectOfCell(std::min(row, list->NumberOfRows() - 1), list->columnId(column));
        frame.origin.x = cell.origin.x;
        frame.size.width = cell.size.width;
    }
    *rect = ToRect(frame);
    return TRUE;
}

// An item rectangle is the sub-item rectangle for column -1, which is the whole row.
BOOL ListView_GetItemRect(HWND handle, int row, RECT* rect, int code) {
    return ListView_GetSubItemRect(handle, row, -1, code, rect);
}

int WISP_GetListViewHeaderHeight(HWND handle) {
    auto* list = List(handle);
    return list ? Round(list->HeaderHeight()) : 0;
}

// Each way a point can lie outside the frame or in the header band sets its own bit, and several
// can be set at once. Any such bit makes the call answer -1 without looking for a row.
int ListView_HitTest(HWND handle, LVHITTESTINFO* info) {
    auto* list = List(handle);
    if (!list || !info)
        return -1;
    info->flags = 0;
    info->iItem = -1;
    const ak::Size visible = list->Frame().size;
    const double dx = info->pt.x;
    const double dy = info->pt.y;
    // The header height is rounded to whole points before the comparison below.
    const double header = Round(list->HeaderHeight());
    if (dx < 0)
        info->flags |= 0x80;
    if (dx >= visible.width)
        info->flags |= 0x40;
    if (dy < header)
        info->flags |= 0x10;
    if (dy >= visible.height)
        info->flags |= 0x20;
    if (info->flags)
        return info->iItem;
    info->iItem = list->RowAtPoint(ak::Point{dx, dy});
    if (info->iItem < 0) {
        // A point inside the rows that hits no row, lying less than 10 points below the header
        // while rows exist, gets the same bit as the header band; anything else gets 0x01.
        info->flags = dy - header < 10 && list->model().RowCount() > 0 ? 0x10 : 0x01;
        return -1;
    }
    info->flags = 0x04;
    // With an image list, a square as wide as the row is tall at the left of column 0 counts as
    // the icon: with row height 18 and column left 0, dx from 0 to 17 lands on it.
    if (list->model().ImageList() && list->model().ColumnCount() > 0) {
        const double left = list->RectOfCell(info->iItem, list->columnId(0)).origin.x;
        const double height = list->RectOfRow(info->iItem).size.height;
        if (dx >= left && dx < left + height)
            info->flags = 0x08;
    }
    return info->iItem;
}

// Runs the row hit test first, so flags and iItem are set as ListView_HitTest sets them, then adds
// the column even for points outside the rows.
int ListView_SubItemHitTest(HWND handle, LVHITTESTINFO* info) {
    const int row = ListView_HitTest(handle, info);
    auto* list = List(handle);
    if (!list || !info)
        return row;
    // A point above the view with no row is looked up at y 0, so it still lands in a column.
    const double y = row < 0 && info->pt.y < 0 ? 0 : info->pt.y;
    const std::string column = list->ColumnAtPoint(ak::Point{double(info->pt.x), y});
    info->iSubItem = -1;
    // Every column's id is matched; if two share an id the last one wins, and no match leaves -1.
    for (int i = 0; i < list->model().ColumnCount(); ++i)
        if (list->columnId(i) == column)
            info->iSubItem = i;
    return row;
}
