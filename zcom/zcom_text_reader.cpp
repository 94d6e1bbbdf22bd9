// ZcomTextReader: characters, words, lines and numbers of the container text
// form, read one character at a time from the stream's buffer. Numbers are
// checked against the grammar here and converted with std::from_chars, so
// a decimal text gives the nearest value of its type on any locale.
#include "zcom_text_reader.h"

#include <charconv>
#include <istream>

#include "zcom_stream.h"
#include "zcom_string.h"
#include "zcom_wstring.h"

namespace {

// sbumpc and sgetc return this value at the end of input.
constexpr int kEof = std::char_traits<char>::eof();

// White space in the C sense: space, TAB, LF, VT, FF, CR.
bool IsCSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Punctuation of the C locale.
bool IsCPunct(int c) {
    // These are the four ASCII ranges that lie between space, digits and letters.
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Returns 0 to 15, or -1. Callers compare the result with their base, so 'a' is refused in
// decimal.
int HexValue(int c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// If the stream is not good when the reader is built, the buffer stays null and every later read
// reports the end.
ZcomTextReader::ZcomTextReader(std::istream& in) : buffer_(in.good() ? in.rdbuf() : nullptr) {}

// At the end of input this sets kEnd and clears have_last_, so a following PutBack does nothing.
bool ZcomTextReader::ReadChar(char& c) {
    int got = buffer_ != nullptr ? buffer_->sbumpc() : kEof;
    if (got == kEof) {
        have_last_ = false;
        SetState(kEnd);
        return false;
    }
    c = char(got);
    have_last_ = true;
    return true;
}

// Only one character can be returned, and only while no error state is set; a second call in a row
// does nothing.
void ZcomTextReader::PutBack() {
    if (state_ != kNone || !have_last_) return;
    buffer_->sungetc();
    have_last_ = false;
}

void ZcomTextReader::SkipWhitespace() {
    char c;
    while (ReadChar(c)) {
        if (!IsCSpace(static_cast<unsigned char>(c))) {
            PutBack();
            return;
        }
    }
}

// A '#' starts a comment that runs to LF or CR. Unlike SkipWhitespace, only space, TAB, LF and CR
// count as space here.
void ZcomTextReader::SkipWhitespaceAndComments() {
    char c;
    while (ReadChar(c)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '#') {
            while (ReadChar(c) && c != '\n' && c != '\r') {
            }
            continue;
        }
        PutBack();
        return;
    }
}

// Returns false only when the word is empty. If the input ends inside a word, the word is still
// returned, but the state becomes kEnd.
bool ZcomTextReader::ReadWord(ZcomString& word) {
    word.Empty();
    char c;
    while (ReadChar(c)) {
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            PutBack();
            break;
        }
        word += c;
    }
    return word.GetLength() > 0;
}

// The line break is put back, so a second ReadLine with no skip in between returns an empty line.
void ZcomTextReader::ReadLine(ZcomString& line) {
    line.Empty();
    char c;
    while (ReadChar(c)) {
        if (c == '\n' || c == '\r') {
            PutBack();
            break;
        }
        line += c;
    }
}

// The line is read narrow and then assigned from its text.
void ZcomTextReader::ReadLine(ZcomWString& line) {
    ZcomString narrow;
    ReadLine(narrow);
    line = narrow.GetText();
}

// Seeks to the end and back to find the distance. A buffer that cannot seek reports
// kZcomMaxItemBytes as the bound.
uint64_t ZcomTextReader::CharactersLeft() {
    if (buffer_ == nullptr) return 0;
    const auto in = std::ios_base::in;
    std::streampos here = buffer_->pubseekoff(0, std::ios_base::cur, in);
    std::streampos end = buffer_->pubseekoff(0, std::ios_base::end, in);
    if (here == std::streampos(-1) || end == std::streampos(-1)) return kZcomMaxItemBytes;
    buffer_->pubseekpos(here, in);
    return end > here ? uint64_t(end - here) : 0;
}

// Each call counts one entry. Once kMaxEntries is reached, the state becomes kSyntax.
bool ZcomTextReader::TakeEntry() {
    if (entries_ >= kMaxEntries) {
        SetState(kSyntax);
        return false;
    }
    ++entries_;
    return true;
}

// Refuses once depth_ has reached kMaxDepth, setting kSyntax.
bool ZcomTextReader::Enter() {
    if (depth_ >= kMaxDepth) {
        SetState(kSyntax);
        return false;
    }
    ++depth_;
    return true;
}

// A number ends at white space, punctuation or the end of input, none of
// which is taken.
bool ZcomTextReader::EndsNumber() {
    // Peeks at the next character without consuming it.
    int c = buffer_->sgetc();
    return c == kEof || IsCSpace(c) || IsCPunct(c);
}

// Accepts an optional sign followed by decimal digits, or an unsigned "0x" hex form. "-0x10"
// fails: after the sign the 'x' is neither a digit nor a valid end.
template <typename T>
bool ZcomTextReader::ReadInteger(T& value) {
    if (state_ != kNone) return false;
    if (buffer_ == nullptr || buffer_->sgetc() == kEof) {
        SetState(kEnd);
        return false;
    }
    // The start is kept so that a failure can rewind; if the buffer cannot report its position,
    // nothing is rewound.
    const std::streampos start = buffer_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    int c = buffer_->sgetc();
    bool negative = false;
    bool sign = c == '+' || c == '-';
    if (sign) {
        negative = c == '-';
        buffer_->sbumpc();
        c = buffer_->sgetc();
    }
    unsigned base = 10;
    int digits = 0;
    T result = 0;
    // The leading 0 is consumed here. It counts as a digit unless an x follows, so "0" passes and
    // "0x" with no hex digits fails.
    if (!sign && c == '0') {
        buffer_->sbumpc();
        c = buffer_->sgetc();
        if (c == 'x' || c == 'X') {
            base = 16;
            buffer_->sbumpc();
            c = buffer_->sgetc();
        } else {
            digits = 1;
        }
    }
    for (int d; (d = HexValue(c)) >= 0 && unsigned(d) < base; c = buffer_->sgetc()) {
        // Wraps modulo the width of T: "70000" read into a uint16_t gives 4464.
        result = T(result * T(base) + T(d));
        ++digits;
        buffer_->sbumpc();
    }
    if (digits == 0 || !EndsNumber()) {
        if (start != std::streampos(-1)) buffer_->pubseekpos(start, std::ios_base::in);
        SetState(kSyntax);
        return false;
    }
    // The negation is also modular, so "-1" read into a uint32_t gives 4294967295.
    value = negative ? T(T(0) - result) : result;
    return true;
}

bool ZcomTextReader::ReadNumber(uint16_t& value) { return ReadInteger(value); }
bool ZcomTextReader::ReadNumber(uint32_t& value) { return ReadInteger(value); }

// Read through uint64_t, so "-5" gives 2^64-5, which converts to -5, and "0xFFFFFFFFFFFFFFFF"
// gives -1.
bool ZcomTextReader::ReadNumber(int64_t& value) {
    uint64_t bits = 0;
    if (!ReadInteger(bits)) return false;
    value = int64_t(bits);
    return true;
}

// Syntax as laid down for "%f" output and its relatives; the characters
// of a decimal number are gathered (without a '+') and converted once, into
// the width asked for, so no rounding happens twice.
bool ZcomTextReader::ReadFloating(double& value, float* narrow) {
    if (state_ != kNone) return false;
    if (buffer_ == nullptr || buffer_->sgetc() == kEof) {
        SetState(kEnd);
        return false;
    }
    const std::streampos start = buffer_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    // Characters past kMaxNumberLength are still consumed, but room turns false and the read fails
    // later.
    char text[kMaxNumberLength + 1];
    int n = 0;
    bool room = true;
    auto take = [&](int c) {
        if (n < kMaxNumberLength) {
            text[n++] = char(c);
        } else {
            room = false;
        }
        buffer_->sbumpc();
        return buffer_->sgetc();
    };
    auto fail = [&]() {
        if (start != std::streampos(-1)) buffer_->pubseekpos(start, std::ios_base::in);
        SetState(kSyntax);
        return false;
    };

    int c = buffer_->sgetc();
    // A '+' is dropped, since std::from_chars does not accept one; a '-' is kept in text.
    bool negative = c == '-';
    if (c == '+' || c == '-') {
        buffer_->sbumpc();
        c = buffer_->sgetc();
    }
    if (negative) text[n++] = '-';
    int digits = 0;
    if (c == '0') {
        c = take(c);
        ++digits;
        // Unlike ReadInteger, a sign is allowed before a hex form. The hex form takes whole digits
        // only, with no point or exponent: "-0x1A" gives -26.0.
        if (c == 'x' || c == 'X') {
            buffer_->sbumpc();
            c = buffer_->sgetc();
            uint64_t bits = 0;
            int hex = 0;
            // bits wraps past 16 hex digits.
            for (int d; (d = HexValue(c)) >= 0; c = buffer_->sgetc(), ++hex) {
                bits = bits * 16 + unsigned(d);
                buffer_->sbumpc();
            }
            if (hex == 0 || !EndsNumber()) return fail();
            double magnitude = double(bits);
            value = negative ? -magnitude : magnitude;
            if (narrow != nullptr) *narrow = float(value);
            return true;
        }
    }
    // digits counts the digits before and after the point. ".5" passes, while "5." fails because a
    // point needs a digit after it.
    for (; IsDigit(c); ++digits) c = take(c);
    if (c == '.') {
        c = take(c);
        if (!IsDigit(c)) return fail();
        for (; IsDigit(c); ++digits) c = take(c);
    }
    // Reached, for example, by "-" alone or by "e5".
    if (digits == 0) return fail();
    // An exponent needs at least one digit after its optional sign.
    if (c == 'e' || c == 'E') {
        c = take(c);
        if (c == '+' || c == '-') c = take(c);
        if (!IsDigit(c)) return fail();
        while (IsDigit(c)) c = take(c);
    }
    if (!room || !EndsNumber()) return fail();
    std::from_chars_result r{};
    if (narrow != nullptr) {
        // A float is converted straight from the text, not through a double.
        r = std::from_chars(text, text + n, *narrow, std::chars_format::general);
        value = *narrow;
    } else {
        r = std::from_chars(text, text + n, value, std::chars_format::general);
    }
    // A value out of range, such as "1e999", makes from_chars report an error, and the read
    // rewinds as a syntax error.
    if (r.ec != std::errc() || r.ptr != text + n) return fail();
    return true;
}

bool ZcomTextReader::ReadNumber(float& value) {
    double wide = 0;
    float narrow = value;
    if (!ReadFloating(wide, &narrow)) return false;
    value = narrow;
    return true;
}

bool ZcomTextReader::ReadNumber(double& value) {
    double wide = value;
    if (!ReadFloating(wide, nullptr)) return false;
    value = wide;
    return true;
}
