// The song-specific stage scripts on a small stage that has every child, look and picture they
// name: each case plays its events in order, lets the frames run, and checks what shows (objects
// shown and hidden, colours and opacities at the end of their fades, places, looks, poses, camera
// switches) and what was posted on the buses. Every case but the one that removes a part of the
// stage must log no warning: the fixture has all that the scripts name, and the presence tests
// stay silent.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/content/DataManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/stage/BGcameraMove.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"
#include "game/stage/objmove.h"
#include "tests/game/stage/DirectorFixture.h"
#include "tests/game/stage/EventProbes.h"
#include "tools/common/OggWriter.h"

namespace game::test {
namespace {

using enum GameSceneEvent;
using engine::Color;
using engine::GameObject;
using engine::Vec3;

// A controller whose states are `states`, the first the default, each 10 s long.
std::string Look(const std::string& name, const std::vector<std::string>& states = {"Idle"}) {
  // The first state is read without a check, so the list must hold at least one. Its name is
  // written twice, as the layer's default and as an ordinary state.
  std::string json = R"({"name": ")" + name + R"(", "layers": [{"name": "Base", "default": ")" + states[0] +
                     R"(", "states": [)";
  // The separator goes before each state but the first, as JSON allows no trailing comma. The
  // length of 10 s matters to Plays, which measures progress as a fraction of the state.
  for (std::size_t i = 0; i < states.size(); ++i) json += (i ? ", " : "") + (R"({"name": ")" + states[i] + R"(", "length": 10, "loop": true})");
  return json + "]}]}";
}

// Copies the text byte for byte into the asset, so the same helper serves JSON and encoded audio.
engine::BundleAsset Asset(const std::string& name, engine::AssetKind kind, const std::string& data) {
  engine::BundleAsset asset;
  asset.name = name;
  asset.kind = kind;
  asset.data.assign(data.begin(), data.end());
  return asset;
}

// A constant quiet level encoded as Ogg. Sounds looks for a playing source as late as 0.45 s after
// an event, so the clip has to last longer than that.
std::string Ping() {
  const std::vector<float> samples(48000 * 2, 0.1f);
  return tools::EncodeOgg(samples, {});
}

// Base names without the "_sprite" ending. The list is used twice, for the OtherEnemys of the
// opponent's machine and for the controllers packed into the bundle, so a name added here reaches
// both.
const std::vector<std::string> kOpponentLooks = {"whitegreen", "shade3", "meanface", "black", "Beta_Twin",
                                                 "Beta_Twin_Sit", "Coronation_Queen_GLITCH", "friend", "friendAlt"};
// The opponent's first look and the looks in the list above share these states, so a pose can be
// checked whichever of them he wears. The first is the default.
const std::vector<std::string> kOpponentPoses = {"Other_Idle", "bwomp", "Shoot", "Twin Falling", "Green Eye Loop"};
// The looks the player can change into, used for SelfContro and for the bundle in the same way.
// The look the player starts with, "stagehero_sprite", is packed separately because it needs more
// poses than these.
const std::vector<std::string> kPlayerLooks = {"whitehero", "heroCar", "hero_vent", "HERO_Defeat_Nomal",
                                               "HERO_Defeat_Scared", "jester_mask", "sneeralt"};

// Gives the inside of a JSON array of strings: {"black", "friend"} becomes "black_sprite",
// "friend_sprite" with the quotes included. An empty list gives empty text, which still makes a
// valid array between the caller's brackets.
std::string Names(const std::vector<std::string>& looks) {
  std::string list;
  for (const std::string& l : looks) list += (list.empty() ? "\"" : ", \"") + l + "_sprite\"";
  return list;
}

// A sprite of `colour` (RGBA), optionally inactive, with more components and children.
std::string Sprite(const std::string& name, const std::string& colour = "1, 1, 1, 1", bool active = true,
                   const std::string& more = "", const std::string& children = "", const std::string& renderer = "") {
  // The text arguments are pasted in as raw JSON, so their commas matter. "renderer" continues the
  // SpriteRenderer object and "more" continues the component list, so both start with a comma.
  // "children" fills its own brackets and must not start with one.
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "SpriteRenderer", "color": [)" + colour + "]" + renderer + "}" + more + "]" +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}
// An object without components, for parts whose cases look at little more than whether they are
// shown. As in Sprite, the children text has no leading comma, and empty text leaves the key out.
std::string Plain(const std::string& name, bool active = true, const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}
// Begins with a comma because it is meant for the "more" argument of Sprite, after the renderer.
std::string Animated(const std::string& controller) { return R"(, {"type": "Animator", "controller": ")" + controller + R"("})"; }

constexpr const char* kGrey = "0.2, 0.2, 0.2, 0.5";  // the characters and the background start dim and half seen
constexpr const char* kHalfBlack = "0, 0, 0, 0.5";   // the colour layers start half seen
// A fragment for the "renderer" argument of Sprite. Starting "ot" and "hero" on this material lets
// the Evenn3 case see them change to the default sprite material.
constexpr const char* kVideoMaterial = R"(, "material": "BG/VideoMaterial")";

std::string ScriptStageJson() {
  // Three pictures for the opponent's machine, at indexes 0, 1 and 2. ShowsPicture uses these
  // positions, so changing the order changes what the cases expect.
  const std::string pictures = R"("Game/Lanes/Note_Up/base", "Game/Lanes/Note_Up/pressed", "Game/Lanes/Note_Down/base")";
  // The starting values are chosen so that a script's effect shows: dim grey differs from white
  // and black, an opacity of 0.5 differs from 0 and 1, and "bg" starts at order -3 so that being
  // raised to 0 and put back can be told apart. Parts that a script reveals mostly start hidden.
  // "ot1" carries both machine types: its RivalFSM holds the second list of pictures, and its
  // RivalFSM1 is the one MachinesOn looks at.
  std::vector<std::string> children = {
      Sprite("bg", kGrey, true, "", "", R"(, "sortingOrder": -3)"),
      Sprite("ot", kGrey, true,
             R"(, {"type": "Animator", "controller": "rival_sprite"}, {"type": "RivalFSM", "OtherEnemys": [)" +
                 Names(kOpponentLooks) + R"(], "Matecontro": ["stereo_taken_sprite"], "BgGround": [)" + pictures +
                 R"(]})",
             "", kVideoMaterial),
      Sprite("ot1", kGrey, true,
             Animated("second_sprite") +
                 R"(, {"type": "RivalFSM", "BgGround": ["Game/Lanes/Note_Left/base", "Game/Lanes/Note_Right/base"]}, {"type": "RivalFSM1"})"),
      Sprite("hero", kGrey, true,
             Animated("stagehero_sprite") + R"(, {"type": "PlayerFSM", "SelfContro": [)" + Names(kPlayerLooks) +
                 R"(]}, {"type": "objmove", "forw": [0, 0, 0]})",
             "", kVideoMaterial),
      Sprite("mate", kGrey, true, Animated("stagemate_sprite")),
      Sprite("Mask", kHalfBlack, true, Animated("mask_sprite")),
      Sprite("Mask1", "1, 1, 1, 0.5", true, Animated("mask1_sprite"), Sprite("Rain", "1, 1, 1, 0", false)),
      Sprite("Mask2", kHalfBlack, false, Animated("mask2_sprite"),
             Plain("Masky") + "," + Plain("JesterPick") + "," + Plain("Ragdoll")),
      Sprite("Mask3", kHalfBlack, false),
      Sprite("Mask4", kHalfBlack, false, Animated("mask_sprite")),
      Sprite("Mask5", kHalfBlack),
      R"({"name": "Word", "components": [{"type": "Animator", "controller": "word_sprite"}],
          "children": [{"name": "box", "children": [{"name": "text", "components": [{"type": "TextRenderer"}]}]}]})",
      R"({"name": "Canvas", "components": [{"type": "CanvasGroup", "alpha": 0}, {"type": "AudioSource", "clip": "ping.ogg"}],
          "children": [
            {"name": "space", "active": false, "components": [{"type": "Animator", "controller": "space_sprite"}]},
            {"name": "anim", "active": false, "components": [{"type": "CanvasGroup", "alpha": 0}]},
            {"name": "Mask44", "components": [{"type": "CanvasGroup", "alpha": 0}]},
            {"name": "TXT", "components": [{"type": "Text"}]},
            {"name": "pink", "components": [{"type": "Image", "color": [1, 1, 1, 0]}]},
            {"name": "WTF", "children": [{"name": "fly", "active": false}]},
            {"name": "bg", "active": false}]})",
      Plain("Sax Solo", false),
      Plain("bg1", true,
            Sprite("gan", kGrey) + "," + Sprite("Masky", kGrey) + "," + Sprite("cam", kGrey) + "," + Sprite("mufla", kGrey)),
      Plain("bg2", true,
            Plain("gold", false) + R"(, {"name": "text", "components": [{"type": "TextRenderer"}]}, )" +
                Plain("gift", true, Plain("g0", false) + "," + Plain("g1", false) + "," + Plain("g2", false) + "," + Plain("g3", false)) +
                "," + Plain("ani", true, Plain("a0", false) + "," + Plain("a1", false) + "," + Plain("a2", false) + "," + Plain("a3", false)) +
                "," + Plain("give_1") + "," + Plain("give_2", false)),
      Sprite("bg3", "1, 1, 1, 1", false, "", Sprite("gogogo") + "," + Sprite("north", "1, 1, 1, 1", false)),
      Plain("bg4", false, Plain("cut1") + "," + Plain("cut2", false)),
      Plain("bg5", false, Plain("sf_jump", false)),
      Sprite("hero1", "1, 1, 1, 1", false),
      Sprite("Max", kGrey, true, Animated("max_sprite")),
      Plain("text1", false), Plain("bgred"), Plain("bglou"), Plain("bgblue"), Plain("bgblack", false), Plain("bsche"),
      Plain("jolt", false), Plain("war", false), Plain("jorn", false),
      Sprite("fork", "1, 1, 1, 1", true, Animated("fork_sprite")), Sprite("goblin", "1, 1, 1, 1", true, Animated("goblin_sprite")),
      Sprite("piss", "1, 1, 1, 1", true, Animated("piss_sprite")), Sprite("cheese", "1, 1, 1, 1", true, Animated("cheese_sprite")),
      Plain("VideoMask"), Plain("Quad"),
  };
  // The root has the same name as the prefab asset that holds this text in the bundle.
  std::string json = R"({"name": "scene2_rival", "children": [)";
  for (std::size_t i = 0; i < children.size(); ++i) json += (i ? ",\n" : "") + children[i];
  return json + "]}";
}

// The stage of song 1144 built by the director from a packed stage bundle, with a music bundle
// holding the song's blast.
struct ScriptStage {
  StageScene scene;
  // This one song object is made the current song, has its assets loaded and is handed to AddBg,
  // so the three steps agree on the scene and the opponent.
  std::shared_ptr<SongData> song = StageScene::Song("1144", "scene2", "rival");

  ScriptStage() {
    // One encoding serves both bundles: the Canvas's "ping.ogg" and the blast in the music bundle.
    const std::string ping = Ping();
    // The first state in a controller is its default, and the later ones are the poses that cases
    // expect a script to start. "word_sprite" has both "Idle" and "idle", so a check for the
    // lower-case one fails if the animator merely stayed in its default.
    std::vector<engine::BundleAsset> assets = {
        Asset("scene2_rival", engine::AssetKind::Prefab, ScriptStageJson()),
        Asset("ping.ogg", engine::AssetKind::Audio, ping),
        Asset("rival_sprite", engine::AssetKind::Controller, Look("rival_sprite", kOpponentPoses)),
        Asset("second_sprite", engine::AssetKind::Controller, Look("second_sprite", {"Other_Idle", "Enter"})),
        Asset("stagehero_sprite", engine::AssetKind::Controller, Look("stagehero_sprite", {"HERO_NOTE_Idle", "taunts", "Spin"})),
        Asset("stagemate_sprite", engine::AssetKind::Controller, Look("stagemate_sprite")),
        Asset("stereo_taken_sprite", engine::AssetKind::Controller, Look("stereo_taken_sprite")),
        Asset("mask_sprite", engine::AssetKind::Controller, Look("mask_sprite", {"Idle", "start"})),
        Asset("mask1_sprite", engine::AssetKind::Controller, Look("mask1_sprite", {"Idle", "Enter", "boom"})),
        Asset("mask2_sprite", engine::AssetKind::Controller, Look("mask2_sprite", {"Idle", "enter", "open", "close"})),
        Asset("word_sprite", engine::AssetKind::Controller, Look("word_sprite", {"Idle", "idle"})),
        Asset("space_sprite", engine::AssetKind::Controller, Look("space_sprite", {"Idle", "dodge"})),
        Asset("max_sprite", engine::AssetKind::Controller, Look("max_sprite", {"Idle", "altA", "-alt"})),
    };
    // The death pose does not always follow the object's name: "piss" gets "pissard death" and
    // "cheese" gets "cheeseslime death", while "fork" and "goblin" use their own names. The Schut
    // Gun case relies on the two odd ones.
    for (const std::string who : {"fork", "goblin", "piss", "cheese"})
      assets.push_back(Asset(who + "_sprite", engine::AssetKind::Controller,
                             Look(who + "_sprite", {"Idle", std::string(who == "piss" ? "pissard" : who == "cheese" ? "cheeseslime" : who) + " death"})));
    for (const std::string& l : kOpponentLooks)
      assets.push_back(Asset(l + "_sprite", engine::AssetKind::Controller, Look(l + "_sprite", kOpponentPoses)));
    // These looks need no more than the idle state, as the cases check which of them is worn and
    // not a pose in it.
    for (const std::string& l : kPlayerLooks)
      assets.push_back(Asset(l + "_sprite", engine::AssetKind::Controller, Look(l + "_sprite", {"HERO_NOTE_Idle"})));
    std::string error;
    // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(engine::PackAssetBundle(scene.cache.path() / "scene2_rival", assets, &error)) << error;
    // The order counts: the bundle file is written first, then the song's assets are loaded from
    // it, and AddBg builds the stage last.
    RunState::curSong = song;
    DataManager::ABLoadAssets(*song);
    scene.director->AddBg(song);
    // These three get their animators in code once the stage exists, with a controller parsed on
    // the spot instead of one from the bundle. It has both "Go" and "GO" because ByeHud2 "2" plays
    // the first on Masky and the second on the other two, and Plays compares exact names.
    for (const char* part : {"Masky", "JesterPick", "Ragdoll"})
      Must(At(std::string("Mask2/") + part))->AddComponent<engine::Animator>()->SetController(
          Controller(Look(part, {"Idle", "Go", "GO"})));

    const std::vector<engine::BundleAsset> music = {Asset("soundAirblast.ogg", engine::AssetKind::Audio, ping)};
    EXPECT_TRUE(engine::PackAssetBundle(scene.cache.path() / "music_fixture", music, &error)) << error;
    // The loaded bundle is put straight into the director's music table under scene and song
    // number. The table is static and outlives the stage, so each new ScriptStage replaces the
    // entry with its own bundle.
    DataManager::ABDic_music["scene2_song1144"] = engine::AssetBundle::LoadFromFile(scene.cache.path() / "music_fixture");
  }
  static std::shared_ptr<const engine::AnimatorController> Controller(const std::string& json) {
    // A text that does not parse gives a null controller instead of an error, so a mistake in a
    // Look string shows up later, as a failed pose check.
    auto parsed = engine::AnimatorController::Parse(json, "part");
    return parsed ? std::move(parsed).value() : nullptr;
  }

  GameObject* At(const std::string& path) const { return scene.Stage(path); }
  engine::SpriteRenderer* Renderer(const std::string& path) const {
    return Must(Must(At(path))->GetComponent<engine::SpriteRenderer>());
  }
  // Goes straight to the director with the event's name and two values; the other two arguments
  // are the same for each call, as no case depends on them.
  void Play(const std::string& name, const std::string& first, const std::string& second) {
    scene.director->StoryEvents(0, "", name, first, second);
  }
};

// ---- What a case checks ----

using Check = std::function<void(ScriptStage&, const std::string&)>;

// Like the makers below, this returns a function that runs later, when the case is played, so its
// arguments are captured by value. It reads activeSelf, which takes no account of the parents: at
// the start "bg4/cut1" counts as shown although "bg4" is hidden.
Check Active(const std::string& path, bool active = true) {
  return [=](ScriptStage& s, const std::string& what) {
    EXPECT_EQ(Must(s.At(path))->activeSelf(), active) << what << ": " << path << " shown";
  };
}
Check Hidden(const std::string& path) { return Active(path, false); }
// Compares the whole colour, so a see-through white and a see-through black are different results.
// Use AlphaIs where the script changes the opacity alone.
Check ColourIs(const std::string& path, Color colour) {
  return [=](ScriptStage& s, const std::string& what) { ExpectColour(s.Renderer(path)->color, colour, what + ": " + path); };
}
// Looks for a sprite first and falls back to a UI graphic, so "Canvas/pink", which is an Image,
// can be checked like the stage's sprites.
Check AlphaIs(const std::string& path, float alpha) {
  return [=](ScriptStage& s, const std::string& what) {
    const GameObject* o = Must(s.At(path));
    const auto* sprite = o->GetComponent<engine::SpriteRenderer>();
    const float a = sprite ? sprite->color.a : Must(o->GetComponent<engine::Graphic>())->color.a;
    EXPECT_NEAR(a, alpha, 0.03f) << what << ": " << path << " opacity";
  };
}
// The opacity of a CanvasGroup, as on "Canvas", "Canvas/anim" and "Canvas/Mask44". It is a
// separate value from a graphic's own colour, so AlphaIs would not see it.
Check GroupIs(const std::string& path, float alpha) {
  return [=](ScriptStage& s, const std::string& what) {
    EXPECT_NEAR(Must(Must(s.At(path))->GetComponent<engine::CanvasGroup>())->alpha, alpha, 0.05f) << what << ": " << path;
  };
}
// Compares axis by axis with a margin of 0.02, enough for a move that has ended but not for one
// still well under way. It serves places, angles and scales alike.
void ExpectVec(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 0.02f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.02f) << what;
  EXPECT_NEAR(actual.z, expected.z, 0.02f) << what;
}
Check LocalIs(const std::string& path, Vec3 at) {
  return [=](ScriptStage& s, const std::string& what) {
    ExpectVec(Must(s.At(path))->transform()->localPosition, at, what + ": " + path + " place");
  };
}
// Checks x alone, for scripts that slide an object sideways and whose case makes no claim about y
// and z.
Check LocalXIs(const std::string& path, float x) {
  return [=](ScriptStage& s, const std::string& what) {
    EXPECT_NEAR(Must(s.At(path))->transform()->localPosition.x, x, 0.02f) << what << ": " << path;
  };
}
// The world position includes the parents' placement, unlike LocalIs, so the two differ as soon as
// a parent is moved.
Check WorldIs(const std::string& path, Vec3 at) {
  return [=](ScriptStage& s, const std::string& what) {
    ExpectVec(Must(s.At(path))->transform()->position(), at, what + ": " + path + " world place");
  };
}
Check WorldXIs(const std::string& path, float x) {
  return [=](ScriptStage& s, const std::string& what) {
    EXPECT_NEAR(Must(s.At(path))->transform()->position().x, x, 0.02f) << what << ": " << path;
  };
}
// Compares the raw angles without wrapping them. Turbulence Ending expects 1500 degrees, four full
// turns and 60 more, so an angle folded back to 60 would fail.
Check TurnedTo(const std::string& path, Vec3 degrees) {
  return [=](ScriptStage& s, const std::string& what) {
    ExpectVec(Must(s.At(path))->transform()->localEulerAngles, degrees, what + ": " + path + " rotation");
  };
}
Check ScaleIs(const std::string& path, Vec3 scale) {
  return [=](ScriptStage& s, const std::string& what) {
    ExpectVec(Must(s.At(path))->transform()->localScale, scale, what + ": " + path + " scale");
  };
}
// The controller "<name>_sprite".
Check Wears(const std::string& path, const std::string& controller) {
  // The name is given without its ending, so "stagehero" means the look the player starts with. An
  // animator without a controller compares as empty text and fails with a readable message.
  return [=](ScriptStage& s, const std::string& what) {
    const auto& look = Must(Must(s.At(path))->GetComponent<engine::Animator>())->runtimeAnimatorController();
    EXPECT_EQ(look ? look->name() : "", controller + "_sprite") << what << ": " << path << " look";
  };
}
// Reads layer 0, the one layer that Look writes. The states last 10 s, so a normalized time under
// 0.5 means the pose began less than 5 s ago, which catches a script that leaves an old run of the
// same state going.
Check Plays(const std::string& path, const std::string& state) {
  return [=](ScriptStage& s, const std::string& what) {
    const auto info = Must(Must(s.At(path))->GetComponent<engine::Animator>())->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(std::string(info.name), state) << what << ": " << path << " pose";
    EXPECT_LT(info.normalizedTime, 0.5f) << what << ": " << path << " plays from the beginning";
  };
}
// The request is a static value and not part of the stage. The test sets it to -1 before the
// events, so a script that posts no request fails here.
Check Requests(int opponent) {
  return [=](ScriptStage&, const std::string& what) {
    EXPECT_EQ(Rival_Anmition::Other_AnmiType, opponent) << what << ": the opponent's request";
  };
}
Check PlayerRequests(int request) {
  return [=](ScriptStage&, const std::string& what) {
    EXPECT_EQ(Hero_Anmition::Self_AnmiType, request) << what << ": the player's request";
  };
}
Check SecondRequests(int request) {
  return [=](ScriptStage&, const std::string& what) {
    EXPECT_EQ(Rival_Anmition1::Other_AnmiType1, request) << what << ": the second opponent's request";
  };
}
// The first flag is the RivalFSM on "ot", the second the RivalFSM1 on "ot1". The RivalFSM that
// "ot1" also carries is not looked at.
Check MachinesOn(bool first, bool second) {
  return [=](ScriptStage& s, const std::string& what) {
    EXPECT_EQ(Must(Must(s.At("ot"))->GetComponent<RivalFSM>())->enabled(), first) << what << ": the opponent's machine";
    EXPECT_EQ(Must(Must(s.At("ot1"))->GetComponent<RivalFSM1>())->enabled(), second) << what << ": the second one's";
  };
}
// Takes the UI Text when there is one and the TextRenderer otherwise: "Canvas/TXT" has the first
// kind, "bg2/text" the second.
Check TextIs(const std::string& path, const std::string& text) {
  return [=](ScriptStage& s, const std::string& what) {
    const GameObject* o = Must(s.At(path));
    const auto* ui = o->GetComponent<engine::Text>();
    EXPECT_EQ(ui ? ui->text() : Must(o->GetComponent<engine::TextRenderer>())->text(), text) << what << ": " << path;
  };
}
Check OrderIs(const std::string& path, int order) {
  return [=](ScriptStage& s, const std::string& what) { EXPECT_EQ(s.Renderer(path)->sortingOrder, order) << what << ": " << path; };
}
// Reads two static settings of the camera. The test puts them at 1 and true before the events, so
// Camera(1, true) after a script means that it gave the camera back as it was.
Check Camera(float selfX, bool followsSides) {
  return [=](ScriptStage&, const std::string& what) {
    EXPECT_FLOAT_EQ(BGcameraMove::belongselfX, selfX) << what << ": the camera's player-side x";
    EXPECT_EQ(BGcameraMove::IsLeftRightMove, followsSides) << what << ": the camera follows the sides";
  };
}
// Where the stage's camera object really stands, as opposed to the settings that Camera reads.
Check CameraAt(Vec3 local) {
  return [=](ScriptStage& s, const std::string& what) {
    ExpectVec(s.scene.cameraObject->transform()->localPosition, local, what + ": the stage camera");
  };
}
// The picture `index` of the opponent machine (or the second opponent's).
Check ShowsPicture(const std::string& path, int index, bool ofSecond = false) {
  // The expected picture comes from the machine's own list, not by file name. "ot" has indexes 0
  // to 2 and "ot1" has 0 and 1; at() throws on an index beyond the list, so a wrong number in a
  // case cannot read past it.
  return [=](ScriptStage& s, const std::string& what) {
    const RivalFSM* machine = Must(s.At(ofSecond ? "ot1" : "ot"))->GetComponent<RivalFSM>();
    EXPECT_EQ(s.Renderer(path)->sprite, Must(machine)->BgGround.at(static_cast<std::size_t>(index))) << what << ": " << path;
  };
}
Check MaterialIs(const std::string& path, const std::string& material) {
  return [=](ScriptStage& s, const std::string& what) { EXPECT_EQ(s.Renderer(path)->material, material) << what << ": " << path; };
}
// "hero" starts with a drift of zero, so N5_1 "3" has to set it to (1, 0, 0) and N5_1 "0" has to
// bring it back.
Check Drifts(Vec3 direction) {
  return [=](ScriptStage& s, const std::string& what) {
    ExpectVec(Must(Must(s.At("hero"))->GetComponent<objmove>())->forw, direction, what + ": the player's drift");
  };
}
// An empty path stands for the "StageSound" child of the stage's background; otherwise the object
// at the path must have its own AudioSource. The clip name is matched as a part of the full name
// and is skipped when empty.
Check Sounds(const std::string& path, const std::string& clip = "") {
  return [=](ScriptStage& s, const std::string& what) {
    GameObject* holder = path.empty() ? Must(s.scene.background->transform()->Find("StageSound"))->gameObject() : s.At(path);
    const auto* source = Must(Must(holder)->GetComponent<engine::AudioSource>());
    EXPECT_TRUE(source->isPlaying()) << what << ": a sound plays";
    if (!clip.empty()) {
      EXPECT_NE(Must(source->clip().get())->name().find(clip), std::string::npos) << what;
    }
  };
}

// ---- The cases ----

struct Beat {
  // An empty event sends nothing and lets more frames run, so one script can be checked at several
  // moments. With "run" left at 0 the checks see the stage straight after the event, before a
  // frame has passed.
  std::string event, first{}, second{};
  double run = 0;              // seconds of frames after the event
  // Checked after the frames of this beat, in order.
  std::vector<Check> checks{};  // then
};

// One fresh stage, a series of beats on it, and what the buses and the log must have received by
// the end. The cases are written as nested braces, so the order of the fields matters.
struct Case {
  std::vector<Beat> beats;
  // Compared in length as well as content. Leaving it empty therefore claims that the script
  // posted none of the events the test listens to.
  std::vector<std::pair<GameSceneEvent, float>> posts{};  // everything posted, in order
  // Runs when the stage is complete but before the listening starts, so what it posts or logs does
  // not count towards the case.
  std::function<void(ScriptStage&)> before{};             // a change of the stage first
  // Left empty, the case must log nothing. Otherwise exactly one line is allowed, and it must hold
  // these words.
  std::vector<std::string> warning{};                     // words of the one warning expected
};

const Color kBlack = Color::Black(), kWhite = Color::White(), kClear = Color::Clear();
// Scales the opacity along with the colour: white times 0.5 is (0.5, 0.5, 0.5, 0.5), the half-lit
// result that shadowplaycc "c" is expected to leave.
constexpr Color Times(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

// Cases for light changes, the change of opponents, camera locks and exits. Where a fade or a move
// matters, the frames run slightly past its end before the check: Sax Solo is seen shown after
// 3.05 s and hidden after 14.05 s more, 17.1 s in all. The two camera lock cases have no frames
// and no checks; there the ordered list of posts is the whole test.
std::vector<Case> LightAndShadeCases() {
  // Some checks show that nothing has happened yet. In "gonnakill" the opponent still has his
  // starting opacity of 0.5 and the player the starting look at 0.1 s; 0.65 s later, at 0.75 s, he
  // is gone and the defeated look is on. In the same way the unscream case expects "bg" back at
  // order -3, the value the stage gives it, so the two must be changed together.
  return {
      {{{"Lights out", "", "", 0.35, {ColourIs("Mask", kBlack), Wears("hero", "whitehero"), Wears("ot", "whitegreen")}}}},
      {{{"Lights on", "", "", 0.15, {AlphaIs("Mask", 0), Wears("hero", "heroCar"), Wears("ot", "shade3")}}}},
      {{{"Lights on Ending", "", "", 0.15,
         {Requests(8), OrderIs("hero", -2), LocalIs("hero", {-2.072f, -0.68f, 0}),
          Wears("hero", "hero_vent"), Wears("ot", "shade3"), Wears("mate", "stereo_taken"), Plays("ot", "bwomp")}},
        {"", "", "", 0.2, {AlphaIs("Mask", 0)}}}},
      {{{"Lights Down O2", "", "", 0.55, {ColourIs("Mask", kBlack), Wears("ot", "meanface")}}}},
      {{{"Sax Solo", "", "", 3.05, {Active("Sax Solo")}}, {"", "", "", 14.05, {Hidden("Sax Solo"), LocalXIs("Sax Solo", 7)}}},
       {{Note_Belong_Other, kNoValue}, {Note_Belong_Self, kNoValue}}},
      {{{"bye mate", "", "", 2.05, {WorldXIs("mate", -14)}}}},
      {{{"scream danger", "", "", 0.45, {ColourIs("Mask", {0.5f, 0, 0, 0.5f}), OrderIs("bg", 0), LocalIs("Mask1", {0, 0, 10})}}},
       {{Note_Belong_Other, kNoValue}, {Note_Belong_Focusother, 20}}},
      {{{"scream danger", "", "", 0.5}, {"unscream danger", "", "", 0.25,
                                         {ColourIs("Mask", {1, 1, 1, 0}), LocalIs("Mask1", {0, 0, 0}), OrderIs("bg", -3)}}},
       {{Note_Belong_Other, kNoValue}, {Note_Belong_Focusother, 20}, {Note_Belong_O, kNoValue}}},
      // The opponent goes idle at once and the machines change on the next frame; "ot" stays off
      // until the next change.
      {{{"Opponent Two", "1", "", 0, {Requests(4), MachinesOn(true, true)}},
        {"", "", "", 0.05, {MachinesOn(false, true)}},
        {"", "", "", 2, {MachinesOn(false, true)}},
        {"Opponent Two", "0", "", 0.05, {MachinesOn(true, false)}}}},
      {{{"Both Opponents", "0", "", 0.05, {Requests(4), MachinesOn(false, false)}},
        {"Both Opponents", "1", "", 0.05, {MachinesOn(true, true)}}}},
      {{{"Double Kill Events", "darken", "", 0,
         {Hidden("Mask1"), Camera(2, true), AlphaIs("bg", 0), AlphaIs("ot1", 0), AlphaIs("ot", 0)}},
        {"Double Kill Events", "airship", "", 3.05, {ShowsPicture("bg", 1, true), AlphaIs("bg", 0.3f)}},
        {"Double Kill Events", "brighten", "", 0.15,
         {Camera(1, true), AlphaIs("ot1", 1), AlphaIs("ot", 1), Active("Mask1"), ShowsPicture("bg", 0, true), AlphaIs("bg", 1)}}},
       {{Camera_Deep, -10}, {Note_Belong_O, kNoValue}}},
      // The defeat swaps in the defeated player; the kill after it only posts the red-to-black.
      {{{"Double Kill Events", "gonnakill", "", 0.1, {AlphaIs("ot", 0.5f), Wears("hero", "stagehero")}},
        {"", "", "", 0.65,
         {AlphaIs("ot", 0), ColourIs("bg", kBlack), AlphaIs("Mask", 0), Hidden("Mask1"), Active("Mask2"),
          Wears("hero", "HERO_Defeat_Nomal")}},
        {"Double Kill Events", "kill", "", 0.5, {Wears("hero", "HERO_Defeat_Nomal"), AlphaIs("Mask", 0)}}},
       {{RedToBlack, 0}}},
      {{{"Cam lock in Meeting", "in", "rival"}, {"Cam lock in Meeting", "in", ""}, {"Cam lock in Meeting", "in", "closs"},
        {"Cam lock in Meeting", "out", "rival"}},
       {{CameraThing, 40}, {Camera_MoveToIn, -2.5f}, {CameraThing, 40}, {Camera_MoveToIn, 2.5f}, {CameraThing, 70}}},
      {{{"Cam lock in Who", "in", "rival"}, {"Cam lock in Who", "in", ""}, {"Cam lock in Who", "", "x"},
        {"Cam lock in Who", "in", "closs"}},
       {{CameraThing, 53}, {Camera_MoveToIn, -2.5f}, {CameraThing, 53}, {Camera_MoveToIn, 2.5f}, {Camera_MoveToIn, 0},
        {CameraThing, 70}}},
      {{{"ChangeScene2", "", "", 0.55, {Hidden("Mask1"), Hidden("mate"), Active("Mask2"), AlphaIs("Mask", 0)}},
        {"Who Buzz", "1", "", 0, {Active("Mask1")}},
        {"Who Buzz", "2", "", 0, {Active("Mask2")}},
        {"ChangeScene3", "", "", 0.55,
         {Active("mate"), Active("Mask3"), Hidden("Mask2"), Wears("ot", "Coronation_Queen_GLITCH"), AlphaIs("Mask", 0)}}},
       {{HudFade, 0}}},
      {{{"Who Buzz", "", "", 0, {Active("Mask")}}}, {}, [](ScriptStage& s) { s.At("Mask")->SetActive(false); }},
      {{{"Turbulence Ending", "", "", 1.35, {TurnedTo("ot", {0, 0, 1500}), WorldXIs("ot", 20)}}}},
      {{{"Show Victory Guy", "joltLeft", "show", 0, {Active("jorn"), Hidden("jolt"), LocalXIs("jolt", -1.5f), LocalXIs("jorn", 1.5f)}},
        {"Show Victory Guy", "joltRight", "show", 0, {Active("jolt"), LocalXIs("jolt", 1.5f), LocalXIs("war", -1.5f)}},
        {"Show Victory Guy", "war", "show", 0, {Active("war")}},
        {"Show Victory Guy", "joltLeft", "", 0, {Hidden("jolt"), Active("war"), Active("jorn")}},
        {"Show Victory Guy", "war", "", 0, {Hidden("war")}},
        {"Show Victory Guy", "jorn", "", 0, {Hidden("jorn")}},
        {"Show Victory Guy", "joltMid", "show", 0, {Active("jolt")}}}},
      {{{"pilot", "", "", 1.35, {WorldXIs("ot", -1.5f)}}}, {{CameraThing, 0}}},
      {{{"Nova Drop", "", "", 0, {SecondRequests(8), ColourIs("ot1", kWhite), Plays("ot1", "Enter")}}}, {{Note_Belong_Other, kNoValue}}},
      {{{"Nova Boom", "", "", 1.15, {Plays("Mask1", "Enter"), ColourIs("Mask", kBlack)}}}, {{Shake, kNoValue}}},
      {{{"Armed End", "", "", 2.25, {AlphaIs("mate", 0), ScaleIs("mate", {1.5f, 0, 1}), AlphaIs("hero", 0), ScaleIs("hero", {1.2f, 0, 1})}}}},
  };
}

// Cases for the defeat, pink, finale, mirror and airblast scripts. In the finale's flashback the
// words pick from the opponent's pictures out of order: "moog" is 0, "doog" is 2 and "toog" is 1.
// The Mirror Crisis beats build on one another: the line event shows "text1", and the "1" after it
// must hide it again.
std::vector<Case> DefeatPinkAndFinaleCases() {
  // A beat without checks, such as Finale Drop "7", can still matter through the posts, which are
  // collected over the whole case and compared once at its end.
  return {
      {{{"Defeat Retro", "0", "", 0, {Hidden("bg")}},
        {"Defeat Fade", "", "", 0, {Active("bg")}},
        {"Defeat Retro", "1", "", 0, {Active("bg"), Wears("ot", "black"), Wears("hero", "HERO_Defeat_Scared")}}},
       {{Camera_Deep, -15}, {Camera_MOVEX, 0}, {Camera_Deep, 15}, {Camera_Deep, 15}}},
      {{{"DefeatEnd"}}, {{Camera_Deep, -15}, {RedToBlack, 0}}},
      {{{"pink toggle", "1", "", 0.25, {AlphaIs("Mask", 1), Active("Canvas")}},
        {"pink toggle", "0", "", 0.25, {AlphaIs("Mask", 0), Hidden("Canvas")}}},
       {{SceneUIMaskStart, 0}, {SceneUIMaskCloss, 0}}},
      {{{"pink Black", "", "", 0.25,
         {AlphaIs("hero", 0.1f), AlphaIs("ot", 0.1f), AlphaIs("mate", 0.1f), Hidden("bg2"), Active("bg3")}}},
       {{Camera_MOVEX, 0}, {HudFade, 0}, {Camera_Deep, -7}}},
      {{{"pink End", "", "", 0.45, {ColourIs("Mask1", kBlack)}}}},
      {{{"Finale Flashback Change", "moog", "", 0.55, {ShowsPicture("bg3", 0), AlphaIs("bg3", 0.5f)}},
        {"Finale Flashback Change", "doog", "", 0, {ShowsPicture("bg3", 2)}},
        {"Finale Flashback Change", "toog", "", 0, {ShowsPicture("bg3", 1)}},
        {"Finale Flashback Change", "flash", "", 0.95, {ColourIs("Mask", {0.9f, 0, 0, 0}), AlphaIs("bg3", 0)}}}},
      {{{"Finale Drop", "0", "", 0.25, {Active("bg5"), Camera(3, true), ScaleIs("ot", {1, 1, 1}), WorldXIs("ot", 1.5f + 0.2f)}},
        {"Finale Drop", "7", "", 0},
        {"Finale Drop", "1", "", 0, {Camera(1, true)}}},
       {{Camera_Deep, -60}, {FinaleOtherHead, kNoValue}, {Camera_Deep, 60}},
       [](ScriptStage& s) {
         // Starts at a size other than 1, so the check for a scale of 1 proves that the drop sets
         // it.
         s.At("ot")->transform()->localScale = {2, 2, 2};
         // Starts off centre. The expected world x is 1.5 + 0.2 = 1.7, so a drop that ignored this
         // offset and ended at 1.5 would fail.
         s.At("ot")->transform()->localPosition = {0.2f, 0, 0};
       }},
      {{{"Finale End"}}, {{Camera_Deep, -60}, {RedToBlack, 0}}},
      // A picture the stage's WTF layer has is shown; any other word dims to red and shows the backdrop.
      {{{"WTF O2", "fly", "", 1.05, {Active("Canvas/WTF/fly"), Hidden("Canvas/bg"), ColourIs("Mask", {0, 0, 0, 0.5f})}},
        {"WTFEND", "", "", 0, {Hidden("Canvas/WTF")}}}},
      {{{"WTF O2", "die", "", 1.05,
         {Active("Canvas/bg"), ColourIs("Mask", kClear), ScaleIs("ot", {0.7f, 0.7f, 0.7f}), LocalIs("hero", {1.3f, -4, 0}),
          LocalIs("ot", {-1.69f, -4, 0}), TurnedTo("ot", {0, 180, 0})}}},
       {{HudFade, 1}, {RedToBlack, 0}, {HudFade, 0}}},
      {{{"Mirror Crisis Events", "2", "", 0, {Hidden("bgred"), Hidden("bglou"), Hidden("bgblue"), Active("bgblack")}},
        {"Mirror Crisis Events", "3", "", 0, {Hidden("bgred"), Hidden("bgblue"), Active("bglou"), Hidden("bgblack")}},
        {"Mirror Crisis Events", "0", "", 0, {Hidden("bgred"), Hidden("bglou"), Active("bgblue"), Hidden("bgblack")}},
        {"Mirror Crisis line", "", "", 0, {Active("text1")}},
        {"Mirror Crisis Events", "1", "", 0,
         {Active("bgred"), Hidden("bglou"), Hidden("bgblue"), Hidden("text1"), Hidden("bgblack")}}}},
      {{{"airblast", "", "", 0.05, {Sounds("", "soundAirblast.ogg")}}}, {{Camera_Deep, 15}}},
  };
}

// Cases for dodging, stage changes, blackouts and the numbered triggers. Many of them play a
// script and then its opposite on the same stage, so the second beat proves the way back:
// "hudblack" ends in black and "hudwhile" has to lead from there to white. The order of such beats
// cannot be changed freely.
std::vector<Case> StageSwitchAndBlackoutCases() {
  // Later beats without an event follow one effect through its stages. Triggers oh "3" has "Mask3"
  // full at 0.95 s, and 1.1 s later, at 2.05 s, it is clear again and "Mask4" is shown. The
  // endless one, "11", starts from 0 and is read at 0.5, 1, 2 and 3 s as 0.25, 0.5, 0 and 0.5: it
  // rises for a second by 0.5, falls for a second, and rises again.
  return {
      {{{"DodgeEvent", "1.5", "", 0.45, {Active("Canvas/space"), Plays("Canvas/space", "dodge"), Sounds("Canvas"),
                                         ColourIs("Mask", kClear)}}}},
      {{{"DodgeEvent", "1", "", 0.45, {Active("Canvas/space")}}}, {}, [](ScriptStage& s) {
         // Removed at once and not at the end of a frame, so that the event that follows already
         // finds no "Mask".
         engine::Object::DestroyImmediate(s.At("Mask"));  // no colour layer: the rest goes on, silently
       }},
      {{{"change_stage", "memory", "", 0.5, {Camera(1, false), Active("Mask1"), AlphaIs("bg", 0)}},
        {"", "", "", 0.55},
        {"bgremove", "", "", 0, {Camera(1, true), Hidden("Mask1"), AlphaIs("bg", 1)}}},
       {{Note_Belong_O, kNoValue}}},
      {{{"roadend", "", "", 0.75, {ColourIs("Mask", kBlack)}}}, {{HudFade, 0}}},
      {{{"hudblack", "", "", 0.55, {ColourIs("mate", kBlack), ColourIs("bg", kBlack), ColourIs("ot", kBlack)}},
        {"hudwhile", "", "", 0.55, {ColourIs("mate", kWhite), ColourIs("bg", kWhite), ColourIs("ot", kWhite)}}}},
      {{{"shadowplay", "", "", 0.55,
         {ColourIs("mate", kClear), ColourIs("ot", kClear), ColourIs("bg", kClear), Active("Mask2"), ColourIs("hero", kBlack)}}}},
      {{{"shadowplaycc", "a", "", 0.35,
         {ColourIs("ot", kBlack), ColourIs("ot1", kBlack), ColourIs("mate", kBlack), ColourIs("hero", kBlack), AlphaIs("Mask1", 1)}},
        {"shadowplaycc", "b", "", 0.35,
         {ColourIs("ot", kWhite), ColourIs("ot1", kWhite), ColourIs("mate", kWhite), ColourIs("hero", kWhite), AlphaIs("Mask1", 0)}},
        {"shadowplaycc", "c", "", 10.05,
         {ColourIs("Mask", kClear), ColourIs("ot", Times(kWhite, 0.5f)), ColourIs("mate", Times(kWhite, 0.5f)),
          ColourIs("hero", Times(kWhite, 0.5f)), ColourIs("ot1", Times(kWhite, 0.5f)), AlphaIs("Mask1", 0)}}}},
      {{{"shadowplaycc", "a", "", 0.35, {ColourIs("ot", kBlack)}}}, {}, [](ScriptStage& s) {
         // Clears the director's reference while the object "ot1" stays on the stage. The case
         // lists no warning, so the script has to pass over the missing opponent quietly and still
         // darken "ot".
         s.scene.director->OtherObj1 = nullptr;  // a stage without a second opponent
       }},
      {{{"Schut Gun", "", "piss", 0,
         {Requests(8), Plays("ot", "Shoot"), Plays("hero", "taunts"), Plays("Word", "idle"), Plays("piss", "pissard death")}},
        {"Schut Gun", "", "cheese", 0, {Plays("cheese", "cheeseslime death"), Plays("fork", "Idle")}}}},
      {{{"Stage Event", "ending", "", 0, {Plays("Mask1", "boom"), Hidden("bsche")}}}},
      {{{"Cam Zoom Interval", "4", "", 0.55,
         {AlphaIs("ot", 0), AlphaIs("ot1", 0), AlphaIs("Mask", 1), AlphaIs("Mask1", 0), AlphaIs("Mask2", 1)}},
        {"Cam Zoom Interval", "0", "", 0.8,
         {AlphaIs("ot", 1), AlphaIs("ot1", 1), AlphaIs("Mask1", 1), AlphaIs("Mask", 0), AlphaIs("Mask2", 0), GroupIs("Canvas", 1)}},
        {"", "", "", 0.15, {GroupIs("Canvas", 0)}}}},
      {{{"Triggers Alone", "20", "", 0.65,
         {AlphaIs("Mask", 0.5f), AlphaIs("mate", 0), AlphaIs("hero", 0), Wears("ot", "Beta_Twin_Sit")}},
        {"Triggers Alone", "6", "", 0.65, {Wears("ot", "Beta_Twin"), AlphaIs("mate", 1), AlphaIs("hero", 1)}},
        {"Triggers Alone", "10", "", 0.65, {AlphaIs("ot1", 0)}},
        {"Triggers Alone", "7", "", 0.65, {AlphaIs("ot1", 1)}},
        {"Triggers Alone", "0", "", 0.35, {AlphaIs("Mask", 0), Active("Mask2")}}}},
      {{{"Triggers Deepwater", "8", "", 0, {Active("Mask")}}}, {}, [](ScriptStage& s) { s.At("Mask")->SetActive(false); }},
      {{{"Triggers oh", "1", "", 0.55, {AlphaIs("Mask2", 1)}},
        {"Triggers oh", "2", "", 1.05, {AlphaIs("Mask", 0.8f)}},
        {"Triggers oh", "10", "", 1.05, {AlphaIs("Mask2", 0), AlphaIs("Mask", 0)}},
        {"Triggers oh", "3", "", 0.95, {AlphaIs("Mask3", 1), Hidden("Mask4")}},
        {"", "", "", 1.1, {AlphaIs("Mask3", 0), Active("Mask4")}},
        {"Triggers oh", "4", "", 0.25, {Active("Canvas/anim"), GroupIs("Canvas/anim", 1)}},
        {"Triggers oh", "5", "", 0, {Hidden("Canvas/anim")}},
        {"Triggers oh", "12", "", 0.55, {GroupIs("Canvas/Mask44", 1)}}},
       {{Shake, kNoValue}}},
      // Back and forth forever, at an even pace.
      {{{"Triggers oh", "11", "", 0.5, {AlphaIs("Mask1", 0.25f)}},
        {"", "", "", 0.5, {AlphaIs("Mask1", 0.5f)}},
        {"", "", "", 1, {AlphaIs("Mask1", 0)}},
        {"", "", "", 1, {AlphaIs("Mask1", 0.5f)}}},
       {},
       [](ScriptStage& s) { s.Renderer("Mask1")->color.a = 0; }},
      {{{"Triggers Grudge", "0", "", 0, {Active("Mask2")}},
        {"Triggers Grudge", "1", "", 1.05, {AlphaIs("Mask3", 1)}},
        {"Triggers Grudge", "3", "", 0.15, {Active("Mask4"), AlphaIs("Mask4", 1), Plays("Mask4", "start")}},
        {"Triggers Grudge", "5", "", 0, {PlayerRequests(9), Plays("hero", "Spin"), Hidden("Mask5")}},
        {"Triggers Grudge", "6", "", 0, {Requests(8), PlayerRequests(9), Plays("ot", "Twin Falling")}},
        {"Triggers Grudge", "10"}},
       {{Note_Belong_Self, kNoValue}}},
      {{{"Triggers Grudge", "2", "", 0.15, {Active("Mask"), AlphaIs("Mask", 1), Plays("Mask", "start")}}}, {},
       [](ScriptStage& s) { s.At("Mask")->SetActive(false); }},
      {{{"Triggers Phantom", "0", "", 1.05, {AlphaIs("ot", 1), ScaleIs("ot", {1.7f, 1.7f, 1.7f})}},
        {"Triggers Phantom", "1", "", 0, {Requests(8), Plays("ot", "Green Eye Loop")}},
        {"", "", "", 7.05, {AlphaIs("Mask", 0.5f), ScaleIs("ot", {3, 3, 3})}},
        {"Triggers Phantom", "2", "", 0.55, {AlphaIs("Mask", 0), ScaleIs("ot", {1.7f, 1.7f, 1.7f})}},
        {"Triggers Phantom", "5", "", 0.55, {ScaleIs("ot", {0, 0, 0})}}}},
      {{{"Triggers Nightwood", "3", "", 0.65, {Active("Mask1/Rain"), ColourIs("Mask", {1, 1, 1, 0})}}}},
      {{{"BalckRain", "", "", 0.99, {ColourIs("Mask", {0, 0, 0, 0}), AlphaIs("Mask1/Rain", 1)}},
        {"", "", "", 1.05, {AlphaIs("Mask1/Rain", 0.6f)}}}},
  };
}

// Cases for the numbered events, the ghost, ByeHud2, the N5 and N8 scripts and the gifts. In
// GhostFade the first value sets the length and the second the direction: "0.4" with "1" is
// checked at 0.45 s for full opacity, "0.8" with "0" at 0.85 s for none. ByeHud2 "5" comes last in
// its case, because it hides the characters that the earlier beats check.
std::vector<Case> NumberedAndPuppetCases() {
  const auto noVideo = [](ScriptStage& s) {
    // Takes away both video parts for the second Evenn6 case, which lists no warning: the script
    // must do the rest of its work without them and say nothing.
    engine::Object::DestroyImmediate(s.At("VideoMask"));
    engine::Object::DestroyImmediate(s.At("Quad"));
  };
  // Where one event's leftovers would blur the next, the cases are kept apart. A score of "0400"
  // shows "g3" and "0600" shows "a1", while "0900" must show none of the gifts checked, so it gets
  // a stage of its own. N5 Second Event expects an opacity of 0.5 for "ot" straight after the
  // event, its starting value, and 0 after 0.25 s.
  return {
      {{{"Evennn1", "", "", 0.65, {WorldIs("ot1", {0.21f, -2.5f, 0}), Active("ot1"), Active("Mask2")}},
        {"", "", "", 0.4, {ColourIs("Mask", kClear)}}},
       {},
       [](ScriptStage& s) { s.At("ot1")->SetActive(false); }},
      {{{"Evennn2", "", "", 1.05, {ColourIs("Mask", kClear)}}, {"Evennn3", "", "", 1.05, {ColourIs("Mask", kClear)}}}},
      {{{"Evenn1", "", "", 0.75, {AlphaIs("ot", 1)}}, {"Evenn2", "", "", 0.75, {AlphaIs("hero", 1)}}},
       {{Camera_Add_null_cat, 0.5f}}},
      {{{"Evenn3", "", "", 0.25,
         {ColourIs("Mask", kClear), Active("ot1"), ColourIs("bg", kWhite), MaterialIs("ot", "Sprites/Default"),
          MaterialIs("hero", "Sprites/Default"), Active("Mask3")}},
        {"Evenn5", "", "", 0.25, {Hidden("Mask3"), ColourIs("Mask", kClear), Wears("ot", "friend")}}},
       {{Camera_Add_null_cat, 0.5f}, {Camera_Add_null_cat, 0.5f}},
       [](ScriptStage& s) { s.At("ot1")->SetActive(false); }},
      {{{"Evenn4", "", "", 0.85, {ColourIs("Mask", kBlack)}}}},
      {{{"Evenn7", "", "", 1.55, {ColourIs("Mask", kBlack)}}}},
      {{{"Evenn6", "", "", 0.65,
         {Hidden("VideoMask"), Hidden("Quad"), Hidden("ot1"), ShowsPicture("bg", 0), Wears("ot", "friendAlt"),
          Wears("hero", "sneeralt"), Active("Mask2"), ColourIs("Mask", kClear)}}},
       {{Camera_Add_null_cat, 0.5f}}},
      {{{"Evenn6", "", "", 0.65, {Hidden("ot1"), Active("Mask2")}}}, {{Camera_Add_null_cat, 0.5f}}, noVideo},
      {{{"GhostFade", "0.4", "1", 0.45, {AlphaIs("ot", 1), LocalXIs("ot", 4.45f)}},
        {"GhostFade", "0.8", "0", 0.85, {AlphaIs("ot", 0), LocalXIs("ot", 7.77f)}}}},
      {{{"ShowGhost", "", "", 0.55,
         {AlphaIs("Mask", 0), ColourIs("hero", kWhite), ColourIs("Max", kWhite), ColourIs("bg1/gan", kWhite),
          ColourIs("bg1/Masky", kWhite), ColourIs("bg1/cam", kWhite), ColourIs("bg1/mufla", kWhite)}}}},
      {{{"ByeHud2", "1", "", 0, {Active("Mask2")}},
        {"ByeHud2", "0", "", 0, {Hidden("Mask2"), Active("hero1"), Plays("Max", "altA")}},
        {"ByeHud2", "2", "", 0, {Plays("Mask2/Masky", "Go"), Plays("Mask2/JesterPick", "GO"), Plays("Mask2/Ragdoll", "GO")}},
        {"ByeHud2", "4", "", 0.75, {LocalXIs("ot1", -10), AlphaIs("ot1", 0)}},
        {"ByeHud2", "3", "", 0.75, {LocalXIs("ot1", -4), AlphaIs("ot1", 1)}},
        {"ByeHud2", "7", "", 0.25, {AlphaIs("Mask3", 1)}},
        {"ByeHud2", "8", "", 0, {Active("Mask4")}},
        {"ByeHud2", "5", "", 0,
         {Active("bg3"), Hidden("bg"), AlphaIs("ot", 0), AlphaIs("Max", 0), AlphaIs("hero", 0), AlphaIs("hero1", 0),
          AlphaIs("ot1", 0), Hidden("bg1")}}}},
      {{{"Liight", "", "", 0.19, {AlphaIs("Mask3", 1)}}, {"", "", "", 0.25, {AlphaIs("Mask3", 0)}}}},
      {{{"Alt Idle Animation", "", "", 0, {Plays("Max", "-alt")}}}},
      {{{"Puppet N5 Event", "", "", 0,
         {AlphaIs("ot", 0), Active("Mask2"), Camera(0.7f, false), CameraAt({1.1f, -2, -10})}},
        {"", "", "", 0.4, {Hidden("Mask2"), LocalIs("ot", {1.16f, -1.78f, 0}), ColourIs("ot", kWhite), ColourIs("Mask", kClear)}}}},
      {{{"N5 Second Event", "", "", 0, {CameraAt({0.3f, -2, -10}), Camera(0, true), AlphaIs("ot", 0.5f)}},
        {"", "", "", 0.25,
         {AlphaIs("ot", 0), LocalIs("hero", {0.71f, -1.91f, 0}), Hidden("bg1"), Active("bg2"), Hidden("Canvas")}},
        {"N5 Second_1 Event", "", "", 0.55, {CameraAt({0.3f, -2, -10}), ColourIs("Mask", kClear)}}},
       {{Camera_Deep, -13}}},
      {{{"hero_N5", "", "", 0, {Wears("hero", "jester_mask")}},
        {"N5_1", "3", "", 0, {Drifts({1, 0, 0}), Hidden("bg2/gold")}},
        {"N5_1", "0", "", 0, {Drifts({0, 0, 0}), Active("bg2/gold")}},
        {"N5_TIME", "01:30", "", 0, {TextIs("Canvas/TXT", "01:30")}},
        {"Glitch Red Static", "41", "", 0.55, {ColourIs("Mask", {0, 0, 0, 0.5f})}},
        {"Glitch Red Static", "40", "", 0.55, {ColourIs("Mask", kBlack)}}}},
      {{{"Set Gifts Score", "0400", "", 0,
         {TextIs("bg2/text", "0400"), Hidden("bg2/give_1"), Active("bg2/give_2"), Active("bg2/gift/g3"),
          Hidden("bg2/gift/g0"), Hidden("bg2/gift/g2")}},
        {"Set Gifts Score", "0600", "", 0, {TextIs("bg2/text", "0600"), Active("bg2/ani/a1"), Hidden("bg2/ani/a0")}}}},
      {{{"Set Gifts Score", "0900", "", 0,
         {TextIs("bg2/text", "0900"), Active("bg2/give_1"), Hidden("bg2/give_2"), Hidden("bg2/gift/g0"),
          Hidden("bg2/gift/g3"), Hidden("bg2/ani/a0"), Hidden("bg2/ani/a3")}}}},
      {{{"cus_ball", "", "enter", 0, {Active("Mask2"), Plays("Mask2", "enter")}},
        {"cus_ball", "", "open", 0, {Plays("Mask2", "open")}},
        {"pinkslip", "", "", 0.55, {AlphaIs("Canvas/pink", 1)}}}},
      {{{"N8_BG1", "tablet", "open", 0.05, {Plays("Mask2", "open"), Active("bg2"), Hidden("bg3")}},
        {"N8_BG1", "tablet", "close", 0, {Plays("Mask2", "close")}},
        {"", "", "", 3.05,
         {AlphaIs("ot", 0), AlphaIs("hero", 0.7f), LocalIs("hero", {0, -3.73f, 0}),
          ScaleIs("hero", {0.8f, 0.8f, 0.8f}), AlphaIs("bg3/gogogo", 0), Active("bg3"), Hidden("bg2")}}}},
      {{{"N8_ST", "D", "", 0.15, {Active("bg2"), Hidden("bg1"), AlphaIs("ot", 0.85f)}},
        {"n8_map", "north", "", 3.05, {Active("bg3/north"), AlphaIs("bg3/north", 0)}},
        {"n8_bg2_cut", "", "cut1", 0.15, {AlphaIs("hero", 0), Active("bg4"), Hidden("bg3")}},
        {"n8_bg2_cut", "", "cut2", 0, {Hidden("bg4/cut1"), Active("bg4/cut2")}},
        {"n8_bg5", "", "", 0.15,
         {AlphaIs("hero", 0.3f), LocalIs("hero", {0.11f, -2.4f, 0}), ScaleIs("hero", {1.15f, 1.15f, 1.15f}), Active("bg5"),
          Hidden("bg4")}},
        {"n8_bg5_sf", "", "", 0.15, {LocalIs("ot", {0.74f, -4.5f, 0}), AlphaIs("ot", 0.85f)}},
        {"n8_bg5_scare", "", "", 0, {Active("bg5/sf_jump")}},
        {"n8_bg5_scare", "", "hide", 0, {Hidden("bg5/sf_jump")}}}},
  };
}

// A stage without a part a script names: the part is named in a warning and the rest plays.
std::vector<Case> MissingPartCases() {
  // Both cases check that the script goes on in spite of the gap: the score text still becomes
  // "0200" without the gifts, and the player keeps the look he had when the new one cannot be
  // found. The expected words are the song number, the event and the part.
  return {
      {{{"Set Gifts Score", "0200", "", 0, {TextIs("bg2/text", "0200")}}},
       {},
       [](ScriptStage& s) { engine::Object::DestroyImmediate(s.At("bg2/gift")); },
       {"1144", "Set Gifts Score", "bg2/gift"}},
      {{{"hero_N5", "", "", 0, {Wears("hero", "stagehero")}}},
       {},
       [](ScriptStage& s) { Must(s.scene.director->PlayerFSM.Get())->SelfController.erase("jester_mask"); },
       {"1144", "hero_N5", "jester_mask"}},
  };
}

// Plays the cases one after another in a single test. For each it builds a stage, sets the static
// values, applies the case's own change, starts listening, plays the beats, and then compares the
// posts and the log. The listening has to start after the setup, or the building of the stage
// would count as part of the script's work.
TEST(StoryScripts, EachScriptOnAStageWithWhatItNames) {
  std::vector<Case> cases;
  // A new group of cases has to be added to this list, or it is compiled but does not run.
  for (auto part : {LightAndShadeCases, DefeatPinkAndFinaleCases, StageSwitchAndBlackoutCases, NumberedAndPuppetCases,
                    MissingPartCases})
    for (Case& c : part()) cases.push_back(std::move(c));
  for (const Case& c : cases) {
    // Built anew for each case, so that hidden objects, changed looks and running fades do not
    // carry over.
    ScriptStage stage;
    // These are static and survive the stage, so a fresh ScriptStage does not clear them. No case
    // expects -1, which makes a request that was not posted stand out.
    Rival_Anmition::Other_AnmiType = Rival_Anmition1::Other_AnmiType1 = Hero_Anmition::Self_AnmiType = -1;
    // The starting values that cases rely on when they expect Camera(1, true) after a script has
    // undone its change.
    BGcameraMove::belongselfX = 1;
    BGcameraMove::IsLeftRightMove = true;
    if (c.before) c.before(stage);
    // The first list holds the events posted with a number, the second those without, which the
    // cases write with kNoValue. An event in neither list goes unnoticed, so a case that expects a
    // new one needs it added here.
    Posts posts({HudFade, Camera_Deep, Camera_MOVEX, Camera_MoveToIn, CameraThing, RedToBlack, SceneUIMaskStart,
                 SceneUIMaskCloss, Note_Belong_Focusother, Camera_Add_null_cat},
                {Note_Belong_Other, Note_Belong_Self, Note_Belong_O, Shake, FinaleOtherHead});
    LogLines log;
    // The label for failure messages. A beat without an event keeps the label of the one before,
    // so a late check still names the script it belongs to.
    std::string what = c.beats.front().event;
    for (const Beat& beat : c.beats) {
      if (!beat.event.empty()) {
        what = "\"" + beat.event + "\" \"" + beat.first + "\" \"" + beat.second + "\"";
        stage.Play(beat.event, beat.first, beat.second);
      }
      // Runs for the empty beats too; this is how a case waits between two looks at the same
      // effect.
      stage.scene.driver.RunFor(beat.run);
      for (const Check& check : beat.checks) check(stage, what);
    }
    // Fatal because the loop below indexes both lists by the expected count. A wrong number of
    // posts ends the whole test here, including the cases still to come.
    ASSERT_EQ(posts.seen.size(), c.posts.size()) << what;
    for (std::size_t i = 0; i < c.posts.size(); ++i) {
      EXPECT_EQ(posts.seen[i].first, c.posts[i].first) << what << ": post " << i;
      // The values are floats, some of them fractions such as 0.5 and -2.5, so they are compared
      // with a small margin.
      EXPECT_NEAR(posts.seen[i].second, c.posts[i].second, 1e-5f) << what << ": post " << i;
    }
    if (c.warning.empty()) {
      // Prints the first logged line on failure, which usually names the part that the fixture
      // stage lacks.
      EXPECT_TRUE(log.lines.empty()) << what << ": " << (log.lines.empty() ? "" : log.lines.front());
    } else {
      EXPECT_TRUE(log.Has(c.warning)) << what;
      // A second line would mean that the missing part disturbed more than the one step that needs
      // it.
      EXPECT_EQ(log.lines.size(), 1u) << what;
    }
  }
}

}  // namespace
}  // namespace game::test
