// Watches a program's window as the X server shows it, for scripts/bench-start.sh: finds the
// mapped top-level window of the given class ("tarvo" unless named), reads its pixels each time the
// server reports that they changed (XDamage; without it, as fast as the server gives them) and
// prints the wall-clock moments (seconds since the epoch) of
//   content  <t>   the first picture with at least a dozen distinct colours (not a blank window);
//   complete <t>   the last change before the window first stood still for a second: every change
//                  after the first content counts, however few pixels it touches;
// then "pictures <n>" (how many were read). Reads for the given number of seconds after the
// window appeared.
//   tarvo_window_watch <seconds> [window class]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <unordered_set>
#include <string>
#include <vector>

namespace {

constexpr int kContentColours = 12;
constexpr double kStillSeconds = 1.0; // a window unchanged this long stands still

double realtimeSeconds() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

const char* watchedClass = "tarvo";

bool isWatched(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    auto is = [](const char* s) { return s && strcasecmp(s, watchedClass) == 0; };
    const bool found = is(hint.res_name) || is(hint.res_class);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return found;
}

// The program's biggest mapped window under `parent` (window managers put it in a frame).
Window findWindow(Display* display, Window parent, int* area) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    Window best = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (isWatched(display, children[i]) && attributes.width * attributes.height > *area) {
            *area = attributes.width * attributes.height;
            best = children[i];
        }
        if (Window inner = findWindow(display, children[i], area))
            best = inner;
    }
    if (children)
        XFree(children);
    return best;
}

struct Picture {
    double at = 0;
    std::vector<std::uint32_t> pixels;
    int width = 0;
};

// With TARVO_WATCH_CHANGES=<folder>: every change on standard error (moment, distinct colours up to
// a thousand, pixels changed since the picture before) and each picture as <folder>/change-<n>.ppm.
void printChanges(const std::vector<Picture>& changes, const char* folder) {
    const std::vector<std::uint32_t>* before = nullptr;
    int n = 0;
    for (const Picture& picture : changes) {
        std::unordered_set<std::uint32_t> colours;
        for (std::uint32_t p : picture.pixels)
            if (colours.size() < 1000)
                colours.insert(p);
        std::size_t differing = picture.pixels.size();
        if (before && before->size() == picture.pixels.size()) {
            differing = 0;
            for (std::size_t i = 0; i < picture.pixels.size(); ++i)
                differing += (*before)[i] != picture.pixels[i];
        }
        std::fprintf(stderr, "change %d at %.6f: %zu colours, %zu pixels changed\n", n, picture.at, colours.size(),
                     differing);
        const std::string path = std::string(folder) + "/change-" + std::to_string(n) + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb"); f && picture.width > 0) {
            const int height = static_cast<int>(picture.pixels.size()) / picture.width;
            std::fprintf(f, "P6\n%d %d\n255\n", picture.width, height);
            for (std::uint32_t p : picture.pixels) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
        before = &picture.pixels;
        ++n;
    }
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (argc > 2)
        watchedClass = argv[2];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tarvo_window_watch: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const double giveUp = realtimeSeconds() + 30;
    Window window = 0;
    while (!window && realtimeSeconds() < giveUp) {
        int area = 100 * 100;
        window = findWindow(display, DefaultRootWindow(display), &area);
        if (!window)
            usleep(1000);
    }
    if (!window) {
        std::fprintf(stderr, "tarvo_window_watch: no window of class %s appeared\n", watchedClass);
        return 1;
    }
    std::vector<Picture> changes; // every picture that differs from the one before
    double content = 0;
    long read = 0;
    // Reads the window as the server shows it now; false once the window is gone.
    auto readPicture = [&]() {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes))
            return false;
        XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        const double at = realtimeSeconds();
        if (!image)
            return true;
        ++read;
        Picture picture{at, {}, image->width};
        picture.pixels.resize(static_cast<std::size_t>(image->width) * image->height);
        // Straight from the reply where it holds 32-bit pixels (a 24-bit screen), else pixel by pixel:
        // the quicker a picture is read, the closer its moment is to what the server showed.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int y = 0; y < image->height; ++y) {
            std::uint32_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * image->width;
            if (direct) {
                std::memcpy(row, image->data + static_cast<std::size_t>(y) * image->bytes_per_line,
                            static_cast<std::size_t>(image->width) * 4);
                for (int x = 0; x < image->width; ++x)
                    row[x] &= 0xFFFFFFu;
            } else {
                for (int x = 0; x < image->width; ++x)
                    row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            }
        }
        XDestroyImage(image);
        if (content == 0) {
            std::unordered_set<std::uint32_t> colours;
            for (std::uint32_t p : picture.pixels) {
                colours.insert(p);
                if (colours.size() >= kContentColours)
                    break;
            }
            if (colours.size() >= kContentColours)
                content = at;
        }
        if (changes.empty() || changes.back().pixels != picture.pixels)
            changes.push_back(std::move(picture));
        return true;
    };
    const double end = realtimeSeconds() + seconds;
    int damageEvent = 0, damageError = 0;
    if (XDamageQueryExtension(display, &damageEvent, &damageError)) {
        // A picture each time the server says the window's content changed (and one at once): no
        // change is missed, and the server is not kept busy copying an unchanged window.
        const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XSync(display, False);
        bool alive = readPicture();
        while (alive && realtimeSeconds() < end) {
            if (!XPending(display)) {
                const double left = end - realtimeSeconds();
                timeval wait{static_cast<time_t>(left), static_cast<suseconds_t>((left - std::floor(left)) * 1e6)};
                fd_set fds;
                FD_ZERO(&fds);
                FD_SET(ConnectionNumber(display), &fds);
                if (select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &wait) <= 0)
                    continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEvent + XDamageNotify)
                continue;
            XDamageSubtract(display, damage, None, None);
            alive = readPicture();
        }
    } else {
        while (realtimeSeconds() < end && readPicture()) {
        }
    }
    if (changes.empty() || content == 0) {
        std::fprintf(stderr, "tarvo_window_watch: the window never showed content\n");
        return 1;
    }
    if (std::getenv("TARVO_WATCH_CHANGES"))
        printChanges(changes, std::getenv("TARVO_WATCH_CHANGES"));
    // The first change followed by a second of stillness (or the last change seen), but never before
    // the first content.
    double complete = changes.back().at;
    for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
        if (changes[i].at >= content && changes[i + 1].at - changes[i].at >= kStillSeconds) {
            complete = changes[i].at;
            break;
        }
    }
    complete = std::max(complete, content);
    std::printf("content %.6f\ncomplete %.6f\npictures %ld\n", content, complete, read);
    XCloseDisplay(display);
    return 0;
}
