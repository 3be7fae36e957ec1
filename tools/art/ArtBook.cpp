#include "tools/art/ArtBook.h"

#include "tools/common/Files.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tools::art {
namespace {

using Env = std::map<std::string, Json>;

constexpr int kMaxDepth = 32;

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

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

// Expands templates inside one value; the first problem is kept in `error`.
class Expander {
 public:
  explicit Expander(const std::map<std::string, Json>& groups) : groups_(groups) {}

  Json Expand(const Json& value, const Env& env, int depth = 0) {
    if (!error.empty()) return nullptr;
    if (depth > kMaxDepth) {
      error = "templates nest too deep (a variable or group refers to itself?)";
      return nullptr;
    }
    if (value.is_string()) return ExpandString(value.get<std::string>(), env, depth);
    if (value.is_array()) {
      Json out = Json::array();
      for (const auto& item : value) out.push_back(Expand(item, env, depth));
      return out;
    }
    if (value.is_object()) {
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
      if (!IsIdentifier(key)) {
        out += text[i];
        continue;
      }
      const auto found = env.find(key);
      if (found == env.end()) {
        if (error.empty()) error = "unknown variable {" + key + "} in \"" + text + "\"";
        return out;
      }
      out += ScalarText(found->second);
      i = close;
    }
    return out;
  }

  std::string error;

 private:
  Json ExpandString(const std::string& text, const Env& env, int depth) {
    if (text.size() > 1 && text[0] == '$' && IsIdentifier(text.substr(1))) {
      const auto found = env.find(text.substr(1));
      if (found == env.end()) {
        error = "unknown variable " + text;
        return nullptr;
      }
      return Expand(found->second, env, depth + 1);
    }
    if (text.find('{') != std::string::npos) return Interpolate(text, env);
    return text;
  }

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

  const std::map<std::string, Json>& groups_;
};

struct Shared {
  Env vars;
  std::map<std::string, Json> lists;
  std::map<std::string, Json> groups;
};

// The product of the "each" axes: every combination of one entry per axis, first axis outermost.
bool Combinations(const Json& each, const Shared& shared, std::vector<Env>& out, std::string& error) {
  out.assign(1, Env{});
  if (each.is_null()) return true;
  if (!each.is_array()) {
    error = "\"each\" is not an array of axes";
    return false;
  }
  for (const auto& axisRef : each) {
    const Json* axis = &axisRef;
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
    std::vector<Env> next;
    for (const Env& base : out) {
      for (const auto& entry : *axis) {
        if (!entry.is_object()) {
          error = "an axis entry is not an object: " + entry.dump();
          return false;
        }
        Env env = base;
        for (const auto& [key, value] : entry.items()) env[key] = value;
        next.push_back(std::move(env));
      }
    }
    out = std::move(next);
  }
  return true;
}

bool ReadSize(const Json& size, int& w, int& h) {
  if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number()) return false;
  w = static_cast<int>(std::lround(size[0].get<double>()));
  h = static_cast<int>(std::lround(size[1].get<double>()));
  return w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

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

class BookBuilder {
 public:
  BookBuilder(const Shared& shared, ArtBook& book) : shared_(shared), book_(book), expander_(shared.groups) {}

  bool AddSprites(const Json& list, std::string& error) {
    if (!list.is_array()) return Fail(error, "\"sprites\" is not an array");
    for (const auto& node : list) {
      if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) {
        return Fail(error, "a sprite has no \"name\"");
      }
      std::vector<Env> combos;
      if (!Combinations(node.contains("each") ? node["each"] : Json(), shared_, combos, error)) {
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
      SheetDesc sheet;
      sheet.name = node.value("name", "");
      sheet.prefixes = ReadPrefixes(node.value("include", Json()));
      sheet.padding = node.value("padding", 2);
      sheet.maxWidth = node.value("maxWidth", 1024);
      if (!IsResourceName(sheet.name) || sheet.prefixes.empty() || sheet.padding < 0 || sheet.maxWidth < 16) {
        return Fail(error, "sheet " + node.dump() + " needs a name, \"include\" prefixes and sane sizes");
      }
      book_.sheets.push_back(std::move(sheet));
    }
    return true;
  }

  bool AddContacts(const Json& list, std::string& error) {
    if (!list.is_array()) return Fail(error, "\"contacts\" is not an array");
    for (const auto& node : list) {
      ContactDesc contact;
      contact.name = node.value("name", "");
      contact.prefixes = ReadPrefixes(node.value("include", Json()));
      contact.cell = node.value("cell", 144);
      contact.columns = node.value("columns", 12);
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

 private:
  static bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
  }

  bool AddSprite(const Json& node, const Env& combo, std::string& error) {
    Env env = shared_.vars;
    for (const auto& [key, value] : combo) env[key] = value;
    if (node.contains("let")) {
      if (!node["let"].is_object()) return Fail(error, "\"let\" is not an object");
      for (const auto& [key, value] : node["let"].items()) env[key] = expander_.Expand(value, env);
    }
    SpriteDesc sprite;
    sprite.name = expander_.Interpolate(node["name"].get<std::string>(), env);
    const Json size = expander_.Expand(node.value("size", Json()), env);
    const Json pivot = expander_.Expand(node.value("pivot", Json::array({0.5, 0.5})), env);
    sprite.shapes = expander_.Expand(node.value("shapes", Json::array()), env);
    const std::string where = "sprite " + sprite.name + ": ";
    if (!expander_.error.empty()) return Fail(error, where + expander_.error);
    if (!IsResourceName(sprite.name)) return Fail(error, where + "the name is not a safe resource path");
    if (!ReadSize(size, sprite.width, sprite.height)) return Fail(error, where + "\"size\" must be [w, h] in 1..4096");
    if (!pivot.is_array() || pivot.size() != 2 || !pivot[0].is_number() || !pivot[1].is_number()) {
      return Fail(error, where + "\"pivot\" must be [x, y]");
    }
    sprite.pivotX = pivot[0].get<double>();
    sprite.pivotY = pivot[1].get<double>();
    if (!sprite.shapes.is_array()) return Fail(error, where + "\"shapes\" is not an array");
    if (!names_.insert(sprite.name).second) return Fail(error, where + "drawn twice");
    book_.sprites.push_back(std::move(sprite));
    return true;
  }

  // Arrays may hold {"each": axes, "value": template}: the expansions are spliced into the array
  // (a value that is itself an array is spliced too, so one entry can yield several names).
  Json ExpandTable(const Json& value, std::string& error) {
    if (value.is_object()) {
      Json out = Json::object();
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
      if (!Combinations(item["each"], shared_, combos, error)) return nullptr;
      for (const Env& combo : combos) {
        Env env = shared_.vars;
        for (const auto& [key, v] : combo) env[key] = v;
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
};

const std::set<std::string>& KnownKeys() {
  static const std::set<std::string> keys = {"about", "vars", "lists", "groups", "sprites", "sheets",
                                             "contacts", "tables"};
  return keys;
}

}  // namespace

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
      if ((key == "vars" || key == "lists" || key == "groups") && !value.is_object()) {
        error = source.origin + ": \"" + key + "\" is not an object";
        return false;
      }
    }
    for (const char* key : {"vars", "lists", "groups"}) {
      if (!doc.contains(key)) continue;
      for (const auto& [name, value] : doc[key].items()) {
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
    const bool ok = (!doc.contains("sprites") || builder.AddSprites(doc["sprites"], why)) &&
                    (!doc.contains("sheets") || builder.AddSheets(doc["sheets"], why)) &&
                    (!doc.contains("contacts") || builder.AddContacts(doc["contacts"], why)) &&
                    (!doc.contains("tables") || builder.AddTables(doc["tables"], why));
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
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  if (ec) {
    error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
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
