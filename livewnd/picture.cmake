# The picture side of the tile: YUY2 pixel work and the decoder adapter (no
# display, so tested in the sanitizer build too), and the presenter with its
# caption overlay (Qt GUI: text rendering).
add_library(livewnd_yuy2 STATIC Yuy2Picture.cpp)
kx_target(livewnd_yuy2)

add_library(livewnd_vdec STATIC CVideoDecoder.cpp)
kx_target(livewnd_vdec)
target_link_libraries(livewnd_vdec PUBLIC decoder Threads::Threads)

if(NOT KX_CORE_ONLY)
  add_library(livewnd_present STATIC CCaptionOverlay.cpp CDDrawRenderer.cpp)
  kx_target(livewnd_present)
  target_link_libraries(livewnd_present PUBLIC livewnd_yuy2 platform Qt6::Gui)
endif()
