/*
 * Replaces the active DNS-SD function table with static functions that record every call in ops,
 * calls, waits and deallocated for the test to inspect. The static functions reach the live
 * instance through s_current, so only one instance may exist at a time, and it must outlive every
 * call made by the code under test. A test queues Entry callbacks on an Op, usually from onStart,
 * and each processResult call pops one and invokes the reply pointer the caller registered,
 * passing its context. A depth count around each reply lets tests detect re-entry into
 * processResult and refs deallocated from inside a reply.
 */
#pragma once
// A stand-in DNS-SD library for tests: installs its own function table for
// its lifetime. Every operation started through it is an Op with a queue of
// replies; the library's result processing runs the front entry (an empty
// entry only wakes the socket, as Avahi's library does before a reply).
// Waiting on an Op's socket says readable while its queue holds entries;
// otherwise it times out, moving the fake clock by the time waited.

#include <arpa/inet.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/DnsSdApi.h"
#include "support/FakeClock.h"

namespace test {

class FakeDnsSd {
public:
    enum Kind { Browse, Resolve, Query, Register };
    struct Op;
    using Entry = std::function<void(Op&)>;
    // An Op's address is handed out as the DnsSdRef, so the code under test only ever holds a
    // pointer to an entry owned by ops.
    struct Op {
        Kind kind;
        std::string type, name, domain, host;
        uint16_t port = 0; // network order, as registered
        net::DnsSdBrowseReply browseReply = nullptr;
        net::DnsSdResolveReply resolveReply = nullptr;
        net::DnsSdRecordReply recordReply = nullptr;
        void* context = nullptr;
        std::deque<Entry> queue;
        // Marks a deallocated ref; the Op stays in ops, so its pointer remains valid for later
        // checks.
        bool freed = false;
        // Set to 1000 plus the Op's index, giving each Op a distinct number that waitReadable
        // matches against.
        int fd = -1;
        net::DnsSdRef ref() { return reinterpret_cast<net::DnsSdRef>(this); }
    };

    // s_current is set before the table is installed, so calls made through the table find this
    // instance; the previous table is kept for the destructor to restore.
    explicit FakeDnsSd(FakeClock* clock = nullptr) : m_clock(clock) {
        m_table.browse = &browse;
        m_table.resolve = &resolve;
        m_table.queryRecord = &queryRecord;
        m_table.registerService = &registerService;
        m_table.refSockFd = &refSockFd;
        m_table.processResult = &processResult;
        m_table.refDeallocate = &refDeallocate;
        m_table.waitReadable = &waitReadable;
        s_current = this;
        m_previous = net::setDnsSdApi(&m_table);
    }
    ~FakeDnsSd() {
        net::setDnsSdApi(m_previous);
        s_current = nullptr;
    }
    FakeDnsSd(const FakeDnsSd&) = delete;
    FakeDnsSd& operator=(const FakeDnsSd&) = delete;

    // The table, to break on purpose (a partial library).
    net::DnsSdApi& table() { return m_table; }

    // Replies.
    static Entry browseEntry(net::DnsSdFlags flags, const std::string& name,
                             net::DnsSdError error = 0) {
        // name is captured by value, so the entry does not depend on the caller's string; type and
        // domain are fixed to _chat._tcp. and local.
        return [=](Op& op) {
            op.browseReply(op.ref(), flags, 0, error, name.c_str(), "_chat._tcp.", "local.",
                           op.context);
        };
    }
    static Entry resolveEntry(const std::string& host, uint16_t port, net::DnsSdError error = 0) {
        return [=](Op& op) {
            // The port is given in host order and converted with htons for the reply; the text
            // record is empty, with length 0 and a null pointer.
            op.resolveReply(op.ref(), 0, 0, error, "full", host.c_str(),
                            htons(port), 0, nullptr,
                            op.context);
        };
    }
    // An empty data vector passes a null pointer with length 0; the record is reported under the
    // host name the query asked for, with a TTL of 120.
    static Entry recordEntry(std::vector<unsigned char> data, uint16_t type = net::kDnsTypeA,
                             net::DnsSdFlags flags = net::kDnsSdAdd, uint16_t cls = net::kDnsClassIn,
                             net::DnsSdError error = 0) {
        return [=](Op& op) {
            op.recordReply(op.ref(), flags, 0, error, op.host.c_str(), type, cls,
                           static_cast<uint16_t>(data.size()), data.empty() ? nullptr : data.data(),
                           120, op.context);
        };
    }
    // Does nothing when run, but as a queued entry it still makes waitReadable report the socket
    // readable.
    static Entry wakeUp() { return [](Op&) {}; }
    // Moves the fake clock as if the reply took `seconds`.
    Entry delay(double seconds) {
        // Without a clock the delay does nothing.
        return [this, seconds](Op&) {
            if (m_clock) m_clock->advanceSeconds(seconds);
        };
    }

    // Errors the calls return.
    net::DnsSdError browseError = 0, resolveError = 0, queryError = 0, registerError = 0,
                    processError = 0;
    bool socketError = false;
    // Called with each new Op (to queue its replies).
    std::function<void(Op&)> onStart;

    // unique_ptr keeps each Op at a stable address while the vector grows.
    std::vector<std::unique_ptr<Op>> ops;
    std::vector<int> waits;       // the time-outs waited with, in ms
    std::vector<Op*> deallocated; // in order
    // refSockFd, processResult and refDeallocate are counted too; waitReadable is not.
    int calls = 0;                // every DNS-SD function call
    bool freedWhileProcessing = false;
    bool processedWhileProcessing = false; // processResult re-entered from a reply

    // Searches newest first, so it returns the most recent Op of that kind, or nullptr when there
    // is none.
    Op* last(Kind kind) {
        for (auto it = ops.rbegin(); it != ops.rend(); ++it)
            if ((*it)->kind == kind) return it->get();
        return nullptr;
    }
    // Counts the Ops not yet deallocated, that is, refs the code under test still holds.
    int live() const {
        int n = 0;
        for (const auto& op : ops) n += op->freed ? 0 : 1;
        return n;
    }

private:
    // Requires a live instance; s_current is dereferenced without a check.
    static FakeDnsSd& self() { return *s_current; }
    static Op* start(Kind kind, net::DnsSdRef* ref) {
        auto op = std::make_unique<Op>();
        op->kind = kind;
        // For example, the third Op created gets fd 1002.
        op->fd = 1000 + static_cast<int>(self().ops.size());
        *ref = op->ref();
        self().ops.push_back(std::move(op));
        return self().ops.back().get();
    }
    static std::string str(const char* s) { return s ? s : ""; }

    static net::DnsSdError browse(net::DnsSdRef* ref, net::DnsSdFlags, uint32_t, const char* type,
                                  const char*, net::DnsSdBrowseReply reply, void* context) {
        ++self().calls;
        // A configured error fails the call before any Op is made, so no ref is handed out.
        if (self().browseError) return self().browseError;
        Op* op = start(Browse, ref);
        op->type = str(type);
        op->browseReply = reply;
        op->context = context;
        if (self().onStart) self().onStart(*op);
        return 0;
    }
    static net::DnsSdError resolve(net::DnsSdRef* ref, net::DnsSdFlags, uint32_t, const char* name,
                                   const char* type, const char* domain,
                                   net::DnsSdResolveReply reply, void* context) {
        ++self().calls;
        if (self().resolveError) return self().resolveError;
        Op* op = start(Resolve, ref);
        op->name = str(name);
        op->type = str(type);
        op->domain = str(domain);
        op->resolveReply = reply;
        op->context = context;
        if (self().onStart) self().onStart(*op);
        return 0;
    }
    static net::DnsSdError queryRecord(net::DnsSdRef* ref, net::DnsSdFlags, uint32_t,
                                       const char* fullName, uint16_t, uint16_t,
                                       net::DnsSdRecordReply reply, void* context) {
        ++self().calls;
        if (self().queryError) return self().queryError;
        Op* op = start(Query, ref);
        op->host = str(fullName);
        op->recordReply = reply;
        op->context = context;
        if (self().onStart) self().onStart(*op);
        return 0;
    }
    // Register records only type and port; it stores no reply callback or context and does not
    // call onStart.
    static net::DnsSdError registerService(net::DnsSdRef* ref, net::DnsSdFlags, uint32_t,
                                           const char*, const char* type, const char*, const char*,
                                           uint16_t port, uint16_t, const void*,
                                           net::DnsSdRegisterReply, void*) {
        ++self().calls;
        if (self().registerError) return self().registerError;
        Op* op = start(Register, ref);
        op->type = str(type);
        op->port = port;
        return 0;
    }
    static int refSockFd(net::DnsSdRef ref) {
        ++self().calls;
        return reinterpret_cast<Op*>(ref)->fd;
    }
    static net::DnsSdError processResult(net::DnsSdRef ref) {
        ++self().calls;
        // processError fails the call before the queue is touched, so the front entry stays for a
        // later call.
        if (self().processError) return self().processError;
        Op* op = reinterpret_cast<Op*>(ref);
        // An empty queue is not an error; the call simply returns 0.
        if (op->queue.empty()) return 0;
        // The entry is moved out and popped before it runs, so a reply that processes the same ref
        // again gets the next entry.
        Entry entry = std::move(op->queue.front());
        op->queue.pop_front();
        // Nests as the library does: a result processed from inside a
        // reply's callback is processed inside the outer one.
        FakeDnsSd& fake = self();
        if (fake.m_processing > 0) fake.processedWhileProcessing = true;
        ++fake.m_processing;
        if (entry) entry(*op);
        --fake.m_processing;
        return 0;
    }
    // Only marks the Op as freed; nothing is erased, so a reply still running on it can keep using
    // it.
    static void refDeallocate(net::DnsSdRef ref) {
        ++self().calls;
        Op* op = reinterpret_cast<Op*>(ref);
        if (self().m_processing > 0) self().freedWhileProcessing = true;
        op->freed = true;
        self().deallocated.push_back(op);
    }
    static int waitReadable(int fd, int timeoutMs) {
        FakeDnsSd& fake = self();
        // Every timeout is recorded before the outcome is decided, including the socket-error
        // case.
        fake.waits.push_back(timeoutMs);
        if (fake.socketError) {
            errno = EBADF;
            return -1;
        }
        for (const auto& op : fake.ops)
            if (op->fd == fd && !op->freed && !op->queue.empty()) return 1;
        // On time-out the fake clock moves by the full wait, e.g. 250 ms becomes 250000000 ns; a
        // zero wait moves nothing.
        if (fake.m_clock && timeoutMs > 0) fake.m_clock->advanceNanoseconds(static_cast<uint64_t>(timeoutMs) * 1000000u);
        return 0;
    }

    // An inline static member lets the header define it once for every test file that includes it.
    static inline FakeDnsSd* s_current = nullptr;
    net::DnsSdApi m_table;
    const net::DnsSdApi* m_previous = nullptr;
    FakeClock* m_clock;
    int m_processing = 0; // depth of processResult calls running a reply
};

} // namespace test
