#include "engine/platform/Settings.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/ContentLimits.h"
#include "engine/platform/RegularFile.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr const char* kLocalServer = "http://127.0.0.1:8642";

// Every known key with its default; the default's JSON type is the setting's type. Addresses of a
// single machine by default, so that a fresh checkout talks to the local content server only.
json Defaults() {
  constexpr ContentLimits limits;
  json values{
      {"content_base", kLocalServer},
      {"update_server", kLocalServer},
      {"asset_server", kLocalServer},
      {"probe_url", std::string(kLocalServer) + "/probe.txt"},
      {"time_url", std::string(kLocalServer) + "/"},
      {"connectivity_urls", json::array({std::string(kLocalServer) + "/", std::string(kLocalServer) + "/",
                                         std::string(kLocalServer) + "/", std::string(kLocalServer) + "/"})},
      {"promotion_server", kLocalServer},
      {"privacy_url", std::string(kLocalServer) + "/privacy.html"},
      {"offline", false},
      // The frame-rate overlay of development, above every panel.
      {"show_fps", false},
      // Ad identifiers: empty until an installation configures its own.
      {"ad_app_id", ""},
      {"ad_banner_id", ""},
      {"ad_collapsible_banner_id", ""},
      {"ad_interstitial_id", ""},
      {"ad_rewarded_id", ""},
      {"ad_app_open_id", ""},
      {"mediation_app_id", ""},
      {"mediation_app_key", ""},
      {"mediation_rewarded_id", ""},
      {"mediation_interstitial_id", ""},
      {"mediation_banner_id", ""},
      {"video_ad_game_id", ""},
      // The store package of the app the own video ad promotes (an app of ours).
      {"promoted_package", "rozav.ivud.skytiles"},
      // Where analytics lines are posted in batches; "" keeps them on the device only.
      {"analytics_url", ""},
      // The size the analytics file is rotated at, and the first wait before a failed upload is
      // tried again (doubling up to a minute).
      {"analytics_max_bytes", std::uint64_t{8} * 1024 * 1024},
      {"analytics_retry_ms", std::uint64_t{2000}},
      // Who answers ad requests: the ad networks and the game's own ads ("networks"), or a fixed
      // stand-in without them: none|inter|reward_ok:MS|reward_fail|silent.
      {"ad_standin", "networks"},
      // The ad networks' stand-ins: load latency (ms of unscaled game time), the fraction of loads
      // that fail ("0" to "1"), the seed of their random streams, the consent form, and how long a
      // shown ad counts down before its reward or its close button.
      {"ad_latency_ms", 800u},
      {"ad_fail_rate", "0"},
      {"ad_seed", 1u},
      {"ad_consent_required", false},
      {"ad_show_seconds", 5u},
      // The program store and rating pages are opened with (given the address as its one argument),
      // and the store page address: "{package}" stands for the package id (an address without it
      // has the id and this game's referrer appended, as older settings files expect).
      {"url_opener", "xdg-open"},
      {"store_url", std::string(kLocalServer) + "/store/details?id={package}&referrer=refer_from_vantu2"},
      // The apps the desktop counts as installed, by package id; "system:" before an id marks a
      // system app, which never counts.
      {"installed_apps", json::array()},
  };
  // Limits on untrusted content: whole numbers from 1.
  values[std::string(ContentLimits::kPrefabMaxDepthKey)] = limits.prefabMaxDepth;
  values[std::string(ContentLimits::kPrefabMaxObjectsKey)] = limits.prefabMaxObjects;
  values[std::string(ContentLimits::kZipEntryMaxBytesKey)] = limits.zipEntryMaxBytes;
  values[std::string(ContentLimits::kZipEntryMaxRatioKey)] = limits.zipEntryMaxRatio;
  values[std::string(ContentLimits::kImageMaxPixelsKey)] = limits.imageMaxPixels;
  values[std::string(ContentLimits::kChartMaxBytesKey)] = limits.chartMaxBytes;
  values[std::string(ContentLimits::kPromoListMaxBytesKey)] = limits.promoListMaxBytes;
  values[std::string(ContentLimits::kPromoImageMaxBytesKey)] = limits.promoImageMaxBytes;
  values[std::string(ContentLimits::kGifMaxPixelsKey)] = limits.gifMaxPixels;
  return values;
}

// Base addresses have paths appended to them, so they are kept without a trailing slash.
bool IsBaseAddress(std::string_view key) {
  return key == "content_base" || key == "update_server" || key == "asset_server" || key == "promotion_server";
}

json& Values() {
  static json values = Defaults();
  return values;
}

bool SameKind(const json& value, const json& model) {
  if (model.is_array()) {
    if (!value.is_array()) return false;
    for (const json& item : value) {
      if (!item.is_string()) return false;
    }
    return true;
  }
  if (model.is_number_unsigned()) return value.is_number_unsigned() && value.get<std::uint64_t>() > 0;
  return value.type() == model.type();
}

void Store(const std::string& key, json value) {
  if (IsBaseAddress(key)) {
    std::string text = value.get<std::string>();
    while (!text.empty() && text.back() == '/') text.pop_back();
    value = text;
  }
  Values()[key] = std::move(value);
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

bool ReadFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return true;
  const auto text = RegularFile::ReadText(file);
  if (!text) {
    Log::Error("Settings: " + text.error().Message() + "; using the defaults");
    return false;
  }
  const json parsed = json::parse(text.value(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::Error("Settings: " + file.string() + " is not a JSON object; using the defaults");
    return false;
  }
  bool ok = true;
  for (const auto& [key, value] : parsed.items()) {
    const auto known = Values().find(key);
    if (known == Values().end()) {
      Log::Warning("Settings: unknown key \"" + key + "\" in " + file.string());
      continue;
    }
    if (!SameKind(value, *known)) {
      Log::Error("Settings: \"" + key + "\" in " + file.string() + " has the wrong type; using the default");
      ok = false;
      continue;
    }
    Store(key, value);
  }
  return ok;
}

}  // namespace

void Settings::Reset() { Values() = Defaults(); }

bool Settings::Load(const std::filesystem::path& file, const std::vector<std::string>& overrides) {
  Reset();
  bool ok = ReadFile(file);
  for (const std::string& assignment : overrides) ok = Apply(assignment) && ok;
  return ok;
}

bool Settings::Apply(std::string_view assignment) {
  const auto equals = assignment.find('=');
  const std::string key = Trim(assignment.substr(0, equals));
  if (equals == std::string_view::npos || key.empty()) {
    Log::Error("Settings: --set wants key=value, got \"" + std::string(assignment) + "\"");
    return false;
  }
  const std::string text(assignment.substr(equals + 1));
  const auto known = Values().find(key);
  if (known == Values().end()) {
    Log::Error("Settings: unknown key \"" + key + "\"");
    return false;
  }
  if (known->is_boolean()) {
    const std::string word = Trim(text);
    if (word != "true" && word != "false" && word != "1" && word != "0") {
      Log::Error("Settings: \"" + key + "\" wants true or false, got \"" + text + "\"");
      return false;
    }
    Store(key, word == "true" || word == "1");
  } else if (known->is_number_unsigned()) {
    const std::string word = Trim(text);
    std::uint64_t number = 0;
    const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (failed != std::errc() || end != word.data() + word.size() || number == 0) {
      Log::Error("Settings: \"" + key + "\" wants a whole number from 1, got \"" + text + "\"");
      return false;
    }
    Store(key, number);
  } else if (known->is_array()) {
    json list = json::array();
    std::string_view rest = text;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const std::string item = Trim(rest.substr(0, comma));
      if (!item.empty()) list.push_back(item);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    Store(key, std::move(list));
  } else {
    Store(key, text);
  }
  return true;
}

std::string Settings::GetString(std::string_view key) {
  const auto found = Values().find(key);
  return found != Values().end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool Settings::GetBool(std::string_view key) {
  const auto found = Values().find(key);
  return found != Values().end() && found->is_boolean() && found->get<bool>();
}

std::uint64_t Settings::GetCount(std::string_view key) {
  const auto found = Values().find(key);
  return found != Values().end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
}

std::vector<std::string> Settings::GetStringList(std::string_view key) {
  const auto found = Values().find(key);
  if (found == Values().end() || !found->is_array()) return {};
  return found->get<std::vector<std::string>>();
}

}  // namespace engine
