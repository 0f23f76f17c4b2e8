/*
 * Tests for DNS-SD service discovery: type normalisation, loading the library's function table,
 * browsing with ServiceFinder, resolving a found service to an address and port, and registering
 * services with ServiceManager. Most tests first create a FakeDnsSd, whose fields script the
 * replies, errors and clock these classes see, and whose counters (calls, waits, live,
 * deallocated) the assertions read. find() starts a browse, each update() handles one reply and
 * returns whether the browse goes on, and the callback gets each ServiceSearch and may set quit.
 * The static resolve() waits first for the host and then for the address, within one time limit.
 * The last test uses the real library with no daemon reachable.
 */
#include "net/ServiceFinder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "net/FakeDnsSd.h"
#include "net/LoopbackPeer.h"
#include "net/ServiceManager.h"
#include "net/ServiceType.h"

namespace {

using net::kDnsSdAdd;
using net::kDnsSdMoreComing;
using net::ServiceFinder;
using net::ServiceSearch;
using test::FakeDnsSd;

// Each pair is an input and its expected result. The cases cover an empty type, a missing
// underscore, a type already ending in "._tcp", and a "._udp" type, which is not kept as UDP but
// gets "._tcp" appended.
TEST(ServiceTypeTest, TypesAreNormalisedToTcpWithALeadingUnderscore) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "._tcp"},           {"chat", "_chat._tcp"},         {"_chat", "_chat._tcp"},
        {"_chat._tcp", "_chat._tcp"}, {"_chat._udp", "_chat._udp._tcp"}, {"x._tcp", "_x._tcp"},
        {"._tcp", "_._tcp._tcp"}, {"_", "_._tcp"},
    };
    // The input is streamed into the failure message so that a failing row can be told apart from
    // the others.
    for (const auto& c : cases) EXPECT_EQ(net::normalizeServiceType(c.in), c.out) << c.in;
}

// complete() is true only when all seven entry points were found. libc has none of them, and a
// library file that does not exist also gives an incomplete table.
TEST(DnsSdApiTest, OnlyALibraryWithAllSevenFunctionsCounts) {
    EXPECT_FALSE(net::loadDnsSdApi("libc.so.6").complete());
    EXPECT_FALSE(net::loadDnsSdApi("libzv-no-such-library.so").complete());
    // Where Avahi's compatibility library is installed, all seven are found.
    void* library = dlopen("libdns_sd.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) GTEST_SKIP() << "Avahi's DNS-SD compatibility library is not installed";
    dlclose(library);
    EXPECT_TRUE(net::loadDnsSdApi("libdns_sd.so.1").complete());
}

// One missing function (a partial library): every operation fails quietly
// without calling anything.
TEST(DnsSdApiTest, PartialLibraryMakesEveryOperationFailQuietly) {
    // Each pass clears exactly one of the seven table entries, so each entry is checked alone.
    // Value 6 reaches the default branch.
    for (int missing = 0; missing < 7; ++missing) {
        SCOPED_TRACE(missing);
        test::LogLines log;
        FakeDnsSd fake;
        net::DnsSdApi& t = fake.table();
        switch (missing) {
        case 0: t.browse = nullptr; break;
        case 1: t.resolve = nullptr; break;
        case 2: t.queryRecord = nullptr; break;
        case 3: t.registerService = nullptr; break;
        case 4: t.refSockFd = nullptr; break;
        case 5: t.processResult = nullptr; break;
        default: t.refDeallocate = nullptr; break;
        }
        // Once any entry is null, net::dnsSd() must give null, and every operation below has to
        // cope with that.
        EXPECT_EQ(net::dnsSd(), nullptr);
        ServiceFinder finder;
        // With no usable library, find fails, update reports no browse, resolve gives port 0 and
        // registration fails.
        EXPECT_FALSE(finder.find([](ServiceSearch&) {}, "chat", "", 0));
        EXPECT_FALSE(finder.update());
        finder.stop();
        ServiceSearch search;
        search.name = "x";
        EXPECT_EQ(ServiceFinder::resolve(search, 1).port, 0u);
        EXPECT_FALSE(net::ServiceManager::startService("chat", 8080));
        net::ServiceManager::stopService("chat", 8080);
        net::ServiceManager::stopAllServices();
        // Zero calls into the table and an empty log show that none of these operations reached
        // the library or logged anything.
        EXPECT_EQ(fake.calls, 0);
        EXPECT_TRUE(log.lines.empty());
    }
}

// Found keeps a copy of every reported search. quitOn is written into search.quit on each call, so
// setting it true ends the browse after the first result.
struct Found {
    std::vector<ServiceSearch> searches;
    bool quitOn = false;
    ServiceFinder::Found callback() {
        // The lambda captures this, so a Found must outlive every update() that may call its
        // callback.
        return [this](ServiceSearch& search) {
            searches.push_back(search);
            search.quit = quitOn;
        };
    }
};

TEST(ServiceFinderTest, BrowseReportsABatchAndEndsWhenNoMoreIsComing) {
    FakeDnsSd fake;
    fake.onStart = [](FakeDnsSd::Op& op) {
        // kDnsSdMoreComing marks that more replies follow. update() keeps returning true while it
        // is set, and the first add without it ends the batch.
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
        // A reply without the add flag counts as a removal. Neither it nor the reply with an error
        // code is reported, and neither ends the browse.
        op.queue.push_back(FakeDnsSd::browseEntry(0, "removed"));                 // removal
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd, "failed", -65537)); // error
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd, "beta"));
    };
    Found found;
    ServiceFinder finder;
    // A last argument of 0 means no deadline, as DeadlinesOnTheFrameClock shows.
    ASSERT_TRUE(finder.find(found.callback(), "chat", "", 0));
    EXPECT_EQ(fake.last(FakeDnsSd::Browse)->type, "_chat._tcp");
    EXPECT_TRUE(finder.update()); // alpha, more coming
    EXPECT_TRUE(finder.update()); // removal ignored
    EXPECT_TRUE(finder.update()); // error ignored
    EXPECT_FALSE(finder.update()); // beta ends the batch
    ASSERT_EQ(found.searches.size(), 2u);
    EXPECT_EQ(found.searches[0].name, "alpha");
    // The reported type and domain carry trailing dots as in the reply, unlike the type passed to
    // the browse call.
    EXPECT_EQ(found.searches[0].type, "_chat._tcp.");
    EXPECT_EQ(found.searches[0].domain, "local.");
    EXPECT_EQ(found.searches[1].name, "beta");
    EXPECT_FALSE(finder.browsing());
    // live() of 0 shows that the browse's reference is released when the batch ends, not only
    // later.
    EXPECT_EQ(fake.live(), 0);
}

TEST(ServiceFinderTest, NameFilterQuitAndASecondFind) {
    FakeDnsSd fake;
    fake.onStart = [](FakeDnsSd::Op& op) {
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "beta"));
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd, "gamma"));
    };
    {   // a filter matching nothing: never called, still ends after the batch
        Found found;
        ServiceFinder finder;
        ASSERT_TRUE(finder.find(found.callback(), "chat", "nobody", 0));
        // The loop drains the browse. The queue is then empty, so every reply was consumed even
        // though no name matched the filter.
        while (finder.update()) {}
        EXPECT_TRUE(found.searches.empty());
        EXPECT_EQ(fake.last(FakeDnsSd::Browse)->queue.size(), 0u);
    }
    {   // a filter: only that name
        Found found;
        ServiceFinder finder;
        ASSERT_TRUE(finder.find(found.callback(), "chat", "beta", 0));
        while (finder.update()) {}
        ASSERT_EQ(found.searches.size(), 1u);
        EXPECT_EQ(found.searches[0].name, "beta");
    }
    {   // quit in the callback ends the browse at once
        Found found;
        found.quitOn = true;
        ServiceFinder finder;
        ASSERT_TRUE(finder.find(found.callback(), "chat", "", 0));
        // The callback sets quit on "alpha", so this first update already returns false, with only
        // one search recorded.
        EXPECT_FALSE(finder.update());
        EXPECT_EQ(found.searches.size(), 1u);
        EXPECT_FALSE(finder.browsing());
    }
    {   // find twice: the first browse goes, only the second callback is called
        Found first, second;
        ServiceFinder finder;
        ASSERT_TRUE(finder.find(first.callback(), "chat", "", 0));
        FakeDnsSd::Op* firstOp = fake.last(FakeDnsSd::Browse);
        // The second find releases the first browse before starting its own. All three replies
        // then go to the second callback.
        ASSERT_TRUE(finder.find(second.callback(), "other", "", 0));
        EXPECT_TRUE(firstOp->freed);
        while (finder.update()) {}
        EXPECT_TRUE(first.searches.empty());
        EXPECT_EQ(second.searches.size(), 3u);
    }
}

TEST(ServiceFinderTest, DeadlinesOnTheFrameClock) {
    test::FakeClock clock;
    FakeDnsSd fake(&clock);
    Found found;
    ServiceFinder finder;
    // The clock is advanced before find, so the deadline lands at 10 + 2 = 12 s. At exactly 12 s
    // update still returns true, and at 12.001 s it returns false, so the browse ends only once
    // the time is later than the deadline.
    clock.advanceSeconds(10);
    ASSERT_TRUE(finder.find(found.callback(), "chat", "", 2.0));
    EXPECT_TRUE(finder.update());
    clock.advanceSeconds(2.0);
    EXPECT_TRUE(finder.update()); // not later than the deadline yet
    clock.advanceSeconds(0.001);
    EXPECT_FALSE(finder.update());
    EXPECT_FALSE(finder.browsing());

    // A negative time-out gives a deadline already past, so the first update ends the browse. 0
    // and NaN give no deadline, which is why even 1000 s later the browse goes on.
    ASSERT_TRUE(finder.find(found.callback(), "chat", "", -1.0)); // deadline in the past
    EXPECT_FALSE(finder.update());
    ASSERT_TRUE(finder.find(found.callback(), "chat", "", 0.0)); // no deadline
    clock.advanceSeconds(1000);
    EXPECT_TRUE(finder.update());
    ASSERT_TRUE(finder.find(found.callback(), "chat", "", std::nan(""))); // no deadline either
    clock.advanceSeconds(1000);
    EXPECT_TRUE(finder.update());
}

TEST(ServiceFinderTest, BrowseFailuresAreLogged) {
    FakeDnsSd fake;
    Found found;
    ServiceFinder finder;
    {
        test::LogLines log;
        // A failing browse call makes find return false and log the library's code.
        fake.browseError = -65537;
        EXPECT_FALSE(finder.find(found.callback(), "chat", "", 0));
        EXPECT_TRUE(log.contains("Failed to browse for services: -65537"));
        fake.browseError = 0;
    }
    {
        test::LogLines log;
        fake.onStart = [](FakeDnsSd::Op& op) {
            op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd, "alpha"));
        };
        ASSERT_TRUE(finder.find(found.callback(), "chat", "", 0));
        // A processing error is logged and the browse continues. A socket error, logged with the
        // system's error text, ends it.
        fake.processError = -65540;
        EXPECT_TRUE(finder.update()); // logged; the browse goes on
        EXPECT_TRUE(log.contains("Error processing service browse result: -65540"));
        fake.processError = 0;
        fake.socketError = true;
        EXPECT_FALSE(finder.update());
        EXPECT_TRUE(log.contains("Socket error retrieving service browse result: Bad file descriptor"));
        EXPECT_FALSE(finder.browsing());
        fake.socketError = false;
    }
}

// The callback stops the finder or starts another browse: the library's
// reference is freed only after its processing returned, and the new
// callback takes over from the next reply on.
TEST(ServiceFinderTest, StopOrFindFromInsideTheCallbackTakeEffectAfterProcessing) {
    FakeDnsSd fake;
    fake.onStart = [](FakeDnsSd::Op& op) {
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd, "beta"));
    };
    ServiceFinder finder;
    int calls = 0;
    // The callback stops the finder while the library is still processing. update returns false
    // after one call.
    ASSERT_TRUE(finder.find([&](ServiceSearch&) { ++calls, finder.stop(); }, "chat", "", 0));
    EXPECT_FALSE(finder.update());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(finder.browsing());

    std::vector<std::string> seen;
    ServiceFinder::Found second = [&](ServiceSearch& search) { seen.push_back("2:" + search.name); };
    // onStart runs for every started operation, so the "other" browse gets its own alpha and beta.
    // That is why the expected sequence has alpha twice, once for each callback.
    ASSERT_TRUE(finder.find(
        [&](ServiceSearch& search) {
            seen.push_back("1:" + search.name);
            EXPECT_TRUE(finder.find(second, "other", "", 0));
        },
        "chat", "", 0));
    // update returns true here because the new browse started inside the callback is now running.
    EXPECT_TRUE(finder.update());
    EXPECT_EQ(fake.last(FakeDnsSd::Browse)->type, "_other._tcp");
    while (finder.update()) {}
    EXPECT_EQ(seen, (std::vector<std::string>{"1:alpha", "2:alpha", "2:beta"}));
    // freedWhileProcessing staying false shows that the old browse's reference was released only
    // after processing returned.
    EXPECT_FALSE(fake.freedWhileProcessing);

    // update() from inside the callback, before and after a stop: the
    // library's processing is never entered again, and the stop still
    // waits for the outer processing to return.
    std::vector<bool> nested;
    // The nested update returns true before the stop, because a browse is still on, and false
    // after it. processedWhileProcessing staying false shows that neither nested call entered the
    // library's processing.
    ASSERT_TRUE(finder.find(
        [&](ServiceSearch&) {
            nested.push_back(finder.update());
            finder.stop();
            nested.push_back(finder.update());
        },
        "chat", "", 0));
    EXPECT_FALSE(finder.update());
    EXPECT_EQ(nested, (std::vector<bool>{true, false}));
    EXPECT_FALSE(finder.browsing());
    EXPECT_FALSE(fake.processedWhileProcessing);
    EXPECT_FALSE(fake.freedWhileProcessing);

    test::LogLines log;
    // An exception thrown by the callback is caught and its message logged. The browse goes on, so
    // update still returns true.
    ASSERT_TRUE(finder.find([](ServiceSearch&) { throw std::runtime_error("boom"); }, "chat", "", 0));
    EXPECT_TRUE(finder.update());
    EXPECT_TRUE(log.contains("boom"));
}

// resolve: with Avahi the reply comes after a few wake-ups of the socket.
TEST(ServiceFinderTest, ResolveWaitsWithinOneLimitForHostThenAddress) {
    test::FakeClock clock;
    FakeDnsSd fake(&clock);
    // The resolve gets, in order, a wake-up with no reply, a step that advances the clock by 0.4
    // s, and then the host reply. The address query gets one A record.
    fake.onStart = [&](FakeDnsSd::Op& op) {
        if (op.kind == FakeDnsSd::Resolve) {
            op.queue.push_back(FakeDnsSd::wakeUp());
            op.queue.push_back(fake.delay(0.4));
            op.queue.push_back(FakeDnsSd::resolveEntry("box.local.", 8080));
        } else if (op.kind == FakeDnsSd::Query) {
            op.queue.push_back(FakeDnsSd::recordEntry({10, 77, 0, 1}));
        }
    };
    ServiceSearch search;
    search.name = "box";
    search.type = "_chat._tcp.";
    search.domain = "local.";
    // search is passed by reference because resolve writes the resolved host into it, as checked
    // below.
    const net::ConnectionInfo info = ServiceFinder::resolve(search, 1.5);
    EXPECT_EQ(info.name, "box");
    EXPECT_EQ(info.ipText(), "10.77.0.1");
    EXPECT_EQ(info.port, 8080u);
    EXPECT_EQ(search.host, "box.local.");
    EXPECT_EQ(fake.last(FakeDnsSd::Resolve)->name, "box");
    EXPECT_EQ(fake.last(FakeDnsSd::Query)->host, "box.local.");
    // 1.5 s for the host, then what is left of it for the address.
    EXPECT_EQ(fake.waits, (std::vector<int>{1500, 1500, 1100, 1100}));
    EXPECT_EQ(fake.live(), 0);
}

TEST(ServiceFinderTest, ResolveWithoutALimitUsesTheDefault) {
    // 0, negative and NaN time-outs all fall back to a 5000 ms limit. Nothing is queued, so that
    // single wait times out, port stays 0, and the timeout is logged.
    for (const double timeout : {0.0, -3.0, std::nan("")}) {
        test::FakeClock clock;
        FakeDnsSd fake(&clock);
        test::LogLines log;
        ServiceSearch search;
        EXPECT_EQ(ServiceFinder::resolve(search, timeout).port, 0u);
        EXPECT_EQ(fake.waits, (std::vector<int>{5000})) << timeout;
        EXPECT_TRUE(log.contains("Service resolution timed out."));
    }
}

// An infinite time-out has no limit: each wait blocks until the socket is
// readable (the reply, or the daemon's end of the connection).
TEST(ServiceFinderTest, ResolveWithAnInfiniteTimeoutWaitsWithoutLimit) {
    test::FakeClock clock;
    FakeDnsSd fake(&clock);
    fake.onStart = [&](FakeDnsSd::Op& op) {
        if (op.kind == FakeDnsSd::Resolve) {
            op.queue.push_back(FakeDnsSd::wakeUp());
            op.queue.push_back(FakeDnsSd::resolveEntry("box.local.", 8080));
        } else if (op.kind == FakeDnsSd::Query) {
            op.queue.push_back(FakeDnsSd::recordEntry({10, 77, 0, 1}));
        }
    };
    ServiceSearch search;
    search.name = "box";
    // An infinite time-out turns every wait into -1, meaning no limit. There are three waits: the
    // wake-up, the host reply and the record.
    const net::ConnectionInfo info = ServiceFinder::resolve(search, HUGE_VAL);
    EXPECT_EQ(info.ipText(), "10.77.0.1");
    EXPECT_EQ(fake.waits, (std::vector<int>{-1, -1, -1}));
}

// Every way resolve can fail: the default info, its own log line, nothing
// left allocated.
TEST(ServiceFinderTest, ResolveFailuresGiveTheDefaultInfoAndTheirMessage) {
    using Bytes = std::vector<unsigned char>;
    // message is the one log line the case must produce. A null resolveReply or recordReply queues
    // nothing, so that step times out.
    struct Case {
        const char* message;
        std::function<void(FakeDnsSd&)> setUp;
        FakeDnsSd::Entry resolveReply;
        FakeDnsSd::Entry recordReply;
    };
    const FakeDnsSd::Entry goodHost = FakeDnsSd::resolveEntry("box.local.", 8080);
    const FakeDnsSd::Entry goodRecord = FakeDnsSd::recordEntry({127, 0, 0, 1});
    const auto none = [](FakeDnsSd&) {};
    // Failure paths covered: failing calls with their codes, both timeouts, socket and processing
    // errors, host replies with an empty host, zero port or an error code, and records with the
    // wrong length, the AAAA type 28, no add flag, a non-default last argument, or an all-zero
    // address.
    const Case cases[] = {
        {"Failed to resolve services: -65537", [](FakeDnsSd& f) { f.resolveError = -65537; },
         goodHost, goodRecord},
        {"Service resolution timed out.", none, nullptr, goodRecord},
        {"Socket error resolving service: Bad file descriptor",
         [](FakeDnsSd& f) { f.socketError = true; }, goodHost, goodRecord},
        {"Error processing service resolution result: -65540",
         [](FakeDnsSd& f) { f.processError = -65540; }, goodHost, goodRecord},
        {"Failed to resolve service.", none, FakeDnsSd::resolveEntry("", 8080), goodRecord},
        {"Failed to resolve service.", none, FakeDnsSd::resolveEntry("box.local.", 0), goodRecord},
        {"Failed to resolve service.", none, FakeDnsSd::resolveEntry("box.local.", 8080, -65537),
         goodRecord},
        {"Failed to query service's ip: -65538", [](FakeDnsSd& f) { f.queryError = -65538; },
         goodHost, goodRecord},
        {"Service resolution timed out while querying ip.", none, goodHost, nullptr},
        {"Failed to query service's ip.", none, goodHost, FakeDnsSd::recordEntry(Bytes{127, 0, 1})},
        {"Failed to query service's ip.", none, goodHost, FakeDnsSd::recordEntry(Bytes{})},
        {"Failed to query service's ip.", none, goodHost,
         FakeDnsSd::recordEntry(Bytes(16, 1), 28)}, // AAAA
        {"Failed to query service's ip.", none, goodHost,
         FakeDnsSd::recordEntry(Bytes{127, 0, 0, 1, 9}, net::kDnsTypeA)},
        {"Failed to query service's ip.", none, goodHost,
         FakeDnsSd::recordEntry(Bytes{127, 0, 0, 1}, net::kDnsTypeA, 0)}, // no add flag
        {"Failed to query service's ip.", none, goodHost,
         FakeDnsSd::recordEntry(Bytes{127, 0, 0, 1}, net::kDnsTypeA, kDnsSdAdd, 3)},
        {"Failed to query service's ip.", none, goodHost, FakeDnsSd::recordEntry(Bytes{0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::FakeClock clock;
        FakeDnsSd fake(&clock);
        c.setUp(fake);
        // c is captured by reference, which holds because resolve runs and finishes within this
        // iteration.
        fake.onStart = [&](FakeDnsSd::Op& op) {
            if (op.kind == FakeDnsSd::Resolve && c.resolveReply) op.queue.push_back(c.resolveReply);
            if (op.kind == FakeDnsSd::Query && c.recordReply) op.queue.push_back(c.recordReply);
        };
        test::LogLines log;
        ServiceSearch search;
        search.name = "box";
        const net::ConnectionInfo info = ServiceFinder::resolve(search, 1.0);
        EXPECT_EQ(info.name, "");
        EXPECT_EQ(info.ip, 0u);
        EXPECT_EQ(info.port, 0u);
        // Exactly one log line per case: each failure path logs once and stops.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], c.message);
        // live() of 0 in every case shows that every started operation is released on every
        // failure path.
        EXPECT_EQ(fake.live(), 0);
    }
}

TEST(ServiceManagerTest, OneRegistrationPerPortAndNormalisedType) {
    FakeDnsSd fake;
    // ServiceManager is used through static functions, so registrations left over from earlier
    // tests are cleared first.
    net::ServiceManager::stopAllServices();
    EXPECT_TRUE(net::ServiceManager::startService("chat", 8080));
    EXPECT_EQ(fake.last(FakeDnsSd::Register)->type, "_chat._tcp");
    // The port reaches the library in network byte order, hence ntohs.
    EXPECT_EQ(ntohs(fake.last(FakeDnsSd::Register)->port), 8080);
    // Registrations are keyed by port and normalised type, so "_chat._tcp" on 8080 duplicates the
    // "chat" registration and is refused.
    EXPECT_FALSE(net::ServiceManager::startService("_chat._tcp", 8080));
    {
        test::LogLines log;
        // 70000 is above the 16-bit port range and is refused with its own message.
        EXPECT_FALSE(net::ServiceManager::startService("chat", 70000));
        EXPECT_TRUE(log.contains("Error registering service chat:70000: port out of range"));
    }
    net::ServiceManager::stopService("_chat._tcp", 8080);
    EXPECT_EQ(fake.live(), 0);
    // The registration is already gone, so this second stop changes nothing.
    net::ServiceManager::stopService("_chat._tcp", 8080); // gone: nothing
    EXPECT_TRUE(net::ServiceManager::startService("chat", 8080));

    EXPECT_TRUE(net::ServiceManager::startService("b", 9000));
    EXPECT_TRUE(net::ServiceManager::startService("a", 8080));
    fake.deallocated.clear();
    net::ServiceManager::stopAllServices();
    // Three registrations are released. The expected order follows the port first (both on 8080,
    // "_a" before "_chat"), then 9000.
    ASSERT_EQ(fake.deallocated.size(), 3u);
    EXPECT_EQ(fake.deallocated[0]->type, "_a._tcp");
    EXPECT_EQ(fake.deallocated[1]->type, "_chat._tcp");
    EXPECT_EQ(fake.deallocated[2]->type, "_b._tcp");

    test::LogLines log;
    // A failing register call makes startService return false and log the library's code.
    fake.registerError = -65548;
    EXPECT_FALSE(net::ServiceManager::startService("chat", 8080));
    EXPECT_TRUE(log.contains("Error registering service chat:8080: -65548"));
}

} // namespace

namespace {

// Avahi's library with no daemon to talk to (no system bus here): every
// call fails at once with a neutral result.
TEST(DnsSdWithoutDaemonTest, OperationsFailAtOnceWithNeutralResults) {
    // The system bus address points at a socket that does not exist, so Avahi's library has no
    // daemon to reach. It is set before any call into the library.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zv-no-bus", 1);
    if (!net::dnsSd()) GTEST_SKIP() << "Avahi's DNS-SD compatibility library is not installed";
    test::LogLines log;
    const auto start = std::chrono::steady_clock::now();
    ServiceFinder finder;
    EXPECT_FALSE(finder.find([](ServiceSearch&) {}, "zvtest", "", 1.0));
    EXPECT_TRUE(log.contains("Failed to browse for services: "));
    EXPECT_FALSE(finder.update());
    EXPECT_FALSE(net::ServiceManager::startService("zvtest", 4567));
    ServiceSearch search;
    search.name = "nobody";
    search.type = "_zvtest._tcp";
    search.domain = "local.";
    EXPECT_EQ(ServiceFinder::resolve(search, 1.0).port, 0u);
    // The whole sequence must finish within 3 s, although find and resolve were each given 1 s, so
    // every failure has to come quickly.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace
