#pragma once

// The list or tree view behind a handle: null for no handle or one of
// another class, so each call can answer its failure value.

#include "winlayer/listviews/ListView.h"
#include "winlayer/listviews/TreeView.h"
#include "winlayer/window/WindowCalls.h"

namespace winlayer {

inline Wisp_vOmnarControl_listview* List(HWND handle) {
    return handle ? dynamic_cast<Wisp_vOmnarControl_listview*>(FindObject(handle)) : nullptr;
}

inline Wisp_vOmnarControl_treeview* Tree(HWND handle) {
    return handle ? dynamic_cast<Wisp_vOmnarControl_treeview*>(FindObject(handle)) : nullptr;
}

} // namespace winlayer
