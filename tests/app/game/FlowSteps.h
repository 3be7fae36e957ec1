#pragma once
// Steps of the end-to-end flows: a saved state written into the store before the game starts, the
// panels, texts and the tip read while it runs, the saved state read back from the store, and legacy
// save files as older versions wrote them.
#include <openssl/evp.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Text.h"
#include "game/content/SaveData.h"
#include "game/core/UIType.h"
#include "game/ui/TipPanel.h"
#include "game/ui/UIManager.h"
#include "tests/app/game/GameFixture.h"

namespace game::test {

class Flow : public GameRun {
 protected:
  /// The game's data directory (Options points the game at it).
  fs::path DataDir() const { return dir_ / "data"; }

  /// Writes values into the store the game opens at its start (before Start).
  void Prefill(const std::function<void(engine::Preferences&)>& write) {
    fs::create_directories(DataDir());
    ASSERT_TRUE(engine::Preferences::Open(DataDir() / "prefs.sqlite3"));
    write(*engine::Preferences::Current());
    engine::Preferences::Close();
  }
  /// A player who accepted the terms and took today's daily reward: the game goes straight to the menu.
  void PrefillReturningPlayer(int coins) {
    Prefill([coins](engine::Preferences& store) {
      store.SetInt("isAcceptProctol", 1);
      store.SetString("rewardTime", DateTime::Now().ToText());
      store.SetInt("coin", coins);
    });
  }

  /// Steps frames until `done()` holds, whatever the script's progress; false after `maxFrames`.
  bool StepTill(const std::function<bool()>& done, int maxFrames = 60000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      runner_->Step();
    }
    return done();
  }

  static bool Shown(UIType panel) {
    const UIManager* manager = UIManager::Instance();
    return manager && manager->IsActive(panel);
  }
  /// The text of the tip on screen, empty when none shows.
  static std::string Tip() {
    const UIManager* manager = UIManager::Instance();
    if (!manager || !manager->IsActive(UIType::TIP)) return "";
    const auto it = manager->PanelDict().find(UIType::TIP);
    const auto* tip = it == manager->PanelDict().end() ? nullptr : dynamic_cast<TipPanel*>(it->second.Get());
    return tip && tip->tipText ? std::string(tip->tipText->text()) : "";
  }
  static bool ActiveAt(const std::string& pathUnderCanvas) {
    engine::GameObject* object = engine::GameObject::Find("UICanvas/" + pathUnderCanvas);
    return object && object->activeInHierarchy();
  }

  static std::string TextAt(const std::string& pathUnderCanvas) {
    engine::GameObject* object = engine::GameObject::Find("UICanvas/" + pathUnderCanvas);
    const auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? std::string(text->text()) : "";
  }

  /// The store as the game wrote it (the game's own connection, so what a restart would read).
  static int SavedInt(std::string_view key, int fallback = -1) {
    engine::Preferences* store = engine::Preferences::Current();
    return store ? store->GetInt(key, fallback) : fallback;
  }
  static std::string SavedString(std::string_view key) {
    engine::Preferences* store = engine::Preferences::Current();
    return store ? store->GetString(key, "<none>") : "<no store>";
  }
  static bool SavedUnlocked(std::string_view songId) {
    return SavedInt("songInfo_" + std::string(songId) + "_isUnlock", 0) == 1;
  }

  static std::string SongEntry(std::string_view songId, std::string_view part) {
    return "MainPanel/SongScroll/Viewport/Content/" + std::string(songId) + "/" + std::string(part);
  }
};

/// A legacy save file's text: the JSON gzipped, then Base64.
inline std::string LegacySaveFile(std::string_view json) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string zipped(deflateBound(&stream, static_cast<uLong>(json.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
  stream.avail_in = static_cast<uInt>(json.size());
  stream.next_out = reinterpret_cast<Bytef*>(zipped.data());
  stream.avail_out = static_cast<uInt>(zipped.size());
  deflate(&stream, Z_FINISH);
  zipped.resize(stream.total_out);
  deflateEnd(&stream);
  std::string out(4 * ((zipped.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(zipped.data()), static_cast<int>(zipped.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace game::test
