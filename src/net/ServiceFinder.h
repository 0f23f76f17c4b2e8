#pragma once
// Browses for DNS-SD services of one type and reports each one found
// through a callback; resolves a found service into a ConnectionInfo.
//
// Polled from the main thread: find() starts a browse, update() hands
// ready replies to the found callback and says whether the browse goes on.
// A browse ends after the first batch of replies the daemon delivers
// together (the more-coming flag clear), when the receiver sets quit, at the
// deadline, on stop(), or when find() starts another one.
//
// Re-entrancy: the found callback runs inside the library's result
// processing. find() or stop() called from inside it (on this finder) take
// effect once that processing has returned, so the library never sees its
// reference freed under it and the running callback is never replaced while
// it runs; update() called from inside it processes nothing (it says whether
// the browse goes on). An exception thrown by the callback is caught and
// logged there.
//
// Without DNS-SD (see DnsSdApi.h) every operation fails quietly.

#include <functional>
#include <string>

#include "net/ConnectionInfo.h"
#include "net/DnsSdApi.h"
#include "net/ServiceSearch.h"

namespace net {

class ServiceFinder {
public:
    // Receives each service found; valid only during the call.
    using Found = std::function<void(ServiceSearch& search)>;

    // The limit resolve() applies when it is given none (a time-out of 0 or
    // less, or not a number), in seconds.
    static constexpr double kDefaultResolveTimeout = 5.0;

    ServiceFinder() = default;
    virtual ~ServiceFinder();
    ServiceFinder(const ServiceFinder&) = delete;
    ServiceFinder& operator=(const ServiceFinder&) = delete;

    // Starts browsing for `type` (normalised, see ServiceType.h), reporting
    // only services named `name` (all when empty), until `timeout` seconds
    // on the frame clock have passed. The deadline is the frame clock's time
    // plus `timeout`; a `timeout` of 0 or not a number, or a deadline of 0 or
    // less (a negative `timeout` larger than the time since start-up), means
    // no deadline, and the browse goes on until stopped. Any other negative
    // `timeout` gives a deadline already passed: the first update handles
    // what is ready, then ends the browse. Replaces a browse in progress.
    // False when DNS-SD is missing or the browse cannot start.
    bool find(Found found, const std::string& type, const std::string& name, double timeout);
    // Processes ready replies. False once the browse has ended (and then
    // stops it), true while it goes on.
    bool update();
    // Ends the browse in progress; the callback stays.
    void stop();
    bool browsing() const { return m_ref != nullptr; }

    // Looks up the host and port of `search`, then the host's IPv4 address,
    // waiting up to `timeout` seconds in all (kDefaultResolveTimeout when
    // timeout is 0 or less or not a number; an infinite timeout waits until
    // the replies come or the daemon closes the connection). Fills
    // search.host, port and ip; returns (search.name, ip, port), or the
    // default info on failure. Blocks.
    static ConnectionInfo resolve(ServiceSearch& search, double timeout);

private:
    static void browseReply(DnsSdRef ref, DnsSdFlags flags, uint32_t interfaceIndex,
                            DnsSdError error, const char* serviceName, const char* type,
                            const char* domain, void* context);
    bool startBrowse(Found found, const std::string& type, const std::string& name,
                     double timeout);
    void release();

    enum class Pending { None, Stop, Find };

    std::string m_filter;
    std::string m_type;
    Found m_found;
    double m_deadline = 0.0;
    DnsSdRef m_ref = nullptr;
    const DnsSdApi* m_api = nullptr; // the library m_ref belongs to
    int m_fd = -1;
    bool m_done = false;

    // Inside the library's result processing (see the header comment).
    bool m_processing = false;
    Pending m_pending = Pending::None;
    Found m_pendingFound;
    std::string m_pendingType;
    std::string m_pendingName;
    double m_pendingTimeout = 0.0;
};

} // namespace net
