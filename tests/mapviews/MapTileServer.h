#pragma once
// A tile server on the loopback address for the map's tests: answers GET /{z}/{x}/{y}.png with a
// generated PNG (one colour per tile), the cache headers the test asks for, a 404 for paths it is
// told to refuse, and counts what it was asked. Told to, it misbehaves as a hostile or broken server
// does (see Hostile).
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

namespace tarvo::maptest {

// A PNG of the given size and colour.
inline QByteArray pngOf(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

// A real 5000x5000 grey PNG (small on the wire, 100 MB once decoded), put together by hand: encoding
// such a picture with the image writer takes seconds.
inline const QByteArray& hugePng() {
    static const QByteArray png = [] {
        auto crc32 = [](const QByteArray& bytes) {
            quint32 crc = 0xFFFFFFFFu;
            for (const char c : bytes) {
                crc ^= static_cast<quint8>(c);
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            return crc ^ 0xFFFFFFFFu;
        };
        auto bigEndian = [](quint32 value) {
            const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
            return QByteArray(bytes, 4);
        };
        auto chunk = [&](const char* type, const QByteArray& data) {
            const QByteArray body = QByteArray(type) + data;
            return bigEndian(static_cast<quint32>(data.size())) + body + bigEndian(crc32(body));
        };
        constexpr int side = 5000;
        QByteArray rows;
        rows.reserve((side + 1) * side);
        for (int y = 0; y < side; ++y)
            rows += '\0' + QByteArray(side, char(90)); // no filter, then the row's grey bytes
        const QByteArray header = bigEndian(side) + bigEndian(side) + QByteArray("\x08\x00\x00\x00\x00", 5);
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(rows, 1).mid(4)) +
               chunk("IEND", {});
    }();
    return png;
}

class TileServer : public QObject {
public:
    TileServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                ++open_;
                peakOpen_ = std::max(peakOpen_, open_);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    --open_;
                    socket->deleteLater();
                });
            }
        });
    }

    quint16 port() const { return server_.serverPort(); }
    QString urlTemplate() const { return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port()); }

    enum class Hostile {
        None,
        Silent,         // takes the request and never answers
        Trickle,        // a picture's headers, then a byte of it every 100 ms
        EndlessHeaders, // header lines of a kilobyte, without end
        EndlessBody,    // a picture's headers, then bytes without end
        HtmlPage,       // a cacheable login page answering 200
        HtmlAsPicture,  // the same page, said to be a PNG
        HugePicture,    // a real 5000x5000 PNG
        RedirectLoop,   // every request sent back to its own address
        RedirectOnce,   // every tile sent on to its address under /moved, which answers with the tile
    };
    Hostile hostile = Hostile::None;

    // Headers added to every tile answer (e.g. "Cache-Control: max-age=3600").
    QByteArray cacheHeaders = "Cache-Control: max-age=3600\r\n";
    std::set<QString> missing; // paths answered with 404
    int delayMs = 0;           // time before each answer
    int requests = 0;          // requests answered
    QByteArray lastUserAgent;
    int connections() const { return connections_; }
    int peakOpenConnections() const { return peakOpen_; }

    // The colour of a tile's picture.
    static QColor colourOf(int z, int x, int y) { return QColor((z * 40) % 256, (x * 60) % 256, (y * 90) % 256); }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        int end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            const QList<QByteArray> lines = head.split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("user-agent:"))
                    lastUserAgent = line.mid(11).trimmed();
            }
            const QString path = QString::fromLatin1(requestLine.value(1));
            QPointer<QTcpSocket> guard(socket);
            auto answer = [this, guard, path] {
                if (guard)
                    respond(guard, path);
            };
            if (delayMs > 0)
                QTimer::singleShot(delayMs, this, answer);
            else
                answer();
        }
    }

    void respond(QTcpSocket* socket, QString path) {
        ++requests;
        if (hostile == Hostile::RedirectOnce && path.startsWith(QLatin1String("/moved/")))
            path = path.mid(6);
        else if (hostile != Hostile::None) {
            misbehave(socket, path);
            return;
        }
        static const QRegularExpression tilePath(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
        const auto match = tilePath.match(path);
        if (!match.hasMatch() || missing.count(path)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nContent-Type: text/plain\r\n\r\nnot found");
            return;
        }
        const QByteArray png =
            pngOf(256, 256, colourOf(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()));
        QByteArray reply =
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
            "\r\nLast-Modified: Sat, 12 Dec 2026 10:00:00 GMT\r\n" + cacheHeaders + "\r\n";
        socket->write(reply + png);
    }

    // Writes `chunk()` every `ms` milliseconds (0: whenever the socket has sent what it had) while
    // the connection lasts.
    static void keepWriting(QTcpSocket* socket, int ms, std::function<QByteArray()> chunk) {
        if (ms == 0) {
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
                if (socket->bytesToWrite() < 256 * 1024)
                    socket->write(chunk());
            });
            socket->write(chunk());
            return;
        }
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, chunk] { socket->write(chunk()); });
        timer->start(ms);
    }

    void misbehave(QTcpSocket* socket, const QString& path) {
        const QByteArray page = "<html><body><form>Log in to the hotel network</form></body></html>";
        switch (hostile) {
        case Hostile::None:
        case Hostile::Silent:
            return;
        case Hostile::Trickle:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
            keepWriting(socket, 100, [] { return QByteArray("x"); });
            return;
        case Hostile::EndlessHeaders: {
            socket->write("HTTP/1.1 200 OK\r\n");
            auto n = std::make_shared<int>(0);
            keepWriting(socket, 5,
                        [n] { return "X-Filler-" + QByteArray::number(++*n) + ": " + QByteArray(1024, 'a') + "\r\n"; });
            return;
        }
        case Hostile::EndlessBody:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            keepWriting(socket, 0, [] { return QByteArray(64 * 1024, '\x42'); });
            return;
        case Hostile::HtmlPage:
        case Hostile::HtmlAsPicture:
            socket->write(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: ") +
                          (hostile == Hostile::HtmlPage ? "text/html; charset=utf-8" : "image/png") +
                          "\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n" + cacheHeaders + "\r\n" +
                          page);
            return;
        case Hostile::RedirectLoop:
        case Hostile::RedirectOnce:
            socket->write("HTTP/1.1 302 Found\r\nLocation: " +
                          (hostile == Hostile::RedirectOnce ? "/moved" + path : path).toLatin1() +
                          "\r\nContent-Length: 0\r\n\r\n");
            return;
        case Hostile::HugePicture: {
            const QByteArray huge = hugePng();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                          QByteArray::number(huge.size()) + "\r\n" + cacheHeaders + "\r\n" + huge);
            return;
        }
        }
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    int connections_ = 0;
    int open_ = 0;
    int peakOpen_ = 0;
};

} // namespace tarvo::maptest
