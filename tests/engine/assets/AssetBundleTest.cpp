/*
 * Checks the life of an asset bundle: packing, loading, looking up assets by name and kind,
 * unloading, and refusing files or entry names that do not fit. SongBundle packs one archive that
 * several tests load; others write archives with libzip directly, to control the manifest and
 * entries themselves. Many checks compare pointers, because the bundle is expected to hand out one
 * shared object per asset, and weak pointers tell when the last owner has let go. The log lines
 * gathered by the base fixture are part of the expected result.
 */
#include <zip.h>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipPrefetch.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSheet.h"
#include "tests/engine/assets/BundleFixture.h"

using namespace engine;
using assetstest::Bytes;

namespace {

class AssetBundleTest : public assetstest::BundleTest {
 protected:
  /// A music-and-stage bundle with one asset of each kind the game loads.
  std::filesystem::path SongBundle() {
    // Splits the 8 x 4 picture packed as stage into two 4 x 4 parts, addressed as stage#left and
    // stage#right.
    const std::string atlas =
        R"({"frames": {"left": {"x": 0, "y": 0, "w": 4, "h": 4}, "right": {"x": 4, "y": 0, "w": 4, "h": 4}}})";
    const std::string prefab = R"({"name": "scene3_hero", "components": [{"type": "Rigidbody2D"}],
        "children": [{"name": "sky", "components": [{"type": "SpriteRenderer", "sprite": "stage#right"}]}]})";
    return Pack("scene3_hero", {{"skyline-hard", AssetKind::Text, Bytes(R"({"song": {}})"), ""},
                                {"Vocals.ogg", AssetKind::Audio, Ogg(), ""},
                                {"cover", AssetKind::Sprite, Png(6, 2), ""},
                                {"stage", AssetKind::SpriteSheet, Png(8, 4), atlas},
                                {"scene3_hero", AssetKind::Prefab, Bytes(prefab), ""}});
  }
};

TEST_F(AssetBundleTest, LooksUpEveryKindByTheNameTheGameAsksFor) {
  const auto bundle = AssetBundle::LoadFromFile(SongBundle());
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->name(), "scene3_hero");
  // The names come back in byte order, not in packing order: the capital V sorts before the small
  // letters.
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"Vocals.ogg", "cover", "scene3_hero", "skyline-hard", "stage"}));
  EXPECT_TRUE(bundle->Contains("Vocals.ogg"));
  EXPECT_FALSE(bundle->Contains("Instrumental.ogg"));
  EXPECT_FALSE(bundle->Contains("manifest.json"));
  EXPECT_FALSE(bundle->Contains("stage.png"));  // a part of the sheet, not an asset
  EXPECT_EQ(bundle->KindOf("stage"), AssetKind::SpriteSheet);

  EXPECT_EQ(bundle->LoadText("skyline-hard"), R"({"song": {}})");
  const auto clip = bundle->LoadAsset<const AudioClip>("Vocals.ogg");
  ASSERT_NE(clip, nullptr);
  // Ogg() makes 24000 samples at 48 kHz, which is 0.5 s; the tolerance allows for encoding and
  // decoding.
  EXPECT_NEAR(clip->length(), 0.5, 0.01);
  EXPECT_EQ(bundle->LoadAsset<const AudioClip>("Vocals.ogg"), clip);  // loaded once, shared

  const auto cover = bundle->LoadAsset<Sprite>("cover");
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->rect.w, 6);
  const auto right = bundle->LoadAsset<Sprite>("stage#right");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->rect.x, 4);
  // A part refers to the texture of its sheet, so the parts share one picture and differ in their
  // rect.
  EXPECT_EQ(right->texture, bundle->LoadAsset<SpriteSheet>("stage")->texture());

  // A prefab of the bundle takes its sprites from the bundle.
  const auto prefab = bundle->LoadAsset<Prefab>("scene3_hero");
  ASSERT_NE(prefab, nullptr);
  GameObject* stage = prefab->Instantiate();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->name(), "scene3_hero(Clone)");
  Transform* sky = stage->transform()->Find("sky");
  ASSERT_NE(sky, nullptr);
  const SpriteRenderer* skyImage = sky->gameObject()->GetComponent<SpriteRenderer>();
  ASSERT_NE(skyImage, nullptr);
  EXPECT_EQ(skyImage->sprite, right);
  // Has to come before the failing lookups below, which log.
  EXPECT_TRUE(lines_.empty());

  // Wrong kind and missing names find nothing and say so.
  EXPECT_EQ(bundle->LoadAsset<Texture>("skyline-hard"), nullptr);
  EXPECT_EQ(bundle->LoadText("events"), std::nullopt);
  EXPECT_EQ(bundle->LoadAsset<Sprite>("stage#middle"), nullptr);
  // Three failed lookups, three lines: a wrong kind, a missing asset and a missing part of a sheet
  // that does exist.
  EXPECT_EQ(lines_.size(), 3u);
}

TEST_F(AssetBundleTest, ASecondLoadOfOneFileIsRefusedUntilItIsUnloaded) {
  const auto file = SongBundle();
  auto first = AssetBundle::LoadFromFile(file);
  ASSERT_NE(first, nullptr);
  // The extra "." spells the same file differently, so the refusal cannot rest on comparing the
  // path text alone.
  EXPECT_EQ(AssetBundle::LoadFromFile(dir_ / "." / "scene3_hero"), nullptr);
  EXPECT_TRUE(Logged("Failed to load AssetBundle: scene3_hero"));
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

  // Without its objects: what was loaded stays usable, nothing new loads from it.
  const auto clip = first->LoadAsset<const AudioClip>("Vocals.ogg");
  first->Unload(false);
  EXPECT_FALSE(first->isLoaded());
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  // The bundle object still answers for what it had loaded before the unload, with the same clip.
  // The text on the next line is in the archive too, but was never asked for, so it is no longer
  // available.
  EXPECT_EQ(first->LoadAsset<const AudioClip>("Vocals.ogg"), clip);
  EXPECT_EQ(first->LoadText("skyline-hard"), std::nullopt);

  // Loaded again after the unload; unloading with its objects lets go of them.
  auto second = AssetBundle::LoadFromFile(file);
  ASSERT_NE(second, nullptr);
  // Weak pointers, so the test itself keeps nothing alive and the bundle's own references decide.
  // The clip held from the first bundle does not interfere: this one was decoded anew, as vocals
  // can expire while clip lives on.
  std::weak_ptr<const AudioClip> vocals = second->LoadAsset<const AudioClip>("Vocals.ogg");
  std::weak_ptr<SpriteSheet> sheet = second->LoadAsset<SpriteSheet>("stage");
  EXPECT_FALSE(vocals.expired());
  second->Unload(true);
  EXPECT_TRUE(vocals.expired());
  EXPECT_TRUE(sheet.expired());
  // Unloading with the objects frees the file for another load as well.
  EXPECT_NE(AssetBundle::LoadFromFile(file), nullptr);
}

// A prefetched clip belongs to ClipPrefetch under a key, not to the bundle alone. That is why it
// survives Unload(true) and is found again by a new bundle made from the same file.
TEST_F(AssetBundleTest, APrefetchedClipIsDecodedOnceAndOutlivesItsBundleUntilLetGo) {
  const auto file = SongBundle();
  auto first = AssetBundle::LoadFromFile(file);
  ASSERT_NE(first, nullptr);
  const std::string key = first->PrefetchAudio("Vocals.ogg");
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(first->PrefetchAudio("Vocals.ogg"), key) << "a second prefetch starts nothing new";
  const auto clip = first->LoadAsset<const AudioClip>("Vocals.ogg");
  ASSERT_NE(clip, nullptr);
  // The bundle takes the prefetched clip instead of decoding a second one.
  EXPECT_EQ(clip, ClipPrefetch::Get(key));
  EXPECT_NEAR(clip->length(), 0.5, 0.01);

  // The bundle goes and comes back (the run's start registers it again): the clip is not decoded anew.
  first->Unload(true);
  auto second = AssetBundle::LoadFromFile(file);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->LoadAsset<const AudioClip>("Vocals.ogg"), clip);

  // Let go, the next load decodes again.
  ClipPrefetch::KeepOnly({});
  // Both holders have to let go before a fresh decode: KeepOnly with an empty list clears the
  // prefetched clips, and Unload(true) drops the bundle's reference.
  second->Unload(true);
  auto third = AssetBundle::LoadFromFile(file);
  ASSERT_NE(third, nullptr);
  std::weak_ptr<const AudioClip> old = clip;
  const auto fresh = third->LoadAsset<const AudioClip>("Vocals.ogg");
  ASSERT_NE(fresh, nullptr);
  // The test still holds the old clip, so lock() is not null and its address cannot have been
  // reused; different pointers therefore mean a new decode.
  EXPECT_NE(fresh.get(), old.lock().get());

  // Only audio is decoded ahead.
  EXPECT_EQ(third->PrefetchAudio("skyline-hard"), "");
  // An empty key is the answer both for an asset of another kind and for a name the bundle lacks.
  EXPECT_EQ(third->PrefetchAudio("Instrumental.ogg"), "");
}

TEST_F(AssetBundleTest, FilesThatAreNoBundleAreRefusedWithTheWarning) {
  std::ofstream(dir_ / "text.bundle") << "not a zip";
  // Writes the archive with libzip directly, so the manifest is exactly the text given; an empty
  // text means no manifest entry at all.
  auto rawZip = [this](const std::string& name, const std::string& manifest) {
    int code = 0;
    zip_t* z = zip_open((dir_ / name).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // Static, so the strings outlive the call; each archive is closed before the next string is
    // added, so growth of the vector cannot move a buffer still in use.
    static std::vector<std::string> kept;  // the buffers are read at zip_close
    kept.push_back(manifest);
    if (!manifest.empty())
      zip_file_add(z, "manifest.json", zip_source_buffer(z, kept.back().data(), kept.back().size(), 0), 0);
    zip_file_add(z, "events", zip_source_buffer(z, "x", 1, 0), 0);
    zip_close(z);
  };
  rawZip("no-manifest", "");
  rawZip("bad-json", "{");
  rawZip("unknown-kind", R"({"assets": {"events": "hologram"}})");
  // The entry events is present and valid, but Vocals.ogg is listed without being in the archive,
  // and that alone refuses the whole bundle.
  rawZip("missing-entry", R"({"assets": {"events": "text", "Vocals.ogg": "audio"}})");
  // No file named absent is written, so this row covers a path that does not exist.
  for (const char* name : {"absent", "text.bundle", "no-manifest", "bad-json", "unknown-kind", "missing-entry"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, because the comparison below expects exactly one line, with the file
    // name and without its folder.
    lines_.clear();
    EXPECT_EQ(AssetBundle::LoadFromFile(dir_ / name), nullptr);
    EXPECT_EQ(lines_, std::vector<std::string>{std::string("Failed to load AssetBundle: ") + name});
  }
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, EntryNamesStayNamesInsideTheArchive) {
  // Covers parent steps at either end, an absolute path, a backslash, "." and empty segments, an
  // empty name, and the name reserved for the manifest.
  for (const char* bad : {"../Vocals.ogg", "/etc/passwd", "a\\b", "a/./b", "a//b", "", "music/..", "manifest.json"}) {
    SCOPED_TRACE(bad);
    std::string error;
    const std::vector<BundleAsset> assets{{bad, AssetKind::Text, Bytes("x"), ""}};
    EXPECT_FALSE(PackAssetBundle(dir_ / "bad", assets, &error));
    EXPECT_FALSE(error.empty());
  }
  // A slash between plain segments is allowed, so the rule does not ban folders as such.
  EXPECT_TRUE(IsSafeEntryName("Songs/daybreak/events"));

  // An archive made elsewhere with a climbing entry: the entry is not addressable, and a manifest
  // naming it is refused.
  int code = 0;
  // Written with libzip, since PackAssetBundle refuses such a name. The manifest string is not
  // copied and has to live until zip_close.
  zip_t* z = zip_open((dir_ / "climbing").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  const std::string manifest = R"({"assets": {"events": "text"}})";
  zip_file_add(z, "manifest.json", zip_source_buffer(z, manifest.data(), manifest.size(), 0), 0);
  zip_file_add(z, "events", zip_source_buffer(z, "ok", 2, 0), 0);
  zip_file_add(z, "../outside", zip_source_buffer(z, "no", 2, 0), 0);
  zip_close(z);
  const auto bundle = AssetBundle::LoadFromFile(dir_ / "climbing");
  // The stray entry does not spoil the bundle: the manifest leaves it out, so events loads as
  // usual while the other cannot be reached by name.
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->LoadText("events"), "ok");
  EXPECT_FALSE(bundle->Contains("../outside"));
  EXPECT_EQ(bundle->LoadText("../outside"), std::nullopt);
  // Following the entry's ".." from the bundle's folder would end here, so a missing file shows
  // that loading wrote nothing outside it.
  EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "outside"));
}

}  // namespace
