// Fuzzes the legacy save decoder: bytes in, a decoded record or a clean error out.
// An input whose first byte is odd (such as "{") is taken as the JSON inside the file and wrapped
// into GZip and Base64 first, so that mutations reach the JSON reader; any other input is the
// file text itself.
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/content/LegacySave.h"

namespace {

std::string WrapAsFile(std::string_view json) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string gz(deflateBound(&stream, static_cast<uLong>(json.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
  stream.avail_in = static_cast<uInt>(json.size());
  stream.next_out = reinterpret_cast<Bytef*>(gz.data());
  stream.avail_out = static_cast<uInt>(gz.size());
  deflate(&stream, Z_FINISH);
  gz.resize(stream.total_out);
  deflateEnd(&stream);
  std::string text(4 * ((gz.size() + 2) / 3) + 1, '\0');
  text.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                                       reinterpret_cast<const unsigned char*>(gz.data()),
                                                       static_cast<int>(gz.size()))));
  return text;
}

}  // namespace

// Generated from the fuzzer's modules (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  vantu_register_linked_modules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string text = size > 0 && (data[0] & 1) != 0 ? WrapAsFile(input) : std::string(input);
  std::string error;
  const auto decoded = game::LegacySave::Decode(text, error);
  if (!decoded && error.empty()) __builtin_trap();  // a failure must say why
  if (decoded) {
    // Whatever was decoded must be storable: the date survives its stored text form.
    if (game::DateTime::FromText(decoded->rateDate.ToText()) != decoded->rateDate) __builtin_trap();
  }
  return 0;
}
