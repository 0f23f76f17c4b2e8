// Drives the service finder's browse, resolve and record reply handling
// with arbitrary replies from a stand-in DNS-SD library: random flags,
// error codes, names and record data of any length, found callbacks that
// quit, stop, start another browse or throw, and a moving clock. Checks
// that no reference is freed inside the library's processing, that a
// resolve succeeds only with a host, port and address, and the service
// type rule.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/FakeDnsSd.h"
#include "net/ServiceFinder.h"
#include "net/ServiceType.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A first byte below 200 means success (0); otherwise a second byte picks one of 16 codes,
    // from -65537 down to -65552 (bytes 210 then 3 give -65540).
    int32_t error() { return byte() < 200 ? 0 : -65537 - (byte() % 16); }
    // The length is 0 to 23 characters and stops early at the end of input, so names may be
    // shorter than asked.
    std::string text() {
        const size_t length = byte() % 24;
        std::string s;
        for (size_t i = 0; i < length && !empty(); ++i) s += static_cast<char>(byte());
        return s;
    }
    // The record is 0 to 16 bytes, so the 4-byte length needed for an address comes up only some
    // of the time.
    std::vector<unsigned char> bytes() {
        const size_t length = byte() % 17;
        std::vector<unsigned char> b;
        for (size_t i = 0; i < length && !empty(); ++i) b.push_back(byte());
        return b;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void check(bool condition, const char* what) {
    if (!condition) throw std::logic_error(what); // uncaught: the fuzzer reports it
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    test::FakeClock clock;
    test::FakeDnsSd fake(&clock);
    net::ServiceFinder finder;
    // Set by case 5 to 0 to 4; 0 leaves the callback doing nothing.
    int behaviour = 0; // what the found callback does
    // The callback captures the finder and itself by reference, so it can stop the finder or start
    // a nested find from inside a result; behaviour 4 throws into the finder's own code.
    net::ServiceFinder::Found found = [&](net::ServiceSearch& search) {
        switch (behaviour) {
        case 1: search.quit = true; break;
        case 2: finder.stop(); break;
        case 3: finder.find(found, search.name, "", 0.5); break;
        case 4: throw std::runtime_error("callback failed");
        default: break;
        }
    };
    int steps = 0;
    // At most 199 steps run, since steps is pre-incremented and must stay below 200.
    while (!in.empty() && ++steps < 200) {
        switch (in.byte() % 8) {
        case 0: {
            const std::string type = in.text();
            const std::string normalized = net::normalizeServiceType(type);
            // Every normalized type, even from empty or garbage input, must end in "._tcp"; a
            // leading underscore is required only when the input was non-empty.
            check(normalized.size() >= 5 && normalized.compare(normalized.size() - 5, 5, "._tcp") == 0,
                  "type does not end in ._tcp");
            check(type.empty() || normalized[0] == '_', "type does not start with _");
            const std::string filter = in.byte() % 2 ? in.text() : std::string();
            // The timeout is (byte % 7) - 2.0, ranging from -2.0 to 4.0, so negative and zero
            // timeouts are included.
            finder.find(found, type, filter, (in.byte() % 7) - 2.0);
            break;
        }
        case 1:
            // A browse reply is queued only on the most recent browse operation; if no browse has
            // started, the bytes for it are not read.
            if (auto* op = fake.last(test::FakeDnsSd::Browse)) {
                const uint8_t flags = in.byte() % 4;
                const int32_t error = in.error();
                op->queue.push_back(test::FakeDnsSd::browseEntry(flags, in.text(), error));
            }
            break;
        case 2: finder.update(); break;
        case 3: finder.stop(); break;
        case 4: {
            const uint8_t shape = in.byte();
            const std::string host = in.text();
            // The operands of | may be evaluated in either order, so which input byte becomes the
            // high half of the port is compiler-dependent.
            const uint16_t port = static_cast<uint16_t>(in.byte() << 8 | in.byte());
            const int32_t resolveError = in.error();
            const std::vector<unsigned char> record = in.bytes();
            const uint16_t type = in.byte() % 2 ? net::kDnsTypeA : in.byte();
            const uint32_t flags = in.byte() % 4;
            const uint16_t cls = in.byte() % 2 ? net::kDnsClassIn : in.byte();
            fake.onStart = [&](test::FakeDnsSd::Op& op) {
                if (op.kind == test::FakeDnsSd::Resolve) {
                    // Shape bits: shape % 3 wake-ups with no reply, bit 2 adds a resolve reply,
                    // and bit 3 adds a record reply to the address query.
                    for (int i = 0; i < shape % 3; ++i) op.queue.push_back(test::FakeDnsSd::wakeUp());
                    if (shape & 4) op.queue.push_back(test::FakeDnsSd::resolveEntry(host, port, resolveError));
                } else if (op.kind == test::FakeDnsSd::Query && (shape & 8)) {
                    op.queue.push_back(test::FakeDnsSd::recordEntry(record, type, flags, cls));
                }
            };
            net::ServiceSearch search;
            search.name = in.text();
            const net::ConnectionInfo info = net::ServiceFinder::resolve(search, (in.byte() % 4) * 0.25);
            // The hook refers to locals of this case by reference, so it is cleared before they go
            // out of scope.
            fake.onStart = nullptr;
            // A resolve that yields an address must also have a port and host, and must have come
            // from a 4-byte record of type A.
            if (info.ip != 0) {
                check(info.port != 0 && !search.host.empty(), "resolved without host or port");
                check(record.size() == 4 && type == net::kDnsTypeA, "address from a malformed record");
            } else {
                check(info.port == 0 && info.name.empty(), "failed resolve is not the default info");
            }
            break;
        }
        case 5: behaviour = in.byte() % 5; break;
        case 6: clock.advanceSeconds(in.byte() * 0.01); break;
        default:
            if (auto* op = fake.last(test::FakeDnsSd::Browse)) op->queue.push_back(test::FakeDnsSd::wakeUp());
            break;
        }
        check(!fake.freedWhileProcessing, "reference freed inside the library's processing");
    }
    // Stops any search still open before the finder, the fake library and the clock are destroyed
    // at the end of the function.
    finder.stop();
    return 0;
}
