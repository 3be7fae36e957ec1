// `vantu render PREFAB [--bundle FILE] [--size WxH] --out FILE.png`: draws one prefab headless into
// a PNG, so panels, stages and note templates can be looked at without playing. The prefab is a
// resource path, or an asset of the given bundle. Without a camera of its own it is seen by an
// orthographic camera of size 6.4 at the origin, as the stage camera sees the stage; UI without a
// canvas of its own goes on a canvas of 1080 x 1920.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/Command.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace app {
namespace {

constexpr std::string_view kUsage = "PREFAB [--bundle FILE] [--size WxH] --out FILE.png";
constexpr int kMaxSide = 8192;
constexpr int kOutputNotWritten = 4;  // as `vantu play`

struct RenderArguments {
  std::string prefab;
  std::string bundle;
  std::string out;
  int width = engine::Screen::kDefaultWidth;
  int height = engine::Screen::kDefaultHeight;
};

int WrongArguments(std::string_view why) {
  std::cerr << "vantu render: " << why << "\nusage: vantu render " << kUsage << "\n";
  return 1;
}

std::optional<int> Side(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > kMaxSide) return std::nullopt;
  return value;
}

/// Reads the arguments; the exit status on failure.
std::optional<int> Parse(std::span<const std::string_view> args, RenderArguments& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--bundle" || arg == "--out" || arg == "--size") {
      if (!hasValue) return WrongArguments(std::string(arg) + " needs a value");
      const std::string_view value = args[++i];
      if (arg == "--bundle") {
        out.bundle = value;
      } else if (arg == "--out") {
        out.out = value;
      } else {
        const std::size_t x = value.find('x');
        const auto w = x == std::string_view::npos ? std::nullopt : Side(value.substr(0, x));
        const auto h = x == std::string_view::npos ? std::nullopt : Side(value.substr(x + 1));
        if (!w || !h) return WrongArguments("--size takes WxH, each from 1 to 8192");
        out.width = *w;
        out.height = *h;
      }
    } else if (arg.starts_with("--")) {
      return WrongArguments("unknown option " + std::string(arg));
    } else if (out.prefab.empty()) {
      out.prefab = arg;
    } else {
      return WrongArguments("one prefab only");
    }
  }
  if (out.prefab.empty()) return WrongArguments("which prefab?");
  if (out.out.empty()) return WrongArguments("--out FILE.png is required");
  return std::nullopt;
}

int Render(const RenderArguments& args) {
  engine::Engine::Initialize();  // installs the modules' systems (rendering, physics, UI, ...)
  engine::HeadlessDriver driver;
  const auto target = engine::OffscreenRenderer::Create(args.width, args.height);
  if (!target) return 3;
  engine::Renderer::SetTarget(target.get());

  std::shared_ptr<engine::AssetBundle> bundle;
  std::shared_ptr<engine::Prefab> prefab;
  if (args.bundle.empty()) {
    prefab = engine::Prefab::Load(args.prefab);
  } else if ((bundle = engine::AssetBundle::LoadFromFile(args.bundle))) {
    prefab = bundle->LoadAsset<engine::Prefab>(args.prefab);
  }
  engine::GameObject* instance = prefab ? prefab->Instantiate() : nullptr;
  // UI without a canvas of its own is laid out on the game's canvas of 1080 x 1920.
  if (instance != nullptr && instance->GetComponentInChildren<engine::Graphic>(true) != nullptr &&
      instance->GetComponentInChildren<engine::Canvas>(true) == nullptr) {
    engine::Object::DestroyImmediate(instance);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    instance = prefab->Instantiate(canvas->transform());
  }
  if (instance == nullptr) {
    std::cerr << "vantu render: cannot read the prefab " << args.prefab << "\n";
    return 2;
  }
  if (instance->GetComponentInChildren<engine::Camera>(true) == nullptr) {
    engine::GameObject* object = engine::GameObject::Create("Main Camera");
    object->transform()->localPosition = {0, 0, -10};
    if (auto* camera = object->AddComponent<engine::Camera>()) camera->orthographicSize = 6.4f;
  }
  driver.Step();  // wakes, starts, updates and draws the tree once

  const bool saved = target->SavePng(args.out);
  engine::Engine::Shutdown();
  engine::Renderer::SetTarget(nullptr);
  if (bundle) bundle->Unload(true);
  if (!saved) {
    std::cerr << "vantu render: cannot write " << args.out << "\n";
    return kOutputNotWritten;
  }
  std::cout << args.out << " " << args.width << "x" << args.height << "\n";
  return 0;
}

int RenderCommand(std::span<const std::string_view> argv) {
  RenderArguments args;
  if (const auto status = Parse(argv, args)) return *status;
  return Render(args);
}

}  // namespace

constinit const Command kRenderCommand{"render", kUsage, &RenderCommand};

}  // namespace app
