// XML document on one UTF-16 text. The tokenizer reads a node at a time;
// structure comes from start and end tags only, every other node stays in the
// text untouched. Element records live in pages of 65,536, so growing the
// table never moves a page; released records are reused through a free chain
// linked by nextSibling.
#include "hotfolder/xml_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

// Rec splits an index into page i >> 16 and slot i & 0xFFFF, which only matches while this stays
// 65,536. For example, index 70000 lies in page 1, slot 4464.
constexpr int32_t kPageRecords = 65536;
// The low 16 bits of flags hold the nesting level; a root element is level 0.
constexpr uint32_t kLevelMask = 0xFFFF;
// Set on records that sit on the free chain. IsElement and Splice skip them.
constexpr uint32_t kReleased = 0x20000;
constexpr uint32_t kFirstChild = 0x80000;
// Set on an element closed without an end tag; its length then covers its start tag only.
constexpr uint32_t kNoEndTag = 0x100000;
constexpr uint32_t kIllFormed = 0x800000;
// tagLengths keeps the start tag's length in its low 22 bits and the end tag's length in the 10
// bits above.
constexpr uint32_t kStartTagMask = 0x3FFFFF;
constexpr int kEndTagShift = 22;
// An end tag longer than 1023 units is recorded as 1023, while the record's length stays exact.
constexpr uint32_t kEndTagMax = 0x3FF;

// Node kinds of the tokenizer.
enum NodeKind : int {
    kEndTagNode = 0,
    kStartTagNode = 1,
    kTextNode = 2,
    kWhitespaceNode = 4,
    kCdataNode = 8,
    kProcessingNode = 16,
    kCommentNode = 32,
    kDeclarationNode = 64,
    // A malformed token carries error text and ends at the next '>' or at the limit, so parsing
    // resumes after it.
    kMalformedNode = -1,
    // Returned for a position at or past the limit, with start and end both 0 except start.
    kEndOfText = -2,
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Widens each byte unchanged, so only ASCII input comes out right; every caller passes ASCII.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

std::u16string Number(long long value) { return Ascii(std::to_string(value).c_str()); }

// Characters that may not start an element name.
bool BadNameStart(char16_t c) {
    // The test c < 0x3A rejects controls, blanks, digits and punctuation such as '-', '.' and '/',
    // while ':' (0x3A) may still start a name.
    return c < 0x3A || c == u';' || c == u'<' || c == u'>' || c == u'=' || c == u'?' || c == u'@' ||
           c == u'[' || c == u']' || c == u'\\' || c == u'^' || c == u'`';
}

// Characters that end an element name.
bool EndsName(char16_t c) {
    return IsBlank(c) || c == u'<' || c == u'>' || c == u'=' || c == u'\\' || c == u'/' || c == u'?' ||
           c == u'!';
}

// Characters that may follow a wanted name where the candidate's name ends.
bool EndsWantedName(char16_t c) { return c == 0 || c == u' ' || c == u'=' || c == u'/' || c == u'['; }

// The system message is cut at its first line break so it fits into one-line result texts.
std::u16string SystemMessage(int error) {
    std::string message = std::strerror(error);
    const size_t cut = message.find_first_of("\r\n");
    if (cut != std::string::npos) message.resize(cut);
    return Ascii(message.c_str());
}

// Element text escaping; attributes also escape both quotes. keepReferences
// copies an ampersand that starts a well-formed reference unchanged.
std::u16string Escape(const std::u16string& text, bool attribute, bool keepReferences) {
    std::u16string out;
    // Reserves about 10% growth plus 7 units, so a handful of escapes needs no reallocation.
    out.reserve(text.size() + text.size() / 10 + 7);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // With keepReferences, "&amp;", "&#233;" or "&x;" are copied as written. A lone "& x", or
        // "&x" with no semicolon, still becomes "&amp;".
        if (c == u'&' && keepReferences) {
            size_t j = i + 1;
            auto nameChar = [](char16_t n) {
                return (n >= u'a' && n <= u'z') || (n >= u'A' && n <= u'Z') || (n >= u'0' && n <= u'9') ||
                       n == u'_' || n == u':' || n == u'-' || n == u'.' || n > 0x7F;
            };
            if (j < text.size() && (nameChar(text[j]) || text[j] == u'#')) {
                // After '#' or the first name character, only name characters may follow up to
                // ';'. A hex form such as "&#x1F;" passes because 'x' and hex digits are name
                // characters.
                ++j;
                while (j < text.size() && nameChar(text[j])) ++j;
                if (j < text.size() && text[j] == u';') {
                    out.append(text, i, j + 1 - i);
                    i = j;
                    continue;
                }
            }
        }
        switch (c) {
            case u'<':
                out += u"&lt;";
                break;
            case u'&':
                out += u"&amp;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            // Quotes are escaped only in attribute values, since SetAttribute always wraps a value
            // in double quotes.
            case u'\'':
                out += attribute ? u"&apos;" : u"'";
                break;
            case u'"':
                out += attribute ? u"&quot;" : u"\"";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Numeric and the five named references; anything else stays as written.
std::u16string Unescape(const std::u16string& text, size_t from, size_t to) {
    static const struct {
        const char16_t* name;
        char16_t value;
    } kNamed[] = {{u"&lt;", u'<'}, {u"&amp;", u'&'}, {u"&gt;", u'>'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
    std::u16string out;
    out.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        const char16_t c = text[i];
        if (c != u'&') {
            out += c;
            continue;
        }
        // A numeric reference is converted when it holds a non-zero value up to 0x10FFFF.
        // Otherwise the '&' is copied as text, and the characters after it are copied on the
        // following passes.
        if (i + 1 < to && text[i + 1] == u'#') {
            // Up to 7 characters and a semicolon after "&#".
            size_t semicolon = i + 2;
            while (semicolon < to && semicolon < i + 2 + 8 && text[semicolon] != u';') ++semicolon;
            // At most 7 units may sit between "&#" and ';'. "&#x10FFFF;" just fits with 'x' and
            // six digits.
            if (semicolon < to && semicolon <= i + 2 + 7 && text[semicolon] == u';') {
                // Only a lowercase 'x' selects hex; "&#X41;" reads no digits, gives 0, and stays
                // as text.
                const bool hex = semicolon > i + 2 && text[i + 2] == u'x';
                uint32_t value = 0;
                for (size_t d = i + 2 + (hex ? 1 : 0); d < semicolon; ++d) {
                    const char16_t ch = text[d];
                    int digit = -1;
                    if (ch >= u'0' && ch <= u'9') digit = ch - u'0';
                    if (hex && ch >= u'a' && ch <= u'f') digit = ch - u'a' + 10;
                    if (hex && ch >= u'A' && ch <= u'F') digit = ch - u'A' + 10;
                    // Digits are read up to the first non-digit, keeping the value so far:
                    // "&#12z;" gives character 12, and the whole reference is consumed.
                    if (digit < 0) break;
                    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
                }
                // A character beyond the first plane becomes its surrogate
                // pair rather than a cut-off unit.
                if (value != 0 && value <= 0x10FFFF) {
                    // For example, U+10000 becomes the pair 0xD800, 0xDC00.
                    if (value > 0xFFFF) {
                        out += static_cast<char16_t>(((value - 0x10000) >> 10) | 0xD800);
                        out += static_cast<char16_t>((value & 0x3FF) | 0xDC00);
                    } else {
                        out += static_cast<char16_t>(value);
                    }
                    i = semicolon;
                    continue;
                }
            }
            out += c;
            continue;
        }
        bool named = false;
        // Only the five names are known; "&nbsp;" matches none and is copied as written.
        for (const auto& n : kNamed) {
            const size_t length = std::char_traits<char16_t>::length(n.name);
            if (i + length <= to && text.compare(i, length, n.name) == 0) {
                out += n.value;
                // Skips the rest of the reference; the loop's ++i then moves past its ';'.
                i += length - 1;
                named = true;
                break;
            }
        }
        if (!named) out += c;
    }
    return out;
}

// UTF-8 to UTF-16 as the document reads files: lead bytes classified by bits
// 5, 4 and 3, overlong forms accepted, a broken sequence yields '?', a cut-off
// one at the end is dropped, U+0000 ends the text.
std::u16string DecodeUtf8(const std::string& bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t b = static_cast<uint8_t>(bytes[i++]);
        uint32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else {
            int more = 0;
            // A lead byte of 0xC3 has bit 5 clear, so one more byte follows. Thus 0xC3 0xA9 gives
            // (0x03 << 6) | 0x29 = 0xE9.
            if ((b & 0x20) == 0) {
                more = 1;
                cp = b & 0x1F;
            } else if ((b & 0x10) == 0) {
                more = 2;
                cp = b & 0x0F;
            } else if ((b & 0x08) == 0) {
                more = 3;
                cp = b & 0x07;
            } else {
                out += u'?';
                continue;
            }
            bool broken = false;
            bool cut = false;
            for (int k = 0; k < more; ++k) {
                if (i >= bytes.size()) {
                    cut = true;
                    break;
                }
                const uint8_t c = static_cast<uint8_t>(bytes[i]);
                // A following byte is checked only for its top bit. A byte below 0x80 ends the
                // sequence with '?' and, since i was not advanced, is read again as the next
                // character.
                if ((c & 0x80) == 0) {
                    broken = true;
                    break;
                }
                cp = (cp << 6) | (c & 0x3F);
                ++i;
            }
            // An incomplete sequence can only be at the end of the input, so decoding stops here.
            if (cut) break;
            if (broken) {
                out += u'?';
                continue;
            }
        }
        if (cp == 0) break;
        // Code points above the first plane become a surrogate pair. For example, U+10000 gives
        // 0xD800 0xDC00.
        if (cp > 0xFFFF) {
            out += static_cast<char16_t>(((cp - 0x10000) >> 10) | 0xD800);
            out += static_cast<char16_t>((cp & 0x3FF) | 0xDC00);
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// UTF-16 to UTF-8: a surrogate unit followed by a non-zero unit is combined
// with it; a surrogate at the very end becomes '?'.
std::string EncodeUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (i + 1 >= text.size()) {
                out += '?';
                continue;
            }
            if (text[i + 1] != 0) {
                cp = (((cp << 10) & 0xFFFFF) | (text[i + 1] & 0x3FF)) + 0x10000;
                ++i;
            }
        }
        // For example, 0xE9 takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Loops until all bytes are written, continuing after partial writes and retrying on EINTR. A
// write of zero bytes counts as failure, so the loop cannot spin forever.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// One node of the text: [start, end) and its kind; a malformed or cut-off
// node carries its error text.
struct CXmlDocument::Token {
    int kind = kEndOfText;
    int32_t start = 0;
    int32_t end = 0;
    // Set only on start tags, by the rule in NextToken.
    bool selfClosing = false;
    std::u16string error;
};

// Where the attribute scan of a start tag found the wanted attribute, or where
// it stopped (before "/>" or ">").
struct CXmlDocument::AttributeScan {
    bool found = false;
    int32_t nameEnd = 0;     // found without value: end of the name
    int32_t valueStart = 0;  // found with value: span including the quotes
    int32_t valueEnd = 0;
    bool quoted = false;
    // Set only when the attribute was not found: the offset of "/>", of ">", or of the tag's end.
    // SetAttribute inserts a new attribute there.
    int32_t stop = 0;
};

CXmlDocument::CXmlDocument() = default;
CXmlDocument::~CXmlDocument() = default;

// Page references stay valid while records are added, because growth appends a page and never
// moves an existing one.
XmlElementRecord& CXmlDocument::Rec(int32_t i) { return pages_[i >> 16][i & 0xFFFF]; }
const XmlElementRecord& CXmlDocument::Rec(int32_t i) const { return pages_[i >> 16][i & 0xFFFF]; }

// Record 0 is the document node and never counts. Indices from nextFree_ upward were never handed
// out.
bool CXmlDocument::IsElement(int32_t element) const {
    return HasIndex() && element > 0 && element < nextFree_ && (Rec(element).flags & kReleased) == 0;
}

void CXmlDocument::ResetIndex(size_t records) {
    pages_.clear();
    // Always allocates at least one page. A request for 100,000 records gets 2 pages, a capacity
    // of 131,072.
    const size_t pages = records / kPageRecords + 1;
    for (size_t p = 0; p < pages; ++p) pages_.emplace_back(new XmlElementRecord[kPageRecords]);
    capacity_ = static_cast<int32_t>(pages * kPageRecords);
    nextFree_ = 1;
    freeList_ = 0;
    // Record 0 becomes the document node, with no children and length 0 until Parse sets it.
    Rec(0) = XmlElementRecord{};
}

// Takes from the free chain first, so released records are reused before new ones are added. Pages
// are added only when the table is full.
int32_t CXmlDocument::NewRecord() {
    int32_t index;
    if (freeList_ != 0) {
        index = freeList_;
        freeList_ = Rec(index).nextSibling;
    } else {
        if (nextFree_ >= capacity_) {
            pages_.emplace_back(new XmlElementRecord[kPageRecords]);
            capacity_ += kPageRecords;
        }
        index = nextFree_++;
    }
    // Zeroed so that no link or flag of a released record carries over.
    Rec(index) = XmlElementRecord{};
    return index;
}

// Releases children before their parent. Each child's nextSibling is read before the recursion,
// because releasing overwrites it with the free-chain link.
void CXmlDocument::ReleaseTree(int32_t element) {
    for (int32_t c = Rec(element).firstChild; c != 0;) {
        const int32_t next = Rec(c).nextSibling;
        ReleaseTree(c);
        c = next;
    }
    Rec(element) = XmlElementRecord{};
    Rec(element).flags = kReleased;
    Rec(element).nextSibling = freeList_;
    freeList_ = element;
}

int32_t CXmlDocument::StartTagLength(int32_t element) const {
    return static_cast<int32_t>(Rec(element).tagLengths & kStartTagMask);
}

int32_t CXmlDocument::EndTagLength(int32_t element) const {
    return static_cast<int32_t>(Rec(element).tagLengths >> kEndTagShift);
}

// Siblings are kept in a list that is circular backwards only. The first child's previousSibling
// points to the last child, and the last child's nextSibling is 0, so appending needs no walk.
void CXmlDocument::LinkLastChild(int32_t parent, int32_t element) {
    XmlElementRecord& p = Rec(parent);
    XmlElementRecord& e = Rec(element);
    e.parent = parent;
    e.nextSibling = 0;
    if (p.firstChild == 0) {
        p.firstChild = element;
        e.flags |= kFirstChild;
        // A single child's previousSibling points to itself.
        e.previousSibling = element;
    } else {
        const int32_t first = p.firstChild;
        const int32_t last = Rec(first).previousSibling;
        Rec(last).nextSibling = element;
        e.previousSibling = last;
        Rec(first).previousSibling = element;
        e.flags &= ~kFirstChild;
    }
}

void CXmlDocument::LinkAfter(int32_t previous, int32_t element) {
    const int32_t parent = Rec(previous).parent;
    const int32_t next = Rec(previous).nextSibling;
    XmlElementRecord& e = Rec(element);
    e.parent = parent;
    e.flags &= ~kFirstChild;
    e.previousSibling = previous;
    e.nextSibling = next;
    Rec(previous).nextSibling = element;
    const int32_t first = Rec(parent).firstChild;
    if (next != 0) {
        Rec(next).previousSibling = element;
    } else {
        // The new element became the last child, so the first child's back link must point to it.
        Rec(first).previousSibling = element;
    }
}

// Takes the element out of its parent's list and restores the back-link rule for whichever child
// is first afterwards. The element's own links and first-child flag are cleared.
void CXmlDocument::Unlink(int32_t element) {
    XmlElementRecord& e = Rec(element);
    XmlElementRecord& p = Rec(e.parent);
    const int32_t first = p.firstChild;
    const int32_t next = e.nextSibling;
    if (first == element) {
        p.firstChild = next;
        if (next != 0) {
            Rec(next).flags |= kFirstChild;
            // The new first child inherits the back link to the last child.
            Rec(next).previousSibling = e.previousSibling == element ? next : e.previousSibling;
        }
    } else {
        Rec(e.previousSibling).nextSibling = next;
        if (next != 0) {
            Rec(next).previousSibling = e.previousSibling;
        } else {
            Rec(first).previousSibling = e.previousSibling;
        }
    }
    e.nextSibling = 0;
    e.previousSibling = 0;
    e.flags &= ~kFirstChild;
}

// An element left open becomes its start tag alone; its children follow it
// as its siblings, one level up.
void CXmlDocument::CloseWithoutEndTag(int32_t element) {
    XmlElementRecord& e = Rec(element);
    e.flags |= kNoEndTag;
    e.length = StartTagLength(element);
    e.tagLengths &= kStartTagMask;
    // Children c1 and c2 of the element are relinked in order, so the parent's list reads element,
    // c1, c2.
    int32_t previous = element;
    for (int32_t c = e.firstChild; c != 0;) {
        const int32_t next = Rec(c).nextSibling;
        Rec(c).nextSibling = 0;
        Rec(c).previousSibling = 0;
        Rec(c).flags &= ~kFirstChild;
        LinkAfter(previous, c);
        previous = c;
        c = next;
    }
    Rec(element).firstChild = 0;
    // Levels of the lifted subtrees.
    std::vector<int32_t> pending;
    // Only the lifted subtrees are deeper than the element. The element's own later siblings share
    // its level and are skipped.
    for (int32_t c = Rec(element).nextSibling; c != 0 && c != Rec(Rec(element).parent).firstChild;
         c = Rec(c).nextSibling) {
        if ((Rec(c).flags & kLevelMask) > (Rec(element).flags & kLevelMask)) pending.push_back(c);
    }
    while (!pending.empty()) {
        const int32_t c = pending.back();
        pending.pop_back();
        // With the element at level 2, a lifted child moves from level 3 to 2 and its children
        // from 4 to 3.
        Rec(c).flags = (Rec(c).flags & ~kLevelMask) | ((Rec(c).flags & kLevelMask) - 1);
        for (int32_t g = Rec(c).firstChild; g != 0; g = Rec(g).nextSibling) pending.push_back(g);
    }
}

void CXmlDocument::SetError(const std::u16string& error) {
    // Only the first error is kept, so the result text names the earliest fault.
    if (parseError_.empty()) parseError_ = error;
}

// Expects the offset of '<' and scans from the next unit, skipping blanks. Given an end tag's '/'
// offset, as Parse passes, the name of "</a>" comes out as "a".
std::u16string CXmlDocument::NameAt(int32_t offset) const {
    int32_t i = offset + 1;
    const int32_t size = static_cast<int32_t>(text_.size());
    while (i < size && IsBlank(text_[i])) ++i;
    const int32_t begin = i;
    while (i < size && !EndsName(text_[i])) ++i;
    return text_.substr(begin, i - begin);
}

// A null or empty name matches anything. Otherwise wanted must equal the candidate and then end,
// or continue with ' ', '=', '/' or '['. So "item[" matches "item", while "items" does not.
bool CXmlDocument::NameMatches(const std::u16string& candidate, const char16_t* wanted) const {
    if (wanted == nullptr || wanted[0] == 0) return true;
    const size_t n = candidate.size();
    for (size_t k = 0; k < n; ++k) {
        if (wanted[k] != candidate[k]) return false;  // also stops at the wanted name's end
    }
    return EndsWantedName(wanted[n]);
}

// Reads the single node starting at pos, never looking past limit. Every returned token except
// kEndOfText ends after pos, which the callers' loops rely on to advance.
CXmlDocument::Token CXmlDocument::NextToken(int32_t pos, int32_t limit) const {
    Token t;
    t.start = pos;
    if (pos >= limit) return t;
    const char16_t* s = text_.data();
    // Returns the offset just past the match, or -1 when the match lies beyond limit.
    auto find = [&](int32_t from, const char16_t* what) -> int32_t {
        const size_t at = text_.find(what, static_cast<size_t>(from));
        const size_t length = std::char_traits<char16_t>::length(what);
        if (at == std::u16string::npos || at + length > static_cast<size_t>(limit)) return -1;
        return static_cast<int32_t>(at + length);
    };
    auto unterminated = [&](const char* kind) {
        t.kind = kMalformedNode;
        t.end = limit;
        t.error = Ascii(kind) + u" at offset " + Number(pos) + u" unterminated";
        return t;
    };
    auto incorrect = [&](const char* word) {
        t.kind = kMalformedNode;
        const int32_t close = find(pos, u">");
        t.end = close < 0 ? limit : close;
        t.error = u"Incorrect " + Ascii(word) + u" at offset " + Number(pos);
        return t;
    };
    // Text runs up to the next '<' or the limit. A run made only of blanks is reported as
    // whitespace.
    if (s[pos] != u'<') {
        int32_t i = pos;
        bool blank = true;
        for (; i < limit && s[i] != u'<'; ++i) {
            if (!IsBlank(s[i])) blank = false;
        }
        t.kind = blank ? kWhitespaceNode : kTextNode;
        t.end = i;
        return t;
    }
    if (pos + 1 >= limit) return unterminated("tag");
    const char16_t c = s[pos + 1];
    if (c == u'/') {
        const int32_t end = find(pos, u">");
        if (end < 0) return unterminated("Element end tag");
        t.kind = kEndTagNode;
        t.end = end;
        return t;
    }
    if (c == u'!') {
        if (pos + 2 >= limit) return unterminated("tag");
        const char16_t d = s[pos + 2];
        if (d == u'-') {
            if (pos + 3 >= limit) return unterminated("tag");
            if (s[pos + 3] != u'-') return incorrect("comment tag");
            const int32_t end = find(pos + 4, u"-->");
            if (end < 0) return unterminated("Comment");
            t.kind = kCommentNode;
            t.end = end;
            return t;
        }
        // Only the 'C' of the CDATA opener is checked; the section then runs to the first "]]>".
        if (d == u'[') {
            if (pos + 3 >= limit) return unterminated("tag");
            if (s[pos + 3] != u'C') return incorrect("tag");
            const int32_t end = find(pos + 3, u"]]>");
            if (end < 0) return unterminated("CDATA Section");
            t.kind = kCdataNode;
            t.end = end;
            return t;
        }
        if (d == u'D') {
            // Counts nested '<' so that the '>' of inner declarations in an internal subset does
            // not end the doctype.
            int depth = 0;
            for (int32_t i = pos + 2; i < limit; ++i) {
                if (s[i] == u'<') ++depth;
                if (s[i] == u'>') {
                    if (depth == 0) {
                        t.kind = kDeclarationNode;
                        t.end = i + 1;
                        return t;
                    }
                    --depth;
                }
            }
            return unterminated("Doctype");
        }
        // A "<!" followed by E, A or N runs to the next '>'.
        if (d == u'E' || d == u'A' || d == u'N') {
            const int32_t end = find(pos, u">");
            if (end < 0) return unterminated("tag");
            t.kind = kDeclarationNode;
            t.end = end;
            return t;
        }
        return incorrect("! tag");
    }
    if (c == u'?') {
        const int32_t end = find(pos + 2, u"?>");
        if (end < 0) return unterminated("Processing instruction");
        t.kind = kProcessingNode;
        t.end = end;
        return t;
    }
    if (BadNameStart(c)) return incorrect("tag name character");
    int32_t i = pos + 1;
    while (i < limit && !IsBlank(s[i]) && s[i] != u'/' && s[i] != u'>') ++i;
    const int32_t nameEnd = i;
    // A quote opens a value only after '=' (blanks may come between). In "<a b"c>", the quote does
    // not hide the '>'.
    bool afterEquals = false;
    for (; i < limit; ++i) {
        const char16_t ch = s[i];
        if (ch == u'>') {
            t.kind = kStartTagNode;
            t.end = i + 1;
            // "<br/>", "<a />" and "<a x='1'/>" count as self-closing. In "<a x=y/>" the '/' is
            // taken as part of the bare value, so the tag stays open.
            if (i - 1 > pos && s[i - 1] == u'/') {
                const int32_t before = i - 2;
                t.selfClosing =
                    i - 1 == nameEnd || IsBlank(s[before]) || s[before] == u'"' || s[before] == u'\'';
            }
            return t;
        }
        if (ch == u'=') {
            afterEquals = true;
        } else if ((ch == u'"' || ch == u'\'') && afterEquals) {
            int32_t close = i + 1;
            while (close < limit && s[close] != ch) ++close;
            // An unclosed quoted value makes the rest of the text one malformed token.
            if (close >= limit) break;
            i = close;
            afterEquals = false;
        } else if (!IsBlank(ch)) {
            afterEquals = false;
        }
    }
    return unterminated("Element tag");
}

bool CXmlDocument::SetText(const char16_t* text) {
    // A null text becomes empty, which Parse reports as "Empty document".
    text_ = text != nullptr ? std::u16string(text) : std::u16string();
    resultText_.clear();
    return Parse();
}

// Rebuilds the element index from text_ without changing the text. Start tags open records; end
// tags close the innermost open element of the same name. A parse with errors still leaves a
// usable index, in which unmatched elements stand as start tags alone. The return value is true
// only when there is no error and exactly one root element.
bool CXmlDocument::Parse() {
    Rewind();
    // Initial capacity is one record per 64 units plus 8. For example, 6,400 units give 108
    // records, which fit in one page.
    ResetIndex(text_.size() / 64 + 8);
    parseError_.clear();
    illFormed_ = false;
    const int32_t size = static_cast<int32_t>(text_.size());
    // The stack of open elements, innermost last; its size is the level of the next start tag.
    std::vector<int32_t> open;
    open.reserve(6);
    if (text_.empty()) {
        SetError(u"Empty document");
        illFormed_ = true;
    }
    for (int32_t pos = 0; pos < size;) {
        const Token t = NextToken(pos, size);
        pos = t.end;
        if (t.kind == kMalformedNode) {
            SetError(t.error);
            illFormed_ = true;
            continue;
        }
        if (t.kind == kStartTagNode) {
            const int32_t e = NewRecord();
            XmlElementRecord& r = Rec(e);
            r.start = t.start;
            r.length = t.end - t.start;
            // Until its end tag is found, an element's length is its start tag alone.
            r.tagLengths = static_cast<uint32_t>(r.length) & kStartTagMask;
            r.flags = static_cast<uint32_t>(open.size()) & kLevelMask;
            LinkLastChild(open.empty() ? 0 : open.back(), e);
            // Self-closing tags are never pushed, so they keep a start-tag-only length.
            if (!t.selfClosing) open.push_back(e);
            continue;
        }
        if (t.kind != kEndTagNode) continue;
        const std::u16string name = NameAt(t.start + 1);
        int depth = static_cast<int>(open.size()) - 1;
        while (depth >= 0 && NameAt(Rec(open[depth]).start) != name) --depth;
        // A stray end tag is reported but stays in the text, tied to no element.
        if (depth < 0) {
            SetError(u"No start tag for end tag '" + name + u"' at offset " + Number(t.start));
            illFormed_ = true;
            continue;
        }
        // In "<a><b></a>", "</a>" matches at depth 0. "b" is then closed without an end tag before
        // "a" is closed.
        if (depth != static_cast<int>(open.size()) - 1) {
            const int32_t innermost = open.back();
            SetError(u"End tag '" + name + u"' at offset " + Number(t.start + 1) +
                     u" does not match start tag '" + NameAt(Rec(innermost).start) + u"' at offset " +
                     Number(Rec(innermost).start));
            illFormed_ = true;
            while (static_cast<int>(open.size()) - 1 > depth) {
                CloseWithoutEndTag(open.back());
                open.pop_back();
            }
        }
        const int32_t e = open.back();
        open.pop_back();
        XmlElementRecord& r = Rec(e);
        const uint32_t endLength = static_cast<uint32_t>(t.end - t.start);
        r.length = t.end - r.start;
        r.tagLengths = (r.tagLengths & kStartTagMask) |
                       ((endLength > kEndTagMax ? kEndTagMax : endLength) << kEndTagShift);
    }
    while (!open.empty()) {
        const int32_t e = open.back();
        SetError(u"Element '" + NameAt(Rec(e).start) + u"' at offset " + Number(Rec(e).start) +
                 u" not ended");
        illFormed_ = true;
        CloseWithoutEndTag(e);
        open.pop_back();
    }
    XmlElementRecord& document = Rec(0);
    document.length = size;
    if (illFormed_) document.flags |= kIllFormed;
    // Zero roots or several roots make the result false without setting the ill-formed flag on
    // record 0.
    bool ok = !illFormed_;
    if (!text_.empty()) {
        if (document.firstChild == 0) {
            SetError(u"No root element");
            ok = false;
        } else if (Rec(document.firstChild).nextSibling != 0) {
            SetError(u"Root element has sibling");
            ok = false;
        }
    }
    if (!parseError_.empty()) {
        // Appended with ", " after any message already there, such as Load's byte count.
        resultText_ = resultText_.empty() ? parseError_ : resultText_ + u", " + parseError_;
    }
    return ok;
}

bool CXmlDocument::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        resultText_ = SystemMessage(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // Offsets are 32-bit; larger files are refused rather than misread.
    if (size < 0 || size > std::numeric_limits<int32_t>::max() / 2) {
        resultText_ = SystemMessage(EFBIG);
        return false;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(&bytes[0], size)) {
        resultText_ = SystemMessage(errno != 0 ? errno : EIO);
        return false;
    }
    // Decoding can shorten the text. The first NUL or an invalid sequence at the end stops it
    // there.
    text_ = DecodeUtf8(bytes);
    // Set before parsing so that parse errors are added after the size figures.
    resultText_ =
        Number(static_cast<long long>(bytes.size())) + u" bytes to " + Number(text_.size()) + u" wide chars";
    return Parse();
}

bool CXmlDocument::Save(const std::string& path) {
    const std::string bytes = EncodeUtf8(text_);
    // Written beside the file and renamed over it, so a failed write never
    // leaves a cut-off document behind.
    const std::string temporary = path + ".saving";
    // Permissions 0644 apply only when no file exists yet, since an existing file's mode replaces
    // them just below.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        resultText_ = SystemMessage(errno);
        return false;
    }
    struct stat existing {};
    // Copies the existing file's permission bits onto the temporary, so the rename keeps them.
    if (::stat(path.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    // Data is flushed to disk before the rename, so the rename never installs an unwritten file.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is captured before close, which may change it.
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        resultText_ = SystemMessage(error != 0 ? error : EIO);
        return false;
    }
    resultText_ =
        Number(text_.size()) + u" wide chars to " + Number(static_cast<long long>(bytes.size())) + u" bytes";
    return true;
}

// Puts the cursor back at the top level, before the root element.
void CXmlDocument::Rewind() {
    parent_ = 0;
    current_ = 0;
    child_ = 0;
    nodeType_ = 0;
    nodeOffset_ = 0;
    nodeLength_ = 0;
}

bool CXmlDocument::FindElement(const char16_t* name) {
    if (!HasIndex()) return false;
    // With no current element, the search starts at the parent's first child; otherwise it starts
    // after the current one. Repeated calls therefore step through same-named siblings.
    int32_t candidate = current_ != 0 ? Rec(current_).nextSibling : Rec(parent_).firstChild;
    for (; candidate != 0; candidate = Rec(candidate).nextSibling) {
        if (NameMatches(NameAt(Rec(candidate).start), name)) {
            parent_ = Rec(candidate).parent;
            current_ = candidate;
            child_ = 0;
            nodeType_ = 1;
            nodeOffset_ = 0;
            nodeLength_ = 0;
            return true;
        }
    }
    return false;
}

bool CXmlDocument::EnterElement() {
    // The element found becomes the parent. current_ takes child_, which is 0 after FindElement or
    // the child just left after LeaveElement. Searching resumes after that child.
    if (!HasIndex() || nodeType_ != 1 || current_ == 0) return false;
    parent_ = current_;
    current_ = child_;
    child_ = 0;
    return true;
}

bool CXmlDocument::LeaveElement() {
    if (!HasIndex() || parent_ == 0) return false;
    // Remembers the element being left, so that EnterElement comes back to it.
    child_ = current_;
    current_ = parent_;
    parent_ = Rec(parent_).parent;
    nodeType_ = 1;
    nodeOffset_ = 0;
    nodeLength_ = 0;
    return true;
}

std::u16string CXmlDocument::GetElementName() const {
    if (!HasIndex() || nodeType_ != 1 || current_ == 0) return std::u16string();
    return NameAt(Rec(current_).start);
}

std::u16string CXmlDocument::GetElementText(int32_t element) const {
    if (!IsElement(element)) return std::u16string();
    const XmlElementRecord& r = Rec(element);
    // Returns an empty string for an element with children, without an end tag, or self-closing.
    if (r.firstChild != 0 || (r.flags & kNoEndTag) != 0 || EndTagLength(element) == 0)
        return std::u16string();
    const int32_t from = r.start + StartTagLength(element);
    const int32_t to = r.start + r.length - EndTagLength(element);
    if (from >= to || to > static_cast<int32_t>(text_.size())) return std::u16string();
    // The fast path: with no '<' inside, the content is unescaped in one piece.
    if (text_.find(u'<', from) >= static_cast<size_t>(to)) return Unescape(text_, from, to);
    std::u16string out;
    for (int32_t pos = from; pos < to;) {
        const Token t = NextToken(pos, to);
        // Comments, processing instructions and other nodes inside the content are skipped.
        if (t.kind == kTextNode || t.kind == kWhitespaceNode) out += Unescape(text_, t.start, t.end);
        if (t.kind == kCdataNode && t.end - t.start >= 12)
            out.append(text_, t.start + 9, t.end - t.start - 12);
        // Forces progress even if a token does not advance.
        pos = t.end > pos ? t.end : to;
    }
    return out;
}

// Walks the start tag's attributes after the element name. Names end at a blank, '=', '>' or "/>".
// A value may be quoted or bare. Returns at the first match; otherwise it records where the scan
// stopped.
CXmlDocument::AttributeScan CXmlDocument::ScanAttribute(int32_t element, const char16_t* name) const {
    AttributeScan scan;
    const XmlElementRecord& r = Rec(element);
    const int32_t tagEnd = r.start + StartTagLength(element);
    const char16_t* s = text_.data();
    int32_t i = r.start + 1;
    while (i < tagEnd && IsBlank(s[i])) ++i;
    while (i < tagEnd && !EndsName(s[i])) ++i;
    for (;;) {
        while (i < tagEnd && IsBlank(s[i])) ++i;
        if (i >= tagEnd || s[i] == u'>' || (s[i] == u'/' && i + 1 < tagEnd && s[i + 1] == u'>')) break;
        const int32_t nameStart = i;
        while (i < tagEnd && !IsBlank(s[i]) && s[i] != u'=' && s[i] != u'>' &&
               !(s[i] == u'/' && i + 1 < tagEnd && s[i + 1] == u'>'))
            ++i;
        const int32_t nameEnd = i;
        if (nameEnd == nameStart) {
            // A unit that cannot start a name, such as a lone '=', is stepped over.
            ++i;  // a stray character
            continue;
        }
        int32_t j = i;
        while (j < tagEnd && IsBlank(s[j])) ++j;
        bool hasValue = false;
        int32_t valueStart = 0;
        int32_t valueEnd = 0;
        bool quoted = false;
        if (j < tagEnd && s[j] == u'=') {
            ++j;
            while (j < tagEnd && IsBlank(s[j])) ++j;
            hasValue = true;
            valueStart = j;
            if (j < tagEnd && (s[j] == u'"' || s[j] == u'\'')) {
                const char16_t quote = s[j];
                int32_t close = j + 1;
                while (close < tagEnd && s[close] != quote) ++close;
                // A missing closing quote lets the value run to the end of the start tag.
                valueEnd = close < tagEnd ? close + 1 : tagEnd;
                quoted = true;
            } else {
                int32_t k = j;
                while (k < tagEnd && !IsBlank(s[k]) && s[k] != u'>') ++k;
                valueEnd = k;
            }
            i = valueEnd;
        }
        if (NameMatches(text_.substr(nameStart, nameEnd - nameStart), name)) {
            scan.found = true;
            scan.nameEnd = nameEnd;
            scan.valueStart = hasValue ? valueStart : 0;
            scan.valueEnd = hasValue ? valueEnd : 0;
            scan.quoted = quoted;
            return scan;
        }
    }
    scan.stop = i < tagEnd ? i : tagEnd;
    return scan;
}

std::u16string CXmlDocument::GetAttribute(int32_t element, const char16_t* name) const {
    // Works only while the cursor is on an element, even though the element is passed in.
    if (nodeType_ != 1 || !IsElement(element) || name == nullptr || name[0] == 0) return std::u16string();
    const AttributeScan scan = ScanAttribute(element, name);
    if (!scan.found || scan.valueEnd <= scan.valueStart) return std::u16string();
    if (scan.quoted) {
        const int32_t from = scan.valueStart + 1;
        // The closing quote is dropped only if it is really there.
        const int32_t to =
            text_[scan.valueEnd - 1] == text_[scan.valueStart] && scan.valueEnd - 1 > scan.valueStart
                ? scan.valueEnd - 1
                : scan.valueEnd;
        return Unescape(text_, from, to);
    }
    return Unescape(text_, scan.valueStart, scan.valueEnd);
}

// Replaces [pos, pos + removed) by inserted and shifts the index: records
// after the span move, records that enclose it change length. Records inside
// a removed span must have been released before.
void CXmlDocument::Splice(int32_t pos, int32_t removed, const std::u16string& inserted) {
    const int32_t delta = static_cast<int32_t>(inserted.size()) - removed;
    text_.replace(pos, removed, inserted);
    for (int32_t i = 1; i < nextFree_; ++i) {
        XmlElementRecord& r = Rec(i);
        if ((r.flags & kReleased) != 0) continue;
        // A record starting exactly where the span ends moves too. Inserting 8 units at offset 10
        // moves a record at 10 to 18.
        if (r.start >= pos + removed) {
            r.start += delta;
        } else if (r.start < pos && r.start + r.length > pos) {
            r.length += delta;
        }
    }
    Rec(0).length = static_cast<int32_t>(text_.size());
}

bool CXmlDocument::SetAttribute(int32_t element, const char16_t* name, const char16_t* value) {
    if (nodeType_ != 1 || !IsElement(element) || name == nullptr || name[0] == 0) return false;
    // Always written with double quotes, and both quote kinds escaped, whatever quoting the old
    // value used.
    const std::u16string quoted = u"\"" + Escape(value != nullptr ? value : u"", true, false) + u"\"";
    const AttributeScan scan = ScanAttribute(element, name);
    const int32_t oldLength = Rec(element).length;
    int32_t pos;
    int32_t removed;
    std::u16string inserted;
    // The three cases replace an existing value, give a bare name a value, or add a new attribute.
    // The last one turns "<img/>" into "<img alt="x"/>", making the start tag 8 units longer.
    if (scan.found && scan.valueEnd > scan.valueStart) {
        pos = scan.valueStart;
        removed = scan.valueEnd - scan.valueStart;
        inserted = quoted;
    } else if (scan.found) {
        pos = scan.nameEnd;
        removed = 0;
        inserted = u"=" + quoted;
    } else {
        pos = scan.stop;
        removed = 0;
        inserted = u" " + std::u16string(name) + u"=" + quoted;
    }
    // A start-tag-only element must keep length equal to start-tag length after the edit.
    const bool selfClosing = StartTagLength(element) == oldLength;
    Splice(pos, removed, inserted);
    XmlElementRecord& r = Rec(element);
    // Splice changed the element's length by the size difference, and the whole change lies in the
    // start tag.
    const uint32_t startLength = (r.tagLengths & kStartTagMask) + static_cast<uint32_t>(r.length - oldLength);
    r.tagLengths = (r.tagLengths & ~kStartTagMask) | (startLength & kStartTagMask);
    if (selfClosing) r.length = static_cast<int32_t>(startLength);
    return true;
}

int32_t CXmlDocument::SkipWhitespaceToTag(int32_t pos) const {
    size_t i = static_cast<size_t>(pos);
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    // Moves past blanks only when they run up to a '<' or to the end; otherwise pos is returned
    // unchanged.
    return i == text_.size() || text_[i] == u'<' ? static_cast<int32_t>(i) : pos;
}

// Inserts a new element after the current one, or as the last child of parent_ when there is no
// current element. It then makes the new element current, so repeated calls add siblings in order.
bool CXmlDocument::AppendElement(const char16_t* name, const char16_t* text, uint32_t options) {
    constexpr uint32_t kSupported = kCdata | kNoLineBreaks | kBlankBeforeClose | kKeepReferences;
    // Any option bit outside the supported set makes the call fail, before anything changes.
    if (!HasIndex() || name == nullptr || name[0] == 0 || (options & ~kSupported) != 0) return false;
    if (parent_ != 0 && !IsElement(parent_)) return false;
    if (current_ != 0 && !IsElement(current_)) return false;
    const std::u16string lineEnd = (options & kNoLineBreaks) != 0 ? u"" : u"\r\n";
    std::u16string element;
    if (text == nullptr || text[0] == 0) {
        // Empty or null text gives a self-closing element; kBlankBeforeClose puts a blank before
        // the slash.
        element = u"<" + std::u16string(name) + ((options & kBlankBeforeClose) != 0 ? u" />" : u"/>");
    } else if ((options & kCdata) != 0) {
        std::u16string content = text;
        // Each "]]>" is split across two CDATA sections. The replacement is 15 units long, and
        // skipping it keeps the search from finding its own "]]>".
        for (size_t at = 0; (at = content.find(u"]]>", at)) != std::u16string::npos; at += 15)
            content.replace(at, 3, u"]]]]><![CDATA[>");
        element = u"<" + std::u16string(name) + u"><![CDATA[" + content + u"]]></" + name + u">";
    } else {
        element = u"<" + std::u16string(name) + u">" + Escape(text, false, (options & kKeepReferences) != 0) +
                  u"</" + name + u">";
    }
    const int32_t elementLength = static_cast<int32_t>(element.size());
    // The first '>' ends the start tag, since names and escaped text never contain '>'. For "<a/>"
    // it is the whole element.
    const int32_t startLength = static_cast<int32_t>(element.find(u'>') + 1);
    const bool empty = startLength == elementLength;
    // The line end follows the element in the text but is not counted in the element's record.
    element += lineEnd;

    // Allocated before Splice. Its start is set only afterwards, overriding any shift Splice
    // applied to the blank record.
    const int32_t record = NewRecord();
    int32_t newStart;
    if (parent_ != 0 && current_ == 0 && StartTagLength(parent_) == Rec(parent_).length &&
        (Rec(parent_).flags & kNoEndTag) == 0) {
        // An empty parent "<p/>" becomes "<p>", CR LF, the new line, "</p>".
        XmlElementRecord& p = Rec(parent_);
        // The '/' of "<p/>" sits two units before the parent's end.
        const int32_t slash = p.start + p.length - 2;
        if (text_[slash] != u'/') {
            ReleaseTree(record);
            return false;
        }
        const std::u16string parentName = NameAt(p.start);
        const std::u16string inserted = u">" + lineEnd + element + u"</" + parentName;
        // The new start tag "<p>" is one unit shorter than "<p/>". The end tag "</p>" is the name
        // plus 3 units.
        const int32_t newStartTag = p.length - 1;
        Splice(slash, 1, inserted);
        XmlElementRecord& q = Rec(parent_);
        q.tagLengths = static_cast<uint32_t>(newStartTag) |
                       (static_cast<uint32_t>(parentName.size() + 3) << kEndTagShift);
        // The new element starts after ">" and the line end.
        newStart = slash + 1 + static_cast<int32_t>(lineEnd.size());
    } else {
        int32_t pos;
        if (current_ != 0) {
            // Text after the current element is skipped up to the next tag. The new element then
            // goes in front of that tag, and its own line end follows it.
            pos = Rec(current_).start + Rec(current_).length;
        } else if (parent_ != 0) {
            pos = Rec(parent_).start + Rec(parent_).length - EndTagLength(parent_);
        } else {
            pos = static_cast<int32_t>(text_.size());
        }
        pos = SkipWhitespaceToTag(pos);
        std::u16string inserted = element;
        newStart = pos;
        // "<p></p>": the new line goes right after the start tag, on a line of
        // its own.
        if (parent_ != 0 && current_ == 0 && EndTagLength(parent_) != 0 &&
            Rec(parent_).length == StartTagLength(parent_) + EndTagLength(parent_)) {
            inserted = lineEnd + element;
            newStart = pos + static_cast<int32_t>(lineEnd.size());
        }
        Splice(pos, 0, inserted);
    }
    XmlElementRecord& r = Rec(record);
    r.start = newStart;
    r.length = elementLength;
    // The end tag's length is measured from the last "</". For "<a>x</a>" that is 8 - 4 = 4. A
    // self-closing element stores 0.
    r.tagLengths =
        static_cast<uint32_t>(startLength) |
        (empty ? 0u
               : static_cast<uint32_t>(elementLength - element.rfind(u"</", elementLength)) << kEndTagShift);
    // The level is one below the parent's, or 0 at top level, matching what Parse assigns.
    r.flags = parent_ == 0 ? 0 : ((Rec(parent_).flags & kLevelMask) + 1) & kLevelMask;
    if (current_ != 0) {
        LinkAfter(current_, record);
    } else {
        LinkLastChild(parent_, record);
    }
    current_ = record;
    child_ = 0;
    nodeType_ = 1;
    nodeOffset_ = 0;
    nodeLength_ = 0;
    return true;
}

bool CXmlDocument::AppendNumberElement(const char16_t* name, int32_t value, uint32_t options) {
    const std::u16string number = Number(value);
    return AppendElement(name, number.c_str(), options);
}

bool CXmlDocument::RemoveElement() {
    if (!HasIndex() || nodeType_ != 1 || !IsElement(current_)) return false;
    const int32_t element = current_;
    const int32_t from = Rec(element).start;
    // The removal also takes the blanks that run up to the next tag, so no empty line is left
    // behind.
    const int32_t end = SkipWhitespaceToTag(from + Rec(element).length);
    // The previous sibling is read now because Unlink clears it. For a first child it is 0, so the
    // cursor then has no current element.
    const int32_t previous =
        Rec(Rec(element).parent).firstChild == element ? 0 : Rec(element).previousSibling;
    // Records are released before Splice so that Splice skips them. Otherwise it would rewrite the
    // positions of records inside the removed span.
    Unlink(element);
    ReleaseTree(element);
    Splice(from, end - from, std::u16string());
    current_ = previous;
    child_ = 0;
    return true;
}
