/*
 * Parses JSON one byte at a time with a table-driven state machine and reports each token through
 * a callback as soon as it is complete. buildTables maps bytes to classes and (state, class) pairs
 * to cells that either move to a state or run an action. step buffers the byte, decodes escapes
 * and looks up the cell; act pushes or pops a container stack, emits tokens and converts numbers.
 * A Parser is made by create, given bytes with feed, closed with finish and freed with destroy;
 * after any failure it refuses all further input.
 */
#include "script/json/JsonReader.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/DebugLog.h"
#include "script/evt/Callback.h"

namespace json {

namespace {

// Character classes.
enum Class : int {
    // Letters used by literals and escapes get their own classes, and uppercase E is split from
    // A-F so it can start an exponent. Space and the other whitespace are split because a string
    // may hold a space but not a tab, CR or LF.
    cSpace,
    cWhite,
    cLBrace,
    cRBrace,
    cLBracket,
    cRBracket,
    cColon,
    cComma,
    cQuote,
    cBackslash,
    cSlash,
    cPlus,
    cMinus,
    cPoint,
    cStar,
    cZero,
    cDigit,
    cA,
    cB,
    cC,
    cD,
    cE,
    cF,
    cL,
    cN,
    cR,
    cS,
    cT,
    cU,
    cUpperABCDF,
    cUpperE,
    cOther,
    cInvalid,
    kClassCount
};

// States.
enum State : int {
    sStart,
    sAfterValue,
    sObjectOpen,
    sKeyExpected,
    sColonExpected,
    sValueExpected,
    sArrayOpen,
    sString,
    sEscape,
    sHex1,
    sHex2,
    sHex3,
    sHex4,
    sMinus,
    sZero,
    sInteger,
    sFraction,
    sPoint,
    sExponent,
    sExpSign,
    sExpDigits,
    sT,
    sTr,
    sTru,
    sF,
    sFa,
    sFal,
    sFals,
    sN,
    sNu,
    sNul,
    sCommentStart,
    sComment,
    sCommentStar,
    sSurrogateBackslash,
    sSurrogateU,
    kStateCount
};

// Actions.
enum Action : int {
    // Each action sets the next state itself inside act.
    aObjBegin,
    aArrBegin,
    aObjEnd,
    aEmptyObjEnd,
    aArrEnd,
    aComma,
    aColon,
    aStrBegin,
    aStrEnd,
    aEscBegin,
    aHexEnd,
    aMinus,
    aZero,
    aInteger,
    aPoint,
    aExponent,
    aTrueBegin,
    aFalseBegin,
    aNullBegin,
    aCommentBegin,
    aCommentEnd
};

// Container stack entries.
constexpr unsigned char kArray = 1, kDone = 2, kKey = 3, kObject = 4;

// Table cells: 0 error, 1..kStateCount go to state - 1, kActionBase + a run action a.
constexpr unsigned char kActionBase = 64;

// cls is indexed by the raw byte, so step range-checks the byte before using it.
struct Tables {
    unsigned char cls[256];
    unsigned char next[kStateCount][kClassCount];
};

// Every cell starts at zero, so any pair not set below is an error. go stores to + 1 so that
// sStart, state 0, stays distinct from the error cell.
Tables buildTables() {
    Tables t{};
    for (int c = 0; c < 256; ++c)
        t.cls[c] = c < 32 ? cInvalid : cOther;
    t.cls[int{' '}] = cSpace;
    t.cls[int{'\t'}] = t.cls[int{'\n'}] = t.cls[int{'\r'}] = cWhite;
    // singles and singleClasses are parallel: the i-th character gets the i-th class.
    const char* singles = "{}[]:,\"\\/+-.*";
    const Class singleClasses[] = {cLBrace, cRBrace, cLBracket,  cRBracket, cColon,
                                   cComma,  cQuote,  cBackslash, cSlash,    cPlus,
                                   cMinus,  cPoint,  cStar};
    for (int i = 0; singles[i]; ++i)
        t.cls[static_cast<unsigned char>(singles[i])] = singleClasses[i];
    t.cls[int{'0'}] = cZero;
    for (int c = '1'; c <= '9'; ++c)
        t.cls[c] = cDigit;
    const char* letters = "abcdeflnrstu";
    const Class letterClasses[] = {cA, cB, cC, cD, cE, cF, cL, cN, cR, cS, cT, cU};
    for (int i = 0; letters[i]; ++i)
        t.cls[static_cast<unsigned char>(letters[i])] = letterClasses[i];
    for (char c : {'A', 'B', 'C', 'D', 'F'})
        t.cls[static_cast<unsigned char>(c)] = cUpperABCDF;
    t.cls[int{'E'}] = cUpperE;

    auto go = [&](int s, int c, int to) { t.next[s][c] = static_cast<unsigned char>(to + 1); };
    auto act = [&](int s, int c, int a) {
        t.next[s][c] = static_cast<unsigned char>(kActionBase + a);
    };
    auto blank = [&](int s, int to) {
        go(s, cSpace, to);
        go(s, cWhite, to);
    };
    // The actions check the container stack afterwards, so a ']' that closes an object fails in
    // pop.
    auto enders = [&](int s) { // what ends a value inside a container
        blank(s, sAfterValue);
        act(s, cRBrace, aObjEnd);
        act(s, cRBracket, aArrEnd);
        act(s, cComma, aComma);
    };
    auto hexDigits = [&](int s, auto to) {
        for (int c : {cZero, cDigit, cA, cB, cC, cD, cE, cF, cUpperABCDF, cUpperE})
            to(s, c);
    };

    // At top level only an object or an array may begin, so a bare scalar document is refused.
    blank(sStart, sStart);
    act(sStart, cLBrace, aObjBegin);
    act(sStart, cLBracket, aArrBegin);
    act(sStart, cSlash, aCommentBegin);

    enders(sAfterValue);
    act(sAfterValue, cSlash, aCommentBegin);

    // '}' is accepted right after '{', but sKeyExpected has no '}', so a comma before '}' fails.
    blank(sObjectOpen, sObjectOpen);
    act(sObjectOpen, cRBrace, aEmptyObjEnd);
    act(sObjectOpen, cQuote, aStrBegin);
    act(sObjectOpen, cSlash, aCommentBegin);

    blank(sKeyExpected, sKeyExpected);
    act(sKeyExpected, cQuote, aStrBegin);
    act(sKeyExpected, cSlash, aCommentBegin);

    blank(sColonExpected, sColonExpected);
    act(sColonExpected, cColon, aColon);
    act(sColonExpected, cSlash, aCommentBegin);

    for (int s : {sValueExpected, sArrayOpen}) {
        blank(s, s);
        act(s, cLBrace, aObjBegin);
        act(s, cLBracket, aArrBegin);
        act(s, cQuote, aStrBegin);
        act(s, cSlash, aCommentBegin);
        act(s, cMinus, aMinus);
        act(s, cZero, aZero);
        act(s, cDigit, aInteger);
        act(s, cF, aFalseBegin);
        act(s, cN, aNullBegin);
        act(s, cT, aTrueBegin);
    }
    // Only directly after '[' may ']' follow; sValueExpected has no ']', so [1,] fails.
    act(sArrayOpen, cRBracket, aArrEnd);

    // Bytes 128 and up are cOther and pass through untouched, so UTF-8 text is kept as is.
    for (int c = 0; c < kClassCount; ++c)
        if (c != cWhite && c != cQuote && c != cBackslash && c != cInvalid) go(sString, c, sString);
    act(sString, cQuote, aStrEnd);
    act(sString, cBackslash, aEscBegin);

    for (int c : {cQuote, cBackslash, cSlash, cB, cF, cN, cR, cT})
        go(sEscape, c, sString);
    go(sEscape, cU, sHex1);
    // The fourth hex digit runs aHexEnd, which decodes the digits from the buffer.
    hexDigits(sHex1, [&](int s, int c) { go(s, c, sHex2); });
    hexDigits(sHex2, [&](int s, int c) { go(s, c, sHex3); });
    hexDigits(sHex3, [&](int s, int c) { go(s, c, sHex4); });
    hexDigits(sHex4, [&](int s, int c) { act(s, c, aHexEnd); });

    // A minus must be followed by a digit. A leading zero goes to sZero, which has no digit
    // transition, so 012 fails.
    go(sMinus, cZero, sZero);
    go(sMinus, cDigit, sInteger);

    for (int s : {sZero, sInteger}) {
        enders(s);
        act(s, cSlash, aCommentBegin);
        act(s, cPoint, aPoint);
    }
    go(sInteger, cZero, sInteger);
    go(sInteger, cDigit, sInteger);
    act(sInteger, cE, aExponent);
    act(sInteger, cUpperE, aExponent);

    enders(sFraction);
    act(sFraction, cSlash, aCommentBegin);
    for (int s : {sFraction, sPoint}) {
        go(s, cZero, sFraction);
        go(s, cDigit, sFraction);
        go(s, cE, sExponent);
        go(s, cUpperE, sExponent);
    }
    enders(sPoint);

    go(sExponent, cPlus, sExpSign);
    go(sExponent, cMinus, sExpSign);
    for (int s : {sExponent, sExpSign, sExpDigits}) {
        go(s, cZero, sExpDigits);
        go(s, cDigit, sExpDigits);
    }
    enders(sExpDigits);

    // The literal's first letter is consumed by its begin action, and the last letter moves to
    // sAfterValue. The token is emitted later by flush, when an ender arrives.
    go(sT, cR, sTr);
    go(sTr, cU, sTru);
    go(sTru, cE, sAfterValue);
    act(sTru, cSlash, aCommentBegin);
    go(sF, cA, sFa);
    go(sFa, cL, sFal);
    go(sFal, cS, sFals);
    go(sFals, cE, sAfterValue);
    act(sFals, cSlash, aCommentBegin);
    go(sN, cU, sNu);
    go(sNu, cL, sNul);
    go(sNul, cL, sAfterValue);
    act(sNul, cSlash, aCommentBegin);

    // Only slash-star comments exist; sCommentStar falls back to sComment unless another star or
    // the closing slash follows.
    go(sCommentStart, cStar, sComment);
    for (int c = 0; c < kClassCount; ++c) {
        if (c == cInvalid) continue;
        go(sComment, c, c == cStar ? sCommentStar : sComment);
        go(sCommentStar, c, sComment);
    }
    go(sCommentStar, cStar, sCommentStar);
    act(sCommentStar, cSlash, aCommentEnd);

    go(sSurrogateBackslash, cBackslash, sSurrogateU);
    go(sSurrogateU, cU, sHex1);
    return t;
}

// Built once, on the first call.
const Tables& tables() {
    static const Tables instance = buildTables();
    return instance;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10; // the table lets only A-F through
}

} // namespace

void ParserConfig::init(ParserConfig& config) {
    config = ParserConfig();
}

Parser* Parser::create(const ParserConfig* config) {
    ParserConfig defaults;
    const ParserConfig& c = config != nullptr ? *config : defaults;
    Parser* p = new (std::nothrow) Parser();
    if (p == nullptr) return nullptr;
    // Negative means unlimited and zero becomes 1. push fails once the new index reaches the
    // limit, and index 0 holds kDone, so a limit of 3 accepts [[1]] but fails at the third '['.
    p->m_depthLimit = c.depth < 0 ? -1 : (c.depth == 0 ? 1 : c.depth);
    p->m_allowComments = c.allowComments;
    p->m_floatsManual = c.handleFloatsManually;
    p->m_callback = c.callback;
    p->m_context = c.context;
    // strtod uses the current C locale's decimal point, read once here; aPoint writes it into the
    // buffer in place of '.'.
    const lconv* locale = std::localeconv();
    if (locale != nullptr && locale->decimal_point != nullptr && locale->decimal_point[0] != 0)
        p->m_decimalPoint = locale->decimal_point[0];
    // Bottom entry: pop and replaceTop never touch index 0, so a stray closer or comma at top
    // level fails.
    p->m_stack[0] = kDone;
    tables(); // build the tables outside the first feed
    return p;
}

Parser::~Parser() {
    // Only blocks that grew beyond the inline arrays were allocated with malloc.
    if (m_stack != m_inlineStack) std::free(m_stack);
    if (m_buffer != m_inlineBuffer) std::free(m_buffer);
}

void Parser::destroy(Parser* parser) {
    delete parser;
}

// A failing byte latches m_done, so every later feed and finish returns false.
bool Parser::feed(Parser* parser, int byte) {
    if (parser == nullptr || parser->m_done) return false;
    if (!parser->step(byte)) {
        parser->m_done = true;
        return false;
    }
    return true;
}

// Succeeds only when the top-level container is closed, with only kDone left and trailing
// whitespace allowed. Empty input fails here, since the state is still sStart.
bool Parser::finish(Parser* parser) {
    if (parser == nullptr || parser->m_done) return false;
    parser->m_done = true;
    if (parser->m_state != sAfterValue || parser->m_top != 0) return false;
    parser->m_top = -1; // the bottom entry is removed: nothing more is accepted
    return true;
}

// Order matters: the byte is buffered before its action runs, so actions such as aObjBegin and
// aStrEnd first drop the byte that triggered them with removeLast.
bool Parser::step(int byte) {
    if (byte < 0 || byte > 255) return false;
    const Tables& t = tables();
    const int cls = t.cls[byte];
    if (cls == cInvalid) return false;
    if (m_escapePending) {
        m_escapePending = false;
        removeLast();
        char out = 0;
        switch (byte) {
        case '"':
        case '/':
        case '\\':
            out = static_cast<char>(byte);
            break;
        case 'b':
            out = 8;
            break;
        case 'f':
            out = 12;
            break;
        case 'n':
            out = 10;
            break;
        case 'r':
            out = 13;
            break;
        case 't':
            out = 9;
            break;
        case 'u':
            if (!append('\\')) return false;
            out = 'u';
            break;
        default:
            return false;
        }
        if (!append(out)) return false;
    } else if (!m_inComment && (m_tokenKind != 0 || (cls != cSpace && cls != cWhite))) {
        if (!append(static_cast<char>(byte))) return false;
    }
    const unsigned char cell = t.next[m_state][cls];
    if (cell == 0) return false;
    if (cell < kActionBase) {
        m_state = cell - 1;
        return true;
    }
    return act(cell - kActionBase);
}

bool Parser::act(int action) {
    switch (action) {
    case aObjBegin:
        removeLast();
        if (!emit(static_cast<int>(TokenKind::ObjectBegin), nullptr) || !push(kKey)) return false;
        m_state = sObjectOpen;
        return true;
    case aArrBegin:
        removeLast();
        if (!emit(static_cast<int>(TokenKind::ArrayBegin), nullptr) || !push(kArray)) return false;
        m_state = sArrayOpen;
        return true;
    // flush emits the pending value before the end token. pop(kObject) fails when the innermost
    // container is an array, as in [1}.
    case aObjEnd:
        removeLast();
        if (!flush() || !emit(static_cast<int>(TokenKind::ObjectEnd), nullptr) || !pop(kObject))
            return false;
        m_state = sAfterValue;
        return true;
    // Reached only straight after '{', while the top is still kKey; clearBuffer drops the '}'.
    case aEmptyObjEnd:
        clearBuffer();
        if (!emit(static_cast<int>(TokenKind::ObjectEnd), nullptr) || !pop(kKey)) return false;
        m_state = sAfterValue;
        return true;
    case aArrEnd:
        removeLast();
        if (!flush() || !emit(static_cast<int>(TokenKind::ArrayEnd), nullptr) || !pop(kArray))
            return false;
        m_state = sAfterValue;
        return true;
    // In an object the top goes from kObject back to kKey, so the next string is read as a key. At
    // top level replaceTop refuses index 0 and the comma fails.
    case aComma:
        removeLast();
        if (!flush()) return false;
        if (m_stack[m_top] == kArray) {
            m_state = sValueExpected;
            return true;
        }
        if (!replaceTop(kObject, kKey)) return false;
        m_state = sKeyExpected;
        return true;
    // kKey becomes kObject, so the next string counts as a value, not a key.
    case aColon:
        removeLast();
        if (!replaceTop(kKey, kObject)) return false;
        m_state = sValueExpected;
        return true;
    case aStrBegin:
        clearBuffer();
        m_tokenKind = static_cast<int>(TokenKind::String);
        m_state = sString;
        return true;
    // The stack top decides the string's role. In {"a":"b"}, "a" ends under kKey and is emitted as
    // a Key; "b" ends under kObject and is flushed as a String.
    case aStrEnd: {
        removeLast();
        const unsigned char top = m_stack[m_top];
        if (top == kArray || top == kObject) {
            if (!flush()) return false;
            m_state = sAfterValue;
            return true;
        }
        if (top != kKey) return false;
        // key points into m_buffer and is valid only during the callback.
        const Text key{m_buffer, m_length};
        if (!emit(static_cast<int>(TokenKind::Key), &key)) return false;
        clearBuffer();
        m_tokenKind = 0; // the key is delivered: nothing is pending any more
        m_state = sColonExpected;
        return true;
    }
    case aEscBegin:
        m_escapePending = true;
        m_state = sEscape;
        return true;
    case aHexEnd:
        return hexEnd();
    // The first digit or minus stays in the buffer, so it holds the number's whole text for flush.
    case aMinus:
    case aZero:
    case aInteger:
        m_tokenKind = static_cast<int>(TokenKind::Integer);
        m_state = action == aMinus ? sMinus : (action == aZero ? sZero : sInteger);
        return true;
    // The '.' just buffered is swapped for the locale's decimal point unless floats go out as
    // text. Under a ',' locale, 1.5 is buffered as 1,5 and read by strtod as 1.5.
    case aPoint:
        if (!m_floatsManual && m_length > 0) m_buffer[m_length - 1] = m_decimalPoint;
        m_tokenKind = static_cast<int>(TokenKind::Float);
        m_state = sPoint;
        return true;
    case aExponent:
        m_tokenKind = static_cast<int>(TokenKind::Float);
        m_state = sExponent;
        return true;
    // The letters stay in the buffer, but flush emits True, False and Null with a null payload.
    case aTrueBegin:
        m_tokenKind = static_cast<int>(TokenKind::True);
        m_state = sT;
        return true;
    case aFalseBegin:
        m_tokenKind = static_cast<int>(TokenKind::False);
        m_state = sF;
        return true;
    case aNullBegin:
        m_tokenKind = static_cast<int>(TokenKind::Null);
        m_state = sN;
        return true;
    // A value still pending is flushed first, since the slash ends it. Inside an array, or an
    // object awaiting a value, any state other than sValueExpected and sArrayOpen had just ended a
    // value, so the comment resumes at sAfterValue. At top level, or in an object awaiting a key
    // or colon, the current state resumes.
    case aCommentBegin: {
        if (!m_allowComments) return false;
        removeLast();
        if (!flush()) return false;
        const unsigned char top = m_stack[m_top];
        if (top == kArray || top == kObject)
            m_resumeState =
                (m_state == sValueExpected || m_state == sArrayOpen) ? m_state : sAfterValue;
        else
            m_resumeState = m_state;
        m_state = sCommentStart;
        m_inComment = true;
        return true;
    }
    case aCommentEnd:
        m_inComment = false;
        m_state = m_resumeState;
        return true;
    default:
        return false;
    }
}

// With no callback every token is accepted; a callback returning 0 stops the parse.
bool Parser::emit(int kind, const void* payload) {
    return m_callback == nullptr || m_callback(m_context, kind, payload) != 0;
}

// Always resets the token kind and buffer, even when the callback refuses the token. Each payload
// points at a local or at the buffer and is valid only during the callback.
bool Parser::flush() {
    const int kind = m_tokenKind;
    bool ok = true;
    if (m_callback != nullptr && kind != 0) {
        switch (static_cast<TokenKind>(kind)) {
        case TokenKind::Integer: {
            errno = 0;
            const long long v = std::strtoll(m_buffer, nullptr, 10); // saturates out of range
            const std::int64_t value = v;
            ok = emit(kind, &value);
            break;
        }
        case TokenKind::Float:
            if (m_floatsManual) {
                // The text is passed as written, with '.' as its decimal point.
                const Text text{m_buffer, m_length};
                ok = emit(kind, &text);
            } else {
                const double value = std::strtod(m_buffer, nullptr);
                ok = emit(kind, &value);
            }
            break;
        case TokenKind::String: {
            const Text text{m_buffer, m_length};
            ok = emit(kind, &text);
            break;
        }
        default:
            ok = emit(kind, nullptr);
            break;
        }
    }
    m_tokenKind = 0;
    clearBuffer();
    return ok;
}

bool Parser::hexEnd() {
    if (m_length < 6) return false;
    unsigned u = 0;
    for (std::size_t i = m_length - 4; i < m_length; ++i)
        u = u * 16 + static_cast<unsigned>(hexValue(m_buffer[i]));
    m_length -= 6;
    m_buffer[m_length] = 0;
    unsigned long code;
    if (m_pendingHighSurrogate != 0) {
        if (u < 0xDC00 || u > 0xDFFF) return false;
        code = (m_pendingHighSurrogate - 0xD800ul) * 0x400 + (u - 0xDC00) + 0x10000;
        m_pendingHighSurrogate = 0;
    } else if (u >= 0xD800 && u <= 0xDBFF) {
        m_pendingHighSurrogate = static_cast<std::uint16_t>(u);
        m_state = sSurrogateBackslash;
        return true;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
        return false;
    } else {
        code = u;
    }
    bool ok;
    if (code < 0x80) {
        ok = append(static_cast<char>(code));
    } else if (code < 0x800) {
        ok = append(static_cast<char>(0xC0 | (code >> 6))) &&
             append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        ok = append(static_cast<char>(0xE0 | (code >> 12))) &&
             append(static_cast<char>(0x80 | ((code >> 6) & 0x3F))) &&
             append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        ok = append(static_cast<char>(0xF0 | (code >> 18))) &&
             append(static_cast<char>(0x80 | ((code >> 12) & 0x3F))) &&
             append(static_cast<char>(0x80 | ((code >> 6) & 0x3F))) &&
             append(static_cast<char>(0x80 | (code & 0x3F)));
    }
    m_state = sString;
    return ok;
}

// One byte stays spare for the terminating zero. The capacity doubles when full: the first growth
// copies the inline buffer to the heap, later ones realloc. On failure the buffer is unchanged and
// false ends the parse.
bool Parser::append(char c) {
    if (m_length + 1 >= m_capacity) {
        if (m_capacity > static_cast<std::size_t>(-1) / 2) return false;
        const std::size_t capacity = m_capacity * 2;
        char* grown = static_cast<char*>(
            m_buffer == m_inlineBuffer ? std::malloc(capacity) : std::realloc(m_buffer, capacity));
        if (grown == nullptr) return false;
        if (m_buffer == m_inlineBuffer) std::memcpy(grown, m_inlineBuffer, m_length + 1);
        m_buffer = grown;
        m_capacity = capacity;
    }
    m_buffer[m_length++] = c;
    m_buffer[m_length] = 0;
    return true;
}

// Drops the byte that triggered an action; does nothing on an empty buffer.
void Parser::removeLast() {
    if (m_length > 0) m_buffer[--m_length] = 0;
}

void Parser::clearBuffer() {
    m_length = 0;
    m_buffer[0] = 0;
}

// Grows the same way append does, after checking the depth limit.
bool Parser::push(unsigned char entry) {
    const int next = m_top + 1;
    if (m_depthLimit >= 0 && next >= m_depthLimit) return false;
    if (next >= m_stackCapacity) {
        if (m_stackCapacity > INT_MAX / 2) return false;
        const int capacity = m_stackCapacity * 2;
        auto* grown = static_cast<unsigned char*>(
            m_stack == m_inlineStack ? std::malloc(static_cast<std::size_t>(capacity))
                                     : std::realloc(m_stack, static_cast<std::size_t>(capacity)));
        if (grown == nullptr) return false;
        if (m_stack == m_inlineStack)
            std::memcpy(grown, m_inlineStack, static_cast<std::size_t>(m_stackCapacity));
        m_stack = grown;
        m_stackCapacity = capacity;
    }
    m_stack[++m_top] = entry;
    return true;
}

// Fails at index 0, so kDone is never popped, and fails on a container of the wrong kind.
bool Parser::pop(unsigned char entry) {
    if (m_top <= 0 || m_stack[m_top] != entry) return false;
    --m_top;
    return true;
}

bool Parser::replaceTop(unsigned char from, unsigned char to) {
    if (m_top <= 0 || m_stack[m_top] != from) return false;
    m_stack[m_top] = to;
    return true;
}

// Returns an empty string for other kinds or a null payload.
std::string Value::str() const {
    if ((type != static_cast<int>(TokenKind::String) && type != static_cast<int>(TokenKind::Key)) ||
        value == nullptr)
        return std::string();
    const Text* text = static_cast<const Text*>(value);
    return std::string(text->data, text->size);
}

std::int64_t Value::integer() const {
    if (type != static_cast<int>(TokenKind::Integer) || value == nullptr) return 0;
    return *static_cast<const std::int64_t*>(value);
}

// Keeps the low 32 bits as two's complement: 4294967297 gives 1 and 4294967295 gives -1. memcpy
// reinterprets the bits without a narrowing conversion.
std::int32_t Value::lowInt32() const {
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(integer()));
    std::int32_t out;
    std::memcpy(&out, &low, sizeof out);
    return out;
}

double Value::flt() const {
    if (type != static_cast<int>(TokenKind::Float) || value == nullptr) return 0.0;
    return *static_cast<const double*>(value);
}

// Wraps the kind and payload in a stack Value that is valid only during invoke. It always returns
// 1, so the subscriber cannot stop the parse.
int forwardToken(void* context, int kind, const void* payload) {
    const auto* callback = static_cast<const evt::Callback*>(context);
    if (callback == nullptr) return 1;
    Value value;
    value.value = payload;
    value.type = kind;
    callback->invoke(&value);
    return 1;
}

// The const_cast is needed only because the token context is a void pointer; forwardToken reads it
// as const.
bool parse(std::string_view text, const evt::Callback* callback) {
    return parse(text, &forwardToken, const_cast<evt::Callback*>(callback));
}

// Comments are allowed here. Any byte below 32 other than tab, CR or LF, including a zero byte,
// fails the parse.
bool parse(std::string_view text, ParserConfig::TokenFunction tokens, void* context) {
    ParserConfig config;
    ParserConfig::init(config);
    config.callback = tokens;
    config.context = context;
    config.allowComments = true;
    Parser* parser = Parser::create(&config);
    if (parser == nullptr) {
        dbg::print("Failed to create JSON parser!?");
        return false;
    }
    bool ok = true;
    for (char c : text) {
        if (!Parser::feed(parser, static_cast<unsigned char>(c))) {
            dbg::print("Failed to parse JSON data!");
            ok = false;
            break;
        }
    }
    if (!Parser::finish(parser)) {
        dbg::print("Failed to parse JSON data!");
        ok = false;
    }
    Parser::destroy(parser);
    return ok;
}

} // namespace json
