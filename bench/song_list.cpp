// The main menu over a generated catalogue of 500 songs (every state: free, for coins, by a
// rewarded ad; covers of every stage; badges, saved difficulties and stars), its song list
// scrolling steadily, 40 units a frame and back at the ends, on a 1080 x 1920 canvas with the
// characters singing: time per frame and heap allocations per round of frames once warm, drawn into
// an off-screen target and not drawn, each against the same frame with the list standing still.
// Rounds run in the order registered: first a cold round, not drawn, all the way down the list
// (the entries' texts grow to the longest names), then the rounds not drawn, 60 drawn frames of
// warm-up (textures upload), and the drawn rounds. For the play frame beside it, run
// bench_play_dense.
//   bench_song_list [benchmark flags] [frames per warm round, default 600]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "bench/support/FrameRounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Resources.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"
#include "tools/common/ResourceOverlay.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSongs = 500;

template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

// The built resources with this tree's panel prefabs over them.
fs::path MenuResources(const fs::path& dir) {
  const fs::path root = dir / "resources";
  tools::Overlay(root, VANTU_RESOURCE_DIR);
  tools::Overlay(root / "UIPanel", fs::path(VANTU_SOURCE_DIR) / "assets/prefabs/UIPanel");
  return root;
}

// 500 songs across the catalogue's stages, series and unlock states, names of every length.
void Catalogue() {
  static const char* const kStages[][2] = {{"scene1", "rival"}, {"scene7", "rival"},   {"scene8", "drummer"},
                                           {"scene15", "rival"}, {"scene13", "rival"}, {"scene37", "rival"},
                                           {"scene38", "rival"}, {"scene40", "rival"}};
  static const char* const kTags[] = {"chapter1-7", "smoker", "kinder", "cartoon", "shade", "new", "glyph"};
  static const char* const kUnlock[] = {"", "coin", "video"};
  game::SaveData& save = game::SaveData::Instance();
  for (int i = 0; i < kSongs; ++i) {
    auto song = std::make_shared<game::SongData>();
    song->SongID = std::to_string(3000 + i);
    song->SongName = (i % 7 == 0 ? "thelongestsongnamenumber" : "song") + std::string(static_cast<std::size_t>(i % 5), 'x');
    song->SongJsonName = song->SongName;
    song->SongScene = kStages[i % 8][0];
    song->Player2 = kStages[i % 8][1];
    song->Player1 = "hero";
    song->tag = i % 8 == 5 ? "new" : kTags[i % 7];
    song->unlockType = kUnlock[i % 3];
    song->unlockNum = song->unlockType.empty() ? 0 : 100 + 50 * (i % 9);
    song->isHot = i % 4 == 0 ? 1.0f : 0.0f;
    song->isNew = i % 6 == 0 ? 1.0f : 0.0f;
    game::SongInfo& info = save.songInfo[song->SongID];
    info.isUnlock = song->unlockType.empty() || i % 10 == 1;
    info.onlyVideo = song->unlockType == "video";
    info.star_easy = i % 4;
    info.star_normal = (i + 1) % 4;
    info.star_hard = (i + 2) % 4;
    if (i % 2 == 0) save.songDiff[song->SongID].DiffValu = i % 3;
    game::DataManager::SeriesSongDict[song->tag].push_back(song);
    game::DataManager::SongList.push_back(std::move(song));
  }
  save.coin = 1000;
}

struct Scene {
  engine::RectTransform* content = nullptr;
  float height = 0;
  float speed = 40;
};
Scene scene;

void Scroll() {
  const float most = scene.content->rect().height - scene.height;
  engine::Vec2 at = scene.content->anchoredPosition();
  at.y += scene.speed;
  if (at.y > most || at.y < 0) {
    scene.speed = -scene.speed;
    at.y = std::clamp(at.y, 0.0f, most);
  }
  scene.content->SetAnchoredPosition(at);
  engine::Engine::Step();
}

void Stand() { engine::Engine::Step(); }

bench::Round cold, scrolling, still, detached, attached, scrollingUndrawn, stillUndrawn;
engine::OffscreenRenderer* offscreen = nullptr;

void Detach() { engine::Renderer::SetTarget(nullptr); }
/// Draws again; the first drawn frames upload the textures.
void Attach() {
  engine::Renderer::SetTarget(offscreen);
  Scroll();
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  if (frames <= 0) {
    std::fprintf(stderr, "usage: bench_song_list [benchmark flags] [frames > 0]\n");
    return 2;
  }
  char folder[] = "/tmp/bench_song_list.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const fs::path dir = folder;

  engine::Engine::Initialize();
  engine::HeadlessDriver driver;
  engine::Resources::SetRoot(MenuResources(dir));
  if (!engine::DataPaths::Init((dir / "data").string()) || !engine::Preferences::Open(engine::DataPaths::PreferencesFile()))
    return 1;
  game::DataManager::LoadGameDataFromJson();
  game::DataManager::LoadSongAtlas();
  auto target = engine::OffscreenRenderer::Create(1080, 1920);
  if (target == nullptr) return 1;
  engine::Renderer::SetTarget(target.get());
  offscreen = target.get();

  Catalogue();
  game::SaveData::Instance().rewardTime = game::DateTime::Now().ToText();  // no daily reward over the list
  game::UIManager* manager = Must(game::UIManager::Create());
  auto* menu = Must(dynamic_cast<game::MainPanel*>(manager->ShowPanel(game::UIType::MAIN, false)));
  driver.RunFor(2);  // first start fills the list; the entries slide in
  game::SongScroll* list = Must(menu->songScroll.Get());
  scene.content = Must(list->content.Get());
  scene.height = Must(list->viewRect.Get())->rect().height;

  const int pass = static_cast<int>(scene.content->rect().height / 40) + 1;  // all the way down
  bench::RegisterRound("song_list/detach_target", detached, &Detach, 1, "ns_per_frame");
  bench::RegisterRound("song_list/cold_undrawn", cold, &Scroll, pass, "ns_per_frame");
  bench::RegisterRound("song_list/undrawn_scrolling", scrollingUndrawn, &Scroll, frames, "ns_per_frame");
  bench::RegisterRound("song_list/undrawn_still", stillUndrawn, &Stand, frames, "ns_per_frame");
  bench::RegisterRound("song_list/attach_target", attached, &Attach, 60, "ns_per_frame");
  bench::RegisterRound("song_list/scrolling", scrolling, &Scroll, frames, "ns_per_frame");
  bench::RegisterRound("song_list/still", still, &Stand, frames, "ns_per_frame");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto line = [](const char* label, const bench::Round& r) {
    std::printf("  %-26s %8.3f ms/frame, %ld allocations in %d frames\n", label, r.seconds * 1e3 / r.frames,
                r.allocations, r.frames);
  };
  std::printf("\nsong_list: %d songs in %d rows, %d entries made (at most %d), 1080x1920 software target\n", kSongs,
              list->totalCount, list->itemsMade(),
              static_cast<int>(std::ceil(scene.height / (list->rowHeight() + list->rowSpacing()))) + 5);
  line("cold, not drawn", cold);
  line("scrolling, drawn", scrolling);
  line("standing, drawn", still);
  line("scrolling, not drawn", scrollingUndrawn);
  line("standing, not drawn", stillUndrawn);
  std::printf("  the list's scrolling: %.3f ms/frame (not drawn, scrolling less standing)\n",
              (scrollingUndrawn.seconds / scrollingUndrawn.frames - stillUndrawn.seconds / stillUndrawn.frames) * 1e3);
  engine::Renderer::SetTarget(nullptr);
  engine::Preferences::Close();
  engine::Engine::Shutdown();
  std::error_code error;
  fs::remove_all(dir, error);
  return 0;
}
