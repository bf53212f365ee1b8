// Writes the trace as JSON Lines to a file or to stdout.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "core/trace_json.hpp"

namespace al {

class TraceWriter final : public TraceSink {
   public:
    // "-" writes to `stdoutStream`. Check ok() after construction.
    TraceWriter(const std::string& file, std::ostream& stdoutStream);
    void write(const nlohmann::ordered_json& event) override;
    bool ok() const { return out_ != nullptr && out_->good(); }
    void flush() {
        if (out_ != nullptr) out_->flush();
    }

   private:
    std::ofstream file_;
    std::ostream* out_ = nullptr;
};

}  // namespace al
