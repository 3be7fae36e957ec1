/*
 * Renders timed MIDI events offline with FluidSynth into one interleaved stereo buffer. RenderMidi
 * builds a fresh synthesizer per call, loads the font that SoundFontPath names, selects the
 * programs, then alternates between writing audio up to an event's frame and applying that event.
 * Loading, program selection and freeing run under one process-wide lock, while the rendering
 * between them runs unlocked, so several threads can render at once.
 */
#include "tools/music/SampledSynth.h"

#include "tools/music/Dsp.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace tools::music {
namespace {

struct SettingsDeleter { void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); } };
struct SynthDeleter { void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); } };

// Log handlers belong to the whole library, not to one synthesizer, so they are cleared once per
// process. Errors and panics keep their handlers.
void QuietLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  });
}

void Apply(fluid_synth_t* synth, int font, const MidiEvent& event) {
  switch (event.kind) {
    // The library takes the bank before the program, hence b ahead of a.
    case MidiEvent::Kind::Program: fluid_synth_program_select(synth, event.channel, font, event.b, event.a); break;
    case MidiEvent::Kind::Control: fluid_synth_cc(synth, event.channel, event.a, event.b); break;
    case MidiEvent::Kind::NoteOn: fluid_synth_noteon(synth, event.channel, event.a, event.b); break;
    case MidiEvent::Kind::NoteOff: fluid_synth_noteoff(synth, event.channel, event.a); break;
  }
}

/// Loading and freeing instruments goes through the library's shared sample cache, which does
/// not stand concurrent use: synthesizers on other threads take turns for it.
std::mutex& SampleCacheLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string SoundFontPath() {
  const char* chosen = std::getenv("VANTU_SOUNDFONT");
  // A variable that is set but empty counts as unset.
  return chosen && *chosen ? chosen : kDefaultSoundFont;
}

std::optional<std::vector<float>> RenderMidi(std::vector<MidiEvent> events, size_t frames, const RenderSettings& settings,
                                             std::string& error) {
  QuietLogs();
  // Declared before the synthesizer so that it is destroyed after it; the synthesizer uses these
  // settings while it lives.
  std::unique_ptr<fluid_settings_t, SettingsDeleter> config(new_fluid_settings());
  fluid_settings_setnum(config.get(), "synth.sample-rate", kSampleRate);
  fluid_settings_setint(config.get(), "synth.cpu-cores", 1);
  fluid_settings_setint(config.get(), "synth.polyphony", 512);
  fluid_settings_setint(config.get(), "synth.dynamic-sample-loading", 1);  // only the instruments used
  fluid_settings_setint(config.get(), "synth.reverb.active", settings.reverb ? 1 : 0);
  fluid_settings_setint(config.get(), "synth.chorus.active", settings.chorus ? 1 : 0);
  fluid_settings_setnum(config.get(), "synth.gain", 0.4);
  fluid_settings_setnum(config.get(), "synth.reverb.room-size", 0.55);
  fluid_settings_setnum(config.get(), "synth.reverb.damp", 0.4);
  fluid_settings_setnum(config.get(), "synth.reverb.width", 0.9);
  fluid_settings_setnum(config.get(), "synth.reverb.level", 0.7);
  // Also declared before the synthesizer: on the early return below, locals die in reverse order,
  // so the synthesizer is freed while the lock is still held.
  std::unique_lock<std::mutex> cache(SampleCacheLock());
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(config.get()));
  const std::string path = SoundFontPath();
  const int font = synth ? fluid_synth_sfload(synth.get(), path.c_str(), 1) : FLUID_FAILED;
  if (font == FLUID_FAILED) {
    error = "cannot load the SoundFont " + path;
    return std::nullopt;
  }
  // Programs are chosen before the first sample, while the cache is ours.
  std::stable_sort(events.begin(), events.end(), [](const MidiEvent& x, const MidiEvent& y) { return x.frame < y.frame; });
  // Selecting a program is what loads its samples under dynamic loading. If a channel has several
  // Program events, the last by frame wins and holds for the whole render.
  for (const MidiEvent& event : events)
    if (event.kind == MidiEvent::Kind::Program) Apply(synth.get(), font, event);
  cache.unlock();
  if (settings.releaseScale != 1) {
    // The release generator counts in timecents, 1200 per doubling: a scale of 0.5 gives -1200,
    // which halves the release time.
    const float cents = static_cast<float>(1200.0 * std::log2(settings.releaseScale));
    for (int channel = 0; channel < 16; ++channel) fluid_synth_set_gen(synth.get(), channel, GEN_VOLENVRELEASE, cents);
  }
  std::vector<float> left(frames), right(frames);
  size_t done = 0;
  const auto renderTo = [&](size_t until) {
    // Events past the end are clamped to the buffer, so they are applied but no longer heard.
    until = std::min(until, frames);
    while (done < until) {
      const int chunk = static_cast<int>(std::min<size_t>(until - done, 4096));
      fluid_synth_write_float(synth.get(), chunk, left.data() + done, 0, 1, right.data() + done, 0, 1);
      done += static_cast<size_t>(chunk);
    }
  };
  for (const MidiEvent& event : events) {
    if (event.kind == MidiEvent::Kind::Program) continue;
    // Audio up to the event's frame must be written first, since a change affects only what is
    // rendered after it. Events on the same frame render nothing in between.
    renderTo(event.frame);
    Apply(synth.get(), font, event);
  }
  renderTo(frames);
  // Freeing the synthesizer releases its samples to the shared cache, so the lock is taken again.
  cache.lock();
  synth.reset();
  cache.unlock();
  std::vector<float> out(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  }
  return out;
}

}  // namespace tools::music
