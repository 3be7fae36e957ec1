/*
 * Builds the scene the note tests run in and lets them find notes and move zones. SetUp makes the
 * pool and the spawner first, then hands each lane's template to both, so the two agree on it. It
 * steps no frame: a test installs its chart first, and the scene starts with the test's first
 * frame. Much of the play state is static, so SetUp writes it again for each test.
 */
#include "tests/game/play/NoteFixture.h"

#include <cstdlib>

namespace game::testing {
namespace {
/// AddComponent on an object that is alive by construction.
template <class T>
T* Add(engine::GameObject* object) {
  T* component = object->AddComponent<T>();
  // A function that returns a value can't use ASSERT macros, so a null component ends the run here
  // and callers use the pointer unchecked.
  if (!component) std::abort();
  return component;
}
}  // namespace

void NoteScene::SetUp() {
  // The log is static and shared by the tests, so entries of an earlier one are cleared before any
  // note can post.
  PostLog::Install();
  NoteObj::MoveSpeed = 13;

  sound = TestMusic::Create(40);

  field = engine::GameObject::Create("BigBox");
  auto* lanes = engine::GameObject::Create("Lanes");
  auto* poolObject = engine::GameObject::Create("NotePool");
  pool = Add<NotePool>(poolObject);
  auto* spawnerObject = engine::GameObject::Create("NoteEntrance");
  spawner = Add<NoteEntrance>(spawnerObject);
  Add<NoteManager>(engine::GameObject::Create("NoteManager"));
  for (std::size_t lane = 0; lane < 4; ++lane) {
    auto* anchor = engine::GameObject::Create("Lane" + std::to_string(lane), lanes->transform());
    anchor->transform()->localPosition = {kLaneX[lane], kLineY, 0};
    spawner->NoteBtnPos[lane] = anchor->transform();
    engine::GameObject* made = pool->LoadTemplate("Prefabs/notes/" + std::to_string(lane));
    // A failure here returns from SetUp, and googletest then skips the test body, so no test runs
    // on half-wired lanes.
    ASSERT_NE(made, nullptr) << "note template of lane " << lane;
    spawner->Note[lane] = made;
    Pool lanePool;
    lanePool.NotePrefab = made;
    pool->NoteProjectPool.push_back(lanePool);
  }
  spawner->BigBox = field->transform();
  spawner->imageSetsPath = "Game/Notes/sets";
  for (int side = 0; side < 2; ++side) {
    auto* zoneObject = engine::GameObject::Create(side == 0 ? "ZoneLeft" : "ZoneRight");
    zoneObject->SetActive(false);  // woken once its side is set
    auto* box = Add<engine::BoxCollider2D>(zoneObject);
    box->isTrigger = true;
    box->size = {0.4f, 100};  // a tall column: whatever the field's height, x alone decides
    zone[static_cast<std::size_t>(side)] = Add<NoteTrigger>(zoneObject);
    zone[static_cast<std::size_t>(side)]->side = side;
    zoneObject->transform()->localPosition = {side == 0 ? -2.05f : 2.05f, kLineY, 0};  // between its lanes
    zoneObject->SetActive(true);
  }

  RunState::curSong->SongID = "2000";
  RunState::curSong->SongJsonName = "test-chart";
  RunState::IsPlay = true;
  GameConfig::LoginNote = true;
  // The tutorial test sees this static turn false, so each test sets it afresh.
  BigBox::ISMOVE = true;
}

// Searches by chart key, not list position; null means the note isn't in the list at the moment.
NoteObj* NoteScene::Spawned(int index) {
  for (NoteObj* n : NoteEntrance::NoteList)
    if (n->Index == index) return n;
  return nullptr;
}

void NoteScene::ZoneAt(int side, float x) {
  // The zones have no parent, so their local x is also their world x.
  engine::Transform* t = zone[static_cast<std::size_t>(side)]->transform();
  t->localPosition = {x, t->localPosition.y, 0};
}

}  // namespace game::testing
