#pragma once
// Component types by name, so a prefab names types and never code. Each type registers a factory
// that adds the component to an object and reads its fields from the prefab's JSON. The engine's
// own types (SpriteRenderer, TextRenderer, Camera, AudioSource, BoxCollider2D, Rigidbody2D,
// RectTransform, Canvas, Image, Text, CanvasGroup, Button, Animator) are registered before the
// first lookup; game components are listed in their module's registration function
// (game/play/PlayModule.cpp: {"NoteTrigger", &NoteTrigger::FromPrefab}), the factory beside the
// class in its own .cpp file.
//
// Registrations are made once per program and are not undone by the reset of class-wide state.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Component;
class GameObject;
class PrefabFields;

/// Adds a component of its type to `object` and reads `fields` into it; null on failure (after
/// fields.Fail says why).
using ComponentFactory = Component* (*)(GameObject& object, PrefabFields& fields);

class ComponentRegistry {
 public:
  /// Registers the factory of a type name; returns true. A name registered already keeps its first
  /// factory (error line).
  static bool Register(std::string_view type, ComponentFactory factory);
  /// The factory of a type name, or null when none is registered.
  static ComponentFactory Find(std::string_view type);
  /// Every registered type name, sorted.
  static std::vector<std::string> TypeNames();
};

/// The factory of a component type that reads no fields: it adds the component and returns it.
template <class T>
Component* PlainFactory(GameObject& object, PrefabFields& /*fields*/) {
  return object.AddComponent<T>();
}

namespace detail {
/// Registers the engine's own component types (ComponentRegistryEngine.cpp).
void RegisterEngineComponents();
}  // namespace detail

}  // namespace engine
