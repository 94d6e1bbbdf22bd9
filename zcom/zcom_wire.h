// The Zcom wire: message codes, protocol level, banner and the limits on
// lengths that come from a peer. All integers are little-endian.
#pragma once

#include <cstdint>

#include "zcom_stream.h"

enum ZcomMessageCode : uint8_t {
    ZCOM_MSG_CONNECT = 1,        // int32 interface, int32 class, int32 cookie
    ZCOM_MSG_CONNECT_REPLY = 2,  // int32 cookie, int32 handle, int32 class
    ZCOM_MSG_INVOKE = 3,         // int32 handle, int16 method, int32 cookie, arguments
    ZCOM_MSG_REPLY = 4,          // int32 cookie, results
    ZCOM_MSG_CLOSE = 5,          // none
    ZCOM_MSG_HELLO = 6,          // int32 hello id, int32 level, string banner
    ZCOM_MSG_HELLO_REPLY = 7,    // int32 hello id, int32 level
    ZCOM_MSG_INVOKE_FRAMED = 8,  // int32 L, L bytes: handle, method, cookie, arguments
    ZCOM_MSG_REPLY_FRAMED = 9,   // int32 cookie, int32 L, L bytes of results
    ZCOM_MSG_ASK_HELLO = 10,     // none
    ZCOM_MSG_RELEASE = 11,       // int32 handle
    ZCOM_MSG_NOP = 12,           // none
    ZCOM_MSG_PUBLISH = 13,       // int32 L, L bytes
};

// The level this library announces; framed messages go only to peers of
// this level or more.
constexpr int32_t kZcomProtocolLevel = 30;
constexpr const char* kZcomBanner = "Tarvik Component Object Model";

// Longest framed message (invoke, reply or publication) read from a peer.
// The messages of this system stay far below it (a trace poll answers with
// at most about a megabyte); a longer announced length closes the
// connection before anything is allocated.
constexpr uint32_t kZcomMaxFrameBytes = 16u * 1024u * 1024u;

// Messages from a peer of at most this many bytes (with what a served call
// builds from them) are held on their connection's own reserve, not on the
// shared frame budget: every call of this system's programs fits, so a
// normal caller is served however much of the budget others hold.
constexpr uint32_t kZcomSmallMessageBytes = 64u * 1024u;

// Least lengths of frames from a peer: a framed invoke carries at least its
// target handle, method and cookie; a publication at least its sub-code. A
// shorter one is malformed. A framed reply may be empty.
constexpr uint32_t kZcomCallHeadBytes = 10;
constexpr uint32_t kZcomPublicationHeadBytes = 4;

// A buffer (the 4 reserved bytes included) that would reach this size goes
// out raw in pieces.
constexpr uint32_t kZcomPieceLimit = 0x8000005u;
constexpr uint32_t kZcomDirectLimit = 0x8000001u;

// Offsets in a message buffer: 4 reserved frame bytes, then the message.
constexpr uint32_t kZcomRequestArguments = 15;  // 4 + code + handle + method + cookie
constexpr uint32_t kZcomReplyResults = 9;       // 4 + code + cookie

// Bytes added by securing a region (random prefix and digest).
constexpr uint32_t kZcomSealOverhead = 28;
