/*
 * Owns the side outputs of a run and gathers their failures into one verdict. Open stops at the
 * first file it cannot write; after that a failure only sets a flag, so the run plays on and
 * Finish reports it.
 */
#include "game/runner/RunOutputs.h"

#include <utility>

#include "engine/core/Log.h"
#include "game/flow/SoundManager.h"
#include "game/runner/RunTrace.h"

namespace game {

RunOutputs::RunOutputs(std::string program) : program_(std::move(program)) {}

// Covers a run that never reached Finish, which nulls trace_ and so prevents a second close. The
// trace ends first because ending it flushes the file.
RunOutputs::~RunOutputs() {
  RunTrace::End();
  if (trace_) std::fclose(trace_);
}

bool RunOutputs::Open(const PlayOptions& options) {
  traceFile_ = options.traceFile;
  recordFile_ = options.recordFile;
  if (!traceFile_.empty()) {
    trace_ = std::fopen(traceFile_.c_str(), "wb");
    if (!trace_) {
      engine::Log::Error(program_ + ": cannot write the trace file '" + traceFile_ + "'");
      return false;
    }
  }
  if (!recordFile_.empty() && !recorder_.Open(recordFile_, program_.c_str())) {
    engine::Log::Error(program_ + ": cannot write the recording '" + recordFile_ + "'");
    return false;
  }
  return true;
}

void RunOutputs::ShootPanels(std::vector<PanelScreenshotRequest> requests, engine::OffscreenRenderer* surface) {
  panelShots_ = std::make_unique<PanelScreenshots>(std::move(requests), surface);
}

void RunOutputs::BeginTrace() {
  if (trace_ || traceLines_) RunTrace::Begin(&SoundManager::SongTimeMs, trace_, traceLines_);
}

void RunOutputs::BeforeRender() {
  if (panelShots_) panelShots_->BeforeRender();
}

void RunOutputs::AfterRender() {
  if (panelShots_ && !panelShots_->AfterRender()) failed_ = true;
}

bool RunOutputs::Finish() {
  RunTrace::End();
  if (trace_) {
    // The stream's error flag is sticky, so a write that failed early in the run is caught even
    // when this last flush succeeds. It must be read before the close, which then happens whatever
    // the result.
    const bool written = std::fflush(trace_) == 0 && !std::ferror(trace_);
    if (std::fclose(trace_) != 0 || !written) {
      engine::Log::Error(program_ + ": cannot write the trace file '" + traceFile_ + "'");
      failed_ = true;
    }
    trace_ = nullptr;
  }
  if (recorder_.open() && !recorder_.Close()) {
    engine::Log::Error(program_ + ": cannot write the recording '" + recordFile_ + "'");
    failed_ = true;
  }
  if (panelShots_ && !panelShots_->CheckAllTaken(program_)) failed_ = true;
  return !failed_;
}

}  // namespace game
