/*
 * Keeps one process-wide table from material name to picture, filled by Bind and read by Picture,
 * which gives null for an unbound name.
 */
#include "engine/render/Materials.h"

#include <map>
#include <string>

#include "engine/render/Sprite.h"

namespace engine {
namespace {
// std::less<> lets a string_view be looked up without building a string.
std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& Bindings() {
  static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> bindings;
  return bindings;
}
}  // namespace

void Materials::Bind(std::string_view material, std::shared_ptr<Sprite> picture) {
  auto& bindings = Bindings();
  if (auto it = bindings.find(material); it != bindings.end()) {
    it->second = std::move(picture);
  } else {
    bindings.emplace(std::string(material), std::move(picture));
  }
}

// Removes the binding only while it still holds `picture`, so a late Unbind cannot drop a newer
// one.
void Materials::Unbind(std::string_view material, const Sprite* picture) {
  auto& bindings = Bindings();
  if (auto it = bindings.find(material); it != bindings.end() && it->second.get() == picture) bindings.erase(it);
}

const Sprite* Materials::Picture(std::string_view material) {
  const auto& bindings = Bindings();
  auto it = bindings.find(material);
  return it != bindings.end() ? it->second.get() : nullptr;
}

void Materials::ResetClassState() { Bindings().clear(); }

}  // namespace engine
