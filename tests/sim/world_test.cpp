// The simulated world: the root builder stages each part of a device root
// byte for byte and removes it whole; the state-of-health service answers
// from its source whether or not it keeps the transactions it receives.
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <utils/String8.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalog/sources.h"
#include "sim/world/device_root.h"
#include "sim/world/soh_service.h"
#include "support/file_text.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using android::Parcel;
using android::String8;
using sim_world::DeviceRoot;
using sim_world::SohService;

// A missing path or a directory gives nullopt, which equals no text, so an absent file can't pass
// for an empty one. The error_code overload reports a failed lookup as false instead of throwing.
std::optional<std::string> Bytes(const std::string &path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return charger_test::FileText(path);
}

// The path is kept outside the inner block so that the last check can look for the folder after
// the DeviceRoot has been destroyed.
TEST(DeviceRoot, StagesEachPartAtItsPlaceAndRemovesTheRootWhole) {
    std::string path;
    {
        DeviceRoot root;
        EXPECT_FALSE(root.CopyPhone());  // nothing to copy into before Create
        ASSERT_TRUE(root.Create("world"));
        path = root.Path();
        ASSERT_TRUE(fs::is_directory(path));
        EXPECT_TRUE(fs::is_empty(path));
        EXPECT_EQ(root.HostPath("/sys/a"), path + "/sys/a");
        EXPECT_EQ(root.HostPath("properties"), path + "/properties");

        // The length is given because the record contains zero bytes; without it the string would
        // end after the first byte.
        const std::string record("\x01\0\0\0\x7f", 5);
        ASSERT_TRUE(root.WriteNode("/sys/class/x/y", "87\n"));
        ASSERT_TRUE(root.WriteOemRecord(164, record));
        ASSERT_TRUE(root.WriteSohValues("smart_charging=1\n"));
        EXPECT_EQ(Bytes(path + "/sys/class/x/y"), "87\n");
        EXPECT_EQ(Bytes(path + "/oeminfo/164"), record);
        EXPECT_EQ(Bytes(path + "/soh/values"), "smart_charging=1\n");

        // A directory in a node's place gives way to the file.
        fs::create_directories(path + "/sys/class/x/z/below");
        // Empty content is the telling case: Bytes gives "" for a file but nullopt if the
        // directory were still there.
        ASSERT_TRUE(root.WriteNode("/sys/class/x/z", ""));
        EXPECT_EQ(Bytes(path + "/sys/class/x/z"), "");

        // A key's line is replaced, the other lines kept in their order.
        const struct {
            const char *key;
            const char *value;
            const char *after;
        } steps[] = {
            {"a", "1", "a=1\n"},
            {"b", "2", "a=1\nb=2\n"},
            {"a", "3", "b=2\na=3\n"},
            {"ab", "", "b=2\na=3\nab=\n"},
        };
        // The steps build on one another, so their order matters. Setting "a" again drops its old
        // line and appends the new one, turning a=1, b=2 into b=2, a=3. The key "ab" then shows
        // that keys are matched whole, since the line of "a" stays.
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(step.key) + "=" + step.value);
            ASSERT_TRUE(root.SetProperty(step.key, step.value));
            EXPECT_EQ(Bytes(path + "/properties"), step.after);
        }
        // Clearing must delete the file itself, not leave an empty one.
        ASSERT_TRUE(root.ClearProperties());
        EXPECT_FALSE(fs::exists(path + "/properties"));

        // A second Create starts afresh in a new folder.
        ASSERT_TRUE(root.Create("world"));
        // Here path still names the first root, so these two checks cover both the new name and
        // the removal of the old folder; only then is it updated for the check after the block.
        EXPECT_NE(root.Path(), path);
        EXPECT_FALSE(fs::exists(path));
        path = root.Path();
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(DeviceRoot, CopiesAStagedRootWholeAndRefusesAFolderThatIsNone) {
    const fs::path phone = sim_world::StagedPhone();
    ASSERT_FALSE(phone.empty());
    DeviceRoot root;
    ASSERT_TRUE(root.Create("world"));
    // Written before the copy, so that a file already in the root has to give way to the phone's
    // own.
    ASSERT_TRUE(root.WriteNode("/sys/class/power_supply/battery/capacity", "stale"));
    ASSERT_TRUE(root.CopyPhone());
    size_t files = 0;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(phone)) {
        if (!e.is_regular_file()) continue;
        ++files;
        const std::string relative = fs::relative(e.path(), phone).string();
        EXPECT_EQ(Bytes(root.HostPath(relative)), charger_test::FileText(e.path())) << relative;
    }
    // Guards the loop above, which would pass without comparing anything if the staged phone were
    // empty.
    EXPECT_GT(files, 100u);

    // Only a staged root (one with its properties) is copied.
    const std::string scratch = charger_test::MakeScratchDir("world-source");
    ASSERT_FALSE(scratch.empty());
    fs::create_directories(scratch + "/sys");
    // Three kinds of refusal: a folder that exists but has no properties file, a path that doesn't
    // exist, and an empty path.
    EXPECT_FALSE(root.CopyPhone(scratch));
    EXPECT_FALSE(root.CopyPhone(scratch + "/missing"));
    EXPECT_FALSE(root.CopyPhone(fs::path()));
    // The refusals are EXPECT checks, so a failing one still reaches this removal.
    charger_test::RemoveScratchDir(scratch);
}

// Read transaction of scene through service: its status and reply text.
android::status_t Ask(const android::sp<SohService> &service, const char *scene,
                      std::string *text) {
    Parcel request;
    Parcel reply;
    request.writeString8(String8(scene));
    // The status is held back rather than returned at once, because the reply is read after a
    // failure too: the scripted failure expects DEAD_OBJECT together with the text "7".
    const android::status_t status = service->transact(kv::kSohReadTransaction, request, &reply, 0);
    *text = reply.readString8().c_str();
    return status;
}

TEST(SohService, EachSourceAnswersAlikeWhetherItKeepsItsCallsOrNot) {
    DeviceRoot root;
    ASSERT_TRUE(root.Create("world"));
    ASSERT_TRUE(root.WriteSohValues("smart_charging=1\n"));
    const struct {
        const char *name;
        bool fromFile;
        bool keepCalls;
        // This status and the reply below are what the test sets on the service; answered and text
        // are what the caller must get back. The file rows set OK and no reply, so their "1" has
        // to come from the values file.
        android::status_t status;
        std::optional<std::string> reply;
        android::status_t answered;
        const char *text;
    } cases[] = {
        {"file, calls not kept", true, false, android::OK, std::nullopt, android::OK, "1"},
        {"file, calls kept", true, true, android::OK, std::nullopt, android::OK, "1"},
        {"scripted reply", false, true, android::OK, "7", android::OK, "7"},
        {"scripted, no reply", false, true, android::OK, std::nullopt, android::OK, ""},
        {"scripted failure", false, false, android::DEAD_OBJECT, "7", android::DEAD_OBJECT, "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case, so calls recorded in one can't count in the next.
        android::sp<SohService> service =
            c.fromFile ? SohService::OverValuesFile(root.HostPath(sim_world::kSohValuesFile))
                       : SohService::Scripted();
        // Has to come before the next line, which overwrites the default: off for a service over
        // the file, on for a scripted one.
        EXPECT_EQ(service->keepCalls, !c.fromFile);  // each source's default
        service->keepCalls = c.keepCalls;
        service->status = c.status;
        service->reply = c.reply;
        std::string text;
        EXPECT_EQ(Ask(service, "smart_charging", &text), c.answered);
        EXPECT_EQ(text, c.text);
        if (c.keepCalls) {
            // An ASSERT, since the lines below index the first call. One Ask makes one
            // transaction, hence exactly one entry.
            ASSERT_EQ(service->calls.size(), 1u);
            EXPECT_EQ(service->calls[0].code, kv::kSohReadTransaction);
            EXPECT_EQ(service->calls[0].strings, std::vector<String8>{String8("smart_charging")});
        } else {
            EXPECT_TRUE(service->calls.empty());
        }
    }
}

}  // namespace
