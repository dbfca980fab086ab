# Recording files, the writer thread and file playback (Qt Core only, so
# tested in the sanitizer build too), and the JPEG snapshot writer. The
# caption drawing of snapshots needs Qt GUI and stays out of the core build.
add_library(livewnd_record STATIC
  RecFile.cpp
  RecFileIo.cpp
  CRecFileReader.cpp
  RecRecovery.cpp
  CWriteKVXThread.cpp
  CKVXRecorder.cpp
  CKVXFilePlayer.cpp)
kx_target(livewnd_record)
target_link_libraries(livewnd_record PUBLIC livewnd_core platform Qt6::Core Threads::Threads)

add_library(livewnd_jpeg STATIC JpegFile.cpp Snapshot.cpp)
kx_target(livewnd_jpeg)
target_link_libraries(livewnd_jpeg PUBLIC livewnd_record livewnd_yuy2 Qt6::Core JPEG::JPEG)

if(NOT KX_CORE_ONLY)
  add_library(livewnd_snapshot STATIC SnapshotPicture.cpp)
  kx_target(livewnd_snapshot)
  target_link_libraries(livewnd_snapshot PUBLIC livewnd_jpeg Qt6::Gui)
endif()

# Inside the Livmor library: the tile's link to its recorder and snapshots.
if(TARGET Livmor)
  target_sources(Livmor PRIVATE CTileRecorder.cpp TileSnapshot.cpp CTilePlayback.cpp)
  target_link_libraries(Livmor PRIVATE livewnd_record livewnd_snapshot)
endif()
