#include "app/trace_writer.hpp"

namespace al {

TraceWriter::TraceWriter(const std::string& file, std::ostream& stdoutStream) {
    if (file == "-") {
        out_ = &stdoutStream;
        return;
    }
    file_.open(file, std::ios::binary | std::ios::trunc);
    if (file_) out_ = &file_;
}

void TraceWriter::write(const nlohmann::ordered_json& event) {
    if (out_ == nullptr) return;
    // Replace rather than throw on text that is not UTF-8: a trace line must never stop play.
    *out_ << event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace al
