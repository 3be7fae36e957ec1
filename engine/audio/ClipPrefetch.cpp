/*
 * Runs each decode on a thread of its own and keeps its record in a table by key. Start fills a
 * record and launches the thread; Ready polls the atomic flag, while Get joins the thread before
 * reading the clip. KeepOnly moves unfinished records to a second list, which later calls prune.
 * The tables have no lock, so callers must share one thread.
 */
#include "engine/audio/ClipPrefetch.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {
namespace {

// One decode: its thread writes `clip`, then sets `done`.
struct Decode {
  std::vector<std::uint8_t> bytes;
  std::string name;
  std::shared_ptr<const AudioClip> clip;
  std::atomic<bool> done{false};
  std::thread thread;

  // Destroying a joinable std::thread terminates the program, so dropping a record blocks until
  // its decode ends.
  ~Decode() {
    if (thread.joinable()) thread.join();
  }
};

struct Decodes {
  std::map<std::string, std::unique_ptr<Decode>> byKey;
  std::vector<std::unique_ptr<Decode>> letGo;  // still running when their key was let go
};

// Kept past static destruction: a decode still running at exit is not waited for.
Decodes& All() {
  static auto* all = new Decodes();
  return *all;
}

// Forgets the decodes let go of that have ended.
void PruneLetGo() {
  // Erasing joins the thread, which is brief here because setting `done` is the last thing it
  // does.
  std::erase_if(All().letGo, [](const std::unique_ptr<Decode>& d) { return d->done.load(std::memory_order_acquire); });
}

}  // namespace

void ClipPrefetch::Start(const std::string& key, std::vector<std::uint8_t> bytes, std::string name) {
  PruneLetGo();
  auto& byKey = All().byKey;
  if (byKey.contains(key)) return;
  auto decode = std::make_unique<Decode>();
  decode->bytes = std::move(bytes);
  decode->name = std::move(name);
  Decode* d = decode.get();
  // The raw pointer stays valid when the unique_ptr moves between containers, since the record
  // itself does not move.
  d->thread = std::thread([d] {
    d->clip = AudioClip::LoadMemory(std::as_bytes(std::span(d->bytes)), d->name);
    d->bytes = {};
    d->done.store(true, std::memory_order_release);
  });
  byKey.emplace(key, std::move(decode));
}

bool ClipPrefetch::Has(const std::string& key) { return All().byKey.contains(key); }

bool ClipPrefetch::Ready(const std::string& key) {
  const auto found = All().byKey.find(key);
  return found == All().byKey.end() || found->second->done.load(std::memory_order_acquire);
}

std::shared_ptr<const AudioClip> ClipPrefetch::Get(const std::string& key) {
  const auto found = All().byKey.find(key);
  if (found == All().byKey.end()) return nullptr;
  Decode& d = *found->second;
  // The join also makes the thread's write to `clip` visible; a second Get finds nothing to join.
  if (d.thread.joinable()) d.thread.join();
  return d.clip;
}

void ClipPrefetch::KeepOnly(std::span<const std::string> keep) {
  Decodes& all = All();
  for (auto it = all.byKey.begin(); it != all.byKey.end();) {
    if (std::find(keep.begin(), keep.end(), it->first) != keep.end()) {
      ++it;
      continue;
    }
    // Erasing an unfinished record would block in its destructor, so it changes owner first.
    if (!it->second->done.load(std::memory_order_acquire)) all.letGo.push_back(std::move(it->second));
    it = all.byKey.erase(it);
  }
  PruneLetGo();
}

std::string ClipPrefetch::KeyOf(const std::filesystem::path& file, std::string_view entry) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return {};
  const auto changed = std::filesystem::last_write_time(file, error);
  if (error) return {};
  // A 1000-byte a.ogg with change count 5 and entry x gives "a.ogg|1000|5|x".
  std::string key = file.string() + "|" + std::to_string(size) + "|" +
                    std::to_string(changed.time_since_epoch().count());
  if (!entry.empty()) key.append("|").append(entry);
  return key;
}

void ClipPrefetch::ResetClassState() {
  Decodes& all = All();
  all.byKey.clear();
  all.letGo.clear();
}

}  // namespace engine
