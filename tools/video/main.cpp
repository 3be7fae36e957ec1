// vantu_video: draws and encodes the video clips: the stage bundle's into --bundle-out, the built-in
// ones into --out, each as NAME.webm. Each clip is encoded on one thread (its bytes depend on nothing
// else); the clips are encoded side by side.
//   vantu_video --out DIR --bundle-out DIR [--stamp FILE]
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/common/Files.h"
#include "tools/video/AdClip.h"
#include "tools/video/StoryClips.h"

int main(int argc, char** argv) {
  std::string out, bundleOut, stamp;
  bool ok = argc % 2 == 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--out") out = argv[i + 1];
    else if (flag == "--bundle-out") bundleOut = argv[i + 1];
    else if (flag == "--stamp") stamp = argv[i + 1];
    else ok = false;
  }
  if (!ok || out.empty() || bundleOut.empty()) {
    std::fprintf(stderr, "usage: vantu_video --out DIR --bundle-out DIR [--stamp FILE]\n");
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  std::vector<tools::video::StoryClip> clips = tools::video::StoryClips();
  const std::size_t storyClips = clips.size();
  // The self-served ad, portrait, with its own settings.
  clips.push_back({std::string(tools::video::kAdClipName), false, tools::video::AdClipFrames(), &tools::video::DrawAdClip});
  std::vector<std::string> errors(clips.size());
  std::vector<std::size_t> sizes(clips.size());
  {
    std::vector<std::jthread> workers;
    for (std::size_t c = 0; c < clips.size(); ++c) {
      workers.emplace_back([&, c] {
        const auto& clip = clips[c];
        const tools::video::WebmSettings settings =
            c < storyClips ? tools::video::StoryClipSettings() : tools::video::AdClipSettings();
        auto bytes = tools::video::EncodeWebm(settings, clip.frames, clip.draw);
        if (!bytes) {
          errors[c] = clip.name + ": " + bytes.error().message;
          return;
        }
        sizes[c] = bytes.value().size();
        const std::string file = (clip.inBundle ? bundleOut : out) + "/" + clip.name + ".webm";
        errors[c] = tools::WriteFile(file, std::string_view(reinterpret_cast<const char*>(bytes.value().data()),
                                                            bytes.value().size()));
      });
    }
  }
  std::string report;
  for (std::size_t c = 0; c < clips.size(); ++c) {
    if (!errors[c].empty()) {
      std::fprintf(stderr, "vantu_video: %s\n", errors[c].c_str());
      return 2;
    }
    report += clips[c].name + ".webm " + std::to_string(sizes[c]) + " bytes\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("vantu_video: %zu clips in %.2f s\n%s", clips.size(), seconds, report.c_str());
  if (!stamp.empty()) {
    if (const std::string error = tools::WriteFile(stamp, report); !error.empty()) {
      std::fprintf(stderr, "vantu_video: %s\n", error.c_str());
      return 2;
    }
  }
  return 0;
}
