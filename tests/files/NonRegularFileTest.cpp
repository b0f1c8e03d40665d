// Paths that name no regular file: a save refuses them and leaves them as
// they are, a load refuses them without waiting on them. Both file formats
// share the one mechanism; each is checked here through its own functions.
#include "model/ParameterFile.h"
#include "scope/OscillogramFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Node { CharacterDevice, Fifo, Directory, Socket, LinkToCharacterDevice, LinkToFifo };

struct NodeCase {
    const char* name;
    Node node;
    FileKind kind;
};

const NodeCase kNodes[] = {
    {"CharacterDevice", Node::CharacterDevice, FileKind::CharacterDevice},
    {"Fifo", Node::Fifo, FileKind::Fifo},
    {"Directory", Node::Directory, FileKind::Directory},
    {"Socket", Node::Socket, FileKind::Socket},
    {"LinkToCharacterDevice", Node::LinkToCharacterDevice, FileKind::CharacterDevice},
    {"LinkToFifo", Node::LinkToFifo, FileKind::Fifo},
};

void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

// What identifies a node: a save that replaced it would change these.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    dev_t rdev = 0;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino, info.st_mode, info.st_rdev};
}

// After `limit`, keeps opening a FIFO for writing and so releases readers
// blocked in opening it; keeps a loader that would block from hanging the test.
class FifoRelease {
public:
    FifoRelease(fs::path fifo, std::chrono::seconds limit)
        : thread_([this, fifo = std::move(fifo), limit] {
              std::unique_lock lock(mutex_);
              if (done_.wait_for(lock, limit, [this] { return finished_; }))
                  return;
              released_ = true;
              do {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              } while (!done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; }));
          }) {}
    ~FifoRelease() { finish(); }

    // Ends the watch; whether a reader had to be released.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        if (thread_.joinable())
            thread_.join();
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool released_ = false;
    std::thread thread_;
};

class NonRegularFileTest : public ::testing::TestWithParam<NodeCase> {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "node-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
        node = folder / "node";
        makeNode();
    }
    void TearDown() override {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    void makeNode() {
        const Node kind = GetParam().node;
        const bool linked = kind == Node::LinkToCharacterDevice || kind == Node::LinkToFifo;
        const fs::path made = linked ? folder / "target" : node;
        switch (kind) {
        case Node::CharacterDevice:
        case Node::LinkToCharacterDevice:
            // The numbers of /dev/null, so that nothing can come of a write to it.
            if (::mknod(made.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                GTEST_SKIP() << "mknod not permitted here: " << std::strerror(errno);
            break;
        case Node::Fifo:
        case Node::LinkToFifo:
            ASSERT_EQ(::mkfifo(made.c_str(), 0666), 0);
            break;
        case Node::Directory:
            ASSERT_TRUE(fs::create_directory(made));
            break;
        case Node::Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(made.native().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, made.c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
            break;
        }
        }
        if (linked)
            fs::create_symlink("target", node);
        before = snapshot();
    }

    // The node, the link to it if any, and the folder's names.
    struct Snapshot {
        Identity node;
        Identity target;
        std::vector<std::string> names;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const {
        Snapshot s{identityOf(node), {}, {}};
        if (fs::exists(fs::symlink_status(folder / "target")))
            s.target = identityOf(folder / "target");
        for (const auto& entry : fs::directory_iterator(folder))
            s.names.push_back(entry.path().filename().string());
        std::sort(s.names.begin(), s.names.end());
        return s;
    }

    fs::path folder;
    fs::path node;
    Snapshot before;
};

ParameterValues sampleValues() {
    ParameterValues values;
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = static_cast<std::uint8_t>(k * 7 + 1);
    return values;
}

ScopeTraces sampleTraces() {
    ScopeTraces traces;
    traces[0].enabled = true;
    traces[0].units = "A";
    for (int i = 0; i < 50; ++i)
        traces[0].push(static_cast<std::int16_t>(i * 11));
    return traces;
}

TEST_P(NonRegularFileTest, SaveRefusesAndLeavesTheNodeAsItIs) {
    const ParameterFileResult prm = saveParameterFile(node, sampleValues());
    EXPECT_EQ(prm.status, ParameterFileStatus::NotRegularFile);
    EXPECT_EQ(prm.kind, GetParam().kind);
    EXPECT_EQ(prm.description(), notRegularFileText(GetParam().kind));
    EXPECT_TRUE(snapshot() == before) << ".prm save changed the node or left a file beside it";

    const OscillogramFileResult osc = saveOscillogramFile(node, sampleTraces());
    EXPECT_EQ(osc.status, OscillogramFileStatus::NotRegularFile);
    EXPECT_EQ(osc.kind, GetParam().kind);
    EXPECT_TRUE(osc.isFileError());
    EXPECT_EQ(osc.description(), notRegularFileText(GetParam().kind));
    EXPECT_TRUE(snapshot() == before) << ".osc save changed the node or left a file beside it";
}

// A FIFO without a writer would hold an ordinary open for ever: a load that
// is still waiting after 20 s is released (so that a failing run ends) and
// counted as a failure.
TEST_P(NonRegularFileTest, LoadRefusesWithoutWaitingAndChangesNothing) {
    FifoRelease release(folder / (GetParam().node == Node::LinkToFifo ? "target" : "node"), std::chrono::seconds(20));
    ParameterValues values = sampleValues();
    const ParameterFileResult prm = loadParameterFile(node, values);
    EXPECT_EQ(prm.status, ParameterFileStatus::NotRegularFile);
    EXPECT_EQ(prm.kind, GetParam().kind);
    EXPECT_EQ(values, sampleValues());

    ScopeTraces traces = sampleTraces();
    const OscillogramFileResult osc = loadOscillogramFile(node, traces);
    EXPECT_EQ(osc.status, OscillogramFileStatus::NotRegularFile);
    EXPECT_EQ(osc.kind, GetParam().kind);
    EXPECT_TRUE(osc.isFileError());
    EXPECT_EQ(encodeOscillogram(traces), encodeOscillogram(sampleTraces()));
    EXPECT_FALSE(release.finish()) << "a load waited on the FIFO until a writer came";
    EXPECT_TRUE(snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(Nodes, NonRegularFileTest, ::testing::ValuesIn(kNodes),
                         [](const ::testing::TestParamInfo<NodeCase>& param) { return param.param.name; });

} // namespace
