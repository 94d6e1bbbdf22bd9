// One fuzz input through the message reader of a live connection: the bytes
// are sent over loopback to an in-process kernel serving the test echo
// object, our side of the connection is then shut for writing, and every
// answer is read until the kernel closes the connection. Shared by the
// libFuzzer entry point and the corpus replay test.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <memory>

#include "tests/raw_peer.h"
#include "tests/zcom_test_objects.h"
#include "zcom_kernel.h"

class ZcomConnectionFuzzTarget {
  public:
    ZcomConnectionFuzzTarget() : kernel_(1, 1, 1) {
        ok_ = kernel_.Initialize(0, "127.0.0.1");
        server_ = std::make_unique<zcom_test::EchoServer>(&kernel_);
        ok_ = ok_ && server_->Announce();
    }
    bool Ready() const { return ok_; }
    uint16_t Port() const { return kernel_.GetPort(); }

    // True when the kernel closed the connection within the time limit.
    bool Feed(const uint8_t* data, size_t size) {
        zcom_test::RawPeer peer(kernel_.GetPort());
        if (!peer.Connected()) return false;
        size_t done = 0;
        while (done < size) {
            // Interleave sending with draining answers so that neither side
            // waits on a full buffer.
            ssize_t n = ::send(peer.Fd(), data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (peer.ClosedWithin(10)) return true;
        }
        ::shutdown(peer.Fd(), SHUT_WR);
        return peer.ClosedWithin(10000);
    }

  private:
    ZcomKernel kernel_;
    std::unique_ptr<zcom_test::EchoServer> server_;
    bool ok_ = false;
};
