#include "engine/Regex.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Node kinds. A kind below 256 is a literal: the byte's value as a signed char.
enum : int {
    kRepeat = 256,      // a: element; b: minimum << 16 | maximum (65535: no upper bound)
    kAlternation = 257, // a: first node of the left sequence; b: first node of the right list
    kCapture = 258,     // a: first node of the inner list; b: group number
    kGroup = 259,       // a: first node of the inner list
    kAny = 260,
    kClass = 261,        // a: first item (literal, class escape or range, chained by next)
    kClassEscape = 262,  // a: escape letter
    kNegatedClass = 263, // a: first item
    kRange = 264,        // a: lower bound; b: upper bound (signed char values)
    kEnd = 266,
    kStart = 267,
    kWordBoundary = 268, // a: 'b' or 'B'
};

constexpr int kNone = -1;
constexpr unsigned kUnbounded = 65535;

const char* const kUnexpectedCharacter = "unexpected character";
const char* const kLetterExpected = "letter expected";
const char* const kExpectedParen = "expected paren";
const char* const kEmptyClass = "empty class";
const char* const kInvalidRange = "invalid range";
const char* const kClassInRange = "cannot use character classes in ranges";
const char* const kNumberExpected = "number expected";
const char* const kNumericOverflow = "overflow in numeric constant";
const char* const kCommaOrBraceExpected = ", or } expected";

struct Node {
    int kind = kNone;
    int a = kNone;
    int b = kNone;
    int next = kNone;
};

// A capture: the text from `begin`, `length` bytes long; length -1 when unset.
struct Slot {
    const char* begin = nullptr;
    int length = -1;
};

// The value a slot had before a write, so that a failed alternative, repeat
// iteration or look-ahead can take its captures back.
struct SlotUndo {
    int group;
    Slot previous;
};

bool isPrintable(char c) {
    return std::isprint(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
int literalCode(char c) {
    return static_cast<signed char>(c);
}

// The byte written by '\' + `letter` when it is one of f n r t v, else -1.
int controlEscape(char letter) {
    switch (letter) {
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'v':
        return 11;
    default:
        return -1;
    }
}

bool isClassEscapeLetter(char letter) {
    return letter != '\0' && std::strchr("ACDPSWXacdlpsuwx", letter) != nullptr;
}

bool isClassChar(int letter, char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (letter) {
    case 'a':
        return std::isalpha(c);
    case 'A':
        return !std::isalpha(c);
    case 'c':
        return std::iscntrl(c);
    case 'C':
        return !std::iscntrl(c);
    case 'd':
        return c < 128 && std::isdigit(c);
    case 'D':
        return !(c < 128 && std::isdigit(c));
    case 'l':
        return std::islower(c);
    case 'p':
        return std::ispunct(c);
    case 'P':
        return !std::ispunct(c);
    case 's':
        return std::isspace(c);
    case 'S':
        return !std::isspace(c);
    case 'u':
        return std::isupper(c);
    case 'w':
        return std::isalnum(c) || c == '_';
    case 'W':
        return !(std::isalnum(c) || c == '_');
    case 'x':
        return c < 128 && std::isxdigit(c);
    case 'X':
        return !(c < 128 && std::isxdigit(c));
    default:
        return false;
    }
}

// The 32 bits min << 16 | max stored in an int (two's complement).
int packCounts(unsigned min, unsigned max) {
    const int64_t bits = static_cast<int64_t>(min) << 16 | max;
    return static_cast<int>(bits < 0x80000000LL ? bits : bits - 0x100000000LL);
}
unsigned repeatMin(const Node& n) {
    return static_cast<uint32_t>(n.b) >> 16;
}
unsigned repeatMax(const Node& n) {
    return static_cast<uint32_t>(n.b) & 0xFFFFu;
}

struct CompileError {
    const char* message;
};

// Recursive descent over the pattern. Recursion happens only for groups
// (bounded by kRegexMaxNesting); sequences and alternatives are loops.
class Parser {
public:
    Parser(const char* pattern, std::vector<Node>& nodes) : m_p(pattern), m_nodes(nodes) {}

    // Alternatives separated by '|', each a sequence optionally headed by '^'.
    // Returns the first node of the list: an alternation node, or the head of
    // the only sequence.
    int parseList(int depth) {
        int head = kNone;
        int open = kNone; // the alternation whose right side is parsed now
        for (;;) {
            int first = kNone;
            if (*m_p == '^') {
                ++m_p;
                first = add(kStart);
            }
            const int sequence = parseSequence(depth);
            if (first == kNone)
                first = sequence;
            else
                m_nodes[first].next = sequence;
            const bool more = *m_p == '|';
            int list = first;
            if (more) {
                ++m_p;
                list = add(kAlternation, first);
            }
            if (open == kNone)
                head = list;
            else
                m_nodes[open].b = list;
            if (!more) return head;
            open = list;
        }
    }

    bool atEnd() const { return *m_p == '\0'; }
    int groupCount() const { return m_groupCount; }

private:
    [[noreturn]] static void fail(const char* message) { throw CompileError{message}; }

    int add(int kind, int a = kNone, int b = kNone) {
        m_nodes.push_back(Node{kind, a, b, kNone});
        return static_cast<int>(m_nodes.size()) - 1;
    }

    // Elements with their quantifiers, chained through next, up to the end of
    // the pattern, ')', '*', '+' or '|'. Always at least one element.
    int parseSequence(int depth) {
        int head = kNone;
        int tail = kNone;
        for (;;) {
            const int element = parseElement(depth);
            if (tail == kNone)
                head = element;
            else
                m_nodes[tail].next = element;
            tail = element;
            const char c = *m_p;
            if (c == '\0' || c == ')' || c == '*' || c == '+' || c == '|') return head;
        }
    }

    int parseElement(int depth) {
        int element;
        switch (*m_p) {
        case '$':
            ++m_p;
            element = add(kEnd);
            break;
        case '(':
            element = parseGroup(depth);
            break;
        case '.':
            ++m_p;
            element = add(kAny);
            break;
        case '[':
            ++m_p;
            element = parseClass();
            break;
        default:
            element = parseLiteralOrEscape(false);
            break;
        }
        return parseQuantifier(element);
    }

    int parseGroup(int depth) {
        if (depth >= kRegexMaxNesting) fail(kUnexpectedCharacter);
        ++m_p; // '('
        int group;
        if (*m_p == '?') {
            if (m_p[1] != ':') fail(kExpectedParen);
            m_p += 2;
            group = add(kGroup);
        } else {
            group = add(kCapture, kNone, m_groupCount++);
        }
        const int inner = parseList(depth + 1);
        m_nodes[group].a = inner;
        if (*m_p != ')') fail(kExpectedParen);
        ++m_p;
        return group;
    }

    int parseQuantifier(int element) {
        unsigned min;
        unsigned max;
        switch (*m_p) {
        case '*':
            ++m_p;
            min = 0;
            max = kUnbounded;
            break;
        case '+':
            ++m_p;
            min = 1;
            max = kUnbounded;
            break;
        case '?':
            ++m_p;
            min = 0;
            max = 1;
            break;
        case '{':
            ++m_p;
            parseBraces(min, max);
            break;
        default:
            return element;
        }
        return add(kRepeat, element, packCounts(min, max));
    }

    // After '{': "n}", "n,}" or "n,m}".
    void parseBraces(unsigned& min, unsigned& max) {
        if (!isDigit(*m_p)) fail(kNumberExpected);
        const unsigned n = parseCount();
        if (*m_p == '}') {
            ++m_p;
            min = max = n;
        } else if (*m_p == ',') {
            ++m_p;
            min = n;
            if (*m_p == '}') {
                max = kUnbounded;
            } else if (isDigit(*m_p)) {
                max = parseCount();
                if (*m_p != '}') fail(kExpectedParen);
            } else {
                fail(kExpectedParen);
            }
            ++m_p;
        } else {
            fail(kCommaOrBraceExpected);
        }
    }

    // At most nine digits; the value keeps its low 16 bits.
    unsigned parseCount() {
        uint32_t value = 0;
        for (int digits = 1; isDigit(*m_p); ++digits, ++m_p) {
            if (digits > 9) fail(kNumericOverflow);
            value = value * 10 + static_cast<uint32_t>(*m_p - '0');
        }
        return value & 0xFFFFu;
    }

    // After '[': items up to ']'.
    int parseClass() {
        int kind = kClass;
        if (*m_p == '^') {
            ++m_p;
            kind = kNegatedClass;
        }
        if (*m_p == ']') fail(kEmptyClass);
        int head = kNone;
        int tail = kNone;
        int previous =
            kNone; // the item a '-' takes as lower bound; none at the start and after a range
        for (;;) {
            const char c = *m_p;
            if (c == ']') {
                ++m_p;
                break;
            }
            if (c == '\0') fail(kExpectedParen);
            if (c == '-' && previous != kNone) {
                ++m_p;
                makeRange(previous);
                previous = kNone;
                continue;
            }
            const int item = parseLiteralOrEscape(true);
            if (tail == kNone)
                head = item;
            else
                m_nodes[tail].next = item;
            tail = previous = item;
        }
        return add(kind, head);
    }

    // Turns the item `lower` into a range up to the bound that follows the '-'.
    void makeRange(int lower) {
        if (m_nodes[lower].kind == kClassEscape) fail(kClassInRange);
        const int low = m_nodes[lower].kind;
        int high;
        const char c = *m_p;
        if (c == '\\') {
            const char e = m_p[1];
            if (e == '\0') fail(kLetterExpected);
            m_p += 2;
            const int control = controlEscape(e);
            high = control >= 0 ? control : literalCode(e);
        } else {
            if (!isPrintable(c)) fail(kLetterExpected);
            ++m_p;
            high = literalCode(c);
        }
        if (high < low) fail(kInvalidRange);
        m_nodes[lower] = Node{kRange, low, high, kNone};
    }

    // One literal or escape; `inClass` makes \b and \B the letters b and B.
    int parseLiteralOrEscape(bool inClass) {
        const char c = *m_p;
        if (c == '\\') {
            const char e = m_p[1];
            if (e == '\0') fail(kLetterExpected);
            m_p += 2;
            if (isClassEscapeLetter(e)) return add(kClassEscape, e);
            if ((e == 'b' || e == 'B') && !inClass) return add(kWordBoundary, e);
            const int control = controlEscape(e);
            return add(control >= 0 ? control : literalCode(e));
        }
        if (!isPrintable(c)) fail(kLetterExpected);
        ++m_p;
        return add(literalCode(c));
    }

    const char* m_p;
    std::vector<Node>& m_nodes;
    int m_groupCount = 1;
};

} // namespace

struct Regex {
    std::vector<Node> nodes; // node 0: capturing group 0 around the whole pattern
    std::vector<Slot> slots; // one per group
    std::vector<SlotUndo> undo;

    void resetCaptures() {
        std::fill(slots.begin(), slots.end(), Slot{});
        undo.clear();
    }
};

namespace {

// One search or whole-text match over [start, end). Every node that consumes a
// byte fails at the end. Captures are written through an undo log, so whatever
// an alternative, a repeat iteration or a look-ahead recorded before failing is
// taken back.
class Matcher {
public:
    Matcher(Regex& re, const char* start, const char* end)
        : m_nodes(re.nodes.data()), m_slots(re.slots.data()), m_undo(re.undo), m_start(start),
          m_end(end) {}

    // The end of a match of the whole pattern at `p`, or null.
    const char* attempt(const char* p) {
        const char* q = node(0, p, kNone);
        if (!q) rollback(0);
        return q;
    }

    bool gaveUp() const { return m_gaveUp; }

private:
    const char* node(int index, const char* p, int continuation) {
        if (m_gaveUp) return nullptr;
        if (--m_steps < 0 || m_depth >= kRegexMaxMatchDepth) {
            m_gaveUp = true;
            return nullptr;
        }
        ++m_depth;
        const char* q = dispatch(m_nodes[index], p, continuation);
        --m_depth;
        return q;
    }

    const char* dispatch(const Node& n, const char* p, int continuation) {
        if (n.kind < kRepeat) return p < m_end && literalCode(*p) == n.kind ? p + 1 : nullptr;
        switch (n.kind) {
        case kRepeat:
            return repeat(n, p, continuation);
        case kAlternation:
            return alternation(n, p);
        case kCapture: {
            const char* q = sequence(n.a, p, continuation, true);
            if (q) record(n.b, p, q);
            return q;
        }
        case kGroup:
            return sequence(n.a, p, continuation, true);
        case kAny:
            return p < m_end ? p + 1 : nullptr;
        case kClass:
        case kNegatedClass:
            if (p >= m_end) return nullptr;
            if (classContains(n.a, *p) != (n.kind == kClass) || m_gaveUp) return nullptr;
            return p + 1;
        case kClassEscape:
            return p < m_end && isClassChar(n.a, *p) ? p + 1 : nullptr;
        case kEnd:
            return p == m_end ? p : nullptr;
        case kStart:
            return p == m_start ? p : nullptr;
        case kWordBoundary:
            return atBoundary(p) == (n.a == 'b') ? p : nullptr;
        default:
            return nullptr;
        }
    }

    // Matches the nodes from `first` one after another. With `linked`, each
    // node gets the next one as continuation and the last gets `continuation`;
    // without (the alternatives of an alternation), none gets any.
    const char* sequence(int first, const char* p, int continuation, bool linked) {
        for (int i = first; i != kNone && p; i = m_nodes[i].next) {
            const int next = m_nodes[i].next;
            p = node(i, p, !linked ? kNone : next != kNone ? next : continuation);
        }
        return p;
    }

    // The first alternative that matches as a whole; 'a|b|c' nests to the right.
    const char* alternation(const Node& first, const char* p) {
        const Node* n = &first;
        for (;;) {
            const size_t mark = m_undo.size();
            if (const char* q = sequence(n->a, p, kNone, false)) return q;
            rollback(mark);
            const Node& right = m_nodes[n->b];
            if (right.kind != kAlternation) return sequence(n->b, p, kNone, false);
            n = &right;
        }
    }

    const char* repeat(const Node& n, const char* p, int continuation) {
        const unsigned min = repeatMin(n);
        const unsigned max = repeatMax(n);
        const bool unbounded = max == kUnbounded;
        const int follow = n.next != kNone ? n.next : continuation;
        const bool lookAhead = follow != kNone && !(m_nodes[follow].kind == kRepeat &&
                                                    repeatMin(m_nodes[follow]) == 0);
        unsigned count = 0;
        for (;;) {
            if (!unbounded && count >= max) break;
            const size_t mark = m_undo.size();
            const char* q = node(n.a, p, follow);
            if (!q) {
                rollback(mark);
                break;
            }
            const unsigned count1 = count + 1;
            const bool empty = q == p;
            p = q;
            if (lookAhead) {
                const size_t trial = m_undo.size();
                const bool followMatches = node(follow, p, m_nodes[follow].next) != nullptr;
                rollback(trial);
                if (followMatches && min <= count1 && (unbounded || count1 <= max)) {
                    count = count1;
                    break;
                }
            }
            count = count1;
            if (p >= m_end) break;
            if (empty) {
                // Every further iteration would be this same empty match at the
                // same position: take as many as the range needs.
                count = unbounded ? std::max(count, min) : max;
                break;
            }
        }
        if (m_gaveUp) return nullptr;
        return count >= min && (unbounded || count <= max) ? p : nullptr;
    }

    // Every item compared counts as a step: a class may hold thousands.
    bool classContains(int item, char ch) {
        const int c = literalCode(ch);
        for (; item != kNone; item = m_nodes[item].next) {
            if (--m_steps < 0) {
                m_gaveUp = true;
                return false;
            }
            const Node& n = m_nodes[item];
            if (n.kind == kClassEscape ? isClassChar(n.a, ch)
                : n.kind == kRange     ? n.a <= c && c <= n.b
                                       : n.kind == c)
                return true;
        }
        return false;
    }

    // A change between white space and anything else; outside the text counts
    // as white space, and the empty text has no boundary.
    bool atBoundary(const char* p) const {
        if (m_start == m_end) return false;
        const bool spaceBefore = p == m_start || isSpace(p[-1]);
        const bool spaceAt = p == m_end || isSpace(*p);
        return spaceBefore != spaceAt;
    }

    void record(int group, const char* begin, const char* end) {
        m_undo.push_back(SlotUndo{group, m_slots[group]});
        m_slots[group] = Slot{begin, static_cast<int>(end - begin)};
    }

    void rollback(size_t mark) {
        while (m_undo.size() > mark) {
            const SlotUndo& u = m_undo.back();
            m_slots[u.group] = u.previous;
            m_undo.pop_back();
        }
    }

    const Node* m_nodes;
    Slot* m_slots;
    std::vector<SlotUndo>& m_undo;
    const char* m_start;
    const char* m_end;
    long m_steps = kRegexMaxSteps;
    int m_depth = 0;
    bool m_gaveUp = false;
};

} // namespace

Regex* regexCompile(const char* pattern, const char** error) {
    const char* message = kLetterExpected;
    if (pattern) {
        const size_t length = strnlen(pattern, kRegexMaxPatternLength + 1);
        if (length > static_cast<size_t>(kRegexMaxPatternLength)) {
            message = kUnexpectedCharacter;
        } else {
            try {
                Regex* re = new Regex;
                try {
                    // Every node takes at least one pattern byte, besides the root.
                    re->nodes.reserve(length + 1);
                    re->nodes.push_back(Node{kCapture, kNone, 0, kNone});
                    Parser parser(pattern, re->nodes);
                    const int inner = parser.parseList(0);
                    re->nodes[0].a = inner;
                    if (!parser.atEnd()) throw CompileError{kUnexpectedCharacter};
                    re->slots.resize(static_cast<size_t>(parser.groupCount()));
                    if (error) *error = nullptr;
                    return re;
                } catch (...) {
                    delete re;
                    throw;
                }
            } catch (const CompileError& e) {
                message = e.message;
            } catch (const std::bad_alloc&) {
                // Only a process out of memory gets here (a pattern needs at
                // most a few tens of kilobytes); report it as a refused pattern.
                message = kUnexpectedCharacter;
            }
        }
    }
    if (error) *error = message;
    return nullptr;
}

bool regexSearch(Regex* re, const char* text, const char** matchBegin, const char** matchEnd) {
    if (matchBegin) *matchBegin = nullptr;
    if (matchEnd) *matchEnd = nullptr;
    if (!re) return false;
    re->resetCaptures();
    if (!text || !*text) return false;
    const char* end = text + std::strlen(text);
    try {
        Matcher matcher(*re, text, end);
        for (const char* p = text; p < end && !matcher.gaveUp(); ++p) {
            if (const char* q = matcher.attempt(p)) {
                if (matchBegin) *matchBegin = p;
                if (matchEnd) *matchEnd = q;
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    re->resetCaptures();
    return false;
}

bool regexMatch(Regex* re, const char* text) {
    if (!re) return false;
    re->resetCaptures();
    if (!text) return false;
    const char* end = text + std::strlen(text);
    try {
        Matcher matcher(*re, text, end);
        if (matcher.attempt(text) == end) return true;
    } catch (const std::bad_alloc&) {
    }
    re->resetCaptures();
    return false;
}

bool regexGetSubexpression(Regex* re, int group, const char** begin, int* length) {
    if (begin) *begin = nullptr;
    if (length) *length = 0;
    if (!re || group < 0 || static_cast<size_t>(group) >= re->slots.size()) return false;
    const Slot& slot = re->slots[static_cast<size_t>(group)];
    if (slot.length < 0) return false;
    if (begin) *begin = slot.begin;
    if (length) *length = slot.length;
    return true;
}

void regexFree(Regex* re) {
    delete re;
}
