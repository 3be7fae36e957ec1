// A packed bundle opens in the engine with every asset, its kind and bytes, and unpacks again;
// packing again gives the same bytes; unsafe and repeated names are refused.
#include "engine/assets/AssetBundle.h"
#include "tests/support/TempDir.h"
#include "tools/bundles/BundlePacker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tools {
namespace {

// Reads in binary mode so that no line ending is translated. A file that cannot be opened gives an
// empty string, which then fails the comparison with real content.
std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(BundlePacker, TheEngineReadsWhatItPacksAndTheBytesRepeat) {
  const TempDir temp;
  const std::filesystem::path& dir = temp.path();
  // The length 7 is given because the audio bytes contain a zero: without it the string would end
  // after "OggS", and the test would miss a packer that cuts data at a zero byte.
  const std::vector<PackedAsset> assets = {{"streetlight-hard", "text", R"({"song": {}})"},
                                           {"Vocals.ogg", "audio", std::string("OggS\0\x01\x02", 7)}};
  ASSERT_EQ(PackBundle(dir / "scene7_streetlight_music", assets), "");
  const std::string first = Bytes(dir / "scene7_streetlight_music");
  // Only the folder changes and the file name stays, so the two runs differ in nothing but their
  // place. The test does not create "again"; the packer has to.
  ASSERT_EQ(PackBundle(dir / "again" / "scene7_streetlight_music", assets), "");
  EXPECT_EQ(Bytes(dir / "again" / "scene7_streetlight_music"), first);

  const auto bundle = engine::AssetBundle::LoadFromFile(dir / "scene7_streetlight_music");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->name(), "scene7_streetlight_music");
  // Sorted by byte value, "V" before "s", although the assets were handed over the other way
  // round.
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Vocals.ogg", "streetlight-hard"}));
  EXPECT_EQ(bundle->KindOf("Vocals.ogg"), engine::AssetKind::Audio);
  EXPECT_EQ(bundle->KindOf("streetlight-hard"), engine::AssetKind::Text);
  const auto vocals = bundle->LoadBytes("Vocals.ogg");
  ASSERT_TRUE(vocals);
  EXPECT_EQ(std::string(vocals->begin(), vocals->end()), assets[1].bytes);
  const auto chart = bundle->LoadBytes("streetlight-hard");
  ASSERT_TRUE(chart);
  EXPECT_EQ(std::string(chart->begin(), chart->end()), assets[0].bytes);
  engine::AssetBundle::UnloadAllAssetBundles(true);

  ASSERT_EQ(UnpackBundle(dir / "scene7_streetlight_music", dir / "unpacked"), "");
  EXPECT_EQ(Bytes(dir / "unpacked" / "Vocals.ogg"), assets[1].bytes);
  EXPECT_EQ(Bytes(dir / "unpacked" / "streetlight-hard"), assets[0].bytes);
}

TEST(BundlePacker, RefusesNamesThatAreNotPlainOrRepeat) {
  const TempDir temp;
  const auto file = temp.path() / "vantu-bundle-refused";
  // A returned message means refusal. "a/../b" is refused although it would end up inside the
  // folder, so the rule looks at the parts of a name and not at where it leads.
  for (const char* name : {"", "/abs", "a/../b", "./a", "manifest.json", "back\\slash"})
    EXPECT_NE(PackBundle(file, {{name, "text", "x"}}), "") << name;
  // The name alone must be unique; a different kind and other bytes do not make the second "a"
  // acceptable.
  EXPECT_NE(PackBundle(file, {{"a", "text", "x"}, {"a", "audio", "y"}}), "");
}

}  // namespace
}  // namespace tools
