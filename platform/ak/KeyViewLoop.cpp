// The keyboard's walk among a window's native controls, as Tab and Shift+Tab
// take it: in reading order, the focus drawn once the keyboard has moved it.
#include "platform/ak/Backing.h"
#include "platform/ak/NativeView.h"
#include "platform/ak/Window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace ak {

namespace {

struct KeyStop {
    NativeView* view;
    Rect frame; // in the window
};

void CollectStops(View& view, std::vector<KeyStop>& stops) {
    for (const auto& subview : view.Subviews()) {
        if (subview->IsHidden())
            continue;
        auto* native = dynamic_cast<NativeView*>(subview.Get());
        if (native && native->TakesKeyboardFocus())
            stops.push_back({native, native->ConvertRectToView(native->Bounds(), nullptr)});
        CollectStops(*subview, stops);
    }
}

// Rows from the top, each from the left. A control whose top lies above the
// middle of a row's first control stands in that row: dialogs place the
// controls of a row a point or two apart.
void SortInReadingOrder(std::vector<KeyStop>& stops) {
    std::stable_sort(stops.begin(), stops.end(), [](const KeyStop& a, const KeyStop& b) {
        return a.frame.MinY() < b.frame.MinY();
    });
    auto byX = [](const KeyStop& a, const KeyStop& b) { return a.frame.MinX() < b.frame.MinX(); };
    auto row = stops.begin();
    for (auto it = stops.begin(); it != stops.end(); ++it) {
        if (it->frame.MinY() < row->frame.MinY() + row->frame.size.height / 2)
            continue;
        std::stable_sort(row, it, byX);
        row = it;
    }
    std::stable_sort(row, stops.end(), byX);
}

void ShowFocusOnMap(GtkWidget* window, gpointer) {
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(&ShowFocusOnMap),
                                         nullptr);
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
}

} // namespace

bool Window::SelectKeyView(bool forward) {
    if (m_closed || !m_contentView)
        return false;
    std::vector<KeyStop> stops;
    CollectStops(*m_contentView, stops);
    if (stops.empty())
        return false;
    SortInReadingOrder(stops);
    auto* current = dynamic_cast<View*>(FirstResponder());
    const auto at = std::find_if(stops.begin(), stops.end(), [&](const KeyStop& stop) {
        return current && current->IsDescendantOf(stop.view);
    });
    const std::size_t count = stops.size();
    std::size_t next = forward ? 0 : count - 1;
    if (at != stops.end())
        next = (std::size_t(at - stops.begin()) + (forward ? 1 : count - 1)) % count;
    Ref<Window> hold(this);
    if (!MakeFirstResponder(stops[next].view))
        return false;
    ShowKeyboardFocus();
    return true;
}

View* Window::FirstKeyView(View& within) {
    std::vector<KeyStop> stops;
    CollectStops(within, stops);
    SortInReadingOrder(stops);
    return stops.empty() ? nullptr : stops.front().view;
}

void Window::ShowKeyboardFocus() {
    if (m_closed)
        return;
    GtkWidget* window = m_backing->window;
    // As GTK does for keys it moves the focus with itself. A window not yet
    // shown has it hidden again as GTK maps it, so it is drawn after that.
    if (gtk_widget_get_mapped(window)) {
        gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
        return;
    }
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(&ShowFocusOnMap),
                                         nullptr);
    g_signal_connect_after(window, "map", G_CALLBACK(&ShowFocusOnMap), nullptr);
}

} // namespace ak
