// vantu_pack --list FILE --from DIR [--from DIR]... --out CONTENT_TREE: packs the bundles of a list
// (tools/bundles/BundleList.h) into the content-server tree, reading their files from the folders.
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/bundles/BundleList.h"

int main(int argc, char** argv) {
  std::filesystem::path list, out;
  std::vector<std::filesystem::path> from;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc || (arg != "--list" && arg != "--from" && arg != "--out")) {
      std::cerr << "usage: vantu_pack --list FILE --from DIR [--from DIR]... --out CONTENT_TREE\n";
      return 1;
    }
    const char* value = argv[++i];
    if (arg == "--list") list = value;
    if (arg == "--from") from.emplace_back(value);
    if (arg == "--out") out = value;
  }
  if (list.empty() || from.empty() || out.empty()) {
    std::cerr << "usage: vantu_pack --list FILE --from DIR [--from DIR]... --out CONTENT_TREE\n";
    return 1;
  }
  if (const auto packed = tools::PackBundleList(list, from, out); !packed) {
    std::cerr << "vantu_pack: " << packed.error().Message() << "\n";
    return 2;
  }
  return 0;
}
