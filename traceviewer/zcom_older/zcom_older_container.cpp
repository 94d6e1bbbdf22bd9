// The older level's container codes, binary guard and text form. Values,
// arrays, strings and names render exactly as the library's standard-stream
// text; only the container level differs (indent, child order, unknown
// type names), so entries below a container are scanned by the library.
#include "zcom_older_container.h"

#include <cctype>
#include <cstring>
#include <iomanip>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "zcom_stream.h"

namespace zcom_older {

namespace {

// Longest type word the reader takes.
constexpr int kMaxTypeWord = 127;

void SkipBlanksAndComments(std::istream& in) {
    for (int c = in.peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#'; c = in.peek()) {
        if (c == '#') {
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        } else {
            in.get();
        }
    }
}

// One word of at most kMaxTypeWord characters; a longer word is consumed
// whole and gives false.
bool ReadWord(std::istream& in, std::string& word) {
    word.clear();
    if (!(in >> std::ws)) return false;
    bool too_long = false;
    for (int c = in.peek(); c != std::char_traits<char>::eof() && !std::isspace(c); c = in.peek()) {
        if (word.size() < size_t(kMaxTypeWord)) {
            word += char(c);
        } else {
            too_long = true;
        }
        in.get();
    }
    return !word.empty() && !too_long;
}

void ScanContainer(std::istream& in, ZcomContainer& container, int depth) {
    // The name token is read by the library's entry scanner.
    container.ZcomContainerEntry::ScanText(in);
    if (!in.good()) return;
    container.Clear();
    std::string token;
    uint32_t count = 0;
    if (!(in >> token >> count >> token >> token) || depth >= kMaxDepth) return;
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        SkipBlanksAndComments(in);
        std::string type;
        bool whole = ReadWord(in, type);
        if (type.empty()) break;
        ZcomContainerEntry* entry = whole ? CreateEntry(TypeFromName(type.c_str())) : nullptr;
        if (entry == nullptr) continue;
        if (entry->GetType() == ZCOM_TYPE_CONTAINER) {
            ScanContainer(in, *static_cast<ZcomContainer*>(entry), depth + 1);
        } else {
            entry->ScanText(in);
        }
        container.AddFront(entry);
    }
}

bool OnlyOlderTypes(const ZcomContainerEntry* first, int depth) {
    if (depth > kMaxDepth) return false;
    for (const ZcomContainerEntry* e = first; e != nullptr; e = e->GetNext()) {
        int type = e->GetType();
        if (type < ZCOM_TYPE_CONTAINER || type > kLastEntryType) return false;
        if (type == ZCOM_TYPE_CONTAINER && !OnlyOlderTypes(e->GetFirstChild(), depth + 1)) return false;
    }
    return true;
}

}  // namespace

int TypeFromName(const char* name) {
    int code = ZcomTypeFromName(name);
    return code <= kLastEntryType ? code : ZCOM_TYPE_UNKNOWN;
}

ZcomContainerEntry* CreateEntry(int code) {
    if (code < ZCOM_TYPE_CONTAINER || code > kLastEntryType) return nullptr;
    return ZcomContainer::CreateEntry(code);
}

bool HasOnlyOlderTypes(const ZcomContainer& container) {
    return OnlyOlderTypes(container.GetFirstChild(), 0);
}

bool ReadBinary(ZcomStream& stream, ZcomContainer& container) {
    if (container.Read(stream) && HasOnlyOlderTypes(container)) return true;
    stream.SetError(ZCOM_ERROR_NOT_CONNECTED);
    container.Clear();
    return false;
}

bool WriteBinary(ZcomStream& stream, const ZcomContainer& container) {
    return HasOnlyOlderTypes(container) && container.Write(stream);
}

std::ostream& WriteText(std::ostream& out, const ZcomContainer& container) {
    out << "Container ";
    container.PrintText(out, 4);
    return out;
}

std::istream& ReadText(std::istream& in, ZcomContainer& container) {
    SkipBlanksAndComments(in);
    std::string word;
    ReadWord(in, word);
    if (!word.empty()) ScanContainer(in, container, 0);
    return in;
}

}  // namespace zcom_older
