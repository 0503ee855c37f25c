/*
 * Builds Qt widgets from the dialog templates and compares them with the template data. Template
 * positions and sizes are in dialog units, which are converted to pixels through the average
 * character size of the dialog's font, so the font tests come first and the geometry checks rest
 * on them. `Built` holds one finished dialog together with the map from control id to widget that
 * most tests use. The pixel numbers need the IPA fonts and 96 dpi, and Qt needs a running
 * QApplication before any widget is made.
 */
#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using res::ControlKind;
using res::ControlTemplate;
using res::DialogTemplate;
namespace F = res::ControlFlag;

// Pass only ids that are in the template table. The check reports an unknown id but cannot end the
// calling test, because this function returns a value.
const DialogTemplate& Template(int id) {
  const DialogTemplate* found = res::FindDialogTemplate(id);
  EXPECT_NE(found, nullptr) << id;
  return *found;
}

// The size is in points, so the size in pixels depends on the screen's resolution.
QFont Font(const char* family, int points) {
  QFont font(QString::fromUtf8(family));
  font.setPointSize(points);
  return font;
}

// A dialog laid out from template `id`; pop-up templates get a QDialog, pages and bars a widget.
struct Built {
  // `layout` is declared before the other members and so is ready when the body uses it. It refers
  // to the template and does not copy it.
  explicit Built(int id) : layout(Template(id)) {
    if ((layout.style & res::DialogStyle::Popup) != 0) {
      dialog = std::make_unique<QDialog>();
    } else {
      dialog = std::make_unique<QWidget>();
    }
    // The widgets become children of `dialog`, which deletes them; the map only points to them.
    widgets = res::BuildDialog(dialog.get(), layout);
  }
  template <typename T>
  T* Get(int id) const {
    // Null when the id is absent or its widget is of another type, so tests check the result
    // before they rely on it.
    return qobject_cast<T*>(widgets.value(id));
  }
  // The pixel rectangle the template asks for. Some widgets deviate from it on purpose, such as
  // combo boxes in height and labels in width.
  QRect Pixels(const ControlTemplate& c) const {
    return res::DialogUnitsToPixels(res::DialogFont(layout), QRect(c.x, c.y, c.cx, c.cy));
  }

  const DialogTemplate& layout;
  std::unique_ptr<QWidget> dialog;
  QHash<int, QWidget*> widgets;
};

TEST(DialogFontTest, JapaneseSystemFacesMapToTheIpaFonts) {
  const struct {
    const char* face;
    const char* family;
  } cases[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"}, {"ms pgothic", "IPAPGothic"},
      {"MS UI Gothic", "IPAPGothic"},   {"ＭＳ ゴシック", "IPAGothic"},  {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"ＭＳ 明朝", "IPAMincho"},       {"DejaVu Sans", "DejaVu Sans"}, {"", ""},
  };
  // The face names match in full-width or ASCII spelling and without regard to case. A face that
  // is not in the mapping, or an empty one, passes through unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    EXPECT_EQ(res::DialogFontFamily(QString::fromUtf8(c.face)), QString::fromUtf8(c.family));
  }
}

TEST(DialogFontTest, TemplatesGetTheInstalledIpaFontAtTheirSize) {
  for (const DialogTemplate& t : res::DialogTemplates()) {
    SCOPED_TRACE(t.id);
    const QFont font = res::DialogFont(t);
    EXPECT_EQ(font.pointSize(), t.fontPoints);
    // QFont only repeats the family that was asked for, while QFontInfo reports the one actually
    // found. A missing font therefore shows up here and not as odd sizes in later tests.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic")) << "fonts-ipafont-gothic missing?";
  }
}

TEST(DialogUnitsTest, BaseUnitsOfKnownFonts) {
  // At 96 dpi: 9 pt is 12 px. IPAGothic is fixed pitch, each Latin letter half an em (6 px);
  // the proportional face's letters average a little over 7 px.
  const struct {
    const char* family;
    int points;
    QSize base;
  } cases[] = {
      {"IPAPGothic", 9, {7, 13}},
      {"IPAPGothic", 12, {9, 17}},
      {"IPAGothic", 9, {6, 13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.points));
    EXPECT_EQ(res::DialogBaseUnits(Font(c.family, c.points)), c.base);
  }
}

TEST(DialogUnitsTest, SizesRoundEachValueToTheNearestPixel) {
  const QFont font = Font("IPAPGothic", 9);  // 7 x 13
  const struct {
    QSize units;
    QSize pixels;
  } cases[] = {
      {{0, 0}, {0, 0}},           {{4, 8}, {7, 13}},           {{1, 1}, {2, 2}},
      {{2, 4}, {4, 7}},           // 3.5 and 6.5 round up
      {{235, 55}, {411, 89}},     {{242, 74}, {424, 120}},     {{103, 158}, {180, 257}},
      {{-4, -8}, {-7, -13}},      {{-2, -4}, {-4, -7}},        // halves away from zero
  };
  // A width is units * 7 / 4 and a height units * 13 / 8 with this font. For 235 x 55 that is
  // 411.25 and 89.375, which gives 411 x 89.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.units.width()) + "x" + std::to_string(c.units.height()));
    EXPECT_EQ(res::DialogUnitsToPixels(font, c.units.width(), c.units.height()), c.pixels);
  }
}

TEST(DialogUnitsTest, RectanglesConvertPositionAndSizeSeparately) {
  const QFont font = Font("IPAPGothic", 9);
  const struct {
    QRect units;
    QRect pixels;
  } cases[] = {
      {{1, 0, 2, 0}, {2, 0, 4, 0}},  // converting the right edge instead would give width 3
      {{178, 7, 50, 14}, {312, 11, 88, 23}},
      {{-1, -1, 4, 8}, {-2, -2, 7, 13}},
  };
  // In the first row x is 1.75, which rounds to 2, and the width is 3.5, which rounds to 4. The
  // right edge would be at 5.25, rounded to 5, which is only 3 away from x.
  for (const auto& c : cases) {
    EXPECT_EQ(res::DialogUnitsToPixels(font, c.units), c.pixels);
  }
}

TEST(BuildDialogTest, AboutBox) {
  QDialog dialog;
  const QHash<int, QWidget*> widgets = res::BuildDialog(&dialog, Template(100));

  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("about"));
  EXPECT_EQ(dialog.size(), QSize(411, 89));
  // Equal minimum and maximum sizes are what keeps the user from resizing the dialog.
  EXPECT_EQ(dialog.minimumSize(), QSize(411, 89));
  EXPECT_EQ(dialog.maximumSize(), QSize(411, 89));
  // Only controls with an id of their own are in the map, so the labels of this dialog are missing
  // from it.
  EXPECT_EQ(widgets.keys(), QList<int>{1});

  auto* ok = qobject_cast<QPushButton*>(widgets.value(1));
  ASSERT_NE(ok, nullptr);
  // The object name is the control id in decimal, which gives a second way to find the widget.
  EXPECT_EQ(ok, dialog.findChild<QPushButton*>(QStringLiteral("1")));
  EXPECT_EQ(ok->text(), QStringLiteral("OK"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->geometry(), QRect(312, 11, 88, 23));

  const QLabel* title = nullptr;
  const QLabel* icon = nullptr;
  // The labels have no id and no object name, so they are told apart by what they show.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    EXPECT_TRUE(label->objectName().isEmpty());
    if (label->text() == QStringLiteral("Marvik v.1.10")) {
      title = label;
    }
    if (!label->pixmap().isNull()) {
      icon = label;
    }
  }
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->pos(), QPoint(70, 16));
  EXPECT_EQ(title->font().family(), QStringLiteral("IPAPGothic"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->geometry(), QRect(19, 28, 32, 32));
}

// The names are for QObject::inherits, so a subclass of the named widget passes too. The switch
// has no default, which lets the compiler warn about a kind that is not handled; the empty string
// at the end matches no class and makes the check fail.
const char* WidgetClass(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
    case ControlKind::Icon:
      return "QLabel";
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
      return "QPushButton";
    case ControlKind::Edit:
      return "QLineEdit";
    case ControlKind::RadioButton:
      return "QRadioButton";
    case ControlKind::CheckBox:
      return "QCheckBox";
    case ControlKind::GroupBox:
      return "QGroupBox";
    case ControlKind::ComboBox:
      return "QComboBox";
    case ControlKind::TreeView:
      return "QTreeWidget";
    case ControlKind::DateTimePicker:
      return "QDateTimeEdit";
  }
  return "";
}

TEST(BuildDialogTest, EveryControlOfEveryTemplate) {
  for (const DialogTemplate& t : res::DialogTemplates()) {
    const Built built(t.id);
    const QRect client(QPoint(0, 0), built.dialog->size());
    int addressed = 0;
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE("dialog " + std::to_string(t.id) + " control " + std::to_string(c.id) + " \"" + c.text + "\"");
      // value() gives null for an id that is not in the map, which is the expected result for
      // controls without an id.
      QWidget* widget = built.widgets.value(c.id);
      if (c.id == res::kNoControlId) {
        EXPECT_EQ(widget, nullptr);
        continue;
      }
      ++addressed;
      ASSERT_NE(widget, nullptr);
      EXPECT_EQ(widget->objectName(), QString::number(c.id));
      EXPECT_EQ(widget->parent(), built.dialog.get());
      EXPECT_TRUE(widget->inherits(WidgetClass(c.kind)));
      EXPECT_EQ(widget->font().family(), QStringLiteral("IPAPGothic"));
      EXPECT_EQ(widget->isEnabled(), (c.flags & F::Disabled) == 0);
      // A widget that reaches outside the client area would be cut off, since the dialog takes its
      // size from the template.
      EXPECT_TRUE(client.contains(widget->geometry()));

      const QRect pixels = built.Pixels(c);
      // The template's height for a combo box includes the opened list, so only the position and
      // the width can be compared exactly.
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        EXPECT_EQ(combo->pos(), pixels.topLeft());
        EXPECT_EQ(combo->width(), pixels.width());
        EXPECT_LT(combo->height(), pixels.height()) << "the template height is the dropped list's";
        EXPECT_EQ(combo->isEditable(), (c.flags & F::DropDown) != 0);
        EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
      } else {
        EXPECT_EQ(widget->geometry(), pixels);
      }
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        EXPECT_EQ(edit->isReadOnly(), (c.flags & F::ReadOnly) != 0);
        EXPECT_EQ(edit->hasFrame(), (c.flags & F::Border) != 0);
      }
      if (auto* button = qobject_cast<QPushButton*>(widget)) {
        EXPECT_EQ(button->isDefault(), c.kind == ControlKind::DefPushButton);
      }
      if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        EXPECT_TRUE(tree->isHeaderHidden());
        EXPECT_TRUE(tree->rootIsDecorated());
      }
    }
    // Besides surplus entries, this catches an id used twice in one dialog: the map would then
    // hold fewer widgets than were counted.
    EXPECT_EQ(built.widgets.size(), addressed);
  }
}

TEST(BuildDialogTest, OneLineTextsKeepTheirPlaceAndShowAllTheirText) {
  for (const DialogTemplate& t : res::DialogTemplates()) {
    const Built built(t.id);
    const QList<QLabel*> labels = built.dialog->findChildren<QLabel*>();
    for (const ControlTemplate& c : t.controls) {
      if (c.kind != ControlKind::Static) {
        continue;
      }
      SCOPED_TRACE("dialog " + std::to_string(t.id) + " \"" + std::string(c.text) + "\"");
      const QLabel* label = nullptr;
      for (const QLabel* each : labels) {
        // The text alone may not be unique within a dialog, so the position has to match as well.
        if (each->text() == QString::fromUtf8(c.text) && each->pos() == built.Pixels(c).topLeft()) {
          label = each;
        }
      }
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->height(), built.Pixels(c).height());
      // A label may grow to the right when the font needs more room than the template gives, but
      // it must not move or change its height.
      EXPECT_GE(label->width(), built.Pixels(c).width());
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
  }
}

TEST(BuildDialogTest, ClientSizeIsFixedUnlessTheOwnerSizesTheWindow) {
  const struct {
    int id;
    QSize size;
    bool fixed;
  } cases[] = {
      {100, {411, 89}, true},  {107, {411, 254}, true},  {130, {180, 257}, false},
      {141, {249, 232}, false}, {142, {424, 120}, true}, {146, {292, 258}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Built built(c.id);
    EXPECT_EQ(built.dialog->size(), c.size);
    // Dialogs whose size is not fixed must differ in minimum and maximum, so one comparison covers
    // both kinds.
    EXPECT_EQ(built.dialog->minimumSize() == built.dialog->maximumSize(), c.fixed);
  }
  const Built notices(141);
  EXPECT_TRUE(notices.dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(notices.dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(notices.dialog->windowTitle(), QStringLiteral("お知らせ"));
}

TEST(BuildDialogTest, OkAndCancelEndTheDialog) {
  const struct {
    int dialog;
    int button;
    bool closes;
    int result;
  } cases[] = {
      {100, res::IDOK, true, QDialog::Accepted},
      {142, res::IDOK, true, QDialog::Accepted},
      {142, res::IDCANCEL, true, QDialog::Rejected},
      {146, res::IDC_DEBUG_SEARCH, false, QDialog::Rejected},  // the default button of its own, not OK
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dialog) + "/" + std::to_string(c.button));
    const Built built(c.dialog);
    auto* dialog = qobject_cast<QDialog*>(built.dialog.get());
    ASSERT_NE(dialog, nullptr);
    // A value that is neither Accepted nor Rejected. Rejected is 0, so without it a dialog that
    // was never ended could look like a cancelled one.
    dialog->setResult(-1);
    dialog->show();
    // click() runs the connected slots before it returns, so no event loop is needed.
    built.Get<QPushButton>(c.button)->click();
    EXPECT_EQ(dialog->isVisible(), !c.closes);
    // For a button that does not close the dialog, the row's `result` is ignored and the -1 must
    // still be there.
    EXPECT_EQ(dialog->result(), c.closes ? c.result : -1);
  }
}

TEST(BuildDialogTest, RadioGroups) {
  const Built page(131);
  // A group is looked up by the id of its first button. Any other member gives null, as the
  // BY_SOURCE check below shows.
  QButtonGroup* view = res::RadioGroup(page.dialog.get(), res::IDC_TREEPAGE_BY_DATE);
  QButtonGroup* open = res::RadioGroup(page.dialog.get(), res::IDC_TREEPAGE_OPEN_ON_SELECT);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(res::RadioGroup(page.dialog.get(), res::IDC_TREEPAGE_BY_SOURCE), nullptr);
  EXPECT_EQ(view->buttons().size(), 3);
  EXPECT_EQ(open->buttons().size(), 2);
  EXPECT_TRUE(view->exclusive());
  // Buttons are numbered by their place in the group from 0, not by control id, so 2 is the third
  // view.
  EXPECT_EQ(view->button(2), page.widgets.value(res::IDC_TREEPAGE_BY_DATE_SOURCE));

  const struct {
    const char* name;
    // -2 leaves the group alone, so that the first row can read the initial state.
    int set;
    int viewValue;
    int openValue;
  } steps[] = {
      {"none checked at first", -2, -1, -1},
      {"second view", 1, 1, -1},
      {"third view unchecks the second", 2, 2, -1},
      {"none again", -1, -1, -1},
      {"beyond the group is none", 3, -1, -1},
      {"first view", 0, 0, -1},
  };
  // The steps build on each other and must stay in this order. The last one leaves the first view
  // checked, and the check after the click below depends on it.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.set != -2) {
      // Both -1 and an index past the end clear the group: with three buttons, 3 is already out of
      // range. The other group must stay unchecked throughout.
      res::SetRadioGroupValue(view, step.set);
    }
    EXPECT_EQ(res::RadioGroupValue(view), step.viewValue);
    EXPECT_EQ(res::RadioGroupValue(open), step.openValue);
  }
  page.Get<QRadioButton>(res::IDC_TREEPAGE_OPEN_ON_DBLCLK)->click();
  EXPECT_EQ(res::RadioGroupValue(open), 1);
  EXPECT_EQ(res::RadioGroupValue(view), 0) << "the groups are independent";

  const Built web(143);
  QButtonGroup* referer = res::RadioGroup(web.dialog.get(), res::IDC_WEB_REFERER_STANDARD);
  ASSERT_NE(referer, nullptr);
  EXPECT_EQ(referer->button(1), web.widgets.value(res::IDC_WEB_REFERER_CUSTOM));
}

TEST(BuildDialogTest, GroupBoxesLetClicksThrough) {
  // The date dialog's group box comes after its radio buttons and covers them.
  const Built built(142);
  // childAt finds visible children only, so the dialog has to be shown first.
  built.dialog->show();
  for (const int id : {res::IDC_RANGE_ADD, res::IDC_RANGE_OPEN_NEW}) {
    SCOPED_TRACE(id);
    QWidget* radio = built.widgets.value(id);
    // childAt returns the topmost child at a point but passes over widgets that are transparent to
    // the mouse. Getting the radio button back thus means a click would reach it through the group
    // box.
    EXPECT_EQ(built.dialog->childAt(radio->geometry().center()), radio);
  }
}

TEST(BuildDialogTest, SortedComboKeepsTextOrder) {
  const Built web(143);
  auto* combo = web.Get<QComboBox>(res::IDC_WEB_USER_AGENT);
  ASSERT_NE(combo, nullptr);
  const struct {
    const char* text;
    int index;
  } adds[] = {
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)", 0},
      {"Mozilla/5.0 (Windows; U; Windows NT 5.1; ja-JP; rv:1.0rc2) Gecko/20020510  ", 1},
      {"Marvik/1.0", 0},
      {"marvik/0.9", 0},  // case is ignored
      {"Marvik/1.0", 2},  // an equal text goes after its twin
      {"zeta", 5},
  };
  // Each index depends on the texts added before. After four rows the order is marvik/0.9,
  // Marvik/1.0, Mozilla/4.0, Mozilla/5.0, so the second "Marvik/1.0" lands at 2. If case mattered,
  // "marvik/0.9" would go behind all the capitalised texts instead of to the front.
  for (const auto& add : adds) {
    SCOPED_TRACE(add.text);
    EXPECT_EQ(res::AddComboString(combo, QString::fromUtf8(add.text)), add.index);
    EXPECT_EQ(combo->itemText(add.index), QString::fromUtf8(add.text));
  }
  EXPECT_EQ(combo->count(), 6);

  // A combo box that was not marked as sorted takes new texts at the end.
  QComboBox plain;
  EXPECT_EQ(res::AddComboString(&plain, QStringLiteral("b")), 0);
  EXPECT_EQ(res::AddComboString(&plain, QStringLiteral("a")), 1);
}

TEST(BuildDialogTest, DatePickersShowTheDateAndKeepTheTime) {
  const Built built(142);
  for (const int id : {res::IDC_RANGE_FROM, res::IDC_RANGE_TO}) {
    SCOPED_TRACE(id);
    auto* picker = built.Get<QDateTimeEdit>(id);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->calendarPopup());
    EXPECT_EQ(picker->displayedSections(),
              QDateTimeEdit::YearSection | QDateTimeEdit::MonthSection | QDateTimeEdit::DaySection);
    const QDateTime moment(QDate(2002, 5, 22), QTime(15, 4, 30));
    picker->setDateTime(moment);
    // The time of day is not displayed but must survive, seconds included, for code that reads the
    // picker back.
    EXPECT_EQ(picker->dateTime(), moment);
  }
}

TEST(JapaneseTextTest, EveryTemplateTextHasGlyphsInTheDialogFont) {
  for (const DialogTemplate& t : res::DialogTemplates()) {
    // A raw font is one physical font without fallback. QFont would quietly borrow a missing glyph
    // from another family and hide the gap.
    const QRawFont font = QRawFont::fromFont(res::DialogFont(t));
    ASSERT_TRUE(font.isValid());
    QString texts = QString::fromUtf8(t.caption);
    for (const ControlTemplate& c : t.controls) {
      texts += QString::fromUtf8(c.text);
    }
    // UTF-32 gives one value for each character, even for those that take two QChars.
    for (const char32_t ch : texts.toStdU32String()) {
      SCOPED_TRACE("dialog " + std::to_string(t.id) + " U+" + QString::number(ch, 16).toStdString());
      EXPECT_TRUE(font.supportsCharacter(ch));
    }
  }
}

// Draws the label on plain white at its natural size, so that two images differ only through their
// glyphs or the size these need.
QImage RenderLabel(const QString& text, const QFont& font) {
  QLabel label(text);
  label.setFont(font);
  label.resize(label.sizeHint());
  QImage image(label.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  // Leaves out the window background that render() draws by default, which keeps the white fill in
  // place for counting dark pixels.
  label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(JapaneseTextTest, LabelsDrawDistinctGlyphsNotBoxes) {
  // Missing glyphs would all come out as the same empty box.
  const QFont font = res::DialogFont(Template(142));
  const QString characters = QStringLiteral("日付の指定～動作");
  QList<QImage> images;
  for (const QChar ch : characters) {
    const QImage image = RenderLabel(QString(ch), font);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Counts pixels darker than mid-grey, so faint edges from smoothing do not count as ink.
        ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 4) << QString(ch).toStdString();
    // Each image is compared with all earlier ones, so the sample text must not contain the same
    // character twice.
    for (const QImage& other : images) {
      EXPECT_NE(image, other) << QString(ch).toStdString();
    }
    images.push_back(image);
  }
}

}  // namespace
