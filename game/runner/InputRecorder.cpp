/*
 * Turns a frame's outside input into script text that InputScript can parse. Frame formats one
 * event at a time into a stack buffer and hands it to Line, which puts the firing time in front
 * and writes it out. Line stamps the clocks saved by the preceding Frame call, so Frame updates
 * them only after its events are written.
 */
#include "game/runner/InputRecorder.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "engine/platform/Input.h"
#include "game/runner/ScriptActions.h"

namespace game {
namespace {

// Shortest text that reads back as the same number, so a line fires on the same frame.
template <class Number>
char* Put(char* at, char* end, Number value) {
  // If the number does not fit, to_chars returns `end`; later Puts then add nothing and the
  // terminator still has its reserved byte.
  return std::to_chars(at, end, value).ptr;
}

char* Put(char* at, char* end, const char* text) {
  while (*text && at < end) *at++ = *text++;
  return at;
}

}  // namespace

InputRecorder::~InputRecorder() {
  if (file_) std::fclose(file_);
}

bool InputRecorder::Open(const std::string& file, const char* program) {
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) return false;
  std::fprintf(file_, "# Input recorded by %s; play it back with --input.\n", program);
  return true;
}

void InputRecorder::Frame(double songMs, double frameMs) {
  if (!file_) return;
  if (started_) {
    char buffer[160];
    char* const end = buffer + sizeof buffer - 1;
    for (const engine::InputEvent& event : engine::Input::outsideEvents()) {
      using Kind = engine::InputEvent::Kind;
      char* p = buffer;
      switch (event.kind) {
        case Kind::PointerDown:
        case Kind::PointerMove:
        case Kind::PointerUp: {
          const CanvasPoint at = ScreenToCanvas(event.position);
          p = Put(p, end, event.kind == Kind::PointerDown ? "pointer down " : event.kind == Kind::PointerUp ? "pointer up " : "pointer move ");
          p = Put(p, end, at.x);
          p = Put(p, end, " ");
          p = Put(p, end, at.y);
          if (event.pointerId != engine::Input::kMousePointerId) {
            p = Put(p, end, " ");
            p = Put(p, end, event.pointerId);
          }
          break;
        }
        case Kind::KeyDown:
        case Kind::KeyUp: {
          const std::string name = engine::Input::KeyName(event.key);
          // A key without a name cannot be written as a script line.
          if (name.empty()) continue;
          p = Put(p, end, event.kind == Kind::KeyDown ? "keydown " : "keyup ");
          p = Put(p, end, name.c_str());
          break;
        }
        case Kind::Scroll:
          p = Put(p, end, "scroll ");
          p = Put(p, end, event.position.x);
          p = Put(p, end, " ");
          p = Put(p, end, event.position.y);
          break;
      }
      *p = '\0';
      Line(buffer);
    }
    // Keeping the highest time matters when the song rewinds: after 9000 and then 7000, a line
    // stamped 7000 would fire on the first pass, so the next line goes by frame time.
    latestSong_ = anySong_ ? std::max(latestSong_, previousSong_) : previousSong_;
    anySong_ = true;
  }
  started_ = true;
  previousSong_ = songMs;
  previousFrame_ = frameMs;
}

void InputRecorder::Line(const char* verbAndArguments) {
  // The line fires on the previous frame: at its song time when no frame since the previous
  // line's had that song time or a later one, else by frame time.
  char when[48];
  char* p = when;
  char* const end = when + sizeof when - 1;
  // With song times 480 then 500, the first event is stamped 500; a second in the same frame finds
  // latestSong_ at 500 and becomes +0, so both play back together. A negative time goes by frame
  // time too, since Parse refuses it.
  if (previousSong_ >= 0 && (!anySong_ || previousSong_ > latestSong_)) {
    p = Put(p, end, previousSong_);
  } else {
    p = Put(p, end, "+");
    p = Put(p, end, previousFrame_ - firedFrame_);
  }
  *p = '\0';
  std::fprintf(file_, "%s %s\n", when, verbAndArguments);
  firedFrame_ = previousFrame_;
  latestSong_ = previousSong_;
  anySong_ = true;
}

bool InputRecorder::Close() {
  if (!file_) return true;
  // The file is closed even after a failed flush, so the two results are kept apart until the end.
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return written && closed;
}

}  // namespace game
