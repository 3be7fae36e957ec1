// vantu_music: turns the scores, effect descriptions and catalogue in assets/songs/ into the
// built-in songs (tracks and charts), sound effects, song list and version file.
// Songs the catalogue places on another scene than "scene1" are not built in: they become music
// bundles ("<scene>_<song>_music") in the content server's tree.
//   vantu_music --assets DIR --out RESOURCE_DIR --content CONTENT_TREE
#include "tools/bundles/BundlePacker.h"
#include "tools/common/Files.h"
#include "tools/common/OggWriter.h"
#include "tools/music/Chart.h"
#include "tools/music/EffectSynth.h"
#include "tools/music/Score.h"
#include "tools/music/SongList.h"
#include "tools/music/SongSynth.h"
#include "tools/music/StageEvents.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using tools::music::Score;

namespace {

// One encoder quality shared by effects, loops, built-in tracks and bundled tracks.
constexpr float kQuality = 0.5f;

/// A unit of work that renders and writes one file; returns an error text, empty on success.
using Job = std::function<std::string()>;

/// A fixed stream serial per file, from its folder and file name only ("daybreak/Vocals.ogg"),
/// so builds in different folders write the same bytes.
int SerialFor(const fs::path& path) {
  const std::string name = (path.parent_path().filename() / path.filename()).generic_string();
  std::uint32_t hash = 2166136261u;  // FNV-1a
  // The cast keeps bytes above 127 from being sign-extended, which would flip the upper bits of
  // the hash. The multiplication relies on unsigned 32-bit wrap-around.
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Dropping the top bit keeps the serial from turning negative as an int.
  return static_cast<int>(hash & 0x7fffffff);
}

// Wraps a renderer in a job that runs later on a worker thread. The path and the renderer are
// moved into the closure, so they outlive the caller's variables. Samples are written at 48000 Hz
// with the serial derived from the path.
Job OggJob(fs::path path, int channels, std::function<std::vector<float>()> render) {
  return [path = std::move(path), channels, render = std::move(render)]() {
    const std::vector<float> samples = render();
    return tools::WriteOgg(path, samples, {channels, 48000, kQuality, SerialFor(path)});
  };
}

// Runs the jobs on up to eight threads that draw indices from one shared counter. A failing job
// doesn't stop the others; its text is added to the result, in the order in which jobs fail rather
// than the order of the list. Jobs must not depend on each other, since they may overlap in time.
std::vector<std::string> RunAll(const std::vector<Job>& jobs) {
  std::vector<std::string> errors;
  std::mutex lock;
  std::atomic<size_t> next{0};
  // hardware_concurrency may return 0 when the count is unknown; the clamp still leaves one
  // worker.
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      // The atomic `next++` hands out each index once, so no job runs twice. A worker ends when it
      // draws an index past the list.
      for (size_t i = next++; i < jobs.size(); i = next++) {
        std::string error = jobs[i]();
        if (error.empty()) continue;
        // The lock covers only the error list. The job itself has run before it is taken, so
        // rendering stays parallel.
        const std::lock_guard<std::mutex> guard(lock);
        errors.push_back(std::move(error));
      }
    });
  // The threads hold references to the locals above, so all of them must end before the function
  // returns.
  for (std::thread& thread : threads) thread.join();
  return errors;
}

// Writes the song list first and then a version file made from the same bytes. Returns the first
// error, or an empty text on success.
std::string WriteSongList(const fs::path& assets, const fs::path& out) {
  std::string error;
  const auto catalogue = tools::ReadJsonFile(assets / "catalogue.json", error);
  if (!catalogue) return error;
  const auto list = tools::music::SongListFor(*catalogue, "both", error);
  if (!list) return "catalogue.json: " + error;
  // This one text is both written to disk and handed to VersionFile, so the version describes
  // exactly the list that was written.
  const std::string bytes = tools::music::SongListText(*list);
  if (error = tools::WriteFile(out / "GameData/SongList.json", bytes); !error.empty()) return error;
  return tools::WriteJsonFile(out / "GameData/Version.json", tools::music::VersionFile(bytes, 1));
}

// Effects are rendered here, on the calling thread, so a bad description is reported with its name
// before any job runs; only the encoding and writing are queued.
std::string AddEffectJobs(const fs::path& assets, const fs::path& out, std::vector<Job>& jobs) {
  std::string error;
  const auto effects = tools::ReadJsonFile(assets / "sounds.json", error);
  if (!effects) return error;
  for (const auto& [name, effect] : effects->items()) {
    auto samples = tools::music::RenderEffect(effect, error);
    if (!samples) return "sounds.json, \"" + name + "\": " + error;
    // The samples are moved into the closure because the local is gone by the time a worker runs
    // the job.
    jobs.push_back(OggJob(out / "Sounds" / (name + ".ogg"), 1, [s = std::move(*samples)] { return s; }));
  }
  return {};
}

/// Where the content server keeps the stage and music bundles of the current content version.
const char* const kBundleFolder = "VantuS/Vantu2/V1.0.8";

/// Where the catalogue puts a song: its id, scene and opponent.
struct Placement {
  std::string id, scene, player2;
};

/// The placement of every catalogue song, by song name.
std::map<std::string, Placement> PlacementsOf(const fs::path& assets, std::string& error) {
  // On failure the map is empty and `error` is set. An empty map alone is no sign of failure, so
  // callers have to test the text.
  std::map<std::string, Placement> placements;
  const auto catalogue = tools::ReadJsonFile(assets / "catalogue.json", error);
  if (!catalogue) return placements;
  for (const auto& entry : *catalogue)
    placements[entry.at("song").get<std::string>()] = {entry.at("id").get<std::string>(), entry.at("scene").get<std::string>(),
                                                       entry.at("player2").get<std::string>()};
  return placements;
}

/// The controllers of the song's stage prefab (assets/prefabs/stages/<scene>_<player2>.json),
/// under the names the stage registers them by: songs from 1085 on cut seven trailing
/// characters, older songs fourteen.
std::optional<tools::music::StageCast> CastOf(const fs::path& assets, const Placement& placement, std::string& error) {
  // Prefabs lie beside the songs folder: "assets/songs" leads to "assets/prefabs/stages".
  const fs::path prefab = assets.parent_path() / "prefabs/stages" / (placement.scene + "_" + placement.player2 + ".json");
  const auto json = tools::ReadJsonFile(prefab, error);
  if (!json) return std::nullopt;
  // The id is compared as a number: "1084" cuts fourteen characters and "1085" seven. An id that
  // doesn't start with digits reads as 0 and takes the older rule.
  return tools::music::CastOfStage(*json, std::atoi(placement.id.c_str()) >= 1085 ? 7 : 14);
}

/// A song of the content server: its charts (named as the game asks for them) and both tracks
/// in one music bundle.
Job BundleJob(std::shared_ptr<const Score> score, fs::path file) {
  // The closure shares ownership of the score, which keeps it alive until a worker has rendered
  // it. Charts, events and tracks are all built inside the job.
  return [score, file = std::move(file)]() -> std::string {
    std::string problem;
    const auto tracks = tools::music::RenderSong(*score, problem);
    if (!tracks) return score->name + ": " + problem;
    const std::string bundle = file.filename().string();
    std::vector<tools::PackedAsset> assets;
    for (size_t i = 0; i < score->charts.size(); ++i)
      assets.push_back({score->name + score->charts[i], "text", tools::music::BuildChart(*score, i).dump(-1) + "\n"});
    if (const auto events = tools::music::EventsAsset(*score)) assets.push_back({"events", "text", events->dump(-1) + "\n"});
    // Tracks inside a bundle have no path of their own, so the bundle's name serves as the folder
    // part of the serial. The instrumental is stereo and the vocals are mono.
    assets.push_back({"Instrumental.ogg", "audio",
                      tools::EncodeOgg(tracks->instrumental, {2, 48000, kQuality, SerialFor(bundle + "/Instrumental.ogg")})});
    assets.push_back({"Vocals.ogg", "audio", tools::EncodeOgg(tracks->vocals, {1, 48000, kQuality, SerialFor(bundle + "/Vocals.ogg")})});
    // Empty bytes mean that an asset could not be encoded. Checking them all before packing means
    // that no incomplete bundle is written.
    for (const auto& asset : assets)
      if (asset.bytes.empty()) return bundle + ": cannot encode " + asset.name;
    return tools::PackBundle(file, assets);
  };
}

// Checks one score and queues the job that renders it, in one of three ways: a mixed loop, a music
// bundle, or a built-in folder. All rule checks come before anything is written or queued for the
// song, so a broken score leaves no output of its own. Returns an empty text on success.
std::string AddScoreJobs(const fs::path& assets, const fs::path& source, const fs::path& out, const fs::path& content,
                         const std::map<std::string, Placement>& placements, std::vector<Job>& jobs) {
  std::string error;
  const auto json = tools::ReadJsonFile(source, error);
  if (!json) return error;
  auto parsed = tools::music::ParseScore(*json, error);
  if (!parsed) return source.filename().string() + ": " + error;
  // The job runs after this function has returned, so it shares ownership of the score; const
  // keeps the job from changing it.
  auto score = std::make_shared<const Score>(std::move(*parsed));
  if (error = tools::music::CheckChartRules(*score); !error.empty()) return source.filename().string() + ": " + error;
  if (error = tools::music::CheckChartFigures(*score); !error.empty()) return source.filename().string() + ": " + error;
  const auto placement = placements.find(score->name);
  // A song missing from the catalogue counts as built in, just like one on "scene1".
  const bool bundled = placement != placements.end() && placement->second.scene != "scene1";
  if (!score->events.empty()) {
    if (!bundled) return source.filename().string() + ": event rows are read from a music bundle, and the song is built in";
    const auto cast = CastOf(assets, placement->second, error);
    if (!cast) return source.filename().string() + ": " + error;
    // The rows can name stage controllers, so the check needs the cast read from this song's own
    // stage prefab.
    if (error = tools::music::CheckEventRules(*score, *cast); !error.empty()) return source.filename().string() + ": " + error;
  }

  // Tested before `bundled`, so a mixed song becomes a single file in the resource folder whatever
  // scene the catalogue gives it.
  if (score->mixed) {
    const fs::path path = out / (score->output + ".ogg");
    jobs.push_back([score, path]() -> std::string {
      std::string problem;
      const auto loop = tools::music::RenderLoop(*score, problem);
      if (!loop) return score->name + ": " + problem;
      return tools::WriteOgg(path, *loop, {2, 48000, kQuality, SerialFor(path)});
    });
    return {};
  }
  if (bundled) {
    // Scene "scene7" and song "daybreak" give the bundle "scene7_daybreak_music".
    jobs.push_back(BundleJob(score, content / kBundleFolder / (placement->second.scene + "_" + score->name + "_music")));
    return {};
  }
  const fs::path folder = out / score->output;
  for (size_t i = 0; i < score->charts.size(); ++i) {
    const std::string file = tools::music::ChartFileName(*score, i);
    // Charts are written at once, on the calling thread; only the slow audio rendering is left to
    // the job.
    if (error = tools::WriteJsonFile(folder / file, tools::music::BuildChart(*score, i), -1); !error.empty()) return error;
  }
  jobs.push_back([score, folder]() -> std::string {
    std::string problem;
    const auto tracks = tools::music::RenderSong(*score, problem);
    if (!tracks) return score->name + ": " + problem;
    const fs::path instrumental = folder / "Instrumental.ogg", vocals = folder / "Vocals.ogg";
    // If the instrumental fails, the job ends with that error and the vocals are not written.
    if (problem = tools::WriteOgg(instrumental, tracks->instrumental, {2, 48000, kQuality, SerialFor(instrumental)});
        !problem.empty())
      return problem;
    return tools::WriteOgg(vocals, tracks->vocals, {1, 48000, kQuality, SerialFor(vocals)});
  });
  return {};
}

// Prints the reason and returns the exit status, so that main can stop with a single `return
// Fail(...)`.
int Fail(const std::string& error) {
  std::fprintf(stderr, "vantu_music: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets, out, content;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--assets") assets = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
    else if (flag == "--content") content = argv[i + 1];
  }
  if (assets.empty() || out.empty() || content.empty())
    return Fail("usage: vantu_music --assets DIR --out RESOURCE_DIR --content CONTENT_TREE");

  if (std::string error = WriteSongList(assets, out); !error.empty()) return Fail(error);
  std::vector<Job> jobs;
  if (std::string error = AddEffectJobs(assets, out, jobs); !error.empty()) return Fail(error);
  std::vector<fs::path> scores;
  for (const auto& entry : fs::directory_iterator(assets)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() == ".json" && file != "catalogue.json" && file != "sounds.json")
      scores.push_back(entry.path());
  }
  // Sorting fixes the order of the jobs, and with it which broken score is reported first when
  // there are several.
  std::sort(scores.begin(), scores.end());
  std::string placementError;
  const auto placements = PlacementsOf(assets, placementError);
  if (!placementError.empty()) return Fail(placementError);
  for (const fs::path& score : scores)
    if (std::string error = AddScoreJobs(assets, score, out, content, placements, jobs); !error.empty()) return Fail(error);
  // Reached only when all the scores have passed their checks; an earlier error ends the program
  // before any queued job starts.
  const std::vector<std::string> errors = RunAll(jobs);
  for (const std::string& error : errors) std::fprintf(stderr, "vantu_music: %s\n", error.c_str());
  return errors.empty() ? 0 : 1;
}
