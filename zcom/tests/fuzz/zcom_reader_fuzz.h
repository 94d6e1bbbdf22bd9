// One fuzz input through the readers of peer data: the first byte chooses
// the reader (container, narrow string, wide string, length-prefixed memory
// block, container text form, standard-stream container text), the rest is
// the stream. A container read from text is written back as text. A container that reads completely must
// write back and read again to the same bytes after two reversals. Shared by
// the libFuzzer entry point and the corpus replay test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "zcom_container.h"
#include "zcom_memory_stream.h"
#include "zcom_string.h"
#include "zcom_wstring.h"

// 1 when the input read completely, 0 when the reader refused it.
inline int ZcomReaderFuzzInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > 0x7FFFFFFF) return 0;
    ZcomMemoryStream in(64);
    in.Write(data + 1, uint32_t(size - 1));
    switch (data[0] % 6) {
        case 0: {
            ZcomContainer c;
            if (!c.Read(in)) return 0;
            // Written and read back, the copy lists every level reversed;
            // written again it must equal the form of a second such trip.
            ZcomMemoryStream once, twice;
            c.Write(once);
            ZcomContainer back;
            if (!back.Read(once)) std::abort();
            back.Write(twice);
            ZcomContainer again;
            if (!again.Read(twice)) std::abort();
            ZcomMemoryStream check_a, check_b;
            c.Write(check_a);
            again.Write(check_b);
            if (check_a.GetLength() != check_b.GetLength() ||
                std::memcmp(check_a.GetData(), check_b.GetData(), check_a.GetLength()) != 0) {
                std::abort();
            }
            return 1;
        }
        case 1: {
            ZcomString s;
            return s.Read(in) ? 1 : 0;
        }
        case 2: {
            ZcomWString s;
            return s.Read(in) ? 1 : 0;
        }
        case 3: {
            ZcomMemoryStream block(16);
            return block.ReadFrom(in) ? 1 : 0;
        }
        case 4: {
            std::istringstream text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            ZcomContainer c;
            text >> c;
            std::ostringstream out;
            out << c;
            return c.GetCount() > 0 ? 1 : 0;
        }
        default: {
            std::istringstream text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            ZcomContainer c;
            c.ScanText(text);
            std::ostringstream out;
            c.PrintText(out, 2);
            return c.GetCount() > 0 ? 1 : 0;
        }
    }
}
