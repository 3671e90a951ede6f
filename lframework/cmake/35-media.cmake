# lf_media: sound (the sound manager, the mixer over OpenAL Soft, the CAF
# reader and IMA4 decoder) and movie playback. Portable code in media/, the
# OpenAL mixer and the movie player of this system in media/linux/.
pkg_check_modules(LF_MEDIA_OPENAL REQUIRED IMPORTED_TARGET openal)
file(GLOB_RECURSE LF_MEDIA_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/media/*.cpp
)
add_library(lf_media STATIC ${LF_MEDIA_SOURCES})
target_include_directories(lf_media PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The resource manager (sound resources) is declared by a later fragment.
target_link_libraries(lf_media PUBLIC lf_core lf_prefs lf_resources PkgConfig::LF_MEDIA_OPENAL)
