#pragma once

#include <vector>

namespace res {

// Dialog template ids.
constexpr int kDialogAbout = 100;
constexpr int kDialogMainPage = 107;      // settings page "一般"
constexpr int kDialogTreeBar = 130;       // the docked index tree
constexpr int kDialogTreePage = 131;      // settings page "ツリー"
constexpr int kDialogHeadlinePage = 132;  // settings page "ヘッドライン"
constexpr int kDialogMiscPage = 133;      // settings page "その他"
constexpr int kDialogNotices = 141;
constexpr int kDialogDateRange = 142;
constexpr int kDialogWebPage = 143;       // settings page "Web"
constexpr int kDialogDebug = 146;

// The id of a static control that nobody addresses.
constexpr int kNoControlId = -1;

// What a control of a template is; the builder picks the widget from it.
enum class ControlKind {
  Static,          // a line of text
  Icon,            // an icon; the template's text is the icon's resource id ("128")
  PushButton,
  DefPushButton,   // the push button that Enter presses
  Edit,            // one-line edit
  RadioButton,
  CheckBox,
  GroupBox,
  ComboBox,        // with ControlFlag::DropDown (editable) or ControlFlag::DropDownList
  TreeView,
  DateTimePicker,
};

// Style bits of a control. Only the ones the templates use exist.
namespace ControlFlag {
constexpr unsigned TabStop = 1u << 0;
constexpr unsigned GroupStart = 1u << 1;    // a radio button that begins a new radio group
constexpr unsigned Disabled = 1u << 2;
constexpr unsigned Border = 1u << 3;
constexpr unsigned ReadOnly = 1u << 4;
constexpr unsigned AutoHScroll = 1u << 5;   // the text scrolls when it is wider than the box
constexpr unsigned Auto = 1u << 6;          // a radio button or check box that checks itself
constexpr unsigned DropDown = 1u << 7;      // combo box: edit field with a list
constexpr unsigned DropDownList = 1u << 8;  // combo box: list only
constexpr unsigned Sorted = 1u << 9;        // combo box: strings added are kept in text order
constexpr unsigned VScroll = 1u << 10;
constexpr unsigned HasButtons = 1u << 11;   // tree: expand buttons
constexpr unsigned HasLines = 1u << 12;     // tree: lines between items
constexpr unsigned LinesAtRoot = 1u << 13;  // tree: lines and buttons on top-level items too
constexpr unsigned ShowSelAlways = 1u << 14;  // tree: the selection stays visible without focus
constexpr unsigned ShortDate = 1u << 15;    // date picker: date only, short form
constexpr unsigned RightAlign = 1u << 16;   // date picker: the calendar opens right-aligned
}  // namespace ControlFlag

// Style bits of a dialog.
namespace DialogStyle {
constexpr unsigned Child = 1u << 0;         // lives inside another window (docked bar, page)
constexpr unsigned Popup = 1u << 1;         // a window of its own
constexpr unsigned Caption = 1u << 2;
constexpr unsigned SysMenu = 1u << 3;
constexpr unsigned ModalFrame = 1u << 4;    // fixed-size dialog frame
constexpr unsigned Resizable = 1u << 5;     // sizing border: the owner lays the controls out on resize
constexpr unsigned MinimizeBox = 1u << 6;
constexpr unsigned MaximizeBox = 1u << 7;
constexpr unsigned Invisible = 1u << 8;     // not shown when created
constexpr unsigned Disabled = 1u << 9;      // created disabled (property pages until shown)
constexpr unsigned PropertyPage = Child | Caption | Disabled;
}  // namespace DialogStyle

// One control: its id (kNoControlId for unaddressed statics), kind, UTF-8 text with "&"
// mnemonics, rectangle in dialog units and ControlFlag bits. For a combo box, cy is the height
// with the list dropped down; the closed box takes the height its font needs.
struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, cx, cy;
  unsigned flags;
};

// One dialog: id, caption ("" for none; a property page's caption is its tab text), font face
// and size, client size in dialog units, controls in tab order, DialogStyle bits.
struct DialogTemplate {
  int id;
  const char* caption;
  const char* fontFace;
  int fontPoints;
  int cx, cy;
  std::vector<ControlTemplate> controls;
  unsigned style = 0;
};

// The template with this id, or nullptr. The templates live for the whole program.
const DialogTemplate* FindDialogTemplate(int id);

// Every template, in id order.
const std::vector<DialogTemplate>& DialogTemplates();

}  // namespace res
