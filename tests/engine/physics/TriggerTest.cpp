#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TriggerListener.h"

using namespace engine;
using Lines = std::vector<std::string>;

namespace {

/// Writes "<object> enter <other object>/<collider>" lines; flags any call made while it is dead.
class Recorder : public Component, public TriggerListener {
 public:
  explicit Recorder(Lines* log) : log_(log) {}
  Recorder(const Recorder&) = default;
  void OnTriggerEnter2D(Collider2D* other) override { Write("enter", other); }
  void OnTriggerExit2D(Collider2D* other) override { Write("exit", other); }
  std::function<void(Collider2D*)> onEnter;

 private:
  void Write(const char* what, Collider2D* other) {
    if (!IsAlive()) log_->push_back("CALLED WHILE DEAD");
    log_->push_back(gameObject()->name() + " " + what + " " + (other ? other->gameObject()->name() : "none"));
    if (onEnter && std::string(what) == "enter") onEnter(other);
  }
  Lines* log_;
};

BoxCollider2D* Box(GameObject* object, Vec2 size, bool trigger) {
  auto* box = object->AddComponent<BoxCollider2D>();
  if (box == nullptr) return nullptr;  // a dead object takes no components
  box->size = size;
  box->isTrigger = trigger;
  return box;
}

class TriggerTest : public testing::Test {
 protected:
  // One fixed step (0.02 s) per frame.
  HeadlessDriver driver{HeadlessDriver::Options{0.02, 1}};
  Lines log;

  /// A 1 x 1 trigger zone at the origin, listening.
  GameObject* Zone() {
    GameObject* zone = GameObject::Create("zone");
    zone_ = Box(zone, {1, 1}, true);
    zoneListener_ = zone->AddComponent<Recorder>(&log);
    return zone;
  }
  /// A 0.5 x 0.5 solid note at `y`, listening.
  GameObject* Note(const std::string& name, float y) {
    GameObject* note = GameObject::Create(name);
    note->transform()->localPosition = {0, y, 0};
    Box(note, {0.5f, 0.5f}, false);
    note->AddComponent<Recorder>(&log);
    return note;
  }
  Lines Take() { return std::exchange(log, {}); }
  BoxCollider2D* zone_ = nullptr;
  Recorder* zoneListener_ = nullptr;
};

TEST_F(TriggerTest, EnterAndExitArriveOnceEachAcrossFramesOnBothSides) {
  Zone();
  GameObject* note = Note("note", 2.0f);
  // The note falls 0.25 units a frame: it overlaps from y < 0.75 to y > -0.75.
  std::vector<Lines> frames;
  for (int frame = 0; frame < 16; ++frame) {
    driver.Step();
    frames.push_back(Take());
    note->transform()->localPosition.y -= 0.25f;
  }
  // Frame 5 sees y = 0.75 (the edges touch, which is not yet an overlap), frame 6 y = 0.5: enter.
  // Frame 11 sees y = -0.75: touching again, so the overlap has ended.
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    if (frame == 6) {
      EXPECT_EQ(frames[frame], (Lines{"zone enter note", "note enter zone"}));
    } else if (frame == 11) {
      EXPECT_EQ(frames[frame], (Lines{"zone exit note", "note exit zone"}));
    } else {
      EXPECT_TRUE(frames[frame].empty()) << "frame " << frame;
    }
  }
}

TEST_F(TriggerTest, WorldBoxesFollowParentScaleAndRotation) {
  struct Case {
    const char* what;
    Vec3 parentScale;
    float parentRotation;
    Vec2 childSize;
    bool touches;
  };
  const Case cases[] = {
      {"a 0.2-wide child 1.5 away misses", {1, 1, 1}, 0, {0.2f, 0.2f}, false},
      {"scaled by 12 it reaches the zone", {12, 1, 1}, 0, {0.2f, 0.2f}, true},
      {"a long thin child lying along y misses", {1, 1, 1}, 0, {0.2f, 3.4f}, false},
      {"turned a quarter it lies along x and reaches", {1, 1, 1}, 90, {0.2f, 3.4f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* zone = Zone();
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->localPosition = {1.5f, 0, 0};
    parent->transform()->localScale = c.parentScale;
    parent->transform()->localEulerAngles = {0, 0, c.parentRotation};
    GameObject* child = GameObject::Create("child", parent->transform());
    auto* box = Box(child, c.childSize, false);
    Physics2D::Step();
    EXPECT_EQ(Physics2D::IsTouching(zone_, box), c.touches);
    Object::DestroyImmediate(parent);
    Object::DestroyImmediate(zone);
    Take();
  }
}

TEST_F(TriggerTest, OnlyPairsWithATriggerOnDifferentBodiesCount) {
  GameObject* zone = Zone();
  // A note whose parts share one body: they overlap each other but never pair.
  GameObject* note = GameObject::Create("note");
  note->AddComponent<Rigidbody2D>();
  auto* head = Box(GameObject::Create("Head", note->transform()), {0.5f, 0.5f}, true);
  auto* body = Box(GameObject::Create("Body", note->transform()), {0.5f, 2}, true);
  // Two solid boxes overlapping each other away from the zone.
  GameObject* far = GameObject::Create("far");
  far->transform()->localPosition = {5, 0, 0};
  auto* solidA = Box(far, {1, 1}, false);
  GameObject* far2 = GameObject::Create("far2");
  far2->transform()->localPosition = {5, 0, 0};
  auto* solidB = Box(far2, {1, 1}, false);

  driver.Step();
  EXPECT_TRUE(Physics2D::IsTouching(zone_, head));
  EXPECT_TRUE(Physics2D::IsTouching(zone_, body));
  EXPECT_FALSE(Physics2D::IsTouching(head, body));
  EXPECT_FALSE(Physics2D::IsTouching(solidA, solidB));
  EXPECT_EQ(Physics2D::overlapCount(), 2u);
  EXPECT_EQ(Take(), (Lines{"zone enter Head", "zone enter Body"}));
  (void)zone;
}

TEST_F(TriggerTest, DisablingOrDeactivatingWhileOverlappingExitsAtOnceAndReentersOnTheNextStep) {
  Zone();
  GameObject* note = Note("note", 0);
  driver.Step();
  ASSERT_EQ(Take().size(), 2u);

  note->GetComponent<BoxCollider2D>()->SetEnabled(false);
  EXPECT_EQ(Take(), (Lines{"zone exit note", "note exit zone"}));
  driver.Step();
  EXPECT_TRUE(Take().empty());
  note->GetComponent<BoxCollider2D>()->SetEnabled(true);
  driver.Step();
  EXPECT_EQ(Take(), (Lines{"zone enter note", "note enter zone"}));

  // A deactivated note (back in its pool) hears its own exit too.
  note->SetActive(false);
  EXPECT_EQ(Take(), (Lines{"zone exit note", "note exit zone"}));
  driver.Step(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Physics2D::overlapCount(), 0u);
}

TEST_F(TriggerTest, ADestroyedObjectExitsWithoutItsDeadListenersBeingCalled) {
  Zone();
  GameObject* a = Note("a", 0);
  Note("b", 0.1f);
  driver.Step();
  ASSERT_EQ(Take().size(), 4u);

  Object::Destroy(a);  // dead at once, freed at the end of the frame
  driver.Step(2);
  const Lines lines = Take();
  EXPECT_EQ(lines, (Lines{"zone exit a"}));
  EXPECT_EQ(Physics2D::overlapCount(), 1u);
  for (const std::string& line : lines) EXPECT_NE(line, "CALLED WHILE DEAD");

  // Destroyed and freed in the same frame as a step it overlapped in: same single exit.
  GameObject* c = Note("c", 0);
  driver.Step();
  ASSERT_EQ(Take().size(), 2u);
  Object::DestroyImmediate(c);
  EXPECT_EQ(Take(), (Lines{"zone exit c"}));
  driver.Step();
  EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, AListenerMayDestroyOrDeactivateWhatItMeets) {
  Zone();
  zoneListener_->onEnter = [](Collider2D* other) {
    if (other->gameObject()->name() == "doomed") Object::Destroy(other->gameObject());
    if (other->gameObject()->name() == "pooled") other->gameObject()->SetActive(false);
  };
  Note("doomed", 0);
  Note("pooled", 0.1f);
  driver.Step(2);
  const Lines lines = Take();
  // The doomed note's listener is dead before its enter comes; the pooled note still hears the enter
  // that was under way, then both exits; the doomed note's exit reaches the zone when it is freed.
  EXPECT_EQ(lines, (Lines{"zone enter doomed", "zone enter pooled", "pooled enter zone", "zone exit pooled",
                          "pooled exit zone", "zone exit doomed"}));
  EXPECT_EQ(Physics2D::overlapCount(), 0u);
}

}  // namespace
