// A fresh copy of the simulated phone as the device root of each test, with
// the log discarded (these suites make too many calls to keep their lines)
// and the state-of-health service removed again afterwards.
#pragma once

#include <android/log.h>
#include <binder/IServiceManager.h>
#include <utils/String16.h>

#include <filesystem>

#include "soh_service.h"
#include "support/device_root_fixture.h"

namespace reliability {

class PhoneRootTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        std::filesystem::copy(SIM_PHONE_ROOT, Root(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        __android_log_set_logger([](const __android_log_message *) {});
    }

    void TearDown() override {
        android::hostRemoveService(android::String16(kv::kSohServiceName));
        DeviceRootTest::TearDown();
    }
};

}  // namespace reliability
