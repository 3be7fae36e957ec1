/*
 * Pins the event enums to fixed numbers, counts and printable names. The counts catch an added or
 * removed member, the numbers a shifted one, and the strings a renamed one.
 */
#include "game/core/GameEvents.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(GameEventsTest, MembersKeepTheirCatalogueNumbersAndNames) {
  // Counts and numbers fit together when numbering runs from 0 without gaps: 55 members here and
  // GameWarning at 54 below, 5 in GameEvent and Tuo at 4.
  EXPECT_EQ(EventNames<GameSceneEvent>::count, 55u);
  EXPECT_EQ(EventNames<MainSceneEvent>::count, 3u);
  EXPECT_EQ(EventNames<GameEvent>::count, 5u);
  EXPECT_EQ(EventNames<DataEvent>::count, 1u);
  EXPECT_EQ(EventNames<GameEventForAds>::count, 3u);

  EXPECT_EQ(static_cast<int>(GameSceneEvent::NoteTrigger), 6);
  EXPECT_EQ(static_cast<int>(GameSceneEvent::Short_Note_Left_Btn), 18);
  EXPECT_EQ(static_cast<int>(GameSceneEvent::OverGame), 28);
  EXPECT_EQ(static_cast<int>(GameSceneEvent::HudFade), 38);
  EXPECT_EQ(static_cast<int>(GameSceneEvent::GameWarning), 54);
  EXPECT_EQ(static_cast<int>(GameEvent::changeSkin), 1);
  EXPECT_EQ(static_cast<int>(GameEvent::Tuo), 4);
  EXPECT_EQ(static_cast<int>(MainSceneEvent::ToGame), 1);
  EXPECT_EQ(static_cast<int>(GameEventForAds::OnGameFinished), 1);

  EXPECT_EQ(EnumName<GameSceneEvent>(), "GameSceneEvent");
  EXPECT_EQ(MemberName(GameSceneEvent::Camera_Add_null_cat), "Camera_Add_null_cat");
  EXPECT_EQ(MemberName(GameSceneEvent::MissBack), "MissBack");
  EXPECT_EQ(MemberName(MainSceneEvent::ToGame), "ToGame");
  EXPECT_EQ(MemberName(DataEvent::DataRefresh), "DataRefresh");
  // GameEvent has 5 members, so 9 names none of them and the lookup has to give an empty string.
  EXPECT_EQ(MemberName(static_cast<GameEvent>(9)), "");
}

}  // namespace
}  // namespace game
