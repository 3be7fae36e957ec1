// Factories of the engine's own component types, by the names prefabs use.
#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"

namespace engine::detail {
namespace {

void ReadDrawable(Drawable& d, PrefabFields& f) {
  f.Read("sortingLayer", d.sortingLayer);
  f.Read("sortingOrder", d.sortingOrder);
  f.Read("layer", d.layer);
  f.Read("visible", d.visible);
}

Component* MakeSpriteRenderer(GameObject& object, PrefabFields& f) {
  auto* r = object.AddComponent<SpriteRenderer>();
  ReadDrawable(*r, f);
  f.ReadSprite("sprite", r->sprite);
  f.Read("color", r->color);
  f.Read("flipX", r->flipX);
  f.Read("flipY", r->flipY);
  f.ReadEnum("drawMode", r->drawMode,
             {{"Simple", SpriteDrawMode::Simple}, {"Stretched", SpriteDrawMode::Stretched},
              {"Sliced", SpriteDrawMode::Sliced}});
  f.Read("size", r->size);
  return r;
}

Component* MakeTextRenderer(GameObject& object, PrefabFields& f) {
  auto* r = object.AddComponent<TextRenderer>();
  ReadDrawable(*r, f);
  std::string text;
  f.Read("text", text);
  r->SetText(text);
  f.Read("color", r->color);
  f.Read("size", r->size);
  f.ReadEnum("alignment", r->alignment,
             {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
  f.ReadEnum("anchor", r->anchor,
             {{"Top", TextAnchor::Top}, {"Middle", TextAnchor::Middle}, {"Bottom", TextAnchor::Bottom}});
  return r;
}

Component* MakeCamera(GameObject& object, PrefabFields& f) {
  auto* c = object.AddComponent<Camera>();
  f.Read("orthographic", c->orthographic);
  f.Read("orthographicSize", c->orthographicSize);
  f.Read("fieldOfView", c->fieldOfView);
  f.Read("nearClipPlane", c->nearClipPlane);
  f.Read("farClipPlane", c->farClipPlane);
  f.Read("depth", c->depth);
  f.Read("cullingMask", c->cullingMask);
  f.ReadEnum("clearFlags", c->clearFlags,
             {{"SolidColor", CameraClear::SolidColor}, {"DepthOnly", CameraClear::DepthOnly},
              {"Nothing", CameraClear::Nothing}});
  f.Read("backgroundColor", c->backgroundColor);
  if (const auto& rect = f.Raw("rect"); !rect.is_null()) {
    const bool numbers = rect.is_array() && rect.size() == 4 &&
                         std::all_of(rect.begin(), rect.end(), [](const auto& n) { return n.is_number(); });
    if (numbers) {
      c->rect = {rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(), rect[3].get<float>()};
    } else {
      f.Fail("the field \"rect\" is not [x, y, w, h]");
    }
  }
  return c;
}

Component* MakeAudioSource(GameObject& object, PrefabFields& f) {
  auto* s = object.AddComponent<AudioSource>();
  std::shared_ptr<const AudioClip> clip;
  f.ReadClip("clip", clip);
  if (clip) s->SetClip(std::move(clip));
  bool loop = false;
  float volume = 1;
  f.Read("loop", loop);
  f.Read("volume", volume);
  s->SetLoop(loop);
  s->SetVolume(volume);
  return s;
}

Component* MakeBoxCollider2D(GameObject& object, PrefabFields& f) {
  auto* b = object.AddComponent<BoxCollider2D>();
  f.Read("size", b->size);
  f.Read("offset", b->offset);
  f.Read("isTrigger", b->isTrigger);
  return b;
}

Component* MakeRigidbody2D(GameObject& object, PrefabFields& f) {
  auto* b = object.AddComponent<Rigidbody2D>();
  f.Read("isKinematic", b->isKinematic);
  return b;
}

}  // namespace

void RegisterEngineComponents() {
  ComponentRegistry::Register("SpriteRenderer", &MakeSpriteRenderer);
  ComponentRegistry::Register("TextRenderer", &MakeTextRenderer);
  ComponentRegistry::Register("Camera", &MakeCamera);
  ComponentRegistry::Register("AudioSource", &MakeAudioSource);
  ComponentRegistry::Register("BoxCollider2D", &MakeBoxCollider2D);
  ComponentRegistry::Register("Rigidbody2D", &MakeRigidbody2D);
}

}  // namespace engine::detail
