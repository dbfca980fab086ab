# The frame pipeline of a tile without its window: pacing, decoding, notices
# and the frame pump. Qt Core only, so the sanitizer build tests it too.
add_library(livewnd_pipeline STATIC
  PesTimeStamp.cpp
  AudioBlock.cpp
  CJpegDecoder.cpp
  CFramePacer.cpp
  CLivePump.cpp
  CStallWatch.cpp
  CFramePipeline.cpp)
kx_target(livewnd_pipeline)
target_link_libraries(livewnd_pipeline PUBLIC livewnd_core livewnd_vdec platform Qt6::Core
                      JPEG::JPEG Threads::Threads)
