// Every image name that the program's sources hand to the catalogue must
// resolve. The scan reads the sources under TARVO_SOURCE_DIR and collects:
//   - literals passed straight to AssetCatalog::image / pixmap / icon / contains;
//   - the values of kImage... constants;
//   - any literal shaped like an image name (moon phases, *_blue, *_glyph, ...).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/assets/AssetCatalog.h"
#include "astronomy/LunarPhaseNames.h"
#include "platform/assets/AssetNames.h"

namespace tarvo {
namespace {

struct Use {
    QString file;
    int line;
};

const QRegularExpression& catalogueCall() {
    static const QRegularExpression re(QStringLiteral(
        R"re(AssetCatalog::(?:image|pixmap|icon|contains|intrinsicSize)\(\s*(?:QStringLiteral\(|QString\(|QLatin1String\(|QLatin1StringView\(|u)?"([^"\\\n]*)")re"));
    return re;
}

const QRegularExpression& imageConstant() {
    static const QRegularExpression re(QStringLiteral(R"re(\bkImage\w*(?:\[\])?\s*=\s*(?:u8)?"([^"\\\n]*)")re"));
    return re;
}

const QRegularExpression& anyLiteral() {
    static const QRegularExpression re(QStringLiteral(R"re("([^"\\\n]*)")re"));
    return re;
}

// Literals of these shapes are taken for image names wherever they stand.
const QRegularExpression& imageShaped() {
    static const QRegularExpression re(
        QStringLiteral(R"re(^(?:moon_(?:new|full|first_quarter|last_quarter|waxing_\w+|waning_\w+))$)re"
                       R"re(|^[a-z][a-z0-9_]*_(?:blue|white|gray|glyph|image|icon|arrow|arrow_bg)$)re"
                       R"re(|^disclosure_chevron_\w+$|^reveal-icon$|^record\.circle(?:\.fill)?$)re"));
    return re;
}

std::map<QString, std::vector<Use>> scanSources(const QString& root, int* filesScanned) {
    std::map<QString, std::vector<Use>> uses;
    *filesScanned = 0;
    const QStringList folders = {"astronomy", "services", "shell", "camera", "mapviews", "events", "platform"};
    for (const QString& folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {"*.h", "*.hpp", "*.cpp"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            ++*filesScanned;
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                const Use use{QDir(root).relativeFilePath(path), i + 1};
                for (const QRegularExpression* re : {&catalogueCall(), &imageConstant()}) {
                    auto m = re->globalMatch(line);
                    while (m.hasNext())
                        uses[m.next().captured(1)].push_back(use);
                }
                auto m = anyLiteral().globalMatch(line);
                while (m.hasNext()) {
                    const QString literal = m.next().captured(1);
                    if (imageShaped().match(literal).hasMatch())
                        uses[literal].push_back(use);
                }
            }
        }
    }
    return uses;
}

TEST(AssetNameScan, EveryImageNameInTheSourcesResolves) {
    const QString root = qEnvironmentVariable("TARVO_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "TARVO_SOURCE_DIR is not set";
    int files = 0;
    const auto uses = scanSources(root, &files);
    ASSERT_GT(files, 0);

    // The scan sees the catalogue's own names, so it is not looking in the wrong place.
    for (const char* n : kNamedImages)
        EXPECT_TRUE(uses.count(QString::fromLatin1(n))) << n << " not found by the scan";

    // A literal stem that code completes with a number ("moon_waxing_crescent_" + n)
    // must lead to numbered pictures.
    const QStringList all = AssetCatalog::allNames();
    auto resolves = [&](const QString& name) {
        if (AssetCatalog::contains(name))
            return true;
        if (!name.endsWith(QLatin1Char('_')))
            return false;
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        return std::any_of(all.begin(), all.end(), [&](const QString& n) {
            return n.startsWith(name) && digits.match(n.mid(name.size())).hasMatch();
        });
    };
    for (const auto& [name, where] : uses) {
        if (resolves(name))
            continue;
        QStringList places;
        for (const Use& u : where)
            places << QStringLiteral("%1:%2").arg(u.file).arg(u.line);
        ADD_FAILURE() << "image \"" << name.toStdString() << "\" does not resolve; used at "
                      << places.join(QStringLiteral(", ")).toStdString();
    }
}

// The scan's patterns catch the slips they are meant to catch.
TEST(AssetNameScan, PatternsCatchMisspeltNames) {
    struct Case {
        const char* line;
        const char* caught; // nullptr when the line holds no image name
    };
    const Case cases[] = {
        {R"(auto img = AssetCatalog::image("sun_imgae");)", "sun_imgae"},
        {R"(AssetCatalog::pixmap(QStringLiteral("reveal_icon"), size);)", "reveal_icon"},
        {R"(inline constexpr char kImageFoo[] = "foo";)", "foo"},
        {R"(return "moon_waxing_cresent_3";)", "moon_waxing_cresent_3"},
        {R"(button->setIcon("alert_of_blue");)", "alert_of_blue"},
        {R"(logEvent("Switched_to_moon_view");)", nullptr},
        {R"(key = "time_format_preference";)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromLatin1(c.line);
        QStringList found;
        for (const QRegularExpression* re : {&catalogueCall(), &imageConstant()}) {
            auto m = re->globalMatch(line);
            while (m.hasNext())
                found << m.next().captured(1);
        }
        auto m = anyLiteral().globalMatch(line);
        while (m.hasNext()) {
            const QString literal = m.next().captured(1);
            if (imageShaped().match(literal).hasMatch())
                found << literal;
        }
        if (c.caught) {
            EXPECT_TRUE(found.contains(QString::fromLatin1(c.caught)));
            EXPECT_FALSE(AssetCatalog::contains(QString::fromLatin1(c.caught)));
        } else {
            EXPECT_TRUE(found.isEmpty()) << found.join(',').toStdString();
        }
    }
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

// The engine builds phase picture names from a stem and a number; every name it
// can give, over the whole range of fractions on both sides, is in the catalogue.
TEST(AssetNameScan, EveryPhasePictureTheEngineNamesResolves) {
    QSet<QString> seen;
    for (double ageDays : {3.0, 20.0}) {
        for (int i = 0; i <= 2000; ++i) {
            const double k = i / 2000.0;
            const QString name = QString::fromStdString(lunar_phase::phaseImage(k, ageDays * 86400.0));
            ASSERT_TRUE(AssetCatalog::contains(name)) << name.toStdString() << " at k " << k;
            seen.insert(name);
        }
    }
    EXPECT_EQ(seen.size(), 24);
}

} // namespace
} // namespace tarvo
