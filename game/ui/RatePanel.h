#pragma once
// The rating prompt offered after a result, and the exit dialog of the back key on the bare main
// menu (with a rating row until the player has rated). Five stars open the store's rating page;
// any choice thanks the player and the prompt is never offered again.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Weak.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Image.h"
#include "game/ui/UIBase.h"

namespace engine {
class PrefabFields;
struct Sprite;
}  // namespace engine

namespace game {

class RatePanel : public UIBase {
 public:
  /// [0] the empty star, [1] the full one.
  std::vector<std::shared_ptr<engine::Sprite>> starsSp;
  /// The five star buttons of the form in use ("Button1".."Button5").
  std::array<engine::Weak<engine::Image>, 5> starsBtn;
  engine::Weak<engine::GameObject> rateNode, adNode, adExitNode, closeBtn, exitText, notText, cancelObj;
  int starNum = 1;
  bool isExit = false;

  /// Chooses the form: the exit dialog (true) or the prompt after a result (false).
  void SetIsExit(bool value);
  /// Star `num` (1..5) chosen.
  void StarTouch(int num);
  /// Opens the game's store page.
  void RateUs();
  /// The store's review flow: the rating page through the URL opener.
  void OpenReview();
  void CloseClick();
  void NoNowClick();
  /// Quits the game.
  void Exit();
  void RefreshUI() override {}
  void AndroidKeyBack() override { CloseClick(); }

  /// Reads the panel's fields and "starsSp" (two sprite paths).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

  /// Child paths of the layout.
  static constexpr const char* kPromptStars = "bg/rateNode/stars";
  static constexpr const char* kExitStars = "bg/adExitNode/stars";

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void UseStars(const char* row);
  void AnimateStars();
  void SetStar(int index, bool full);

  std::array<engine::Sequence, 5> starTweens_;
  engine::Tween notTextFade_;
};

}  // namespace game
