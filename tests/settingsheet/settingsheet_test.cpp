/*
 * Drives the settings dialog through its real widgets and checks what ends up in data.ini. A
 * typical test writes the file, lets FillSettingSheetFrom load the sheet from the store, plays the
 * user's part from a zero timer inside the modal loop, and has ApplySettingSheetTo write the
 * values back once DoModal has returned OK. Single scenarios go through the fixture's Run; table
 * tests build a new sheet and store for each row and repeat those steps themselves. Results are
 * compared as raw file bytes or through another store opened on the same path. The timer has to be
 * queued before DoModal, which does not return until the sheet closes.
 */
#include "marvik/settings/sheet/settingsheet.h"

#include "marvik/platform/codepage.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/settings/sheet/headlinepage.h"
#include "marvik/settings/sheet/mainpage.h"
#include "marvik/settings/sheet/miscpage.h"
#include "marvik/settings/sheet/treepage.h"
#include "marvik/settings/sheet/webpage.h"
#include "tests/support/filewatch.h"
#include "tests/support/tempdir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
// Source literals are UTF-8 while data.ini and the store's getters hold code page 932 bytes, so
// expected Japanese text goes through here before it is compared with either.
std::string Cp932(const char* utf8) { return marvik::Utf8ToCp932(utf8); }

// A data.ini with every setting of the sheet, each already in the form the store writes, so
// that writing the same values back leaves the file as it is. The Japanese texts are code page
// 932 bytes; the date format holds a byte pair that is no character of the code page.
std::string FullIni() {
  // Neighbouring literals join before + applies, so the Cp932 calls are the only breaks in the
  // text. In the date format the escape \x40 ends at the percent sign; a hex digit placed right
  // after it would be swallowed into the escape. The UserAgent-mode word is the stored form that
  // checks the custom referer button, so its spelling has to stay.
  return "[Main]\r\n"
         "home=Original_Setting\r\n"
         "HomeURL=http://home.example/" + Cp932("ホーム") + "\r\n"
         "ZelURL=http://index.example/\r\n"
         "[Tree]\r\n"
         "TreeView=Source\r\n"
         "OpenMode=DoubleClick\r\n"
         "DateFormat=%Y" + Cp932("年") + "%m\x85\x40%d\r\n"
         "[Web]\r\n"
         "UserAgent-mode=Munual\r\n"
         "Referer=http://ref.example/\r\n"
         "UserAgent=Custom/2.0 (" + Cp932("テスト") + ")\r\n"
         "[Headline]\r\n"
         "Main=http://index.example/info.dat\r\n"
         "AutoCheck=enable\r\n"
         "[Reading]\r\n"
         "RefreshMinutes=15\r\n"
         "RefreshKeepsRange=enable\r\n";
}

// What OK writes for a missing data.ini: every setting of pages 0 to 4 with the store's
// defaults, in the order the frame applies them.
const char kDefaultsWritten[] =
    "[Main]\r\n"
    "home=\r\n"
    "HomeURL=\r\n"
    "ZelURL=/\r\n"
    "[Tree]\r\n"
    "TreeView=Double\r\n"
    "OpenMode=\r\n"
    "DateFormat=\r\n"
    "[Web]\r\n"
    "UserAgent-mode=\r\n"
    "Referer=\r\n"
    "UserAgent=\r\n"
    "[Headline]\r\n"
    "Main=\r\n"
    "AutoCheck=disable\r\n"
    "[Reading]\r\n"
    "RefreshMinutes=0\r\n"
    "RefreshKeepsRange=disable\r\n";

template <typename T>
T* Control(const QWidget* page, int id) {
  // Controls carry their resource id as object name in decimal, so an id of 1001 is looked up as
  // "1001". The search covers nested children and also needs the widget type to match. A failed
  // lookup is recorded but null is still returned, and callers dereference the result at once, so
  // the id must exist on a page whose controls have been created.
  T* control = page->findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// What the user does on the sheet: switches tabs as with a click on the tab, presses the
// buttons.
void ShowPage(CSettingSheet& sheet, int index) { sheet.findChild<QTabBar*>()->setCurrentIndex(index); }
QPushButton* Button(const CSettingSheet& sheet, QDialogButtonBox::StandardButton which) {
  return sheet.findChild<QDialogButtonBox*>()->button(which);
}
void PressOk(CSettingSheet& sheet) { Button(sheet, QDialogButtonBox::Ok)->click(); }
void PressCancel(CSettingSheet& sheet) { Button(sheet, QDialogButtonBox::Cancel)->click(); }
// Hands the key straight to the dialog, so the result does not depend on which widget has the
// focus or whether the window is active. sendEvent delivers synchronously and does not take
// ownership, which is why the event can live on the stack.
void PressEscape(CSettingSheet& sheet) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&sheet, &press);
}
// QWidget::close sends a close event, the same route as the title bar's close box; QDialog answers
// it by rejecting.
void CloseWindow(CSettingSheet& sheet) { sheet.close(); }

// A store on data.ini in a fresh folder, and the frame's handling of the settings command:
// fill the sheet from the store, run it, write it back after OK.
class SettingSheetTest : public testing::Test {
 protected:
  // Replaces data.ini with `bytes`; std::nullopt leaves no file.
  void WriteIni(const std::optional<std::string>& bytes) {
    // Removing a file that does not exist is no error, so this also works on the first call in a
    // new folder. The ASSERT below leaves only this helper when it fails; the calling test goes
    // on.
    std::filesystem::remove(m_path);
    if (bytes) {
      ASSERT_TRUE(WriteFileBytes(m_path, *bytes));
    }
  }
  std::string IniBytes() const { return ReadFileBytes(m_path); }
  // The file as a later run of the program sees it.
  CAppSettings Reread() const { return CAppSettings(m_path); }

  // Runs the sheet; `drive` acts on it once it is up and modal. A sheet that `drive` leaves open
  // is cancelled, so a failing step cannot hang the run. Returns DoModal's result.
  int Run(const std::function<void(CSettingSheet&)>& drive) {
    // The return value must be 5 here and after the write back, the same number as the sheet's
    // pages.
    EXPECT_EQ(FillSettingSheetFrom(m_sheet, m_settings), 5);
    // Queued now, run by the event loop that DoModal starts. Capturing by reference works because
    // DoModal blocks until the sheet closes, so drive outlives the call. With the sheet as context
    // object, the timer is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, &m_sheet, [&] {
      EXPECT_EQ(QApplication::activeModalWidget(), &m_sheet);
      drive(m_sheet);
      // An ASSERT failing inside drive returns from drive alone, so control still arrives here
      // with the sheet open.
      if (m_sheet.isVisible()) {
        ADD_FAILURE() << "the sheet was left open";
        m_sheet.reject();
      }
    });
    const int result = m_sheet.DoModal();
    // Writing back is the caller's job and depends on the result: after a cancel the store is not
    // touched, even though the sheet may hold edited values.
    if (result == CSettingSheet::kIdOk) {
      EXPECT_EQ(ApplySettingSheetTo(m_sheet, m_settings), 5);
    }
    return result;
  }

  // The order of these members matters: the path comes from the folder and the store from the
  // path. Destruction runs in reverse, so the sheet and the store are gone before the temporary
  // folder is.
  marvik::test::CTempDir m_dir;
  std::string m_path = m_dir.File("data.ini");
  CAppSettings m_settings{m_path};
  CSettingSheet m_sheet{U("設定")};
};

// Looks at the sheet without running it: the five pages, their captions and both buttons have to
// exist as soon as it is constructed.
TEST_F(SettingSheetTest, FivePagesInTheirFixedOrderWithOkAndCancel) {
  EXPECT_EQ(m_sheet.windowTitle(), U("設定"));
  ASSERT_EQ(m_sheet.GetPageCount(), 5);
  const QTabWidget* tabs = m_sheet.findChild<QTabWidget*>();
  const struct {
    const char* caption;
    QWidget* page;
  } expected[] = {
      {"一般", m_sheet.GetMainPage()},       {"ツリー", m_sheet.GetTreePage()},
      {"Web", m_sheet.GetWebPage()},         {"ヘッドライン", m_sheet.GetHeadlinePage()},
      {"その他", m_sheet.GetMiscPage()},
  };
  // Caption, named getter and GetPage(index) must agree for each position, because the other tests
  // address pages by number, 0 for the main page up to 4 for the last.
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(tabs->tabText(index), U(expected[index].caption));
    EXPECT_NE(expected[index].page, nullptr);
    EXPECT_EQ(m_sheet.GetPage(index), expected[index].page);
  }
  // One past the last valid index gives null instead of a page.
  EXPECT_EQ(m_sheet.GetPage(5), nullptr);
  EXPECT_EQ(tabs->currentIndex(), 0);

  const QDialogButtonBox* buttons = m_sheet.findChild<QDialogButtonBox*>();
  ASSERT_EQ(buttons->buttons().size(), 2);
  EXPECT_EQ(Button(m_sheet, QDialogButtonBox::Ok)->text(), U("OK"));
  EXPECT_EQ(Button(m_sheet, QDialogButtonBox::Cancel)->text(), U("キャンセル"));
}

// Every way of closing the sheet but OK, after a change on every page.
TEST_F(SettingSheetTest, ClosingWithoutOkWritesNothing) {
  const struct {
    const char* name;
    void (*close)(CSettingSheet&);
  } cases[] = {
      {"Cancel", PressCancel},
      {"Escape", PressEscape},
      {"close box", CloseWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sheet and store for each way of closing, so edits left in the controls by one row
    // cannot reach the next.
    CSettingSheet sheet(U("設定"));
    // The store is constructed before data.ini is written. The tests rely on it picking up the
    // file's contents when the sheet is filled, not at construction.
    CAppSettings settings(m_path);
    WriteIni(FullIni());
    FillSettingSheetFrom(sheet, settings);
    QTimer::singleShot(0, &sheet, [&] {
      Control<QRadioButton>(sheet.GetPage(0), res::IDC_MAIN_HOME_BROWSER)->click();
      Control<QLineEdit>(sheet.GetPage(0), res::IDC_MAIN_ZEL_URL)->setText(U("http://other.example"));
      ShowPage(sheet, 1);
      Control<QRadioButton>(sheet.GetPage(1), res::IDC_TREEPAGE_BY_DATE)->click();
      Control<QLineEdit>(sheet.GetPage(1), res::IDC_TREEPAGE_DATE_FORMAT)->setText(U("%d"));
      ShowPage(sheet, 2);
      Control<QRadioButton>(sheet.GetPage(2), res::IDC_WEB_REFERER_STANDARD)->click();
      Control<QComboBox>(sheet.GetPage(2), res::IDC_WEB_USER_AGENT)->setCurrentIndex(0);
      ShowPage(sheet, 3);
      Control<QCheckBox>(sheet.GetPage(3), res::IDC_HEADLINE_AUTO_CHECK)->click();
      ShowPage(sheet, 4);
      c.close(sheet);
    });
    // ApplySettingSheetTo is left out on purpose of this sequence: unchanged bytes here show that
    // neither the edits nor the closing write anything on their own.
    EXPECT_EQ(sheet.DoModal(), CSettingSheet::kIdCancel);
    EXPECT_EQ(IniBytes(), FullIni());
  }
}

// OK writes every page back, shown or not; values nobody changed come back as they were,
// texts byte for byte, even where they are not valid code page 932.
TEST_F(SettingSheetTest, OkWithoutChangesKeepsTheFile) {
  const struct {
    const char* name;
    bool visitEveryPage;
  } cases[] = {{"first page only", false}, {"every page shown", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSettingSheet sheet(U("設定"));
    CAppSettings settings(m_path);
    WriteIni(FullIni());
    FillSettingSheetFrom(sheet, settings);
    QTimer::singleShot(0, &sheet, [&] {
      // With visitEveryPage false the condition fails at once and OK is pressed with only page 0
      // ever shown; otherwise the loop selects tabs 0 to 4 in turn.
      for (int index = 0; c.visitEveryPage && index < sheet.GetPageCount(); ++index) {
        ShowPage(sheet, index);
      }
      PressOk(sheet);
    });
    ASSERT_EQ(sheet.DoModal(), CSettingSheet::kIdOk);
    // Proves that the two rows differ: in the first, the tree page was never initialized. Its
    // values must then come back from what the fill step put in the page, as it has no edited
    // controls to read.
    EXPECT_EQ(sheet.GetTreePage()->IsInitialized(), c.visitEveryPage);
    ApplySettingSheetTo(sheet, settings);
    EXPECT_EQ(IniBytes(), FullIni());
  }
}

// The comparison covers the whole file, so a surplus line fails as much as a lacking one. The
// session switch and NewestFirst are absent from the expected text: with nothing stored and
// nothing clicked, OK must not add them.
TEST_F(SettingSheetTest, OkOnAMissingFileWritesTheDefaultsOfEveryPage) {
  WriteIni(std::nullopt);
  EXPECT_EQ(Run(PressOk), CSettingSheet::kIdOk);
  EXPECT_EQ(IniBytes(), kDefaultsWritten);
}

TEST_F(SettingSheetTest, PagesShowTheirValuesWhenFirstShown) {
  WriteIni(FullIni());
  // Each later page is brought up with ShowPage before its controls are looked up, since a page
  // that has not been shown is not initialized. Page 0 is up from the start.
  Run([](CSettingSheet& sheet) {
    const QWidget* main = sheet.GetPage(0);
    EXPECT_TRUE(Control<QRadioButton>(main, res::IDC_MAIN_HOME_OWN)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(main, res::IDC_MAIN_HOME_URL)->text(), U("http://home.example/ホーム"));
    EXPECT_EQ(Control<QLineEdit>(main, res::IDC_MAIN_ZEL_URL)->text(), U("http://index.example/"));

    ShowPage(sheet, 1);
    const QWidget* tree = sheet.GetPage(1);
    EXPECT_TRUE(Control<QRadioButton>(tree, res::IDC_TREEPAGE_BY_SOURCE)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(tree, res::IDC_TREEPAGE_OPEN_ON_DBLCLK)->isChecked());
    // The byte pair 85 40 shows as a single replacement character, while 年 before it decodes
    // normally. The display is lossy, so writing this text back would change the file;
    // OkWithoutChangesKeepsTheFile checks that the original bytes survive.
    EXPECT_EQ(Control<QLineEdit>(tree, res::IDC_TREEPAGE_DATE_FORMAT)->text(), U("%Y年%m\uFFFD%d"));

    ShowPage(sheet, 2);
    const QWidget* web = sheet.GetPage(2);
    EXPECT_TRUE(Control<QRadioButton>(web, res::IDC_WEB_REFERER_CUSTOM)->isChecked());
    EXPECT_TRUE(Control<QLineEdit>(web, res::IDC_WEB_REFERER)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(web, res::IDC_WEB_REFERER)->text(), U("http://ref.example/"));

    ShowPage(sheet, 3);
    const QWidget* headline = sheet.GetPage(3);
    EXPECT_EQ(Control<QLineEdit>(headline, res::IDC_HEADLINE_URL)->text(), U("http://index.example/info.dat"));
    EXPECT_TRUE(Control<QCheckBox>(headline, res::IDC_HEADLINE_AUTO_CHECK)->isChecked());

    ShowPage(sheet, 4);
    const QWidget* misc = sheet.GetPage(4);
    EXPECT_EQ(Control<QLineEdit>(misc, res::IDC_MISC_REFRESH_MINUTES)->text(), U("15"));
    EXPECT_TRUE(Control<QCheckBox>(misc, res::IDC_MISC_REFRESH_KEEPS_RANGE)->isChecked());
    PressCancel(sheet);
  });
}

// Changes on pages the user has left are kept as well as those on the page shown at OK.
TEST_F(SettingSheetTest, OkStoresTheChangesOfEveryPage) {
  WriteIni(FullIni());
  Run([](CSettingSheet& sheet) {
    Control<QRadioButton>(sheet.GetPage(0), res::IDC_MAIN_HOME_BROWSER)->click();
    // The click above has just disabled this edit, but setText works on a disabled QLineEdit. The
    // new address must be stored even though the chosen mode does not use it; the referer on page
    // 2 is handled the same way.
    Control<QLineEdit>(sheet.GetPage(0), res::IDC_MAIN_HOME_URL)->setText(U("http://新しい.example/"));
    Control<QLineEdit>(sheet.GetPage(0), res::IDC_MAIN_ZEL_URL)->setText(U("http://mirror.example/zel"));
    ShowPage(sheet, 1);
    Control<QRadioButton>(sheet.GetPage(1), res::IDC_TREEPAGE_BY_DATE)->click();
    Control<QRadioButton>(sheet.GetPage(1), res::IDC_TREEPAGE_OPEN_ON_SELECT)->click();
    Control<QLineEdit>(sheet.GetPage(1), res::IDC_TREEPAGE_DATE_FORMAT)->setText(U("%m月%d日"));
    ShowPage(sheet, 2);
    Control<QRadioButton>(sheet.GetPage(2), res::IDC_WEB_REFERER_STANDARD)->click();
    Control<QLineEdit>(sheet.GetPage(2), res::IDC_WEB_REFERER)->setText(U("http://other-ref.example/"));
    ShowPage(sheet, 3);
    Control<QLineEdit>(sheet.GetPage(3), res::IDC_HEADLINE_URL)->setText(U("http://mirror.example/info.dat"));
    // FullIni starts with this box checked, so one click turns it off; the same goes for the range
    // box on page 4. Both therefore read back false below.
    Control<QCheckBox>(sheet.GetPage(3), res::IDC_HEADLINE_AUTO_CHECK)->click();
    ShowPage(sheet, 4);
    Control<QLineEdit>(sheet.GetPage(4), res::IDC_MISC_REFRESH_MINUTES)->setText(U("30"));
    Control<QCheckBox>(sheet.GetPage(4), res::IDC_MISC_REFRESH_KEEPS_RANGE)->click();
    PressOk(sheet);
  });

  // A new store on the same path, so the checks below see the file and not values still held by
  // m_settings.
  const CAppSettings stored = Reread();
  // The four radio buttons clicked above, for home mode, tree view, open mode and referer, all
  // read back as 0, whereas FullIni held another choice in each group.
  EXPECT_EQ(stored.GetHomeMode(), 0);
  EXPECT_EQ(stored.GetHomeURL(), Cp932("http://新しい.example/"));
  // Typed without a final slash, read back with one: ".../zel" becomes ".../zel/". The same rule
  // fits the lone "/" that an empty address gives in kDefaultsWritten.
  EXPECT_EQ(stored.GetZelURL(), "http://mirror.example/zel/");
  EXPECT_EQ(stored.GetTreeView(), 0);
  EXPECT_EQ(stored.GetOpenMode(), 0);
  EXPECT_EQ(stored.GetDateFormat(), Cp932("%m月%d日"));
  EXPECT_EQ(stored.GetRefererMode(), 0);
  EXPECT_EQ(stored.GetReferer(), "http://other-ref.example/");
  // Not edited in this test: the stored agent must come through the visit to its page, Japanese
  // text included.
  EXPECT_EQ(stored.GetUserAgent(), Cp932("Custom/2.0 (テスト)"));
  EXPECT_EQ(stored.GetHeadlineURL(), "http://mirror.example/info.dat");
  EXPECT_FALSE(stored.GetAutoCheck());
  EXPECT_EQ(stored.GetRefreshMinutes(), 30);
  EXPECT_FALSE(stored.GetRefreshKeepsRange());
}

// OK writes every page in one replacement of data.ini, so that a crash while it is stored leaves
// the old settings or the new, never a mix; lines the program does not know stay.
TEST_F(SettingSheetTest, OkReplacesDataIniOnceWithTheValuesOfEveryPage) {
  WriteIni("; by hand\r\n" + FullIni() + "[Other]\r\nunknown=1\r\n");
  // The watch starts after WriteIni, so the setup's own write is not counted and the expected
  // number of replacements is exactly one.
  marvik::test::CFileWatch watch(m_dir.Path(), "data.ini");
  ASSERT_TRUE(watch.IsWatching());
  Run([](CSettingSheet& sheet) {
    Control<QLineEdit>(sheet.GetPage(0), res::IDC_MAIN_HOME_URL)->setText(U("http://new.example/"));
    ShowPage(sheet, 3);
    Control<QLineEdit>(sheet.GetPage(3), res::IDC_HEADLINE_URL)->setText(U("http://new.example/info.dat"));
    PressOk(sheet);
  });

  EXPECT_EQ(watch.Replacements(), 1);
  const CAppSettings stored = Reread();
  EXPECT_EQ(stored.GetHomeURL(), "http://new.example/");
  EXPECT_EQ(stored.GetHeadlineURL(), "http://new.example/info.dat");
  // A value from page 2, which this run does not show, checks that the single write carried
  // unvisited pages too.
  EXPECT_EQ(stored.GetReferer(), "http://ref.example/");
  const std::string bytes = IniBytes();
  EXPECT_TRUE(bytes.starts_with("; by hand\r\n[Main]\r\n")) << bytes;
  EXPECT_TRUE(bytes.ends_with("[Other]\r\nunknown=1\r\n")) << bytes;
}

// The session switch of page 0 shows the stored word and writes its own section only when the
// user changes it.
TEST_F(SettingSheetTest, SessionRestoreCheckBoxShowsAndStoresItsWord) {
  const struct {
    const char* name;
    std::string stored;  // the [Session] part of data.ini before
    bool checked;        // what the check box shows
    bool click;
    std::string after;   // the [Session] part after OK
  } cases[] = {
      {"nothing stored, left alone", "", false, false, ""},
      {"nothing stored, checked", "", false, true, "[Session]\r\nRestore=enable\r\n"},
      {"enabled, unchecked", "[Session]\r\nRestore=enable\r\n", true, true, "[Session]\r\nRestore=disable\r\n"},
      {"unknown word, left alone", "[Session]\r\nRestore=on\r\n", false, false, "[Session]\r\nRestore=on\r\n"},
  };
  // In the third row the box starts checked, the click clears it and the word becomes disable. In
  // the last row the word "on" counts as unchecked, yet it stays in the file as it is because
  // nobody clicked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSettingSheet sheet(U("設定"));
    CAppSettings settings(m_path);
    WriteIni(FullIni() + c.stored);
    FillSettingSheetFrom(sheet, settings);
    QTimer::singleShot(0, &sheet, [&] {
      auto* box = Control<QCheckBox>(sheet.GetPage(0), res::IDC_MAIN_RESTORE_SESSION);
      EXPECT_EQ(box->isChecked(), c.checked);
      EXPECT_EQ(box->text(), U("起動時に前回のタブを開く"));
      if (c.click) box->click();
      PressOk(sheet);
    });
    ASSERT_EQ(sheet.DoModal(), CSettingSheet::kIdOk);
    ApplySettingSheetTo(sheet, settings);
    EXPECT_EQ(IniBytes(), FullIni() + c.after);
    // One click inverts the shown state, so the result is checked XOR click: true and true give
    // false, false and true give true, and without a click the shown state stands.
    EXPECT_EQ(Reread().GetSessionRestore(), c.checked != c.click);
  }
}

// Only the browser's own mode disables the address edit. With no mode stored neither button is
// checked and the edit stays open for typing.
TEST_F(SettingSheetTest, StartPageEditFollowsTheHomeModeAtStart) {
  const struct {
    const char* name;
    std::optional<std::string> home;
    bool browserChecked;
    bool ownChecked;
    bool editEnabled;
  } cases[] = {
      {"missing", std::nullopt, false, false, true},
      {"IE_Setting", "IE_Setting", true, false, false},
      {"Original_Setting", "Original_Setting", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSettingSheet sheet(U("設定"));
    CAppSettings settings(m_path);
    // The parentheses are needed because + binds tighter than the conditional operator. A row
    // without a mode leaves out the home line altogether, which is a different case from an empty
    // value.
    WriteIni("[Main]\r\nHomeURL=http://home.example/\r\n" + (c.home ? "home=" + *c.home + "\r\n" : ""));
    FillSettingSheetFrom(sheet, settings);
    QTimer::singleShot(0, &sheet, [&] {
      const QWidget* main = sheet.GetPage(0);
      EXPECT_EQ(Control<QRadioButton>(main, res::IDC_MAIN_HOME_BROWSER)->isChecked(), c.browserChecked);
      EXPECT_EQ(Control<QRadioButton>(main, res::IDC_MAIN_HOME_OWN)->isChecked(), c.ownChecked);
      EXPECT_EQ(Control<QLineEdit>(main, res::IDC_MAIN_HOME_URL)->isEnabled(), c.editEnabled);
      PressCancel(sheet);
    });
    sheet.DoModal();
  }
}

// With no mode stored, choosing one switches the edit; its text is kept and stored either way.
TEST_F(SettingSheetTest, ChoosingAHomeModeSwitchesTheStartPageEdit) {
  const struct {
    const char* name;
    std::vector<int> clicks;
    bool editEnabled;
    const char* homeWritten;
  } cases[] = {
      {"browser's own", {res::IDC_MAIN_HOME_BROWSER}, false, "IE_Setting"},
      {"browser's own, then own", {res::IDC_MAIN_HOME_BROWSER, res::IDC_MAIN_HOME_OWN}, true, "Original_Setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSettingSheet sheet(U("設定"));
    CAppSettings settings(m_path);
    WriteIni("[Main]\r\nHomeURL=http://home.example/\r\n");
    FillSettingSheetFrom(sheet, settings);
    QTimer::singleShot(0, &sheet, [&] {
      QLineEdit* edit = Control<QLineEdit>(sheet.GetPage(0), res::IDC_MAIN_HOME_URL);
      // The clicks run in order, so the second row first disables the edit and then enables it
      // again, showing that the switch works in both directions.
      for (const int id : c.clicks) {
        Control<QRadioButton>(sheet.GetPage(0), id)->click();
      }
      EXPECT_EQ(edit->isEnabled(), c.editEnabled);
      // Disabling the edit must not clear it: the text is still there now, and the file is checked
      // for it after OK.
      EXPECT_EQ(edit->text(), U("http://home.example/"));
      PressOk(sheet);
    });
    ASSERT_EQ(sheet.DoModal(), CSettingSheet::kIdOk);
    ApplySettingSheetTo(sheet, settings);
    const std::string ini = IniBytes();
    // The search is case sensitive, so "home=" cannot match the HomeURL line. The line end in the
    // pattern makes sure that the whole value is compared and not just its beginning.
    EXPECT_NE(ini.find(std::string("home=") + c.homeWritten + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HomeURL=http://home.example/\r\n"), std::string::npos) << ini;
  }
}

// The word Auto selects the standard referer and disables the edit, while the stored address stays
// visible in it. Switching to custom and back ends in the same state, with the text intact.
TEST_F(SettingSheetTest, RefererEditFollowsTheRefererMode) {
  WriteIni("[Web]\r\nUserAgent-mode=Auto\r\nReferer=http://ref.example/\r\n");
  Run([](CSettingSheet& sheet) {
    ShowPage(sheet, 2);
    const QWidget* web = sheet.GetPage(2);
    QLineEdit* referer = Control<QLineEdit>(web, res::IDC_WEB_REFERER);
    EXPECT_TRUE(Control<QRadioButton>(web, res::IDC_WEB_REFERER_STANDARD)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(web, res::IDC_WEB_REFERER_CUSTOM)->isChecked());
    EXPECT_FALSE(referer->isEnabled());

    Control<QRadioButton>(web, res::IDC_WEB_REFERER_CUSTOM)->click();
    EXPECT_TRUE(referer->isEnabled());
    Control<QRadioButton>(web, res::IDC_WEB_REFERER_STANDARD)->click();
    EXPECT_FALSE(referer->isEnabled());
    EXPECT_EQ(referer->text(), U("http://ref.example/"));
    PressOk(sheet);
  });
  // The page's own field is checked as well as the file: after OK it must hold the address
  // although its edit was disabled at that moment.
  EXPECT_EQ(m_sheet.GetWebPage()->m_strReferer, "http://ref.example/");
  const CAppSettings stored = Reread();
  EXPECT_EQ(stored.GetRefererMode(), 0);
  EXPECT_EQ(stored.GetReferer(), "http://ref.example/");
}

TEST_F(SettingSheetTest, UserAgentListOffersTheKnownAgentsBesideTheStoredText) {
  WriteIni("[Web]\r\nUserAgent=Custom/2.0\r\n");
  Run([](CSettingSheet& sheet) {
    ShowPage(sheet, 2);
    QComboBox* combo = Control<QComboBox>(sheet.GetPage(2), res::IDC_WEB_USER_AGENT);
    EXPECT_TRUE(combo->isEditable());
    // The stored agent is none of the list's entries. An editable combo box can show such text
    // without adding it, so the count stays at 3.
    EXPECT_EQ(combo->currentText(), U("Custom/2.0"));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), U("Marvik/1.0"));
    EXPECT_EQ(combo->itemText(1), U("Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)"));
    // The two spaces at the end belong to the entry and are compared too; trimming this literal
    // would make the test fail.
    EXPECT_EQ(combo->itemText(2), U("Mozilla/5.0 (Windows; U; Windows NT 5.1; ja-JP; rv:1.0rc2) Gecko/20020510  "));

    // Selecting an entry replaces the edit text, and that text is what OK stores.
    combo->setCurrentIndex(0);
    EXPECT_EQ(combo->currentText(), U("Marvik/1.0"));
    PressOk(sheet);
  });
  EXPECT_EQ(Reread().GetUserAgent(), "Marvik/1.0");
}

// The tree page's 新しい順 is off while nothing is stored; checking it stores "1" in a section
// of its own, which the next run reads back checked, and unchecking it stores "0".
TEST_F(SettingSheetTest, NewestFirstIsStoredInTheReadingSection) {
  WriteIni(FullIni());
  Run([](CSettingSheet& sheet) {
    ShowPage(sheet, 1);
    auto* check = Control<QCheckBox>(sheet.GetPage(1), res::IDC_TREEPAGE_NEWEST_FIRST);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(check->text(), U("新しい順"));
    check->click();
    PressOk(sheet);
  });
  const std::string ini = IniBytes();
  // The key is searched from the section header onwards, so a match earlier in the file would not
  // count. The line break at the start of the pattern ties the key to the beginning of a line.
  const size_t section = ini.find("[Reading]\r\n");
  ASSERT_NE(section, std::string::npos) << ini;
  EXPECT_NE(ini.find("\r\nNewestFirst=1\r\n", section), std::string::npos) << ini;
  EXPECT_TRUE(Reread().GetNewestFirst());

  // Runs the same sheet and store again, so the sheet must be able to open a second time after
  // closing, and the fill step has to bring in the value the first run wrote.
  Run([](CSettingSheet& sheet) {
    ShowPage(sheet, 1);
    auto* check = Control<QCheckBox>(sheet.GetPage(1), res::IDC_TREEPAGE_NEWEST_FIRST);
    EXPECT_TRUE(check->isChecked());
    check->click();
    PressOk(sheet);
  });
  EXPECT_FALSE(Reread().GetNewestFirst());
  // Turning the option off keeps the key with the value 0; the line is not removed.
  EXPECT_NE(IniBytes().find("NewestFirst=0\r\n"), std::string::npos);
}

// The two radio groups treat an absent value differently. The view falls back to date and source,
// written as Double, while the open mode has no default: neither button is checked and an empty
// value is written.
TEST_F(SettingSheetTest, TreePageWithNothingStoredSavesNoOpenMode) {
  WriteIni(std::nullopt);
  Run([](CSettingSheet& sheet) {
    ShowPage(sheet, 1);
    const QWidget* tree = sheet.GetPage(1);
    EXPECT_FALSE(Control<QRadioButton>(tree, res::IDC_TREEPAGE_BY_DATE)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(tree, res::IDC_TREEPAGE_BY_SOURCE)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(tree, res::IDC_TREEPAGE_BY_DATE_SOURCE)->isChecked());
    // Qt reads a single ampersand in a button text as a shortcut marker, so the doubled one is how
    // a literal ampersand is shown.
    EXPECT_EQ(Control<QRadioButton>(tree, res::IDC_TREEPAGE_BY_DATE_SOURCE)->text(), U("日付&&ソースで表示"));
    EXPECT_FALSE(Control<QRadioButton>(tree, res::IDC_TREEPAGE_OPEN_ON_SELECT)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(tree, res::IDC_TREEPAGE_OPEN_ON_DBLCLK)->isChecked());
    PressOk(sheet);
  });
  // After OK, -1 stands for no button checked in the group; it becomes the empty OpenMode line
  // checked below, not one of the modes.
  EXPECT_EQ(m_sheet.GetTreePage()->m_nOpenMode, -1);
  const std::string ini = IniBytes();
  EXPECT_NE(ini.find("[Tree]\r\nTreeView=Double\r\nOpenMode=\r\n"), std::string::npos) << ini;
}

// The その他 page holds the refresh timer: typed minutes (digits only; an emptied box is 0,
// never) and whether a timed reload keeps the date range, both written on OK.
TEST_F(SettingSheetTest, MiscPageSetsTheRefreshTimer) {
  const struct {
    const char* name;
    const char* typed;
    bool clickKeeps;
    int minutes;
    bool keeps;
  } cases[] = {
      {"minutes and range", "20", true, 20, true},
      {"letters are not taken", "1x5", false, 15, false},
      {"an empty box never refreshes", "", false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSettingSheet sheet(U("設定"));
    CAppSettings settings(m_path);
    WriteIni(std::nullopt);
    FillSettingSheetFrom(sheet, settings);
    QTimer::singleShot(0, &sheet, [&] {
      ShowPage(sheet, 4);
      auto* minutes = Control<QLineEdit>(sheet.GetPage(4), res::IDC_MISC_REFRESH_MINUTES);
      EXPECT_EQ(minutes->text(), U("0"));
      // The edit has to carry a name for assistive tools such as screen readers.
      EXPECT_FALSE(minutes->accessibleName().isEmpty());
      // The box starts with "0". Selecting and deleting it first matters most for the row that
      // types nothing, which would otherwise keep the 0 and not test an empty box.
      minutes->selectAll();
      QTest::keyClick(minutes, Qt::Key_Delete);
      // Real key events are sent because setText would bypass the edit's input checks. From "1x5"
      // the x is refused and the other two keys leave "15", stored as 15 minutes.
      QTest::keyClicks(minutes, QString::fromLatin1(c.typed));
      if (c.clickKeeps) Control<QCheckBox>(sheet.GetPage(4), res::IDC_MISC_REFRESH_KEEPS_RANGE)->click();
      PressOk(sheet);
    });
    ASSERT_EQ(sheet.DoModal(), CSettingSheet::kIdOk);
    ApplySettingSheetTo(sheet, settings);
    const CAppSettings stored = Reread();
    EXPECT_EQ(stored.GetRefreshMinutes(), c.minutes);
    EXPECT_EQ(stored.GetRefreshKeepsRange(), c.keeps);
  }
}

}  // namespace
