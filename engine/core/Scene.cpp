/*
 * Appends only living roots, so the list can be shorter than rootCount() says.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

void Scene::GetRootObjects(std::vector<GameObject*>& out) const {
  for (Transform* root : roots_)
    if (root->gameObject()->IsAlive()) out.push_back(root->gameObject());
}

}  // namespace engine
