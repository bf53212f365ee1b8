// A station's timeline held as a recording: the trace of its scripted run, one JSON event a
// line, kept in tests/fixtures/traces/<station>.jsonl and compared with every run event for
// event (the order within a frame included). A difference fails the test with the first
// differing events, a few lines of context and a summary of the rest.
//
// With AL_APPROVE_TRACES set (`make approve-traces`, tools/approve_traces.sh) the run is
// written as the new recording instead; `git diff tests/fixtures/traces` then shows what moved.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/trace_json.hpp"

namespace al::test {

inline std::filesystem::path recordingFile(std::string_view station) {
    return std::filesystem::path(AL_FIXTURES_DIR) / "traces" / (std::string(station) + ".jsonl");
}

// One event as a line of the difference: "#57  4.0000 s  sound machineSound  op=play".
inline std::string describeEvent(const nlohmann::ordered_json& e, std::size_t index) {
    std::ostringstream s;
    char t[32];
    std::snprintf(t, sizeof t, "%8.4f s", e.value("t", 0.0));
    s << '#' << index << ' ' << t << "  " << e.value("ev", std::string("?"));
    if (e.contains("name") && e["name"].is_string()) s << ' ' << e["name"].get<std::string>();
    for (const auto& [key, value] : e.items()) {
        if (key == "t" || key == "f" || key == "scene" || key == "ev" || key == "name") continue;
        s << "  " << key << '=' << (value.is_string() ? value.get<std::string>() : value.dump());
    }
    return s.str();
}

// What `run` does otherwise than `recorded`, for a reader: empty when they are the same event
// for event. The events are aligned on what they are (everything but their time), so an event
// added, lost or moved in time is shown as that, not as a shift of everything after it. Shows
// at most `shown` differing lines, each after up to `context` events before it.
inline std::string traceDifference(const std::vector<nlohmann::ordered_json>& recorded,
                                   const std::vector<nlohmann::ordered_json>& run,
                                   std::size_t context = 3, std::size_t shown = 8) {
    const auto what = [](const nlohmann::ordered_json& e) {
        nlohmann::ordered_json w = e;
        w.erase("t");
        w.erase("f");
        return w.dump();
    };
    std::vector<std::string> a, b;
    for (const auto& e : recorded) a.push_back(what(e));
    for (const auto& e : run) b.push_back(what(e));
    // Longest common subsequence of what the events are, from the back.
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::uint32_t>> lcs(n + 1, std::vector<std::uint32_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i][j] =
                a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);

    struct Line {
        char mark;  // ' ' the same, '~' the same event at another time, '-' recorded only, '+' run
                    // only
        std::string text;
    };
    std::vector<Line> lines;
    std::size_t lost = 0, added = 0, moved = 0;
    std::map<long, std::size_t> shiftsMs;  // how far moved events moved, in ms, and how many
    for (std::size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && a[i] == b[j]) {
            const double dt = run[j].value("t", 0.0) - recorded[i].value("t", 0.0);
            if (std::abs(dt) < 1e-9 && run[j].value("f", 0) == recorded[i].value("f", 0)) {
                lines.push_back({' ', describeEvent(run[j], j)});
            } else {
                ++moved;
                ++shiftsMs[std::lround(dt * 1000)];
                char was[48];
                std::snprintf(was, sizeof was, "  (recorded at %.4f s)",
                              recorded[i].value("t", 0.0));
                lines.push_back({'~', describeEvent(run[j], j) + was});
            }
            ++i, ++j;
        } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
            ++lost;
            lines.push_back({'-', describeEvent(recorded[i], i)});
            ++i;
        } else {
            ++added;
            lines.push_back({'+', describeEvent(run[j], j)});
            ++j;
        }
    }
    const auto first =
        std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.mark != ' '; });
    if (first == lines.end()) return "";

    std::ostringstream out;
    out << "this run (" << m << " events) differs from its recording (" << n << " events):\n";
    // The first `shown` differing lines, each after up to `context` lines before it.
    std::vector<std::size_t> differing;
    for (std::size_t l = static_cast<std::size_t>(first - lines.begin());
         l < lines.size() && differing.size() < shown; ++l)
        if (lines[l].mark != ' ') differing.push_back(l);
    std::size_t next = 0;  // the first line not yet shown
    for (std::size_t d : differing) {
        const std::size_t from = std::max(next, d >= context ? d - context : 0);
        if (from > next && next > 0) out << "  ...\n";
        for (std::size_t l = from; l <= d; ++l)
            out << lines[l].mark << ' ' << lines[l].text << '\n';
        next = d + 1;
    }
    out << "in all: " << moved << " at another time";
    if (!shiftsMs.empty()) {
        out << " (";
        bool firstShift = true;
        for (const auto& [ms, count] : shiftsMs) {
            out << (firstShift ? "" : ", ") << count << " by " << (ms > 0 ? "+" : "") << ms
                << " ms";
            firstShift = false;
        }
        out << ")";
    }
    out << ", " << lost << " only in the recording, " << added << " only in this run\n";
    return out.str();
}

inline std::vector<nlohmann::ordered_json> readRecording(const std::filesystem::path& file) {
    std::vector<nlohmann::ordered_json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(nlohmann::ordered_json::parse(line));
    return events;
}

// Compares the run's trace with the recording of `station`; with AL_APPROVE_TRACES set,
// writes the run as that recording instead.
inline void expectRecordedTrace(const std::vector<nlohmann::ordered_json>& events,
                                std::string_view station) {
    const std::filesystem::path file = recordingFile(station);
    if (const char* approve = std::getenv("AL_APPROVE_TRACES"); approve != nullptr && *approve) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file);
        for (const auto& e : events) out << e.dump() << '\n';
        ASSERT_TRUE(out.flush()) << "could not write " << file;
        return;
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(file))
        << "no recording " << file << ": make one with `make approve-traces`";
    const std::string difference = traceDifference(readRecording(file), events);
    if (!difference.empty())
        ADD_FAILURE() << station << " (" << file.string() << "): " << difference
                      << "If the new timeline is meant, `make approve-traces` records it.";
}

}  // namespace al::test
