// data.ini that cannot be written, met as the user meets it: the settings sheet's OK tells it in
// one message box and the status bar, however often the settings are saved after it, and the
// values chosen hold for the run. A data folder that cannot be written at all fails state.db at
// the same moment: both go into one box. The real browser engine and the demo index site.
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/settings/sheet/settingsheet.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/state/statedatabase.h"
#include "tests/shell/guitestsupport.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

class IniProblemTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void readOnlyDataIniIsToldOnceWhenTheSettingsAreSaved();
  void aReadOnlyDataFolderIsToldInOneBox();
};

namespace {

// Opens the settings sheet, types `homeUrl` into the start page's edit and presses OK; returns
// once the sheet is closed.
void SaveSettings(CProgramFixture& program, const QString& homeUrl) {
  program.Dismisser().SetPaused(true);
  QTimer::singleShot(200, [&program, homeUrl] {
    program.Dismisser().SetPaused(false);
    auto* sheet = qobject_cast<CSettingSheet*>(QApplication::activeModalWidget());
    if (sheet == nullptr) return;
    if (auto* edit = sheet->findChild<QLineEdit*>(QString::number(res::IDC_MAIN_HOME_URL))) edit->setText(homeUrl);
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  program.Frame().RouteCommand(res::ID_SETTINGS);
}

bool StatusShowed(const QSignalSpy& status, const QString& text) {
  for (const QList<QVariant>& message : status) {
    if (message.first().toString() == text) return true;
  }
  return false;
}

}  // namespace

// Without write permission bits the file is read-only for the super-user too, so the test holds
// whoever runs it.
void IniProblemTest::readOnlyDataIniIsToldOnceWhenTheSettingsAreSaved() {
  CProgramFixture program;
  const std::string path = program.DataDir() + "data.ini";
  QCOMPARE(::chmod(path.c_str(), 0444), 0);
  const std::string before = marvik::test::ReadFileBytes(path);
  QVERIFY(program.Start());
  QSignalSpy status(program.Frame().StatusBarWidget(), &QStatusBar::messageChanged);
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  QVERIFY(program.Dismisser().Texts().isEmpty());

  const QString site = QString::fromStdString(program.WithSite("{SITE}"));
  SaveSettings(program, site + QStringLiteral("one.html"));
  QVERIFY(WaitFor([&] { return !program.Dismisser().Texts().isEmpty(); }));
  SaveSettings(program, site + QStringLiteral("two.html"));
  // The save wrote, and handed its report, if any, to the UI thread, before it returned.
  QVERIFY(marvik::test::WaitForPostedWork());
  QCOMPARE(program.Dismisser().Texts().size(), 1);
  const QString text = program.Dismisser().Texts().first();
  QVERIFY2(text.startsWith(QStringLiteral("data.ini に書き込めません (読み取り専用): ")) &&
               text.contains(QString::fromStdString(path)),
           qPrintable(text));
  QVERIFY2(StatusShowed(status, text), "the status bar never showed the report");
  // The file is as it was, and the run goes on with the start page chosen last.
  QCOMPARE(QString::fromStdString(marvik::test::ReadFileBytes(path)), QString::fromStdString(before));
  QCOMPARE(QString::fromStdString(program.Frame().GetSettings()->GetHomeURL()), site + QStringLiteral("two.html"));
  ::chmod(path.c_str(), 0644);
}

// Both files fail together in a folder without write permission bits. The first write of
// state.db fails as the program starts; a setting saved while that box is open goes into it, and
// no second box about the two follows.
void IniProblemTest::aReadOnlyDataFolderIsToldInOneBox() {
  CProgramFixture program;
  const std::string folder = program.DataDir();
  { CStateDatabase made(folder + CStateDatabase::kFileName); }
  QCOMPARE(::chmod(folder.c_str(), 0555), 0);
  program.Dismisser().SetPaused(true);
  int saved = 0;  // SetHomeURL's result, once it has run
  QTimer whileOpen;
  connect(&whileOpen, &QTimer::timeout, this, [&] {
    if (saved != 0) return;
    // The box of the index page's copy may be open above or below it.
    bool open = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      open = open || (box != nullptr && box->isVisible() && box->text().contains(QStringLiteral("state.db")));
    }
    if (!open) return;
    saved = program.Frame().GetSettings()->SetHomeURL("http://changed/");
    QTimer::singleShot(300, this, [&] { program.Dismisser().SetPaused(false); });
  });
  whileOpen.start(50);
  // A bound: should no state.db box come, the boxes are answered again after a while.
  QTimer::singleShot(10000, this, [&] { program.Dismisser().SetPaused(false); });
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  if (saved == 0) {  // no state write at the start: a zoom makes one
    QVERIFY(program.Frame().RouteCommand(res::ID_ZOOM_IN));
    program.Frame().GetState()->Flush();
  }
  const QString state = QString::fromStdString(folder + CStateDatabase::kFileName);
  const QString ini = QString::fromStdString(folder + "data.ini");
  // The local copy of the index page cannot be written either; its box is another matter.
  const auto dataFileBoxes = [&] {
    QStringList texts;
    for (const QString& text : program.Dismisser().Texts()) {
      if (text.contains(state) || text.contains(ini)) texts.append(text);
    }
    return texts;
  };
  QVERIFY(WaitFor([&] { return !dataFileBoxes().isEmpty(); }));
  // Kept: the state writes of the start run on the writer's own time, so no event marks the last one.
  QTest::qWait(500);  // room for a second box, which must not come
  QCOMPARE(saved, -1);
  QVERIFY2(dataFileBoxes().size() == 1, qPrintable(dataFileBoxes().join(QStringLiteral(" | "))));
  const QString text = dataFileBoxes().first();
  QVERIFY2(text.contains(QStringLiteral("state.db に書き込めません (読み取り専用): ") + state) &&
               text.contains(QStringLiteral("data.ini に書き込めません (読み取り専用): ") + ini),
           qPrintable(text));
  QCOMPARE(QString::fromStdString(program.Frame().GetSettings()->GetHomeURL()), QStringLiteral("http://changed/"));
  ::chmod(folder.c_str(), 0755);
}

MARVIK_GUI_TEST_MAIN(IniProblemTest)
#include "iniproblem_test.moc"
