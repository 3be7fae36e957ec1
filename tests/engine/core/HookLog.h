#pragma once
// A component that writes each hook it receives as "<name>.<Hook>" into a shared log.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace enginetest {

inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
  const std::string& tag() const { return tag_; }
  int updates = 0;

 protected:
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override {
    ++updates;
    Log("Update");
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(const char* hook) { HookLog().push_back(tag_ + "." + hook); }
  std::string tag_;
};

/// Entries of the log that start with `prefix`, in order.
inline std::vector<std::string> Filtered(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : HookLog())
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace enginetest
