/*
 * Installs translators on the application object so that Qt's own texts appear in the user's
 * language. InstallQtTranslations loads two catalogs through InstallCatalog; when the web engine's
 * cannot be loaded and the language is Japanese, CWebEngineJapanese answers from a built-in table
 * instead. Qt asks the installed translators for each text by context and source, the latest
 * installed first, and goes on to the next one when the answer is a null string.
 */
#include "marvik/shell/app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstring>

namespace {

// The texts of the page's context menu and of the page actions it holds, in Japanese.
struct Text {
  const char* context;
  const char* source;
  const char* japanese;
};
// Context and source must equal the strings Qt passes, letter case and punctuation included; an
// entry that differs never matches, and its text stays untranslated.
constexpr Text kWebEngineJapanese[] = {
    {"RenderViewContextMenuQt", "Back", "戻る"},
    {"RenderViewContextMenuQt", "Forward", "進む"},
    {"RenderViewContextMenuQt", "Reload", "再読み込み"},
    {"RenderViewContextMenuQt", "Cut", "切り取り"},
    {"RenderViewContextMenuQt", "Copy", "コピー"},
    {"RenderViewContextMenuQt", "Paste", "貼り付け"},
    {"RenderViewContextMenuQt", "Paste and match style", "書式なしで貼り付け"},
    {"RenderViewContextMenuQt", "Undo", "元に戻す"},
    {"RenderViewContextMenuQt", "Redo", "やり直し"},
    {"RenderViewContextMenuQt", "Select all", "すべて選択"},
    {"RenderViewContextMenuQt", "Save page", "ページを保存"},
    {"RenderViewContextMenuQt", "View page source", "ページのソースを表示"},
    {"RenderViewContextMenuQt", "Inspect", "検証"},
    {"RenderViewContextMenuQt", "Copy link address", "リンクのアドレスをコピー"},
    {"RenderViewContextMenuQt", "Open link in new tab", "リンクを新しいタブで開く"},
    {"RenderViewContextMenuQt", "Open link in new window", "リンクを新しいウィンドウで開く"},
    {"RenderViewContextMenuQt", "Save link", "リンク先を保存"},
    {"RenderViewContextMenuQt", "Copy image", "画像をコピー"},
    {"RenderViewContextMenuQt", "Copy image address", "画像のアドレスをコピー"},
    {"RenderViewContextMenuQt", "Save image", "画像を保存"},
    {"RenderViewContextMenuQt", "Copy media address", "メディアのアドレスをコピー"},
    {"RenderViewContextMenuQt", "Save media", "メディアを保存"},
    {"RenderViewContextMenuQt", "Show controls", "コントロールを表示"},
    {"RenderViewContextMenuQt", "Loop", "ループ再生"},
    {"RenderViewContextMenuQt", "Exit full screen", "全画面表示を終了"},
    {"QWebEnginePage", "Stop", "中止"},
    {"QWebEnginePage", "Reload and Bypass Cache", "キャッシュを使わずに再読み込み"},
    {"QWebEnginePage", "Open link in this window", "リンクをこのウィンドウで開く"},
    {"QWebEnginePage", "Open link in new background tab", "リンクを新しいバックグラウンド タブで開く"},
    {"QWebEnginePage", "Unselect", "選択を解除"},
    {"QWebEnginePage", "Toggle Play/Pause", "再生/一時停止"},
    {"QWebEnginePage", "Toggle Mute", "ミュートの切り替え"},
    {"QWebEnginePage", "Close Page", "ページを閉じる"},
    {"QWebEnginePage",
     "Are you sure you want to leave this page? Changes that you made may not be saved.",
     "このページから移動しますか？行った変更は保存されない可能性があります。"},
};

// A catalog made of the table above.
class CWebEngineJapanese final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No file is ever loaded into this translator, so the base class would report it as empty, and
  // installTranslator sends no language change event for an empty one.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    // strcmp below must not be given a null pointer.
    if (context == nullptr || sourceText == nullptr) return {};
    for (const Text& text : kWebEngineJapanese) {
      if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0) {
        return QString::fromUtf8(text.japanese);
      }
    }
    // A null string means "not mine": Qt then tries the other translators and at last shows the
    // source text.
    return {};
  }
};

// Installs Qt's catalog `name` for `locale`; false when there is none for its languages.
bool InstallCatalog(const QLocale& locale, const QString& name) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The locale's UI languages are tried in turn with shorter and shorter names: for Japanese,
  // qtbase_ja_JP and then qtbase_ja, for example.
  if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
    // Deleting it also takes it off the application's list of children, so a failed load leaves
    // nothing behind.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace

void InstallQtTranslations() {
  // Once per application object: the catalogs are its children and go with it.
  static QPointer<QCoreApplication> installedFor;
  // The QPointer turns null when its application is destroyed, so a new application object gets
  // its own catalogs even if it lands at the same address.
  if (QCoreApplication::instance() == nullptr || installedFor == QCoreApplication::instance()) return;
  installedFor = QCoreApplication::instance();
  // The default locale is read at this moment; changing it afterwards does not change the catalogs
  // already installed.
  const QLocale locale;
  InstallCatalog(locale, QStringLiteral("qtbase"));
  // The qtbase result is not needed, but this one decides on the fallback: the table is used only
  // if the load failed and the language is Japanese.
  if (!InstallCatalog(locale, QStringLiteral("qtwebengine")) && locale.language() == QLocale::Japanese) {
    QCoreApplication::installTranslator(new CWebEngineJapanese(QCoreApplication::instance()));
  }
}
