#pragma once
// Small bundles made to hurt the loader, built in the test with libzip (nothing binary is kept in
// the repository): each names the asset to load and a word the loader's error line must hold.
#include <zip.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace assetstest {

struct ZipEntry {
  std::string name;
  std::string bytes;
};

/// Writes a zip archive of these entries, each deflated.
inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  for (const ZipEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  zip_close(archive);
}

/// Writes a bundle: the entries and a manifest giving each asset its kind.
inline void WriteBundle(const std::filesystem::path& file, std::vector<ZipEntry> entries,
                        const std::vector<std::pair<std::string, std::string>>& kinds) {
  std::string manifest = R"({"assets": {)";
  for (std::size_t i = 0; i < kinds.size(); ++i)
    manifest += (i ? ", \"" : "\"") + kinds[i].first + "\": \"" + kinds[i].second + "\"";
  entries.push_back({"manifest.json", manifest + "}}"});
  WriteZip(file, entries);
}

/// Rewrites the inflated size the archive declares for `entry`, in its local header and in the
/// central directory, as a forged archive would.
inline void DeclareSize(const std::filesystem::path& file, const std::string& entry, std::uint32_t size) {
  std::string bytes(std::filesystem::file_size(file), '\0');
  std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // Local header: signature, sizes at 22, name length at 26, name at 30. Central: at 24, 28, 46.
  for (const auto& [signature, sizeAt, nameLengthAt, nameAt] :
       {std::array<std::size_t, 4>{0x04034b50, 22, 26, 30}, std::array<std::size_t, 4>{0x02014b50, 24, 28, 46}}) {
    const std::string magic{'P', 'K', static_cast<char>((signature >> 16) & 0xff), static_cast<char>(signature >> 24)};
    for (std::size_t at = bytes.find(magic); at != std::string::npos; at = bytes.find(magic, at + 1)) {
      const std::size_t length = static_cast<unsigned char>(bytes[at + nameLengthAt]) |
                                 static_cast<unsigned char>(bytes[at + nameLengthAt + 1]) << 8;
      if (bytes.compare(at + nameAt, length, entry) == 0 && length == entry.size()) put32(at + sizeAt, size);
    }
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

/// A prefab whose objects nest `depth` deep, one child each (numbered, so it compresses only so far).
inline std::string NestedPrefab(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"name": "n)" + std::to_string(i * 7919 % 100003) + R"(", "children": [)";
  text += "{\"name\": \"leaf\"}";
  for (std::size_t i = 0; i < depth; ++i) text += "]}";
  return text;
}

/// A prefab named `name` with `count` children, each including the prefab `next`.
inline std::string FanOutPrefab(const std::string& name, const std::string& next, int count) {
  std::string text = R"({"name": ")" + name + R"(", "children": [)";
  for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::string(R"({"prefab": ")") + next + "\"}";
  return text + "]}";
}

/// The start of a PNG that declares a picture of `width` x `height` (checksums right) and holds no
/// pixels: what a decoder reads before it makes room for the picture.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  auto crc = [](const std::string& data) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char byte : data) {
      c ^= byte;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string{8, 6, 0, 0, 0};  // 8-bit RGBA
  const std::string idat = "IDAT";
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc(ihdr)) + be32(0) + idat + be32(crc(idat));
}

struct MaliciousBundle {
  std::string what;      // what it tries
  std::string file;      // bundle file name
  std::string prefab;    // the asset to load
  std::string expected;  // a word of the error line the loader logs
};

/// Writes each malicious bundle into `dir`; `picture` is a readable PNG on disk outside any bundle.
inline std::vector<MaliciousBundle> WriteMaliciousBundles(const std::filesystem::path& dir,
                                                          const std::filesystem::path& picture) {
  std::vector<MaliciousBundle> made;
  // 20 000 objects nested inside each other, in some 66 KB. (Named alike they pack into 1.5 KB,
  // which the ratio limit refuses before the tree is read.)
  WriteBundle(dir / "deep", {{"deep", NestedPrefab(20000)}}, {{"deep", "prefab"}});
  made.push_back({"deep nesting", "deep", "deep", "prefab_max_depth"});

  // Six prefabs of ten entries each including the next: over a hundred thousand objects from a kilobyte.
  std::vector<ZipEntry> levels;
  std::vector<std::pair<std::string, std::string>> kinds;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "f" + std::to_string(i);
    levels.push_back({name, i == 5 ? R"({"name": "f5"})" : FanOutPrefab(name, "f" + std::to_string(i + 1), 10)});
    kinds.emplace_back(name, "prefab");
  }
  WriteBundle(dir / "fanout", levels, kinds);
  made.push_back({"fan-out includes", "fanout", "f0", "prefab_max_objects"});

  // A PNG that declares 20 000 x 20 000 pixels in 57 bytes.
  WriteBundle(dir / "bigpng",
              {{"huge", PngHeader(20000, 20000)},
               {"png", R"({"name": "png", "components": [{"type": "SpriteRenderer", "sprite": "huge"}]})"}},
              {{"huge", "sprite"}, {"png", "prefab"}});
  made.push_back({"huge-declared PNG", "bigpng", "png", "image_max_pixels"});

  // A prefab that is 8 MiB of spaces around a small tree: 1000 times smaller compressed.
  WriteBundle(dir / "bomb", {{"bomb", std::string(8 << 20, ' ') + R"({"name": "bomb"})"}}, {{"bomb", "prefab"}});
  made.push_back({"zip bomb entry", "bomb", "bomb", "zip_entry_max_ratio"});

  // A small prefab whose header says it inflates to almost 4 GiB.
  WriteBundle(dir / "liar", {{"liar", R"({"name": "liar"})"}}, {{"liar", "prefab"}});
  DeclareSize(dir / "liar", "liar", 0xfffffff0u);
  made.push_back({"huge-declared entry", "liar", "liar", "zip_entry_max_bytes"});

  // Sprites named by a path of the disk: absolute, and climbing out with "..".
  const std::string absolute = std::filesystem::absolute(picture).string();
  const std::string climbing = std::filesystem::relative(picture, std::filesystem::current_path()).string();
  WriteBundle(dir / "escape",
              {{"escape", R"({"name": "escape", "components": [{"type": "SpriteRenderer", "sprite": ")" + absolute +
                              R"("}], "children": [{"name": "up", "components": [{"type": "SpriteRenderer",
                              "sprite": ")" + climbing + R"("}]}]})"}},
              {{"escape", "prefab"}});
  made.push_back({"path traversal sprite", "escape", "escape", "refused the sprite"});
  return made;
}

}  // namespace assetstest
