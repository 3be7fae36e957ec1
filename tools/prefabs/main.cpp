// vantu_prefab_check --dir DIR --prefix PREFIX: fails (status 1, the reason on standard error) when
// a prefab of the folder nests deeper or makes more objects than the game builds.
#include <iostream>
#include <string>
#include <string_view>

#include "tools/common/ContentCheck.h"

int main(int argc, char** argv) {
  std::string dir, prefix;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--dir") dir = argv[i + 1];
    if (arg == "--prefix") prefix = argv[i + 1];
  }
  if (dir.empty() || prefix.empty()) {
    std::cerr << "usage: vantu_prefab_check --dir DIR --prefix PREFIX\n";
    return 1;
  }
  if (const std::string error = tools::CheckPrefabs(dir, prefix); !error.empty()) {
    std::cerr << "vantu_prefab_check: " << error << "\n";
    return 1;
  }
  return 0;
}
