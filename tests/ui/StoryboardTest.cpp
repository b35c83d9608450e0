// The scene registry: scenes, cells and segues by identifier; unknown ones never crash.
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvo;

namespace {

// HeaderScene adds nothing to ViewController; its registration under "HeaderScene" and the
// EmbedHeader segue make it the scene these tests instantiate, check by dynamic_cast and embed.
class HeaderScene : public ViewController {};

// HostScene keeps the identifier and destination of the last segue passed to prepareForSegue, so
// the embed test can compare them with what performSegueWithIdentifier returns.
class HostScene : public ViewController {
public:
    QString preparedSegue;
    ViewController* preparedDestination = nullptr;
    void prepareForSegue(StoryboardSegue& segue, QObject*) override {
        preparedSegue = segue.identifier;
        preparedDestination = segue.destinationViewController;
    }
};

// OtherScene is never registered under its own name; it serves as the wrong type for
// instantiate<OtherScene> and as the product of the replacement factories.
class OtherScene : public ViewController {};

// These registrations run at static initialization, before main, and all go into the board named
// "TestStoryboard".
TARVO_REGISTER_SCENE("TestStoryboard", "HeaderScene", HeaderScene);
TARVO_REGISTER_SCENE("TestStoryboard", "HostScene", HostScene);
TARVO_REGISTER_CELL("TestStoryboard", "PlainCell", QLabel);
TARVO_REGISTER_SEGUE("TestStoryboard", "EmbedHeader", "HeaderScene", SegueKind::Embed);
// EmbedMissing names a destination that is never registered, so performing it has to fail without
// adding a child.
TARVO_REGISTER_SEGUE("TestStoryboard", "EmbedMissing", "NoSuchScene", SegueKind::Embed);

} // namespace

TEST(Storyboard, MakesANewScreenPerCallRememberingItsStoryboard) {
    Storyboard* board = Storyboard::named("TestStoryboard");
    // The same name yields the same board pointer, so every test here shares one registry.
    EXPECT_EQ(board, Storyboard::named("TestStoryboard"));
    std::unique_ptr<ViewController> a(board->instantiateViewControllerWithIdentifier("HeaderScene"));
    std::unique_ptr<ViewController> b(board->instantiateViewControllerWithIdentifier("HeaderScene"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->storyboard(), board);
    // A freshly made controller has no parent widget and takes its identifier as its object name.
    EXPECT_EQ(a->parentWidget(), nullptr);
    EXPECT_EQ(a->objectName(), "HeaderScene");
    std::unique_ptr<QWidget> cell(board->dequeueReusableCellWithIdentifier("PlainCell"));
    EXPECT_NE(qobject_cast<QLabel*>(cell.get()), nullptr);
}

TEST(Storyboard, UnknownNamesGiveNothingInsteadOfACrash) {
    Storyboard* board = Storyboard::named("TestStoryboard");
    EXPECT_EQ(board->instantiateViewControllerWithIdentifier("NoSuchScene"), nullptr);
    EXPECT_EQ(board->instantiateViewControllerWithIdentifier(QString()), nullptr);
    EXPECT_EQ(board->dequeueReusableCellWithIdentifier("NoSuchCell"), nullptr);
    EXPECT_EQ(board->instantiate<OtherScene>("HeaderScene"), nullptr); // wrong type: deleted, not leaked
    // The result of named is dereferenced for an unregistered name, so the test relies on getting
    // a board back that has no initial scene.
    EXPECT_EQ(Storyboard::named("NoSuchStoryboard")->instantiateInitialViewController(), nullptr);
    HostScene host;
    // The host is given the board before performing segues, since segues are asked for by
    // identifier from a storyboard.
    host.setStoryboard(board);
    EXPECT_EQ(host.performSegueWithIdentifier("NoSuchSegue"), nullptr);
    EXPECT_EQ(host.performSegueWithIdentifier("EmbedMissing"), nullptr);
    // Neither failed segue may leave a child controller behind.
    EXPECT_TRUE(host.childViewControllers().isEmpty());
}

TEST(Storyboard, AStandInSceneCanBeRegisteredAndTheOriginalPutBack) {
    Storyboard* board = Storyboard::named("TestStoryboard");
    // The original factory is kept so the shared board can be put back as it was for the other
    // tests.
    const Storyboard::SceneFactory original = board->sceneFactory("HeaderScene");
    ASSERT_TRUE(original);
    EXPECT_FALSE(board->sceneFactory("NoSuchScene"));
    // a second registration of a name is refused, and the first one stays
    EXPECT_FALSE(board->registerScene("HeaderScene", [] { return new OtherScene; }));
    EXPECT_TRUE(board->refusedSceneIdentifiers().contains(QStringLiteral("HeaderScene")));
    std::unique_ptr<ViewController> first(board->instantiateViewControllerWithIdentifier("HeaderScene"));
    EXPECT_NE(dynamic_cast<HeaderScene*>(first.get()), nullptr);
    // a stand-in goes in after the original is taken out
    board->unregisterScene("HeaderScene");
    EXPECT_TRUE(board->registerScene("HeaderScene", [] { return new OtherScene; }));
    std::unique_ptr<ViewController> standIn(board->instantiateViewControllerWithIdentifier("HeaderScene"));
    EXPECT_NE(dynamic_cast<OtherScene*>(standIn.get()), nullptr);
    // registerScene refuses a name that is taken, so the replacement must be removed before the
    // original goes back in.
    board->unregisterScene("HeaderScene");
    board->registerScene("HeaderScene", original);
    std::unique_ptr<ViewController> back(board->instantiateViewControllerWithIdentifier("HeaderScene"));
    EXPECT_NE(dynamic_cast<HeaderScene*>(back.get()), nullptr);

    board->registerScene("Temporary", [] { return new OtherScene; });
    board->unregisterScene("Temporary");
    // Unregistering removes the name entirely, while restoring left HeaderScene present.
    EXPECT_FALSE(board->hasScene("Temporary"));
    EXPECT_TRUE(board->hasScene("HeaderScene"));
}

TEST(Storyboard, EmbedSegueIsPreparedThenEmbedsTheDestination) {
    auto* host = Storyboard::named("TestStoryboard")->instantiate<HostScene>("HostScene");
    ASSERT_NE(host, nullptr);
    // The container is a child of the host with a fixed size; passed as the segue's third
    // argument, it becomes the embedded header's parent widget.
    auto* container = new QWidget(host);
    container->setGeometry(0, 0, 200, 80);
    // The host is shown in a window so that embedding can load the header's view and carry it to
    // Appeared.
    auto window = UiHarness::showInWindow(host);
    ViewController* header = host->performSegueWithIdentifier("EmbedHeader", nullptr, container);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(host->preparedSegue, "EmbedHeader");
    EXPECT_EQ(host->preparedDestination, header);
    EXPECT_EQ(header->parentViewController(), host);
    EXPECT_EQ(header->parentWidget(), container);
    EXPECT_TRUE(header->isViewLoaded());
    EXPECT_EQ(header->appearance(), ViewController::Appearance::Appeared);
}
