/*
 * Turns the interface's face names into QFonts from a fixed table of families. faceFor() looks a
 * name up. font() builds the matching QFont, or falls back to Lato Regular through system() and
 * warns once per unknown name. isInstalled() checks the font database for both the family and its
 * style.
 */
#include "platform/ui/Fonts.h"

#include "platform/ui/UiLog.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <cmath>

namespace tarvo {

Q_LOGGING_CATEGORY(lcUi, "tarvo.ui")

namespace {

const QHash<QString, Fonts::Face>& faceTable() {
    static const QHash<QString, Fonts::Face> table = {
        {"AvenirNext-Regular", {"Lato", QFont::Normal, "Regular"}},
        {"AvenirNext-Medium", {"Lato", QFont::Medium, "Medium"}},
        {"AvenirNext-DemiBold", {"Lato", QFont::DemiBold, "Semibold"}},
        {"AvenirNext-Bold", {"Lato", QFont::Bold, "Bold"}},
        {"AvenirNextCondensed-Medium", {"Roboto Condensed", QFont::Normal, "Regular"}},
        {"AvenirNextCondensed-DemiBold", {"Roboto Condensed", QFont::Medium, "Medium"}},
        {"AvenirNextCondensed-Bold", {"Roboto Condensed", QFont::Bold, "Bold"}},
    };
    return table;
}

QFont makeFont(const Fonts::Face& face, double points) {
    QFont f(face.family);
    // Replaces the family list with this single family.
    f.setFamilies({face.family});
    f.setWeight(static_cast<QFont::Weight>(face.weight));
    f.setStyleName(face.styleName);
    // Points are used as pixel sizes, rounded half away from zero and kept at least 1: 12.5 gives
    // 13, 0.4 gives 1, and NaN or infinity gives 17.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::isfinite(points) ? points : 17.0))));
    // No hinting and antialiasing keep the glyph shapes the same on every machine.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace

std::optional<Fonts::Face> Fonts::faceFor(const QString& name) {
    auto it = faceTable().constFind(name);
    if (it == faceTable().constEnd())
        return std::nullopt;
    return *it;
}

QFont Fonts::font(const QString& name, double points) {
    if (auto face = faceFor(name))
        return makeFont(*face, points);
    // Remembers the names already reported, so repeated lookups of the same unknown name log only
    // once.
    static QSet<QString> warned;
    if (!warned.contains(name)) {
        warned.insert(name);
        qCWarning(lcUi) << "unknown font face" << name << "- using Lato Regular";
    }
    return system(points);
}

QFont Fonts::system(double points) { return makeFont(Face{"Lato", QFont::Normal, "Regular"}, points); }

bool Fonts::isInstalled(const QString& name) {
    auto face = faceFor(name);
    if (!face)
        return false;
    // Both the family and the style named in the table must be listed; a family present without
    // that style counts as not installed.
    return QFontDatabase::families().contains(face->family) &&
           QFontDatabase::styles(face->family).contains(face->styleName);
}

} // namespace tarvo
