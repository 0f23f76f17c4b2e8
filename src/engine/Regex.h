#pragma once
// The engine's own small regular-expression engine, over NUL-terminated byte
// strings. Used by URI::getExtension (search, group 1), the file listing by
// pattern and the sound unloading by pattern (whole-text match of a pattern
// that a script supplies). No call throws; bad input gives null or false.
//
// Dialect
//   literal     any printable byte ("C" locale: 0x20..0x7E), case-sensitive.
//               At the start of an element ')', '|', '*', '+', '?', '{', '}',
//               ']' are literals too, and so is '^' except at the start of an
//               alternative: "*a" matches "*a", "())" matches ")".
//   \f \n \r \t \v        bytes 12, 10, 13, 9, 11
//   \a \A \c \C \d \D \l \p \P \s \S \u \w \W \x \X
//               class escapes: alphabetic, control, digit, lower, punctuation,
//               space, upper, alphanumeric or '_', hexadecimal digit; the
//               upper-case letter negates (there is no \L or \U)
//   \b \B       word boundary / not a boundary, where a boundary is a change
//               between white space and anything else: before the first
//               character and after the last one the outside counts as white
//               space; the empty text has no boundary. In a class: 'b', 'B'.
//   \ + other   that byte as a literal ("\.", "\\", "\(", "\0" is '0')
//   .           any byte
//   [...] [^...]  literals, escapes, class escapes and ranges "x-y" (bounds
//               compared as signed char). A '-' first or right after a range
//               is literal. "[a-]" is an invalid range (a..']').
//   ( ) (?: )   capturing group (numbered by the order of its '('), plain group
//   |           alternatives, lowest precedence; each may begin with '^'
//   ^ $         start of text (first element of an alternative only), end of text
//   * + ? {n} {n,} {n,m}
//               at most one quantifier per element; "a*?" is a* then a literal
//               '?'. Counts: at most nine digits, kept modulo 65536, 65535 means
//               no upper bound, n <= m is not checked ("a{3,1}" never matches).
//
// Matching does not backtrack. A repeat takes the fewest iterations (at least
// one) after which the single node following it matches, unless that node is a
// repeat with minimum 0; otherwise it takes as many as it can, and it never
// gives iterations back: "a*a" does not match "aaa" whole, ".*\.png" does not
// match "a.b.png" whole. An alternation takes the first alternative that
// matches as a whole ("(a|ab)c" does not match "abc"); its alternatives see
// nothing of what follows them. A repeat stops once it reaches the text end,
// with the iterations it has ("a(?:b?){3}" does not match "a"). A repeat whose
// iteration matches the empty string before the text end stops there too: the
// remaining iterations would all be that same empty match, so it succeeds
// unless its range is empty ("(a*)*" and "(x?)+" terminate; "(?:x?){5,}"
// matches the empty string, "(?:x?){2,1}" matches nothing).
//
// Compile errors (static strings, never freed by the caller):
//   "unexpected character"   characters left over ("a)", "a**"); also a
//                            pattern longer than kRegexMaxPatternLength bytes
//                            and a group nested deeper than kRegexMaxNesting
//   "letter expected"        a non-printable byte where a literal is needed, the
//                            end of the pattern where an element must start (the
//                            empty pattern, "a|", "(" ...), a trailing lone
//                            '\' (also as the upper bound of a range), a null
//                            pattern
//   "expected paren"         "(?" not followed by ':', a missing ')' or ']',
//                            "{n," or "{n,m" not closed by '}'
//   "empty class"            "[]", "[^]"
//   "invalid range"          upper bound below the lower one
//   "cannot use character classes in ranges"   "[\d-z]"
//   "number expected"        '{' not followed by a digit
//   "overflow in numeric constant"             a count of ten or more digits
//   ", or } expected"        "{n" followed by neither ',' nor '}'
//
// Limits: a search or whole-text match gives up and reports false when it
// needs more than kRegexMaxSteps steps (a node tried at a position, or a class
// item compared: at most about 15 ms; an ordinary pattern over a file name
// needs a few hundred) or when its look-ahead nests deeper
// than kRegexMaxMatchDepth ("a+a+a+..." looks at each following repeat in
// turn), so a hostile pattern can neither stall the caller nor exhaust the
// stack.

#include <memory>

struct Regex;

constexpr int kRegexMaxPatternLength = 4096; // bytes, without the NUL
constexpr int kRegexMaxNesting = 64;         // groups inside groups
constexpr long kRegexMaxSteps = 2000000;     // per regexSearch / regexMatch call
constexpr int kRegexMaxMatchDepth = 1000;    // nested node matches

// Compiles `pattern`. Returns a new Regex owned by the caller (release it with
// regexFree), or null; when `error` is not null the message is stored through
// it (null on success). A null pattern is "letter expected".
Regex* regexCompile(const char* pattern, const char** error);

// Finds the first match in `text`, trying the start positions from the first
// character to the last in order (the position at the end of the text is never
// tried, so the empty text never matches). On success stores the match's begin
// and end when the out-pointers are not null and returns true; otherwise
// stores null through them and returns false. Null `re` or `text`: false.
bool regexSearch(Regex* re, const char* text, const char** matchBegin, const char** matchEnd);

// True when the pattern, matched at the start of `text`, ends exactly at its
// end. The empty text is tried like any other ("x*" matches it).
bool regexMatch(Regex* re, const char* text);

// The text captured by `group` in the last successful regexSearch or
// regexMatch: group 0 is the whole match, 1.. the capturing groups. Returns
// false (and null / 0 through the non-null out-pointers) when `group` is out of
// range, when the last call failed, or when the group took no part in the
// match. A group matched several times (inside a repeat) holds its last match.
// The pointer points into the text of that call.
bool regexGetSubexpression(Regex* re, int group, const char** begin, int* length);

// Releases a compiled pattern; null is allowed.
void regexFree(Regex* re);

// Unique ownership of a compiled pattern for C++ callers:
//   RegexHandle re(regexCompile("\\.([^.]+)$", &error));
//   if (re && regexSearch(re.get(), path, nullptr, nullptr)) ...
struct RegexDeleter {
    void operator()(Regex* re) const noexcept { regexFree(re); }
};
using RegexHandle = std::unique_ptr<Regex, RegexDeleter>;
