// The cost of a stage behind the play screen: the play screen's frame drawn into a 1080 x 1920
// off-screen target with no stage (the HUD-only frame), then with each stage under "Background",
// the stage camera framed as its song frames it; prints the median time per frame and its ratio to
// the HUD-only frame. The two are measured in turns (the stage hidden, then shown), five rounds of
// FRAMES frames each, and the fastest round of each is kept, so a busy machine counts against
// neither. Stages come from the built-in resources and the build's content tree.
//   bench_stage_frame [FRAMES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "game/content/SongRules.h"
#include "game/content/StageFraming.h"
#include "game/core/GameConfig.h"
#include "game/core/SongData.h"

namespace {

// The songs measured, as the catalogue lists them; their stage camera comes from the game's own tables.
struct Song {
  const char* id;
  const char* scene;
  const char* player2;
  const char* tag;
};

const Song kSongs[] = {
    {"1001", "scene1", "mate", ""},            {"1002", "scene1", "rival", "chapter1-7"},
    {"1012", "scene7", "rival", "chapter1-7"}, {"1020", "scene7", "rival", "smoker"},
    {"1030", "scene8", "drummer", "kinder"},   {"1034", "scene15", "rival", "cartoon"},
    {"1067", "scene13", "rival", "shade"},     {"1090", "scene37", "rival", "new"},
    {"1110", "scene37", "rival", "new"},       {"1144", "scene38", "rival", "glyph"},
    {"1172", "scene40", "rival", "glyph"},
};

double MedianFrameMs(int frames) {
  std::vector<double> times;
  for (int i = 0; i < frames + 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    engine::Renderer::DrawFrame();
    if (i >= 5) times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  engine::Engine::Initialize();
  engine::HeadlessDriver driver;
  auto target = engine::OffscreenRenderer::Create(1080, 1920);
  if (target == nullptr) return 1;
  engine::Renderer::SetTarget(target.get());
  const auto screen = engine::Prefab::Load("Prefabs/PlayScreen");
  engine::GameObject* playScreen = screen ? screen->Instantiate() : nullptr;
  if (playScreen == nullptr) return 1;
  driver.Step();
  const auto child = [&](const char* name) {
    engine::Transform* found = playScreen->transform()->Find(name);
    return found ? found->gameObject() : nullptr;
  };
  engine::GameObject* cameraObject = child("BGCamera");
  engine::GameObject* background = child("Background");
  auto* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
  if (camera == nullptr || background == nullptr) return 1;

  std::printf("stage_frame: 1080x1920 software target, median of %d frames, fastest of 5 rounds\n", frames);
  for (const Song& song : kSongs) {
    game::SongData data;
    data.SongID = song.id;
    data.SongScene = song.scene;
    data.Player2 = song.player2;
    data.tag = song.tag;
    const game::StageFraming framing = game::StageFraming::Of(data);
    const std::string name = data.SongScene + "_" + data.Player2;
    std::shared_ptr<engine::AssetBundle> bundle;
    std::shared_ptr<engine::Prefab> stage;
    if (name.starts_with("scene1_")) {
      stage = engine::Prefab::Load("Prefab/Scene/" + name);
    } else if ((bundle = engine::AssetBundle::LoadFromFile(std::filesystem::path(VANTU_CONTENT_TREE) / "VantuS/Vantu2/V1.0.8" / name))) {
      stage = bundle->LoadAsset<engine::Prefab>(name);
    }
    engine::GameObject* root = stage ? stage->Instantiate(background->transform()) : nullptr;
    if (root == nullptr) {
      std::printf("  %-16s %-5s cannot be loaded\n", name.c_str(), song.id);
      continue;
    }
    if (framing.stageLocal) root->transform()->localPosition = *framing.stageLocal;
    camera->orthographic = !game::SongRules::Of(data).Has(game::SongTrait::PerspectiveCamera);
    camera->orthographicSize = framing.orthographicSize.value_or(game::GameConfig::BGCameraSize);
    camera->fieldOfView = framing.fieldOfView.value_or(60);
    cameraObject->transform()->localPosition = {1, framing.cameraY, -10};
    driver.Step();
    double hud = 1e9, ms = 1e9;
    for (int round = 0; round < 5; ++round) {
      root->SetActive(false);
      hud = std::min(hud, MedianFrameMs(frames));
      root->SetActive(true);
      ms = std::min(ms, MedianFrameMs(frames));
    }
    std::printf("  %-16s %-5s %7.3f ms/frame, HUD only %.3f: %.2f x the HUD-only frame\n", name.c_str(), song.id, ms, hud, ms / hud);
    engine::Object::DestroyImmediate(root);
    if (bundle) bundle->Unload(true);
  }
  engine::Engine::Shutdown();
  engine::Renderer::SetTarget(nullptr);
  return 0;
}
