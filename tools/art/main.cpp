// vantu_art: draws the game's vector art from the descriptions in assets/art/ into PNG files.
//   vantu_art --src DIR --out DIR [--bundle-out DIR] [--jobs N] [--stamp FILE]
#include "tools/art/ArtBook.h"
#include "tools/art/ArtPipeline.h"
#include "tools/common/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

// Reads the command line, loads the art descriptions into one book, builds the pictures from it
// and prints how much the book held. Flags come in pairs with their values, so argc must be odd. A
// bad command line ends with 1, a failed load, build or stamp with 2. The stamp is written after
// the build has succeeded, so a failed build leaves no new one.
int main(int argc, char** argv) {
  std::string src, out, bundleOut, stamp;
  // The core count may be reported as 0 when unknown; the clamp turns that into one job.
  int jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  bool ok = argc % 2 == 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--src") src = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
    else if (flag == "--bundle-out") bundleOut = argv[i + 1];
    else if (flag == "--stamp") stamp = argv[i + 1];
    else if (flag == "--jobs") jobs = std::atoi(argv[i + 1]);
    else ok = false;
  }
  // atoi gives 0 for text that is no number, so "--jobs many" ends here too.
  if (!ok || src.empty() || out.empty() || jobs < 1) {
    std::fprintf(stderr, "usage: vantu_art --src DIR --out DIR [--bundle-out DIR] [--jobs N] [--stamp FILE]\n");
    return 1;
  }
  tools::art::ArtBook book;
  std::string error;
  if (!tools::art::LoadArtBook(src, book, error) || !tools::art::BuildArt(book, out, bundleOut, jobs, error)) {
    std::fprintf(stderr, "vantu_art: %s\n", error.c_str());
    return 2;
  }
  if (!stamp.empty()) {
    error = tools::WriteFile(stamp, std::to_string(book.sprites.size()) + " sprites\n");
    if (!error.empty()) {
      std::fprintf(stderr, "vantu_art: %s\n", error.c_str());
      return 2;
    }
  }
  std::printf("vantu_art: %zu sprites, %zu sheets, %zu contact sheets, %zu tables, %zu controllers\n",
              book.sprites.size(), book.sheets.size(), book.contacts.size(), book.tables.size(),
              book.controllers.size());
  return 0;
}
