#pragma once
// A screen: a widget with the load and appearance steps of a phone screen, modal presentation,
// embedded child screens and a place in a navigation stack.
//
// Writing a screen:
//   class MyScreen : public ViewController {
//       Q_OBJECT
//   public:
//       MyScreen() { /* build the widget tree (the scene's layout) */ }
//   protected:
//       void viewDidLoad() override { /* once, before the screen is first shown */ }
//       void viewWillAppear(bool animated) override { ... }
//   };
//
// Loading is lazy: viewDidLoad runs once, the first time the screen is presented, pushed, embedded,
// made a window's root, shown, or asked with loadViewIfNeeded().
//
// Ownership: a screen presented (or pushed, or embedded) while it has no parent widget is owned by
// the presentation and deleted after its dismissal (or pop); a screen that has a parent widget when
// it is presented goes back to that parent, hidden, when dismissed. So a screen that wants to keep
// a presented screen for later parents it first (`picker->setParent(this)`).
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace tarvo {

class NavigationController;
class Storyboard;
class ViewController;

enum class ModalPresentationStyle {
    FullScreen,         // covers the presenter, which disappears (its disappear steps run)
    OverCurrentContext, // laid over the presenter, which stays visible and gets no appearance steps
};

// What a navigation bar shows while its screen is on top.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString title() const { return title_; }
    void setTitle(const QString& title);
    // Bar buttons: widgets owned by the item's screen; the bar shows them while the screen is on top.
    QWidget* leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(QWidget* item);
    QWidget* rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(QWidget* item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides);
signals:
    void changed();

private:
    QString title_;
    QPointer<QWidget> left_;
    QPointer<QWidget> right_;
    bool hidesBack_ = false;
};

// A transition between two scenes of a storyboard, handed to prepareForSegue.
struct StoryboardSegue {
    QString identifier;
    ViewController* sourceViewController = nullptr;
    ViewController* destinationViewController = nullptr;
};

class ViewController : public QWidget {
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // --- loading -------------------------------------------------------------------------------
    bool isViewLoaded() const { return loaded_; }
    void loadViewIfNeeded();

    // --- appearance ----------------------------------------------------------------------------
    Appearance appearance() const { return appearance_; }
    // Drive the appearance steps (containers and windows call these; they recurse into the visible
    // embedded children). A repeated begin in the same direction does nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // --- modal presentation --------------------------------------------------------------------
    // Lays `vc` over this screen's window (the content area of its PhoneWindow) in its
    // modalPresentationStyle; `completion` runs when it is shown. Refused (logged) when this screen
    // already presents one or `vc` is already presented. The control that had the focus gets it
    // back when `vc` is dismissed.
    virtual void presentViewController(ViewController* vc, bool animated, std::function<void()> completion = {});
    // On a presenting screen: dismisses the screen it presents (and any it presents in turn). On a
    // presented screen that presents nothing: asks its presenter to dismiss it (through the
    // presenter's own dismissViewControllerAnimated, so overrides there see it). `completion` runs
    // when the screen is gone.
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController* presentingViewController() const { return presenting_; }
    // Gives the focus back to `opener` (the control that opened a popup) when it can still take it.
    static void restoreFocus(QWidget* opener);
    ViewController* presentedViewController() const { return presented_; }
    // Read when the screen is presented; a later change affects only later presentations.
    ModalPresentationStyle modalPresentationStyle() const { return style_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { style_ = style; }
    bool isBeingDismissed() const { return dismissing_; }

    // --- containment ---------------------------------------------------------------------------
    // Makes `child` an embedded screen: it is loaded, becomes a shown child widget of this screen
    // when it has no parent widget (else it stays where the caller put it), and follows this
    // screen's appearance while it is not hidden.
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    QList<ViewController*> childViewControllers() const;
    ViewController* parentViewController() const { return parentVc_; }
    // The nearest navigation stack this screen (or a parent screen) is in.
    NavigationController* navigationController() const;

    // --- scenes --------------------------------------------------------------------------------
    // The storyboard this screen was made from ("MainStoryboard" when made directly).
    Storyboard* storyboard() const;
    void setStoryboard(Storyboard* storyboard) { storyboard_ = storyboard; }
    // Makes the destination of a registered segue, calls prepareForSegue, then embeds it (in
    // `container` when given, filling it), presents it, or pushes it, by the segue's kind. Returns
    // the destination, or nullptr (logged) for an unknown segue.
    ViewController* performSegueWithIdentifier(const QString& identifier, QObject* sender = nullptr,
                                               QWidget* container = nullptr);
    virtual void prepareForSegue(StoryboardSegue& segue, QObject* sender);

    // --- bars, insets, opacity -----------------------------------------------------------------
    QString title() const;
    void setTitle(const QString& title);
    NavigationItem* navigationItem() const { return navigationItem_; }
    // Insets of the area that no bar or rounded corner covers (the window's, in this screen's frame).
    QMargins safeAreaInsets() const;
    double viewAlpha() const;
    void setViewAlpha(double alpha);

signals:
    void didLoad();
    void didAppear();
    void didDisappear();

protected:
    // Builds the widget tree when the constructor did not; runs once, before viewDidLoad.
    virtual void loadView() {}
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* presentationHost() const;
    void finishDismissalOf(ViewController* presented, bool animated, std::function<void()> completion);
    void releaseAfterDismissal();

    bool loaded_ = false;
    bool loading_ = false;
    bool dismissing_ = false;
    bool animatedTransition_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    ModalPresentationStyle style_ = ModalPresentationStyle::FullScreen;
    ModalPresentationStyle presentedStyle_ = ModalPresentationStyle::FullScreen; // as at presentation
    QPointer<ViewController> presenting_;
    QPointer<ViewController> presented_;
    QPointer<ViewController> parentVc_;
    QList<QPointer<ViewController>> children_;
    QPointer<QWidget> parentBeforePresentation_;
    QPointer<QWidget> opener_; // had the focus when this screen was presented; gets it back after
    bool ownedByPresentation_ = false;
    QObject* hostFollower_ = nullptr;
    Storyboard* storyboard_ = nullptr;
    NavigationItem* navigationItem_ = nullptr;

    friend class NavigationController;
};

} // namespace tarvo
