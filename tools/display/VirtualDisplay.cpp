#include "VirtualDisplay.h"

#include <X11/Xlib.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace display
{
namespace
{
using namespace std::chrono_literals;

// Big enough for the largest editor window plus decorations, at the depth of a usual desktop.
constexpr const char* screenGeometry = "1920x1200x24";
constexpr auto startTimeout = 30s; // a loaded machine can take seconds to compile the keymap
constexpr auto stopTimeout = 3s;
constexpr int displayFdInChild = 3;
constexpr int firstDisplayNumber = 100;
constexpr int displayNumberSpread = 800;
constexpr int maxStartAttempts = 40;

// Every atom JUCE's X11 code looks up only if it exists, and then writes into a window
// property or a client message: normally the window manager creates them.
constexpr std::array windowManagerAtoms{
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_CLOSE",
    "_NET_WM_MOVERESIZE",
    "_MOTIF_WM_HINTS",
};

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string findProgram(const std::string& name)
{
    std::string path = environment("PATH");
    for (size_t start = 0; start <= path.size();)
    {
        const auto end = std::min(path.find(':', start), path.size());
        const auto candidate = std::filesystem::path(path.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    throw std::runtime_error(name + " not found on PATH: install the xvfb package (scripts/setup.sh does)");
}

// A file for the server's chatter, unlinked at once: only read back when start-up fails.
int anonymousLogFile()
{
    auto pattern = (std::filesystem::temp_directory_path() / "lumetto-xvfb-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a log file for Xvfb: " + std::string(std::strerror(errno)));
    ::unlink(pattern.c_str());
    return fd;
}

std::string readLog(int fd)
{
    std::string text;
    std::array<char, 4096> buffer{};
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        text.append(buffer.data(), static_cast<size_t>(n));
    return text;
}

// Only async-signal-safe calls between fork and exec: the parent may have threads.
[[noreturn]] void execServer(char* const* argv, int displayFd, int logFd, pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive the process that started it
    if (::getppid() != parent)
        ::_exit(127);

    ::dup2(logFd, STDOUT_FILENO);
    ::dup2(logFd, STDERR_FILENO);
    if (displayFd == displayFdInChild)
        ::fcntl(displayFd, F_SETFD, 0);
    else
        ::dup2(displayFd, displayFdInChild);
    if (const int devNull = ::open("/dev/null", O_RDONLY); devNull >= 0)
        ::dup2(devNull, STDIN_FILENO);
    ::close_range(displayFdInChild + 1, ~0u, 0);

    ::execv(argv[0], argv);
    ::_exit(127);
}

// Xvfb writes its display number to the descriptor once it accepts connections. A server that
// exits instead is reaped, and `server` cleared.
std::string awaitDisplayNumber(int readFd, pid_t& server)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd ready{readFd, POLLIN, 0};
        if (::poll(&ready, 1, 100) < 0 && errno != EINTR)
            break;
        if ((ready.revents & (POLLIN | POLLHUP)) != 0)
        {
            char c = 0;
            const auto n = ::read(readFd, &c, 1);
            if (n == 1 && c != '\n')
                number += c;
            else if (n == 1 || n == 0)
                return number;
        }
        if (::waitpid(server, nullptr, WNOHANG) == server)
        {
            server = -1;
            break;
        }
    }
    return {};
}

_XDisplay* connectWithRetries(const std::string& name)
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (auto* connection = ::XOpenDisplay(name.c_str()))
            return connection;
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

void internWindowManagerAtoms(_XDisplay* connection)
{
    std::array<char*, windowManagerAtoms.size()> names{};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = const_cast<char*>(windowManagerAtoms[i]);
    std::array<Atom, windowManagerAtoms.size()> atoms{};
    ::XInternAtoms(connection, names.data(), static_cast<int>(names.size()), False, atoms.data());
    ::XSync(connection, False);
}
} // namespace

VirtualDisplay::VirtualDisplay()
    : previousDisplay(environment("DISPLAY")), hadDisplay(std::getenv("DISPLAY") != nullptr)
{
    if (!previousDisplay.empty())
        atomKeeper = ::XOpenDisplay(previousDisplay.c_str());

    if (atomKeeper != nullptr)
        displayName = previousDisplay;
    else
        startServer();

    internWindowManagerAtoms(atomKeeper);
    ::setenv("DISPLAY", displayName.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay()
{
    ::XCloseDisplay(atomKeeper);
    stopServer();
    if (hadDisplay)
        ::setenv("DISPLAY", previousDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

void VirtualDisplay::parkPointer() const
{
    const auto root = DefaultRootWindow(atomKeeper);
    const auto* screen = DefaultScreenOfDisplay(atomKeeper);
    ::XWarpPointer(atomKeeper, None, root, 0, 0, 0, 0, WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1);
    ::XSync(atomKeeper, False);
}

void VirtualDisplay::startServer()
{
    // JUCE, like most X clients, goes to display :0 when DISPLAY is unset: a server there would
    // be used by every such process on the machine, which then dies when it stops. So the
    // numbers tried start high, at one that depends on the process so that parallel starts
    // rarely meet; a number that another server holds makes Xvfb exit at once.
    const auto program = findProgram("Xvfb");
    const int first = firstDisplayNumber + static_cast<int>(::getpid() % displayNumberSpread);
    std::string log;
    for (int number = first; number < first + maxStartAttempts; ++number)
        if (tryStartServer(program, number, log))
            return;
    throw std::runtime_error("Xvfb did not start (" + program + "):\n" + log);
}

bool VirtualDisplay::tryStartServer(const std::string& program, int number, std::string& log)
{
    std::vector<std::string> args{program,        ":" + std::to_string(number),
                                  "-displayfd",   std::to_string(displayFdInChild),
                                  "-screen",      "0",
                                  screenGeometry, "-dpi",
                                  "96",           "-nolisten",
                                  "tcp",          "-noreset"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create a pipe for Xvfb: " + std::string(std::strerror(errno)));
    const int logFd = anonymousLogFile();

    const pid_t parent = ::getpid();
    serverPid = ::fork();
    if (serverPid == 0)
        execServer(argv.data(), pipe[1], logFd, parent);
    ::close(pipe[1]);

    if (serverPid > 0 && awaitDisplayNumber(pipe[0], serverPid) == std::to_string(number))
    {
        displayName = ":" + std::to_string(number);
        atomKeeper = connectWithRetries(displayName);
    }
    ::close(pipe[0]);
    log = readLog(logFd);
    ::close(logFd);

    if (atomKeeper == nullptr)
        stopServer();
    return atomKeeper != nullptr;
}

void VirtualDisplay::stopServer() noexcept
{
    if (serverPid <= 0)
        return;

    ::kill(serverPid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + stopTimeout;
    while (::waitpid(serverPid, nullptr, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            ::kill(serverPid, SIGKILL);
            ::waitpid(serverPid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    serverPid = -1;
}
} // namespace display
