/*
 * Keeps one map from type name to factory: registration adds to it, and a lookup first makes sure
 * the engine's own types are in it.
 */
#include "engine/assets/ComponentRegistry.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A local static is built at first use, so even a registration made during static initialisation
// finds the map ready.
std::map<std::string, ComponentFactory, std::less<>>& Factories() {
  static std::map<std::string, ComponentFactory, std::less<>> factories;
  return factories;
}

// Register does not call this. A game type registered before the first lookup under an engine name
// such as "Image" therefore keeps that name, and the engine's factory is refused as the second.
void EnsureEngineTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  detail::RegisterEngineComponents();
}

}  // namespace

bool ComponentRegistry::Register(std::string_view type, ComponentFactory factory) {
  if (factory == nullptr || type.empty()) {
    Log::Error("ComponentRegistry: a factory needs a type name and a function");
    return true;
  }
  if (!Factories().emplace(std::string(type), factory).second)
    Log::Error("ComponentRegistry: the component type " + std::string(type) + " is registered twice");
  return true;
}

ComponentFactory ComponentRegistry::Find(std::string_view type) {
  EnsureEngineTypes();
  const auto it = Factories().find(type);
  return it == Factories().end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
  EnsureEngineTypes();
  std::vector<std::string> names;
  for (const auto& [name, factory] : Factories()) names.push_back(name);
  return names;
}

}  // namespace engine
