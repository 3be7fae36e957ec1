/*
 * Checks the transform hierarchy: composing world values from parents, changing parents, looking
 * children up by path, ordering siblings and passing on the active state. Objects are created
 * straight into the active scene and no frames are stepped, so the effects seen here happen inside
 * the calls themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/HookLog.h"

using namespace engine;

namespace {
// Compares with a tolerance because rotation goes through float sines and cosines, where a quarter
// turn is not exact.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(Transform, WorldPositionFollowsTheParentsTranslationRotationAndScale) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", parent->transform());
  parent->transform()->localPosition = {10, 0, 0};
  parent->transform()->localEulerAngles = {0, 0, 90};  // a quarter turn counter-clockwise
  parent->transform()->localScale = {2, 2, 1};
  child->transform()->localPosition = {1, 0, 0};
  // Scale comes first, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns to
  // (0,2,0) and moves to (10,2,0).
  ExpectNear(child->transform()->position(), {10, 2, 0});
  ExpectNear(child->transform()->lossyScale(), {2, 2, 1});
  EXPECT_NEAR(child->transform()->eulerAngles().z, 90, 1e-4f);

  child->transform()->SetPosition({10, -4, 0});
  // The same steps undone in reverse: (10,-4,0) less the parent's position is (0,-4,0), turned
  // back it is (-4,0,0), and halved it is (-2,0,0).
  ExpectNear(child->transform()->localPosition, {-2, 0, 0});
  ExpectNear(child->transform()->InverseTransformPoint(child->transform()->TransformPoint({3, 4, 0})), {3, 4, 0});

  // Rotation order: Z first, then X, then Y.
  const Mat4 r = Mat4::Rotation({90, 90, 0});
  // X by 90 takes (0,1,0) to (0,0,1), then Y by 90 takes that to (1,0,0). With Y first the result
  // would be (0,0,1).
  ExpectNear(r.MultiplyVector({0, 1, 0}), {1, 0, 0});
}

TEST(Transform, SetParentKeepsWorldValuesOnlyWhenAsked) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform()->localPosition = {5, 5, 0};
  a->transform()->localScale = {2, 2, 2};
  b->transform()->localPosition = {1, 1, 0};

  // To stay at (1,1,0) under a parent at (5,5,0) with scale 2, the local position becomes
  // (-2,-2,0) and the local scale 0.5.
  b->transform()->SetParent(a->transform());  // world position stays
  ExpectNear(b->transform()->position(), {1, 1, 0});
  ExpectNear(b->transform()->lossyScale(), {1, 1, 1});
  EXPECT_EQ(SceneManager::activeScene()->rootCount(), 1);

  // With false the local (-2,-2,0) is kept, so the object jumps in the world. It joins the roots
  // behind a, at index 1.
  b->transform()->SetParent(nullptr, false);  // local values stay
  ExpectNear(b->transform()->position(), b->transform()->localPosition);
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);

  // Refused: under itself or a descendant.
  b->transform()->SetParent(a->transform());
  // b is already below a, so accepting this would close a loop and cut both off from the scene's
  // roots.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(b->transform()->parent(), a->transform());
}

TEST(Transform, FindWalksChildNamesAndSkipsDeadChildren) {
  GameObject* bg = GameObject::Create("bg");
  GameObject* coin = GameObject::Create("coin", bg->transform());
  GameObject* txt = GameObject::Create("txt", coin->transform());
  GameObject* doomed = GameObject::Create("txt", bg->transform());
  EXPECT_EQ(bg->transform()->Find("coin/txt"), txt->transform());
  // A bare name matches direct children, so this finds the one under bg and not the one inside
  // coin.
  EXPECT_EQ(bg->transform()->Find("txt"), doomed->transform());
  EXPECT_EQ(bg->transform()->Find("coin/none"), nullptr);
  EXPECT_EQ(bg->transform()->Find(""), bg->transform());
  Object::Destroy(doomed);
  // No frame has run since Destroy, so the lookup has to skip the object as soon as it is marked
  // dead.
  EXPECT_EQ(bg->transform()->Find("txt"), nullptr);
  EXPECT_EQ(GameObject::Find("bg/coin/txt"), txt);
  coin->SetActive(false);
  EXPECT_EQ(GameObject::Find("bg/coin/txt"), nullptr) << "GameObject::Find sees active objects only";
}

TEST(Transform, SiblingIndexOrdersChildren) {
  GameObject* p = GameObject::Create("p");
  GameObject* a = GameObject::Create("a", p->transform());
  GameObject* b = GameObject::Create("b", p->transform());
  GameObject* c = GameObject::Create("c", p->transform());
  // The order goes from a, b, c to c, a, b here, and to c, b, a after the next line.
  c->transform()->SetSiblingIndex(0);
  a->transform()->SetAsLastSibling();
  EXPECT_EQ(p->transform()->GetChild(0), c->transform());
  EXPECT_EQ(p->transform()->GetChild(1), b->transform());
  EXPECT_EQ(p->transform()->GetChild(2), a->transform());
  EXPECT_EQ(p->transform()->GetChild(3), nullptr);
  // An index past the end is clamped to the last place, 2 of three children.
  c->transform()->SetSiblingIndex(99);
  EXPECT_EQ(c->transform()->GetSiblingIndex(), 2);
}

TEST(Transform, MovingUnderAnInactiveParentDisablesAndMovingOutEnables) {
  enginetest::HookLog().clear();
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  GameObject* go = GameObject::Create("go");
  go->AddComponent<enginetest::Recorder>("go");
  go->transform()->SetParent(off->transform());
  // The object's own active flag is never changed; its hooks follow the state of its ancestors. No
  // Awake repeats on the way back.
  go->transform()->SetParent(nullptr);
  EXPECT_EQ(enginetest::HookLog(),
            (std::vector<std::string>{"go.Awake", "go.OnEnable", "go.OnDisable", "go.OnEnable"}));
}
