// Containers as the older Zcom level knows them: the type codes 1 to 20
// (no wide strings, no 64-bit values), the binary form of the library's
// containers unchanged, and the older text form:
//   - WriteText: "Container " and the container's standard-stream rendering
//     with indent 4 (each level adds 4);
//   - ReadText: skips white space and '#' comment lines, takes one word
//     without checking it, then reads the container; every child read goes
//     to the FRONT of its list, so a container written and read back lists
//     its children reversed; a child whose type name is not one of the 21
//     names of this level is skipped and reading goes on with the next word.
#pragma once

#include <iosfwd>

#include "zcom_container.h"

class ZcomStream;

namespace zcom_older {

// Highest type code of the older level ("DoubleArray").
constexpr int kLastEntryType = ZCOM_TYPE_DOUBLE_ARRAY;
// Deepest nesting either reader accepts.
constexpr int kMaxDepth = 64;

// Code of one of the 21 names "Unknown" to "DoubleArray"; 0 for any other.
int TypeFromName(const char* name);
// An empty entry for codes 1 to 20; null for 0 and above 20.
ZcomContainerEntry* CreateEntry(int code);

// Binary form. A container holding a code above 20 (from a newer peer)
// fails the read: its bytes cannot be skipped, so the rest of the message
// could not be read in step. On false the stream carries error 1 and the
// container is empty.
bool ReadBinary(ZcomStream& stream, ZcomContainer& container);
// False without writing when the tree holds a code this level lacks.
bool WriteBinary(ZcomStream& stream, const ZcomContainer& container);
// True when every entry of the tree has a code from 1 to 20.
bool HasOnlyOlderTypes(const ZcomContainer& container);

std::ostream& WriteText(std::ostream& out, const ZcomContainer& container);
// Replaces the children of the container by those of the text; what was
// read before a malformed or cut text stays.
std::istream& ReadText(std::istream& in, ZcomContainer& container);

}  // namespace zcom_older
