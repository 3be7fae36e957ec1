/*
 * Plays short charts on the NoteScene fixture and checks when notes appear, where they stand,
 * which images they show and how their pooled objects are reused. A test sets any stage or skin
 * state first, loads its notes with Chart, then calls Frame with a song time in ms. A frame spawns
 * at most one note, so a test needs one Frame per note before it reads Spawned(i), whose index
 * follows chart order. The spawned list, the chart index and the pools are static and shared with
 * the code under test.
 */
#include <cmath>

#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "tests/game/play/NoteFixture.h"

namespace game::testing {
namespace {

using SpawnerTest = NoteScene;

// A note is due while its time is below song time + 2300. At 10000 the limit is 12300, which
// admits 12290 only; at 10001 it is 12301 and the second note follows.
TEST_F(SpawnerTest, SpawnsANoteDueWithin2300MsAndAtMostOnePerFrame) {
  Chart({Tap(12290, 0), Tap(12300, 1)});
  Frame(10000);
  ASSERT_EQ(NoteEntrance::NoteList.size(), 1u);
  EXPECT_EQ(NoteEntrance::index, 1);
  // The repeated time gives the second note a frame of its own, so only the strict limit can be
  // holding it back.
  Frame(10000);
  EXPECT_EQ(NoteEntrance::NoteList.size(), 1u) << "12 300 is not less than 10 000 + 2 300";
  Frame(10001);
  EXPECT_EQ(NoteEntrance::NoteList.size(), 2u);
}

TEST_F(SpawnerTest, NotesOfOneTimeSpawnOnConsecutiveFramesEachAtItsDistance) {
  Chart({Tap(5000, 0), Tap(5000, 3)});
  Frame(3000);
  Frame(3016);
  ASSERT_EQ(NoteEntrance::NoteList.size(), 2u);
  const float first = Spawned(0)->transform()->position().y;
  const float second = Spawned(1)->transform()->position().y;
  // Height is the seconds left times 13: 2.0 s gives 26 units, and the note keeps that place
  // through the later frame. The second has 5000 - 3016 = 1984 ms left, so 25.792 units.
  EXPECT_NEAR(first, kLineY + 2.0f * 13, 1e-3);
  EXPECT_NEAR(second, kLineY + 1.984f * 13, 1e-3) << "placed for the later frame's song time";
  EXPECT_FLOAT_EQ(Spawned(1)->transform()->position().x, kLaneX[3]);
}

TEST_F(SpawnerTest, ANotePlacedDuringTheCountdownReachesTheLineAfterOneSecondOfMusic) {
  field->AddComponent<BigBox>();
  BigBox::ISMOVE = false;  // the countdown: the field stands still and the clock reads 0
  Chart({Tap(1000, 2)});
  Frame(0);
  NoteObj* note = Spawned(0);
  ASSERT_NE(note, nullptr);
  EXPECT_NEAR(note->transform()->position().y, kLineY + 13, 1e-4);

  BigBox::ISMOVE = true;  // the music starts
  sound->BgmAudio->SetTime(0);
  sound->BgmAudio->Play();
  driver.RunUntil([&] { return sound->BgmAudio->time() >= 1.0; }, 200);
  // The stop must land on 1 s itself: at 13 units a second, 1 ms too many would move the note
  // 0.013, past the tolerance below.
  EXPECT_NEAR(sound->BgmAudio->time(), 1.0, 1e-6);
  EXPECT_NEAR(note->transform()->position().y, kLineY, 1e-3);
}

TEST_F(SpawnerTest, HoldBodiesAreScaledToCoverTheirLengthAtTheNoteSpeed) {
  Chart({Tap(3000, 0), Hold(3000, 1, 1000)});
  Frame(1000);
  Frame(1000);
  const NoteObj* tap = Spawned(0);
  const NoteObj* hold = Spawned(1);
  ASSERT_TRUE(tap && hold);
  EXPECT_EQ(NoteEntrance::NoteBodyLenth(0), 0);
  EXPECT_EQ(tap->NoteType, 0);
  EXPECT_FALSE(tap->NoteBody->activeSelf());

  // Images at 100 px per unit, notes at 0.8: a 64 px body is 0.512 high, a 40 px cap 0.32.
  EXPECT_FLOAT_EQ(NoteObj::BodySize, 0.512f);
  EXPECT_FLOAT_EQ(NoteObj::EndSize, 0.32f);
  // One second of hold is 13 units of travel. The cap takes 0.32 and the body image stretches over
  // the other 12.68, a scale of about 24.77.
  EXPECT_FLOAT_EQ(NoteEntrance::NoteBodyLenth(1000), (13 - 0.32f) / 0.512f);
  EXPECT_EQ(hold->NoteType, 2);
  const float top = hold->NoteEnd->transform()->position().y + hold->NoteEndSize;
  EXPECT_NEAR(top - hold->transform()->position().y, 13, 1e-3) << "body and cap span 1 s of travel";
}

TEST_F(SpawnerTest, ImagesFollowSideKindAndArrowSkin) {
  SaveData::Instance().skinArrowNoteId = 3;
  NoteData gold = Tap(3000, 1);
  gold.GoldNote = true;
  NoteData shadow = Hold(3000, 2, 500);
  shadow.ShadowNote = true;
  NoteData overlap = Tap(3000, 3, false);
  overlap.Note_Overlap = true;
  Chart({Hold(3000, 2, 500), Hold(3000, 2, 500, false), gold, shadow, overlap});
  for (int i = 0; i < 5; ++i) Frame(1000);

  struct Case {
    int index;
    const char *head, *body, *end;
  };
  // The arrow skin, id 3 for folder skin4, applies to the player's plain notes only. Opponent
  // notes have a head per lane but share one body and one end.
  const Case cases[] = {
      {0, "Game/Notes/skin4/2_note", "Game/Notes/skin4/2_hold", "Game/Notes/skin4/2_end"},
      {1, "Game/Notes/opponent/2_note", "Game/Notes/opponent/hold", "Game/Notes/opponent/end"},
      {2, "Game/Notes/gold/1_note", nullptr, nullptr},
      {3, "Game/Notes/shadow/2_note", "Game/Notes/shadow/2_hold", "Game/Notes/shadow/2_end"},
  };
  for (const Case& c : cases) {
    const NoteObj* note = Spawned(c.index);
    ASSERT_NE(note, nullptr) << c.index;
    EXPECT_EQ(note->HeadImg->sprite, engine::SpriteCache::GetSprite(c.head)) << c.index;
    if (c.body) {
      EXPECT_EQ(note->BodyImg->sprite, engine::SpriteCache::GetSprite(c.body)) << c.index;
    }
    if (c.end) {
      EXPECT_EQ(note->EndImg->sprite, engine::SpriteCache::GetSprite(c.end)) << c.index;
    }
  }
  EXPECT_EQ(Spawned(1)->HeadImg->sortingOrder, 0);
  EXPECT_EQ(Spawned(1)->BodyImg->sortingOrder, -1);
  const NoteObj* hidden = Spawned(4);
  EXPECT_EQ(hidden->HeadImg->sortingOrder, 2);
  EXPECT_EQ(hidden->HeadImg->color.a, 0) << "an overlapping opponent note is invisible";
}

TEST_F(SpawnerTest, OnAMaskedStageNotesStayInvisible) {
  RunState::isbgmask = true;
  Chart({Tap(3000, 0), Tap(3000, 1, false)});
  Frame(1000);
  Frame(1000);
  for (int i = 0; i < 2; ++i)
    for (const engine::SpriteRenderer* image : {Spawned(i)->HeadImg, Spawned(i)->BodyImg, Spawned(i)->EndImg})
      EXPECT_EQ(image->color.a, 0) << i;
}

TEST_F(SpawnerTest, TheFortyFirstNoteOfALaneGrowsItsPoolByForty) {
  std::vector<NoteData> notes;
  for (int i = 0; i < 41; ++i) notes.push_back(Tap(3000, 1));
  Chart(notes);
  // All 41 notes are due at 1000, as 3000 < 3300, so each frame takes one more copy from the
  // lane's pool and the 40th empties it.
  for (int i = 0; i < 40; ++i) Frame(1000);
  EXPECT_EQ(NotePool::dictionary.at("Note1")->made(), 40u);
  Frame(1000);
  EXPECT_EQ(NotePool::dictionary.at("Note1")->made(), 80u);
  EXPECT_EQ(NotePool::dictionary.at("Note0")->made(), 40u);
  EXPECT_EQ(Spawned(40)->gameObject()->name(), "Note1(Clone)");
}

TEST_F(SpawnerTest, NotesGoBackToTheirPoolByNameAndOnlyOnce) {
  Chart({Tap(3000, 0), Tap(3100, 0)});
  Frame(1000);
  Frame(1000);
  Pool* lane0 = NotePool::dictionary.at("Note0");
  EXPECT_EQ(lane0->queued(), 38u);
  Frame(3501);  // 500 ms after the first note's time
  // Only the first note has gone back: the second, due at 3100, is just 401 ms past its time.
  EXPECT_EQ(lane0->queued(), 39u);
  EXPECT_FALSE(Spawned(0)->gameObject()->activeSelf());
  EventManager<GameSceneEvent, GameDataUI*>::PostNotification(GameSceneEvent::OverGame, nullptr, nullptr);
  EXPECT_EQ(lane0->queued(), 40u) << "every copy once, the ones already queued not again";
}

}  // namespace
}  // namespace game::testing
