/*
 * Checks the dialog template table as plain data, without creating a widget. One test looks
 * templates up by known and unknown ids; the others walk res::DialogTemplates() and hold each
 * template and its controls to a rule about order, geometry, ids, flags or radio groups. The last
 * test compares the ids in the templates with a list written out by hand, so a numbered control
 * added to or removed from a template needs the same change there. The tests only read the table
 * and can run in any order.
 */
#include "marvik/res/dialogtemplates.h"

#include "marvik/res/resourceids.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using res::ControlKind;
using res::ControlTemplate;
using res::DialogTemplate;
namespace F = res::ControlFlag;

// Labels a control for SCOPED_TRACE, so a failure inside the nested loops tells which control
// broke the rule. The text is part of the label because several controls of a dialog may share
// kNoControlId.
std::string Name(const DialogTemplate& t, const ControlTemplate& c) {
  return "dialog " + std::to_string(t.id) + " control " + std::to_string(c.id) + " \"" + c.text + "\"";
}

TEST(DialogTemplatesTest, FindDialogTemplate) {
  for (const int id : {100, 107, 130, 131, 132, 133, 141, 142, 143, 146}) {
    SCOPED_TRACE(id);
    const DialogTemplate* found = res::FindDialogTemplate(id);
    // ASSERT rather than EXPECT, since the next lines dereference the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, id);
    EXPECT_FALSE(found->controls.empty());
  }
  // Some of these fall between valid ids, as 138 does between 133 and 141, so a lookup that
  // settled for the nearest entry would fail here.
  for (const int id : {0, -1, 128, 129, 138, 999}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(res::FindDialogTemplate(id), nullptr);
  }
}

TEST(DialogTemplatesTest, TemplatesAreInIdOrder) {
  // Starting at 0 makes the first id positive as well, and the strict comparison also rules out
  // two templates with one id.
  int previous = 0;
  for (const DialogTemplate& t : res::DialogTemplates()) {
    EXPECT_GT(t.id, previous);
    previous = t.id;
  }
}

TEST(DialogTemplatesTest, ControlsLieInsideTheirDialog) {
  for (const DialogTemplate& t : res::DialogTemplates()) {
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(Name(t, c));
      // A combo box's height includes its dropped-down list; the closed box is an edit's height.
      const int cy = c.kind == ControlKind::ComboBox ? 12 : c.cy;
      // Positions count from the dialog's own corner in the units of its size. A control may touch
      // the far edge: x 10 with width 90 just fits a dialog 100 wide.
      EXPECT_GE(c.x, 0);
      EXPECT_GE(c.y, 0);
      EXPECT_GT(c.cx, 0);
      EXPECT_GT(cy, 0);
      EXPECT_LE(c.x + c.cx, t.cx);
      EXPECT_LE(c.y + cy, t.cy);
    }
  }
}

TEST(DialogTemplatesTest, IdsAreUniqueWithinADialog) {
  for (const DialogTemplate& t : res::DialogTemplates()) {
    // A new set for each dialog, because numbers are reused between dialogs: 1017 names a control
    // in three of them.
    std::set<int> ids;
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(Name(t, c));
      // kNoControlId is the smallest id allowed and the one value that may repeat.
      EXPECT_GE(c.id, res::kNoControlId);
      if (c.id != res::kNoControlId) {
        EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id";
      } else {
        EXPECT_TRUE(c.kind == ControlKind::Static || c.kind == ControlKind::Icon ||
                    c.kind == ControlKind::GroupBox)
            << "only decoration goes without an id";
      }
    }
  }
}

TEST(DialogTemplatesTest, FlagsBelongToTheirKind) {
  // Each row names the one kind that may carry the row's flags. A flag that is in no row is not
  // checked, so a new flag tied to a kind needs an entry here.
  const struct {
    unsigned flags;
    ControlKind kind;
  } owners[] = {
      {F::GroupStart, ControlKind::RadioButton},
      {F::DropDown | F::DropDownList | F::Sorted, ControlKind::ComboBox},
      {F::HasButtons | F::HasLines | F::LinesAtRoot | F::ShowSelAlways, ControlKind::TreeView},
      {F::ShortDate | F::RightAlign, ControlKind::DateTimePicker},
      {F::ReadOnly, ControlKind::Edit},
  };
  for (const DialogTemplate& t : res::DialogTemplates()) {
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(Name(t, c));
      for (const auto& owner : owners) {
        // One shared bit is enough to bind the control to the row's kind; a control with none of
        // the bits passes whatever its kind.
        if ((c.flags & owner.flags) != 0) {
          EXPECT_EQ(c.kind, owner.kind);
        }
      }
      // The two drop-down styles exclude each other. The masked value equals both bits only when
      // both are set, so either one alone, or neither, passes.
      EXPECT_NE(c.flags & (F::DropDown | F::DropDownList), F::DropDown | F::DropDownList);
    }
  }
}

TEST(DialogTemplatesTest, EveryRadioGroupHasAStart) {
  // The first of a run of radio buttons must start a group, or its buttons would join
  // whatever group came before the control that ends the run.
  for (const DialogTemplate& t : res::DialogTemplates()) {
    // Reset for each dialog, so a radio button that opens a template counts as the first of a run.
    bool inRun = false;
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(Name(t, c));
      const bool radio = c.kind == ControlKind::RadioButton;
      // Later buttons of the run are not checked, so a second group may follow the first directly
      // with its own GroupStart.
      if (radio && !inRun) {
        EXPECT_NE(c.flags & F::GroupStart, 0u);
      }
      inRun = radio;
    }
  }
}

// Every addressed control of every template has its named id, and the names keep the numbers
// the widgets are found by (their objectName); a number that repeats does so between dialogs.
TEST(DialogTemplatesTest, ControlIdsKeepTheirNumbers) {
  // The constant stands beside its number in digits, so renumbering it in the header fails here.
  const struct {
    int dialog;
    int id;
    int number;
  } named[] = {
      {res::kDialogAbout, res::IDOK, 1},
      {res::kDialogMainPage, res::IDC_MAIN_HOME_BROWSER, 1001},
      {res::kDialogMainPage, res::IDC_MAIN_HOME_OWN, 1002},
      {res::kDialogMainPage, res::IDC_MAIN_HOME_URL, 1003},
      {res::kDialogMainPage, res::IDC_MAIN_ZEL_URL, 1004},
      {res::kDialogMainPage, res::IDC_MAIN_RESTORE_SESSION, 1040},
      {res::kDialogTreeBar, res::IDC_TREEBAR_TREE, 1000},
      {res::kDialogTreePage, res::IDC_TREEPAGE_BY_DATE, 1005},
      {res::kDialogTreePage, res::IDC_TREEPAGE_BY_SOURCE, 1006},
      {res::kDialogTreePage, res::IDC_TREEPAGE_BY_DATE_SOURCE, 1007},
      {res::kDialogTreePage, res::IDC_TREEPAGE_OPEN_ON_SELECT, 1008},
      {res::kDialogTreePage, res::IDC_TREEPAGE_OPEN_ON_DBLCLK, 1009},
      {res::kDialogTreePage, res::IDC_TREEPAGE_DATE_FORMAT, 1017},
      {res::kDialogHeadlinePage, res::IDC_HEADLINE_URL, 1010},
      {res::kDialogHeadlinePage, res::IDC_HEADLINE_AUTO_CHECK, 1011},
      {res::kDialogNotices, res::IDC_NOTICES_TREE, 1013},
      {res::kDialogDateRange, res::IDOK, 1},
      {res::kDialogDateRange, res::IDCANCEL, 2},
      {res::kDialogDateRange, res::IDC_RANGE_FROM, 1014},
      {res::kDialogDateRange, res::IDC_RANGE_TO, 1015},
      {res::kDialogDateRange, res::IDC_RANGE_ADD, 1016},
      {res::kDialogDateRange, res::IDC_RANGE_OPEN_NEW, 1017},
      {res::kDialogWebPage, res::IDC_WEB_REFERER_STANDARD, 1018},
      {res::kDialogWebPage, res::IDC_WEB_REFERER_CUSTOM, 1006},
      {res::kDialogWebPage, res::IDC_WEB_REFERER, 1019},
      {res::kDialogWebPage, res::IDC_WEB_USER_AGENT, 1021},
      {res::kDialogDebug, res::IDC_DEBUG_SEARCH, 1022},
      {res::kDialogDebug, res::IDC_DEBUG_INDEX, 1023},
      {res::kDialogDebug, res::IDC_DEBUG_MAX_INDEX, 1024},
      {res::kDialogDebug, res::IDC_DEBUG_DATE, 1017},
      {res::kDialogDebug, res::IDC_DEBUG_SOURCE, 1026},
      {res::kDialogDebug, res::IDC_DEBUG_TITLE, 1027},
      {res::kDialogDebug, res::IDC_DEBUG_URL, 1028},
      {res::kDialogMiscPage, res::IDC_MISC_REFRESH_MINUTES, 1029},
      {res::kDialogMiscPage, res::IDC_MISC_REFRESH_KEEPS_RANGE, 1030},
      {res::kDialogTreePage, res::IDC_TREEPAGE_NEWEST_FIRST, 1041},
  };
  std::map<int, std::set<int>> namedIds;
  for (const auto& n : named) {
    SCOPED_TRACE("dialog " + std::to_string(n.dialog) + " control " + std::to_string(n.number));
    EXPECT_EQ(n.id, n.number);
    namedIds[n.dialog].insert(n.id);
  }
  for (const DialogTemplate& t : res::DialogTemplates()) {
    std::set<int> inTemplate;
    for (const ControlTemplate& c : t.controls) {
      if (c.id != res::kNoControlId) inTemplate.insert(c.id);
    }
    // Set equality works both ways: a control without a row fails, and so does a row without a
    // control. For a dialog that has no rows, operator[] gives an empty set, which matches a
    // template whose controls all go without an id.
    EXPECT_EQ(inTemplate, namedIds[t.id]) << "dialog " << t.id;
  }
}

}  // namespace
