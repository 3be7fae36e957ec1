#pragma once
// The note spawner: once per frame it takes the next chart note due within 2300 ms of song time
// from its lane's pool, gives it its images and places it in the note field at the height that its
// time lies ahead of the clock. The first instance is `Instance`; a later one destroys its object.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class NoteObj;

class NoteEntrance : public Singleton<NoteEntrance> {
 public:
  using ImageSet = std::vector<std::shared_ptr<engine::Sprite>>;

  /// The first instance made; a later one destroys its own object.
  static inline NoteEntrance*& Instance = _instance;
  /// Key of the next chart note to spawn; 0 at the start and end of every run.
  static inline int index = 0;
  /// The notes spawned in the current run, in spawn order; emptied at the start and end of a run.
  static std::vector<NoteObj*> NoteList;
  /// Notes spawned when the run's notes were released, × 300 × 0.3; set by the loading panel.
  static inline float ScoreSumPerfect = 0;

  /// How far ahead of the song clock a note is spawned, ms.
  static constexpr float kLeadMs = 2300;

  std::string songname;  ///< chart name of the current run (from ToGame)
  std::array<engine::Transform*, 4> NoteBtnPos{};  ///< lane anchors on the judgement line
  std::array<engine::GameObject*, 4> Note{};       ///< the note template of each lane
  engine::Transform* BigBox = nullptr;             ///< the note field
  ImageSet sprites, sprites2, sprites3, sprites4, sprites5, sprites6;
  std::vector<const ImageSet*> spritesarray;  ///< sprites, sprites2 ... sprites6 (filled at Start)
  ImageSet GoldSprites, ShadowNoteSprites;
  NoteObj* Obj = nullptr;  ///< the note spawned last

  /// The spawn step: places at most one note. Called every frame while `songname` is set and a
  /// run is in progress, the countdown included.
  void FixedCreat(const std::string& chartName);
  /// Vertical body scale of a hold of `Continued` ms: 0 for a tap.
  static float NoteBodyLenth(float Continued);
  /// A pooled note of chart note `index`'s lane template; null when it cannot be had.
  NoteObj* ReleaseNote(const std::string& chartName);
  /// Gives a player's note its images: shadow, gold, the default set or the arrow skin's.
  void ChangeSelfNote(NoteObj* note);

  /// Reads the image sets from a resource listing them by field name ("Game/Notes/sets"). False
  /// (with an error) when it is missing or malformed; sets already read stay. The arrow skins
  /// (sprites2 ... sprites6) are only listed: a skin's pictures are read when it is worn.
  bool LoadImageSets(std::string_view resourcePath);
  /// Reads the pictures of arrow skin `skin` (1 ... 5: sprites2 ... sprites6) if they are listed
  /// and not read yet.
  void LoadSkin(int skin);


  // Paths a prefab names for the references, resolved in Start (anchors and field from the scene
  // root; templates through the note pool).
  std::array<std::string, 4> noteBtnPosPaths;
  std::array<std::string, 4> notePrefabPaths;
  std::string bigBoxPath;
  std::string imageSetsPath;

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ResolvePaths();

  std::array<std::vector<std::string>, 6> skinPaths_;  ///< pictures of each set of spritesarray not read yet
};

}  // namespace game
