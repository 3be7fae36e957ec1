/*
 * Plays one scripted action into the engine's input as if a player had made it. PerformAction
 * marks the input as coming from outside for the length of the call, then dispatches on the verb;
 * pointer positions pass from canvas units to pixels on the way. A tap or key press that finds no
 * target logs a warning and lets the script go on.
 */
#include "game/runner/ScriptActions.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/render/Screen.h"
#include "game/play/SightDrag.h"
#include "game/runner/UiTap.h"

namespace game {
namespace {

constexpr double kCanvasWidth = 1080;

// The scale comes from the width alone and serves both axes.
double PixelsPerUnit() { return engine::Screen::width() / kCanvasWidth; }

void Warn(std::string_view program, std::string_view what) {
  engine::Log::Warning(std::string(program) + ": " + std::string(what));
}

}  // namespace

// Canvas origin is the centre with y up, screen origin the top left with y down. On a 540x960
// screen the scale is 0.5, so (200, 400) lands at (370, 280).
engine::Vec2 CanvasToScreen(CanvasPoint canvas) {
  const double scale = PixelsPerUnit();
  return {static_cast<float>(canvas.x * scale + engine::Screen::width() / 2.0),
          static_cast<float>(engine::Screen::height() / 2.0 - canvas.y * scale)};
}

// Inverse of CanvasToScreen: on that same screen (370, 280) gives (200, 400) again.
CanvasPoint ScreenToCanvas(engine::Vec2 screen) {
  const double scale = PixelsPerUnit();
  return {(screen.x - engine::Screen::width() / 2.0) / scale, (engine::Screen::height() / 2.0 - screen.y) / scale};
}

OutsideInput::OutsideInput() { engine::Input::SetInjectingFromOutside(true); }
// Sets false rather than restoring the earlier value, so these objects are not meant to be nested.
OutsideInput::~OutsideInput() { engine::Input::SetInjectingFromOutside(false); }

void PerformAction(const InputAction& action, std::string_view program) {
  // Has to be a named object: a temporary would be destroyed at the end of this statement, before
  // anything is injected.
  const OutsideInput outside;
  using Verb = InputAction::Verb;
  switch (action.verb) {
    case Verb::Move:
      InjectSightDrag(action.side == InputAction::Side::Left ? SightSide::Left : SightSide::Right, action.x);
      break;
    case Verb::Tap:
      if (!TapUiObject(action.text)) Warn(program, "nothing to tap at '" + action.text + "'");
      break;
    case Verb::Key:
      if (!engine::Input::InjectKeyPress(action.text)) Warn(program, "unknown key '" + action.text + "'");
      break;
    case Verb::Pointer: {
      const engine::Vec2 at = CanvasToScreen({action.canvasX, action.canvasY});
      if (action.step == InputAction::Step::Down) engine::Input::InjectPointerDown(action.pointerId, at);
      else if (action.step == InputAction::Step::Move) engine::Input::InjectPointerMove(action.pointerId, at);
      else engine::Input::InjectPointerUp(action.pointerId, at);
      break;
    }
    case Verb::KeyDown:
      engine::Input::InjectKeyDown(action.text);
      break;
    case Verb::KeyUp:
      engine::Input::InjectKeyUp(action.text);
      break;
    case Verb::Scroll:
      engine::Input::InjectScroll({action.x, action.y});
      break;
    case Verb::Wait:  // passed over by the script itself
      break;
  }
}

}  // namespace game
