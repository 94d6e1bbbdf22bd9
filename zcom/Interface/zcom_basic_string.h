// Storage and wire form shared by the narrow and the wide Zcom string: a text
// pointer that starts at a 32-character inline buffer and moves to an owned
// heap buffer when more room is needed (never back), the capacity and the
// length. The text is always NUL-terminated. On the wire a string is an
// int32 count (length + 1) followed by that many characters, the last one
// the terminating NUL; wide characters travel as UTF-16 units.
#pragma once

#include <cstdarg>
#include <cstdint>

class ZcomStream;

template <typename Char>
class ZcomBasicString {
  public:
    static constexpr int32_t kInlineCapacity = 32;

    ZcomBasicString();
    // A null text gives the empty string.
    ZcomBasicString(const Char* text);
    ZcomBasicString(const ZcomBasicString& other);
    ~ZcomBasicString();

    // Assigning the string's own text does nothing; null empties it.
    ZcomBasicString& operator=(const Char* text);
    ZcomBasicString& operator=(const ZcomBasicString& other) { return *this = other.text_; }

    operator const Char*() const { return text_; }
    const Char* GetText() const { return text_; }
    int32_t GetLength() const { return length_; }
    int32_t GetCapacity() const { return capacity_; }
    bool IsInline() const { return text_ == inline_; }

    ZcomBasicString& operator+=(Char c);
    ZcomBasicString& operator+=(const Char* text);

    // Removes count characters at index; reaching or passing the end cuts
    // the text at index. An index past the length changes nothing.
    void Delete(uint32_t index, uint32_t count);
    void Empty();

    // Writable text with room for at least n + 1 characters; ReleaseBuffer
    // then sets the length from the text's terminating NUL.
    Char* GetBuffer(int32_t n);
    void ReleaseBuffer();
    // Makes room for n more characters after the present length.
    void GrowBy(int32_t n);

    // Byte-for-byte (unit-for-unit) equality with a NUL-terminated text.
    bool operator==(const Char* text) const;
    bool operator!=(const Char* text) const { return !(*this == text); }
    // Characters compared as unsigned values; a proper prefix is smaller.
    bool operator<(const ZcomBasicString& other) const;

    bool Write(ZcomStream& stream) const;
    // Empties the string, then reads a count and that many characters. A
    // stream error or a count of 0 leaves it empty; a count that is
    // negative, above the per-item cap or above the bytes left fails the
    // read with error 1 before anything is allocated.
    bool Read(ZcomStream& stream);

    // printf-style formatter of the library (see zcom_format.cpp); returns
    // the new length.
    int32_t FormatV(const Char* format, va_list args);

  protected:
    void Reallocate(int32_t capacity, bool keep);
    void Append(const Char* text, int32_t n);

    Char* text_;
    Char inline_[kInlineCapacity];
    int32_t capacity_;
    int32_t length_;
};

extern template class ZcomBasicString<char>;
extern template class ZcomBasicString<char16_t>;
