#pragma once
// Where the map's tiles come from, as chosen in the map settings (standard preference store):
//   "TRMapTileURLTemplatePreferenceString": the tile server's URL template with {z}, {x} and {y};
//       missing means OpenStreetMap's standard layer, an empty text means no tile server.
//   "TRMapMBTilesPathPreferenceString": a user's MBTiles file; when set and readable it is used
//       instead of the tile server.
// Neither answering, the map shows its vector basemap.
#include "platform/map/TileSource.h"
#include <QString>
#include <memory>

namespace tarvo {

class PreferenceStore;

inline constexpr const char* TRMapTileURLTemplatePreferenceKey = "TRMapTileURLTemplatePreferenceString";
inline constexpr const char* TRMapMBTilesPathPreferenceKey = "TRMapMBTilesPathPreferenceString";
inline constexpr const char* TRMapDefaultTileURLTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// $TARVO_CACHE_HOME/tiles, else $XDG_CACHE_HOME/tarvo/tiles, else ~/.cache/tarvo/tiles.
QString mapTileCacheDirectory();

// The source the preferences name (an MBTiles file first, then the tile server), or none.
std::unique_ptr<TileSource> makeMapTileSource(const PreferenceStore& preferences);

} // namespace tarvo
