/*
 * Turns bytes in memory or a file's content into MD5 hex text through OpenSSL's EVP calls. The
 * in-memory path digests in one call, while the file path feeds a context chunk by chunk, so its
 * buffer depends on the chunk length and not on the file's size. A failed step gives an empty
 * string.
 */
#include "engine/platform/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace engine {
namespace {

using Context = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)>;

std::string Hex(const unsigned char* digest, unsigned int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: 0x3c gives '3', then 'c'.
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0f]);
  }
  return text;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  return Hex(digest, length);
}

std::string Md5HexOfFile(const std::filesystem::path& path, std::size_t readLength) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
  // A zero length becomes 1: with an empty buffer the short-read test below would never hold and
  // the loop would not end.
  std::vector<unsigned char> buffer(readLength > 0 ? readLength : 1);
  for (;;) {
    const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (read > 0 && EVP_DigestUpdate(context.get(), buffer.data(), read) != 1) return {};
    if (read < buffer.size()) break;
  }
  // A short read means end of file or an error; only the former may yield a digest.
  if (std::ferror(file.get())) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
  return Hex(digest, length);
}

}  // namespace engine
