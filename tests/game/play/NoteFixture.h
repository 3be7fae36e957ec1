#pragma once
// A small play scene for note tests: a note field, four lane anchors on the judgement line, the
// lane pools made from the note template prefabs, the spawner with the built-in image sets, the
// play listener, and two judgement zones that a test places (stand-ins for the sights). The song
// clock is the test music's instrumental source, held stopped and moved by the test, so every
// frame sees exactly the song time the test gives it.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/content/DataManager.h"
#include "game/core/EventTrace.h"
#include "game/core/GameConfig.h"
#include "game/core/RunState.h"
#include "game/play/BigBox.h"
#include "game/core/NoteData.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteManager.h"
#include "game/play/NoteObj.h"
#include "game/play/NotePool.h"
#include "game/play/NoteTrigger.h"
#include "tests/game/play/TestMusic.h"

namespace game::testing {

/// Every post of the run, as "Member" with the note's Index (or -1).
struct Posted {
  std::string member;
  int index = -1;
  double songMs = 0;
};

class PostLog {
 public:
  static std::vector<Posted>& Entries() {
    static std::vector<Posted> entries;
    return entries;
  }
  static void Install() {
    Entries().clear();
    EventTrace::SetHook([](std::string_view, std::string_view member, const EventTraceValue& value) {
      Entries().push_back({std::string(member), value.note ? value.note->Index : -1, RunState::SongTimeMs()});
    });
  }
  /// Every post, one per line, for failure messages.
  static std::string Dump() {
    std::string out;
    for (const Posted& p : Entries())
      out += std::to_string(p.songMs) + " " + p.member + " " + std::to_string(p.index) + "\n";
    return out;
  }
  /// How many times `member` was posted (for note `index`, or for any note with -2).
  static int Count(std::string_view member, int index = -2) {
    int n = 0;
    for (const Posted& p : Entries())
      if (p.member == member && (index == -2 || p.index == index)) ++n;
    return n;
  }
};

/// Lane x positions and the judgement line's height, world units.
inline constexpr std::array<float, 4> kLaneX = {-2.8f, -1.3f, 1.3f, 2.8f};
inline constexpr float kLineY = -4.0f;

class NoteScene : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { EventTrace::SetHook(nullptr); }

  /// Installs the chart and lets the scene start (pools filled, image sets read).
  void Chart(std::vector<NoteData> notes) {
    auto chart = std::make_shared<SongData>();
    for (std::size_t i = 0; i < notes.size(); ++i) {
      notes[i].Index = static_cast<int>(i);
      chart->SongDic[static_cast<int>(i)] = notes[i];
    }
    DataManager::SongMainDic["test-chart"] = chart;
    spawner->songname = "test-chart";
  }

  /// Runs one frame at song time `ms`.
  void Frame(double ms) {
    sound->BgmAudio->SetTime(ms / 1000);
    driver.Step();
  }
  /// Runs frames from `from` ms every `step` ms, the last one exactly at `to`.
  void Frames(double from, double to, double step = 1000.0 / 60) {
    for (int i = 0; from + i * step < to; ++i) Frame(from + i * step);
    Frame(to);
  }

  static NoteData Tap(float reach, int lane, bool player = true) {
    NoteData n;
    n.Note_Reach = reach;
    n.Note_Type = lane;
    n.Note_Who = player;
    return n;
  }
  static NoteData Hold(float reach, int lane, float length, bool player = true) {
    NoteData n = Tap(reach, lane, player);
    n.Note_Continued = length;
    return n;
  }

  /// The spawned note of chart key `index`, or null.
  static NoteObj* Spawned(int index);
  /// Puts a side's zone at world x.
  void ZoneAt(int side, float x);

  engine::HeadlessDriver driver;
  TestMusic* sound = nullptr;
  engine::GameObject* field = nullptr;
  NotePool* pool = nullptr;
  NoteEntrance* spawner = nullptr;
  std::array<NoteTrigger*, 2> zone{};
};

}  // namespace game::testing
