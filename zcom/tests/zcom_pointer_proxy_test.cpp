// Handle tables: registered handles are counted, transient handles live
// until read back, and handle 0 is never issued.
#include <gtest/gtest.h>

#include "tests/zcom_test_objects.h"
#include "zcom_kernel.h"
#include "zcom_memory_stream.h"
#include "zcom_pointer_proxy.h"

namespace {

using zcom_test::EchoProxy;

// A kernel built with zeros serves only to construct the proxies. Registering the same object
// twice gives the same handle and counts two references. Each Unregister drops one, and a third
// Unregister fails.
TEST(ZcomPointerProxy, RegisteredHandlesAreCountedAndStable) {
    ZcomKernel kernel(0, 0, 0);
    EchoProxy a(&kernel), b(&kernel);
    ZcomPointerProxy proxy;
    uint32_t ha = proxy.RegisterPointer(&a);
    EXPECT_NE(ha, 0u);
    EXPECT_EQ(proxy.RegisterPointer(&a), ha);
    EXPECT_NE(proxy.RegisterPointer(&b), ha);
    EXPECT_EQ(proxy.RegisteredObject(ha), &a);
    EXPECT_TRUE(proxy.UnregisterPointer(&a));
    EXPECT_EQ(proxy.HandleOf(&a), ha);  // one reference left
    EXPECT_TRUE(proxy.UnregisterPointer(&a));
    EXPECT_EQ(proxy.HandleOf(&a), 0u);
    EXPECT_FALSE(proxy.UnregisterPointer(&a));
}

// An object that is not registered gets a non-zero transient handle from WriteHandle. The first
// ReadHandle returns the object and uses up the handle, so the second read gives null.
TEST(ZcomPointerProxy, TransientHandleReadTwiceGivesNullTheSecondTime) {
    ZcomKernel kernel(0, 0, 0);
    EchoProxy a(&kernel);
    ZcomPointerProxy proxy;
    ZcomMemoryStream s(64);
    ASSERT_TRUE(proxy.WriteHandle(s, &a));
    int32_t handle = 0;
    ASSERT_TRUE(s.ReadInt32(handle));
    EXPECT_NE(handle, 0);
    ZcomMemoryStream twice(64);
    twice.WriteInt32(handle);
    twice.WriteInt32(handle);
    EXPECT_EQ(proxy.ReadHandle(twice), &a);
    EXPECT_EQ(proxy.ReadHandle(twice), nullptr);
}

// For a registered object, WriteHandle writes its registered handle, and null is written as 0.
TEST(ZcomPointerProxy, RegisteredObjectWritesItsRegisteredHandle) {
    ZcomKernel kernel(0, 0, 0);
    EchoProxy a(&kernel);
    ZcomPointerProxy proxy;
    uint32_t registered = proxy.RegisterPointer(&a);
    ZcomMemoryStream s(64);
    proxy.WriteHandle(s, &a);
    proxy.WriteHandle(s, nullptr);
    int32_t first = 0, second = -1;
    s.ReadInt32(first);
    s.ReadInt32(second);
    EXPECT_EQ(uint32_t(first), registered);
    EXPECT_EQ(second, 0);
    // A registered handle may be read any number of times.
    ZcomMemoryStream in(64);
    in.WriteInt32(first);
    in.WriteInt32(first);
    EXPECT_EQ(proxy.ReadHandle(in), &a);
    EXPECT_EQ(proxy.ReadHandle(in), &a);
}

}  // namespace
