#include "message_texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 character, or -1 for anything outside the alphabet.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The stored texts, Base64-coded; the plain wording stands beside each.
const char* const kStoredTexts[kMsgTextCount] = {
    /*  0 "Analysing the image: " */
    "QW5hbHlzaW5nIHRoZSBpbWFnZTog",
    /*  1 "Running the correction steps: " */
    "UnVubmluZyB0aGUgY29ycmVjdGlvbiBzdGVwczog",
    /*  2 "Setting the parameters: " */
    "U2V0dGluZyB0aGUgcGFyYW1ldGVyczog",
    /*  3 "Reading the parameters: " */
    "UmVhZGluZyB0aGUgcGFyYW1ldGVyczog",
    /*  4 "Loading the parameter file: " */
    "TG9hZGluZyB0aGUgcGFyYW1ldGVyIGZpbGU6IA==",
    /*  5 "Saving the parameter file: " */
    "U2F2aW5nIHRoZSBwYXJhbWV0ZXIgZmlsZTog",
    /*  6 "Correcting the red-eye region: " */
    "Q29ycmVjdGluZyB0aGUgcmVkLWV5ZSByZWdpb246IA==",
    /*  7 "Finishing the red-eye correction: " */
    "RmluaXNoaW5nIHRoZSByZWQtZXllIGNvcnJlY3Rpb246IA==",
    /*  8 (no role) */
    "",
    /*  9 (no role) */
    "",
    /* 10 "image record missing" */
    "aW1hZ2UgcmVjb3JkIG1pc3Npbmc=",
    /* 11 "pixel data missing" */
    "cGl4ZWwgZGF0YSBtaXNzaW5n",
    /* 12 "destination image record missing" */
    "ZGVzdGluYXRpb24gaW1hZ2UgcmVjb3JkIG1pc3Npbmc=",
    /* 13 "destination pixel data missing" */
    "ZGVzdGluYXRpb24gcGl4ZWwgZGF0YSBtaXNzaW5n",
    /* 14 "image already processed" */
    "aW1hZ2UgYWxyZWFkeSBwcm9jZXNzZWQ=",
    /* 15 "geometry set-up failed: " */
    "Z2VvbWV0cnkgc2V0LXVwIGZhaWxlZDog",
    /* 16 "crop rectangle not inside the image" */
    "Y3JvcCByZWN0YW5nbGUgbm90IGluc2lkZSB0aGUgaW1hZ2U=",
    /* 17 "monochrome analysis failed" */
    "bW9ub2Nocm9tZSBhbmFseXNpcyBmYWlsZWQ=",
    /* 18 "face detection failed" */
    "ZmFjZSBkZXRlY3Rpb24gZmFpbGVk",
    /* 19 "interleave differs" */
    "aW50ZXJsZWF2ZSBkaWZmZXJz",
    /* 20 "colour order does not fit" */
    "Y29sb3VyIG9yZGVyIGRvZXMgbm90IGZpdA==",
    /* 21 "colour-management set-up failed, code" */
    "Y29sb3VyLW1hbmFnZW1lbnQgc2V0LXVwIGZhaWxlZCwgY29kZQ==",
    /* 22 "internal failure" */
    "aW50ZXJuYWwgZmFpbHVyZQ==",
    /* 23 (no role) */
    "",
    /* 24 "no red-eye analysis for this image" */
    "bm8gcmVkLWV5ZSBhbmFseXNpcyBmb3IgdGhpcyBpbWFnZQ==",
    /* 25 "no red-eye analysis, the flash did not fire" */
    "bm8gcmVkLWV5ZSBhbmFseXNpcywgdGhlIGZsYXNoIGRpZCBub3QgZmlyZQ==",
    /* 26 "red-eye region missing" */
    "cmVkLWV5ZSByZWdpb24gbWlzc2luZw==",
    /* 27 "red-eye correction failed" */
    "cmVkLWV5ZSBjb3JyZWN0aW9uIGZhaWxlZA==",
    /* 28 "red-eye detection failed" */
    "cmVkLWV5ZSBkZXRlY3Rpb24gZmFpbGVk",
    /* 29 "colour lookup table step failed" */
    "Y29sb3VyIGxvb2t1cCB0YWJsZSBzdGVwIGZhaWxlZA==",
    /* 30 "error" */
    "ZXJyb3I=",
    /* 31 "enhancement analysis failed" */
    "ZW5oYW5jZW1lbnQgYW5hbHlzaXMgZmFpbGVk",
    /* 32 "noise reduction" */
    "bm9pc2UgcmVkdWN0aW9u",
    /* 33 "local sharpening failed" */
    "bG9jYWwgc2hhcnBlbmluZyBmYWlsZWQ=",
    /* 34 "step failed" */
    "c3RlcCBmYWlsZWQ=",
    /* 35 "resize failed" */
    "cmVzaXplIGZhaWxlZA==",
    /* 36 (no role) */
    "",
    /* 37 "parameter record missing" */
    "cGFyYW1ldGVyIHJlY29yZCBtaXNzaW5n",
    /* 38 "file name missing" */
    "ZmlsZSBuYW1lIG1pc3Npbmc=",
    /* 39 "parameter file could not be read" */
    "cGFyYW1ldGVyIGZpbGUgY291bGQgbm90IGJlIHJlYWQ=",
    /* 40 "parameter file could not be written" */
    "cGFyYW1ldGVyIGZpbGUgY291bGQgbm90IGJlIHdyaXR0ZW4=",
    /* 41 "parameters could not be fetched" */
    "cGFyYW1ldGVycyBjb3VsZCBub3QgYmUgZmV0Y2hlZA==",
    /* 42 (no role) */
    "",
    /* 43 (no role) */
    "",
    /* 44 (no role) */
    "",
    /* 45 (no role) */
    "",
    /* 46 (no role) */
    "",
    /* 47 (no role) */
    "",
    /* 48 (no role) */
    "",
    /* 49 (no role) */
    "",
    /* 50 (no role) */
    "",
    /* 51 (no role) */
    "",
    /* 52 (no role) */
    "",
    /* 53 (no role) */
    "",
    /* 54 (no role) */
    "",
    /* 55 (no role) */
    "",
    /* 56 (no role) */
    "",
    /* 57 (no role) */
    "",
    /* 58 (no role) */
    "",
    /* 59 (no role) */
    "",
    /* 60 (no role) */
    "",
    /* 61 (no role) */
    "",
    /* 62 (no role) */
    "",
    /* 63 (no role) */
    "",
    /* 64 (no role) */
    "",
    /* 65 (no role) */
    "",
    /* 66 (no role) */
    "",
    /* 67 (no role) */
    "",
    /* 68 (no role) */
    "",
    /* 69 (no role) */
    "",
    /* 70 (no role) */
    "",
    /* 71 (no role) */
    "",
    /* 72 (no role) */
    "",
    /* 73 (no role) */
    "",
    /* 74 "colour order" */
    "Y29sb3VyIG9yZGVy",
    /* 75 "not usable with this interleave" */
    "bm90IHVzYWJsZSB3aXRoIHRoaXMgaW50ZXJsZWF2ZQ==",
    /* 76 "output colour transform failed" */
    "b3V0cHV0IGNvbG91ciB0cmFuc2Zvcm0gZmFpbGVk",
    /* 77 (no role) */
    "",
    /* 78 (no role) */
    "",
    /* 79 (no role) */
    "",
    /* 80 (no role) */
    "",
    /* 81 (no role) */
    "",
    /* 82 (no role) */
    "",
};

}  // namespace

std::string Base64Decode(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    int group[4];
    int count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const int v = Base64Value(*p);
        if (v < 0) break;  // '=' and every other outside character end the text
        group[count++] = v;
        if (count == 4) {
            out.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
            out.push_back(static_cast<char>(((group[1] & 15) << 4) | (group[2] >> 2)));
            out.push_back(static_cast<char>(((group[2] & 3) << 6) | group[3]));
            count = 0;
        }
    }
    if (count >= 2) {
        for (int i = count; i < 4; ++i) group[i] = 0;
        out.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
        if (count == 3) out.push_back(static_cast<char>(((group[1] & 15) << 4) | (group[2] >> 2)));
    }
    return out;
}

std::string Base64Encode(const void* bytes, std::size_t length) {
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (rest == 2) v |= uint32_t(in[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string StoredMsgText(int32_t id) {
    // The callers pass constants; an id outside the store still must not
    // read outside it.
    if (id < 0 || id >= kMsgTextCount) return std::string();
    return Base64Decode(kStoredTexts[id]);
}

void GetMsgText(std::string& out, int32_t idA, int32_t idB) {
    out = StoredMsgText(idA);
    if (idB >= 0) out += StoredMsgText(idB);
}

void SetErrorText(std::string& work, char* dest, int32_t idA, int32_t idB) {
    if (dest == nullptr) return;
    GetMsgText(work, idA, idB);
    std::snprintf(dest, kErrorTextSize, "%s", work.c_str());
}

void PrintErrorText(char* dest, const char* format, ...) {
    if (dest == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(dest, kErrorTextSize, format, args);
    va_end(args);
}
