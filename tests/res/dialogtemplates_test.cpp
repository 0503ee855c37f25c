#include "marvik/res/dialogtemplates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using res::ControlKind;
using res::ControlTemplate;
using res::DialogTemplate;
namespace F = res::ControlFlag;

std::string Name(const DialogTemplate& t, const ControlTemplate& c) {
  return "dialog " + std::to_string(t.id) + " control " + std::to_string(c.id) + " \"" + c.text + "\"";
}

TEST(DialogTemplatesTest, FindDialogTemplate) {
  for (const int id : {100, 107, 130, 131, 132, 133, 141, 142, 143, 146}) {
    SCOPED_TRACE(id);
    const DialogTemplate* found = res::FindDialogTemplate(id);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, id);
    EXPECT_FALSE(found->controls.empty());
  }
  for (const int id : {0, -1, 128, 129, 138, 999}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(res::FindDialogTemplate(id), nullptr);
  }
}

TEST(DialogTemplatesTest, TemplatesAreInIdOrder) {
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
    std::set<int> ids;
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(Name(t, c));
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
        if ((c.flags & owner.flags) != 0) {
          EXPECT_EQ(c.kind, owner.kind);
        }
      }
      EXPECT_NE(c.flags & (F::DropDown | F::DropDownList), F::DropDown | F::DropDownList);
    }
  }
}

TEST(DialogTemplatesTest, EveryRadioGroupHasAStart) {
  // The first of a run of radio buttons must start a group, or its buttons would join
  // whatever group came before the control that ends the run.
  for (const DialogTemplate& t : res::DialogTemplates()) {
    bool inRun = false;
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(Name(t, c));
      const bool radio = c.kind == ControlKind::RadioButton;
      if (radio && !inRun) {
        EXPECT_NE(c.flags & F::GroupStart, 0u);
      }
      inRun = radio;
    }
  }
}

}  // namespace
