#include "platform/base/file_writer.hpp"
#include "platform_base/temp_dir.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using pf::FileWriter;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// A pipe shows every write the worker performs, in the order performed: a write dropped, merged
// with a later one or done out of turn shows in what comes out.
TEST(FileWriter, PerformsEveryWriteInTheOrderQueuedWithoutHoldingUpTheCaller) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    FileWriter writer;
    std::vector<std::pair<int, bool>> reported;
    std::string expected;
    // Nobody reads the pipe yet, so the worker is stuck on its first write: each write() below
    // must still return at once, or the test never gets to open the reader.
    for (int i = 0; i < 40; ++i) {
        const std::string line = std::to_string(i) + "\n";
        expected += line;
        writer.write(pipe, line, [&reported, i](bool ok) { reported.emplace_back(i, ok); });
    }

    const int fd = ::open(pipe.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string seen;
    char buffer[256];
    while (seen.size() < expected.size()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) break;
        seen.append(buffer, static_cast<std::size_t>(n)); // 0 between two writers: read on
    }
    ::close(fd);
    ASSERT_TRUE(writer.flush(10000));

    EXPECT_EQ(seen, expected);
    ASSERT_EQ(reported.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(reported[i], std::make_pair(i, true));
    EXPECT_EQ(writer.pending(), 0u);
}

TEST(FileWriter, ReportsEachFailedWriteOnceOnTheCallingThreadAndGoesOn) {
    TempDir dir;
    const std::string file = dir.file("save.json");
    writeFile(file, "old content");

    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct Case {
        const char* what;
        std::string path;
        bool sizeLimit;
    };
    const Case cases[] = {
        {"missing folder", dir.file("no-such-dir/save.json"), false},
        {"file size limit", file, true},
    };
    for (const Case& c : cases) {
        FileWriter writer;
        std::vector<std::pair<std::string, bool>> reported;
        const auto report = [&reported](std::string name) {
            return [&reported, name](bool ok) { reported.emplace_back(name, ok); };
        };
        if (c.sizeLimit) {
            rlimit small = saved;
            small.rlim_cur = 4;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        writer.write(c.path, "longer than four bytes", report("bad"));
        ASSERT_TRUE(writer.flush(10000)) << c.what;
        ::setrlimit(RLIMIT_FSIZE, &saved);
        writer.write(dir.file("next.json"), "next", report("next"));
        ASSERT_TRUE(writer.flush(10000)) << c.what;
        writer.pollCompleted(); // nothing is reported twice

        using Reports = std::vector<std::pair<std::string, bool>>;
        EXPECT_EQ(reported, (Reports{{"bad", false}, {"next", true}})) << c.what;
        EXPECT_EQ(readFile(file), "old content") << c.what;
        EXPECT_EQ(readFile(dir.file("next.json")), "next") << c.what;
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST(FileWriter, WritesStillQueuedLandBeforeTheWriterOrTheProcessEnds) {
    TempDir dir;
    // Large enough that the worker is still busy when the owner lets go; compared, not printed.
    const std::string big(4 << 20, 'x');
    {
        FileWriter writer;
        for (int i = 0; i < 5; ++i)
            writer.write(dir.file("local.json"), big + std::to_string(i));
    } // no flush: the destructor performs the queue
    EXPECT_TRUE(readFile(dir.file("local.json")) == big + "4");

    // The process-wide writer, at a normal exit, with a write it cannot finish for a second and a half:
    // a pipe the parent starts reading only then. The child runs this test again from the top, so
    // it takes the parent's pipe from the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool child = std::getenv("BG_WRITER_EXIT_PIPE") != nullptr;
    if (!child) {
        ASSERT_EQ(::mkfifo(dir.file("exit-pipe").c_str(), 0600), 0);
        ::setenv("BG_WRITER_EXIT_PIPE", dir.file("exit-pipe").c_str(), 1);
    }
    const std::string pipe = std::getenv("BG_WRITER_EXIT_PIPE");
    std::string seen;
    std::thread reader;
    if (!child)
        reader = std::thread([&pipe, &seen] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // Opened without waiting for a writer; until one has come, poll reports nothing.
            const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0) return;
            char buffer[4096];
            for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, 10000) > 0;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    seen.append(buffer, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EAGAIN)
                    break; // the writer is done
            }
            ::close(fd);
        });
    EXPECT_EXIT(
        {
            FileWriter::instance().write(pipe, "at exit");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    reader.join();
    ::unsetenv("BG_WRITER_EXIT_PIPE");
    EXPECT_EQ(seen, "at exit");
}

} // namespace
