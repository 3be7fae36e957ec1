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

namespace {

struct Framing {
  const char* stage;
  const char* song;
  bool orthographic;
  float sizeOrFov;
  float cameraY;
  float stageY;
};

const Framing kFramings[] = {
    {"scene1_mate", "1001", true, 6.4f, -1.5f, 0},     {"scene1_rival", "1002", true, 6.4f, -1.5f, 0},
    {"scene7_rival", "1012", true, 6.4f, -2.8f, 0},    {"scene7_rival", "1020", false, 60, -2.8f, 0},
    {"scene8_drummer", "1030", true, 7.6f, -1.58f, 0}, {"scene15_rival", "1034", true, 14, -3, 0},
    {"scene13_rival", "1067", true, 7, -2.5f, 0},      {"scene37_rival", "1090", false, 65, -2.5f, 1.2f},
    {"scene37_rival", "1110", false, 100, -2.7f, 0},   {"scene38_rival", "1144", false, 65, -2.7f, 0},
    {"scene40_rival", "1172", false, 65, -2.7f, 0},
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
  for (const Framing& f : kFramings) {
    std::shared_ptr<engine::AssetBundle> bundle;
    std::shared_ptr<engine::Prefab> stage;
    if (std::string(f.stage).starts_with("scene1_")) {
      stage = engine::Prefab::Load(std::string("Prefab/Scene/") + f.stage);
    } else if ((bundle = engine::AssetBundle::LoadFromFile(std::filesystem::path(VANTU_CONTENT_TREE) / "VantuS/Vantu2/V1.0.8" / f.stage))) {
      stage = bundle->LoadAsset<engine::Prefab>(f.stage);
    }
    engine::GameObject* root = stage ? stage->Instantiate(background->transform()) : nullptr;
    if (root == nullptr) {
      std::printf("  %-16s %-5s cannot be loaded\n", f.stage, f.song);
      continue;
    }
    root->transform()->localPosition = {0, f.stageY, 0};
    camera->orthographic = f.orthographic;
    (f.orthographic ? camera->orthographicSize : camera->fieldOfView) = f.sizeOrFov;
    cameraObject->transform()->localPosition = {1, f.cameraY, -10};
    driver.Step();
    double hud = 1e9, ms = 1e9;
    for (int round = 0; round < 5; ++round) {
      root->SetActive(false);
      hud = std::min(hud, MedianFrameMs(frames));
      root->SetActive(true);
      ms = std::min(ms, MedianFrameMs(frames));
    }
    std::printf("  %-16s %-5s %7.3f ms/frame, HUD only %.3f: %.2f x the HUD-only frame\n", f.stage, f.song, ms, hud, ms / hud);
    engine::Object::DestroyImmediate(root);
    if (bundle) bundle->Unload(true);
  }
  engine::Engine::Shutdown();
  engine::Renderer::SetTarget(nullptr);
  return 0;
}
