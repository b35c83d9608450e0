/*
 * Lays out and paints plain text as a capped number of word-wrapped lines, the last one elided
 * when the rest does not fit. wrappedLines is the one layout routine: layoutLines feeds it the
 * label's text, font and line limit, and displayedLines, isTruncated, heightForWidth and
 * paintLines all go through layoutLines, so measuring and painting agree. shownText caps the text
 * by the same rule wrappedLines uses, and it feeds sizeHint and the paint key. paintEvent builds a
 * key from everything the lines depend on and hands paintLines to the PaintCache for drawing.
 */
#include "shell/LocationLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace tarvo {

namespace {
// No line holds more characters than this, so a label of n lines never lays out more than n times
// this of its text (a hostile place file may hold a name of megabytes).
constexpr qsizetype kMostCharactersPerLine = 400;
} // namespace

// With maxLines_ 0 the cap is the whole text, so cut is false. With 2 lines the cap is 800
// characters, so a 1000-character name gives its first 800 and cut true.
QString LocationLabel::shownText(bool* cut) const {
    const QString& all = text();
    const qsizetype most = maxLines_ > 0 ? maxLines_ * kMostCharactersPerLine : all.size();
    if (cut)
        *cut = all.size() > most;
    return all.size() > most ? all.left(most) : all;
}

LocationLabel::LocationLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The text colour is the label's own, also inside buttons (whose text role differs).
    setForegroundRole(QPalette::WindowText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The Ignored horizontal policy lets a layout make the label narrower than its text, which is
    // what makes eliding happen at all.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

LocationLabel::LocationLabel(const QString& text, QWidget* parent) : LocationLabel(parent) { setText(text); }

// A negative count is clamped to 0 (no limit). Height-for-width is on for every count but 1,
// matching hasHeightForWidth. updateGeometry makes the layouts ask for the hints again.
void LocationLabel::setMaximumLines(int lines) {
    maxLines_ = std::max(0, lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QStringList LocationLabel::layoutLines(int width, bool* truncated) const {
    return wrappedLines(text(), font(), width, maxLines_, truncated);
}

// Each '\n' starts a paragraph that is laid out on its own, and every line it yields counts toward
// maxLines. When the limit's last line is reached, that paragraph's remainder and all later
// paragraphs are joined with spaces and elided into it. For example, maxLines 2 and "a\nb\nc" give
// "a" and then "b c". With maxLines 0 no line is ever the last one, so truncated stays false.
QStringList LocationLabel::wrappedLines(const QString& text, const QFont& font, int width, int maxLines,
                                        bool* truncated) {
    if (truncated)
        *truncated = false;
    QStringList lines;
    // A width of zero or less yields no lines.
    if (width <= 0)
        return lines;
    const QFontMetricsF metrics(font);
    QTextOption option;
    // A single line is not wrapped, so the whole text reaches the eliding branch on the first
    // line. Otherwise words break mid-word only when one word alone is wider than the line.
    option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qsizetype most = maxLines > 0 ? maxLines * kMostCharactersPerLine : text.size();
    const bool cut = text.size() > most;
    const QStringList paragraphs = (cut ? text.left(most) : text).split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            const bool last = maxLines > 0 && lines.size() == maxLines - 1;
            const int start = line.textStart();
            if (last) {
                // Everything from here on goes on this line, elided when it is more than fits.
                QString rest = paragraph.mid(start);
                for (int q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs[q];
                if (truncated)
                    *truncated = cut || metrics.horizontalAdvance(rest) > width;
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
                layout.endLayout();
                return lines;
            }
            // Trimming drops the space left at the wrap point.
            lines << paragraph.mid(start, line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

QStringList LocationLabel::displayedLines(int width) const {
    return layoutLines(width < 0 ? contentsRect().width() : width, nullptr);
}

bool LocationLabel::isTruncated() const {
    bool truncated = false;
    layoutLines(contentsRect().width(), &truncated);
    return truncated;
}

// The margins are taken off the width before the layout and added back to the height. At least one
// line is counted, so empty text still gets a line's height. For example, 3 lines at a spacing of
// 18.4 give ceil(55.2) = 56 plus the top and bottom margins.
int LocationLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    const int lines = std::max<qsizetype>(
        1, layoutLines(width - contentsMargins().left() - contentsMargins().right(), nullptr).size());
    return static_cast<int>(std::ceil(lines * metrics.lineSpacing())) + contentsMargins().top() +
           contentsMargins().bottom();
}

QSize LocationLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int width =
        static_cast<int>(std::ceil(metrics.horizontalAdvance(shownText().section(QLatin1Char('\n'), 0, 0))));
    const int w = std::max(width, 10) + contentsMargins().left() + contentsMargins().right();
    return {w, maxLines_ == 1 ? singleLineHeight() : heightForWidth(w)};
}

int LocationLabel::singleLineHeight() const {
    return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing())) + contentsMargins().top() +
           contentsMargins().bottom();
}

// A minimum width of 0 lets the layout squeeze the label down to nothing, leaving the rest to
// eliding.
QSize LocationLabel::minimumSizeHint() const { return {0, singleLineHeight()}; }

void LocationLabel::paintEvent(QPaintEvent*) {
    // the header lies over the moving camera picture and is painted again at every frame of it
    QPainter painter(this);
    // The key joins, with NUL separators, every input paintLines reads: the capped text (so the
    // key stays bounded), font, palette, alignment, enabled state, line limit and content width. A
    // change to any one of them gives a different key.
    const QString key = shownText() + QChar(0) + font().key() + QChar(0) + QString::number(palette().cacheKey()) +
                        QChar(0) + QString::number(static_cast<int>(alignment())) + QChar(0) +
                        QString::number(isEnabled()) + QChar(0) + QString::number(maxLines_) + QChar(0) +
                        QString::number(contentsRect().width());
    look_.draw(painter, size(), key, [this](QPainter& p) { paintLines(p); });
}

void LocationLabel::paintLines(QPainter& painter) {
    const QRect area = contentsRect();
    const QFontMetricsF metrics(font());
    const QStringList lines = layoutLines(area.width(), nullptr);
    const double lineHeight = metrics.lineSpacing();
    const double total = lines.size() * lineHeight;
    const Qt::Alignment align = alignment();
    // When the lines are taller than the area, they start at the top whatever the alignment. For
    // example, 3 lines of 20 in a 40-high centred area would start 10 above the top, so the start
    // is reset to the top.
    double y = area.top();
    if (align & Qt::AlignVCenter)
        y = area.top() + (area.height() - total) / 2.0;
    else if (align & Qt::AlignBottom)
        y = area.bottom() + 1 - total;
    if (total > area.height())
        y = area.top(); // never lose the first line

    painter.setFont(font());
    // The colour comes from the foreground role set in the constructor, in the disabled colour
    // group while the label is disabled.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        const QRectF box(area.left(), y, area.width(), lineHeight);
        painter.drawText(box, static_cast<int>(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void LocationLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The size hints depend on the font's metrics, so layouts must ask again after a font change.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace tarvo
