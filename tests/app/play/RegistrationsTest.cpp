// What the explicit registrations must hold: every component type the built-in prefabs name has a
// factory once the program's modules are registered, and `vantu --help` lists every subcommand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/platform/Resources.h"

namespace {
namespace fs = std::filesystem;

// The component types a prefab names, included prefabs' entries and children too.
void CollectTypes(const nlohmann::json& node, std::set<std::string>& types) {
  // A component without a string "type" is passed over, not reported; the checks come first
  // because at() throws on a missing key.
  if (node.is_object() && node.contains("components") && node.at("components").is_array())
    for (const auto& component : node.at("components"))
      if (component.is_object() && component.contains("type") && component.at("type").is_string())
        types.insert(component.at("type").get<std::string>());
  // Descends into every array and object whatever its key, so nested entries are found at any
  // depth; scalars end the recursion.
  if (node.is_structured())
    for (const auto& value : node) CollectTypes(value, types);
}

TEST(Registrations, EveryComponentTypeOfTheBuiltInPrefabsHasAFactory) {
  const fs::path prefabs = engine::Resources::Root() / "Prefabs";
  ASSERT_TRUE(fs::is_directory(prefabs)) << prefabs;
  std::set<std::string> named;
  for (const auto& entry : fs::recursive_directory_iterator(prefabs)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // With exceptions off, malformed JSON comes back as a discarded value, so the assertion below
    // can name the file.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << entry.path();
    CollectTypes(json, named);
  }
  // Without these known names, an empty or partial folder would leave the loop below little or
  // nothing to check, and the test would pass.
  ASSERT_TRUE(named.contains("NoteObj") && named.contains("PlayController") && named.contains("TutorialTip"))
      << "the play screen's prefabs are missing from " << prefabs;
  const auto registered = engine::ComponentRegistry::TypeNames();
  // binary_search needs TypeNames() in ascending order; in an unsorted list a registered type
  // could be reported as missing.
  for (const std::string& type : named)
    EXPECT_TRUE(std::binary_search(registered.begin(), registered.end(), type)) << type << " has no factory";
}

TEST(Registrations, TheHelpListsEverySubcommand) {
  const fs::path vantu = fs::path(VANTU_TEST_BINARY_DIR) / "app" / "vantu";
  if (!fs::exists(vantu)) GTEST_SKIP() << "vantu is not built: " << vantu;
  // pclose runs on every way out of the test, a failed assertion included; a null pipe is never
  // passed to it.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((vantu.string() + " --help").c_str(), "r"), &pclose);
  ASSERT_NE(pipe, nullptr);
  std::string help;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) help += buffer;
  // The match takes in the line start, the indent and the space after the name: for "play" it is
  // "\n  vantu play ", which neither a mention in running text nor a longer word such as
  // "playlist" satisfies.
  for (const char* command : {"chart", "play", "render"})
    EXPECT_NE(help.find(std::string("\n  vantu ") + command + " "), std::string::npos) << command << " in:\n" << help;
}

}  // namespace
