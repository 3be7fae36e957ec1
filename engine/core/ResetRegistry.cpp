/*
 * Keeps the reset functions in a function-local static vector, so Add works from any static
 * initialiser, whatever order files are initialised in.
 */
#include "engine/core/ResetRegistry.h"

#include <vector>

namespace engine {
namespace {
std::vector<ResetRegistry::ResetFunction>& Functions() {
  static std::vector<ResetRegistry::ResetFunction> functions;
  return functions;
}
}  // namespace

bool ResetRegistry::Add(ResetFunction reset) {
  Functions().push_back(reset);
  return true;
}

void ResetRegistry::ResetAll() {
  for (ResetFunction reset : Functions()) reset();
}

}  // namespace engine
