// The simulated phone's state-of-health service over a values file, driven
// through transact, and chargerctl's registration of it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "catalog/sources.h"
#include "sim/world/soh_service.h"
#include "soh_service.h"
#include "support/device_root_fixture.h"

namespace {

using android::Parcel;
using android::sp;
using android::status_t;
using android::String8;
using sim_world::SohService;

// Drives a SohService over a text file of key=value lines by sending it read and write
// transactions, then checks the status, the reply and the file left on disk. Read and Write pack
// the Parcels, while WriteNode and ReadNode reach the file behind the service's back, so either
// side can be checked against the other. The file is consulted at each transaction: tests change
// it, or swap it for a FIFO or a link, after the service is built. Writes must keep other lines,
// replace the file in one step and leave it alone when refused. The last test finds the service by
// name through the service manager.
constexpr char kValues[] = "/soh/values";

class SohFileServiceTest : public charger_test::DeviceRootTest {
  protected:
    // Only the folder is made. The values file stays absent until a test writes it, which the
    // tests of a missing file rely on.
    void SetUp() override {
        DeviceRootTest::SetUp();
        mkdir(HostPath("/soh").c_str(), 0755);
        service_ = SohService::OverValuesFile(HostPath(kValues));
    }

    void TearDown() override {
        // The service manager outlives a single test, so a registered service would still be found
        // by the next one, over a values file that is gone. Removal runs after each test,
        // registered or not.
        android::hostRemoveService(android::String16(kv::kSohServiceName));
        DeviceRootTest::TearDown();
    }

    // The read transaction's status and reply text.
    status_t Read(std::string_view scene, std::string *value) const {
        Parcel request;
        Parcel reply;
        request.writeString8(String8(scene.data(), scene.size()));
        // The reply is read even when the transaction fails, so value is overwritten either way
        // and callers must look at the status.
        status_t status = service_->transact(kv::kSohReadTransaction, request, &reply, 0);
        *value = reply.readString8().c_str();
        return status;
    }

    status_t Write(std::string_view scene, std::string_view value) const {
        Parcel request;
        Parcel reply;
        // Scene first, then value: the order the service reads them in. Passing the lengths lets a
        // text with a NUL inside, such as the three bytes a, NUL, b, arrive whole.
        request.writeString8(String8(scene.data(), scene.size()));
        request.writeString8(String8(value.data(), value.size()));
        return service_->transact(kv::kSohWriteTransaction, request, &reply, 0);
    }

    // Names in the values file's folder.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        DIR *dir = opendir(HostPath("/soh").c_str());
        // A folder that cannot be opened gives an empty list, which also fails a comparison with
        // the single name "values".
        if (dir == nullptr) return names;
        while (dirent *e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }

    sp<SohService> service_;
};

TEST_F(SohFileServiceTest, ReadAnswersTheFirstLineOfTheExactKey) {
    struct Case {
        const char *file;
        const char *scene;
        const char *value;
    };
    // A line is split at its first '=' and nothing is trimmed: "kvouc_config=a=b " gives the key
    // kvouc_config and the value "a=b " with its space.
    const Case cases[] = {
        {"smart_charging=1\nsmart_charge_enable=0\n", "smart_charge_enable", "0"},
        {"smart_charging=1\n", "smart_charge_enable", ""},  // unknown scene
        {"smart_charging=1\n", "Smart_charging", ""},       // keys are case-sensitive
        {"smart_charging=1\n", "smart_charg", ""},          // and matched whole
        {"smart_charging=1\n", "smart_charging_x", ""},
        {"#smart_charging=7\nsmart_charging=2\n", "smart_charging", "2"},  // comment skipped
        {"smart_charging\nsmart_charging=3\n", "smart_charging", "3"},     // no '=': no entry
        {"smart_charging=4\nsmart_charging=5\n", "smart_charging", "4"},   // first line wins
        {"kvouc_config=a=b \n", "kvouc_config", "a=b "},  // rest of the line, untrimmed
        {"close_scheme=6", "close_scheme", "6"},          // no final newline
        {"=9\n", "", ""},                                 // an empty key is no entry
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.scene);
        WriteNode(kValues, c.file);
        std::string value = "unset";
        // An unknown scene is no error: it answers OK with an empty text, just like a key whose
        // value is empty.
        EXPECT_EQ(Read(c.scene, &value), android::OK);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(SohFileServiceTest, ReadWithoutFileIsEmptyAndUnreadableFileFails) {
    std::string value = "unset";
    EXPECT_EQ(Read("smart_charging", &value), android::OK);
    // A missing file counts as one without entries, but a file that is there and cannot be read
    // must be reported as an error.
    EXPECT_EQ(value, "");
    MakeUnreadable(kValues);
    EXPECT_NE(Read("smart_charging", &value), android::OK);
}

// A FIFO as the values file fails the read at once.
TEST_F(SohFileServiceTest, AFifoValuesFileFailsWithoutBlocking) {
    MakeFifo(kValues);
    // The lambda returns 0 when the read fails, which is the outcome wanted. A plain open of a
    // FIFO for reading waits for a writer, and none ever comes here.
    EXPECT_EQ(charger_test::ForkedStatus([this] {
                  std::string value = "unset";
                  return Read("smart_charging", &value) != android::OK ? 0 : 1;
              }),
              0);
}

// A values file larger than the service reads, /dev/zero above all, fails
// both transactions at once and is left as it is.
TEST_F(SohFileServiceTest, OversizedFileFailsBothTransactions) {
    // The first line is 17 bytes, so with the filler the file is exactly kMaxValuesFileSize long.
    // The filler starts with '#' and so is a comment.
    const std::string fits =
        "smart_charging=1\n" + std::string(sim_world::kMaxValuesFileSize - 17, '#');
    WriteNode(kValues, fits);
    std::string value;
    EXPECT_EQ(Read("smart_charging", &value), android::OK);
    EXPECT_EQ(value, "1");
    // One byte more, the first size refused.
    WriteNode(kValues, fits + "\n");
    EXPECT_EQ(Read("smart_charging", &value), -EFBIG);
    EXPECT_EQ(Write("smart_charging", "0"), -EFBIG);
    EXPECT_EQ(ReadNode(kValues), fits + "\n");
    // The name has to be free, since symlink does not replace an existing file.
    MakeMissing(kValues);
    symlink("/dev/zero", HostPath(kValues).c_str());
    // /dev/zero never ends and its reported size is 0, so the limit must hold for the bytes
    // actually read, not for the size that stat gives.
    EXPECT_EQ(Read("smart_charging", &value), -EFBIG);
    EXPECT_EQ(Write("smart_charging", "0"), -EFBIG);
    // The link itself is still there under its name, and the refused write left no second file
    // beside it.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"values"});
}

TEST_F(SohFileServiceTest, MalformedTransactionsAreRefused) {
    WriteNode(kValues, "smart_charging=1\n");
    Parcel empty;
    Parcel reply;
    // In turn: a read without a scene, a read with nowhere to put the reply, a write with a scene
    // but no value, and a code that is neither read nor write.
    EXPECT_EQ(service_->transact(kv::kSohReadTransaction, empty, &reply, 0), android::BAD_VALUE);
    Parcel scene;
    scene.writeString8(String8("smart_charging"));
    EXPECT_EQ(service_->transact(kv::kSohReadTransaction, scene, nullptr, 0), android::BAD_VALUE);
    EXPECT_EQ(service_->transact(kv::kSohWriteTransaction, scene, &reply, 0), android::BAD_VALUE);
    EXPECT_EQ(service_->transact(3, scene, &reply, 0), android::UNKNOWN_TRANSACTION);
    EXPECT_EQ(ReadNode(kValues), "smart_charging=1\n");
}

TEST_F(SohFileServiceTest, WriteSetsTheKeyAndKeepsEveryOtherLine) {
    struct Case {
        const char *before;  // nullptr: no file
        const char *scene;
        const char *value;
        const char *after;
    };
    // A key that exists is changed where it stands, so comments, blank lines and lines without '='
    // keep their places; a new key goes to the end.
    const Case cases[] = {
        {"# values\nsmart_charging=1\nsmart_charge_enable=1\n\nnote\n", "smart_charge_enable", "0",
         "# values\nsmart_charging=1\nsmart_charge_enable=0\n\nnote\n"},
        {"smart_charging=1\n", "close_scheme", "2", "smart_charging=1\nclose_scheme=2\n"},
        {"a=1\nb=2\na=3\n", "a", "4", "a=4\nb=2\n"},    // later lines of the key dropped
        {"A=1\n#a=1\n", "a", "5", "A=1\n#a=1\na=5\n"},  // other case, comment: other keys
        {"a=1", "b", "", "a=1\nb=\n"},                  // empty value; final newline added
        {nullptr, "batt_status", "3", "batt_status=3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + "=" + c.value);
        if (c.before != nullptr) {
            WriteNode(kValues, c.before);
        } else {
            // The case before left its file behind. Without this the new key would be appended to
            // "a=1\nb=\n" instead of starting a file.
            unlink(HostPath(kValues).c_str());
        }
        EXPECT_EQ(Write(c.scene, c.value), android::OK);
        EXPECT_EQ(ReadNode(kValues), c.after);
        std::string value;
        // Reading back through the service shows that both transactions agree on the format, the
        // empty value of "b=" included.
        EXPECT_EQ(Read(c.scene, &value), android::OK);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(SohFileServiceTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    constexpr std::string_view kOld = "smart_charge_enable=1\nsmart_charging=1\n";
    WriteNode(kValues, kOld);
    // The open descriptor keeps the old file alive after its name is taken over, so its bytes can
    // still be read. It also keeps its inode number from being reused, which the comparison of
    // inodes below needs.
    int before = open(HostPath(kValues).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(before, 0);
    ASSERT_EQ(Write("smart_charge_enable", "0"), android::OK);

    // The old file is untouched: the new text arrived under the name in one step.
    char old[64] = {};
    // The old text is 39 bytes and fits the buffer. A rewrite in place would show
    // smart_charge_enable=0 through this descriptor.
    ssize_t n = pread(before, old, sizeof(old), 0);
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string_view(old, static_cast<size_t>(n)), kOld);
    struct stat oldStat {};
    struct stat newStat {};
    ASSERT_EQ(fstat(before, &oldStat), 0);
    ASSERT_EQ(stat(HostPath(kValues).c_str(), &newStat), 0);
    EXPECT_NE(oldStat.st_ino, newStat.st_ino);
    // The replacement is a new inode and does not inherit the old file's mode, so the mode has to
    // come out as 0644 by itself.
    EXPECT_EQ(newStat.st_mode & 0777, 0644u);
    close(before);
    EXPECT_EQ(ReadNode(kValues), "smart_charge_enable=0\nsmart_charging=1\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"values"});
}

TEST_F(SohFileServiceTest, RefusedOrFailedWriteChangesNothing) {
    struct Case {
        // String views carry their length, so the cases with a NUL are not cut short before they
        // reach Write.
        std::string_view scene;
        std::string_view value;
    };
    // Each of these would break the line format. The scene "a=b" with value 1 would be stored as
    // "a=b=1" and read back as key a with value "b=1"; a newline in the value would add a line
    // that sets another key.
    const Case refused[] = {
        {"", "1"},
        {"a=b", "1"},
        {"a\nb=1", "1"},
        {std::string_view("a\0b", 3), "1"},
        {"smart_charging", "1\nsmart_charge_enable=0"},
        {"smart_charging", std::string_view("1\0", 2)},
    };
    constexpr char kText[] = "smart_charging=1\n";
    WriteNode(kValues, kText);
    for (const Case &c : refused) {
        SCOPED_TRACE(std::string(c.scene) + "=" + std::string(c.value));
        EXPECT_EQ(Write(c.scene, c.value), android::BAD_VALUE);
        EXPECT_EQ(ReadNode(kValues), kText);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"values"});
    }
    // A values file that cannot be read is not overwritten.
    MakeUnreadable(kValues);
    // A write has to read the other lines in order to keep them. Going on after a failed read
    // would replace them all with the one new line.
    EXPECT_NE(Write("smart_charging", "0"), android::OK);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"values"});
    // Without its folder there is nothing to write into.
    sp<SohService> homeless = SohService::OverValuesFile(HostPath("/nowhere/values"));
    Parcel request;
    Parcel reply;
    request.writeString8(String8("smart_charging"));
    request.writeString8(String8("0"));
    // A missing file is created by a write, as the batt_status case shows, but a missing folder is
    // not. The failure comes with the transaction, not when the service is made.
    EXPECT_NE(homeless->transact(kv::kSohWriteTransaction, request, &reply, 0), android::OK);
}

TEST_F(SohFileServiceTest, ConcurrentWritersLoseNoUpdate) {
    // A write reads the file, changes one line and puts the whole text back. If two writers start
    // from the same text, the later one erases the other's line. The 32 keys, w0_0 to w3_7, are
    // all different, so a lost update shows as a missing key. The file does not exist at first, so
    // its creation is contested too.
    constexpr int kWriters = 4;
    constexpr int kWrites = 8;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            // Each writer its own service object, as each chargerctl process has.
            sp<SohService> own = SohService::OverValuesFile(HostPath(kValues));
            for (int i = 0; i < kWrites; ++i) {
                Parcel request;
                Parcel reply;
                std::string scene = "w" + std::to_string(w) + "_" + std::to_string(i);
                request.writeString8(String8(scene.c_str()));
                request.writeString8(String8(std::to_string(i).c_str()));
                // The writers share no service object, so a lock held inside one object would not
                // keep them apart.
                EXPECT_EQ(own->transact(kv::kSohWriteTransaction, request, &reply, 0), android::OK);
            }
        });
    }
    // All writers must be done before the file is checked, and destroying a thread that was not
    // joined would end the program.
    for (std::thread &t : writers) t.join();
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kWrites; ++i) {
            std::string value;
            std::string scene = "w" + std::to_string(w) + "_" + std::to_string(i);
            EXPECT_EQ(Read(scene, &value), android::OK);
            EXPECT_EQ(value, std::to_string(i)) << scene;
        }
    }
}

TEST_F(SohFileServiceTest, RegisteredServiceIsFoundByName) {
    WriteNode(kValues, "smart_charging=1\n");
    ASSERT_EQ(chargerctl::RegisterSohFileService(HostPath(kValues)), android::OK);
    sp<android::IBinder> found =
        android::defaultServiceManager()->getService(android::String16(kv::kSohServiceName));
    // Fatal, because the transaction below goes through this pointer.
    ASSERT_NE(found, nullptr);
    Parcel request;
    Parcel reply;
    request.writeString8(String8("smart_charging"));
    // The call goes through the plain IBinder that the lookup returned, not through service_, so
    // it shows that the registered object reads the same values file.
    ASSERT_EQ(found->transact(kv::kSohReadTransaction, request, &reply, 0), android::OK);
    EXPECT_STREQ(reply.readString8().c_str(), "1");
}

}  // namespace
