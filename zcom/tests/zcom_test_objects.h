// A small interface served in the kernel tests and by the test server
// program: echo, add, a call that is never answered, a sized result, and a
// call that stays after its reply until the test lets it end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zcom_id.h"
#include "zcom_object.h"

namespace zcom_test {

constexpr uint32_t kEchoInterface = ZcomMakeId(10, 20, 30, 40);
constexpr uint32_t kEchoClass = ZcomMakeId(10, 20, 30, 41);

enum EchoMethod : uint16_t {
    kAdd = 0,     // int32 a, int32 b -> int32 a + b
    kSilent = 1,  // int32 ignored -> no reply ever
    kSized = 2,   // int32 n, 96 filler bytes (100 argument bytes) -> n bytes 0, 1, 2, ...
    kEcho = 3,    // int32 n, n bytes -> int32 n, the same bytes
    // int32 n, n bytes -> int32 n; the call then stays, holding what it
    // read, until Release (as one whose heap takes long to go back).
    kKeep = 4,
};
constexpr uint32_t kSizedFiller = 96;

class EchoServer : public ZcomObject {
  public:
    explicit EchoServer(ZcomKernel* kernel) : ZcomObject(kernel) {
        SetInterfaceId(kEchoInterface);
        Register(kEchoClass);
    }

    // A count and that many bytes; empty when the count is refused.
    static std::vector<uint8_t> ReadCountedBytes(ZcomStream* s) {
        int32_t n = 0;
        std::vector<uint8_t> bytes;
        if (s->ReadInt32(n) && n >= 0 && s->AcceptCount(uint64_t(n))) {
            bytes.resize(size_t(n));
            s->Read(bytes.data(), uint32_t(n));
        }
        return bytes;
    }

    void Invoke(ZcomStream* s, uint16_t method, uint32_t cookie) override {
        switch (method) {
            case kAdd: {
                int32_t a = 0, b = 0;
                s->ReadInt32(a);
                s->ReadInt32(b);
                if (!ArgumentsRead(s) || !s->IsOk()) return;
                BeginReply(s, cookie);
                s->WriteInt32(int32_t(uint32_t(a) + uint32_t(b)));  // wraps, as peers may send anything
                SendMessage(s);
                return;
            }
            case kSilent: {
                int32_t ignored = 0;
                s->ReadInt32(ignored);
                ArgumentsRead(s);
                return;
            }
            case kSized: {
                int32_t n = 0;
                uint8_t filler[kSizedFiller];
                s->ReadInt32(n);
                s->Read(filler, kSizedFiller);
                if (!ArgumentsRead(s) || !s->IsOk() || n < 0 || n > 1 << 20) return;
                BeginReply(s, cookie);
                std::vector<uint8_t> out(static_cast<size_t>(n));
                for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i);
                s->Write(out.data(), uint32_t(out.size()));
                SendMessage(s);
                return;
            }
            case kEcho: {
                const std::vector<uint8_t> bytes = ReadCountedBytes(s);
                if (!ArgumentsRead(s) || !s->IsOk()) return;
                BeginReply(s, cookie);
                s->WriteInt32(int32_t(bytes.size()));
                s->Write(bytes.data(), uint32_t(bytes.size()));
                SendMessage(s);
                return;
            }
            case kKeep: {
                const std::vector<uint8_t> bytes = ReadCountedBytes(s);
                if (!ArgumentsRead(s) || !s->IsOk()) return;
                BeginReply(s, cookie);
                s->WriteInt32(int32_t(bytes.size()));
                SendMessage(s);
                std::unique_lock<std::mutex> hold(keep_mutex_);
                kept_ += 1;
                keep_changed_.notify_all();
                keep_changed_.wait(hold, [this] { return released_; });
                kept_ -= 1;
                keep_changed_.notify_all();
                return;
            }
            default:
                ArgumentsRead(s);
                SetError(ZCOM_ERROR_NO_METHOD);
                return;
        }
    }

    // Lets every kKeep call end, now and from now on, and waits until they
    // have.
    void Release() {
        std::unique_lock<std::mutex> hold(keep_mutex_);
        released_ = true;
        keep_changed_.notify_all();
        keep_changed_.wait(hold, [this] { return kept_ == 0; });
    }
    // kKeep calls that have replied and stay.
    int Kept() {
        std::lock_guard<std::mutex> hold(keep_mutex_);
        return kept_;
    }

  private:
    std::mutex keep_mutex_;
    std::condition_variable keep_changed_;
    int kept_ = 0;
    bool released_ = false;
};

// The client's proxy of the interface.
class EchoProxy : public ZcomObject {
  public:
    explicit EchoProxy(ZcomKernel* kernel) : ZcomObject(kernel) { SetInterfaceId(kEchoInterface); }
    void Invoke(ZcomStream*, uint16_t, uint32_t) override { SetError(ZCOM_ERROR_NO_METHOD); }

    bool Add(int32_t a, int32_t b, int32_t& sum) {
        uint32_t cookie = 0;
        ZcomStream* s = BeginInvoke(kAdd, nullptr, nullptr, &cookie);
        if (s == nullptr) return false;
        s->WriteInt32(a);
        s->WriteInt32(b);
        bool ok = SendAndWait(s, cookie) && s->ReadInt32(sum);
        ArgumentsRead(s);
        return ok;
    }

    bool Silent() {
        uint32_t cookie = 0;
        ZcomStream* s = BeginInvoke(kSilent, nullptr, nullptr, &cookie);
        if (s == nullptr) return false;
        s->WriteInt32(0);
        bool ok = SendAndWait(s, cookie);
        ArgumentsRead(s);
        return ok;
    }

    bool Echo(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
        uint32_t cookie = 0;
        ZcomStream* s = BeginInvoke(kEcho, nullptr, nullptr, &cookie);
        if (s == nullptr) return false;
        s->WriteInt32(int32_t(in.size()));
        s->Write(in.data(), uint32_t(in.size()));
        bool ok = SendAndWait(s, cookie);
        int32_t n = 0;
        if (ok && s->ReadInt32(n) && n >= 0 && n <= 1 << 20) {
            out.resize(size_t(n));
            ok = s->Read(out.data(), uint32_t(n));
        } else {
            ok = false;
        }
        ArgumentsRead(s);
        return ok;
    }
};

}  // namespace zcom_test
