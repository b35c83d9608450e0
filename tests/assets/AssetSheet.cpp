// Writes a contact sheet of every catalogue picture: each at its natural size
// on the app's navy and on a bright sky, rendered at ratio 2, with its name.
//   tarvo_assets_sheet [output.png] [--scale S] [--columns N] [--only REGEX]
// (default output: out/assets-sheet.png in the source tree). --scale enlarges
// every cell and picture to inspect details; --only keeps matching names.
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

#include "platform/assets/AssetCatalog.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString out = QStringLiteral(TARVO_DEFAULT_SHEET_DIR "/assets-sheet.png");
    double scale = 1.0;
    int columns = 6;
    QRegularExpression only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--scale") && i + 1 < args.size()) {
            scale = std::clamp(args[++i].toDouble(), 0.25, 8.0);
        } else if (args[i] == QLatin1String("--columns") && i + 1 < args.size()) {
            columns = std::clamp(args[++i].toInt(), 1, 20);
        } else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) {
            only.setPattern(args[++i]);
        } else {
            out = args[i];
        }
    }

    QStringList names = tarvo::AssetCatalog::allNames();
    if (!only.pattern().isEmpty())
        names = names.filter(only);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no picture matches\n");
        return 1;
    }
    columns = std::min<int>(columns, int(names.size()));

    const qreal dpr = 2.0;
    // Cells fit the largest selected picture, shown on navy and on a bright sky side by side.
    QSize largest(24, 24);
    for (const QString& n : names)
        largest = largest.expandedTo(tarvo::AssetCatalog::intrinsicSize(n));
    const int pad = int(8 * scale);
    const int paneW = int(std::min(largest.width(), 110) * scale) + 2 * pad;
    const int paneH = int(std::min(largest.height(), 110) * scale) + 2 * pad;
    const int labelH = 18;
    const int cellW = 2 * paneW + 8, cellH = paneH + labelH + 8;
    const int rows = int((names.size() + columns - 1) / columns);

    QImage sheet(QSize(columns * cellW, rows * cellH) * dpr, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(dpr);
    sheet.fill(QColor(0x0F1C2C).darker(130));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Lato"));
    font.setPixelSize(11);
    p.setFont(font);

    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        const int x = (i % columns) * cellW, y = (i / columns) * cellH;
        const QRectF navy(x + 4, y + 4, paneW, paneH);
        const QRectF sky(navy.right(), y + 4, paneW, paneH);
        p.fillRect(navy, QColor(0x0F1C2C));
        QLinearGradient g(sky.topLeft(), sky.bottomLeft());
        g.setColorAt(0, QColor(0x8EC5F2));
        g.setColorAt(1, QColor(0xE8F3FC));
        p.fillRect(sky, g);

        QSizeF size = QSizeF(tarvo::AssetCatalog::intrinsicSize(name)) * scale;
        // Big pictures are shown smaller so they fit their pane.
        const double fit = std::min({1.0, (paneW - 2.0 * pad) / size.width(), (paneH - 2.0 * pad) / size.height()});
        const QSize shown = (size * fit).toSize();
        const QImage img = tarvo::AssetCatalog::image(name, shown, dpr);
        for (const QRectF& bg : {navy, sky}) {
            const QPointF topLeft = bg.center() - QPointF(shown.width() / 2.0, shown.height() / 2.0);
            p.drawImage(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), img);
        }
        p.setPen(QColor(0xBEBEBE));
        p.drawText(QRectF(x + 4, navy.bottom() + 2, cellW - 8, labelH), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    p.end();

    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!sheet.save(out)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s: %lld pictures\n", qPrintable(out), static_cast<long long>(names.size()));
    return 0;
}
