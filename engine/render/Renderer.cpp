#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Drawable.h"
#include "engine/render/Font.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

/// One unit of sorting: a drawable's quads for one camera, or one screen quad.
struct Item {
  int sortingLayer = 0;
  int order = 0;
  float depth = 0;
  std::uint64_t serial = 0;
  SDL_Texture* texture = nullptr;
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;  // four per quad
  SDL_Rect clip{};
};

struct Source {
  int id = 0;
  Callback<void()> call;
};

struct State {
  RenderTarget* target = nullptr;
  std::vector<Drawable*> drawables;
  std::vector<Camera*> cameras;
  std::uint64_t nextSerial = 1;

  // Reused from frame to frame.
  std::vector<Camera*> cameraOrder;
  std::vector<SDL_Vertex> vertices;
  std::vector<Item> items;
  std::vector<SDL_Vertex> batch;
  std::vector<int> indices;
  std::vector<ScreenQuad> screenQuads;
  std::vector<Source> sources;
  int nextSourceId = 1;

  // The camera being drawn.
  SDL_Renderer* sdl = nullptr;
  Vec2 offset;
  SDL_Rect clip{};
  FrameStats stats;
};

State& S() {
  static State state;
  return state;
}

void ResetRenderer() {
  State& s = S();
  s.target = nullptr;
  s.screenQuads.clear();
  s.sources.clear();
  s.stats = {};
}
VANTU_REGISTER_RESET(ResetRenderer);

void InstallRenderSystem() { Engine::AddSystem(FramePhase::Render, [] { Renderer::DrawFrame(); }); }
[[maybe_unused]] const bool kRenderSystemInstalled = Engine::RegisterInstaller(&InstallRenderSystem);

SDL_Color ToBytes(Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

bool SameClip(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

void Flush(SDL_Texture* texture, const SDL_Rect& clip) {
  State& s = S();
  if (s.batch.empty()) return;
  SDL_RenderSetClipRect(s.sdl, &clip);
  SDL_RenderGeometry(s.sdl, texture, s.batch.data(), static_cast<int>(s.batch.size()), s.indices.data(),
                     static_cast<int>(s.indices.size()));
  ++s.stats.batches;
  s.stats.vertices += static_cast<int>(s.batch.size());
  s.batch.clear();
  s.indices.clear();
}

/// Sorts the items gathered since `first` and draws them in batches of one texture and clip.
void DrawItems(std::size_t first, bool screenOrder) {
  State& s = S();
  auto begin = s.items.begin() + static_cast<std::ptrdiff_t>(first);
  if (screenOrder) {
    std::sort(begin, s.items.end(), [](const Item& a, const Item& b) {
      return a.order != b.order ? a.order < b.order : a.serial < b.serial;
    });
  } else {
    std::sort(begin, s.items.end(), [](const Item& a, const Item& b) {
      if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.serial < b.serial;
    });
  }
  SDL_Texture* texture = nullptr;
  SDL_Rect clip{};
  for (auto it = begin; it != s.items.end(); ++it) {
    if (it->vertexCount == 0) continue;
    if (!s.batch.empty() && (it->texture != texture || !SameClip(it->clip, clip))) Flush(texture, clip);
    texture = it->texture;
    clip = it->clip;
    for (std::uint32_t q = 0; q < it->vertexCount; q += 4) {
      const int base = static_cast<int>(s.batch.size());
      for (std::uint32_t k = 0; k < 4; ++k) s.batch.push_back(s.vertices[it->firstVertex + q + k]);
      for (int index : {0, 1, 2, 0, 2, 3}) s.indices.push_back(base + index);
    }
    ++s.stats.items;
  }
  Flush(texture, clip);
  s.items.resize(first);
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{};
  if (SDL_IntersectRect(&a, &b, &out) == SDL_FALSE) return {a.x, a.y, 0, 0};
  return out;
}

void DrawCamera(const Camera& camera, const PixelBox& content) {
  State& s = S();
  float x = 0, y = 0, w = 0, h = 0;
  camera.PixelRect(x, y, w, h);
  const SDL_Rect viewport{content.x + static_cast<int>(std::lround(x)), content.y + static_cast<int>(std::lround(y)),
                          static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
  const SDL_Rect clip = Intersect(viewport, {content.x, content.y, content.w, content.h});
  if (clip.w <= 0 || clip.h <= 0) return;
  if (camera.clearFlags == CameraClear::SolidColor) {
    const SDL_Color bg = ToBytes(camera.backgroundColor);
    SDL_RenderSetClipRect(s.sdl, &clip);
    SDL_SetRenderDrawBlendMode(s.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.sdl, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(s.sdl, &clip);
  }
  const CameraView view = CameraView::For(camera, x, y, w, h);
  s.offset = {static_cast<float>(content.x), static_cast<float>(content.y)};
  s.clip = clip;
  DrawContext context(view);
  const std::size_t first = s.items.size();
  for (std::size_t i = 0; i < s.drawables.size(); ++i) {
    const Drawable* drawable = s.drawables[i];
    if (!drawable->visible || (camera.cullingMask & RenderLayer::Bit(drawable->layer)) == 0) continue;
    if (!drawable->isActiveAndEnabled()) continue;
    drawable->Draw(context);
  }
  DrawItems(first, false);
  ++s.stats.cameras;
}

void DrawScreenQuads(const PixelBox& content) {
  State& s = S();
  const SDL_Rect screen{content.x, content.y, content.w, content.h};
  const std::size_t first = s.items.size();
  std::uint64_t serial = 0;
  for (const ScreenQuad& quad : s.screenQuads) {
    Item item;
    item.order = quad.order;
    item.serial = serial++;
    item.texture = quad.texture != nullptr ? quad.texture->Upload(s.sdl) : nullptr;
    if (quad.texture != nullptr && item.texture == nullptr) continue;
    item.clip = quad.clipped ? Intersect({content.x + quad.clip.x, content.y + quad.clip.y, quad.clip.w, quad.clip.h},
                                         screen)
                             : screen;
    if (item.clip.w <= 0 || item.clip.h <= 0) continue;
    item.firstVertex = static_cast<std::uint32_t>(s.vertices.size());
    item.vertexCount = 4;
    const SDL_Color color = ToBytes(quad.color);
    const Vec2 uv[4] = {quad.uvMin, {quad.uvMax.x, quad.uvMin.y}, quad.uvMax, {quad.uvMin.x, quad.uvMax.y}};
    for (int k = 0; k < 4; ++k) {
      s.vertices.push_back({{quad.corners[k].x + static_cast<float>(content.x),
                             quad.corners[k].y + static_cast<float>(content.y)},
                            color,
                            {uv[k].x, uv[k].y}});
    }
    s.items.push_back(item);
  }
  DrawItems(first, true);
}

}  // namespace

void Renderer::SetTarget(RenderTarget* target) {
  S().target = target;
  if (target != nullptr) {
    const PixelBox box = target->content();
    Screen::SetSize(box.w, box.h);
  }
}

RenderTarget* Renderer::target() { return S().target; }

const FrameStats& Renderer::lastFrame() { return S().stats; }

void Renderer::DrawFrame() {
  State& s = S();
  if (s.target == nullptr || s.target->sdl() == nullptr) {
    s.screenQuads.clear();
    return;
  }
  s.stats = {};
  s.sdl = s.target->sdl();
  s.target->BeginFrame();
  const PixelBox content = s.target->content();
  for (Source& source : s.sources) source.call();

  s.cameraOrder.clear();
  for (Camera* camera : s.cameras) {
    if (camera->isActiveAndEnabled()) s.cameraOrder.push_back(camera);
  }
  std::sort(s.cameraOrder.begin(), s.cameraOrder.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->serial() < b->serial();
  });
  s.vertices.clear();
  s.items.clear();
  for (const Camera* camera : s.cameraOrder) DrawCamera(*camera, content);
  DrawScreenQuads(content);
  s.screenQuads.clear();
  SDL_RenderSetClipRect(s.sdl, nullptr);
  s.target->EndFrame();
  s.sdl = nullptr;
}

void Renderer::SubmitScreenQuad(const ScreenQuad& quad) {
  if (S().target == nullptr) return;
  S().screenQuads.push_back(quad);
}

void Renderer::SubmitScreenText(const Font& font, const TextLayout& layout, Vec2 origin, float scale, Color color,
                                int order, const PixelBox* clip) {
  if (S().target == nullptr) return;
  Texture* atlas = font.atlas().get();
  const float tw = static_cast<float>(atlas->width());
  const float th = static_cast<float>(atlas->height());
  for (const GlyphQuad& g : layout.glyphs) {
    ScreenQuad quad;
    quad.texture = atlas;
    const float x0 = origin.x + g.x0 * scale, x1 = origin.x + g.x1 * scale;
    const float y0 = origin.y + g.y0 * scale, y1 = origin.y + g.y1 * scale;
    quad.corners[0] = {x0, y0};
    quad.corners[1] = {x1, y0};
    quad.corners[2] = {x1, y1};
    quad.corners[3] = {x0, y1};
    quad.uvMin = {static_cast<float>(g.source.x) / tw, static_cast<float>(g.source.y) / th};
    quad.uvMax = {static_cast<float>(g.source.x + g.source.w) / tw, static_cast<float>(g.source.y + g.source.h) / th};
    quad.color = color;
    quad.order = order;
    if (clip != nullptr) {
      quad.clipped = true;
      quad.clip = *clip;
    }
    S().screenQuads.push_back(quad);
  }
}

int Renderer::AddScreenSource(Callback<void()> source) {
  State& s = S();
  const int id = s.nextSourceId++;
  s.sources.push_back({id, std::move(source)});
  return id;
}

void Renderer::RemoveScreenSource(int id) {
  auto& sources = S().sources;
  sources.erase(std::remove_if(sources.begin(), sources.end(), [id](const Source& s) { return s.id == id; }),
                sources.end());
}

void Renderer::Register(Drawable* drawable) {
  State& s = S();
  drawable->serial_ = s.nextSerial++;
  drawable->registryIndex_ = static_cast<int>(s.drawables.size());
  s.drawables.push_back(drawable);
}

void Renderer::Unregister(Drawable* drawable) {
  auto& list = S().drawables;
  const auto index = static_cast<std::size_t>(drawable->registryIndex_);
  if (drawable->registryIndex_ >= 0 && index < list.size() && list[index] == drawable) {
    list[index] = list.back();
    list[index]->registryIndex_ = drawable->registryIndex_;
    list.pop_back();
  }
  drawable->registryIndex_ = -1;
}

void Renderer::Register(Camera* camera) {
  State& s = S();
  camera->serial_ = s.nextSerial++;
  camera->registryIndex_ = static_cast<int>(s.cameras.size());
  s.cameras.push_back(camera);
}

void Renderer::Unregister(Camera* camera) {
  auto& list = S().cameras;
  const auto index = static_cast<std::size_t>(camera->registryIndex_);
  if (camera->registryIndex_ >= 0 && index < list.size() && list[index] == camera) {
    list[index] = list.back();
    list[index]->registryIndex_ = camera->registryIndex_;
    list.pop_back();
  }
  camera->registryIndex_ = -1;
}

bool DrawContext::BeginItem(const Drawable& owner, Texture* texture, Vec3 worldAnchor) {
  State& s = S();
  open_ = false;
  Vec2 screen;
  float depth = 0;
  if (!view_.Project(worldAnchor, screen, depth)) return false;
  Item item;
  item.sortingLayer = owner.sortingLayer;
  item.order = owner.sortingOrder;
  item.depth = depth;
  item.serial = owner.serial();
  if (texture != nullptr) {
    item.texture = texture->Upload(s.sdl);
    if (item.texture == nullptr) return false;
  }
  item.firstVertex = static_cast<std::uint32_t>(s.vertices.size());
  item.clip = s.clip;
  s.items.push_back(item);
  open_ = true;
  return true;
}

void DrawContext::AddQuad(const Vec3 (&corners)[4], const Vec2 (&uv)[4], Color color) {
  if (!open_) return;
  State& s = S();
  SDL_Vertex out[4];
  const SDL_Color bytes = ToBytes(color);
  if (bytes.a == 0) return;
  // Corners come bottom-left first; the batch wants them in screen order from the top-left.
  static constexpr int kScreenOrder[4] = {3, 2, 1, 0};
  for (int k = 0; k < 4; ++k) {
    const int c = kScreenOrder[k];
    Vec2 screen;
    float depth = 0;
    if (!view_.Project(corners[c], screen, depth)) return;
    out[k] = {{screen.x + s.offset.x, screen.y + s.offset.y}, bytes, {uv[c].x, uv[c].y}};
  }
  for (const SDL_Vertex& v : out) s.vertices.push_back(v);
  s.items.back().vertexCount += 4;
}

}  // namespace engine
