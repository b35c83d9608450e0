#pragma once
// A server on the loopback address that floods whoever connects as fast as the socket takes it, on
// threads of its own (so the flood does not wait for the test's event loop, as a real server's would
// not): a tile answer whose chunked body never ends, or header lines that never end. It counts the
// bytes it got out and notices when the other side closed the connection.
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvo::maptest {

class FloodingServer {
public:
    enum class Flood { ChunkedBody, Headers };

    explicit FloodingServer(Flood flood) : flood_(flood) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~FloodingServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable())
            acceptor_.join();
        ::close(listener_);
        std::lock_guard lock(mutex_);
        for (std::thread& t : floods_)
            t.join();
    }

    quint16 port() const { return port_; }
    QString urlTemplate() const { return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port_); }
    // Bytes sent so far, over every connection.
    qint64 bytesSent() const { return sent_; }
    int connections() const { return connections_; }
    // Connections the other side has closed or ended (a send refused, or its end seen).
    int closedByClient() const { return closed_; }

private:
    void acceptLoop() {
        while (!stopping_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            ++connections_;
            std::lock_guard lock(mutex_);
            floods_.emplace_back([this, fd] { pour(fd); });
        }
    }

    // False when the other side closed the connection (counted) or the server stops.
    bool send(int fd, const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            if (stopping_)
                return false;
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
                // a reader that does not read: closed when it has ended its side, else wait and look
                // at `stopping_` again
                char byte = 0;
                if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
                    ++closed_;
                    return false;
                }
                continue;
            }
            if (n <= 0) {
                ++closed_;
                return false;
            }
            at += static_cast<std::size_t>(n);
            sent_ += n;
        }
        return true;
    }

    void pour(int fd) {
        const timeval wait{0, 100000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // the request's head, then the flood
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        bool open = true;
        if (flood_ == Flood::ChunkedBody) {
            open = send(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n");
            const std::string chunk = "10000\r\n" + std::string(0x10000, 'B') + "\r\n";
            while (open && !stopping_)
                open = send(fd, chunk);
        } else {
            open = send(fd, "HTTP/1.1 200 OK\r\n");
            for (long n = 0; open && !stopping_; ++n)
                open = send(fd, "X-Filler-" + std::to_string(n) + ": " + std::string(1024, 'a') + "\r\n");
        }
        ::close(fd);
    }

    Flood flood_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<int> connections_{0};
    std::atomic<int> closed_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> floods_;
};

} // namespace tarvo::maptest
