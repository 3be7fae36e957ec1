#pragma once
// Frame time. deltaTime is the unscaled frame time (capped at maximumDeltaTime) times the time
// scale; time() adds up deltaTime, unscaledTime() the real frame times. The frame loop advances it.
namespace engine {

class Time {
 public:
  /// Scaled seconds of this frame (inside FixedUpdate: the fixed step).
  static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  /// Scaled seconds since the start (inside FixedUpdate: the time of the fixed step).
  static float time() { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  /// The same clocks at double precision, for routines and long runs.
  static double timeAsDouble() { return time_; }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void SetFixedDeltaTime(float seconds);
  static float timeScale() { return timeScale_; }
  /// 0 freezes scaled time (the pause panel does this); negative values are taken as 0.
  static void SetTimeScale(float scale);
  /// Largest frame time counted, so one long hitch cannot run hundreds of fixed steps.
  static float maximumDeltaTime() { return maximumDeltaTime_; }
  static void SetMaximumDeltaTime(float seconds);
  /// Frames begun since the start (1 during the first frame).
  static int frameCount() { return frameCount_; }
  static bool inFixedStep() { return inFixedStep_; }

  /// Frame loop: starts a frame that lasted `unscaledSeconds` of real time.
  static void BeginFrame(double unscaledSeconds);
  /// Frame loop: enters or leaves a fixed step at the given scaled time.
  static void SetFixedStep(bool inside, double fixedTime);
  /// Back to the start: zero clocks, scale 1, fixed step 0.02 s.
  static void Reset();

 private:
  static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  static inline double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
  static inline float fixedDeltaTime_ = 0.02f, timeScale_ = 1, maximumDeltaTime_ = 1.0f / 3;
  static inline int frameCount_ = 0;
  static inline bool inFixedStep_ = false;
};

}  // namespace engine
