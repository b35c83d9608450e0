#pragma once
// Where the map's tiles come from, as chosen in the map settings (standard preference store):
//   "TRMapTileURLTemplatePreferenceString": the tile server's URL template with {z}, {x} and {y};
//       missing means OpenStreetMap's standard layer, an empty text means no tile server.
//   "TRMapTileAttributionPreferenceString": the text shown under a chosen server's tiles (none when
//       missing); OpenStreetMap's standard layer always shows its own.
//   "TRMapMBTilesPathPreferenceString": a user's MBTiles file; when set it is used instead of the
//       tile server, also when it cannot be read (the map then says so over its vector basemap).
// Neither answering, the map shows its vector basemap.
#include "platform/map/TileSource.h"
#include <QString>
#include <memory>

namespace tarvo {

class PreferenceStore;

inline constexpr const char* TRMapTileURLTemplatePreferenceKey = "TRMapTileURLTemplatePreferenceString";
inline constexpr const char* TRMapTileAttributionPreferenceKey = "TRMapTileAttributionPreferenceString";
inline constexpr const char* TRMapMBTilesPathPreferenceKey = "TRMapMBTilesPathPreferenceString";
inline constexpr const char* TRMapDefaultTileURLTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* TRMapDefaultTileAttribution = "\u00A9 OpenStreetMap contributors";

// $TARVO_CACHE_HOME/tiles, else $XDG_CACHE_HOME/tarvo/tiles, else ~/.cache/tarvo/tiles.
QString mapTileCacheDirectory();

// The source the preferences name (an MBTiles file first, then the tile server), or none.
std::unique_ptr<TileSource> makeMapTileSource(const PreferenceStore& preferences);

} // namespace tarvo
