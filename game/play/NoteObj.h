#pragma once
// A note in play: it falls along its lane, judges itself against its side's sight and posts the result.
// Its object holds three children "Head", "Body" and "End", each with a SpriteRenderer and a trigger
// BoxCollider2D. Notes are made by their lane's pool and handed out and taken back by it; a note is
// never destroyed during play.
#include <array>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Sequence.h"
#include "game/content/SongRules.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class NoteObj : public engine::Component {
 public:
  // Copied from the chart note at spawn.
  bool Note_Who = false;  ///< true: the player's note
  float Note_Continued = 0;  ///< hold length, ms (0 for a tap)
  int Note_Type = 0;         ///< lane 0-3
  float Note_Reach = 0;      ///< song time the note reaches the judgement line, ms
  int Index = 0;             ///< key of the chart note
  bool Note_End = false;
  bool otherPerfect = false, otherGood = false, otherMiss = false;
  bool ShadowNote = false, GoldNote = false, Note_Altanmi = false, Note_Overlap = false;
  bool playerSection = false, SceondHeroNote = false, Note_SpecialScene = false;

  // The three parts; found again in Awake on every copy.
  engine::GameObject* NoteBody = nullptr;
  engine::GameObject* NoteEnd = nullptr;
  engine::GameObject* NoteHead = nullptr;
  float NoteBodySize = 0;  ///< half the world height of the body image at scale 1
  float NoteEndSize = 0;   ///< half the world height of the end-cap image
  float NoteHeadSize = 0;  ///< half the world width of the head image
  /// Hold parts in use: none for a tap, [end cap] or [end cap, body].
  std::array<engine::GameObject*, 2> NoteBodyList{};
  int NoteBodyCount = 0;

  bool IsKeepDown = false;       ///< the player is holding this note
  bool IsBody = false;           ///< the body entered the zone
  bool IsOtherKeepDown = false;  ///< the opponent is holding this note
  bool isDestorAll = false;      ///< fully consumed
  bool isDestorHead = false;     ///< head played
  bool IsTrigger = false;        ///< head inside the player's zone
  bool IsOtherTrigger = false;   ///< the opponent's window has opened
  engine::SpriteRenderer* BodyImg = nullptr;
  engine::SpriteRenderer* HeadImg = nullptr;
  engine::SpriteRenderer* EndImg = nullptr;
  int NoteType = 0;  ///< hold shape: 0 tap, 1 end cap only, 2 body and end cap
  bool OutPool = false;  ///< in play (out of its pool)
  bool OnceEnter = false, OnceTuo = false, OnceExit = false, OnceStay = false, OnceOtherPlay = false;
  float multsize = 0.8f;  ///< scale of a note relative to its images
  float BigBoxPosY = 0;   ///< tutorial: the field's local height when this note was due
  bool Togethe_Anim = false;
  float xxPosition = 0;  ///< last x of the zone seen while holding
  engine::Vec3 initialPosition;  ///< tutorial: local position before the miss wobble
  engine::Sequence combinedSequence;  ///< tutorial: the running miss wobble

  /// Fall speed of every note in world units per second; set from the difficulty of a run's chart.
  static inline float MoveSpeed = 9;
  /// World heights of a body and an end cap and width of a head at scale 1, of the last note made.
  static inline float BodySize = 0, EndSize = 0, HeadSize = 0;
  /// Set when the player misses on that lane; the player's miss poses clear them.
  static inline bool IsMiss_Left = false, IsMiss_Down = false, IsMiss_Up = false, IsMiss_Right = false;
  /// The opponent's last played note asks for the alternative poses.
  static inline bool Is_Alt = false;
  static inline bool Is_Left = false, Is_Down = false, Is_Up = false, Is_Right = false;
  static inline bool Is_Rival_Left = false, Is_Rival_Down = false, Is_Rival_Up = false, Is_Rival_Right = false;
  static inline bool IsMiss = false, IsCanMove = false;

  /// Sets the hold shape at spawn: `Note_Len` (ms) 0 a tap, exactly 150 the end cap only, else body
  /// and end cap; `Len` is the body's vertical scale.
  void BodySelf(float Len, float Note_Len);
  /// Stretches the body to scale `Len` from the head's centre upward and puts the end cap on it.
  void DrawBodySelf(float Len);
  /// Applies a play: consumes the head and sets the lane flags.
  void Trigger();
  /// Per-note reset when the pool hands the note out.
  void OutPoolInit();
  /// Head, body and end-cap images fully transparent.
  void HideNote();
  /// Sorting orders of head and of body and end cap as the template has them.
  int templateHeadOrder() const { return templateHeadOrder_; }
  int templatePartOrder() const { return templatePartOrder_; }

  /// True when the current run's song has this trait of the song rules.
  static bool CurSongHas(SongTrait trait);

  /// Side of the note's lane: 0 the left sight (lanes 0-1), 1 the right sight (lanes 2-3).
  int side() const { return Note_Type < 2 ? 0 : 1; }

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  /// Handed out by the pool: in play, hidden on a masked stage.
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void FindParts();
  void HoldStep(float dt);
  void OtherEnter(float t, float c);
  void OtherPlay(float t, float c);
  void OtherExit();
  void PlayerGrade();
  void PlayerExit(float t, float c);
  void PlayerEnter(float t, float c);
  void LaneFinished();
  void StartWobble();
  void BackToPool();
  void SetSightRequest(int value) const;

  int templateHeadOrder_ = 0;
  int templatePartOrder_ = 0;
  bool listening_ = false;
};

}  // namespace game
