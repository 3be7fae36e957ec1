/*
 * Turns chart entries into moving notes. The ToGame event supplies the chart name, and Start
 * resolves anchors, lane templates and image sets. Update then calls FixedCreat, which looks at
 * the entry under the class-wide `index`, waits until it is due, takes a pooled note, copies the
 * chart values onto it, gives it its images and places it above the judgement line. Arrow skins
 * load in two steps: LoadImageSets keeps their paths, and LoadSkin reads the pictures once the
 * skin is needed.
 */
#include "game/play/NoteEntrance.h"

#include <nlohmann/json.hpp>

#include <tuple>

#include "engine/assets/PrefabFields.h"
#include "engine/platform/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/BigBox.h"
#include "game/play/NoteObj.h"
#include "game/play/NotePool.h"

namespace game {

std::vector<NoteObj*> NoteEntrance::NoteList;

namespace {
/// The chart note under `index` of a read chart, or null.
const NoteData* ChartNote(const std::string& chartName, int index) {
  const auto chart = DataManager::SongMainDic.find(chartName);
  if (chart == DataManager::SongMainDic.end() || !chart->second) return nullptr;
  const auto note = chart->second->SongDic.find(index);
  return note == chart->second->SongDic.end() ? nullptr : &note->second;
}

// An index outside the set leaves the picture the renderer already had; the sorting order is set
// either way.
void Show(engine::SpriteRenderer* image, const NoteEntrance::ImageSet& set, int at, int order) {
  if (!image) return;
  if (at >= 0 && static_cast<std::size_t>(at) < set.size()) image->sprite = set[static_cast<std::size_t>(at)];
  image->sortingOrder = order;
}
}  // namespace

void NoteEntrance::Awake() {
  // A component that does not become the instance stops here, so it never listens for songs.
  if (!ClaimInstance()) return;
  EventManager<MainSceneEvent, std::shared_ptr<SongData>>::AddListener(
      MainSceneEvent::ToGame, this, [this](engine::Component*, const std::shared_ptr<SongData>& song) {
        if (song) songname = song->SongJsonName;
      });
}

void NoteEntrance::Start() {
  ResolvePaths();
  // The lists must be loaded before LoadSkin below, which takes its paths from skinPaths_.
  if (sprites.empty() && !imageSetsPath.empty()) LoadImageSets(imageSetsPath);
  // Positions match the skin numbers: 0 is the default set, and skin 3 is `sprites4`.
  if (spritesarray.empty()) spritesarray = {&sprites, &sprites2, &sprites3, &sprites4, &sprites5, &sprites6};
  LoadSkin(SaveData::Instance().skinArrowNoteId);  // the skin worn now; another is read when it is put on
}

void NoteEntrance::ResolvePaths() {
  // An empty path quietly gives null, while a path that finds nothing is logged. References
  // already set are not looked up again.
  auto find = [](const std::string& path) -> engine::Transform* {
    if (path.empty()) return nullptr;
    engine::GameObject* found = engine::GameObject::Find(path);
    if (!found) engine::Log::Error("NoteEntrance: no object at '" + path + "'");
    return found ? found->transform() : nullptr;
  };
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!NoteBtnPos[lane]) NoteBtnPos[lane] = find(noteBtnPosPaths[lane]);
    if (!Note[lane] && !notePrefabPaths[lane].empty() && NotePool::instance)
      Note[lane] = NotePool::instance->LoadTemplate(notePrefabPaths[lane]);
  }
  if (!BigBox) BigBox = find(bigBoxPath);
}

void NoteEntrance::Update() {
  if (!songname.empty() && RunState::IsPlay) FixedCreat(songname);
}

float NoteEntrance::NoteBodyLenth(float Continued) {
  if (Continued == 0) return 0;
  // The distance the note field covers during the hold, less the end piece, counted in body
  // heights. With speed 9, EndSize 0.4 and BodySize 0.5, a hold of 1000 ms gives (9 - 0.4) / 0.5 =
  // 17.2. Both sizes are set in NoteObj::Awake, so a note must have woken before this is used for
  // a hold.
  return (Continued / 1000 * NoteObj::MoveSpeed - NoteObj::EndSize) / NoteObj::BodySize;
}

NoteObj* NoteEntrance::ReleaseNote(const std::string& chartName) {
  const NoteData* n = ChartNote(chartName, index);
  // The type is used as an index into the four lane templates, so it is checked before the cast.
  if (!n || n->Note_Type < 0 || n->Note_Type > 3 || !NotePool::instance) return nullptr;
  return NotePool::instance->Release(Note[static_cast<std::size_t>(n->Note_Type)]);
}

void NoteEntrance::FixedCreat(const std::string& chartName) {
  const NoteData* n = ChartNote(chartName, index);
  // `index` does not move on here, so chart keys must run from 0 without gaps; the first missing
  // key ends the spawning.
  if (!n) return;
  if (NoteList.empty()) {  // the run's first note: room for the whole chart, so spawning never allocates
    // ChartNote has just found a note in this chart, so the lookup cannot fail and the pointer is
    // not null.
    const auto chart = DataManager::SongMainDic.find(chartName);
    NoteList.reserve(chart->second->SongDic.size());
  }
  const double t = RunState::SongTimeMs();
  // At 5000 ms of song time a note is due once its Note_Reach is below 7300. One note is placed
  // per call, so notes of equal time appear on successive frames; the height computed below from
  // the current clock still lines them up.
  if (n->Note_Reach >= t + kLeadMs) return;
  NoteObj* note = ReleaseNote(chartName);
  if (!note) {
    engine::Log::Error("NoteEntrance: no note object for lane " + std::to_string(n->Note_Type) + "; note " +
                       std::to_string(index) + " skipped");
    // Moving on keeps one note that cannot be had from blocking the rest of the chart.
    ++index;
    return;
  }
  const int lane = n->Note_Type;

  // Under the mask NoteObj::OnEnable has made the images transparent, and resetting the colour
  // would show them again.
  const bool masked = RunState::isbgmask;
  for (engine::GameObject* part : {note->NoteHead, note->NoteBody, note->NoteEnd}) {
    if (!part) continue;
    // An earlier use may have switched parts off, in Trigger, HoldStep or BodySelf. This has to
    // come before the BodySelf call below, which switches off the parts this note does not need.
    part->SetActive(true);
    if (auto* image = part->GetComponent<engine::SpriteRenderer>(); image && !masked)
      image->color = engine::Color::White();
  }

  note->Note_Reach = n->Note_Reach;
  // BodySelf places the parts around the note's present position. They are children of the note,
  // so they move along when it is positioned further down.
  note->BodySelf(NoteBodyLenth(n->Note_Continued), n->Note_Continued);
  note->Index = n->Index;
  note->Note_Type = lane;
  note->Note_Continued = n->Note_Continued;
  note->Note_Who = n->Note_Who;
  note->Note_End = n->End_Note;
  note->Note_Overlap = n->Note_Overlap;
  note->Note_SpecialScene = n->Note_SpecialScene;
  note->playerSection = n->playerSection;
  note->SceondHeroNote = n->SceondHeroNote;
  note->ShadowNote = n->ShadowNote;
  note->GoldNote = n->GoldNote;

  if (note->Note_Who) {
    ChangeSelfNote(note);
  } else {
    note->Note_Altanmi = n->Note_Altanmi;
    note->Togethe_Anim = n->Note_Altanmi_Togethe;
    note->otherPerfect = true;
    if (!note->Note_Overlap) {
      // Opponent notes use the first six pictures of the default set: heads 0 to 3 by lane, then
      // one shared end and one shared body.
      Show(note->HeadImg, sprites, lane, 0);
      Show(note->EndImg, sprites, 4, -1);
      Show(note->BodyImg, sprites, 5, -1);
    } else {
      // Drawn over the player's note of the same time, and invisible.
      for (engine::SpriteRenderer* image : {note->HeadImg, note->EndImg, note->BodyImg}) {
        if (!image) continue;
        image->sortingOrder = image == note->HeadImg ? 2 : 1;
        image->color.a = 0;
      }
    }
  }

  note->OutPool = true;
  note->transform()->SetParent(BigBox, false);
  // The position is set in world space after the parent is assigned, so where the field has
  // scrolled to does not shift the note. A missing anchor counts as 0.
  const engine::Transform* anchor = NoteBtnPos[static_cast<std::size_t>(lane)];
  const float x = anchor ? anchor->position().x : 0.0f;
  const float line = NoteBtnPos[0] ? NoteBtnPos[0]->position().y : 0.0f;
  // A calibrated note is judged CaliBrateValue ms later, so it is drawn reaching the line then too.
  const double ahead = n->Note_Reach + BigBox::CaliBrateValue - t;
  // For a note at 7000 ms, a calibration of 50 and a clock of 5000, `ahead` is 2050 ms; at speed 9
  // the note starts 18.45 units above the line.
  const float y = line + static_cast<float>(ahead / 1000) * NoteObj::MoveSpeed;
  note->transform()->SetPosition({x, y, 0});

  Obj = note;
  NoteList.push_back(note);
  ++index;
}

void NoteEntrance::ChangeSelfNote(NoteObj* note) {
  if (!note) return;
  const int lane = note->Note_Type;
  const ImageSet* set = &sprites;
  // Default set: player heads at 6 to 9, then body and end in pairs from 10. Lane 2 takes 8, 14
  // and 15, and lane 3 ends the set at 17.
  int head = 6 + lane, body = 10 + 2 * lane, end = 11 + 2 * lane;
  // Shadow wins over gold, and gold over the worn skin. Shadow sets hold three runs of four, so
  // lane 2 takes 2, 6 and 10; gold shares one body and one end between the lanes.
  if (note->ShadowNote) {
    set = &ShadowNoteSprites;
    head = lane, body = 4 + lane, end = 8 + lane;
  } else if (note->GoldNote) {
    set = &GoldSprites;
    head = lane, body = 4, end = 5;
  } else if (const int skin = SaveData::Instance().skinArrowNoteId; skin >= 1) {
    // This returns at once when the skin has been read, so calling it for each note costs little.
    // A skin changed during play is picked up by the next note.
    LoadSkin(skin);
    if (static_cast<std::size_t>(skin) < spritesarray.size() && spritesarray[static_cast<std::size_t>(skin)]) {
      set = spritesarray[static_cast<std::size_t>(skin)];
      // Skin sets lack the six opponent pictures, so the indexes are those of the default set less
      // 6: lane 2 takes 2, 8 and 9.
      head = lane, body = 4 + 2 * lane, end = 5 + 2 * lane;
    } else {
      engine::Log::Warning("NoteEntrance: no arrow skin " + std::to_string(skin) + "; default notes shown");
    }
  }
  Show(note->HeadImg, *set, head, note->templateHeadOrder());
  Show(note->BodyImg, *set, body, note->templatePartOrder());
  Show(note->EndImg, *set, end, note->templatePartOrder());
}

namespace {
// The pictures at `paths`; false (with an error naming `setName`) when one cannot be read.
bool ReadImages(const std::vector<std::string>& paths, std::string_view setName, NoteEntrance::ImageSet& out) {
  bool ok = true;
  NoteEntrance::ImageSet read;
  read.reserve(paths.size());
  for (const std::string& path : paths) {
    if (path.empty()) {  // not a path: reported when listed
      ok = false;
      // The null keeps the place, because pictures are chosen by position and a dropped entry
      // would shift those after it.
      read.push_back(nullptr);
      continue;
    }
    std::shared_ptr<engine::Sprite> sprite = engine::SpriteCache::GetSprite(path);
    if (!sprite) {
      engine::Log::Error("NoteEntrance: image set '" + std::string(setName) + "' names a picture that cannot be read: \"" +
                         path + "\"");
      ok = false;
    }
    read.push_back(std::move(sprite));
  }
  // The set is replaced even when some pictures failed; those places hold null.
  out = std::move(read);
  return ok;
}

// Names for error messages, in the same order as the sets in LoadSkin.
constexpr const char* kSkinSets[] = {"sprites", "sprites2", "sprites3", "sprites4", "sprites5", "sprites6"};
}  // namespace

bool NoteEntrance::LoadImageSets(std::string_view resourcePath) {
  const std::optional<std::string> text = engine::Resources::LoadText(resourcePath);
  if (!text) {
    engine::Log::Error("NoteEntrance: no image sets at '" + std::string(resourcePath) + "'");
    return false;
  }
  // Parsing without exceptions turns malformed text into a discarded value, which the object test
  // below rejects.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) {
    engine::Log::Error("NoteEntrance: image sets '" + std::string(resourcePath) + "' are not a JSON object");
    return false;
  }
  // Index in spritesarray for the arrow skins, -1 for the sets read at once.
  const std::tuple<const char*, ImageSet*, int> fields[] = {
      {"sprites", &sprites, -1},         {"sprites2", &sprites2, 1},   {"sprites3", &sprites3, 2},
      {"sprites4", &sprites4, 3},        {"sprites5", &sprites5, 4},   {"sprites6", &sprites6, 5},
      {"GoldSprites", &GoldSprites, -1}, {"ShadowNoteSprites", &ShadowNoteSprites, -1}};
  bool ok = true;
  for (const auto& [key, set, skin] : fields) {
    const auto found = doc.find(key);
    if (found == doc.end() || !found->is_array()) {
      engine::Log::Error("NoteEntrance: image sets '" + std::string(resourcePath) + "' have no list '" + key + "'");
      ok = false;
      continue;
    }
    std::vector<std::string> paths;
    for (const nlohmann::json& path : *found) {
      if (path.is_string()) {
        paths.push_back(path.get<std::string>());
        continue;
      }
      engine::Log::Error("NoteEntrance: image set '" + std::string(key) + "' names a picture that cannot be read: " +
                         path.dump());
      ok = false;
      paths.emplace_back();
    }
    if (skin < 0) {
      // ReadImages stands first so that it still runs after an earlier set has failed.
      ok = ReadImages(paths, key, *set) && ok;
    } else {
      // Old pictures are dropped and the new paths stored, which makes LoadSkin read the skin
      // again.
      set->clear();
      skinPaths_[static_cast<std::size_t>(skin)] = std::move(paths);
    }
  }
  return ok;
}

void NoteEntrance::LoadSkin(int skin) {
  // Skin 0 is the default set, which LoadImageSets reads itself.
  if (skin < 1 || static_cast<std::size_t>(skin) >= skinPaths_.size()) return;
  std::vector<std::string>& paths = skinPaths_[static_cast<std::size_t>(skin)];
  if (paths.empty()) return;
  ImageSet* const sets[] = {&sprites, &sprites2, &sprites3, &sprites4, &sprites5, &sprites6};
  ReadImages(paths, kSkinSets[skin], *sets[skin]);
  // An empty list marks the skin as read. It is cleared even if a picture failed, so the error is
  // not repeated for each spawned note.
  paths.clear();
}

namespace {
/// Four strings of a field, by lane.
bool ReadLanes(engine::PrefabFields& fields, const char* key, std::array<std::string, 4>& out) {
  const nlohmann::json& list = fields.Raw(key);
  // A null field is accepted and leaves the paths as they were.
  if (list.is_null()) return true;
  if (!list.is_array() || list.size() != 4) {
    fields.Fail(std::string(key) + " is not a list of four paths, by lane");
    return false;
  }
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!list[lane].is_string()) {
      fields.Fail(std::string(key) + " holds something that is not a path");
      return false;
    }
    out[lane] = list[lane].get_ref<const std::string&>();
  }
  return true;
}

}  // namespace

void NoteEntrance::ResetClassState() {
  NoteEntrance::Instance = nullptr;
  NoteEntrance::index = 0;
  // This drops the pointers only; the note objects are not destroyed here.
  NoteEntrance::NoteList.clear();
  NoteEntrance::ScoreSumPerfect = 0;
}

// {"type": "NoteEntrance", "NoteBtnPos": [4 scene paths], "Note": [4 prefab paths],
//  "BigBox": scene path, "ImageSets": "Game/Notes/sets"}
engine::Component* NoteEntrance::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* spawner = object.AddComponent<NoteEntrance>();
  if (!spawner) return nullptr;
  if (!ReadLanes(fields, "NoteBtnPos", spawner->noteBtnPosPaths) || !ReadLanes(fields, "Note", spawner->notePrefabPaths))
    return nullptr;
  fields.Read("BigBox", spawner->bigBoxPath);
  fields.Read("ImageSets", spawner->imageSetsPath);
  return spawner;
}

}  // namespace game
