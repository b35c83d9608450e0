#pragma once
// The user's folders the program writes into besides its own stores: pictures (screenshots, and the
// "Panoramas" folder the panorama screen reads and fills with sample photos on a first run), videos,
// and the working folder of recordings. Each follows its variable when set (see `tarvo --help`), so
// that a run with every variable set writes nothing anywhere else:
//   pictures    $TARVO_PICTURES_DIR, else the XDG Pictures folder (~/Pictures)
//   videos      $TARVO_VIDEOS_DIR, else the XDG Videos folder (~/Videos)
//   recordings  $TARVO_RECORDINGS_DIR, else $TARVO_CACHE_HOME/recordings, else
//               $XDG_CACHE_HOME/tarvo/recordings (~/.cache/tarvo/recordings)
#include <filesystem>

namespace tarvo {

std::filesystem::path picturesDirectory();
std::filesystem::path videosDirectory();
std::filesystem::path recordingsWorkingDirectory();

} // namespace tarvo
