#pragma once

// The C interface of drovana-web.dll, the page's server on Windows (HttplibWebServer in a DLL of
// its own, so that cpp-httplib's code stays out of drovana.exe). Each side has its own static
// C++ library: only these plain types cross, no C++ object, exception or allocation. Texts are
// pointer and length, valid for the call that hands them over.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Raised on any change below; drovana.exe refuses a DLL that exports another.
#define DROVANA_WEB_ABI_VERSION 1u

typedef struct DrovanaWebText {
    const char* data;
    size_t size;
} DrovanaWebText;

typedef struct DrovanaWebRequest {
    DrovanaWebText method;
    DrovanaWebText target;
    DrovanaWebText host;  // empty when there was none
} DrovanaWebRequest;

typedef struct DrovanaWebHeader {
    DrovanaWebText name;
    DrovanaWebText value;
} DrovanaWebHeader;

typedef struct DrovanaWebAnswer {
    int status;
    DrovanaWebText contentType;  // empty: no body
    DrovanaWebText body;
    const DrovanaWebHeader* headers;
    size_t headerCount;
} DrovanaWebAnswer;

typedef struct DrovanaWebLimits {
    int connections;
    int idleSeconds;
    int readSeconds;
    int writeSeconds;
} DrovanaWebLimits;

// The DLL's side of one answer: copies it before it returns.
typedef void (*DrovanaWebReply)(void* replyContext, const DrovanaWebAnswer* answer);
// The program's handler, on the server's threads: calls `reply` once with the answer. A handler
// that does not reply gets a 500 sent.
typedef void (*DrovanaWebHandler)(void* context, const DrovanaWebRequest* request,
                                  DrovanaWebReply reply, void* replyContext);

typedef struct DrovanaWebServer DrovanaWebServer;

// The exports, by these names.
#define DROVANA_WEB_ABI_VERSION_NAME "drovana_web_abi_version"
#define DROVANA_WEB_START_NAME "drovana_web_start"
#define DROVANA_WEB_STOP_NAME "drovana_web_stop"
#define DROVANA_WEB_RUNNING_NAME "drovana_web_running"

typedef uint32_t (*DrovanaWebAbiVersionFunction)(void);
// A server listening on every IPv4 address at `port`, or null with the reason (NUL-terminated,
// cut to `errorSize`) in `error`.
typedef DrovanaWebServer* (*DrovanaWebStartFunction)(uint16_t port, const DrovanaWebLimits* limits,
                                                     DrovanaWebHandler handler, void* context,
                                                     char* error, size_t errorSize);
// Closes the server and every connection, frees it; returns once no handler runs.
typedef void (*DrovanaWebStopFunction)(DrovanaWebServer* server);
typedef int (*DrovanaWebRunningFunction)(const DrovanaWebServer* server);

}  // extern "C"
