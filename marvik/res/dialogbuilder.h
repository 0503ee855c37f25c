#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>

class QButtonGroup;
class QComboBox;
class QWidget;

namespace res {

struct DialogTemplate;

// The font a template names, as it exists here: the Japanese system faces become the IPA fonts
// with the same metrics ("ＭＳ Ｐゴシック" -> "IPAPGothic", "ＭＳ ゴシック" -> "IPAGothic", the
// Mincho faces likewise); other faces are kept. The size is the template's point size.
QFont DialogFont(const DialogTemplate& dialogTemplate);
QString DialogFontFamily(const QString& templateFace);

// Pixels per four horizontal and per eight vertical dialog units of `font`: the average width
// of the Latin letters, (width of "A..Za..z" / 26 + 1) / 2, and the font's height.
QSize DialogBaseUnits(const QFont& font);

// Dialog units to pixels, each value rounded to the nearest pixel on its own (x * width / 4,
// y * height / 8), the way the dialog manager places controls.
QSize DialogUnitsToPixels(const QFont& font, int cx, int cy);
QRect DialogUnitsToPixels(const QFont& font, const QRect& dialogUnits);

// Lays `dialog` out from the template: window title from the caption, client size from the
// template (fixed, unless the template is resizable or a plain child such as the docked tree,
// whose owner sizes it), the dialog font, and one child widget per control at its converted
// rectangle, without layouts. Each widget's objectName is its id; unaddressed statics have
// none. Radio buttons from a group-start button up to the next non-radio control or group
// start share one exclusive QButtonGroup (see RadioGroup). On a QDialog, button 1 calls
// accept() and button 2 reject(), as the dialog's own OK and Cancel.
// Returns the widgets by id; unaddressed statics are left out. Widgets belong to `dialog`.
QHash<int, QWidget*> BuildDialog(QWidget* dialog, const DialogTemplate& dialogTemplate);

// The radio group that begins with the button `firstId` in a dialog BuildDialog laid out, or
// nullptr. Button ids within the group are 0, 1, ... in template order.
QButtonGroup* RadioGroup(const QWidget* dialog, int firstId);

// The index of the checked button of the group, -1 when none is checked.
int RadioGroupValue(const QButtonGroup* group);

// Checks the button with this index; -1 or an index outside the group unchecks them all.
void SetRadioGroupValue(QButtonGroup* group, int value);

// Adds a string to a combo box's list: at the end, or, for a combo built from a sorted
// template, before the first entry that is greater ignoring case. Returns the new index.
int AddComboString(QComboBox* combo, const QString& text);

}  // namespace res
