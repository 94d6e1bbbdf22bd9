// ZcomTextWriter: the character level of the container text form. Writes
// to a narrow standard output stream it does not own. Numbers are written
// independently of any locale: integers in plain decimal, floating-point
// values as "%f" writes them in the C locale (six digits after the point,
// never an exponent), so a program on any locale reads the same text.
#pragma once

#include <cstdint>
#include <iosfwd>

class ZcomString;
class ZcomWString;

class ZcomTextWriter {
  public:
    explicit ZcomTextWriter(std::ostream& out) : out_(out) {}
    ZcomTextWriter(const ZcomTextWriter&) = delete;
    ZcomTextWriter& operator=(const ZcomTextWriter&) = delete;

    ZcomTextWriter& operator<<(char c);
    // A null text writes nothing.
    ZcomTextWriter& operator<<(const char* text);
    ZcomTextWriter& operator<<(const ZcomString& text);
    // Narrowed with ZcomWString::ToAnsi: '_' for a character without a
    // narrow form in the current locale.
    ZcomTextWriter& operator<<(const ZcomWString& text);
    ZcomTextWriter& operator<<(int16_t value);
    ZcomTextWriter& operator<<(uint16_t value);
    ZcomTextWriter& operator<<(int32_t value);
    ZcomTextWriter& operator<<(uint32_t value);
    ZcomTextWriter& operator<<(int64_t value);
    ZcomTextWriter& operator<<(uint64_t value);
    ZcomTextWriter& operator<<(float value);
    ZcomTextWriter& operator<<(double value);
    // The line end LF.
    ZcomTextWriter& EndLine();
    // n spaces.
    ZcomTextWriter& Indent(uint16_t n);

  private:
    void Put(const char* text, size_t length);

    std::ostream& out_;
};
