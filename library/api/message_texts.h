// Message texts of the library: the stored texts addressed by AV_MsgId, the
// composition of an error text from a function text and an error text, and
// the Base64 coding in which the texts are stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Ids of the stored texts. Function texts name the operation in which a
// failure arose and are worded so that an error text can follow directly.
enum AV_MsgId : int32_t {
    AV_MsgFuncAnalyze = 0,
    AV_MsgFuncCorrect = 1,
    AV_MsgFuncSetPars = 2,
    AV_MsgFuncGetPars = 3,
    AV_MsgFuncLoadParFile = 4,
    AV_MsgFuncSaveParFile = 5,
    AV_MsgFuncRedEyeRegion = 6,
    AV_MsgFuncRedEyeFinish = 7,

    AV_MsgImageMissing = 10,
    AV_MsgDataMissing = 11,
    AV_MsgDestImageMissing = 12,
    AV_MsgDestDataMissing = 13,
    AV_MsgAlreadyProcessed = 14,
    AV_MsgGeometrySetup = 15,
    AV_MsgCropRectangle = 16,
    AV_MsgMonochrome = 17,
    AV_MsgFaceDetection = 18,
    AV_MsgInterleave = 19,
    AV_MsgColorOrder = 20,
    AV_MsgCmsSetup = 21,
    AV_MsgInternalFailure = 22,
    AV_MsgNoRedEyeAnalysis = 24,
    AV_MsgNoRedEyeNoFlash = 25,
    AV_MsgRegionMissing = 26,
    AV_MsgRedEyeCorrection = 27,
    AV_MsgRedEyeDetection = 28,
    AV_MsgColorLut = 29,
    AV_MsgError = 30,
    AV_MsgEnhanceAnalysis = 31,
    AV_MsgNoiseReduction = 32,
    AV_MsgLocalSharpening = 33,
    AV_MsgStepFailed = 34,
    AV_MsgResize = 35,
    AV_MsgParsMissing = 37,
    AV_MsgFileNameMissing = 38,
    AV_MsgParFileRead = 39,
    AV_MsgParFileWrite = 40,
    AV_MsgParsNotFetched = 41,
    AV_MsgOrderFirstHalf = 74,
    AV_MsgOrderSecondHalf = 75,
    AV_MsgCmsOutput = 76,
};

// Number of entries of the text store (ids 0 to 82).
constexpr int32_t kMsgTextCount = 83;

// Size of an error text buffer, NUL included; a text keeps at most
// kErrorTextSize - 1 characters.
constexpr std::size_t kErrorTextSize = 1024;

// Standard Base64 (RFC 4648 alphabet). Decoding takes complete groups of four
// characters, stops at the first '=' or at the first character outside the
// alphabet, and turns a final group of two or three characters into one or
// two bytes (a lone final character yields nothing).
std::string Base64Decode(const char* text);
std::string Base64Encode(const void* bytes, std::size_t length);

// The decoded stored text of one id; an id outside 0..82 gives "".
std::string StoredMsgText(int32_t id);

// out = text of a followed directly by the text of b (b < 0: a alone).
void GetMsgText(std::string& out, int32_t idA, int32_t idB);

// Composes GetMsgText(a, b) in work and copies it into the 1024-byte error
// buffer dest (at most 1023 characters, always NUL-terminated). Nothing
// happens when dest is null.
void SetErrorText(std::string& work, char* dest, int32_t idA, int32_t idB);

// printf-style composition into a 1024-byte error buffer under the same
// 1023-character limit. Nothing happens when dest is null.
void PrintErrorText(char* dest, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
