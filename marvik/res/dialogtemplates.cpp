/*
 * Describes a set of dialogs as plain data: each builder function returns one template whose
 * controls have an id, kind, text, rectangle in dialog units and flags. DialogTemplates collects
 * them in one list on first use, and FindDialogTemplate looks a template up there by id. The order
 * of controls carries meaning, because BuildDialog creates widgets in that order and numbers
 * neighbouring radio buttons by it, so moving an entry can change what a radio value stands for.
 */
#include "marvik/res/dialogtemplates.h"

#include "marvik/res/resourceids.h"

#include <algorithm>

namespace res {
namespace {

using K = ControlKind;
namespace F = ControlFlag;
namespace S = DialogStyle;

constexpr int kNone = kNoControlId;
// DialogFontFamily looks this spelling up in its table and turns it into IPAPGothic; a spelling
// missing there would be handed to Qt unchanged.
constexpr const char* kFace = "ＭＳ Ｐゴシック";

// With neither Resizable nor Child in it, SizeDialog gives dialogs of this style a fixed size.
constexpr unsigned kModalStyle = S::Popup | S::Caption | S::SysMenu | S::ModalFrame;
// Border is what keeps the frame: CreateEdit turns it off for an edit box without the flag.
constexpr unsigned kEdit = F::Border | F::TabStop;
constexpr unsigned kReadOnlyEdit = F::Border | F::TabStop | F::AutoHScroll | F::ReadOnly;
// HasButtons and LinesAtRoot belong together: CreateTree shows expand controls on top-level rows
// only if both are set.
constexpr unsigned kTree = F::Border | F::TabStop | F::HasButtons | F::HasLines | F::LinesAtRoot;
constexpr unsigned kDatePicker = F::TabStop | F::ShortDate | F::RightAlign;

// The icon's rectangle only fixes its top left corner, as PlaceControl replaces the size with 32
// by 32 pixels.
DialogTemplate About() {
  // The AppWizard about box: the lines of text are 119 units wide, the icon 20 by 20. The second
  // line has no text of its own.
  return {kDialogAbout, "about", kFace, 9, 235, 55,
          {
              {kNone, K::Icon, "128", 11, 17, 20, 20, 0},
              {kNone, K::Static, "Marvik v.1.10", 40, 10, 119, 8, 0},
              {kNone, K::Static, "", 40, 25, 119, 8, 0},
              {IDOK, K::DefPushButton, "OK", 178, 7, 50, 14, F::TabStop},
          },
          kModalStyle};
}

// The two radio buttons form one group: IDC_MAIN_HOME_BROWSER is value 0 and IDC_MAIN_HOME_OWN is
// value 1. The edit box after them ends the run.
DialogTemplate MainPage() {
  return {kDialogMainPage, "一般", kFace, 9, 235, 156,
          {
              {kNone, K::GroupBox, "スタートページ", 6, 7, 221, 62, 0},
              {IDC_MAIN_HOME_BROWSER, K::RadioButton, "IEの設定を使う", 15, 19, 59, 10, F::Auto | F::GroupStart | F::TabStop},
              {IDC_MAIN_HOME_OWN, K::RadioButton, "設定する", 15, 35, 42, 10, F::Auto},
              {IDC_MAIN_HOME_URL, K::Edit, "", 29, 50, 192, 12, kEdit | F::AutoHScroll},
              {kNone, K::GroupBox, "Orvantis", 6, 75, 221, 35, 0},
              {IDC_MAIN_ZEL_URL, K::Edit, "", 29, 89, 192, 12, kEdit},
              {kNone, K::GroupBox, "起動時", 6, 114, 221, 30, 0},
              {IDC_MAIN_RESTORE_SESSION, K::CheckBox, "起動時に前回のタブを開く", 15, 127, 120, 10, F::Auto | F::TabStop},
          },
          S::PropertyPage};
}

// A child without a caption is sized by its owner, so 103 by 158 units is just the starting size.
// The empty caption leaves the window title untouched.
DialogTemplate TreeBar() {
  return {kDialogTreeBar, "", kFace, 9, 103, 158,
          {
              {IDC_TREEBAR_TREE, K::TreeView, "Tree1", 0, 0, 103, 158, kTree | F::ShowSelAlways},
          },
          S::Child};
}

// Two radio groups stand back to back here, and only the GroupStart flag on
// IDC_TREEPAGE_OPEN_ON_SELECT separates them. Without it all five buttons would share one group
// with values 0 to 4, and picking a click behaviour would clear the display choice. The doubled
// "&&" shows as one ampersand; a single one would mark a shortcut key.
DialogTemplate TreePage() {
  return {kDialogTreePage, "ツリー", kFace, 9, 235, 156,
          {
              {kNone, K::GroupBox, "初期表示", 6, 5, 213, 64, 0},
              {kNone, K::GroupBox, "動作", 6, 72, 213, 44, 0},
              {IDC_TREEPAGE_BY_DATE, K::RadioButton, "日付別に表示", 14, 19, 57, 10, F::Auto | F::GroupStart | F::TabStop},
              {IDC_TREEPAGE_BY_SOURCE, K::RadioButton, "ソース別に表示", 14, 33, 62, 10, F::Auto},
              {IDC_TREEPAGE_BY_DATE_SOURCE, K::RadioButton, "日付&&ソースで表示", 14, 47, 73, 10, F::Auto},
              {IDC_TREEPAGE_OPEN_ON_SELECT, K::RadioButton, "シングルクリックで開く", 14, 85, 80, 10, F::Auto | F::GroupStart | F::TabStop},
              {IDC_TREEPAGE_OPEN_ON_DBLCLK, K::RadioButton, "ダブルクリックで開く", 14, 100, 74, 10, F::Auto},
              {kNone, K::GroupBox, "日付の表示形式", 6, 118, 213, 34, 0},
              {IDC_TREEPAGE_DATE_FORMAT, K::Edit, "", 14, 130, 191, 12, kEdit},
              {IDC_TREEPAGE_NEWEST_FIRST, K::CheckBox, "新しい順", 110, 19, 60, 10, F::Auto | F::TabStop},
          },
          S::PropertyPage};
}

// Qt's default tab order follows creation order, so focus goes from the URL box to the check box;
// the label between them takes none.
DialogTemplate HeadlinePage() {
  return {kDialogHeadlinePage, "ヘッドライン", kFace, 9, 235, 156,
          {
              {IDC_HEADLINE_URL, K::Edit, "", 23, 43, 209, 12, kEdit},
              {kNone, K::Static, "URL:", 6, 47, 15, 8, 0},
              {IDC_HEADLINE_AUTO_CHECK, K::CheckBox, "起動時にチェックする", 154, 63, 78, 10, F::Auto | F::TabStop},
          },
          S::PropertyPage};
}

// The edit box sits inside a sentence split over two labels: the first spans units 14 to 66, the
// box 68 to 98, and the rest starts at 102. PlaceControl widens a one-line text that does not fit,
// so longer wording in the first label would run into the box unless the neighbours move as well.
DialogTemplate MiscPage() {
  return {kDialogMiscPage, "その他", kFace, 9, 235, 156,
          {
              {kNone, K::GroupBox, "自動更新", 6, 5, 221, 62, 0},
              {kNone, K::Static, "トップページを", 14, 21, 52, 8, 0},
              {IDC_MISC_REFRESH_MINUTES, K::Edit, "", 68, 19, 30, 12, kEdit},
              {kNone, K::Static, "分ごとに再読み込みする (0: しない)", 102, 21, 120, 8, 0},
              {IDC_MISC_REFRESH_KEEPS_RANGE, K::CheckBox, "日付の指定を保ったまま再読み込みする", 14, 42, 200, 10, F::Auto | F::TabStop},
          },
          S::PropertyPage};
}

// The size is a starting size, since the style includes Resizable. BuildDialog installs no layout,
// so the tree does not follow a resize by itself.
DialogTemplate Notices() {
  return {kDialogNotices, "お知らせ", kFace, 9, 142, 143,
          {
              {IDC_NOTICES_TREE, K::TreeView, "Tree1", 0, 1, 142, 141, kTree},
          },
          S::Popup | S::Caption | S::SysMenu | S::Resizable | S::MinimizeBox | S::MaximizeBox | S::Invisible};
}

// IDC_RANGE_ADD is value 0 of the radio group and starts disabled; IDC_RANGE_OPEN_NEW is value 1.
// The frame around them comes last in the list, which works because BuildDialog lowers group boxes
// beneath their neighbours.
DialogTemplate DateRange() {
  return {kDialogDateRange, "日付の指定", kFace, 9, 242, 74,
          {
              {IDOK, K::DefPushButton, "OK", 185, 7, 50, 14, F::TabStop},
              {IDCANCEL, K::PushButton, "キャンセル", 185, 24, 50, 14, F::TabStop},
              {IDC_RANGE_FROM, K::DateTimePicker, "", 7, 7, 67, 12, kDatePicker},
              {IDC_RANGE_TO, K::DateTimePicker, "", 94, 7, 67, 12, kDatePicker},
              {kNone, K::Static, "～", 80, 11, 8, 8, 0},
              {IDC_RANGE_ADD, K::RadioButton, "追加する", 100, 39, 42, 10, F::Auto | F::Disabled | F::GroupStart},
              {IDC_RANGE_OPEN_NEW, K::RadioButton, "新しく開く", 100, 50, 43, 10, F::Auto},
              {kNone, K::GroupBox, "動作", 86, 27, 75, 40, 0},
          },
          kModalStyle};
}

// The combo box's height of 252 units is that of the opened list; PlaceControl derives the number
// of visible rows from it. Sorted takes effect only for strings added through AddComboString.
DialogTemplate WebPage() {
  return {kDialogWebPage, "Web", kFace, 9, 235, 156,
          {
              {kNone, K::GroupBox, "Referer", 6, 6, 224, 62, 0},
              {IDC_WEB_REFERER_STANDARD, K::RadioButton, "標準", 16, 20, 30, 10, F::Auto | F::GroupStart | F::TabStop},
              {IDC_WEB_REFERER_CUSTOM, K::RadioButton, "設定する", 50, 20, 36, 10, F::Auto},
              {IDC_WEB_REFERER, K::Edit, "", 16, 36, 206, 12, kEdit},
              {kNone, K::GroupBox, "User-Agent", 6, 73, 224, 34, 0},
              {IDC_WEB_USER_AGENT, K::ComboBox, "", 16, 87, 206, 252, F::DropDown | F::Sorted | F::VScroll | F::TabStop},
          },
          S::PropertyPage};
}

// The search button is the default, so Enter in the index box triggers it. No button here carries
// IDOK or IDCANCEL.
DialogTemplate Debug() {
  return {kDialogDebug, "デバッグ", kFace, 9, 167, 159,
          {
              {IDC_DEBUG_SEARCH, K::DefPushButton, "serch", 130, 13, 30, 12, F::TabStop},
              {kNone, K::GroupBox, "Info", 7, 38, 153, 114, 0},
              {IDC_DEBUG_INDEX, K::Edit, "", 62, 13, 58, 12, kEdit | F::AutoHScroll},
              {kNone, K::Static, "index:", 25, 17, 18, 8, 0},
              {IDC_DEBUG_MAX_INDEX, K::Edit, "", 62, 51, 89, 12, kReadOnlyEdit},
              {IDC_DEBUG_DATE, K::Edit, "", 62, 71, 89, 12, kReadOnlyEdit},
              {IDC_DEBUG_SOURCE, K::Edit, "", 62, 91, 89, 12, kReadOnlyEdit},
              {IDC_DEBUG_TITLE, K::Edit, "", 62, 111, 89, 12, kReadOnlyEdit},
              {IDC_DEBUG_URL, K::Edit, "", 62, 131, 89, 12, kReadOnlyEdit},
              {kNone, K::Static, "MaxIndex:", 25, 53, 30, 8, 0},
              {kNone, K::Static, "Date:", 25, 75, 16, 8, 0},
              {kNone, K::Static, "source:", 25, 95, 22, 8, 0},
              {kNone, K::Static, "title:", 25, 115, 14, 8, 0},
              {kNone, K::Static, "URL:", 25, 135, 15, 8, 0},
          },
          kModalStyle};
}

}  // namespace

const std::vector<DialogTemplate>& DialogTemplates() {
  // Built once, on the first call, and kept until the program ends; C++ makes this initialisation
  // thread-safe. A new template must be added to this list to be found.
  static const std::vector<DialogTemplate> templates = {
      About(), MainPage(), TreeBar(), TreePage(), HeadlinePage(),
      MiscPage(), Notices(), DateRange(), WebPage(), Debug(),
  };
  return templates;
}

const DialogTemplate* FindDialogTemplate(int id) {
  const std::vector<DialogTemplate>& templates = DialogTemplates();
  const auto it = std::find_if(templates.begin(), templates.end(),
                               [id](const DialogTemplate& t) { return t.id == id; });
  // Points into the static list, so it stays valid and must not be deleted. If two templates
  // shared an id, the earlier one would be returned.
  return it == templates.end() ? nullptr : &*it;
}

}  // namespace res
