#include "app/trace_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace al {
namespace {

// A trace is written in bursts (a scene load writes hundreds of lines): they go out in pieces
// of about this size, and at the end of each frame.
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

}  // namespace

TraceWriter::TraceWriter(const std::string& file, std::ostream& stdoutStream) {
    if (file == "-") {
        stream_ = &stdoutStream;
        return;
    }
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    pending_.reserve(kPieceBytes * 2);
}

TraceWriter::~TraceWriter() {
    flush();  // whoever needs to know how it went has called flush() before
    if (fd_ >= 0) ::close(fd_);
}

void TraceWriter::fail(int error) {
    if (!fault_.empty()) return;
    fault_ = error != 0 ? std::strerror(error) : "the output failed";
    pending_.clear();
}

void TraceWriter::write(const nlohmann::ordered_json& event) {
    if (!ok()) return;
    // Replace rather than throw on text that is not UTF-8: a trace line must never stop play.
    const std::string line =
        event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (stream_ != nullptr) {
        errno = 0;
        if (!(*stream_ << line << '\n')) fail(errno);
        return;
    }
    pending_ += line;
    pending_ += '\n';
    if (pending_.size() >= kPieceBytes) flush();
}

void TraceWriter::flush() {
    if (!ok()) return;
    if (stream_ != nullptr) {
        errno = 0;
        if (!stream_->flush()) fail(errno);
        return;
    }
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : 0);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
}

}  // namespace al
