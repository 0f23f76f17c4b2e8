/*
 * Tests the evt event system: Callback values that wrap a member function, a plain function with
 * user data, or a selector on a target; Event objects that publish a payload to the subscribers of
 * a named entry; and what happens when subscribers change the list during a publish. Entries are
 * found by name and outlive the Event objects, so each test uses its own name or removes what it
 * added, or later tests would see its subscribers. LogCapture checks the debug-log warnings, and
 * EventRandomReentry checks random nested changes against a model of the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "script/evt/Callback.h"
#include "script/evt/Event.h"
#include "script/evt/NamedEvents.h"
#include "script/evt/SelectorTarget.h"

namespace {

// Collects debug log lines for the lifetime of the object.
struct LogCapture {
    std::vector<std::string> lines;
    // Members are built in declaration order, so lines exists before the sink can write to it.
    dbg::ScopedSink sink{[this](const std::string& m) { lines.push_back(m); }};
    // Counts the lines that contain the text, not how often it occurs.
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

// A subscriber that records what it received, in order, across instances.
struct Recorder {
    explicit Recorder(std::vector<std::string>* calls, std::string tag)
        : m_calls(calls), m_tag(std::move(tag)) {}
    // A null text is recorded as "<null>", so a missing payload shows up in the expectations.
    void onText(const char* text) { m_calls->push_back(m_tag + ":" + (text ? text : "<null>")); }
    void onBool(bool* value) { m_calls->push_back(m_tag + ":" + (*value ? "true" : "false")); }
    void onOther(const char* text) { m_calls->push_back(m_tag + "/other:" + text); }
    // The vector is shared, so the order of calls across several recorders can be compared.
    std::vector<std::string>* m_calls;
    std::string m_tag;
};

struct Base {
    virtual ~Base() = default;
    // Base::hit and Derived::hit record different words, showing which override ran.
    virtual void hit(void*) { calls.push_back("base"); }
    std::vector<std::string> calls;
};
struct Derived : Base {
    void hit(void*) override { calls.push_back("derived"); }
};

// The two functions have different effects, so a test can tell their invokers apart; user is the
// int given to makeCallback.
void countCall(void* user, void*) {
    ++*static_cast<int*>(user);
}
void otherCountCall(void* user, void*) {
    *static_cast<int*>(user) += 100;
}

TEST(EventCallback, InvokeCallsEachNativeKindWithPayload) {
    std::vector<std::string> calls;
    Recorder r(&calls, "m");
    // makeCallback binds an object with a member, or a plain function with its user pointer;
    // invoke passes the payload to either.
    evt::Callback mfn = evt::makeCallback(&r, &Recorder::onText);
    char text[] = "hello";
    mfn.invoke(text);
    int n = 0;
    evt::Callback pfn = evt::makeCallback(&countCall, &n);
    pfn.invoke(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"m:hello"});
    EXPECT_EQ(n, 1);
}

TEST(EventCallback, VirtualMemberResolvesThroughObjectClass) {
    Derived d;
    // The pointer names Base::hit but the object is a Derived, so the call goes through the
    // virtual table and records "derived".
    evt::Callback cb = evt::makeCallback<Base, void>(&d, &Base::hit);
    cb.invoke(nullptr);
    EXPECT_EQ(d.calls, std::vector<std::string>{"derived"});
}

TEST(EventCallback, EqualityByKindTargetAndInvoker) {
    std::vector<std::string> calls;
    Recorder a(&calls, "a"), b(&calls, "b");
    int x = 0, y = 0;
    // Equality needs the same kind, target and function: other objects, members, user pointers or
    // functions differ; two empty callbacks are equal, and an empty one differs from a set one in
    // both orders.
    EXPECT_EQ(evt::makeCallback(&a, &Recorder::onText), evt::makeCallback(&a, &Recorder::onText));
    EXPECT_NE(evt::makeCallback(&a, &Recorder::onText), evt::makeCallback(&b, &Recorder::onText));
    EXPECT_NE(evt::makeCallback(&a, &Recorder::onText), evt::makeCallback(&a, &Recorder::onOther));
    EXPECT_EQ(evt::makeCallback(&countCall, &x), evt::makeCallback(&countCall, &x));
    EXPECT_NE(evt::makeCallback(&countCall, &x), evt::makeCallback(&countCall, &y));
    EXPECT_NE(evt::makeCallback(&countCall, &x), evt::makeCallback(&otherCountCall, &x));
    EXPECT_EQ(evt::Callback(), evt::Callback());
    EXPECT_NE(evt::Callback(), evt::makeCallback(&countCall, &x));
    EXPECT_NE(evt::makeCallback(&countCall, &x), evt::Callback());
}

// Two kinds whose records have the same layout and contents: the kind id
// alone must keep them apart, even with a shared invoker.
struct RecordA {
    void* p;
    bool operator==(const RecordA& o) const { return p == o.p; }
};
struct RecordB {
    void* p;
    bool operator==(const RecordB& o) const { return p == o.p; }
};
// noop is shared by both callbacks, so only the kind id can tell them apart.
void noop(const evt::ICallbackInfo*, void*) {}

TEST(EventCallback, LookAlikeRecordsOfDifferentKindsAreNotEqual) {
    int target = 0;
    evt::Callback a(new evt::CallbackInfo<RecordA>(RecordA{&target}), &noop);
    evt::Callback b(new evt::CallbackInfo<RecordB>(RecordB{&target}), &noop);
    // Each CallbackInfo<T> gets its own kind id, and none is 0.
    EXPECT_NE(evt::CallbackInfo<RecordA>::kindId(), evt::CallbackInfo<RecordB>::kindId());
    EXPECT_NE(evt::CallbackInfo<RecordA>::kindId(), 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, a);
    EXPECT_FALSE(a.info()->equals(nullptr));
}

TEST(EventCallback, CopyClonesAndSelfAssignmentKeepsInfo) {
    int n = 0;
    evt::Callback cb = evt::makeCallback(&countCall, &n);
    evt::Callback copy = cb;
    // Copying clones the info, so the copy has a new pointer yet still compares equal.
    EXPECT_NE(copy.info(), cb.info());
    EXPECT_EQ(copy, cb);
    evt::Callback& alias = cb;
    // Assigning a callback to itself through a reference must keep its info, which the invoke
    // below then uses.
    cb = alias;
    ASSERT_NE(cb.info(), nullptr);
    cb.invoke(nullptr);
    EXPECT_EQ(n, 1);
    evt::Callback moved = std::move(copy);
    EXPECT_EQ(moved, cb);
}

TEST(EventCallback, InvokerIgnoresInfoOfAnotherKind) {
    int n = 0;
    // invokePfn gets an info of the RecordA kind, then a null info; neither may run countCall, so
    // n stays 0.
    evt::Callback wrong(new evt::CallbackInfo<RecordA>(RecordA{&n}), &evt::invokePfn);
    wrong.invoke(nullptr);
    evt::Callback nullInfo(nullptr, &evt::invokePfn);
    nullInfo.invoke(nullptr);
    EXPECT_EQ(n, 0);
}

// A target answering one selector.
struct Shell : evt::SelectorTarget {
    // Only "gameEvent:" is handled; false tells the caller the selector is unknown.
    bool perform(const std::string& selector, void* payload) override {
        if (selector != "gameEvent:") return false;
        received.push_back(static_cast<const char*>(payload));
        return true;
    }
    std::vector<std::string> received;
};

TEST(EventSelector, TargetPerformsNamedSelectorAndUnknownIsLogged) {
    LogCapture log;
    Shell shell;
    evt::Event<char> event("test.selector", "");
    event.subscribe(evt::makeSelectorCallback("gameEvent:", &shell));
    event.subscribe(evt::makeSelectorCallback("missing:", &shell));
    event.publish("go");
    EXPECT_EQ(shell.received, std::vector<std::string>{"go"});
    // The unknown selector is logged once, with its name in the line.
    EXPECT_EQ(log.count("missing:"), 1);
    event.unsubscribe(evt::makeSelectorCallback("gameEvent:", &shell));
    event.unsubscribe(evt::makeSelectorCallback("missing:", &shell));
    // An equal selector callback built again removes each subscription, leaving none.
    EXPECT_EQ(event.entry()->subscriberCount(), 0u);
}

TEST(EventSelector, EqualWhenTargetAndSelectorAreEqual) {
    Shell a, b;
    EXPECT_EQ(evt::makeSelectorCallback("x:", &a), evt::makeSelectorCallback("x:", &a));
    EXPECT_NE(evt::makeSelectorCallback("x:", &a), evt::makeSelectorCallback("y:", &a));
    EXPECT_NE(evt::makeSelectorCallback("x:", &a), evt::makeSelectorCallback("x:", &b));
    // With a null target the selector callback has no invoker.
    EXPECT_EQ(evt::makeSelectorCallback("x:", nullptr).invoker(), nullptr);
}

TEST(Event, SameMemberSubscribedTwiceIsCalledOncePerPublish) {
    std::vector<std::string> calls;
    Recorder r(&calls, "r");
    evt::Event<char> event("test.dedup", "");
    // The second subscribe of an equal callback is ignored, so each publish records r once.
    event.subscribe(evt::makeCallback(&r, &Recorder::onText));
    event.subscribe(evt::makeCallback(&r, &Recorder::onText));
    event.publish("a");
    event.publish("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"r:a", "r:b"}));
}

TEST(Event, PublishesInSubscriptionOrderAndUnsubscribeRemovesFirstEqual) {
    std::vector<std::string> calls;
    Recorder a(&calls, "a"), b(&calls, "b"), c(&calls, "c");
    evt::Event<char> event("test.order", "");
    for (Recorder* r : {&b, &a, &c})
        event.subscribe(evt::makeCallback(r, &Recorder::onText));
    // Only the first equal callback is removed; the repeated unsubscribe finds none and changes
    // nothing, so b and c stay in the order they joined.
    event.unsubscribe(evt::makeCallback(&a, &Recorder::onText));
    event.unsubscribe(evt::makeCallback(&a, &Recorder::onText)); // not subscribed: nothing
    event.publish("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"b:x", "c:x"}));
}

TEST(Event, PublishWithNoSubscribersDoesNothing) {
    evt::Event<void> event("test.empty", "");
    event.publish();
    EXPECT_EQ(event.entry()->subscriberCount(), 0u);
}

TEST(Event, PayloadConventionsPerEventType) {
    std::vector<std::string> calls;
    Recorder r(&calls, "r");
    evt::Event<bool> flag("test.bool", "");
    flag.subscribe(evt::makeCallback(&r, &Recorder::onBool));
    bool value = true;
    // An Event<bool> publishes a pointer to the bool, which the subscriber reads.
    flag.publish(&value);
    // seen starts non-null, so a void publish that did not pass null would fail the check below.
    void* seen = &value;
    evt::Event<void> plain("test.void", "");
    plain.subscribe(evt::makeCallback(
        +[](void* user, void* payload) { *static_cast<void**>(user) = payload; }, &seen));
    plain.publish();
    EXPECT_EQ(calls, std::vector<std::string>{"r:true"});
    EXPECT_EQ(seen, nullptr);
}

TEST(Event, SecondObjectOfNameWarnsOnceAndSharesSubscribers) {
    LogCapture log;
    std::vector<std::string> calls;
    Recorder a(&calls, "a"), b(&calls, "b");
    // Subscribing by name before any object exists makes the entry that both objects later join.
    evt::subscribe("test.x", evt::makeCallback(&b, &Recorder::onText));
    evt::Event<char> first("test.x", "one");
    EXPECT_EQ(log.count("WARNING: Multiple event objects have been created for the same event!"),
              0);
    // Only the second object for the name logs the warning.
    evt::Event<char> second("test.x", "two");
    EXPECT_EQ(log.count("WARNING: Multiple event objects have been created for the same event!"),
              1);
    first.subscribe(evt::makeCallback(&a, &Recorder::onText));
    second.publish("1");
    first.publish("2");
    // Both objects publish to one list in subscription order: b, subscribed by name first, then a.
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1", "a:1", "b:2", "a:2"}));
    EXPECT_TRUE(second.isValid());
    // Removal is by name, since the entry and its subscribers stay after the objects end.
    evt::unsubscribe("test.x", evt::makeCallback(&b, &Recorder::onText));
    evt::unsubscribe("test.x", evt::makeCallback(&a, &Recorder::onText));
}

TEST(Event, EventOfAnotherPayloadTypeForClaimedNameIsRefused) {
    std::vector<std::string> calls;
    Recorder r(&calls, "r");
    evt::Event<bool> original("test.typed", "");
    original.subscribe(evt::makeCallback(&r, &Recorder::onBool));
    LogCapture log;
    // A char event for a name already claimed by a bool event is refused: it gets no entry and
    // logs "another payload type" instead of the repeated-object warning.
    evt::Event<char> impostor("test.typed", "");
    EXPECT_FALSE(impostor.isValid());
    EXPECT_EQ(impostor.entry(), nullptr);
    EXPECT_EQ(log.count("another payload type"), 1);
    EXPECT_EQ(log.count("Multiple event objects"), 0);
    // Publishing and subscribing through the refused object do nothing, so the bool subscriber
    // never gets a char payload and the count stays 1.
    impostor.publish("not a bool"); // must not reach the bool subscriber
    impostor.subscribe(evt::makeCallback(&r, &Recorder::onText));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(original.entry()->subscriberCount(), 1u);
    // The type stays fixed after the first object ends.
    evt::Event<bool> again("test.typed", "");
    EXPECT_TRUE(again.isValid());
}

TEST(Event, EndOfEventObjectKeepsEntryAndSubscribers) {
    int n = 0;
    {
        evt::Event<void> event("test.lifetime", "");
        event.subscribe(evt::makeCallback(&countCall, &n));
    }
    LogCapture log;
    evt::Event<void> later("test.lifetime", "");
    // The entry kept the subscriber of the ended object, so the new object reaches it; the new
    // object still counts as a repeat and warns.
    later.publish();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(log.count("Multiple event objects"), 1);
}

TEST(ScopedSubscription, SubscribesByNameForItsLifetimeBeforeAnyEventExists) {
    int n = 0;
    {
        // The subscription is made by name when built and removed when it ends.
        evt::ScopedSubscription sub("test.scoped", evt::makeCallback(&countCall, &n));
        evt::Event<void> event("test.scoped", "");
        event.publish();
        EXPECT_EQ(event.entry()->subscriberCount(), 1u);
    }
    // After the scope, publishing the entry directly calls nobody, so n stays 1 and the entry has
    // no subscribers.
    evt::publish(*evt::entryFor("test.scoped"), nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(evt::entryFor("test.scoped")->subscriberCount(), 0u);
}

// Fixture for subscribers that change the list while it is being published.
class EventReentry : public ::testing::Test {
protected:
    // Each onEvent records its tag and runs the test's action, so a subscriber can change the list
    // while it is being called.
    struct Actor {
        EventReentry* fixture;
        std::string tag;
        void onEvent(void*) { fixture->onEvent(this); }
    };

    void SetUp() override {
        for (int i = 0; i < 4; ++i)
            actors.push_back(Actor{this, std::string(1, char('a' + i))});
    }
    // Entries outlive the event object, so every actor is removed here; removing one that is not
    // subscribed does nothing.
    void TearDown() override {
        for (Actor& a : actors)
            event.unsubscribe(cb(a));
    }
    evt::Callback cb(Actor& a) { return evt::makeCallback(&a, &Actor::onEvent); }
    void subscribeAll() {
        for (Actor& a : actors)
            event.subscribe(cb(a));
    }
    void onEvent(Actor* a) {
        calls += a->tag;
        if (action) action(*a);
    }

    // The name includes the test name, so each test gets its own entry and no repeated-object
    // warning.
    evt::Event<void> event{
        "test.reentry." +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        ""};
    // The callbacks hold pointers to these actors, so the vector must not move them.
    std::vector<Actor> actors; // never resized after SetUp
    std::string calls;
    std::function<void(Actor&)> action;
};

TEST_F(EventReentry, SubscriberAddedDuringPublishIsCalledFromTheNext) {
    event.subscribe(cb(actors[0]));
    action = [&](Actor& a) {
        if (a.tag == "a") event.subscribe(cb(actors[1]));
    };
    // b joins during the first publish, so only a runs then; the second publish runs a then b.
    event.publish();
    EXPECT_EQ(calls, "a");
    event.publish();
    EXPECT_EQ(calls, "aab");
}

TEST_F(EventReentry, ManySubscribersAddedWhileRunningForceReallocation) {
    std::vector<Actor> extra;
    // Reserving first keeps the elements of extra in place while callbacks point at them.
    extra.reserve(64);
    for (int i = 0; i < 64; ++i)
        extra.push_back(Actor{this, "+"});
    event.subscribe(cb(actors[0]));
    event.subscribe(cb(actors[1]));
    // Adding 64 subscribers during a's call makes the list grow while it is being walked; b must
    // still run once and none of the extras in this publish.
    action = [&](Actor& a) {
        if (a.tag != "a") return;
        for (Actor& e : extra)
            event.subscribe(cb(e));
    };
    event.publish();
    EXPECT_EQ(calls, "ab");
    action = nullptr;
    for (Actor& e : extra)
        event.unsubscribe(cb(e));
    EXPECT_EQ(event.entry()->subscriberCount(), 2u);
}

TEST_F(EventReentry, SubscriberUnsubscribingItselfIsNotCalledAgainAndOthersStillRun) {
    subscribeAll();
    action = [&](Actor& a) {
        // b removes itself during its own call; c and d still run, and b is missing from the next
        // publish, giving "abcd" then "acd".
        if (a.tag == "b") event.unsubscribe(cb(a));
    };
    event.publish();
    EXPECT_EQ(calls, "abcd");
    event.publish();
    EXPECT_EQ(calls, "abcdacd");
}

TEST_F(EventReentry, RemovedLaterSubscriberIsSkippedInTheSamePublish) {
    subscribeAll();
    action = [&](Actor& a) {
        if (a.tag == "a") {
            event.unsubscribe(cb(actors[2]));
            event.unsubscribe(cb(actors[3]));
        }
    };
    // a removes c and d before their turn, so the publish stops after b and two subscribers are
    // left.
    event.publish();
    EXPECT_EQ(calls, "ab");
    EXPECT_EQ(event.entry()->subscriberCount(), 2u);
}

TEST_F(EventReentry, UnsubscribeAndResubscribeDuringPublishKeepsOneSubscription) {
    subscribeAll();
    action = [&](Actor& a) {
        if (a.tag == "a") {
            event.unsubscribe(cb(actors[0]));
            // Removing a and adding it back during its own call moves it to the end without
            // calling it again now, so the next publish runs "bcda".
            event.subscribe(cb(actors[0]));
        }
    };
    event.publish();
    EXPECT_EQ(calls, "abcd");
    action = nullptr;
    event.publish();
    EXPECT_EQ(calls, "abcdbcda");
}

TEST_F(EventReentry, ReentrantPublishOfSameEventCallsEachOncePerPublish) {
    subscribeAll();
    int depth = 0;
    // Trace: the outer publish calls a, then b, which removes d and publishes again; the inner one
    // calls a, b and c, with b doing nothing because depth is 1; the outer one resumes with c and
    // skips the removed d, giving "ab" + "abc" + "c" and three subscribers.
    action = [&](Actor& a) {
        if (a.tag == "b" && depth == 0) {
            ++depth;
            event.unsubscribe(cb(actors[3])); // removed while two publications run
            event.publish();
            --depth;
        }
    };
    event.publish();
    EXPECT_EQ(calls, "ab"
                     "abc"
                     "c");
    EXPECT_EQ(event.entry()->subscriberCount(), 3u);
}

TEST_F(EventReentry, RemovingKindDuringPublishSkipsTheRest) {
    subscribeAll();
    action = [&](Actor& a) {
        // All four actors share the member-function kind, so removing that kind during a's call
        // skips b, c and d and empties the entry.
        if (a.tag == "a")
            evt::removeCallbacksOfKind(
                evt::CallbackInfo<evt::Callback::MfnInfo<Actor, void>>::kindId());
    };
    event.publish();
    EXPECT_EQ(calls, "a");
    EXPECT_EQ(event.entry()->subscriberCount(), 0u);
}

// A kind whose infos register themselves while alive, and whose invoker
// reads its record after the call it makes, as the Lua kind does.
std::set<const void*>& liveWatchedInfos() {
    // A function-local static, so the set exists before any WatchedInfo uses it.
    static std::set<const void*> live;
    return live;
}
struct Watched {
    std::function<void()>* body;
    bool operator==(const Watched& o) const { return body == o.body; }
};
// Implements ICallbackInfo by hand: equals compares kind id and record, and clone copies the
// record into a new info that registers itself.
struct WatchedInfo : evt::ICallbackInfo {
    explicit WatchedInfo(Watched w) : record(w) { liveWatchedInfos().insert(this); }
    ~WatchedInfo() override { liveWatchedInfos().erase(this); }
    int typeId() const override {
        // The id is drawn on the first call and then reused by every WatchedInfo.
        static const int id = evt::nextCallbackKindId();
        return id;
    }
    const void* data() const override { return &record; }
    evt::ICallbackInfo* clone() const override { return new WatchedInfo(record); }
    bool equals(const evt::ICallbackInfo* other) const override {
        return other != nullptr && other->typeId() == typeId() &&
               static_cast<const WatchedInfo*>(other)->record == record;
    }
    Watched record;
};
// Runs the body, then looks at the info again; had the info been freed during the body, the set
// would no longer hold it.
void invokeWatched(const evt::ICallbackInfo* info, void*) {
    const auto* w = static_cast<const WatchedInfo*>(info);
    (*w->record.body)();
    ASSERT_EQ(liveWatchedInfos().count(info), 1u) << "info deleted while its call was running";
    EXPECT_NE(w->record.body, nullptr); // reads the record after the call
}

TEST(EventReentryInfo, InfoRemovedDuringItsOwnCallLivesUntilThePublishEnds) {
    evt::Event<void> event("test.reentry.info", "");
    std::function<void()> body;
    const evt::Callback cb(new WatchedInfo(Watched{&body}), &invokeWatched);
    std::vector<int> extra(40);
    // Running inside cb's own call, the body removes cb, makes the list grow, removes its whole
    // kind and self-assigns a copy, each of which must leave the running info alive.
    body = [&] {
        event.unsubscribe(cb);
        for (int& e : extra)
            event.subscribe(evt::makeCallback(&countCall, &e)); // reallocates
        evt::removeCallbacksOfKind(cb.info()->typeId());
        evt::Callback self = cb;
        evt::Callback& alias = self;
        self = alias; // self-assignment while running
    };
    event.subscribe(cb);
    event.publish();
    // The 40 subscribers added during the publish remain, and cb is gone.
    EXPECT_EQ(event.entry()->subscriberCount(), extra.size());
    EXPECT_EQ(liveWatchedInfos().size(), 1u); // only cb's own info is left
    for (int& e : extra)
        event.unsubscribe(evt::makeCallback(&countCall, &e));
}

TEST(EventRemoveKind, RemovesOnlyThatKindFromEveryEntry) {
    int n = 0;
    std::vector<std::string> calls;
    Recorder r(&calls, "r");
    evt::Event<char> a("test.kind.a", "");
    evt::Event<char> b("test.kind.b", "");
    a.subscribe(evt::makeCallback(&r, &Recorder::onText));
    a.subscribe(evt::makeCallback(&countCall, &n));
    b.subscribe(evt::makeCallback(&countCall, &n));
    // The kind is taken from a fresh plain-function callback; plain-function subscribers share it,
    // so both entries lose theirs and only the member subscriber r is called.
    evt::removeCallbacksOfKind(evt::makeCallback(&countCall, &n).info()->typeId());
    a.publish("x");
    b.publish("y");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"r:x"});
    a.unsubscribe(evt::makeCallback(&r, &Recorder::onText));
}

// Random subscribe / unsubscribe / nested publish from inside subscribers,
// checked against a model of the list: each publication calls, in order and
// at most once, the subscribers present at its start, skips none that stayed
// subscribed throughout, and calls none that was removed before its turn.
class EventRandomReentry {
public:
    // Eight actors with ids 0 to 7; m_actors is filled here and never grows, so the callbacks'
    // pointers into it stay valid.
    explicit EventRandomReentry(unsigned seed) : m_seed(seed) {
        for (int i = 0; i < 8; ++i)
            m_actors.push_back(Actor{this, i});
    }
    ~EventRandomReentry() {
        for (Actor& a : m_actors)
            m_event.unsubscribe(cb(a));
    }

    void run(int rounds) {
        for (int r = 0; r < rounds; ++r) {
            const int op = next(3);
            const int who = next(8);
            if (op == 0)
                subscribe(who);
            else if (op == 1)
                unsubscribe(who);
            else
                publish();
        }
    }

private:
    struct Actor {
        EventRandomReentry* owner;
        int id;
        void onEvent(void*) { owner->called(id); }
    };
    // One record per running publish, filled while it runs and checked after it ends.
    struct Publication {
        std::vector<int> start; // subscribers at its start, in order
        std::vector<int> calls; // who it called, in order
        std::set<int> removed;  // unsubscribed while it ran
    };

    int next(int n) {
        // A linear congruential step whose bits above 16 are used; for seed 1 the new seed is
        // 1103527590, shifted it is 16838, and 16838 % 3 = 2, so the first op for seed 1 is a
        // publish.
        m_seed = m_seed * 1103515245u + 12345u;
        return static_cast<int>((m_seed >> 16) % static_cast<unsigned>(n));
    }
    evt::Callback cb(Actor& a) { return evt::makeCallback(&a, &Actor::onEvent); }

    void subscribe(int who) {
        m_event.subscribe(cb(m_actors[static_cast<std::size_t>(who)]));
        // The model adds who only when absent, as the event ignores a repeated subscribe.
        if (std::find(m_model.begin(), m_model.end(), who) == m_model.end()) m_model.push_back(who);
    }
    void unsubscribe(int who) {
        m_event.unsubscribe(cb(m_actors[static_cast<std::size_t>(who)]));
        auto it = std::find(m_model.begin(), m_model.end(), who);
        if (it != m_model.end()) m_model.erase(it);
        // The removal is noted in every publication still running, nested ones included.
        for (Publication* p : m_running)
            p->removed.insert(who);
    }
    void publish() {
        // The model at this moment is the list this publication must walk.
        Publication p{m_model, {}, {}};
        // m_running works as a stack, so called() credits each call to the innermost publication.
        m_running.push_back(&p);
        m_event.publish();
        m_running.pop_back();
        check(p);
    }
    void called(int id) {
        ASSERT_FALSE(m_running.empty());
        Publication& p = *m_running.back();
        // A subscriber removed during a running publication must not be called by it afterwards,
        // even if it was added back.
        EXPECT_EQ(p.removed.count(id), 0u) << "called after removal";
        p.calls.push_back(id);
        // Nested changes stop at four running publications, which bounds the recursion.
        if (m_running.size() >= 4) return;
        // With next(5), ops 3 and 4 do nothing, so some calls leave the list unchanged.
        const int op = next(5);
        const int who = next(8);
        if (op == 0)
            subscribe(who);
        else if (op == 1)
            unsubscribe(who);
        else if (op == 2)
            publish();
    }
    void check(const Publication& p) {
        // A cursor walks start: each call must be found after the previous one, so a call out of
        // order, repeated, or to someone absent from start runs the cursor off the end.
        std::size_t at = 0;
        for (int id : p.calls) {
            while (at < p.start.size() && p.start[at] != id)
                ++at;
            ASSERT_LT(at, p.start.size()) << "call out of order, repeated or not subscribed";
            ++at;
        }
        // Anyone present at the start and never removed during this publication must have been
        // called.
        for (int id : p.start) {
            if (p.removed.count(id) != 0) continue;
            EXPECT_NE(std::find(p.calls.begin(), p.calls.end(), id), p.calls.end())
                << "subscriber " << id << " skipped";
        }
    }

    unsigned m_seed;
    // Every seed uses the same name, so each later object logs the repeated-object warning.
    evt::Event<void> m_event{"test.random.reentry", ""};
    std::vector<Actor> m_actors;
    std::vector<int> m_model;
    std::vector<Publication*> m_running;
};

TEST(EventRandomReentryTest, NestedChangesMatchTheModel) {
    dbg::ScopedSink quiet([](const std::string&) {}); // repeated event objects warn
    // Forty seeds of 200 random operations each; SCOPED_TRACE names the seed in any failure.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        EventRandomReentry run(seed);
        run.run(200);
    }
}

TEST(NamedEvents, SevenEventsWithTheirNamesAndDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"onPrint", "Signals that a message was printed out using dbg::print(). Passes the "
                    "message as a const char*"},
        {"onLuaStartup",
         "Occurs when lua has been initialized. It is safe to register exports at this point."},
        {"onLuaShutdown", "Occurs right before lua shuts down. A bool is passed indicating if "
                          "system is being rebooted."},
        {"onLuaError",
         "Occurs when a lua error has occurred, before the lua stack has been unwound"},
        {"onGameEvent", "An event fired from the lua game(s)."},
        {"onStorageBackendReloaded", "Fires when the storage backend is reloaded"},
        {"userDataReloaded", "Event for when user data is cleared and reloaded."},
    };
    ASSERT_EQ(evt::kNamedEventCount, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(evt::kNamedEvents[i].name, expected[i].first);
        EXPECT_EQ(evt::kNamedEvents[i].description, expected[i].second);
    }
    // Only the first four named events have static objects; each must match its table row and be
    // valid.
    const evt::EventBase* objects[] = {&evt::onPrint, &evt::onLuaStartup, &evt::onLuaShutdown,
                                       &evt::onLuaError};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(objects[i]->name(), expected[i].first);
        EXPECT_EQ(objects[i]->description(), expected[i].second);
        EXPECT_TRUE(objects[i]->isValid());
    }
}

TEST(NamedEvents, StaticEventsFixTheirPayloadTypes) {
    LogCapture log;
    // The static objects for these names fix their payload types, so a char shutdown event and a
    // void error event are refused.
    evt::Event<char> wrongShutdown("onLuaShutdown", "");
    evt::Event<void> wrongError("onLuaError", "");
    EXPECT_FALSE(wrongShutdown.isValid());
    EXPECT_FALSE(wrongError.isValid());
    int n = 0;
    // The static startup event publishes with no payload to a plain-function subscriber, which is
    // removed again so later tests don't see it.
    evt::onLuaStartup.subscribe(evt::makeCallback(&countCall, &n));
    evt::onLuaStartup.publish();
    evt::onLuaStartup.unsubscribe(evt::makeCallback(&countCall, &n));
    EXPECT_EQ(n, 1);
}

} // namespace
