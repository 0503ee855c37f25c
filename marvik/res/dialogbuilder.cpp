/*
 * Turns a dialog template into live Qt widgets at fixed pixel positions. BuildDialog takes one
 * font from the template, converts each rectangle from dialog units with it, creates the widget
 * for the control's kind, corrects the rectangle and files the widget under its id. What later
 * calls need is left on the Qt objects: a radio group is found again by an object name made from
 * its first button's id, and a combo box carries a property that tells AddComboString whether to
 * keep the list in order.
 */
#include "marvik/res/dialogbuilder.h"

#include "marvik/res/dialogtemplates.h"
#include "marvik/res/images.h"
#include "marvik/res/qcodepage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace res {
namespace {

// Marks a combo box whose list stays in text order (read by AddComboString).
constexpr const char* kSortedProperty = "marvikSorted";
// The platform draws an icon control at the icon's own size, whatever the template says.
constexpr int kIconPixels = 32;
constexpr int kOk = 1;
constexpr int kCancel = 2;

// BuildDialog stores this name and RadioGroup searches for it, so both must go through here. The
// prefix keeps it apart from the widgets' own names, which are bare numbers.
QString RadioGroupName(int firstId) { return QStringLiteral("radiogroup:%1").arg(firstId); }

// Rounds value * numerator / denominator to the nearest whole number, halves away from zero.
int MulDiv(int value, int numerator, int denominator) {
  // The product is formed in 64 bits so that it cannot overflow before the division. For 235 * 6 /
  // 4 the half is 2, and (1410 + 2) / 4 gives 353 for the exact 352.5; -235 gives -353, because
  // the sign is taken off first.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

// True when at least one bit of `flag` is set, so a combined mask asks for "any of these", not
// "all of these"; SizeDialog relies on that for the minimize and maximize boxes.
bool Has(unsigned flags, unsigned flag) { return (flags & flag) != 0; }

QWidget* CreateLabel(const ControlTemplate& control, QWidget* parent, int heightPixels, int lineHeight) {
  auto* label = new QLabel(Tr(control.text), parent);
  // Left to itself QLabel guesses the format, and a text that looks like HTML would be rendered as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A one-line box clips rather than wrapping its text out of sight.
  label->setWordWrap(heightPixels >= 2 * lineHeight);
  return label;
}

QWidget* CreateIcon(const ControlTemplate& control, QWidget* parent) {
  auto* label = new QLabel(parent);
  // An icon control's text is the number of an icon resource, "128" for instance; text that is not
  // a number becomes 0.
  const QIcon icon = IconResource(Tr(control.text).toInt());
  label->setPixmap(icon.pixmap(QSize(kIconPixels, kIconPixels)));
  return label;
}

QWidget* CreatePushButton(const ControlTemplate& control, QWidget* parent) {
  auto* button = new QPushButton(Tr(control.text), parent);
  button->setDefault(control.kind == ControlKind::DefPushButton);
  // The parent may also be a plain widget such as a page; ids 1 and 2 then get no connection here.
  if (auto* dialog = qobject_cast<QDialog*>(parent)) {
    if (control.id == kOk) {
      QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    } else if (control.id == kCancel) {
      QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    }
  }
  return button;
}

QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent) {
  auto* edit = new QLineEdit(Tr(control.text), parent);
  edit->setFrame(Has(control.flags, ControlFlag::Border));
  edit->setReadOnly(Has(control.flags, ControlFlag::ReadOnly));
  return edit;
}

QWidget* CreateGroupBox(const ControlTemplate& control, QWidget* parent) {
  auto* box = new QGroupBox(Tr(control.text), parent);
  // The frame is drawn around its neighbours, not over them: keep it below them so that
  // clicks reach the buttons inside, whatever the template's order.
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  return box;
}

QWidget* CreateComboBox(const ControlTemplate& control, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(Has(control.flags, ControlFlag::DropDown));
  // Typing and Enter do not add to the list; only the owner does.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Strings are added after the dialog is built, when the template is no longer at hand, so the
  // flag travels with the widget.
  combo->setProperty(kSortedProperty, Has(control.flags, ControlFlag::Sorted));
  // Has to follow setEditable: setEditText does nothing while the combo box has no line edit.
  if (control.text[0] != '\0') {
    combo->setEditText(Tr(control.text));
  }
  return combo;
}

QWidget* CreateTree(const ControlTemplate& control, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  tree->setUniformRowHeights(true);
  // Both flags are needed before top-level rows show expand controls; the setting does not affect
  // rows further down.
  tree->setRootIsDecorated(Has(control.flags, ControlFlag::LinesAtRoot) &&
                           Has(control.flags, ControlFlag::HasButtons));
  if (!Has(control.flags, ControlFlag::Border)) {
    tree->setFrameShape(QFrame::NoFrame);
  }
  return tree;
}

QWidget* CreateDatePicker(const ControlTemplate& control, QWidget* parent) {
  auto* picker = new QDateTimeEdit(parent);
  picker->setCalendarPopup(true);
  // Without the flag Qt's own default display format stays in force.
  if (Has(control.flags, ControlFlag::ShortDate)) {
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  }
  return picker;
}

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent, const QRect& rect, int lineHeight) {
  switch (control.kind) {
    case ControlKind::Static:
      return CreateLabel(control, parent, rect.height(), lineHeight);
    case ControlKind::Icon:
      return CreateIcon(control, parent);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
      return CreatePushButton(control, parent);
    case ControlKind::Edit:
      return CreateEdit(control, parent);
    case ControlKind::RadioButton:
      return new QRadioButton(Tr(control.text), parent);
    case ControlKind::CheckBox:
      return new QCheckBox(Tr(control.text), parent);
    case ControlKind::GroupBox:
      return CreateGroupBox(control, parent);
    case ControlKind::ComboBox:
      return CreateComboBox(control, parent);
    case ControlKind::TreeView:
      return CreateTree(control, parent);
    case ControlKind::DateTimePicker:
      return CreateDatePicker(control, parent);
  }
  // A kind added to ControlKind needs a case above, because BuildDialog uses the returned widget
  // straight away.
  return nullptr;
}

// Where the widget goes: the template's rectangle, except that an icon takes the icon's size,
// a combo box its closed height (the template's height is the dropped-down list's) and a
// one-line text at least its own width.
QRect PlaceControl(const ControlTemplate& control, QWidget* widget, const QRect& rect, int lineHeight) {
  // An icon is a QLabel too, so it must be dealt with before the label test below, which would
  // size it by its empty text.
  if (control.kind == ControlKind::Icon) {
    return QRect(rect.topLeft(), QSize(kIconPixels, kIconPixels));
  }
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->wordWrap()) {
    // The IPA face's Latin letters run a little wider than those of the face the templates
    // were drawn with ("MaxIndex:" would lose its colon); a one-line text grows to the right
    // rather than being cut.
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text()) + 1;
    // In a rectangle 60 pixels wide, a text measuring 64 gets 65 pixels, while a text measuring 40
    // keeps the 60.
    return QRect(rect.topLeft(), QSize(std::max(rect.width(), textWidth), rect.height()));
  }
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const int closed = combo->sizeHint().height();
    // The list height is turned into a number of rows. With a template height of 378 pixels, a
    // closed height of 22 and a line height of 12, (378 - 22) / 14 gives 25 rows. A template no
    // taller than the closed box still gets one row.
    combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / (lineHeight + 2)));
    return QRect(rect.topLeft(), QSize(rect.width(), closed));
  }
  return rect;
}

void SizeDialog(QWidget* dialog, const DialogTemplate& dialogTemplate, const QFont& font) {
  const QSize client = DialogUnitsToPixels(font, dialogTemplate.cx, dialogTemplate.cy);
  const unsigned style = dialogTemplate.style;
  // A child with a caption does not count as owner-sized and gets the fixed size, unless it is
  // resizable.
  const bool ownerSized = Has(style, DialogStyle::Resizable) ||
                          (Has(style, DialogStyle::Child) && !Has(style, DialogStyle::Caption));
  if (ownerSized) {
    dialog->resize(client);
  } else {
    dialog->setFixedSize(client);
  }
  // The hints only matter for a widget with its own window frame. If the template names just one
  // of the two boxes, the other button is explicitly switched off.
  if (dialog->isWindow() && Has(style, DialogStyle::MinimizeBox | DialogStyle::MaximizeBox)) {
    Qt::WindowFlags flags = dialog->windowFlags();
    flags.setFlag(Qt::WindowMinimizeButtonHint, Has(style, DialogStyle::MinimizeBox));
    flags.setFlag(Qt::WindowMaximizeButtonHint, Has(style, DialogStyle::MaximizeBox));
    // Changing the flags hides a window that is already visible, so the dialog should be shown
    // after it is built.
    dialog->setWindowFlags(flags);
  }
}

}  // namespace

QString DialogFontFamily(const QString& templateFace) {
  struct Face {
    const char* windowsName;
    const char* here;
  };
  static const Face kFaces[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
      {"MS UI Gothic", "IPAPGothic"},   {"ＭＳ ゴシック", "IPAGothic"},
      {"MS Gothic", "IPAGothic"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"MS PMincho", "IPAPMincho"},     {"ＭＳ 明朝", "IPAMincho"},
      {"MS Mincho", "IPAMincho"},
  };
  for (const Face& face : kFaces) {
    // Case is ignored but character width is not, which is why the full-width and the plain
    // spelling of a face each have an entry.
    if (templateFace.compare(Tr(face.windowsName), Qt::CaseInsensitive) == 0) {
      return Tr(face.here);
    }
  }
  return templateFace;
}

QFont DialogFont(const DialogTemplate& dialogTemplate) {
  QFont font(DialogFontFamily(Tr(dialogTemplate.fontFace)));
  // The size is in points, so the pixel size, and with it the size of a dialog unit, follows the
  // screen's resolution.
  font.setPointSize(dialogTemplate.fontPoints);
  return font;
}

QSize DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds it.
  // A total of 312 pixels gives 12 and then 6, and 338 gives 13 and then 7.
  return QSize((letters / 26 + 1) / 2, metrics.height());
}

QSize DialogUnitsToPixels(const QFont& font, int cx, int cy) {
  // With base units of 6 by 12, a dialog of 235 by 55 units becomes 353 by 83 pixels.
  const QSize base = DialogBaseUnits(font);
  return QSize(MulDiv(cx, base.width(), 4), MulDiv(cy, base.height(), 8));
}

QRect DialogUnitsToPixels(const QFont& font, const QRect& dialogUnits) {
  const QSize base = DialogBaseUnits(font);
  // Because position and width are rounded separately, a right edge can land a pixel off its own
  // conversion: at base width 6, x 15 and width 59 give 23 + 89 = 112, while 74 units alone give
  // 111.
  return QRect(MulDiv(dialogUnits.x(), base.width(), 4), MulDiv(dialogUnits.y(), base.height(), 8),
               MulDiv(dialogUnits.width(), base.width(), 4), MulDiv(dialogUnits.height(), base.height(), 8));
}

QHash<int, QWidget*> BuildDialog(QWidget* dialog, const DialogTemplate& dialogTemplate) {
  const QFont font = DialogFont(dialogTemplate);
  const int lineHeight = QFontMetrics(font).height();
  dialog->setFont(font);
  if (dialogTemplate.caption[0] != '\0') {
    dialog->setWindowTitle(Tr(dialogTemplate.caption));
  }
  SizeDialog(dialog, dialogTemplate, font);

  QHash<int, QWidget*> widgets;
  // Null means that no run of radio buttons is open.
  QButtonGroup* radioGroup = nullptr;
  int radioIndex = 0;
  for (const ControlTemplate& control : dialogTemplate.controls) {
    const QRect rect = DialogUnitsToPixels(font, QRect(control.x, control.y, control.cx, control.cy));
    QWidget* widget = CreateControl(control, dialog, rect, lineHeight);
    // The font must be set before PlaceControl runs, since that measures the label's text and asks
    // the combo box for its size hint.
    widget->setFont(font);
    widget->setGeometry(PlaceControl(control, widget, rect, lineHeight));
    widget->setEnabled(!Has(control.flags, ControlFlag::Disabled));

    // Any other control closes the run, so the next radio button opens a new group even without
    // GroupStart.
    if (control.kind != ControlKind::RadioButton) {
      radioGroup = nullptr;
    } else {
      if (radioGroup == nullptr || Has(control.flags, ControlFlag::GroupStart)) {
        // As a direct child of the dialog the group is deleted with it and can be found by
        // RadioGroup.
        radioGroup = new QButtonGroup(dialog);
        radioGroup->setObjectName(RadioGroupName(control.id));
        radioIndex = 0;
      }
      // The index is passed explicitly because QButtonGroup would otherwise assign negative ids
      // from -2 downwards, and RadioGroupValue returns these ids as they are.
      radioGroup->addButton(static_cast<QAbstractButton*>(widget), radioIndex++);
    }
    // Siblings stack in creation order, so a frame listed after its buttons would cover them if it
    // were not lowered.
    if (control.kind == ControlKind::GroupBox) {
      widget->lower();
    }
    // A negative id marks a control that is not looked up later. If an id occurs twice, the later
    // widget replaces the earlier one in the hash.
    if (control.id >= 0) {
      widget->setObjectName(QString::number(control.id));
      widgets.insert(control.id, widget);
    }
  }
  return widgets;
}

QButtonGroup* RadioGroup(const QWidget* dialog, int firstId) {
  // Groups of a page nested inside the dialog are not searched, so pass the very widget that was
  // given to BuildDialog.
  return dialog->findChild<QButtonGroup*>(RadioGroupName(firstId), Qt::FindDirectChildrenOnly);
}

int RadioGroupValue(const QButtonGroup* group) { return group->checkedId(); }

void SetRadioGroupValue(QButtonGroup* group, int value) {
  // In a group of three, 0 to 2 find a button; -1 and 3 find none and go on to the clearing below.
  if (QAbstractButton* button = group->button(value)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group cannot uncheck its last button; lift the rule for a moment.
  group->setExclusive(false);
  for (QAbstractButton* each : group->buttons()) {
    each->setChecked(false);
  }
  group->setExclusive(true);
}

int AddComboString(QComboBox* combo, const QString& text) {
  int index = combo->count();
  if (combo->property(kSortedProperty).toBool()) {
    for (int i = 0; i < combo->count(); ++i) {
      // The comparison is strict, so a new string goes after its equals: adding "ALPHA" to
      // "Alpha", "beta" returns 1. The list must already be in order, as it is when filled only
      // through this function.
      if (combo->itemText(i).compare(text, Qt::CaseInsensitive) > 0) {
        index = i;
        break;
      }
    }
  }
  combo->insertItem(index, text);
  return index;
}

}  // namespace res
