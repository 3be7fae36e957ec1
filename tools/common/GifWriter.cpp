/*
 * Turns RGBA frames into GIF bytes held in a string, with giflib handing its output to Write.
 * EncodeGif puts out the screen description and the loop extension, then for each frame its delay,
 * palette and pixel rows. The colour planes and the index buffer are refilled for each frame. Once
 * the giflib handle is open, a failure closes it and returns an empty string with the reason in
 * error.
 */
#include "tools/common/GifWriter.h"

#include <gif_lib.h>

#include <memory>

namespace tools {
namespace {

// Returning the full length tells giflib that the bytes were taken; a smaller count would be a
// write error.
int Write(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return length;
}

constexpr int kTransparent = 255;

}  // namespace

std::string EncodeGif(int width, int height, const std::vector<GifFrame>& frames, std::string& error) {
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || width > 0xffff || height > 0xffff || frames.empty()) {
    error = "GIF: no frames or no size";
    return {};
  }
  std::string out;
  int code = 0;
  GifFileType* gif = EGifOpen(&out, &Write, &code);
  if (!gif) {
    error = std::string("GIF: ") + GifErrorString(code);
    return {};
  }
  const auto fail = [&](const char* what) {
    error = std::string("GIF: ") + what + ": " + (GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "?");
    int ignored = 0;
    EGifCloseFile(gif, &ignored);
    return std::string();
  };
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) return fail("screen");
  // Loop for ever.
  const GifByteType loop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR || EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif) == GIF_ERROR)
    return fail("loop");

  std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
  for (const GifFrame& frame : frames) {
    if (frame.rgba.size() != pixels * 4) {
      error = "GIF: a frame is not " + std::to_string(width) + " x " + std::to_string(height);
      int ignored = 0;
      EGifCloseFile(gif, &ignored);
      return {};
    }
    for (std::size_t i = 0; i < pixels; ++i) {
      red[i] = frame.rgba[i * 4];
      green[i] = frame.rgba[i * 4 + 1];
      blue[i] = frame.rgba[i * 4 + 2];
    }
    GifColorType palette[256] = {};
    // Goes in as the limit and comes back as the number of colours used, so it is set afresh for
    // each frame. 255 colours fill indices 0 to 254 and leave 255 free.
    int colours = kTransparent;
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &colours, red.data(), green.data(),
                          blue.data(), indices.data(), palette) == GIF_ERROR)
      return fail("palette");
    // Runs after quantizing, which gives see-through pixels a colour index too; alpha 127 becomes
    // transparent, 128 stays opaque.
    for (std::size_t i = 0; i < pixels; ++i)
      if (frame.rgba[i * 4 + 3] < 128) indices[i] = kTransparent;
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, palette), &GifFreeMapObject);
    if (!map) return fail("palette");

    // The delay rounds to the nearest hundredth: 44 ms gives 4, 45 ms gives 5. Disposal to
    // background clears the frame, so it does not show through the next one's transparent pixels.
    GraphicsControlBlock control{DISPOSE_BACKGROUND, false, (frame.delayMs + 5) / 10, kTransparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) return fail("frame delay");
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, map.get()) == GIF_ERROR) return fail("frame");
    for (int y = 0; y < height; ++y)
      if (EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width) == GIF_ERROR)
        return fail("pixels");
  }
  // Closing writes the GIF trailer through Write, so out is complete only after this call.
  if (EGifCloseFile(gif, &code) == GIF_ERROR) {
    error = std::string("GIF: ") + GifErrorString(code);
    return {};
  }
  return out;
}

}  // namespace tools
