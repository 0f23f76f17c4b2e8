#include "net/ServiceFinder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/DebugLog.h"
#include "engine/Timer.h"
#include "net/NetError.h"
#include "net/ServiceType.h"

namespace net {

namespace {

std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

// What one resolve step's reply left behind.
struct ResolveContext {
    ServiceSearch* search = nullptr;
    bool replied = false;
};

void resolveReply(DnsSdRef, DnsSdFlags, uint32_t, DnsSdError error, const char*,
                  const char* hostTarget, uint16_t port, uint16_t, const unsigned char*,
                  void* context) {
    auto* state = static_cast<ResolveContext*>(context);
    state->replied = true;
    if (error != 0) return;
    state->search->host = text(hostTarget);
    state->search->port = ntohs(port);
}

void recordReply(DnsSdRef, DnsSdFlags flags, uint32_t, DnsSdError error, const char*,
                 uint16_t recordType, uint16_t recordClass, uint16_t dataLength, const void* data,
                 uint32_t, void* context) {
    auto* state = static_cast<ResolveContext*>(context);
    state->replied = true;
    // Only a complete IPv4 address record is taken: the data come from the
    // network through the daemon.
    if (error != 0 || !(flags & kDnsSdAdd) || recordType != kDnsTypeA ||
        recordClass != kDnsClassIn || dataLength != 4 || !data)
        return;
    uint32_t ip = 0;
    std::memcpy(&ip, data, 4); // network byte order as it stands
    state->search->ip = ip;
}

// Resolve's wait limit in whole milliseconds: whole seconds plus the
// fraction truncated to milliseconds; the default for none given (0 or less,
// or not a number); kNoLimit for an infinite time-out, which waits until the
// reply comes or the daemon goes away.
constexpr int kNoLimit = -1;

int limitMilliseconds(double timeout) {
    if (!(timeout > 0.0)) timeout = ServiceFinder::kDefaultResolveTimeout;
    if (std::isinf(timeout)) return kNoLimit;
    const double seconds = std::floor(timeout);
    const double ms = seconds * 1000.0 + std::floor((timeout - seconds) * 1000.0);
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

enum class Step { Replied, TimedOut, SocketError, ProcessError };

// Waits for the reply of `ref` and processes results until its callback has
// run or the time since `start` reaches `limitMs`.
Step awaitReply(const DnsSdApi& api, DnsSdRef ref, const ResolveContext& state, double start,
                int limitMs, DnsSdError& processError, int& socketError) {
    const int fd = api.refSockFd(ref);
    for (;;) {
        int waitMs = kNoLimit;
        if (limitMs != kNoLimit) {
            const double elapsedMs = (timer::getTime() - start) * 1000.0;
            const double left = static_cast<double>(limitMs) - std::max(0.0, elapsedMs);
            if (left <= 0.0) return Step::TimedOut;
            waitMs = static_cast<int>(left);
        }
        const int ready = waitReadable(api, fd, waitMs);
        if (ready == 0) return Step::TimedOut;
        if (ready < 0) {
            socketError = lastError();
            if (socketError == EINTR) continue;
            return Step::SocketError;
        }
        processError = api.processResult(ref);
        if (processError != 0) return Step::ProcessError;
        // Avahi's library wakes its socket before the reply itself arrives.
        if (state.replied) return Step::Replied;
    }
}

// What the log says when a query of the resolve gets no reply.
struct QueryTexts {
    const char* timedOut;
    const char* socketError; // one %s: the socket's error text
};

// Waits for the reply of `ref` (see awaitReply), releases `ref`, and logs
// why there was none. True when the reply's callback ran.
bool finishQuery(const DnsSdApi& api, DnsSdRef ref, const ResolveContext& state, double start,
                 int limitMs, const QueryTexts& texts) {
    DnsSdError processError = 0;
    int socketError = 0;
    const Step step = awaitReply(api, ref, state, start, limitMs, processError, socketError);
    api.refDeallocate(ref);
    switch (step) {
    case Step::TimedOut:
        dbg::print("%s", texts.timedOut);
        return false;
    case Step::SocketError:
        dbg::print(texts.socketError, errorString(socketError).c_str());
        return false;
    case Step::ProcessError:
        dbg::print("Error processing service resolution result: %i",
                   static_cast<int>(processError));
        return false;
    case Step::Replied:
        break;
    }
    return true;
}

} // namespace

ServiceFinder::~ServiceFinder() {
    release();
}

bool ServiceFinder::find(Found found, const std::string& type, const std::string& name,
                         double timeout) {
    if (!dnsSd()) return false;
    if (m_processing) {
        m_pending = Pending::Find;
        m_pendingFound = std::move(found);
        m_pendingType = type;
        m_pendingName = name;
        m_pendingTimeout = timeout;
        return true;
    }
    return startBrowse(std::move(found), type, name, timeout);
}

bool ServiceFinder::startBrowse(Found found, const std::string& type, const std::string& name,
                                double timeout) {
    const DnsSdApi* api = dnsSd();
    if (!api) return false;
    release();
    m_found = std::move(found);
    m_deadline = (timeout != 0.0 && !std::isnan(timeout)) ? timer::getTime() + timeout : 0.0;
    m_type = normalizeServiceType(type);
    m_filter = name;
    DnsSdRef ref = nullptr;
    const DnsSdError error =
        api->browse(&ref, 0, 0, m_type.c_str(), nullptr, &ServiceFinder::browseReply, this);
    if (error != 0) {
        if (ref) api->refDeallocate(ref);
        m_deadline = 0.0;
        dbg::print("Failed to browse for services: %i", static_cast<int>(error));
        return false;
    }
    m_ref = ref;
    m_api = api;
    m_fd = api->refSockFd(ref);
    m_done = false;
    return true;
}

void ServiceFinder::browseReply(DnsSdRef, DnsSdFlags flags, uint32_t, DnsSdError error,
                                const char* serviceName, const char* type, const char* domain,
                                void* context) {
    auto* finder = static_cast<ServiceFinder*>(context);
    if (error != 0 || !(flags & kDnsSdAdd)) return;
    ServiceSearch search;
    const std::string name = text(serviceName);
    if (finder->m_filter.empty() || finder->m_filter == name) {
        search.name = name;
        search.type = text(type);
        search.domain = text(domain);
        if (finder->m_found) {
            // Nothing may unwind through the library's C code.
            try {
                finder->m_found(search);
            } catch (const std::exception& failure) {
                dbg::print("ServiceFinder: found callback failed - %s", failure.what());
            } catch (...) {
                dbg::print("ServiceFinder: found callback failed");
            }
        }
    }
    finder->m_done = search.quit || !(flags & kDnsSdMoreComing);
}

bool ServiceFinder::update() {
    // From inside the found callback: the replies are being processed
    // already, and the library's processing must not be entered again; the
    // outer update carries out what the callback asked for.
    if (m_processing) return m_pending != Pending::Stop && (m_ref || m_pending == Pending::Find);
    const DnsSdApi* api = m_api;
    if (!m_ref || !api) return false;
    const int ready = waitReadable(*api, m_fd, 0);
    if (ready < 0) {
        const int code = lastError();
        stop();
        dbg::print("Socket error retrieving service browse result: %s", errorString(code).c_str());
        return false;
    }
    if (ready > 0) {
        m_processing = true;
        const DnsSdError error = api->processResult(m_ref);
        m_processing = false;
        if (error != 0)
            dbg::print("Error processing service browse result: %i", static_cast<int>(error));
        const Pending pending = m_pending;
        m_pending = Pending::None;
        if (pending == Pending::Stop) {
            stop();
        } else if (pending == Pending::Find) {
            Found found = std::move(m_pendingFound);
            m_pendingFound = nullptr;
            startBrowse(std::move(found), m_pendingType, m_pendingName, m_pendingTimeout);
        }
        if (!m_ref) return false;
    }
    if (!m_done && (m_deadline <= 0.0 || !(timer::getTime() > m_deadline))) return true;
    stop();
    return false;
}

void ServiceFinder::stop() {
    if (m_processing) {
        m_pending = Pending::Stop;
        m_pendingFound = nullptr;
        return;
    }
    release();
}

void ServiceFinder::release() {
    // The reference goes back to the library that made it.
    if (m_ref && m_api) m_api->refDeallocate(m_ref);
    m_ref = nullptr;
    m_api = nullptr;
    m_fd = -1;
    m_deadline = 0.0;
}

ConnectionInfo ServiceFinder::resolve(ServiceSearch& search, double timeout) {
    const DnsSdApi* api = dnsSd();
    if (!api) return ConnectionInfo();
    search.host.clear();
    search.port = 0;
    search.ip = 0;
    ResolveContext state;
    state.search = &search;
    DnsSdRef ref = nullptr;
    DnsSdError error = api->resolve(&ref, 0, 0, search.name.c_str(), search.type.c_str(),
                                    search.domain.c_str(), &resolveReply, &state);
    if (error != 0) {
        if (ref) api->refDeallocate(ref);
        dbg::print("Failed to resolve services: %i", static_cast<int>(error));
        return ConnectionInfo();
    }
    const int limitMs = limitMilliseconds(timeout);
    const double start = timer::getTime();
    if (!finishQuery(*api, ref, state, start, limitMs,
                     {"Service resolution timed out.", "Socket error resolving service: %s"}))
        return ConnectionInfo();
    if (search.host.empty() || search.port == 0) {
        dbg::print("Failed to resolve service.");
        return ConnectionInfo();
    }

    state.replied = false;
    ref = nullptr;
    error = api->queryRecord(&ref, 0, 0, search.host.c_str(), kDnsTypeA, kDnsClassIn, &recordReply,
                             &state);
    if (error != 0) {
        if (ref) api->refDeallocate(ref);
        dbg::print("Failed to query service's ip: %i", static_cast<int>(error));
        return ConnectionInfo();
    }
    if (!finishQuery(*api, ref, state, start, limitMs,
                     {"Service resolution timed out while querying ip.",
                      "Socket error querying service's ip: %s"}))
        return ConnectionInfo();
    if (search.ip == 0) {
        dbg::print("Failed to query service's ip.");
        return ConnectionInfo();
    }
    ConnectionInfo info;
    info.name = search.name;
    info.ip = search.ip;
    info.port = static_cast<uint32_t>(search.port);
    return info;
}

} // namespace net
