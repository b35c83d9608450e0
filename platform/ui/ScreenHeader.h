#pragma once
// The one header geometry of the full-window screens: the module screens of the side menu, the
// pages pushed or presented from them, the settings page. Every header is kHeight high; its
// leading button (the menu or a back arrow) fills the leading slot at the left edge; a trailing
// control fills the trailing slot at the right edge; the title is centred on the whole strip, clear
// of both slots, in titleFont(). The parts carry the role property, so a check (or a tool) can find
// them on any screen.
#include "platform/ui/PaintCache.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QPainter;

namespace tarvo {

namespace ScreenHeader {

inline constexpr int kHeight = 64;
inline constexpr int kSideButtonWidth = 48;
// The side of the glyph of the menu and back buttons, centred in the leading slot.
inline constexpr int kIconSide = 24;
// The gap between the title and the side slots.
inline constexpr int kTitleInset = 4;
// The widest a text control in the trailing slot ("Done") may be.
inline constexpr int kTrailingTextWidth = 64;

// The property naming a header part's role ("bar", "leading", "title", "trailing").
inline constexpr char kRoleProperty[] = "tarvoScreenHeaderRole";
enum class Role { Bar, Leading, Title, Trailing };
void setRole(QWidget* part, Role role);
// The role `part` was given, if any.
bool hasRole(const QWidget* part, Role role);

// The slots in a header `width` wide (header coordinates).
QRect leadingRect();
QRect trailingRect(int width, int controlWidth = kSideButtonWidth);
QRect titleRect(int width);
// The title's face and the face of a text control in a side slot.
QFont titleFont();
QFont sideTextFont();
// The header's ground: the screens' navy, nearly opaque, with a hairline at the bottom; painted
// from `kept` (headers lie over moving pictures and are painted again with each of their frames).
void paintBackground(QPainter& painter, const QRect& rect, PaintCache& kept);

} // namespace ScreenHeader

// A header strip with the shared geometry: a leading control, a title (a label, or a widget of the
// screen's own such as a day with its steppers, centred as the label would be) and a trailing
// control. The bar lays its parts out on every resize; the controls stay the caller's.
class ScreenHeaderBar : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeaderBar(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    void setTitle(const QString& title);
    // Places `control` in the leading slot (nullptr: none); the previous one is hidden.
    void setLeadingControl(QWidget* control);
    QWidget* leadingControl() const { return leading_; }
    // Places `control` in the trailing slot, `width` wide (nullptr: none).
    void setTrailingControl(QWidget* control, int width = ScreenHeader::kSideButtonWidth);
    QWidget* trailingControl() const { return trailing_; }
    // Shows `widget` centred on the strip in place of the title label, at its size hint (at most
    // the title's room); the label stays the title.
    void setTitleWidget(QWidget* widget);

    QSize sizeHint() const override { return {390, ScreenHeader::kHeight}; }
    // Lays the parts out again (after a part changed its size hint).
    void layoutParts();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QPointer<QWidget> titleWidget_;
    QPointer<QWidget> leading_;
    QPointer<QWidget> trailing_;
    int trailingWidth_ = ScreenHeader::kSideButtonWidth;
    PaintCache background_;
};

} // namespace tarvo
