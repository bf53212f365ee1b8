#include "app/trace_writer.hpp"

#include <cerrno>
#include <cstring>

namespace al {

TraceWriter::TraceWriter(const std::string& file, std::ostream& stdoutStream) {
    if (file == "-") {
        stream_ = &stdoutStream;
        return;
    }
    file_ = std::fopen(file.c_str(), "wb");
    // A large buffer: a trace is written in bursts (a scene load writes hundreds of lines).
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, std::size_t{1} << 16);
}

TraceWriter::~TraceWriter() {
    if (file_ != nullptr) std::fclose(file_);  // whoever needs to know has called flush()
}

void TraceWriter::fail(int error) {
    if (!fault_.empty()) return;
    fault_ = error != 0 ? std::strerror(error) : "the output failed";
}

void TraceWriter::write(const nlohmann::ordered_json& event) {
    if (!ok()) return;
    // Replace rather than throw on text that is not UTF-8: a trace line must never stop play.
    std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line += '\n';
    errno = 0;
    if (file_ != nullptr) {
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) fail(errno);
    } else if (!stream_->write(line.data(), static_cast<std::streamsize>(line.size()))) {
        fail(errno);
    }
}

void TraceWriter::flush() {
    if (!ok()) return;
    errno = 0;
    if (file_ != nullptr) {
        if (std::fflush(file_) != 0) fail(errno);
    } else if (!stream_->flush()) {
        fail(errno);
    }
}

}  // namespace al
