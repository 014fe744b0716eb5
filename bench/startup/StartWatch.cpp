// startwatch TITLE PROGRAM [ARGS...]: starts PROGRAM and prints three figures: the milliseconds
// from the start to the moment its top-level window titled TITLE is viewable (mapped, frame and
// all), as X events report it; the CPU milliseconds its threads had used by then (less swayed by a
// busy machine than the wall clock); and the milliseconds to the first drawing into that window
// (its first paint, from the DAMAGE extension). Then ends the program with SIGTERM and waits for
// it. Exit status 1 on failure.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string TitleOf(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return {};
    }
    std::string title(name);
    XFree(name);
    return title;
}

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}  // windows come and go meanwhile

// CPU time of all threads of `pid` in milliseconds, from the scheduler's nanosecond counts.
double CpuMilliseconds(pid_t pid) {
    double nanoseconds = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double running = 0;
        if (schedstat >> running) {
            nanoseconds += running;
        }
    }
    return nanoseconds / 1e6;
}

pid_t Start(char** argv) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startwatch TITLE PROGRAM [ARGS...]\n");
        return 1;
    }
    const std::string wanted = argv[1];
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr),
                                                                 &XCloseDisplay);
    Display* display = connection.get();
    if (display == nullptr) {
        std::fprintf(stderr, "startwatch: no display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    int damageEvent = 0;
    int damageError = 0;
    if (XDamageQueryExtension(display, &damageEvent, &damageError) == 0) {
        std::fprintf(stderr, "startwatch: the X server has no DAMAGE extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto started = Clock::now();
    const auto since = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    };
    const pid_t child = Start(argv + 2);
    std::set<Window> clients;               // top-level windows created since the start
    std::map<Window, double> firstDrawing;  // milliseconds, per client
    const auto wantedShown = [&]() -> Window {
        for (const Window window : clients) {
            if (TitleOf(display, window) == wanted && Viewable(display, window)) {
                return window;
            }
        }
        return 0;
    };
    // Handles the next event, waiting at most 100 ms for one.
    const auto next = [&] {
        if (XPending(display) == 0) {
            pollfd socket{ConnectionNumber(display), POLLIN, 0};
            ::poll(&socket, 1, 100);
            if (XPending(display) == 0) {
                return false;
            }
        }
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type == damageEvent + XDamageNotify) {
            const Window window = reinterpret_cast<XDamageNotifyEvent*>(&event)->drawable;
            firstDrawing.try_emplace(window, since());
        } else if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            const Window window = event.xcreatewindow.window;
            clients.insert(window);
            XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
            XDamageCreate(display, window, XDamageReportNonEmpty);
        }
        return true;
    };
    const auto deadline = started + std::chrono::seconds(30);
    const auto ended = [&] {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "startwatch: %s ended before its window showed\n", argv[2]);
            return true;
        }
        return false;
    };
    // Checked after every event and every quiet 100 ms: a window may have been mapped before the
    // selection on it took effect.
    Window shown = 0;
    while (shown == 0 && Clock::now() < deadline) {
        next();
        shown = wantedShown();
        if (shown == 0 && ended()) {
            return 1;
        }
    }
    const double took = since();
    const double cpu = CpuMilliseconds(child);
    while (shown != 0 && !firstDrawing.contains(shown) && Clock::now() < deadline) {
        next();
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    if (shown == 0) {
        std::fprintf(stderr, "startwatch: no viewable window \"%s\"\n", wanted.c_str());
        return 1;
    }
    if (!firstDrawing.contains(shown)) {
        std::fprintf(stderr, "startwatch: \"%s\" was never drawn\n", wanted.c_str());
        return 1;
    }
    std::printf("%.1f %.1f %.1f\n", took, cpu, firstDrawing.at(shown));
    return 0;
}
