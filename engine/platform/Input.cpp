/*
 * Turns SDL events and injected input into one list of queued records, then once per frame folds
 * that list into the state the getters read. Translate and the Inject functions only append to the
 * list through Queue; BeginFrame clears the previous frame's results, polls SDL, and hands each
 * record in order to Apply. Getters therefore see nothing of an event until the BeginFrame after
 * it was queued. The state sits in one function-local static with no lock around it, while the
 * window mapping is held apart.
 */
#include "engine/platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// ButtonDown and ButtonUp have no counterpart in InputEvent::Kind, so KeepOutside drops them.
enum class Kind : std::uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ButtonDown, ButtonUp, Scroll };

/// One queued event: a pointer step, a key (by key code), a mouse button other than the left or a
/// wheel turn (its notches in `position`).
struct Queued {
  Kind kind = Kind::PointerMove;
  int id = 0;  ///< pointer id, or mouse button
  Vec2 position;
  std::int32_t key = 0;
  // Stamped when the event is queued, because the flag behind it may have changed by the time
  // Apply runs.
  bool outside = false;  ///< from the window, or injected from outside the game
};

// The index in State::touches is the pointer id. A lifted finger stays present for the frame that
// reports Ended, and the next BeginFrame frees the slot.
struct TouchSlot {
  Touch touch;
  bool present = false;
};

struct State {
  std::vector<Queued> pending;  // queued for the next frame
  // Swapping instead of copying lets both vectors keep their capacity from frame to frame.
  std::vector<Queued> taking;   // the frame's queue, swapped with `pending`
  std::vector<PointerInput> pointerEvents;
  std::vector<InputEvent> outsideEvents;
  bool queueingOutside = false;  // what is queued now comes from outside the game
  // `held` lasts across frames; `down` and `up` are emptied at each new frame.
  std::vector<std::int32_t> held, down, up;
  std::array<bool, 3> buttonHeld{}, buttonDown{}, buttonUp{};
  Vec2 mouse;
  Vec2 scroll;
  std::array<TouchSlot, Input::kMaxTouches> touches{};
  // Maps SDL's finger ids to pointer ids: the index is the pointer id, and an entry counts only
  // while its sdlFingerUsed flag is set. Translate updates this pair at once, whereas `touches`
  // changes later, in Apply.
  std::array<SDL_FingerID, Input::kMaxTouches> sdlFingers{};
  std::array<bool, Input::kMaxTouches> sdlFingerUsed{};
  // The Time::frameCount() last taken; -1 before the first.
  int frame = -1;
};

State& S() {
  static State state;
  return state;
}

// Kept outside State so that ResetClassState, which clears State's fields, leaves the mapping in
// place.
Callback<Vec2(Vec2)>& WindowMap() {
  static Callback<Vec2(Vec2)> map;
  return map;
}

}  // namespace

void Input::ResetClassState() {
  State& s = S();
  s.pending.clear();
  s.taking.clear();
  s.pointerEvents.clear();
  s.outsideEvents.clear();
  s.queueingOutside = false;
  s.held.clear();
  s.down.clear();
  s.up.clear();
  s.buttonHeld = s.buttonDown = s.buttonUp = {};
  s.mouse = {};
  s.scroll = {};
  s.touches = {};
  // Clearing the flags is enough to void sdlFingers. A finger still on the glass across a reset
  // has no slot, so its later motion and lift are ignored until it touches down again.
  s.sdlFingerUsed = {};
  s.frame = -1;
}

void Input::InstallFrameSystem() { Engine::AddSystem(FramePhase::Input, [] { Input::BeginFrame(); }); }

namespace {

// The SDLK_UNKNOWN test makes a lookup by an unknown name false whatever the list holds.
bool Contains(const std::vector<std::int32_t>& keys, std::int32_t key) {
  return key != SDLK_UNKNOWN && std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::int32_t KeyFromName(std::string_view name) {
  const std::string copy(name);  // SDL wants a terminated string
  return SDL_GetKeyFromName(copy.c_str());
}

// Applied to window positions only, at translation time; injected positions are already screen
// pixels and skip it.
Vec2 ToScreen(float windowX, float windowY) {
  const Vec2 p{windowX, windowY};
  return WindowMap() ? WindowMap()(p) : p;
}

void Queue(Kind kind, int id, Vec2 position, std::int32_t key = 0) {
  State& s = S();
  s.pending.push_back(Queued{kind, id, position, key, s.queueingOutside});
}

/// A finger's window position from SDL's normalised coordinates.
Vec2 FingerPosition(const SDL_TouchFingerEvent& finger) {
  // SDL gives fingers as fractions of the window, so x = 0.5 in a window 800 wide becomes 400, the
  // same units as mouse events, before mapping. When the event names no known window, the one with
  // mouse focus is used.
  SDL_Window* window = SDL_GetWindowFromID(finger.windowID);
  if (window == nullptr) window = SDL_GetMouseFocus();
  int w = 0, h = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &w, &h);
  return ToScreen(finger.x * static_cast<float>(w), finger.y * static_cast<float>(h));
}

int FingerSlot(SDL_FingerID id) {
  State& s = S();
  for (int i = 0; i < Input::kMaxTouches; ++i)
    if (s.sdlFingerUsed[static_cast<std::size_t>(i)] && s.sdlFingers[static_cast<std::size_t>(i)] == id) return i;
  return -1;
}

void Translate(const SDL_Event& e) {
  State& s = S();
  switch (e.type) {
    case SDL_QUIT:
      Engine::RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::SetApplicationPaused(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::SetApplicationPaused(false);
      break;
    case SDL_KEYDOWN:
      // SDL repeats KEYDOWN while a key is held; only the first counts as a press.
      if (e.key.repeat == 0) Queue(Kind::KeyDown, 0, {}, e.key.keysym.sym);
      break;
    case SDL_KEYUP:
      Queue(Kind::KeyUp, 0, {}, e.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
      const bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 at = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.button.button == SDL_BUTTON_LEFT) {
        Queue(pressed ? Kind::PointerDown : Kind::PointerUp, Input::kMousePointerId, at);
      } else if (e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE) {
        // SDL numbers middle 2 and right 3; here right is 1 and middle is 2, which are also the
        // indices Apply uses in the button arrays.
        Queue(pressed ? Kind::ButtonDown : Kind::ButtonUp, e.button.button == SDL_BUTTON_RIGHT ? 1 : 2, at);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Queue(Kind::PointerMove, Input::kMousePointerId,
            ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      const float turn = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      Queue(Kind::Scroll, 0, {e.wheel.preciseX * turn, e.wheel.preciseY * turn});
      break;
    }
    case SDL_FINGERDOWN: {
      int slot = -1;
      // Takes the lowest free slot: with fingers 0 and 1 down, lifting 0 gives the next finger id
      // 0 while the other keeps 1.
      for (int i = 0; i < Input::kMaxTouches && slot < 0; ++i)
        if (!s.sdlFingerUsed[static_cast<std::size_t>(i)]) slot = i;
      if (slot < 0) break;  // more fingers than we track
      s.sdlFingerUsed[static_cast<std::size_t>(slot)] = true;
      s.sdlFingers[static_cast<std::size_t>(slot)] = e.tfinger.fingerId;
      Queue(Kind::PointerDown, slot, FingerPosition(e.tfinger));
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int slot = FingerSlot(e.tfinger.fingerId);
      // A finger that got no slot on touching down is ignored until it lifts.
      if (slot < 0) break;
      const bool up = e.type == SDL_FINGERUP;
      Queue(up ? Kind::PointerUp : Kind::PointerMove, slot, FingerPosition(e.tfinger));
      // Freed already at translation, so a new finger may take the same id within this frame. The
      // queue keeps the order, so Apply sees the old Up before the new Down.
      if (up) s.sdlFingerUsed[static_cast<std::size_t>(slot)] = false;
      break;
    }
    default:
      break;
  }
}

// Null for the mouse id and for ids from kMaxTouches up; steps with such ids still reach
// pointerEvents but make no Touch.
TouchSlot* SlotFor(int pointerId) {
  if (pointerId < 0 || pointerId >= Input::kMaxTouches) return nullptr;
  return &S().touches[static_cast<std::size_t>(pointerId)];
}

void KeepOutside(const Queued& q) {
  InputEvent::Kind kind;
  switch (q.kind) {
    case Kind::PointerDown: kind = InputEvent::Kind::PointerDown; break;
    case Kind::PointerMove: kind = InputEvent::Kind::PointerMove; break;
    case Kind::PointerUp: kind = InputEvent::Kind::PointerUp; break;
    case Kind::KeyDown: kind = InputEvent::Kind::KeyDown; break;
    case Kind::KeyUp: kind = InputEvent::Kind::KeyUp; break;
    case Kind::Scroll: kind = InputEvent::Kind::Scroll; break;
    case Kind::ButtonDown:
    case Kind::ButtonUp:
    default:
      return;
  }
  S().outsideEvents.push_back(InputEvent{kind, q.id, q.position, q.key});
}

void Apply(const Queued& q) {
  State& s = S();
  // Done before the filters below, so a key release that changes nothing here is still kept for
  // outsideEvents.
  if (q.outside) KeepOutside(q);
  switch (q.kind) {
    case Kind::PointerDown:
    case Kind::PointerMove:
    case Kind::PointerUp: {
      const PointerAction action = q.kind == Kind::PointerDown ? PointerAction::Down
                                   : q.kind == Kind::PointerUp ? PointerAction::Up
                                                               : PointerAction::Move;
      s.pointerEvents.push_back(PointerInput{action, q.id, q.position});
      if (q.id == Input::kMousePointerId) {
        s.mouse = q.position;
        // A press and release in one frame leave buttonDown and buttonUp both true and buttonHeld
        // false.
        if (action == PointerAction::Down) s.buttonHeld[0] = s.buttonDown[0] = true;
        if (action == PointerAction::Up) {
          s.buttonHeld[0] = false;
          s.buttonUp[0] = true;
        }
      } else if (TouchSlot* slot = SlotFor(q.id)) {
        if (action == PointerAction::Down) {
          slot->present = true;
          slot->touch = Touch{q.id, q.position, {}, TouchPhase::Began};
        } else if (slot->present) {
          // Must come before the position is overwritten. Steps add up over the frame: from x = 10
          // to 14 and then 20 gives 4 + 6 = 10.
          slot->touch.deltaPosition += q.position - slot->touch.position;
          slot->touch.position = q.position;
          // Ended replaces even Began, so a tap within one frame shows as Ended in GetTouch, with
          // both steps in pointerEvents. A move leaves Began alone, so the first frame of a touch
          // is not hidden by a drag.
          if (action == PointerAction::Up) {
            slot->touch.phase = TouchPhase::Ended;
          } else if (slot->touch.phase != TouchPhase::Began) {
            slot->touch.phase = TouchPhase::Moved;
          }
        }
      }
      break;
    }
    case Kind::KeyDown:
      // A second press of a held key is no new edge; likewise below, a release counts only for a
      // held key.
      if (!Contains(s.held, q.key)) {
        s.held.push_back(q.key);
        s.down.push_back(q.key);
      }
      break;
    case Kind::KeyUp:
      if (Contains(s.held, q.key)) {
        std::erase(s.held, q.key);
        s.up.push_back(q.key);
      }
      break;
    case Kind::ButtonDown:
      s.buttonHeld[static_cast<std::size_t>(q.id)] = s.buttonDown[static_cast<std::size_t>(q.id)] = true;
      break;
    case Kind::ButtonUp:
      s.buttonHeld[static_cast<std::size_t>(q.id)] = false;
      s.buttonUp[static_cast<std::size_t>(q.id)] = true;
      break;
    case Kind::Scroll:
      s.scroll += q.position;
      break;
  }
}

bool ValidButton(int button) { return button >= 0 && button < 3; }

}  // namespace

void Input::BeginFrame() {
  State& s = S();
  // A second pass in the same frame would wipe the presses and releases the first one gathered.
  if (s.frame == Time::frameCount()) return;
  s.frame = Time::frameCount();

  s.pointerEvents.clear();
  s.outsideEvents.clear();
  s.down.clear();
  s.up.clear();
  s.buttonDown = s.buttonUp = {};
  s.scroll = {};
  for (TouchSlot& slot : s.touches) {
    // Tested before the phase is reset on the next line, otherwise a lifted finger would never
    // leave.
    if (slot.present && slot.touch.phase == TouchPhase::Ended) slot.present = false;
    slot.touch.phase = TouchPhase::Stationary;
    slot.touch.deltaPosition = {};
  }

  if (!Engine::headless() && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_Event event;
    const bool injecting = s.queueingOutside;
    // Marks what Translate queues as coming from outside, then gives back the setting made through
    // SetInjectingFromOutside.
    s.queueingOutside = true;
    while (SDL_PollEvent(&event) != 0) Translate(event);
    s.queueingOutside = injecting;
  }
  // Events injected since the last frame were queued before the polling above, so they are applied
  // ahead of this frame's SDL events.
  std::swap(s.pending, s.taking);
  for (const Queued& q : s.taking) Apply(q);
  s.taking.clear();
}

bool Input::IsKeyName(std::string_view name) { return KeyFromName(name) != SDLK_UNKNOWN; }

bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(KeyFromName(name)); }
bool Input::GetKey(std::string_view name) { return GetKey(KeyFromName(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(KeyFromName(name)); }
bool Input::GetKeyDown(std::int32_t keycode) { return Contains(S().down, keycode); }
bool Input::GetKey(std::int32_t keycode) { return Contains(S().held, keycode); }
bool Input::GetKeyUp(std::int32_t keycode) { return Contains(S().up, keycode); }
std::span<const std::int32_t> Input::keysDown() { return S().down; }
std::int32_t Input::KeyCode(std::string_view name) { return KeyFromName(name); }
std::string Input::KeyName(std::int32_t keycode) {
  return keycode == SDLK_UNKNOWN ? std::string() : std::string(SDL_GetKeyName(keycode));
}

Vec2 Input::mousePosition() { return S().mouse; }
Vec2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && S().buttonHeld[static_cast<std::size_t>(button)]; }
bool Input::GetMouseButtonDown(int button) {
  return ValidButton(button) && S().buttonDown[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().buttonUp[static_cast<std::size_t>(button)]; }

int Input::touchCount() {
  int n = 0;
  for (const TouchSlot& slot : S().touches) n += slot.present ? 1 : 0;
  return n;
}

// `index` counts down only at present slots. With slots 0 and 2 present, index 1 passes slot 0,
// skips slot 1 and returns slot 2, so an index is not a finger id.
Touch Input::GetTouch(int index) {
  for (const TouchSlot& slot : S().touches)
    if (slot.present && index-- == 0) return slot.touch;
  return {};
}

std::span<const PointerInput> Input::pointerEvents() { return S().pointerEvents; }
std::span<const InputEvent> Input::outsideEvents() { return S().outsideEvents; }
// Affects events queued from now on; those already waiting keep their mark.
void Input::SetInjectingFromOutside(bool outside) { S().queueingOutside = outside; }

void Input::InjectPointerDown(int pointerId, Vec2 screen) { Queue(Kind::PointerDown, pointerId, screen); }
void Input::InjectPointerMove(int pointerId, Vec2 screen) { Queue(Kind::PointerMove, pointerId, screen); }
void Input::InjectPointerUp(int pointerId, Vec2 screen) { Queue(Kind::PointerUp, pointerId, screen); }
void Input::InjectScroll(Vec2 notches) { Queue(Kind::Scroll, 0, notches); }

bool Input::InjectKeyDown(std::string_view name) {
  const std::int32_t key = KeyFromName(name);
  if (key == SDLK_UNKNOWN) return false;
  Queue(Kind::KeyDown, 0, {}, key);
  return true;
}

bool Input::InjectKeyUp(std::string_view name) {
  const std::int32_t key = KeyFromName(name);
  if (key == SDLK_UNKNOWN) return false;
  Queue(Kind::KeyUp, 0, {}, key);
  return true;
}

// An unknown name fails at the first call, so nothing is queued. Otherwise GetKeyUp is true for
// that frame and GetKey false; a key already held gets no new GetKeyDown and is simply released.
bool Input::InjectKeyPress(std::string_view name) { return InjectKeyDown(name) && InjectKeyUp(name); }

void Input::SetWindowToScreen(Callback<Vec2(Vec2)> map) { WindowMap() = std::move(map); }

}  // namespace engine
