#pragma once
// The analytics lines on disk: "analytics.jsonl" in a folder, rotated to "analytics.1.jsonl" when a
// line would take it past its size limit, and, while lines are uploaded, the record
// "analytics.posted" of how far each file has been posted, so a restart resumes there. A line is
// dropped by rotation only after it was posted (or when nothing is uploaded): while the older file
// still holds unposted lines, the current one grows past the limit. Safe from any thread.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace game {

class AnalyticsStore {
 public:
  /// Lines posted at once at most (whole lines; a longer single line goes alone).
  static constexpr std::size_t kBatchBytes = 256 * 1024;

  /// `uploading`: lines are posted, so rotation waits for them and the record is kept.
  AnalyticsStore(std::filesystem::path folder, std::uint64_t maxBytes, bool uploading);

  /// Appends one line (without its newline); false (warning) when it could not be written.
  bool Append(std::string_view line);

  /// The next unposted lines, oldest first, each ending in a newline; empty when all are posted.
  struct Batch {
    std::string text;
    bool fromRotated = false;  ///< read from the older file
    std::uint64_t generation = 0;
    std::uint64_t end = 0;     ///< offset after the batch in its file
  };
  Batch NextBatch();
  /// Marks a batch posted and writes the record.
  void Posted(const Batch& batch);
  /// Everything written has been posted.
  bool AllPosted();

  std::filesystem::path Current() const { return folder_ / "analytics.jsonl"; }
  std::filesystem::path Rotated() const { return folder_ / "analytics.1.jsonl"; }
  std::filesystem::path Record() const { return folder_ / "analytics.posted"; }

 private:
  void Rotate();
  void LoadRecord();
  void SaveRecord();
  std::uint64_t SizeOf(const std::filesystem::path& file) const;

  std::filesystem::path folder_;
  std::uint64_t maxBytes_;
  bool uploading_;
  std::mutex mutex_;
  std::uint64_t currentSize_ = 0, rotatedSize_ = 0;
  std::uint64_t currentPosted_ = 0, rotatedPosted_ = 0;
  std::uint64_t generation_ = 0;  ///< rotations so far: a batch read before one now lies in the older file
};

}  // namespace game
