#pragma once

// Numeric ids of commands, menus, dialogs, controls, bars, images and strings. Commands keep
// their numbers everywhere (actions carry them, tests find widgets by them).
namespace res {

// Frame and document resources.
constexpr int IDR_MAINFRAME = 128;     // menu without a tab, accelerators, toolbar, icon, title
constexpr int IDR_MARVIKTYPE = 129;    // menu with a tab active, tab icon, document string
constexpr int IDB_TREEIMAGES = 138;    // tree bar images
constexpr int IDD_ABOUTBOX = 100;

// Commands of the framework's ranges.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_MRU_FILE1 = 57616;  // to 57619: four recent files
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_WINDOW_NEW = 57648;
constexpr int ID_WINDOW_ARRANGE = 57649;
constexpr int ID_WINDOW_CASCADE = 57650;
constexpr int ID_WINDOW_TILE_HORZ = 57651;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int IDOK = 1;

// The program's own commands.
constexpr int ID_VIEW_TREEBAR = 32771;
constexpr int ID_NEXT_TAB = 32772;
constexpr int ID_PREV_TAB = 32773;
constexpr int ID_GO_BACK = 32774;
constexpr int ID_GO_HOME = 32776;
constexpr int ID_GO_FORWARD = 32777;
constexpr int ID_STOP = 32779;
constexpr int ID_RELOAD = 32780;
constexpr int ID_SETTINGS = 32781;
constexpr int ID_TREE_BY_DATE = 32782;
constexpr int ID_TREE_BY_SOURCE = 32783;
constexpr int ID_TREE_BY_DATE_SOURCE = 32784;
constexpr int ID_NOTICES = 32796;
constexpr int ID_OFFICIAL_PAGE = 32797;
constexpr int ID_TREE_RELOAD = 32798;
constexpr int ID_VIEW_EMPTY_ITEM = 32800;
constexpr int ID_TREE_FOCUS = 32801;
constexpr int ID_TREE_DATE_RANGE = 32802;
constexpr int ID_DEBUG_DIALOG = 32803;
// Commands of the tabs, the find bar, full screen and the page's link menu.
constexpr int ID_FIND = 32840;
constexpr int ID_FIND_NEXT = 32841;
constexpr int ID_FIND_PREV = 32842;
constexpr int ID_REOPEN_TAB = 32843;
constexpr int ID_FULL_SCREEN = 32844;
constexpr int ID_LINK_NEW_TAB = 32845;
constexpr int ID_LINK_COPY = 32846;
constexpr int ID_LINK_EXTERNAL = 32847;
// The downloads window.
constexpr int ID_VIEW_DOWNLOADS = 32848;
// Zoom and the address bar's focus key.
constexpr int ID_ZOOM_IN = 32850;
constexpr int ID_ZOOM_OUT = 32851;
constexpr int ID_ZOOM_RESET = 32852;
constexpr int ID_ADDRESS_FOCUS = 32853;
// Read marks of the tree's articles.
constexpr int ID_TREE_NEXT_UNREAD = 32860;
constexpr int ID_TREE_MARK_READ = 32861;
constexpr int ID_TREE_MARK_UNREAD = 32862;
constexpr int ID_TREE_MARK_GROUP_READ = 32863;
constexpr int ID_TREE_MARK_ALL_READ = 32864;
// The tree's filter box.
constexpr int ID_TREE_FILTER = 32870;
// Pop-ups of the active tab's site.
constexpr int ID_POPUP_ALLOW = 32880;

// Bars and controls of the frame.
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;
constexpr int AFX_IDW_REBAR = 59396;
constexpr int IDC_ADDRESS = 59393;  // the toolbar id plus one
constexpr int IDC_TABBAR = 103;
constexpr int IDC_TABCTRL = 102;
constexpr int IDC_TREEBAR = 32771;

// Strings the framework takes by number.
constexpr int IDS_APP_NAME = 57344;
constexpr int IDS_IDLE = 57345;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;
constexpr int ID_INDICATOR_KANA = 59142;

}  // namespace res

// Controls of the dialog templates (dialogtemplates.cpp), by dialog. A widget that BuildDialog
// makes has its id as objectName, so code and tests find it by these names. Ids repeat between
// dialogs (1006, 1017), never within one.
namespace res {

// The dialog's own Cancel, beside IDOK (above).
constexpr int IDCANCEL = 2;

// The docked index tree (kDialogTreeBar).
constexpr int IDC_TREEBAR_TREE = 1000;
constexpr int IDC_TREEBAR_FILTER = 1042;  // the filter box above the tree
constexpr int IDC_TREEBAR_UNREAD_ONLY = 1043;  // 未読のみ, beside the filter box

// Settings page "一般" (kDialogMainPage).
constexpr int IDC_MAIN_HOME_BROWSER = 1001;  // radio group start: the browser's own start page
constexpr int IDC_MAIN_HOME_OWN = 1002;
constexpr int IDC_MAIN_HOME_URL = 1003;
constexpr int IDC_MAIN_ZEL_URL = 1004;
constexpr int IDC_MAIN_RESTORE_SESSION = 1040;

// Settings page "ツリー" (kDialogTreePage).
constexpr int IDC_TREEPAGE_BY_DATE = 1005;  // radio group start: the first view
constexpr int IDC_TREEPAGE_BY_SOURCE = 1006;
constexpr int IDC_TREEPAGE_BY_DATE_SOURCE = 1007;
constexpr int IDC_TREEPAGE_OPEN_ON_SELECT = 1008;  // radio group start: the open mode
constexpr int IDC_TREEPAGE_OPEN_ON_DBLCLK = 1009;
constexpr int IDC_TREEPAGE_DATE_FORMAT = 1017;
constexpr int IDC_TREEPAGE_NEWEST_FIRST = 1041;

// Settings page "ヘッドライン" (kDialogHeadlinePage).
constexpr int IDC_HEADLINE_URL = 1010;
constexpr int IDC_HEADLINE_AUTO_CHECK = 1011;

// The notices window (kDialogNotices).
constexpr int IDC_NOTICES_TREE = 1013;

// The date range dialog (kDialogDateRange).
constexpr int IDC_RANGE_FROM = 1014;
constexpr int IDC_RANGE_TO = 1015;
constexpr int IDC_RANGE_ADD = 1016;  // radio group start: the action
constexpr int IDC_RANGE_OPEN_NEW = 1017;

// Settings page "Web" (kDialogWebPage).
constexpr int IDC_WEB_REFERER_STANDARD = 1018;  // radio group start: the Referer mode
constexpr int IDC_WEB_REFERER_CUSTOM = 1006;
constexpr int IDC_WEB_REFERER = 1019;
constexpr int IDC_WEB_USER_AGENT = 1021;

// The debug window (kDialogDebug).
constexpr int IDC_DEBUG_SEARCH = 1022;
constexpr int IDC_DEBUG_INDEX = 1023;
constexpr int IDC_DEBUG_MAX_INDEX = 1024;
constexpr int IDC_DEBUG_DATE = 1017;
constexpr int IDC_DEBUG_SOURCE = 1026;
constexpr int IDC_DEBUG_TITLE = 1027;
constexpr int IDC_DEBUG_URL = 1028;

// Settings page "その他" (kDialogMiscPage).
constexpr int IDC_MISC_REFRESH_MINUTES = 1029;
constexpr int IDC_MISC_REFRESH_KEEPS_RANGE = 1030;

}  // namespace res
