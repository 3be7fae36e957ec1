# Copies the stage, music and skin bundles of the content server's tree into a bundle cache folder,
# flat, under the names the game caches them by:
#   VantuS/Vantu2/V1.0.8/<name>              (stage "<scene>_<player2>", music "<scene>_<song>_music")
#   VantuS/Vantu1/V1.1.7/Skin/<kind>/<name>  (skins, by lower-cased skin name)
# each becomes <cache>/<name>. Every file there is taken, so new bundles join without an edit here;
# a file still being written (".temp") is left out.
#   cmake -DTREE=<content tree> -DCACHE=<cache folder> -P cmake/BundleCache.cmake
if(NOT TREE OR NOT CACHE)
  message(FATAL_ERROR "usage: cmake -DTREE=<content tree> -DCACHE=<cache folder> -P BundleCache.cmake")
endif()
file(MAKE_DIRECTORY "${CACHE}")
file(GLOB songs LIST_DIRECTORIES false "${TREE}/VantuS/Vantu2/V1.0.8/*")
file(GLOB skins LIST_DIRECTORIES false "${TREE}/VantuS/Vantu1/V1.1.7/Skin/*/*")
set(count 0)
foreach(file IN LISTS songs skins)
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "\\.temp$")
    continue()
  endif()
  file(COPY_FILE "${file}" "${CACHE}/${name}" ONLY_IF_DIFFERENT)
  math(EXPR count "${count} + 1")
endforeach()
message(STATUS "Bundle cache ${CACHE}: ${count} bundles")
