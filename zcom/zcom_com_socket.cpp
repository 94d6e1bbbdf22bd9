// Building, framing and sending messages, and reading them back.
#include "zcom_com_socket.h"

#include <algorithm>
#include <cstring>

#include "zcom_connection.h"
#include "zcom_kernel_internal.h"
#include "zcom_log.h"
#include "zcom_object.h"
#include "zcom_wire.h"

namespace {

// Stores v least significant byte first. Example: 0x01020304 becomes the bytes 04 03 02 01.
void PutInt32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

}  // namespace

ZcomComSocket::ZcomComSocket(std::shared_ptr<ZcomConnection> connection)
    : ZcomMemoryStream(2048), connection_(std::move(connection)), peer_level_(connection_->PeerLevel()) {
    // The four bytes are the frame header's place: a framed send overwrites them with the code
    // byte and the start of the length, and a raw send starts at offset 4 and skips them.
    const uint8_t reserved[4] = {0, 0, 0, 0};
    ZcomMemoryStream::Write(reserved, 4);
}

// A stream dropped while it still holds the receive lock gives it back here, so the connection's
// reader can take the next message.
ZcomComSocket::~ZcomComSocket() { ReleaseReceiveLock(); }

bool ZcomComSocket::Read(void* buffer, uint32_t length) {
    if (!IsOk()) return false;
    // Outside socket mode, reads come from the buffer, as they do after ReadMessage or TakeReply
    // have filled it.
    if (!read_from_socket_) return ZcomMemoryStream::Read(buffer, length);
    // Each raw read is counted against the message limits before any byte is taken from the
    // socket.
    if (raw_ && !HoldRawBytes(length)) {
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    ZcomSocket& socket = connection_->Socket();
    if (socket.Read(buffer, length)) return true;
    SetError(socket.GetError() != ZCOM_OK ? socket.GetError() : ZCOM_ERROR_NOT_CONNECTED);
    return false;
}

// -1 tells readers that the remaining size is unknown, so they grow their buffers in steps as the
// bytes arrive.
int64_t ZcomComSocket::BytesLeft() const { return read_from_socket_ ? -1 : ZcomMemoryStream::BytesLeft(); }

bool ZcomComSocket::Write(const void* buffer, uint32_t length) {
    // A secured message always stays whole in the buffer, because Send seals the buffer in one
    // piece.
    if (Secured() || uint64_t(GetLength()) + length < kZcomPieceLimit) {
        return ZcomMemoryStream::Write(buffer, length);
    }
    // A large message travels raw in pieces whatever the peer level; the
    // send lock is held from the first piece to the flush.
    if (pieces_sent_ == 0) {
        connection_->LockSend();
        // The first piece starts at offset 4, skipping the reserved header, and goes out in raw
        // form. Later pieces start at 0 because Clear has emptied the buffer.
        if (!SendFrom(4)) return false;
    } else if (!SendFrom(0)) {
        return false;
    }
    Clear();
    // A small write is buffered for the next piece. A large one goes straight to the connection;
    // the buffer was sent first, so the byte order is kept.
    if (length < kZcomDirectLimit) {
        if (!ZcomMemoryStream::Write(buffer, length)) return false;
    } else if (!connection_->Send(buffer, length)) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    ++pieces_sent_;
    return true;
}

bool ZcomComSocket::SendFrom(uint32_t offset) {
    if (GetLength() <= offset) return true;
    if (connection_->Send(GetData() + offset, GetLength() - offset)) return true;
    ZcomSocket& socket = connection_->Socket();
    SetError(socket.GetError() != ZCOM_OK ? socket.GetError() : ZCOM_ERROR_COMMUNICATION);
    return false;
}

bool ZcomComSocket::FlushPieces() {
    // The send lock is given back even when this send fails, which pairs it with the LockSend
    // taken by the first piece.
    bool ok = IsOk() && SendFrom(0);
    connection_->UnlockSend();
    return ok;
}

bool ZcomComSocket::WritePointer(const void* pointer) {
    ZcomKernelInternal* kernel = connection_->Kernel();
    ZcomObject* object = static_cast<ZcomObject*>(const_cast<void*>(pointer));
    return kernel->Proxy().WriteHandle(*this, object);
}

void* ZcomComSocket::ReadPointer() { return connection_->Kernel()->ReadHandle(*connection_, *this); }

bool ZcomComSocket::ReadMessage() {
    read_from_socket_ = true;
    // A single frame hold serves the stream for its whole life, so the bytes it holds stay counted
    // until the stream goes.
    if (!frame_hold_) frame_hold_ = std::make_unique<ZcomFrameHold>(*connection_);
    // The frame is read through this stream (from the socket) into its own
    // buffer, which replaces the 4 reserved bytes.
    bool ok = IsOk() && connection_->ReadFrame(*this, *this, *frame_hold_, kZcomCallHeadBytes);
    read_from_socket_ = false;
    // The reader's receive lock is given back whether or not the frame was read.
    ReleaseReceiveLock();
    if (!ok) {
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    return true;
}

void ZcomComSocket::ReadFromSocket(bool holds_lock) {
    read_from_socket_ = true;
    // raw_ makes Read count socket bytes through HoldRawBytes.
    raw_ = true;
    holds_receive_lock_ = holds_lock;
}

bool ZcomComSocket::HoldRawBytes(uint32_t length) {
    raw_bytes_ += length;
    if (raw_bytes_ > kZcomMaxFrameBytes) {
        ZcomLog::Write("Raw message over %u bytes refused on %s", unsigned(kZcomMaxFrameBytes),
                       static_cast<const char*>(connection_->Name()));
        return false;
    }
    // Held in steps, so that small fields do not each touch the counts.
    if (!frame_hold_) frame_hold_ = std::make_unique<ZcomFrameHold>(*connection_);
    const uint64_t step = 4096;
    // The hold grows in 4096-byte steps, capped at kZcomMaxFrameBytes. Example: 5000 raw bytes ask
    // for a total of 8192, and exactly 4096 asks for 4096.
    const uint64_t target = std::min<uint64_t>((raw_bytes_ + step - 1) / step * step, kZcomMaxFrameBytes);
    if (frame_hold_->HoldTotal(target)) return true;
    ZcomLog::Write("Frame budget spent; closing %s", static_cast<const char*>(connection_->Name()));
    return false;
}

bool ZcomComSocket::HeldBudget() const { return frame_hold_ && frame_hold_->OnBudget(); }

std::unique_ptr<ZcomFrameHold> ZcomComSocket::TakeFrameHold() { return std::move(frame_hold_); }

void ZcomComSocket::ReleaseReceiveLock() {
    if (!holds_receive_lock_) return;
    holds_receive_lock_ = false;
    connection_->UnlockReceive();
}

ZcomComSend::ZcomComSend(std::shared_ptr<ZcomConnection> connection, bool expects_reply,
                         const char* pass_phrase)
    : ZcomComSocket(std::move(connection)), expects_reply_(expects_reply) {
    pass_phrase_ = pass_phrase;
}

bool ZcomComSend::Flush() {
    bool ok = Send();
    // The call is marked sent even when the send fails; a reply already stashed for this cookie is
    // then completed by MarkSent.
    if (expects_reply_) connection_->MarkSent(cookie_);
    return ok;
}

bool ZcomComSend::Send() {
    if (pieces_sent_ != 0) return FlushPieces();
    if (!IsOk()) return false;
    uint8_t* data = GetData();
    uint32_t offset = 4;
    if (Secured()) {
        // Sealing can change the buffer, so data is fetched again after it.
        Seal(pass_phrase_, kZcomRequestArguments);
        data = GetData();
        data[0] = ZCOM_MSG_INVOKE_FRAMED;
        // The framed length leaves out the 5 header bytes (code and length). Example: a 25-byte
        // buffer gets a length of 20.
        PutInt32(data + 1, GetLength() - 5);
        offset = 0;
    } else if (peer_level_ >= kZcomProtocolLevel && GetLength() > 4 && data[4] == ZCOM_MSG_INVOKE) {
        data[0] = ZCOM_MSG_INVOKE_FRAMED;
        PutInt32(data + 1, GetLength() - 5);
        offset = 0;
    }
    connection_->LockSend();
    bool ok = SendFrom(offset);
    connection_->UnlockSend();
    return ok;
}

bool ZcomComSend::TakeReply(ZcomMemoryStream& payload) {
    // Swap makes the received payload this stream's buffer, and the next line switches reads to
    // that buffer.
    Swap(payload);
    read_from_socket_ = false;
    // A secured reply that does not open with this stream's pass phrase is refused.
    if (Secured() && !Open(pass_phrase_, 0)) return false;
    return true;
}

ZcomComRecv::ZcomComRecv(std::shared_ptr<ZcomConnection> connection, bool framed, const char* pass_phrase)
    : ZcomComSocket(std::move(connection)), framed_(framed) {
    pass_phrase_ = pass_phrase;
}

bool ZcomComRecv::HoldBuilt(uint64_t bytes) {
    if (!IsOk()) return false;
    // The built bytes count on the same frame hold as the message's own bytes.
    if (!frame_hold_) frame_hold_ = std::make_unique<ZcomFrameHold>(*connection_);
    if (frame_hold_->HoldBuilt(bytes)) return true;
    ZcomLog::Write("Frame budget spent by what a call builds; closing %s",
                   static_cast<const char*>(connection_->Name()));
    SetError(ZCOM_ERROR_NOT_CONNECTED);
    return false;
}

void ZcomComRecv::RestartForReply() {
    read_from_socket_ = false;
    // Length 4 keeps the reserved header bytes and drops the arguments, so the reply is written
    // after them.
    SetLength(4);
}

bool ZcomComRecv::Flush() {
    // The call is done with its message: its caller may send the next one
    // as soon as the reply is in, before what this one holds is back.
    if (frame_hold_) frame_hold_->Finish();
    if (pieces_sent_ != 0) return FlushPieces();
    // A buffer shorter than kZcomReplyResults has no complete reply header, so nothing is sent.
    if (!IsOk() || GetLength() < kZcomReplyResults) return false;
    uint8_t* data = GetData();
    uint32_t offset = 4;
    // A secured reply is always framed; otherwise only a framed call from a peer at
    // kZcomProtocolLevel or above gets a framed reply.
    bool framed = Secured() || (framed_ && peer_level_ >= kZcomProtocolLevel);
    if (framed) {
        if (Secured()) Seal(pass_phrase_, kZcomReplyResults);
        data = GetData();
        // The header becomes the code byte, the cookie in bytes 1 to 4 and, in bytes 5 to 8, the
        // length of what follows kZcomReplyResults.
        std::memmove(data + 1, data + 5, 4);  // the cookie
        data[0] = ZCOM_MSG_REPLY_FRAMED;
        PutInt32(data + 5, GetLength() - kZcomReplyResults);
        offset = 0;
    }
    connection_->LockSend();
    bool ok = SendFrom(offset);
    connection_->UnlockSend();
    return ok;
}
