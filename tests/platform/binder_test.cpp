// The libutils/libbinder stand-ins: parcel encoding, local transactions and
// the in-process service registry.
#include <binder/Binder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <cstring>
#include <vector>

#include "sim/world/soh_service.h"

namespace {

using namespace android;
using sim_world::ParcelBytes;
using sim_world::SohService;

// Each string takes a four-byte little-endian length that excludes the terminator, then its bytes,
// a NUL and zeros up to a multiple of four. "abc" fills 4 + 3 + 1 = 8 bytes with no padding;
// "wxyz" needs 4 + 4 + 1 = 9 and is padded to 12, so 20 bytes are expected.
TEST(ParcelStandIn, String8EncodingIsLengthBytesTerminatorPadding) {
    Parcel p;
    ASSERT_EQ(p.writeString8(String8("abc")), OK);
    ASSERT_EQ(p.writeString8(String8("wxyz")), OK);
    const std::vector<uint8_t> expected = {3, 0, 0,   0,   'a', 'b', 'c', 0, 4, 0,
                                           0, 0, 'w', 'x', 'y', 'z', 0,   0, 0, 0};
    EXPECT_EQ(ParcelBytes(p), expected);
    // Reads continue from the same position the writes advanced, so without this rewind the first
    // read would start at the end.
    p.setDataPosition(0);
    EXPECT_EQ(p.readString8(), String8("abc"));
    String8 second;
    EXPECT_EQ(p.readString8(&second), OK);
    EXPECT_EQ(second, String8("wxyz"));
    String8 none("keep");
    EXPECT_NE(p.readString8(&none), OK);  // nothing left
}

// The first input claims 8 bytes but only 2 follow; the second claims 2, yet the byte after "ab"
// is 'c' instead of NUL. A refused read must leave the position at 0, not past the length.
TEST(ParcelStandIn, TruncatedOrUnterminatedStringsAreRefused) {
    const uint8_t truncated[] = {8, 0, 0, 0, 'a', 'b'};
    const uint8_t unterminated[] = {2, 0, 0, 0, 'a', 'b', 'c', 'd'};
    for (auto [data, size] :
         {std::pair{truncated, sizeof(truncated)}, std::pair{unterminated, sizeof(unterminated)}}) {
        Parcel p;
        ASSERT_EQ(p.setData(data, size), OK);
        String8 s;
        EXPECT_NE(p.readString8(&s), OK);
        EXPECT_EQ(p.dataPosition(), 0u);
    }
}

TEST(StringStandIn, Utf8AndUtf16RoundTrip) {
    // After twelve ASCII characters come a two-byte, a three-byte and a four-byte UTF-8 sequence,
    // which covers each encoded length.
    const char *text = "soh.service \xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x8b";
    String16 wide(text);
    EXPECT_EQ(wide.size(), 12u + 1 + 1 + 2);  // the last one needs a surrogate pair
    EXPECT_STREQ(String8(wide).c_str(), text);
    EXPECT_EQ(String8(String16("\xff")), String8("\xef\xbf\xbd"));  // invalid byte -> U+FFFD
}

TEST(ServiceManagerStandIn, RegisteredServiceReceivesTransactions) {
    // Declared outside the block so that it can still be checked after the strong pointers inside
    // have gone.
    int destroyed = 0;
    {
        sp<SohService> service = SohService::Scripted(&destroyed);
        service->reply = "reply";
        sp<IServiceManager> sm = defaultServiceManager();
        ASSERT_EQ(sm->addService(String16("soh.service"), service), OK);

        sp<IBinder> binder = defaultServiceManager()->getService(String16("soh.service"));
        ASSERT_NE(binder, nullptr);
        Parcel data, reply;
        data.writeString8(String8("smart_charging"));
        data.writeString8(String8("1"));
        EXPECT_EQ(binder->transact(2, data, &reply, 0), OK);
        EXPECT_EQ(reply.readString8(), String8("reply"));
        service->status = UNKNOWN_TRANSACTION;
        // The scripted status comes back to the caller even for a one-way call, and the failed
        // call is still recorded, hence two entries below.
        EXPECT_EQ(binder->transact(99, data, &reply, IBinder::FLAG_ONEWAY), UNKNOWN_TRANSACTION);

        ASSERT_EQ(service->calls.size(), 2u);
        EXPECT_EQ(service->calls[0].code, 2u);
        EXPECT_EQ(service->calls[0].flags, 0u);
        EXPECT_EQ(service->calls[0].strings,
                  (std::vector<String8>{String8("smart_charging"), String8("1")}));
        EXPECT_EQ(service->calls[1].flags, static_cast<uint32_t>(IBinder::FLAG_ONEWAY));
        // The registry holds a reference of its own; left registered, the service would outlive
        // the block and the final count would stay 0.
        EXPECT_EQ(hostRemoveService(String16("soh.service")), OK);
        EXPECT_EQ(destroyed, 0);  // still held here
    }
    EXPECT_EQ(destroyed, 1);  // every reference was released
}

TEST(ServiceManagerStandIn, UnknownNamesAnswerAtOnceWithNoService) {
    sp<IServiceManager> sm = defaultServiceManager();
    EXPECT_EQ(sm->getService(String16("nothing.here")), nullptr);
    EXPECT_EQ(sm->checkService(String16("nothing.here")), nullptr);
    EXPECT_EQ(hostRemoveService(String16("nothing.here")), NAME_NOT_FOUND);
    EXPECT_EQ(sm->addService(String16("x"), nullptr), BAD_VALUE);
}

}  // namespace
