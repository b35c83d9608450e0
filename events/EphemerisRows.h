#pragma once
// The parts the ephemeris pages are laid out from: rounded panels of rows, each row a title, a
// value in tabular figures and, for an event that can be reminded of, a bell.
#include <QLabel>
#include <QWidget>

class QVBoxLayout;

namespace tarvo {

class Button;

namespace ephemerisrows {

inline constexpr int kRowHeight = 32;
inline constexpr int kBellSize = 32;

// White text in a named face at `points`, plain text only.
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& face, double points,
                  const QColor& color = Qt::white);
// A small grey caption above a panel ("SEASONS").
QLabel* makeCaption(QWidget* parent, const QString& text);
// The look of a value that changes in place: digits of one width, so rows do not jitter.
QFont valueFont(double points);

} // namespace ephemerisrows

// A rounded panel of rows with a hairline between each two.
class EphemerisPanel : public QWidget {
    Q_OBJECT
public:
    explicit EphemerisPanel(QWidget* parent = nullptr);
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_ = nullptr;
};

// One line of a panel: title at the left, value at the right, then the bell (or its room, so
// values line up in every panel).
class EphemerisRow : public QWidget {
    Q_OBJECT
public:
    EphemerisRow(const QString& title, const QString& valueObjectName, Button* bell, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* valueLabel() const { return value_; }
    // A dot of `color` before the title (the seasons' colours of the sky views).
    void setAccent(const QColor& color);

private:
    QLabel* accent_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* value_ = nullptr;
};

} // namespace tarvo
