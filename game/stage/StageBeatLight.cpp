/*
 * Computes a light's alpha and scale afresh from the song clock on each update, keeping no running
 * timer, so a jump in song time shows at once.
 */
#include "game/stage/StageBeatLight.h"

#include <cmath>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"

namespace game {

namespace {
constexpr int kBeatsPerBar = 4;
}  // namespace

engine::Component* StageBeatLight::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* light = object.AddComponent<StageBeatLight>();
  if (!light) return nullptr;
  fields.Read("everyBeats", light->everyBeats);
  fields.Read("alphaLow", light->alphaLow);
  fields.Read("alphaHigh", light->alphaHigh);
  fields.Read("scaleHigh", light->scaleHigh);
  fields.Read("phaseBeats", light->phaseBeats);
  if (light->everyBeats < 1) fields.Fail("\"everyBeats\" must be at least 1");
  return light;
}

void StageBeatLight::Awake() {
  light_ = gameObject()->GetComponent<engine::SpriteRenderer>();
  // Update scales from this stored value; multiplying the current scale instead would make the
  // light grow flash after flash.
  restScale_ = transform()->localScale;
}

float StageBeatLight::FlashAt(double songSeconds, double barSeconds) const {
  // Written as a negated comparison so that a NaN bar length also gives no flash.
  if (!(barSeconds > 0) || everyBeats < 1) return 0;
  const double beats = songSeconds / (barSeconds / kBeatsPerBar) - phaseBeats;
  if (beats < 0) return 0;
  // With 2-second bars, a flash every 4 beats and no phase, second 1 is beat 2: `into` is 0.5 and
  // the result 0.25.
  const double into = std::fmod(beats, everyBeats) / everyBeats;  // 0 on a flash, toward 1 before the next
  const double left = 1 - into;
  return static_cast<float>(left * left);
}

void StageBeatLight::Update() {
  const float flash = RunState::IsPlaying ? FlashAt(RunState::SongTime(), RunState::BarSeconds) : 0;
  if (light_) light_->color.a = alphaLow + (alphaHigh - alphaLow) * flash;
  transform()->localScale = restScale_ * (1 + (scaleHigh - 1) * flash);
}

}  // namespace game
