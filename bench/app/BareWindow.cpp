// The yardstick for scripts/bench-start.sh: a bare Qt window of the program's size (390 x 844
// points) that paints a gradient and a line of text, and nothing else. Its first content, measured
// in the same run as the program's, is what a Qt program cannot beat on this machine.
//   tarvo_bare_window
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(12, 40, 92));
        gradient.setColorAt(1, QColor(230, 140, 60));
        painter.fillRect(rect(), gradient);
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Helsinki\n10:24 am"));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(390, 844);
    window.show();
    return app.exec();
}
