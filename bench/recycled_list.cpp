// A recycled list of 1000 rows (song cells with a background, a cover and a name; a taller
// promotion row after every five songs) scrolling steadily, 40 units a frame and back at the ends,
// over a 1080 x 1920 canvas: time per frame and heap allocations per round of frames once warm,
// drawn into an off-screen target and not drawn (the list's own work), each against the same frame
// with the list standing still. Rounds run in the order registered: first a cold round, not drawn,
// all the way down the list (the cells' texts grow to the longest names), then the rounds not
// drawn, 60 drawn frames of warm-up (textures upload), and the drawn rounds.
//   bench_recycled_list [benchmark flags] [frames per warm round, default 600]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/FrameRounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace {

template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

/// A rect of `w` x `h` under `parent`, centred on its parent's top centre less `down`.
engine::RectTransform* Box(engine::Transform* parent, const char* name, float w, float h, float down = 0) {
  auto* rect = Must(Must(engine::GameObject::Create(name, parent))->AddComponent<engine::RectTransform>());
  rect->SetAnchors({0.5f, 1}, {0.5f, 1});
  rect->SetPivot({0.5f, 1});
  rect->SetSizeDelta({w, h});
  rect->SetAnchoredPosition({0, -down});
  return rect;
}

struct Scene {
  engine::RecycledList* list = nullptr;
  engine::RectTransform* content = nullptr;
  std::vector<std::string> names;
  float speed = 40;
};
Scene scene;

void Scroll() {
  const float most = scene.content->rect().height - 1920;
  engine::Vec2 at = scene.content->anchoredPosition();
  at.y += scene.speed;
  if (at.y > most || at.y < 0) {
    scene.speed = -scene.speed;
    at.y = engine::Clamp(at.y, 0.0f, most);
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
    std::fprintf(stderr, "usage: bench_recycled_list [benchmark flags] [frames > 0]\n");
    return 2;
  }
  engine::Engine::Initialize();
  engine::HeadlessDriver driver;
  auto target = engine::OffscreenRenderer::Create(1080, 1920);
  if (target == nullptr) return 1;
  engine::Renderer::SetTarget(target.get());
  offscreen = target.get();

  auto* canvas = Must(Must(engine::GameObject::Create("Canvas"))->AddComponent<engine::Canvas>());
  canvas->Refresh();
  auto* view = Must(Must(engine::GameObject::Create("SongList", canvas->transform()))->AddComponent<engine::RectTransform>());
  view->SetAnchors({0, 0}, {1, 1});
  view->SetSizeDelta({0, 0});
  Must(view->gameObject()->AddComponent<engine::Image>())->color = {0.1f, 0.05f, 0.2f, 1};
  auto* scroll = Must(view->gameObject()->AddComponent<engine::ScrollRect>());
  scroll->horizontal = false;
  scene.content = Box(view->transform(), "Content", 0, 0);
  scene.content->SetAnchors({0, 1}, {1, 1});
  scroll->content = scene.content;
  for (const auto& [name, height] : {std::pair{"song", 220.0f}, std::pair{"promo", 320.0f}}) {
    engine::RectTransform* cell = Box(scene.content->transform(), name, 1040, height);
    Must(cell->gameObject()->AddComponent<engine::Image>())->color = {0.3f, 0.2f, 0.5f, 1};
    Must(Box(cell->transform(), "cover", 180, 180, 20)->gameObject()->AddComponent<engine::Image>())->color = {1, 0.6f, 0.2f, 1};
    auto* label = Must(Box(cell->transform(), "name", 700, 80, 30)->gameObject()->AddComponent<engine::Text>());
    label->fontSize = 48;
    label->bestFit = true;
    label->minFontSize = 24;
  }
  scene.list = Must(view->gameObject()->AddComponent<engine::RecycledList>());
  scene.list->kinds = {{nullptr, "Content/song", {}, 1}, {nullptr, "Content/promo", {}, 1}};
  scene.list->spacing = {0, 24};
  scene.list->kindOf = [](int i) { return i % 6 == 3 ? 1 : 0; };
  for (int i = 0; i < 1000; ++i)
    scene.names.push_back((i % 7 == 0 ? "THE LONGEST SONG NAME NUMBER " : "SONG ") + std::to_string(i));
  scene.list->onFillCell = [](engine::GameObject& cell, int index) {
    if (engine::Transform* name = cell.transform()->Find("name"))
      if (auto* text = name->gameObject()->GetComponent<engine::Text>())
        text->SetText(scene.names[static_cast<std::size_t>(index)]);
  };
  scene.list->SetCount(1000);

  const int pass = static_cast<int>(scene.content->rect().height / 40) + 1;  // all the way down
  bench::RegisterRound("recycled_list/detach_target", detached, &Detach, 1, "ns_per_frame");
  bench::RegisterRound("recycled_list/cold_undrawn", cold, &Scroll, pass, "ns_per_frame");
  bench::RegisterRound("recycled_list/undrawn_scrolling", scrollingUndrawn, &Scroll, frames, "ns_per_frame");
  bench::RegisterRound("recycled_list/undrawn_still", stillUndrawn, &Stand, frames, "ns_per_frame");
  bench::RegisterRound("recycled_list/attach_target", attached, &Attach, 60, "ns_per_frame");
  bench::RegisterRound("recycled_list/scrolling", scrolling, &Scroll, frames, "ns_per_frame");
  bench::RegisterRound("recycled_list/still", still, &Stand, frames, "ns_per_frame");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto line = [](const char* label, const bench::Round& r) {
    std::printf("  %-26s %8.3f ms/frame, %ld allocations in %d frames\n", label, r.seconds * 1e3 / r.frames,
                r.allocations, r.frames);
  };
  std::printf("\nrecycled_list: 1000 rows, %d cells made, 1080x1920 software target\n", scene.list->cellsMade());
  line("cold, not drawn", cold);
  line("scrolling, drawn", scrolling);
  line("standing, drawn", still);
  line("scrolling, not drawn", scrollingUndrawn);
  line("standing, not drawn", stillUndrawn);
  std::printf("  the list's scrolling: %.3f ms/frame (not drawn, scrolling less standing)\n",
              (scrollingUndrawn.seconds / scrollingUndrawn.frames - stillUndrawn.seconds / stillUndrawn.frames) * 1e3);
  engine::Renderer::SetTarget(nullptr);
  engine::Engine::Shutdown();
  return 0;
}
