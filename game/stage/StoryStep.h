#pragma once
// One step of a song's stage script: a fade, tint, move, pose, look change, camera switch or bus
// post on one object of the stage, at a time of the script's own timeline. Scripts are tables of
// these (StoryScript); StoryPlayer runs them on the stage director. A step is plain data, built by
// the functions below and read top-down like the effect it names:
//
//   Tint(kMask, White(0.7f), 0.1f), Tint(kMask, kBlackColour, 0.2f).Then(), Take(kPlayer, "whitehero")
//
// Timing: the first step starts when the event fires; a step starts with the step before it,
// unless it is marked Then (when the steps since the last Then or At have all ended), At (that many
// seconds after the event) or NextFrame (on the next frame, as a delayed call of the director).
// A step's value may be one of the row's two values (First / Second): a tween's seconds, the
// state, text or logged line, the number steered. Values are read when the event fires; the steps
// that run later (Then, At) use only what is written in them.
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "game/core/GameEvents.h"

namespace game {

/// The stage objects a step acts on: the director's bound objects, the stage root, and the
/// opponent's parent.
enum class StagePart : std::uint8_t {
  Mask, Mask1, Mask2, Mask3, Mask4, Mask5,
  Opponent, SecondOpponent, Player, Partner, Background, Canvas, Lyric, Stage, OpponentParent,
};

/// Where a step's value comes from: written in the step, or one of the event row's two values.
enum class StoryValue : std::uint8_t { Written, First, Second };

/// A step's object: a stage part, the child at a path below it (the path may end with the row's
/// first value), and below that the child at an index.
struct StoryTarget {
  StagePart part = StagePart::Stage;
  std::string_view path{};
  bool pathEndsWithFirst = false;
  int childIndex = -1;
  bool optional = false;  ///< a missing object is skipped without a warning (the scripts' presence tests)

  /// The child at the path `at` below this target's part (replacing any path it had).
  constexpr StoryTarget operator/(std::string_view at) const {
    StoryTarget t = *this;
    t.path = at;
    return t;
  }
  constexpr StoryTarget Index(int index) const {
    StoryTarget t = *this;
    t.childIndex = index;
    return t;
  }
  constexpr StoryTarget EndingWithFirst() const {
    StoryTarget t = *this;
    t.pathEndsWithFirst = true;
    return t;
  }
  constexpr StoryTarget Optional() const {
    StoryTarget t = *this;
    t.optional = true;
    return t;
  }
};

inline constexpr StoryTarget kMask{StagePart::Mask}, kMask1{StagePart::Mask1}, kMask2{StagePart::Mask2},
    kMask3{StagePart::Mask3}, kMask4{StagePart::Mask4}, kMask5{StagePart::Mask5};
inline constexpr StoryTarget kOpponent{StagePart::Opponent}, kSecondOpponent{StagePart::SecondOpponent};
inline constexpr StoryTarget kPlayer{StagePart::Player}, kPartner{StagePart::Partner};
inline constexpr StoryTarget kBackground{StagePart::Background}, kCanvas{StagePart::Canvas};
inline constexpr StoryTarget kLyric{StagePart::Lyric}, kStage{StagePart::Stage};
inline constexpr StoryTarget kOpponentParent{StagePart::OpponentParent};

/// The stage child at `path` (relative to the stage root).
constexpr StoryTarget Child(std::string_view path) { return kStage / path; }

enum class StoryOp : std::uint8_t {
  // tweens
  Fade, Tint, Move, Rotate, Scale,
  // at once, on the target
  SetPosition, SetRotation, SetScale, SetAlpha, SetColour, Activate, Deactivate, Play, Take, TakePicture,
  SortingOrder, Machine, SetText, PlaySound, SetMaterial, Steer,
  // at once, without a target
  Request, Post, BelongSelfX, LeftRightMove, PlaceCamera, PlayBundleSound, Log,
};

enum class StoryWhen : std::uint8_t { With, Then, At, NextFrame };

/// Axes of a move, scale or placement.
inline constexpr std::uint8_t kX = 1, kY = 2, kZ = 4, kXYZ = 7;

struct StoryStep {
  StoryOp op = StoryOp::Log;
  StoryTarget target{};
  StoryWhen when = StoryWhen::With;
  float at = 0;             ///< seconds after the event (At)
  float seconds = 0;        ///< a tween's duration
  int loops = 1;            ///< a tween's loops, -1 forever
  bool yoyo = false;        ///< loops go back and forth
  bool linear = false;      ///< a tween without easing
  bool group = false;       ///< fade the target's canvas group
  bool world = false;       ///< positions in world space
  bool flag = false;        ///< Machine: on; LeftRightMove: the value; TakePicture: from the second opponent
  std::uint8_t axes = kXYZ;
  engine::Vec3 vector{};
  engine::Color colour{};
  float number = 0;         ///< alpha, value posted, request, sorting order, picture index, camera x
  std::string_view name{};  ///< state, controller, text, clip, material
  StoryValue from = StoryValue::Written;
  GameSceneEvent event{};
  bool withValue = false;   ///< post `number` with the event

  constexpr StoryStep Then() const { return Timed(StoryWhen::Then, 0); }
  constexpr StoryStep At(float secondsAfterEvent) const { return Timed(StoryWhen::At, secondsAfterEvent); }
  constexpr StoryStep NextFrame() const { return Timed(StoryWhen::NextFrame, 0); }
  /// `count` loops (-1 forever), back and forth when `backAndForth`.
  constexpr StoryStep Loops(int count, bool backAndForth) const {
    StoryStep s = *this;
    s.loops = count;
    s.yoyo = backAndForth;
    return s;
  }
  constexpr StoryStep Linear() const {
    StoryStep s = *this;
    s.linear = true;
    return s;
  }
  /// The step's value is one of the row's values.
  constexpr StoryStep ValueFrom(StoryValue value) const {
    StoryStep s = *this;
    s.from = value;
    return s;
  }
  /// Seconds of one play of the step (its tween's loops included); 0 for a step done at once.
  constexpr float Span(float tweenSeconds) const { return op <= StoryOp::Scale ? tweenSeconds * (loops < 0 ? 1 : loops) : 0; }

 private:
  constexpr StoryStep Timed(StoryWhen w, float a) const {
    StoryStep s = *this;
    s.when = w;
    s.at = a;
    return s;
  }
};

// ---- Colours: C × k multiplies every channel, alpha included ----

inline constexpr engine::Color kWhiteColour = engine::Color::White(), kBlackColour = engine::Color::Black();
inline constexpr engine::Color kRedColour{1, 0, 0, 1};
constexpr engine::Color Times(engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
constexpr engine::Color White(float k) { return Times(kWhiteColour, k); }
constexpr engine::Color Black(float k) { return Times(kBlackColour, k); }
constexpr engine::Color Red(float k) { return Times(kRedColour, k); }

// ---- Tweens ----

/// The target's opacity to `alpha` over `seconds` (a sprite, UI graphic or world text).
constexpr StoryStep Fade(StoryTarget t, float alpha, float seconds) {
  return {.op = StoryOp::Fade, .target = t, .seconds = seconds, .number = alpha};
}
/// The target's canvas group to `alpha` over `seconds`.
constexpr StoryStep FadeGroup(StoryTarget t, float alpha, float seconds) {
  return {.op = StoryOp::Fade, .target = t, .seconds = seconds, .group = true, .number = alpha};
}
/// The target's colour, alpha included, to `colour` over `seconds`.
constexpr StoryStep Tint(StoryTarget t, engine::Color colour, float seconds) {
  return {.op = StoryOp::Tint, .target = t, .seconds = seconds, .colour = colour};
}
/// The axes `axes` of the target's local (or world) position to `to` over `seconds`.
constexpr StoryStep MoveLocal(StoryTarget t, std::uint8_t axes, engine::Vec3 to, float seconds) {
  return {.op = StoryOp::Move, .target = t, .seconds = seconds, .axes = axes, .vector = to};
}
constexpr StoryStep MoveWorld(StoryTarget t, std::uint8_t axes, engine::Vec3 to, float seconds) {
  return {.op = StoryOp::Move, .target = t, .seconds = seconds, .world = true, .axes = axes, .vector = to};
}
constexpr StoryStep MoveLocalX(StoryTarget t, float x, float seconds) { return MoveLocal(t, kX, {x, 0, 0}, seconds); }
constexpr StoryStep MoveWorldX(StoryTarget t, float x, float seconds) { return MoveWorld(t, kX, {x, 0, 0}, seconds); }
constexpr StoryStep MoveWorldY(StoryTarget t, float y, float seconds) { return MoveWorld(t, kY, {0, y, 0}, seconds); }
/// The target's local rotation about z to `degrees` over `seconds` (x and y kept).
constexpr StoryStep RotateZ(StoryTarget t, float degrees, float seconds) {
  return {.op = StoryOp::Rotate, .target = t, .seconds = seconds, .axes = kZ, .vector = {0, 0, degrees}};
}
/// The target's local scale on `axes` to `to` over `seconds`; Scale(t, s, seconds) on all three.
constexpr StoryStep Scale(StoryTarget t, std::uint8_t axes, engine::Vec3 to, float seconds) {
  return {.op = StoryOp::Scale, .target = t, .seconds = seconds, .axes = axes, .vector = to};
}
constexpr StoryStep Scale(StoryTarget t, float scale, float seconds) {
  return Scale(t, kXYZ, {scale, scale, scale}, seconds);
}

// ---- At once, on the target ----

constexpr StoryStep SetLocal(StoryTarget t, std::uint8_t axes, engine::Vec3 to) {
  return {.op = StoryOp::SetPosition, .target = t, .axes = axes, .vector = to};
}
constexpr StoryStep SetLocal(StoryTarget t, engine::Vec3 to) { return SetLocal(t, kXYZ, to); }
constexpr StoryStep SetLocalX(StoryTarget t, float x) { return SetLocal(t, kX, {x, 0, 0}); }
constexpr StoryStep SetLocalZ(StoryTarget t, float z) { return SetLocal(t, kZ, {0, 0, z}); }
constexpr StoryStep SetWorld(StoryTarget t, engine::Vec3 to) {
  return {.op = StoryOp::SetPosition, .target = t, .world = true, .vector = to};
}
constexpr StoryStep SetRotation(StoryTarget t, engine::Vec3 degrees) {
  return {.op = StoryOp::SetRotation, .target = t, .vector = degrees};
}
constexpr StoryStep SetScale(StoryTarget t, float scale) {
  return {.op = StoryOp::SetScale, .target = t, .vector = {scale, scale, scale}};
}
constexpr StoryStep SetAlpha(StoryTarget t, float alpha) { return {.op = StoryOp::SetAlpha, .target = t, .number = alpha}; }
constexpr StoryStep SetColour(StoryTarget t, engine::Color c) { return {.op = StoryOp::SetColour, .target = t, .colour = c}; }
constexpr StoryStep Activate(StoryTarget t) { return {.op = StoryOp::Activate, .target = t}; }
constexpr StoryStep Deactivate(StoryTarget t) { return {.op = StoryOp::Deactivate, .target = t}; }
/// The target's animator plays `state` from its beginning on layer 0.
constexpr StoryStep Play(StoryTarget t, std::string_view state) { return {.op = StoryOp::Play, .target = t, .name = state}; }
/// The player, the opponent or the partner takes a controller of its machine's registry (the
/// player's own machine; the opponent machine's opponent or partner registry).
constexpr StoryStep Take(StoryTarget character, std::string_view controller) {
  return {.op = StoryOp::Take, .target = character, .name = controller};
}
/// The target's sprite becomes entry `index` of the opponent machine's (or the second opponent
/// machine's) background pictures.
constexpr StoryStep TakePicture(StoryTarget t, int index, bool ofSecondOpponent = false) {
  return {.op = StoryOp::TakePicture, .target = t, .flag = ofSecondOpponent, .number = static_cast<float>(index)};
}
constexpr StoryStep SortingOrder(StoryTarget t, int order) {
  return {.op = StoryOp::SortingOrder, .target = t, .number = static_cast<float>(order)};
}
/// Switches the opponent machine of the target (the opponent or the second opponent) on or off.
constexpr StoryStep Machine(StoryTarget t, bool on) { return {.op = StoryOp::Machine, .target = t, .flag = on}; }
constexpr StoryStep SetText(StoryTarget t, std::string_view text) { return {.op = StoryOp::SetText, .target = t, .name = text}; }
/// Plays the target's own sound source.
constexpr StoryStep PlaySound(StoryTarget t) { return {.op = StoryOp::PlaySound, .target = t}; }
constexpr StoryStep SetMaterial(StoryTarget t, std::string_view material) {
  return {.op = StoryOp::SetMaterial, .target = t, .name = material};
}
/// Turns the target's drifting prop (`objmove`) by the row's first value.
constexpr StoryStep Steer(StoryTarget t) { return {.op = StoryOp::Steer, .target = t, .from = StoryValue::First}; }

// ---- At once, without a target ----

/// The pose request read by the machine of `character` (player, opponent, second opponent).
constexpr StoryStep Request(StoryTarget character, int request) {
  return {.op = StoryOp::Request, .target = character, .number = static_cast<float>(request)};
}
constexpr StoryStep Post(GameSceneEvent e) { return {.op = StoryOp::Post, .event = e}; }
constexpr StoryStep Post(GameSceneEvent e, float value) {
  return {.op = StoryOp::Post, .number = value, .event = e, .withValue = true};
}
/// The camera's x when it looks at the player.
constexpr StoryStep BelongSelfX(float x) { return {.op = StoryOp::BelongSelfX, .number = x}; }
/// Whether the camera follows the singing side.
constexpr StoryStep LeftRightMove(bool follows) { return {.op = StoryOp::LeftRightMove, .flag = follows}; }
/// The stage camera at local (x, -2, -10).
constexpr StoryStep PlaceCamera(float x) { return {.op = StoryOp::PlaceCamera, .number = x}; }
/// Plays the clip `clip` of the song's music bundle once on the director's sound source.
constexpr StoryStep PlayBundleSound(std::string_view clip) { return {.op = StoryOp::PlayBundleSound, .name = clip}; }
/// Logs the row's first value.
constexpr StoryStep LogFirst() { return {.op = StoryOp::Log, .from = StoryValue::First}; }

}  // namespace game
