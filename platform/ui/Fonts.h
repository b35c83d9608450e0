#pragma once
// The named type faces of the interface, mapped to free families that are installed with the
// program (fonts-lato, fonts-roboto-unhinted), so that every machine renders text alike.
//
//   "AvenirNext-Regular"            Lato Regular
//   "AvenirNext-Medium"             Lato Medium
//   "AvenirNext-DemiBold"           Lato Semibold
//   "AvenirNext-Bold"               Lato Bold
//   "AvenirNextCondensed-Medium"    Roboto Condensed Regular
//   "AvenirNextCondensed-DemiBold"  Roboto Condensed Medium
//   "AvenirNextCondensed-Bold"      Roboto Condensed Bold
//
// Sizes are in points, which are the interface's logical pixels (Qt device-independent pixels).
#include <QFont>
#include <QString>
#include <optional>

namespace tarvo {

class Fonts {
public:
    struct Face {
        QString family;    // "Lato", "Roboto Condensed"
        int weight = 400;  // QFont::Weight
        QString styleName; // the style the face's file declares ("Semibold")
    };

    // The face a name maps to; nullopt for a name outside the table.
    static std::optional<Face> faceFor(const QString& name);

    // The named face at `points`. An unknown name gives Lato Regular and logs a warning once.
    static QFont font(const QString& name, double points);

    // The plain text face of the interface (Lato Regular).
    static QFont system(double points);

    // True when the family of `name` is installed (and so really used, not substituted).
    static bool isInstalled(const QString& name);
};

} // namespace tarvo
