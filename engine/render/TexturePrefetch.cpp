/*
 * Decodes PNGs on background threads and holds the results by resource path until they are taken.
 * Start reads the bytes on the calling thread and launches one thread per path; Take joins that
 * thread and passes the surface to the caller. The maps and lists have no lock, so they belong to
 * a single calling thread, and a worker touches only its own Decode. Decodes dropped while running
 * move to a side list, which Start and DropAll clear of finished ones.
 */
#include "engine/render/TexturePrefetch.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/FrameTrace.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// One decode: its thread writes `surface`, then sets `done`.
struct Decode {
  std::vector<std::uint8_t> bytes;
  std::string name;
  SDL_Surface* surface = nullptr;
  std::atomic<bool> done{false};
  std::thread thread;

  void Wait() {
    if (thread.joinable()) thread.join();
  }
  // Joins before anything is freed, because the thread still writes to this object. Destroying a
  // running decode therefore blocks.
  ~Decode() {
    Wait();
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
};

struct Decodes {
  std::map<std::string, std::unique_ptr<Decode>, std::less<>> byPath;
  std::vector<std::unique_ptr<Decode>> dropped;  // still running when dropped
};

// Kept past static destruction: a decode still running at exit is not waited for.
Decodes& All() {
  static auto* all = new Decodes();
  return *all;
}

void PruneDropped() {
  // Only finished decodes are erased, so the join in their destructor has next to nothing to wait
  // for.
  std::erase_if(All().dropped, [](const std::unique_ptr<Decode>& d) { return d->done.load(std::memory_order_acquire); });
}

}  // namespace

bool TexturePrefetch::Start(std::string_view path) {
  PruneDropped();
  auto& byPath = All().byPath;
  if (byPath.contains(path)) return true;
  static constexpr std::array<std::string_view, 1> kPng = {".png"};
  std::optional<std::vector<std::uint8_t>> bytes = Resources::LoadBytes(path, kPng);
  if (!bytes) {
    Log::Warning("Failed to load texture: " + std::string(path) + " (no such resource)");
    return false;
  }
  auto decode = std::make_unique<Decode>();
  decode->bytes = std::move(*bytes);
  decode->name = std::string(path);
  // The raw pointer stays valid when the unique_ptr moves into the map or the dropped list, since
  // the Decode itself does not move.
  Decode* d = decode.get();
  d->thread = std::thread([d] {
    const TraceSpan span("png-ahead", d->name);
    d->surface = Texture::DecodePng(d->bytes, d->name);
    d->bytes = {};
    // The release store pairs with the acquire loads: whoever sees done as true also sees the
    // finished surface. It is set after a failed decode too, with surface left null.
    d->done.store(true, std::memory_order_release);
  });
  byPath.emplace(std::string(path), std::move(decode));
  return true;
}

bool TexturePrefetch::Has(std::string_view path) { return All().byPath.contains(path); }

bool TexturePrefetch::AllReady() {
  return std::all_of(All().byPath.begin(), All().byPath.end(),
                     [](const auto& entry) { return entry.second->done.load(std::memory_order_acquire); });
}

SDL_Surface* TexturePrefetch::Take(std::string_view path) {
  auto& byPath = All().byPath;
  const auto found = byPath.find(path);
  if (found == byPath.end()) return nullptr;
  std::unique_ptr<Decode> decode = std::move(found->second);
  byPath.erase(found);
  decode->Wait();
  // Clearing the field hands ownership to the caller; otherwise the Decode's destructor would free
  // the surface on return.
  return std::exchange(decode->surface, nullptr);
}

void TexturePrefetch::DropAll() {
  Decodes& all = All();
  // Running decodes are moved out first because clear() would join them. The empty pointers left
  // behind go with the clear.
  for (auto& [path, decode] : all.byPath)
    if (!decode->done.load(std::memory_order_acquire)) all.dropped.push_back(std::move(decode));
  all.byPath.clear();
  PruneDropped();
}

void TexturePrefetch::ResetClassState() {
  All().byPath.clear();
  All().dropped.clear();
}

}  // namespace engine
