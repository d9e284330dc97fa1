/*
 * Hosts one GTK widget inside a view's own container widget and routes keyboard focus to it. The
 * hosted widget is the container's first child that ViewOfWidget maps to no view, so child views
 * in the same container are passed over. FocusWidget narrows a scrolled window to its focusable
 * child, and the three focus methods all ask it.
 */
#include "platform/ak/NativeView.h"

#include "platform/ak/Backing.h"

#include <gtk/gtk.h>

namespace ak {

namespace {

GtkWidget* HostedWidget(const View& view) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(view.GetBacking().widget));
    GtkWidget* hosted = nullptr;
    // Stops at the first match; g_list_free below frees only the list, not the widgets in it.
    for (GList* item = children; item && !hosted; item = item->next)
        if (!ViewOfWidget(static_cast<GtkWidget*>(item->data)))
            hosted = static_cast<GtkWidget*>(item->data);
    g_list_free(children);
    return hosted;
}

} // namespace

void HostWidget(NativeView& view, GtkWidget* widget) {
    // Removes the widget hosted before, so a second call swaps the control rather than adding one.
    if (GtkWidget* old = HostedWidget(view))
        gtk_container_remove(GTK_CONTAINER(view.GetBacking().widget), old);
    gtk_container_add(GTK_CONTAINER(view.GetBacking().widget), widget);
    gtk_widget_show(widget);
}

namespace {

// The widget that takes the keys: a scrolled one (a text view) takes them in
// the widget it scrolls, not in its scroller.
GtkWidget* FocusWidget(const NativeView& view) {
    GtkWidget* widget = HostedWidget(view);
    if (widget && GTK_IS_SCROLLED_WINDOW(widget))
        if (GtkWidget* scrolled = gtk_bin_get_child(GTK_BIN(widget));
            scrolled && gtk_widget_get_can_focus(scrolled))
            return scrolled;
    return widget;
}

} // namespace

bool NativeView::BecomeFirstResponder() {
    if (GtkWidget* widget = FocusWidget(*this))
        if (gtk_widget_get_can_focus(widget) && !gtk_widget_has_focus(widget))
            gtk_widget_grab_focus(widget);
    // True even when there is no widget or it cannot take the focus.
    return true;
}

bool NativeView::TakesKeyboardFocus() const {
    GtkWidget* widget = FocusWidget(*this);
    return widget && gtk_widget_get_can_focus(widget) && gtk_widget_is_sensitive(widget) &&
           gtk_widget_get_visible(widget);
}

bool NativeView::HasNativeFocus() const {
    GtkWidget* widget = FocusWidget(*this);
    return widget && gtk_widget_has_focus(widget);
}

} // namespace ak
