// ZcomTextReader: the character level of the container text form. Reads one
// character at a time from a narrow standard input stream it does not own
// and puts characters back by stepping the stream back, so the stream must
// be seekable (a file or string stream).
//
// The error state is first-error-wins: once it is not kNone no read sets
// another. In that state a put-back is not done, so the skipping routines
// consume the first character they look at and every enclosing container
// reader stops at the next (now cut) type name. The state is never reported
// to the caller of the container reader; entry readers test it to stop.
#pragma once

#include <cstdint>
#include <iosfwd>

class ZcomString;
class ZcomWString;

class ZcomTextReader {
  public:
    enum State : int {
        kNone = 0,
        kSyntax = 3,   // an expected '[', ']' or '=' is missing, or a malformed number
        kNameEnd = 5,  // an entry's name ended at a line end
        kEnd = 6,      // end of input
    };
    // Deepest container nesting a text may hold below the container read.
    static constexpr int kMaxDepth = 256;
    // The binary reader's entry limit (ZcomContainer::kMaxReadEntries).
    static constexpr uint32_t kMaxEntries = 262144;
    // Longest number, sign and point included, the number readers accept
    // (a double written with "%f" takes at most 317 characters).
    static constexpr int kMaxNumberLength = 400;

    // A stream that is not good reads as the end of input.
    explicit ZcomTextReader(std::istream& in);
    ZcomTextReader(const ZcomTextReader&) = delete;
    ZcomTextReader& operator=(const ZcomTextReader&) = delete;

    int GetState() const { return state_; }
    // Sets the state unless one is set already.
    void SetState(int state) {
        if (state_ == kNone) state_ = state;
    }

    // One character; false (state 6) at the end of input.
    bool ReadChar(char& c);
    // Steps back over the last character read; nothing once the state is set.
    void PutBack();
    // Skips space, TAB, LF, VT, FF and CR.
    void SkipWhitespace();
    // Skips TAB, LF, CR and space, and lines from a '#' up to LF or CR.
    void SkipWhitespaceAndComments();
    // Up to TAB, LF, CR, space or the end; false when the word is empty.
    bool ReadWord(ZcomString& word);
    // The rest of the line up to CR or LF (put back), or to the end.
    void ReadLine(ZcomString& line);
    void ReadLine(ZcomWString& line);
    // Optional sign, decimal digits or 0x and hexadecimal digits, wrapping in
    // the target width. False and state 3 for no digits or a number that
    // runs on into a character other than white space or punctuation.
    bool ReadNumber(uint16_t& value);
    bool ReadNumber(uint32_t& value);
    bool ReadNumber(int64_t& value);
    // Optional sign, digits, optionally '.' and digits, optionally an
    // exponent; or 0x and hexadecimal digits read as an integer. A malformed
    // number sets state 3 and is put back.
    bool ReadNumber(float& value);
    bool ReadNumber(double& value);

    // Characters left from the present position to the end of input; used
    // to refuse counts the text cannot hold.
    uint64_t CharactersLeft();

    // Nesting guard of the container reader: Enter is false (state 3) when
    // kMaxDepth is passed; each Enter that succeeded is paired with Leave.
    bool Enter();
    void Leave() { --depth_; }
    // Entry guard of the container reader: false (state 3) once one read
    // has created kMaxEntries entries at every level together.
    bool TakeEntry();

  private:
    template <typename T>
    bool ReadInteger(T& value);
    bool ReadFloating(double& value, float* narrow);
    bool EndsNumber();

    std::streambuf* buffer_;
    int state_ = kNone;
    bool have_last_ = false;
    int depth_ = 0;
    uint32_t entries_ = 0;
};
