/*
 * Generates five event enumerations and their name tables from one list macro each, so a member
 * and its printed name cannot drift apart. Each list applies the macro X to its members: one pass
 * makes enumerators, a second makes strings. Because both passes follow the same order, an
 * enumerator's value is also its index in the name table, which is what MemberName relies on.
 */
#pragma once
// The five event enumerations of the bus, with the name of every member (for traces).
// Members keep their catalogue numbers, including the ones nothing posts.
#include <array>
#include <cstddef>
#include <string_view>

#define VANTU_MAIN_SCENE_EVENTS(X) X(ToMian) X(ToGame) X(ToAgainPlay)

#define VANTU_GAME_EVENTS(X) X(HideGameOverInter) X(changeSkin) X(ResPlayerAnim) X(ResGame) X(Tuo)

#define VANTU_DATA_EVENTS(X) X(DataRefresh)

#define VANTU_GAME_EVENTS_FOR_ADS(X) X(OnEnterGame) X(OnGameFinished) X(BannerHide)

// Values count up from 0 in list order, so LoginNote is 0 and NoteMiss is 7; inserting or moving a
// member renumbers those after it.
#define VANTU_GAME_SCENE_EVENTS(X)                                                                 \
  X(LoginNote) X(GameStart) X(SoundStart) X(GamePause) X(GameResume) X(NoteCreate) X(NoteTrigger)  \
  X(NoteMiss) X(NotePerfect) X(NoteCool) X(NoteCanTrigger) X(Note_Btn_Up) X(Note_Belong_Self)      \
  X(Note_Belong_Other) X(Note_Belong_O) X(Note_Belong_Focusother) X(Camera_Return)                 \
  X(Short_Note_Btn_Up) X(Short_Note_Left_Btn) X(Short_Note_Right_Btn) X(Short_Note_Up_Btn)         \
  X(Short_Note_Down_Btn) X(Short_Note_Left_Btn_Up) X(Short_Note_Right_Btn_Up)                      \
  X(Short_Note_Up_Btn_Up) X(Short_Note_Down_Btn_Up) X(SpecialSceneFar) X(SpecialSceneNear)         \
  X(OverGame) X(Revive) X(ReviveSuccess) X(Shake) X(AgainGame) X(Camera_Add_box)                   \
  X(Camera_Return_box) X(ReactorBeep) X(PlayVideo) X(PlayTalk) X(HudFade) X(HudFadeNote)           \
  X(RedToBlack) X(Camera_Add) X(Camera_Extra) X(Camera_Add_null) X(Camera_Add_null_cat)            \
  X(Camera_MoveToIn) X(Camera_MOVEX) X(Camera_Deep) X(SceneUIMaskStart) X(SceneUIMaskCloss)        \
  X(FinaleOtherHead) X(CameraThing) X(CanvansUIChange) X(MissBack) X(GameWarning)

namespace game {

// The trailing comma is legal both in an enumerator list and in an array initialiser, so the last
// member needs no special case.
#define VANTU_EVENT_MEMBER(name) name,
#define VANTU_EVENT_NAME(name) #name,

enum class MainSceneEvent { VANTU_MAIN_SCENE_EVENTS(VANTU_EVENT_MEMBER) };
enum class GameEvent { VANTU_GAME_EVENTS(VANTU_EVENT_MEMBER) };
enum class DataEvent { VANTU_DATA_EVENTS(VANTU_EVENT_MEMBER) };
enum class GameEventForAds { VANTU_GAME_EVENTS_FOR_ADS(VANTU_EVENT_MEMBER) };
enum class GameSceneEvent { VANTU_GAME_SCENE_EVENTS(VANTU_EVENT_MEMBER) };

/// The name of an event enumeration and of each of its members, indexed by value.
template <class Enum>
struct EventNames;

// LIST arrives as the bare name of a list macro and is expanded only where the body gives it an
// argument; count is taken from the array, so it follows the list.
#define VANTU_EVENT_NAMES(Enum, LIST)                                                 \
  template <>                                                                         \
  struct EventNames<Enum> {                                                           \
    static constexpr std::string_view name = #Enum;                                   \
    static constexpr std::string_view members[] = {LIST(VANTU_EVENT_NAME)};           \
    static constexpr std::size_t count = std::size(members);                          \
  };

VANTU_EVENT_NAMES(MainSceneEvent, VANTU_MAIN_SCENE_EVENTS)
VANTU_EVENT_NAMES(GameEvent, VANTU_GAME_EVENTS)
VANTU_EVENT_NAMES(DataEvent, VANTU_DATA_EVENTS)
VANTU_EVENT_NAMES(GameEventForAds, VANTU_GAME_EVENTS_FOR_ADS)
VANTU_EVENT_NAMES(GameSceneEvent, VANTU_GAME_SCENE_EVENTS)

#undef VANTU_EVENT_NAMES
#undef VANTU_EVENT_NAME
#undef VANTU_EVENT_MEMBER

/// The enumeration's name, e.g. "GameSceneEvent".
template <class Enum>
constexpr std::string_view EnumName() {
  return EventNames<Enum>::name;
}

/// The member's name, e.g. "NoteMiss"; empty for a value outside the enumeration.
template <class Enum>
constexpr std::string_view MemberName(Enum value) {
  // A negative value becomes a huge index in the unsigned cast, so the single upper bound check
  // rejects it as well; for DataEvent count is 1, and only the value 0 yields a name.
  const auto index = static_cast<std::size_t>(value);
  return index < EventNames<Enum>::count ? EventNames<Enum>::members[index] : std::string_view{};
}

}  // namespace game
