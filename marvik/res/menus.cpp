/*
 * Builds the program's menus, its keyboard shortcuts and its toolbar order as plain data, tied
 * together by the command ids they share. Small functions make single entries, larger ones group
 * them into popups, and the public functions put the popups into tables. Each table is a
 * function-local static: the first call builds it, later calls return the same object, and the
 * references stay valid until the program ends. The tables are const, so a check mark or an
 * enabled state that changes at run time has to be kept elsewhere.
 */
#include "marvik/res/menus.h"

#include "marvik/res/resourceids.h"

namespace res {
namespace {

using Kind = MenuEntry::Kind;

// The braces fill MenuEntry by position (kind, id, text, grayed, entries), so a change to the
// order of its fields must be repeated in these four functions. In a text, "&" marks the mnemonic
// letter and a tab sets off the key shown at the right.
MenuEntry Item(int id, const char* text) { return {Kind::Item, id, text, false, {}}; }
MenuEntry Grayed(int id, const char* text) { return {Kind::Item, id, text, true, {}}; }
MenuEntry Separator() { return {Kind::Separator, 0, "", false, {}}; }
// Takes the entries by value and moves them in, so a nested popup's subtree is not copied again
// here. A popup carries id 0, as a separator does: only items stand for a command.
MenuEntry Popup(const char* text, std::vector<MenuEntry> entries) {
  return {Kind::Popup, 0, text, false, std::move(entries)};
}

// Entries that both menu bars show are made by one function, so their wording, mnemonic and key
// text cannot drift apart. Each call returns a new entry that the calling menu owns.
MenuEntry NewTab() { return Item(ID_FILE_NEW, "新規タブ(&N)\tCtrl+N"); }
MenuEntry Open() { return Item(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"); }
// The one entry built grayed: its text is a general label and names no file to open.
MenuEntry RecentFiles() { return Grayed(ID_FILE_MRU_FILE1, "最近使ったﾌｧｲﾙ"); }
MenuEntry Downloads() { return Item(ID_VIEW_DOWNLOADS, "ダウンロード(&D)"); }
MenuEntry Exit() { return Item(ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"); }
// Used by the main frame's menu alone; the tab menu writes its own edit popup, which adds the find
// commands to the settings item.
MenuEntry Edit() { return Popup("編集(&E)", {Item(ID_SETTINGS, "設定(&E)...")}); }
MenuEntry Find() { return Item(ID_FIND, "ページ内を検索(&F)...\tCtrl+F"); }
MenuEntry FindNext() { return Item(ID_FIND_NEXT, "次を検索(&N)\tF3"); }
MenuEntry FindPrev() { return Item(ID_FIND_PREV, "前を検索(&V)\tShift+F3"); }
MenuEntry ReopenTab() { return Item(ID_REOPEN_TAB, "閉じたタブを開く(&U)\tCtrl+Shift+T"); }
MenuEntry FullScreen() { return Item(ID_FULL_SCREEN, "全画面表示(&U)\tF11"); }
MenuEntry Toolbar() { return Item(ID_VIEW_TOOLBAR, "ツールバー(&T)"); }
MenuEntry StatusBar() { return Item(ID_VIEW_STATUS_BAR, "ステータスバー(&S)"); }
MenuEntry TreeBar() { return Item(ID_VIEW_TREEBAR, "ツリーバー(&R)\tF9"); }
MenuEntry NextTab() { return Item(ID_NEXT_TAB, "次のタブへ(&N)"); }
MenuEntry PrevTab() { return Item(ID_PREV_TAB, "前のタブへ(&P)"); }
MenuEntry About() { return Item(ID_APP_ABOUT, "marvik_m のﾊﾞｰｼﾞｮﾝ情報(&A)..."); }
MenuEntry Notices() { return Item(ID_NOTICES, "お知らせ(&I)..."); }
// The read mark commands, in the view menu's tree submenu and in the tree's context menu.
std::vector<MenuEntry> ReadMarkItems() {
  return {Item(ID_TREE_NEXT_UNREAD, "次の未読記事(&U)\tCtrl+Shift+N"), Item(ID_TREE_MARK_READ, "既読にする(&M)"),
          Item(ID_TREE_MARK_UNREAD, "未読にする(&K)"), Item(ID_TREE_MARK_GROUP_READ, "グループを既読にする(&G)"),
          Item(ID_TREE_MARK_ALL_READ, "すべて既読にする(&A)")};
}
// "&&" in a text shows one "&", where a single one would make the next letter a mnemonic. The list
// ends in a separator because the read mark commands follow it: 9 entries here and 5 from there
// give 14.
std::vector<MenuEntry> TreeItems() {
  std::vector<MenuEntry> items = {Item(ID_TREE_BY_DATE, "日付別(&D)"), Item(ID_TREE_BY_SOURCE, "ソース別(&S)"),
                                  Item(ID_TREE_BY_DATE_SOURCE, "日付&&ソース別(&E)"), Separator(),
                                  Item(ID_TREE_RELOAD, "再読み込み((&R)"),
                                  Item(ID_TREE_FOCUS, "フォーカスを移す(&S)\tF8"),
                                  Item(ID_TREE_DATE_RANGE, "日付を指定(&T)"),
                                  Item(ID_TREE_FILTER, "絞り込み(&F)\tCtrl+Shift+F"), Separator()};
  // The loop keeps the returned temporary alive until it ends, and nothing else refers to it, so
  // its entries can be moved out.
  for (MenuEntry& item : ReadMarkItems()) items.push_back(std::move(item));
  return items;
}
MenuEntry Debug() { return Popup("&Debug", {Item(ID_DEBUG_DIALOG, "&View DebugDialog")}); }

}  // namespace

// The official page item is written out here and in TabMenu because the texts differ: this one
// ends in "...", the other does not.
const std::vector<MenuEntry>& MainFrameMenu() {
  static const std::vector<MenuEntry> menu = {
      Popup("ﾌｧｲﾙ(&F)", {NewTab(), Open(), ReopenTab(), Downloads(), Separator(), RecentFiles(), Separator(), Exit()}),
      Edit(),
      Popup("表示(&V)", {Popup("表示/隠す(&W)", {Toolbar(), StatusBar(), Separator(), TreeBar(),
                                                 Item(ID_VIEW_EMPTY_ITEM, "")}),
                          Separator(), NextTab(), PrevTab(), Separator(), FullScreen()}),
      Popup("ﾍﾙﾌﾟ(&H)", {About(), Item(ID_OFFICIAL_PAGE, "公式ページへ(&G)..."), Notices()}),
      Debug(),
  };
  return menu;
}

const std::vector<MenuEntry>& TabMenu() {
  static const std::vector<MenuEntry> menu = {
      Popup("ﾌｧｲﾙ(&F)", {NewTab(), Open(), Item(ID_FILE_CLOSE, "閉じる(&C)"), ReopenTab(), Downloads(), Separator(), RecentFiles(),
                           Separator(), Exit()}),
      Popup("編集(&E)", {Item(ID_SETTINGS, "設定(&E)..."), Separator(), Find(), FindNext(), FindPrev()}),
      Popup("表示(&V)",
            {Popup("表示 / 隠す(&W)", {StatusBar(), Toolbar(), Separator(), TreeBar()}), Separator(),
             Popup("ツリー(&T)", TreeItems()),
             Separator(), Item(ID_STOP, "停止(&S)\tEsc"), Item(ID_RELOAD, "再読み込み(&R)\tCtrl+R"), Separator(),
             Popup("拡大/縮小(&Z)", {Item(ID_ZOOM_IN, "拡大(&I)\tCtrl++"), Item(ID_ZOOM_OUT, "縮小(&O)\tCtrl+-"),
                                     Item(ID_ZOOM_RESET, "元のサイズ(&R)\tCtrl+0")}),
             FullScreen(), Separator(), Item(ID_POPUP_ALLOW, "このサイトのポップアップを許可(&P)")}),
      Popup("移動(&G)", {Item(ID_GO_BACK, "戻る(&B)\tAlt+←"), Item(ID_GO_FORWARD, "次へ(&F)\tAlt+→"),
                         Item(ID_GO_HOME, "ホーム(&H)\tAlt+Home"), Separator(), NextTab(), PrevTab(), Separator(),
                         Item(ID_ADDRESS_FOCUS, "アドレスバーへ(&D)\tCtrl+L")}),
      Popup("ｳｨﾝﾄﾞｳ(&W)", {Item(ID_WINDOW_NEW, "新しいｳｨﾝﾄﾞｳを開く(&N)"), Item(ID_WINDOW_CASCADE, "重ねて表示(&C)"),
                             Item(ID_WINDOW_TILE_HORZ, "並べて表示(&T)"), Item(ID_WINDOW_ARRANGE, "ｱｲｺﾝの整列(&A)")}),
      Popup("ﾍﾙﾌﾟ(&H)", {About(), Item(ID_OFFICIAL_PAGE, "公式ページへ(&G)"), Notices()}),
      Debug(),
  };
  return menu;
}

// The entries stand at the top level here, not inside popups as in the two menu bars. A command
// added to ReadMarkItems appears both here and in the tab menu's tree submenu.
const std::vector<MenuEntry>& TreeContextMenu() {
  static const std::vector<MenuEntry> menu = ReadMarkItems();
  return menu;
}

// Every id other than IDR_MARVIKTYPE, an unknown one included, gives the main frame's menu, so
// there is no failure for a caller to handle.
const std::vector<MenuEntry>& Menu(int id) { return id == IDR_MARVIKTYPE ? TabMenu() : MainFrameMenu(); }

// Nothing links this table to the key texts in the menus, so a changed key must be edited in both
// places. The spelling can differ too: the menu shows "Alt+←" where the table has "Alt+Left".
// Several keys may give one command, as Ctrl+Tab and Ctrl+PgDown both give ID_NEXT_TAB. The order
// matters for a key listed twice: a search that stopped at the first F6 would find ID_NEXT_PANE,
// not ID_ADDRESS_FOCUS.
const std::vector<Accelerator>& Accelerators() {
  static const std::vector<Accelerator> table = {
      {"Ctrl+C", ID_EDIT_COPY},      {"Ctrl+N", ID_FILE_NEW},         {"Ctrl+O", ID_FILE_OPEN},
      {"Ctrl+P", ID_FILE_PRINT},     {"Ctrl+R", ID_RELOAD},           {"Ctrl+S", ID_FILE_SAVE},
      {"Ctrl+V", ID_EDIT_PASTE},     {"Alt+Backspace", ID_EDIT_UNDO}, {"Shift+Del", ID_EDIT_CUT},
      {"Esc", ID_STOP},              {"F6", ID_NEXT_PANE},            {"Shift+F6", ID_PREV_PANE},
      {"F8", ID_TREE_FOCUS},         {"F9", ID_VIEW_TREEBAR},         {"Alt+Home", ID_GO_HOME},
      {"Ctrl+Ins", ID_EDIT_COPY},    {"Shift+Ins", ID_EDIT_PASTE},    {"Alt+Left", ID_GO_BACK},
      {"Alt+Right", ID_GO_FORWARD},  {"Ctrl+X", ID_EDIT_CUT},
      // Keys of the tabs, the find bar and full screen.
      {"Ctrl+W", ID_FILE_CLOSE},     {"Ctrl+Tab", ID_NEXT_TAB},       {"Ctrl+PgDown", ID_NEXT_TAB},
      {"Ctrl+Shift+Tab", ID_PREV_TAB}, {"Ctrl+Shift+Backtab", ID_PREV_TAB}, {"Ctrl+PgUp", ID_PREV_TAB},
      {"Ctrl+Shift+T", ID_REOPEN_TAB}, {"Ctrl+F", ID_FIND},           {"F3", ID_FIND_NEXT},
      {"Shift+F3", ID_FIND_PREV},    {"F11", ID_FULL_SCREEN},
      // Zoom, and the address bar's keys. F6 stays on ID_NEXT_PANE above, which has no handler
      // and so releases the key; this entry is the one in force.
      {"Ctrl++", ID_ZOOM_IN},        {"Ctrl+=", ID_ZOOM_IN},          {"Ctrl+-", ID_ZOOM_OUT},
      {"Ctrl+0", ID_ZOOM_RESET},     {"Ctrl+L", ID_ADDRESS_FOCUS},    {"F6", ID_ADDRESS_FOCUS},
      {"Ctrl+Shift+F", ID_TREE_FILTER},
      // Read marks.
      {"Ctrl+Shift+N", ID_TREE_NEXT_UNREAD},
  };
  return table;
}

// A 0 is no command but a break between groups: the 14 entries are 11 commands and 3 breaks, so a
// position in this list is not the number of a command.
const std::vector<int>& ToolbarButtons() {
  static const std::vector<int> buttons = {
      ID_FILE_NEW, 0, ID_GO_BACK, ID_GO_FORWARD, ID_STOP, ID_RELOAD, ID_GO_HOME, 0,
      ID_TREE_BY_DATE, ID_TREE_BY_SOURCE, ID_TREE_BY_DATE_SOURCE, ID_TREE_RELOAD, 0, ID_APP_ABOUT,
  };
  return buttons;
}

}  // namespace res
