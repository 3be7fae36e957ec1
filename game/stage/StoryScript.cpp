/*
 * Holds the stage reactions of the songs as a table of rows, and decides which event values a row
 * takes. Four functions each build one run of rows, and Table joins them on first use, in a fixed
 * order, into one list that is kept from then on. Building a row does not touch the stage: it only
 * describes targets and steps, which StoryPlayer carries out when a row's event name and both
 * values fit. Since one event can fit several rows, steps common to all its values sit in a row
 * with kAnyValue, and rows for single values add to them.
 */
#include "game/stage/StoryScript.h"

#include <algorithm>

#include "engine/render/Materials.h"

namespace game {

// Compares whole strings by content, so case and leading zeros count and numbers are plain text.
// The "Set Gifts Score" row for "0400" accepts "0400" but neither "400" nor "0400 ". A row plays
// only if this holds for both its first and its second match.
bool StoryMatch::Accepts(std::string_view value) const {
  // Only the first `count` slots take part. Is("0") fills one slot and leaves two default views,
  // which are empty; searching the whole array would make that row accept an empty value as well.
  // The count must stay between 0 and 3, the size of the array, or the end iterator would run past
  // it.
  const auto begin = values.begin(), end = values.begin() + count;
  switch (kind) {
    // The list is not looked at here, so a default StoryMatch, with no values and a count of 0,
    // accepts everything, including an empty value.
    case Kind::Any: return true;
    // One hit among the listed values is enough: Is("1", "1.5") on "DodgeEvent" takes "1" and
    // "1.5" but not "1.50".
    case Kind::Is: return std::find(begin, end, value) != end;
    // The exact opposite of Is for the same list. IsNot("0") on "Both Opponents" therefore takes
    // "1", "off" and an empty value alike, so a misspelt value lands in this row rather than in
    // none.
    case Kind::IsNot: return std::find(begin, end, value) == end;
  }
  // The cases above cover every Kind, so this is reached only if `kind` holds a value outside the
  // enum; such a row then accepts nothing. It also gives every path a return value.
  return false;
}

namespace {

using enum GameSceneEvent;
using P = StoryPresence;

// Sent by "Triggers Grudge" for "5", ahead of the Play step that names "Spin" on the same target.
constexpr int kPlayerPoseRequest = 9;    // the player plays the pose a script names
// Rows that name a pose with Play on an opponent send this first, because a machine still in
// charge could replace the pose. "Nova Drop" sends it to the second opponent, so the number serves
// both opponents. "Lights on Ending" sends it twice, the second time at 0.1 together with "bwomp".
constexpr int kOpponentPoseRequest = 8;  // the opponent's machine leaves the script's pose alone
// Sent by the kAnyValue rows of "Opponent Two" and "Both Opponents", so it goes out whatever the
// first value is, before the rows that switch the machines on the next frame.
constexpr int kOpponentIdleRequest = 4;
constexpr engine::Color kClear = engine::Color::Clear();

// Named children of the stage root (found under the parent of the mask and of the player, which
// is the stage root).
constexpr StoryTarget kBg1 = Child("bg1"), kBg2 = Child("bg2"), kBg3 = Child("bg3"), kBg4 = Child("bg4"),
                      kBg5 = Child("bg5");
// kStageCanvas is the stage child named "Canvas", the same one the "Canvas/..." paths start from.
// It is a different constant from kCanvas: "pink toggle" switches kStageCanvas, while "Cam Zoom
// Interval" fades kCanvas, so take care which one a new row names.
constexpr StoryTarget kMax = Child("Max"), kStageCanvas = Child("Canvas");

// "Opponent Two" shows how rows add up. With first value "1", the kAnyValue row asks the opponent
// to go idle, the "0" row is passed over, and the "1" row turns the second opponent's machine on
// and the opponent's off. With "2" only the idle request goes out and the machines stay as they
// were. "Double Kill Events" keeps state between events: "darken" hides both opponents, the
// background and kMask1, and "brighten" brings them back, with picture 0 in place of the picture 1
// that "airship" took. Whatever one hides, the other has to restore.
std::vector<StoryScript> LightAndShade() {
  return {
      {"Lights out", kAnyValue, kAnyValue,
       {Tint(kMask, White(0.7f), 0.1f), Tint(kMask, kBlackColour, 0.2f).Then(), Take(kPlayer, "whitehero").At(0),
        Take(kOpponent, "whitegreen")}},
      {"Lights on", kAnyValue, kAnyValue, {Fade(kMask, 0, 0.1f), Take(kPlayer, "heroCar"), Take(kOpponent, "shade3")}},
      {"Lights on Ending", kAnyValue, kAnyValue,
       {Request(kOpponent, kOpponentPoseRequest), Fade(kMask, 0, 0.3f), SortingOrder(kPlayer, -2),
        SetLocal(kPlayer, {-2.072f, -0.68f, 0}), Take(kPlayer, "hero_vent"), Take(kOpponent, "shade3"),
        Take(kPartner, "stereo_taken"), Request(kOpponent, kOpponentPoseRequest).At(0.1f), Play(kOpponent, "bwomp")}},
      {"Lights Down O2", kAnyValue, kAnyValue, {Tint(kMask, kBlackColour, 0.5f), Take(kOpponent, "meanface")}},
      {"Sax Solo", kAnyValue, kAnyValue,
       {Post(Note_Belong_Other), Activate(Child("Sax Solo")), MoveLocalX(Child("Sax Solo"), 7, 17),
        Deactivate(Child("Sax Solo")).Then(), Post(Note_Belong_Self).At(3)}},
      {"bye mate", kAnyValue, kAnyValue, {MoveWorldX(kPartner, -14, 2)}},
      {"scream danger", kAnyValue, kAnyValue,
       {Tint(kMask, Red(0.3f), 0.4f), Tint(kMask, Red(0.5f), 0.4f), SortingOrder(kBackground, 0), SetLocalZ(kMask1, 10),
        Post(Note_Belong_Other), Post(Note_Belong_Focusother, 20)}},
      {"unscream danger", kAnyValue, kAnyValue,
       {Tint(kMask, kWhiteColour, 0.1f), SetLocalZ(kMask1, 0), Post(Note_Belong_O), Fade(kMask, 0, 0.2f),
        SortingOrder(kBackground, -3)}},
      // The opponent goes idle at once; the machines are switched on the next frame.
      {"Opponent Two", kAnyValue, kAnyValue, {Request(kOpponent, kOpponentIdleRequest)}},
      {"Opponent Two", Is("0"), kAnyValue,
       {Machine(kSecondOpponent, false).NextFrame(), Machine(kOpponent, true).NextFrame()}},
      {"Opponent Two", Is("1"), kAnyValue,
       {Machine(kSecondOpponent, true).NextFrame(), Machine(kOpponent, false).NextFrame()}},
      {"Both Opponents", kAnyValue, kAnyValue, {Request(kOpponent, kOpponentIdleRequest)}},
      {"Both Opponents", Is("0"), kAnyValue,
       {Machine(kOpponent, false).NextFrame(), Machine(kSecondOpponent, false).NextFrame()}},
      {"Both Opponents", IsNot("0"), kAnyValue,
       {Machine(kOpponent, true).NextFrame(), Machine(kSecondOpponent, true).NextFrame()}},
      {"Double Kill Events", Is("darken"), kAnyValue,
       {Deactivate(kMask1), BelongSelfX(2), SetAlpha(kBackground, 0), SetAlpha(kSecondOpponent, 0), SetAlpha(kOpponent, 0),
        Post(Camera_Deep, -10)}},
      {"Double Kill Events", Is("airship"), kAnyValue, {TakePicture(kBackground, 1, true), Fade(kBackground, 0.3f, 3)}},
      {"Double Kill Events", Is("brighten"), kAnyValue,
       {BelongSelfX(1), SetAlpha(kSecondOpponent, 1), SetAlpha(kOpponent, 1), Activate(kMask1),
        TakePicture(kBackground, 0, true), Fade(kBackground, 1, 0.1f), Post(Note_Belong_O)}},
      {"Double Kill Events", Is("gonnakill"), kAnyValue,
       {Fade(kMask, 1, 0.2f), SetAlpha(kOpponent, 0).Then(), SetColour(kBackground, kBlackColour), Fade(kMask, 0, 0.5f),
        Deactivate(kMask1), Activate(kMask2), Take(kPlayer, "HERO_Defeat_Nomal")}},
      {"Double Kill Events", Is("kill"), kAnyValue, {Post(RedToBlack, 0)}},
      {"Cam lock in Meeting", Is("in"), Is("rival"), {Post(CameraThing, 40), Post(Camera_MoveToIn, -2.5f)}},
      {"Cam lock in Meeting", Is("in"), Is(""), {Post(CameraThing, 40), Post(Camera_MoveToIn, 2.5f)}},
      {"Cam lock in Meeting", Is("in"), Is("closs"), {Post(CameraThing, 70)}},
      {"Cam lock in Who", Is("in"), Is("rival"), {Post(CameraThing, 53), Post(Camera_MoveToIn, -2.5f)}},
      {"Cam lock in Who", Is("in"), Is(""), {Post(CameraThing, 53), Post(Camera_MoveToIn, 2.5f)}},
      {"Cam lock in Who", Is(""), kAnyValue, {Post(Camera_MoveToIn, 0), Post(CameraThing, 70)}},
      {"Who Buzz", Is(""), kAnyValue, {Activate(kMask)}},
      {"Who Buzz", Is("1"), kAnyValue, {Activate(kMask1)}},
      {"Who Buzz", Is("2"), kAnyValue, {Post(HudFade, 0), Activate(kMask2)}},
      {"Turbulence Ending", kAnyValue, kAnyValue, {RotateZ(kOpponent, 1500, 1), MoveWorldX(kOpponent, 20, 1.3f)}},
      {"Show Victory Guy", Is("joltMid"), Is("show"), {Activate(Child("jolt"))}},
      {"Show Victory Guy", Is("warMid", "war"), Is("show"), {Activate(Child("war"))}},
      {"Show Victory Guy", Is("joltRight"), Is("show"),
       {Activate(Child("jolt")), SetLocalX(Child("jolt"), 1.5f), SetLocalX(Child("war"), -1.5f)}},
      {"Show Victory Guy", Is("joltLeft"), Is("show"),
       {Activate(Child("jorn")), SetLocalX(Child("jolt"), -1.5f), SetLocalX(Child("jorn"), 1.5f)}},
      {"Show Victory Guy", Is("joltMiddle", "joltRight", "joltLeft"), Is(""), {Deactivate(Child("jolt"))}},
      {"Show Victory Guy", Is("war"), Is(""), {Deactivate(Child("war"))}},
      {"Show Victory Guy", Is("jorn"), Is(""), {Deactivate(Child("jorn"))}},
      {"pilot", kAnyValue, kAnyValue, {Post(CameraThing, 0), MoveWorldX(kOpponent, -1.5f, 1.3f)}},
      {"Nova Drop", kAnyValue, kAnyValue,
       {Request(kSecondOpponent, kOpponentPoseRequest), Post(Note_Belong_Other), SetColour(kSecondOpponent, kWhiteColour),
        Play(kSecondOpponent, "Enter")}},
      {"Nova Boom", kAnyValue, kAnyValue,
       {Post(Shake), Play(kMask1, "Enter"), Tint(kMask, White(0.7f), 0.3f), Tint(kMask, kBlackColour, 0.8f).Then()}},
      {"Armed End", kAnyValue, kAnyValue,
       {Fade(kPartner, 0.5f, 0.3f).Loops(4, true), Fade(kPartner, 0, 1).Then(), Scale(kPartner, kX | kY, {1.5f, 0, 0}, 1),
        Fade(kPlayer, 0.5f, 0.3f).Loops(4, true).At(0), Fade(kPlayer, 0, 1).Then(),
        Scale(kPlayer, kX | kY, {1.2f, 0, 0}, 1)}},
  };
}

// The two "WTF O2" rows with a presence test ask about the same path, built from the first value,
// with opposite answers, so one or the other plays. For "die" the path is "Canvas/WTF/die", and
// the plain "die" row plays in addition to whichever of them fits. Their designated initialisers
// leave both matches at kAnyValue. "Mirror Crisis Events" keeps one of four backgrounds on: "0" is
// bgblue, "1" bgred, "2" bgblack and "3" bglou, and each row turns off the other three. A fifth
// background would have to be turned off in all four rows.
std::vector<StoryScript> DefeatPinkAndFinale() {
  return {
      {"Defeat Fade", kAnyValue, kAnyValue, {Activate(kBackground), Post(Camera_MOVEX, 0), Post(Camera_Deep, 15)}},
      {"Defeat Retro", Is("0"), kAnyValue, {Deactivate(kBackground), Post(Camera_Deep, -15)}},
      {"Defeat Retro", Is("1"), kAnyValue,
       {Activate(kBackground), Post(Camera_Deep, 15), Take(kOpponent, "black"), Take(kPlayer, "HERO_Defeat_Scared")}},
      {"DefeatEnd", kAnyValue, kAnyValue, {Post(Camera_Deep, -15), Post(RedToBlack, 0)}},
      {"pink toggle", Is("1"), kAnyValue, {Post(SceneUIMaskStart, 0), Fade(kMask, 1, 0.2f), Activate(kStageCanvas)}},
      {"pink toggle", IsNot("1"), kAnyValue, {Deactivate(kStageCanvas), Post(SceneUIMaskCloss, 0), Fade(kMask, 0, 0.2f)}},
      {"pink Black", kAnyValue, kAnyValue,
       {Post(Camera_MOVEX, 0), Post(HudFade, 0), Fade(kPlayer, 0.1f, 0.2f), Fade(kOpponent, 0.1f, 0.2f),
        Fade(kPartner, 0.1f, 0.2f), Deactivate(kBg2), Activate(kBg3), Post(Camera_Deep, -7)}},
      {"pink End", kAnyValue, kAnyValue,
       {Tint(kMask1, White(0.7f), 0.1f).Loops(3, false), Tint(kMask1, kBlackColour, 0.1f).Then()}},
      {"Finale Flashback Change", Is("moog"), kAnyValue, {TakePicture(kBg3, 0), Fade(kBg3, 0.5f, 0.5f)}},
      {"Finale Flashback Change", Is("toog"), kAnyValue, {TakePicture(kBg3, 1)}},
      {"Finale Flashback Change", Is("doog"), kAnyValue, {TakePicture(kBg3, 2)}},
      {"Finale Flashback Change", Is("flash"), kAnyValue,
       {Tint(kMask, White(0.8f), 0.5f), Tint(kMask, Red(0.9f), 0.1f).Then(), Fade(kMask, 0, 0.3f).Then(),
        Fade(kBg3, 0, 0.2f).At(0)}},
      {"Finale Drop", Is("0"), kAnyValue,
       {Activate(kBg5), Post(Camera_Deep, -60), BelongSelfX(3), SetScale(kOpponent, 1), MoveWorldX(kOpponentParent, 1.5f, 0.2f),
        Post(FinaleOtherHead)}},
      {"Finale Drop", Is("1"), kAnyValue, {Post(Camera_Deep, 60), BelongSelfX(1)}},
      {"Finale End", kAnyValue, kAnyValue, {Post(Camera_Deep, -60), Post(RedToBlack, 0)}},
      {.event = "WTF O2",
       .steps = {Activate(Child("Canvas/WTF/").EndingWithFirst())},
       .presence = P::Present,
       .presenceOf = Child("Canvas/WTF/").EndingWithFirst()},
      {.event = "WTF O2",
       .steps = {Post(HudFade, 1), Tint(kMask, Red(0), 1), Activate(Child("Canvas/bg"))},
       .presence = P::Absent,
       .presenceOf = Child("Canvas/WTF/").EndingWithFirst()},
      {"WTF O2", Is("die"), kAnyValue,
       {SetScale(kOpponent, 0.7f), SetLocal(kPlayer, {1.3f, -4, 0}), SetLocal(kOpponent, {-1.69f, -4, 0}),
        SetRotation(kOpponent, {0, 180, 0}), Activate(Child("Canvas/bg")), Post(RedToBlack, 0), Post(HudFade, 0)}},
      {"WTFEND", kAnyValue, kAnyValue, {Deactivate(Child("Canvas/WTF"))}},
      {"Mirror Crisis line", kAnyValue, kAnyValue, {Activate(Child("text1"))}},
      {"Mirror Crisis Events", Is("0"), kAnyValue,
       {Deactivate(Child("bgred")), Deactivate(Child("bglou")), Activate(Child("bgblue")), Deactivate(Child("bgblack"))}},
      {"Mirror Crisis Events", Is("1"), kAnyValue,
       {Activate(Child("bgred")), Deactivate(Child("bglou")), Deactivate(Child("bgblue")), Deactivate(Child("text1")),
        Deactivate(Child("bgblack"))}},
      {"Mirror Crisis Events", Is("2"), kAnyValue,
       {Deactivate(Child("bgred")), Deactivate(Child("bglou")), Deactivate(Child("bgblue")), Activate(Child("bgblack"))}},
      {"Mirror Crisis Events", Is("3"), kAnyValue,
       {Deactivate(Child("bgred")), Deactivate(Child("bgblue")), Activate(Child("bglou")), Deactivate(Child("bgblack"))}},
      {"airblast", kAnyValue, kAnyValue, {Post(Camera_Deep, 15), PlayBundleSound("soundAirblast.ogg")}},
  };
}

// Several events here come in pairs that undo each other: "change_stage" with "memory" and
// "bgremove", "shadowplaycc" with "a" and "b", and "Cam Zoom Interval" with "4" and "0". A target
// added to one half needs its counterpart in the other. The numbers of the "Triggers ..." events
// mean something only together with the event name: "1" fades kMask2 in "Triggers oh" but kMask3
// in "Triggers Grudge". A number without a row, such as "4" in "Triggers Grudge", plays nothing,
// though the event still counts as known. Optional() marks targets that a stage may lack.
std::vector<StoryScript> StageSwitchAndBlackout() {
  return {
      {"DodgeEvent", Is("1", "1.5"), kAnyValue,
       {Activate(kCanvas / "space"), PlaySound(kCanvas), Play(kCanvas / "space", "dodge"),
        Tint(kMask.Optional(), Black(0.7f), 0.2f), Tint(kMask.Optional(), Black(0), 0.2f).Then()}},
      {"change_stage", Is("memory"), kAnyValue,
       {LeftRightMove(false), Activate(kMask1), Fade(kBackground, 0, 0.2f), Post(Note_Belong_O).At(1)}},
      {"bgremove", kAnyValue, kAnyValue, {LeftRightMove(true), Deactivate(kMask1), SetAlpha(kBackground, 1)}},
      {"roadend", kAnyValue, kAnyValue,
       {Post(HudFade, 0), Tint(kMask, kWhiteColour, 0.2f), Tint(kMask, kBlackColour, 0.5f).Then()}},
      {"hudblack", kAnyValue, kAnyValue,
       {Tint(kPartner, kBlackColour, 0.5f), Tint(kBackground, kBlackColour, 0.5f), Tint(kOpponent, kBlackColour, 0.5f)}},
      {"hudwhile", kAnyValue, kAnyValue,
       {Tint(kPartner, kWhiteColour, 0.5f), Tint(kBackground, kWhiteColour, 0.5f), Tint(kOpponent, kWhiteColour, 0.5f)}},
      {"shadowplay", kAnyValue, kAnyValue,
       {Tint(kPartner, White(0), 0.5f), Tint(kOpponent, White(0), 0.5f), Tint(kBackground, White(0), 0.5f),
        Activate(kMask2), Tint(kPlayer, kBlackColour, 0.5f)}},
      {"shadowplaycc", kAnyValue, kAnyValue, {LogFirst()}},
      {"shadowplaycc", Is("a"), kAnyValue,
       {Tint(kOpponent, kBlackColour, 0.3f), Tint(kSecondOpponent.Optional(), kBlackColour, 0.3f),
        Tint(kPartner, kBlackColour, 0.3f), Tint(kPlayer, kBlackColour, 0.3f), Fade(kMask1, 1, 0.3f)}},
      {"shadowplaycc", Is("b"), kAnyValue,
       {Tint(kOpponent, kWhiteColour, 0.3f), Tint(kSecondOpponent.Optional(), kWhiteColour, 0.3f),
        Tint(kPartner, kWhiteColour, 0.3f), Tint(kPlayer, kWhiteColour, 0.3f), Fade(kMask1, 0, 0.3f)}},
      {"shadowplaycc", Is("c"), kAnyValue,
       {Tint(kMask, kBlackColour, 0.5f), Tint(kMask, Black(0), 0.5f).Then(), Tint(kOpponent, White(0.5f), 5).At(0),
        Tint(kPartner, White(0.5f), 5), Tint(kPlayer, White(0.5f), 5), Tint(kSecondOpponent.Optional(), White(0.5f), 5),
        Fade(kMask1, 0, 10)}},
      {"Schut Gun", kAnyValue, kAnyValue,
       {Request(kOpponent, kOpponentPoseRequest), Play(kOpponent, "Shoot"), Play(kPlayer, "taunts"), Play(kLyric, "idle")}},
      {"Schut Gun", kAnyValue, Is("fork"), {Play(Child("fork"), "fork death")}},
      {"Schut Gun", kAnyValue, Is("goblin"), {Play(Child("goblin"), "goblin death")}},
      {"Schut Gun", kAnyValue, Is("piss"), {Play(Child("piss"), "pissard death")}},
      {"Schut Gun", kAnyValue, Is("cheese"), {Play(Child("cheese"), "cheeseslime death")}},
      {"Stage Event", Is("ending"), kAnyValue, {Play(kMask1, "boom"), Deactivate(Child("bsche"))}},
      {"Cam Zoom Interval", Is("4"), kAnyValue,
       {Fade(kOpponent, 0, 0.5f), Fade(kSecondOpponent, 0, 0.5f), Fade(kMask, 1, 0.5f), Fade(kMask1, 0, 0.5f),
        Fade(kMask2, 1, 0.5f)}},
      {"Cam Zoom Interval", Is("0"), kAnyValue,
       {Fade(kOpponent, 1, 0.5f), Fade(kSecondOpponent, 1, 0.5f), Fade(kMask1, 1, 0.5f), Fade(kMask, 0, 0.5f),
        Fade(kMask2, 0, 0.5f), FadeGroup(kCanvas, 1, 0.3f).Then(), FadeGroup(kCanvas, 0, 0.1f).Then()}},
      {"Triggers Alone", Is("6"), kAnyValue, {Take(kOpponent, "Beta_Twin"), Fade(kPartner, 1, 0.6f), Fade(kPlayer, 1, 0.6f)}},
      {"Triggers Alone", Is("7"), kAnyValue, {Fade(kSecondOpponent, 1, 0.6f)}},
      {"Triggers Alone", Is("10"), kAnyValue, {Fade(kSecondOpponent, 0, 0.6f)}},
      {"Triggers Alone", Is("20"), kAnyValue,
       {Fade(kMask, 0.5f, 0.3f), Fade(kPartner, 0, 0.6f), Fade(kPlayer, 0, 0.6f), Take(kOpponent, "Beta_Twin_Sit")}},
      {"Triggers Alone", Is("0"), kAnyValue, {Fade(kMask, 0, 0.3f), Activate(kMask2)}},
      {"Triggers Deepwater", Is("8"), kAnyValue, {Activate(kMask)}},
      {"Triggers oh", Is("1"), kAnyValue, {Fade(kMask2, 1, 0.5f)}},
      {"Triggers oh", Is("2"), kAnyValue, {Fade(kMask, 0.8f, 1)}},
      {"Triggers oh", Is("10"), kAnyValue, {Fade(kMask2, 0, 0.5f), Fade(kMask, 0, 1)}},
      {"Triggers oh", Is("11"), kAnyValue, {Fade(kMask1, 0.5f, 1).Loops(-1, true).Linear()}},
      {"Triggers oh", Is("3"), kAnyValue,
       {Post(Shake), Fade(kMask3, 1, 1), Fade(kMask3, 0, 1).Then(), Activate(kMask4)}},
      {"Triggers oh", Is("4"), kAnyValue, {Activate(kCanvas / "anim"), FadeGroup(kCanvas / "anim", 1, 0.2f)}},
      {"Triggers oh", Is("5"), kAnyValue, {Deactivate(kCanvas / "anim")}},
      {"Triggers oh", Is("12"), kAnyValue, {FadeGroup(kCanvas / "Mask44", 1, 0.5f)}},
      {"Triggers Grudge", Is("0"), kAnyValue, {Activate(kMask2)}},
      {"Triggers Grudge", Is("1"), kAnyValue, {Fade(kMask3, 1, 1)}},
      {"Triggers Grudge", Is("2"), kAnyValue, {Activate(kMask), Fade(kMask, 1, 0.1f), Play(kMask, "start")}},
      {"Triggers Grudge", Is("3"), kAnyValue, {Activate(kMask4), Fade(kMask4, 1, 0.1f), Play(kMask4, "start")}},
      {"Triggers Grudge", Is("5"), kAnyValue,
       {Request(kPlayer, kPlayerPoseRequest), Play(kPlayer, "Spin"), Deactivate(kMask5)}},
      {"Triggers Grudge", Is("6"), kAnyValue, {Request(kOpponent, kOpponentPoseRequest), Play(kOpponent, "Twin Falling")}},
      {"Triggers Grudge", Is("10"), kAnyValue, {Post(Note_Belong_Self)}},
      {"Triggers Phantom", Is("0"), kAnyValue, {Fade(kOpponent, 1, 1), Scale(kOpponent, 1.7f, 1)}},
      {"Triggers Phantom", Is("1"), kAnyValue,
       {Fade(kMask, 0.5f, 7), Scale(kOpponent, 3, 7), Request(kOpponent, kOpponentPoseRequest),
        Play(kOpponent, "Green Eye Loop")}},
      {"Triggers Phantom", Is("2"), kAnyValue, {Fade(kMask, 0, 0.5f), Scale(kOpponent, 1.7f, 0.5f)}},
      {"Triggers Phantom", Is("5"), kAnyValue, {Scale(kOpponent, 0, 0.5f)}},
      {"Triggers Nightwood", Is("3"), kAnyValue,
       {Activate(kMask1 / "Rain"), Tint(kMask, kWhiteColour, 0.3f), Fade(kMask, 0, 0.3f).Then()}},
      {"BalckRain", kAnyValue, kAnyValue,
       {Tint(kMask, kBlackColour, 0.2f), Fade(kMask, 0, 0.8f).Then(), Fade(kMask1 / "Rain", 1, 1).At(0),
        Fade(kMask1 / "Rain", 0.6f, 1).Then()}},
      {"ChangeScene2", kAnyValue, kAnyValue, {Deactivate(kMask1), Deactivate(kPartner), Activate(kMask2), Fade(kMask, 0, 0.5f)}},
      {"ChangeScene3", kAnyValue, kAnyValue,
       {Activate(kPartner), Activate(kMask3), Deactivate(kMask2), Take(kOpponent, "Coronation_Queen_GLITCH"),
        Fade(kMask, 0, 0.5f)}},
  };
}

// Overlapping rows matter most here. "Set Gifts Score" with "0400" fits three rows: the text is
// set from the value, give_1 is swapped for give_2, and the gift at index 3 is activated. "0300"
// fits two, the text and the gift at index 2. For "cus_ball" with second value "enter", the row
// that activates kMask2 stands before the one that plays the named animation on it, so the mask is
// already active by then; keep that order. Steps with ValueFrom take a value from the event row
// itself, which is why their text or animation name is left as {}.
std::vector<StoryScript> NumberedAndPuppetShows() {
  // Builds the two-step flash of kMask shared by the "Evennn" rows. It captures nothing and
  // returns a fresh vector on each call, so a caller may extend its result freely.
  const auto blink = [](engine::Color colour, float in, float out) {
    // The second step goes to the same colour scaled by 0 and is chained with Then(), so it
    // follows the first instead of competing with it for the mask. With kBlackColour, 0.5 and 0.5,
    // the mask goes to black in 0.5 and back out in another 0.5, 1.0 in all.
    return std::vector<StoryStep>{Tint(kMask, colour, in), Tint(kMask, Times(colour, 0), out).Then()};
  };
  // Used unchanged by "Evennn2" and "Evennn3" and as the start of "Evennn1", so a change to these
  // times alters all three events.
  std::vector<StoryStep> blackBlink = blink(kBlackColour, 0.5f, 0.5f);
  // A copy, so the steps added below stay out of "Evennn2" and "Evennn3".
  std::vector<StoryStep> evennn1 = blackBlink;
  // The first added step carries At(0) because it comes after the blink's Then() step: the second
  // opponent is to be placed at the start, not once the flash is over. SetWorld must stay ahead of
  // MoveWorldY, which starts from that position. The braced list hands out const elements, so each
  // push_back copies, and evennn1 ends with six steps: two from the blink and four from here.
  for (const StoryStep& s : {SetWorld(kSecondOpponent, {0.21f, 0, 0}).At(0), Activate(kSecondOpponent), Activate(kMask2),
                             MoveWorldY(kSecondOpponent, -2.5f, 0.6f)})
    evennn1.push_back(s);
  // Each row stores its own copy of the step vectors above, so these locals may go away when the
  // function returns. The braced list also copies every row into the result, a cost paid once
  // because Table keeps what it builds.
  return {
      {"Evennn1", kAnyValue, kAnyValue, evennn1},
      {"Evennn2", kAnyValue, kAnyValue, blackBlink},
      {"Evennn3", kAnyValue, kAnyValue, blackBlink},
      {"Evenn1", kAnyValue, kAnyValue, {Fade(kOpponent, 1, 0.7f), Post(Camera_Add_null_cat, 0.5f)}},
      {"Evenn2", kAnyValue, kAnyValue, {Fade(kPlayer, 1, 0.7f)}},
      {"Evenn3", kAnyValue, kAnyValue,
       {Tint(kMask, kWhiteColour, 0.1f), Tint(kMask, White(0), 0.1f).Then(), Activate(kSecondOpponent).At(0),
        Tint(kBackground, kWhiteColour, 0.1f), SetMaterial(kOpponent, engine::Materials::kSpritesDefault),
        SetMaterial(kPlayer, engine::Materials::kSpritesDefault), Post(Camera_Add_null_cat, 0.5f), Activate(kMask3)}},
      {"Evenn4", kAnyValue, kAnyValue, {Tint(kMask, kBlackColour, 0.8f)}},
      {"Evenn5", kAnyValue, kAnyValue,
       {Deactivate(kMask3), Tint(kMask, kWhiteColour, 0.1f), Tint(kMask, White(0), 0.1f).Then(),
        Take(kOpponent, "friend").At(0), Post(Camera_Add_null_cat, 0.5f)}},
      // The video layers are the video's own and may be gone; the rest is the stage's.
      {"Evenn6", kAnyValue, kAnyValue,
       {Tint(kMask, kBlackColour, 0.3f), Tint(kMask, Black(0), 0.3f).Then(), Tint(kMask, kWhiteColour, 0.1f).At(0),
        Tint(kMask, White(0), 0.1f).Then(), Deactivate((kOpponentParent / "VideoMask").Optional()).At(0),
        Deactivate((kOpponentParent / "Quad").Optional()), Deactivate(kSecondOpponent), TakePicture(kBackground, 0),
        Take(kOpponent, "friendAlt"), Take(kPlayer, "sneeralt"), Activate(kMask2), Post(Camera_Add_null_cat, 0.5f)}},
      {"Evenn7", kAnyValue, kAnyValue, {Tint(kMask, kBlackColour, 1.5f)}},
      {"GhostFade", kAnyValue, Is("1"),
       {Fade(kOpponent, 1, 0).ValueFrom(StoryValue::First), MoveLocalX(kOpponent, 4.45f, 0).ValueFrom(StoryValue::First)}},
      {"GhostFade", kAnyValue, Is("0"),
       {Fade(kOpponent, 0, 0).ValueFrom(StoryValue::First), MoveLocalX(kOpponent, 7.77f, 0).ValueFrom(StoryValue::First)}},
      {"ShowGhost", kAnyValue, kAnyValue,
       {Fade(kMask, 0, 0.5f), Tint(kPlayer, kWhiteColour, 0.5f), Tint(kMax, kWhiteColour, 0.5f),
        Tint(Child("bg1/gan"), kWhiteColour, 0.5f), Tint(Child("bg1/Masky"), kWhiteColour, 0.5f),
        Tint(Child("bg1/cam"), kWhiteColour, 0.5f), Tint(Child("bg1/mufla"), kWhiteColour, 0.5f)}},
      {"ByeHud2", Is("1"), kAnyValue, {Activate(kMask2)}},
      {"ByeHud2", Is("0"), kAnyValue, {Deactivate(kMask2), Activate(Child("hero1")), Play(kMax, "altA")}},
      {"ByeHud2", Is("2"), kAnyValue,
       {Play(kMask2 / "Masky", "Go"), Play(kMask2 / "JesterPick", "GO"), Play(kMask2 / "Ragdoll", "GO")}},
      {"ByeHud2", Is("4"), kAnyValue, {MoveLocalX(kSecondOpponent, -10, 0.7f), Fade(kSecondOpponent, 0, 0.7f)}},
      {"ByeHud2", Is("3"), kAnyValue, {MoveLocalX(kSecondOpponent, -4, 0.7f), Fade(kSecondOpponent, 1, 0.7f)}},
      {"ByeHud2", Is("5"), kAnyValue,
       {Activate(kBg3), Deactivate(kBackground), SetAlpha(kOpponent, 0), SetAlpha(kMax, 0), SetAlpha(Child("hero"), 0),
        SetAlpha(Child("hero1"), 0), SetAlpha(Child("ot1"), 0), Deactivate(kBg1)}},
      {"ByeHud2", Is("7"), kAnyValue, {Fade(kMask3, 1, 0.2f)}},
      {"ByeHud2", Is("8"), kAnyValue, {Activate(kMask4)}},
      {"Liight", kAnyValue, kAnyValue, {Fade(kMask3, 1, 0.2f), Fade(kMask3, 0, 0.2f).Then()}},
      {"Alt Idle Animation", kAnyValue, kAnyValue, {Play(kMax, "-alt")}},
      {"Puppet N5 Event", kAnyValue, kAnyValue,
       {SetAlpha(kOpponent, 0), Activate(kMask2), BelongSelfX(0.7f), PlaceCamera(1.1f), LeftRightMove(false),
        Tint(kMask, kBlackColour, 0.15f), Deactivate(kMask2).Then(), SetLocal(kOpponent, {1.16f, -1.78f, 0}),
        SetColour(kOpponent, kWhiteColour), Tint(kMask, White(0), 0.2f)}},
      {"N5 Second Event", kAnyValue, kAnyValue,
       {Post(Camera_Deep, -13), PlaceCamera(0.3f), BelongSelfX(0), Tint(kMask, kBlackColour, 0.2f),
        SetAlpha(kOpponent, 0).Then(), SetLocal(kPlayer, {0.71f, -1.91f, 0}), Deactivate(kBg1), Activate(kBg2),
        Deactivate(kCanvas)}},
      {"N5 Second_1 Event", kAnyValue, kAnyValue, {PlaceCamera(0.3f), Tint(kMask, kClear, 0.5f)}},
      {"hero_N5", kAnyValue, kAnyValue, {Take(kPlayer, "jester_mask")}},
      {"N5_1", kAnyValue, kAnyValue, {Steer(kPlayer)}},
      {"N5_1", Is("0"), kAnyValue, {Activate(Child("bg2/gold"))}},
      {"N5_TIME", kAnyValue, kAnyValue, {SetText(kCanvas / "TXT", {}).ValueFrom(StoryValue::First)}},
      {"Glitch Red Static", Is("40"), kAnyValue, {Tint(kMask, kBlackColour, 0.5f)}},
      {"Set Gifts Score", kAnyValue, kAnyValue, {SetText(Child("bg2/text"), {}).ValueFrom(StoryValue::First)}},
      {"Set Gifts Score", Is("0400"), kAnyValue, {Deactivate(Child("bg2/give_1")), Activate(Child("bg2/give_2"))}},
      {"Set Gifts Score", Is("0100"), kAnyValue, {Activate(Child("bg2/gift").Index(0))}},
      {"Set Gifts Score", Is("0200"), kAnyValue, {Activate(Child("bg2/gift").Index(1))}},
      {"Set Gifts Score", Is("0300"), kAnyValue, {Activate(Child("bg2/gift").Index(2))}},
      {"Set Gifts Score", Is("0400"), kAnyValue, {Activate(Child("bg2/gift").Index(3))}},
      {"Set Gifts Score", Is("0500"), kAnyValue, {Activate(Child("bg2/ani").Index(0))}},
      {"Set Gifts Score", Is("0600"), kAnyValue, {Activate(Child("bg2/ani").Index(1))}},
      {"Set Gifts Score", Is("0700"), kAnyValue, {Activate(Child("bg2/ani").Index(2))}},
      {"Set Gifts Score", Is("0800"), kAnyValue, {Activate(Child("bg2/ani").Index(3))}},
      {"cus_ball", kAnyValue, Is("enter"), {Activate(kMask2)}},
      {"cus_ball", kAnyValue, kAnyValue, {Play(kMask2, {}).ValueFrom(StoryValue::Second)}},
      {"pinkslip", kAnyValue, kAnyValue, {Fade(kCanvas / "pink", 1, 0.5f)}},
      {"N8_BG1", Is("tablet"), kAnyValue, {Play(kMask2, {}).ValueFrom(StoryValue::Second)}},
      {"N8_BG1", Is("tablet"), Is("close"),
       {Fade(kOpponent, 0, 0.1f), Fade(kPlayer, 0.7f, 0.1f), SetLocal(kPlayer, {0, -3.73f, 0}), SetScale(kPlayer, 0.8f),
        Fade(Child("bg3/gogogo"), 0, 3), Activate(kBg3), Deactivate(kBg2)}},
      {"N8_ST", Is("D"), kAnyValue, {Activate(kBg2), Deactivate(kBg1), Fade(kOpponent, 0.85f, 0.1f)}},
      {"n8_map", kAnyValue, kAnyValue,
       {Activate(Child("bg3/").EndingWithFirst()), Fade(Child("bg3/").EndingWithFirst(), 0, 3)}},
      {"n8_bg2_cut", kAnyValue, Is("cut1"), {Fade(kPlayer, 0, 0.1f), Activate(kBg4), Deactivate(kBg3)}},
      {"n8_bg2_cut", kAnyValue, Is("cut2"), {Deactivate(Child("bg4/cut1")), Activate(Child("bg4/cut2"))}},
      {"n8_bg5", kAnyValue, kAnyValue,
       {Fade(kPlayer, 0.3f, 0.1f), SetLocal(kPlayer, {0.11f, -2.4f, 0}), SetScale(kPlayer, 1.15f), Activate(kBg5),
        Deactivate(kBg4)}},
      {"n8_bg5_sf", kAnyValue, kAnyValue, {SetLocal(kOpponent, {0.74f, -4.5f, 0}), Fade(kOpponent, 0.85f, 0.1f)}},
      {"n8_bg5_scare", kAnyValue, IsNot("hide"), {Activate(Child("bg5/sf_jump"))}},
      {"n8_bg5_scare", kAnyValue, Is("hide"), {Deactivate(Child("bg5/sf_jump"))}},
  };
}

}  // namespace

// Hands out a reference to one shared, constant list. It does not change after it is built, so
// references to its rows stay valid until the program shuts down. A caller should bind the result
// to a reference, since a plain `auto` would copy every row.
const std::vector<StoryScript>& StoryScript::Table() {
  // Built on the first call by a lambda that is run on the spot. The language makes this
  // initialisation happen once even if several threads arrive together, and if it throws, the next
  // call tries again. Building on demand also avoids depending on the order in which other source
  // files set up their globals.
  static const std::vector<StoryScript> table = [] {
    std::vector<StoryScript> all;
    // The order of the parts is the order of play: if an event had rows in two parts, those of the
    // earlier part would play first. The vector returned by `part()` lives until the inner loop
    // ends, so its rows can be moved, which spares copying their steps. Event names and match
    // values are views of string literals and survive the move; a row built from a temporary
    // std::string would be left pointing at freed text. A new part function has to be added to
    // this list, or its rows never play.
    for (auto part : {LightAndShade, DefeatPinkAndFinale, StageSwitchAndBlackout, NumberedAndPuppetShows})
      for (StoryScript& row : part()) all.push_back(std::move(row));
    return all;
  }();
  return table;
}

}  // namespace game
