/*
 * Builds and hands out the DNS-SD function table. dnsSd() returns an installed test override when
 * it is complete. Otherwise it returns the system table, loaded once on first use from
 * libdns_sd.so.1 or, failing that, libdns_sd.so. An incomplete table gives null, so callers check
 * dnsSd() before any call.
 */
#include "net/DnsSdApi.h"

#include <dlfcn.h>
#include <poll.h>
#include <stdlib.h>

namespace net {

namespace {

// Set by setDnsSdApi and not owned, so a table must outlive its installation.
const DnsSdApi* g_override = nullptr;

template <typename F>
void lookUp(void* library, const char* symbol, F& function) {
    function = reinterpret_cast<F>(dlsym(library, symbol));
}

const DnsSdApi* systemApi() {
    // The lambda runs only once as a function-local static initialiser, so a failed load is never
    // retried in this process.
    static const DnsSdApi api = [] {
        // Avahi's library warns on stderr that it is a compatibility layer
        // unless told not to; the caller's own setting wins.
        setenv("AVAHI_COMPAT_NOWARN", "1", 0);
        DnsSdApi loaded = loadDnsSdApi("libdns_sd.so.1");
        if (!loaded.complete()) loaded = loadDnsSdApi("libdns_sd.so");
        return loaded;
    }();
    return api.complete() ? &api : nullptr;
}

} // namespace

bool DnsSdApi::complete() const {
    return browse && resolve && queryRecord && registerService && refSockFd && processResult &&
           refDeallocate;
}

const DnsSdApi* dnsSd() {
    // An installed but incomplete override makes DNS-SD count as missing instead of falling back
    // to the system library.
    if (g_override) return g_override->complete() ? g_override : nullptr;
    return systemApi();
}

int waitReadable(const DnsSdApi& api, int fd, int timeoutMs) {
    if (api.waitReadable) return api.waitReadable(fd, timeoutMs);
    if (fd < 0) return -1;
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs);
}

DnsSdApi loadDnsSdApi(const char* name) {
    DnsSdApi api;
    void* library = name ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library) return api;
    lookUp(library, "DNSServiceBrowse", api.browse);
    lookUp(library, "DNSServiceResolve", api.resolve);
    lookUp(library, "DNSServiceQueryRecord", api.queryRecord);
    lookUp(library, "DNSServiceRegister", api.registerService);
    lookUp(library, "DNSServiceRefSockFD", api.refSockFd);
    lookUp(library, "DNSServiceProcessResult", api.processResult);
    lookUp(library, "DNSServiceRefDeallocate", api.refDeallocate);
    return api;
}

const DnsSdApi* setDnsSdApi(const DnsSdApi* api) {
    const DnsSdApi* previous = g_override;
    g_override = api;
    return previous;
}

} // namespace net
