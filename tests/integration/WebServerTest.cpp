/*
 * Drives a real HttplibWebServer over loopback TCP with hand-written request bytes, so malformed,
 * endless and unfinished requests can be sent as easily as good ones. The fixture gives a
 * WebStatusBoard its token, host list and figures, then starts the server with a handler that asks
 * that board; Client sends raw bytes and reports both what came back and whether the server
 * closed. Two tables hold single requests and never-ending heads, and further tests cover idle
 * clients, the connection limit, publishing while serving, stopping and a port already in use. The
 * last test needs no server and checks how addresses are ordered and printed.
 */
#include "platform/http/HttplibWebServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/WebView.h"
#include "tacho/TimeFormat.h"

namespace drovana {
namespace {

using namespace std::chrono_literals;

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

// A free loopback port: the kernel's choice for a socket bound to port 0.
std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port stays 0, which asks the kernel to pick a port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // In and out: getsockname reads the room available here and writes back the size used. The
    // port it stores is in network byte order, hence ntohs below.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// One client connection to 127.0.0.1, closed when it goes.
class Client {
public:
    explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // Lets a std::vector of clients grow. The source is left with -1, so its destructor does not
    // close the descriptor that now belongs to the new object.
    Client(Client&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), connected_(other.connected_) {}
    ~Client() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool connected() const { return connected_; }

    bool send(const std::string& bytes) {
        // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return;
        // otherwise SIGPIPE would end the whole test program. A short write counts as failure too.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What arrives until the server closes or `timeout` passes without a byte; `closed` says
    // whether the server closed.
    std::string receive(std::chrono::milliseconds timeout, bool* closed = nullptr) {
        std::string got;
        for (;;) {
            pollfd ready{fd_, POLLIN, 0};
            // The timeout starts again at each wait, so it bounds the silence between bytes and
            // not the whole call: a server that keeps sending can hold the caller for longer.
            if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Both an orderly end (0) and an error such as a reset (-1) count as closed; bytes
            // received before it are still returned.
            if (n <= 0) {
                if (closed != nullptr) {
                    *closed = true;
                }
                return got;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        if (closed != nullptr) {
            *closed = false;
        }
        return got;
    }

private:
    int fd_;
    bool connected_ = false;
};

class WebServerTest : public ::testing::Test {
protected:
    // Access and figures are set before the server starts, so the first request already finds
    // them. The ASSERT returns only from this helper and not from the test that called it.
    void StartServer(WebServerLimits limits = {}) {
        server = std::make_unique<HttplibWebServer>(limits);
        board.SetAccess({kToken, {"gamingpc"}});
        WebFigures figures;
        // In minutes: 270 is 4 h 30 min, the "4:30" that the Figures row looks for in the body.
        figures.allowed = 270;
        board.Publish(figures);
        std::string error;
        ASSERT_TRUE(server->start(
            port, [this](const WebRequest& request) { return board.Answer(request); }, error))
            << error;
    }
    // A fresh connection for each request. The call ends when the server closes or after 10 s
    // without a byte.
    std::string Ask(const std::string& request) {
        Client client(port);
        EXPECT_TRUE(client.connected());
        client.send(request);
        return client.receive(10s);
    }

    std::uint16_t port = FreePort();
    // Declared before the server, so it is destroyed after it: the handler given to start() reads
    // this board through the fixture.
    WebStatusBoard board;
    std::unique_ptr<HttplibWebServer> server;
};

std::string Get(const std::string& target, const std::string& host = "127.0.0.1") {
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

struct RawCase {
    const char* name;
    std::string request;
    const char* statusLine;
    const char* bodyHas = "";
};

// Must stand above the tables that use it: namespace-scope strings in one source file are
// initialised in the order they are written.
const std::string kWithToken = std::string("/status.json?token=") + kToken;

// Requests whose status must match exactly what the token, method, path, host and size allow.
// ForeignHost carries the right token and is still refused, so the token alone is not enough.
// Garbage gives its length, 11, because it contains zero bytes: built from the bare literal, the
// string would end after four bytes.
const RawCase kRawCases[] = {
    {.name = "Figures",
     .request = Get(kWithToken),
     .statusLine = "HTTP/1.1 200",
     .bodyHas = "4:30"},
    {.name = "Page",
     .request = Get(std::string("/?token=") + kToken),
     .statusLine = "HTTP/1.1 200",
     .bodyHas = "</html>"},
    {.name = "NoToken", .request = Get("/"), .statusLine = "HTTP/1.1 403"},
    {.name = "WrongToken",
     .request = Get("/status.json?token=ffffffffffffffffffffffffffffffff"),
     .statusLine = "HTTP/1.1 403"},
    {.name = "PostWithABody",
     .request =
         "POST " + kWithToken + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nx=1&y",
     .statusLine = "HTTP/1.1 405"},
    {.name = "Put",
     .request = "PUT " + kWithToken + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n",
     .statusLine = "HTTP/1.1 405"},
    {.name = "PathOutside",
     .request = Get(std::string("/../../etc/passwd?token=") + kToken),
     .statusLine = "HTTP/1.1 404"},
    {.name = "ForeignHost",
     .request = Get(kWithToken, "rebind.example"),
     .statusLine = "HTTP/1.1 403"},
    {.name = "NoHost",
     .request = "GET " + kWithToken + " HTTP/1.0\r\n\r\n",
     .statusLine = "HTTP/1.1 403"},
    {.name = "OversizedHeader",
     .request = "GET " + kWithToken +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(4000, 'a') + "\r\n\r\n",
     .statusLine = "HTTP/1.1 400"},
    {.name = "OversizedUrl",
     .request = Get(kWithToken + "&pad=" + std::string(3000, 'a')),
     .statusLine = "HTTP/1.1 414"},
    {.name = "UnknownMethod",
     .request = "BREW / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
     .statusLine = "HTTP/1.1 400"},
    {.name = "Garbage",
     .request = std::string("\x16\x03\x01\x02\x00\x01\x00\r\n\r\n", 11),
     .statusLine = "HTTP/1.1 400"},
};

class RawRequestTable : public WebServerTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawRequestTable, IsAnsweredAsOnlyThePlayersLinkMayBe) {
    const RawCase& c = GetParam();
    StartServer();
    const std::string answer = Ask(c.request);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(answer.rfind(c.statusLine, 0), 0U) << answer.substr(0, 200);
    EXPECT_NE(answer.find(c.bodyHas), std::string::npos) << answer.substr(0, 400);
    // Holds for the 200 answers as well: without this header a browser does not let a script from
    // another origin read the figures.
    EXPECT_EQ(answer.find("Access-Control-Allow-Origin"), std::string::npos);
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(WebServer, RawRequestTable, ::testing::ValuesIn(kRawCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WebServerTest, ASlowOrSilentClientIsDropped) {
    // Limits of 1 s against waits of 15 s below: a close seen there comes from the server's
    // time-outs, with ample room for a slow machine.
    StartServer({.connections = 16, .idleSeconds = 1, .readSeconds = 1, .writeSeconds = 1});
    Client silent(port);
    Client slow(port);
    ASSERT_TRUE(silent.connected() && slow.connected());
    // Stops in the middle of the request line, so the server has bytes but no complete request,
    // unlike the silent client, which sends none.
    slow.send("GET /status.json?tok");
    bool silentClosed = false;
    bool slowClosed = false;
    silent.receive(15s, &silentClosed);
    slow.receive(15s, &slowClosed);
    EXPECT_TRUE(silentClosed);
    EXPECT_TRUE(slowClosed);
}

// A request head that never ends, sent as fast as the server reads: the server must stop
// reading it (its memory would grow with every line it keeps).
struct EndlessHead {
    const char* name;
    std::string start;
    std::string unit;        // sent again and again
    const char* statusLine;  // of the answer, if one comes
};

const EndlessHead kEndlessHeads[] = {
    {.name = "HeaderLines",
     .start = "GET " + kWithToken + " HTTP/1.1\r\nHost: 127.0.0.1\r\n",
     .unit = "X-A: b\r\n",
     .statusLine = "HTTP/1.1 400"},
    {.name = "LinesWithoutCarriageReturn",
     .start = "GET " + kWithToken + " HTTP/1.1\r\nHost: 127.0.0.1\r\n",
     .unit = "x\n",
     .statusLine = "HTTP/1.1 400"},
    {.name = "OneLineWithoutEnd",
     .start = "GET " + kWithToken + " HTTP/1.1\r\nX-Big: ",
     .unit = "a",
     .statusLine = ""},
    {.name = "RequestLineWithoutEnd", .start = "GET /", .unit = "a", .statusLine = ""},
};

class EndlessHeadTable : public WebServerTest, public ::testing::WithParamInterface<EndlessHead> {};

TEST_P(EndlessHeadTable, IsCutOffInsteadOfRead) {
    const EndlessHead& c = GetParam();
    StartServer();
    Client client(port);
    ASSERT_TRUE(client.connected());
    // 64 MiB. With chunks of 65536 bytes that is 1024 sends, far more than socket buffers hold, so
    // reaching it means that the server kept reading.
    constexpr std::size_t kFlood = std::size_t{64} << 20;
    std::string chunk;
    // Whole units only, so that no line is broken where chunks meet: the 8-byte header line is
    // repeated 8192 times.
    while (chunk.size() < 65536) {
        chunk += c.unit;
    }
    std::size_t sent = 0;
    // Sends from its own thread, so that this one can collect the answer and notice the close
    // while the flood is still running. The loop ends when a send fails or the full amount has
    // gone out.
    std::thread sender([&] {
        if (!client.send(c.start)) {
            return;
        }
        while (sent < kFlood && client.send(chunk)) {
            sent += chunk.size();
        }
    });
    bool closed = false;
    const std::string answer = client.receive(10s, &closed);
    // `sent` is a plain integer written by the sender, so it may be read only after this join.
    sender.join();
    EXPECT_TRUE(closed);
    EXPECT_LT(sent, kFlood) << "the server read the whole flood";
    EXPECT_EQ(answer.rfind(c.statusLine, 0), 0U) << answer.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(WebServer, EndlessHeadTable, ::testing::ValuesIn(kEndlessHeads),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WebServerTest, PastTheConnectionLimitClientsWaitUntilOneEnds) {
    StartServer({.connections = 4, .idleSeconds = 2, .readSeconds = 2, .writeSeconds = 2});
    std::vector<Client> holders;
    for (int i = 0; i < 4; ++i) {
        // Connections that send nothing but stay open, each occupying one of the four places.
        holders.emplace_back(port);
        ASSERT_TRUE(holders.back().connected());
    }
    std::this_thread::sleep_for(200ms);  // every holder taken by a worker
    Client waiting(port);
    ASSERT_TRUE(waiting.connected());  // the kernel's queue takes it
    waiting.send(Get(kWithToken));
    bool closed = false;
    // Asked about 0.7 s after the holders connected, well inside their 2 s idle limit, so no place
    // can have come free by time-out yet.
    EXPECT_EQ(waiting.receive(500ms, &closed), "") << "served past the limit";
    EXPECT_FALSE(closed);
    // The holders send nothing: their idle time-out frees the workers, and the waiting client
    // is served.
    const std::string answer = waiting.receive(15s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0U) << answer.substr(0, 200);
}

TEST_F(WebServerTest, ServesWhileTheTickPublishesAndStopsWithClientsAttached) {
    StartServer();
    std::atomic<bool> done = false;
    std::thread tick([&] {
        // Publishes about every millisecond until told to stop, so that requests are answered
        // while the board is being changed.
        for (int i = 0; !done; ++i) {
            WebFigures figures;
            figures.allowed = i;
            figures.gameTime = FormatGameTime(i);
            board.Publish(figures);
            std::this_thread::sleep_for(1ms);
        }
    });
    std::vector<std::thread> readers;
    std::atomic<int> answered = 0;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                if (Ask(Get(kWithToken)).rfind("HTTP/1.1 200", 0) == 0) {
                    ++answered;
                }
            }
        });
    }
    // The readers are joined before `done` is set, so publishing goes on until the last of the 4 x
    // 25 = 100 requests has been answered.
    for (std::thread& reader : readers) {
        reader.join();
    }
    done = true;
    tick.join();
    EXPECT_EQ(answered, 100);

    // Connected but silent when stop() is called: stopping must not depend on the clients leaving
    // first.
    Client idle(port);
    ASSERT_TRUE(idle.connected());
    server->stop();
    EXPECT_FALSE(server->running());
    EXPECT_FALSE(Client(port).connected());
}

TEST_F(WebServerTest, APortInUseIsRefused) {
    StartServer();
    HttplibWebServer second;
    std::string error;
    EXPECT_FALSE(second.start(
        port, [](const WebRequest&) { return WebAnswer{}; }, error));
    EXPECT_NE(error, "");
}

TEST(AddressTextsTest, HomeNetworkAddressesComeFirstAndOnce) {
    // One number per address, highest byte first: 0xC0A8010A is C0.A8.01.0A, or 192.168.1.10. It
    // is listed twice and expected once, while the public 0x5DB8D822 comes first here and last in
    // the result.
    const std::vector<std::uint32_t> addresses = {0x5DB8D822, 0xC0A8010A, 0x0A000001, 0xC0A8010A,
                                                  0xAC100001};
    EXPECT_EQ(AddressTexts(addresses), (std::vector<std::string>{"192.168.1.10", "10.0.0.1",
                                                                 "172.16.0.1", "93.184.216.34"}));
}

}  // namespace
}  // namespace drovana
