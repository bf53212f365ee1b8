// Writes the trace as JSON Lines to a file or to stdout.
#pragma once

#include <ostream>
#include <string>

#include "core/trace_json.hpp"

namespace al {

// Lines are buffered and go out at the latest at flush(), which the run calls at the end of
// every frame: a crash, or a run ended at once by a second stop signal, leaves the trace up to
// the last frame flushed. The first write that fails (a full disk, a file size limit) ends the
// trace: nothing after it is written, so what is there is the trace up to that point (its last
// line may be cut), and fault() says why. A write a signal interrupts is taken up again.
class TraceWriter final : public TraceSink {
   public:
    // "-" writes to `stdoutStream`. Check ok() after construction.
    TraceWriter(const std::string& file, std::ostream& stdoutStream);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void write(const nlohmann::ordered_json& event) override;
    // Opened, and no write has failed.
    bool ok() const { return (fd_ >= 0 || stream_ != nullptr) && fault_.empty(); }
    void flush();
    // Empty while every line went out; else why the trace stopped, e.g. "No space left on
    // device".
    const std::string& fault() const { return fault_; }

   private:
    void fail(int error);

    int fd_ = -1;
    std::ostream* stream_ = nullptr;
    std::string pending_;  // what the file has not been given yet
    std::string fault_;
};

}  // namespace al
