// Factories of the engine's own component types, by the names prefabs use.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"

namespace engine::detail {
namespace {

// Reads the fields that SpriteRenderer and TextRenderer have in common. A key added here becomes
// valid in prefabs for both types.
void ReadDrawable(Drawable& d, PrefabFields& f) {
  f.Read("sortingLayer", d.sortingLayer);
  f.Read("sortingOrder", d.sortingOrder);
  f.Read("layer", d.layer);
  f.Read("visible", d.visible);
}

// Most factories here share this shape: add the component, return null if that fails, then read
// each key straight into a field or through a local and a setter. Errors collect in f; no read is
// checked on its own, so the remaining fields are still read after a bad one.
Component* MakeSpriteRenderer(GameObject& object, PrefabFields& f) {
  auto* r = object.AddComponent<SpriteRenderer>();
  if (r == nullptr) return nullptr;
  ReadDrawable(*r, f);
  f.ReadSprite("sprite", r->sprite);
  f.Read("color", r->color);
  f.Read("flipX", r->flipX);
  f.Read("flipY", r->flipY);
  // The table holds the words a prefab may use. A new SpriteDrawMode value stays out of reach of
  // prefabs until it gets an entry here.
  f.ReadEnum("drawMode", r->drawMode,
             {{"Simple", SpriteDrawMode::Simple}, {"Stretched", SpriteDrawMode::Stretched},
              {"Sliced", SpriteDrawMode::Sliced}});
  f.Read("size", r->size);
  f.Read("material", r->material);
  return r;
}

// "clip" names an entry of the prefab's bundle or a built-in resource ("Video/defeat_1").
Component* MakeVideoPlayer(GameObject& object, PrefabFields& f) {
  auto* p = object.AddComponent<VideoPlayer>();
  if (p == nullptr) return nullptr;
  // The key "clip" is read twice: here as plain text, kept in clipName, and below by
  // ReadVideoClip, which turns the same key into a clip object.
  f.Read("clip", p->clipName);
  f.Read("isLooping", p->isLooping);
  f.Read("playOnAwake", p->playOnAwake);
  std::shared_ptr<const VideoClip> clip;
  f.ReadVideoClip("clip", clip);
  // SetClip runs last, when isLooping and playOnAwake have been read, and is skipped when there is
  // no clip object; the player then has just the name.
  if (clip != nullptr) p->SetClip(std::move(clip));
  return p;
}

Component* MakeTextRenderer(GameObject& object, PrefabFields& f) {
  auto* r = object.AddComponent<TextRenderer>();
  if (r == nullptr) return nullptr;
  ReadDrawable(*r, f);
  std::string text;
  f.Read("text", text);
  // The text passes through a local because it is set by SetText and not as a field. If no text
  // was read, the call passes an empty string.
  r->SetText(text);
  f.Read("color", r->color);
  f.Read("size", r->size);
  f.ReadEnum("alignment", r->alignment,
             {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
  // A TextAnchor is read from "anchor" here but from "verticalAlignment" in MakeText, so keys
  // cannot simply be copied between the two types.
  f.ReadEnum("anchor", r->anchor,
             {{"Top", TextAnchor::Top}, {"Middle", TextAnchor::Middle}, {"Bottom", TextAnchor::Bottom}});
  return r;
}

Component* MakeCamera(GameObject& object, PrefabFields& f) {
  auto* c = object.AddComponent<Camera>();
  if (c == nullptr) return nullptr;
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
  // Raw gives the JSON value itself. A null, written out or standing for a missing key, leaves the
  // camera with the rect it was made with.
  if (const auto& rect = f.Raw("rect"); !rect.is_null()) {
    // All three tests are needed: an object can have four members too, all_of is true for an empty
    // array, and get<float> below throws on a value that is not a number. Whole numbers count as
    // numbers, so [0, 0.5, 1, 0.5] passes and gives x 0, y 0.5, w 1, h 0.5, while [0, 0, 1] and
    // [0, 0, 1, "1"] fail.
    const bool numbers = rect.is_array() && rect.size() == 4 &&
                         std::all_of(rect.begin(), rect.end(), [](const auto& n) { return n.is_number(); });
    if (numbers) {
      c->rect = {rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(), rect[3].get<float>()};
    } else {
      // The error is recorded in f; the camera is still returned, with its rect unchanged.
      f.Fail("the field \"rect\" is not [x, y, w, h]");
    }
  }
  return c;
}

Component* MakeAudioSource(GameObject& object, PrefabFields& f) {
  auto* s = object.AddComponent<AudioSource>();
  if (s == nullptr) return nullptr;
  std::shared_ptr<const AudioClip> clip;
  f.ReadClip("clip", clip);
  if (clip) s->SetClip(std::move(clip));
  // These are the defaults for prefabs. Both setters below run whether or not the keys are
  // present, so these values replace whatever AudioSource starts with.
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
  if (b == nullptr) return nullptr;
  f.Read("size", b->size);
  f.Read("offset", b->offset);
  f.Read("isTrigger", b->isTrigger);
  return b;
}

Component* MakeRigidbody2D(GameObject& object, PrefabFields& f) {
  auto* b = object.AddComponent<Rigidbody2D>();
  if (b == nullptr) return nullptr;
  f.Read("isKinematic", b->isKinematic);
  return b;
}

// Unlike the other factories here, this one first looks for a RectTransform the object already has
// and configures that, adding one just when there is none.
Component* MakeRectTransform(GameObject& object, PrefabFields& f) {
  auto* r = object.GetComponent<RectTransform>();
  if (r == nullptr) r = object.AddComponent<RectTransform>();
  if (r == nullptr) return nullptr;
  // The locals start from the current values because the three setters below run in every case: a
  // local that Read leaves alone is written back as it was.
  Vec2 anchorMin = r->anchorMin(), anchorMax = r->anchorMax(), pivot = r->pivot(), size = r->sizeDelta();
  f.Read("anchorMin", anchorMin);
  f.Read("anchorMax", anchorMax);
  f.Read("pivot", pivot);
  f.Read("sizeDelta", size);
  r->SetAnchors(anchorMin, anchorMax);
  r->SetPivot(pivot);
  r->SetSizeDelta(size);
  // No current position is copied into the local, so the setter must run just when the key is
  // present; otherwise a fresh Vec2 would replace the existing position. It comes last, after
  // anchors, pivot and size are set.
  if (f.Has("anchoredPosition")) {
    Vec2 position;
    f.Read("anchoredPosition", position);
    r->SetAnchoredPosition(position);
  }
  return r;
}

Component* MakeCanvas(GameObject& object, PrefabFields& f) {
  auto* c = object.AddComponent<Canvas>();
  if (c == nullptr) return nullptr;
  f.ReadEnum("renderMode", c->renderMode,
             {{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
              {"ScreenSpaceCamera", CanvasRenderMode::ScreenSpaceCamera}});
  f.Read("planeDistance", c->planeDistance);
  f.Read("sortingOrder", c->sortingOrder);
  f.Read("referenceResolution", c->referenceResolution);
  f.Read("matchWidthOrHeight", c->matchWidthOrHeight);
  return c;
}

// Reads the Graphic fields that Image and Text have in common, before each reads its own.
void ReadGraphic(Graphic& g, PrefabFields& f) {
  f.Read("color", g.color);
  f.Read("raycastTarget", g.raycastTarget);
}

Component* MakeImage(GameObject& object, PrefabFields& f) {
  auto* i = object.AddComponent<Image>();
  if (i == nullptr) return nullptr;
  ReadGraphic(*i, f);
  f.ReadSprite("sprite", i->sprite);
  // The key is "imageType" although the field is called type. The fill fields below are read for
  // "Simple" as well, so they are already set if the type is changed to Filled later.
  f.ReadEnum("imageType", i->type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
  f.ReadEnum("fillMethod", i->fillMethod, {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}});
  f.Read("fillOrigin", i->fillOrigin);
  f.Read("fillAmount", i->fillAmount);
  f.Read("preserveAspect", i->preserveAspect);
  // A one-time request and not a stored setting: "nativeSize" is used here and then forgotten. It
  // must follow ReadSprite, so that the image has its sprite when SetNativeSize runs.
  bool nativeSize = false;
  f.Read("nativeSize", nativeSize);
  if (nativeSize) i->SetNativeSize();
  return i;
}

Component* MakeText(GameObject& object, PrefabFields& f) {
  auto* t = object.AddComponent<Text>();
  if (t == nullptr) return nullptr;
  ReadGraphic(*t, f);
  std::string text;
  f.Read("text", text);
  t->SetText(text);
  f.Read("fontSize", t->fontSize);
  f.Read("bold", t->bold);
  f.Read("wrap", t->wrap);
  f.Read("bestFit", t->bestFit);
  f.Read("minFontSize", t->minFontSize);
  // The words match those in MakeTextRenderer, but the tables are separate: a new TextAlign value
  // has to be added to both.
  f.ReadEnum("alignment", t->alignment,
             {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
  f.ReadEnum("verticalAlignment", t->verticalAlignment,
             {{"Top", TextAnchor::Top}, {"Middle", TextAnchor::Middle}, {"Bottom", TextAnchor::Bottom}});
  return t;
}

Component* MakeCanvasGroup(GameObject& object, PrefabFields& f) {
  auto* g = object.AddComponent<CanvasGroup>();
  if (g == nullptr) return nullptr;
  f.Read("alpha", g->alpha);
  f.Read("interactable", g->interactable);
  f.Read("blocksRaycasts", g->blocksRaycasts);
  f.Read("ignoreParentGroups", g->ignoreParentGroups);
  return g;
}

Component* MakeButton(GameObject& object, PrefabFields& f) {
  auto* b = object.AddComponent<Button>();
  if (b == nullptr) return nullptr;
  // No click action is read, so a prefab cannot name one.
  f.Read("interactable", b->interactable);
  return b;
}

// Object fields ("content", "fillRect", ...) are paths from the component's object, looked up when
// it wakes (after the whole prefab is built).
Component* MakeScrollRect(GameObject& object, PrefabFields& f) {
  auto* s = object.AddComponent<ScrollRect>();
  if (s == nullptr) return nullptr;
  // Paths are stored as text and not resolved here, so a path that leads nowhere goes unnoticed in
  // this factory.
  f.Read("content", s->contentPath);
  f.Read("viewport", s->viewportPath);
  f.Read("horizontal", s->horizontal);
  f.Read("vertical", s->vertical);
  f.ReadEnum("movementType", s->movementType,
             {{"Unrestricted", ScrollMovement::Unrestricted}, {"Elastic", ScrollMovement::Elastic},
              {"Clamped", ScrollMovement::Clamped}});
  f.Read("elasticity", s->elasticity);
  f.Read("inertia", s->inertia);
  f.Read("decelerationRate", s->decelerationRate);
  f.Read("scrollSensitivity", s->scrollSensitivity);
  return s;
}

// "kinds": [{"template": path, "cellSize": [w, h], "columns": n}, ...]
Component* MakeRecycledList(GameObject& object, PrefabFields& f) {
  auto* l = object.AddComponent<RecycledList>();
  if (l == nullptr) return nullptr;
  f.Read("spacing", l->spacing);
  f.Read("paddingTop", l->paddingTop);
  f.Read("paddingBottom", l->paddingBottom);
  const nlohmann::json& kinds = f.Raw("kinds");
  // A list without "kinds" is accepted and returned with none added; any other value that is not
  // an array is an error.
  if (kinds.is_null()) return l;
  if (!kinds.is_array()) {
    f.Fail("the field \"kinds\" is not an array");
    return l;
  }
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const nlohmann::json& kind = kinds[i];
    // Each element gets its own reader with the same bundle and a label such as "kind 0", so its
    // errors and unread keys are tracked apart from those of the list.
    PrefabFields k(kind, f.bundle(), "kind " + std::to_string(i));
    RecycledListKind read;
    k.Read("template", read.templatePath);
    k.Read("cellSize", read.cellSize);
    k.Read("columns", read.columns);
    // "template" is the one required key; a missing path and an empty one count the same. An
    // element that is not an object is reported with the same message.
    if (!kind.is_object() || read.templatePath.empty()) k.Fail("needs a \"template\" path");
    // k is gone after this pass, so its error is copied to f, where the caller can see it. Reading
    // stops at the first bad kind: if the second of three has no template, the list keeps kind 0,
    // reports kind 1 and never reads kind 2.
    if (!k.ok()) {
      f.Fail(k.error());
      return l;
    }
    // This must follow all reads from k, since a key counts as unread until then. A misspelt
    // "colums" in the first kind gives a warning that kind 0 ignores it, and the kind is still
    // added.
    for (const std::string& unread : k.Unread())
      Log::Warning(f.where() + ": kind " + std::to_string(i) + " ignores the field \"" + unread + "\"");
    l->kinds.push_back(std::move(read));
  }
  return l;
}

Component* MakeSlider(GameObject& object, PrefabFields& f) {
  auto* s = object.AddComponent<Slider>();
  if (s == nullptr) return nullptr;
  f.Read("interactable", s->interactable);
  f.ReadEnum("direction", s->direction,
             {{"LeftToRight", SliderDirection::LeftToRight}, {"RightToLeft", SliderDirection::RightToLeft},
              {"BottomToTop", SliderDirection::BottomToTop}, {"TopToBottom", SliderDirection::TopToBottom}});
  f.Read("fillRect", s->fillPath);
  f.Read("handleRect", s->handlePath);
  // As in MakeRectTransform, the locals start from the slider's current values, because every
  // setter below runs even if its key is missing.
  float minValue = s->minValue(), maxValue = s->maxValue(), value = s->value();
  bool whole = s->wholeNumbers();
  f.Read("minValue", minValue);
  f.Read("maxValue", maxValue);
  f.Read("wholeNumbers", whole);
  f.Read("value", value);
  // The range and the whole-number rule are set before the value, so the value meets the prefab's
  // limits and not the initial ones. With minValue 10, maxValue 20 and value 15, the range is
  // already 10 to 20 when 15 is set. Keep SetValueWithoutNotify last.
  s->SetMinValue(minValue);
  s->SetMaxValue(maxValue);
  s->SetWholeNumbers(whole);
  s->SetValueWithoutNotify(value);
  return s;
}

Component* MakeToggle(GameObject& object, PrefabFields& f) {
  auto* t = object.AddComponent<Toggle>();
  if (t == nullptr) return nullptr;
  f.Read("interactable", t->interactable);
  f.Read("graphic", t->graphicPath);
  // Only the wish to join a group is stored; no ToggleGroup is looked up here.
  f.Read("inGroup", t->joinParentGroup);
  bool on = t->isOn();
  f.Read("isOn", on);
  // The state is set after the graphic path and group flag are stored, and by the setter without
  // notification, since loading a prefab is not a change made by the user.
  t->SetIsOnWithoutNotify(on);
  return t;
}

Component* MakeToggleGroup(GameObject& object, PrefabFields& f) {
  auto* g = object.AddComponent<ToggleGroup>();
  if (g == nullptr) return nullptr;
  f.Read("allowSwitchOff", g->allowSwitchOff);
  return g;
}

}  // namespace

// The strings are part of the prefab format: renaming one breaks the prefabs that use it, even if
// the C++ class keeps its name. A new factory above has no effect until it is listed here.
void RegisterEngineComponents() {
  ComponentRegistry::Register("Animator", &Animator::FromPrefab);
  ComponentRegistry::Register("RectTransform", &MakeRectTransform);
  ComponentRegistry::Register("Canvas", &MakeCanvas);
  ComponentRegistry::Register("Image", &MakeImage);
  ComponentRegistry::Register("Text", &MakeText);
  ComponentRegistry::Register("CanvasGroup", &MakeCanvasGroup);
  ComponentRegistry::Register("Button", &MakeButton);
  ComponentRegistry::Register("ScrollRect", &MakeScrollRect);
  ComponentRegistry::Register("RecycledList", &MakeRecycledList);
  // RectMask and GifPlayer take no settings from a prefab: PlainFactory adds the component and
  // reads none of its fields.
  ComponentRegistry::Register("RectMask", &PlainFactory<RectMask>);
  ComponentRegistry::Register("GifPlayer", &PlainFactory<GifPlayer>);
  ComponentRegistry::Register("Slider", &MakeSlider);
  ComponentRegistry::Register("Toggle", &MakeToggle);
  ComponentRegistry::Register("ToggleGroup", &MakeToggleGroup);
  ComponentRegistry::Register("SpriteRenderer", &MakeSpriteRenderer);
  ComponentRegistry::Register("VideoPlayer", &MakeVideoPlayer);
  ComponentRegistry::Register("TextRenderer", &MakeTextRenderer);
  ComponentRegistry::Register("Camera", &MakeCamera);
  ComponentRegistry::Register("AudioSource", &MakeAudioSource);
  ComponentRegistry::Register("BoxCollider2D", &MakeBoxCollider2D);
  ComponentRegistry::Register("Rigidbody2D", &MakeRigidbody2D);
}

}  // namespace engine::detail

namespace engine {

// This stands outside engine::detail because a member function defined apart from its class must
// be in a namespace that encloses the class. RegisterEngineComponents lists it like the other
// factories.
Component* Animator::FromPrefab(GameObject& object, PrefabFields& f) {
  auto* a = object.AddComponent<Animator>();
  if (a == nullptr) return nullptr;
  std::shared_ptr<const AnimatorController> controller;
  f.ReadController("controller", controller);
  // The controller is handed over even when it is null, unlike the clips in MakeAudioSource and
  // MakeVideoPlayer, which are set just when one was read.
  a->SetController(std::move(controller));
  f.Read("speed", a->speed);
  return a;
}

}  // namespace engine
