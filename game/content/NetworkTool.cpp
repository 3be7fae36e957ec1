/*
 * Answers two questions: whether a network is there, and what the time is. GetNetDateTime suspends
 * until a request ends, hands the answer's "Date" header to ParseDateHeader and falls back to the
 * device clock. The parser picks a layout by the zone marker, reads it piece by piece through
 * Cursor, and lets ToLocal check the date and convert it to local time. CheckNetwork waits, runs a
 * probe request and then takes its answer from IsNetworkReachability. Results are stored in
 * pingState and netTime before the callbacks run, and the "offline" setting stops both requests.
 */
#include "game/content/NetworkTool.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "engine/platform/Settings.h"

namespace game {
namespace {

// The order matters: a name's position is used as the weekday (Sunday is 0, as in tm_wday) and,
// plus one, as the month.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Reads text from the front of `text`; each reader advances it and returns false when it does not match.
struct Cursor {
  std::string_view text;

  bool Spaces() {
    const std::size_t before = text.size();
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text.size() < before;
  }
  bool Char(char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
  }
  // Takes at most `maxDigits` digits and leaves any further ones for the next reader. With too few
  // digits the cursor does not move, though `out` has already been overwritten.
  bool Number(std::size_t minDigits, std::size_t maxDigits, int& out) {
    std::size_t n = 0;
    out = 0;
    while (n < maxDigits && n < text.size() && std::isdigit(static_cast<unsigned char>(text[n])))
      out = out * 10 + (text[n++] - '0');
    if (n < minDigits) return false;
    text.remove_prefix(n);
    return true;
  }
  // One of `names` (any case); its index.
  template <std::size_t N>
  bool Name(const std::array<std::string_view, N>& names, int& index) {
    for (std::size_t i = 0; i < N; ++i)
      if (text.size() >= 3 && SameLetters(text.substr(0, 3), names[i])) {
        index = static_cast<int>(i);
        text.remove_prefix(3);
        return true;
      }
    return false;
  }
};

// "ddd, dd MMM yyyy HH:mm:ss" from the front of the cursor; the day name must be the date's.
bool ReadRfcDate(Cursor& in, DateTime& t, int& weekday) {
  int month = 0;
  if (!in.Name(kDays, weekday) || !in.Char(',') || !in.Spaces() || !in.Number(1, 2, t.day) || !in.Spaces() ||
      !in.Name(kMonths, month) || !in.Spaces() || !in.Number(4, 4, t.year) || !in.Spaces())
    return false;
  t.month = month + 1;
  return in.Number(2, 2, t.hour) && in.Char(':') && in.Number(2, 2, t.minute) && in.Char(':') &&
         in.Number(2, 2, t.second);
}

// "+HH:MM", "+HHMM" or "+HH" (or "-…") in minutes east of universal time; the whole rest of the cursor.
bool ReadOffset(Cursor& in, int& minutes) {
  // The sign is required. "+0530" gives 5 * 60 + 30 = 330 and "-08" gives -480; the colon is
  // optional, and minutes may be left out only when nothing follows the hours.
  if (in.text.empty() || (in.text.front() != '+' && in.text.front() != '-')) return false;
  const int sign = in.text.front() == '-' ? -1 : 1;
  in.text.remove_prefix(1);
  int hours = 0, mins = 0;
  if (!in.Number(2, 2, hours)) return false;
  in.Char(':');
  if (!in.text.empty() && !in.Number(2, 2, mins)) return false;
  if (!in.text.empty() || hours > 14 || mins > 59) return false;
  minutes = sign * (hours * 60 + mins);
  return true;
}

// The local time of a date and time given at `offsetMinutes` east of universal time, after checking
// the date and its day name.
std::optional<DateTime> ToLocal(const DateTime& t, int weekday, int offsetMinutes) {
  // Number limits the digits but not the value. Without this check timegm would quietly carry a
  // second of 60 into the next minute, which the day comparison below would usually not notice.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return std::nullopt;
  std::tm given{};
  given.tm_year = t.year - 1900;
  given.tm_mon = t.month - 1;
  given.tm_mday = t.day;
  given.tm_hour = t.hour;
  given.tm_min = t.minute;
  given.tm_sec = t.second;
  // timegm rewrites the struct it is given and fills in the weekday, so it works on a copy and
  // `given` stays available for comparison.
  std::tm normal = given;
  const std::time_t utc = timegm(&normal);
  // timegm carries an impossible day (31 April) into the next month: such a date is refused.
  if (normal.tm_mday != t.day || normal.tm_mon != given.tm_mon || normal.tm_wday != weekday) return std::nullopt;
  // East of universal time the clock runs ahead, so the offset is subtracted: 12:00 at +480
  // minutes is 04:00 universal time.
  const std::time_t instant = utc - static_cast<std::time_t>(offsetMinutes) * 60;
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// The general reading of a date without the two markers: an RFC date with a numeric offset, "UTC"
// or "Z", or none (local time), or an ISO 8601 date and time.
std::optional<DateTime> ReadGeneral(std::string_view text) {
  Cursor in{text};
  DateTime t;
  int weekday = 0;
  // The cursor may have moved before failing, so the ISO reader gets the untouched `text`.
  if (!ReadRfcDate(in, t, weekday)) return DateTime::FromIso8601(text);
  if (in.text.empty()) {
    // No zone: local time, as given.
    std::optional<DateTime> same = ToLocal(t, weekday, 0);
    return same ? std::optional<DateTime>(t) : std::nullopt;
  }
  if (!in.Spaces()) return std::nullopt;
  if (SameLetters(in.text, "UTC") || SameLetters(in.text, "UT") || SameLetters(in.text, "Z")) return ToLocal(t, weekday, 0);
  int offset = 0;
  if (!ReadOffset(in, offset)) return std::nullopt;
  return ToLocal(t, weekday, offset);
}

bool IsOffline() { return engine::Settings::GetBool("offline"); }

// True when the host of `url` is this machine (a loopback address or "localhost").
bool IsOnThisMachine(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view host = url.substr(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  // Drops user details up to the last '@'. This must come before the port is cut, since those
  // details may hold a ':' of their own.
  if (const auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  if (!host.empty() && host.front() == '[') {
    // The host starts at index 1, so a ']' at index k leaves k - 1 characters. Colons inside the
    // brackets belong to the host, which is why this case returns before the port cut.
    host = host.substr(1, host.find(']') == std::string_view::npos ? host.size() : host.find(']') - 1);
    return host == "::1";
  }
  host = host.substr(0, host.find(':'));
  return SameLetters(host, "localhost") || host.starts_with("127.");
}

// Looks for one interface that has an address, is up and is running. Loopback is left out because
// it says nothing about an outside network; if the list cannot be read, the answer is no.
bool AnInterfaceIsUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (const ifaddrs* at = list; at && !up; at = at->ifa_next)
    up = at->ifa_addr && (at->ifa_flags & IFF_UP) && (at->ifa_flags & IFF_RUNNING) && !(at->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  return up;
}

}  // namespace

std::optional<DateTime> NetworkTool::ParseDateHeader(std::string_view raw) {
  const std::string_view text = Trim(raw);
  if (text.find("+0") != std::string_view::npos) {
    // An offset: "GMT" is removed and the offset read.
    std::string bare(text);
    // Only the three letters go, so "12:00:00 GMT+0800" becomes "12:00:00 +0800" and keeps the
    // space that the reading below requires before the offset.
    for (std::size_t at = bare.find("GMT"); at != std::string::npos; at = bare.find("GMT")) bare.erase(at, 3);
    Cursor in{Trim(bare)};
    DateTime t;
    int weekday = 0, offset = 0;
    if (!ReadRfcDate(in, t, weekday) || !in.Spaces() || !ReadOffset(in, offset)) return std::nullopt;
    return ToLocal(t, weekday, offset);
  }
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  // The search ignores case, but the marker must then be all that follows the time. A failure here
  // is final and does not fall through to ReadGeneral.
  if (upper.find("GMT") != std::string::npos) {
    Cursor in{text};
    DateTime t;
    int weekday = 0;
    if (!ReadRfcDate(in, t, weekday) || !in.Spaces() || !SameLetters(in.text, "GMT")) return std::nullopt;
    return ToLocal(t, weekday, 0);
  }
  return ReadGeneral(text);
}

bool NetworkTool::IsNetworkReachability() {
  if (IsOffline()) return false;
  // Content served from this machine needs no interface, so a loopback "content_base" counts as
  // reachable by itself.
  return AnInterfaceIsUp() || IsOnThisMachine(engine::Settings::GetString("content_base"));
}

engine::Routine NetworkTool::CheckNetwork(std::function<void(bool)> callback) {
  co_await engine::Wait(probeWaitSeconds);
  if (!IsOffline()) {
    engine::HttpRequest request;
    request.url = engine::Settings::GetString("probe_url");
    request.connectTimeoutMs = request.stallTimeoutMs = request.totalTimeoutMs = probeTimeoutMs;
    const std::shared_ptr<engine::HttpTask> probe = engine::HttpTask::Start(std::move(request));
    // The lambda refers to the local `probe`, which the suspended coroutine keeps alive until the
    // wait ends.
    co_await engine::Until([&probe] { return probe->IsDone(); });
  }
  pingState = IsNetworkReachability();
  if (callback) callback(pingState);
}

engine::Routine NetworkTool::GetNetDateTime(std::function<void(DateTime)> callback) {
  std::optional<DateTime> time;
  if (!IsOffline()) {
    engine::HttpRequest request;
    request.url = engine::Settings::GetString("time_url");
    request.connectTimeoutMs = request.stallTimeoutMs = request.totalTimeoutMs = timeTimeoutMs;
    const std::shared_ptr<engine::HttpTask> task = engine::HttpTask::Start(std::move(request));
    co_await engine::Until([&task] { return task->IsDone(); });
    const auto& outcome = task->Outcome();
    if (outcome && outcome->status >= 200 && outcome->status < 300) {
      const std::string date = outcome->Header("date");
      time = ParseDateHeader(date);
      if (!time) engine::Log::Warning("Network time: unreadable \"Date\" header \"" + date + "\"; using the device clock");
    }
  }
  // `time` is still empty when offline, when the request failed, when the status was outside 200
  // to 299 or when the header was unreadable; each of these gives the device clock, so the
  // callback gets a time in every case.
  netTime = time.value_or(DateTime::Now());
  if (callback) callback(netTime);
}

void NetworkTool::ResetClassState() {
  pingState = false;
  netTime = DateTime{};
  probeWaitSeconds = 2;
  probeTimeoutMs = 5000;
  timeTimeoutMs = 3000;
}

}  // namespace game
