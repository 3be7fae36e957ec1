/*
 * Gathers what cameras and screen quads want drawn, sorts it and sends it to SDL in as few calls
 * as the order allows. DrawFrame runs the screen sources, then draws the cameras by depth, then
 * the screen quads on top. During a camera's turn each drawable calls DrawContext, which appends
 * items and vertices to one shared state; DrawItems then sorts and draws them. On a software
 * renderer, quads that are plain upright rectangles become blits, and the rest go out as triangle
 * batches.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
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
  // Farther items have the larger depth and are drawn first.
  float depth = 0;
  // Settles ties, so equal items keep a stable order from frame to frame.
  std::uint64_t serial = 0;
  SDL_Texture* texture = nullptr;
  Texture* owner = nullptr;  // the picture behind `texture`
  // An index into State::vertices, not a pointer, because that vector moves as it grows.
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;  // four per quad
  SDL_Rect clip{};
};

struct Source {
  int id = 0;
  Callback<void()> call;
};

// Everything the renderer remembers, within a frame and between frames. Drawables and cameras are
// held as bare pointers, so they must unregister before they are destroyed.
struct State {
  RenderTarget* target = nullptr;
  std::vector<Drawable*> drawables;
  std::vector<Camera*> cameras;
  // Shared by drawables and cameras.
  std::uint64_t nextSerial = 1;

  // Reused from frame to frame.
  std::vector<Camera*> cameraOrder;
  // Vertices of the whole frame, all cameras together; cleared once per frame.
  std::vector<SDL_Vertex> vertices;
  std::vector<Item> items;
  // Quads waiting for one SDL_RenderGeometry call, all with the same texture and clip.
  std::vector<SDL_Vertex> batch;
  std::vector<int> indices;
  std::vector<ScreenQuad> screenQuads;
  std::vector<Source> sources;
  int nextSourceId = 1;

  // The frame being drawn. Software renderers blit upright rectangles instead of rasterizing them.
  SDL_Renderer* sdl = nullptr;
  bool blitRectangles = false;
  // False when the clip SDL holds is not known to be `appliedClip`, which forces the next
  // ApplyClip through.
  bool clipSet = false;
  SDL_Rect appliedClip{};
  // Moves a camera's pixels to output pixels; set with `clip` before the drawables run.
  Vec2 offset;
  SDL_Rect clip{};
  FrameStats stats;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

// Drawables and cameras stay listed, since they leave through Unregister. The source id counter
// also runs on, so an old id cannot remove a newer source.
void Renderer::ResetClassState() {
  State& s = S();
  s.target = nullptr;
  s.screenQuads.clear();
  s.sources.clear();
  s.stats = {};
}

void Renderer::InstallFrameSystem() { Engine::AddSystem(FramePhase::Render, [] { Renderer::DrawFrame(); }); }

namespace {

// Clamps before rounding, so 1.2 gives 255 and 0.5 gives 128.
SDL_Color ToBytes(Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

bool SameClip(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

/// Sets the renderer's clip unless it is already `clip`.
void ApplyClip(const SDL_Rect& clip) {
  State& s = S();
  if (s.clipSet && SameClip(s.appliedClip, clip)) return;
  SDL_RenderSetClipRect(s.sdl, &clip);
  s.appliedClip = clip;
  s.clipSet = true;
}

// Draws the waiting batch and empties it. It has to run before the texture or clip changes; with
// nothing waiting it does nothing and counts no batch.
void Flush(SDL_Texture* texture, const SDL_Rect& clip) {
  State& s = S();
  if (s.batch.empty()) return;
  ApplyClip(clip);
  SDL_RenderGeometry(s.sdl, texture, s.batch.data(), static_cast<int>(s.batch.size()), s.indices.data(),
                     static_cast<int>(s.indices.size()));
  ++s.stats.batches;
  s.stats.vertices += static_cast<int>(s.batch.size());
  s.batch.clear();
  s.indices.clear();
}

/// An upright rectangle quad as SDL_RenderCopyEx takes it: the texture's pixels, where they land,
/// and the quarter turn (clockwise, about the destination's top-left) and mirroring on the way.
struct Blit {
  SDL_Rect source{};
  SDL_FRect destination{};
  bool quarterTurn = false;
  int flip = SDL_FLIP_NONE;
};

bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

/// A texture coordinate in texels when it falls on a texel edge.
bool OnTexelEdge(float uv, int size, int& texel) {
  // With 64 texels, 0.25 gives exactly 16 and passes; 0.26 gives 16.64, which is too far from 17.
  const float t = uv * static_cast<float>(size);
  texel = static_cast<int>(std::lround(t));
  return Near(t, static_cast<float>(texel), 1e-3f);
}

/// Whether the quad (top-left, top-right, bottom-right, bottom-left in its own frame) is an
/// upright rectangle of one colour showing a texel-aligned rectangle of its texture, turned by a
/// multiple of 90° and perhaps mirrored; fills `out` when it is. `textureW` is 0 for flat colour.
bool AsBlit(const SDL_Vertex* v, int textureW, int textureH, Blit& out) {
  constexpr float kPixel = 1e-3f;
  const SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
  const float e1x = p1.x - p0.x, e1y = p1.y - p0.y;  // along u
  const float e2x = p3.x - p0.x, e2y = p3.y - p0.y;  // along v
  // In a parallelogram the third corner is the second plus the left edge.
  if (!Near(p2.x, p1.x + e2x, kPixel) || !Near(p2.y, p1.y + e2y, kPixel)) return false;  // perspective
  // Either the top edge is level and the left edge upright, or the other way round after a quarter
  // turn.
  const bool uAcross = Near(e1y, 0, kPixel) && Near(e2x, 0, kPixel);
  const bool uDown = Near(e1x, 0, kPixel) && Near(e2y, 0, kPixel);
  if (uAcross == uDown) return false;  // slanted, or a point
  for (int k = 1; k < 4; ++k) {
    const SDL_Color a = v[0].color, b = v[k].color;
    if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
  }

  out.quarterTurn = uDown;
  out.flip = SDL_FLIP_NONE;
  if (textureW > 0) {
    int u0 = 0, u1 = 0, u2 = 0, u3 = 0, w0 = 0, w1 = 0, w2 = 0, w3 = 0;
    if (!OnTexelEdge(v[0].tex_coord.x, textureW, u0) || !OnTexelEdge(v[1].tex_coord.x, textureW, u1) ||
        !OnTexelEdge(v[2].tex_coord.x, textureW, u2) || !OnTexelEdge(v[3].tex_coord.x, textureW, u3) ||
        !OnTexelEdge(v[0].tex_coord.y, textureH, w0) || !OnTexelEdge(v[1].tex_coord.y, textureH, w1) ||
        !OnTexelEdge(v[2].tex_coord.y, textureH, w2) || !OnTexelEdge(v[3].tex_coord.y, textureH, w3)) {
      return false;
    }
    // u changes along the first edge only, v along the second only.
    if (w1 != w0 || u3 != u0 || u2 != u1 || w2 != w3 || u1 == u0 || w3 == w0) return false;
    // Always a positive size; the direction the coordinates run in goes into `flip` instead.
    out.source = {std::min(u0, u1), std::min(w0, w3), std::abs(u1 - u0), std::abs(w3 - w0)};
    // Screen directions in which u and v grow; before the quarter turn u runs right and v down.
    const float uStep = (uAcross ? e1x : e1y) * static_cast<float>(u1 - u0);
    // A negative step means the texture runs against the screen: u falling from 16 to 0 over an
    // edge going 16 right gives -256, hence a horizontal flip.
    const float vStep = (uAcross ? e2y : e2x) * static_cast<float>(w3 - w0);
    if (uStep < 0) out.flip |= SDL_FLIP_HORIZONTAL;
    if (uAcross ? vStep < 0 : vStep > 0) out.flip |= SDL_FLIP_VERTICAL;  // a quarter turn takes down to left
  }
  // Whole pixels as SDL's own rectangle fill takes them: the corner and the size each truncated.
  const float left = std::min(p0.x, p2.x), top = std::min(p0.y, p2.y);
  // A box from 10.6 to 20.9 starts at 10 and is 10 wide.
  const int x = static_cast<int>(left), y = static_cast<int>(top);
  const int w = static_cast<int>(std::max(p0.x, p2.x) - left), h = static_cast<int>(std::max(p0.y, p2.y) - top);
  // The turn swings the box about its top-left, so it starts at the right edge with its sides
  // swapped. A 4 x 8 box at (10, 20) is given as 8 x 4 at (14, 20), and turning it covers 10 to 14
  // across and 20 to 28 down.
  out.destination = out.quarterTurn ? SDL_FRect{static_cast<float>(x + w), static_cast<float>(y),
                                                static_cast<float>(h), static_cast<float>(w)}
                                    : SDL_FRect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                                static_cast<float>(h)};
  return true;
}

/// Draws one blit with the quad's colour as the texture's colour and alpha mod, then restores them.
void DrawBlit(Texture* owner, SDL_Texture* texture, const Blit& blit, SDL_Color color, const SDL_Rect& clip) {
  State& s = S();
  ApplyClip(clip);
  if (texture == nullptr) {
    SDL_SetRenderDrawBlendMode(s.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(s.sdl, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(s.sdl, &blit.destination);
  } else {
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    const bool untinted = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    const int w = static_cast<int>(blit.destination.w), h = static_cast<int>(blit.destination.h);
    SDL_Texture* scaled = nullptr;
    // The software renderer blends an untinted picture fast only when it need not scale it too.
    if (untinted && !blit.quarterTurn && blit.flip == SDL_FLIP_NONE && (w != blit.source.w || h != blit.source.h)) {
      // When this gives null, the plain copy below lets SDL do the scaling.
      scaled = owner->UploadScaled(s.sdl, blit.source, w, h);
    }
    if (scaled != nullptr) {
      SDL_RenderCopyF(s.sdl, scaled, nullptr, &blit.destination);
    } else if (!blit.quarterTurn && blit.flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(s.sdl, texture, &blit.source, &blit.destination);
    } else {
      const SDL_FPoint pivot{0, 0};
      SDL_RenderCopyExF(s.sdl, texture, &blit.source, &blit.destination, blit.quarterTurn ? 90.0 : 0.0, &pivot,
                        static_cast<SDL_RendererFlip>(blit.flip));
    }
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  ++s.stats.blits;
}

/// Sorts the items gathered since `first` and draws them in batches of one texture and clip.
void DrawItems(std::size_t first, bool screenOrder) {
  // Items before `first` are left alone. Screen quads sort by order and serial only; camera items
  // by layer, order, depth and then serial.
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
      // Far to near, so nearer pictures paint over farther ones.
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.serial < b.serial;
    });
  }
  SDL_Texture* texture = nullptr;
  SDL_Rect clip{};
  for (auto it = begin; it != s.items.end(); ++it) {
    // An item stays empty when its quads were all dropped, being transparent or not projectable.
    if (it->vertexCount == 0) continue;
    // Tested against the previous item's texture and clip, which the waiting batch still needs.
    if (!s.batch.empty() && (it->texture != texture || !SameClip(it->clip, clip))) Flush(texture, clip);
    texture = it->texture;
    clip = it->clip;
    int textureW = 0, textureH = 0;
    // The size stays 0 without a texture, which AsBlit reads as flat colour.
    if (s.blitRectangles && texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &textureW, &textureH);
    for (std::uint32_t q = 0; q < it->vertexCount; q += 4) {
      const SDL_Vertex* quad = &s.vertices[it->firstVertex + q];
      Blit blit;
      if (s.blitRectangles && AsBlit(quad, textureW, textureH, blit)) {
        Flush(texture, clip);  // what came before stays below
        DrawBlit(it->owner, texture, blit, quad[0].color, clip);
        continue;
      }
      const int base = static_cast<int>(s.batch.size());
      for (std::uint32_t k = 0; k < 4; ++k) s.batch.push_back(quad[k]);
      // Two triangles share the diagonal from corner 0 to corner 2; with base 4 the indices are 4,
      // 5, 6 and 4, 6, 7.
      for (int index : {0, 1, 2, 0, 2, 3}) s.indices.push_back(base + index);
    }
    ++s.stats.items;
  }
  Flush(texture, clip);
  // Drops the drawn items so the next camera does not draw them again. Their vertices stay until
  // the next frame.
  s.items.resize(first);
}

// Without overlap the result has no size, which the callers test for before drawing.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{};
  if (SDL_IntersectRect(&a, &b, &out) == SDL_FALSE) return {a.x, a.y, 0, 0};
  return out;
}

// Draws one camera: background, then the items of the drawables it sees. A camera with no pixels
// inside the game's screen is skipped.
void DrawCamera(const Camera& camera, const PixelBox& content) {
  State& s = S();
  float x = 0, y = 0, w = 0, h = 0;
  camera.PixelRect(x, y, w, h);
  const SDL_Rect viewport{content.x + static_cast<int>(std::lround(x)), content.y + static_cast<int>(std::lround(y)),
                          static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
  // Cut to the game's screen so that a viewport reaching outside it cannot paint over the bars.
  const SDL_Rect clip = Intersect(viewport, {content.x, content.y, content.w, content.h});
  if (clip.w <= 0 || clip.h <= 0) return;
  if (camera.clearFlags == CameraClear::SolidColor) {
    const SDL_Color bg = ToBytes(camera.backgroundColor);
    ApplyClip(clip);
    // No blending, so the background replaces what lies below, whatever its alpha.
    SDL_SetRenderDrawBlendMode(s.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.sdl, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(s.sdl, &clip);
  }
  const CameraView view = CameraView::For(camera, x, y, w, h);
  s.offset = {static_cast<float>(content.x), static_cast<float>(content.y)};
  s.clip = clip;
  DrawContext context(view);
  const std::size_t first = s.items.size();
  // Going by index stays valid even if the list grows during a Draw call.
  for (std::size_t i = 0; i < s.drawables.size(); ++i) {
    const Drawable* drawable = s.drawables[i];
    // The culling mask holds one bit per layer; a drawable whose bit is clear is not seen by this
    // camera.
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
  // Numbers the quads as submitted, so among equal orders the later one lands on top.
  std::uint64_t serial = 0;
  for (const ScreenQuad& quad : s.screenQuads) {
    Item item;
    item.order = quad.order;
    item.serial = serial++;
    item.texture = quad.texture != nullptr ? quad.texture->Upload(s.sdl) : nullptr;
    item.owner = quad.texture;
    // A quad without a texture is flat colour, but one whose texture failed to upload is left out.
    if (quad.texture != nullptr && item.texture == nullptr) continue;
    // The quad's clip is relative to the game's screen, so it is shifted to output pixels and then
    // cut to that screen.
    item.clip = quad.clipped ? Intersect({content.x + quad.clip.x, content.y + quad.clip.y, quad.clip.w, quad.clip.h},
                                         screen)
                             : screen;
    if (item.clip.w <= 0 || item.clip.h <= 0) continue;
    item.firstVertex = static_cast<std::uint32_t>(s.vertices.size());
    item.vertexCount = 4;
    const SDL_Color color = ToBytes(quad.color);
    // Same order as the corners: top-left, top-right, bottom-right, bottom-left.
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

// Takes no ownership. Setting null leaves the screen size as it was.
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
    // Without a target the quads are dropped, or they would pile up until one is set.
    s.screenQuads.clear();
    return;
  }
  s.stats = {};
  s.sdl = s.target->sdl();
  SDL_RendererInfo info{};
  // If the query fails, drawing falls back to triangle batches.
  s.blitRectangles = SDL_GetRendererInfo(s.sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  s.target->BeginFrame();
  s.clipSet = false;  // the target's frame start resets the clip
  const PixelBox content = s.target->content();
  // Sources run before anything is drawn, so quads they submit appear in this same frame. They
  // must not add or remove sources here, as the list is being walked.
  for (Source& source : s.sources) source.call();

  s.cameraOrder.clear();
  for (Camera* camera : s.cameras) {
    if (camera->isActiveAndEnabled()) s.cameraOrder.push_back(camera);
  }
  // The camera with the highest depth is drawn last, over the others; equal depths go by age of
  // registration.
  std::sort(s.cameraOrder.begin(), s.cameraOrder.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->serial() < b->serial();
  });
  s.vertices.clear();
  s.items.clear();
  for (const Camera* camera : s.cameraOrder) DrawCamera(*camera, content);
  DrawScreenQuads(content);
  s.screenQuads.clear();
  SDL_RenderSetClipRect(s.sdl, nullptr);
  s.clipSet = false;
  s.target->EndFrame();
  // The renderer is only held while a frame is drawn, so textures for items are uploaded within
  // it.
  s.sdl = nullptr;
}

// The quad is copied, but its texture is a bare pointer and must live until the frame is drawn.
void Renderer::SubmitScreenQuad(const ScreenQuad& quad) {
  if (S().target == nullptr) return;
  S().screenQuads.push_back(quad);
}

// Turns each glyph into a screen quad at origin + position * scale: origin 100, glyph x 10 and
// scale 0.5 give 105. The quads point at the font's atlas without owning it, so the font must
// outlive the frame.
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
    // Atlas pixels to texture coordinates: x 64 in an atlas 256 wide is 0.25.
    quad.uvMin = {static_cast<float>(g.source.x) / tw, static_cast<float>(g.source.y) / th};
    quad.uvMax = {static_cast<float>(g.source.x + g.source.w) / tw, static_cast<float>(g.source.y + g.source.h) / th};
    quad.color = color;
    quad.order = order;
    if (clip != nullptr) {
      quad.clipped = true;
      // Copied, so the caller's box need not outlive the call.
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

// An unknown or already removed id changes nothing.
void Renderer::RemoveScreenSource(int id) {
  auto& sources = S().sources;
  sources.erase(std::remove_if(sources.begin(), sources.end(), [id](const Source& s) { return s.id == id; }),
                sources.end());
}

// The stored index lets Unregister find the entry without a search.
void Renderer::Register(Drawable* drawable) {
  State& s = S();
  drawable->serial_ = s.nextSerial++;
  drawable->registryIndex_ = static_cast<int>(s.drawables.size());
  s.drawables.push_back(drawable);
}

// Moves the last entry into the freed slot: taking B out of A, B, C, D leaves A, D, C. List order
// is thus not kept, and sorting relies on the serial instead.
void Renderer::Unregister(Drawable* drawable) {
  auto& list = S().drawables;
  const auto index = static_cast<std::size_t>(drawable->registryIndex_);
  if (drawable->registryIndex_ >= 0 && index < list.size() && list[index] == drawable) {
    list[index] = list.back();
    list[index]->registryIndex_ = drawable->registryIndex_;
    list.pop_back();
  }
  // Marks it as unlisted, so unregistering twice does no harm.
  drawable->registryIndex_ = -1;
}

void Renderer::Register(Camera* camera) {
  State& s = S();
  camera->serial_ = s.nextSerial++;
  camera->registryIndex_ = static_cast<int>(s.cameras.size());
  s.cameras.push_back(camera);
}

// Removes by swapping with the last entry, as for drawables; DrawFrame sorts the cameras itself.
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
  // Closed until all checks pass, so AddQuad after a failed BeginItem adds nothing.
  open_ = false;
  Vec2 screen;
  float depth = 0;
  // The anchor alone gives the depth for the whole item, however its quads are spread.
  if (!view_.Project(worldAnchor, screen, depth)) return false;
  Item item;
  item.sortingLayer = owner.sortingLayer;
  item.order = owner.sortingOrder;
  item.depth = depth;
  item.serial = owner.serial();
  if (texture != nullptr) {
    item.texture = texture->Upload(s.sdl);
    item.owner = texture;
    if (item.texture == nullptr) return false;
  }
  // The item's quads follow from here without a gap, so an item must be finished before the next
  // one begins.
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
  // Tested after rounding, so an alpha of 0.001 also counts as invisible.
  if (bytes.a == 0) return;
  // Corners come bottom-left first; the batch wants them in screen order from the top-left.
  static constexpr int kScreenOrder[4] = {3, 2, 1, 0};
  for (int k = 0; k < 4; ++k) {
    const int c = kScreenOrder[k];
    Vec2 screen;
    float depth = 0;
    // One corner that cannot be projected drops the whole quad. The vertices are stored only after
    // all four succeeded, so no partial quad is left behind.
    if (!view_.Project(corners[c], screen, depth)) return;
    // `c` picks the texture coordinate too, which keeps it with its corner after the reordering.
    out[k] = {{screen.x + s.offset.x, screen.y + s.offset.y}, bytes, {uv[c].x, uv[c].y}};
  }
  for (const SDL_Vertex& v : out) s.vertices.push_back(v);
  s.items.back().vertexCount += 4;
}

}  // namespace engine
