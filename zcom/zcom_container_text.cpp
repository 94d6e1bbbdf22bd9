// Text form of typed containers: each entry class writes and reads itself
// through ZcomTextWriter / ZcomTextReader, and renders itself straight on a
// standard stream (PrintText / ScanText). One pair of overloads per scalar
// type fixes how a value is written and read; the templates use only those.
#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "zcom_container.h"
#include "zcom_stream.h"
#include "zcom_text_reader.h"
#include "zcom_text_writer.h"

// Both readers share one entry limit, so text input can build no more entries than binary input.
static_assert(ZcomTextReader::kMaxEntries == ZcomContainer::kMaxReadEntries,
              "the text and binary readers create at most as many entries");

namespace {

// Caps the name and line lengths handled by PrintText, ScanText, PrintLine and ScanLine.
constexpr size_t kPrintLimit = 1024;

// Space and control characters, '#' and bytes from 0x7F upward; in a name they are written as '#'
// plus three decimal digits.
bool Escaped(unsigned char b) { return b < 0x21 || b == '#' || b >= 0x7F; }

// The value of '#' and the three characters after it, digits not checked.
unsigned char EscapedByte(const char* digits, int n) {
    // The result is taken modulo 256, so "#999" gives 231; when fewer digits remain only those are
    // used, e.g. "#6" gives 6.
    unsigned v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + unsigned(int(digits[i]) - '0');
    return static_cast<unsigned char>(v & 0xFF);
}

// How a value of each type is written and read in the text form: 8-bit
// codes through the 16-bit writer and reader (signed for char and signed
// char), 32-bit codes through the 32-bit reader, 64-bit codes through the
// signed 64-bit reader.
void WriteValue(ZcomTextWriter& w, char v) { w << int16_t(static_cast<signed char>(v)); }
// As with char, the byte is written as a signed 16-bit number, e.g. -1 for 0xFF, while unsigned
// char gives 255.
void WriteValue(ZcomTextWriter& w, signed char v) { w << int16_t(v); }
void WriteValue(ZcomTextWriter& w, unsigned char v) { w << uint16_t(v); }
void WriteValue(ZcomTextWriter& w, short v) { w << int16_t(v); }
void WriteValue(ZcomTextWriter& w, unsigned short v) { w << uint16_t(v); }
void WriteValue(ZcomTextWriter& w, int v) { w << int32_t(v); }
void WriteValue(ZcomTextWriter& w, unsigned int v) { w << uint32_t(v); }
void WriteValue(ZcomTextWriter& w, float v) { w << v; }
void WriteValue(ZcomTextWriter& w, double v) { w << v; }
void WriteValue(ZcomTextWriter& w, long long v) { w << int64_t(v); }
void WriteValue(ZcomTextWriter& w, unsigned long long v) { w << uint64_t(v); }

template <typename T, typename Wire>
void ReadAs(ZcomTextReader& r, T& value) {
    // The number is read as the wire type and narrowed with static_cast; if ReadNumber fails the
    // target keeps its previous value.
    Wire wire = 0;
    if (r.ReadNumber(wire)) value = static_cast<T>(wire);
}
void ReadValue(ZcomTextReader& r, char& v) { ReadAs<char, uint16_t>(r, v); }
void ReadValue(ZcomTextReader& r, signed char& v) { ReadAs<signed char, uint16_t>(r, v); }
void ReadValue(ZcomTextReader& r, unsigned char& v) { ReadAs<unsigned char, uint16_t>(r, v); }
void ReadValue(ZcomTextReader& r, short& v) { ReadAs<short, uint16_t>(r, v); }
void ReadValue(ZcomTextReader& r, unsigned short& v) { ReadAs<unsigned short, uint16_t>(r, v); }
void ReadValue(ZcomTextReader& r, int& v) { ReadAs<int, uint32_t>(r, v); }
void ReadValue(ZcomTextReader& r, unsigned int& v) { ReadAs<unsigned int, uint32_t>(r, v); }
void ReadValue(ZcomTextReader& r, float& v) { r.ReadNumber(v); }
void ReadValue(ZcomTextReader& r, double& v) { r.ReadNumber(v); }
void ReadValue(ZcomTextReader& r, long long& v) { ReadAs<long long, int64_t>(r, v); }
void ReadValue(ZcomTextReader& r, unsigned long long& v) { ReadAs<unsigned long long, int64_t>(r, v); }

// Standard-stream rendering: 8-bit values as 16-bit integers.
template <typename T>
void PrintValue(std::ostream& out, T v) {
    out << v;
}
// Without these casts operator<< would print the byte as a character; here byte 0x41 prints as 65.
void PrintValue(std::ostream& out, char v) { out << short(static_cast<signed char>(v)); }
void PrintValue(std::ostream& out, signed char v) { out << short(v); }
void PrintValue(std::ostream& out, unsigned char v) { out << short(v); }

template <typename T>
bool ScanValue(std::istream& in, T& v) {
    return bool(in >> v);
}
template <typename T>
bool ScanByte(std::istream& in, T& v) {
    // Scanned as a number and then truncated, so 300 read into unsigned char stores 44.
    short wide = 0;
    if (!(in >> wide)) return false;
    v = static_cast<T>(wide);
    return true;
}
bool ScanValue(std::istream& in, char& v) { return ScanByte(in, v); }
bool ScanValue(std::istream& in, signed char& v) { return ScanByte(in, v); }
bool ScanValue(std::istream& in, unsigned char& v) { return ScanByte(in, v); }

// The next character must be `expected`; otherwise it is put back and the
// state becomes 3 (when `syntax` is set).
bool Expect(ZcomTextReader& r, char expected, bool syntax = true) {
    // At end of input nothing is put back and the state is left as it was.
    r.SkipWhitespace();
    char c = 0;
    if (!r.ReadChar(c)) return false;
    if (c == expected) return true;
    r.PutBack();
    if (syntax) r.SetState(ZcomTextReader::kSyntax);
    return false;
}

void PrintIndent(std::ostream& out, uint16_t indent) {
    for (uint16_t i = 0; i < indent; ++i) out.put(' ');
}

// The first 1024 characters of a text without CR and LF.
void PrintLine(std::ostream& out, const char* text) {
    // CR and LF are dropped but still count toward the limit, so a text of 1024 line breaks prints
    // nothing.
    for (size_t i = 0; i < kPrintLimit && text[i] != '\0'; ++i) {
        if (text[i] != '\r' && text[i] != '\n') out.put(text[i]);
    }
}

// "=" token, one character, then the rest of the line up to CR or LF, of
// which the first 1024 characters are kept.
bool ScanLine(std::istream& in, std::string& line) {
    std::string token;
    // The token is the "=" after the name; the single get() then consumes the space PrintText
    // writes after it.
    if (!(in >> token)) return false;
    in.get();
    line.clear();
    // The whole rest of the line is consumed but only its first 1024 characters are kept; the CR
    // or LF itself stays in the stream.
    for (int c = in.peek(); c != std::char_traits<char>::eof() && c != '\r' && c != '\n'; c = in.peek()) {
        if (line.size() < kPrintLimit) line += char(c);
        in.get();
    }
    return true;
}

}  // namespace

void ZcomContainerEntry::WriteText(ZcomTextWriter& w, uint16_t) const {
    // An empty name is written as "root"; names ignore the indent.
    if (name_.GetLength() == 0) {
        w << "root ";
        return;
    }
    for (int32_t i = 0; i < name_.GetLength(); ++i) {
        unsigned char b = static_cast<unsigned char>(name_.GetText()[i]);
        if (Escaped(b)) {
            // Always three digits, e.g. a space (32) becomes "#032" and byte 200 becomes "#200".
            const char escape[] = {'#', char('0' + b / 100), char('0' + b / 10 % 10), char('0' + b % 10), 0};
            w << escape;
        } else {
            w << char(b);
        }
    }
    w << ' ';
}

void ZcomContainerEntry::ReadText(ZcomTextReader& r) {
    ZcomString name;
    char c;
    while (r.ReadChar(c)) {
        // A delimiter ends the name and is put back for the caller's Expect; CR or LF also sets
        // kNameEnd, which stops the derived ReadText since they require kNone.
        if (c == '[' || c == '=' || c == '\n' || c == '\t' || c == '\r' || c == ' ') {
            r.PutBack();
            if (c == '\n' || c == '\r') r.SetState(ZcomTextReader::kNameEnd);
            break;
        }
        if (c == '#') {
            char digits[3];
            int n = 0;
            while (n < 3 && r.ReadChar(digits[n])) ++n;
            c = char(EscapedByte(digits, n));
        }
        name += c;
    }
    name_ = name;
}

void ZcomContainerEntry::PrintText(std::ostream& out, uint16_t) const {
    if (name_.GetLength() == 0) {
        out << "root ";
        return;
    }
    // Names longer than 1024 bytes are cut; escapes can make the printed form up to four times
    // that.
    size_t n = std::min(size_t(name_.GetLength()), kPrintLimit);
    bool plain = false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(name_.GetText()[i]);
        if (Escaped(b)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "#%03d", int(b));
            out << escape;
        } else {
            out.put(char(b));
            plain = true;
        }
    }
    // A name made only of escaped bytes gets "root" appended, e.g. two spaces print as
    // "#032#032root".
    if (!plain) out << "root";
    out << ' ';
}

void ZcomContainerEntry::ScanText(std::istream& in) {
    std::string token;
    in >> std::setw(int(kPrintLimit)) >> token;
    ZcomString name;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '#') {
            // Takes up to three following characters, fewer at the end of the token, and skips
            // past them.
            int n = int(std::min<size_t>(3, token.size() - i - 1));
            name += char(EscapedByte(token.data() + i + 1, n));
            i += size_t(n);
        } else {
            name += token[i];
        }
    }
    name_ = name;
}

template <typename T>
void ZcomValueEntry<T>::WriteText(ZcomTextWriter& w, uint16_t indent) const {
    ZcomContainerEntry::WriteText(w, indent);
    w << "= ";
    WriteValue(w, value_);
    w.EndLine();
}

template <typename T>
void ZcomValueEntry<T>::ReadText(ZcomTextReader& r) {
    ZcomContainerEntry::ReadText(r);
    // A name error or a missing '=' leaves value_ as it was.
    if (r.GetState() != ZcomTextReader::kNone || !Expect(r, '=')) return;
    r.SkipWhitespace();
    ReadValue(r, value_);
}

template <typename T>
void ZcomValueEntry<T>::PrintText(std::ostream& out, uint16_t indent) const {
    ZcomContainerEntry::PrintText(out, indent);
    out << "= ";
    PrintValue(out, value_);
    out << std::endl;
}

template <typename T>
void ZcomValueEntry<T>::ScanText(std::istream& in) {
    ZcomContainerEntry::ScanText(in);
    // Consumes the "=" token that PrintText writes before the value.
    std::string token;
    if (in >> token) ScanValue(in, value_);
}

template <typename T>
void ZcomArrayEntry<T>::WriteText(ZcomTextWriter& w, uint16_t indent) const {
    ZcomContainerEntry::WriteText(w, indent);
    // Text layout: the name, "[ n ] =", then one indented value per line.
    w << "[ " << count_ << " ] =";
    w.EndLine();
    for (uint32_t i = 0; i < count_; ++i) {
        w.Indent(indent);
        WriteValue(w, data_[i]);
        w.EndLine();
    }
}

template <typename T>
void ZcomArrayEntry<T>::ReadText(ZcomTextReader& r) {
    ZcomContainerEntry::ReadText(r);
    if (r.GetState() != ZcomTextReader::kNone || !Expect(r, '[')) return;
    r.SkipWhitespace();
    uint32_t count = 0;
    if (!r.ReadNumber(count) || !Expect(r, ']') || !Expect(r, '=')) return;
    // Every element takes at least one character of the text.
    if (count > r.CharactersLeft() || uint64_t(count) * sizeof(T) > kZcomMaxItemBytes) {
        r.SetState(ZcomTextReader::kSyntax);
        return;
    }
    Resize(count);
    // Elements not reached because of an error are left zero rather than holding old data.
    std::fill(data_, data_ + count_, T());
    for (uint32_t i = 0; i < count_ && r.GetState() == ZcomTextReader::kNone; ++i) {
        r.SkipWhitespace();
        ReadValue(r, data_[i]);
    }
}

template <typename T>
void ZcomArrayEntry<T>::PrintText(std::ostream& out, uint16_t indent) const {
    ZcomContainerEntry::PrintText(out, indent);
    out << "[ " << count_ << " ] =" << std::endl;
    for (uint32_t i = 0; i < count_; ++i) {
        PrintIndent(out, indent);
        PrintValue(out, data_[i]);
        out << std::endl;
    }
}

template <typename T>
void ZcomArrayEntry<T>::ScanText(std::istream& in) {
    ZcomContainerEntry::ScanText(in);
    std::string token;
    uint32_t count = 0;
    // The three extra tokens are the "[", "]" and "=" around the count.
    if (!(in >> token >> count >> token >> token)) return;
    std::vector<T> values;
    // Stops at the first value that fails to scan; the array is then resized to hold only the
    // values read, so a short list shrinks it.
    for (T v{}; values.size() < count && ScanValue(in, v);) values.push_back(v);
    Resize(uint32_t(values.size()));
    std::copy(values.begin(), values.end(), data_);
}

void ZcomStringEntry::WriteText(ZcomTextWriter& w, uint16_t indent) const {
    ZcomContainerEntry::WriteText(w, indent);
    w << "= " << text_;
    w.EndLine();
}

void ZcomStringEntry::ReadText(ZcomTextReader& r) {
    ZcomContainerEntry::ReadText(r);
    if (r.GetState() != ZcomTextReader::kNone || !Expect(r, '=')) return;
    r.ReadLine(text_);
    // Drops the one space written after "= "; any further leading spaces stay part of the text.
    if (text_.GetLength() > 0 && text_.GetText()[0] == ' ') text_.Delete(0, 1);
}

void ZcomStringEntry::PrintText(std::ostream& out, uint16_t indent) const {
    ZcomContainerEntry::PrintText(out, indent);
    out << "= ";
    PrintLine(out, text_);
    out << std::endl;
}

void ZcomStringEntry::ScanText(std::istream& in) {
    ZcomContainerEntry::ScanText(in);
    std::string line;
    if (ScanLine(in, line)) text_ = line.c_str();
}

void ZcomWStringEntry::WriteText(ZcomTextWriter& w, uint16_t indent) const {
    ZcomContainerEntry::WriteText(w, indent);
    w << "= " << text_;
    w.EndLine();
}

void ZcomWStringEntry::ReadText(ZcomTextReader& r) {
    ZcomContainerEntry::ReadText(r);
    if (r.GetState() != ZcomTextReader::kNone || !Expect(r, '=')) return;
    ZcomString line;
    r.ReadLine(line);
    // The same one-space trim as for the narrow string, then the narrow line is assigned to the
    // wide text.
    text_ = line.GetText()[0] == ' ' ? line.GetText() + 1 : line.GetText();
}

void ZcomWStringEntry::PrintText(std::ostream& out, uint16_t indent) const {
    ZcomContainerEntry::PrintText(out, indent);
    ZcomString narrow;
    // Printed through a narrow copy made by ToAnsi, then cut and stripped of line breaks like a
    // narrow string.
    text_.ToAnsi(narrow);
    out << "= ";
    PrintLine(out, narrow);
    out << std::endl;
}

void ZcomWStringEntry::ScanText(std::istream& in) {
    ZcomContainerEntry::ScanText(in);
    std::string line;
    if (ScanLine(in, line)) text_ = line.c_str();
}

uint32_t ZcomContainer::CountNamedChildren() const {
    uint32_t n = 0;
    for (const ZcomContainerEntry* e = head_; e != nullptr; e = e->next_)
        n += ZcomTypeName(e->GetType()) ? 1 : 0;
    return n;
}

void ZcomContainer::PushBack(ZcomContainerEntry* entry) {
    // Walks to the end on every call before appending; next_ is reset so the appended entry brings
    // no chain of its own.
    ZcomContainerEntry** link = &head_;
    while (*link != nullptr) link = &(*link)->next_;
    entry->next_ = nullptr;
    *link = entry;
    ++count_;
}

void ZcomContainer::WriteText(ZcomTextWriter& w, uint16_t indent) const {
    ZcomContainerEntry::WriteText(w, indent);
    // Each child gets its type name at this indent and its own contents two columns deeper.
    w << "[ " << CountNamedChildren() << " ] =";
    w.EndLine();
    for (const ZcomContainerEntry* e = head_; e != nullptr; e = e->next_) {
        const char* type = ZcomTypeName(e->GetType());
        if (type == nullptr) continue;
        w.Indent(indent) << type << ' ';
        e->WriteText(w, uint16_t(indent + 2));
    }
}

void ZcomContainer::ReadText(ZcomTextReader& r) {
    ZcomContainerEntry::ReadText(r);
    if (r.GetState() != ZcomTextReader::kNone) return;
    // The old children are dropped only once the name has been read without error.
    Clear();
    // A missing '[' leaves the container empty and the text to the enclosing
    // container; a missing '=' stops without an error.
    if (!Expect(r, '[', false)) return;
    r.SkipWhitespace();
    uint32_t count = 0;
    // A missing ']' is a syntax error, while a missing '=' after it stops quietly.
    if (!r.ReadNumber(count) || !Expect(r, ']') || !Expect(r, '=', false)) return;
    // If Enter refuses, the container stays empty and Leave is not called; past this point every
    // path reaches Leave.
    if (!r.Enter()) return;
    // The tail is followed here, so appending a long list stays linear.
    ZcomContainerEntry** tail = &head_;
    ZcomString word;
    for (uint32_t i = 0; i < count; ++i) {
        r.SkipWhitespaceAndComments();
        r.SkipWhitespace();
        // Stops early when the text holds fewer entries than the header count or when TakeEntry
        // refuses another entry.
        if (!r.ReadWord(word) || !r.TakeEntry()) break;
        ZcomContainerEntry* entry = CreateEntry(ZcomTypeFromName(word));
        // An unknown type name ends the list.
        if (entry == nullptr) break;
        r.SkipWhitespace();
        // The entry is linked and counted even if its own ReadText failed.
        entry->ReadText(r);
        *tail = entry;
        tail = &entry->next_;
        ++count_;
    }
    r.Leave();
}

void ZcomContainer::PrintText(std::ostream& out, uint16_t indent) const {
    ZcomContainerEntry::PrintText(out, indent);
    out << "[ " << CountNamedChildren() << " ] =" << std::endl;
    for (const ZcomContainerEntry* e = head_; e != nullptr; e = e->next_) {
        const char* type = ZcomTypeName(e->GetType());
        if (type == nullptr) continue;
        PrintIndent(out, indent);
        out << type << ' ';
        // Printed children are indented four columns deeper, not two as in WriteText.
        e->PrintText(out, uint16_t(indent + 4));
    }
}

void ZcomContainer::ScanText(std::istream& in) { ScanAtDepth(in, 0); }

void ZcomContainer::ScanAtDepth(std::istream& in, int depth) {
    ZcomContainerEntry::ScanText(in);
    if (!in.good()) return;
    Clear();
    std::string token;
    uint32_t count = 0;
    // At kMaxDepth the header is consumed but no children are read, so their text is left for the
    // enclosing scan.
    if (!(in >> token >> count >> token >> token) || depth >= ZcomTextReader::kMaxDepth) return;
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        // Skips whitespace and whole '#' comment lines before each type name.
        for (int c = in.peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#'; c = in.peek()) {
            if (c == '#') {
                in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            } else {
                in.get();
            }
        }
        std::string type;
        // Type names longer than 64 characters are cut.
        if (!(in >> std::setw(64) >> type)) break;
        ZcomContainerEntry* entry = CreateEntry(ZcomTypeFromName(type.c_str()));
        // An unknown type still uses up one of the count, and the text that follows it is read
        // next as a type name.
        if (entry == nullptr) continue;
        if (entry->GetType() == ZCOM_TYPE_CONTAINER) {
            // Nested containers go through ScanAtDepth so the depth keeps growing; ScanText would
            // restart it at zero.
            static_cast<ZcomContainer*>(entry)->ScanAtDepth(in, depth + 1);
        } else {
            entry->ScanText(in);
        }
        // Appends through PushBack, which walks the list on each call.
        PushBack(entry);
    }
}

std::ostream& ZcomContainer::WriteText(std::ostream& out, const ZcomContainer& container) {
    ZcomTextWriter w(out);
    // The root gets the "Container" type word like any child, and its children start at indent 2.
    w << "Container ";
    container.WriteText(w, 2);
    return out;
}

std::istream& ZcomContainer::ReadText(std::istream& in, ZcomContainer& container) {
    ZcomTextReader r(in);
    r.SkipWhitespaceAndComments();
    r.SkipWhitespace();
    ZcomString word;
    // Input that does not begin with the word "Container" leaves the container untouched.
    if (r.ReadWord(word) && word == "Container") {
        r.SkipWhitespace();
        container.ReadText(r);
    }
    // Passes the reader's end-of-input state on to the stream.
    if (r.GetState() == ZcomTextReader::kEnd) in.setstate(std::ios_base::eofbit);
    return in;
}

// Explicitly instantiates the four text members for each of the eleven scalar types, since their
// definitions appear only here.
#define ZCOM_TEXT_MEMBERS(Template, T)                                     \
    template void Template<T>::WriteText(ZcomTextWriter&, uint16_t) const; \
    template void Template<T>::ReadText(ZcomTextReader&);                  \
    template void Template<T>::PrintText(std::ostream&, uint16_t) const;   \
    template void Template<T>::ScanText(std::istream&);
#define ZCOM_TEXT_TYPE(T)                \
    ZCOM_TEXT_MEMBERS(ZcomValueEntry, T) \
    ZCOM_TEXT_MEMBERS(ZcomArrayEntry, T)
ZCOM_TEXT_TYPE(char)
ZCOM_TEXT_TYPE(unsigned char)
ZCOM_TEXT_TYPE(signed char)
ZCOM_TEXT_TYPE(short)
ZCOM_TEXT_TYPE(unsigned short)
ZCOM_TEXT_TYPE(int)
ZCOM_TEXT_TYPE(unsigned int)
ZCOM_TEXT_TYPE(float)
ZCOM_TEXT_TYPE(double)
ZCOM_TEXT_TYPE(long long)
ZCOM_TEXT_TYPE(unsigned long long)
#undef ZCOM_TEXT_TYPE
#undef ZCOM_TEXT_MEMBERS
