// The back end's error lines: each one on the platform log once, in the trace as `error` and in
// the world's count, also when it came before the world (and its trace) were there.
#include "app/error_lines.hpp"

#include <gtest/gtest.h>

#include "support/test_world.hpp"

namespace al {
namespace {

TEST(ErrorLines, EachLineIsLoggedOnceAndTracedAndCountedAlsoWhenItCameFirst) {
    test::TestWorld t;
    ErrorLines lines(t.platform.log);
    lines.line(LogLevel::Error, "no sound: no device");
    lines.line(LogLevel::Info, "a note");
    lines.line(LogLevel::Error, "text is off: no font");
    ASSERT_EQ(t.platform.log.lines().size(), 3u) << "told at once, before any world";

    World& world = t.make();
    {
        ErrorLines::Attachment attached;
        attached.set(lines, world);
        const auto early = t.trace.of("error");
        ASSERT_EQ(early.size(), 2u);
        EXPECT_EQ(early[0]["text"], "no sound: no device");
        EXPECT_EQ(early[1]["text"], "text is off: no font");
        EXPECT_EQ(early[0]["scene"], -1);
        EXPECT_EQ(world.errorCount(), 2u);
        EXPECT_EQ(t.platform.log.lines().size(), 3u) << "the early lines are not told twice";

        lines.line(LogLevel::Error, R"(no picture "hand")");
        EXPECT_EQ(t.trace.of("error").size(), 3u);
        EXPECT_EQ(world.errorCount(), 3u);
        ASSERT_EQ(t.platform.log.lines().size(), 4u);
        EXPECT_EQ(t.platform.log.lines().back().text, R"(no picture "hand")");
    }
    // The world's attachment is gone: a line after it is logged, and nothing waits for a world.
    lines.line(LogLevel::Error, "late");
    EXPECT_EQ(t.platform.log.lines().size(), 5u);
    EXPECT_EQ(t.trace.of("error").size(), 3u);
    lines.attach(world);
    EXPECT_EQ(world.errorCount(), 3u);
}

}  // namespace
}  // namespace al
