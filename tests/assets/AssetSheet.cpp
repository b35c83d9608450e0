// Writes a contact sheet of every catalogue picture: each at its natural size
// on the app's navy and on a bright sky, rendered at ratio 2, with its name.
//   tarvo_assets_sheet [output.png]   (default: out/assets-sheet.png in the source tree)
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

#include "platform/assets/AssetCatalog.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                               : QStringLiteral(TARVO_DEFAULT_SHEET_DIR "/assets-sheet.png");

  const qreal dpr = 2.0;
  const int columns = 6, cellW = 200, cellH = 150, swatch = 110;
  const QStringList names = tarvo::AssetCatalog::allNames();
  const int rows = int((names.size() + columns - 1) / columns);

  QImage sheet(QSize(columns * cellW, rows * cellH) * dpr, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(dpr);
  sheet.fill(QColor(0x0F1C2C));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("Lato"));
  font.setPixelSize(11);
  p.setFont(font);

  for (int i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    const int x = (i % columns) * cellW, y = (i / columns) * cellH;
    // Left half navy, right half a bright sky, to judge both.
    const QRectF navy(x + 4, y + 4, swatch / 2.0 + 40, swatch);
    const QRectF sky(navy.right(), y + 4, cellW - 8 - navy.width(), swatch);
    p.fillRect(navy, QColor(0x0F1C2C).lighter(115));
    QLinearGradient g(sky.topLeft(), sky.bottomLeft());
    g.setColorAt(0, QColor(0x8EC5F2));
    g.setColorAt(1, QColor(0xE8F3FC));
    p.fillRect(sky, g);

    QSize size = tarvo::AssetCatalog::intrinsicSize(name);
    // Show big pictures smaller so they fit; glyphs at their natural size.
    const double fit = std::min({1.0, (navy.width() - 8) / size.width(), (swatch - 8.0) / size.height()});
    size = QSize(int(size.width() * fit), int(size.height() * fit));
    const QImage img = tarvo::AssetCatalog::image(name, size, dpr);
    for (const QRectF& bg : {navy, sky}) {
      const QRectF r(bg.center() - QPointF(size.width() / 2.0, size.height() / 2.0), QSizeF(size));
      p.drawImage(r.topLeft(), img);
    }
    p.setPen(QColor(0xBEBEBE));
    p.drawText(QRectF(x + 4, y + swatch + 8, cellW - 8, 30), Qt::AlignLeft | Qt::TextWordWrap, name);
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
