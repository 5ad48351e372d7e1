// A fresh copy of the simulated phone as the device root of each test, with
// the log discarded (these suites make too many calls to keep their lines)
// and the state-of-health service removed again afterwards.
#pragma once

#include <android/log.h>
#include <binder/IServiceManager.h>
#include <utils/String16.h>

#include "catalog/sources.h"
#include "support/device_root_fixture.h"

namespace reliability {

class PhoneRootTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        CopyPhone();
        __android_log_set_logger([](const __android_log_message *) {});
    }

    void TearDown() override {
        android::hostRemoveService(android::String16(kv::kSohServiceName));
        DeviceRootTest::TearDown();
    }
};

}  // namespace reliability
