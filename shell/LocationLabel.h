#pragma once
// A label for user-supplied text (nicknames, place names, addresses, notes): always plain text,
// never markup, wrapped at word boundaries up to a number of lines, the last line ending in an
// ellipsis when the text does not fit.
#include "platform/ui/PaintCache.h"
#include <QLabel>
#include <QStringList>

namespace tarvo {

class LocationLabel : public QLabel {
    Q_OBJECT
public:
    explicit LocationLabel(QWidget* parent = nullptr);
    LocationLabel(const QString& text, QWidget* parent = nullptr);

    // 1 by default; 0 means as many as the text needs.
    int maximumLines() const { return maxLines_; }
    void setMaximumLines(int lines);

    // The lines drawn at `width` points (the widget's own width when negative).
    QStringList displayedLines(int width = -1) const;
    // The lines `text` takes in `font` at `width` points with at most `maxLines` lines (0: any
    // number), the last one elided when the rest does not fit (`truncated` then set), as a label
    // draws them; for rows painted without a label.
    static QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines,
                                    bool* truncated = nullptr);
    // True when the text does not fit in full at the widget's width.
    bool isTruncated() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList layoutLines(int width, bool* truncated) const;
    // The part of the text the lines can show at most (`cut`: some was left out).
    QString shownText(bool* cut = nullptr) const;
    int singleLineHeight() const;
    void paintLines(QPainter& painter);
    int maxLines_ = 1;
    PaintCache look_; // the laid-out lines, kept while nothing they depend on changes
};

} // namespace tarvo
