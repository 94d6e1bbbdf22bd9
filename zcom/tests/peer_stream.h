// Reading a raw peer's replies with the library's own container reader.
#pragma once

#include <algorithm>
#include <memory>

#include "raw_peer.h"
#include "zcom_container.h"
#include "zcom_stream.h"

namespace zcom_test {

// Reads straight from the raw peer, each read waiting a bounded time.
class PeerStream : public ZcomStream {
  public:
    explicit PeerStream(RawPeer& peer) : peer_(peer) {}
    bool Read(void* buffer, uint32_t length) override {
        Bytes got = peer_.Receive(length);
        if (got.size() != length) {
            SetError(ZCOM_ERROR_NOT_CONNECTED);
            return false;
        }
        std::copy(got.begin(), got.end(), static_cast<uint8_t*>(buffer));
        return true;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Flush() override { return true; }

  private:
    RawPeer& peer_;
};

// A raw call of a method without arguments whose raw reply holds one
// container: the container, or null when the reply did not come whole.
inline std::unique_ptr<ZcomContainer> RawCallForContainer(RawPeer& peer, uint32_t handle, uint16_t method,
                                                          uint32_t cookie) {
    Bytes call{3};
    Put32(call, handle);
    Put16(call, method);
    Put32(call, cookie);
    if (!peer.Send(call)) return nullptr;
    Bytes head = peer.Receive(5);
    if (head.size() != 5 || head[0] != 4 || Get32(head, 1) != cookie) return nullptr;
    auto out = std::make_unique<ZcomContainer>();
    PeerStream stream(peer);
    if (!out->Read(stream)) return nullptr;
    return out;
}

}  // namespace zcom_test
