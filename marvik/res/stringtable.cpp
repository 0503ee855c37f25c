/*
 * Finds the program's interface texts by numeric id and cuts command prompts into their two parts.
 * LoadString copies a text out of one constant hash map, and both prompt functions start from that
 * copy and split it at its first newline. An id without an entry is no error: it comes out of all
 * three functions as an empty string.
 */
#include "marvik/res/stringtable.h"

#include "marvik/res/resourceids.h"

#include <unordered_map>

namespace res {
namespace {

// The map is built on the first call, which C++ makes safe between threads, and is const
// afterwards, so lookups need no lock. Keys must differ in value, not just in name:
// AFX_IDW_TOOLBAR is 59392 like ID_VIEW_TOOLBAR, so giving it an entry too would silently lose one
// of the two texts.
const std::unordered_map<int, const char*>& Table() {
  static const std::unordered_map<int, const char*> table = {
      {IDR_MAINFRAME, "Marvik v.1.10"},
      {IDR_MARVIKTYPE, "\nMarvik\nMarvik\n\n\nMarvik.Document\nMarvik Document"},
      {IDS_APP_NAME, "marvik_m"},
      {IDS_IDLE, "ﾚﾃﾞｨ"},
      {ID_INDICATOR_CAPS, "CAP"},
      {ID_INDICATOR_NUM, "NUM"},
      {ID_INDICATOR_SCRL, "SCRL"},
      {ID_INDICATOR_KANA, "ｶﾅ"},
      {ID_FILE_NEW, "新規にタブを開く\n新規タブ"},
      {ID_FILE_OPEN, "既存のﾌｧｲﾙを開く\n開く"},
      {ID_FILE_CLOSE, "作業中のﾌｧｲﾙを閉じる\n閉じる"},
      {ID_FILE_MRU_FILE1, "指定のﾌｧｲﾙを開く"},
      {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
      {ID_SETTINGS, "設定を行う\n設定"},
      {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
      {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
      {ID_VIEW_TREEBAR, "ツリーバーの 表示/非表示\nツリーバーの表示切り替え"},
      {ID_NEXT_TAB, "次ののタブへ移動する。\n次のタブへ"},
      {ID_PREV_TAB, "前のタブへ移動する。\n前のタブへ"},
      {ID_TREE_BY_DATE, "日付別で表示する\n日付別"},
      {ID_TREE_BY_SOURCE, "ソース別で表示する\nソース別"},
      {ID_TREE_BY_DATE_SOURCE, "日付&&ソース別で表示する\n日付&&ソース別"},
      {ID_TREE_RELOAD, "ツリーを再び読み込む\n再読み込み"},
      {ID_TREE_FOCUS, "ツリーバーにフォーカスを移す\nフォーカスを移す"},
      {ID_TREE_DATE_RANGE, "表示する日付を指定する。\n日付を指定"},
      {ID_STOP, "読み込みを停止する\n停止"},
      {ID_RELOAD, "ページの再読み込み\n再読み込み"},
      {ID_GO_BACK, "前のページに戻る\n戻る"},
      {ID_GO_FORWARD, "次のページに戻る\n次へ"},
      {ID_GO_HOME, "スタートページに移動する\nホーム"},
      {ID_WINDOW_NEW, "作業中のｳｨﾝﾄﾞｳを複写して表示\n新規ｳｨﾝﾄﾞｳ"},
      {ID_WINDOW_CASCADE, "ｳｨﾝﾄﾞｳを重ねて表示\n重ねて表示"},
      {ID_WINDOW_TILE_HORZ, "ｳｨﾝﾄﾞｳを並べて表示\n並べて表示"},
      {ID_WINDOW_ARRANGE, "ｳｨﾝﾄﾞｳの下部にｱｲｺﾝを整列\nｱｲｺﾝの整列"},
      {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
      {ID_OFFICIAL_PAGE, "公式ページを開く\n公式ページへ"},
      {ID_NOTICES, "最新情報をチェックする\nお知らせ"},
      {ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷\n印刷"},
      {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
      {ID_FIND, "ページの中の文字列を検索する\nページ内を検索"},
      {ID_FIND_NEXT, "次に一致する文字列を検索する\n次を検索"},
      {ID_FIND_PREV, "前に一致する文字列を検索する\n前を検索"},
      {ID_REOPEN_TAB, "最後に閉じたタブを開き直す\n閉じたタブを開く"},
      {ID_FULL_SCREEN, "全画面表示に切り替える\n全画面表示"},
      {ID_TREE_FILTER, "ツリーの記事を入力した語で絞り込む\n絞り込み"},
      {ID_LINK_NEW_TAB, "リンク先を後ろの新しいタブで開く\nリンクを新しいタブで開く"},
      {ID_LINK_COPY, "リンクのアドレスをクリップボードにコピーする\nリンクのアドレスをコピー"},
      {ID_LINK_EXTERNAL, "リンク先をデスクトップの既定のブラウザで開く\n既定のブラウザで開く"},
      {ID_VIEW_DOWNLOADS, "ダウンロードの一覧を表示する\nダウンロード"},
      {ID_ZOOM_IN, "ページを拡大して表示する\n拡大"},
      {ID_ZOOM_OUT, "ページを縮小して表示する\n縮小"},
      {ID_ZOOM_RESET, "ページを元の大きさで表示する\n元のサイズ"},
      {ID_POPUP_ALLOW, "このサイトがクリックなしで開くウィンドウを許可する\nポップアップを許可"},
      {ID_ADDRESS_FOCUS, "アドレスバーにフォーカスを移す\nアドレスバーへ"},
      {ID_TREE_NEXT_UNREAD, "選択した記事の次の未読記事を開く\n次の未読記事"},
      {ID_TREE_MARK_READ, "選択した記事を既読にする\n既読にする"},
      {ID_TREE_MARK_UNREAD, "選択した記事を未読にする\n未読にする"},
      {ID_TREE_MARK_GROUP_READ, "選択したグループの記事をすべて既読にする\nグループを既読にする"},
      {ID_TREE_MARK_ALL_READ, "ツリーの記事をすべて既読にする\nすべて既読にする"},
  };
  return table;
}

}  // namespace

// Returns an own copy, so callers may cut or keep it without touching the table.
std::string LoadString(int id) {
  const auto it = Table().find(id);
  return it == Table().end() ? std::string() : std::string(it->second);
}

std::string PromptStatusText(int id) {
  // Without a newline find gives npos and substr keeps the whole text, as for ID_FILE_MRU_FILE1.
  // IDR_MARVIKTYPE begins with a newline, so its first part is empty.
  const std::string text = LoadString(id);
  return text.substr(0, text.find('\n'));
}

std::string PromptTooltip(int id) {
  const std::string text = LoadString(id);
  const auto newline = text.find('\n');
  // The npos test is needed because npos + 1 wraps to 0, which would return the whole prompt as
  // the tooltip. Later newlines stay in the result.
  return newline == std::string::npos ? std::string() : text.substr(newline + 1);
}

}  // namespace res
