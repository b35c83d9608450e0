#pragma once
// The scene registry: storyboards by name, each holding scene factories, reusable cell factories
// and segues, all found by identifier.
//
// Registering a scene (in the screen's own .cpp, at namespace scope):
//   TARVO_REGISTER_SCENE("MainStoryboard", "DateViewController", DateSelectionViewController);
// Making it:
//   auto* vc = Storyboard::named("MainStoryboard")->instantiateViewControllerWithIdentifier("DateViewController");
//   auto* picker = Storyboard::named("MainStoryboard")->instantiate<DateSelectionViewController>("DateViewController");
// An unknown identifier gives nullptr and a logged error.
//
// A static registrar lives in an object file that nothing else may reference, so a library of
// screens must be linked whole (cmake: tarvo_add_screen_library).
#include "platform/ui/ViewController.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tarvo {

enum class SegueKind {
    Embed,   // the destination becomes an embedded child screen of the source
    Present, // presented modally by the source
    Show,    // pushed on the source's navigation stack (presented when there is none)
};

class Storyboard {
public:
    using SceneFactory = std::function<ViewController*()>;
    using CellFactory = std::function<QWidget*()>;

    // The storyboard of that name, made empty on first use; never nullptr.
    static Storyboard* named(const QString& name);

    QString name() const { return name_; }

    // Adds a scene. A name the storyboard already has is refused with a logged error (false) and
    // remembered in refusedSceneIdentifiers(); a stand-in is registered after unregisterScene.
    bool registerScene(const QString& identifier, SceneFactory factory);
    QStringList refusedSceneIdentifiers() const { return refusedScenes_; }
    void setInitialSceneIdentifier(const QString& identifier) { initial_ = identifier; }
    void registerCell(const QString& identifier, CellFactory factory);
    void registerSegue(const QString& identifier, const QString& destinationScene, SegueKind kind);

    bool hasScene(const QString& identifier) const;
    // The factory of a scene (empty when none), and its removal: for tests that stand in a scene of
    // their own and put the real one back afterwards.
    SceneFactory sceneFactory(const QString& identifier) const;
    void unregisterScene(const QString& identifier);
    QStringList sceneIdentifiers() const;
    QStringList cellIdentifiers() const;

    // A new screen of that scene, without a parent (the caller owns it until it is presented,
    // pushed or embedded); nullptr with a logged error for an unknown identifier.
    ViewController* instantiateViewControllerWithIdentifier(const QString& identifier);
    ViewController* instantiateInitialViewController();
    // Like instantiateViewControllerWithIdentifier, checked to be a T (nullptr, logged, otherwise).
    template <class T> T* instantiate(const QString& identifier);

    // A new cell of that identifier, without a parent; nullptr with a logged error when unknown.
    QWidget* dequeueReusableCellWithIdentifier(const QString& identifier);

    // The identifier of the scene `vc` was made from (empty for a screen made directly).
    static QString sceneIdentifierOf(const ViewController* vc);

    std::optional<SegueKind> segueKind(const QString& identifier) const;
    ViewController* instantiateSegueDestination(const QString& identifier);

private:
    static constexpr const char* kSceneIdentifierProperty = "tarvoSceneIdentifier";
    explicit Storyboard(QString name) : name_(std::move(name)) {}
    struct Segue {
        QString destination;
        SegueKind kind;
    };
    QString name_;
    QString initial_;
    std::vector<std::pair<QString, SceneFactory>> scenes_;
    QStringList refusedScenes_;
    std::vector<std::pair<QString, CellFactory>> cells_;
    std::vector<std::pair<QString, Segue>> segues_;
    friend struct StoryboardRegistry;
};

// Registers a scene, a cell or a segue at static initialisation.
struct SceneRegistrar {
    SceneRegistrar(const char* storyboard, const char* identifier, Storyboard::SceneFactory factory);
};
struct CellRegistrar {
    CellRegistrar(const char* storyboard, const char* identifier, Storyboard::CellFactory factory);
};
struct SegueRegistrar {
    SegueRegistrar(const char* storyboard, const char* identifier, const char* destinationScene, SegueKind kind);
};

void logWrongSceneType(const QString& identifier, const char* expected);

template <class T> T* Storyboard::instantiate(const QString& identifier) {
    ViewController* vc = instantiateViewControllerWithIdentifier(identifier);
    if (!vc)
        return nullptr;
    if (T* typed = dynamic_cast<T*>(vc))
        return typed;
    logWrongSceneType(identifier, typeid(T).name());
    delete vc;
    return nullptr;
}

} // namespace tarvo

#define TARVO_UI_CONCAT_INNER(a, b) a##b
#define TARVO_UI_CONCAT(a, b) TARVO_UI_CONCAT_INNER(a, b)

// TARVO_REGISTER_SCENE(storyboard, identifier, Class): `new Class()` makes the scene.
#define TARVO_REGISTER_SCENE(storyboard, identifier, Class)                                                            \
    static const ::tarvo::SceneRegistrar TARVO_UI_CONCAT(tarvoSceneRegistrar_, __LINE__)(                              \
        storyboard, identifier, []() -> ::tarvo::ViewController* { return new Class(); })

// TARVO_REGISTER_CELL(storyboard, identifier, Class): `new Class()` makes the cell (a QWidget).
#define TARVO_REGISTER_CELL(storyboard, identifier, Class)                                                             \
    static const ::tarvo::CellRegistrar TARVO_UI_CONCAT(tarvoCellRegistrar_, __LINE__)(                                \
        storyboard, identifier, []() -> QWidget* { return new Class(); })

// TARVO_REGISTER_SEGUE(storyboard, identifier, destinationScene, kind)
#define TARVO_REGISTER_SEGUE(storyboard, identifier, destinationScene, kind)                                           \
    static const ::tarvo::SegueRegistrar TARVO_UI_CONCAT(tarvoSegueRegistrar_, __LINE__)(storyboard, identifier,       \
                                                                                         destinationScene, kind)
