/*
 * Implements the native-control base. The constructor adopts a floating widget by sinking its
 * reference and hosting it in the view, and the destructor undoes every signal connection and
 * provider reference before dropping the widget. Handlers go through Connect or ConnectAfter,
 * which both keep the instance referenced and record its (instance, id) pair. Silence blocks and
 * unblocks that same list, so setters such as SetEnabled change the widget without the handlers
 * running. Font and colour each get their own CSS provider, created on first use and reloaded on
 * later calls.
 */
#include "platform/ak/Control.h"

#include "platform/ak/Backing.h"
#include "platform/ak/ControlStyle.h"
#include "platform/sys/Utf8.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace ak {

// Text that already validates comes back unchanged; anything else is re-encoded by a round trip
// through UTF-32 and back in the sys conversions.
std::string ValidUtf8(const std::string& text) {
    return sys::IsValidUtf8(text) ? text : sys::Utf32ToUtf8(sys::Utf8ToUtf32(text));
}

Control::Control(Rect frame, GtkWidget* widget) : NativeView(frame), m_widget(widget) {
    InstallControlStyle();
    // Sinking takes over the floating reference, so the control holds the one that the
    // destructor's final unref releases.
    g_object_ref_sink(m_widget);
    HostWidget(*this, m_widget);
}

Control::~Control() {
    // A late signal (the widget's destruction included) must not reach a
    // control that is going away.
    for (const Handler& handler : m_handlers) {
        // An id that is no longer connected is skipped, but the reference taken in Connect is
        // released either way.
        if (g_signal_handler_is_connected(handler.instance, handler.id))
            g_signal_handler_disconnect(handler.instance, handler.id);
        g_object_unref(handler.instance);
    }
    if (m_fontProvider)
        g_object_unref(m_fontProvider);
    if (m_colorProvider)
        g_object_unref(m_colorProvider);
    // Released last, once every recorded handler is disconnected.
    g_object_unref(m_widget);
}

void Control::Connect(void* instance, const char* signal, Callback callback) {
    // Inner widgets go with their parent's destruction; a reference keeps
    // them until their handlers are gone.
    g_object_ref(instance);
    // The control itself is the user data, so each callback gets this as its last argument.
    const gulong id = g_signal_connect(instance, signal, G_CALLBACK(callback), this);
    m_handlers.push_back({instance, id});
}

void Control::ConnectAfter(void* instance, const char* signal, Callback callback) {
    g_object_ref(instance);
    const gulong id = g_signal_connect_after(instance, signal, G_CALLBACK(callback), this);
    m_handlers.push_back({instance, id});
}

bool Control::IsContextMenuPress(const void* buttonEvent) {
    const auto* button = static_cast<const GdkEventButton*>(buttonEvent);
    // Only GDK_BUTTON_PRESS counts; a double press arrives as its own event type and is not taken.
    return button->type == GDK_BUTTON_PRESS && button->button == GDK_BUTTON_SECONDARY;
}

void Control::FireAction() {
    // Keeps the control alive through the action, even when the action drops the last other
    // reference.
    Ref<Control> hold(this);
    if (m_action) {
        // Because of the copy, an action that replaces m_action does not destroy the function that
        // is running.
        const Action action = m_action; // the action may replace itself
        action(*this);
    }
}

Control::Silence::Silence(Control& control) : m_control(control) {
    // GObject counts blocks per handler, so Silences may nest; each unblock in the destructor
    // matches one block here.
    for (const Handler& handler : m_control.m_handlers)
        g_signal_handler_block(handler.instance, handler.id);
}

Control::Silence::~Silence() {
    for (const Handler& handler : m_control.m_handlers)
        g_signal_handler_unblock(handler.instance, handler.id);
}

void Control::SetEnabled(bool enabled) {
    Silence silence(*this);
    m_enabled = enabled;
    gtk_widget_set_sensitive(m_widget, enabled);
}

void Control::SetFont(const Font& font) {
    m_font = font;
    if (!m_fontProvider) {
        m_fontProvider = gtk_css_provider_new();
        // One above application priority, so these rules win over providers added at plain
        // application priority.
        gtk_style_context_add_provider(gtk_widget_get_style_context(m_widget),
                                       GTK_STYLE_PROVIDER(m_fontProvider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    // Font properties inherit, so the widget's labels follow. A family name
    // must not end the quoted string it sits in.
    std::string family = font.Family();
    // Keeps the family inside its CSS string: a family A"B becomes AB.
    std::erase_if(family, [](char c) { return c == '"' || c == '\\' || c == '\n'; });
    // The point size is written as px through %g, giving for example 13px or 12.5px.
    gchar* css =
        g_strdup_printf("* { font-family: \"%s\"; font-size: %gpx; font-weight: %s; "
                        "font-style: %s; }",
                        family.c_str(), font.PointSize(), font.IsBold() ? "bold" : "normal",
                        font.IsItalic() ? "italic" : "normal");
    gtk_css_provider_load_from_data(GTK_CSS_PROVIDER(m_fontProvider), css, -1, nullptr);
    g_free(css);
}

void Control::SetForegroundColor(Color color) {
    m_foreground = color;
    if (!m_colorProvider) {
        m_colorProvider = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(m_widget),
                                       GTK_STYLE_PROVIDER(m_colorProvider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    // Each channel is clamped to 0..1, then scaled and rounded: 0.5 gives lround(127.5) = 128, and
    // 1.2 gives 255.
    auto byte = [](double c) { return int(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    // CSS wants a '.' whatever the locale says.
    char alpha[G_ASCII_DTOSTR_BUF_SIZE];
    // Alpha 0.25 gives "0.250" even in a locale whose decimal mark is a comma.
    g_ascii_formatd(alpha, sizeof alpha, "%.3f", std::clamp(color.alpha, 0.0, 1.0));
    gchar* css = g_strdup_printf("* { color: rgba(%d, %d, %d, %s); }", byte(color.red),
                                 byte(color.green), byte(color.blue), alpha);
    gtk_css_provider_load_from_data(GTK_CSS_PROVIDER(m_colorProvider), css, -1, nullptr);
    g_free(css);
}

Size Control::FittingSize() const {
    GtkRequisition natural;
    // The minimum size is not asked for; only the natural one is read.
    gtk_widget_get_preferred_size(m_widget, nullptr, &natural);
    return {double(natural.width), double(natural.height)};
}

void Control::SizeToFit() {
    SetFrameSize(FittingSize());
}

} // namespace ak
