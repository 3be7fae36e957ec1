/*
 * Keeps analytics lines in two files and tracks the size of each and how far it has been posted.
 * Append grows the current file and rotates it when full; NextBatch hands out unposted whole lines
 * and Posted moves the offset on, so a caller alternates the two until a batch comes back empty.
 * One mutex guards the sizes, offsets and rotation count, but NextBatch reads its file outside it,
 * so appending can go on meanwhile. The generation carried by a batch tells Posted whether a
 * rotation came in between.
 */
#include "game/services/AnalyticsStore.h"

#include <fstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace game {

AnalyticsStore::AnalyticsStore(std::filesystem::path folder, std::uint64_t maxBytes, bool uploading)
    : folder_(std::move(folder)), maxBytes_(maxBytes), uploading_(uploading) {
  // The sizes come first because LoadRecord checks the saved offsets against them.
  currentSize_ = SizeOf(Current());
  rotatedSize_ = SizeOf(Rotated());
  if (uploading_) LoadRecord();
}

std::uint64_t AnalyticsStore::SizeOf(const std::filesystem::path& file) const {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // A file that is missing or cannot be measured counts as empty.
  return error ? 0 : static_cast<std::uint64_t>(size);
}

bool AnalyticsStore::Append(std::string_view line) {
  const std::lock_guard lock(mutex_);
  // The 1 is for the newline: with a limit of 100 and 95 bytes held, a line of 4 still fits and
  // one of 5 rotates. An empty file takes a line of any length, as rotating it would gain no room.
  if (currentSize_ > 0 && currentSize_ + line.size() + 1 > maxBytes_) Rotate();
  std::ofstream out(Current(), std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  if (!out) {
    engine::Log::Warning("Analytics: cannot write " + Current().string());
    // A failed write may have left part of the line behind, so the size is read back from the
    // disk.
    currentSize_ = SizeOf(Current());
    return false;
  }
  currentSize_ += line.size() + 1;
  return true;
}

// Runs with mutex_ held by Append. Where it returns early, Append still writes its line to the
// current file, past the limit.
void AnalyticsStore::Rotate() {
  // The older file's lines go with the rename: only once they have all been posted.
  if (uploading_ && rotatedPosted_ < rotatedSize_) return;
  std::error_code error;
  std::filesystem::rename(Current(), Rotated(), error);
  if (error) {
    engine::Log::Warning("Analytics: cannot rotate " + Current().string() + ": " + error.message());
    return;
  }
  // The posted offset moves with the file, so what was posted under the old name is not posted
  // again under the new one.
  rotatedSize_ = currentSize_;
  rotatedPosted_ = currentPosted_;
  currentSize_ = 0;
  currentPosted_ = 0;
  ++generation_;
  if (uploading_) SaveRecord();
}

AnalyticsStore::Batch AnalyticsStore::NextBatch() {
  Batch batch;
  std::ifstream in;
  std::uint64_t from = 0, to = 0;
  {
    const std::lock_guard lock(mutex_);
    batch.generation = generation_;
    batch.fromRotated = rotatedPosted_ < rotatedSize_;
    from = batch.fromRotated ? rotatedPosted_ : currentPosted_;
    to = batch.fromRotated ? rotatedSize_ : currentSize_;
    if (from >= to) return {};
    // Opened while the name is sure; a rotation afterwards moves the name, not the open file.
    in.open(batch.fromRotated ? Rotated() : Current(), std::ios::binary);
  }
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(from));
  const std::uint64_t want = std::min<std::uint64_t>(to - from, kBatchBytes);
  batch.text.resize(want);
  in.read(batch.text.data(), static_cast<std::streamsize>(want));
  batch.text.resize(static_cast<std::size_t>(in.gcount()));
  // Cuts after the last newline: "abc\nde" read from offset 10 gives "abc\n" with end 14, and "de"
  // begins the next batch.
  std::size_t cut = batch.text.rfind('\n');
  if (cut == std::string::npos) {
    // One line longer than a batch: read on to its end.
    for (std::string line; cut == std::string::npos && std::getline(in, line);) {
      batch.text += line;
      batch.text += '\n';
      cut = batch.text.size() - 1;
    }
    // getline also accepts a last line that lacks its newline; the '\n' added above then takes the
    // text past `to`, and the unfinished line is not handed out.
    if (cut == std::string::npos || from + batch.text.size() > to) return {};
  }
  batch.text.resize(cut + 1);
  batch.end = from + batch.text.size();
  return batch;
}

void AnalyticsStore::Posted(const Batch& batch) {
  const std::lock_guard lock(mutex_);
  if (batch.fromRotated) {
    // After a rotation the older file this batch came from has been replaced, so its offset no
    // longer applies.
    if (batch.generation == generation_) rotatedPosted_ = std::max(rotatedPosted_, batch.end);
  } else if (batch.generation == generation_) {
    currentPosted_ = std::max(currentPosted_, batch.end);
  } else if (batch.generation + 1 == generation_) {
    rotatedPosted_ = std::max(rotatedPosted_, batch.end);  // rotated while it was being posted
  }
  SaveRecord();
}

bool AnalyticsStore::AllPosted() {
  const std::lock_guard lock(mutex_);
  return rotatedPosted_ >= rotatedSize_ && currentPosted_ >= currentSize_;
}

void AnalyticsStore::LoadRecord() {
  std::ifstream in(Record(), std::ios::binary);
  if (!in) return;
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  // With exceptions turned off, unreadable text parses to a discarded value, which fails this test
  // too.
  if (!record.is_object()) {
    engine::Log::Warning("Analytics: " + Record().string() + " is not a record; posting starts from the start");
    return;
  }
  currentPosted_ = record.value("analytics.jsonl", std::uint64_t{0});
  rotatedPosted_ = record.value("analytics.1.jsonl", std::uint64_t{0});
  // An offset past its file's end belongs to a file that was since replaced: post that file whole.
  if (currentPosted_ > currentSize_) currentPosted_ = 0;
  if (rotatedPosted_ > rotatedSize_) rotatedPosted_ = 0;
}

void AnalyticsStore::SaveRecord() {
  const nlohmann::json record{{"analytics.jsonl", currentPosted_}, {"analytics.1.jsonl", rotatedPosted_}};
  // Written beside the record and then renamed over it, so a write cut short leaves the previous
  // record whole.
  const std::filesystem::path temporary = folder_ / "analytics.posted.tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << record.dump() << '\n';
    if (!out.flush()) {
      engine::Log::Warning("Analytics: cannot write " + temporary.string());
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, Record(), error);
  if (error) engine::Log::Warning("Analytics: cannot write " + Record().string() + ": " + error.message());
}

}  // namespace game
