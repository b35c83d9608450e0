/*
 * Keeps named storyboards in a function-local static map that is built on first use, so registrars
 * running during static initialisation in any object file always find it ready. Each storyboard
 * stores its scenes, cells and segues as vectors of identifier/value pairs, searched linearly and
 * kept in registration order. Scenes refuse a duplicate identifier, while cells and segues replace
 * the earlier entry. Making a screen looks up a factory, calls it, and tags the result with its
 * storyboard and scene identifier; a segue resolves to a destination scene and takes the same
 * path.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/UiLog.h"

#include <QWidget>
#include <map>
#include <memory>

namespace tarvo {

// A friend of Storyboard, so it may call the private constructor; the unique_ptr owns each board,
// so a pointer returned by named stays valid until static destruction.
struct StoryboardRegistry {
    static std::map<QString, std::unique_ptr<Storyboard>>& boards() {
        // A function-local static is constructed on its first call, even when that call comes from
        // another translation unit's static registrar, so registration order across files never
        // matters.
        static std::map<QString, std::unique_ptr<Storyboard>> b;
        return b;
    }
    static Storyboard* get(const QString& name) {
        auto& b = boards();
        auto it = b.find(name);
        if (it == b.end())
            it = b.emplace(name, std::unique_ptr<Storyboard>(new Storyboard(name))).first;
        return it->second.get();
    }
};

namespace {
// Replaces the value of the first entry with that id, or appends a new one; registering cell "row"
// with A and then with B leaves one entry that makes B.
template <class Vec, class Value> void upsert(Vec& v, const QString& id, Value value) {
    for (auto& entry : v) {
        if (entry.first == id) {
            entry.second = std::move(value);
            return;
        }
    }
    v.emplace_back(id, std::move(value));
}

// Gives a pointer to the value of the first matching entry, or nullptr; the pointer is const
// because v is, and it stays valid only until the vector is next changed.
template <class Vec> auto find(const Vec& v, const QString& id) -> decltype(&v.front().second) {
    for (const auto& entry : v) {
        if (entry.first == id)
            return &entry.second;
    }
    return nullptr;
}
} // namespace

Storyboard* Storyboard::named(const QString& name) { return StoryboardRegistry::get(name); }

bool Storyboard::registerScene(const QString& identifier, SceneFactory factory) {
    // An empty factory is refused silently, with no log and no entry in refusedScenes_.
    if (!factory)
        return false;
    if (find(scenes_, identifier)) {
        // Two registrations of one name would leave the winner to the order of static initialisation.
        qCCritical(lcUi) << "storyboard" << name_ << "already has a scene named" << identifier
                         << "- the second registration is refused";
        refusedScenes_ << identifier;
        return false;
    }
    // Append order is the order sceneIdentifiers reports.
    scenes_.emplace_back(identifier, std::move(factory));
    return true;
}

void Storyboard::registerCell(const QString& identifier, CellFactory factory) {
    if (!factory)
        return;
    upsert(cells_, identifier, std::move(factory));
}

// The destination is not checked here; it is looked up only in instantiateSegueDestination, so a
// segue may name a scene that is registered later.
void Storyboard::registerSegue(const QString& identifier, const QString& destinationScene, SegueKind kind) {
    upsert(segues_, identifier, Segue{destinationScene, kind});
}

bool Storyboard::hasScene(const QString& identifier) const { return find(scenes_, identifier) != nullptr; }

Storyboard::SceneFactory Storyboard::sceneFactory(const QString& identifier) const {
    const SceneFactory* factory = find(scenes_, identifier);
    return factory ? *factory : SceneFactory();
}

void Storyboard::unregisterScene(const QString& identifier) {
    // Removes every matching entry; refusedScenes_ is left as it was.
    std::erase_if(scenes_, [&](const auto& entry) { return entry.first == identifier; });
}

QStringList Storyboard::sceneIdentifiers() const {
    QStringList out;
    for (const auto& e : scenes_)
        out << e.first;
    return out;
}

QStringList Storyboard::cellIdentifiers() const {
    QStringList out;
    for (const auto& e : cells_)
        out << e.first;
    return out;
}

ViewController* Storyboard::instantiateViewControllerWithIdentifier(const QString& identifier) {
    const SceneFactory* factory = find(scenes_, identifier);
    if (!factory) {
        qCCritical(lcUi) << "storyboard" << name_ << "has no scene with identifier" << identifier;
        return nullptr;
    }
    // A factory may return nullptr, and that case is logged apart from an unknown identifier.
    ViewController* vc = (*factory)();
    if (!vc) {
        qCCritical(lcUi) << "storyboard" << name_ << "could not make scene" << identifier;
        return nullptr;
    }
    vc->setStoryboard(this);
    // The property is what sceneIdentifierOf reads back; an objectName the scene set for itself is
    // kept.
    vc->setProperty(kSceneIdentifierProperty, identifier);
    if (vc->objectName().isEmpty())
        vc->setObjectName(identifier);
    return vc;
}

QString Storyboard::sceneIdentifierOf(const ViewController* vc) {
    // A screen made without the storyboard has no such property, so the invalid QVariant gives an
    // empty string.
    return vc ? vc->property(kSceneIdentifierProperty).toString() : QString();
}

ViewController* Storyboard::instantiateInitialViewController() {
    // initial_ is empty until setInitialSceneIdentifier is called.
    if (initial_.isEmpty()) {
        qCCritical(lcUi) << "storyboard" << name_ << "has no initial scene";
        return nullptr;
    }
    return instantiateViewControllerWithIdentifier(initial_);
}

QWidget* Storyboard::dequeueReusableCellWithIdentifier(const QString& identifier) {
    const CellFactory* factory = find(cells_, identifier);
    if (!factory) {
        qCCritical(lcUi) << "storyboard" << name_ << "has no cell with identifier" << identifier;
        return nullptr;
    }
    // A null cell from the factory is returned as it is, without a log.
    QWidget* cell = (*factory)();
    if (cell && cell->objectName().isEmpty())
        cell->setObjectName(identifier);
    return cell;
}

std::optional<SegueKind> Storyboard::segueKind(const QString& identifier) const {
    // Unlike instantiateSegueDestination, an unknown segue gives nullopt without a log.
    if (const Segue* s = find(segues_, identifier))
        return s->kind;
    return std::nullopt;
}

ViewController* Storyboard::instantiateSegueDestination(const QString& identifier) {
    const Segue* s = find(segues_, identifier);
    if (!s) {
        qCCritical(lcUi) << "storyboard" << name_ << "has no segue with identifier" << identifier;
        return nullptr;
    }
    return instantiateViewControllerWithIdentifier(s->destination);
}

// Defined out of line, so the instantiate template in the header does not need the log category.
void logWrongSceneType(const QString& identifier, const char* expected) {
    qCCritical(lcUi) << "scene" << identifier << "is not of the expected type" << expected;
}

SceneRegistrar::SceneRegistrar(const char* storyboard, const char* identifier, Storyboard::SceneFactory factory) {
    // The bool result is dropped; a refused duplicate has already been logged and recorded by
    // registerScene.
    Storyboard::named(QString::fromUtf8(storyboard))->registerScene(QString::fromUtf8(identifier), std::move(factory));
}

CellRegistrar::CellRegistrar(const char* storyboard, const char* identifier, Storyboard::CellFactory factory) {
    Storyboard::named(QString::fromUtf8(storyboard))->registerCell(QString::fromUtf8(identifier), std::move(factory));
}

SegueRegistrar::SegueRegistrar(const char* storyboard, const char* identifier, const char* destinationScene,
                               SegueKind kind) {
    Storyboard::named(QString::fromUtf8(storyboard))
        ->registerSegue(QString::fromUtf8(identifier), QString::fromUtf8(destinationScene), kind);
}

} // namespace tarvo
