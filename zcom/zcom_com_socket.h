// Message streams of a connection. Every message is built in a memory
// stream whose first 4 bytes are reserved for the frame header; a received
// message is read either straight from the connection's socket (raw forms,
// while the connection's receive lock is held for it) or from the buffer
// after ReadMessage (framed forms). Object pointers travel as handles.
#pragma once

#include <cstdint>
#include <memory>

#include "zcom_memory_stream.h"
#include "zcom_string.h"

class ZcomConnection;
class ZcomFrameHold;
class ZcomObject;

class ZcomComSocket : public ZcomMemoryStream {
  public:
    explicit ZcomComSocket(std::shared_ptr<ZcomConnection> connection);
    ~ZcomComSocket() override;

    bool Read(void* buffer, uint32_t length) override;
    // Appends; an unsecured message that would reach kZcomPieceLimit goes
    // out raw in pieces under the send lock.
    bool Write(const void* buffer, uint32_t length) override;
    bool WritePointer(const void* pointer) override;
    // Only handles given to this connection or transient ones resolve.
    void* ReadPointer() override;
    int64_t BytesLeft() const override;

    // Reads a framed call, int32 L and L bytes, from the socket into the
    // buffer, which becomes the read source. L above kZcomMaxFrameBytes or
    // below kZcomCallHeadBytes fails; the bytes
    // are held (see ZcomFrameHold) until the stream goes.
    bool ReadMessage();
    // The rest of the message (a raw call's arguments or a raw reply's
    // results) is read straight from the socket; with holds_lock the stream
    // holds the connection's receive lock until ReleaseReceiveLock. Like a
    // frame, such a message may bring at most kZcomMaxFrameBytes, held (see
    // ZcomFrameHold) until the stream goes; a read past either
    // fails with error 1.
    void ReadFromSocket(bool holds_lock);
    bool HoldsReceiveLock() const { return holds_receive_lock_; }
    bool ReadsFromSocket() const { return read_from_socket_; }
    void ReleaseReceiveLock();

    // True when the message is held on the kernel's frame budget (it was
    // too large for its connection's reserve).
    bool HeldBudget() const;
    // What the message holds, kept by the caller past the stream.
    std::unique_ptr<ZcomFrameHold> TakeFrameHold();

    ZcomConnection& Connection() const { return *connection_; }
    const std::shared_ptr<ZcomConnection>& SharedConnection() const { return connection_; }

  protected:
    // Sends bytes [offset, length) while the caller holds the send lock; a
    // failure copies the socket's error into this stream and ends the
    // connection.
    bool SendFrom(uint32_t offset);
    // Flush after pieces: the rest from offset 0, then the send lock goes.
    bool FlushPieces();
    bool Secured() const { return pass_phrase_.GetLength() != 0; }
    // Counts `length` more bytes of a raw message; false past its limits.
    bool HoldRawBytes(uint32_t length);

    std::shared_ptr<ZcomConnection> connection_;
    bool read_from_socket_ = false;
    bool raw_ = false;
    uint64_t raw_bytes_ = 0;
    bool holds_receive_lock_ = false;
    int32_t pieces_sent_ = 0;
    int32_t peer_level_;
    ZcomString pass_phrase_;
    std::unique_ptr<ZcomFrameHold> frame_hold_;
};

// A request: code 3 or 1 written by the caller, sent framed (8) to peers of
// level 30 or more, secured when a pass phrase is given.
class ZcomComSend : public ZcomComSocket {
  public:
    ZcomComSend(std::shared_ptr<ZcomConnection> connection, bool expects_reply, const char* pass_phrase);
    bool Flush() override;
    // Takes a received framed reply (opening it when secured) as the read
    // source. False when it does not open.
    bool TakeReply(ZcomMemoryStream& payload);
    bool ExpectsReply() const { return expects_reply_; }
    uint32_t Cookie() const { return cookie_; }
    void SetCookie(uint32_t cookie) { cookie_ = cookie; }

  private:
    bool Send();

    bool expects_reply_;
    uint32_t cookie_ = 0;
};

// One received call; its reply is written into the same object after the
// arguments have been read. Framed calls get framed replies from peers of
// level 30 or more; raw calls get raw replies.
class ZcomComRecv : public ZcomComSocket {
  public:
    ZcomComRecv(std::shared_ptr<ZcomConnection> connection, bool framed, const char* pass_phrase = nullptr);
    bool Flush() override;
    // What the served call builds from its arguments is held with the
    // message's bytes; past its limits the read fails with error 1.
    bool HoldBuilt(uint64_t bytes) override;
    // After the arguments: the length goes back to 4 for the reply.
    void RestartForReply();

  private:
    bool framed_;
};
