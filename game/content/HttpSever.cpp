/*
 * Checks the update server's answer in two stages: the JSON must carry code 200, and the address
 * in it must pass a hand-written syntax check. CheckDataCode runs the first stage, IsContentBase
 * the second, and ContentBaseOf both on a single parse, returning an error that tells which stage
 * failed. No state is kept between calls.
 */
#include "game/content/HttpSever.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace game {
namespace {

using Json = nlohmann::json;

// With exceptions turned off, malformed text gives a discarded value. That is not an object, so
// HasCode200 answers false for it.
Json Parse(std::string_view text) { return Json::parse(text, nullptr, false); }

bool HasCode200(const Json& root) {
  if (!root.is_object()) return false;
  const auto head = root.find("head");
  if (head == root.end() || !head->is_object()) return false;
  const auto code = head->find("code");
  if (code == head->end()) return false;
  if (code->is_string()) return code->get<std::string>() == "200";
  // Comparing the printed text avoids converting a huge number to a smaller type. The number 200.0
  // is not an integer and is refused.
  return code->is_number_integer() && code->dump() == "200";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '.' || c == '-';
}

// "host", "host:port", "[v6]" or "[v6]:port", with a port of 1 to 65535.
bool IsAuthority(std::string_view authority) {
  std::string_view host = authority;
  std::string_view port;
  // A v6 address contains colons itself, so the port can be looked for only after the closing
  // bracket.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    // A bracket closing at index 1 means "[]", an empty address.
    if (close == std::string_view::npos || close == 1) return false;
    const std::string_view inside = authority.substr(1, close - 1);
    if (!std::all_of(inside.begin(), inside.end(), [](char c) {
          return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
        }))
      return false;
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    port = rest.empty() ? rest : rest.substr(1);
    if (!rest.empty() && port.empty()) return false;
  } else {
    // Splitting at the first colon is enough: "host:80:90" leaves the port "80:90", which fails
    // the digit check below.
    const auto colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return false;
  }
  // An empty port here means that no colon was given; "host:" and "[::1]:" have already been
  // refused.
  if (port.empty()) return true;
  // Five digits at most keep std::stoi from overflowing; 99999 still gets through and fails the
  // range check.
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) return false;
  const int number = std::stoi(std::string(port));
  return number >= 1 && number <= 65535;
}

}  // namespace

bool HttpSever::CheckDataCode(std::string_view text) { return HasCode200(Parse(text)); }

bool HttpSever::IsContentBase(std::string_view url) {
  std::string_view rest;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (url.size() >= scheme.size() &&
        std::equal(scheme.begin(), scheme.end(), url.begin(),
                   [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); }))
      rest = url.substr(scheme.size());
  }
  // Empty when neither scheme matched and also when nothing follows the scheme.
  if (rest.empty()) return false;
  // Printable characters only; no user information, query or fragment.
  if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c > ' ' && c < 0x7f; })) return false;
  if (rest.find_first_of("@?#\\") != std::string_view::npos) return false;
  return IsAuthority(rest.substr(0, rest.find('/')));
}

engine::Result<std::string> HttpSever::ContentBaseOf(std::string_view text) {
  const Json root = Parse(text);
  if (!HasCode200(root)) return engine::Error{"the answer is not a JSON object with \"head\".\"code\" 200"};
  const auto data = root.find("data");
  // The contains check has to come first, because operator[] on a const object requires the key to
  // exist.
  if (data == root.end() || !data->is_object() || !data->contains("url") || !(*data)["url"].is_string())
    return engine::Error{"the answer has no \"data\".\"url\" text"};
  std::string url = (*data)["url"].get<std::string>();
  if (!IsContentBase(url))
    return engine::Error{"\"" + url.substr(0, 200) + "\" is not an http or https address without user, query or fragment"};
  while (url.back() == '/') url.pop_back();
  return url;
}

}  // namespace game
