/*
 * Turns JSON art descriptions into an ArtBook of sprites, sheets, contact sheets, tables and
 * controllers with their templates worked out. LoadArtBook reads a folder's files and hands them
 * to ExpandArtBook, which merges the variables, lists and groups of all documents before it
 * builds, so one document may use what another defines. A BookBuilder walks the definitions,
 * Combinations multiplies out their axes, and an Expander fills in the values, using a Calculator
 * for expressions. Problems travel upwards as text that gains the name of the definition and of
 * the document on the way.
 */
#include "tools/art/ArtBook.h"

#include "tools/common/Files.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tools::art {
namespace {

using Env = std::map<std::string, Json>;

// Depth grows by one through a variable, a splice or a group body, while plain arrays and objects
// keep it. With a = "$b" and b = "$a" each step adds one, and the call at depth 33 stops the loop.
constexpr int kMaxDepth = 32;

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A digit may come first, so "{0}" looks up a variable named 0. An expression cannot name such a
// variable, since Atom reads a leading digit as a number.
bool IsIdentifier(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsIdentifierChar);
}

std::string ScalarText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number()) {
    const double d = value.get<double>();
    if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return value.dump();
  }
  return value.dump();
}

// Values are stored as written: a template in a variable is worked out where it is used. Expander
// and BookBuilder keep references to this struct, so it must outlive them.
struct Shared {
  Env vars;
  std::map<std::string, Json> lists;
  std::map<std::string, Json> groups;
};

// Declared early because the two call each other: a splice asks Combinations for its axes, and
// Combinations asks the Expander for the count of a range.
class Expander;
bool Combinations(const Json& each, const Shared& shared, Expander& expander, std::vector<Env>& out,
                  std::string& error);

// Expands templates inside one value; the first problem is kept in `error`.
class Expander {
 public:
  explicit Expander(const Shared& shared) : shared_(shared), groups_(shared.groups) {}

  // Returns a copy of the value with its templates replaced; numbers, booleans and null pass
  // through. After an error further calls return null at once, so a caller may expand several
  // values in a row and test `error` once, before using the results.
  Json Expand(const Json& value, const Env& env, int depth = 0) {
    if (!error.empty()) return nullptr;
    if (depth > kMaxDepth) {
      error = "templates nest too deep (a variable or group refers to itself?)";
      return nullptr;
    }
    if (value.is_string()) return ExpandString(value.get<std::string>(), env, depth);
    if (value.is_array()) {
      Json out = Json::array();
      for (const auto& item : value) {
        if (IsSplice(item)) {
          SpliceInto(out, item, env, depth);
        } else {
          out.push_back(Expand(item, env, depth));
        }
      }
      return out;
    }
    if (value.is_object()) {
      // An object with "use" is a group reference wherever Expand meets it, so "use" cannot serve
      // as an ordinary key here.
      if (value.contains("use")) return ExpandUse(value, env, depth);
      Json out = Json::object();
      for (const auto& [key, item] : value.items()) out[key] = Expand(item, env, depth);
      return out;
    }
    return value;
  }

  /// "{name}" replaced by the variable's text; unknown names are an error.
  std::string Interpolate(const std::string& text, const Env& env) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '{') {
        out += text[i];
        continue;
      }
      const auto close = text.find('}', i);
      const std::string key = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
      // A brace that is never closed, or that encloses something other than an identifier, is kept
      // as text: "{}" and "{a b}" come out unchanged.
      if (!IsIdentifier(key)) {
        out += text[i];
        continue;
      }
      const auto found = env.find(key);
      if (found == env.end()) {
        if (error.empty()) error = "unknown variable {" + key + "} in \"" + text + "\"";
        return out;
      }
      // The stored value goes in as it stands and is not expanded again: with a = "{b}", the text
      // "x{a}" becomes "x{b}".
      out += ScalarText(found->second);
      i = close;
    }
    return out;
  }

  std::string error;

 private:
  // The first character decides: "=" gives a number, and "$name" gives the variable's whole value
  // in its own type, so it can stand for a list or an object. Braces give text only. A lone "=" or
  // "$" is plain text.
  Json ExpandString(const std::string& text, const Env& env, int depth) {
    if (text.size() > 1 && text[0] == '=') {
      Calculator calc{*this, env, text, 1, depth};
      const double value = calc.Run();
      if (!error.empty()) return nullptr;
      return value;
    }
    if (text.size() > 1 && text[0] == '$' && IsIdentifier(text.substr(1))) {
      const auto found = env.find(text.substr(1));
      if (found == env.end()) {
        error = "unknown variable " + text;
        return nullptr;
      }
      // The value is expanded with the variables of the place of use: with size = "=w*2" and w set
      // to 5 by an axis, "$size" gives 10 there.
      return Expand(found->second, env, depth + 1);
    }
    if (text.find('{') != std::string::npos) return Interpolate(text, env);
    return text;
  }

  // {"each": axes, "value": v} inside a list (of shapes, points, ...): v once per combination, the
  // axes' variables added to the surrounding ones; a value that is itself a list is spliced too.
  static bool IsSplice(const Json& item) {
    return item.is_object() && item.size() == 2 && item.contains("each") && item.contains("value");
  }

  // With the axis {"var": "i", "count": 2} and the value ["a{i}", "b{i}"], the list gains a0, b0,
  // a1, b1. Only one level of list is flattened. `inner` is copied anew for each combination, so
  // an axis variable hides a surrounding one without changing it.
  void SpliceInto(Json& out, const Json& item, const Env& env, int depth) {
    std::vector<Env> combos;
    std::string why;
    if (!Combinations(item["each"], shared_, *this, combos, why)) {
      // A failed range count has already set `error` through this same Expander; `why` serves the
      // other failures.
      if (error.empty()) error = why;
      return;
    }
    for (const Env& combo : combos) {
      Env inner = env;
      for (const auto& [key, v] : combo) inner[key] = v;
      const Json expanded = Expand(item["value"], inner, depth + 1);
      if (expanded.is_array()) {
        for (const auto& e : expanded) out.push_back(e);
      } else {
        out.push_back(expanded);
      }
    }
  }

  // The result is {"type": "group", ..., "shapes": body}. The values of "with" are expanded with
  // the caller's variables, so they do not see one another; the body sees them on top of the
  // caller's. "shapes" is written last, so the group's body wins over a key of that name in the
  // node.
  Json ExpandUse(const Json& node, const Env& env, int depth) {
    const Json use = Expand(node["use"], env, depth + 1);
    const auto group = use.is_string() ? groups_.find(use.get<std::string>()) : groups_.end();
    if (group == groups_.end()) {
      error = "unknown group " + use.dump();
      return nullptr;
    }
    Env inner = env;
    if (node.contains("with")) {
      if (!node["with"].is_object()) {
        error = "\"with\" of group " + use.dump() + " is not an object";
        return nullptr;
      }
      for (const auto& [key, item] : node["with"].items()) inner[key] = Expand(item, env, depth + 1);
    }
    Json out = Json::object();
    out["type"] = "group";
    for (const auto& [key, item] : node.items()) {
      if (key != "use" && key != "with") out[key] = Expand(item, env, depth);
    }
    out["shapes"] = Expand(group->second, inner, depth + 1);
    return out;
  }


  // "=expression": numbers, numeric variables, + - * / %, parentheses, comparisons (1 or 0) and the
  // functions of CallFunction; angles of sin and cos in degrees.
  struct Calculator {
    Expander& owner;
    const Env& env;
    const std::string& text;
    // Index of the next unread character, starting at 1, past the equals sign. The parsing methods
    // call one another from the weakest binding to the strongest, Compare, Sum, Product, Unary,
    // Atom, and Atom returns to Compare for parentheses and arguments.
    std::size_t at;
    // Level of the string being evaluated. Variables are expanded one deeper, so x = "=x+1" runs
    // into kMaxDepth instead of recursing without end.
    int depth;

    double Run() {
      const double value = Compare();
      Skip();
      // Text left over after a whole expression is an error: "=2 3" stops at the 3.
      if (at != text.size()) Fail("unexpected \"" + text.substr(at) + "\"");
      return value;
    }

    void Fail(const std::string& why) {
      // Parsing goes on with 0 in place of a failed part and may fail again because of it, so the
      // first message must not be overwritten.
      if (owner.error.empty()) owner.error = "in \"" + text + "\": " + why;
    }
    void Skip() {
      while (at < text.size() && text[at] == ' ') ++at;
    }
    bool Take(char c) {
      Skip();
      if (at < text.size() && text[at] == c) {
        ++at;
        return true;
      }
      return false;
    }
    // Comparisons work from left to right on results of 1 or 0: "1 < 2 < 3" becomes 1 < 3 and
    // gives 1, while "3 > 2 > 1" becomes 1 > 1 and gives 0.
    double Compare() {
      double left = Sum();
      for (;;) {
        // The two-character operators are matched at the exact position, so spaces are skipped
        // first. They are tried before "<" and ">", because Take('<') would eat the first half of
        // "<=".
        Skip();
        if (text.compare(at, 2, "<=") == 0) { at += 2; left = left <= Sum(); }
        else if (text.compare(at, 2, ">=") == 0) { at += 2; left = left >= Sum(); }
        else if (text.compare(at, 2, "==") == 0) { at += 2; left = left == Sum(); }
        else if (Take('<')) left = left < Sum();
        else if (Take('>')) left = left > Sum();
        else return left;
      }
    }
    double Sum() {
      double value = Product();
      for (;;) {
        if (Take('+')) value += Product();
        else if (Take('-')) value -= Product();
        else return value;
      }
    }
    double Product() {
      double value = Unary();
      for (;;) {
        if (Take('*')) {
          value *= Unary();
        } else if (Take('/')) {
          const double d = Unary();
          // The value becomes 0 and parsing goes on; the recorded error makes ExpandString discard
          // the result.
          if (d == 0) Fail("division by zero");
          value = d == 0 ? 0 : value / d;
        } else if (Take('%')) {
          const double d = Unary();
          if (d == 0) Fail("division by zero");
          // The remainder takes the sign of the divisor: -1 % 6 is -1 - 6 * floor(-1 / 6) = -1 + 6
          // = 5, so an index one step before the first wraps to the last.
          value = d == 0 ? 0 : value - d * std::floor(value / d);
        } else {
          return value;
        }
      }
    }
    // Signs may repeat and bind tighter than "*": "2 * -3" is -6 and "--3" is 3.
    double Unary() {
      if (Take('-')) return -Unary();
      if (Take('+')) return Unary();
      return Atom();
    }
    double Atom() {
      Skip();
      // After an earlier failure no operand is read; 0 comes back, and the enclosing loops end
      // once they find no operator.
      if (!owner.error.empty() || at >= text.size()) {
        Fail("an operand is missing");
        return 0;
      }
      if (Take('(')) {
        const double value = Compare();
        if (!Take(')')) Fail("a \")\" is missing");
        return value;
      }
      const char c = text[at];
      if ((c >= '0' && c <= '9') || c == '.') {
        std::size_t used = 0;
        double value = 0;
        try {
          // stod reads the longest number at this place, "1e3" included, and `used` tells how far
          // it went. A lone "." makes it throw with `used` still 0, and `at` then moves by 1 so
          // that parsing gets past it.
          value = std::stod(text.substr(at), &used);
        } catch (...) {
          Fail("bad number");
        }
        at += used == 0 ? 1 : used;
        return value;
      }
      const std::size_t start = at;
      while (at < text.size() && IsIdentifierChar(text[at])) ++at;
      const std::string name = text.substr(start, at - start);
      if (name.empty()) {
        Fail("unexpected \"" + text.substr(at) + "\"");
        at = text.size();
        return 0;
      }
      // A name followed by "(" is a function call even where a variable has the same name.
      if (Take('(')) {
        std::vector<double> args;
        if (!Take(')')) {
          do args.push_back(Compare());
          while (Take(','));
          if (!Take(')')) Fail("a \")\" is missing after the arguments of " + name);
        }
        return CallFunction(name, args);
      }
      const auto found = env.find(name);
      if (found == env.end()) {
        Fail("unknown variable " + name);
        return 0;
      }
      // A variable may itself hold an expression: with w = "=h/2" and h = 10, "=w+1" is 6. A
      // string such as "5" is not a number and is refused.
      const Json value = owner.Expand(found->second, env, depth + 1);
      if (!value.is_number()) {
        Fail("variable " + name + " is not a number");
        return 0;
      }
      return value.get<double>();
    }
    // Arguments arrive already evaluated, both branches of "if" included: if(n == 0, 0, 10 / n)
    // still fails with a division by zero when n is 0. A wrong number of arguments records an
    // error and yields 0.
    double CallFunction(const std::string& name, const std::vector<double>& a) {
      constexpr double kDegree = 3.14159265358979323846 / 180.0;
      const auto need = [&](std::size_t n) {
        if (a.size() == n) return true;
        Fail(name + " takes " + std::to_string(n) + " arguments");
        return false;
      };
      if (name == "sin") return need(1) ? std::sin(a[0] * kDegree) : 0;
      if (name == "cos") return need(1) ? std::cos(a[0] * kDegree) : 0;
      // Clamping keeps a cosine that rounding pushed just past 1 from giving NaN. The inverse
      // functions answer in degrees: acos(0) is 90, and atan2(1, 1), with y first, is 45.
      if (name == "acos") return need(1) ? std::acos(std::clamp(a[0], -1.0, 1.0)) / kDegree : 0;
      if (name == "asin") return need(1) ? std::asin(std::clamp(a[0], -1.0, 1.0)) / kDegree : 0;
      if (name == "atan2") return need(2) ? std::atan2(a[0], a[1]) / kDegree : 0;
      if (name == "abs") return need(1) ? std::fabs(a[0]) : 0;
      if (name == "floor") return need(1) ? std::floor(a[0]) : 0;
      if (name == "sqrt") return need(1) ? std::sqrt(std::max(0.0, a[0])) : 0;
      if (name == "min") return need(2) ? std::min(a[0], a[1]) : 0;
      if (name == "max") return need(2) ? std::max(a[0], a[1]) : 0;
      // std::clamp requires that the lower bound is not above the upper. With reversed bounds the
      // lower one wins: clamp(5, 3, 1) is 3.
      if (name == "clamp") return need(3) ? std::clamp(a[0], a[1], std::max(a[1], a[2])) : 0;
      if (name == "lerp") return need(3) ? a[0] + (a[1] - a[0]) * a[2] : 0;
      if (name == "if") return need(3) ? (a[0] != 0 ? a[1] : a[2]) : 0;
      if (name == "pick") {
        // pick(i, v0, v1, ...): the value at index i, the last one past the end.
        if (a.size() < 2) {
          Fail("pick takes an index and at least one value");
          return 0;
        }
        const double i = std::floor(a[0]);
        // `a` holds the index and then the values, so the last value has index size - 2: pick(5,
        // 10, 20) has three arguments, takes min(5, 1) = 1 and returns a[2] = 20. A negative index
        // takes the first value.
        const std::size_t index = i < 0 ? 0 : std::min(static_cast<std::size_t>(i), a.size() - 2);
        return a[index + 1];
      }
      Fail("unknown function " + name);
      return 0;
    }
  };

  const Shared& shared_;
  const std::map<std::string, Json>& groups_;
};

// The entries of a named list whose values equal those of `where` ({"look": "drummer"}), in list
// order; nothing matching is an error, so a misspelt filter never draws nothing silently.
bool FilteredList(const Json& axisRef, const Shared& shared, Json& out, std::string& error) {
  const Json name = axisRef["list"];
  const auto found = name.is_string() ? shared.lists.find(name.get<std::string>()) : shared.lists.end();
  if (found == shared.lists.end()) {
    error = "unknown list " + name.dump();
    return false;
  }
  const Json where = axisRef.value("where", Json::object());
  if (!where.is_object()) {
    error = "\"where\" of the list axis " + axisRef.dump() + " is not an object";
    return false;
  }
  out = Json::array();
  for (const auto& entry : found->second) {
    bool keep = entry.is_object();
    // Both sides are compared as written, without expanding templates in "where" or in the entry.
    // An empty "where" keeps every entry that is an object.
    for (const auto& [key, value] : where.items()) keep = keep && entry.contains(key) && entry[key] == value;
    if (keep) out.push_back(entry);
  }
  if (out.empty()) {
    error = "the list axis " + axisRef.dump() + " keeps no entry";
    return false;
  }
  return true;
}

// {"zip": [list, list, ...]}: the lists' entries side by side, the first of each, then the second...;
// the lists must be equally long (a table of icon names beside the looks they picture).
bool ZippedLists(const Json& axisRef, const Shared& shared, Json& out, std::string& error) {
  const Json& names = axisRef["zip"];
  if (!names.is_array() || names.empty()) {
    error = "\"zip\" of " + axisRef.dump() + " is not a list of list names";
    return false;
  }
  // Pointers into shared.lists, which is no longer changed once the documents are merged.
  std::vector<const Json*> lists;
  for (const auto& name : names) {
    const auto found = name.is_string() ? shared.lists.find(name.get<std::string>()) : shared.lists.end();
    if (found == shared.lists.end() || !found->second.is_array()) {
      error = "unknown list " + name.dump();
      return false;
    }
    if (!lists.empty() && found->second.size() != lists.front()->size()) {
      error = "the zipped lists of " + axisRef.dump() + " differ in length";
      return false;
    }
    lists.push_back(&found->second);
  }
  out = Json::array();
  for (std::size_t i = 0; i < lists.front()->size(); ++i) {
    Json entry = Json::object();
    for (const Json* list : lists) {
      if (!(*list)[i].is_object()) {
        error = "an entry of a zipped list is not an object: " + (*list)[i].dump();
        return false;
      }
      // A key that two lists share takes the value from the list named later. Zipping looks a, b
      // with icons x, y gives two entries: a with x, and b with y.
      for (const auto& [key, value] : (*list)[i].items()) entry[key] = value;
    }
    out.push_back(std::move(entry));
  }
  return true;
}

// The product of the "each" axes: every combination of one entry per axis, first axis outermost.
// An axis is a list name, the entries of a list that match {"list": name, "where": {key: value}},
// lists side by side {"zip": [list, ...]}, an inline list of objects, or a range {"var": name, "count": n, "from": 0} whose count may be a
// template over the axes before it (frames per state).
bool Combinations(const Json& each, const Shared& shared, Expander& expander, std::vector<Env>& out,
                  std::string& error) {
  // The product starts from one empty combination, so a definition without axes is made once, and
  // an axis of n entries multiplies the count by n. Axes of 2 and 3 entries give 6 combinations,
  // the second axis running fastest.
  out.assign(1, Env{});
  if (each.is_null()) return true;
  if (!each.is_array()) {
    error = "\"each\" is not an array of axes";
    return false;
  }
  for (const auto& axisRef : each) {
    std::vector<Env> next;
    Json filtered;
    if (axisRef.is_object() && axisRef.contains("list") && !FilteredList(axisRef, shared, filtered, error)) return false;
    if (axisRef.is_object() && axisRef.contains("zip") && !ZippedLists(axisRef, shared, filtered, error)) return false;
    if (axisRef.is_object() && !axisRef.contains("list") && !axisRef.contains("zip")) {
      const std::string var = axisRef.value("var", "");
      if (!IsIdentifier(var) || !axisRef.contains("count")) {
        error = "a range axis needs \"var\" and \"count\": " + axisRef.dump();
        return false;
      }
      for (const Env& base : out) {
        // The count and start of a range see the shared variables and the axes before it. A
        // sprite's "let" values and the variables around a splice are not among them.
        Env env = shared.vars;
        for (const auto& [key, value] : base) env[key] = value;
        const Json count = expander.Expand(axisRef["count"], env);
        const Json from = expander.Expand(axisRef.value("from", Json(0)), env);
        // The count is checked before the loop, so a template cannot ask one range for more than
        // 4096 entries. The Expander's own message is preferred, since the null it returned would
        // otherwise be reported as a bad count.
        if (!expander.error.empty() || !count.is_number() || !from.is_number() || count.get<double>() < 1 ||
            count.get<double>() > 4096) {
          error = expander.error.empty() ? "the range " + axisRef.dump() + " has no count from 1 to 4096"
                                         : expander.error;
          return false;
        }
        // Start and count are rounded to whole numbers: count 3 from 2 gives 2, 3 and 4, and a
        // computed count of 2.9999 is taken as 3.
        const long long first = std::llround(from.get<double>());
        for (long long i = 0; i < std::llround(count.get<double>()); ++i) {
          Env item = base;
          item[var] = first + i;
          next.push_back(std::move(item));
        }
      }
      out = std::move(next);
      continue;
    }
    // An object axis was resolved into `filtered` above, and a string is looked up by name next;
    // whatever else is given must itself be the inline array.
    const Json* axis = axisRef.is_object() ? &filtered : &axisRef;
    if (axisRef.is_string()) {
      const auto found = shared.lists.find(axisRef.get<std::string>());
      if (found == shared.lists.end()) {
        error = "unknown list " + axisRef.dump();
        return false;
      }
      axis = &found->second;
    }
    if (!axis->is_array() || axis->empty()) {
      error = "an axis of \"each\" is not a non-empty array of objects";
      return false;
    }
    for (const Env& base : out) {
      for (const auto& entry : *axis) {
        if (!entry.is_object()) {
          error = "an axis entry is not an object: " + entry.dump();
          return false;
        }
        // The entry's keys join the combination built so far; a key that an earlier axis also set
        // takes the later value.
        Env env = base;
        for (const auto& [key, value] : entry.items()) env[key] = value;
        next.push_back(std::move(env));
      }
    }
    out = std::move(next);
  }
  return true;
}

// Sizes may be computed, so they are rounded before the range check: [64.6, 48] gives 65 by 48,
// while 0.4 rounds to 0 and is refused. `w` and `h` may have been written even when the result is
// false.
bool ReadSize(const Json& size, int& w, int& h) {
  if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number()) return false;
  w = static_cast<int>(std::lround(size[0].get<double>()));
  h = static_cast<int>(std::lround(size[1].get<double>()));
  return w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

// Takes one string or a list of strings and drops items of other types; the callers refuse an
// empty result.
std::vector<std::string> ReadPrefixes(const Json& node) {
  std::vector<std::string> out;
  if (node.is_string()) out.push_back(node.get<std::string>());
  if (node.is_array()) {
    for (const auto& item : node) {
      if (item.is_string()) out.push_back(item.get<std::string>());
    }
  }
  return out;
}

// Appends finished definitions to the book. One builder serves all documents, so its name sets
// catch duplicates across them. The `error` given to the Add methods must start empty, because
// several steps take text already in it as a failure.
class BookBuilder {
 public:
  BookBuilder(const Shared& shared, ArtBook& book) : shared_(shared), book_(book), expander_(shared) {}

  bool AddSprites(const Json& list, std::string& error) {
    if (!list.is_array()) return Fail(error, "\"sprites\" is not an array");
    for (const auto& node : list) {
      if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) {
        return Fail(error, "a sprite has no \"name\"");
      }
      std::vector<Env> combos;
      // Without "each" a null is passed, which yields one empty combination and so a single
      // sprite.
      if (!Combinations(node.contains("each") ? node["each"] : Json(), shared_, expander_, combos, error)) {
        return Fail(error, "sprite " + node["name"].get<std::string>() + ": " + error);
      }
      for (const Env& combo : combos) {
        if (!AddSprite(node, combo, error)) return false;
      }
    }
    return true;
  }

  bool AddSheets(const Json& list, std::string& error) {
    if (!list.is_array()) return Fail(error, "\"sheets\" is not an array");
    for (const auto& node : list) {
      std::vector<Env> combos;
      if (!node.is_object() ||
          !Combinations(node.contains("each") ? node["each"] : Json(), shared_, expander_, combos, error)) {
        return Fail(error, "sheet " + node.dump() + ": " + error);
      }
      for (const Env& combo : combos) {
        Env env = shared_.vars;
        for (const auto& [key, value] : combo) env[key] = value;
        Json plain = node;
        // Combinations has already used up the axes; the remaining keys are expanded in one go
        // with this combination's variables.
        plain.erase("each");
        const Json expanded = expander_.Expand(plain, env);
        if (!expander_.error.empty()) return Fail(error, "sheet " + node.dump() + ": " + expander_.error);
        SheetDesc sheet;
        sheet.bundle = bundle_;
        sheet.name = expanded.value("name", "");
        sheet.prefixes = ReadPrefixes(expanded.value("include", Json()));
        sheet.padding = expanded.value("padding", 2);
        sheet.maxWidth = expanded.value("maxWidth", 1024);
        sheet.trim = expanded.value("trim", "");
        sheet.crop = expanded.value("crop", false);
        sheet.pixelsPerUnit = expanded.value("pixelsPerUnit", 100.0);
        // The negated comparison also refuses NaN, for which "> 0" is false.
        if (!IsResourceName(sheet.name) || sheet.prefixes.empty() || sheet.padding < 0 || sheet.maxWidth < 16 ||
            !(sheet.pixelsPerUnit > 0)) {
          return Fail(error, "sheet " + expanded.dump() + " needs a name, \"include\" prefixes and sane sizes");
        }
        book_.sheets.push_back(std::move(sheet));
      }
    }
    return true;
  }

  bool AddContacts(const Json& list, std::string& error) {
    if (!list.is_array()) return Fail(error, "\"contacts\" is not an array");
    for (const auto& node : list) {
      Json plain = node;
      // The prefixes are expanded apart, through ExpandSplicing, so they are kept out of the
      // general expansion. A contact sheet has no axes of its own, and its templates see only the
      // shared variables.
      plain.erase("include");
      Json expanded = expander_.Expand(plain, shared_.vars);
      // "include" may splice {"each", "value"} entries, one prefix per combination.
      expanded["include"] = ExpandSplicing(node.value("include", Json()), shared_.vars, "", error);
      // ExpandSplicing reports bad axes through `error` and failed templates through
      // expander_.error, so both are looked at before the values are read.
      if (error.empty()) error = expander_.error;
      if (!error.empty()) return Fail(error, "contact sheet " + node.value("name", "?") + ": " + error);
      ContactDesc contact;
      contact.bundle = bundle_;
      contact.name = expanded.value("name", "");
      contact.prefixes = ReadPrefixes(expanded.value("include", Json()));
      contact.cell = expanded.value("cell", 144);
      contact.columns = expanded.value("columns", 12);
      if (!IsResourceName(contact.name) || contact.prefixes.empty() || contact.cell < 16 || contact.columns < 1) {
        return Fail(error, "contact sheet " + node.dump() + " needs a name, \"include\" prefixes and sane sizes");
      }
      book_.contacts.push_back(std::move(contact));
    }
    return true;
  }

  bool AddTables(const Json& list, std::string& error) {
    if (!list.is_array()) return Fail(error, "\"tables\" is not an array");
    for (const auto& node : list) {
      TableDesc table;
      table.bundle = bundle_;
      // The name is used as written; a placeholder in it would fail IsResourceName because of its
      // braces.
      table.name = node.value("name", "");
      if (!IsResourceName(table.name) || !node.contains("content")) {
        return Fail(error, "table " + node.value("name", "?") + " needs a name and \"content\"");
      }
      table.content = ExpandTable(node["content"], error);
      if (error.empty()) error = expander_.error;
      if (!error.empty()) return Fail(error, "table " + table.name + ": " + error);
      book_.tables.push_back(std::move(table));
    }
    return true;
  }

  bool AddControllers(const Json& list, std::string& error) {
    if (!list.is_array()) return Fail(error, "\"controllers\" is not an array");
    for (const auto& node : list) {
      if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) {
        return Fail(error, "a controller has no \"name\"");
      }
      std::vector<Env> combos;
      if (!Combinations(node.contains("each") ? node["each"] : Json(), shared_, expander_, combos, error)) {
        return Fail(error, "controller " + node["name"].get<std::string>() + ": " + error);
      }
      for (const Env& combo : combos) {
        if (!AddController(node, combo, error)) return false;
      }
    }
    return true;
  }

  /// Where the following definitions are written: the bundle folder or the resources.
  void SetBundle(bool bundle) { bundle_ = bundle; }

 private:
  // `text` is a finished string before `error` is assigned, so callers may build it from `error`
  // itself, as they do to put a prefix before a message.
  static bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
  }

  bool AddSprite(const Json& node, const Env& combo, std::string& error) {
    Env env = shared_.vars;
    for (const auto& [key, value] : combo) env[key] = value;
    if (node.contains("let")) {
      if (!node["let"].is_object()) return Fail(error, "\"let\" is not an object");
      // Entries are worked out one after another, so a later one sees those before it in the
      // object's iteration order. One named like an existing variable still reads the old value:
      // with n = 2, {"n": "=n+1"} stores 3.
      for (const auto& [key, value] : node["let"].items()) env[key] = expander_.Expand(value, env);
    }
    SpriteDesc sprite;
    sprite.bundle = bundle_;
    sprite.file = node.value("file", true);
    sprite.name = expander_.Interpolate(node["name"].get<std::string>(), env);
    const Json size = expander_.Expand(node.value("size", Json()), env);
    const Json pivot = expander_.Expand(node.value("pivot", Json::array({0.5, 0.5})), env);
    sprite.shapes = expander_.Expand(node.value("shapes", Json::array()), env);
    const std::string where = "sprite " + sprite.name + ": ";
    // Tested before the values are checked: after a failed template they are null, and the size or
    // the pivot would be blamed.
    if (!expander_.error.empty()) return Fail(error, where + expander_.error);
    if (!IsResourceName(sprite.name)) return Fail(error, where + "the name is not a safe resource path");
    if (!ReadSize(size, sprite.width, sprite.height)) return Fail(error, where + "\"size\" must be [w, h] in 1..4096");
    if (!pivot.is_array() || pivot.size() != 2 || !pivot[0].is_number() || !pivot[1].is_number()) {
      return Fail(error, where + "\"pivot\" must be [x, y]");
    }
    sprite.pivotX = pivot[0].get<double>();
    sprite.pivotY = pivot[1].get<double>();
    if (!sprite.shapes.is_array()) return Fail(error, where + "\"shapes\" is not an array");
    // A sprite name is unique over the whole book, whichever output it goes to; controller names
    // are unique per output.
    if (!names_.insert(sprite.name).second) return Fail(error, where + "drawn twice");
    book_.sprites.push_back(std::move(sprite));
    return true;
  }

  bool AddController(const Json& node, const Env& combo, std::string& error) {
    Env env = shared_.vars;
    for (const auto& [key, value] : combo) env[key] = value;
    if (node.contains("let")) {
      if (!node["let"].is_object()) return Fail(error, "\"let\" is not an object");
      for (const auto& [key, value] : node["let"].items()) env[key] = expander_.Expand(value, env);
    }
    for (const auto& [key, value] : node.items()) {
      if (key != "name" && key != "each" && key != "let" && key != "sheet" && key != "layers") {
        return Fail(error, "controller " + node["name"].get<std::string>() + ": unknown key \"" + key + "\"");
      }
    }
    ControllerDesc controller;
    controller.bundle = bundle_;
    controller.name = expander_.Interpolate(node["name"].get<std::string>(), env);
    const std::string where = "controller " + controller.name + ": ";
    const Json sheet = expander_.Expand(node.value("sheet", Json("")), env);
    if (!expander_.error.empty()) return Fail(error, where + expander_.error);
    if (!sheet.is_string()) return Fail(error, where + "\"sheet\" is not a string");
    if (!IsResourceName(controller.name)) return Fail(error, where + "the name is not a safe resource path");
    // The sheet name goes along because frame names deep inside the layers are prefixed with it.
    // The shape is checked only on the result, since splices can create whole states.
    const Json layers = ExpandSplicing(node.value("layers", Json()), env, sheet.get<std::string>(), error);
    if (error.empty()) error = expander_.error;
    if (!error.empty()) return Fail(error, where + error);
    if (!CheckControllerShape(layers, error)) return Fail(error, where + error);
    controller.content = Json::object();
    // The content carries the last part of the path: "stage/drummer" is named "drummer".
    controller.content["name"] = std::filesystem::path(controller.name).filename().string();
    controller.content["layers"] = layers;
    // The same path may be written once into each folder (a built-in and a bundle copy).
    if (!controllerNames_.insert((bundle_ ? "bundle:" : "resources:") + controller.name).second) {
      return Fail(error, where + "written twice");
    }
    book_.controllers.push_back(std::move(controller));
    return true;
  }

  // A state's "frames": strings ("sheet#frame", a frame of the controller's sheet, or a sprite's
  // resource path when the controller names no sheet) and runs {"pattern": "idle_{i}", "count": n,
  // "from": 0, "sheet": s}, with {i} counting from "from".
  Json ExpandFrames(const Json& frames, const Env& env, const std::string& sheet, std::string& error) {
    Json out = Json::array();
    if (!frames.is_array()) {
      error = "\"frames\" is not an array";
      return out;
    }
    const auto add = [&](const std::string& name, const std::string& ownSheet) {
      if (name.find('#') != std::string::npos || ownSheet.empty()) out.push_back(name);
      else out.push_back(ownSheet + "#" + name);
    };
    for (const auto& item : frames) {
      if (item.is_object() && item.contains("pattern")) {
        Env inner = env;
        const Json count = expander_.Expand(item.value("count", Json(1)), env);
        const Json from = expander_.Expand(item.value("from", Json(0)), env);
        const Json own = expander_.Expand(item.value("sheet", Json(sheet)), env);
        if (!count.is_number() || !from.is_number() || !own.is_string() || !item["pattern"].is_string() ||
            count.get<double>() < 1) {
          if (error.empty()) error = "a frame run needs a \"pattern\" and a positive \"count\": " + item.dump();
          return out;
        }
        const long long first = std::llround(from.get<double>());
        for (long long i = 0; i < std::llround(count.get<double>()); ++i) {
          // `i` hides a surrounding variable of that name. On the sheet "hero", the pattern
          // "idle_{i}" with count 3 from 2 gives hero#idle_2, hero#idle_3 and hero#idle_4.
          inner["i"] = first + i;
          add(expander_.Interpolate(item["pattern"].get<std::string>(), inner), own.get<std::string>());
        }
        continue;
      }
      // A run is the only kind of object accepted in a frame list; an {"each", "value"} entry does
      // not expand to a string and is refused below.
      const Json name = expander_.Expand(item, env);
      if (!name.is_string()) {
        if (error.empty()) error = "a frame is neither a name nor a run: " + item.dump();
        return out;
      }
      add(name.get<std::string>(), sheet);
    }
    return out;
  }

  // Like tables, with the controller's variables and its frame lists.
  Json ExpandSplicing(const Json& value, const Env& env, const std::string& sheet, std::string& error) {
    // Objects and arrays are walked here rather than by the Expander, so that a "frames" key at
    // any level reaches ExpandFrames. As a result, "use" has no group meaning in these objects.
    if (!error.empty()) return nullptr;
    if (value.is_object()) {
      Json out = Json::object();
      for (const auto& [key, item] : value.items()) {
        Json expanded = key == "frames" ? ExpandFrames(item, env, sheet, error) : ExpandSplicing(item, env, sheet, error);
        if (!expanded.is_null()) out[key] = std::move(expanded);  // a key whose value comes out null is left out
      }
      return out;
    }
    if (!value.is_array()) return expander_.Expand(value, env);
    Json out = Json::array();
    for (const auto& item : value) {
      if (!(item.is_object() && item.contains("each") && item.contains("value"))) {
        out.push_back(ExpandSplicing(item, env, sheet, error));
        continue;
      }
      std::vector<Env> combos;
      if (!Combinations(item["each"], shared_, expander_, combos, error)) return nullptr;
      for (const Env& combo : combos) {
        Env inner = env;
        for (const auto& [key, v] : combo) inner[key] = v;
        // The value is walked by this same method, so frame lists inside spliced states are
        // expanded too.
        const Json expanded = ExpandSplicing(item["value"], inner, sheet, error);
        if (expanded.is_array()) {
          for (const auto& e : expanded) out.push_back(e);
        } else {
          out.push_back(expanded);
        }
      }
    }
    return out;
  }

  // Layers and states as the engine reads them: names, known keys, exits and defaults that exist.
  static bool CheckControllerShape(const Json& layers, std::string& error) {
    static const std::set<std::string> layerKeys = {"name", "weight", "default", "states"};
    static const std::set<std::string> stateKeys = {"name", "fps", "loop", "frames", "exit", "exitTime", "length",
                                                    "tracks"};
    if (!layers.is_array() || layers.empty()) return Fail(error, "\"layers\" is not a non-empty array");
    for (const auto& layer : layers) {
      if (!layer.is_object() || !layer.contains("states") || !layer["states"].is_array() || layer["states"].empty()) {
        return Fail(error, "a layer has no \"states\"");
      }
      // State names count within their layer, so two layers may both have an "idle".
      std::set<std::string> names;
      for (const auto& [key, item] : layer.items()) {
        if (!layerKeys.contains(key)) return Fail(error, "unknown layer key \"" + key + "\"");
      }
      for (const auto& state : layer["states"]) {
        if (!state.is_object() || !state.contains("name") || !state["name"].is_string()) {
          return Fail(error, "a state has no \"name\"");
        }
        const std::string name = state["name"].get<std::string>();
        for (const auto& [key, item] : state.items()) {
          if (!stateKeys.contains(key)) return Fail(error, "state " + name + ": unknown key \"" + key + "\"");
        }
        if (!names.insert(name).second) return Fail(error, "state " + name + " is defined twice in a layer");
        // An empty "frames" list counts as no frames, and such a state needs no "fps".
        const bool hasFrames = state.contains("frames") && !state["frames"].empty();
        if (hasFrames && !(state.contains("fps") && state["fps"].is_number() && state["fps"].get<double>() > 0)) {
          return Fail(error, "state " + name + " has frames but no positive \"fps\"");
        }
      }
      if (layer.contains("default") && !(layer["default"].is_string() && names.contains(layer["default"]))) {
        return Fail(error, "the default state " + layer["default"].dump() + " is not a state of its layer");
      }
      // Exits need a second pass, since a state may exit to one listed after it. "default" is
      // accepted as a target even where no state has that name.
      for (const auto& state : layer["states"]) {
        if (!state.contains("exit")) continue;
        const Json& exit = state["exit"];
        if (!exit.is_string() || !(names.contains(exit.get<std::string>()) || exit == "default")) {
          return Fail(error, "state " + state["name"].get<std::string>() + " exits to " + exit.dump() +
                                 ", which is not a state of its layer");
        }
      }
    }
    return true;
  }

  // Arrays may hold {"each": axes, "value": template}: the expansions are spliced into the array
  // (a value that is itself an array is spliced too, so one entry can yield several names).
  Json ExpandTable(const Json& value, std::string& error) {
    if (value.is_object()) {
      Json out = Json::object();
      // A null value keeps its key here, whereas ExpandSplicing leaves the key out.
      for (const auto& [key, item] : value.items()) out[key] = ExpandTable(item, error);
      return out;
    }
    if (!value.is_array()) return expander_.Expand(value, shared_.vars);
    Json out = Json::array();
    for (const auto& item : value) {
      if (!(item.is_object() && item.contains("each") && item.contains("value"))) {
        out.push_back(ExpandTable(item, error));
        continue;
      }
      std::vector<Env> combos;
      if (!Combinations(item["each"], shared_, expander_, combos, error)) return nullptr;
      for (const Env& combo : combos) {
        Env env = shared_.vars;
        for (const auto& [key, v] : combo) env[key] = v;
        // The Expander finishes the value, nested splices included, provided these hold exactly
        // "each" and "value".
        const Json expanded = expander_.Expand(item["value"], env);
        if (expanded.is_array()) {
          for (const auto& e : expanded) out.push_back(e);
        } else {
          out.push_back(expanded);
        }
      }
    }
    return out;
  }

  const Shared& shared_;
  ArtBook& book_;
  Expander expander_;
  std::set<std::string> names_;
  std::set<std::string> controllerNames_;
  bool bundle_ = false;
};

// A top-level key outside this set stops the expansion, so a misspelt section is not skipped in
// silence.
const std::set<std::string>& KnownKeys() {
  static const std::set<std::string> keys = {"about", "vars", "lists", "groups", "sprites", "sheets",
                                             "contacts", "tables", "controllers", "output"};
  return keys;
}

}  // namespace

// Accepts parts joined by slashes, made of ASCII letters, digits, "_", "-" and "."; no part may be
// empty, "." or "..". "ui/icon-1.a" passes, while "ui//icon", "../icon" and "/icon" do not.
bool IsResourceName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const auto slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      if (!IsIdentifierChar(c) && c != '-' && c != '.') return false;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

// On failure the book keeps what was added before the problem, so it is complete only when the
// result is true.
bool ExpandArtBook(const std::vector<ArtSource>& sources, ArtBook& book, std::string& error) {
  Shared shared;
  for (const auto& source : sources) {
    const Json& doc = source.document;
    if (!doc.is_object()) {
      error = source.origin + ": not a JSON object";
      return false;
    }
    for (const auto& [key, value] : doc.items()) {
      if (!KnownKeys().contains(key)) {
        error = source.origin + ": unknown key \"" + key + "\"";
        return false;
      }
      if (key == "output" && value != "bundle" && value != "resources") {
        error = source.origin + ": \"output\" is \"bundle\" or \"resources\", not " + value.dump();
        return false;
      }
      if ((key == "vars" || key == "lists" || key == "groups") && !value.is_object()) {
        error = source.origin + ": \"" + key + "\" is not an object";
        return false;
      }
    }
    for (const char* key : {"vars", "lists", "groups"}) {
      if (!doc.contains(key)) continue;
      for (const auto& [name, value] : doc[key].items()) {
        // emplace leaves an existing entry alone and reports it, which catches a name that two
        // documents define. The three kinds are kept apart, so a list and a variable may share a
        // name.
        const bool fresh = key == std::string("vars")    ? shared.vars.emplace(name, value).second
                           : key == std::string("lists") ? shared.lists.emplace(name, value).second
                                                         : shared.groups.emplace(name, value).second;
        if (!fresh) {
          error = source.origin + ": " + key + " entry \"" + name + "\" is defined twice";
          return false;
        }
      }
    }
  }
  BookBuilder builder(shared, book);
  for (const auto& source : sources) {
    const Json& doc = source.document;
    std::string why;
    // Set before the sections are read, because definitions copy the flag as they are built. A
    // document without "output" goes to the resources.
    builder.SetBundle(doc.value("output", "resources") == "bundle");
    // The chain stops at the first section that fails, so `why` holds that section's message.
    const bool ok = (!doc.contains("sprites") || builder.AddSprites(doc["sprites"], why)) &&
                    (!doc.contains("sheets") || builder.AddSheets(doc["sheets"], why)) &&
                    (!doc.contains("contacts") || builder.AddContacts(doc["contacts"], why)) &&
                    (!doc.contains("tables") || builder.AddTables(doc["tables"], why)) &&
                    (!doc.contains("controllers") || builder.AddControllers(doc["controllers"], why));
    if (!ok) {
      error = source.origin + ": " + why;
      return false;
    }
  }
  return true;
}

bool LoadArtBook(const std::filesystem::path& dir, ArtBook& book, std::string& error) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // A folder that cannot be opened sets `ec` and gives an end iterator, so the body does not run
  // and the error is reported after the loop. Subfolders are not entered.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  if (ec) {
    error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting fixes the order of the book's entries and which
  // problem is reported first.
  std::sort(files.begin(), files.end());
  std::vector<ArtSource> sources;
  for (const auto& file : files) {
    auto doc = tools::ReadJsonFile(file, error);
    if (!doc) return false;
    sources.push_back({file.filename().string(), std::move(*doc)});
  }
  return ExpandArtBook(sources, book, error);
}

}  // namespace tools::art
