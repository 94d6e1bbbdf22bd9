// Failures of the red-eye stages. Deep region and boundary code throws one of
// these instead of passing codes up its call chains; every red-eye entry
// catches them (RunRedEyeStage), keeps the message as the object's error text
// and returns -1, so none ever reaches the library's C interface.
#pragma once

#include <cstddef>
#include <string>

// The base holds its message and nothing else.
class CAE_RERException {
  public:
    explicit CAE_RERException(std::string message) : message_(std::move(message)) {}
    const char* Message() const { return message_.c_str(); }

  private:
    std::string message_;
};

// Each subclass message is its class name, ": " and the detail.
class CAE_RERMemoryException : public CAE_RERException {
  public:
    explicit CAE_RERMemoryException(const std::string& detail)
        : CAE_RERException("CAE_RERMemoryException: " + detail) {}
};

class CAE_RERStackException : public CAE_RERException {
  public:
    explicit CAE_RERStackException(const std::string& detail)
        : CAE_RERException("CAE_RERStackException: " + detail) {}
};

class CAE_RERProgramLogicException : public CAE_RERException {
  public:
    explicit CAE_RERProgramLogicException(const std::string& detail)
        : CAE_RERException("CAE_RERProgramLogicException: " + detail) {}
};

// printf-style detail text ("out of memory allocating mask of dimension %d x %d").
std::string RedEyeDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Memory text used when an allocation fails outside the red-eye allocators
// (a standard allocation failure, or any exception the stages do not own).
extern const char kRedEyeOutOfMemoryText[];

// Writes `message` into a 1024-byte error text with "%s" (truncated, always
// terminated).
void StoreRedEyeMessage(char* errorText, size_t size, const char* message);

// The final handler of a red-eye entry: runs `body`; a CAE_RERException
// leaves its message in `errorText`, any other exception the memory text;
// the result is then -1, else 0.
template <class Body>
int RunRedEyeStage(char* errorText, size_t size, Body&& body) {
    try {
        body();
        return 0;
    } catch (const CAE_RERException& e) {
        StoreRedEyeMessage(errorText, size, e.Message());
    } catch (...) {
        StoreRedEyeMessage(errorText, size, kRedEyeOutOfMemoryText);
    }
    return -1;
}
