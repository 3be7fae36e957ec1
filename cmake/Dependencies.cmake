# Every outside library the project uses, found once; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL 7.85 REQUIRED)  # CURLOPT_PROTOCOLS_STR
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)  # its CMake package wants the command-line tools
find_package(pugixml REQUIRED)
find_package(GIF 5 REQUIRED)  # the promotion icons' animations (decode in the game, encode in the content pipeline)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)  # the songs' sampled instruments
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)     # the songs' loudness
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)  # video clips
# cpp-httplib: the HTTP servers of the tests and benchmarks (its .pc carries the build's defines).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
if(VANTU_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VANTU_BENCH)
  find_package(benchmark REQUIRED)
endif()
