// drovana.exe's page server through the real drovana-web.dll, and the DLLs it refuses.
#include <gtest/gtest.h>
// Before <windows.h>: the test's client is cpp-httplib, which wants winsock2 first.
#include <httplib.h>
#include <windows.h>

#include <string>

#include "TempDir.h"
#include "Win32TestSupport.h"
#include "app/WebView.h"
#include "platform/win32/DllWebServer.h"

namespace drovana::testing {
namespace {

// Set as the access token in SetUp and put into the queries as it stands: hex digits need no URL
// escaping.
constexpr const char* kToken = "00112233445566778899aabbccddeeff";

// Turns forward slashes into backslashes, so C:/t/a.dll becomes C:\t\a.dll.
std::wstring WindowsPath(const std::string& path) {
    std::wstring wide = AnsiToWide(path);
    for (wchar_t& c : wide) {
        c = c == L'/' ? L'\\' : c;
    }
    return wide;
}

// A free loopback port: the system's choice for a socket bound to port 0.
std::uint16_t FreePort() {
    const SOCKET probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // On entry the room in address; getsockname then overwrites address, bound with port 0, with
    // the port the system chose, in network byte order.
    int length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(probe);
    return ::ntohs(address.sin_port);
}

class DllWebServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
        board.SetAccess({kToken, {}});
        WebFigures figures;
        // The page shows 270 as 4:30 (4 * 60 + 30), the text the first test looks for in
        // /status.json.
        figures.allowed = 270;
        board.Publish(figures);
    }
    void TearDown() override { ::WSACleanup(); }

    // Starts the server on the fixture's port with a handler that asks board. The handler keeps
    // this, so a server must not outlive the fixture; the tests hold theirs as locals of the test
    // body.
    bool Start(DllWebServer& server, std::string& error) {
        return server.start(
            port, [this](const WebRequest& request) { return board.Answer(request); }, error);
    }

    std::uint16_t port = FreePort();
    WebStatusBoard board;
};

TEST_F(DllWebServerTest, ServesTheFiguresWithTheTokenOnlyAndIsFreedAtTheStop) {
    TempDir folder;
    const std::wstring dll = WindowsPath(folder.file("drovana-web.dll"));
    // A copy of its own, so that the test can delete it at the end; TRUE makes the copy fail
    // rather than overwrite.
    ASSERT_TRUE(::CopyFileW(WindowsPath(DROVANA_WEB_DLL).c_str(), dll.c_str(), TRUE));
    DllWebServer server(dll);
    // The second round starts the same object on the same port again, which fails if stop() leaves
    // the port taken.
    for (int round = 0; round < 2; ++round) {
        std::string error;
        ASSERT_TRUE(server.ready(error)) << error;
        ASSERT_TRUE(Start(server, error)) << "round " << round << ": " << error;
        EXPECT_TRUE(server.running());
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        const auto figures = client.Get(std::string("/status.json?token=") + kToken);
        ASSERT_TRUE(figures) << "round " << round;
        EXPECT_EQ(figures->status, 200);
        // rfind from position 0 is a prefix test, so a charset after the type passes.
        EXPECT_EQ(figures->get_header_value("Content-Type").rfind("application/json", 0), 0U);
        EXPECT_NE(figures->body.find("\"4:30\""), std::string::npos) << figures->body;
        const auto refused = client.Get("/status.json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
        // With the right token, so that the method alone is the reason for the refusal: 405, not
        // 403.
        const auto wrongMethod = client.Put(std::string("/status.json?token=") + kToken);
        ASSERT_TRUE(wrongMethod);
        EXPECT_EQ(wrongMethod->status, 405);
        EXPECT_EQ(wrongMethod->get_header_value("Allow"), "GET, HEAD");

        server.stop();
        EXPECT_FALSE(server.running());
        // No response at all is expected: the result is false when the connection fails, while
        // even a 403 would make it true.
        EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/"));
    }
    // Windows does not delete a DLL that is mapped into a process, so this succeeds only once it
    // is unloaded.
    EXPECT_TRUE(::DeleteFileW(dll.c_str())) << "the DLL stays loaded after the stop";
}

TEST_F(DllWebServerTest, APortInUseGivesTheServersReason) {
    DllWebServer first(WindowsPath(DROVANA_WEB_DLL));
    DllWebServer second(WindowsPath(DROVANA_WEB_DLL));
    std::string error;
    ASSERT_TRUE(Start(first, error)) << error;
    EXPECT_FALSE(Start(second, error));
    EXPECT_EQ(error, "the port is in use or not allowed");
    EXPECT_TRUE(first.running());  // the DLL is shared: the refused one leaves it loaded
    EXPECT_TRUE(httplib::Client("127.0.0.1", port).Get(std::string("/?token=") + kToken));
}

// One row for each kind of refusal. At most one of file and copyOf is set: with both, CopyFileW
// would find the file already there and fail.
struct RefusedDll {
    // Becomes part of the test's name, so it holds only letters and digits.
    const char* name;
    const char* file;    // drovana-web.dll in a fresh folder with these bytes; "": none
    const char* copyOf;  // or a copy of this DLL
    const char* reasonHas;
};

const RefusedDll kRefusedDlls[] = {
    {.name = "Missing", .file = "", .copyOf = "", .reasonHas = ", the page's server, is missing"},
    {.name = "Damaged",
     .file = "MZ this is not a library",
     .copyOf = "",
     .reasonHas = "drovana-web.dll does not load (Windows error "},
    {.name = "OtherVersion",
     .file = "",
     .copyOf = DROVANA_OTHER_VERSION_WEB_DLL,
     .reasonHas = "drovana-web.dll is not the one of this drovana.exe"},
};

class RefusedDllTable : public DllWebServerTest,
                        public ::testing::WithParamInterface<RefusedDll> {};

TEST_P(RefusedDllTable, MakesTheStartFailWithTheReason) {
    const RefusedDll& c = GetParam();
    TempDir folder;
    const std::string dll = folder.file("drovana-web.dll");
    if (*c.file != '\0') {
        ASSERT_TRUE(WriteFileBytes(dll, c.file));
    }
    if (*c.copyOf != '\0') {
        ASSERT_TRUE(::CopyFileW(WindowsPath(c.copyOf).c_str(), WindowsPath(dll).c_str(), TRUE));
    }
    DllWebServer server(WindowsPath(dll));
    std::string error;
    EXPECT_FALSE(server.ready(error));
    EXPECT_NE(error.find(c.reasonHas), std::string::npos) << error;
    // Cleared so that the text left by ready() cannot satisfy the check on start().
    error.clear();
    EXPECT_FALSE(Start(server, error));
    EXPECT_NE(error.find(c.reasonHas), std::string::npos) << error;
    EXPECT_FALSE(server.running());
    // Only the copied row has a real library that can stay loaded after its version is refused.
    if (*c.copyOf != '\0') {
        EXPECT_TRUE(::DeleteFileW(WindowsPath(dll).c_str())) << "the refused DLL stays loaded";
    }
}

INSTANTIATE_TEST_SUITE_P(DllWebServer, RefusedDllTable, ::testing::ValuesIn(kRefusedDlls),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace drovana::testing
