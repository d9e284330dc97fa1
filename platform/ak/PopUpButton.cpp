/*
 * Builds a drop-down from a plain GtkButton holding a left-aligned, ellipsized label and a down
 * arrow, with a Menu of items popped below it. The selection is an index, m_selected, kept
 * pointing at the same item as items are inserted or removed. SelectIndex sets the check marks and
 * the label from it under a Silence. Choose, reached from an item's activation or from the arrow
 * keys, also fires the action.
 */
#include "platform/ak/PopUpButton.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

namespace ak {

namespace {

GtkWidget* NewButton(GtkWidget*& label) {
    GtkWidget* button = gtk_button_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box),
                     gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
    gtk_widget_show_all(box);
    gtk_container_add(GTK_CONTAINER(button), box);
    return button;
}

} // namespace

PopUpButton::PopUpButton(Rect frame) : Control(frame, NewButton(m_label)), m_menu(MakeRef<Menu>()) {
    Connect(Widget(), "clicked", reinterpret_cast<Callback>(&PopUpButton::OnClicked));
    Connect(Widget(), "key-press-event", reinterpret_cast<Callback>(&PopUpButton::OnKeyPress));
}

// Alt+Down opens the list, as the desktop's drop-downs do; Up and Down alone
// step the value shown, a choice as any, and keep the keyboard here rather
// than move it on to a neighbour.
int PopUpButton::OnKeyPress(void*, void* event, PopUpButton* self) {
    const auto* key = static_cast<GdkEventKey*>(event);
    const unsigned modifiers = key->state & gtk_accelerator_get_default_mod_mask();
    const bool down = key->keyval == GDK_KEY_Down || key->keyval == GDK_KEY_KP_Down;
    const bool up = key->keyval == GDK_KEY_Up || key->keyval == GDK_KEY_KP_Up;
    Ref<Control> hold(self);
    // The modifiers must be Alt exactly, so Ctrl+Alt+Down is not taken here.
    if (down && modifiers == GDK_MOD1_MASK)
        OnClicked(nullptr, self);
    else if ((down || up) && modifiers == 0)
        self->Step(down ? 1 : -1);
    else
        return FALSE;
    return TRUE;
}

void PopUpButton::Step(int by) {
    if (Count() == 0)
        return;
    // With 3 items and item 2 selected, a step of 1 clamps to 2 and changes nothing; from -1, no
    // selection, a step of 1 or -1 both give 0 and choose the first item.
    const int next = std::clamp(m_selected + by, 0, Count() - 1);
    if (MenuItem* item = m_menu->ItemAt(next); item && next != m_selected)
        Choose(*item);
}

void PopUpButton::OnClicked(void*, PopUpButton* self) {
    // An empty button pops nothing.
    if (!self->Count())
        return;
    GtkMenu* menu = GTK_MENU(self->m_menu->Shell());
    // Attached on the first click only; later pops reuse the attachment.
    if (!gtk_menu_get_attach_widget(menu))
        gtk_menu_attach_to_widget(menu, self->Widget(), nullptr);
    // GTK hands out a copy of the current event and keeps its own.
    const std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> trigger(gtk_get_current_event(),
                                                                       &gdk_event_free);
    gtk_menu_popup_at_widget(menu, self->Widget(), GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST,
                             trigger.get());
    // The arrows start from the value shown, as in any list.
    if (MenuItem* current = self->m_menu->ItemAt(self->m_selected))
        gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), current->Widget());
}

void PopUpButton::AddItem(const std::string& title, int64_t data) {
    InsertItem(Count(), title, data);
}

void PopUpButton::InsertItem(int index, const std::string& title, int64_t data) {
    index = std::clamp(index, 0, Count());
    // Titles are shown as they are: no mnemonics here.
    auto item = MakeRef<MenuItem>(std::string{}, Count());
    item->SetUsesMnemonic(false);
    item->SetTitle(title);
    item->SetData(data);
    // The item calls back only while the menu, and with it this button, lives.
    item->onActivate = [this](MenuItem& chosen) { Choose(chosen); };
    m_menu->InsertItem(item.Get(), index);
    // Inserting at 1 while item 2 is selected moves the selection to 3; inserting at 3 leaves it
    // at 2. A selection of -1 stays, since index is at least 0.
    if (m_selected >= index)
        ++m_selected;
}

void PopUpButton::RemoveItemAt(int index) {
    if (index < 0 || index >= Count())
        return;
    m_menu->RemoveItemAt(index);
    // Removing the selected item clears the selection and the label; removing one before it shifts
    // the index down, so 3 becomes 2 when item 1 goes.
    SelectIndex(m_selected == index ? -1 : m_selected > index ? m_selected - 1 : m_selected);
}

void PopUpButton::SetDataAt(int index, int64_t data) {
    if (MenuItem* item = m_menu->ItemAt(index))
        item->SetData(data);
}

void PopUpButton::RemoveAllItems() {
    m_menu->RemoveAllItems();
    SelectIndex(-1);
}

std::string PopUpButton::TitleAt(int index) const {
    MenuItem* item = m_menu->ItemAt(index);
    return item ? item->Title() : std::string{};
}

int64_t PopUpButton::DataAt(int index) const {
    MenuItem* item = m_menu->ItemAt(index);
    return item ? item->Data() : 0;
}

void PopUpButton::SelectIndex(int index) {
    Silence silence(*this);
    // An index with no item, -1 among them, clears the selection, and TitleAt then gives an empty
    // label.
    m_selected = m_menu->ItemAt(index) ? index : -1;
    for (int i = 0; i < Count(); ++i)
        m_menu->ItemAt(i)->SetChecked(i == m_selected);
    gtk_label_set_text(GTK_LABEL(m_label), TitleAt(m_selected).c_str());
}

void PopUpButton::Choose(MenuItem& item) {
    // The hold keeps the button alive while FireAction runs, even if the action lets go of it.
    Ref<Control> hold(this);
    SelectIndex(m_menu->IndexOf(&item));
    FireAction();
}

} // namespace ak
