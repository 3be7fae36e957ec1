/*
 * Builds a menu from one prefab text and checks that references written as paths, such as a scroll
 * rect's content or a toggle's checkmark, end up on objects of the same instance. The main test
 * makes two instances before it inspects either, then goes from the list to one of its copied
 * cells and on to the slider. A smaller test gives a list kind no template and expects the
 * instance to fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using engine::GameObject;
using engine::Prefab;

namespace {

/// The object at a path below `root`; the test stops when there is none.
GameObject* At(GameObject* root, const char* path) {
  engine::Transform* t = root->transform()->Find(path);
  // gtest's ASSERT macros need a function that returns void, so a wrong path ends the whole test
  // program here instead.
  if (t == nullptr) std::abort();
  return t->gameObject();
}

// Paths in a component's fields start at the object carrying it: "Viewport/Content" is looked up
// below List and "Check" below Cell, which is what lets a copied cell find its own checkmark.
constexpr const char* kMenu = R"({"name": "Menu", "components": [{"type": "Canvas"}], "children": [
  {"name": "List", "components": [
     {"type": "RectTransform", "sizeDelta": [1080, 1000]},
     {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport", "horizontal": false,
      "movementType": "Clamped"},
     {"type": "RecycledList", "spacing": [0, 20], "kinds": [{"template": "Viewport/Content/Cell"}]}],
   "children": [{"name": "Viewport", "components": [{"type": "RectTransform", "sizeDelta": [1080, 1000]}],
     "children": [{"name": "Content", "components": [{"type": "RectTransform", "anchorMin": [0, 1],
         "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]}, {"type": "ToggleGroup"}],
       "children": [{"name": "Cell", "components": [{"type": "RectTransform", "sizeDelta": [1000, 100]},
           {"type": "Image"}, {"type": "Toggle", "graphic": "Check", "inGroup": true}],
         "children": [{"name": "Check", "components": [{"type": "Image"}]}]}]}]}]},
  {"name": "Volume", "components": [{"type": "RectTransform", "sizeDelta": [800, 40]},
     {"type": "Slider", "minValue": 0, "maxValue": 100, "wholeNumbers": true, "value": 42.4,
      "fillRect": "Fill", "handleRect": "Handle"}],
   "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]},
                {"name": "Handle", "components": [{"type": "RectTransform"}]}]}]})";

TEST(MenuWidgetPrefabTest, EachInstanceFindsItsOwnObjectsAndItsListCellsTheirOwn) {
  const auto prefab = Prefab::Parse(kMenu, "Menu");
  ASSERT_NE(prefab, nullptr);
  GameObject* first = prefab->Instantiate();
  GameObject* second = prefab->Instantiate();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both trees stand by now, so a path resolved into the wrong instance shows up as a pointer
  // mismatch.
  for (GameObject* menu : {first, second}) {
    GameObject* list = At(menu, "List");
    auto* scroll = list->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->content.Get(), At(menu, "List/Viewport/Content")->GetComponent<engine::RectTransform>());
    EXPECT_EQ(scroll->movementType, engine::ScrollMovement::Clamped);
    EXPECT_FALSE(scroll->horizontal);

    auto* recycled = list->GetComponent<engine::RecycledList>();
    ASSERT_NE(recycled, nullptr);
    recycled->SetCount(50);
    // A row takes 100 plus 20 of spacing, so the 1000 high viewport shows rows 0 to 8 (row 8
    // starts at 960) and needs at least nine cells for the fifty items.
    ASSERT_GE(recycled->cellsMade(), 9);
    GameObject* cell = recycled->CellAt(2);
    ASSERT_NE(cell, nullptr);
    engine::RectTransform* content = scroll->content.Get();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(cell->transform()->IsChildOf(content->transform()));
    // The copy's toggle draws its own checkmark and joined its own list's group.
    auto* toggle = cell->GetComponent<engine::Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->graphic(), At(cell, "Check")->GetComponent<engine::Graphic>());
    EXPECT_EQ(toggle->group(), content->gameObject()->GetComponent<engine::ToggleGroup>());

    auto* slider = At(menu, "Volume")->GetComponent<engine::Slider>();
    ASSERT_NE(slider, nullptr);
    // wholeNumbers turns 42.4 into 42, and the handle's anchor below follows from that: (42 - 0) /
    // (100 - 0) = 0.42.
    EXPECT_FLOAT_EQ(slider->value(), 42);
    EXPECT_FLOAT_EQ(slider->maxValue(), 100);
    engine::RectTransform* handle = slider->handleRect.Get();
    ASSERT_NE(handle, nullptr);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.42f);
  }
}

TEST(MenuWidgetPrefabTest, AListKindWithoutATemplateIsRefused) {
  const auto prefab = Prefab::Parse(
      R"({"name": "List", "components": [{"type": "ScrollRect"}, {"type": "RecycledList", "kinds": [{"columns": 2}]}]})",
      "List");
  ASSERT_NE(prefab, nullptr);
  // The text itself parses; the missing template only comes out when the components are built.
  EXPECT_EQ(prefab->Instantiate(), nullptr);
}

}  // namespace
