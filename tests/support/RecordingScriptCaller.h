/*
 * Records the script calls that engine code makes while an instance lives. The constructor
 * installs the instance as the engine's script caller, and the destructor puts back the caller it
 * replaced, so nested instances unwind in reverse order. Member and function calls cast their
 * value's handle to Table, so they expect values made by makeTable. Each call appends one line to
 * calls, collects its object arguments in objects and returns answer; only member calls also run
 * onCall.
 */
#pragma once
// A stand-in for the scripting layer: "tables" are named handles, and every
// call into a script is recorded as "table:member(arguments)".

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ScriptCalls.h"

namespace test {

class RecordingScriptCaller : public engine::ScriptCaller {
public:
    struct Table : engine::ScriptValue::Handle {
        explicit Table(std::string n) : name(std::move(n)) {}
        std::string name;
    };

    // setScriptCaller returns the caller it replaces, which is kept so the destructor can restore
    // it.
    RecordingScriptCaller() : m_previous(engine::setScriptCaller(this)) {}
    ~RecordingScriptCaller() override { engine::setScriptCaller(m_previous); }
    // Copying is deleted so that only one destructor restores the saved caller.
    RecordingScriptCaller(const RecordingScriptCaller&) = delete;
    RecordingScriptCaller& operator=(const RecordingScriptCaller&) = delete;

    engine::ScriptValue makeTable(const std::string& name) {
        return engine::ScriptValue(std::make_shared<Table>(name));
    }

    bool callMember(const engine::ScriptValue& self, const char* name,
                    const engine::ScriptArg* args, std::size_t count) override {
        // The cast is unchecked: self must hold a Table from makeTable.
        auto* table = static_cast<Table*>(self.handle());
        calls.push_back(table->name + ":" + name + "(" + describe(args, count) + ")");
        if (onCall)
            onCall(name);
        // onCall runs after the call is recorded, so it already sees that call in calls.
        return answer;
    }
    bool callFunction(const engine::ScriptValue& function, const engine::ScriptArg* args,
                      std::size_t count) override {
        auto* table = static_cast<Table*>(function.handle());
        calls.push_back(table->name + "(" + describe(args, count) + ")");
        return answer;
    }
    bool callGlobal(const char* name, const engine::ScriptArg* args, std::size_t count) override {
        calls.push_back(std::string("_G.") + name + "(" + describe(args, count) + ")");
        return answer;
    }

    std::vector<std::string> calls;
    std::vector<engine::class_base*> objects; // every object argument, in order
    std::function<void(const std::string& member)> onCall;
    // Returned by all three calls, so a test can make script calls report failure.
    bool answer = true;

private:
    // For example, the number 0.5 and the string "a" give "0.5,'a'". Numbers print with up to 7
    // significant digits, and a null object or string prints as nil.
    std::string describe(const engine::ScriptArg* args, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                out += ",";
            const engine::ScriptArg& a = args[i];
            switch (a.kind) {
            case engine::ScriptArg::Kind::Object:
                objects.push_back(a.object);
                out += a.object ? "object" : "nil";
                break;
            case engine::ScriptArg::Kind::Number: {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(a.number));
                out += buffer;
                break;
            }
            case engine::ScriptArg::Kind::String:
                out += a.string ? std::string("'") + a.string + "'" : "nil";
                break;
            case engine::ScriptArg::Kind::Value:
                out += "value";
                break;
            case engine::ScriptArg::Kind::EventSet:
                out += "events[" + std::to_string(a.events->size()) + "]";
                break;
            }
        }
        return out;
    }

    engine::ScriptCaller* m_previous;
};

} // namespace test
