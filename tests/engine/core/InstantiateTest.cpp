/*
 * Copies object trees and single components with Instantiate and compares the copy with its
 * original. The first test builds a tree with changed values, a disabled component, an inactive
 * child and a component that cannot be copied, then checks each of these on the clone. It goes on
 * to destroy the original and clone the clone, which shows that the copy does not depend on its
 * source.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/engine/core/HookLog.h"

using namespace engine;

namespace {
class Speed : public Component {
 public:
  float value = 1;
  std::string label;
};

// Not copyable: Instantiate leaves it out.
class Unique : public Component {
 public:
  // The unique_ptr member deletes the implicit copy constructor, which is what makes this type
  // impossible to copy.
  std::unique_ptr<int> data = std::make_unique<int>(1);
};
}  // namespace

TEST(Instantiate, CopiesTheTreeWithComponentsAndNamesTheRootClone) {
  GameObject* note = GameObject::Create("Note");
  note->transform()->localPosition = {1, 2, 0};
  auto* speed = note->AddComponent<Speed>();
  speed->value = 9;
  speed->label = "left";
  speed->SetEnabled(false);
  note->AddComponent<Unique>();
  GameObject* head = GameObject::Create("head", note->transform());
  head->AddComponent<enginetest::Recorder>("head");
  GameObject::Create("tail", note->transform())->SetActive(false);
  GameObject* parent = GameObject::Create("field");
  // Drops the Awake and OnEnable of the original head, so that the log checked below holds only
  // what the copy received.
  enginetest::HookLog().clear();

  GameObject* copy = Instantiate(note, parent->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Note(Clone)");
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  EXPECT_EQ(copy->transform()->localPosition, (Vec3{1, 2, 0}));
  auto* copiedSpeed = copy->GetComponent<Speed>();
  ASSERT_NE(copiedSpeed, nullptr);
  EXPECT_NE(copiedSpeed, speed);
  EXPECT_EQ(copiedSpeed->value, 9);
  EXPECT_EQ(copiedSpeed->label, "left");
  EXPECT_FALSE(copiedSpeed->enabled());
  EXPECT_EQ(copiedSpeed->gameObject(), copy);
  EXPECT_EQ(copy->GetComponent<Unique>(), nullptr);
  Transform* copiedHead = copy->transform()->Find("head");
  Transform* copiedTail = copy->transform()->Find("tail");
  ASSERT_TRUE(copiedHead && copiedTail);
  EXPECT_NE(copiedHead, head->transform());
  EXPECT_FALSE(copiedTail->gameObject()->activeSelf());
  // One pair only: the copied Recorder is awoken and enabled once, as part of Instantiate, with no
  // frame stepped.
  EXPECT_EQ(enginetest::HookLog(), (std::vector<std::string>{"head.Awake", "head.OnEnable"}));

  // The copy is independent, and copies of copies work.
  Object::Destroy(note);
  // Must come before the step: until the frame ends, the destroyed original still has its memory,
  // so note can still be passed in.
  EXPECT_EQ(Instantiate(note), nullptr) << "a destroyed original is not copied";
  Engine::Step();
  // By now the original has been freed, so the values found here can only come from the first
  // copy.
  GameObject* second = Instantiate(copy);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name(), "Note(Clone)(Clone)");
  Speed* secondSpeed = second->GetComponent<Speed>();
  ASSERT_NE(secondSpeed, nullptr);
  EXPECT_EQ(secondSpeed->value, 9);
}

TEST(Instantiate, OfAComponentReturnsTheSameComponentOnTheCopy) {
  auto* speed = GameObject::Create("a")->AddComponent<Speed>();
  Speed* copy = Instantiate(speed);
  ASSERT_NE(copy, nullptr);
  // A different owner shows that the whole object was cloned, not that a second Speed was added to
  // the first one.
  EXPECT_NE(copy->gameObject(), speed->gameObject());
}
