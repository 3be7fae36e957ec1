#pragma once
// Where the frame loop reads the time: the real clock for a window, a virtual one for headless runs.
namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Called once at the start of every frame, before Now.
  virtual void BeginFrame() {}
  /// Seconds since an arbitrary start.
  virtual double Now() = 0;
};

/// The SDL performance counter.
class RealClock final : public Clock {
 public:
  RealClock();
  double Now() override;

 private:
  unsigned long long start_;
  double period_;
};

/// Time that moves only when told: by one frame step at every frame (default 1/60 s), or by Advance.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double frameStep = 1.0 / 60, bool advanceEachFrame = true)
      : step_(frameStep), advanceEachFrame_(advanceEachFrame) {}
  void BeginFrame() override {
    if (advanceEachFrame_) Advance();
  }
  double Now() override { return now_; }
  /// Moves the clock by one frame step.
  void Advance() { now_ += step_; }
  /// Moves the clock by `seconds`.
  void Advance(double seconds) { now_ += seconds; }
  double frameStep() const { return step_; }
  void SetFrameStep(double seconds) { step_ = seconds > 0 ? seconds : step_; }

 private:
  double now_ = 0;
  double step_;
  bool advanceEachFrame_;
};

}  // namespace engine
