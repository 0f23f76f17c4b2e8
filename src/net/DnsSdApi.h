#pragma once
// The DNS-SD functions this layer uses, as a table of function pointers.
// The system's table comes from Avahi's compatibility library
// (libdns_sd.so.1), loaded at run time with dlopen: there is no header or
// link dependency, and a machine without the library simply has no DNS-SD.
// The prototypes below are our own, written after the library's documented
// calling conventions. DNS-SD counts as present only when all seven
// functions resolve; a partial library is treated as missing, so no
// operation can call a null function.
//
// Tests install a table of their own (setDnsSdApi) to drive replies,
// errors and time-outs deterministically.

#include <cstdint>

namespace net {

// An opaque reference to one DNS-SD operation in progress.
using DnsSdRef = struct DnsSdOperation*;
using DnsSdFlags = uint32_t;
using DnsSdError = int32_t;

// Reply flags.
constexpr DnsSdFlags kDnsSdMoreComing = 0x1;
constexpr DnsSdFlags kDnsSdAdd = 0x2;
// DNS record type A and class IN.
constexpr uint16_t kDnsTypeA = 1;
constexpr uint16_t kDnsClassIn = 1;

using DnsSdBrowseReply = void (*)(DnsSdRef ref, DnsSdFlags flags, uint32_t interfaceIndex,
                                  DnsSdError error, const char* serviceName, const char* type,
                                  const char* domain, void* context);
// `port` in network byte order.
using DnsSdResolveReply = void (*)(DnsSdRef ref, DnsSdFlags flags, uint32_t interfaceIndex,
                                   DnsSdError error, const char* fullName, const char* hostTarget,
                                   uint16_t port, uint16_t textLength, const unsigned char* text,
                                   void* context);
using DnsSdRecordReply = void (*)(DnsSdRef ref, DnsSdFlags flags, uint32_t interfaceIndex,
                                  DnsSdError error, const char* fullName, uint16_t recordType,
                                  uint16_t recordClass, uint16_t dataLength, const void* data,
                                  uint32_t ttl, void* context);
using DnsSdRegisterReply = void (*)(DnsSdRef ref, DnsSdFlags flags, DnsSdError error,
                                    const char* name, const char* type, const char* domain,
                                    void* context);

struct DnsSdApi {
    DnsSdError (*browse)(DnsSdRef* ref, DnsSdFlags flags, uint32_t interfaceIndex,
                         const char* type, const char* domain, DnsSdBrowseReply reply,
                         void* context) = nullptr;
    DnsSdError (*resolve)(DnsSdRef* ref, DnsSdFlags flags, uint32_t interfaceIndex,
                          const char* name, const char* type, const char* domain,
                          DnsSdResolveReply reply, void* context) = nullptr;
    DnsSdError (*queryRecord)(DnsSdRef* ref, DnsSdFlags flags, uint32_t interfaceIndex,
                              const char* fullName, uint16_t recordType, uint16_t recordClass,
                              DnsSdRecordReply reply, void* context) = nullptr;
    // `port` in network byte order.
    DnsSdError (*registerService)(DnsSdRef* ref, DnsSdFlags flags, uint32_t interfaceIndex,
                                  const char* name, const char* type, const char* domain,
                                  const char* host, uint16_t port, uint16_t textLength,
                                  const void* text, DnsSdRegisterReply reply,
                                  void* context) = nullptr;
    int (*refSockFd)(DnsSdRef ref) = nullptr;
    DnsSdError (*processResult)(DnsSdRef ref) = nullptr;
    void (*refDeallocate)(DnsSdRef ref) = nullptr;

    // Not a DNS-SD function: how this layer waits for a reference's socket
    // to become readable (poll for reading, `timeoutMs` 0 does not wait).
    // > 0 readable, 0 timed out, -1 error (errno set). Null: poll(2).
    int (*waitReadable)(int fd, int timeoutMs) = nullptr;

    // True when all seven DNS-SD functions are set.
    bool complete() const;
};

// The table every operation uses, or null when DNS-SD is missing. The
// system's library is loaded on the first call.
const DnsSdApi* dnsSd();

// Waits for `fd` through api.waitReadable, or poll(2) when it is null.
int waitReadable(const DnsSdApi& api, int fd, int timeoutMs);

// Looks the seven functions up in the library `name` (dlopen, local
// symbols). The table may be incomplete; a library that does not load gives
// an empty table. The library stays loaded.
DnsSdApi loadDnsSdApi(const char* name);

// Replaces the table dnsSd() returns (null: the system's library again) and
// returns the previous override. An incomplete table counts as missing.
const DnsSdApi* setDnsSdApi(const DnsSdApi* api);

} // namespace net
