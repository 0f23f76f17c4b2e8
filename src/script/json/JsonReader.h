#pragma once
// A streaming JSON reader: a table-driven state machine fed one byte at a
// time, with a stack of open containers and no recursion. It reports tokens
// (container boundaries, keys, strings, numbers, literals) to a callback as
// soon as each one ends, so the caller builds whatever structure it needs.
//
// Dialect: JSON with these liberties: C-style block comments (when allowed)
// wherever whitespace may stand and directly after an integer, a fraction or
// the first letters tru / fals / nul of a literal (which then count as the
// whole literal); "1." and "1.e5" are floats. Refused besides invalid JSON:
// "0e5" (a zero followed by an exponent), line comments, raw tab / line feed /
// carriage return in strings, and a top level that is not an object or array.
// UTF-8 in strings passes through unchecked; \u escapes become UTF-8 and
// surrogates must pair.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace evt {
class Callback;
}

namespace json {

// Token kinds; the values are also the script constants.
enum class TokenKind : int {
    None = 0,        // never sent
    ArrayBegin = 1,  // no payload
    ArrayEnd = 2,    // no payload
    ObjectBegin = 3, // no payload
    ObjectEnd = 4,   // no payload
    Integer = 5,     // const std::int64_t*; out-of-range values saturate to the int64 ends
    Float = 6,       // const double* (or const Text* when floats are handled manually)
    Null = 7,        // no payload
    True = 8,        // no payload
    False = 9,       // no payload
    String = 10,     // const Text*
    Key = 11,        // const Text*
    Max = 12,        // never sent
};

// Text payload: points into the reader's buffer, valid only during the
// callback; zero-terminated after `size` bytes but may contain zero bytes.
struct Text {
    const char* data;
    std::size_t size;
};

// How a reader is set up.
struct ParserConfig {
    // Called once per token with the context, the kind (TokenKind as int) and
    // the payload (null for kinds without one). Returning 0 stops the parse
    // with an error.
    using TokenFunction = int (*)(void* context, int kind, const void* payload);

    TokenFunction callback = nullptr; // null: tokens are checked but not reported
    void* context = nullptr;
    // Container stack size including its bottom entry: at most depth - 1
    // containers may be open. Below 0: unlimited; 0 counts as 1.
    int depth = 127;
    bool allowComments = false;
    // When true a Float token carries its text (as written, a Text) instead of a double.
    bool handleFloatsManually = false;

    // Resets `config` to the defaults above.
    static void init(ParserConfig& config);
};

// The reader. Create, feed every byte, finish, destroy. The static functions
// accept null (doing nothing, returning false).
class Parser {
public:
    // A new reader (null `config` for the defaults), or null when out of memory.
    static Parser* create(const ParserConfig* config);
    // Reads one byte (0..255). False when the byte is not allowed here, a
    // callback returned 0, memory ran out, or the reader had already failed
    // or finished; a failed reader refuses every later byte.
    static bool feed(Parser* parser, int byte);
    // True when one complete top-level value has been read; the reader then
    // accepts nothing more.
    static bool finish(Parser* parser);
    static void destroy(Parser* parser);

    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

private:
    Parser() = default;
    ~Parser();

    bool step(int byte);
    bool act(int action);
    bool emit(int kind, const void* payload);
    bool flush();
    bool hexEnd();
    bool append(char c);
    void removeLast();
    void clearBuffer();
    bool push(unsigned char entry);
    bool pop(unsigned char entry);
    bool replaceTop(unsigned char from, unsigned char to);

    static constexpr int kInlineStack = 128;
    static constexpr std::size_t kInlineBuffer = 3500;

    int m_state = 0;
    int m_resumeState = 0; // state after the comment being read
    int m_tokenKind = 0;   // kind of the token being collected, 0 when none
    bool m_escapePending = false;
    bool m_inComment = false;
    bool m_allowComments = false;
    bool m_floatsManual = false;
    bool m_done = false; // failed or finished: refuses further input
    std::uint16_t m_pendingHighSurrogate = 0;
    unsigned char* m_stack = m_inlineStack; // 1 array, 2 done, 3 key, 4 object
    int m_stackCapacity = kInlineStack;
    int m_top = 0;
    int m_depthLimit = 127;          // -1: unlimited
    char* m_buffer = m_inlineBuffer; // zero-terminated token text
    std::size_t m_length = 0;
    std::size_t m_capacity = kInlineBuffer;
    char m_decimalPoint = '.'; // the C locale's, read at creation
    ParserConfig::TokenFunction m_callback = nullptr;
    void* m_context = nullptr;
    unsigned char m_inlineStack[kInlineStack] = {};
    char m_inlineBuffer[kInlineBuffer] = {};
};

// What the script function receives per token: points into the reader's
// memory, valid only during the call.
struct Value {
    const void* value = nullptr; // payload, null for kinds without one
    int type = 0;                // TokenKind as int

    // Text of a String or Key token; "" otherwise.
    std::string str() const;
    // Low 32 bits of an Integer token as a signed value (2^32 + 1 gives 1); 0 otherwise.
    std::int32_t lowInt32() const;
    // The full value of an Integer token; 0 otherwise.
    std::int64_t integer() const;
    // The double of a Float token; 0 otherwise (parse never hands floats over as text).
    double flt() const;
};

// Token function for ParserConfig that wraps the token in a Value and invokes
// the evt::Callback given as the context (with a Value* payload). Returns 1.
int forwardToken(void* context, int kind, const void* payload);

// Reads `text` (comments allowed, default depth) and invokes `callback` (may
// be null) once per token. Returns false when the text was rejected (the
// tokens before the error have been delivered) or the reader could not be
// made; logs "Failed to parse JSON data!" on rejection (twice when a byte was
// refused: once for the byte, once at the end).
bool parse(std::string_view text, const evt::Callback* callback);
// The same with a token function of the caller's own (null: tokens are only
// checked); a token function that returns 0 ends the parse as a rejection.
bool parse(std::string_view text, ParserConfig::TokenFunction tokens, void* context);

} // namespace json
