/*
 * Start makes the neighbouring canvas render in screen space through the camera on "UICamera"; if
 * either is missing, the canvas keeps its settings.
 */
#include "game/stage/AddMainCamera.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace game {

void AddMainCamera::Start() {
  canv = gameObject()->GetComponent<engine::Canvas>();
  engine::GameObject* ui = engine::GameObject::Find("UICamera");
  engine::Camera* camera = ui ? ui->GetComponent<engine::Camera>() : nullptr;
  if (!canv || !camera) return;
  canv->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
  canv->worldCamera = camera;
}

}  // namespace game
